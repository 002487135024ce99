#include "CurveFixture.h"
#include "KT_UnorderedSpline_Morphing.h"
#include "LogCapture.h"

#include <cstring>
#include <memory>

using namespace UnoSpline;

namespace {

using Extremum = PeaksAndValleys_Morph::Extremum;

struct Prepared {
    std::unique_ptr<UNO_MorphLogic::morphData> data = std::make_unique<UNO_MorphLogic::morphData>();
    std::string log;
};

// Loads the curves and prepares them with the given logic.
Prepared prepare(UNO_MorphLogic& logic, const Array& source, const Array& target)
{
    Prepared p;
    p.data->setCurves(source, target);
    logic.setMorphData(p.data.get());
    LogCapture log;
    logic.prepare();
    p.log = log.take();
    return p;
}

std::vector<std::pair<int, int>> pairs(const UNO_MorphLogic::morphData& d)
{
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < d.numInterConnects; ++i)
        out.emplace_back(d.matches[i].sourceIndex, d.matches[i].targetIndex);
    return out;
}

void expectSameCurve(const Array& a, const Array& b, float tolerance)
{
    ASSERT_EQ(a.numPoints, b.numPoints);
    for (int i = 0; i < a.numPoints; ++i) {
        const Point &p = a.Points[i], &q = b.Points[i];
        EXPECT_NEAR(p.x, q.x, tolerance) << i;
        EXPECT_NEAR(p.y, q.y, tolerance) << i;
        EXPECT_NEAR(p.IV.x, q.IV.x, tolerance) << i;
        EXPECT_NEAR(p.IV.y, q.IV.y, tolerance) << i;
        EXPECT_NEAR(p.OV.x, q.OV.x, tolerance) << i;
        EXPECT_NEAR(p.OV.y, q.OV.y, tolerance) << i;
    }
}

} // namespace

namespace UnoSpline {
bool operator==(const PeaksAndValleys_Morph::Extremum& a, const PeaksAndValleys_Morph::Extremum& b)
{
    return a.first == b.first && a.last == b.last && a.value == b.value && a.peak == b.peak;
}
} // namespace UnoSpline

TEST(CrossfadeMorph, ACurveAndItsCopyGiveTheCurveEverywhere)
{
    Array curve = makeCurve({ { 0, 0.2f }, { 0.3f, 0.9f }, { 0.6f, 0.4f }, { 1, 0.7f } });
    curve.Points[0].OV = { 0.2f, 0.8f };
    curve.Points[1].IV = { 0.7f, 1.1f };
    curve.Points[2].OV = { 0.4f, -0.2f };
    curve.Points[3].IV = { 0.5f, 0.5f };
    Crossfade_Morph logic;
    const Prepared p = prepare(logic, curve, curve);
    EXPECT_EQ(pairs(*p.data), (std::vector<std::pair<int, int>> { { 0, 0 }, { 3, 3 } }));
    for (float q : { 0.0f, 0.3f, 0.5f, 1.0f }) {
        Array result;
        logic.morphAt(result, q);
        expectSameCurve(result, curve, 1e-5f);
    }
}

TEST(CrossfadeMorph, FlatIntoRisingBendsByTheBlendedAngle)
{
    const Array flat = makeCurve({ { 0, 0 }, { 1, 0 } });
    const Array rising = makeCurve({ { 0, 0 }, { 1, 1 } });
    Crossfade_Morph logic;
    const Prepared p = prepare(logic, flat, rising);
    Array half;
    logic.morph(half, 0.5f);
    ASSERT_EQ(half.numPoints, 2);
    EXPECT_EQ(half.Points[1].position(), vec2(1, 0.5f));
    // The out handle turns halfway from (1/3, 0) to (1/3, 1/3) and is cut back to the blended x of 1/3.
    EXPECT_NEAR(half.Points[0].OV.x, 1.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(half.Points[0].OV.y, 0.27614f, 1e-4f); // straight would be 1/3
    // The in handle turns alike: an S through the middle, below the straight line before it, above after it.
    EXPECT_NEAR(half.Points[1].IV.x, 2.0f / 3.0f, 1e-6f);
    EXPECT_LT(half.evaluate(true, 0.25f), 0.124f);
    EXPECT_GT(half.evaluate(true, 0.75f), 0.376f);
}

TEST(CrossfadeMorph, CurvesAreSplitAtEachOthersPointsAndStepsAligned)
{
    // Widths 1 and 2: each curve is split at the other's x scaled onto its own width.
    const Array source = makeCurve({ { 0, 0 }, { 0.5f, 1 }, { 1, 0 } });
    const Array wide = makeCurve({ { 0, 0 }, { 0.5f, 1 }, { 2, 1 } });
    Crossfade_Morph logic;
    Prepared p = prepare(logic, source, wide);
    const std::vector<vec2> matched = positions(p.data->SourceMatched);
    ASSERT_EQ(matched.size(), 4u);
    EXPECT_EQ(matched[1].x, 0.25f);
    EXPECT_EQ(p.data->TargetMatched.Points[2].x, 1.0f);
    EXPECT_EQ(p.log.find("should not"), std::string::npos);
    EXPECT_EQ(pairs(*p.data), (std::vector<std::pair<int, int>> { { 0, 0 }, { 2, 2 } }));

    // A vertical step in the source makes the target repeat the point it has there.
    const Array step = makeCurve({ { 0, 0 }, { 0.5f, 0 }, { 0.5f, 1 }, { 1, 1 } });
    const Array line = makeCurve({ { 0, 0 }, { 1, 1 } });
    p = prepare(logic, step, line);
    const std::vector<vec2> target = positions(p.data->TargetMatched);
    ASSERT_EQ(target.size(), 4u);
    EXPECT_EQ(target[1], target[2]);
    EXPECT_EQ(p.log.find("should not"), std::string::npos);
    Array result;
    logic.morph(result, 1);
    EXPECT_NEAR(result.Points[2].y, 0.5f, 1e-6f);
    EXPECT_NEAR(result.Points[3].y, 1, 1e-6f);
}

TEST(PeaksAndValleys, ExtremumListsFromTheCyclicScan)
{
    std::vector<Extremum> list;
    // A constant curve has no extrema: a peak at its first point and a valley at its last stand in.
    PeaksAndValleys_Morph::findExtrema(makeCurve({ { 0, 0.5f }, { 0.5f, 0.5f }, { 1, 0.5f } }), list);
    EXPECT_EQ(list, (std::vector<Extremum> { { 0, 0, 0.5f, true }, { 2, 2, 0.5f, false } }));

    // One cycle of a wave: the closing value turns the last point into a peak as well.
    const Array wave = makeCurve({ { 0, 0.5f }, { 0.25f, 1 }, { 0.5f, 0.5f }, { 0.75f, 0 }, { 1, 0.5f } });
    PeaksAndValleys_Morph::findExtrema(wave, list);
    EXPECT_EQ(list, (std::vector<Extremum> { { 1, 1, 1, true }, { 3, 3, 0, false }, { 4, 4, 0.5f, true } }));

    // A plateau is one extremum spanning its points.
    PeaksAndValleys_Morph::findExtrema(makeCurve({ { 0, 0 }, { 0.3f, 1 }, { 0.6f, 1 }, { 1, 0 } }), list);
    EXPECT_EQ(list.front(), (Extremum { 1, 2, 1, true }));

    // Reduction: the flat end peak is least prominent but at an end, so the inner valley goes and the two
    // peaks around it merge, keeping the higher value.
    PeaksAndValleys_Morph::findExtrema(wave, list);
    EXPECT_TRUE(PeaksAndValleys_Morph::reduceExtrema(list));
    EXPECT_EQ(list, (std::vector<Extremum> { { 1, 4, 1, true } }));
    list.clear();
    EXPECT_FALSE(PeaksAndValleys_Morph::reduceExtrema(list));
}

TEST(PeaksAndValleys, OnePeakMeetsTwoAcrossTheValleyBetween)
{
    const Array source = makeCurve({ { 0, 0 }, { 0.5f, 1 }, { 1, 0 } });
    const Array target = makeCurve({ { 0, 0 }, { 0.25f, 1 }, { 0.5f, 0 }, { 0.75f, 1 }, { 1, 0 } });
    PeaksAndValleys_Morph logic;
    const Prepared p = prepare(logic, source, target);
    EXPECT_NE(p.log.find("L[0].x() is 0.0000000"), std::string::npos);
    EXPECT_EQ(pairs(*p.data),
              (std::vector<std::pair<int, int>> { { 0, 0 }, { 1, 1 }, { 1, 2 }, { 1, 3 }, { 2, 4 } }));
    EXPECT_EQ(p.data->matches[1].sourceRole, 1);
    EXPECT_EQ(p.data->matches[3].sourceRole, 3);
    Array half;
    logic.morph(half, 0.5f);
    EXPECT_EQ(half.numPoints, 5);
}

TEST(PeaksAndValleys, A257thMatchFailsTheAssertionAndKeepsTheMatches)
{
    // A 128-point plateau then a 128-point floor, against the reverse: the pairs lie 128 indices apart, so
    // walking between them needs more than 256 matches.
    Array high, low;
    for (int i = 0; i < Array::kCapacity; ++i) {
        high.Points[i] = makePoint(float(i), i < 128 ? 1.0f : 0.0f);
        low.Points[i] = makePoint(float(i), i < 128 ? 0.0f : 1.0f);
    }
    high.numPoints = low.numPoints = Array::kCapacity;
    auto data = std::make_unique<UNO_MorphLogic::morphData>();
    data->setCurves(high, low);
    PeaksAndValleys_Morph logic;
    logic.setMorphData(data.get());
    LogCapture log;
    EXPECT_THROW(logic.prepare(), const char*);
    const std::string text = log.take();
    EXPECT_NE(text.find("ALERT! numInterConnects >= 100: 200\n"), std::string::npos);
    EXPECT_NE(text.find("ALERT! numInterConnects >= 100: 256\n"), std::string::npos);
    EXPECT_EQ(text.find("ALERT! numInterConnects >= 100: 199"), std::string::npos);
    EXPECT_NE(text.find("Assert failed at"), std::string::npos);
    EXPECT_EQ(data->numInterConnects, UNO_MorphLogic::kMaxMatches);
    EXPECT_EQ(pairs(*data)[128], (std::pair<int, int> { 0, 128 }));
}

TEST(AbsoluteHandles, HandlesStayInsideTheirSegments)
{
    // The source's out handle reaches beyond its segment; blended as positions it would pass the moved end.
    Array source = makeCurve({ { 0, 0 }, { 1, 1 } });
    source.Points[0].OV = { 1.5f, 0 };
    Array target = makeCurve({ { 0, 0 }, { 0.2f, 1 } });
    target.Points[0].OV = { 1, 0 };
    PointByPoint_Morph logic;
    Prepared p = prepare(logic, source, target);
    Array relative, absolute;
    logic.morph(relative, 0.5f);
    logic.setAbsoluteHandles(true);
    logic.morph(absolute, 0.5f);
    EXPECT_EQ(relative.Points[0].OV, vec2(1.25f, 0));
    EXPECT_EQ(absolute.Points[1].position(), vec2(0.6f, 1));
    EXPECT_NEAR(absolute.Points[0].OV.x, 1, 1e-6f); // pulled back to the end's x
    EXPECT_NEAR(absolute.Points[0].OV.y, 0, 1e-6f);

    // Identical curves come back unchanged, substitution or not.
    Array wave = makeCurve({ { 0, 0.5f }, { 0.3f, 1 }, { 0.7f, 0 }, { 1, 0.5f } });
    wave.Points[1].OV = { 0.3f, 0.1f };
    p = prepare(logic, wave, wave);
    Array same;
    logic.morph(same, 0.4f);
    expectSameCurve(same, wave, 1e-5f);
}
