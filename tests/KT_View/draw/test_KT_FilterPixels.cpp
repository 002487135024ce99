#include "KT_Colour.h"
#include "KT_FilterPixels.h"
#include "RasterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

using KT_FilterPixels::bitmapOf;
using KT_FilterPixels::reliefLight;

/** An opaque square from (2, 2) to (7, 7) on a transparent 10 x 10 bitmap. */
void opaqueSquare(KT_Context& c, const Pixel& colour)
{
    for (int y = 2; y < 8; ++y)
        for (int x = 2; x < 8; ++x)
            setPixel(c, x, y, colour);
}

} // namespace

TEST(ReliefLight, AFlatOpaqueAreaOnlyRoundsEveryByteEvenWithoutLightOrShade)
{
    struct Case {
        float highLight, shade;
    };
    for (const Case k : { Case { 1, 1 }, Case { 0, 0 }, Case { 0, 1 }, Case { 1, 0 } }) {
        SCOPED_TRACE(testing::Message() << "highLight " << k.highLight << " shade " << k.shade);
        KT_SoftwareContext c(10, 10);
        fillAll(c, { 255, 128, 0, 255 });
        reliefLight(bitmapOf(&c), k.highLight, k.shade);
        // The interior is flat: neither lit nor shaded, each byte multiplied by 255/256 with rounding (the
        // neighbours already rewritten are one step lower, which is still flat enough).
        for (int y = 2; y < 8; ++y)
            for (int x = 2; x < 8; ++x)
                ASSERT_EQ(pixelAt(c, x, y), (Pixel { 254, 127, 0, 254 })) << x << "," << y;
        if (k.highLight == 0 && k.shade == 0) { // no light at all: the edges only round too
            EXPECT_EQ(pixelAt(c, 0, 0), (Pixel { 254, 127, 0, 254 }));
        }
    }
}

TEST(ReliefLight, EdgesFacingTheUpperLeftLightBrightenAndTheOthersDarken)
{
    KT_SoftwareContext c(10, 10);
    opaqueSquare(c, { 100, 100, 100, 255 });
    reliefLight(bitmapOf(&c), 1, 1);
    const Pixel lit = pixelAt(c, 2, 5), shaded = pixelAt(c, 7, 5), inside = pixelAt(c, 5, 5);
    EXPECT_EQ(inside, (Pixel { 100, 100, 100, 254 }));
    EXPECT_GT(lit[0], 100 + 20);
    EXPECT_GE(lit[3], 254); // white laid over the edge keeps it opaque
    EXPECT_LT(shaded[0], 100 - 20);
    EXPECT_GE(shaded[3], 254); // black laid over it keeps it opaque
    // Outside the square the relief rises towards it: left of it the slope faces the light and turns white,
    // right of it the slope turns black, both partly opaque.
    const Pixel before = pixelAt(c, 1, 5), after = pixelAt(c, 8, 5);
    EXPECT_GT(before[3], 0);
    EXPECT_EQ(before[0], before[3]);
    EXPECT_GT(after[3], 0);
    EXPECT_EQ(after[0], 0);
}

TEST(ReliefLight, ZeroStrengthsLeaveTheirSideUnchangedButForTheRounding)
{
    KT_SoftwareContext noShade(10, 10), noLight(10, 10);
    opaqueSquare(noShade, { 100, 100, 100, 255 });
    opaqueSquare(noLight, { 100, 100, 100, 255 });
    reliefLight(bitmapOf(&noShade), 1, 0);
    reliefLight(bitmapOf(&noLight), 0, 1);
    EXPECT_EQ(pixelAt(noShade, 7, 5), (Pixel { 100, 100, 100, 254 }));
    EXPECT_GT(pixelAt(noShade, 2, 5)[0], 120);
    EXPECT_EQ(pixelAt(noLight, 2, 5), (Pixel { 100, 100, 100, 254 }));
    EXPECT_LT(pixelAt(noLight, 7, 5)[0], 80);
}

TEST(ReliefLight, NothingWithoutABitmap)
{
    KT_SoftwareContext none;
    EXPECT_TRUE(bitmapOf(&none).empty());
    EXPECT_TRUE(bitmapOf(nullptr).empty());
    reliefLight(bitmapOf(&none), 1, 1);
}

TEST(LightMask, WalksClimbFromTheLitEdgeRestartAtZeroAndFallBySoftness)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> row;
        float hx, depth, softness;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        { "from the left", { 255, 255, 255, 255 }, 1, 0.5f, 0, { 127, 191, 223, 239 } },
        { "from the right", { 255, 255, 255, 255 }, -1, 0.5f, 0, { 239, 223, 191, 127 } },
        { "a zero restarts", { 255, 0, 255, 255 }, 1, 0.5f, 0, { 127, 0, 127, 191 } },
        { "depth 0 follows the alpha up", { 10, 200, 255 }, 1, 0, 0, { 10, 200, 255 } },
        { "stays behind a peak without softness", { 200, 100, 50 }, 1, 0, 0, { 200, 200, 200 } },
        { "falls by softness", { 200, 100 }, 1, 0, 0.5f, { 200, 150 } },
        { "no walk without a direction", { 10, 20 }, 0, 1, 1, { 10, 20 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> mask = c.row;
        KT_FilterPixels::walkLightMask(mask.data(), int(mask.size()), 1, c.hx, 0, c.depth, c.softness);
        EXPECT_EQ(mask, c.expected);
        // The same walk down a column.
        std::vector<uint8_t> column = c.row;
        KT_FilterPixels::walkLightMask(column.data(), 1, int(column.size()), 0, c.hx, c.depth, c.softness);
        EXPECT_EQ(column, c.expected);
    }
}

TEST(LightMask, CopyAlphaReadsOffsetPixelsAndZeroOutside)
{
    KT_SoftwareContext c(3, 2);
    setPixel(c, 0, 0, { 0, 0, 0, 10 });
    setPixel(c, 2, 1, { 0, 0, 0, 20 });
    uint8_t mask[6];
    KT_FilterPixels::copyAlpha(bitmapOf(&c), mask, 0, 0);
    EXPECT_EQ(std::vector<uint8_t>(mask, mask + 6), (std::vector<uint8_t> { 10, 0, 0, 0, 0, 20 }));
    KT_FilterPixels::copyAlpha(bitmapOf(&c), mask, -1, -1); // mask (x, y) = alpha (x - 1, y - 1)
    EXPECT_EQ(std::vector<uint8_t>(mask, mask + 6), (std::vector<uint8_t> { 0, 0, 0, 0, 10, 0 }));
}

TEST(LightMask, BlurWithoutSoftnessOnlyAppliesTheGainFourTimes)
{
    std::vector<uint8_t> mask { 255, 0, 100 };
    KT_FilterPixels::blurMask(mask.data(), 3, 1, 1, 1);
    EXPECT_EQ(mask, (std::vector<uint8_t> { 255, 0, 100 }));
    KT_FilterPixels::blurMask(mask.data(), 3, 1, 1, 0.5f);
    EXPECT_EQ(mask, (std::vector<uint8_t> { 15, 0, 6 })); // 255 / 2 / 2 / 2 / 2 with truncation
    std::vector<uint8_t> spot { 0, 0, 255, 0, 0 };
    KT_FilterPixels::blurMask(spot.data(), 5, 1, 0.5f, 1);
    EXPECT_GT(spot[1], 0);
    EXPECT_GT(spot[3], 0);
    EXPECT_LT(spot[2], 255);
}

TEST(MaskPasses, HighlightShadeAndShadowByMaskAndStrength)
{
    KT_Colour white(nullptr, nullptr, 0xffffffff);
    auto run = [&](int pass, uint8_t maskByte, int strength) {
        KT_SoftwareContext c(1, 1);
        setPixel(c, 0, 0, { 128, 64, 0, 255 });
        const uint8_t mask[1] = { maskByte };
        if (pass == 0)
            KT_FilterPixels::highlightFromMask(bitmapOf(&c), mask, strength, white);
        else if (pass == 1)
            KT_FilterPixels::shadeFromMask(bitmapOf(&c), mask, strength);
        else
            KT_FilterPixels::shadowUnder(bitmapOf(&c), mask);
        return pixelAt(c, 0, 0);
    };
    // A mask of 255 leaves the pixel alone; strength 0 still rounds every byte by 255/256.
    EXPECT_EQ(run(0, 255, 1020), (Pixel { 128, 64, 0, 255 }));
    EXPECT_EQ(run(0, 0, 0), (Pixel { 127, 64, 0, 254 }));
    EXPECT_EQ(run(1, 0, 0), (Pixel { 127, 64, 0, 254 }));
    // Full strength lays white over the pixel, or darkens it to black.
    EXPECT_EQ(run(0, 0, 1020), (Pixel { 254, 253, 253, 254 }));
    EXPECT_EQ(run(1, 0, 1020), (Pixel { 0, 0, 0, 254 }));
    // The drop shadow only adds alpha where the picture is not opaque.
    EXPECT_EQ(run(2, 255, 0), (Pixel { 128, 64, 0, 255 }));
    KT_SoftwareContext clear(1, 1);
    const uint8_t half[1] = { 128 };
    KT_FilterPixels::shadowUnder(bitmapOf(&clear), half);
    EXPECT_EQ(pixelAt(clear, 0, 0), (Pixel { 0, 0, 0, 127 }));
}

namespace {

std::vector<std::pair<double, double>> sampled;
double recordSample(double x, double y)
{
    sampled.emplace_back(x, y);
    return x + y;
}

} // namespace

TEST(PerlinNoise, DeterministicZeroOnTheLatticeAndWithinRange)
{
    EXPECT_EQ(KT_FilterPixels::perlinNoise2(0.3, 0.7), KT_FilterPixels::perlinNoise2(0.3, 0.7));
    EXPECT_EQ(KT_FilterPixels::perlinNoise2(3, -2), 0.0);
    double lo = 0, hi = 0;
    for (int i = 0; i < 2000; ++i) {
        const double n = KT_FilterPixels::perlinNoise2(i * 0.173, i * 0.071 - 40);
        ASSERT_FALSE(std::isnan(n));
        lo = std::min(lo, n);
        hi = std::max(hi, n);
    }
    EXPECT_GE(lo, -1.0);
    EXPECT_LE(hi, 1.0);
    EXPECT_LT(lo, -0.2); // it does vary
    EXPECT_GT(hi, 0.2);
}

TEST(NoiseFill, SamplesByTheLongerSideAndStretchesOverTheRange)
{
    KT_SoftwareContext c(100, 50);
    fillAll(c, { 0, 0, 0, 255 });
    KT_FilterPixels::NoiseSettings one;
    one.octaves = 1;
    sampled.clear();
    KT_FilterPixels::fillNoise(bitmapOf(&c), one, nullptr, recordSample);
    ASSERT_EQ(sampled.size(), 2u * 100 * 50); // once for the range, once for the value
    double maxX = 0, maxY = 0;
    for (const auto& [x, y] : sampled) {
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    EXPECT_DOUBLE_EQ(maxX, 0.99);
    EXPECT_DOUBLE_EQ(maxY, 0.49);
    EXPECT_EQ(sampled.front(), (std::pair<double, double> { 0, 0 }));
    // Sums run 0 ... 1.48: grey from 0 at the top left to 255 at the bottom right, alpha kept.
    EXPECT_EQ(pixelAt(c, 0, 0), (Pixel { 0, 0, 0, 255 }));
    EXPECT_EQ(pixelAt(c, 99, 49), (Pixel { 255, 255, 255, 255 }));
}

TEST(NoiseFill, OctavesScaleAndStepTheSamples)
{
    KT_SoftwareContext c(1, 1);
    KT_FilterPixels::NoiseSettings s;
    s.octaves = 3;
    s.zoomX = 2;
    s.beta = 3;
    sampled.clear();
    KT_FilterPixels::fillNoise(bitmapOf(&c), s, nullptr, recordSample);
    EXPECT_EQ(sampled.size(), 6u);
    s.octaves = 0;
    sampled.clear();
    fillAll(c, { 9, 9, 9, 200 });
    KT_FilterPixels::fillNoise(bitmapOf(&c), s, nullptr, recordSample);
    EXPECT_TRUE(sampled.empty());
    EXPECT_EQ(pixelAt(c, 0, 0), (Pixel { 0, 0, 0, 200 })); // one value: the bottom of the range
}

TEST(NoiseFill, TransparentPixelsStayTransparentGreyOrGradient)
{
    KT_Colour ramp(nullptr, nullptr, 0xff0000ff);
    auto* end = new KT_Colour(nullptr, nullptr, 0x0000ffff);
    end->setLocation(1);
    ramp.add(end);
    for (const KT_Colour* gradient : { static_cast<const KT_Colour*>(nullptr), static_cast<const KT_Colour*>(&ramp) }) {
        KT_SoftwareContext c(8, 4);
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 2; ++y)
                setPixel(c, x, y, { 0, 0, 0, 255 });
        KT_FilterPixels::NoiseSettings s;
        KT_FilterPixels::fillNoise(bitmapOf(&c), s, gradient, recordSample);
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(pixelAt(c, x, 3), (Pixel { 0, 0, 0, 0 }));
            EXPECT_GE(pixelAt(c, x, 0)[3], 254);
        }
        if (gradient) {
            EXPECT_EQ(pixelAt(c, 0, 0), (Pixel { 254, 0, 0, 254 })); // the bottom of the range, scaled by alpha
        }
    }
}
