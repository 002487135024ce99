#include "KT_FastRandom.h"

#include <gtest/gtest.h>

TEST(KT_FastRandom, StepsWrapAndTheSharedStateStartsAtZero)
{
    // The process starts from zero; a repeated run of the test program starts each round there too.
    static bool firstRound = true;
    if (!firstRound)
        KT_FastRandom::store(KT_FastRandomState {});
    firstRound = false;
    const KT_FastRandomState start = KT_FastRandom::load();
    EXPECT_EQ(start.s, 0u);
    EXPECT_EQ(start.r, 0u);

    KT_FastRandomState s;
    EXPECT_EQ(s.step(), 0x8C52Fu + 859219139u);
    for (int i = 0; i < 10; ++i)
        s.step(); // 11 x 859219139 passes 2^32: unsigned wrap-around
    EXPECT_EQ(s.s, 11u * 859219139u);

    const float first = KT_FastRandom::next();
    EXPECT_FLOAT_EQ(first, fastRandomMantissa(0x8C52Fu + 859219139u) - 1.0f);
    EXPECT_GE(first, 0.0f);
    EXPECT_LT(first, 1.0f);
    EXPECT_NE(KT_FastRandom::next(), first);
    EXPECT_EQ(KT_FastRandom::load().s, 2u * 859219139u);
    EXPECT_EQ(fastRandomMantissa(0xFFFFFFFFu), 2.0f - 1.0f / 8388608.0f);
    EXPECT_EQ(fastRandomMantissa(0), 1.0f);
}
