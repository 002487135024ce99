#include "CurveFixture.h"
#include "LogCapture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>

// Replacement, pasting, envelopes and simplification over random curves: NaN values, duplicates, vertical
// runs and full 256-point curves. Every record lives alone on the heap, so AddressSanitizer sees any access
// beyond it; numPoints must stay within 0..256. The x spans stay short: the crossing scan takes a million
// samples per unit.

using namespace UnoSpline;

namespace {

float randomY(std::mt19937& random)
{
    switch (random() % 8) {
    case 0: return std::numeric_limits<float>::quiet_NaN();
    case 1: return std::numeric_limits<float>::infinity();
    case 2: return 0.5f;
    default: return float(random() % 1000) / 1000.0f;
    }
}

std::unique_ptr<Array> randomCurve(std::mt19937& random, int maxPoints)
{
    auto a = std::make_unique<Array>();
    const int n = random() % 5 == 0 ? Array::kCapacity : int(random() % (maxPoints + 1));
    for (int i = 0; i < n; ++i) {
        // x on a coarse grid in [0, 0.02]: shared x values give duplicates and vertical runs.
        Point p = makePoint(float(random() % 9) * 0.0025f, randomY(random), uint16_t(random() % 2 ? PointFlag_Selected : 0));
        if (random() % 10 == 0)
            p.x = std::numeric_limits<float>::quiet_NaN();
        p.OV = { float(random() % 100) / 50.0f - 0.5f, randomY(random) };
        a->Points[i] = p;
        a->Points[i].setIndexUnsorted(i);
    }
    a->numPoints = n;
    a->curveFlags = uint32_t(random() % 16);
    if (random() % 3 == 0) {
        a->selectionFirst = int(random() % 20) - 5;
        a->selectionLast = int(random() % 20) - 5;
    }
    if (random() % 2)
        a->sanitize();
    return a;
}

} // namespace

TEST(CurveCombineFuzz, RandomCurvesStayInsideTheirRecords)
{
    std::mt19937 random(66);
    LogCapture log;
    for (int round = 0; round < 300; ++round) {
        auto target = randomCurve(random, 12);
        const auto source = randomCurve(random, 8);
        const int op = int(random() % 7);
        switch (op) {
        case 0: target->replaceSection(*source, random() % 2); break;
        case 1: target->clearRange(float(random() % 9) * 0.0025f, float(random() % 9) * 0.0025f); break;
        case 2: target->pasteCurve(*source, true); break;
        case 3: target->maxMinWith(*source, int(random() % 2)); break;
        case 4: target->mergeClosePoints(0.01f); break;
        case 5:
            target->scaleXAboutPivot(int(random() % 300) - 20, int(random() % 300) - 20, 0.001f, -0.001f);
            target->remapX(int(random() % 300) - 20, int(random() % 300) - 20, 0, 0.01f);
            break;
        default:
            target->matchXRange(*source);
            break;
        }
        ASSERT_GE(target->numPoints, 0) << "round " << round << " op " << op;
        ASSERT_LE(target->numPoints, Array::kCapacity) << "round " << round << " op " << op;
        ASSERT_EQ(target->tag, Array::kTag);
    }
    // Each simplification candidate costs a grid search: a few small curves, one sweep each.
    for (int round = 0; round < 4; ++round) {
        auto target = randomCurve(random, 4);
        target->numPoints = std::min(target->numPoints, 4);
        for (int i = 0; i < target->numPoints; ++i)
            target->Points[i].flags |= PointFlag_Selected;
        target->removeRedundantPoints(round % 2 == 0, 0.4f);
        ASSERT_GE(target->numPoints, 0);
        ASSERT_LE(target->numPoints, 4);
    }
    log.take();
}
