/*
 * Pins the colour table of the delay from its logarithm upwards: first the fast base-2
 * approximation, then setters that store its results, then the five records a newly built delay
 * holds, and last the selection between them. Times and frequencies are kept as logarithms, so a
 * linear blend of two records moves evenly in octaves. Selection takes a position from 0 to 1,
 * where each colour sits 0.25 after the one before. Exact comparisons are used where a stored
 * record must come back unchanged, tolerances where the approximation shows.
 */
#include "Brindlesky_ColorTable.h"
#include "Brindlesky_Delay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

bool sameColor(const Brindlesky_Color& a, const Brindlesky_Color& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST(Brindlesky_ColorTable, FastLogIsExactAtPowersOfTwoAndZeroForNonPositive)
{
    struct Case {
        float in;
        float out;
    };
    // The fractional expectations are the approximation's own results: the true logarithm of 5000
    // is about 12.2877, not 12.278034. Zero, negative and NaN inputs give 0 instead of an infinity
    // or NaN that would spread through later blends.
    const Case cases[] = { { 1.0f, 0.0f }, { 2.0f, 1.0f }, { 1024.0f, 10.0f }, { 0.5f, -1.0f },
                           { 5000.0f, 12.278034f }, { 100000.0f, 16.60899f }, { 0.0f, 0.0f }, { -3.0f, 0.0f },
                           { NAN, 0.0f } };
    for (const Case& c : cases)
        EXPECT_NEAR(Brindlesky_fastLog2(c.in), c.out, 2e-5f) << c.in;
}

TEST(Brindlesky_ColorTable, SettersStoreTheLogarithmAndTimesInMicroseconds)
{
    Brindlesky_ColorTable<5> table {};
    // 100 ms becomes 100000 microseconds before the logarithm, hence 16.60899; 0 and -5 store 0.
    table.setCompAttackTime_ms({ 100, 0, -5, 1, 2 });
    table.setNoiseFreq_hz({ 0, -1, 4, 8, 5000 });
    EXPECT_NEAR(table.colors[0].compAttackTime_ms, 16.60899f, 2e-5f);
    EXPECT_EQ(table.colors[1].compAttackTime_ms, 0.0f);
    EXPECT_EQ(table.colors[2].compAttackTime_ms, 0.0f);
    EXPECT_EQ(table.colors[0].noiseFreq, 0.0f);
    EXPECT_EQ(table.colors[1].noiseFreq, 0.0f);
    EXPECT_EQ(table.colors[3].noiseFreq, 3.0f);
    EXPECT_NEAR(table.colors[4].noiseFreq, 12.278034f, 2e-5f);
}

TEST(Brindlesky_ColorTable, DelayFillsTheFiveColours)
{
    Brindlesky_Delay delay(nullptr, "Delay: Delay");
    const Brindlesky_Color* c = delay.colorTable.colors;
    EXPECT_EQ(c[0].compAmount_pct, 200.0f);
    EXPECT_NEAR(c[0].ioLowPassCutoff, 12.278034f, 2e-5f);
    EXPECT_EQ(c[1].hpResonance_pct, -300.0f);
    EXPECT_EQ(c[2].lpTracking_pct, 100.0f);
    EXPECT_EQ(c[3].noiseResonance_pct, -200.0f);
    EXPECT_EQ(c[4].satBias, 0.15f);
    EXPECT_EQ(c[4].fbComp_pct[3], 35.0f);
    EXPECT_EQ(c[4].preEmphasisMix_pct, 100.0f);
    EXPECT_EQ(c[2].preEmphasisMix_pct, 0.0f);
    EXPECT_EQ(c[4].fsNoiseFreq, Brindlesky_fastLog2(5.0f));
    EXPECT_EQ(c[1].compDecayTime_ms, Brindlesky_fastLog2(250000.0f));
}

TEST(Brindlesky_ColorTable, SelectionReproducesRecordsAndBlendsNeighbours)
{
    Brindlesky_Delay delay(nullptr, "Delay: Delay");
    const Brindlesky_ColorTable<5>& t = delay.colorTable;
    Brindlesky_Color out;
    for (int colour : { 1, 3, 5 }) {
        t.select((colour - 1) * 0.25f, &out);
        EXPECT_TRUE(sameColor(out, t.colors[colour - 1])) << colour;
    }
    t.select((4.5f - 1.0f) * 0.25f, &out);
    EXPECT_FLOAT_EQ(out.lowPassCutoff, 0.5f * (t.colors[3].lowPassCutoff + t.colors[4].lowPassCutoff));
    // Averaging logarithms gives the geometric mean, so halfway between 7500 and 4000 lies near
    // 5477, not 5750. The one percent margin absorbs the approximate logarithm.
    EXPECT_NEAR(std::exp2(out.lowPassCutoff), std::sqrt(7500.0f * 4000.0f), 0.01f * 5477.0f);
    // Colour 2.25: three quarters of colour 2, one quarter of colour 3.
    t.select(1.25f * 0.25f, &out);
    EXPECT_FLOAT_EQ(out.drive_dB, 0.75f * 10.0f + 0.25f * 9.0f);
    EXPECT_FLOAT_EQ(out.preEmphasisMix_pct, 75.0f);
}

TEST(Brindlesky_ColorTable, BlendingARecordWithItselfKeepsItForAnyWeight)
{
    Brindlesky_Delay delay(nullptr, "Delay: Delay");
    for (float x : { 0.0f, 0.3f, 1.0f, 0.999f }) {
        Brindlesky_Color out;
        // Equality to the bit depends on how the blend is written: a + (b - a) * x adds exactly
        // zero here, while a * (1 - x) + b * x can round to a neighbouring float.
        Brindlesky_Color::blend(&out, delay.colorTable.colors[1], delay.colorTable.colors[1], x);
        EXPECT_TRUE(sameColor(out, delay.colorTable.colors[1])) << x;
    }
}
