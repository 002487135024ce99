#include "CurveFixture.h"
#include "UNO_CurveDisplay.h"

#include <gtest/gtest.h>

using namespace UnoSpline;

namespace {

// 400 x 200 pixels at (0, 0): a curve of x span 1 has 400 px per unit of x and 200 per unit of y.
CurveDisplay displayOf(Array& a)
{
    CurveDisplay d;
    d.rect = { 0, 0, 400, 200 };
    d.curve = &a;
    return d;
}

} // namespace

TEST(HitTest, ConversionsRoundTripThroughTheVisibleRange)
{
    Array a = makeCurve({ { 0, 0 }, { 2, 1 } });
    CurveDisplay d = displayOf(a);
    d.visibleStart = 0.25f;
    d.visibleEnd = 0.75f;
    EXPECT_FLOAT_EQ(d.viewX(0.5f, 2), 0.0f);
    EXPECT_FLOAT_EQ(d.viewX(1.5f, 2), 400.0f);
    EXPECT_FLOAT_EQ(d.viewY(0.25f), 150.0f);
    const vec2 c = d.toCurve({ 100, 50 }, 2);
    EXPECT_FLOAT_EQ(c.x, 0.75f);
    EXPECT_FLOAT_EQ(c.y, 0.75f);
}

TEST(HitTest, NearestPointStrictlyWithinTenPixelsLowerIndexOnATie)
{
    // Points at x 0.5 and 0.51 (4 px apart), the mouse halfway between.
    Array a = makeCurve({ { 0, 0 }, { 0.5f, 0.5f }, { 0.51f, 0.5f }, { 1, 1 } });
    MouseParameters m = computeMouseParameters(displayOf(a), { 202, 100 });
    EXPECT_TRUE(m.hitPoint);
    EXPECT_EQ(m.pointIndex, 1);
    EXPECT_TRUE(m.hitBackground);

    Array b = makeCurve({ { 0, 0 }, { 0.5f, 0.5f }, { 1, 1 } });
    m = computeMouseParameters(displayOf(b), { 200, 110 }); // exactly 10 px below point 1
    EXPECT_FALSE(m.hitPoint);
    EXPECT_EQ(m.pointIndex, -1);
    m = computeMouseParameters(displayOf(b), { 200, 109.9f });
    EXPECT_EQ(m.pointIndex, 1);
    EXPECT_FLOAT_EQ(m.hitPosition.x, 200.0f);
    EXPECT_FLOAT_EQ(m.hitPosition.y, 100.0f);
}

TEST(HitTest, HandlesOnlyOfSelectedPointsInHandleFirst)
{
    Array a = makeCurve({ { 0, 0.5f }, { 0.5f, 0.5f }, { 1, 0.5f } });
    // Out handle of point 1 at a third of its segment: x 0.5 + 0.5/3 -> 266.7 px, y 100.
    const vec2 outHandle { 200 + 200.0f / 3, 100 };
    MouseParameters m = computeMouseParameters(displayOf(a), outHandle);
    EXPECT_FALSE(m.hitHandle);

    selectPoints(a, { 1 });
    m = computeMouseParameters(displayOf(a), outHandle);
    EXPECT_TRUE(m.hitHandle);
    EXPECT_EQ(m.handleIndex, 1);
    EXPECT_EQ(m.handleSide, 3);
    EXPECT_NEAR(m.hitPosition.x, outHandle.x, 1e-3);

    const vec2 inHandle { 200 - 200.0f / 3, 100 };
    m = computeMouseParameters(displayOf(a), inHandle);
    EXPECT_EQ(m.handleIndex, 1);
    EXPECT_EQ(m.handleSide, 2);

    // Both handles of point 1 pulled onto the point itself: the in handle wins the tie.
    a.Points[1].IV = { 1, 1 };
    a.Points[2].IV = { 1, 1 };
    a.Points[1].OV = { 0, 0 };
    m = computeMouseParameters(displayOf(a), { 200, 100 });
    EXPECT_EQ(m.handleSide, 2);
    EXPECT_EQ(m.handleIndex, 1);
}

TEST(HitTest, SegmentsByXSolveAndForSteepOnesByYBisection)
{
    Array a = makeCurve({ { 0, 0.5f }, { 0.5f, 0.5f }, { 1, 0.5f } });
    MouseParameters m = computeMouseParameters(displayOf(a), { 300, 104 });
    EXPECT_TRUE(m.hitSegment);
    EXPECT_EQ(m.segmentStart, 1);
    EXPECT_EQ(m.segmentEnd, 2);
    EXPECT_NEAR(m.segmentT, 0.5f, 0.01f);
    EXPECT_FALSE(computeMouseParameters(displayOf(a), { 300, 106 }).hitSegment); // 6 px is too far

    // A nearly vertical segment: 0.5 px wide, 200 px high. Beside it by 2 px the x solve's box does not hold the
    // mouse, the bisection's box (3 px wider) does.
    Array steep = makeCurve({ { 0, 0 }, { 0.5f, 0 }, { 0.50125f, 1 }, { 1, 1 } });
    m = computeMouseParameters(displayOf(steep), { 202.5f, 100 });
    EXPECT_TRUE(m.hitSegment);
    EXPECT_EQ(m.segmentStart, 1);
    EXPECT_EQ(m.segmentEnd, 2);
    EXPECT_NEAR(m.segmentT, 0.5f, 0.02f);
}

TEST(HitTest, SegmentIndicesReferToTheCurvesOwnOrder)
{
    // Stored out of x order: the hit segment's ends are reported as the curve's own indices.
    Array a = makeCurve({ { 0, 0.5f }, { 1, 0.5f }, { 0.5f, 0.5f } });
    const MouseParameters m = computeMouseParameters(displayOf(a), { 300, 101 });
    EXPECT_TRUE(m.hitSegment);
    EXPECT_EQ(m.segmentStart, 2);
    EXPECT_EQ(m.segmentEnd, 1);
}

TEST(HitTest, MorphVectorsOfFlaggedPointsOnly)
{
    Array a = makeCurve({ { 0, 0 }, { 0.5f, 0.5f }, { 1, 1 } });
    a.Points[1].MV = { 0.25f, 0.75f }; // view (100, 50)
    EXPECT_FALSE(computeMouseParameters(displayOf(a), { 101, 50 }).hitMorphVector);
    a.Points[1].flags |= PointFlag_HasMV;
    const MouseParameters m = computeMouseParameters(displayOf(a), { 101, 50 });
    EXPECT_TRUE(m.hitMorphVector);
    EXPECT_EQ(m.morphVectorIndex, 1);
    EXPECT_FLOAT_EQ(m.hitPosition.x, 100.0f);
}

TEST(HitTest, LoopRegionCodesOnEnvelopesOnly)
{
    Array a = makeCurve({ { 0, 0 }, { 0.25f, 1 }, { 0.5f, 0.5f }, { 1, 0 } });
    a.loopStart = 0.25f; // 100 px
    a.loopEnd = 0.5f;    // 200 px
    CurveDisplay d = displayOf(a);
    d.rect.y = 40;
    d.regionOffset = 4;
    d.regionSize = 12;
    d.regionHandleWidth = 12;
    d.regionHandleSpread = 6;
    const float bandY = 40 - 4 - 12 + 6; // inside the band
    const struct {
        float x;
        int code;
    } cases[] = { { 94, 8 }, { 206, 9 }, { 150, 10 }, { 300, 0 }, { 20, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(computeMouseParameters(d, { c.x, bandY }).regionCode, 0) << "no envelope " << c.x;
    a.curveFlags |= CurveFlag_Envelope;
    for (const auto& c : cases) {
        const MouseParameters m = computeMouseParameters(d, { c.x, bandY });
        EXPECT_EQ(m.regionCode, c.code) << c.x;
        EXPECT_EQ(m.hitRegion, c.code != 0);
    }
    EXPECT_EQ(computeMouseParameters(d, { 150, 50 }).regionCode, 0); // below the band

    // Overlapping handles: nearer the start handle gives 8.
    a.loopEnd = 0.26f; // end handle at 104 + 6 = 110, start handle at 94
    EXPECT_EQ(computeMouseParameters(d, { 100, bandY }).regionCode, 8);
    EXPECT_EQ(computeMouseParameters(d, { 104, bandY }).regionCode, 9);
}

TEST(HitTest, ACurveWithoutXSpanHitsOnlyTheBackground)
{
    const std::initializer_list<vec2> shapes[] = { { { 0.5f, 0.5f } }, { { 0.5f, 0.2f }, { 0.5f, 0.8f } } };
    for (const auto& shape : shapes) {
        Array a = makeCurve(shape);
        a.curveFlags |= CurveFlag_Envelope;
        selectPoints(a, { 0 });
        CurveDisplay d = displayOf(a);
        d.regionSize = 400;
        d.regionOffset = -300;
        const vec2 probes[] = { { 0, 0 }, { 200, 100 }, { 0, 100 }, { 200, 60 }, { -1, -1 } };
        for (vec2 p : probes) {
            const MouseParameters m = computeMouseParameters(d, p);
            EXPECT_TRUE(m.hitBackground);
            EXPECT_FALSE(m.hitPoint || m.hitHandle || m.hitSegment || m.hitMorphVector || m.hitRegion);
        }
    }
    Array empty;
    CurveDisplay d = displayOf(empty);
    EXPECT_FALSE(computeMouseParameters(d, { 0, 0 }).hitPoint);
}

TEST(HitTest, SolveSegmentT)
{
    const vec2 straight[4] = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 } };
    EXPECT_NEAR(solveSegmentT(1.5f, -1, straight, 1e-4f, 20), 0.5f, 1e-4);
    const vec2 vertical[4] = { { 1, 0 }, { 1, 1 }, { 1, 2 }, { 1, 3 } };
    EXPECT_EQ(solveSegmentT(0.5f, -1, vertical, 1e-4f, 20), 0.0f);
    EXPECT_EQ(solveSegmentT(1.0f, -1, vertical, 1e-4f, 20), 1.0f);
    const vec2 bent[4] = { { 0, 0 }, { 2.5f, 0 }, { 0.5f, 1 }, { 3, 1 } };
    const float t = solveSegmentT(1.4f, -1, bent, 1e-4f, 50);
    EXPECT_NEAR(bezierPoint(bent, t).x, 1.4f, 1e-3);
    const float once = solveSegmentT(1.4f, 0.9f, bent, 1e-9f, 0); // at least one step
    EXPECT_GE(once, 0.0f);
    EXPECT_LE(once, 1.0f);
}
