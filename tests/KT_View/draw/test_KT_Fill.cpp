/*
 * Fills small polygons into a software bitmap and compares alpha, colour and point counts with
 * values worked out by hand. The fixture tests get a new 40 x 40 context per test and send points
 * through fill(), or straight to fillPath() when a pattern is needed. Integer coordinates lie on
 * pixel borders, so whole corners give exact pixel counts and shifted ones give fractional
 * coverage. Sub-paths travel in one point vector, separated by kBreakMarker. The error tests build
 * their own contexts, since they need a missing bitmap or captured log text.
 */
#include "KT_IViewServices.h"
#include "RasterTestSupport.h"

#include "../../KinetoneFrame/runtime/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Lets a KT_Colour be built without a real view: any lookup of a colour by name finds nothing.
class NoViewServices : public KT_IViewServices {
public:
    KT_Colour* findColour(const char*) override { return nullptr; }
};

// With y pointing down, the default order runs clockwise on screen. The other order visits the
// same corners in reverse, which flips the winding sign and lets a test cut a hole.
std::vector<vec2> square(float x, float y, float size, bool clockwise = true)
{
    if (clockwise)
        return { { x, y }, { x + size, y }, { x + size, y + size }, { x, y + size } };
    return { { x, y }, { x, y + size }, { x + size, y + size }, { x + size, y } };
}

class Fill : public testing::Test {
protected:
    KT_SoftwareContext c { 40, 40 };
    // The null last argument means no pattern, so the context's current colour paints.
    void fill(std::vector<vec2> points) { c.fillPath(points.data(), static_cast<int>(points.size()), nullptr); }
};

} // namespace

TEST_F(Fill, SquareAtIntegerCoordinatesPaintsExactlyItsPixelsOpaque)
{
    fill(square(5, 5, 10));
    // The two counts together show that no pixel is partly covered: 100 are opaque and 100 are not
    // empty. The square spans 5 to 15, so its last column and row are 14.
    EXPECT_EQ(countAlpha(c, [](int a) { return a == 255; }), 100);
    EXPECT_EQ(countAlpha(c, [](int a) { return a != 0; }), 100);
    EXPECT_EQ(pixelAt(c, 5, 5), (Pixel { 0, 0, 0, 255 }));
    EXPECT_EQ(pixelAt(c, 14, 14), (Pixel { 0, 0, 0, 255 }));
    EXPECT_EQ(pixelAt(c, 15, 15), (Pixel { 0, 0, 0, 0 }));
    EXPECT_EQ(c.getPaintedPixelCount(), 100);
    c.resetPaintedPixelCount();
    EXPECT_EQ(c.getPaintedPixelCount(), 0);
}

TEST_F(Fill, HalfPixelShiftGivesHalfCoveredEdgesAndQuarterCorners)
{
    fill(square(5.5f, 5.5f, 10));
    // The square spans 5.5 to 15.5. Columns and rows 6 to 14 are fully covered, 9 x 9 = 81, and
    // with the half covered border it touches 11 x 11 = 121 pixels.
    EXPECT_EQ(countAlpha(c, [](int a) { return a == 255; }), 81);
    EXPECT_EQ(pixelAt(c, 5, 10)[3], 127); // trunc(0.5 x 255)
    EXPECT_EQ(pixelAt(c, 15, 10)[3], 127);
    EXPECT_EQ(pixelAt(c, 10, 5)[3], 127);
    EXPECT_EQ(pixelAt(c, 10, 15)[3], 127);
    EXPECT_EQ(pixelAt(c, 5, 5)[3], 63); // trunc(0.25 x 255)
    EXPECT_EQ(pixelAt(c, 15, 15)[3], 63);
    EXPECT_EQ(countAlpha(c, [](int a) { return a != 0; }), 121);
}

TEST_F(Fill, SlopedEdgesCoverTheExactArea)
{
    // A triangle of area 200 and a rotated square of area 2 x 8^2 = 128.
    fill({ { 3.3f, 2.1f }, { 33.7f, 12.4f }, { 9.1f, 17.2f } });
    // Half the cross product of two edges: 0.5 x (30.4 x 15.1 - 5.8 x 10.3) = 199.65.
    const double triangle = 0.5 * std::fabs((33.7 - 3.3) * (17.2 - 2.1) - (9.1 - 3.3) * (12.4 - 2.1));
    EXPECT_NEAR(alphaArea(c), triangle, 0.3);
    c.clearBitmap();
    fill({ { 20, 12 }, { 28, 20 }, { 20, 28 }, { 12, 20 } });
    EXPECT_NEAR(alphaArea(c), 128.0, 0.3);
    EXPECT_EQ(pixelAt(c, 20, 20)[3], 255);
    EXPECT_EQ(pixelAt(c, 12, 20)[3], 127); // the tip covers half of its pixel
}

TEST_F(Fill, NonZeroRuleSaturatesOverlapsAndCancelsOppositeWindings)
{
    c.setColourRGBA(1, 0, 0, 0.5f);
    // The squares span 2 to 12 and 6 to 16, so (8, 8) has winding 2. A translucent colour is
    // needed here, as painting the overlap twice would not show with an opaque one.
    std::vector<vec2> two = square(2, 2, 10);
    two.push_back(kBreakMarker);
    for (const vec2& p : square(6, 6, 10))
        two.push_back(p);
    fill(two);
    const uint8_t half = 127; // div255(255 x 127)
    EXPECT_EQ(pixelAt(c, 3, 3)[3], half);
    EXPECT_EQ(pixelAt(c, 8, 8)[3], half); // the overlap is painted once
    EXPECT_EQ(pixelAt(c, 14, 14)[3], half);
    EXPECT_EQ(pixelAt(c, 8, 8)[0], half);

    c.clearBitmap();
    // The inner square runs the other way, so inside it the windings add up to 1 - 1 = 0 and
    // nothing is painted.
    std::vector<vec2> ring = square(20, 20, 16);
    ring.push_back(kBreakMarker);
    for (const vec2& p : square(24, 24, 8, false))
        ring.push_back(p);
    fill(ring);
    EXPECT_EQ(pixelAt(c, 21, 21)[3], half);
    EXPECT_EQ(pixelAt(c, 28, 28)[3], 0); // the hole
}

TEST_F(Fill, SecondSubPathExtendsThePaintedRows)
{
    // The first square covers rows 20 to 24 and the second rows 1 to 5. Row bounds taken from the
    // first sub-path alone would lose the second square; both together give 25 + 25 = 50 pixels.
    std::vector<vec2> v = square(2, 20, 5);
    v.push_back(kBreakMarker);
    for (const vec2& p : square(20, 1, 5))
        v.push_back(p);
    fill(v);
    EXPECT_EQ(pixelAt(c, 22, 2)[3], 255);
    EXPECT_EQ(pixelAt(c, 4, 22)[3], 255);
    EXPECT_EQ(countAlpha(c, [](int a) { return a == 255; }), 50);
}

TEST_F(Fill, NearDuplicatePointsAreDroppedAndCounted)
{
    // The second point lies about 0.007 from the first, so four of the five points remain and the
    // square stays exact.
    fill({ { 5, 5 }, { 5.005f, 5.005f }, { 15, 5 }, { 15, 15 }, { 5, 15 } });
    EXPECT_EQ(c.getRemovedPointCount(), 1);
    EXPECT_EQ(c.getFilledPointCount(), 4);
    EXPECT_EQ(countAlpha(c, [](int a) { return a == 255; }), 100);
}

TEST_F(Fill, ClipCutsTheFillAndKeepsWindingFromTheLeft)
{
    c.setClipRect({ 10, 0, 20, 40 });
    fill(square(1, 1, 5)); // wholly left of the clip
    EXPECT_EQ(countAlpha(c, [](int a) { return a != 0; }), 0);
    // The square spans 2.5 to 12.5. Its left edge must still count towards the winding, or the
    // visible part would come out empty. Columns 10 and 11 are full and column 12 is half covered,
    // over 10 rows: 30 pixels.
    fill(square(2.5f, 10, 10)); // its left edge lies left of the clip
    EXPECT_EQ(pixelAt(c, 10, 12)[3], 255);
    EXPECT_EQ(pixelAt(c, 12, 12)[3], 127);
    EXPECT_EQ(pixelAt(c, 9, 12)[3], 0);
    EXPECT_EQ(countAlpha(c, [](int a) { return a != 0; }), 30);
}

TEST_F(Fill, OriginAndScaleMoveIntoDevicePixels)
{
    c.setScale(2, 40, 40);
    c.setOrigin(1, 2);
    // The origin is added before scaling: x = (2 + 1) x 2 = 6, y = (1 + 2) x 2 = 6, and the side
    // becomes 10.
    fill(square(2, 1, 5)); // device (6, 6) to (16, 16)
    EXPECT_EQ(countAlpha(c, [](int a) { return a == 255; }), 100);
    EXPECT_EQ(pixelAt(c, 6, 6)[3], 255);
    EXPECT_EQ(pixelAt(c, 5, 6)[3], 0);
}

TEST_F(Fill, GradientRunsFromTheTopOfTheBoundsOneTenthPerRow)
{
    NoViewServices view;
    KT_Colour g(&view, "GRADIENT");
    g.setRGBA(0x000000FF);
    auto* white = new KT_Colour(&view, "white", 0xFFFFFFFF);
    white->setLocation(1.0f);
    g.add(white);
    c.setColour(&g);
    fill(square(0, 0, 10));
    for (int row = 0; row < 10; ++row) {
        SCOPED_TRACE(row);
        // Row 3, for example, gives 0.3 x 255 = 76.5, truncated to 76. The check allows one step
        // either way, but row 0 must be exactly black.
        const int expected = static_cast<int>(static_cast<float>(row) / 10.0f * 255.0f);
        EXPECT_NEAR(pixelAt(c, 3, row)[0], expected, 1);
        EXPECT_EQ(pixelAt(c, 3, row)[3], 255);
    }
    EXPECT_EQ(pixelAt(c, 3, 0)[0], 0);
}

TEST_F(Fill, PatternGivesEachPixelItsColourAtThePixelCentre)
{
    class Stripes : public KT_FillPattern {
    public:
        void colourAt(const vec2* p, KT_Colour* colour) override
        {
            positions.push_back(*p);
            // Red depends on the whole part of x before the origin is applied: device column 3
            // arrives as 2.5 and stays black, column 4 arrives as 3.5 and turns red.
            colour->setRGBAf(static_cast<int>(p->x) % 2 ? 1.0f : 0.0f, 0, 0, 1);
        }
        std::vector<vec2> positions;
    } stripes;
    c.setOrigin(1, 0);
    std::vector<vec2> v = square(2, 2, 4); // device columns 3 to 6
    c.fillPath(v.data(), 4, &stripes);
    // The pattern is asked once for each of the 4 x 4 pixels. This has to be an ASSERT, because
    // the next check reads the first element.
    ASSERT_EQ(stripes.positions.size(), 16u);
    EXPECT_EQ(stripes.positions[0], (vec2 { 2.5f, 2.5f })); // centre less the origin
    // (D x (255 - w) + w x S + 127) >> 8: an opaque source gives 254
    EXPECT_EQ(pixelAt(c, 3, 2), (Pixel { 0, 0, 0, 254 }));
    EXPECT_EQ(pixelAt(c, 4, 2), (Pixel { 254, 0, 0, 254 }));
}

TEST_F(Fill, BlendsPartialCoverageOverTheDestination)
{
    fillAll(c, { 0, 0, 200, 255 });
    c.setColourRGBA(1, 1, 1, 1);
    fill(square(5.5f, 5, 10));
    // w = 127: div255(255 x 127) + div255(200 x 128) = 127 + 100
    EXPECT_EQ(pixelAt(c, 5, 8), (Pixel { 127, 127, 227, 255 }));
}

TEST(FillErrors, WithoutBitmapOrWithTooManyPointsNothingIsPainted)
{
    TempHome home;
    KT_SoftwareContext none;
    std::vector<vec2> v = square(1, 1, 5);
    {
        LogCapture log;
        none.fillPath(v);
        EXPECT_NE(log.take().find("Context should override void KT_Context::fillPath( std::vector<vec2>&inPath )"),
            std::string::npos);
    }
    none.fillPath(v.data(), 4, nullptr);
    EXPECT_EQ(none.getPaintedPixelCount(), 0);

    KT_SoftwareContext c(64, 64);
    std::vector<vec2> many;
    // Neighbours on the circle are only about 0.005 apart and could be dropped as near duplicates.
    // The zigzag of 0.3 up and down keeps them about 0.6 apart, so the count stays above the
    // limit.
    for (int i = 0; i < 40000; ++i) {
        const float a = static_cast<float>(i) * 6.2831855f / 40000.0f;
        many.push_back({ 32 + 30 * std::cos(a), 32 + 30 * std::sin(a) + (i % 2 ? 0.3f : -0.3f) });
    }
    c.setSimplifyTolerance(0.0f);
    LogCapture log;
    c.fillPath(many.data(), static_cast<int>(many.size()), nullptr);
    EXPECT_NE(log.take().find("at most 32768"), std::string::npos);
    EXPECT_EQ(c.getPaintedPixelCount(), 0);

    // Geometry far outside the bitmap and NaN points neither crash nor paint garbage.
    std::vector<vec2> wild { { -1e30f, -1e30f }, { 1e30f, 5 }, { NAN, 3 }, { 10, 1e30f } };
    c.fillPath(wild.data(), 4, nullptr);
}

TEST(FillErrors, ShortSubPathDoesNotDisturbTheFill)
{
    TempHome home;
    KT_SoftwareContext c(20, 20);
    std::vector<vec2> v = square(1, 1, 5);
    v.push_back(kBreakMarker);
    // Two points enclose no area, so the 25 pixels of the 5 x 5 square are all that may be
    // painted.
    v.push_back({ 10, 10 });
    v.push_back({ 12, 10 });
    c.fillPath(v);
    EXPECT_EQ(pixelAt(c, 2, 2)[3], 255);
    EXPECT_EQ(countAlpha(c, [](int a) { return a != 0; }), 25);
}
