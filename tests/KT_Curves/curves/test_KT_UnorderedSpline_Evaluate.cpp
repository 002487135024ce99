#include "CurveFixture.h"
#include "LogCapture.h"

#include <cmath>
#include <cstring>

using namespace UnoSpline;

TEST(CurveEvaluate, StepsEndsAndNeutralValues)
{
    const Array step = makeCurve({ { 0, 0.2f }, { 0.5f, 0.2f }, { 0.5f, 0.8f }, { 1, 0.8f } });
    struct Case {
        float x;
        float upper, lower;
    };
    const Case cases[] = {
        { 0.5f, 0.8f, 0.2f }, // the vertical step: the higher or the lower value
        { 1.2f, 0, 1 },       // right of the curve: neutral
        { -0.1f, 0, 1 },      // left of the curve
        { 0.25f, 0.2f, 0.2f },
        { 0.75f, 0.8f, 0.8f },
        { 1.0f, 0.8f, 0.8f }, // the last point itself
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(step.evaluate(true, c.x), c.upper) << c.x;
        EXPECT_FLOAT_EQ(step.evaluate(false, c.x), c.lower) << c.x;
    }
    // A point value exactly at x never goes below the neutral 0 (upper) or above 1 (lower).
    const Array outside = makeCurve({ { 0, -0.5f }, { 1, 1.5f } });
    EXPECT_EQ(outside.evaluate(true, 0), 0.0f);
    EXPECT_EQ(outside.evaluate(false, 1), 1.0f);
    EXPECT_EQ(makeCurve({ { 0.5f, 0.3f } }).evaluate(true, 0.5f), 0.0f); // a single point is no segment
}

TEST(CurveEvaluate, StraightSegmentIsTheLine)
{
    const Array line = makeCurve({ { 0, 0 }, { 1, 1 } });
    for (float x = 0.05f; x < 1; x += 0.1f)
        EXPECT_NEAR(line.evaluate(true, x), x, 1e-6f);
    // Handles bend the segment: an out handle pulled up raises the first half.
    Array bent = line;
    bent.Points[0].OV = { 1.0f / 3.0f, 1.0f };
    EXPECT_GT(bent.evaluate(true, 0.25f), 0.3f);
}

TEST(SolveBezierT, EndsRestartsAndStepCount)
{
    const float line[8] = { 0, 0, 1.0f / 3, 0, 2.0f / 3, 0, 1, 0 };
    double derivative = -7;
    int steps = -7;
    EXPECT_EQ(solveBezierT(line, 0, -1, 1e-10, &derivative, &steps), 0);
    EXPECT_EQ(solveBezierT(line, 1, -1, 1e-10, &derivative, &steps), 1);
    EXPECT_EQ(derivative, -7); // outs untouched at the ends
    EXPECT_EQ(steps, -7);

    // A straight segment: the chord's estimate is already exact.
    EXPECT_NEAR(solveBezierT(line, 0.3, -1, 1e-10, &derivative, &steps), 0.3, 1e-7);
    EXPECT_LE(steps, 2);
    EXPECT_NEAR(derivative, 1.0, 1e-7);

    // Control points far outside the box push Newton out of [0, 1]; it must restart inside and converge.
    // x = t^3: the first step from the chord's estimate lands far right of 1 and restarts at 0.9.
    const float cubic[8] = { 0, 0, 0, 0, 0, 0, 1, 0 };
    const double t = solveBezierT(cubic, 0.001, -1, 1e-10, &derivative, &steps);
    EXPECT_NEAR(t, 0.1, 1e-8);
    EXPECT_NEAR(derivative, 3 * t * t, 1e-6);
    EXPECT_GT(steps, 3);
    EXPECT_LT(steps, 101);

    // A flat x curve never converges: 100 updates, steps 101.
    const float stuck[8] = { 0, 0, 0.5f, 0, 0.5f, 0, 1, 0 };
    solveBezierT(stuck, 0.5 + 1e-3, 0.5, 1e-30, nullptr, &steps);
    EXPECT_EQ(steps, 101);
}

TEST(CurveSanitize, RestoresTheInvariants)
{
    struct Case {
        const char* what;
        std::vector<vec2> in;
        uint32_t curveFlags;
        std::vector<vec2> out;
    };
    const Case cases[] = {
        { "leading step keeps the second", { { 0, 0.1f }, { 0, 0.5f }, { 1, 1 } }, 0, { { 0, 0.5f }, { 1, 1 } } },
        { "trailing step keeps the first", { { 0, 0 }, { 1, 1 }, { 1, 0 } }, 0, { { 0, 0 }, { 1, 1 } } },
        { "duplicates merge", { { 0, 0 }, { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 1, 1 } }, 0,
          { { 0, 0 }, { 0.5f, 0.5f }, { 1, 1 } } },
        { "three at one x", { { 0, 0 }, { 0.5f, 0.1f }, { 0.5f, 0.2f }, { 0.5f, 0.3f }, { 1, 1 } }, 0,
          { { 0, 0 }, { 0.5f, 0.1f }, { 0.5f, 0.3f }, { 1, 1 } } },
        { "envelope gets its zero end at x 1", { { 0, 0 }, { 0.5f, 1 } }, CurveFlag_Envelope,
          { { 0, 0 }, { 0.5f, 1 }, { 1, 0 } } },
        { "close start", { { 0, 0.2f }, { 1, 0.8f } }, CurveFlag_CloseStart, { { 0, 0.8f }, { 0, 0.2f }, { 1, 0.8f } } },
        { "close end", { { 0, 0.2f }, { 1, 0.8f } }, CurveFlag_CloseEnd, { { 0, 0.2f }, { 1, 0.8f }, { 1, 0.2f } } },
        { "both closures add one point", { { 0, 0.2f }, { 1, 0.8f } }, CurveFlag_CloseStart | CurveFlag_CloseEnd,
          { { 0, 0.8f }, { 0, 0.2f }, { 1, 0.8f } } },
        { "empty stays empty", {}, CurveFlag_Envelope | CurveFlag_CloseEnd, {} },
    };
    for (const Case& c : cases) {
        Array a;
        for (const vec2& v : c.in)
            a.Points[a.numPoints++] = makePoint(v.x, v.y, PointFlag_Selected);
        a.curveFlags = c.curveFlags;
        a.Points[0].OV = { 0.2f, 0.2f };
        if (a.numPoints)
            a.Points[a.numPoints - 1].OV = { 0.9f, 0.9f };
        a.sanitize();
        EXPECT_EQ(positions(a), c.out) << c.what;
        for (int i = 0; i < a.numPoints; ++i) {
            EXPECT_EQ(a.Points[i].has(PointFlag_First), i == 0) << c.what << " " << i;
            EXPECT_EQ(a.Points[i].has(PointFlag_Last), i == a.numPoints - 1) << c.what << " " << i;
            EXPECT_EQ(a.Points[i].getIndexUnsorted(), i) << c.what;
        }
        if (a.numPoints) {
            EXPECT_EQ(a.Points[a.numPoints - 1].OV, vec2(1.0f / 3.0f, 1.0f / 3.0f)) << c.what;
        }
    }
}

TEST(CurveSanitize, EnvelopeZeroPointAndLoopLimits)
{
    Array a = makeCurve({ { 0.25f, 0 }, { 3, 0.5f } });
    a.curveFlags = CurveFlag_Envelope;
    a.Points[1].flags |= PointFlag_Selected | PointFlag_LoopStart | PointFlag_LoopEnd | PointFlag_HasMV;
    a.loopStart = -1;
    a.loopEnd = 9;
    a.sanitize();
    ASSERT_EQ(a.numPoints, 3);
    EXPECT_EQ(a.Points[2].position(), vec2(3, 0)); // appended at the old last x, already beyond 1
    EXPECT_EQ(a.Points[2].flags, PointFlag_Last | PointFlag_HasMV);
    EXPECT_TRUE(a.Points[1].has(PointFlag_LoopEnd));
    EXPECT_EQ(a.loopStart, 0.25f);
    EXPECT_EQ(a.loopEnd, 3.0f);

    // A full envelope gets no zero point, but its last x is still raised to 1.
    Array full;
    for (int i = 0; i < Array::kCapacity; ++i)
        full.Points[full.numPoints++] = makePoint(float(i) / 1024, 0.5f);
    full.curveFlags = CurveFlag_Envelope | CurveFlag_CloseEnd | CurveFlag_CloseStart;
    full.Points[0].y = 0.1f;
    full.sanitize();
    EXPECT_EQ(full.numPoints, Array::kCapacity);
    EXPECT_EQ(full.Points[255].x, 1.0f);
}

TEST(CurveSplit, KeepsTheShape)
{
    Array line = makeCurve({ { 0, 0 }, { 1, 1 } });
    ASSERT_TRUE(line.splitAt(0.25f));
    ASSERT_EQ(line.numPoints, 3);
    EXPECT_EQ(line.Points[1].position(), vec2(0.25f, 0.25f));
    EXPECT_EQ(line.Points[1].IV, vec2(2.0f / 3, 2.0f / 3));
    EXPECT_EQ(line.Points[1].OV, vec2(1.0f / 3, 1.0f / 3));
    EXPECT_EQ(line.Points[1].flags, 0);
    EXPECT_NEAR(line.evaluate(true, 0.6f), 0.6f, 1e-6f);

    EXPECT_FALSE(line.splitAt(0.25f)); // a point lies there
    EXPECT_FALSE(line.splitAt(0));
    EXPECT_FALSE(line.splitAt(1.5f)); // no segment holds it
    EXPECT_EQ(line.numPoints, 3);

    // A bent segment: the values on both halves stay where they were.
    Array bent = makeCurve({ { 0, 0 }, { 1, 1 } });
    bent.Points[0].OV = { 0.1f, 0.9f };
    bent.Points[1].IV = { 0.6f, 0.95f };
    const Array before = bent;
    ASSERT_TRUE(bent.splitAt(0.4f));
    for (float x : { 0.1f, 0.3f, 0.5f, 0.8f })
        EXPECT_NEAR(bent.evaluate(true, x), before.evaluate(true, x), 2e-5f) << x;

    Array full;
    for (int i = 0; i < Array::kCapacity; ++i)
        full.Points[full.numPoints++] = makePoint(float(i), 0);
    const Array copy = full;
    EXPECT_FALSE(full.splitAt(0.5f));
    EXPECT_EQ(std::memcmp(&full, &copy, sizeof full), 0);
}

TEST(CurveCrop, KeepsTheValuesAtBothEnds)
{
    Array a = makeCurve({ { 0, 0 }, { 1, 1 } });
    a.Points[0].OV = { 0.2f, 0.7f };
    const Array before = a;
    a.cropToRange(0.25f, 0.75f);
    ASSERT_EQ(a.numPoints, 2);
    EXPECT_EQ(a.Points[0].x, 0.25f);
    EXPECT_EQ(a.Points[1].x, 0.75f);
    EXPECT_NEAR(a.Points[0].y, before.evaluate(true, 0.25f), 1e-6f);
    EXPECT_NEAR(a.Points[1].y, before.evaluate(true, 0.75f), 1e-6f);
    EXPECT_NEAR(a.evaluate(true, 0.5f), before.evaluate(true, 0.5f), 1e-5f);

    Array many = makeCurve({ { 0, 0 }, { 0.1f, 0.5f }, { 0.2f, 0 }, { 0.9f, 1 }, { 1, 0 } });
    many.cropToRange(0.15f, 0.2f);
    EXPECT_EQ(positions(many).front().x, 0.15f);
    EXPECT_EQ(positions(many).back(), vec2(0.2f, 0));
}

TEST(VerticalExtents, BottomAndTopOfEachRange)
{
    Array curves[2] = { makeCurve({ { 0, 0.2f }, { 1, 0.6f } }), makeCurve({ { 0, 0.9f }, { 0.5f, 0.1f }, { 1, 0.5f } }) };
    std::vector<float> bottoms { 7 }, tops;
    collectVerticalExtents(curves, curves + 2, bottoms, tops);
    EXPECT_EQ(bottoms, (std::vector<float> { 0.2f, 0.1f }));
    EXPECT_EQ(tops, (std::vector<float> { 0.6f, 0.9f }));
}
