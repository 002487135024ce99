/*
 * Checks a knob that edits its own parameter on a plain drag and, when pressed with the command
 * modifier, records the dragged value into a row of step parameters. The press only requests
 * recording; the next timer tick reads the engine's position meter, picks the step after it and
 * starts writing. From then on a new step or a new drag value causes a write, and the release ends
 * the recording. To have such a row and meter, the fixture replaces the standard test engine with
 * one that carries an extra sequencer module, which lets a test set the position by hand.
 */
#include "KT_AudioObject.h"
#include "KT_View_Label.h"
#include "KT_View_Rec_Knob.h"

#include "ViewFixture.h"

#include <string>
#include <vector>

namespace {

/** A row of 16 step parameters "Step 0" ... and the engine's step meter "Pos" (0..7). */
class StepModule : public KT_AudioObject {
public:
    static constexpr int kSteps = 16;
    // The meter follows the steps, so its index is kSteps, 16, and there are 17 parameters.
    static constexpr int kCount = kSteps + 1;
    // The fixture finds this module as "Seq", the part of the name before the colon. The order of
    // the loop matters: parameter i must be "Step i", and the meter must come last.
    explicit StepModule(KT_AudioMan* owner)
        : KT_AudioObject(owner, "Seq: Step Sequencer")
    {
        for (int i = 0; i < kSteps; ++i) {
            const std::string name = "Step " + std::to_string(i);
            mParams.emplace_back(name.c_str(), name.c_str(), KT_parameter::kKindContinuous, 0, 0, 100, 0);
        }
        mParams.emplace_back("Pos", "Pos", KT_parameter::kKindMeter, 0, 0, 7, 0);
        configure(0, kCount, 0, 0, 0);
    }
    int getParamStructSize() override { return 16; }
    int getParamValuesSize() override { return 4 * kCount; }
    KT_parameter* getOwnParameterInfo(int i) override
    {
        // This hands out addresses inside mParams, so the vector must not grow after the
        // constructor. An index outside 0..16 gives null.
        return i >= 0 && i < int(mParams.size()) ? &mParams[size_t(i)] : nullptr;
    }
    // Each value takes four bytes, in step with getParamValuesSize: the meter at index 16 lies at
    // offset 64 of 68. The result is null as long as there is no value storage.
    void* getParameterPointer(int i) override { return paramValues && i >= 0 && i < kCount ? paramValues + 4 * i : nullptr; }
    /** What the engine reports as its current step: meters are the module's to write. */
    void setPosition(float position)
    {
        if (void* storage = getParameterPointer(kSteps))
            *static_cast<float*>(storage) = position;
    }

private:
    std::vector<KT_parameter> mParams;
};

class StepProduct : public KT_HeadlessTestProduct {
public:
    void createModules() override
    {
        // The base modules have to stay, since the tests still use parameters such as "Float" and
        // "Preset" from them.
        KT_HeadlessTestProduct::createModules();
        module = new StepModule(this);
        addModule(module);
    }
    StepModule* module = nullptr;
};

class RecordKnobs : public ViewFixture {
protected:
    void SetUp() override
    {
        KT_View_Rec_Knob::registerType();
        ViewFixture::SetUp();
        // The view manager was built on the interface and the interface on the engine, so they go
        // in that order before the engine is replaced.
        viewMan.reset();
        viewInterface.reset();
        engine->disengage();
        auto product = std::make_unique<StepProduct>();
        // The pointer is taken before the move, which leaves product empty.
        steps = product.get();
        engine = std::move(product);
        engine->engage();
        viewInterface = std::make_unique<KT_Headless_View_Interface>(engine.get());
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
    }
    KT_parameter* step(int i) { return viewInterface->findParameter("Seq", ("Step " + std::to_string(i)).c_str()); }
    // The looked-up parameter is used unchecked, so i has to be within 0..15.
    float stepValue(int i) { return engine->getParameterValue(step(i)->ParamID, false); }
    void report(float position) { steps->module->setPosition(position); }
    /** A knob on "Float" (0..100, default 50) recording into the step row from "Step 0". */
    KT_View_Rec_Knob* knob(int offset = 1)
    {
        KT_parameter* p = param("Float");
        // The range is set before the port is connected, because connecting is when the knob works
        // out its drag step.
        p->min = 0;
        p->max = 100;
        p->defaultValue = 50;
        const KT_Rect bounds { 0, 0, 28, 28 };
        auto* k = new KT_View_Rec_Knob(viewMan.get(), &bounds);
        viewMan->addControl(k, nullptr);
        k->setVisible(true, -1, false);
        k->setEditState(0);
        // Port 0 is the knob's own value, port 2 the first parameter of the row and port 3 the
        // position meter.
        k->connectParameterPort(0, p);
        k->connectParameterPort(2, step(0));
        k->connectParameterPort(3, viewInterface->findParameter("Seq", "Pos"));
        k->setProperty("recParamOffset", 0, std::to_string(offset).c_str());
        return k;
    }
    StepProduct* steps = nullptr;
};

TEST_F(RecordKnobs, TheDragStepFollowsTheWidthWithFineStepsOnlyForFlaggedParameters)
{
    struct Case {
        float width;
        bool fine;
        float step;
    };
    // The flag matters only for narrow ranges: a width of 10 steps by 0.2 with it and by 1
    // without, while 5000 steps by 4 even with it.
    const Case cases[] = { { 200, false, 4 }, { 5000, true, 4 }, { 150, false, 2 }, { 10, true, 0.2f },
        { 10, false, 1 }, { 5, true, 0.04f }, { 50, true, 0.4f }, { 100, true, 1 } };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(KT_View_Rec_Knob::dragStepForWidth(c.width, c.fine), c.step) << c.width << " " << c.fine;

    KT_parameter* p = param("Float");
    p->min = 0;
    p->max = 10;
    p->flags |= KT_parameter::kFineSteps;
    const KT_Rect bounds { 0, 0, 28, 28 };
    auto* k = new KT_View_Rec_Knob(viewMan.get(), &bounds);
    viewMan->addControl(k, nullptr);
    k->connectParameterPort(0, p);
    EXPECT_FLOAT_EQ(k->getDragStep(), 0.2f);
    p->flags &= ~KT_parameter::kFineSteps;
    // Connecting the same parameter again makes the knob take in the cleared flag.
    k->connectParameterPort(0, p);
    EXPECT_FLOAT_EQ(k->getDragStep(), 1);
}

TEST_F(RecordKnobs, ACommandDragRecordsFromZeroAndWritesOnlyOnceTheTimerRan)
{
    KT_View_Rec_Knob* k = knob(2);
    report(3);
    const float seventy = 70;
    k->ParameterValueSet(0, &seventy);
    ASSERT_TRUE(k->mouseDown({ 14, 14 }, KT_ViewControl::kModCommand));
    EXPECT_EQ(k->getArmed(), KT_View_Rec_Knob::kRequested);
    k->mouseDrag({ 14, 14 - 50 }, 0);
    EXPECT_FLOAT_EQ(k->getRecordValue(), 25); // from 0, not from the knob's 70
    for (int i = 0; i < StepModule::kSteps; ++i)
        EXPECT_FLOAT_EQ(stepValue(i), 0) << i; // nothing before the timer
    // While armed the knob draws the recorded value within the row's range, 25 / 100, and not its
    // own 70.
    EXPECT_FLOAT_EQ(k->drawPosition(), 0.25f);

    k->timer();
    EXPECT_EQ(k->getArmed(), KT_View_Rec_Knob::kRecording);
    // The target is one step ahead of the reported position: 3 + 1 = 4.
    EXPECT_EQ(k->getCurrentStep(), 4);
    // Step 4 with an id distance of 2: "Step 8".
    EXPECT_EQ(step(0)->ParamID + 8, step(8)->ParamID);
    EXPECT_FLOAT_EQ(stepValue(8), 25);
    EXPECT_FLOAT_EQ(stepValue(4), 0);

    // Held still while the engine advances: one write per new step; at the meter's top the write goes to
    // its first step.
    report(4);
    k->timer();
    // Position 4 gives step 5, and 5 x 2 is "Step 10". The value is still 25, as no drag came in
    // between.
    EXPECT_FLOAT_EQ(stepValue(10), 25);
    report(7);
    k->timer();
    EXPECT_EQ(k->getCurrentStep(), 0);
    EXPECT_FLOAT_EQ(stepValue(0), 25);

    // Clamped to the row's range; the release ends recording and the knob shows its own value.
    k->mouseUp({ 14, 14 - 500 }, 0);
    // 500 pixels would be 250, so the value stops at 100. The release writes this last value
    // before it ends the recording.
    EXPECT_FLOAT_EQ(k->getRecordValue(), 100);
    EXPECT_FLOAT_EQ(stepValue(0), 100);
    EXPECT_EQ(k->getArmed(), KT_View_Rec_Knob::kIdle);
    EXPECT_FLOAT_EQ(k->drawPosition(), 0.7f);
    EXPECT_FLOAT_EQ(engineValue("Float"), 70);
}

TEST_F(RecordKnobs, RepeatedTicksWriteOncePerStepAndHiddenKnobsDoNotRecord)
{
    KT_View_Rec_Knob* k = knob(1);
    report(0);
    ASSERT_TRUE(k->mouseDown({ 14, 14 }, KT_ViewControl::kModCommand));
    k->mouseDrag({ 14, 14 - 20 }, 0);
    k->timer();
    EXPECT_FLOAT_EQ(stepValue(1), 10);
    // The engine's own change to the step is not overwritten while neither step nor value moves.
    engine->setParameterValue(step(1)->ParamID, false, 33);
    // Step 1 and value 10 are both the same as at the last write, so this tick must leave the 33
    // alone.
    k->timer();
    EXPECT_FLOAT_EQ(stepValue(1), 33);
    // Once recording, a changed value is written by the drag itself, without waiting for a tick:
    // 30 x 0.5 = 15.
    k->mouseDrag({ 14, 14 - 30 }, 0);
    EXPECT_FLOAT_EQ(stepValue(1), 15);

    k->mouseUp({ 14, 14 - 30 }, 0);
    ASSERT_TRUE(k->mouseDown({ 14, 14 }, KT_ViewControl::kModCommand));
    // Hiding the knob after the press keeps the tick from turning the request into a recording.
    k->setVisible(false, -1, false);
    k->timer();
    EXPECT_EQ(k->getArmed(), KT_View_Rec_Knob::kRequested);
    k->mouseUp({ 14, 14 }, 0);

    // Without a row nothing is recorded.
    k->connectParameterPort(2, nullptr);
    k->setVisible(true, -1, false);
    ASSERT_TRUE(k->mouseDown({ 14, 14 }, KT_ViewControl::kModCommand));
    k->timer();
    k->mouseDrag({ 14, 14 - 80 }, 0);
    // With a row, 80 pixels would have given 40.
    EXPECT_FLOAT_EQ(k->getRecordValue(), 0);
    k->mouseUp({ 14, 14 }, 0);
}

TEST_F(RecordKnobs, PlainClicksEditTheValueAndResetWithoutUndo)
{
    KT_View_Rec_Knob* k = knob();
    const float ten = 10;
    k->ParameterValueSet(0, &ten);
    ASSERT_TRUE(k->mouseDown({ 14, 14 }, 0));
    k->mouseDrag({ 14, 14 - 20 }, 0);
    EXPECT_FLOAT_EQ(k->getKnobValue(), 20); // 0.5 x step 1 per pixel
    k->mouseUp({ 14, 14 - 20 }, 0);
    ASSERT_TRUE(k->mouseDown({ 14, 14 }, KT_ViewControl::kModShift));
    k->mouseDrag({ 14, 14 - 100 }, 0);
    // With shift a pixel is worth 0.01, so 100 pixels add 1 to the 20.
    EXPECT_FLOAT_EQ(k->getKnobValue(), 21);
    k->mouseUp({ 14, 14 - 100 }, 0);
    EXPECT_FLOAT_EQ(engineValue("Float"), 21);

    // Closes what the drags above left open, so that the check further down sees only the two
    // resets.
    viewMan->flushUndo();
    EXPECT_FALSE(k->mouseDown({ 14, 14 }, KT_ViewControl::kModOption));
    EXPECT_FLOAT_EQ(k->getKnobValue(), 50);
    // Moves the value away from the default again, otherwise the double click would have nothing
    // to reset.
    k->ParameterValueSet(0, &ten);
    k->doubleClick({ 14, 14 }, 0);
    EXPECT_FLOAT_EQ(k->getKnobValue(), 50);
    EXPECT_FALSE(viewMan->hasUndoGroupOpen());
    // No context menu without a Menu parameter.
    EXPECT_FALSE(k->mouseDown({ 14, 14 }, KT_ViewControl::kModControl));

    // A zero-width row draws at its start instead of dividing by zero.
    step(0)->max = 0;
    ASSERT_TRUE(k->mouseDown({ 14, 14 }, KT_ViewControl::kModCommand));
    EXPECT_FLOAT_EQ(k->drawPosition(), 0);
    k->mouseUp({ 14, 14 }, 0);
    step(0)->max = 100;
}

TEST_F(RecordKnobs, TheMenuPortLabelsTheKnob)
{
    KT_View_Rec_Knob* k = knob();
    const KT_Rect labelBounds { 0, 30, 28, 12 };
    auto* label = new KT_View_Label(viewMan.get(), &labelBounds);
    k->connectParameterPort(1, param("Preset"));
    k->addControl(label, -1, false);
    const float two = 2;
    k->setParameterValue(1, &two);
    EXPECT_STREQ(label->getText(), "2");
    EXPECT_TRUE(k->isMenuActive());

    KT_MenuItem item;
    // The item's id carries the chosen value in its upper 16 bits and the command in the lower
    // ones.
    item.id = (3 << 16) | KT_View_Rec_Knob::kCommandOptions;
    EXPECT_TRUE(k->handleMenuItem({}, 0, 1, &item));
    EXPECT_FLOAT_EQ(engineValue("Preset"), 3);
    // The choice of 200 still counts as handled, but the parameter keeps its 3.
    item.id = (200 << 16) | KT_View_Rec_Knob::kCommandOptions;
    EXPECT_TRUE(k->handleMenuItem({}, 0, 1, &item));
    EXPECT_FLOAT_EQ(engineValue("Preset"), 3);
}

TEST_F(RecordKnobs, TheEditMenuSetsTheIdOffsetAndTheSetupCarriesIt)
{
    KT_View_Rec_Knob* k = knob(3);
    k->setName("Rec");
    std::vector<std::pair<std::string, int>> entries;
    // Stands in for the user: it notes each entry and picks "Param +5", or nothing (-1) if that
    // entry is absent.
    viewMan->setMenuChooser([&](std::span<const KT_MenuItem> items) {
        int chosen = -1;
        for (size_t i = 0; i < items.size(); ++i) {
            entries.emplace_back(items[i].text ? items[i].text : "", items[i].flags);
            if (items[i].text && std::string(items[i].text) == "Param +5")
                chosen = int(i);
        }
        return chosen;
    });
    k->performEditMenu({ 14, 14 }, true);
    // The chooser holds a reference to the local entries, so it must not outlive this test.
    viewMan->setMenuChooser({});
    int offsets = 0;
    for (const auto& [text, flags] : entries) {
        if (text.rfind("Param +", 0) == 0) {
            ++offsets;
            // Only the entry of the current offset, 3, may carry the check mark.
            EXPECT_EQ((flags & KT_ViewMan::kFlagChecked) != 0, text == "Param +3") << text;
        }
    }
    EXPECT_EQ(offsets, 16);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].first, "Rec");
    EXPECT_EQ(k->getRecParamOffset(), 5);
    const std::string lines = written([&](std::FILE* f) { k->outputSetup(f); });
    EXPECT_NE(lines.find("\nPROPERTY control='Rec' name='recParamOffset' id='0' value='5'"), std::string::npos)
        << lines;

    KT_ViewControl* made = viewMan->createControl("Rec_Knob", nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->getTypeName(), "Rec_Knob");
    EXPECT_EQ(made->getPosition()->w, 28);
    EXPECT_TRUE(made->isTimerClient());
    // Made without a parent and never added to the tree, so the test deletes it itself.
    delete made;
}

} // namespace
