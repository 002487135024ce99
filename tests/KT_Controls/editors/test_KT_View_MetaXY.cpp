/*
 * Tests an XY pad control by sending it presses, drags, wheel turns, double clicks and menu
 * choices, then checking the engine's parameter values, the recorded draw calls or the written
 * setup text. Ports 0 to 3 carry the X targets and port 4 a Y target; the fixture binds ports 0
 * and 4, and single tests bind more. The expected numbers follow from the pad's size, the ranges
 * of the bound parameters and the step derived from each range. Values carry over from one gesture
 * to the next within a test, so the order of the gestures matters.
 */
#include "KT_View_MetaXY.h"

#include "EditorGolden.h"
#include "KT_RecordingContext.h"
#include "KtMetaXYSample.h"
#include "KT_ValueToString.h"

#include "ViewFixture.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Takes its bounds by reference and hands the base the pointer it wants, so that both make and the
// direct construction in the reload test can build one.
class Pad : public KT_View_MetaXY {
public:
    Pad(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : KT_View_MetaXY(viewMan, &bounds)
    {
    }
};

// A 28 x 28 pad: X on "Float" (-10 ... 10, step 0.4), Y on "Level" (0 ... 1, step 0.04).
class MetaXYTest : public ViewFixture {
protected:
    void SetUp() override
    {
        KT_View_MetaXY::registerType();
        ViewFixture::SetUp();
        pad = make<Pad>({ 0, 0, 28, 28 });
        pad->connectParameterPort(0, param("Float"));
        pad->connectParameterPort(4, param("Level"));
        set("Float", 0);
        set("Level", 0.5f);
    }
    // Writes to the engine without any gesture on the pad, so a test can choose the start value of
    // the next one.
    void set(const char* name, float v) { engine->setParameterValue(param(name)->ParamID, false, v); }
    // One whole gesture. The modifiers go in with the press alone and the drag gets 0, so Shift or
    // Command must be remembered by the pad from the press onwards.
    void drag(vec2 from, vec2 to, int modifiers = 0)
    {
        pad->mouseDown(from, modifiers);
        pad->mouseDrag(to, 0);
        pad->mouseUp(to, 0);
    }
    Pad* pad = nullptr;
};

} // namespace

TEST(MetaXYSteps, FirstRuleThatHoldsPerAxis)
{
    // 10001 and 10000 lie on either side of a limit: 10000 itself already gets the lower steps. At
    // 6000, 3000 and 600 the axes differ, which shows that X and Y have rules of their own.
    struct Case {
        float range, x, y;
    } cases[] = { { 10001, 200, 200 }, { 10000, 100, 100 }, { 6000, 100, 20 }, { 3000, 50, 20 }, { 1000, 10, 10 },
        { 600, 10, 4 }, { 200, 4, 4 }, { 150, 2, 2 }, { 100, 1, 1 }, { 50, 0.4f, 0.4f }, { 10, 0.2f, 0.2f },
        { 5, 0.04f, 0.04f } };
    for (const Case& c : cases) {
        const auto steps = KT_View_MetaXY::stepsForRange(c.range);
        EXPECT_EQ(steps[0], c.x) << c.range;
        EXPECT_EQ(steps[1], c.y) << c.range;
    }
}

TEST_F(MetaXYTest, DragsMoveBothAxesFromTheirStart)
{
    EXPECT_FLOAT_EQ(pad->getStepX(), 0.4f);
    EXPECT_FLOAT_EQ(pad->getStepY(), 0.04f);
    // Screen y grows downwards, so going from y 14 to y 4 raises the Y target.
    drag({ 14, 14 }, { 24, 4 });
    EXPECT_NEAR(engineValue("Float"), 2, 1e-4);  // 10 x 0.5 x 0.4
    EXPECT_NEAR(engineValue("Level"), 0.7f, 1e-4); // 10 up x 0.5 x 0.04
    EXPECT_FALSE(pad->isGrabbed());
    // Shift: max(0.01, step x 0.01) a unit.
    drag({ 14, 14 }, { 24, 4 }, KT_ViewControl::kModShift);
    // Both axes get the floor of 0.01, since 0.4 x 0.01 is 0.004. Ten units then add 0.1 without
    // the 0.5 factor: 2 becomes 2.1 and 0.7 becomes 0.8.
    EXPECT_NEAR(engineValue("Float"), 2.1f, 1e-4);
    EXPECT_NEAR(engineValue("Level"), 0.8f, 1e-4);
    // Clamped to the range copied at binding.
    drag({ 0, 14 }, { -1000, 14 });
    EXPECT_EQ(engineValue("Float"), -10);
    // Sensitivity scales the delta.
    pad->setProperty("sensitivityX", 0, "2");
    drag({ 14, 14 }, { 19, 14 });
    // 5 x 0.5 x 0.4 x 2 adds 2 to the -10 left by the clamped drag.
    EXPECT_NEAR(engineValue("Float"), -8, 1e-4);
}

TEST_F(MetaXYTest, CommandInvertsTheOddPortsInDisplayModeZero)
{
    pad->connectParameterPort(1, param("Depth"));
    pad->connectParameterPort(2, param("Width"));
    set("Depth", 0.5f);
    set("Width", 0.5f);
    drag({ 14, 14 }, { 24, 14 }, KT_ViewControl::kModCommand);
    // Depth and Width have range 1: step 0.04 each way from 0.5.
    EXPECT_NEAR(engineValue("Depth"), 0.5f - 10 * 0.5f * 0.04f, 1e-4);
    // Port 1 falls to 0.3 while port 2 rises to 0.7 from the same movement to the right.
    EXPECT_NEAR(engineValue("Width"), 0.5f + 10 * 0.5f * 0.04f, 1e-4);
}

TEST_F(MetaXYTest, GrabFeedbackModeGrabsNearTheCentreOnly)
{
    pad->setProperty("displayMode", 0, "2");
    EXPECT_TRUE(pad->mouseDown({ 0, 0 }, 0)); // 19.8 from the centre: within 30
    EXPECT_TRUE(pad->isGrabbed());
    pad->mouseUp({ 0, 0 }, 0);
    // Without a grab-feedback graphic the handle is not drawn; its level still fades in.
    // The resting handle fades in from 0.5 to 1 over seven ticks.
    for (int tick = 0; tick < 7; ++tick)
        pad->timer();
    EXPECT_FLOAT_EQ(pad->getHandleLevel(), 1);
}

TEST_F(MetaXYTest, WheelMovesOnlyTheYTargets)
{
    pad->mouseWheel(2, 0);
    // A wheel turn has no 0.5 factor: 2 x 0.04 added to 0.5.
    EXPECT_NEAR(engineValue("Level"), 0.58f, 1e-4);
    EXPECT_EQ(engineValue("Float"), 0);
    pad->mouseWheel(-1, KT_ViewControl::kModShift);
    EXPECT_NEAR(engineValue("Level"), 0.57f, 1e-4); // max(0.01, 0.04 x 0.01)
}

TEST_F(MetaXYTest, DoubleClicksResetOrToggleTheWidth)
{
    set("Float", 5);
    set("Level", 1);
    pad->doubleClick({ 14, 14 }, 0);
    // The values reached are also the middles of -10 ... 10 and 0 ... 1.
    EXPECT_EQ(engineValue("Float"), 0);
    EXPECT_EQ(engineValue("Level"), 0.5f);

    // Pan and width: the width at its maximum goes to its minimum, and back.
    pad->setProperty("displayMode", 0, "1");
    set("Float", 5);
    set("Level", 1);
    pad->mouseDown({ 14, 14 }, 0);
    pad->mouseUp({ 14, 14 }, 0);
    pad->doubleClick({ 14, 14 }, 0);
    EXPECT_EQ(engineValue("Float"), 0);
    EXPECT_EQ(engineValue("Level"), 0);
    pad->mouseDown({ 14, 14 }, 0);
    pad->mouseUp({ 14, 14 }, 0);
    pad->doubleClick({ 14, 14 }, 0);
    // The width was at its minimum after the first double click, so this one takes it to 1.
    EXPECT_EQ(engineValue("Level"), 1);

    pad->setProperty("displayMode", 0, "3");
    set("Float", 5);
    pad->doubleClick({ 14, 14 }, 0);
    // In display mode 3 the double click leaves the value alone.
    EXPECT_EQ(engineValue("Float"), 5);
}

TEST_F(MetaXYTest, PanWidthDisplayAndAZeroRange)
{
    pad->setProperty("displayMode", 0, "1");
    set("Float", 5);
    set("Level", 0.5f);
    KT_RecordingContext rec;
    pad->draw(&rec);
    int lines = 0;
    for (const std::string& c : rec.calls())
        lines += c.rfind("drawLine", 0) == 0;
    EXPECT_EQ(lines, 2);
    // A target whose range is 0 counts as the middle.
    KT_parameter flat("Flat", "Flat", KT_parameter::kKindContinuous, 0, 5, 5, 5);
    // Borrows the id of a real parameter, so that lookups by id still find one in the engine.
    flat.ParamID = param("Float")->ParamID;
    pad->connectParameterPort(0, &flat);
    pad->connectParameterPort(4, &flat);
    rec.clearCalls();
    // Dividing by the zero range would give 0 / 0, which would show up as "nan" in the text of a
    // recorded call.
    pad->draw(&rec);
    for (const std::string& c : rec.calls())
        EXPECT_EQ(c.find("nan"), std::string::npos) << c;
    // flat is a local and the pad outlives this body, so the ports must let go of it here.
    pad->connectParameterPort(0, nullptr);
    pad->connectParameterPort(4, nullptr);
}

TEST_F(MetaXYTest, SetupLinesAndTheLineWidthDefault)
{
    std::string text = written([&](std::FILE* f) {
        pad->outputSetup(f);
        pad->outputProperties(f);
    });
    EXPECT_EQ(text.find("displayLineWidth"), std::string::npos); // 1.5 is the default: nothing to write
    pad->setProperty("displayMode", 0, "2");
    pad->setProperty("controlSensitivityY", 0, "3");
    text = written([&](std::FILE* f) { pad->outputSetup(f); });
    EXPECT_NE(text.find("name='displayMode' id='0' value='2'"), std::string::npos);
    // In display mode 2 the width is written even though it still has its default value.
    EXPECT_NE(text.find("name='displayLineWidth' id='0' value='1.500000'"), std::string::npos);
    EXPECT_NE(text.find("name='controlSensitivityY' id='0' value='3.000000'"), std::string::npos);
    Pad reloaded(viewMan.get(), { 0, 0, 28, 28 });
    reloaded.setProperty("displayMode", 0, "0");
    EXPECT_FLOAT_EQ(reloaded.getDisplayLineWidth(), 1.5f);
}

TEST_F(MetaXYTest, MenuChoicesKeepDisplayModesAndConvertersApart)
{
    std::vector<KT_MenuItem> items;
    // Copies the entries for the checks below and returns -1, which chooses nothing.
    viewMan->setMenuChooser([&](std::span<const KT_MenuItem> shown) {
        items.assign(shown.begin(), shown.end());
        return -1;
    });
    pad->setEditState(KT_ViewControl::kEditMode);
    pad->performEditMenu({ 0, 0 }, true);
    // The chooser refers to the local items and must not stay behind in the view manager.
    viewMan->setMenuChooser(nullptr);
    const KT_MenuItem* converter = nullptr;
    const KT_MenuItem* panWidth = nullptr;
    for (const KT_MenuItem& item : items) {
        // The upper 16 bits of an id name its group: 8 for converters, while 0x40010 of "pan
        // width" lies in group 4.
        if (item.data && (item.id >> 16) == 8 && !converter)
            converter = &item;
        if (item.text && std::string(item.text) == "pan width")
            panWidth = &item;
    }
    ASSERT_NE(panWidth, nullptr);
    EXPECT_EQ(panWidth->id, 0x40010);
    pad->handleMenuItem({ 0, 0 }, KT_ViewControl::kEditMenuTag, 1, panWidth);
    EXPECT_EQ(pad->getDisplayMode(), 1);
    // The converter checks run just when the menu offers a converter.
    if (converter) {
        EXPECT_TRUE(pad->handleMenuItem({ 0, 0 }, KT_ViewControl::kEditMenuTag, 1, converter));
        EXPECT_EQ(pad->getDisplayMode(), 1);
        EXPECT_EQ(pad->getPort(0)->converter, converter->data);
        EXPECT_EQ(pad->getPort(4)->converter, nullptr);
    }
}

TEST_F(MetaXYTest, AssignFromSelectionBindsTheFirstFour)
{
    // One name more than X has ports: if the fifth spilled over into port 4, it would replace
    // "Level" there.
    const char* names[5] = { "Float", "Level", "Depth", "Width", "Axis" };
    for (const char* name : names) {
        auto* knob = make<TestControl>({ 40, 0, 20, 20 });
        knob->connectParameterPort(0, param(name));
        knob->setEditState(KT_ViewControl::kEditSelected);
    }
    LogCapture log;
    pad->assignFromSelection(false);
    EXPECT_NE(log.take().find("assign X from selection"), std::string::npos);
    for (int port = 0; port < 4; ++port)
        EXPECT_EQ(pad->getParamInfo(port), param(names[port])) << port;
    EXPECT_EQ(pad->getParamInfo(4), param("Level")); // Y untouched
}

TEST_F(MetaXYTest, PanWidthAndGrabDisplaysMatchTheGolden)
{
    // Hides the fixture's own pad, which shares the view manager with the sample and would
    // otherwise appear in the picture.
    pad->setVisible(false, -1, false);
    KtMetaXYSample::build(*viewMan);
    EXPECT_TRUE(treeMatchesGolden(*viewMan, KtMetaXYSample::kWidth, KtMetaXYSample::kHeight, "metaxy.png"));
}
