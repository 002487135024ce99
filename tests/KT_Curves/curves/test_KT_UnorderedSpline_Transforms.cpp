#include "CurveFixture.h"

#include <cmath>
#include <cstring>

using namespace UnoSpline;

TEST(RangeBounds, AlwaysIncludePointZero)
{
    Array a = makeCurve({ { 0, 0.5f }, { 0.2f, 0.1f }, { 0.4f, 0.9f }, { 0.6f, 0.7f }, { 0.8f, 0.6f }, { 1, 0.55f }, { 1.2f, 0 } });
    a.selectionFirst = 3;
    a.selectionLast = 5;
    const KT_Rect r = a.getSelectionBounds();
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_EQ(r.y, 0.5f);
    EXPECT_EQ(r.w, 1.0f);
    EXPECT_FLOAT_EQ(r.h, 0.2f);
    a.selectionFirst = 7; // empty range
    a.selectionLast = -1;
    EXPECT_EQ(a.getSelectionBounds(), (KT_Rect { 0, 0.5f, 0, 0 }));
}

TEST(RangeTransforms, FitFlipMirror)
{
    Array a = makeCurve({ { 0, 0 }, { 0.5f, 1 }, { 1, 0.5f } });
    a.fitSelectionToRect({ 1, 2, 4, 8 });
    EXPECT_EQ(positions(a), (std::vector<vec2> { { 1, 2 }, { 3, 10 }, { 5, 6 } }));
    Array flat = makeCurve({ { 0, 0.3f }, { 1, 0.3f } });
    flat.fitSelectionToRect({ 0, 0.6f, 2, 1 });
    EXPECT_EQ(positions(flat), (std::vector<vec2> { { 0, 0.6f }, { 2, 0.6f } }));

    Array b = makeCurve({ { 0, 0.25f }, { 0.25f, 1 }, { 0.5f, 0.75f }, { 1, 0 } });
    for (int i = 0; i < b.numPoints; ++i) { // handles whose mirror 1 - v is exact in single precision
        b.Points[i].IV = { 0.75f, 0.625f };
        b.Points[i].OV = { 0.25f, 0.375f };
    }
    b.Points[1].OV = { 0.25f, 0.75f };
    b.Points[2].IV = { 0.5f, 0.125f };
    b.Points[2].MV = { 3, 4 };
    b.Points[2].flags |= PointFlag_HasMV;
    const Array original = b;
    b.flipSelectionY();
    EXPECT_EQ(b.Points[1].y, 0.0f);
    b.flipSelectionY();
    EXPECT_EQ(std::memcmp(&b, &original, sizeof b), 0);

    b.selectionFirst = 1;
    b.mirrorSelectionX();
    // The range 1..3 reversed within x 0.25 .. 1; the outside-facing handles stay.
    EXPECT_EQ(positions(b), (std::vector<vec2> { { 0, 0.25f }, { 0.25f, 0 }, { 0.75f, 0.75f }, { 1, 1 } }));
    EXPECT_EQ(b.Points[1].IV, original.Points[1].IV);
    EXPECT_EQ(b.Points[3].OV, original.Points[3].OV);
    EXPECT_EQ(b.Points[1].MV, vec2(0, 0));
    EXPECT_TRUE(b.Points[2].has(PointFlag_HasMV)); // the morph vector travels with its point
    EXPECT_EQ(b.Points[2].MV, vec2(3, 4));
    EXPECT_TRUE(b.Points[3].has(PointFlag_Last)); // other flags stay in place
    b.mirrorSelectionX();
    b.selectionFirst = 0;
    EXPECT_EQ(std::memcmp(&b, &original, sizeof b), 0);

    Array one = original;
    one.selectionFirst = 2;
    one.selectionLast = 2;
    one.mirrorSelectionX();
    one.selectionFirst = 0;
    one.selectionLast = -1;
    EXPECT_EQ(std::memcmp(&one, &original, sizeof one), 0);
}

TEST(Smoothing, HandlesFollowTheChord)
{
    const float t = 0.5f;
    Array a = makeCurve({ { 0, 0 }, { 0.5f, 0.5f }, { 1, 1 } });
    a.smoothPoint(1, t);
    const float r = std::sqrt(2.0f) / 4;
    EXPECT_NEAR(a.Points[1].IV.x, 1 - r, 1e-6f);
    EXPECT_NEAR(a.Points[1].IV.y, 1 - r, 1e-6f);
    EXPECT_NEAR(a.Points[1].OV.x, r, 1e-6f);
    EXPECT_NEAR(a.Points[1].OV.y, r, 1e-6f);

    Array peak = makeCurve({ { 0, 0 }, { 0.5f, 1 }, { 1, 0.2f } });
    peak.smoothPoint(1, 0.3f);
    EXPECT_EQ(peak.Points[1].OV, vec2(0.3f, 0));
    EXPECT_EQ(peak.Points[1].IV, vec2(1 - 0.3f, 1));

    Array env = makeCurve({ { 0, 0 }, { 0.5f, 1 }, { 1, 0 } });
    env.curveFlags = CurveFlag_Envelope;
    const Point first = env.Points[0];
    env.smoothPoint(0, t);
    EXPECT_EQ(env.Points[0].OV, vec2(0, t));
    EXPECT_EQ(env.Points[0].IV, first.IV);
    env.smoothPoint(2, t);
    EXPECT_EQ(env.Points[2].IV, vec2(1 - t, 1));
}

TEST(Smoothing, ClosedWaveSkipsTheDuplicateEnd)
{
    // Rising through the first point when the wave wraps: the neighbour before point 0 is point n-2.
    Array a = makeCurve({ { 0, 0.5f }, { 0.25f, 1 }, { 0.5f, 0.5f }, { 0.75f, 0 }, { 1, 0.5f } });
    a.smoothPoint(0, 0.5f);
    EXPECT_GT(a.Points[0].OV.y, 0);
    EXPECT_NE(a.Points[0].OV, vec2(0.5f, 0)); // not a flat (turning) handle
    Array open = makeCurve({ { 0, 0.4f }, { 0.25f, 1 }, { 0.5f, 0.5f }, { 0.75f, 0 }, { 1, 0.5f } });
    open.smoothPoint(0, 0.5f); // the last point is its left neighbour: a turning point
    EXPECT_EQ(open.Points[0].OV, vec2(0.5f, 0));
}

TEST(Smoothing, SelectionRecomputesOnlyTheHandleFacingASelectedNeighbour)
{
    Array a = makeCurve({ { 0, 0 }, { 0.25f, 0.25f }, { 0.5f, 0.5f }, { 0.75f, 0.6f }, { 1, 1 } });
    a.Points[2].OV = { 0.2f, 0.4f };
    a.Points[2].IV = { 0.9f, 0.1f };
    selectPoints(a, { 1, 2 });
    const Array before = a;
    a.smoothSelection(0.5f);
    // Point 2 has a selected left and an unselected right neighbour: only its IV changes, and lies on the line
    // through the point and its OV's control point.
    EXPECT_EQ(a.Points[2].OV, before.Points[2].OV);
    EXPECT_NE(a.Points[2].IV, before.Points[2].IV);
    const vec2 c = a.Points[2].position();
    const vec2 vp = c - a.Points[1].position();
    const vec2 vn = a.Points[3].position() - c;
    const vec2 out { a.Points[2].OV.x * vn.x, a.Points[2].OV.y * vn.y };
    const vec2 in = vec2 { a.Points[1].x + a.Points[2].IV.x * vp.x, a.Points[1].y + a.Points[2].IV.y * vp.y } - c;
    EXPECT_NEAR(in.cross(out), 0, 1e-7f);
    EXPECT_LT(in.dot(out), 0);
    // Point 1 sits between unselected 0 and selected 2: only its OV is recomputed.
    EXPECT_EQ(a.Points[1].IV, before.Points[1].IV);
}
