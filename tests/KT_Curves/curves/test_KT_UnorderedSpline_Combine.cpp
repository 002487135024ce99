#include "CurveFixture.h"
#include "LogCapture.h"

#include <cmath>

using namespace UnoSpline;

TEST(ClearRange, KeepsOnePointAtEachEnd)
{
    Array a = makeCurve({ { 0, 0 }, { 0.2f, 0.5f }, { 0.4f, 0.5f }, { 0.6f, 0.1f }, { 0.6f, 0.9f }, { 1, 1 } });
    a.clearRange(0.2f, 0.6f);
    // The point at x0 stays; of the two at x1 the second stays.
    EXPECT_EQ(positions(a), (std::vector<vec2> { { 0, 0 }, { 0.2f, 0.5f }, { 0.6f, 0.9f }, { 1, 1 } }));

    Array line = makeCurve({ { 0, 0 }, { 1, 1 } });
    line.clearRange(0.25f, 0.75f); // no points there: split points keep the line
    ASSERT_EQ(line.numPoints, 4);
    EXPECT_EQ(line.Points[1].x, 0.25f);
    EXPECT_NEAR(line.Points[1].y, 0.25f, 1e-6f);
    EXPECT_EQ(line.Points[2].x, 0.75f);
    EXPECT_NEAR(line.Points[2].y, 0.75f, 1e-6f);

    Array empty;
    empty.clearRange(0, 1);
    EXPECT_EQ(empty.numPoints, 0);
}

TEST(ReplaceSection, SourcePointsTakeTheSpan)
{
    const Array base = makeCurve({ { 0, 0 }, { 0.25f, 0.25f }, { 0.5f, 0.5f }, { 0.75f, 0.75f }, { 1, 1 } });
    const Array source = makeCurve({ { 0.3f, 0.9f }, { 0.6f, 0.9f } });

    // With ends the curve keeps its own values at the span's ends: vertical steps up to the source and back.
    Array a = base;
    a.replaceSection(source, true);
    const std::vector<vec2> expected { { 0, 0 }, { 0.25f, 0.25f }, { 0.3f, 0.3f }, { 0.3f, 0.9f }, { 0.6f, 0.9f },
                                       { 0.6f, 0.6f }, { 0.75f, 0.75f }, { 1, 1 } };
    ASSERT_EQ(a.numPoints, int(expected.size()));
    for (int i = 0; i < a.numPoints; ++i) {
        EXPECT_EQ(a.Points[i].x, expected[size_t(i)].x) << i;
        EXPECT_NEAR(a.Points[i].y, expected[size_t(i)].y, 1e-6f) << i;
    }
    EXPECT_EQ(selectedPoints(a), (std::vector<int> { 3, 4 }));

    // Without ends the points inside the span are removed and the source's points take their place.
    Array plain = base;
    plain.replaceSection(source, false);
    EXPECT_EQ(positions(plain), (std::vector<vec2> { { 0, 0 }, { 0.25f, 0.25f }, { 0.3f, 0.9f }, { 0.6f, 0.9f },
                                                     { 0.75f, 0.75f }, { 1, 1 } }));

    // Wholly outside: nothing changes.
    for (const Array& outside : { makeCurve({ { 1.5f, 0 }, { 2, 0 } }), makeCurve({ { -2, 0 }, { -1, 0 } }) }) {
        Array b = base;
        b.replaceSection(outside, true);
        EXPECT_EQ(std::memcmp(&b, &base, sizeof b), 0);
    }

    // Beginning left of the curve: the curve still starts at its old first x.
    Array c = base;
    c.replaceSection(makeCurve({ { -0.5f, 0.5f }, { 0.5f, 0.5f } }), true);
    EXPECT_EQ(c.Points[0].x, 0.0f);
    EXPECT_NEAR(c.Points[0].y, 0.5f, 1e-6f);
    EXPECT_EQ(positions(c).back(), vec2(1, 1));

    // A full curve cannot make room on the left; it is still replaced in place.
    Array full;
    for (int i = 0; i < Array::kCapacity; ++i)
        full.insertPoint(makePoint(float(i) / 255, 0), -1);
    LogCapture log;
    full.replaceSection(makeCurve({ { -0.5f, 1 }, { 0.5f, 1 } }), true);
    EXPECT_NE(log.take().find("curve full"), std::string::npos);
    EXPECT_LE(full.numPoints, Array::kCapacity);
    EXPECT_EQ(full.Points[0].x, 0.0f);
}

TEST(PasteCurve, WholeCurveOrEachSelectedRun)
{
    Array source = makeCurve({ { 0, 1 }, { 0.25f, 0 }, { 0.5f, 1 } });
    source.morphLogic = 2;
    source.loopEnd = 0.3f;
    Array target = makeCurve({ { 0, 0 }, { 1, 0 } });
    LogCapture log;
    target.pasteCurve(source, true);
    EXPECT_EQ(positions(target), (std::vector<vec2> { { 0, 1 }, { 0.5f, 0 }, { 1, 1 } }));
    EXPECT_EQ(target.morphLogic, 2); // the tail comes with it
    EXPECT_EQ(target.loopEnd, 0.3f);

    Array runs = makeCurve({ { 0, 0 }, { 0.1f, 0 }, { 0.3f, 0 }, { 0.5f, 0 }, { 0.6f, 0 }, { 0.8f, 0 }, { 1, 0 } });
    selectPoints(runs, { 1, 2, 4, 5 });
    runs.pasteCurve(source, true);
    // Each run (x 0.1..0.3 and 0.6..0.8) holds the squeezed source, stepping up from the old ends.
    const std::vector<vec2> expected { { 0, 0 }, { 0.1f, 0 }, { 0.1f, 1 }, { 0.2f, 0 }, { 0.3f, 1 }, { 0.3f, 0 },
                                       { 0.5f, 0 }, { 0.6f, 0 }, { 0.6f, 1 }, { 0.7f, 0 }, { 0.8f, 1 }, { 0.8f, 0 },
                                       { 1, 0 } };
    ASSERT_EQ(runs.numPoints, int(expected.size()));
    for (int i = 0; i < runs.numPoints; ++i) {
        EXPECT_NEAR(runs.Points[i].x, expected[size_t(i)].x, 1e-6f) << i;
        EXPECT_NEAR(runs.Points[i].y, expected[size_t(i)].y, 1e-6f) << i;
    }
    log.take();
}

TEST(Crossings, TwoLinesCrossOnce)
{
    const Array up = makeCurve({ { 0, 0 }, { 1, 1 } });
    const Array down = makeCurve({ { 0, 1 }, { 1, 0 } });
    LogCapture log;
    const std::vector<float> x = findCrossings(up, down, true);
    const std::string text = log.take();
    ASSERT_EQ(x.size(), 1u);
    EXPECT_NEAR(x[0], 0.5f, 1e-6f);
    EXPECT_NE(text.find("number of crossings: 1, starts above? 0"), std::string::npos);
    EXPECT_NE(text.find("center x "), std::string::npos);

    // Spans that would take hours (or never end) are not searched.
    const Array far = makeCurve({ { 0, 0 }, { 1000, 1 } });
    const Array huge = makeCurve({ { 0, 0 }, { std::numeric_limits<float>::infinity(), 1 } });
    LogCapture refused;
    EXPECT_TRUE(findCrossings(far, down, true).empty());
    EXPECT_TRUE(findCrossings(huge, down, true).empty());
    EXPECT_NE(refused.take().find("not searched"), std::string::npos);
}

TEST(MaxMin, EnvelopesOfTwoCurves)
{
    const Array above = makeCurve({ { 0, 0.8f }, { 1, 0.9f } });
    const Array guide = makeCurve({ { 0, 0.1f }, { 1, 0.2f } });
    LogCapture log;
    for (int mode : { 0, 1 }) {
        Array a = above;
        a.maxMinWith(guide, mode);
        EXPECT_EQ(std::memcmp(&a, &above, sizeof a), 0) << mode;
    }
    // y = x against y = 1 - x: the lower envelope is a tent down to 0.5, the upper one a roof.
    const Array up = makeCurve({ { 0, 0 }, { 1, 1 } });
    const Array down = makeCurve({ { 0, 1 }, { 1, 0 } });
    Array lower = up;
    lower.maxMinWith(down, 0);
    EXPECT_NEAR(lower.evaluate(true, 0.25f), 0.25f, 1e-5f);
    EXPECT_NEAR(lower.evaluate(true, 0.75f), 0.25f, 1e-5f);
    Array upper = up;
    upper.maxMinWith(down, 1);
    EXPECT_NEAR(upper.evaluate(true, 0.25f), 0.75f, 1e-5f);
    EXPECT_NEAR(upper.evaluate(true, 0.75f), 0.75f, 1e-5f);
    log.take();
}

TEST(XRescaling, PivotRemapAndMatch)
{
    Array a = makeCurve({ { 0.2f, 0 }, { 0.4f, 0 }, { 0.6f, 0 } });
    LogCapture log;
    a.scaleXAboutPivot(0, 2, 0.1f, 0);
    EXPECT_FLOAT_EQ(a.Points[0].x, 0.3f);
    EXPECT_FLOAT_EQ(a.Points[1].x, 0.45f);
    EXPECT_FLOAT_EQ(a.Points[2].x, 0.6f);

    Array b = makeCurve({ { 0.2f, 0 }, { 0.4f, 0 }, { 0.6f, 0 } });
    const Array before = b;
    b.remapX(1, 1, 0, 1); // span 0
    b.remapX(2, 1, 0, 1); // last below first
    EXPECT_EQ(std::memcmp(&b, &before, sizeof b), 0);
    b.remapX(0, 2, 1, 2);
    EXPECT_FLOAT_EQ(b.Points[1].x, 1.5f);
    EXPECT_FLOAT_EQ(b.Points[2].x, 2.0f);

    Array c = makeCurve({ { 0.5f, 0.1f }, { 0.75f, 0.9f }, { 1, 0.3f } });
    c.matchXRange(makeCurve({ { 0, 0 }, { 2, 0 } }));
    EXPECT_EQ(positions(c), (std::vector<vec2> { { 0, 0.1f }, { 1, 0.9f }, { 2, 0.3f } }));
    log.take();
}
