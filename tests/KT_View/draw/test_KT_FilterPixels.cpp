#include "KT_FilterPixels.h"
#include "RasterTestSupport.h"

#include <gtest/gtest.h>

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
