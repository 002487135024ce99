/*
 * Checks the cubic segment lists behind curved paths: flattening to points, closing gaps and
 * sub-paths, building arcs, solving for roots and cutting against a polygon. Marker segments split
 * a list into sub-paths and turn into break markers in the polyline. Joints are mostly compared
 * for exact equality, because a segment has to start at the very point where the previous one
 * ends.
 */
#include "KT_SplineArray.h"

#include "../../KinetoneFrame/runtime/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

KT_CubicSegment curved(vec2 a, vec2 b)
{
    const vec2 d = b - a;
    // Both inner control points are pushed 3 down in y, which bends the segment while its ends
    // stay exactly at a and b.
    return { a, a + vec2 { d.x * 0.25f, d.y * 0.25f + 3.0f }, a + vec2 { d.x * 0.75f, d.y * 0.75f + 3.0f }, b };
}

KT_CubicSegment straight(vec2 a, vec2 b) { return makeStraightSegment(a, b); }

int countMarkers(const KT_SegmentArray& s)
{
    return static_cast<int>(std::count_if(s.begin(), s.end(), [](const KT_CubicSegment& x) { return x.isMarker(); }));
}

} // namespace

TEST(FlattenCubicSegment, StraightDiagonalGivesItsEndsOnly)
{
    std::vector<vec2> pts;
    // The control points lie on the diagonal between the ends, so no intermediate samples are
    // produced.
    flattenCubicSegment(pts, { { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 } });
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(pts[0], (vec2 { 1, 1 }));
    EXPECT_EQ(pts[1], (vec2 { 4, 4 }));
}

TEST(FlattenCubicSegment, PointCountFollowsTheChord)
{
    struct Case {
        KT_CubicSegment seg;
        size_t points; // including the start
    };
    // The sample count n is 0.3 per unit of chord, held between 5 and 256, and includes the start
    // point. The horizontal segment has a chord of 3, so its n of 0.9 is raised to 5 as well.
    const Case cases[] = {
        // horizontal chords are never "straight": they are sampled
        { { { 1, 1 }, { 2, 1 }, { 3, 1 }, { 4, 1 } }, 5 },
        { curved({ 1, 1 }, { 11, 1 }), 5 },  // chord 10: n = 3 raised to 5, 4 points after the start
        { curved({ 1, 1 }, { 2001, 1 }), 256 }, // chord 2000: n = 600 limited to 256
        { curved({ 1, 1 }, { 21, 1 }), 6 },  // chord 20: n = 6
    };
    for (const Case& c : cases) {
        std::vector<vec2> pts;
        flattenCubicSegment(pts, c.seg);
        EXPECT_EQ(pts.size(), c.points);
        EXPECT_EQ(pts.front(), c.seg.p0);
        EXPECT_NEAR(pts.back().x, c.seg.p3.x, 1e-2f);
        EXPECT_NEAR(pts.back().y, c.seg.p3.y, 1e-2f);
    }
}

TEST(FlattenCubicSegment, ClosedLoopAppendsNothingAndJointsAreShared)
{
    std::vector<vec2> pts;
    // The chord between equal ends has length 0, so nothing is appended even though the control
    // points swing far out.
    flattenCubicSegment(pts, { { 1, 1 }, { 50, 9 }, { -40, 30 }, { 1, 1 } });
    EXPECT_TRUE(pts.empty());

    flattenCubicSegment(pts, curved({ 1, 1 }, { 11, 1 }));
    const size_t afterFirst = pts.size();
    // Starting at the last stored point saves one sample: a chord of 10 gives 5 points, of which 4
    // are new.
    flattenCubicSegment(pts, curved(pts.back(), { 21, 1 }));
    EXPECT_EQ(pts.size(), afterFirst + 4); // the joint is not repeated
}

TEST(SplineArray, HolesGetStraightSegments)
{
    // The gap between (5, 5) and (5.0001, 5) is tiny but still counts, since joints must match
    // exactly.
    KT_SegmentArray s { straight({ 1, 1 }, { 5, 1 }), straight({ 5, 1 }, { 5, 5 }), straight({ 5.0001f, 5 }, { 1, 5 }) };
    closeHolesInSplineArray(s);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[2].p0, (vec2 { 5, 5 }));
    EXPECT_EQ(s[2].p3, (vec2 { 5.0001f, 5 }));

    // a marker starts a new sub-path: its successor is not joined to what came before
    KT_SegmentArray m { straight({ 1, 1 }, { 5, 1 }), makeMarkerSegment(), straight({ 7, 7 }, { 9, 9 }) };
    closeHolesInSplineArray(m);
    EXPECT_EQ(m.size(), 3u);
}

TEST(SplineArray, CheckClosesEachOpenSubPathOnce)
{
    // open triangle, marker, closed triangle, marker
    KT_SegmentArray s { straight({ 1, 1 }, { 5, 1 }), straight({ 5, 1 }, { 5, 5 }), makeMarkerSegment(),
        straight({ 11, 1 }, { 15, 1 }), straight({ 15, 1 }, { 15, 5 }), straight({ 15, 5 }, { 11, 1 }),
        makeMarkerSegment() };
    // The first sub-path gets a segment from (5, 5) back to (1, 1), inserted before its marker,
    // which makes 7 + 1 = 8. The second already ends where it began, and nothing is added after
    // the trailing marker.
    checkSplineArray(s, true);
    ASSERT_EQ(s.size(), 8u);
    EXPECT_EQ(s[2].p0, (vec2 { 5, 5 }));
    EXPECT_EQ(s[2].p3, (vec2 { 1, 1 }));
    EXPECT_TRUE(s[3].isMarker());
    EXPECT_EQ(countMarkers(s), 2);

    KT_SegmentArray same { straight({ 1, 1 }, { 5, 1 }), straight({ 5, 1 }, { 5, 5 }) };
    // With false, the open end at (5, 5) is left open.
    checkSplineArray(same, false);
    EXPECT_EQ(same.size(), 2u);
}

TEST(SplineArray, ClosingSegmentOfTheLastSubPathFollowsItsLastSegment)
{
    // No marker ends this list, so the closing segment from (3, 7) to (1, 1) has to go at the very
    // end; the loop below would find a wrong position as a broken joint.
    KT_SegmentArray s { straight({ 1, 1 }, { 5, 1 }), straight({ 5, 1 }, { 5, 5 }), straight({ 5, 5 }, { 3, 7 }) };
    checkSplineArray(s, true);
    ASSERT_EQ(s.size(), 4u);
    for (size_t i = 1; i < s.size(); ++i)
        EXPECT_EQ(s[i].p0, s[i - 1].p3) << i;
    EXPECT_EQ(s.back().p3, s.front().p0);
}

TEST(SplineArray, PolylineKeepsBreakMarkers)
{
    KT_SegmentArray s { straight({ 1, 1 }, { 4, 4 }), makeMarkerSegment(), { { 7, 7 }, { 8, 8 }, { 9, 9 }, { 10, 10 } } };
    std::vector<vec2> pts;
    splineArrayToPolyline(pts, s);
    // Two points, the marker, two points: after a marker the next segment must store its own start
    // again.
    ASSERT_EQ(pts.size(), 5u);
    EXPECT_TRUE(isBreakMarker(pts[2]));
}

TEST(AppendArcSegments, SplitsIntoQuarterArcsOnTheCircle)
{
    struct Case {
        float sweep;
        size_t segments;
        vec2 end;
    };
    const vec2 c { 10, 10 };
    // Each piece covers at most 90 degrees, so 270 needs three and -45 one. With y pointing down,
    // a positive sweep goes from (15, 10) to (10, 15), clockwise on screen.
    const Case cases[] = {
        { 270, 3, { 10, 5 } },  // from (15,10) through (10,15), (5,10) to (10,5)
        { -45, 1, { 10 + 5 * std::cos(0.785398f), 10 - 5 * std::sin(0.785398f) } },
        { 90, 1, { 10, 15 } },
        { 0, 0, {} },
    };
    for (const Case& k : cases) {
        TempHome home;
        // Captured anew for each case, so the message found at the end comes from this sweep and
        // not from an earlier one.
        LogCapture log;
        KT_SegmentArray s;
        appendArcSegments(s, c, { 15, 10 }, k.sweep);
        ASSERT_EQ(s.size(), k.segments) << k.sweep;
        // A sweep of 0 appends nothing, and front() or back() on an empty list would be undefined.
        if (k.segments == 0)
            continue;
        EXPECT_EQ(s.front().p0, (vec2 { 15, 10 }));
        EXPECT_NEAR(s.back().p3.x, k.end.x, 1e-4f) << k.sweep;
        EXPECT_NEAR(s.back().p3.y, k.end.y, 1e-4f) << k.sweep;
        for (size_t i = 1; i < s.size(); ++i)
            EXPECT_EQ(s[i].p0, s[i - 1].p3);
        // the curve's middle lies on the circle within the usual cubic error
        std::vector<vec2> pts;
        splineArrayToPolyline(pts, s);
        for (const vec2& p : pts)
            EXPECT_NEAR((p - c).length(), 5.0f, 5.0f * 3e-4f);
        EXPECT_NE(log.take().find("rotate"), std::string::npos);
    }
}

TEST(SolveCubic, FindsTheRoots)
{
    struct Case {
        float a, b, c, d;
        std::vector<float> roots;
    };
    // Coefficients run from the cubic term down, and leading zeros lower the degree. A linear
    // factor of 0.0001 counts as zero, so the distant root at -10000 is not reported. 1, -6, 11,
    // -6 is (x - 1)(x - 2)(x - 3) multiplied out.
    const Case cases[] = {
        { 0, 1, 0, -1, { 1, -1 } },         // quadratic
        { 1, 0, 0, -8, { 2 } },             // one real root
        { 1, -6, 11, -6, { 1, 2, 3 } },     // three real roots
        { 0, 0, 2, -1, { 0.5f } },          // linear
        { 0, 0, 0.0001f, 1, {} },           // nothing left
        { 0, 1, 0, 1, {} },                 // complex pair
    };
    for (const Case& k : cases) {
        float r[3];
        const int n = solveCubic(r, k.a, k.b, k.c, k.d);
        ASSERT_EQ(n, static_cast<int>(k.roots.size())) << k.a << " " << k.b << " " << k.c << " " << k.d;
        std::vector<float> got(r, r + n);
        // Both lists are sorted, so the order in which the solver delivers its roots does not
        // matter.
        std::sort(got.begin(), got.end());
        std::vector<float> want = k.roots;
        std::sort(want.begin(), want.end());
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(got[static_cast<size_t>(i)], want[static_cast<size_t>(i)], 1e-3f);
    }
}

TEST(SplitSegmentsAtCrossings, KeepsInsideDropsOutsideCutsCrossing)
{
    // y-down square: inside is where every edge's cross product is negative
    const std::vector<vec2> square { { 1, 1 }, { 1, 11 }, { 11, 11 }, { 11, 1 } };
    // The curve's x runs symmetrically from 6 to 16, so it reaches 11 at half its parameter, where
    // y is 6 + 0.75 * 3 = 8.25 and still within the square's side.
    KT_SegmentArray s {
        straight({ 3, 3 }, { 8, 4 }),     // inside: kept whole
        straight({ 20, 3 }, { 30, 8 }),   // outside: dropped
        curved({ 6, 6 }, { 16, 6 }),      // leaves through x = 11: cut there
    };
    splitSegmentsAtCrossings(s, square);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].p3, (vec2 { 8, 4 }));
    EXPECT_NEAR(s[1].p3.x, 11.0f, 1e-3f);

    // Neither end lies inside, so testing the ends alone would lose this segment. It is cut twice
    // and the middle piece keeps its direction, from x = 1 to x = 11.
    KT_SegmentArray through { straight({ -4, 6 }, { 16, 6.5f }) }; // enters and leaves
    splitSegmentsAtCrossings(through, square);
    ASSERT_EQ(through.size(), 1u);
    EXPECT_NEAR(through[0].p0.x, 1.0f, 1e-3f);
    EXPECT_NEAR(through[0].p3.x, 11.0f, 1e-3f);
}
