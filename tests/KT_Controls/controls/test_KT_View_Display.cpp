/*
 * Tests a display control that shows a parameter's value as text or graphic and changes it by
 * menu, drag, wheel, stepping or a beam pulled to another control. The fixture swaps the usual
 * engine for one with hand-made modules: a reference target with companions, a learnable filter
 * and a module that is not offered. A test binds a control to a parameter, feeds it mouse events
 * or menu picks, then reads the value back from the engine or the text from a recording context.
 * Several tests reshape the range of one integer parameter in place, so a second call in the same
 * test also changes what controls bound earlier refer to.
 */
#include "KT_View_Display.h"

#include "KT_AudioObject.h"
#include "KT_Colour.h"
#include "KT_DisplayRecord.h"
#include "KT_Graphic.h"
#include "KT_Menu.h"
#include "KT_ModuleInfo.h"
#include "KT_RecordingContext.h"
#include "KT_ViewControl_Undo.h"
#include "KT_View_Pane.h"

#include "ViewFixture.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

/** A module of hand-made parameters. */
class TableModule : public KT_AudioObject {
public:
    TableModule(KT_AudioMan* owner, const char* name, int group)
        : KT_AudioObject(owner, name)
        , mGroup(group)
    {
    }
    // The module's group number is the one its record carries for the editor's menus.
    void setCircuitIndex(int, bool children, bool siblings) override
    {
        // The index handed in is dropped and the module's own group passed on instead: 1 for the
        // matrix, 0 for the filter and the hidden module.
        KT_AudioObject::setCircuitIndex(mGroup, children, siblings);
    }
    using KT_Tree::add; // the tree's own form stays callable beside this one
    // The returned reference points into a vector, so the next add may move the records and leave
    // it dangling. The same holds for pointers from getOwnParameterInfo: add every parameter
    // before the module goes to the engine.
    KT_parameter& add(const char* shortName, const char* longName, int kind, float min, float max, float def,
        uint32_t flags)
    {
        mParams.emplace_back(shortName, longName, kind, 0, min, max, def);
        mParams.back().flags = flags;
        return mParams.back();
    }
    // Tells the base class how many parameters there are. It has to follow the last add, because
    // the count is taken at this moment, and it comes before addModule in createModules.
    void done() { configure(0, int(mParams.size()), 0, 0, 0); }
    int getParamStructSize() override { return 16; }
    // Four bytes per value, the same stride getParameterPointer uses. The seven matrix parameters
    // need 28 bytes, and index 2 lies at offset 8. Both have to change together.
    int getParamValuesSize() override { return 4 * int(mParams.size()); }
    KT_parameter* getOwnParameterInfo(int i) override
    {
        return i >= 0 && i < int(mParams.size()) ? &mParams[size_t(i)] : nullptr;
    }
    // Gives null for an index out of range and also while the value block does not exist yet, so a
    // caller can ask before the module is set up.
    void* getParameterPointer(int i) override
    {
        return paramValues && i >= 0 && i < int(mParams.size()) ? paramValues + 4 * i : nullptr;
    }

private:
    std::vector<KT_parameter> mParams;
    int mGroup;
};

/** The test engine plus a modulation-matrix slot "MX: Matrix" (a target reference and its companions), a
    filter "Flt: Filter" and a module the editor never offers "Hid: Hidden". */
class MatrixProduct : public KT_HeadlessTestProduct {
public:
    void createModules() override
    {
        KT_HeadlessTestProduct::createModules();
        constexpr uint32_t learn = KT_parameter::kMidiLearnable;
        auto* matrix = new TableModule(this, "MX: Matrix", 1);
        // The order of these parameters matters. The companions of a target are the parameters
        // that follow it up to the next reference, here Amount, Curve, Depth and Mode. Next ends
        // the run, so After belongs to no companion set of Target and keeps its value when Target
        // is unassigned.
        matrix->add("Target", "Target", KT_parameter::kKindReference, -1, 1000, -1, 0x10000);
        matrix->add("Amount", "Slot #1 Amount", KT_parameter::kKindInteger, 0, 3, 1, 0);
        matrix->add("Curve", "Curve", KT_parameter::kKindInteger, 0, 2, 2, 0);
        matrix->add("Depth", "Depth", KT_parameter::kKindContinuous, 0, 1, 0, 0);
        // With 200 values this companion alone is larger than the hundred entries the companion
        // submenus may hold together, which the submenu test relies on.
        matrix->add("Mode", "Mode", KT_parameter::kKindInteger, 0, 199, 5, 0);
        matrix->add("Next", "Next", KT_parameter::kKindReference, -1, 1000, -1, 0);
        matrix->add("After", "After", KT_parameter::kKindInteger, 0, 3, 2, 0);
        matrix->done();
        addModule(matrix);
        auto* filter = new TableModule(this, "Flt: Filter", 0);
        filter->add("Cutoff", "Cutoff", KT_parameter::kKindContinuous, 0, 1, 0.5f, learn);
        filter->add("Reso", "Resonance", KT_parameter::kKindContinuous, 0, 1, 0, learn);
        // Learnable like its two neighbours but an integer, so that the parameter menu can be seen
        // to leave it out for its kind alone.
        filter->add("Type", "Type", KT_parameter::kKindInteger, 0, 3, 0, learn);
        filter->done();
        addModule(filter);
        auto* hidden = new TableModule(this, "Hid: Hidden", 0);
        // Continuous and learnable, so it would qualify for the parameter menu. What keeps it out
        // is that its module is not marked.
        hidden->add("Secret", "Secret", KT_parameter::kKindContinuous, 0, 1, 0, learn);
        hidden->done();
        addModule(hidden);
    }
};

/** Records the frame positions it is drawn at. */
class FrameGraphic : public KT_Graphic {
public:
    using KT_Graphic::KT_Graphic;
    void drawFrame(KT_Context*, const KT_Rect&, int, int, float value, float, float) override { frames.push_back(value); }
    std::vector<float> frames;
};

/** A control that takes a parameter only as a modulation source (kind 4) and records it. */
class SourceTaker : public TestControl {
public:
    using TestControl::TestControl;
    bool acceptsModSource(int kind, const char*, const int* record) override { return kind == 4 && record; }
    void assignModSource(int kind, const char*, const int* record) override
    {
        if (kind == 4 && record)
            taken = *record;
    }
    // Offers no parameter as a beam target, which leaves handing over the source as the way a beam
    // can end on this control.
    KT_parameter* findMetaTargetParameter(int, const char*, const int*) override { return nullptr; }
    int taken = -1;
};

using Entries = std::vector<std::pair<std::string, int>>;

class Displays : public ViewFixture {
protected:
    // The old objects go in reverse order of dependence: the view manager uses the interface, and
    // the interface uses the engine. The old engine is disengaged first, because make_unique
    // builds the new one before the assignment deletes the old. viewInterface owns the naming
    // interface, and the raw pointer is kept so that tests can fill in its names.
    void SetUp() override
    {
        ViewFixture::SetUp();
        viewMan.reset();
        viewInterface.reset();
        engine->disengage();
        engine = std::make_unique<MatrixProduct>();
        engine->engage();
        naming = new NamingInterface(engine.get());
        viewInterface.reset(naming);
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
        root = make({ 0, 0, 600, 400 });
    }
    KT_parameter* find(const char* module, const char* name) { return viewInterface->findParameter(module, name); }
    // Changes the limits and default of the shared parameter "Int" in place instead of making a
    // new one. That is why tests can read the result through param("Int") later.
    KT_parameter* intRange(float min, float max, float def = 0)
    {
        KT_parameter* p = param("Int");
        p->min = min;
        p->max = max;
        p->defaultValue = def;
        return p;
    }
    // A null parameter gives an unbound control. Each display sits at (10, 10) and is 64 by 12, so
    // the click point (20, 15) used throughout lies inside it.
    KT_View_Display* display(KT_parameter* p, float value)
    {
        auto* d = place<KT_View_Display>({ 10, 10, 64, 12 }, root);
        if (p) {
            d->connectParameterPort(0, p);
            d->ParameterValueSet(0, &value);
        }
        return d;
    }
    float valueOf(KT_parameter* p) { return engine->getParameterValue(p->ParamID, false); }
    // Returns -1 when the entry is absent, since 0 is a valid result: the flags of a plain entry
    // without a tick. With equal texts the first one counts.
    static int flagsOf(const Entries& entries, const std::string& text)
    {
        for (const auto& e : entries)
            if (e.first == text)
                return e.second;
        return -1;
    }
    static std::string drawnText(KT_View_Display* d)
    {
        KT_RecordingContext context;
        d->draw(&context);
        // The prefix is 10 characters long, so the text starts at index 10 and runs to the next
        // quote. A value name with an apostrophe would be cut there. The first text drawn is the
        // one returned.
        for (const std::string& call : context.calls())
            if (call.rfind("drawText '", 0) == 0)
                return call.substr(10, call.find('\'', 10) - 10);
        return "(nothing)";
    }

    NamingInterface* naming = nullptr;
    KT_ViewControl* root = nullptr;
};

TEST_F(Displays, AClickOpensTheMenuForNarrowRangesAndDragsWideOnes)
{
    const struct {
        float max;
        bool drags;
        // The two limits differ. A plain click opens the menu for up to 50 values (maximum 49) and
        // drags from 51 on, while the context menu lists the values for up to 40 (maximum 39).
        bool contextValues;
    } cases[] = { { 3, false, true }, { 39, false, true }, { 40, false, false }, { 49, false, false }, { 50, true, false } };
    for (const auto& c : cases) {
        KT_View_Display* d = display(intRange(0, c.max), 1);
        const Entries menu = menuOf([&] { EXPECT_EQ(d->mouseDown({ 20, 15 }, 0), c.drags) << c.max; });
        EXPECT_EQ(menu.empty(), c.drags) << c.max;
        if (!c.drags) {
            EXPECT_EQ(int(menu.size()), int(c.max) + 1) << c.max;
        }
        const Entries context = menuOf([&] { d->mouseDown({ 20, 15 }, KT_ViewControl::kModControl); });
        // The entry "2" is looked for because the value 2 exists in each of the ranges, even the
        // smallest one, 0 to 3.
        EXPECT_EQ(flagsOf(context, "2") != -1, c.contextValues) << c.max;
        d->mouseUp({ 20, 15 }, 0);
    }
    // A menu parameter or a modulation source with more than five values always uses the menu.
    KT_parameter* source = param("Source");
    KT_View_Display* d = display(source, 0);
    EXPECT_EQ(d->getDragMode(), KT_View_Display::kMenuForce);
    // An unbound display or one whose range is a single value takes no click.
    EXPECT_FALSE(display(nullptr, 0)->mouseDown({ 20, 15 }, 0));
    EXPECT_FALSE(display(intRange(2, 2), 2)->mouseDown({ 20, 15 }, 0));
}

TEST_F(Displays, DraggingUpRaisesTheValueAndNormedTravelSpansTheRange)
{
    KT_View_Display* d = display(intRange(0, 100, 10), 0);
    // The handlers are called directly on the control, without a hit test, so the press may lie
    // far below its rectangle to leave room for moving up. Smaller y raises the value, here by one
    // unit per pixel: 10 pixels give 10.
    ASSERT_TRUE(d->mouseDown({ 20, 300 }, 0));
    d->mouseDrag({ 20, 290 }, 0);
    EXPECT_FLOAT_EQ(valueOf(param("Int")), 10);
    d->mouseUp({ 20, 290 }, 0);

    // 50 % of a 400-high editor spans the whole range: 200 pixels up go from 0 to 100, half a unit waits.
    d->setProperty("normedMouseTravel", 0, "50");
    const float zero = 0;
    d->ParameterValueSet(0, &zero);
    ASSERT_TRUE(d->mouseDown({ 20, 300 }, 0));
    d->mouseDrag({ 20, 299 }, 0);
    EXPECT_FLOAT_EQ(valueOf(param("Int")), 0);
    // Measured from the press at y 300, 200 pixels stand for the range of 100. So 1 pixel is half
    // a unit and does not show yet, 100 pixels give 50 and 200 give 100. The 300 pixels at the end
    // would give 150, which stops at the maximum.
    d->mouseDrag({ 20, 200 }, 0);
    EXPECT_FLOAT_EQ(valueOf(param("Int")), 50);
    d->mouseDrag({ 20, 100 }, 0);
    EXPECT_FLOAT_EQ(valueOf(param("Int")), 100);
    d->mouseDrag({ 20, 0 }, 0);
    EXPECT_FLOAT_EQ(valueOf(param("Int")), 100);

    // Once a drag started, a double click goes back to the default.
    d->doubleClick({ 20, 0 }, 0);
    EXPECT_FLOAT_EQ(valueOf(param("Int")), 10);
}

TEST_F(Displays, IterateStepsAndWrapsAndTheWheelSkipsMaskedValues)
{
    KT_View_Display* d = display(intRange(0, 3), 2);
    // A text other than "yes" switches stepping on as well. From 2 the clicks go to 3, wrap to 0
    // and then reach 1.
    d->setProperty("iterate", 1, "anything");
    const float expected[] = { 3, 0, 1 };
    for (float e : expected) {
        EXPECT_TRUE(d->mouseDown({ 20, 15 }, 0));
        EXPECT_FLOAT_EQ(valueOf(param("Int")), e);
    }
    // The handler is called without a mouse-down before it, so the value moves by one here, from 1
    // to 2.
    d->doubleClick({ 20, 15 }, 0); // mouse-down and double click: two steps
    EXPECT_FLOAT_EQ(valueOf(param("Int")), 2);

    KT_parameter* p = intRange(0, 7);
    p->sourcesRestricted = 1;
    // Bit n allows value n, so 1, 4 and 6 remain of the range 0 to 7. The wheel jumps from 1 to 4
    // to 6 and stays put when no allowed value follows in its direction. An amount of 0 changes
    // nothing.
    p->allowedSources[0] = (1u << 1) | (1u << 4) | (1u << 6);
    KT_View_Display* w = display(p, 1);
    // Empties the history of what the stepping above left in it, so that the size checked later
    // counts the wheel steps alone.
    viewMan->flushUndo();
    const struct {
        float amount;
        float value;
    } wheel[] = { { 1, 4 }, { 1, 6 }, { 1, 6 }, { -1, 4 }, { -1, 1 }, { -1, 1 }, { 0, 1 }, { 1, 4 } };
    for (const auto& step : wheel) {
        w->mouseWheel(step.amount, 0);
        EXPECT_FLOAT_EQ(valueOf(p), step.value) << step.amount;
    }
    // All wheel steps form one undo step, committed when another control is selected.
    viewMan->setSelectedControl(d, true);
    EXPECT_EQ(viewMan->getUndoHistorySize(), 1);
    viewMan->undo();
    EXPECT_FLOAT_EQ(valueOf(p), 1);
    p->sourcesRestricted = 0;
}

TEST_F(Displays, TheValueMenuLeavesOutHiddenAndMaskedValues)
{
    // The position in this list is the value. A name that starts with # is still drawn when its
    // value is current, but it gets no menu entry.
    naming->names = { "Sine", "#hidden", "Square", "Noise" };
    KT_parameter* p = intRange(0, 3);
    KT_View_Display* d = display(p, 1);
    EXPECT_EQ(drawnText(d), "#hidden");
    Entries menu = menuOf([&] { d->mouseDown({ 20, 15 }, 0); }, "Square");
    EXPECT_EQ(menu, (Entries { { "Sine", 0 }, { "Square", 0 }, { "Noise", 0 } }));
    // Square is the second entry but has value 2: a pick is mapped by value and not by position in
    // the menu, which matters as soon as an entry is left out.
    EXPECT_FLOAT_EQ(valueOf(p), 2);

    d->setProperty("Value Menu upside down", 0, "YES");
    p->sourcesRestricted = 1;
    // The bits allow values 0 and 2, Sine and Square. Turned upside down, the higher value comes
    // first, and it carries the tick because the pick above made it current.
    p->allowedSources[0] = 0b0101;
    menu = menuOf([&] { d->mouseDown({ 20, 15 }, 0); });
    const int ticked = KT_ViewMan::kFlagCheckable | KT_ViewMan::kFlagChecked;
    EXPECT_EQ(menu, (Entries { { "Square", ticked }, { "Sine", 0 } }));
    p->sourcesRestricted = 0;

    // Publishing names the parameter and the value.
    d->mouseEnter({ 20, 15 });
    EXPECT_STREQ(viewMan->getDisplayRecord(0)->value, "Square");
    EXPECT_STREQ(viewMan->getDisplayRecord(0)->name, p->longName);
}

TEST_F(Displays, DrawingFollowsDefaultsFeedbackAndInactiveValues)
{
    naming->names = { "Off", "Low", "High" };
    KT_View_Display* d = display(intRange(0, 2, 0), 0);
    EXPECT_EQ(drawnText(d), "Off");
    d->setProperty("invisibleDefault", 1, "");
    KT_RecordingContext empty;
    d->draw(&empty);
    EXPECT_TRUE(empty.calls().empty());
    const float one = 1;
    d->ParameterValueSet(0, &one);
    EXPECT_EQ(drawnText(d), "Low");

    FrameGraphic frames(viewMan.get(), 0);
    d->setGraphic(&frames, 1);
    d->setProperty("only On-Off Feedback", 0, "YES");
    for (float v : { 0.0f, 2.0f, 1.0f }) {
        d->setParameterValue(0, &v);
        KT_RecordingContext context;
        d->draw(&context);
    }
    // The three values are 0, 2 and 1. The default 0 draws no frame, and both others reach the
    // graphic as 1, so the picture shows on or off and not how far the value is.
    EXPECT_EQ(frames.frames, (std::vector<float> { 1, 1 })) << "the default is not drawn at all";
    d->setProperty("invisibleDefault", 1, "");
    d->setGraphic(nullptr, 1);
    EXPECT_EQ(drawnText(d), "(nothing)");

    // The inactive value takes its own colour.
    KT_View_Display* e = display(intRange(0, 2, 0), 2);
    KT_Colour text(viewMan.get(), "text", 0x00FF00FF), inactive(viewMan.get(), "inactive", 0x808080FF);
    e->setColour(&text, 2);
    e->setColour(&inactive, 3);
    e->setProperty("inactiveValue", 0, "2");
    KT_RecordingContext context;
    e->draw(&context);
    std::string calls;
    for (const std::string& call : context.calls())
        calls += call + "\n";
    // 0x80 / 255 is 0.502 and prints as 0.50. The text colour consists of 00 and FF bytes, so it
    // could not produce this number.
    EXPECT_NE(calls.find("setColourRGBA 0.50"), std::string::npos) << calls;
}

TEST_F(Displays, AClientPaneFollowsOnlyValuesItHasLayersFor)
{
    auto* pane = place<KT_View_Pane>({ 100, 100, 100, 100 }, root);
    pane->setName("Pages");
    pane->setNumLayers(4);
    KT_View_Display* d = display(intRange(0, 7), 0);
    d->setProperty("clientpane", 1, "Pages");
    ASSERT_EQ(d->getClientPane(), pane);
    for (int v = 0; v <= 7; ++v) {
        const float value = float(v);
        d->ParameterValueSet(0, &value);
        // Four layers take the values 0 to 3. For 4 to 7 the pane stays on layer 3, the last one
        // it could follow.
        EXPECT_EQ(pane->getCurrentLayer(), v <= 3 ? v : 3) << v;
    }
    testing::internal::CaptureStdout();
    d->setProperty("clientpane", 1, "Nowhere");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
        "WOOOPS... " + std::string(d->getName()) + " wants clientpane Nowhere, but it doesn't exist...\n");
    EXPECT_EQ(d->getClientPane(), nullptr);

    d->setProperty("clientpane", 1, "Pages");
    d->setProperty("iterate", 1, "yes");
    d->setProperty("normedMouseTravel", 0, "25");
    const std::string text = written([&](std::FILE* f) { d->outputProperties(f); });
    const std::string name = d->getName();
    // Each expected line begins with its line break, so a match cannot start in the middle of
    // another line.
    for (const std::string& line : {
             "\nPROPERTY control='" + name + "' name='clientpane' id='1' value='Pages'",
             "\nPROPERTY control='" + name + "' name='iterate' id='1' value='yes'",
             "\nPROPERTY control='" + name + "' name='normedMouseTravel' id='0' value='25'",
         })
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
    // A pane deleted (a skin reload) reads as none.
    pane->remove();
    delete pane;
    EXPECT_EQ(d->getClientPane(), nullptr);
    // With the pane deleted, a value change must not reach for it any more. There is nothing to
    // compare here; the test passes if the call returns.
    const float two = 2;
    d->ParameterValueSet(0, &two);
}

TEST_F(Displays, ModulationSourcesAreFoundByValueName)
{
    naming->names = { "none", "LFO1", "Test:Float" };
    KT_View_Display* d = display(intRange(0, 2), 0);
    // Kind 0 looks a source up by name, and the result is the value that bears this name. Kind 4
    // takes a parameter and matches it as module and short name, so "Float" is found as
    // "Test:Float" at value 2.
    EXPECT_EQ(d->findValueForSource(0, "LFO1", nullptr), 1);
    EXPECT_EQ(d->findValueForSource(0, "LFO9", nullptr), KT_View_Display::kNotFound);
    EXPECT_EQ(d->findValueForSource(4, nullptr, param("Float")), 2);
    EXPECT_TRUE(d->acceptsModSource(4, nullptr, &param("Float")->ParamID));
    d->assignModSource(0, "LFO1", nullptr);
    EXPECT_FLOAT_EQ(valueOf(param("Int")), 1);
    // A display of a modulation source never takes a source by name.
    KT_View_Display* s = display(param("Source"), 0);
    EXPECT_EQ(s->findValueForSource(0, "LFO1", nullptr), KT_View_Display::kNotFound);
    // The "target" port answers an unnamed meta source.
    d->connectParameterPort(2, param("Float"));
    EXPECT_EQ(d->findMetaTargetParameter(1, nullptr, nullptr), param("Float"));
}

// Parameter references -----------------------------------------------------------------------------------

TEST_F(Displays, AReferenceShowsItsParameterAndItsMenuUnassigns)
{
    KT_parameter* target = find("MX", "Target");
    KT_View_Display* d = display(target, -1);
    EXPECT_EQ(drawnText(d), "none");
    const int ticked = KT_ViewMan::kFlagCheckable | KT_ViewMan::kFlagChecked;
    Entries menu = menuOf([&] { d->mouseDown({ 20, 15 }, KT_ViewControl::kModControl); });
    EXPECT_EQ(flagsOf(menu, "not assigned"), ticked);

    KT_parameter* cutoff = find("Flt", "Cutoff");
    // A reference holds the ParamID of its target as a float, and -1 stands for no target.
    const float id = float(cutoff->ParamID);
    d->ParameterValueSet(0, &id);
    EXPECT_EQ(drawnText(d), "Flt: Cutoff");
    EXPECT_STREQ(viewMan->getDisplayRecord(0)->value, "Flt: Cutoff");

    // Companions set away from their defaults come back when the target is unassigned.
    const struct {
        const char* name;
        float set;
        float after;
    } companions[] = { { "Amount", 3, 1 }, { "Curve", 0, 2 }, { "Mode", 9, 5 }, { "After", 0, 0 } };
    // Amount, Curve and Mode return to their defaults 1, 2 and 5. After stays at 0 although its
    // default is 2, because it lies behind the next reference and is no companion of this target.
    for (const auto& c : companions) {
        const float v = c.set;
        viewInterface->view_setParameter(find("MX", c.name)->ParamID, &v);
    }
    menu = menuOf([&] { d->mouseDown({ 20, 15 }, KT_ViewControl::kModControl); }, "Unassign Filter:Cutoff");
    EXPECT_EQ(flagsOf(menu, "Unassign Filter:Cutoff"), 0);
    EXPECT_FLOAT_EQ(valueOf(target), -1);
    for (const auto& c : companions)
        EXPECT_FLOAT_EQ(valueOf(find("MX", c.name)), c.after) << c.name;

    // Not a matrix target: only the value is cleared, with a log line.
    KT_View_Display* plain = display(param("Ref"), id);
    LogCapture log;
    plain->setValueByIndex(KT_View_Display::kUnassign, nullptr);
    EXPECT_NE(log.take().find("Not a Modmatrix target"), std::string::npos);
    EXPECT_FLOAT_EQ(valueOf(param("Ref")), -1);
}

TEST_F(Displays, TheParameterMenuGroupsOfferedModulesAndRecentClicks)
{
    viewInterface->setModuleFlagByName("Flt", true);
    viewInterface->setModuleFlagByName("Hid", false);
    KT_View_Display* d = display(find("MX", "Target"), -1);
    Entries menu = menuOf([&] { d->performContextMenu_Parameter({ 20, 15 }, 0); });
    EXPECT_EQ(flagsOf(menu, "Assign Recent"), -1);
    EXPECT_NE(flagsOf(menu, "Filter"), -1);
    EXPECT_NE(flagsOf(menu, "Cutoff"), -1);
    EXPECT_NE(flagsOf(menu, "Resonance"), -1);
    EXPECT_EQ(flagsOf(menu, "Type"), -1) << "integer parameters are not offered";
    EXPECT_EQ(flagsOf(menu, "Secret"), -1) << "modules not marked are not offered";

    // Clicks on controls of continuous learnable parameters fill "Assign Recent".
    auto* knob = make({ 300, 10, 20, 20 }, root);
    knob->connectParameterPort(0, find("Flt", "Reso"));
    vec2 at { 305, 15 };
    // This click goes through the view manager, which looks for the control at the point, instead
    // of straight to the knob's handler. It is this path that fills the recent list.
    viewMan->handleMouseDown(at, 0);
    viewMan->handleMouseUp(at);
    menu = menuOf([&] { d->performContextMenu_Parameter({ 20, 15 }, 0); }, "Filter: Resonance");
    EXPECT_NE(flagsOf(menu, "Assign Recent"), -1);
    EXPECT_FLOAT_EQ(valueOf(find("MX", "Target")), float(find("Flt", "Reso")->ParamID));
    menu = menuOf([&] { d->performContextMenu_Parameter({ 20, 15 }, 0); });
    EXPECT_EQ(flagsOf(menu, "Resonance") & KT_ViewMan::kFlagChecked, KT_ViewMan::kFlagChecked);
}

TEST_F(Displays, CompanionSubmenusSkipBoundCompanionsAndStopAtAHundredValues)
{
    KT_View_Display* d = display(find("MX", "Target"), -1);
    auto* curve = make({ 300, 10, 20, 20 }, root);
    // A companion that already has a control of its own gets no submenu, which is why Curve is
    // missing from the titles. Depth is missing too, being continuous with no list of values.
    curve->connectParameterPort(0, find("MX", "Curve"));
    KT_Menu::Menu menu;
    ASSERT_TRUE(d->addModMatrixOptions(&menu));
    std::vector<std::string> titles;
    int values = 0;
    for (const auto& item : menu.getEntries())
        if (auto* sub = dynamic_cast<KT_Menu::Menu*>(item.get())) {
            titles.push_back(sub->getTitle());
            values += sub->getNumItems();
        }
    EXPECT_EQ(titles, (std::vector<std::string> { "Amount", "Mode" }));
    // Amount has 4 values and Mode 200. The submenus share the limit of 100, so a full Amount
    // leaves 96 entries for Mode.
    EXPECT_EQ(values, 100);
    // A companion entry sets that parameter, not the reference.
    menu.findSubMenu("Amount")->findAction("2")->trigger();
    EXPECT_FLOAT_EQ(valueOf(find("MX", "Amount")), 2);
    EXPECT_FLOAT_EQ(valueOf(find("MX", "Target")), -1);
}

TEST_F(Displays, TheBeamAssignsALearnableTargetOrHandsTheSourceOver)
{
    KT_View_Display* d = display(find("MX", "Target"), -1);
    auto* knob = make({ 300, 10, 20, 20 }, root);
    knob->connectParameterPort(0, find("Flt", "Cutoff"));
    auto* taker = make<SourceTaker>({ 300, 100, 20, 20 }, root);

    ASSERT_TRUE(d->mouseDown({ 20, 15 }, 0));
    EXPECT_TRUE(d->isBeamActive());
    // While the beam is active the display is in the list of controls drawn on top, so that the
    // beam can cross its neighbours. A negative index means it is not listed, as checked after the
    // release.
    EXPECT_GE(viewMan->findOnTop(d), 0);
    d->mouseDrag({ 305, 15 }, 0);
    EXPECT_EQ(KT_View_Display::getBeamTarget(), knob);
    KT_Rect beam;
    d->getBounds(beam);
    EXPECT_LE(beam.x, 10);
    // The knob ends at x 320, so the bounds have to reach at least 3 pixels past it as well as
    // cover the display itself.
    EXPECT_GE(beam.x + beam.w, 323);
    EXPECT_FLOAT_EQ(d->getPosition()->w, 64) << "hit tests keep the control's own rectangle";
    KT_RecordingContext context;
    d->drawOnTop(&context);
    EXPECT_FALSE(context.calls().empty());
    d->mouseUp({ 305, 15 }, 0);
    EXPECT_FALSE(d->isBeamActive());
    EXPECT_LT(viewMan->findOnTop(d), 0);
    // The beam target is static, one for all displays, and has to be cleared on release so that no
    // later beam starts with an old target.
    EXPECT_EQ(KT_View_Display::getBeamTarget(), nullptr);
    EXPECT_FLOAT_EQ(valueOf(find("MX", "Target")), float(find("Flt", "Cutoff")->ParamID));

    // Released over a control that only takes the parameter as a source: the source is handed over.
    d->mouseDown({ 20, 15 }, 0);
    d->mouseDrag({ 305, 105 }, 0);
    d->mouseUp({ 305, 105 }, 0);
    // The taker receives the display's own parameter, Target, as the source. The reference itself
    // keeps pointing at Cutoff from the first beam.
    EXPECT_EQ(taker->taken, find("MX", "Target")->ParamID);
    EXPECT_FLOAT_EQ(valueOf(find("MX", "Target")), float(find("Flt", "Cutoff")->ParamID));

    // Released over empty space: nothing.
    d->mouseDown({ 20, 15 }, 0);
    d->mouseDrag({ 500, 300 }, 0);
    d->mouseUp({ 500, 300 }, 0);
    EXPECT_FLOAT_EQ(valueOf(find("MX", "Target")), float(find("Flt", "Cutoff")->ParamID));
}

TEST_F(Displays, TheEditMenuTogglesIterateAndInvisibleDefaultEachTimeItOpens)
{
    KT_View_Display* d = display(nullptr, 0);
    for (const char* entry : { "iterate", "invisible Default" }) {
        for (bool expected : { true, false }) {
            // Each round builds a new menu, because the tick is set from the state at the time the
            // items are added. The tick therefore shows the state before the click, the opposite
            // of what the trigger leads to.
            KT_Menu::Menu menu;
            d->addEditMenuItems(&menu, { 0, 0 }, 0);
            KT_Menu::Action* action = menu.findAction(entry);
            ASSERT_NE(action, nullptr) << entry;
            EXPECT_EQ(action->isChecked(), !expected) << entry;
            action->trigger();
            const std::string setup = written([&](std::FILE* f) { d->outputProperties(f); });
            const std::string property = std::string(entry) == "iterate" ? "iterate" : "invisibleDefault";
            // The property is written while the option is on and left out again once it is off, so
            // its presence in the output tells the state.
            EXPECT_EQ(setup.find("name='" + property + "'") != std::string::npos, expected) << entry;
        }
    }
    EXPECT_FALSE(d->isIterating()) << "twice leaves it as it was";
}

} // namespace
