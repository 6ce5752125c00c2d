#include "search/random.h"

namespace {

constexpr int MT_N = 624;
constexpr int MT_M = 397;
constexpr int MT_NEVER_SEEDED = 625;
constexpr uint32_t MT_DEFAULT_SEED = 4357;
constexpr uint32_t MT_MATRIX_A = 0x9908B0DFu;
constexpr uint32_t MT_UPPER_MASK = 0x80000000u;
constexpr uint32_t MT_LOWER_MASK = 0x7FFFFFFFu;

uint32_t mt_state[MT_N];
int mt_index = MT_NEVER_SEEDED;

void regenerate() {
    for (int k = 0; k < MT_N; k++) {
        const uint32_t y = (mt_state[k] & MT_UPPER_MASK) | (mt_state[(k + 1) % MT_N] & MT_LOWER_MASK);
        mt_state[k] = mt_state[(k + MT_M) % MT_N] ^ (y >> 1) ^ ((y & 1) ? MT_MATRIX_A : 0);
    }
    mt_index = 0;
}

}  // namespace

void seed_random(uint32_t seed) {
    // The 1998 seeding (multiplier 69069), not the later init_genrand.
    mt_state[0] = seed;
    for (int i = 1; i < MT_N; i++) mt_state[i] = 69069u * mt_state[i - 1];
    mt_index = MT_N;
}

uint32_t random_u32() {
    if (mt_index >= MT_N) {
        if (mt_index == MT_NEVER_SEEDED) seed_random(MT_DEFAULT_SEED);
        regenerate();
    }
    uint32_t y = mt_state[mt_index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

float random_float() {
    // Exact in double (a 32-bit integer times a power of two); the one
    // rounding to float sends the largest outputs to 1.0.
    return (float)((double)random_u32() * (1.0 / 4294967296.0));
}
