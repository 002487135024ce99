/*
 * Checks how two curves are matched point by point and blended. The tests load a source and a
 * target into a morphData, hand its address to a logic, let prepare fill the matches and then ask
 * for a curve at a position from 0 to 1. morph blends at the position as given, while morphAt
 * shapes it by the ease values first. The logic works on the caller's morphData, so that object
 * must outlive its use, and new curves need another prepare before their matches can be read.
 */
#include "CurveFixture.h"
#include "KT_UnorderedSpline_Morphing.h"
#include "LogCapture.h"

#include <limits>
#include <memory>
#include <random>

using namespace UnoSpline;

namespace {

// The logics whose ends are copies of the curves (all but the crossfade).
struct Logics {
    PointByPoint_Morph pointByPoint;
    ClosestX_Morph closestX;
    ClosestXY_Morph closestXY;
    PeaksAndValleys_Morph peaksAndValleys;
    // Points at the members of this very object, so a copied Logics would still refer to the
    // logics of the one it was copied from.
    UNO_MorphLogic* all[4] = { &pointByPoint, &closestX, &closestXY, &peaksAndValleys };
};

// Lists the index pairs in match order and leaves the roles out; entries from numInterConnects on
// are not part of the result.
std::vector<std::pair<int, int>> pairs(const UNO_MorphLogic::morphData& d)
{
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < d.numInterConnects; ++i)
        out.emplace_back(d.matches[i].sourceIndex, d.matches[i].targetIndex);
    return out;
}

} // namespace

TEST(Morph, EndsAreTheCurvesThemselves)
{
    // Three points against five: a blend over the point by point matches would have five points
    // even at position 0, so getting the source back byte for byte takes a real copy.
    Array source = makeCurve({ { 0, 0.2f }, { 0.3f, 0.9f }, { 1, 0.1f } });
    source.morphEaseIn = 0.3f;
    source.loopStart = 0.25f;
    const Array target = makeCurve({ { 0, 1 }, { 0.2f, 0.5f }, { 0.6f, 0.7f }, { 0.8f, 0 }, { 1, 1 } });
    auto data = std::make_unique<UNO_MorphLogic::morphData>();
    Logics logics;
    for (UNO_MorphLogic* logic : logics.all) {
        // Loaded again for each logic, so none of them starts from the matches or processed curves
        // of the one before.
        data->setCurves(source, target);
        logic->setMorphData(data.get());
        ASSERT_TRUE(logic->hasCurves());
        logic->prepare();
        Array result;
        logic->morphAt(result, 0);
        EXPECT_EQ(std::memcmp(&result, &source, sizeof result), 0);
        logic->morphAt(result, 1);
        EXPECT_EQ(positions(result), positions(target));
        EXPECT_EQ(result.morphLogic, target.morphLogic);
    }
    // The caller's curves are never touched.
    EXPECT_EQ(source.morphEaseIn, 0.3f);
}

TEST(Morph, PointByPointPairsTheSurplusWithTheLastPoint)
{
    const Array source = makeCurve({ { 0, 0 }, { 0.5f, 1 }, { 1, 0 } });
    const Array target = makeCurve({ { 0, 1 }, { 0.25f, 0 }, { 0.5f, 1 }, { 0.75f, 0 }, { 1, 1 } });
    auto data = std::make_unique<UNO_MorphLogic::morphData>();
    data->setCurves(source, target);
    PointByPoint_Morph logic;
    logic.setMorphData(data.get());
    logic.prepare();
    EXPECT_EQ(pairs(*data), (std::vector<std::pair<int, int>> { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 2, 3 }, { 2, 4 } }));
    // Roles number the matches that share a point: 1 for the first, 2 for those between, 3 for the
    // last, and 0 for a point with a single match. Source point 2 is shared by three matches,
    // while target point 4 has one.
    EXPECT_EQ(data->matches[2].sourceRole, 1);
    EXPECT_EQ(data->matches[3].sourceRole, 2);
    EXPECT_EQ(data->matches[4].sourceRole, 3);
    EXPECT_EQ(data->matches[4].targetRole, 0);

    Array half;
    half.morphLogic = 3;
    logic.morph(half, 0.5f);
    EXPECT_EQ(half.morphLogic, 3); // header and tail stay
    // The surplus matches blend from source point 2 at (1, 0): with target point 3 at (0.75, 0)
    // this gives (0.875, 0), with target point 2 at (0.5, 1) it gives (0.75, 0.5).
    EXPECT_EQ(positions(half), (std::vector<vec2> { { 0, 0.5f }, { 0.375f, 0.5f }, { 0.75f, 0.5f }, { 0.875f, 0 }, { 1, 0.5f } }));

    // Both ease values 0: the shaping is the identity.
    Array shaped;
    logic.morphAt(shaped, 0.25f);
    Array direct;
    logic.morph(direct, 0.25f);
    // Both results start as default Arrays, so the parts a blend leaves alone agree as well and
    // the whole records can be compared.
    EXPECT_EQ(std::memcmp(&shaped, &direct, sizeof shaped), 0);
}

TEST(Morph, ClosestXMatchesByScaledXAndTakesTheLowerIndexOnATie)
{
    // Source point 1 at x 0.5 lies exactly between target points 1 (0.4) and 2 (0.6).
    const Array source = makeCurve({ { 0, 0 }, { 0.5f, 1 }, { 1, 0 } });
    // 0.375 and 0.625 are exact in binary, so both lie exactly 0.125 from 0.5. Values such as 0.4
    // and 0.6 would be rounded and might not tie.
    const Array target = makeCurve({ { 0, 0 }, { 0.375f, 1 }, { 0.625f, 1 }, { 1, 0 } });
    auto data = std::make_unique<UNO_MorphLogic::morphData>();
    data->setCurves(source, target);
    ClosestX_Morph logic;
    logic.setMorphData(data.get());
    logic.prepare();
    // (1, 1) by the tie; target point 2 is left over and finds source point 1 (0.625 vs 0.5 and 1).
    EXPECT_EQ(pairs(*data), (std::vector<std::pair<int, int>> { { 0, 0 }, { 1, 1 }, { 1, 2 }, { 2, 3 } }));
    EXPECT_EQ(data->matches[1].sourceRole, 1);
    EXPECT_EQ(data->matches[2].sourceRole, 3);

    // A target twice as wide: x is compared after scaling.
    const Array wide = makeCurve({ { 0, 0 }, { 0.6f, 0 }, { 1.1f, 0 }, { 2, 0 } });
    // The logic still holds the pointer to data, so loading new curves and preparing again is
    // enough. Unscaled, 0.5 would lie nearest 0.6 and pair with target point 1 instead.
    data->setCurves(source, wide);
    logic.prepare();
    EXPECT_EQ(pairs(*data)[1], (std::pair<int, int> { 1, 2 })); // 0.5 scaled to 1 lies nearest 1.1
}

TEST(Morph, ClosestXYWeighsXAboveY)
{
    const Array source = makeCurve({ { 0, 0 }, { 0.5f, 0.5f }, { 1, 0 } });
    // Target 1 is level but 0.15 away in x; target 2 is nearer in x (0.1) but 0.5 away in y.
    const Array target = makeCurve({ { 0, 0 }, { 0.35f, 0.5f }, { 0.6f, 1 }, { 1, 0 } });
    auto data = std::make_unique<UNO_MorphLogic::morphData>();
    data->setCurves(source, target);
    ClosestXY_Morph logic;
    logic.setMorphData(data.get());
    logic.prepare();
    // Matching by x alone would pick target point 2, as 0.1 is less than 0.15; the difference in y
    // raises its distance to about 0.59.
    EXPECT_EQ(pairs(*data)[1], (std::pair<int, int> { 1, 1 })); // 3.14 * 0.15 = 0.47 beats sqrt(0.25 + 0.0986)
}

TEST(Morph, EaseShapingAndLoopPoints)
{
    Array source = makeCurve({ { 0, 0 }, { 1, 0 } });
    source.morphEaseIn = 0.9f;
    source.loopStart = 0.2f;
    source.loopEnd = 0.4f;
    // Copied after the ease value is set, so both curves carry 0.9 and differ in their loop points
    // alone. No prepare follows: shaping and loop points are asked for with just the curves
    // loaded.
    Array target = source;
    target.loopStart = 0.6f;
    target.loopEnd = 1.0f;
    auto data = std::make_unique<UNO_MorphLogic::morphData>();
    data->setCurves(source, target);
    PointByPoint_Morph logic;
    logic.setMorphData(data.get());
    EXPECT_NEAR(logic.shapeMorphPosition(0), 0, 1e-3f);
    EXPECT_NEAR(logic.shapeMorphPosition(1), 1, 1e-3f);
    EXPECT_LT(logic.shapeMorphPosition(0.5f), 0.45f); // eased in: slow start
    float previous = -1;
    // Equal neighbours are allowed, a step back is not. Adding 0.05f accumulates rounding, so the
    // loop may miss 1 itself; that end is checked above.
    for (float p = 0; p <= 1; p += 0.05f) {
        const float q = logic.shapeMorphPosition(p);
        EXPECT_GE(q, previous);
        previous = q;
    }
    float start = 0, end = 0;
    logic.morphLoopPoints(start, end, 1);
    EXPECT_NEAR(start, 0.6f, 1e-3f);
    EXPECT_NEAR(end, 1.0f, 1e-3f);
}

TEST(Morph, MorphVectorsMoveAnchorsAndStretchTheRest)
{
    Array source = makeCurve({ { 0, 0 }, { 0.25f, 0.5f }, { 0.5f, 1 }, { 1, 0 } });
    source.Points[2].flags |= PointFlag_HasMV;
    // MV is the position the anchor moves to, not an offset: point 2 goes from x 0.5 to 0.75.
    // Point 1 lay halfway between the fixed start and the anchor and has to stay halfway, at
    // 0.375.
    source.Points[2].MV = { 0.75f, 0.5f };
    auto data = std::make_unique<UNO_MorphLogic::morphData>();
    data->setCurves(source, source);
    ClosestX_Morph logic;
    logic.setMorphData(data.get());
    logic.applyMorphVectors();
    const Array& p = data->processedSource;
    EXPECT_EQ(p.Points[0].position(), vec2(0, 0));
    EXPECT_EQ(p.Points[1].x, 0.375f); // halfway to the moved anchor
    EXPECT_EQ(p.Points[2].position(), vec2(0.75f, 0.5f));
    EXPECT_EQ(p.Points[3].position(), vec2(1, 0));
}

TEST(Morph, CreateMatchesLogsInconsistentOrders)
{
    UNO_MorphLogic::Match matches[] = { { 1, 0, 0, 0 }, { 0, 0, 0, 0 } }; // target 0 met first by the higher source
    LogCapture log;
    UNO_MorphLogic::createMatches(matches, 2);
    const std::string text = log.take();
    EXPECT_NE(text.find("createMatches error 2"), std::string::npos);
    EXPECT_NE(text.find("createMatches error 3"), std::string::npos);
    // The roles are still filled in after the errors: target 0 occurs twice, so its matches get 1
    // and 3.
    EXPECT_EQ(matches[0].targetRole, 1);
    EXPECT_EQ(matches[1].targetRole, 3);
}

TEST(MorphFuzz, RandomCurvesThroughEveryLogic)
{
    std::mt19937 random(103);
    // The logics and data live through all rounds, so leftovers of a large curve must not disturb
    // a small one that follows. This is also why the handle mode is set anew in each round.
    Logics logics;
    Crossfade_Morph crossfade;
    UNO_MorphLogic* five[5] = { &crossfade, &logics.pointByPoint, &logics.closestX, &logics.closestXY,
                                &logics.peaksAndValleys };
    auto data = std::make_unique<UNO_MorphLogic::morphData>();
    LogCapture log;
    for (int round = 0; round < 200; ++round) {
        auto curve = [&] {
            Array a;
            // One curve in six is full, the others have 0 to 11 points, so empty and single-point
            // curves occur. With ten possible x values, duplicates and vertical steps are common;
            // y may be NaN, x stays finite.
            const int n = random() % 6 == 0 ? Array::kCapacity : int(random() % 12);
            for (int i = 0; i < n; ++i) {
                Point p = makePoint(float(random() % 10) / 9.0f, float(random() % 100) / 99.0f,
                                    uint16_t(random() % 3 == 0 ? PointFlag_HasMV : 0));
                if (random() % 12 == 0)
                    p.y = std::numeric_limits<float>::quiet_NaN();
                p.MV = { float(random() % 10) / 9.0f, 0.5f };
                a.Points[a.numPoints++] = p;
            }
            a.sortPoints(1);
            a.morphEaseIn = float(random() % 10) / 10.0f;
            return a;
        };
        const Array source = curve(), target = curve();
        UNO_MorphLogic* logic = five[random() % 5];
        logic->setAbsoluteHandles(random() % 3 == 0);
        data->setCurves(source, target);
        logic->setMorphData(data.get());
        try {
            logic->prepare();
        } catch (const char*) {
            // a preparation past 256 matches: the matches so far stay
        }
        // These limits must hold whether prepare finished or threw, and morphAt then has to cope
        // with a partial list of matches. Its position comes in tenths from 0 to 1, both ends
        // included.
        ASSERT_GE(data->numInterConnects, 0);
        ASSERT_LE(data->numInterConnects, UNO_MorphLogic::kMaxMatches);
        Array result;
        logic->morphAt(result, float(random() % 11) / 10.0f);
        ASSERT_GE(result.numPoints, 0);
        ASSERT_LE(result.numPoints, Array::kCapacity);
        for (const Array* a : { &data->SourceMatched, &data->TargetMatched, &data->processedSource }) {
            ASSERT_GE(a->numPoints, 0);
            ASSERT_LE(a->numPoints, Array::kCapacity);
        }
    }
    log.take();
}
