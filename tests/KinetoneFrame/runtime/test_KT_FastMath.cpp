/*
 * Holds the fast logarithm and power of two to fixed values, to a tolerance against the standard
 * functions, and to defined results for extreme input.
 */
#include "KT_FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(FastMath, Log2KnownValuesAndNonPositiveInput)
{
    // Zero, negative input and NaN all give 0. The exact log2(440) is about 8.7814, so the value
    // wanted here is the approximation's own.
    const struct {
        float x;
        float want;
    } cases[] = {
        { 440.0f, 8.7861328125f }, { 1.0f, 0.0f }, { 2.0f, 1.0f }, { 0.5f, -1.0f }, { 1024.0f, 10.0f },
        { 0.0f, 0.0f }, { -3.0f, 0.0f }, { std::numeric_limits<float>::quiet_NaN(), 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(fastLog2(c.x), c.want, 1e-6) << c.x;
    EXPECT_EQ(fastLog2(440.0f), 8.7861328125f);
}

TEST(FastMath, Log2AndExp2StayCloseToTheExactFunctions)
{
    for (float x = 0.001f; x < 100000.0f; x *= 1.37f)
        EXPECT_NEAR(fastLog2(x), std::log2(x), 0.01) << x;
    // Results run from 2^-20 to 2^20, so the ratio is compared; an absolute tolerance would mean
    // nothing at one end.
    for (float x = -20.0f; x < 20.0f; x += 0.173f)
        EXPECT_NEAR(fastExp2(x) / std::exp2(x), 1.0f, 2e-4) << x;
    // Whole and half steps as the pitch mapping uses them: 110 * 2^2 is exactly 440.
    EXPECT_EQ(110.0f * fastExp2(2.0f), 440.0f);
    EXPECT_NEAR(110.0f * fastExp2(-1.0f), 55.0f, 1e-4);
}

TEST(FastMath, Exp2SaturatesOutsideTheFloatRange)
{
    EXPECT_EQ(fastExp2(-1e30f), 0.0f);
    EXPECT_TRUE(std::isinf(fastExp2(1e30f)));
    // NaN passes through here, unlike in the logarithm, which turns it into 0.
    EXPECT_TRUE(std::isnan(fastExp2(std::numeric_limits<float>::quiet_NaN())));
}
