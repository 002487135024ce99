#include "Brindlesky_DelayMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace M = Brindlesky_DelayMath;

TEST(Brindlesky_DelayMath, FastPowerOfTwoFollowsTheExponentialClosely)
{
    EXPECT_EQ(M::fastPow2(0.0f), 1.0f);
    EXPECT_EQ(M::fastPow2(0.5f), 0.0794402361f * 0.125f + 0.2244943381f * 0.25f + 0.6960656643f * 0.5f + 1.0f);
    for (float x = -10.0f; x < 10.0f; x += 0.037f)
        EXPECT_NEAR(M::fastPow2(x) / std::exp2(x), 1.0f, 2e-4f) << x;
    // Held where the result stays a normal float.
    EXPECT_EQ(M::fastPow2(-1000.0f), M::fastPow2(-126.0f));
    EXPECT_EQ(M::fastPow2(NAN), M::fastPow2(-126.0f));
    EXPECT_TRUE(std::isfinite(M::fastPow2(1000.0f)));
}

TEST(Brindlesky_DelayMath, VectorFormsGiveTheScalarBits)
{
    for (float x = -130.0f; x < 130.0f; x += 0.3127f) {
        const KT_Vec4 v = KT_vec4(x, -x, x * 0.5f, x + 0.25f);
        const KT_Vec4 p = M::fastPow2(v);
        const KT_Vec4 g = M::dBToGain(v);
        const KT_Vec4 l = M::fastLog2(v);
        const KT_Vec4 d = M::gainToDB(v);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(M::bitsOf(p[i]), M::bitsOf(M::fastPow2(v[i]))) << v[i];
            EXPECT_EQ(M::bitsOf(g[i]), M::bitsOf(M::dBToGain(v[i]))) << v[i];
            EXPECT_EQ(M::bitsOf(l[i]), M::bitsOf(M::fastLog2(v[i]))) << v[i];
            EXPECT_EQ(M::bitsOf(d[i]), M::bitsOf(M::gainToDB(v[i]))) << v[i];
        }
    }
}

TEST(Brindlesky_DelayMath, DecibelConversions)
{
    EXPECT_EQ(M::dBToGain(0.0f), 1.0f);
    EXPECT_NEAR(M::dBToGain(-6.0f), 0.501f, 0.002f);
    // The dB factor is 0.16562499 octaves per dB, a little under log2(10) / 20.
    EXPECT_NEAR(M::dBToGain(12.0f), std::exp2(12.0f * 0.16562499f), 1e-3f);
    EXPECT_GT(M::dBToGain(-120.0f), 0.0f);
    EXPECT_EQ(M::dBToGain(-120.5f), 0.0f);
    EXPECT_EQ(M::dBToGain(NAN), 0.0f);
    EXPECT_NEAR(M::gainToDB(1.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(M::gainToDB(2.0f), 6.0377364f, 1e-6f);
    EXPECT_EQ(M::gainToDB(0.0f), -160.0f);
    EXPECT_EQ(M::gainToDB(-1.0f), -160.0f);
    EXPECT_EQ(M::gainToDB(NAN), -160.0f);
}

TEST(Brindlesky_DelayMath, StateVariableFilterPassesAndBlocksAsItsKind)
{
    // Low-pass at 1 kHz, Q 0.707, 48 kHz: DC passes with unit gain, a 12 kHz sine is well below.
    M::SVFCoefficients c;
    c.set(KT_vec4(M::prewarp(1000.0f, 48000.0f)), KT_vec4(1.41421356f));
    M::SVFState s {};
    M::SVFOut o {};
    for (int i = 0; i < 4800; ++i)
        o = c.tick(KT_vec4(1.0f), s);
    EXPECT_NEAR(o.low[0], 1.0f, 1e-4f);
    EXPECT_NEAR(c.high(KT_vec4(1.0f), o)[0], 0.0f, 1e-4f);
    s = M::SVFState {};
    float peak = 0.0f;
    for (int i = 0; i < 4800; ++i) {
        o = c.tick(KT_vec4(std::sin(2.0f * 3.14159265f * 12000.0f * i / 48000.0f)), s);
        if (i > 2400)
            peak = std::max(peak, std::fabs(o.low[0]));
    }
    EXPECT_LT(peak, 0.02f);
}

TEST(Brindlesky_DelayMath, VectorPrewarpGivesTheTangentToOneUnitInTheLastPlace)
{
    // Cutoffs from 1 Hz to just below half the rate, where the tangent grows steep, at two rates.
    for (const float rate : { 44100.0f, 96000.0f }) {
        for (float fc = 1.0f; fc < 0.4999f * rate; fc *= 1.0137f) {
            const KT_Vec4 cutoffs = KT_vec4(fc, 0.5f * fc, 0.4999f * rate - fc, -fc);
            const KT_Vec4 g = M::prewarp(cutoffs, rate);
            for (int i = 0; i < 4; ++i) {
                const float expected = M::prewarp(cutoffs[i], rate);
                EXPECT_LE(std::fabs(g[i] - expected), std::fabs(std::nextafter(expected, 0.0f) - expected))
                    << fc << " lane " << i;
            }
        }
    }
    // Outside the range no cutoff below half the rate reaches, and for a NaN, the library's tangent.
    const KT_Vec4 odd = M::prewarp(KT_vec4(0.6f * 48000.0f, NAN, 100.0f, 0.0f), 48000.0f);
    EXPECT_EQ(odd[0], M::prewarp(0.6f * 48000.0f, 48000.0f));
    EXPECT_TRUE(std::isnan(odd[1]));
    EXPECT_EQ(odd[3], 0.0f);
}
