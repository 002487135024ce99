/*
 * Checks a knob control through a headless view manager: simulated mouse, wheel, menu and message
 * calls go in, and the knob's value, drawn paths, menu entries or written properties come out. The
 * fixture rebuilds the manager on an interface that names three parameter values, and its helpers
 * make, set and drag a knob. Knobs made by the helper share the one "Float" parameter, so its
 * range is whatever the latest call wrote. Expected numbers mostly follow from pixels moved times
 * value per pixel, or from a 300-degree sweep.
 */
#include "KT_Menu.h"
#include "KT_RecordingContext.h"
#include "KT_View_Knob.h"
#include "KT_View_Label.h"

#include "ViewFixture.h"

#include <cmath>
#include <numbers>

namespace {

/** Keeps the points of every stroked path. */
class PathContext : public KT_RecordingContext {
public:
    // Copies the points before passing the call on, so a test can inspect them after the drawing
    // code has reused or released its buffer.
    void strokePath(const vec2* points, int count, bool closed, float width) override
    {
        paths.emplace_back(points, points + count);
        KT_RecordingContext::strokePath(points, count, closed, width);
    }
    std::vector<std::vector<vec2>> paths;
};

/** Names the values of "Source": "none", "LFO", "ENV", then numbers. */
class NamingInterface : public KT_Headless_View_Interface {
public:
    using KT_Headless_View_Interface::KT_Headless_View_Interface;
    // Replaces the text only for values 0 to 2 of "Source"; any other parameter or value, and a
    // null value pointer, goes to the base class.
    KT_ValueToString::Result getValueString(int index, const KT_ValueToString::Value* value, int flags) override
    {
        const KT_parameter* source = findParameter("Test", "Source");
        if (source && index == source->ParamID && value && value->intValue >= 0 && value->intValue < 3) {
            const char* names[] = { "none", "LFO", "ENV" };
            return KT_ValueToString::Result(names[value->intValue], "");
        }
        return KT_Headless_View_Interface::getValueString(index, value, flags);
    }
};

class Knobs : public ViewFixture {
protected:
    // The order matters: the manager holds a raw pointer to the interface, so it is destroyed
    // before the interface is replaced and then built again on the new one. The knob type is
    // registered first, which lets a test create a knob by its type name.
    void SetUp() override
    {
        KT_View_Knob::registerType();
        ViewFixture::SetUp();
        viewMan.reset();
        viewInterface = std::make_unique<NamingInterface>(engine.get());
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
    }
    /** A knob out of edit mode with port 0 on "Float", whose range becomes min..max (default def). */
    KT_View_Knob* knob(float min, float max, float def, float size = 48)
    {
        // The range goes into the shared parameter before the knob is connected to it. A second
        // call in the same test rewrites that range, so finish with the earlier knob first.
        KT_parameter* p = param("Float");
        p->min = min;
        p->max = max;
        p->defaultValue = def;
        const KT_Rect bounds { 0, 0, size, size };
        auto* k = new KT_View_Knob(viewMan.get(), &bounds);
        viewMan->addControl(k, nullptr);
        k->setVisible(true, -1, false);
        k->setEditState(0);
        k->connectParameterPort(0, p);
        return k;
    }
    void set(KT_View_Knob* k, float value) { k->ParameterValueSet(0, &value); }
    /** Drags from the centre by dy pixels up, in the given steps; the knob's value afterwards. */
    float drag(KT_View_Knob* k, std::initializer_list<float> ups, int modifiers = 0)
    {
        // This is the centre of a 48-pixel knob only. Screen y grows downwards, so moving up
        // subtracts from y.
        const vec2 c { 24, 24 };
        EXPECT_TRUE(k->mouseDown(c, modifiers));
        for (float up : ups)
            k->mouseDrag({ c.x, c.y - up }, modifiers);
        // The release is back at the centre, not at the last drag point, and the value read next
        // must still be the dragged one.
        k->mouseUp({ c.x, c.y }, modifiers);
        return k->getKnobValue();
    }
    /** The point at a sweep angle (degrees from the sweep's start) and distance from a 48-pixel knob's centre. */
    static vec2 atAngle(float degrees, float distance)
    {
        // Sweep angle 150 is straight up, so 0 and 300 lie 150 degrees to either side of it. For
        // example, atAngle(150, 20) gives theta 0 and the point (24, 4).
        const float theta = (degrees - 150) * std::numbers::pi_v<float> / 180;
        return { 24 + distance * std::sin(theta), 24 - distance * std::cos(theta) };
    }
};

TEST_F(Knobs, TheDragStepFollowsTheRangeWidth)
{
    // Pairs of range width and expected step. Even an empty range, width 0, yields a step above
    // zero.
    const std::pair<float, float> cases[] = { { 5000, 40 }, { 4000, 10 }, { 1000, 4 }, { 190, 2 }, { 130, 1 },
        { 75, 1 }, { 16, 0.4f }, { 8, 0.2f }, { 0, 0.04f } };
    for (auto [width, step] : cases)
        EXPECT_FLOAT_EQ(KT_View_Knob::dragStepForWidth(width), step) << width;
    EXPECT_EQ(knob(0, 1000, 0)->getDragStep(), 4);
}

TEST_F(Knobs, DragsMeasureFromTheMouseDown)
{
    KT_View_Knob* k = knob(0, 100, 0);
    set(k, 0);
    // At 0.5 per pixel the three events give 25, 60 and 100.
    EXPECT_FLOAT_EQ(drag(k, { 50, 120, 200 }), 100); // each event from the start, not the previous one
    EXPECT_FLOAT_EQ(drag(k, { 40 }), 100);          // clamped at the top
    EXPECT_FLOAT_EQ(engineValue("Float"), 100);

    set(k, 10);
    // 100 pixels at 0.01 add 1 to the starting 10.
    EXPECT_FLOAT_EQ(drag(k, { 100 }, KT_ViewControl::kModShift), 11); // fine: 0.01 per pixel
    KT_View_Knob* wide = knob(0, 5000, 0);
    set(wide, 10);
    EXPECT_FLOAT_EQ(drag(wide, { 100 }, KT_ViewControl::kModShift), 110); // ranges above 1000: 1 per pixel

    KT_View_Knob* scaled = knob(0, 20, 0);
    // The custom scale replaces the value per pixel that the range width would give: 3 pixels
    // times 0.5 is 1.5.
    scaled->setProperty("customScale", 0, "0.5");
    set(scaled, 0);
    EXPECT_FLOAT_EQ(drag(scaled, { 3 }), 1.4f); // 1.5 cut to the quantum 0.2
    scaled->setProperty("customScale", 0, "0.01");
    set(scaled, 5);
    EXPECT_FLOAT_EQ(drag(scaled, { 100 }), 6); // exactly 0.01 drags fine
}

TEST_F(Knobs, ASnapPointHoldsForThreeDragEvents)
{
    KT_View_Knob* k = knob(0, 100, 0); // 0.5 per pixel
    // Multiples of 12 become snap points. The press starts at 20, and 8 pixels up add 4, which
    // lands on 24.
    k->setProperty("customSnap", 0, "12");
    set(k, 20);
    ASSERT_TRUE(k->mouseDown({ 24, 24 }, 0));
    k->mouseDrag({ 24, 16 }, 0); // 24: a multiple of 12
    EXPECT_FLOAT_EQ(k->getKnobValue(), 24);
    // Without the hold these events would give 25, 26 and 27.
    for (float up : { 10, 12, 14 }) {
        k->mouseDrag({ 24, 24 - up }, 0);
        EXPECT_FLOAT_EQ(k->getKnobValue(), 24) << up;
    }
    // The hold does not shift the drag's origin: 18 pixels from the press still add 9 to the
    // original 20.
    k->mouseDrag({ 24, 24 - 18 }, 0);
    EXPECT_FLOAT_EQ(k->getKnobValue(), 29);
    k->mouseUp({}, 0);
}

TEST_F(Knobs, QuantizedDragsStepFromTheCurrentValueNeverBeyondTheTarget)
{
    KT_View_Knob* k = knob(0, 100, 0); // 0.5 per pixel
    k->setProperty("quantize step", 0, "0.5");
    // From 1.0, 1.48 pixels aim at 1.74, and the next step after 1.5 would pass it. 2 pixels hit
    // 2.0 exactly, while 0.4 pixels aim at 1.2, short of one step, so the value stays.
    const std::pair<float, float> cases[] = { { 1.48f, 1.5f }, { 2.0f, 2.0f }, { 0.4f, 1.0f } };
    for (auto [up, expected] : cases) {
        set(k, 1.0f);
        EXPECT_FLOAT_EQ(drag(k, { up }), expected) << up;
    }

    // Steps of 6 or more wrap into the range instead of clamping.
    k->setProperty("quantize step", 0, "10");
    set(k, 90);
    // 40 pixels add 20, so the target of 110 lies beyond the range.
    EXPECT_FLOAT_EQ(drag(k, { 40 }), 100);
    set(k, 95);
    // Steps of 10 from 95 go past 100 without landing on it, so only the upper limit is asserted.
    EXPECT_LE(drag(k, { 40 }), 100);
}

TEST_F(Knobs, DoubleAndOptionClicksResetToTheDefault)
{
    KT_View_Knob* k = knob(0, 1000, 0);
    k->setProperty("modulo", 0, "360");
    ASSERT_TRUE(k->usesModulo());
    set(k, 725);
    // Closes earlier undo work, so that the group found open below comes from the double click.
    viewMan->flushUndo();
    k->doubleClick({ 24, 24 }, 0);
    // With a default of 0 and a period of 360, the candidates near 725 are 720 and 1080, and 720
    // is the nearer.
    EXPECT_FLOAT_EQ(k->getKnobValue(), 720); // the default moved by whole periods next to the value
    ASSERT_TRUE(viewMan->hasUndoGroupOpen());
    viewMan->commitUndo();
    ASSERT_NE(viewMan->getUndoHistory(), nullptr);

    KT_View_Knob* plain = knob(0, 100, 30);
    set(plain, 80);
    // The reset is complete within the press: it returns false, whereas a press that starts a drag
    // returns true.
    EXPECT_FALSE(plain->mouseDown({ 24, 24 }, KT_ViewControl::kModOption));
    EXPECT_FLOAT_EQ(plain->getKnobValue(), 30);
}

TEST_F(Knobs, AnglesAndTheRadialHitArea)
{
    // The range 0..100 spreads over 300 degrees, so a value is the angle divided by 3. The
    // remaining 60 degrees at the bottom are split between snapping to the nearer end and, in the
    // middle, keeping the current value.
    KT_View_Knob* k = knob(0, 100, 0);
    set(k, 40);
    EXPECT_FLOAT_EQ(k->valueFromPoint(atAngle(355, 20)), 0);    // just before the start
    EXPECT_FLOAT_EQ(k->valueFromPoint(atAngle(305, 20)), 100);  // just after the end
    EXPECT_FLOAT_EQ(k->valueFromPoint(atAngle(330, 20)), 40);   // dead zone: the current value
    EXPECT_FLOAT_EQ(k->valueFromPoint(atAngle(150, 20)), 50);   // straight up

    // The hit circle now reaches 36 pixels from the centre, half as far again as the box's 24.
    k->setProperty("radialExtent", 0, "0.5");
    EXPECT_EQ(k->findControlAt({ 24, 24 - 35 }, false, nullptr), k); // outside the bounds, inside 36
    EXPECT_EQ(k->findControlAt({ 24 + 37, 24 }, false, nullptr), nullptr);
    k->setEditState(KT_ViewControl::kEditMode);
    EXPECT_NE(k->findControlAt({ 24, 24 - 35 }, false, nullptr), k); // edit mode: the plain box

    k->setEditState(0);
    set(k, 10);
    ASSERT_TRUE(k->mouseDown({ 24, 24 - 30 }, 0)); // in the ring, straight up: by angle
    EXPECT_FLOAT_EQ(k->getKnobValue(), 50);
    // The mode is read from the class, not from one knob, so it describes the latest press.
    EXPECT_TRUE(KT_View_Knob::isAbsoluteMode());
    k->mouseDrag(atAngle(300, 30), 0);
    EXPECT_FLOAT_EQ(k->getKnobValue(), 100);
    k->mouseUp({}, 0);
    set(k, 10);
    // Straight down is sweep angle 330. The following 100 pixels upwards then add only 1, at 0.01
    // per pixel.
    ASSERT_TRUE(k->mouseDown({ 24, 24 + 30 }, 0)); // dead zone: nothing set, the drag is fine
    EXPECT_FLOAT_EQ(k->getKnobValue(), 10);
    EXPECT_FALSE(KT_View_Knob::isAbsoluteMode());
    k->mouseDrag({ 24, 24 + 30 - 100 }, 0);
    EXPECT_FLOAT_EQ(k->getKnobValue(), 11);
}

TEST_F(Knobs, StepAndModuloPositions)
{
    KT_View_Knob* k = knob(0, 100, 0);
    k->setProperty("quantize step", 0, "10");
    // Step 10 gives ten positions, 10 to 100, with nine gaps between them, so the position is
    // (value / 10 - 1) / 9: 50 gives 4/9. The value 0 shares the first position with 10.
    const std::pair<float, float> stepped[] = { { 0, 0 }, { 10, 0 }, { 20, 1.0f / 9 }, { 50, 4.0f / 9 }, { 100, 1 } };
    for (auto [value, position] : stepped) {
        set(k, value);
        EXPECT_FLOAT_EQ(k->valuePosition(), position) << value;
    }
    KT_View_Knob* endless = knob(0, 1000, 0);
    endless->setProperty("modulo", 0, "100");
    set(endless, 250);
    EXPECT_FLOAT_EQ(endless->valuePosition(), 0.5f);
    set(endless, 300);
    // A whole number of periods counts as the end of the turn, not its start, although 300 leaves
    // no remainder.
    EXPECT_FLOAT_EQ(endless->valuePosition(), 1);
}

TEST_F(Knobs, TheModulationArcCoversTheDepth)
{
    KT_View_Knob* k = knob(-1, 1, 0);
    set(k, 0);
    KT_parameter* depth = param("Depth");
    depth->max = 100;
    // A depth of 50 out of 100 moves the position by 0.25, from 0.5 to 0.75.
    engine->setParameterValue(depth->ParamID, false, 50);
    k->receiveMessage(nullptr, KT_View_ModClient::kMessageModulation, param("Float")->ParamID, depth);
    ASSERT_TRUE(k->isModulated());
    PathContext context;
    k->drawPostOverlay(&context);
    ASSERT_EQ(context.paths.size(), 2u);
    const std::vector<vec2>& arc = context.paths[0];
    ASSERT_GE(arc.size(), 2u);
    EXPECT_NEAR(arc.front().x, 24, 0.01);               // position 0.5: straight up
    EXPECT_LT(arc.front().y, 24);
    // The radius is 22.8 pixels. Position 0.75 lies at 0.75 * 300 - 150 = 75 degrees clockwise
    // from straight up, the angle used below.
    const float r = 95 * 48 * 0.005f;
    EXPECT_NEAR(arc.back().x, 24 + r * std::sin(75 * std::numbers::pi_v<float> / 180), 0.01); // position 0.75
    EXPECT_NEAR(arc.back().y, 24 - r * std::cos(75 * std::numbers::pi_v<float> / 180), 0.01);

    // The clear form forgets the depth.
    k->receiveMessage(nullptr, KT_View_ModClient::kMessageModulation, -1, nullptr);
    EXPECT_FALSE(k->isModulated());
}

TEST_F(Knobs, WideKnobsAndBadStepsNeitherOverrunNorHang)
{
    // A 300-pixel knob at full depth draws an arc long enough to use the full point count, which
    // the path must match exactly.
    KT_View_Knob* k = knob(0, 1000, 0, 300);
    set(k, 0);
    KT_parameter* depth = param("Depth");
    depth->max = 100;
    engine->setParameterValue(depth->ParamID, false, 100);
    k->receiveMessage(nullptr, KT_View_ModClient::kMessageModulation, param("Float")->ParamID, depth);
    PathContext context;
    k->drawPostOverlay(&context);
    ASSERT_EQ(context.paths.size(), 2u);
    EXPECT_EQ(context.paths[0].size(), size_t(KT_View_Knob::kArcPoints));

    // A step that never advances would loop for ever: the test then never ends and the run's time-out
    // fails it, whatever the machine's speed. Nothing here is timed.
    for (const char* setup : { "quantize", "modulo" }) {
        // -5 moves away from the target and 0 stands still. 0.0000001 is lost when added to 30,
        // because neighbouring floats there are about 0.000002 apart.
        for (const char* step : { "-5", "0", "0.0000001" }) {
            SCOPED_TRACE(std::string(setup) + " " + step);
            // A fresh knob for each pair keeps one setup's property from affecting the next.
            KT_View_Knob* bad = knob(0, 100, 0);
            bad->setProperty(setup, 0, step);
            set(bad, 30);
            bad->draw(&context);
            (void)bad->valuePosition();
            // Covers both directions, the second far below the range. The resulting value is
            // ignored; what matters is that the call returns.
            drag(bad, { 20, -500 });
            bad->doubleClick({ 24, 24 }, 0);
            bad->mouseWheel(1, 0);
        }
    }
}

TEST_F(Knobs, TheWheelStepsAndShiftsARunningDrag)
{
    KT_View_Knob* k = knob(0, 100, 0);
    set(k, 10);
    viewMan->flushUndo();
    // Cleared so that the check after the wheel shows that the wheel itself set it.
    viewMan->parameterGesturePending = false;
    k->mouseWheel(1, 0);
    EXPECT_FLOAT_EQ(k->getKnobValue(), 11); // a 2-pixel drag
    EXPECT_TRUE(viewMan->parameterGesturePending);
    k->mouseWheel(1, KT_ViewControl::kModShift);
    EXPECT_FLOAT_EQ(k->getKnobValue(), 11.01f);
    k->setProperty("quantize step", 0, "5");
    set(k, 95);
    k->mouseWheel(1, 0);
    // With a step of 5 one notch moves a whole step, not the value of a 2-pixel drag.
    EXPECT_FLOAT_EQ(k->getKnobValue(), 100);
    k->mouseWheel(1, 0); // would leave the range: dropped
    EXPECT_FLOAT_EQ(k->getKnobValue(), 100);

    KT_View_Knob* dragged = knob(0, 100, 0);
    set(dragged, 0);
    ASSERT_TRUE(dragged->mouseDown({ 24, 24 }, 0));
    dragged->mouseDrag({ 24, 14 }, 0);
    EXPECT_FLOAT_EQ(dragged->getKnobValue(), 5);
    // The drag now counts as 12 pixels at 0.5 each, giving 6; an amount of 10 does not move the
    // origin ten times as far.
    dragged->mouseWheel(10, 0); // the origin moves by 2 pixels
    EXPECT_FLOAT_EQ(dragged->getKnobValue(), 6);
    dragged->mouseUp({ 24, 14 }, 0);
}

TEST_F(Knobs, AMenuEntryNamedNoneParksTheKnob)
{
    KT_View_Knob* k = knob(0, 100, 40);
    const KT_Rect labelBounds { 0, 48, 48, 12 };
    auto* label = new KT_View_Label(viewMan.get(), &labelBounds);
    k->connectParameterPort(1, param("Source"));
    ASSERT_FALSE(k->getNames().empty());
    // The label is attached before the value is set, so it is there to receive the text.
    k->addControl(label, -1, false);
    const float zero = 0;
    k->setParameterValue(1, &zero);
    ASSERT_EQ(k->getNames()[0], "none");
    EXPECT_FALSE(k->isMenuActive());
    EXPECT_STREQ(label->getText(), "...");
    set(k, 90);
    // The knob keeps its own value of 90 but shows the default of 40 in 0..100.
    EXPECT_FLOAT_EQ(k->valuePosition(), 0.4f); // the default's position
    // A click opens the value menu, its current entry ticked; choosing "LFO" runs its action.
    int ticked = -1, lfoEntry = -1;
    viewMan->setMenuChooser([&](std::span<const KT_MenuItem> items) {
        ticked = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            ticked += (items[i].flags & KT_ViewMan::kFlagChecked) != 0 && items[i].menuNumber() == 0;
            if (std::string(items[i].text) == "LFO")
                lfoEntry = int(i);
        }
        // Returning -1 chooses no entry, so "Source" stays at "none" and the knob is still parked
        // for the wheel check.
        return -1;
    });
    EXPECT_FALSE(k->mouseDown({ 24, 24 }, 0));
    EXPECT_EQ(ticked, 1);
    EXPECT_GE(lfoEntry, 0);
    // The chooser refers to local variables of this test, so it is removed before they go out of
    // scope.
    viewMan->setMenuChooser({});
    k->mouseWheel(3, 0);
    EXPECT_FLOAT_EQ(k->getKnobValue(), 90);

    const float lfo = 1;
    k->setParameterValue(1, &lfo);
    EXPECT_TRUE(k->isMenuActive());
    EXPECT_STREQ(label->getText(), "LFO");
    // Only the entry called "none" parks the knob; a value that merely lacks a name does not.
    const float outside = 500; // no name: active, labelled "..."
    k->setParameterValue(1, &outside);
    EXPECT_TRUE(k->isMenuActive());
    EXPECT_STREQ(label->getText(), "...");
}

TEST_F(Knobs, LinkMenusListTheKnob)
{
    KT_View_Knob* k = knob(0, 100, 0);
    k->setName("Cutoff");
    viewMan->beginMenu(k, { 0, 0 }, KT_ViewControl::kEditMenuTag);
    const int sub = viewMan->addSubMenu(0, "Link", 0, false);
    // The last argument is the current link: the first message passes the knob itself and the
    // second passes null, so only the first entry gets the two flag bits.
    k->receiveMessage(nullptr, KT_View_Knob::kMessageLinkMenu, sub, k);
    k->receiveMessage(nullptr, KT_View_Knob::kMessageLinkMenu, sub, nullptr);
    // Holds pointers into the manager's menu list, so nothing may be added to the menu until the
    // checks are done.
    std::vector<const KT_MenuItem*> items;
    for (const KT_MenuItem& item : viewMan->getMenuItems())
        if (std::string(item.text) == "Cutoff")
            items.push_back(&item);
    ASSERT_EQ(items.size(), 2u);
    // The submenu number sits above the low 16 bits; for submenu 1 the id is 65536 + 16 = 65552.
    EXPECT_EQ(items[0]->id, (sub << 16) + 16);
    EXPECT_EQ(items[0]->flags & 0x60000, 0x60000);
    EXPECT_EQ(items[1]->flags & 0x60000, 0);
    EXPECT_EQ(items[0]->data, k);
}

TEST_F(Knobs, SetupLinesAndEditCommands)
{
    KT_View_Knob* k = knob(0, 100, 0);
    k->setName("K");
    // Sizes are written with two decimals, so 12.5 comes back as 12.50, while the mouse travel is
    // written as a whole number.
    k->setProperty("pointerSize", 0, "12.5");
    k->setProperty("touchSelect", 0, "NO");
    k->setProperty("mouseTravelInPercentageOfUISize", 0, "30");
    const std::string lines = written([&](std::FILE* f) { k->outputSetup(f); });
    EXPECT_NE(lines.find("\nPROPERTY control='K' name='touchSelect' id='0' value='NO'"), std::string::npos) << lines;
    EXPECT_NE(lines.find("\nPROPERTY control='K' name='pointerSize' id='0' value='12.50'"), std::string::npos);
    EXPECT_NE(lines.find("name='mouseTravelInPercentageOfUISize' id='0' value='30'"), std::string::npos);
    // Off, unlike its table default, so the property writer writes it.
    const std::string properties = written([&](std::FILE* f) { k->outputProperties(f); });
    EXPECT_NE(properties.find("name='backgroundNeedsValue'"), std::string::npos) << properties;
    EXPECT_EQ(lines.find("pointerRadius"), std::string::npos);

    set(k, 12);
    KT_MenuItem item;
    // The high 16 bits pick the entry and the low ones the command. Entry 4 takes the knob's
    // current value, 12, as a plain step.
    item.id = (4 << 16) | KT_View_Knob::kCommandOptions;
    EXPECT_TRUE(k->handleMenuItem({}, KT_ViewControl::kEditMenuTag, 1, &item));
    EXPECT_FLOAT_EQ(k->getQuantizeStep(), 12);
    EXPECT_FALSE(k->usesModulo());
    set(k, 90);
    // Entry 5 also takes the current value, now 90, but as a modulo period; getQuantizeStep
    // returns it in both cases.
    item.id = (5 << 16) | KT_View_Knob::kCommandOptions;
    k->handleMenuItem({}, KT_ViewControl::kEditMenuTag, 1, &item);
    EXPECT_FLOAT_EQ(k->getQuantizeStep(), 90);
    EXPECT_TRUE(k->usesModulo());

    KT_ViewControl* made = viewMan->createControl("Knob", nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->getTypeName(), "Knob");
    EXPECT_EQ(made->getPosition()->w, 48);
    // This knob is never added to the manager, so the test deletes it itself.
    delete made;
}

} // namespace
