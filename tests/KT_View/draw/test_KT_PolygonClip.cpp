#include "KT_PolygonClip.h"

#include "../../KinetoneFrame/runtime/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// y-down square from (10,10) to (20,20), vertices in the inside-is-negative order
const std::vector<vec2> kSquare { { 10, 10 }, { 10, 20 }, { 20, 20 }, { 20, 10 } };

// Shoelace area; the sign follows the orientation.
float area(const std::vector<vec2>& p)
{
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i)
        a += p[i].cross(p[(i + 1) % p.size()]);
    return 0.5f * a;
}

} // namespace

TEST(LocatePointInPolygon, InsideOnBoundaryOutside)
{
    struct Case {
        vec2 p;
        int answer;
    };
    const Case cases[] = {
        { { 15, 15 }, 1 },
        { { 10, 10 }, 0 },  // a vertex
        { { 20, 15 }, 0 },  // middle of an edge
        { { 25, 15 }, -1 }, // beyond an edge
        { { 30, 30 }, -1 },
    };
    for (const Case& c : cases) {
        for (bool search : { false, true }) {
            int edge = 2;
            EXPECT_EQ(locatePointInPolygon(c.p, kSquare, edge, search), c.answer) << c.p.x << "," << c.p.y;
            EXPECT_GE(edge, 0);
            EXPECT_LT(edge, 4);
        }
    }
    int edge = -1; // turned into 0
    EXPECT_EQ(locatePointInPolygon({ 15, 15 }, kSquare, edge, true), 1);
    EXPECT_EQ(edge, 0);
    // with search, the outside edge whose foot lies nearest its middle is named:
    // (25, 15) lies beyond edge 3, from (20,20) to (20,10)
    edge = 0;
    EXPECT_EQ(locatePointInPolygon({ 25, 15 }, kSquare, edge, true), -1);
    EXPECT_EQ(edge, 3);
}

TEST(AppendIndexRange, WalksTheShorterWayAndShrinks)
{
    std::vector<int> w { 2 };
    appendIndexRange(w, 7, 8); // forward distance 5 is not below 4: backwards
    EXPECT_EQ(w, (std::vector<int> { 2, 1, 0, 7 }));

    appendIndexRange(w, 0, 8); // back onto the second-last: the walk shrinks
    EXPECT_EQ(w, (std::vector<int> { 2, 1, 0 }));

    appendIndexRange(w, 3, 8); // turning round walks back over the path first
    EXPECT_EQ(w, (std::vector<int> { 2, 3 }));

    std::vector<int> e;
    appendIndexRange(e, 5, 8);
    EXPECT_EQ(e, (std::vector<int> { 5 }));
    appendIndexRange(e, 5, 8);
    EXPECT_EQ(e, (std::vector<int> { 5 }));
}

TEST(AppendPathPoint, LogsZeroPointsAndLargeJumps)
{
    TempHome home;
    LogCapture log;
    std::vector<vec2> v;
    appendPathPoint({ 1, 1 }, v);
    appendPathPoint({ 0, 0 }, v);
    appendPathPoint({ 1600, 0 }, v);
    EXPECT_EQ(v.size(), 3u);
    const std::string text = log.take();
    EXPECT_NE(text.find("ZeroVector"), std::string::npos);
    EXPECT_NE(text.find("Large Jump 1600"), std::string::npos);
}

TEST(ClipPathToPolygon, PathInsideComesBackUnchanged)
{
    const std::vector<vec2> path { { 12, 12 }, { 12, 18 }, { 18, 18 }, { 15, 13 } };
    std::vector<vec2> out;
    ASSERT_TRUE(clipPathToPolygon(path, kSquare, out));
    EXPECT_EQ(out, path);
}

TEST(ClipPathToPolygon, PathOutsideThatNeverCrossesGivesNothing)
{
    const std::vector<vec2> path { { 30, 30 }, { 40, 30 }, { 40, 40 } };
    std::vector<vec2> out;
    ASSERT_TRUE(clipPathToPolygon(path, kSquare, out));
    EXPECT_TRUE(out.empty());
}

TEST(ClipPathToPolygon, OverlappingSquareGivesTheIntersection)
{
    // A square from (15,15) to (25,25) overlaps kSquare in (15,15)-(20,20): area 25.
    struct Case {
        const char* name;
        std::vector<vec2> path;
    };
    const Case cases[] = {
        { "starts inside", { { 15, 15 }, { 15, 25 }, { 25, 25 }, { 25, 15 } } },
        { "starts outside", { { 25, 25 }, { 25, 15 }, { 15, 15 }, { 15, 25 } } },
        { "starts inside, ends outside", { { 16, 16 }, { 16, 25 }, { 25, 25 }, { 25, 16 } } },
    };
    const float want[] = { 25.0f, 25.0f, 16.0f };
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::vector<vec2> out;
        ASSERT_TRUE(clipPathToPolygon(cases[i].path, kSquare, out)) << cases[i].name;
        EXPECT_NEAR(std::fabs(area(out)), want[i], 1e-3f) << cases[i].name;
        int edge = 0;
        for (const vec2& p : out)
            EXPECT_GE(locatePointInPolygon(p, kSquare, edge, false), 0) << cases[i].name << " " << p.x << "," << p.y;
    }
}

TEST(ClipPathToPolygon, PathAroundACornerFollowsTheBoundary)
{
    // A triangle whose corner (15,15) lies inside and whose other corners lie outside
    // on different sides: the clipped shape must contain the polygon corner (20,20).
    const std::vector<vec2> path { { 15, 15 }, { 30, 17 }, { 17, 30 } };
    std::vector<vec2> out;
    ASSERT_TRUE(clipPathToPolygon(path, kSquare, out));
    EXPECT_NE(std::find(out.begin(), out.end(), vec2 { 20, 20 }), out.end());
}

TEST(ClipPathToPolygon, RefusesTooFewPoints)
{
    TempHome home;
    LogCapture log;
    std::vector<vec2> out { { 1, 1 } };
    EXPECT_FALSE(clipPathToPolygon({ { 1, 1 } }, kSquare, out));
    EXPECT_FALSE(clipPathToPolygon({ { 1, 1 }, { 2, 2 } }, { { 1, 1 } }, out));
    EXPECT_EQ(out.size(), 1u);
    const std::string text = log.take();
    EXPECT_NE(text.find("Path to small to clip"), std::string::npos);
    EXPECT_NE(text.find("Path to small to be clipping path"), std::string::npos);
}
