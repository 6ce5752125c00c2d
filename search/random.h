// MT19937 with the 1998 reference seeding.
#pragma once

#include <cstdint>

void seed_random(uint32_t seed);
uint32_t random_u32();
float random_float();
