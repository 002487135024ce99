/*
 * Checks the polyline helpers with small hand-computed cases, from point-to-segment distances up
 * to outlining a wire and finding the path segments near a point. The simplifiers edit their
 * points in place, some from a start index, with kBreakMarker separating the runs of one vector.
 * The outline and nearest-segment functions instead write into arrays owned by the caller and
 * report through a reference, which ends at 0 when the input is refused. Those refusals also log a
 * message, so the tests set up a LogCapture before provoking them.
 */
#include "KT_PathSimplify.h"

#include "../../KinetoneFrame/runtime/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(SegmentDistance, NearestPointIsClampedToTheSegment)
{
    struct Case {
        vec2 p, a, b;
        float distance;
        vec2 offset;
    };
    // The offset points from the nearest point of the segment to p. For (-3, 4) the foot would
    // fall at x = -3, so it clamps to the start (0, 0), giving offset (-3, 4) and distance sqrt(9
    // + 16) = 5.
    const Case cases[] = {
        { { 0, 1 }, { 0, 0 }, { 0, 0 }, 1, { 0, 1 } },   // degenerate segment
        { { 5, 3 }, { 0, 0 }, { 10, 0 }, 3, { 0, 3 } },  // foot inside
        { { -3, 4 }, { 0, 0 }, { 10, 0 }, 5, { -3, 4 } }, // before the start
        { { 13, 4 }, { 0, 0 }, { 10, 0 }, 5, { 3, 4 } },  // beyond the end
    };
    for (const Case& c : cases) {
        // No squared distance is negative, so -1 exposes a call that leaves the output unwritten.
        float squared = -1;
        EXPECT_FLOAT_EQ(distanceToSegment(c.p, c.a, c.b, &squared), c.distance);
        EXPECT_FLOAT_EQ(squared, c.distance * c.distance);
        vec2 off;
        offsetFromSegment(c.p, c.a, c.b, off);
        EXPECT_EQ(off, c.offset);
    }
}

TEST(SegmentDistance, Line3DIsUnclamped)
{
    vec3 foot;
    // The foot at x = 20 lies beyond (10, 0, 0) and the distance is still 3; clamping to the end
    // would give sqrt(100 + 9), about 10.4.
    EXPECT_FLOAT_EQ(distanceToLine3D({ 20, 0, 3 }, { 0, 0, 0 }, { 10, 0, 0 }, &foot), 3.0f);
    EXPECT_FLOAT_EQ(foot.x, 20.0f);
    // With both line points equal there is no direction, and the distance to that point counts:
    // sqrt(1 + 4 + 4) = 3. The foot argument may be left out.
    EXPECT_FLOAT_EQ(distanceToLine3D({ 1, 2, 2 }, { 0, 0, 0 }, { 0, 0, 0 }), 3.0f);
}

TEST(SimplifyPath, MeasuresAgainstTheInfiniteLine)
{
    struct Case {
        std::vector<vec2> in;
        float tolerance;
        size_t kept;
    };
    // The point (5, 1) deviates by 1, so it stays at tolerance 0.5 and goes at 2. (15, 0) is 5
    // away from the segment's end but 0 from its line, which is why it goes.
    const Case cases[] = {
        { { { 0, 0 }, { 5, 0 }, { 10, 0 } }, 0.5f, 2 },
        { { { 0, 0 }, { 5, 1 }, { 10, 0 } }, 0.5f, 3 },
        { { { 0, 0 }, { 5, 1 }, { 10, 0 } }, 2.0f, 2 },
        { { { 0, 0 }, { 15, 0 }, { 10, 0 } }, 0.5f, 2 }, // beyond the end, on the line
        { { { 0, 0 }, { 5, 4 }, { 10, 0 }, { 15, 4 }, { 20, 0 }, { 20.1f, 0 } }, 1.0f, 5 },
    };
    for (const Case& c : cases) {
        std::vector<vec2> v = c.in;
        simplifyPath(v, 0, c.tolerance);
        ASSERT_EQ(v.size(), c.kept);
        EXPECT_EQ(v.front(), c.in.front());
        EXPECT_EQ(v.back(), c.in.back());
    }
    // the points before the start index are left alone
    std::vector<vec2> v { { 1, 1 }, { 0, 0 }, { 5, 0 }, { 10, 0 } };
    simplifyPath(v, 1, 0.5f);
    EXPECT_EQ(v, (std::vector<vec2> { { 1, 1 }, { 0, 0 }, { 10, 0 } }));
}

TEST(DropClosePoints, KeepsPointsAtTheToleranceAndDropsShortRuns)
{
    // (3, 8) is 4 from (3, 4), below the 5 required, so just the first two points survive the
    // distance test.
    std::vector<vec2> v { { 0, 0 }, { 3, 4 }, { 5, 5 }, { 3, 8 } }; // (5,5) lies 2.2 from (3,4)
    dropClosePoints(v, 0, 3, 5.0f);
    // (3,4) is exactly 5 away and stays; the others lie closer to it
    EXPECT_EQ(v.size(), 0u); // a run of 2 is too short

    // Both gaps are exactly 5, so the three points remain. The marker behind them stays as well,
    // while the two points that follow it are gone.
    std::vector<vec2> w { { 0, 0 }, { 3, 4 }, { 6, 8 }, kBreakMarker, { 50, 50 }, { 60, 60 } };
    dropClosePoints(w, 0, 3, 5.0f);
    EXPECT_EQ(w, (std::vector<vec2> { { 0, 0 }, { 3, 4 }, { 6, 8 }, kBreakMarker }));
}

TEST(SimplifyPolygons, ThinsRunsAndDropsDegenerateOnes)
{
    std::vector<vec2> set { { 0, 0 }, { 10, 0 }, { 10, 0.01f }, { 10, 10 }, { 0, 10 }, kBreakMarker, { 30, 30 },
        { 40, 30 } };
    std::vector<vec2> same = set;
    // A tolerance of 0 leaves the set untouched, including the two-point run that the next call
    // removes.
    simplifyPolygons(same, 0, 0.0f);
    EXPECT_EQ(same, set);

    // (10, 0.01) is within 0.125 of its neighbour's edge and goes. The second run has two points
    // and is dropped whole, but the marker that ended the first run stays at the end.
    simplifyPolygons(set, 0, 0.125f);
    EXPECT_EQ(set, (std::vector<vec2> { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 }, kBreakMarker }));

    // leading markers go, a set that ends up with two points or fewer goes
    std::vector<vec2> thin { kBreakMarker, { 0, 0 }, { 10, 0 }, { 20, 0 } };
    // (10, 0) lies on the line between its neighbours, so two points would be left and the whole
    // set is emptied.
    simplifyPolygons(thin, 0, 0.125f);
    EXPECT_TRUE(thin.empty());
}

TEST(OptimizePath, RemovesSpikesAndExcursions)
{
    struct Case {
        std::vector<vec2> in;
        std::vector<vec2> out;
    };
    // In the third case the path comes back to (0, 0), and everything between the two visits goes.
    // In the fourth, (0.1, 0.3) is about 0.32 from the start, below 0.5, yet 0.3 off the line to
    // (5, 0), above 0.2, so closeness is what removes it.
    const Case cases[] = {
        { { { 0, 0 }, { 5, 0 }, { 0, 0 }, { 10, 0 } }, { { 0, 0 }, { 10, 0 } } },
        { { { 0, 0 }, { 0, 0 } }, { { 0, 0 } } },
        { { { 0, 0 }, { 5, 5 }, { 5, 0 }, { 0, 0 }, { 10, 10 } }, { { 0, 0 }, { 10, 10 } } },
        { { { 0, 0 }, { 0.1f, 0.3f }, { 5, 0 }, { 10, 3 } }, { { 0, 0 }, { 5, 0 }, { 10, 3 } } }, // too close
        { { { 0, 0 }, { 5, 0.01f }, { 10, 0 } }, { { 0, 0 }, { 10, 0 } } },                   // within tolerance
    };
    for (const Case& c : cases) {
        std::vector<vec2> v = c.in;
        // The array is compacted in place and the return value is the new count, so the vector has
        // to be cut to it before comparing.
        const int n = optimizePath(v.data(), static_cast<int>(v.size()), 0.5f, 0.2f);
        v.resize(static_cast<size_t>(n));
        EXPECT_EQ(v, c.out);
    }
}

TEST(OutlineWirePath, RoundCappedOutline)
{
    const vec2 line[2] = { { 0, 0 }, { 10, 0 } };
    vec2 out[10];
    // Each end takes five outline points and each interior point two, one per side: 2 x 2 + 6 = 10
    // here and 2 x 3 + 6 = 12 for the bend.
    int capacity = 10;
    outlineWirePath(line, 2, out, capacity, 1.0f);
    ASSERT_EQ(capacity, 10);
    const float h = std::sqrt(0.5f);
    const vec2 want[10] = { { -1, 0 }, { -h, h }, { 0, 1 }, { 10, 1 }, { 10 + h, h }, { 11, 0 }, { 10 + h, -h },
        { 10, -1 }, { 0, -1 }, { -h, -h } };
    for (int i = 0; i < 10; ++i) {
        EXPECT_NEAR(out[i].x, want[i].x, 1e-5f) << i;
        EXPECT_NEAR(out[i].y, want[i].y, 1e-5f) << i;
    }

    const vec2 bend[3] = { { 0, 0 }, { 10, 0 }, { 10, 10 } };
    vec2 out3[12];
    capacity = 12;
    outlineWirePath(bend, 3, out3, capacity, 1.0f);
    ASSERT_EQ(capacity, 12);
    // The side normals at the corner are (0, 1) and (-1, 0), so their bisector is (-h, h). The
    // offset keeps length 1 and is not stretched to the mitre point (9, 1). Index 3 follows the
    // three points of the start cap.
    const vec2 side = vec2 { 10, 0 } + vec2 { -h, h }; // interior point offset along the bisector
    EXPECT_NEAR(out3[3].x, side.x, 1e-5f);
    EXPECT_NEAR(out3[3].y, side.y, 1e-5f);

    TempHome home;
    LogCapture log;
    // One slot less than the 10 needed makes the call refuse and set the capacity to 0.
    capacity = 9;
    outlineWirePath(line, 2, out, capacity, 1.0f);
    EXPECT_EQ(capacity, 0);
    EXPECT_NE(log.take().find("too many points in outline path!"), std::string::npos);
}

TEST(FindNearestSegments, PairsMeetAtTheNearestPoint)
{
    const vec2 path[4] = { { 0, 0 }, { 10, 0 }, { 20, 0 }, { 30, 0 } };
    // An end of the path has one neighbour and yields one pair with the nearest point first. An
    // interior nearest point yields two pairs, both with that point second, as for (19, 2), which
    // is nearest to path[2].
    vec2 pairs[2][2];
    int count = -1;
    findNearestSegments({ 1, 1 }, path, 4, pairs, count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(pairs[0][0], path[0]);
    EXPECT_EQ(pairs[0][1], path[1]);

    findNearestSegments({ 19, 2 }, path, 4, pairs, count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(pairs[0][0], path[1]);
    EXPECT_EQ(pairs[0][1], path[2]);
    EXPECT_EQ(pairs[1][0], path[3]);
    EXPECT_EQ(pairs[1][1], path[2]);

    findNearestSegments({ 40, 0 }, path, 4, pairs, count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(pairs[0][0], path[3]);
    EXPECT_EQ(pairs[0][1], path[2]);

    TempHome home;
    LogCapture log;
    // The count still holds 1 from the previous call, so reading 0 proves that it was reset.
    findNearestSegments({ 0, 0 }, path, 0, pairs, count);
    EXPECT_EQ(count, 0);
    findNearestSegments({ 0, 0 }, nullptr, 4, pairs, count);
    EXPECT_EQ(count, 0);
    const std::string text = log.take();
    EXPECT_NE(text.find("no points in path found!"), std::string::npos);
    EXPECT_NE(text.find("NULL? Why would you do that?!"), std::string::npos);
}
