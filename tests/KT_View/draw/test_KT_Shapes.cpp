/*
 * Draws basic shapes into a small context and judges them by pixel counts, alpha sums and a few
 * sampled pixels. Drawings accumulate in the bitmap, so tests that measure a second shape clear it
 * first. Where the number of generated points matters, the context's path buffer or filled point
 * count is read instead.
 */
#include "KT_IViewServices.h"
#include "RasterTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class Shapes : public testing::Test {
protected:
    KT_SoftwareContext c { 64, 64 };
    // Counts partly covered edge pixels too, while opaque() leaves them out; equal counts mean
    // that the shape ends exactly on pixel borders.
    int painted() { return countAlpha(c, [](int a) { return a != 0; }); }
    int opaque() { return countAlpha(c, [](int a) { return a == 255; }); }
};

} // namespace

TEST_F(Shapes, CircleUsesFourPointsPerUnitOfRadiusUpTo256)
{
    // 4 x 100 = 400 is limited to 256, and 4 x 0.5 = 2 is raised to 4. The sizes also show that
    // each call replaces the buffer's previous points.
    c.fillCircle({ 32, 32 }, 100);
    EXPECT_EQ(c.getPathBuffer().size(), 256u);
    c.fillCircle({ 32, 32 }, 0.5f);
    EXPECT_EQ(c.getPathBuffer().size(), 4u);
    c.fillCircle({ 32, 32 }, 10);
    ASSERT_EQ(c.getPathBuffer().size(), 40u);
    // The quarter from the bottom towards the right; the sine's polynomial gives 0.999996 at pi / 2.
    EXPECT_NEAR(c.getPathBuffer()[0].x, 32.0f, 1e-4f);
    EXPECT_NEAR(c.getPathBuffer()[0].y, 42.0f, 1e-4f);
    // Index 10 of 40 is a quarter turn on from the bottom, the rightmost point at 32 + 10.
    EXPECT_NEAR(c.getPathBuffer()[10].x, 42.0f, 1e-4f);
    c.clearBitmap();
    c.fillCircle({ 32, 32 }, 10);
    EXPECT_NEAR(alphaArea(c), 3.14159 * 100, 6.0); // thinned polygon: slightly less than the disc
}

TEST_F(Shapes, StrokedCircleIsARing)
{
    c.strokeCircle({ 32, 32 }, 20, 4);
    EXPECT_EQ(pixelAt(c, 32, 32)[3], 0);
    EXPECT_EQ(pixelAt(c, 52, 32)[3], 255);
    EXPECT_EQ(pixelAt(c, 32, 12)[3], 255);
    // The band runs from radius 18 to 22, so its area is pi * (22² - 18²), the same as
    // circumference times width.
    EXPECT_NEAR(alphaArea(c), 2 * 3.14159 * 20 * 4, 12.0);
}

TEST_F(Shapes, LinesBelowTheirThresholdsDrawNothing)
{
    // A length of 0.1 is too short to draw, while 0.25 is enough; likewise a width of 0.1 is
    // refused and 0.11 accepted.
    c.drawLine({ 10, 10 }, { 10.1f, 10 }, 2);
    c.fillRect({ 10, 10, 0.1f, 10 });
    EXPECT_EQ(painted(), 0);
    c.drawLine({ 10, 10 }, { 10.25f, 10 }, 2);
    EXPECT_GT(painted(), 0);
    c.clearBitmap();
    c.fillRect({ 10, 10, 0.11f, 0.01f });
    // The rectangle covers 0.11 x 0.01 of a pixel, about 0.28 of 255 alpha steps, so the context's
    // own counter is asked rather than the bitmap.
    EXPECT_GT(c.getPaintedPixelCount(), 0);
}

TEST_F(Shapes, StrokedLineCoversItsRectangle)
{
    c.drawLine({ 5, 10 }, { 25, 10 }, 2);
    // The stroke spans y 9 to 11 and x 5 to 25, that is 20 x 2 pixels, with no caps added at the
    // ends.
    EXPECT_EQ(opaque(), 40);
    EXPECT_EQ(painted(), 40);
}

TEST_F(Shapes, StrokeRectDrawsEdgesOrAGrownRectangle)
{
    c.strokeRect({ 10, 10, 20, 20 }, 2);
    EXPECT_EQ(pixelAt(c, 20, 20)[3], 0);
    EXPECT_EQ(pixelAt(c, 9, 20)[3], 255);
    EXPECT_EQ(pixelAt(c, 10, 10)[3], 255); // the mitred corner
    EXPECT_EQ(pixelAt(c, 9, 9)[3], 255);
    // Half the width falls on either side of the edge: the outer square runs from 9 to 31, the
    // hole from 11 to 29.
    EXPECT_EQ(opaque(), 22 * 22 - 18 * 18);

    c.clearBitmap();
    c.strokeRect({ 10, 10, 4, 4 }, 6); // wider than the rectangle: filled, grown by 3
    EXPECT_EQ(opaque(), 10 * 10);
    EXPECT_EQ(pixelAt(c, 7, 7)[3], 255);
}

TEST_F(Shapes, ArcsFillSectorsClockwiseFromTwelve)
{
    c.fillArc({ 32, 32 }, 0, 20, 0, 360);
    const int disc = opaque();
    c.clearBitmap();
    c.fillCircle({ 32, 32 }, 20);
    EXPECT_EQ(opaque(), disc);

    c.clearBitmap();
    c.fillArc({ 32, 32 }, 0, 20, 0, 90);
    // Rows grow downwards, so (40, 24) is up and right of the centre, inside the quarter from 0 to
    // 90 degrees.
    EXPECT_EQ(pixelAt(c, 40, 24)[3], 255); // up and right
    EXPECT_EQ(pixelAt(c, 24, 24)[3], 0);
    EXPECT_EQ(pixelAt(c, 40, 40)[3], 0);
    EXPECT_NEAR(alphaArea(c), 3.14159 * 400 / 4, 8.0);

    c.clearBitmap();
    c.fillArc({ 32, 32 }, 10, 20, 90, 180); // a ring sector on the lower right
    EXPECT_EQ(pixelAt(c, 32, 32)[3], 0);
    // (42, 42) is about 14.1 from the centre, between the two radii.
    EXPECT_EQ(pixelAt(c, 42, 42)[3], 255);
    EXPECT_NEAR(alphaArea(c), 3.14159 * (400 - 100) / 4, 8.0);
}

TEST_F(Shapes, SegmentPathsSkipTransparentPlainColours)
{
    // Three sides are given; the fill closes the fourth by itself and covers 20 x 20 = 400 pixels.
    KT_SegmentArray square { makeStraightSegment({ 10, 10 }, { 30, 10 }), makeStraightSegment({ 30, 10 }, { 30, 30 }),
        makeStraightSegment({ 30, 30 }, { 10, 30 }) };
    c.setColourRGBA(1, 1, 1, 0);
    c.fillCurrentPath(square);
    c.strokeCurrentPath(square, false, 2);
    EXPECT_EQ(painted(), 0);
    c.setColourRGBA(1, 1, 1, 1);
    c.fillCurrentPath(square);
    EXPECT_EQ(opaque(), 400);
}

TEST_F(Shapes, StrokedSegmentPathIsThinnedToTheClip)
{
    KT_SegmentArray wave;
    for (int i = 0; i < 200; ++i) {
        // The wave runs from x = -300 to 500 in steps of 4, so about 64 / 4 = 16 of its 200
        // segments cross the bitmap.
        const float x = static_cast<float>(i) * 4 - 300;
        wave.push_back(makeStraightSegment({ x, 32 + 10 * std::sin(x * 0.1f) }, { x + 4, 32 + 10 * std::sin((x + 4) * 0.1f) }));
    }
    c.strokeCurrentPath(wave, false, 2);
    EXPECT_LT(c.getFilledPointCount(), 300); // only the visible stretch is outlined
    EXPECT_GT(painted(), 64);
}
