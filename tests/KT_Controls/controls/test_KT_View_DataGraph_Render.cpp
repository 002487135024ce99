// The data graph's rendering: the trail rules of the graph modes on the bitmap's bytes, the meter split of
// stroked paths, clipping and thinning of filled curves, and what draw composes on the screen.

#include "DataGraphFixture.h"
#include "KT_Colour.h"
#include "KT_Graphic.h"
#include "KT_RecordingContext.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using G = KT_View_DataGraph;

uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | (g << 8) | (b << 16) | (a << 24); }
std::vector<int> bytesOf(uint32_t p) { return { int(p & 0xff), int((p >> 8) & 0xff), int((p >> 16) & 0xff), int(p >> 24) }; }

// In the style 1 rows green equals alpha, with red and blue at half of it rounded down: 171 / 2 =
// 85 and 187 / 2 = 93. In the style 0 rows it is red that equals alpha.
TEST(DataGraphTrails, PixelRulesOfTheModes)
{
    struct Case {
        int mode;
        int style;
        std::vector<int> expected;
    };
    // One pixel R 40, G 100, B 30, A 200.
    for (const Case& c : {
             Case { 2, 0, { 175, 62, 21, 175 } },  // "glow": red from alpha, little blue
             Case { 2, 1, { 85, 171, 85, 171 } },  // the alternative colours
             Case { 3, 0, { 179, 70, 22, 179 } },  // "fire"
             Case { 3, 1, { 93, 187, 93, 187 } },
             Case { 12, 0, { 175, 66, 21, 175 } }, // "glow" with "Glow Function" 2
         }) {
        // The rule rewrites the pixel in place, so each case starts from a freshly packed one. The
        // arguments are width, height and row length, then mode and style.
        uint32_t p = rgba(40, 100, 30, 200);
        G::applyTrailRule(&p, 1, 1, 1, c.mode, c.style);
        EXPECT_EQ(bytesOf(p), c.expected) << c.mode << " " << c.style;
    }
}

TEST(DataGraphTrails, WindDriftsUpAndRightAndClearsTheEdges)
{
    std::vector<uint32_t> pixels(5 * 5, rgba(100, 100, 100, 100));
    pixels[4 * 5 + 0] = 0;
    // The marker at column 1, row 3 is brighter than the grey around it, so that a move of two
    // columns right and two rows up can be recognised.
    pixels[3 * 5 + 1] = rgba(200, 200, 50, 200);
    G::applyTrailRule(pixels.data(), 5, 5, 5, 4, 0);
    // (3, 1) came from (1, 3): R and G scaled from themselves, blue dropped.
    EXPECT_EQ(bytesOf(pixels[1 * 5 + 3]), (std::vector<int> { 179, 156, 0, 179 }));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(pixels[4 * 5 + i], 0u) << "bottom row";
        EXPECT_EQ(pixels[i * 5], 0u) << "left column";
    }
    EXPECT_EQ(pixels[0 * 5 + 1], 0u);
    // Two pixels wide: nothing moves, only the edges clear.
    std::vector<uint32_t> narrow(2 * 3, rgba(9, 9, 9, 9));
    G::applyTrailRule(narrow.data(), 2, 3, 2, 4, 0);
    EXPECT_EQ(narrow[0 * 2 + 1], rgba(9, 9, 9, 9));
    EXPECT_EQ(narrow[2 * 2 + 1], 0u);
}

class Render : public DataGraphFixture {
protected:
    KT_Colour* colour(const char* name, uint32_t value)
    {
        auto* c = new KT_Colour(viewMan.get(), name, value);
        viewMan->addColour(c);
        return c;
    }
};

/** Records the name of every colour object set, besides the calls. */
class NamingContext : public KT_RecordingContext {
public:
    void setColour(KT_Colour* colour) override
    {
        names.push_back(colour ? colour->getName() : "none");
        KT_RecordingContext::setColour(colour);
    }
    void fillPath(std::vector<vec2>& path) override
    {
        filled.push_back(path);
        KT_RecordingContext::fillPath(path);
    }
    std::vector<std::string> names;
    std::vector<std::vector<vec2>> filled;
};

// Neighbouring stretches share a point, so the line has no gap where the width changes. With 512
// points, off 100 and on 300, the strokes cover points 0 to 100 (101), 100 to 299 (200) and 299 to
// 511 (213). In a recorded stroke the first number is the point count and the last the line width.
TEST_F(Render, TheMeterSplitsTheTraceIntoThinAndLitStretches)
{
    GraphProbe* g = graph({ 0, 0, 600, 100 });
    g->connectParameterPort(G::kPortMeterOn, gp(GraphModule::kMeterOn));
    g->setColour(colour("lit", 0xff0000ff), G::kValue);
    g->setColour(colour("thin", 0x00ff00ff), G::kValue2);
    g->setProperty("Line Width Graph", 0, "3");
    g->pointCount[0] = 512;
    struct Case {
        int off, on;
        std::vector<std::string> calls;
        std::vector<std::string> colours;
        // renderStrokedPaths writes the limited index back into the graph: 600 lies past the last
        // of 512 points and becomes 511.
        int storedOn;
    };
    for (const Case& c : {
             Case { 100, 300, { "strokePath 101 0 1", "strokePath 200 0 3", "strokePath 213 0 1" },
                 { "thin", "lit", "thin" }, 300 },
             Case { 0, 0, { "strokePath 512 0 3" }, { "thin" }, 0 },
             Case { 100, 600, { "strokePath 101 0 1", "strokePath 411 0 3" }, { "thin", "lit" }, 511 },
             Case { 0, 50, { "strokePath 50 0 3", "strokePath 463 0 1" }, { "thin" }, 50 },
         }) {
        g->meterOffIndex = c.off;
        g->meterOnIndex = c.on;
        NamingContext context;
        g->renderStrokedPaths(&context);
        // Equal neighbours in the list are folded into one, so a new case needs adjacent strokes
        // that differ in point count or width, or the second would vanish from the list.
        std::vector<std::string> strokes;
        // The pointer form of strokePath is recorded, then the vector form it hands on to.
        for (const std::string& call : context.calls())
            if (call.rfind("strokePath", 0) == 0 && (strokes.empty() || strokes.back() != call))
                strokes.push_back(call);
        EXPECT_EQ(strokes, c.calls) << c.off << " " << c.on;
        EXPECT_EQ(context.names, c.colours) << c.off << " " << c.on;
        EXPECT_EQ(g->meterOnIndex, c.storedOn);
    }
}

TEST_F(Render, GlowFunctionOneFadesByTheBlurAmount)
{
    LogCapture quiet;
    GraphProbe* g = graph({ 0, 0, 40, 20 });
    g->connectParameterPort(G::kPortPoints, gp(GraphModule::kPoints));
    g->setProperty("Glow Function", 0, "1");
    viewMan->setPreference("DataGraph", "Graph Mode", "glow", 0, 1, false);
    const float pair[2] = { 0, 0 };
    std::memcpy(data().points, pair, sizeof pair);
    struct Case {
        float blur;
        int kept;
    };
    // At blur 50 the grey of 128 becomes 128 * 191 = 24448, which shifted right by 8 is 95. Blur 0
    // wipes the trail and blur 100 leaves it at 128.
    for (const Case& c : { Case { 50, (128 * 191) >> 8 }, Case { 0, 0 }, Case { 100, 128 } }) {
        // The first pass makes the bitmap so that there is something to paint grey, and the second
        // pass fades that grey. The reference taken in between relies on both passes using the
        // same bitmap.
        g->renderOffscreen(true);
        ASSERT_TRUE(g->offscreen);
        // Glow Function 1 shows up as mode 11, just as function 2 is mode 12 in the pixel rules
        // above.
        EXPECT_EQ(G::graphMode, 11);
        KT_Context& bitmap = *g->offscreen;
        std::fill_n(bitmap.getBitmap(), size_t(bitmap.getRowLength()) * size_t(bitmap.getHeight()),
            rgba(128, 128, 128, 128));
        g->blurAmount = c.blur;
        g->renderOffscreen(true);
        EXPECT_EQ(bytesOf(bitmap.getBitmap()[0]), std::vector<int>(4, c.kept)) << c.blur;
        // The cloud's point in the middle is drawn over the trail.
        EXPECT_EQ(bytesOf(bitmap.getBitmap()[10 * bitmap.getRowLength() + 20]), (std::vector<int> { 100, 255, 100, 255 }));
    }
}

/** A mask opaque over one half (left or right) of what it is drawn into. */
class HalfMask : public KT_Graphic {
public:
    HalfMask(KT_ViewMan* viewMan, bool left)
        : KT_Graphic(viewMan, 0)
        , mLeft(left)
    {
    }
    void drawFrame(KT_Context* context, const KT_Rect& rect, int, int, float, float, float) override
    {
        context->setColourRGBA(1, 1, 1, 1);
        // For a rectangle at x 0 and 40 wide, the left mask covers 0 to 20 and the right one 20 to
        // 40. The other half is left untouched.
        context->fillRect({ mLeft ? rect.x : rect.x + rect.w / 2, rect.y, rect.w / 2, rect.h });
    }

private:
    bool mLeft;
};

TEST_F(Render, TheAlphaMaskShapesThePictureAndIsMadeOncePerGraphic)
{
    GraphProbe* g = graph({ 0, 0, 40, 20 });
    g->connectParameterPort(G::kPortPoints, gp(GraphModule::kPoints));
    const float pair[2] = { 50, 0 }; // plotted at (30, 10), in the right half
    std::memcpy(data().points, pair, sizeof pair);
    auto* left = new HalfMask(viewMan.get(), true);
    auto* right = new HalfMask(viewMan.get(), false);
    viewMan->addGraphic(left);
    viewMan->addGraphic(right);
    // Looks the bitmap up again on each call, so it follows a replaced offscreen context. Call it
    // after the first renderOffscreen, since it dereferences the context without a check.
    auto pixel = [&] { return g->offscreen->getBitmap()[10 * g->offscreen->getRowLength() + 30]; };
    LogCapture log;
    g->setGraphic(left, 1);
    for (int i = 0; i < 3; ++i)
        g->renderOffscreen(true);
    EXPECT_EQ(pixel() >> 24, 0u) << "masked out";
    g->setGraphic(right, 1);
    g->renderOffscreen(true);
    EXPECT_EQ(pixel() >> 24, 255u);
    const std::string text = log.take();
    // Four passes but two setups: the three passes with the left mask log it once, and the change
    // to the right mask logs it again.
    EXPECT_EQ(occurrences(text, "setting up alphaMask"), 2u);
}

TEST_F(Render, EcoClipsFilledCurvesToTheBevelledOutlineGlowThinsThem)
{
    LogCapture quiet;
    GraphProbe* g = graph({ 50, 40, 100, 100 });
    g->connectParameterPort(G::kPortValue, gp(GraphModule::kCurves));
    g->setProperty("PolygonLine", 0, "1");
    g->setProperty("hexagonClip", 0, "10");
    curveRecord(1, 200, [](int, int s) { return s % 2 ? 1.2f : -0.2f; });
    // The mode is a static member shared by all graphs, so a value left by an earlier test in the
    // same process has to be overwritten here.
    G::graphMode = 0;
    NamingContext context;
    g->draw(&context);
    ASSERT_FALSE(context.filled.empty());
    for (const vec2& p : context.filled.back()) {
        EXPECT_GE(p.x, 50 - 0.01f);
        EXPECT_LE(p.x, 150 + 0.01f);
        // The bevel runs from (60, 40) to (50, 50), where x + y is 100. A point in the cut-off
        // corner, such as (52, 42), sums to 94 and would fail. The 0.01 allows for float rounding.
        EXPECT_GE(p.y + p.x, 40 + 50 + 10 - 0.01f) << "inside the top-left bevel";
    }
}

TEST_F(Render, DrawShowsTheCentreTextAndTheEditOutline)
{
    LogCapture log;
    GraphProbe* g = graph({ 10, 10, 300, 129 });
    g->connectParameterPort(G::kPortSpectrum, gp(GraphModule::kSpectrum));
    g->setColour(colour("border", 0x808080ff), G::kBorder);
    // The centre text is read from byte 32776 of the record, and the 5 bytes include the
    // terminating zero. Sample count and rate go into the first eight bytes.
    std::memcpy(data().spectrum.data() + 32776, "Side", 5);
    int samples = 2048;
    float rate = 48000;
    std::memcpy(data().spectrum.data(), &samples, 4);
    std::memcpy(data().spectrum.data() + 4, &rate, 4);
    g->renderOffscreen(true);
    g->setProperty("hexagonClip", 0, "10");
    g->setEditState(KT_ViewControl::kEditMode);
    KT_RecordingContext screen;
    g->draw(&screen);
    const auto& calls = screen.calls();
    auto has = [&](const std::string& prefix) {
        return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    };
    EXPECT_TRUE(has("drawText 'Side' 10 10 300 129 1 1"));
    // Each bevelled corner turns one point of the rectangle into two, so two cut corners give 6
    // points and four give 8. Either shape passes.
    EXPECT_TRUE(has("strokePath 6 1 2") || has("strokePath 8 1 2"));
    const std::string text = log.take();
    EXPECT_NE(text.find("numPoints"), std::string::npos);
}

} // namespace
