/*
 * Checks the polygon that outlinePolyline() builds around a line of a given width. The fixture
 * passes its params and collects the result in out, which is replaced by each call, while changes
 * to params last until the end of the test. An open run starts with the right offset of its first
 * point, goes forward along the left side and returns along the right side, and the index checks
 * depend on this order.
 */
#include "KT_LineOutline.h"

#include "../../KinetoneFrame/runtime/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Each test gets a fresh fixture and so starts from the default params, which give butt caps and
// miter joins.
class Outline : public testing::Test {
protected:
    KT_OutlineParams params;
    std::vector<vec2> out;

    void outline(std::vector<vec2> points, float width, bool closed = false)
    {
        outlinePolyline(params, points.data(), static_cast<int>(points.size()), out, closed, width);
    }
    int markers() const
    {
        int n = 0;
        for (const vec2& p : out)
            n += isBreakMarker(p) ? 1 : 0;
        return n;
    }
    // Break markers separate runs and are not positions, so they are left out. Without points the
    // start value 1e9 is returned.
    float minX() const
    {
        float m = 1e9f;
        for (const vec2& p : out)
            if (!isBreakMarker(p))
                m = std::min(m, p.x);
        return m;
    }
    float maxX() const
    {
        float m = -1e9f;
        for (const vec2& p : out)
            m = std::max(m, p.x);
        return m;
    }
};

void expectNear(const vec2& a, const vec2& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
}

} // namespace

TEST_F(Outline, TwoPointLineWithButtCapsIsItsRectangle)
{
    outline({ { 0, 0 }, { 10, 0 } }, 2);
    ASSERT_EQ(out.size(), 4u);
    expectNear(out[0], { 0, -1 });
    expectNear(out[1], { 0, 1 });
    expectNear(out[2], { 10, 1 });
    expectNear(out[3], { 10, -1 });
}

TEST_F(Outline, CapStylesExtendOrRoundTheEnds)
{
    params.capStyle = KT_OutlineParams::kRoundCap;
    // Seven steps over the half circle put no point exactly at its middle. The farthest lie at 3/7
    // of it, so the bulge is 4 * sin(3 * pi / 7) = 3.9 and not the full radius of 4. Each end has
    // two offsets and six arc points, 16 in all.
    outline({ { 0, 0 }, { 10, 0 } }, 8); // k = 8, g = 7: 6 points between the offsets at each end
    ASSERT_EQ(out.size(), 16u);
    EXPECT_NEAR(minX(), -4 * std::sin(3 * 3.1415927f / 7), 1e-4f); // bulges behind the start
    EXPECT_NEAR(maxX(), 10 + 4 * std::sin(3 * 3.1415927f / 7), 1e-4f);
    for (int i = 1; i < 7; ++i)
        EXPECT_NEAR((out[static_cast<size_t>(i)] - vec2 { 0, 0 }).length(), 4.0f, 1e-4f);

    // A square cap moves the ends out by half the width, from 0 to -1 and from 10 to 11.
    params.capStyle = KT_OutlineParams::kSquare;
    outline({ { 0, 0 }, { 10, 0 } }, 2);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_NEAR(minX(), -1, 1e-5f);
    EXPECT_NEAR(maxX(), 11, 1e-5f);
}

TEST_F(Outline, RightAngleMiterKeepsOnePointPerSide)
{
    // Three points give three on each side. The corner (10, 0) shifts by the half width 1 along
    // both axes, to (9, 1) inside and (11, -1) outside.
    outline({ { 0, 0 }, { 10, 0 }, { 10, 10 } }, 2);
    ASSERT_EQ(out.size(), 6u);
    // The turn is towards +y: the left side (+normal, y + 1) is the inner side.
    expectNear(out[2], { 9, 1 });
    expectNear(out[5], { 11, -1 }); // miter point on the outer side, last in reverse order
}

TEST_F(Outline, SharpHairpinCutsTheMiter)
{
    const float a = 20.0f * 3.1415927f / 180.0f;
    // The line comes back at 20 degrees to itself. Four points belong to the ends, and the filter
    // x > 5 below picks out those at the corner.
    outline({ { 0, 0 }, { 10, 0 }, { 10 - 10 * std::cos(a), 10 * std::sin(a) } }, 2);
    EXPECT_EQ(out.size(), 8u); // two cut points on each side
    // The uncut miter would reach 1 / sin(10 degrees) = 5.8 from the corner.
    for (const vec2& p : out)
        if (p.x > 5) {
            EXPECT_LT((p - vec2 { 10, 0 }).length(), 2.5f);
        }
}

TEST_F(Outline, BevelPutsTwoPointsOutsideAndOneInside)
{
    params.joinStyle = KT_OutlineParams::kBevel;
    outline({ { 0, 0 }, { 10, 0 }, { 10, 10 } }, 2);
    // Four end points, one inner point and two outer ones.
    ASSERT_EQ(out.size(), 7u);
    expectNear(out[2], { 9, 1 });
    expectNear(out[5], { 11, 0 }); // B - half u, then B - half t (reversed)
    expectNear(out[6], { 10, -1 });
}

TEST_F(Outline, RoundJoinArcsAroundTheOuterCorner)
{
    params.joinStyle = KT_OutlineParams::kRoundJoin;
    // The half width 5 is the radius of the arc. Points right of and below the corner can only
    // belong to it, and a bevel would give just seven points in total.
    outline({ { 0, 0 }, { 20, 0 }, { 20, 20 } }, 10);
    for (const vec2& p : out)
        if (p.x > 20.0f && p.y < 0.0f) {
            EXPECT_NEAR((p - vec2 { 20, 0 }).length(), 5.0f, 1e-3f);
        }
    EXPECT_GT(out.size(), 8u);
}

TEST_F(Outline, TurningBackGetsExtendedEndsInsteadOfAJoin)
{
    // The directions are opposite, so a miter would have no finite tip. Both segments are
    // lengthened by 0.75 times the width instead, here 1.5.
    outline({ { 0, 0 }, { 10, 0 }, { 0, 0 } }, 2);
    EXPECT_NEAR(maxX(), 10 + 0.75f * 2, 1e-4f);
}

TEST_F(Outline, CollinearPointsAddNoCorner)
{
    outline({ { 0, 0 }, { 5, 0 }, { 10, 0 } }, 2);
    EXPECT_EQ(out.size(), 4u);
}

TEST_F(Outline, ClosedRunGivesTwoRingsAndRunsAreSeparatedByOneMarker)
{
    // Two rings of four points and one marker make nine. The first point is repeated at the end of
    // the input but not in the rings.
    outline({ { 0, 0 }, { 0, 10 }, { 10, 10 }, { 10, 0 }, { 0, 0 } }, 2, true);
    EXPECT_EQ(markers(), 1);
    EXPECT_EQ(out.size(), 9u);

    // The single point (3, 3) gives no outline and the trailing marker opens no new run, so what
    // remains is two rectangles of four points with one marker between them.
    outline({ { 0, 0 }, { 10, 0 }, kBreakMarker, { 3, 3 }, kBreakMarker, { 0, 5 }, { 10, 5 }, kBreakMarker }, 2);
    EXPECT_EQ(markers(), 1);
    EXPECT_EQ(out.size(), 9u);
}

TEST_F(Outline, DegenerateInputIsLoggedAndGivesNothing)
{
    TempHome home;
    LogCapture log;
    // A single point and a run of equal points fail for different reasons, and each has its own
    // log message.
    outline({ { 3, 3 } }, 2);
    EXPECT_TRUE(out.empty());
    outline({ { 3, 3 }, { 3, 3 }, { 3, 3 } }, 2);
    EXPECT_TRUE(out.empty());
    const std::string text = log.take();
    EXPECT_NE(text.find("inNumPoints < 2"), std::string::npos);
    EXPECT_NE(text.find("empty line not being outlined"), std::string::npos);

    // A run whose only distinct pair is its last segment outlines that segment.
    outline({ { 5, 5 }, { 5, 5 }, { 9, 5 } }, 2);
    EXPECT_EQ(out.size(), 4u);
    // Enormous or NaN widths keep round caps bounded.
    params.capStyle = KT_OutlineParams::kRoundCap;
    outline({ { 0, 0 }, { 10, 0 } }, 1e9f);
    EXPECT_LE(out.size(), 2u * 1024u + 4u);
    outline({ { 0, 0 }, { 10, 0 } }, NAN);
    EXPECT_LE(out.size(), 8u);
}
