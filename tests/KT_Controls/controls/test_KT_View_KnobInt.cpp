#include "KT_DisplayRecord.h"
#include "KT_Graphic.h"
#include "KT_RecordingContext.h"
#include "KT_ViewControl_Undo.h"
#include "KT_View_KnobInt.h"
#include "KT_View_Label.h"

#include "ViewFixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

/** Records the frame positions it is drawn at, with the context's blend mode then. */
class FrameGraphic : public KT_Graphic {
public:
    using KT_Graphic::KT_Graphic;
    void drawFrame(KT_Context* context, const KT_Rect&, int, int, float value, float, float) override
    {
        frames.push_back({ value, context->getBlendMode() });
    }
    std::vector<std::pair<float, int>> frames;
};

class RotarySwitches : public ViewFixture {
protected:
    void SetUp() override
    {
        KT_View_KnobInt::registerType();
        ViewFixture::SetUp();
        viewMan.reset();
        naming = new NamingInterface(engine.get());
        naming->names = { "Sine", "Saw", "Square", "Noise" };
        viewInterface.reset(naming);
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
    }
    /** A switch out of edit mode with port 0 on "Int" set to min..max (default def), at the value. */
    KT_View_KnobInt* knob(int min, int max, int def, float value)
    {
        KT_parameter* p = param("Int");
        p->min = float(min);
        p->max = float(max);
        p->defaultValue = float(def);
        const KT_Rect bounds { 0, 0, 28, 28 };
        auto* k = new KT_View_KnobInt(viewMan.get(), &bounds);
        viewMan->addControl(k, nullptr);
        k->setVisible(true, -1, false);
        k->setEditState(0);
        k->connectParameterPort(0, p);
        k->ParameterValueSet(0, &value);
        return k;
    }
    /** The switch's value after a press at (14, 14) and drags by each of ups pixels upwards. */
    int drag(KT_View_KnobInt* k, std::initializer_list<float> ups, bool release = true)
    {
        EXPECT_TRUE(k->mouseDown({ 14, 14 }, 0));
        for (float up : ups)
            k->mouseDrag({ 14, 14 - up }, 0);
        if (release)
            k->mouseUp({ 14, 14 }, 0);
        return k->getSwitchValue();
    }
    static bool has(const std::vector<std::pair<std::string, int>>& entries, const std::string& text)
    {
        for (const auto& e : entries)
            if (e.first == text)
                return true;
        return false;
    }
    static int ticked(const std::vector<std::pair<std::string, int>>& entries)
    {
        int n = 0;
        for (const auto& e : entries)
            n += (e.second & KT_ViewMan::kFlagChecked) != 0;
        return n;
    }

    NamingInterface* naming = nullptr;
};

TEST_F(RotarySwitches, AClickPublishesTheValueNameAndDragsStepEveryFortyPixels)
{
    KT_View_KnobInt* k = knob(0, 3, 0, 1);
    ASSERT_EQ(k->getNames().size(), 4u);
    viewMan->getDisplayRecord(0)->setName("");
    ASSERT_TRUE(k->mouseDown({ 14, 14 }, 0));
    const KT_DisplayRecord* shown = viewMan->getDisplayRecord(0);
    EXPECT_STREQ(shown->name, param("Int")->longName);
    EXPECT_STREQ(shown->value, "Saw");
    EXPECT_EQ(shown->source, viewInterface->getModuleInfo(param("Int")->moduleIndex));
    k->mouseUp({ 14, 14 }, 0);

    // The target goes out unrounded; the integer parameter rounds it, so a step turns at half its pixels.
    const std::pair<float, int> cases[] = { { 19, 1 }, { 21, 2 }, { 40, 2 }, { 80, 3 }, { 200, 3 }, { -40, 0 }, { -400, 0 } };
    for (auto [up, expected] : cases) {
        const float one = 1;
        k->ParameterValueSet(0, &one);
        EXPECT_EQ(drag(k, { up }), expected) << up;
        EXPECT_FLOAT_EQ(engineValue("Int"), float(expected)) << up;
    }
    // Each drag event measures from the press, not from the previous event.
    const float one = 1;
    k->ParameterValueSet(0, &one);
    EXPECT_EQ(drag(k, { 80, 40 }), 2);
    EXPECT_STREQ(viewMan->getDisplayRecord(0)->value, "Square");

    // Unconstrained steps: the whole range takes "stepSize" pixels.
    k->setProperty("constSteps", 0, "0");
    k->setProperty("stepSize", 0, "120");
    EXPECT_FLOAT_EQ(k->pixelsPerStep(), 40);
    k->ParameterValueSet(0, &one);
    EXPECT_EQ(drag(k, { 40 }), 2);
}

TEST_F(RotarySwitches, TheWheelStepsByOneAndShiftsARunningDrag)
{
    KT_View_KnobInt* k = knob(0, 3, 0, 2);
    viewMan->flushUndo();
    viewMan->parameterGesturePending = false;
    k->mouseWheel(1, 0);
    EXPECT_EQ(k->getSwitchValue(), 3);
    EXPECT_TRUE(viewMan->parameterGesturePending);
    EXPECT_TRUE(viewMan->hasUndoGroupOpen());
    // At the end of the range the value is sent again.
    const size_t sent = naming->automation.size();
    k->mouseWheel(5, 0);
    EXPECT_EQ(k->getSwitchValue(), 3);
    EXPECT_EQ(naming->automation.size(), sent + 1);
    k->mouseWheel(-1, 0);
    EXPECT_EQ(k->getSwitchValue(), 2);

    // While held: the start value moves by one and the drag is applied again.
    const float zero = 0;
    k->ParameterValueSet(0, &zero);
    EXPECT_EQ(drag(k, { 40 }, false), 1);
    k->mouseWheel(1, 0);
    EXPECT_EQ(k->getSwitchValue(), 2);
    k->mouseUp({ 14, 14 }, 0);
}

TEST_F(RotarySwitches, TheValueMenuListsNamedValuesOfSmallRanges)
{
    naming->names = { "Sine", "Saw", "#hidden", "Noise" };
    KT_View_KnobInt* k = knob(0, 3, 0, 1);
    auto entries = menuOf([&] { k->mouseDown({ 14, 14 }, KT_ViewControl::kModControl); });
    EXPECT_TRUE(has(entries, "Sine"));
    EXPECT_TRUE(has(entries, "Noise"));
    EXPECT_FALSE(has(entries, "#hidden"));
    EXPECT_EQ(ticked(entries), 1);
    for (const auto& e : entries) {
        if (e.first == "Saw") {
            EXPECT_NE(e.second & KT_ViewMan::kFlagChecked, 0);
        }
    }

    // Choosing an entry sets its value; choosing the current one again sends nothing.
    menuOf([&] { k->mouseDown({ 14, 14 }, KT_ViewControl::kModControl); }, "Noise");
    EXPECT_EQ(k->getSwitchValue(), 3);
    const size_t sent = naming->automation.size();
    menuOf([&] { k->mouseDown({ 14, 14 }, KT_ViewControl::kModControl); }, "Noise");
    EXPECT_EQ(naming->automation.size(), sent);

    // With the top flag bit nothing is ticked and the current entry is sent again.
    param("Int")->flags |= 0x80000000u;
    entries = menuOf([&] { k->mouseDown({ 14, 14 }, KT_ViewControl::kModControl); }, "Noise");
    EXPECT_EQ(ticked(entries), 0);
    EXPECT_EQ(naming->automation.size(), sent + 1);
    param("Int")->flags &= ~0x80000000u;

    // 40 values still get the menu, 41 do not.
    naming->names.clear();
    KT_View_KnobInt* forty = knob(0, 39, 0, 5);
    EXPECT_TRUE(has(menuOf([&] { forty->mouseDown({ 14, 14 }, KT_ViewControl::kModControl); }), "39"));
    KT_View_KnobInt* fortyOne = knob(0, 40, 0, 5);
    EXPECT_FALSE(has(menuOf([&] { fortyOne->mouseDown({ 14, 14 }, KT_ViewControl::kModControl); }), "5"));
}

TEST_F(RotarySwitches, DoubleAndOptionClicksSetTheDefaultOnlyTheDoubleClickWithUndo)
{
    KT_View_KnobInt* k = knob(0, 3, 2, 0);
    viewMan->flushUndo();
    EXPECT_FALSE(k->mouseDown({ 14, 14 }, KT_ViewControl::kModOption));
    EXPECT_EQ(k->getSwitchValue(), 2);
    EXPECT_FALSE(viewMan->hasUndoGroupOpen());

    const float zero = 0;
    k->ParameterValueSet(0, &zero);
    k->doubleClick({ 14, 14 }, 0);
    EXPECT_EQ(k->getSwitchValue(), 2);
    EXPECT_TRUE(viewMan->hasUndoGroupOpen());
}

TEST_F(RotarySwitches, ValuesWithoutANameShowAsNumbersAndLabelsTakeTheName)
{
    naming->names = { "Sine", "Saw" };
    KT_View_KnobInt* k = knob(0, 3, 0, 1);
    const KT_Rect labelBounds { 0, 30, 28, 12 };
    auto* label = new KT_View_Label(viewMan.get(), &labelBounds);
    k->addControl(label, -1, false);
    EXPECT_STREQ(label->getText(), "Saw");

    const float three = 3;
    k->ParameterValueSet(0, &three);
    EXPECT_STREQ(viewMan->getDisplayRecord(0)->value, "3");
    // A hidden parameter shows no display on hover.
    param("Int")->flags |= KT_parameter::kHidden;
    EXPECT_FALSE(k->mouseEnter({ 14, 14 }));
    param("Int")->flags &= ~KT_parameter::kHidden;
    EXPECT_TRUE(k->mouseEnter({ 14, 14 }));
}

TEST_F(RotarySwitches, OtherPortsAndMetaTargets)
{
    KT_View_KnobInt* k = knob(0, 3, 0, 1);
    k->connectParameterPort(1, param("Float"));
    // Values of the second port never reach the switch.
    const float seven = 7;
    k->setParameterValue(1, &seven);
    EXPECT_EQ(k->getSwitchValue(), 1);
    EXPECT_EQ(k->findMetaTargetParameter(1, nullptr, nullptr), param("Float"));
    EXPECT_NE(k->findMetaTargetParameter(1, "LFO1", nullptr), param("Float"));

    // A link menu lists the switch, ticked when it is the current link.
    k->setName("Mode");
    viewMan->beginMenu(k, { 0, 0 }, KT_ViewControl::kEditMenuTag);
    const int sub = viewMan->addSubMenu(0, "Link", 0, false);
    k->receiveMessage(nullptr, KT_View_KnobInt::kMessageLinkMenu, sub, k);
    const KT_MenuItem& listed = viewMan->getMenuItems().back();
    EXPECT_STREQ(listed.text, "Mode");
    EXPECT_EQ(listed.id, (sub << 16) + 16);
    EXPECT_EQ(listed.flags & 0x60000, 0x60000);
    EXPECT_EQ(listed.data, k);
    viewMan->endMenu();

    // A kind-2 parameter keeps the previous range.
    k->connectParameterPort(0, param("Axis"));
    EXPECT_EQ(k->getMaximum(), 3);
}

TEST_F(RotarySwitches, FramesSpreadBetweenTheAngleValuesWithBlendModes)
{
    KT_View_KnobInt* k = knob(0, 4, 0, 2);
    FrameGraphic back(viewMan.get(), 0), fore(viewMan.get(), 0), pointer(viewMan.get(), 0);
    k->setGraphic(&back, 0);
    k->setGraphic(&fore, 1);
    k->setGraphic(&pointer, 2);
    k->setProperty("angleValue1", 0, "10");
    k->setProperty("angleValueN", 0, "90");
    k->setProperty("pointerBlend", 0, "3");
    KT_RecordingContext context;
    context.setBlendMode(1);
    k->draw(&context);
    ASSERT_EQ(back.frames.size(), 1u);
    EXPECT_FLOAT_EQ(back.frames[0].first, 1);
    ASSERT_EQ(fore.frames.size(), 1u);
    EXPECT_FLOAT_EQ(fore.frames[0].first, 0.5f);
    EXPECT_EQ(fore.frames[0].second, 1);
    ASSERT_EQ(pointer.frames.size(), 1u);
    EXPECT_EQ(pointer.frames[0].second, 3);
    EXPECT_EQ(context.getBlendMode(), 1);

    // A range of one value draws at the first angle.
    KT_View_KnobInt* single = knob(2, 2, 2, 2);
    single->setProperty("angleValue1", 0, "25");
    EXPECT_FLOAT_EQ(single->framePosition(), 0.25f);
    k->setGraphic(nullptr, 0);
    k->setGraphic(nullptr, 1);
    k->setGraphic(nullptr, 2);
}

TEST_F(RotarySwitches, SetupAlwaysWritesTheFourLinesAndReadsThemBack)
{
    KT_View_KnobInt* k = knob(0, 3, 0, 1);
    k->setName("Mode");
    std::string lines = written([&](std::FILE* f) { k->outputSetup(f); });
    for (const char* line : { "\nPROPERTY control='Mode' name='constSteps' id='0' value='1'",
             "\nPROPERTY control='Mode' name='stepSize' id='0' value='40'",
             "\nPROPERTY control='Mode' name='angleValue1' id='0' value='0.00'",
             "\nPROPERTY control='Mode' name='angleValueN' id='0' value='100.00'" })
        EXPECT_NE(lines.find(line), std::string::npos) << line << " in " << lines;

    k->setProperty("stepSize", 0, "25");
    k->setProperty("angleValueN", 0, "87.5");
    lines = written([&](std::FILE* f) { k->outputSetup(f); });
    EXPECT_NE(lines.find("name='stepSize' id='0' value='25'"), std::string::npos);
    EXPECT_NE(lines.find("name='angleValueN' id='0' value='87.50'"), std::string::npos);

    // A text that does not parse gives 0; a drag then moves nothing rather than dividing by zero.
    k->setProperty("stepSize", 0, "fast");
    EXPECT_EQ(drag(k, { 100 }), 1);

    KT_ViewControl* made = viewMan->createControl("Rotary Switch", nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->getTypeName(), "Rotary Switch");
    EXPECT_EQ(made->getPosition()->w, 28);
    EXPECT_EQ(made->getPosition()->h, 28);
    delete made;
}

} // namespace
