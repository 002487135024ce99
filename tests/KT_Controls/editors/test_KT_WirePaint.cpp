/*
 * Exercises cable drawing from geometry to cached pixels. Two end points become a sampled curve, a
 * clip rectangle selects the part to paint, and the painters draw it into a context that either
 * records calls as text or renders real pixels. Finished bitmaps are packed into runs of visible
 * pixels, which a background worker does for jobs taken from a shared queue. Weight, transparency,
 * shading, strand colours and the queue outlive a single test, so tests set what they depend on. A
 * cache filled by the worker is read only after waiting for its job and locking its owner's mutex.
 */
#include "KT_WirePaint.h"

#include "KT_Colour.h"
#include "KT_RecordingContext.h"
#include "KT_SoftwareContext.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr float kPi = 3.14159265358979f;

// Weight, transparency and shading are process-wide: every test leaves them as it found them.
class WirePaint : public testing::Test {
protected:
    void SetUp() override
    {
        mWeight = getWireWeight();
        mTransparency = getWireTransparency();
        mShading = getWireShading();
    }
    // GoogleTest also runs this after a fatal assertion has ended the test body early, so the
    // saved settings come back then too.
    void TearDown() override
    {
        setWireWeight(mWeight);
        setWireTransparency(mTransparency);
        setWireShading(mShading);
    }
    // Searching backwards from position 0 can match only at the very start, so a name inside a
    // call's arguments is not counted. An empty prefix would count every call.
    static int countCalls(const KT_RecordingContext& context, const char* prefix)
    {
        int n = 0;
        for (const auto& call : context.calls())
            n += call.rfind(prefix, 0) == 0;
        return n;
    }

private:
    int mWeight = 0;
    int mTransparency = 0;
    WireShading mShading;
};

// ---- Geometry -------------------------------------------------------------------------------

TEST_F(WirePaint, CurveSamplesOnePointPerTenUnitsBetween16And64)
{
    // The count is the distance divided by ten, cut to a whole number and held within 16 to 64.
    // From (0,0) to (300,400) is 500 units, giving 50; 2000 units would give 200 and stops at 64.
    // Coinciding ends still give 16 points.
    struct Case {
        vec2 a, b;
        int points;
    } cases[] = {
        { { 0, 0 }, { 100, 0 }, 16 },
        { { 0, 0 }, { 0, 2000 }, 64 },
        { { 0, 0 }, { 300, 400 }, 50 },
        { { 0, 0 }, { 169.9f, 0 }, 16 },
        { { 0, 0 }, { 5, 5 }, 16 },
        { { 3, 3 }, { 3, 3 }, 16 },
    };
    for (const Case& c : cases) {
        vec2 out[kMaxWirePoints];
        EXPECT_EQ(sampleWireCurve(out, c.a, c.b), c.points) << c.b.x << "," << c.b.y;
    }
}

TEST_F(WirePaint, PointsRunFromTheUpperEndToTheLowerWhicheverIsTheSource)
{
    // Y grows downwards, so the upper end is the one with the smaller y.
    const vec2 lower { 40, 300 }, upper { 200, 20 };
    for (const bool lowerFirst : { true, false }) {
        vec2 out[kMaxWirePoints];
        int count = 0;
        calculateWirePath(out, lowerFirst ? lower : upper, lowerFirst ? upper : lower, count);
        ASSERT_GE(count, 2);
        // The first point must equal the end exactly, while the last one is allowed a small
        // rounding error.
        EXPECT_EQ(out[0], upper);
        EXPECT_NEAR(out[count - 1].x, lower.x, 1e-3);
        EXPECT_NEAR(out[count - 1].y, lower.y, 1e-3);
    }
    // On equal heights the second end is the upper one.
    vec2 out[kMaxWirePoints];
    EXPECT_EQ(sampleWireCurve(out, { 0, 50 }, { 100, 50 }), 16);
    EXPECT_EQ(out[0], (vec2 { 100, 50 }));
}

TEST_F(WirePaint, SameXIsStraightOnePixelApartSags)
{
    vec2 out[kMaxWirePoints];
    int n = sampleWireCurve(out, { 10, 0 }, { 10, 400 });
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(out[i].x, 10.0f);
    int count = 0;
    calculateWirePath(out, { 10, 0 }, { 10, 400 }, count);
    EXPECT_EQ(count, 2); // a straight cable thins to its ends

    // One unit apart the curve bends towards its control point (10.5, 400): below the chord.
    n = sampleWireCurve(out, { 10, 0 }, { 11, 400 });
    // With t = i/(n-1), start y 0 and both control and end y at 400, the quadratic curve gives y =
    // 400·(2t - t²) = 400·(1 - (1-t)²). The distance of about 400 gives 40 points, so index 20 has
    // t = 20/39 and y near 305, where the straight chord would be near 205.
    EXPECT_NEAR(out[n / 2].y, 400 * (1 - std::pow(1 - float(n / 2) / float(n - 1), 2.0f)), 1e-2);
    EXPECT_GT(out[n / 2].y, 200.0f * 1.1f);

    // Level ends sag, but never more than 60 below the lower end.
    n = sampleWireCurve(out, { 0, 100 }, { 400, 100 });
    // The largest y is the lowest point on screen. Both ends lie at 100, so the limits of 120 and
    // 160 stand for a sag of more than 20 and at most 60.
    float lowest = 0;
    for (int i = 0; i < n; ++i)
        lowest = std::max(lowest, out[i].y);
    EXPECT_GT(lowest, 120.0f);
    EXPECT_LE(lowest, 160.0f);
}

TEST_F(WirePaint, VisibleRangeCoversTheSegmentsNearTheGrownClip)
{
    vec2 points[10];
    for (int i = 0; i < 10; ++i)
        points[i] = { float(i) * 100, 0 };
    int first = -1, last = -1;
    // The clip grows by 20 on each side, here to x 410..460. The results are point indices: near
    // segment 4 joins points 4 and 5, and the extra segment on each side widens that to points 3
    // and 6.
    EXPECT_TRUE(findVisibleWireRange({ 430, -5, 10, 10 }, points, 10, first, last));
    EXPECT_EQ(first, 3); // segment 4 is near (it holds x 430); one more on each side
    EXPECT_EQ(last, 6);
    EXPECT_FALSE(findVisibleWireRange({ -50, -5, 10, 10 }, points, 10, first, last)); // grown: up to x -20
    // Grown, this clip reaches x 5 and touches segment 0. There is no segment before it, so the
    // range starts at 0 rather than -1.
    EXPECT_TRUE(findVisibleWireRange({ -25, -5, 10, 10 }, points, 10, first, last));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 2);
    EXPECT_FALSE(findVisibleWireRange({ 0, 100, 10, 10 }, points, 10, first, last));
    // Growing moves the top edge from 20 to 0, exactly onto the cable.
    EXPECT_TRUE(findVisibleWireRange({ 0, 20, 10, 10 }, points, 10, first, last)); // edges count
    // A single point forms no segment, so nothing can be visible, wherever the clip lies.
    EXPECT_FALSE(findVisibleWireRange({ 0, 0, 10, 10 }, points, 1, first, last));
}

// ---- Painters -------------------------------------------------------------------------------

TEST(WireLook, ThicknessAndAlphaOfEveryWeightAndTransparency)
{
    // The indices are the weight numbers. Values outside the table, on either side, fall back to
    // the thickness of weight 0. Weights are passed as arguments here, so the shared setting stays
    // untouched and the fixture is not needed.
    const float thickness[] = { 9, 7, 3, 1, 3 };
    for (int w = 0; w < 5; ++w)
        EXPECT_EQ(wireThicknessForWeight(w), thickness[w]) << w;
    EXPECT_EQ(wireThicknessForWeight(5), 9);
    EXPECT_EQ(wireThicknessForWeight(-1), 9);
    const float alpha[] = { 1, 0.5f, 0.35f, 0.2f };
    for (int t = 0; t < 4; ++t)
        EXPECT_FLOAT_EQ(wireAlphaForTransparency(t), alpha[t]) << t;
    EXPECT_EQ(wireAlphaForTransparency(7), 1);
}

TEST_F(WirePaint, HairlineGhostedStrokesWithTheSquareRootOfTheAlpha)
{
    setWireWeight(kWireHair);
    setWireTransparency(kWireGhosted);
    const vec2 points[] = { { 0, 0 }, { 50, 50 }, { 100, 60 } };
    KT_Colour red(nullptr, nullptr, 0xFF0000FFu);
    KT_RecordingContext context;
    paintWire({ 0, 0, 200, 200 }, &context, points, 3, &red);
    ASSERT_GE(context.calls().size(), 2u);
    // The colour has to be set before the stroke, so call 0 is parsed for its components and call
    // 1 must be the path. The square root of 0.2 is about 0.447, visibly stronger than the plain
    // alpha.
    float r, g, b, a;
    ASSERT_EQ(std::sscanf(context.calls()[0].c_str(), "setColourRGBA %f %f %f %f", &r, &g, &b, &a), 4);
    EXPECT_NEAR(a, std::sqrt(0.2f), 1e-4);
    EXPECT_EQ(r, 1.0f);
    EXPECT_EQ(context.calls()[1], "strokePath 3 0 1");
}

TEST_F(WirePaint, EdgeColourKeepsTheLastTransparentAlphaWhenSolidAgain)
{
    setWireWeight(kWireSlim);
    const vec2 points[] = { { 0, 0 }, { 50, 50 } };
    KT_Colour half(nullptr, nullptr, 0x00FF0080u);
    KT_RecordingContext context;
    // The order matters: the see-through pass leaves 0.5 in strand colour 0, and the solid pass
    // that follows must not overwrite it. Strand colour 1 does take the new colour's alpha, 0x80,
    // or 128/255. That is about 0.502, far enough from 0.5 for the float comparison to tell the
    // two apart.
    setWireTransparency(kWireSeeThru);
    paintWire({ 0, 0, 100, 100 }, &context, points, 2, &half);
    setWireTransparency(kWireSolid);
    paintWire({ 0, 0, 100, 100 }, &context, points, 2, &half);
    EXPECT_FLOAT_EQ(wireStrandColour(0)->alpha, 0.5f);
    EXPECT_NEAR(wireStrandColour(1)->alpha, 128.0f / 255.0f, 1e-6);
}

TEST_F(WirePaint, StrandsDrawCapsOnlyForAWholeCable)
{
    setWireWeight(kWireThick);
    setWireTransparency(kWireSolid);
    vec2 points[30];
    for (int i = 0; i < 30; ++i)
        points[i] = { float(i) * 50, 0 };
    KT_Colour colour(nullptr, nullptr, 0x8080FFFFu);

    KT_RecordingContext whole;
    paintWire({ 0, -5, 90, 10 }, &whole, points, 30, &colour); // near range 0..3: drawn whole
    EXPECT_EQ(countCalls(whole, "strokeCircle"), 18); // 9 strands at each end
    // Thirty points make 29 segments, and each of the 9 strands draws one line per segment.
    EXPECT_EQ(countCalls(whole, "drawLine"), 9 * 29);
    float width = 0;
    // The starred fields skip the four coordinates. Calls that do not match leave the width alone,
    // so the value of the last line drawn remains.
    for (const auto& call : whole.calls())
        std::sscanf(call.c_str(), "drawLine %*f %*f %*f %*f %f", &width);
    EXPECT_EQ(width, 2.0f); // solid strands are 2 wide

    // Segments 11 to 15 are near: points 10 to 17 are drawn, without caps.
    KT_RecordingContext middle;
    // Grown by 20, the clip spans x 580..770. It touches segment 11, which ends at 600, through
    // segment 15, which starts at 750. Points 10 to 17 bound 7 segments, hence 9 · 7 lines.
    paintWire({ 600, -5, 150, 10 }, &middle, points, 30, &colour);
    EXPECT_EQ(countCalls(middle, "strokeCircle"), 0);
    const int lines = countCalls(middle, "drawLine");
    EXPECT_EQ(lines, 9 * 7);
    // The outermost strand starts on the cross-section of the first drawn point, 4.5·(1/18 − 1/2) off.
    float x0, y0;
    // Stopping at the first line picks the first strand; without the break the last segment of the
    // last strand would be measured.
    for (const auto& call : middle.calls())
        if (std::sscanf(call.c_str(), "drawLine %f %f", &x0, &y0) == 2)
            break;
    EXPECT_EQ(x0, 500.0f);
    // The expected distance is 4.5 · 8/9 = 4 from the centre line at y 0. The absolute value
    // leaves open on which side the first strand lies.
    EXPECT_NEAR(std::fabs(y0), 4.5f * (1 - 1.0f / 9), 1e-4);
}

TEST_F(WirePaint, NaturalUsesTheFlatFillAndDrawsNothingWithoutAColour)
{
    setWireWeight(kWireNatural);
    setWireTransparency(kWireSolid);
    const vec2 points[] = { { 0, 0 }, { 40, 30 }, { 80, 40 } };
    KT_Colour colour(nullptr, nullptr, 0xFF8800FFu);
    KT_RecordingContext context;
    paintWire({ 0, 0, 100, 100 }, &context, points, 3, &colour);
    EXPECT_EQ(countCalls(context, "fillPath 12 plain"), 2); // outline of 2n + 6 points
    EXPECT_GE(countCalls(context, "strokePath 12 1"), 1);
    // Without this, the calls of the coloured paint would still be in the list and the check for
    // an empty one would fail.
    context.clearCalls();
    paintWire({ 0, 0, 100, 100 }, &context, points, 3, nullptr);
    EXPECT_TRUE(context.calls().empty());

    LogCapture log;
    // One point has no direction to build an outline from; the painter is expected to report it in
    // the log.
    paintWireUsingFillPath(&context, points, 1, &colour, false, 3);
    EXPECT_NE(log.take().find("paintWireUsingFillPath with just 1 points"), std::string::npos);
}

TEST_F(WirePaint, TubeShaderFollowsTheLightModel)
{
    const vec2 points[] = { { 0, 100 }, { 200, 100 } };
    WireShader shader(points, 2, 0.94f * 3, WireShading {});
    // On the centre line the offset is (0, 0): N = L, so h = 1, c = 1 and the highlight is full.
    float r = 0.5f, g = 1.0f, b = 0.0f;
    shader.shade({ 100, 100 }, r, g, b);
    // This comes to 0.05 + 0.95 · 0.7 = 0.715. Red is then 0.5 · 0.715 + 0.072 = 0.4295, and blue,
    // starting at 0, shows the highlight alone.
    const float k = 0.05f + std::min(0.95f, 0.95f * (0.35f + 0.35f));
    EXPECT_NEAR(r, 0.5f * k + 0.4f * 0.18f, 1e-5);
    EXPECT_NEAR(g, std::min(1.0f, k + 0.072f), 1e-5);
    EXPECT_NEAR(b, 0.072f, 1e-5);

    // At the radius or beyond: c = 0 and k = 0.05 + min(0.95, 0.95·0.35·s).
    for (const vec2 p : { vec2 { 100, 90 }, vec2 { 100, 120 }, vec2 { 50, 103 } }) {
        const vec2 light = (p - vec2 { 500, 1240 }).unit();
        const vec2 normal = vec2 { 0, p.y - 100 }.unit();
        const float h = ((normal + light) * 0.5f).length();
        const float s = std::pow(std::max(0.0f, std::cos((1 - h) * kPi)), 6.0f);
        const float spec = h * h * h * std::pow(s, 6.0f);
        const float f = spec >= 0.45f ? 0.4f * spec * 0.18f : 0.0f;
        float red = 0.8f, green = 0.4f, blue = 0.2f;
        shader.shade(p, red, green, blue);
        const float expectK = 0.05f + std::min(0.95f, 0.95f * 0.35f * s);
        EXPECT_NEAR(red, std::min(1.0f, 0.8f * expectK + f), 1e-5) << p.y;
        EXPECT_NEAR(blue, std::min(1.0f, 0.2f * expectK + f), 1e-5) << p.y;
    }
}

TEST_F(WirePaint, ShadedFillChangesOnlyColoursInsideTheTube)
{
    const vec2 points[] = { { 10, 20 }, { 90, 20 } };
    KT_SoftwareContext context(100, 40);
    KT_Colour colour(nullptr, nullptr, 0x8080FFFFu);
    setWireTransparency(kWireSolid);
    paintWireUsingFillPath(&context, points, 2, &colour, true, 3);
    // Rows are addressed through the context's row length rather than the picture width, and alpha
    // sits in the top byte of each word. The corner pixel lies far from the cable and must stay 0.
    const uint32_t* bitmap = context.getBitmap();
    EXPECT_EQ(bitmap[0], 0u);
    EXPECT_GE(bitmap[20 * context.getBitmapRowLength() + 50], 0xF0000000u); // opaque on the centre line
}

TEST_F(WirePaint, ShadingIsMeasuredInPointsAtEveryGuiScale)
{
    // A cable across a picture drawn at scale 1 and at scale 2 (with an origin, as the cache draws
    // it): the pixel over the same point gets the same shade.
    const vec2 points[] = { { 10, 20 }, { 90, 24 } };
    KT_Colour colour(nullptr, nullptr, 0x8080FFFFu);
    setWireTransparency(kWireSolid);
    KT_SoftwareContext one(100, 40);
    paintWireUsingFillPath(&one, points, 2, &colour, true, 9);
    KT_SoftwareContext two(200, 80);
    two.setScale(2, 200, 80);
    // The origin of (-5, -3) cancels the shift of +5, +3 in the points below, so both pictures
    // show the same cable and point (x, y) falls on pixel (2x, 2y) here.
    two.setOrigin(-5, -3);
    const vec2 shifted[] = { { 15, 23 }, { 95, 27 } };
    paintWireUsingFillPath(&two, shifted, 2, &colour, true, 9);
    for (const vec2 p : { vec2 { 50, 22 }, vec2 { 50, 19 }, vec2 { 30, 25 } }) {
        const uint32_t a = one.getBitmap()[int(p.y) * one.getBitmapRowLength() + int(p.x)];
        const uint32_t b = two.getBitmap()[int(2 * p.y) * two.getBitmapRowLength() + int(2 * p.x)];
        // The three shifts pick the colour bytes and leave out alpha at bit 24. The tolerance of
        // 24 levels allows for pixels that cover different areas at the two scales.
        for (int shift : { 0, 8, 16 })
            EXPECT_NEAR(int(a >> shift & 0xFF), int(b >> shift & 0xFF), 24) << p.x << "," << p.y << " " << shift;
    }
}

// ---- Pixel runs -----------------------------------------------------------------------------

TEST_F(WirePaint, RunsHoldTheVisiblePixelsRowByRow)
{
    KT_SoftwareContext context(6, 3);
    uint32_t* bitmap = context.getBitmap();
    const int row = context.getBitmapRowLength();
    bitmap[0 * row + 1] = 0x01000000u; // least visible alpha
    bitmap[0 * row + 2] = 0xFF0000FFu;
    bitmap[0 * row + 5] = 0x80FFFFFFu; // last column
    bitmap[1 * row + 0] = 0x00FFFFFFu; // colour without alpha: invisible
    bitmap[2 * row + 4] = 0xFF000001u;
    bitmap[2 * row + 5] = 0xFF000002u;

    KT_ViewCompressedImageData cache;
    EXPECT_FALSE(cache.isReady());
    // Building makes the cache ready but not drawn; only drawInto() sets the second flag.
    cache.build(&context);
    EXPECT_TRUE(cache.isReady());
    EXPECT_FALSE(cache.wasDrawn());
    ASSERT_EQ(cache.runs().size(), 3u);
    struct Run {
        // Columns 1 and 2 touch and share a run, while column 5 of the same row needs its own. The
        // invisible pixel in row 1 yields none.
        int column, row, length;
    } expected[] = { { 1, 0, 2 }, { 5, 0, 1 }, { 4, 2, 2 } };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(cache.runs()[i]->startColumn, expected[i].column);
        EXPECT_EQ(cache.runs()[i]->row, expected[i].row);
        EXPECT_EQ(cache.runs()[i]->length, expected[i].length);
    }
    EXPECT_EQ(cache.runs()[2]->pixels[1], 0xFF000002u);

    // Drawing copies the words unblended at the offset, clipped to the target.
    KT_SoftwareContext target(6, 3);
    target.getBitmap()[0] = 0x12345678u;
    // The offset moves source column 1 to column 0 and row 0 to row 1. Target pixel 0 is hit by no
    // run and keeps its earlier value, so drawing does not clear the target.
    cache.drawInto(&target, -1, 1);
    EXPECT_TRUE(cache.wasDrawn());
    const uint32_t* t = target.getBitmap();
    EXPECT_EQ(t[0], 0x12345678u);
    EXPECT_EQ(t[1 * row + 0], 0x01000000u);
    EXPECT_EQ(t[1 * row + 1], 0xFF0000FFu);
    EXPECT_EQ(t[1 * row + 4], 0x80FFFFFFu);
    EXPECT_EQ(t[1 * row + 5], 0u); // row 2 of the source falls below the target

    cache.clear();
    EXPECT_FALSE(cache.isReady());
    EXPECT_TRUE(cache.runs().empty());
}

TEST_F(WirePaint, EmptyBitmapGivesAReadyCacheWithoutRunsAndWideRowsAreSplit)
{
    KT_SoftwareContext empty(8, 8);
    KT_ViewCompressedImageData cache;
    cache.build(&empty);
    // Ready with no runs means that rendering finished and found nothing visible, which differs
    // from a cache that was never built.
    EXPECT_TRUE(cache.isReady());
    EXPECT_TRUE(cache.runs().empty());
    KT_SoftwareContext target(4, 4);
    cache.drawInto(&target, 0, 0);
    EXPECT_TRUE(cache.wasDrawn());
    EXPECT_EQ(target.getBitmap()[0], 0u);

    KT_SoftwareContext wide(70000, 1);
    // The bitmap can be null when there is no memory for it, so this is checked before writing.
    if (!wide.getBitmap())
        GTEST_SKIP() << "no room for a 70000-pixel row";
    // Each pixel carries its own column number in the colour bits, so the first pixel of the
    // second run shows that no column was lost or repeated at the split. 70000 fits in 24 bits and
    // leaves alpha alone.
    for (int x = 0; x < 70000; ++x)
        wide.getBitmap()[x] = 0xFF000000u | uint32_t(x);
    KT_ViewCompressedImageData split;
    split.build(&wide);
    ASSERT_EQ(split.runs().size(), 2u);
    // A run holds at most 65535 pixels, so the row splits into 65535 and 4465.
    EXPECT_EQ(split.runs()[0]->length, 65535);
    EXPECT_EQ(split.runs()[1]->startColumn, 65535);
    EXPECT_EQ(split.runs()[1]->length, 70000 - 65535);
    EXPECT_EQ(split.runs()[1]->pixels[0], 0xFF000000u | 65535u);
}

// ---- Queue and worker -----------------------------------------------------------------------

class WireCacheJack : public KT_WireCacheOwner {};

TEST_F(WirePaint, ANewerJobReplacesTheQueuedOneAndMovesToTheBack)
{
    killWirePaintWorker(); // nothing takes jobs while the queue is looked at
    auto a = std::make_unique<WireCacheJack>();
    auto b = std::make_unique<WireCacheJack>();
    // The queue is shared by the whole process and may hold jobs from elsewhere, so later sizes
    // are compared with this count.
    const int before = getSizeOfPaintWireJobQueue();
    PaintWireJob job;
    job.wireView = a.get();
    job.pointCount = 1;
    queuePaintWireJob(job);
    job.wireView = b.get();
    queuePaintWireJob(job);
    // The queue now holds a, b. Queuing a again removes its old entry and appends the new one,
    // giving b, a with the newer point count.
    job.wireView = a.get();
    job.pointCount = 2;
    queuePaintWireJob(job);
    EXPECT_EQ(getSizeOfPaintWireJobQueue(), before + 2);

    std::vector<PaintWireJob> taken;
    // Draining the queue also ensures that no job still points to a or b when they are destroyed.
    while (getSizeOfPaintWireJobQueue() > 0)
        taken.push_back(takePaintWireJob());
    ASSERT_EQ(taken.size(), size_t(before + 2));
    EXPECT_EQ(taken[taken.size() - 2].wireView, b.get());
    EXPECT_EQ(taken.back().wireView, a.get());
    EXPECT_EQ(taken.back().pointCount, 2);

    LogCapture log;
    // Taking from an empty queue does not wait: it returns a job without an owner and logs the
    // error.
    const PaintWireJob none = takePaintWireJob();
    EXPECT_EQ(none.wireView, nullptr);
    EXPECT_NE(log.take().find("Error! the queue is empty."), std::string::npos);
}

TEST_F(WirePaint, WorkerRendersANaturalCableIntoTheCache)
{
    setWireWeight(kWireNatural);
    setWireTransparency(kWireSolid);
    WireCacheJack jack;
    vec2 points[kMaxWirePoints];
    int count = 0;
    calculateWirePath(points, { 20, 10 }, { 100, 50 }, count);
    KT_Colour colour(nullptr, nullptr, 0x60FF60FFu);
    jack.requestPaintWireJob(nullptr, points, count, &colour, { 0, 0, 120, 130 });
    // The worker fills the cache on its own thread, so a timeout must end the test before the
    // cache is examined.
    ASSERT_TRUE(jack.waitForPaintJob(std::chrono::seconds(30)));
    EXPECT_EQ(getWirePaintWorkerName(), "Corvane WireCac");
    EXPECT_GE(getWireCacheUpdaterCount(), 1);
    // The mutex guards the cache against the worker and is taken after the wait; holding it while
    // waiting could keep the worker from finishing.
    std::lock_guard lock(jack.wireMutex());
    EXPECT_TRUE(jack.imageCache().isReady());
    ASSERT_FALSE(jack.imageCache().runs().empty());
    // The cable's own coordinates land in the bitmap: its upper end is near row 10.
    EXPECT_GE(jack.imageCache().runs().front()->row, 5);
    EXPECT_LE(jack.imageCache().runs().front()->row, 12);
}

TEST_F(WirePaint, ACableWithoutColourCachesNothingVisible)
{
    WireCacheJack jack;
    const vec2 points[] = { { 5, 5 }, { 30, 30 } };
    jack.requestPaintWireJob(nullptr, points, 2, nullptr, { 0, 0, 40, 40 });
    // A job without a colour must still complete, or anyone waiting for it would run into the
    // timeout.
    ASSERT_TRUE(jack.waitForPaintJob(std::chrono::seconds(30)));
    std::lock_guard lock(jack.wireMutex());
    EXPECT_TRUE(jack.imageCache().isReady());
    EXPECT_TRUE(jack.imageCache().runs().empty());
}

TEST_F(WirePaint, KillingTheWorkerLeavesQueuedJobsForTheNextOne)
{
    WireCacheJack jack;
    const vec2 points[] = { { 0, 0 }, { 30, 30 } };
    KT_Colour colour(nullptr, nullptr, 0xFF0000FFu);
    jack.requestPaintWireJob(nullptr, points, 2, &colour, { 0, 0, 40, 40 });
    LogCapture log;
    killWirePaintWorker();
    const std::string logged = log.take();
    // The worker may have finished the job before it was stopped, so both outcomes are valid. Only
    // a job still pending allows the checks for the interruption message and the cleared worker
    // name.
    if (jack.isPaintJobPending()) {
        EXPECT_NE(logged.find("WireCacheUpdater interrupted"), std::string::npos) << logged;
        EXPECT_EQ(getWirePaintWorkerName(), "");
        // Stopping the worker leaves the job in the queue with nobody to take it, so without a new
        // request the wait below could run out. The new job replaces the queued one.
        jack.requestPaintWireJob(nullptr, points, 2, &colour, { 0, 0, 40, 40 }); // restarts it
    }
    EXPECT_TRUE(jack.waitForPaintJob(std::chrono::seconds(30)));
}

TEST_F(WirePaint, DestroyingJacksWhileJobsRunNeverTouchesThemAfterwards)
{
    setWireTransparency(kWireSolid);
    KT_Colour colour(nullptr, nullptr, 0xFFFF00FFu);
    vec2 points[kMaxWirePoints];
    int count = 0;
    calculateWirePath(points, { 0, 0 }, { 150, 90 }, count);
    std::vector<std::unique_ptr<WireCacheJack>> alive;
    for (int round = 0; round < 40; ++round) {
        auto jack = std::make_unique<WireCacheJack>();
        jack->requestPaintWireJob(nullptr, points, count, &colour, { 0, 0, 160, 160 });
        // The second request replaces the first if that is still queued, and otherwise follows it,
        // so an owner can be destroyed with one job running and another waiting.
        jack->requestPaintWireJob(nullptr, points, count, &colour, { 0, 0, 160, 160 });
        if (round % 3 == 0)
            alive.push_back(std::move(jack)); // kept until its job is done
        // else destroyed here, maybe while its job runs or waits
        if (round % 5 == 4 && !alive.empty())
            alive.erase(alive.begin());
    }
    for (auto& jack : alive) {
        // A destroyed jack stops the worker; the jobs of the living ones are still taken.
        EXPECT_TRUE(jack->waitForPaintJob(std::chrono::seconds(60)));
        // The lock is released at the end of each pass, before the next owner is waited for.
        std::lock_guard lock(jack->wireMutex());
        EXPECT_TRUE(jack->imageCache().isReady());
    }
}

} // namespace
