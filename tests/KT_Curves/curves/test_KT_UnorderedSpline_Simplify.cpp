/*
 * Covers the reduction of a curve to fewer points: merging close points, removing points that the
 * curve does not need, and the sampling and nearest-point helpers for Bezier segments. Only
 * selected points may go, so the tests select points before each pass. Each pass returns the
 * number of points it removed.
 */
#include "CurveFixture.h"
#include "LogCapture.h"

#include <cmath>

using namespace UnoSpline;

TEST(Simplify, NothingSelectedNothingChanges)
{
    // Points 0 and 1 are only 0.005 apart, so they are candidates for merging and only the missing
    // selection protects them. The passes still log their zero counts.
    const Array a = makeCurve({ { 0, 0 }, { 0.005f, 0 }, { 0.5f, 0.5f }, { 1, 1 } });
    Array b = a;
    LogCapture log;
    b.simplifyCurve();
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    const std::string text = log.take();
    EXPECT_NE(text.find("Pass 1 : 0 points removed"), std::string::npos);
    EXPECT_NE(text.find("Pass 3 : 0 points removed from selected segments"), std::string::npos);
}

TEST(Simplify, ClosePointsMergeIntoTheFirst)
{
    Array a = makeCurve({ { 0, 0 }, { 0.004f, 0.004f }, { 0.5f, 0.5f }, { 1, 1 } });
    selectPoints(a, { 0, 1 });
    // The merged point takes its outgoing handle from the point that disappears, as that one led
    // into the next segment.
    a.Points[1].OV = { 0.25f, 0.75f };
    EXPECT_EQ(a.mergeClosePoints(0.01f), 1);
    ASSERT_EQ(a.numPoints, 3);
    EXPECT_EQ(a.Points[0].x, 0.0f); // the first point keeps its x
    EXPECT_FLOAT_EQ(a.Points[0].y, 0.002f);
    EXPECT_EQ(a.Points[0].OV, vec2(0.25f, 0.75f));

    // A run of close points is measured against the anchor's first position.
    // 0.515 is within 0.01 of 0.506 but not of the anchor at 0.5, nor of the merged point at 0.503.
    Array run = makeCurve({ { 0, 0 }, { 0.5f, 0 }, { 0.506f, 0 }, { 0.515f, 0 }, { 1, 0 } });
    selectPoints(run, { 1, 2, 3 });
    EXPECT_EQ(run.mergeClosePoints(0.01f), 1);
    ASSERT_EQ(run.numPoints, 4);
    // An inner point averages x too: (0.5 + 0.506) / 2 = 0.503. The first point above averaged y
    // only.
    EXPECT_NEAR(run.Points[1].x, 0.503f, 1e-6f);
    EXPECT_EQ(run.Points[2].x, 0.515f);
}

TEST(Simplify, PointOnTheLineGoesPeakStays)
{
    Array line = makeCurve({ { 0, 0 }, { 0.5f, 0.5f }, { 1, 1 } });
    selectPoints(line, { 1 });
    // The copy keeps the original shape for comparison after the removal.
    const Array before = line;
    EXPECT_EQ(line.removeRedundantPoints(true, 0.1f), 1);
    ASSERT_EQ(line.numPoints, 2);
    for (float x = 0.05f; x < 1; x += 0.1f)
        EXPECT_NEAR(line.evaluate(true, x), before.evaluate(true, x), 0.1f) << x;

    Array peak = makeCurve({ { 0, 0 }, { 0.5f, 0.5f }, { 1, 0 } });
    selectPoints(peak, { 1 });
    // Without the peak the curve would be flat at 0, an error of 0.5, which is above every
    // tolerance tried.
    for (float t : { 0.1f, 0.2f, 0.3f, 0.4f })
        EXPECT_EQ(peak.removeRedundantPoints(true, t), 0);
    EXPECT_EQ(peak.numPoints, 3);

    // End points stay even when selected.
    Array two = makeCurve({ { 0, 0 }, { 1, 1 } });
    selectPoints(two, { 0, 1 });
    EXPECT_EQ(two.removeRedundantPoints(false, 0.4f), 0);
}

TEST(Simplify, SamplingAndNearestPoint)
{
    const Point a = makePoint(0, 0), b = makePoint(1, 1), c = makePoint(2, 0);
    std::vector<vec2> line;
    sampleSegment(line, a, b);
    sampleSegment(line, b, c);
    // The first segment gives 511 points and the second 510, since the shared point is written
    // once, at index 510.
    EXPECT_EQ(line.size(), 1021u);
    EXPECT_EQ(line.front(), vec2(0, 0));
    EXPECT_EQ(line[510], vec2(1, 1));
    EXPECT_EQ(line.back(), vec2(2, 0));

    // Handles at the thirds make the parameter equal to x on this line.
    const vec2 seg[4] = { { 0, 0 }, { 1.0f / 3, 1.0f / 3 }, { 2.0f / 3, 2.0f / 3 }, { 1, 1 } };
    float d = -1;
    EXPECT_NEAR(nearestPointOnSegment(seg, { 0.5f, 0.5f }, &d), 0.5f, 1e-4f);
    EXPECT_NEAR(d, 0, 1e-4f);
    // Past the end the parameter is held at exactly 1, and the distance is measured to the end
    // point.
    EXPECT_EQ(nearestPointOnSegment(seg, { 1.5f, 1.2f }, &d), 1.0f);
    EXPECT_FLOAT_EQ(d, (vec2 { 1.5f, 1.2f } - vec2 { 1, 1 }).length());
    // Behind P0 on a long segment: every inner point found lies farther away than P0.
    const vec2 longSeg[4] = { { 0, 0 }, { 100.0f / 3, 100.0f / 3 }, { 200.0f / 3, 200.0f / 3 }, { 100, 100 } };
    EXPECT_EQ(nearestPointOnSegment(longSeg, { -1, -1 }, &d), 0.0f);
    EXPECT_FLOAT_EQ(d, std::sqrt(2.0f));
}
