#include "KT_NaturalSpline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using KT_NaturalSpline::computeNaturalCubicSpline;
using KT_NaturalSpline::sampleNaturalCubicSpline;
using KT_NaturalSpline::SplineSegment;

namespace {

void expectSegment(const SplineSegment& s, float x, float a, float b, float c, float d)
{
    EXPECT_FLOAT_EQ(s.x, x);
    EXPECT_FLOAT_EQ(s.a, a);
    EXPECT_NEAR(s.b, b, 1e-6);
    EXPECT_NEAR(s.c, c, 1e-6);
    EXPECT_NEAR(s.d, d, 1e-6);
}

float evalAt(const SplineSegment& s, float X)
{
    const float dx = X - s.x;
    return s.a + s.b * dx + s.c * dx * dx + s.d * dx * dx * dx;
}

std::vector<float> xsOf(const std::vector<vec2>& v)
{
    std::vector<float> xs;
    for (const vec2& p : v)
        xs.push_back(p.x);
    return xs;
}

} // namespace

TEST(NaturalSpline, HatGivesTheTwoKnownSegmentsAndSamples)
{
    std::vector<SplineSegment> segs;
    std::vector<vec2> samples;
    sampleNaturalCubicSpline(segs, { { 0, 0 }, { 1, 1 }, { 2, 0 } }, samples);
    ASSERT_EQ(segs.size(), 2u);
    expectSegment(segs[0], 0, 0, 1.5f, 0, -0.5f);
    expectSegment(segs[1], 1, 1, 0, -1.5f, 0.5f);
    ASSERT_EQ(samples.size(), 4u);
    const vec2 want[] = { { 0, 0 }, { 0, 0 }, { 1, 1 }, { 2, 0 } };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(samples[i].x, want[i].x) << i;
        EXPECT_NEAR(samples[i].y, want[i].y, 1e-6) << i;
    }
}

// The spline passes through every point, joins with matching slope and curvature, and is straight at
// both ends (second derivative zero).
TEST(NaturalSpline, SegmentsInterpolateJoinSmoothlyAndEndNatural)
{
    const std::vector<vec2> pts = { { 0, 1 }, { 1.5f, -2 }, { 2, 0.5f }, { 4, 3 }, { 7, 0 } };
    std::vector<SplineSegment> segs;
    computeNaturalCubicSpline(pts, segs);
    ASSERT_EQ(segs.size(), 4u);
    for (size_t j = 0; j < segs.size(); ++j) {
        EXPECT_FLOAT_EQ(segs[j].x, pts[j].x);
        EXPECT_FLOAT_EQ(segs[j].a, pts[j].y);
        EXPECT_NEAR(evalAt(segs[j], pts[j + 1].x), pts[j + 1].y, 1e-4) << j;
    }
    for (size_t j = 0; j + 1 < segs.size(); ++j) {
        const SplineSegment& s = segs[j];
        const float h = pts[j + 1].x - pts[j].x;
        EXPECT_NEAR(s.b + 2 * s.c * h + 3 * s.d * h * h, segs[j + 1].b, 1e-4) << j;
        EXPECT_NEAR(2 * s.c + 6 * s.d * h, 2 * segs[j + 1].c, 1e-4) << j;
    }
    EXPECT_EQ(segs[0].c, 0.0f);
    const SplineSegment& last = segs.back();
    EXPECT_NEAR(2 * last.c + 6 * last.d * (7 - 4), 0.0f, 1e-4);
}

TEST(NaturalSpline, TwoPointsSolveToOneStraightSegment)
{
    std::vector<SplineSegment> segs;
    computeNaturalCubicSpline({ { 1, 2 }, { 3, 6 } }, segs);
    ASSERT_EQ(segs.size(), 1u);
    expectSegment(segs[0], 1, 2, 2, 0, 0);
}

TEST(NaturalSpline, SampleRangeFollowsTruncationOfTheFirstX)
{
    struct Case {
        const char* name;
        std::vector<vec2> points;
        std::vector<float> xs;
    };
    const Case cases[] = {
        // Below the first point: extrapolated from the first segment.
        { "positive fraction", { { 2.5f, 0 }, { 3.5f, 1 }, { 5, 0 } }, { 2.5f, 2, 3, 4, 5 } },
        // Truncation toward zero: the first whole-number sample lies after the first point.
        { "negative fraction", { { -2.5f, 0 }, { -1, 1 }, { 0.5f, 0 } }, { -2.5f, -2, -1, 0, 0.5f } },
        // A whole-number first x occurs twice; a whole-number last x once.
        { "whole ends", { { 0, 0 }, { 1, 1 }, { 3, 0 } }, { 0, 0, 1, 2, 3 } },
    };
    for (const Case& c : cases) {
        std::vector<SplineSegment> segs;
        std::vector<vec2> samples;
        sampleNaturalCubicSpline(segs, c.points, samples);
        EXPECT_EQ(xsOf(samples), c.xs) << c.name;
        ASSERT_FALSE(samples.empty());
        EXPECT_EQ(samples.front(), c.points.front()) << c.name;
        EXPECT_EQ(samples.back(), c.points.back()) << c.name;
    }

    std::vector<SplineSegment> segs;
    std::vector<vec2> samples;
    const std::vector<vec2> pts = { { 2.5f, 0 }, { 3.5f, 1 }, { 5, 0 } };
    sampleNaturalCubicSpline(segs, pts, samples);
    EXPECT_FLOAT_EQ(samples[1].y, evalAt(segs[0], 2.0f));
    // A sample on an inner point's x comes from the segment to its left and reproduces the point.
    const std::vector<vec2> inner = { { 0, 0 }, { 2, 5 }, { 4, 1 } };
    segs.clear();
    sampleNaturalCubicSpline(segs, inner, samples);
    EXPECT_NEAR(samples[3].y, 5.0f, 1e-5);
}

TEST(NaturalSpline, FewerThanThreePointsGiveNothingAndLeaveSegmentsAlone)
{
    std::vector<SplineSegment> segs = { { 9, 9, 9, 9, 9 } };
    std::vector<vec2> samples = { { 1, 1 } };
    sampleNaturalCubicSpline(segs, { { 0, 0 }, { 5, 5 } }, samples);
    EXPECT_TRUE(samples.empty());
    ASSERT_EQ(segs.size(), 1u);
    EXPECT_EQ(segs[0].x, 9.0f);
    sampleNaturalCubicSpline(segs, {}, samples);
    EXPECT_TRUE(samples.empty());
}

// Coinciding x values make the zero-width segment flat and the rest stays finite.
TEST(NaturalSpline, CoincidingXTurnsTheirSegmentFlat)
{
    const std::vector<vec2> pts = { { 0, 0 }, { 2, 1 }, { 2, 3 }, { 4, 0 }, { 6, 2 } };
    std::vector<SplineSegment> segs;
    std::vector<vec2> samples;
    sampleNaturalCubicSpline(segs, pts, samples);
    ASSERT_EQ(segs.size(), 4u);
    EXPECT_EQ(segs[1].b, 0.0f);
    EXPECT_EQ(segs[1].d, 0.0f);
    EXPECT_EQ(xsOf(samples), (std::vector<float> { 0, 0, 1, 2, 3, 4, 5, 6 }));
    for (const vec2& s : samples)
        EXPECT_TRUE(std::isfinite(s.y)) << s.x;
}

// Earlier segments on entry stay in front and take part in the search.
TEST(NaturalSpline, SegmentsAlreadyPresentStayInFront)
{
    std::vector<SplineSegment> segs = { { -10, 7, 0, 0, 0 } };
    std::vector<vec2> samples;
    sampleNaturalCubicSpline(segs, { { 0, 0 }, { 1, 1 }, { 2, 0 } }, samples);
    ASSERT_EQ(segs.size(), 3u);
    EXPECT_EQ(segs[0].a, 7.0f);
    // X 0: the first segment starting at or after 0 is the fitted one at 0; the one before it is the
    // old flat piece.
    EXPECT_EQ(samples[1].y, 7.0f);
}

// The caller passes its own output list as the points.
TEST(NaturalSpline, SamplesMayBeThePointList)
{
    std::vector<vec2> list = { { 0, 0 }, { 1, 1 }, { 2, 0 } };
    std::vector<SplineSegment> segs;
    sampleNaturalCubicSpline(segs, list, list);
    EXPECT_EQ(xsOf(list), (std::vector<float> { 0, 0, 1, 2 }));
}

TEST(NaturalSpline, NonFiniteFirstXSamplesNoWholeNumbers)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float x0 : { nan, -inf, -1e30f }) {
        std::vector<SplineSegment> segs;
        std::vector<vec2> samples;
        sampleNaturalCubicSpline(segs, { { x0, 0 }, { 1, 1 }, { 2, 0 } }, samples);
        EXPECT_EQ(samples.size(), 2u) << x0;
    }
    std::vector<SplineSegment> segs;
    std::vector<vec2> samples;
    sampleNaturalCubicSpline(segs, { { 0, 0 }, { 1, 1 }, { nan, 0 } }, samples);
    EXPECT_EQ(samples.size(), 2u);
}
