/*
 * Runs the curve fitter on synthetic samples and compares the resulting curve with the data it
 * came from. A test fills fitter.samples, sets the options it needs, calls one of the entry points
 * and then reads fitter.curve, so both members are the shared state between steps. Early tests go
 * through approximate as a whole; later ones look at handle tuning, sample selection and initial
 * placement separately. Exact comparisons are kept for points taken straight from samples,
 * tolerances for computed ones. A closing fuzz test feeds damaged samples through the entry points
 * and checks the point count.
 */
#include "CurveFixture.h"
#include "KT_UnorderedSpline_Fitting.h"
#include "LogCapture.h"

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <random>

using namespace UnoSpline;

namespace {

// Spaces count samples evenly over 0..1, both ends included. count must be at least 2, since the
// step divides by count - 1; with 50 samples the last x is 49/49, exactly 1.
std::vector<vec2> sampled(int count, float (*f)(float))
{
    std::vector<vec2> out;
    for (int i = 0; i < count; ++i) {
        const float x = float(i) / float(count - 1);
        out.push_back({ x, f(x) });
    }
    return out;
}

float sineCycle(float x)
{
    // Starts and ends at 0.5 and stays within 0.1..0.9, clear of the neutral values 0 and 1 that
    // evaluate returns outside a curve.
    return 0.5f + 0.4f * std::sin(2 * std::numbers::pi_v<float> * x);
}

// Largest vertical distance between the samples and the curve.
float worstDeviation(const Array& curve, const std::vector<vec2>& samples)
{
    float worst = 0;
    // evaluate(true, ...) gives 0 beyond the curve's ends, so a fit that stops short is charged
    // the full height of the samples it misses.
    for (const vec2& s : samples)
        worst = std::max(worst, std::fabs(curve.evaluate(true, s.x) - s.y));
    return worst;
}

bool sortedByX(const Array& a)
{
    // Equal neighbours pass, because vertical steps are legal in a curve. Curves with no point or
    // one point count as sorted.
    for (int i = 1; i < a.numPoints; ++i) {
        if (a.Points[i].x < a.Points[i - 1].x)
            return false;
    }
    return true;
}

} // namespace

TEST(CurveFitting, SegmentPointAtXHitsBothEndsAndSolvesInside)
{
    // A bent segment: x(t) is not linear in t, so the chord's guess alone would miss.
    const vec2 c[4] = { { 0, 0 }, { 0.8f, 0.1f }, { 0.9f, 0.9f }, { 1, 1 } };
    // The ends are compared exactly: neighbouring segments share these points, and a rounding
    // difference would open a gap between them.
    EXPECT_EQ(segmentPointAtX(c, 0), vec2(0, 0));
    EXPECT_EQ(segmentPointAtX(c, 1), vec2(1, 1));
    for (float x : { 0.1f, 0.5f, 0.93f }) {
        const vec2 p = segmentPointAtX(c, x);
        EXPECT_NEAR(p.x, x, 1e-6f);
        // The control points' y values lie in 0..1, and a Bezier segment stays within the hull of
        // its control points, so an inner point must lie strictly between the ends.
        EXPECT_GT(p.y, 0);
        EXPECT_LT(p.y, 1);
    }
}

TEST(CurveFitting, SimplifyPathCopiesAndLogs)
{
    const std::vector<vec2> in { { 0, 0 }, { 0.5f, 1 }, { 1, 0 } };
    // The old entry must disappear: the result replaces the contents of out and is not appended.
    std::vector<vec2> out { { 9, 9 } };
    LogCapture log;
    simplifyPath(out, in);
    // Source and target are the same vector here. Clearing the target before reading the source
    // would lose the samples.
    simplifyPath(out, out);
    EXPECT_NE(log.take().find("simplifyPath 3 -> 3"), std::string::npos);
    EXPECT_EQ(out, in);
}

TEST(CurveFitting, StraightLineEndsWithTwoPoints)
{
    CurveFitter fitter;
    simplifyPath(fitter.samples, sampled(50, [](float x) { return 0.2f + 0.6f * x; }));
    LogCapture log;
    // Ten points are allowed, but a line already meets the bound with its two ends, so no further
    // point may be added.
    fitter.approximate(10, false, 1e-4f);
    log.take();
    ASSERT_EQ(fitter.curve.numPoints, 2);
    EXPECT_EQ(fitter.curve.Points[0].position(), vec2(0, 0.2f));
    EXPECT_EQ(fitter.curve.Points[1].position(), vec2(1, 0.8f));
    EXPECT_LT(worstDeviation(fitter.curve, fitter.samples), 1e-4f);
}

TEST(CurveFitting, MaxPointsZeroMeansAThirdOfTheSamples)
{
    struct Case {
        int samples;
        int most;
    };
    // The budget is an integer third of the samples: 7 gives 2 and 30 gives 10. For 4 the third is
    // 1, which is raised to 2 because a curve needs both ends.
    for (const Case& c : { Case { 7, 2 }, Case { 30, 10 }, Case { 4, 2 } }) {
        CurveFitter fitter;
        fitter.maxIterations = 20;
        // A jagged run: no bound is met before the point budget is spent.
        for (int i = 0; i < c.samples; ++i)
            fitter.samples.push_back({ float(i), float(i % 2) * 0.8f + float(i % 3) * 0.1f });
        LogCapture log;
        fitter.approximate(0, false, 0);
        log.take();
        EXPECT_LE(fitter.curve.numPoints, c.most) << c.samples << " samples";
        EXPECT_GE(fitter.curve.numPoints, 2);
        EXPECT_TRUE(sortedByX(fitter.curve));
    }
}

TEST(CurveFitting, SineCycleIsFollowedWithFewPoints)
{
    CurveFitter fitter;
    fitter.subsetSize = 200;
    simplifyPath(fitter.samples, sampled(1024, sineCycle));
    LogCapture log;
    fitter.approximate(12, false, 1e-4f);
    log.take();
    EXPECT_GE(fitter.curve.numPoints, 3);
    EXPECT_LE(fitter.curve.numPoints, 12);
    EXPECT_TRUE(sortedByX(fitter.curve));
    // The deviation is measured on the full 1024 samples although subsetSize is 200, so a fit that
    // suits just the chosen subset would fail here.
    EXPECT_LT(worstDeviation(fitter.curve, fitter.samples), 0.01f);
    // The ends are the first and last samples.
    EXPECT_EQ(fitter.curve.Points[0].position(), fitter.samples.front());
    EXPECT_EQ(fitter.curve.Points[fitter.curve.numPoints - 1].position(), fitter.samples.back());
}

TEST(CurveFitting, ResetHandlesStillConverges)
{
    CurveFitter fitter;
    fitter.initialPerpendicular = 1;
    // One segment can represent x cubed exactly: x runs evenly with t when the handles sit at a
    // third and two thirds, and the heights 0, 0, 0, 1 give t cubed. Failing the bound therefore
    // points to the tuning, not to the shape.
    simplifyPath(fitter.samples, sampled(400, [](float x) { return x * x * x; }));
    LogCapture log;
    fitter.approximate(8, true, 1e-4f);
    log.take();
    EXPECT_TRUE(sortedByX(fitter.curve));
    EXPECT_LT(worstDeviation(fitter.curve, fitter.samples), 0.02f);
}

TEST(CurveFitting, MoreThan256PointsAskedStopsAtAFullCurve)
{
    CurveFitter fitter;
    // Two iterations keep the run short; this test is about the point count, not the quality of
    // the fit.
    fitter.maxIterations = 2;
    std::mt19937 random(104);
    for (int i = 0; i < 900; ++i)
        fitter.samples.push_back({ float(i) / 899.0f, float(random() % 1000) / 999.0f });
    LogCapture log;
    // The request for 1000 points exceeds the record's 256 slots, and an error bound of 0 on noise
    // gives no reason to stop early. The fitter must stop at the capacity rather than write past
    // Points.
    fitter.approximate(1000, false, 0);
    log.take();
    EXPECT_EQ(fitter.curve.numPoints, Array::kCapacity);
    EXPECT_TRUE(sortedByX(fitter.curve));
}

TEST(CurveFitting, SparseSegmentTakesItsHandlesFromItsNeighbours)
{
    CurveFitter fitter;
    fitter.curve = makeCurve({ { 0, 0 }, { 1, 1 }, { 2, 0 }, { 3, 1 } });
    // Segment 1 spans x 1..2 and holds just the samples at its own ends, too few to search for
    // handles. Points 0 and 2 share one height, as do points 1 and 3, hence the flat tangents. In
    // box fractions the segment starts at y 0 and ends at y 1, so flat means 0 for OV and 1 for
    // IV.
    fitter.samples = { { 0, 0 }, { 1, 1 }, { 2, 0 }, { 3, 1 } };
    LogCapture log;
    EXPECT_EQ(fitter.runApproximate(1, 1e-5f), 0);
    EXPECT_NE(log.take().find("runApproximate 1 has only 2 subsamples"), std::string::npos);
    // Flat tangents at the peak and the valley, each half a box long.
    EXPECT_EQ(fitter.curve.Points[1].OV, vec2(0.5f, 0));
    EXPECT_EQ(fitter.curve.Points[2].IV, vec2(0.5f, 1));

    // Under a fixed start handle nothing is estimated.
    const Array before = fitter.curve;
    fitter.startHandleMode = 0;
    LogCapture again;
    fitter.runApproximate(1, 1e-5f);
    again.take();
    EXPECT_EQ(fitter.curve.Points[1].OV, before.Points[1].OV);
    EXPECT_EQ(fitter.startHandleMode, 2); // the modes are free again after each tuning
}

TEST(CurveFitting, HandleModesLimitTheSearch)
{
    Point first = makePoint(0, 0), last = makePoint(1, 1);
    first.OV = { 0.1f, 0.3f };
    last.IV = { 0.6f, 0.9f };
    // Bundles the fitter with its error and log so that several tunings can be compared after
    // their captures have ended.
    struct Tuned {
        CurveFitter fitter;
        float error;
        std::string log;
    };
    // Builds a new fitter per call, because tuning resets the handle modes and moves the handles.
    // Results from one mode pair thus cannot influence the next.
    auto tune = [&](int startMode, int endMode) {
        auto tuned = std::make_unique<Tuned>();
        tuned->fitter.samples = sampled(200, [](float x) { return std::sqrt(x); });
        tuned->fitter.setEndPoints(&first, &last, startMode, endMode);
        LogCapture log;
        tuned->error = tuned->fitter.runApproximate(0, 1e-6f);
        tuned->log = log.take();
        return tuned;
    };

    // Fixed start: the out handle stays; the set of one candidate is logged.
    const auto fixed = tune(0, 2);
    EXPECT_NE(fixed->log.find(" TestSetA.size() < 2"), std::string::npos);
    EXPECT_EQ(fixed->fitter.curve.Points[0].OV, first.OV);
    EXPECT_NE(fixed->fitter.curve.Points[1].IV, last.IV);

    // Along their directions: both handles keep their angles.
    const auto along = tune(1, 1);
    // A zero cross product means the handle is still on its old line, and the dot product rules
    // out a flip to the opposite side. The length may change.
    const vec2 ov = along->fitter.curve.Points[0].OV;
    EXPECT_NEAR(ov.cross(first.OV), 0, 1e-6f);
    EXPECT_GE(ov.dot(first.OV), 0);
    // An in handle is measured back from the end corner (1, 1), so its direction is the difference
    // to that corner: (0.4, 0.1) for last.IV.
    const vec2 in = vec2(1, 1) - along->fitter.curve.Points[1].IV;
    EXPECT_NEAR(in.cross(vec2(1, 1) - last.IV), 0, 1e-6f);
    EXPECT_GE(along->error, 0);

    // Free handles do at least as well as the search with a fixed start.
    const auto free = tune(2, 2);
    // The free search covers the fixed handle's case as well, so a larger error would mean that it
    // lost a better candidate.
    EXPECT_LE(free->error, fixed->error);
    EXPECT_LT(free->error, 0.02f);
}

TEST(CurveFitting, SampleSubsetKeepsTheEndsAndTheLargestDeviations)
{
    CurveFitter fitter;
    // A flat run with one spike and one smaller bump.
    for (int i = 0; i <= 20; ++i)
        fitter.samples.push_back({ float(i) / 20.0f, i == 7 ? 1.0f : i == 15 ? 0.5f : 0.0f });
    LogCapture log;
    const std::vector<vec2> three = fitter.getSampleSubset(3, 0, 1);
    EXPECT_NE(log.take().find("getSampleSubset 21 -> 3"), std::string::npos);
    EXPECT_EQ(three, (std::vector<vec2> { fitter.samples[0], fitter.samples[7], fitter.samples[20] }));
    LogCapture log2;
    // With sample 7 chosen, the chord down to the end passes sample 8 at about 0.92, so that zero
    // sample is 0.92 away. Sample 6 is about 0.86 from the chord on the left, and the bump about
    // 0.12 from its own chord. Sample 8 therefore comes before the bump.
    const std::vector<vec2> four = fitter.getSampleSubset(4, 0, 1);
    const std::vector<vec2> many = fitter.getSampleSubset(10, 0, 1);
    // Few enough samples between the ends: all of them, from the last sample at or before x0.
    const std::vector<vec2> window = fitter.getSampleSubset(100, 0.12f, 0.3f);
    log2.take();
    // The foot of the spike lies farther from the chord down to the end than the bump does.
    EXPECT_EQ(four, (std::vector<vec2> { fitter.samples[0], fitter.samples[7], fitter.samples[8], fitter.samples[20] }));
    EXPECT_LE(many.size(), 10u);
    EXPECT_NE(std::find(many.begin(), many.end(), fitter.samples[15]), many.end()); // the bump
    // Samples are picked by deviation, yet they must come back in x order.
    EXPECT_TRUE(std::is_sorted(many.begin(), many.end(), [](vec2 a, vec2 b) { return a.x < b.x; }));
    // The samples are 0.05 apart. The last one at or before 0.12 is sample 2 at 0.1, and sample 6
    // lies at 0.3, which makes five.
    ASSERT_EQ(window.size(), 5u);
    EXPECT_EQ(window.front(), fitter.samples[2]);
    EXPECT_EQ(window.back(), fitter.samples[6]);
}

TEST(CurveFitting, EvenSpacingAlongThePath)
{
    // A straight path of length 1 at an angle, sampled unevenly, every piece shorter than 0.25.
    const vec2 direction { 0.6f, 0.8f };
    CurveFitter fitter;
    for (float d : { 0.0f, 0.1f, 0.3f, 0.4f, 0.6f, 0.7f, 0.85f, 1.0f })
        fitter.samples.push_back(direction * d);
    fitter.evenSpacing = 1;
    LogCapture log;
    // The direction has length 1, so the sample factors are distances along the path. Five points
    // leave four gaps of 0.25. The second point falls between the samples at 0.1 and 0.3 and has
    // to be interpolated.
    fitter.placeInitialPoints(5, 0.001f);
    const std::string text = log.take();
    EXPECT_NE(text.find("Length = 1.00000"), std::string::npos);
    EXPECT_NE(text.find("singleDist = 0.25000"), std::string::npos);
    ASSERT_EQ(fitter.curve.numPoints, 5);
    const float expected[] = { 0, 0.25f, 0.5f, 0.75f, 1 };
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(fitter.curve.Points[i].x, direction.x * expected[i], 1e-5f) << i;
        EXPECT_NEAR(fitter.curve.Points[i].y, direction.y * expected[i], 1e-5f) << i;
        EXPECT_EQ(fitter.curve.Points[i].IV, vec2(2.0f / 3.0f, 2.0f / 3.0f));
        EXPECT_EQ(fitter.curve.Points[i].OV, vec2(1.0f / 3.0f, 1.0f / 3.0f));
    }

    // A long piece takes one point only, and a point never lands off its piece.
    CurveFitter longPiece;
    longPiece.evenSpacing = 1;
    longPiece.samples = { { 0, 0 }, { 0.9f, 0 }, { 1, 0 } };
    LogCapture log2;
    longPiece.placeInitialPoints(5, 0.001f);
    log2.take();
    // Targets 0.25, 0.5 and 0.75 all fall on the first piece, but it yields just the first of
    // them. The following points are the samples at 0.9 and 1, so four points come back instead of
    // the five requested.
    EXPECT_EQ(positions(longPiece.curve), (std::vector<vec2> { { 0, 0 }, { 0.25f, 0 }, { 0.9f, 0 }, { 1, 0 } }));
}

TEST(CurveFitting, SimplePlacementGrowsTheToleranceUntilFewEnoughRemain)
{
    CurveFitter fitter;
    simplifyPath(fitter.samples, sampled(300, sineCycle));
    LogCapture log;
    // The starting tolerance is far too small to thin 300 samples to 6, so the limit can be met
    // only by raising it.
    fitter.placeInitialPoints(6, 1e-6f);
    EXPECT_LE(fitter.curve.numPoints, 6);
    EXPECT_GE(fitter.curve.numPoints, 3);
    EXPECT_EQ(fitter.curve.Points[0].position(), fitter.samples.front());
    EXPECT_EQ(fitter.curve.Points[fitter.curve.numPoints - 1].position(), fitter.samples.back());

    // A zero tolerance removes nothing by itself; the growth must still end.
    fitter.placeInitialPoints(4, 0);
    // Growth by multiplication alone would stay at 0 and loop without end.
    EXPECT_LE(fitter.curve.numPoints, 4);

    // fitCurve smooths every point: the sine's peak gets a flat tangent.
    fitter.fitCurve(5, 0.001f);
    log.take();
    bool flatPeak = false;
    // The end points are skipped since they lack a neighbour on one side and have no tangent
    // across them.
    for (int i = 1; i + 1 < fitter.curve.numPoints; ++i)
        flatPeak |= fitter.curve.Points[i].OV == vec2(0.5f, 0);
    EXPECT_TRUE(flatPeak);

    // With simple placement off and evenSpacing not set here, no placement runs. The curve must
    // come back empty, not with the points left by fitCurve.
    fitter.noSimplePlacement = 1;
    fitter.placeInitialPoints(6, 0.001f);
    EXPECT_EQ(fitter.curve.numPoints, 0);
}

TEST(CurveFittingFuzz, DamagedSampleSetsThroughEveryEntryPoint)
{
    // The fixed seed makes a failing round repeatable.
    std::mt19937 random(1040);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    LogCapture log;
    for (int round = 0; round < 60; ++round) {
        CurveFitter fitter;
        fitter.maxIterations = 10;
        fitter.subsetSize = int(random() % 40);
        const int count = 2 + int(random() % 60);
        float x = 0;
        for (int i = 0; i < count; ++i) {
            if (random() % 4 != 0) // else a vertical run or a duplicate
                x += float(random() % 100) / 1000.0f;
            vec2 s { x, float(random() % 100) / 99.0f };
            if (random() % 25 == 0)
                s.y = nan;
            // The NaN goes into the sample, not into the running x, so later samples continue from
            // a normal value.
            if (random() % 40 == 0)
                s.x = nan;
            fitter.samples.push_back(s);
        }
        fitter.initialPerpendicular = uint8_t(random() % 2);
        fitter.chordError = uint8_t(random() % 2);
        fitter.evenSpacing = uint8_t(random() % 2);
        // Gives -5..294, which covers negative and zero budgets as well as ones above the
        // 256-point capacity.
        const int maxPoints = int(random() % 300) - 5;
        switch (random() % 4) {
        case 0:
            fitter.approximate(maxPoints, random() % 2 == 0, 1e-4f);
            break;
        case 1:
            fitter.placeInitialPoints(maxPoints, float(random() % 10) / 1000.0f);
            break;
        case 2:
            fitter.fitCurve(maxPoints, 0.01f);
            break;
        default:
            fitter.approximate(maxPoints, false, 0);
            // Valid segments run from 0 to numPoints - 2. The loop also passes -1, numPoints - 1
            // and numPoints, which must not lead to access outside the points.
            for (int i = -1; i <= fitter.curve.numPoints; ++i)
                fitter.runApproximate(i, 1e-5f);
            break;
        }
        // The checks stop at the count: samples with a NaN x have no defined order, so sortedness
        // cannot be demanded here.
        ASSERT_GE(fitter.curve.numPoints, 0);
        ASSERT_LE(fitter.curve.numPoints, Array::kCapacity);
    }
    log.take();
}
