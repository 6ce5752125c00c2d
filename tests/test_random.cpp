#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "search/random.h"

namespace {

// The published test output of the 1998 reference for seed 4357.
constexpr uint32_t SEED_4357[5] = {3510405877u, 4290933890u, 2191955339u, 564929546u, 152112058u};

TEST(RandomDeathTest, UnseededGeneratorStartsWithTheReferenceSequence) {
    // Other tests of this binary draw numbers too, so the unseeded start is
    // checked in a fresh run of this one test: "threadsafe" re-executes the
    // binary rather than forking the current process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            for (int i = 0; i < 5; i++) fprintf(stderr, "%u ", random_u32());
            fprintf(stderr, "end\n");
            exit(0);
        },
        testing::ExitedWithCode(0), "^3510405877 4290933890 2191955339 564929546 152112058 end");
}

TEST(Random, SeedingWith4357GivesTheUnseededSequence) {
    seed_random(4357);
    for (uint32_t expected : SEED_4357) EXPECT_EQ(random_u32(), expected);
}

TEST(Random, SeedOneGivesItsReferenceSequence) {
    seed_random(1);
    EXPECT_EQ(random_u32(), 3796174982u);
    EXPECT_EQ(random_u32(), 4182529786u);
    EXPECT_EQ(random_u32(), 2180050607u);
}

TEST(Random, ReseedingMidSequenceRestartsAtOnce) {
    seed_random(1);
    for (int i = 0; i < 700; i++) random_u32();  // past one regeneration
    seed_random(4357);
    for (uint32_t expected : SEED_4357) EXPECT_EQ(random_u32(), expected);
}

TEST(Random, LaterDrawsMatchAnIndependentGenerator) {
    // Values from another MT19937 implementation given this seeding's state:
    // the last word of the first block, the first words of the next ones.
    struct {
        int draw;
        uint32_t value;
    } expected[] = {{623, 730882493u}, {624, 2222118351u}, {999, 1309179303u},
                    {1248, 1244107692u}, {1999, 842677508u}};
    seed_random(4357);
    int draw = 0;
    for (const auto& e : expected) {
        uint32_t v = 0;
        while (draw <= e.draw) {
            v = random_u32();
            draw++;
        }
        EXPECT_EQ(v, e.value) << "draw " << e.draw;
    }
}

TEST(Random, FloatIsTheNextWordScaledInto0To1) {
    seed_random(7);
    uint32_t words[200];
    for (uint32_t& w : words) w = random_u32();
    seed_random(7);
    for (uint32_t w : words) {
        const float f = random_float();
        EXPECT_EQ(f, (float)((double)w / 4294967296.0));
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 1.0f);
    }
}

}  // namespace
