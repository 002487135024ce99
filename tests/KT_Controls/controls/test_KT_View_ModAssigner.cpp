/*
 * Exercises modulation assigners in a headless editor: an assigner stands for one source, the
 * matrix slots MM1 to MM4 say which parameters that source moves, and the controls bound to those
 * parameters become its clients. The fixture builds engine, view interface and view manager in
 * that order; the tests then fill slots, press, drag or tick the timer. The slots in the engine
 * are the shared state that the highlight, the menus and the drops work on. Results are read back
 * from the engine, the controls, recorded drawing calls or a captured log. Choosers answer menus
 * and dialogs and must be installed before the call that opens one.
 */
#include "KT_Colour.h"
#include "KT_Menu.h"
#include "KT_ModMatrix.h"
#include "KT_RecordingContext.h"
#include "KT_View_Knob.h"
#include "KT_View_ModAssigner.h"
#include "KT_View_Slider.h"

#include "ViewFixture.h"

#include <algorithm>
#include <cstdint>

namespace {

/** A modulated control whose port 0 points at a parameter without a connection at the view interface (which
    takes only so many controls per parameter). */
class BareClient : public KT_View_ModClient {
public:
    // Both tables are static because they are linked by bare pointers: kPorts points at kKinds,
    // and the constructor hands the address of kPorts to initSlots through a descriptor that is
    // gone when the constructor returns.
    static constexpr int32_t kKinds[] = { KT_parameter::kKindContinuous };
    static constexpr KT_PortDescriptor kPorts[] = { { 0, "Value", 1, kKinds } };

    BareClient(KT_ViewMan* viewMan, const KT_Rect& bounds, KT_parameter* parameter)
        : KT_View_ModClient(viewMan, &bounds)
    {
        KT_ControlClassDescriptor d;
        d.numPorts = 1;
        d.portDescriptors = kPorts;
        initSlots(d);
        // Written straight into the port that initSlots has just set up, not through
        // connectParameterPort, so that one parameter can carry the 102 controls of the
        // hundred-client test.
        mPorts[0].parameter = parameter;
    }
    // Takes the parameter out before the base class destructors run, so they find the port empty,
    // just as the view interface has no connection on record for it.
    ~BareClient() override { mPorts[0].parameter = nullptr; }
    const char* getTypeName() const override { return "Bare"; }
};

/** An editor over the test engine with four matrix slots; an assigner for "LFO1" (source 1) at the top left. */
class Assigners : public ViewFixture {
protected:
    // Replaces the base SetUp without calling it, because these tests need an engine with four
    // slots. The order is fixed: the view interface takes the engine's pointer, the view manager
    // takes the view interface's, and makeAssigner needs the view manager.
    void SetUp() override
    {
        KT_View_Knob::registerType();
        KT_View_ModAssigner::registerType();
        engine = std::make_unique<KT_HeadlessTestProduct>(4);
        engine->engage();
        viewInterface = std::make_unique<KT_Headless_View_Interface>(engine.get());
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
        assigner = makeAssigner("LFO1", { 0, 0, 64, 12 });
    }
    // The new control is handed to the view manager with addControl; the fixture keeps a bare
    // pointer and does not delete it. Edit state 0 lets presses act on the control instead of
    // editing the layout. The source is set by name and resolved to an index later.
    KT_View_ModAssigner* makeAssigner(const char* source, const KT_Rect& bounds)
    {
        auto* a = new KT_View_ModAssigner(viewMan.get(), &bounds);
        viewMan->addControl(a, nullptr);
        a->setVisible(true, -1, false);
        a->setEditState(0);
        a->setProperty("ModSource", 0, source);
        return a;
    }
    /** A knob out of edit mode at the bounds, bound to the "Test" parameter. */
    KT_View_Knob* knob(const char* parameter, const KT_Rect& bounds = { 100, 100, 48, 48 })
    {
        auto* k = new KT_View_Knob(viewMan.get(), &bounds);
        viewMan->addControl(k, nullptr);
        k->setVisible(true, -1, false);
        k->setEditState(0);
        k->connectParameterPort(0, param(parameter));
        return k;
    }
    // Slots count from 1, so slot 2 is the module "MM2". The helpers below dereference the result
    // unchecked, so slot must be 1 to 4 and name an existing slot parameter.
    KT_parameter* slotParam(int slot, const char* name)
    {
        return viewInterface->findParameter(("MM" + std::to_string(slot)).c_str(), name);
    }
    float slotValue(int slot, const char* name) { return engine->getParameterValue(slotParam(slot, name)->ParamID, false); }
    void setSlot(int slot, const char* name, float value)
    {
        engine->setParameterValue(slotParam(slot, name)->ParamID, false, value);
    }
    /** Fills a slot: source, via, the two Dest values (parameter names of "Test", or none). */
    void assign(int slot, int source, const char* dest1, const char* dest2 = nullptr, int via = 0)
    {
        // A destination is stored as the ParamID of its target, converted to float, and 0 stands
        // for none. The depths are not written, so a test that cares about them sets them itself.
        setSlot(slot, "Source", float(source));
        setSlot(slot, "Via", float(via));
        setSlot(slot, "Dest1", dest1 ? float(param(dest1)->ParamID) : 0);
        setSlot(slot, "Dest2", dest2 ? float(param(dest2)->ParamID) : 0);
    }
    /** Presses the assigner, drags the beam to the point and releases there. */
    void dragTo(vec2 point)
    {
        // The press is at the middle of the 64 by 12 box that SetUp gives the assigner. A failing
        // ASSERT here leaves dragTo alone; the calling test goes on.
        ASSERT_TRUE(assigner->mouseDown({ 32, 6 }, 0));
        assigner->mouseDrag(point, 0);
        assigner->mouseUp(point, 0);
    }
    /** Lets the headless menus choose the first entry with the text. */
    void chooseText(const std::string& text)
    {
        // The text is captured by copy because the chooser outlives this call and stays installed
        // until another one replaces it. It answers with the index of the entry, or with -1 for no
        // choice; entries without text are skipped.
        viewMan->setMenuChooser([text](std::span<const KT_MenuItem> items) {
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i].text && text == items[i].text)
                    return int(i);
            return -1;
        });
    }
    static std::vector<std::string> texts(std::span<const KT_MenuItem> items)
    {
        // Copies the texts so that a test can compare them after the menu has closed. A null text
        // becomes an empty string and keeps its place, so the indexes still match the items.
        std::vector<std::string> out;
        for (const KT_MenuItem& item : items)
            out.push_back(item.text ? item.text : "");
        return out;
    }

    KT_View_ModAssigner* assigner = nullptr;
};

} // namespace

TEST_F(Assigners, APressShowsEveryDestinationOfItsSourceAndTheBackgroundEndsIt)
{
    // The three knobs stand side by side without overlapping. Float and Level hang on slot 1 with
    // source 1, Width on slot 2 with source 2, so a press on the LFO1 assigner has to pick out two
    // of the three.
    KT_View_Knob* onFloat = knob("Float");
    KT_View_Knob* onLevel = knob("Level", { 160, 100, 48, 48 });
    KT_View_Knob* onInt = knob("Width", { 220, 100, 48, 48 });
    assign(1, 1, "Float", "Level");
    assign(2, 2, "Width");
    ASSERT_EQ(assigner->resolveSourceIndex(), 1);

    EXPECT_TRUE(assigner->mouseDown({ 32, 6 }, 0));
    // The release comes without a drag, and the highlight has to survive it: a click leaves the
    // targets shown until something else ends it.
    assigner->mouseUp({ 32, 6 }, 0);
    EXPECT_TRUE(assigner->isHighlighting());
    EXPECT_EQ(onFloat->getDepthParameter(), slotParam(1, "Depth1"));
    EXPECT_EQ(onLevel->getDepthParameter(), slotParam(1, "Depth2"));
    EXPECT_FALSE(onInt->isModulated()); // another source's slot
    ASSERT_EQ(assigner->getClientCount(), 2);
    EXPECT_EQ(assigner->getClient(0), onFloat);
    EXPECT_EQ(assigner->getClient(1), onLevel);
    EXPECT_EQ(onFloat->getAssigner(), assigner);

    // Another assigner's highlight takes over: the first stops, the clients follow the second.
    KT_View_ModAssigner* second = makeAssigner("LFO2", { 0, 20, 64, 12 });
    // Starts the highlight without a press. LFO2 is source 2, so Width in slot 2 is now the
    // modulated knob, and its depth parameter is Depth1 because it is that slot's first
    // destination.
    second->highlightTargets();
    EXPECT_FALSE(assigner->isHighlighting());
    EXPECT_FALSE(onFloat->isModulated());
    EXPECT_EQ(onInt->getDepthParameter(), slotParam(2, "Depth1"));
    EXPECT_EQ(onInt->getAssigner(), second);

    // A knob bound to a slot parameter asks for its source's assigner when pressed.
    auto* onSlot = knob("Float", { 300, 100, 48, 48 });
    // Port 0 is moved from Float, where the helper bound it, to a parameter of the matrix itself.
    // Slot 1 carries source 1, so the press at the knob's middle has to bring back the LFO1
    // highlight and stop the LFO2 one.
    onSlot->connectParameterPort(0, slotParam(1, "Depth1"));
    ASSERT_TRUE(onSlot->mouseDown({ 324, 124 }, 0));
    onSlot->mouseUp({ 324, 124 }, 0);
    EXPECT_TRUE(assigner->isHighlighting());
    EXPECT_FALSE(second->isHighlighting());
    EXPECT_TRUE(onFloat->isModulated());

    // A press on the background (the root view's message 78) ends it all.
    onInt->sendMessage(0, KT_View_ModAssigner::kMessageBackgroundPress, 0, nullptr);
    // The message goes out from a knob that is not a client of the running assigner and still ends
    // the highlight, and the clients lose their link to the assigner as well.
    EXPECT_FALSE(assigner->isHighlighting());
    EXPECT_FALSE(onFloat->isModulated());
    EXPECT_FALSE(onLevel->isModulated());
    EXPECT_EQ(onFloat->getAssigner(), nullptr);
}

TEST_F(Assigners, TheTimerRebuildsTheHighlightWhenTheMatrixChangesAndRefreshesChangedDepths)
{
    KT_View_Knob* onFloat = knob("Float");
    KT_View_Knob* onLevel = knob("Level", { 160, 100, 48, 48 });
    assign(1, 1, "Float");
    // The slot is already assigned, but ticks do not start a highlight; that takes
    // highlightTargets or a press.
    assigner->timer(); // idle: nothing
    EXPECT_FALSE(onFloat->isModulated());

    assigner->highlightTargets();
    ASSERT_TRUE(onFloat->isModulated());
    assigner->timer();
    EXPECT_FLOAT_EQ(onFloat->getCachedDepth(), 0);

    // A change of depth alone leaves the set of targets as it is, so the tick has nothing to
    // rebuild and just renews the depth the client has cached, from 0 to 42.
    setSlot(1, "Depth1", 42);
    assigner->timer();
    EXPECT_FLOAT_EQ(onFloat->getCachedDepth(), 42);

    // A changed Dest is shown within one tick.
    setSlot(1, "Dest2", float(param("Level")->ParamID));
    assigner->timer();
    EXPECT_TRUE(onLevel->isModulated());
    EXPECT_EQ(assigner->getClientCount(), 2);
    // Clearing the first destination must not end the scan of the slot: Level still hangs on Dest2
    // and stays highlighted while Float drops out.
    setSlot(1, "Dest1", 0);
    assigner->timer();
    EXPECT_FALSE(onFloat->isModulated());
    EXPECT_TRUE(onLevel->isModulated());
}

TEST_F(Assigners, TheSignatureHashesTheDestinationsOfTheSourceWithWrapping)
{
    // All four slots still have source 0 here, so none matches LFO1 and the hash keeps its start
    // value.
    EXPECT_EQ(assigner->computeAssignmentSignature(), 0u);
    setSlot(1, "Source", 1);
    setSlot(1, "Dest1", 5);
    setSlot(1, "Dest2", 7);
    setSlot(2, "Source", 2); // another source: not hashed
    setSlot(2, "Dest1", 9);
    setSlot(3, "Source", 1);
    setSlot(3, "Dest1", 3);
    // Each matching slot folds in Dest1 and then Dest2, multiplying what came before by 1012051.
    // Slot 1 with 5 and 7 gives 7 + 1012051 * 5 = 5060262.
    const uint32_t first = 7u + 1012051u * 5u;
    // Slot 3 goes on from there with Dest1 = 3 and an unset Dest2, the leading 0, which still
    // costs a multiplication. 3 + 1012051 * 5060262 is 5121243217365, far above 2^32, so the
    // arithmetic has to be unsigned 32-bit to agree.
    const uint32_t both = 0u + 1012051u * (3u + 1012051u * first); // wraps past 2^32
    EXPECT_EQ(assigner->computeAssignmentSignature(), both);
}

TEST_F(Assigners, ADropOnAKnobUsesTheFreeDestinationOfTheSlotCarryingTheSource)
{
    KT_View_Knob* target = knob("Float");
    param("Float")->flags |= KT_parameter::kMidiLearnable;
    // The free slot comes first in order, so a drop that looked for free slots before looking for
    // its own source would end up in slot 1 and fail below.
    assign(2, 1, "Int"); // LFO1 on Int through destination 1; slot 1 is free
    // A leftover depth on the unused destination; the drop must reset it to 0, or the new
    // modulation would start at 33.
    setSlot(2, "Depth2", 33);

    dragTo({ 124, 124 });
    EXPECT_FLOAT_EQ(slotValue(2, "Dest2"), float(param("Float")->ParamID));
    EXPECT_FLOAT_EQ(slotValue(2, "Depth2"), 0);
    EXPECT_FLOAT_EQ(slotValue(2, "Dest1"), float(param("Int")->ParamID));
    for (const char* name : { "Source", "Via", "Dest1", "Dest2" })
        EXPECT_FLOAT_EQ(slotValue(1, name), 0) << name; // the free slot is untouched
    // The highlight runs again at the release: the new target shows its depth at once.
    EXPECT_EQ(target->getDepthParameter(), slotParam(2, "Depth2"));
}

TEST_F(Assigners, ADropWithoutASlotOfItsSourceTakesTheFirstFreeSlotAndUndoes)
{
    knob("Float");
    param("Float")->flags |= KT_parameter::kMidiLearnable;
    assign(1, 2, "Int"); // taken by LFO2
    // Slot 2 counts as free because its source is 0, although it still holds a depth and a via.
    // Taking it has to wipe both, so the old values cannot leak into the new assignment.
    setSlot(2, "Depth1", 50);
    setSlot(2, "Via", 3);
    // Closes the undo step of the setup, so that the later undo takes back the drop and not the
    // values written above.
    viewMan->commitUndo();

    dragTo({ 124, 124 });
    EXPECT_FLOAT_EQ(slotValue(2, "Source"), 1);
    EXPECT_FLOAT_EQ(slotValue(2, "Via"), 0);
    EXPECT_FLOAT_EQ(slotValue(2, "Dest1"), float(param("Float")->ParamID));
    // A newly taken slot gets -1 in the destination it does not use, whereas removing a modulation
    // through a menu writes 0. Code that reads destinations has to take both as none.
    EXPECT_FLOAT_EQ(slotValue(2, "Dest2"), -1);
    EXPECT_FLOAT_EQ(slotValue(2, "Depth1"), 0);
    EXPECT_FLOAT_EQ(slotValue(1, "Dest1"), float(param("Int")->ParamID));

    viewMan->commitUndo();
    viewMan->undo();
    EXPECT_FLOAT_EQ(slotValue(2, "Source"), 0);
    // Accepts 0 as well as -1, since either value means that the destination is empty again.
    EXPECT_LE(slotValue(2, "Dest1"), 0);
}

TEST_F(Assigners, WithEverySlotTakenTheDropLogsAndChangesNothing)
{
    knob("Float");
    param("Float")->flags |= KT_parameter::kMidiLearnable;
    for (int slot = 1; slot <= 4; ++slot)
        assign(slot, 2 + slot, "Int");
    LogCapture log;
    dragTo({ 124, 124 });
    const std::string text = log.take();
    size_t notFree = 0;
    // Goes on one character after each hit, so every occurrence is counted; four are expected, one
    // per slot that was tried.
    for (size_t at = text.find("not free"); at != std::string::npos; at = text.find("not free", at + 1))
        ++notFree;
    EXPECT_EQ(notFree, 4u);
    EXPECT_NE(text.find("setting up Matrix for LFO1 on Test Module:Float"), std::string::npos);
    EXPECT_GT(text.find("MatrixTarget is nullptr :-("), text.rfind("not free"));
    for (int slot = 1; slot <= 4; ++slot)
        EXPECT_FLOAT_EQ(slotValue(slot, "Source"), float(2 + slot));
}

TEST_F(Assigners, ADropOnASourceSelectorSetsItToTheSource)
{
    TestControl* selector = make({ 100, 100, 48, 48 });
    // The target is bound to a parameter that itself holds a source number, so the drop writes
    // LFO1's index 1 into it instead of setting up a matrix slot.
    selector->connectParameterPort(0, param("Source"));
    dragTo({ 124, 124 });
    EXPECT_FLOAT_EQ(engine->getParameterValue(param("Source")->ParamID, false), 1);
    EXPECT_FLOAT_EQ(selector->getValue(0), 1);
    // The matrix is left alone.
    EXPECT_FLOAT_EQ(slotValue(1, "Source"), 0);
}

TEST_F(Assigners, TheBeamRectangleCoversOldAndNewBeamAndTheAssignerIsOnTopWhileDragging)
{
    // A second assigner away from the corner keeps the expected numbers positive: around a press
    // at y = 6 the pointer's surround would begin at -10.
    KT_View_ModAssigner* a = makeAssigner("LFO1", { 100, 100, 64, 12 });
    ASSERT_TRUE(a->mouseDown({ 132, 106 }, 0));
    KT_Rect r;
    a->getBounds(r);
    // The box spans x 100 to 164 and y 100 to 112, the surround of the pointer at 132, 106 spans
    // 116 to 148 and 90 to 122. Together they give x 100 to 164 and y 90 to 122, hence 64 by 32.
    EXPECT_EQ(r, (KT_Rect { 100, 90, 64, 32 })); // the box and the pointer's 16-pixel surround
    const auto onTop = [&] { return viewMan->findOnTop(a) >= 0; };
    EXPECT_TRUE(onTop());
    a->mouseDrag({ 300, 200 }, 0);
    a->getBounds(r);
    // The new surround reaches 316 and 216, which gives 216 by 126 from the corner 100, 90. The
    // top stays at 90 because the beam of the press is still included; box and new pointer alone
    // would begin at 100.
    EXPECT_EQ(r, (KT_Rect { 100, 90, 216, 126 }));
    EXPECT_EQ(a->getDropTarget(), nullptr);
    a->mouseUp({ 300, 200 }, 0);
    EXPECT_FALSE(onTop());

    // Over a control that takes the source the target's frame joins the rectangle.
    TestControl* k = make({ 400, 300, 48, 48 });
    k->connectParameterPort(0, param("Source"));
    ASSERT_TRUE(a->mouseDown({ 132, 106 }, 0));
    a->mouseDrag({ 424, 324 }, 0);
    EXPECT_EQ(a->getDropTarget(), k);
    EXPECT_TRUE(a->acceptsModulation());
    a->getBounds(r);
    // The selector ends at 448 and 348, and its frame lies 3 pixels further out. The pointer's
    // surround reaches just 440 and 340, so these edges come from the frame.
    EXPECT_EQ(r.right(), 451);
    EXPECT_EQ(r.bottom(), 351);
    KT_RecordingContext context;
    a->drawOnTop(&context);
    const auto& calls = context.calls();
    // The pointer was dragged to the exact middle of the selector, so this circle fits the pointer
    // as well as the target's centre.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "strokeCircle 424 324 10 3"), calls.end());
    a->mouseUp({ 0, 0 }, 0);
}

TEST_F(Assigners, TheHoverCrossHairFollowsTheAlignmentAndAnUnknownSourceIsMarked)
{
    // The expected centre is 6 pixels from the left edge, in the middle, or 6 pixels from the
    // right edge, 64 - 6 = 58, at half the height of 12. It depends on the alignment, not on the
    // pointer, which enters at 10, 5 each time.
    const std::pair<const char*, vec2> cases[] = { { "left", { 6, 6 } }, { "center", { 32, 6 } },
        { "right", { 58, 6 } } };
    for (auto [align, centre] : cases) {
        assigner->setProperty("mouseOverAlign", 0, align);
        EXPECT_TRUE(assigner->mouseEnter({ 10, 5 }));
        KT_RecordingContext context;
        assigner->draw(&context);
        char expected[64];
        // %g prints whole numbers without decimals, so the text equals the recorded call, for
        // example "strokeCircle 58 6 5 1.5".
        std::snprintf(expected, sizeof expected, "strokeCircle %g %g 5 1.5", centre.x, centre.y);
        const auto& calls = context.calls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), expected), calls.end()) << align;
        assigner->mouseExit();
        EXPECT_FALSE(assigner->isHovering());
    }

    // A source that is not in the list draws the orange warning over the box.
    KT_RecordingContext context;
    // Both draws go into the same context, which collects its calls. The count of 0 after the
    // first and 1 after the second therefore shows that the unknown source added the rectangle.
    assigner->draw(&context);
    EXPECT_EQ(std::count(context.calls().begin(), context.calls().end(), "fillRect 0 0 64 12"), 0);
    assigner->setProperty("ModSource", 0, "NoSuchSource");
    assigner->draw(&context);
    EXPECT_EQ(assigner->getSourceIndex(), 0);
    EXPECT_EQ(std::count(context.calls().begin(), context.calls().end(), "fillRect 0 0 64 12"), 1);
}

// Climbs the fallback from the weakest colour to the strongest, so the order of the steps matters:
// a colour set earlier would hide the ones below it. The colours are asked for again after each
// change without a new highlight, so neither may be cached.
TEST_F(Assigners, ColoursFallBackFromTheAssignerToTheEditor)
{
    KT_View_Knob* k = knob("Float");
    assign(1, 1, "Float");
    auto* orange = new KT_Colour(viewMan.get(), "orange", 0xff8000ff);
    auto* white = new KT_Colour(viewMan.get(), "white", 0xffffffff);
    viewMan->addColour(orange);
    viewMan->addColour(white);
    // A modulated control without an assigner.
    k->receiveMessage(nullptr, KT_View_ModClient::kMessageModulation, param("Float")->ParamID, slotParam(1, "Depth1"));
    EXPECT_EQ(k->modulationColour(), orange);
    EXPECT_EQ(k->highlightColour(), orange);

    assigner->highlightTargets();
    ASSERT_EQ(k->getAssigner(), assigner);
    EXPECT_EQ(k->modulationColour(), orange);
    // With an assigner that has no colours of its own, the highlight falls back to "white" while
    // the modulation stays "orange".
    EXPECT_EQ(k->highlightColour(), white);
    auto* beamOver = new KT_Colour(viewMan.get(), "ModMatrixBeamOver", 0x102030ff);
    viewMan->addColour(beamOver);
    EXPECT_EQ(k->modulationColour(), beamOver);
    EXPECT_EQ(k->highlightColour(), beamOver);
    auto* mod = new KT_Colour(viewMan.get(), "mod", 0x00ff00ff);
    viewMan->addColour(mod);
    assigner->setColour(mod, KT_View_ModAssigner::kColourMod);
    EXPECT_EQ(k->modulationColour(), mod);
    // The assigner's own mod colour beats the editor's "ModMatrixBeamOver", and it also serves the
    // highlight until a beam highlight colour is set, which then changes the highlight alone.
    EXPECT_EQ(k->highlightColour(), mod);
    auto* beam = new KT_Colour(viewMan.get(), "beam", 0x0000ffff);
    viewMan->addColour(beam);
    assigner->setColour(beam, KT_View_ModAssigner::kColourBeamHighlight);
    EXPECT_EQ(k->highlightColour(), beam);
    EXPECT_EQ(k->modulationColour(), mod);
}

TEST_F(Assigners, OnlyAHundredClientsAreRefreshedAndGoneOnesLeaveTheList)
{
    // A separate assigner is used because this one gets deleted; the fixture's own pointer stays
    // valid.
    KT_View_ModAssigner* a = makeAssigner("LFO1", { 0, 20, 64, 12 });
    std::vector<KT_View_ModClient*> knobs;
    for (int i = 0; i < 102; ++i) {
        knobs.push_back(new BareClient(viewMan.get(), { float(100 + i), 100, 48, 48 }, param("Float")));
        viewMan->addControl(knobs.back(), nullptr);
        knobs.back()->setVisible(true, -1, false);
    }
    assign(1, 1, "Float");
    a->highlightTargets();
    // The list holds the first hundred, knobs 0 to 99. Knobs 100 and 101 are told about the
    // modulation but not entered, so the tick below leaves the cached depth of knob 100 at 0.
    EXPECT_EQ(a->getClientCount(), 100);
    EXPECT_TRUE(knobs.back()->isModulated()); // shown all the same
    setSlot(1, "Depth1", 7);
    a->timer();
    EXPECT_FLOAT_EQ(knobs[99]->getCachedDepth(), 7);
    EXPECT_FLOAT_EQ(knobs[100]->getCachedDepth(), 0);

    // A client that goes away leaves the list: the next tick reads only living clients.
    const auto dispose = [](KT_ViewControl* c) {
        // The control is flagged and taken out of the view manager before it is deleted, so the
        // manager does not keep a pointer to freed memory.
        c->setDisposeFlag(true, false);
        c->remove();
        delete c;
    };
    dispose(knobs[0]);
    // The entries behind the removed client move up, so the list has no gap and no null to step
    // over.
    EXPECT_EQ(a->getClient(0), knobs[1]);
    setSlot(1, "Depth1", 8);
    a->timer();
    EXPECT_FLOAT_EQ(knobs[1]->getCachedDepth(), 8);

    // An assigner that goes away is forgotten by its clients, also those beyond the hundred.
    dispose(a);
    EXPECT_EQ(knobs[1]->getAssigner(), nullptr);
    // Knob 101 was never in the list, so walking the list would not reach it: the assigner has to
    // tell clients outside it too. Knob 1 stays modulated, as just the link to the assigner is
    // cut.
    EXPECT_EQ(knobs[101]->getAssigner(), nullptr);
    EXPECT_TRUE(knobs[1]->isModulated());
}

TEST_F(Assigners, TheContextMenuRemovesAModulationOfItsSource)
{
    KT_View_Knob* onFloat = knob("Float");
    assign(1, 1, "Float", "Level");
    assign(2, 3, "Int");
    setSlot(1, "Depth2", 20);
    std::vector<std::string> shown;
    // Records the texts before choosing, so shown describes the latest menu. It is captured by
    // reference and has to outlive each menu opened in this test. The label (MM1:2) reads as slot
    // 1, destination 2.
    viewMan->setMenuChooser([&](std::span<const KT_MenuItem> items) {
        shown = texts(items);
        for (size_t i = 0; i < items.size(); ++i)
            if (std::string(items[i].text) == "Test Module Level (MM1:2)")
                return int(i);
        return -1;
    });
    // With the control modifier the press opens the menu and returns false, so no drag follows,
    // unlike the plain press, which returns true. Slot 2 is left out of the list because its
    // source is 3.
    EXPECT_FALSE(assigner->mouseDown({ 32, 6 }, KT_ViewControl::kModControl));
    EXPECT_EQ(shown, (std::vector<std::string> { "remove modulation", "Test Module Float (MM1:1)",
                         "Test Module Level (MM1:2)" }));
    EXPECT_TRUE(assigner->isHighlighting());
    // The choice clears one destination and its depth; the slot keeps its source and its other
    // destination.
    EXPECT_FLOAT_EQ(slotValue(1, "Dest2"), 0);
    EXPECT_FLOAT_EQ(slotValue(1, "Depth2"), 0);
    EXPECT_FLOAT_EQ(slotValue(1, "Dest1"), float(param("Float")->ParamID));
    EXPECT_TRUE(onFloat->isModulated());

    // A source without assignments shows an empty menu.
    KT_View_ModAssigner* unused = makeAssigner("ENV2", { 0, 20, 64, 12 });
    unused->mouseDown({ 32, 26 }, KT_ViewControl::kModControl);
    // shown still held the three texts of the first menu, so it can be empty here just because the
    // chooser ran again with no items.
    EXPECT_TRUE(shown.empty());
}

TEST_F(Assigners, AModulatedKnobsMenuListsAndRemovesEachAssignmentOfItsParameter)
{
    KT_View_Knob* k = knob("Float");
    // Null is the answer both for no parameter and for a parameter without modulation, so a caller
    // has to check before it appends the menu.
    EXPECT_EQ(k->MC_createMenu(nullptr), nullptr);
    EXPECT_EQ(k->MC_createMenu(param("Float")), nullptr); // nothing modulates it
    assign(1, 1, "Float");
    assign(3, 3, "Level", "Float");
    setSlot(3, "Depth2", 12);
    const std::unique_ptr<KT_Menu::Menu> menu = k->MC_createMenu(param("Float"));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getEntries().size(), 1u);
    // The caller owns the outer menu; sub is a bare pointer into it and must not be used after
    // menu is gone.
    const auto* sub = dynamic_cast<const KT_Menu::Menu*>(menu->getEntries()[0].get());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->getTitle(), "remove modulation");
    ASSERT_EQ(sub->getEntries().size(), 2u);
    // Here the labels name the source, because the parameter is already known. Slot 3 reaches
    // Float through its second destination, hence MM3:2.
    EXPECT_EQ(sub->getEntries()[0]->getText(), "LFO1 (MM1:1)");
    EXPECT_EQ(sub->getEntries()[1]->getText(), "ENV1 (MM3:2)");

    // The knob's context menu carries them after its own items; choosing one clears that destination.
    chooseText("ENV1 (MM3:2)");
    k->mouseDown({ 124, 124 }, KT_ViewControl::kModControl);
    EXPECT_FLOAT_EQ(slotValue(3, "Dest2"), 0);
    EXPECT_FLOAT_EQ(slotValue(3, "Depth2"), 0);
    EXPECT_FLOAT_EQ(slotValue(3, "Dest1"), float(param("Level")->ParamID));
    EXPECT_FLOAT_EQ(slotValue(1, "Dest1"), float(param("Float")->ParamID));
}

TEST_F(Assigners, ASlidersContextMenuAppendsTheModulationsOfItsParameter)
{
    KT_View_Slider::registerType();
    const KT_Rect bounds { 100, 100, 24, 103 };
    auto* s = new KT_View_Slider(viewMan.get(), &bounds);
    viewMan->addControl(s, nullptr);
    s->setVisible(true, -1, false);
    s->setEditState(0);
    s->connectParameterPort(0, param("Level"));
    std::vector<std::string> shown;
    viewMan->setMenuChooser([&](std::span<const KT_MenuItem> items) {
        shown = texts(items);
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].text && std::string(items[i].text) == "LFO2 (MM2:1)")
                return int(i);
        return -1;
    });
    // The first menu opens before anything modulates Level. The wanted entry is missing, so the
    // chooser returns -1, and the number of flat items is learnt from the slider instead of being
    // fixed here.
    s->mouseDown({ 112, 150 }, KT_ViewControl::kModControl);
    ASSERT_FALSE(shown.empty()); // the flat menu alone
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "remove modulation"), shown.end());
    const size_t flatItems = shown.size();

    assign(2, 2, "Level");
    s->mouseDown({ 112, 150 }, KT_ViewControl::kModControl);
    // An ASSERT, since the next two lines index past the flat items and would read out of range in
    // a shorter menu.
    ASSERT_EQ(shown.size(), flatItems + 2); // the flat items, then the submenu and its action
    EXPECT_EQ(shown[flatItems], "remove modulation");
    EXPECT_EQ(shown[flatItems + 1], "LFO2 (MM2:1)");
    EXPECT_FLOAT_EQ(slotValue(2, "Dest1"), 0);
}

TEST_F(Assigners, EditMenuPicksTheSourceAndEditsTheDisplayText)
{
    chooseText("ENV1");
    EXPECT_FALSE(assigner->performEditMenu({ 0, 0 }, true));
    EXPECT_STREQ(assigner->getSourceName(), "ENV1");
    EXPECT_EQ(assigner->resolveSourceIndex(), 3);
    // Keeps the items beyond the menu call, but just id and flags are read from them later, so it
    // does not matter how long their text pointers stay valid.
    std::vector<KT_MenuItem> items;
    viewMan->setMenuChooser([&](std::span<const KT_MenuItem> shown) {
        items.assign(shown.begin(), shown.end());
        return -1;
    });
    assigner->performEditMenu({ 0, 0 }, true);
    const auto ticked = std::count_if(items.begin(), items.end(),
        [](const KT_MenuItem& i) { return i.id == KT_View_ModAssigner::kItemSource && (i.flags & KT_ViewMan::kFlagChecked); });
    EXPECT_EQ(ticked, 1);
    EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const KT_MenuItem& i) { return i.id == KT_View_ModAssigner::kItemSource; }),
        KT_HeadlessTestProduct::kMatrixSources);

    viewMan->setDialogChooser([](const std::string& name, const KT_Dialog::Values&) {
        EXPECT_EQ(name, "KT_View.TextInput");
        return std::pair<std::string, KT_Dialog::Values> { "OK",
            { { "NameText", "an envelope with a name far too long for the box" } } };
    });
    // Replaces the recording chooser. The dialog chooser set above then answers the text input
    // that this entry opens.
    chooseText("Display Text");
    assigner->performEditMenu({ 0, 0 }, true);
    // The text is cut to 31 characters, the same length that a long ModSource name is cut to.
    EXPECT_STREQ(assigner->getDisplayText(), "an envelope with a name far too");
}

TEST_F(Assigners, SetupLinesAndProperties)
{
    assigner->setName("Mod1");
    const std::string text = written([&](std::FILE* f) { assigner->outputSetup(f); });
    EXPECT_NE(text.find("\nPROPERTY control='Mod1' name='ModSource' id='0' value='LFO1'"), std::string::npos);
    // An empty source is left out of the setup altogether instead of being written with an empty
    // value.
    assigner->setProperty("ModSource", 0, "");
    EXPECT_EQ(written([&](std::FILE* f) { assigner->outputSetup(f); }).find("ModSource"), std::string::npos);

    // A longer name is cut to the cell; the index is looked up again.
    assigner->setProperty("ModSource", 0, "ENV2");
    EXPECT_EQ(assigner->resolveSourceIndex(), 4);
    assigner->setProperty("ModSource", 0, std::string(40, 'x').c_str());
    EXPECT_EQ(std::string(assigner->getSourceName()), std::string(31, 'x'));
    // The index was 4 for "ENV2" a moment ago. The cut name matches no source, so it has to fall
    // back to 0 and must not keep the old value.
    EXPECT_EQ(assigner->resolveSourceIndex(), 0);

    KT_View_Property records[KT_View_Property::kTableSize];
    const int n = assigner->getProperties(records, KT_View_Property::kTableSize);
    // Guards the three accesses below, which count back from n because the properties of the base
    // class come first.
    ASSERT_GE(n, 3);
    EXPECT_STREQ(records[n - 3].name, "Display Text");
    EXPECT_STREQ(records[n - 2].name, "mouseOverAlign");
    EXPECT_STREQ(records[n - 1].name, "showMatrix");
    assigner->setProperty("showMatrix", 0, "NO");
    EXPECT_FALSE(assigner->showsMatrix());
    assigner->setProperty("mouseOverAlign", 0, "right");
    EXPECT_EQ(assigner->getMouseOverAlign(), 2);
    const KT_Rect bounds { 0, 0, 64, 12 };
    // Creating by type name works because SetUp registered the type. The control is not added to
    // the view manager, so the unique_ptr alone deletes it.
    std::unique_ptr<KT_ViewControl> made(viewMan->createControl("ModAssigner", &bounds));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->getTypeName(), "ModAssigner");
}
