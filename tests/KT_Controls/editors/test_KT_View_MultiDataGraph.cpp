/*
 * Feeds synthetic plot blocks to the multi-curve graph control and checks parsing, axis mapping,
 * menu, trails, timer and ports. A block travels either as raw bytes straight into the static
 * parseBlock, whose curves are then mapped to pixels, or through the engine's "Data" parameter
 * into the bound control, which renders it into its trail bitmap. The fixture builds engine, view
 * interface, view manager and control in that order, as each later one is given a pointer to the
 * one before. The graph mode is static and outlives a test, so SetUp puts it back to kFast.
 */
#include "KT_View_MultiDataGraph.h"

#include "EditorGolden.h"
#include "KT_AudioObject.h"
#include "KT_CG_Context.h"
#include "KtMultiDataGraphSample.h"
#include "Plot_MultiGraph.h"

#include "ViewFixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

class Graph : public KT_View_MultiDataGraph {
public:
    // The base takes its bounds by pointer; taking them by reference here lets make<Graph> be
    // given a braced rectangle.
    Graph(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : KT_View_MultiDataGraph(viewMan, &bounds)
    {
    }
};

using Block = Plot::StaticMultiGraph<2, 4>;

// A synthetic block through the engine's records: two curves of four points.
Block makeBlock()
{
    Block b;
    // Both curves run over x 0, 2.5, 5, 7.5. Curve 0 lies at y 0 and curve 1 at y 0.5, so mixing
    // up curves or points shows in the mapped result.
    for (int g = 0; g < 2; ++g) {
        b.graphs[g].shown = 1;
        b.graphs[g].colour = g;
        for (int i = 0; i < 4; ++i)
            b.graphs[g].points[i] = { float(i) * 2.5f, float(g) * 0.5f };
    }
    return b;
}

std::vector<uint8_t> bytesOf(const Block& b)
{
    // Sized to the block with no slack, so the length handed to parseBlock is the true end of the
    // data.
    std::vector<uint8_t> bytes(sizeof b);
    std::memcpy(bytes.data(), static_cast<const void*>(&b), sizeof b);
    return bytes;
}

// A graph of 104 x 104 points: x and y each map onto 100 pixels from 2, y downwards from 102.
class GraphTest : public ViewFixture {
protected:
    void SetUp() override
    {
        KT_View_MultiDataGraph::registerType();
        engine = std::make_unique<KT_HeadlessTestProduct>(0, 1, true);
        engine->engage();
        viewInterface = std::make_unique<KT_Headless_View_Interface>(engine.get());
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
        graph = make<Graph>({ 0, 0, 104, 104 });
        KT_View_MultiDataGraph::setGraphMode(KT_View_MultiDataGraph::kFast);
    }
    KT_parameter* plot(const char* name) { return viewInterface->findParameter("Plot", name); }
    // Kept out of SetUp because the mode menu offers fewer entries while this port is unbound.
    void bindData() { graph->connectParameterPort(KT_View_MultiDataGraph::kRenderData, plot("Data")); }
    void publish(const Block& b)
    {
        // The parameter is larger than the test block: the block goes first and the rest of the
        // buffer stays zero. kPlotDataBytes must not be smaller than the block, or the copy would
        // overrun.
        std::vector<uint8_t> bytes(KT_HeadlessTestProduct::kPlotDataBytes);
        std::memcpy(bytes.data(), static_cast<const void*>(&b), sizeof b);
        viewInterface->view_setParameter(plot("Data")->ParamID, bytes.data());
    }
    std::vector<vec2> mapped(const Block& b, int curve, const KT_View_MultiDataGraph::Range& range)
    {
        // Parsed curves point into these bytes instead of owning their points, so the vector has
        // to live until mapPoints has run.
        const std::vector<uint8_t> bytes = bytesOf(b);
        const auto block = KT_View_MultiDataGraph::parseBlock(bytes.data(), int64_t(bytes.size()));
        std::vector<vec2> out;
        // A curve the parser dropped gives an empty result here rather than an index past the end.
        if (size_t(curve) < block.curves.size())
            graph->mapPoints(block.curves[size_t(curve)], range, out);
        return out;
    }
    // The trail's alpha at a point of the graph.
    int alphaAt(float x, float y)
    {
        KT_Context* trail = graph->getTrail();
        // Rows are stepped by the bitmap's row length, which need not equal the graph's width.
        // Coordinates are cut to whole pixels and not checked, so callers must stay inside the
        // graph.
        const uint32_t pixel = trail->getBitmap()[size_t(y) * size_t(trail->getRowLength()) + size_t(x)];
        return int(pixel >> 24);
    }
    std::vector<std::string> menuTexts()
    {
        std::vector<std::string> texts;
        viewMan->setMenuChooser([&](std::span<const KT_MenuItem> items) {
            for (const KT_MenuItem& item : items)
                texts.push_back(item.text ? item.text : "");
            // -1 picks nothing: the menu is opened only to be read, and the mode stays as it was.
            return -1;
        });
        graph->mouseDown({ 10, 10 }, 2);
        // The chooser holds a reference to the local list, so it must be gone before this function
        // returns.
        viewMan->setMenuChooser(nullptr);
        return texts;
    }
    Graph* graph = nullptr;
};

} // namespace

TEST_F(GraphTest, BlockFieldsAreReadAtTheirOffsets)
{
    Block b = makeBlock();
    b.hasVersion = 1;
    b.identifier = 7;
    b.hasRange = 1;
    // The order is yMin, yMax, xMin, xMax, then the log flags for x and y. The two flags differ,
    // so swapping them would fail the checks below.
    b.range = { -1, 1, 0, 10, 1, 0 };
    b.graphs[1].kind = Plot::kLinePerPoint;
    b.graphs[1].colour = 9;
    b.graphs[1].shown = 0;
    const std::vector<uint8_t> bytes = bytesOf(b);
    const auto block = KT_View_MultiDataGraph::parseBlock(bytes.data(), int64_t(bytes.size()));
    ASSERT_TRUE(block.valid);
    ASSERT_EQ(block.curves.size(), 2u);
    EXPECT_TRUE(block.hasVersion);
    // The block's identifier field is what the parser hands out as the version.
    EXPECT_EQ(block.version, 7u);
    EXPECT_TRUE(block.hasRange);
    EXPECT_EQ(block.range.yMin, -1);
    EXPECT_EQ(block.range.xMax, 10);
    EXPECT_TRUE(block.range.xLog);
    EXPECT_FALSE(block.range.yLog);
    // The test sets no count itself; 4 is the second template argument of the block type.
    EXPECT_EQ(block.curves[1].count, 4u);
    EXPECT_EQ(block.curves[1].style, 3u);
    EXPECT_EQ(block.curves[1].colour, 9u);
    EXPECT_FALSE(block.curves[1].shown);
    EXPECT_TRUE(block.curves[0].shown);
}

TEST_F(GraphTest, PointsMapOntoTheAxes)
{
    const Block b = makeBlock();
    struct Case {
        KT_View_MultiDataGraph::Range range;
        int curve, point;
        vec2 expected;
    } cases[] = {
        { { 0, 1, 0, 10, false, false }, 1, 2, { 52, 52 } },         // (5, 0.5) in the middle
        { { 0, 1, 0, 10, false, false }, 0, 0, { 2, 102 } },         // the lower left corner
        { { 0, 1, 0, 1000, true, false }, 0, 0, { 2, 102 } },        // log x from 0 starts at 1e-13
        { { 0, 1, 0, 1000, true, false }, 0, 2, { 89.5f, 102 } },    // x 5: (log10 5 + 13) / 16
        { { 0, 1, 0, 10, false, true }, 1, 0, { 2, -5147.5f } },     // log y 0 ... 1: y 0.5 far above
    };
    // The last two rows of the table get their exact values here. With x 5, log10 is 0.699, so
    // 13.699 of the 16 decades gives 85.62 pixels, plus 2 is 87.62. With y 0.5, 12.699 of 13
    // decades gives 97.68 pixels up from 102, which is 4.32.
    cases[3].expected.x = float((std::log10(5.0) + 13) / 16 * 100 + 2);
    cases[4].expected.y = float(102 - (std::log10(0.5 + 1e-13) + 13) / 13 * 100);
    for (const Case& c : cases) {
        const std::vector<vec2> points = mapped(b, c.curve, c.range);
        ASSERT_EQ(points.size(), 4u);
        EXPECT_NEAR(points[size_t(c.point)].x, c.expected.x, 1e-3);
        EXPECT_NEAR(points[size_t(c.point)].y, c.expected.y, 1e-3);
    }
    // A linear axis with equal ends plots nothing.
    EXPECT_TRUE(mapped(b, 0, { 0, 1, 3, 3, false, false }).empty());
    // Ranges list y first: the check above collapses x to 3 ... 3, this one y to 2 ... 2. Either
    // is enough to leave no points, as a linear axis divides by its span.
    EXPECT_TRUE(mapped(b, 0, { 2, 2, 0, 1, false, false }).empty());
}

TEST_F(GraphTest, TheRangeComesFromTheConfigPortTheBlockOrTheDefault)
{
    Block b = makeBlock();
    const std::vector<uint8_t> bytes = bytesOf(b);
    auto block = KT_View_MultiDataGraph::parseBlock(bytes.data(), int64_t(bytes.size()));
    EXPECT_EQ(graph->currentRange(block).xMax, 1); // the default
    // The parsed copy is changed directly, so the same block is seen first without and then with a
    // range of its own.
    block.hasRange = true;
    block.range.xMax = 10;
    EXPECT_EQ(graph->currentRange(block).xMax, 10);
    graph->connectParameterPort(KT_View_MultiDataGraph::kRenderConfig, plot("Config"));
    const float config[6] = { 0, 2, 0, 20, 0, 0 };
    viewInterface->view_setParameter(plot("Config")->ParamID, config);
    // The block still asks for xMax 10; the bound config port wins over it with 20.
    EXPECT_EQ(graph->currentRange(block).xMax, 20);
    EXPECT_EQ(graph->currentRange(block).yMax, 2);
}

TEST_F(GraphTest, ModeMenuOffersThreeModesWithoutDataAndFiveWithIt)
{
    EXPECT_EQ(menuTexts(), (std::vector<std::string> { "eco", "fast", "glow" }));
    bindData();
    EXPECT_EQ(menuTexts(), (std::vector<std::string> { "eco", "fast", "glow", "fire", "wind" }));
    // Looks the entry up by its text, so the test does not depend on its position in the menu.
    viewMan->setMenuChooser([](std::span<const KT_MenuItem> items) {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].text && std::string(items[i].text) == "wind")
                return int(i);
        return -1;
    });
    graph->mouseDown({ 10, 10 }, 2);
    // The choice lands in two places: the static mode, shared by the graphs of the process, and
    // the preference, stored as the entry's text.
    EXPECT_EQ(KT_View_MultiDataGraph::getGraphMode(), KT_View_MultiDataGraph::kWind);
    EXPECT_STREQ(viewMan->getPreference("MultiDataGraph", "Graph Mode", 1), "wind");
    // A plain click only redraws.
    EXPECT_FALSE(graph->mouseDown({ 10, 10 }, 0));
    std::vector<KT_PreferenceDeclaration> declarations;
    graph->getPreferences(declarations);
    ASSERT_EQ(declarations.size(), 1u);
    EXPECT_STREQ(declarations[0].defaultValue, "glow");
}

TEST_F(GraphTest, TrailsFadeOnlyWithABlurColour)
{
    auto* line = new KT_Colour(viewMan.get(), "line", 0xFFFFFFFF);
    viewMan->addColour(line);
    graph->setColour(line, 0);
    bindData();
    Block b = makeBlock();
    // Curve 1 lies at y 0.5, the very row frame 2 is checked on; shown, it would colour that row
    // even if curve 0 failed to move.
    b.graphs[1].shown = 0;
    b.hasRange = 1;
    b.range = { 0, 1, 0, 10, 0, 0 };
    // Frame 1: a line at y 0 (pixel row 102); frame 2: at y 0.5 (row 52).
    auto twoFrames = [&](int mode) {
        // Draws the line low, then high, and returns what is left at the old place: 0 if the trail
        // was wiped between frames, more if it only faded. Pixel column 50 stands for x 4.8,
        // between the points at 2.5 and 5, so the line crosses it.
        KT_View_MultiDataGraph::setGraphMode(mode);
        for (auto& p : b.graphs[0].points)
            p.y = 0;
        publish(b);
        graph->render();
        EXPECT_GT(alphaAt(50, 102), 0);
        for (auto& p : b.graphs[0].points)
            p.y = 0.5f;
        publish(b);
        graph->render();
        EXPECT_GT(alphaAt(50, 52), 0);
        return alphaAt(50, 102);
    };
    EXPECT_EQ(twoFrames(KT_View_MultiDataGraph::kFast), 0);
    EXPECT_EQ(twoFrames(KT_View_MultiDataGraph::kGlow), 0); // no "Blur" colour: as "fast"
    auto* blur = new KT_Colour(viewMan.get(), "blur", 0x40404080);
    viewMan->addColour(blur);
    graph->setColour(blur, KT_View_MultiDataGraph::kBlur);
    // The same mode gave 0 a moment ago, so the difference comes from the blur colour alone. Once
    // set it stays, hence the runs without it come first.
    EXPECT_GT(twoFrames(KT_View_MultiDataGraph::kGlow), 0);
    // Nothing shown: the trail is cleared.
    b.graphs[0].shown = 0;
    publish(b);
    graph->render();
    // Frame 2 had just left colour at this spot, so 0 proves clearing and not a bitmap that was
    // blank anyway.
    EXPECT_EQ(alphaAt(50, 52), 0);
}

TEST_F(GraphTest, TimerRhythms)
{
    bindData();
    publish(makeBlock());
    struct Case {
        int mode, frames;
    } cases[] = { { KT_View_MultiDataGraph::kEco, 4 }, { KT_View_MultiDataGraph::kFast, 6 } };
    for (const Case& c : cases) {
        KT_View_MultiDataGraph::setGraphMode(c.mode);
        const int before = graph->getRenderedFrames();
        // Twelve ticks divide evenly by both rhythms: 12 / 3 = 4 and 12 / 2 = 6. The counts hold
        // wherever the tick counter stood at the start.
        for (int tick = 0; tick < 12; ++tick)
            graph->timer();
        EXPECT_EQ(graph->getRenderedFrames() - before, c.frames) << c.mode; // every third tick in "eco", every second else
    }
    // With "DoUpdate" bound and 0, no frames.
    graph->connectParameterPort(KT_View_MultiDataGraph::kDoUpdate, plot("Update"));
    // The mode is still "fast", where six ticks would otherwise bring three frames.
    const int before = graph->getRenderedFrames();
    for (int tick = 0; tick < 6; ++tick)
        graph->timer();
    EXPECT_EQ(graph->getRenderedFrames(), before);
}

TEST_F(GraphTest, BlurPortTakesOnlyItsParameter)
{
    LogCapture log;
    graph->connectParameterPort(KT_View_MultiDataGraph::kBlurPort, param("Float"));
    EXPECT_NE(log.take().find("Param 3 / Float is wrong type"), std::string::npos);
    // The refused parameter leaves the port unbound, and the right one can still be connected
    // afterwards.
    EXPECT_EQ(graph->getParamInfo(KT_View_MultiDataGraph::kBlurPort), nullptr);
    graph->connectParameterPort(KT_View_MultiDataGraph::kBlurPort, plot("Blur"));
    EXPECT_EQ(graph->getParamInfo(KT_View_MultiDataGraph::kBlurPort), plot("Blur"));
}

TEST_F(GraphTest, DamagedBlocksAreRefusedUnread)
{
    // A curve table past the end is not read at all; a header that does not fit gives nothing.
    Block b = makeBlock();
    b.firstGraphOffset = 4000;
    std::vector<uint8_t> bytes = bytesOf(b);
    auto block = KT_View_MultiDataGraph::parseBlock(bytes.data(), int64_t(bytes.size()));
    EXPECT_TRUE(block.curves.empty());
    // Forty bytes cut the header itself short, so the whole block is invalid; above, only the
    // curve table was out of reach.
    block = KT_View_MultiDataGraph::parseBlock(bytes.data(), 40);
    EXPECT_FALSE(block.valid);
    // A point array past the end skips that curve only.
    b = makeBlock();
    // A thousand points of 8 bytes need 8000 bytes, far more than the block holds. Curve 0 is
    // intact and is still delivered.
    b.graphs[1].count = 1000;
    bytes = bytesOf(b);
    block = KT_View_MultiDataGraph::parseBlock(bytes.data(), int64_t(bytes.size()));
    EXPECT_EQ(block.curves.size(), 1u);

    // Random flips and truncations of an exact-size copy: every point array lies inside.
    std::mt19937 random(5);
    // The generator has a fixed seed, so a failing round comes back the same on the next run.
    const std::vector<uint8_t> good = bytesOf(makeBlock());
    for (int round = 0; round < 500; ++round) {
        std::vector<uint8_t> damaged = good;
        for (int flips = 0; flips < 4; ++flips)
            damaged[random() % damaged.size()] ^= uint8_t(1 << (random() % 8));
        if (round % 3 == 0)
            damaged.resize(random() % damaged.size());
        // A shrunk vector keeps its old memory, where reading too far would go unnoticed; a new
        // allocation ends where the data ends. A cut to length 0 still allocates one byte, but the
        // parser is told 0.
        auto heap = std::make_unique<uint8_t[]>(std::max<size_t>(1, damaged.size()));
        std::memcpy(heap.get(), damaged.data(), damaged.size());
        const auto parsed = KT_View_MultiDataGraph::parseBlock(heap.get(), int64_t(damaged.size()));
        for (const auto& c : parsed.curves) {
            ASSERT_GE(c.points, heap.get());
            // A point is two floats, 8 bytes. The count is widened before multiplying so that a
            // damaged, huge count cannot wrap around and pass.
            ASSERT_LE(c.points + size_t(c.count) * 8, heap.get() + damaged.size());
            std::vector<vec2> out;
            // Mapping reads the points the parser let through. The two lowest bits of the round
            // switch log x and log y, so four rounds in a row cover the four axis combinations.
            graph->mapPoints(c, { 0, 1, 0, 1, bool(round & 1), bool(round & 2) }, out);
        }
    }
}

TEST_F(GraphTest, TenGlowFramesMatchTheGolden)
{
    // Starts over with a new engine and view manager. The extra pair keeps SetUp and TearDown
    // balanced with the calls the test framework makes around the body.
    TearDown();
    SetUp();
    // Hides the fixture's own graph, leaving the sample's controls as the picture to compare.
    graph->setVisible(false, -1, false);
    KtMultiDataGraphSample::build(*viewMan);
    EXPECT_TRUE(treeMatchesGolden(*viewMan, KtMultiDataGraphSample::kWidth, KtMultiDataGraphSample::kHeight,
        "multidatagraph.png"));
    // The mode is shared by the process, so it goes back to the fixture's value. The comparison
    // above is an EXPECT, so this line runs even when it fails.
    KT_View_MultiDataGraph::setGraphMode(KT_View_MultiDataGraph::kFast);
}
