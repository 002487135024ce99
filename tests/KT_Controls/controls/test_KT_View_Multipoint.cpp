// The multipoint wave editor over the "Wave" test module: the blocks and ports, point dragging, the
// tools and menus, the wave operations and previews, and damaged blocks from the engine.

#include "KT_View_MultiOrder.h"
#include "KT_View_Multipoint.h"

#include "KT_CG_Context.h"
#include "KT_Headless_ViewMan.h"
#include "KT_Headless_View_Interface.h"
#include "KtWaveEngine.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

// Bounds 210 x 110: the plot is 200 x 100 from (5, 5), so x lies at 5 + 200 x and y at 55 + 50 y.
class MultipointTest : public ::testing::Test {
protected:
    // Builds in dependency order: the interface takes the engine's raw pointer, the view manager
    // takes the interface's, and the editor needs the view manager. The ports are connected last,
    // once the engine's block already equals the editor's.
    void SetUp() override
    {
        KT_View_Multipoint::registerType();
        // The copied waveset is shared by all editors, so one left by an earlier test would make
        // "paste waveset" appear in the menu test.
        KT_View_Multipoint::clearWavesetCopy();
        engine = std::make_unique<KtWaveEngine::Engine>();
        engine->engage();
        viewInterface = std::make_unique<KT_Headless_View_Interface>(engine.get());
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
        mp = add<KT_View_Multipoint>({ 0, 0, 210, 110 });
        // The engine's block starts as a fresh editor's.
        std::memcpy(engine->wave->curves, &mp->curves(), sizeof(MultipointCurves));
        // The array index is the port number: 0 takes the curve block, 1 the value tables, 2 the
        // wave selector and 3 the mode. Some tests pass 0 and 1 as bare port numbers, so this
        // order must hold.
        const char* names[] = { "Curve", "Tables", "Select", "Mode" };
        for (int port = 0; port < 4; ++port)
            mp->connectParameterPort(port, param(names[port]));
    }
    void TearDown() override
    {
        // Runs against the order of SetUp: the view manager and the interface go while the engine
        // they point to still exists.
        viewMan.reset();
        viewInterface.reset();
        engine->disengage();
    }
    // Returns a plain pointer that no test deletes. Tests that add a second control place it at y
    // 120, below the first editor's 110 points, so presses cannot hit both.
    template <class C>
    C* add(const KT_Rect& bounds)
    {
        auto* c = new C(viewMan.get(), &bounds);
        viewMan->addControl(c, nullptr);
        c->setVisible(true, -1, false);
        c->setEditState(0);
        return c;
    }
    KT_parameter* param(const char* name) { return viewInterface->findParameter("Wave", name); }
    // Turns curve coordinates into view points. Positive y is down: (0.5, -0.5) becomes (105, 30).
    static vec2 at(float x, float y) { return { 5 + 200 * x, 55 + 50 * y }; }
    // Gives the editor's own block, so a write through it bypasses port 0 and the engine hears of
    // it only when a later edit sends the block.
    MultipointCurves& c() { return mp->curves(); }
    float* values(int w) { return mp->waveValues().values[w]; }
    void setMode(float value) { mp->setParameterValue(KT_View_Multipoint::kModePort, &value); }
    // Presses at the point, collects the text of the menu items offered and picks the one named by
    // choose. Without a match the chooser returns -1, which picks nothing.
    std::vector<std::string> menu(vec2 point, int modifiers, const char* choose = nullptr)
    {
        std::vector<std::string> texts;
        // The chooser holds references to texts and choose, so it must be removed again before
        // this method returns.
        viewMan->setMenuChooser([&](std::span<const KT_MenuItem> items) {
            int chosen = -1;
            for (size_t i = 0; i < items.size(); ++i) {
                // An item without text is recorded as an empty string, because a std::string
                // cannot be built from a null pointer.
                texts.push_back(items[i].text ? items[i].text : "");
                if (choose && items[i].text && std::string(choose) == items[i].text)
                    chosen = int(i);
            }
            return chosen;
        });
        mp->mouseDown(point, modifiers);
        viewMan->setMenuChooser(nullptr);
        return texts;
    }
    static bool has(const std::vector<std::string>& list, const char* text)
    {
        return std::find(list.begin(), list.end(), text) != list.end();
    }
    void draw()
    {
        KT_CG_Context context(220, 120);
        mp->draw(&context);
    }

    // Members are destroyed in reverse order of declaration, so these three must stay in this
    // order to match TearDown.
    std::unique_ptr<KtWaveEngine::Engine> engine;
    std::unique_ptr<KT_Headless_View_Interface> viewInterface;
    std::unique_ptr<KT_Headless_ViewMan> viewMan;
    KT_View_Multipoint* mp = nullptr;
};

} // namespace

TEST_F(MultipointTest, BlockLayoutAndAFreshEditor)
{
    // Each array takes 16 waves x 32 points x 4 bytes = 2048 bytes. The fixture copies this struct
    // to the engine as raw bytes, so the offsets are part of the exchange format.
    EXPECT_EQ(offsetof(MultipointCurves, x), 0u);
    EXPECT_EQ(offsetof(MultipointCurves, y), 2048u);
    EXPECT_EQ(offsetof(MultipointCurves, inTension), 4096u);
    EXPECT_EQ(offsetof(MultipointCurves, outTension), 6144u);
    EXPECT_EQ(offsetof(MultipointCurves, pointCount), 8192u);
    EXPECT_EQ(mp->getPointCount(), 4);
    for (int w = 0; w < 16; ++w) {
        // Reads five x values although there are four points: the first unused slot must be 0.
        EXPECT_EQ(std::vector<float>(c().x[w], c().x[w] + 5), (std::vector<float> { 0, 0.1f, 0.5f, 0.9f, 0 }));
        EXPECT_EQ(std::vector<float>(c().y[w], c().y[w] + 4), (std::vector<float> { 0, 0.5f, 0, -0.5f }));
    }
    // The end dot: right edge at point 0's height.
    EXPECT_EQ(mp->pointPosition(4).x, 205);
    // Index 4 equals the point count, so it names the end dot and not a stored point.
    EXPECT_EQ(mp->pointPosition(4).y, 55);
    // This control is never passed to addControl, so the unique_ptr has to delete it.
    std::unique_ptr<KT_ViewControl> made(viewMan->createControl("MultiPoint", nullptr));
    ASSERT_NE(dynamic_cast<KT_View_Multipoint*>(made.get()), nullptr);
    EXPECT_EQ(made->getNumPorts(), 4);
    EXPECT_STREQ(made->getColourSlotName(7), "Curve Fill");
}

TEST_F(MultipointTest, ModeAndSelectPorts)
{
    // Only 1 gives mode 1; 2, 2.95 and 3 give mode 2; and 0, 4 and -1 fall back to mode 0.
    const struct {
        float value;
        int mode;
    } modes[] = { { 1, 1 }, { 2, 2 }, { 3, 2 }, { 0, 0 }, { 4, 0 }, { -1, 0 }, { 2.95f, 2 } };
    for (const auto& m : modes) {
        setMode(m.value);
        EXPECT_EQ(mp->getMode(), m.mode) << m.value;
    }
    // The selector value is rounded to the nearest wave and held within 0 to 15: 7.49 gives 7, 7.5
    // gives 8, 20 gives 15 and -3 gives 0.
    const struct {
        float value;
        int wave;
    } waves[] = { { 7.5f, 8 }, { 7.49f, 7 }, { 20, 15 }, { 0, 0 }, { -3, 0 } };
    for (const auto& w : waves) {
        mp->setParameterValue(KT_View_Multipoint::kSelectPort, &w.value);
        EXPECT_EQ(mp->getCurrentWave(), w.wave) << w.value;
    }
    // A pinned wave ignores the selector; following again takes it up.
    mp->runCommand(3);
    // Command 3 pinned wave 3, so this 5 must not change the wave shown.
    const float five = 5;
    mp->setParameterValue(KT_View_Multipoint::kSelectPort, &five);
    EXPECT_EQ(mp->getCurrentWave(), 3);
    // No new selector value is sent here; the 5 that arrived while the wave was pinned must still
    // be known.
    mp->runCommand(KT_View_Multipoint::kFollowSelect);
    EXPECT_EQ(mp->getCurrentWave(), 5);
}

TEST_F(MultipointTest, SettingTheCurrentWaveSendsItToTheSelector)
{
    mp->setCurrentWave(6);
    // Read from the interface and not from the editor, to show that the change travelled outwards.
    EXPECT_EQ(viewInterface->getParameterValue(param("Select")->ParamID, false), 6);
    EXPECT_EQ(mp->getCurrentWave(), 6);
}

TEST_F(MultipointTest, DraggingSelectedPointsStopsAtTheEdgeAndKeepsOrder)
{
    // All sixteen waves get 0.2, so wave 1 can later show that a drag in wave 0 left it alone.
    for (int w = 0; w < 16; ++w)
        c().x[w][1] = 0.2f;
    // Points 1 (x 0.2) and 3 (x 0.9) selected: the group moves right by 0.1 at most.
    mp->mouseDown(at(0.2f, 0.5f), KT_ViewControl::kModShift);
    mp->mouseDown(at(0.9f, -0.5f), KT_ViewControl::kModShift);
    ASSERT_EQ(mp->getSelectedCount(), 2);
    // A plain press on a point that is already selected must keep the whole selection, or only
    // this point would move.
    ASSERT_TRUE(mp->mouseDown(at(0.2f, 0.5f), 0));
    // 100 points to the right ask for 0.5, but point 3 at 0.9 has only 0.1 left. The whole group
    // is held to that, so point 1 goes from 0.2 to 0.3 and the spacing stays.
    mp->mouseDrag(at(0.2f, 0.5f) + vec2 { 100, 0 }, 0);
    mp->mouseUp(at(0.2f, 0.5f) + vec2 { 120, 0 }, 0);
    EXPECT_NEAR(c().x[0][1], 0.3f, 1e-5);
    EXPECT_NEAR(c().x[0][3], 1.0f, 1e-5);
    EXPECT_EQ(c().x[1][1], 0.2f) << "only the current wave moves";
    // Without this the next press would still drag both points. A press on empty space starts a
    // rubber band, so it needs its own release.
    mp->mouseDown({ 100, 100 }, 0); // empty space clears the selection
    mp->mouseUp({ 100, 100 }, 0);
    // The engine got the block.
    MultipointCurves sent;
    std::memcpy(&sent, engine->wave->curves, sizeof sent);
    EXPECT_NEAR(sent.x[0][3], 1.0f, 1e-5);

    // Dragging point 1 past point 2 reorders them and the selection follows.
    mp->mouseDown(at(0.3f, 0.5f), 0);
    // Point 1 at 0.3 passes point 2 at 0.5, and the points stay sorted by x: index 1 now holds 0.5
    // and index 2 the dragged 0.6.
    mp->mouseDrag(at(0.6f, 0.5f), 0);
    mp->mouseUp(at(0.6f, 0.5f), 0);
    EXPECT_NEAR(c().x[0][2], 0.6f, 1e-5);
    EXPECT_EQ(c().x[0][1], 0.5f);
    EXPECT_TRUE(mp->isSelected(2));
    EXPECT_FALSE(mp->isSelected(1));

    // Point 0 moves only vertically.
    mp->mouseDown(at(0, 0), 0);
    // The x of 0.3 is ignored and only the height of -0.4 is taken: point 0 marks the start of the
    // wave and stays at x 0.
    mp->mouseDrag(at(0.3f, -0.4f), 0);
    EXPECT_EQ(c().x[0][0], 0);
    EXPECT_NEAR(c().y[0][0], -0.4f, 1e-5);
}

TEST_F(MultipointTest, OptionDragLowersInTensionByAHundredthPerPixel)
{
    mp->mouseDown(at(0.5f, 0), KT_ViewControl::kModOption);
    // The drag passes no modifiers, so the Option key seen at the press decides what the whole
    // drag does. 30 points up give -0.3.
    mp->mouseDrag(at(0.5f, 0) - vec2 { 0, 30 }, 0);
    EXPECT_NEAR(c().inTension[0][2], -0.3f, 1e-5);
    EXPECT_EQ(c().outTension[0][2], 0);
    // 130 points up would give -1.3, which is held at -1.
    mp->mouseDrag(at(0.5f, 0) - vec2 { 0, 130 }, 0);
    EXPECT_EQ(c().inTension[0][2], -1) << "clamped";
}

TEST_F(MultipointTest, ARubberBandOverTheEndDotSelectsPointZero)
{
    // The press is 10 points from the end dot at (205, 55) on both axes, far enough to start a
    // rubber band instead of grabbing the dot.
    ASSERT_TRUE(mp->mouseDown({ 195, 45 }, 0));
    EXPECT_TRUE(mp->isRubberBanding());
    mp->mouseDrag({ 209, 65 }, 0);
    mp->mouseUp({ 209, 65 }, 0);
    EXPECT_TRUE(mp->isSelected(0));
    // The end dot stands for point 0 and adds no second entry to the count.
    EXPECT_EQ(mp->getSelectedCount(), 1);
}

TEST_F(MultipointTest, TheEndPointOfAFullWaveHasItsOwnSelectionFlag)
{
    // 32 points fill a wave's arrays, so the end dot's index of 32 lies one past their end. The x
    // values stop at 31 / 40 = 0.775, which keeps the last point clear of the dot.
    c().pointCount = 32;
    for (int p = 0; p < 32; ++p)
        c().x[0][p] = float(p) / 40;
    ASSERT_TRUE(mp->mouseDown({ 205, 55 }, 0));
    EXPECT_TRUE(mp->isSelected(32));
    mp->mouseDrag({ 200, 40 }, 0);
    mp->mouseUp({ 200, 40 }, 0);
    EXPECT_EQ(c().pointCount, 32);
}

TEST_F(MultipointTest, PointMenuOffersWhatFits)
{
    auto onPoint = menu(at(0.5f, 0), KT_ViewControl::kModControl);
    EXPECT_FALSE(has(onPoint, "remove point")) << "four points stay";
    EXPECT_TRUE(has(onPoint, "all smooth"));
    EXPECT_TRUE(has(onPoint, "clear"));
    EXPECT_FALSE(has(onPoint, "paste waveset"));
    // (150, 90) is x 0.725, y 0.7, away from the default points, so the press counts as one on
    // empty space.
    auto empty = menu({ 150, 90 }, KT_ViewControl::kModControl, "insert point");
    EXPECT_TRUE(has(empty, "insert point"));
    EXPECT_EQ(c().pointCount, 5);
    c().pointCount = 32;
    EXPECT_FALSE(has(menu({ 150, 100 }, KT_ViewControl::kModControl), "insert point"));
    // Back to the five points left by the insertion. The new one sits at index 3, so the point at
    // x 0.9 is now index 4.
    c().pointCount = 5;
    // Three selected points make "line up selected".
    for (float x : { 0.0f, 0.1f, 0.5f })
        mp->mouseDown(at(x, c().y[0][x == 0 ? 0 : x < 0.2f ? 1 : 2]), KT_ViewControl::kModShift);
    // The press is on a point that was not shift-clicked, yet the entries for the selection are
    // offered. "remove point" appears because five points are one more than the minimum.
    auto lined = menu(at(0.9f, -0.5f), KT_ViewControl::kModControl);
    EXPECT_TRUE(has(lined, "line up selected"));
    EXPECT_TRUE(has(lined, "smooth selected"));
    EXPECT_TRUE(has(lined, "remove point"));
}

TEST_F(MultipointTest, InsertingAndRemovingPoints)
{
    // Below point 0's x the new point stays at index 1 with the pressed y in every wave.
    for (int w = 0; w < 16; ++w)
        c().x[w][0] = 0.05f;
    mp->insertPoint(0.01f, 0.7f);
    ASSERT_EQ(c().pointCount, 5);
    for (int w = 0; w < 16; ++w) {
        EXPECT_EQ(c().x[w][1], 0.01f);
        EXPECT_EQ(c().y[w][1], 0.7f);
    }
    EXPECT_TRUE(mp->isSelected(1));
    // Between points the other waves take their own curve's value there (a straight line at tension 0).
    mp->insertPoint(0.3f, -0.9f);
    // The order is now 0.05, 0.01, 0.1, 0.3, 0.5, 0.9, so the new point is at index 3.
    EXPECT_EQ(c().x[0][3], 0.3f);
    EXPECT_EQ(c().y[0][3], -0.9f);
    // Wave 1 runs from 0.5 at x 0.1 to 0 at x 0.5, which is 0.25 at x 0.3. The pressed y of -0.9
    // goes to the current wave only.
    EXPECT_NEAR(c().y[1][3], 0.5f - 0.5f * (0.2f / 0.4f), 1e-5);
    mp->removePoint(3);
    EXPECT_EQ(c().pointCount, 5);
    EXPECT_EQ(c().x[4][3], 0.5f);
    // The first removal brings five points down to four; the other two must do nothing.
    for (int i = 0; i < 3; ++i)
        mp->removePoint(1);
    EXPECT_EQ(c().pointCount, 4) << "never below four";
    // Command + right button on a point removes it at once; on empty space inserts.
    mp->insertPoint(0.7f, 0);
    // Returns false, where presses that begin a drag return true: the edit is complete with the
    // press.
    EXPECT_FALSE(mp->mouseDown(at(0.7f, 0), KT_ViewControl::kModControl | KT_ViewControl::kModCommand));
    EXPECT_EQ(c().pointCount, 4);
    EXPECT_FALSE(mp->mouseDown({ 150, 100 }, KT_ViewControl::kModControl | KT_ViewControl::kModCommand));
    EXPECT_EQ(c().pointCount, 5);
}

TEST_F(MultipointTest, PointTools)
{
    const struct {
        int command;
        float tension;
    } tensions[] = { { KT_View_Multipoint::kSmooth, 1.0f / 3 }, { KT_View_Multipoint::kPeaks, -1 },
        { KT_View_Multipoint::kLinear, 0 } };
    for (const auto& t : tensions) {
        mp->runCommand(t.command);
        // Index 31 is checked although only four points are in use: the tools fill all 32 slots of
        // the wave.
        EXPECT_EQ(c().inTension[0][31], t.tension);
        EXPECT_EQ(c().outTension[0][0], t.tension);
        EXPECT_EQ(c().outTension[1][0], 0) << "only the current wave";
    }
    // Four points land at p / 4. The last is at 0.75 and not 1, because the end dot holds the
    // right edge.
    mp->runCommand(KT_View_Multipoint::kDistribute);
    EXPECT_EQ(std::vector<float>(c().x[0], c().x[0] + 4), (std::vector<float> { 0, 0.25f, 0.5f, 0.75f }));
    // Points 0, 2 and 3 selected: a flat line at point 0's height.
    c().y[0][0] = 0.2f;
    for (int p : { 0, 2, 3 })
        mp->mouseDown(at(c().x[0][p], c().y[0][p]), KT_ViewControl::kModShift);
    ASSERT_EQ(mp->getSelectedCount(), 3);
    mp->runCommand(KT_View_Multipoint::kLineUp);
    EXPECT_EQ(c().y[0][2], 0.2f);
    EXPECT_EQ(c().y[0][3], 0.2f);
    // Point 1 lies between the selected points but is not selected, so it keeps its height.
    EXPECT_EQ(c().y[0][1], 0.5f);
}

TEST_F(MultipointTest, ValueTools)
{
    setMode(2);
    // A single spike at index 0 makes the wrap visible: blurring must reach both index 1 and index
    // 127.
    values(0)[0] = 1;
    mp->runCommand(KT_View_Multipoint::kBlur);
    EXPECT_NEAR(values(0)[0], 1, 1e-5) << "the peak level stays";
    EXPECT_GT(values(0)[127], 0) << "circular";
    EXPECT_GT(values(0)[1], 0);
    // A ramp from 0.2 to 0.5. The expected results fit 4v - 1, so 0.5 becomes 1 and 0.2 becomes
    // -0.2: the range is taken from 0 to 0.5, not from the smallest sample.
    for (int k = 0; k < 128; ++k)
        values(1)[k] = 0.2f + 0.3f * float(k) / 127;
    mp->setCurrentWave(1);
    mp->runCommand(KT_View_Multipoint::kMaximize);
    EXPECT_NEAR(values(1)[0], -0.2f, 1e-5);
    EXPECT_NEAR(values(1)[127], 1, 1e-5);
    // All zero: nothing changes, the block still goes out.
    mp->setCurrentWave(2);
    // With a peak of 0, scaling would divide by zero. A NaN would fail the comparison with 0
    // below, so this also shows that none was written.
    for (int command : { KT_View_Multipoint::kMaximize, KT_View_Multipoint::kSharpen })
        mp->runCommand(command);
    EXPECT_TRUE(std::all_of(values(2), values(2) + 128, [](float v) { return v == 0; }));
}

TEST_F(MultipointTest, ADrawnStrokeFillsTheGapsAndPressAndDragMapAlike)
{
    setMode(2);
    // x of index k: 5 + k * 200 / 128.
    auto x = [](int k) { return 5 + (float(k) + 0.5f) * 200 / 128; };
    ASSERT_TRUE(mp->mouseDown({ x(10), 30 }, 0));
    mp->mouseDrag({ x(20), 80 }, 0);
    mp->mouseUp({ x(20), 80 }, 0);
    // Drawn values count upwards, unlike the y of points: a press at height 30, above the middle
    // at 55, stores (55 - 30) / 50 = 0.5.
    EXPECT_NEAR(values(0)[10], 0.5f, 1e-5);
    EXPECT_NEAR(values(0)[20], -0.5f, 1e-5);
    // One drag event jumps from index 10 to 20, and the values between follow a straight line in
    // steps of 0.1, reaching 0 at index 15.
    for (int k = 11; k < 20; ++k)
        EXPECT_NEAR(values(0)[k], 0.5f - float(k - 10) / 10, 1e-5) << k;
    // The press at the middle lands on index 64, as a drag there does.
    mp->mouseDown({ 105.1f, 5 }, 0);
    // 100.1 / 200 x 128 = 64.06, cut to 64. The neighbour at 63 must stay untouched.
    EXPECT_EQ(values(0)[64], 1);
    EXPECT_EQ(values(0)[63], 0);
    // Command erases.
    mp->mouseDown({ x(10), 30 }, KT_ViewControl::kModCommand);
    EXPECT_EQ(values(0)[10], 0);
    // Outside the plot the press is taken and changes nothing.
    EXPECT_TRUE(mp->mouseDown({ 2, 30 }, 0));
}

TEST_F(MultipointTest, WaveOperations)
{
    for (int w = 0; w < 16; ++w)
        c().y[w][1] = float(w) / 10;
    // The ends may be given in either order. Waves 1 and 2 already lie on the line here, so the
    // call below, made after both were changed, shows that they are really rewritten.
    mp->interpolateWaves(3, 0);
    EXPECT_NEAR(c().y[1][1], 0.1f, 1e-6);
    EXPECT_NEAR(c().y[2][1], 0.2f, 1e-6);
    c().y[1][1] = 0.9f;
    c().y[2][1] = 0.8f;
    mp->interpolateWaves(0, 3);
    EXPECT_NEAR(c().y[1][1], 0.1f, 1e-6);
    // Wave 1 moves to slot 4 and waves 2 to 4 each step down one, so slot 1 gets 0.2 and slot 3
    // gets 0.4.
    mp->moveWave(1, 4);
    EXPECT_NEAR(c().y[4][1], 0.1f, 1e-6);
    EXPECT_NEAR(c().y[1][1], 0.2f, 1e-6);
    EXPECT_NEAR(c().y[3][1], 0.4f, 1e-6);
    // Copying from a higher to a lower wave works in mode 0. The 1.5 arrives unclamped.
    mp->copyWave(15, 0);
    EXPECT_NEAR(c().y[0][1], 1.5f, 1e-6);
    // In mode 2 copying goes only from a lower to a higher wave.
    setMode(2);
    values(5)[0] = 0.5f;
    mp->copyWave(5, 2);
    EXPECT_EQ(values(2)[0], 0);
    mp->copyWave(5, 9);
    EXPECT_EQ(values(9)[0], 0.5f);
}

TEST_F(MultipointTest, PreviewsReduceSpansOfTwelveOrThirteen)
{
    setMode(2);
    for (int k = 0; k < 128; ++k)
        values(4)[k] = float(k) / 127;
    // 256 samples in 20 spans make 12.8 each: the first covers samples 0 to 11, the second 12 to
    // 24 and the last ends at 255.
    const float* p = mp->getWavePreview(4, 20);
    // The largest sample of each span is its last: sample k reads value trunc(k * 127 / 256).
    auto sample = [](int k) { return float(int(float(k) / 256 * 127)) / 127; };
    EXPECT_NEAR(p[0], sample(11), 1e-6);
    EXPECT_NEAR(p[1], sample(24), 1e-6);
    // Sample 255 reads value trunc(126.5) = 126, so the ramp's top value at index 127 never shows
    // up.
    EXPECT_NEAR(p[19], sample(255), 1e-6);
    // The curve's rendering is negated, so up is positive: the default wave's point 1 (y 0.5, below the
    // middle) starts segment 1 at sample trunc(0.1 x 256).
    setMode(0);
    const float* r = mp->getWavePreview(0, 256);
    EXPECT_NEAR(r[0], 0, 1e-6);
    EXPECT_NEAR(r[25], -0.5f, 1e-2);
}

TEST_F(MultipointTest, WavesetCopyIsSharedByEditors)
{
    auto* second = add<KT_View_Multipoint>({ 0, 120, 210, 110 });
    c().y[7][2] = 0.33f;
    menu({ 150, 100 }, KT_ViewControl::kModControl, "copy waveset");
    std::vector<std::string> texts;
    // Built here because menu() presses in the first editor, and the paste has to happen in the
    // second.
    viewMan->setMenuChooser([&](std::span<const KT_MenuItem> items) {
        int chosen = -1;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].text && std::string(items[i].text) == "paste waveset")
                chosen = int(i);
        return chosen;
    });
    // The point is in the view manager's coordinates: y 220 is 100 below the second editor's top.
    second->mouseDown({ 150, 220 }, KT_ViewControl::kModControl);
    viewMan->setMenuChooser(nullptr);
    EXPECT_EQ(second->curves().y[7][2], 0.33f);
}

TEST_F(MultipointTest, TheOrderStripIsToldOfChanges)
{
    auto* strip = add<KT_View_MultiOrder>({ 0, 120, 200, 16 });
    strip->setClient(mp);
    for (int i = 0; i < 200; ++i)
        strip->timer();
    const float nine = 9;
    mp->setParameterValue(KT_View_Multipoint::kSelectPort, &nine);
    EXPECT_EQ(strip->getSelectedPoint(), 9);
    MultipointCurves block = c();
    // The block equals what the editor already holds, yet every wave must be flagged: the report
    // does not depend on a difference in content.
    mp->setParameterValue(0, &block);
    for (int w = 0; w < 16; ++w)
        EXPECT_TRUE(strip->isFlagged(w));
}

TEST_F(MultipointTest, DamagedBlocksAreRefusedAndNeverReadPast)
{
    LogCapture log;
    const MultipointCurves before = c();
    // Point counts outside 0 ... 32 refuse the block; the editor's copy stays.
    for (int32_t count : { -1, 33, std::numeric_limits<int32_t>::min() }) {
        // The changed y shows that a bad count refuses the whole block, and that the count is not
        // just clamped while the rest is taken.
        MultipointCurves bad = before;
        bad.pointCount = count;
        bad.y[0][1] = 0.9f;
        mp->setParameterValue(0, &bad);
        EXPECT_EQ(c().pointCount, 4) << count;
        EXPECT_EQ(c().y[0][1], 0.5f) << count;
    }
    // A block declared shorter than a whole one is refused; a longer one gives exactly its own bytes.
    KT_parameter* curve = param("Curve");
    // The parameter's max is the declared size of its block in bytes, which the editor checks
    // before it reads.
    curve->max = 100;
    MultipointCurves other = before;
    other.y[0][1] = -0.25f;
    mp->setParameterValue(0, &other);
    EXPECT_EQ(c().y[0][1], 0.5f);
    curve->max = 20000;
    // The buffer really has the 20000 bytes declared. Only the leading part is a valid block; the
    // 0xFF filling must not reach the editor.
    std::vector<unsigned char> big(20000, 0xFF);
    std::memcpy(big.data(), &other, sizeof other);
    mp->setParameterValue(0, big.data());
    EXPECT_EQ(c().y[0][1], -0.25f);
    // Comparisons of size with NaN are false, so a plain "too small" check would let it pass. The
    // block sent holds 0.5, and the -0.25 still there proves the refusal.
    curve->max = std::numeric_limits<float>::quiet_NaN();
    mp->setParameterValue(0, &before);
    EXPECT_EQ(c().y[0][1], -0.25f) << "a NaN size is refused";
    // The true size again, 4 x 2048 + 4 bytes, or every block sent below would be refused.
    curve->max = 8196;

    KT_parameter* tables = param("Tables");
    // One byte short of 16 waves x 128 values x 4 bytes = 8192.
    tables->max = 8191;
    MultipointWaveValues shortValues {};
    shortValues.values[0][0] = 1;
    mp->setParameterValue(1, &shortValues);
    EXPECT_EQ(values(0)[0], 0);
    tables->max = 8192;

    // NaN wave positions and coordinates draw and preview without harm.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Converting NaN to an integer is undefined in C++, so it has to be caught before that; wave 0
    // is the expected result.
    mp->setParameterValue(KT_View_Multipoint::kSelectPort, &nan);
    mp->setParameterValue(KT_View_Multipoint::kModePort, &nan);
    EXPECT_EQ(mp->getCurrentWave(), 0);
    MultipointCurves nanBlock = before;
    nanBlock.x[0][2] = nan;
    nanBlock.y[0][1] = nan;
    nanBlock.inTension[0][3] = nan;
    mp->setParameterValue(0, &nanBlock);
    draw();
    mp->getWavePreview(0, 20);
    mp->mouseDown(at(0.5f, 0), 0);
    mp->mouseDrag(at(0.6f, 0), 0);
    mp->mouseUp(at(0.6f, 0), 0);

    // Bit flips anywhere in a block: whatever is taken draws, renders and edits without a stray read.
    std::mt19937 random(75);
    // The fixed seed repeats the same flips on each run, so a failing round can be reproduced.
    // Every round starts from the good block, so damage does not add up.
    for (int round = 0; round < 200; ++round) {
        MultipointCurves flipped = before;
        auto* bytes = reinterpret_cast<unsigned char*>(&flipped);
        for (int k = 0; k < 8; ++k) {
            const size_t bit = random() % (sizeof flipped * 8);
            // Splits the bit number into byte and position: bit 65 is byte 8, mask 2.
            bytes[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
        }
        mp->setParameterValue(0, &flipped);
        // Holds for refused blocks too, since the last accepted one stays. An assertion that ends
        // the test here keeps the drawing below from using a bad count.
        ASSERT_GE(c().pointCount, 0);
        ASSERT_LE(c().pointCount, 32);
        if (round % 20 == 0)
            draw();
        // The remainder takes the preview through all sixteen waves in turn.
        mp->getWavePreview(round % 16, 20);
    }
}
