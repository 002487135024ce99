// The colour view: selection and its messages, the listener slots and the value display, the wheel,
// properties and setup lines, the edit-mode menu, drawing, and the gradient handles with their mouse.

#include "KT_DisplayRecord.h"
#include "KT_Menu.h"
#include "KT_RecordingContext.h"

#include "ColourViewFixture.h"

#include <algorithm>
#include <cmath>

namespace {

using ColourView = ColourViewFixture;

// Creates the control by its type name alone, as opposed to the fixture's view, and checks the
// defaults: a size of 100 by 100, a name made of type and id, no ports and four listener slots in
// channel order.
TEST_F(ColourView, TheRegistryMakesItWithItsSlots)
{
    KT_ViewControl* made = viewMan->createControl("ColourView", nullptr);
    auto* created = dynamic_cast<KT_View_ColourView*>(made);
    // The cast proves the registered type. Without the assertion the later call through created
    // would go through a null pointer.
    ASSERT_TRUE(created);
    EXPECT_FLOAT_EQ(made->getPosition()->w, 100);
    EXPECT_FLOAT_EQ(made->getPosition()->h, 100);
    EXPECT_EQ(std::string(made->getName()), "ColourView " + std::to_string(made->getId()));
    EXPECT_EQ(made->getNumPorts(), 0);
    ASSERT_EQ(made->getNumListeners(), 4);
    const char* names[] = { "Red", "Green", "Blue", "Alpha" };
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(made->getListenerDescriptor(i)->name, names[i]);
    EXPECT_STREQ(made->getColourSlotName(0), "Background");
    EXPECT_STREQ(made->getGraphicSlotName(0), "Background");
    EXPECT_EQ(created->getEditedColour(), nullptr) << "construction selects nothing";
    // The control was never added to a parent here, so the test still owns it and has to delete
    // it.
    delete made;
}

TEST_F(ColourView, WithoutColourTheLabelSaysSoAndNothingIsSentOrShown)
{
    view->createLabel(0);
    auto* recorder = make<Recorder>({ 300, 10, 10, 10 }, root);
    KT_DisplayRecord* display = viewMan->getDisplayRecord(1);
    display->setName("before");
    view->selectColour(colour("Sky", 0x3080ffff), false);
    EXPECT_STREQ(view->getLabel(), "Sky");
    // Selecting Sky has sent messages and may have changed the display. Both are reset, so the
    // checks below see just what the null selection does.
    recorder->heardMessages.clear();
    display->setName("before");

    view->selectColour(nullptr, false);
    EXPECT_STREQ(view->getLabel(), "no colour");
    EXPECT_EQ(recorder->count(57), 0);
    EXPECT_EQ(recorder->count(108), 0);
    // An explicit sync without a colour must leave the record alone as well: the name "before" is
    // a marker that any write to it would replace.
    view->syncEditedColour();
    EXPECT_STREQ(display->name, "before");
    EXPECT_EQ(recorder->count(57), 0);
}

// Message 108 carries a selection to the other controls. It goes out while nothing is connected to
// slot 0 and stops once something is, whereas message 57 still goes out.
TEST_F(ColourView, SelectingAnnouncesOnlyWhenSlotZeroIsFreeAndNotMainEditor)
{
    KT_Colour* sky = colour("Sky", 0x3080ffff);
    auto* recorder = make<Recorder>({ 300, 10, 10, 10 }, root);
    view->selectColour(sky, false);
    ASSERT_EQ(recorder->count(108), 1);
    // Each heard message is a tuple of number, value and data. The count asserted above guarantees
    // that the search finds one, so the iterator can be dereferenced.
    auto it = std::find_if(recorder->heardMessages.begin(), recorder->heardMessages.end(),
        [](auto& m) { return std::get<0>(m) == 108; });
    EXPECT_EQ(std::get<1>(*it), -1);
    EXPECT_EQ(std::get<2>(*it), sky);
    EXPECT_EQ(viewMan->getEditedColour(), sky) << "the view manager's current colour";

    connectSlot(KT_View_ColourView::kSlotRed);
    recorder->heardMessages.clear();
    // The same colour is selected again, so the connected slot is the one thing that differs from
    // the first selection.
    view->selectColour(sky, false);
    EXPECT_EQ(recorder->count(108), 0);
    EXPECT_GE(recorder->count(57), 1);
}

// Covers both directions: a selection pushes the channels to the connected controls, and a value
// from a slot changes the channel of the edited colour itself.
TEST_F(ColourView, SlotsFollowTheColourAndDriveIt)
{
    KT_Colour* c = colour("Mix", 0x336699ff);
    Recorder* green = connectSlot(KT_View_ColourView::kSlotGreen);
    view->selectColour(c, false);
    ASSERT_FALSE(green->shown.empty());
    EXPECT_EQ(green->shown.back().first, 0);
    // The channel byte is scaled to 0 to 1: 0x66 is 102, and 102 / 255 gives 0.4.
    EXPECT_FLOAT_EQ(green->shown.back().second, 0x66 / 255.0f) << "the slot's provider shows the channel";

    const float half = 0.5f;
    view->listenerValueChanged(KT_View_ColourView::kSlotBlue, &half);
    EXPECT_FLOAT_EQ(c->blue, 0.5f);
    // The view has slots 0 to 3, so 7 belongs to no channel and must be ignored.
    view->listenerValueChanged(7, &half);
    EXPECT_FLOAT_EQ(c->red, 0x33 / 255.0f) << "other slot numbers change nothing";
    // Blue is now 0.5, which gives 127.5 of 255 and is cut to 127, hence 7F. The other three
    // channels keep their bytes 33, 66 and FF.
    EXPECT_STREQ(viewMan->getDisplayRecord(1)->value, "RGBA: 33667FFF");
}

// A control links itself by sending kMessageColourSelected. The view remembers the sender and the
// value it sent, and returns that value with message 109 so that the control can recognise its own
// request.
TEST_F(ColourView, ALinkedControlHearsEverySelectionAndDuplicate)
{
    KT_Colour* a = colour("A", 0xff0000ff);
    KT_Colour* b = colour("B", 0x00ff00ff);
    auto* linked = make<Recorder>({ 300, 10, 10, 10 }, root);
    linked->sendMessage(0, KT_View_ColourView::kMessageColourSelected, 5, nullptr);
    EXPECT_EQ(view->getLinkedControl(), linked);
    EXPECT_EQ(view->getEditedColour(), nullptr) << "a null colour with value 5 selects nothing";

    // Two rounds show that the link lasts beyond the first selection.
    for (KT_Colour* c : { a, b }) {
        linked->heardMessages.clear();
        view->selectColour(c, false);
        ASSERT_EQ(linked->count(109), 1);
        auto it = std::find_if(linked->heardMessages.begin(), linked->heardMessages.end(),
            [](auto& m) { return std::get<0>(m) == 109; });
        EXPECT_EQ(std::get<1>(*it), 5);
        EXPECT_EQ(std::get<2>(*it), c);
    }
    linked->heardMessages.clear();
    view->duplicateColour();
    KT_Colour* copy = view->getEditedColour();
    // Without a new object the name check below would read the source colour, and the copy would
    // share its later edits.
    ASSERT_NE(copy, b);
    EXPECT_STREQ(copy->getName(), "Copy of B");
    ASSERT_EQ(linked->count(109), 1);
    EXPECT_EQ(linked->count(108), 0) << "a duplicate is not announced";
}

TEST_F(ColourView, LinkedControlGoneIsForgotten)
{
    auto* linked = make<Recorder>({ 300, 10, 10, 10 }, root);
    linked->sendMessage(0, KT_View_ColourView::kMessageColourSelected, 2, nullptr);
    // The control leaves the view tree before it is deleted. After that the view's own link would
    // be the last way to the freed object, so it has to be null.
    linked->remove();
    delete linked;
    EXPECT_EQ(view->getLinkedControl(), nullptr);
    view->selectColour(colour("A"), false); // must not reach the deleted control
}

// Message 108 is judged by the view's state and by the value sent. With -1 a free view ignores it
// and a main editor follows it; with 1 and no colour the selection is cleared.
TEST_F(ColourView, ReceivedSelections)
{
    KT_Colour* plain = colour("Plain", 0x102030ff);
    KT_Colour* fixed = viewMan->findColour("black");
    auto* other = make<Recorder>({ 300, 10, 10, 10 }, root);

    // Another view's own selection is not for a free view.
    other->sendMessage(0, 108, -1, plain);
    EXPECT_EQ(view->getEditedColour(), nullptr);

    // From here the view follows the selections of others. Announcing them again would send the
    // same message back to where it came from.
    view->setMainEditor(true);
    other->heardMessages.clear();
    other->sendMessage(0, 108, -1, plain);
    EXPECT_EQ(view->getEditedColour(), plain);
    EXPECT_EQ(other->count(108), 0) << "nothing is announced back";

    // Slot 0 connected in main-editor mode: immutable colours are refused.
    connectSlot(KT_View_ColourView::kSlotRed);
    // The colour black cannot be edited, so controls connected to the slots would have nothing to
    // change; the view stays with Plain.
    other->sendMessage(0, 108, -1, fixed);
    EXPECT_EQ(view->getEditedColour(), plain);

    other->sendMessage(0, 108, 1, nullptr);
    EXPECT_EQ(view->getEditedColour(), nullptr) << "value 1 without colour clears";
}

// The four channels form one number with red in the highest byte, printed without padding. Opaque
// black is therefore 0x000000FF and reads "FF", and a fully transparent black reads "0".
TEST_F(ColourView, DisplayValueInHexWithoutLeadingZeros)
{
    struct Case {
        float r, g, b, a;
        const char* text;
    };
    // In the fifth case 2 counts as 1 and gives FF, -1 counts as 0 and gives 00, and 0.5 gives
    // 127, or 7F. In the last one NaN counts as 0, leaving just the alpha byte.
    const Case cases[] = {
        { 1, 0, 0, 1, "RGBA: FF0000FF" },
        { 0, 0, 0, 1, "RGBA: FF" },
        { 0, 0, 0, 0, "RGBA: 0" },
        { 1, 1, 1, 1, "RGBA: FFFFFFFF" },
        { 2, -1, 0.5f, 1, "RGBA: FF007FFF" }, // channels outside 0 to 1 are taken at the nearest end
        { NAN, 0, 0, 1, "RGBA: FF" },
    };
    for (const Case& c : cases) {
        KT_Colour colour;
        colour.setRGBAf(c.r, c.g, c.b, c.a);
        EXPECT_EQ(KT_View_ColourView::displayValue(colour), c.text);
    }
    // The same text must also arrive in display record 1 when a colour is selected, together with
    // the colour's name and the view as its source.
    KT_Colour* red = colour("Red One", 0xff0000ff);
    view->selectColour(red, false);
    const KT_DisplayRecord* record = viewMan->getDisplayRecord(1);
    EXPECT_EQ(record->source, view);
    EXPECT_STREQ(record->name, "Red One");
    EXPECT_STREQ(record->value, "RGBA: FF0000FF");
}

// The two directions differ on purpose of the expectations here: forward from the last colour goes
// round to the first, backward from the first stays where it is.
TEST_F(ColourView, WheelWrapsForwardAndStopsAtTheFirst)
{
    // A null name returns the first colour of the list, which is where the wheel must arrive after
    // the wrap.
    KT_Colour* first = viewMan->findColour(nullptr);
    ASSERT_STREQ(first->getName(), "black");
    colour("A");
    KT_Colour* last = colour("B");
    view->selectColour(last, false);
    view->mouseWheel(1, 0);
    EXPECT_EQ(view->getEditedColour(), first);
    view->mouseWheel(-1, 0);
    EXPECT_EQ(view->getEditedColour(), first);
    // A wheel event without vertical movement is no step, so it must not move the selection either
    // way.
    view->mouseWheel(0, 0);
    EXPECT_EQ(view->getEditedColour(), first);
    view->mouseWheel(1, 0);
    // One notch forward moves to the next sibling in the colour list, whatever its name is.
    EXPECT_EQ(view->getEditedColour(), static_cast<KT_Colour*>(first->next));
}

// In main-editor mode the wheel looks for a colour that can be changed. If there is none, a search
// without a limit would go round the list for ever.
TEST_F(ColourView, WheelInMainEditorSkipsImmutableColoursUpToALimit)
{
    colour("First Mutable");
    // Being the last in the list, this colour makes the next step wrap, so the search has to pass
    // the fixed colours at the front.
    KT_Colour* last = colour("Last");
    view->setMainEditor(true);
    view->selectColour(last, false);
    view->mouseWheel(1, 0); // wraps to the fixed colours, both immutable, up to the first mutable one
    ASSERT_TRUE(view->getEditedColour());
    EXPECT_STREQ(view->getEditedColour()->getName(), "First Mutable");

    viewMan->findColour(nullptr)->setEditFlags(true, true, true); // everything immutable
    view->mouseWheel(1, 0);
    ASSERT_TRUE(view->getEditedColour()) << "after the limit an immutable colour is taken";
    EXPECT_FALSE(view->getEditedColour()->isMutable());
}

// Checks that the two properties can be set by name, and that the setup lines written by
// outputProperties() bring back the same state when read.
TEST_F(ColourView, PropertiesAndSetupLines)
{
    KT_Colour* sky = colour("Sky");
    for (const char* value : { "YES", "NO", "" }) {
        // Switched off in each round, otherwise the first value would already satisfy the checks
        // of the others.
        view->setMainEditor(false);
        view->setProperty("MainEditor", 0, value);
        EXPECT_TRUE(view->isMainEditor()) << value;
    }
    view->setMainEditor(false);
    view->setProperty("editColour", 0, "Sky");
    EXPECT_EQ(view->getEditedColour(), sky);
    const std::string lines = written([&](std::FILE* f) { view->outputProperties(f); });
    EXPECT_NE(lines.find("PROPERTY control='" + std::string(view->getName())
                  + "' name='editColour' id='0' value='Sky'"),
        std::string::npos)
        << lines;
    // The property turns the mode on whatever its value, even with "NO". A line written while the
    // mode is off would switch it on when read, so there must be none.
    EXPECT_EQ(lines.find("MainEditor"), std::string::npos);
    view->setMainEditor(true);
    EXPECT_NE(written([&](std::FILE* f) { view->outputProperties(f); })
                  .find("name='MainEditor' id='0' value='YES'"),
        std::string::npos);

    // An unknown name clears the selection instead of keeping Sky, which was selected before.
    view->setProperty("editColour", 0, "No Such Colour");
    EXPECT_EQ(view->getEditedColour(), nullptr);
}

// Unlike selectColour(nullptr), which leaves the view without a colour, setEditedColour(nullptr,
// 0) creates one, enters it in the view manager's list and selects it.
TEST_F(ColourView, NullEditedColourMakesANewRegisteredOne)
{
    view->setEditedColour(nullptr, 0);
    KT_Colour* made = view->getEditedColour();
    ASSERT_TRUE(made);
    EXPECT_EQ(viewMan->findColour(made->getName()), made);
    EXPECT_EQ(std::string(made->getName()).rfind("Colour ", 0), 0u) << made->getName();
}

// While a menu is being built, colours offer themselves by message and the view turns each
// accepted offer into an item that holds the colour. The immutable white is turned away.
TEST_F(ColourView, OfferedColoursJoinTheMenuAndSelectWhenChosen)
{
    KT_Colour* mine = colour("Mine");
    KT_Colour* fixed = viewMan->findColour("white");
    viewMan->beginMenu(view, { 0, 0 }, 0);
    int menu = 0;
    mine->sendMessage(0, KT_View_ColourView::kMessageColourOffered, 0, &menu);
    fixed->sendMessage(0, KT_View_ColourView::kMessageColourOffered, 0, &menu);
    auto items = viewMan->getMenuItems();
    auto found = std::find_if(items.begin(), items.end(), [&](const KT_MenuItem& i) { return i.data == mine; });
    ASSERT_NE(found, items.end());
    // The low 16 bits of the id hold the command. The mask drops whatever the upper bits carry, so
    // the comparison needs nothing but the command.
    EXPECT_EQ(found->id & 0xFFFF, KT_View_ColourView::kCommandSelectColour);
    EXPECT_EQ(std::count_if(items.begin(), items.end(), [&](const KT_MenuItem& i) { return i.data == fixed; }), 0);
    // Copied before endMenu(), so the handler below works on an item that does not depend on the
    // finished menu.
    const KT_MenuItem chosen = *found;
    viewMan->endMenu();
    EXPECT_TRUE(view->handleMenuItem({ 0, 0 }, 0, 1, &chosen));
    EXPECT_EQ(view->getEditedColour(), mine);
}

TEST_F(ColourView, EditMenuTogglesMainEditor)
{
    KT_MenuItem item;
    item.id = KT_View_ColourView::kCommandMainEditor;
    // The tag tells the handler that the item comes from the edit menu and not from the context
    // menu.
    EXPECT_TRUE(view->handleMenuItem({ 0, 0 }, KT_ViewControl::kEditMenuTag, 1, &item));
    EXPECT_TRUE(view->isMainEditor());
    // With 0 in place of 1 nothing was chosen. The call still returns true, but the mode must not
    // flip.
    EXPECT_TRUE(view->handleMenuItem({ 0, 0 }, KT_ViewControl::kEditMenuTag, 0, &item)) << "nothing chosen";
    EXPECT_TRUE(view->isMainEditor());

    // The same command is reached here through a real menu action. Its check mark shows the
    // present mode, and triggering it switches the mode back off.
    KT_Menu::Menu menu(viewMan.get());
    view->addEditMenuItems(&menu, { 0, 0 }, 0);
    KT_Menu::Action* action = menu.findAction("MainEditor");
    ASSERT_TRUE(action);
    EXPECT_TRUE(action->isChecked());
    action->trigger();
    EXPECT_FALSE(view->isMainEditor());
}

// Drawing and handles ---------------------------------------------------------------------------

class Handles : public ColourViewFixture {
protected:
    /** A view of the width over a gradient in main-editor mode with the mouse inside. */
    KT_Colour* handleMode(const std::vector<std::pair<uint32_t, float>>& elements, float width = 100, float height = 100)
    {
        // The mode is set before the colour is selected, and the size is given again afterwards
        // because the selection changes it.
        view->boundsForWriting() = { 10, 10, width, height };
        KT_Colour* g = gradient("G", elements);
        view->setMainEditor(true);
        view->selectColour(g, false);
        view->boundsForWriting() = { 10, 10, width, height }; // the layout made it one square per element
        // Handles need a mouse movement first. The point (12, 12) lies inside the view for all
        // sizes the tests use, down to a height of 16.
        view->mouseMoved({ 12, 12 });
        return g;
    }
};

TEST_F(Handles, NoneUntilTheMouseMovedOverTheView)
{
    view->setMainEditor(true);
    view->selectColour(gradient("G", { { 0xffffffff, 0 }, { 0x000000ff, 1 } }), false);
    // A release without an earlier movement must not bring up the handles, although mode and
    // gradient already allow them.
    view->mouseUp({ 0, 0 }, 0);
    EXPECT_FALSE(view->isHandleMode());
    EXPECT_TRUE(view->layoutElementHandles().empty());
    view->mouseMoved({ 20, 20 });
    EXPECT_TRUE(view->isHandleMode());
    EXPECT_EQ(view->layoutElementHandles().size(), 2u);
    view->mouseUp({ 20, 20 }, 0);
    EXPECT_FALSE(view->isHandleMode()) << "a release hides them until the mouse moves again";
}

// Each centre takes its height from the element's location and its horizontal place from the
// element's index, so handles with the same location still stand side by side.
TEST_F(Handles, CentresStandInADiagonalRowOverTheInsetStrip)
{
    handleMode({ { 0xffffffff, 0 }, { 0x808080ff, 0.5f }, { 0x000000ff, 1 } });
    const KT_Rect strip = view->getStrip();
    // The view starts at 10 and is 100 high. The strip gives up 8 at the top and at the bottom, so
    // it starts at 18 and is 84 high.
    EXPECT_FLOAT_EQ(strip.y, 18);
    EXPECT_FLOAT_EQ(strip.h, 84);
    const auto& c = view->layoutElementHandles();
    ASSERT_EQ(c.size(), 3u);
    // Three handles leave two steps of 41.75, which puts the centres at x 16, 57.75 and 99.5.
    // Location 0.5 lies at 18 + 42 = 60.
    const float step = (100 - 12 - 4.5f) / 2;
    EXPECT_FLOAT_EQ(c[0].x, 16);
    EXPECT_FLOAT_EQ(c[0].y, 18);
    EXPECT_FLOAT_EQ(c[1].x, 16 + step);
    EXPECT_FLOAT_EQ(c[1].y, 60);
    EXPECT_FLOAT_EQ(c[2].x, 16 + 2 * step);
    EXPECT_FLOAT_EQ(c[2].y, 102);
}

// A handle is hit when the point is less than 10 from its centre, which is its radius of 6 plus 4.
// A distance of exactly 10 misses.
TEST_F(Handles, HitTestReachAndTies)
{
    handleMode({ { 0xffffffff, 0 }, { 0x000000ff, 1 } });
    struct Case {
        vec2 point;
        int hit;
    };
    const Case cases[] = {
        { { 16, 18 + 9.9f }, 0 },
        { { 16, 28 }, -1 }, // exactly radius + 4 away
        { { 16 + 9.9f, 18 }, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(view->hitHandle(c.point), c.hit) << c.point.x << "," << c.point.y;

    // Two handles at the same height, 13.5 apart: the middle is as near to both.
    handleMode({ { 0xffffffff, 0.5f }, { 0x000000ff, 0.5f } }, 30);
    const auto& centres = view->layoutElementHandles();
    ASSERT_EQ(centres.size(), 2u);
    // At a width of 30 the step is 30 - 12 - 4.5 = 13.5, with centres at 16 and 29.5. The middle
    // is 6.75 from both and goes to the lower index; half a unit further right the second is
    // nearer.
    const vec2 middle { (centres[0].x + centres[1].x) / 2, centres[0].y };
    EXPECT_EQ(view->hitHandle(middle), 0);
    EXPECT_EQ(view->hitHandle({ middle.x + 0.5f, middle.y }), 1);
}

// The pointer's height becomes the element's location, limited to 0 to 1. An element may be
// dragged past its neighbours without changing its index, which the drag depends on while it
// lasts.
TEST_F(Handles, DraggingClampsToTheStripAndNeverReorders)
{
    KT_Colour* g = handleMode({ { 0xffffffff, 0 }, { 0x808080ff, 0.5f }, { 0x000000ff, 1 } });
    // Taken as a copy, because dragging moves the handle while the test goes on using the point
    // where it started.
    const vec2 middle = view->layoutElementHandles()[1];
    EXPECT_TRUE(view->mouseDown(middle, 0));
    EXPECT_EQ(view->getDragElement(), 1);
    view->mouseDrag({ middle.x, -50 }, 0);
    EXPECT_FLOAT_EQ(g->getElement(1)->location, 0);
    view->mouseDrag({ middle.x, 500 }, 0);
    EXPECT_FLOAT_EQ(g->getElement(1)->location, 1);
    EXPECT_EQ(g->getElement(1), static_cast<KT_Colour*>(g->firstChild)) << "elements stay in place";
    EXPECT_FALSE(viewMan->hasUndoGroupOpen()) << "a drag records no undo";
    // The release ends the drag even far outside the view. The last mouseDrag() below would
    // otherwise move the element again.
    view->mouseUp({ 0, 0 }, 0);
    EXPECT_EQ(view->getDragElement(), -1);
    view->mouseDrag({ middle.x, 40 }, 0);
    EXPECT_FLOAT_EQ(g->getElement(1)->location, 1) << "no drag after the release";
}

// A height of 16 less 8 at both ends leaves a strip of 0. No location can be worked out from a
// pointer on it, so the drag must keep 0.25 rather than divide by zero.
TEST_F(Handles, AStripWithoutHeightLeavesTheLocation)
{
    KT_Colour* g = handleMode({ { 0xffffffff, 0 }, { 0x000000ff, 0.25f } }, 100, 16);
    const vec2 second = view->layoutElementHandles()[1];
    ASSERT_TRUE(view->mouseDown(second, 0));
    view->mouseDrag({ second.x, 40 }, 0);
    EXPECT_FLOAT_EQ(g->getElement(1)->location, 0.25f);
    EXPECT_FALSE(std::isnan(view->locationAt({ 0, 40 })));
}

TEST_F(Handles, ClicksOpenTheMenuOrToggleTheSliderMode)
{
    // No colour: a plain click opens the menu.
    EXPECT_FALSE(menuOf([&] { view->mouseDown({ 20, 20 }, 0); }).empty());
    // Remembered instead of assumed, so the checks hold whichever slider mode the view starts in.
    const bool hsv = view->isHsvMode();

    // A plain colour in main-editor mode with slot 0 connected: the mode toggles, 108 goes out anyway.
    KT_Colour* plain = colour("Plain", 0x203040ff);
    view->setMainEditor(true);
    view->selectColour(plain, false);
    connectSlot(KT_View_ColourView::kSlotRed);
    // Added after the selection, so the one message 108 it counts comes from the click.
    auto* recorder = make<Recorder>({ 300, 10, 10, 10 }, root);
    // Starts as true, so that the false expected below proves that mouseDown() ran and returned
    // it.
    bool taken = true;
    EXPECT_TRUE(menuOf([&] { taken = view->mouseDown({ 20, 20 }, 0); }).empty());
    EXPECT_FALSE(taken);
    EXPECT_NE(view->isHsvMode(), hsv);
    EXPECT_EQ(recorder->count(108), 1);

    // With a modifier the menu opens.
    EXPECT_FALSE(menuOf([&] { view->mouseDown({ 20, 20 }, KT_ViewControl::kModControl); }).empty());

    // Slot 0 connected outside main-editor mode: every click is a menu.
    view->setMainEditor(false);
    EXPECT_FALSE(menuOf([&] { view->mouseDown({ 20, 20 }, 0); }).empty());
    EXPECT_NE(view->isHsvMode(), hsv) << "unchanged";
}

TEST_F(Handles, DrawingTheSwatchAndTheHandles)
{
    view->setColour(nullptr, 0);
    KT_RecordingContext plainContext;
    view->selectColour(colour("Plain", 0x203040ff), false);
    view->draw(&plainContext);
    const std::vector<std::string> plain = plainContext.calls();
    EXPECT_EQ(std::count_if(plain.begin(), plain.end(), [](auto& c) { return c.rfind("fillCircle", 0) == 0; }), 0);
    // The swatch is drawn 1 inside the bounds on every side: 10 becomes 11 and 100 becomes 98.
    EXPECT_NE(std::find(plain.begin(), plain.end(), "fillRect 11 11 98 98"), plain.end());

    handleMode({ { 0xffffffff, 0 }, { 0x000000ff, 1 } });
    // The helper left the mouse at (12, 12), about 7 from the first centre at (16, 18) and so
    // within its reach. This move takes the hover to the second handle.
    view->mouseMoved(view->layoutElementHandles()[1]); // hover the second
    KT_RecordingContext context;
    view->draw(&context);
    const std::vector<std::string>& calls = context.calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "fillRect 11 19 98 82"), calls.end()) << "the inset strip";
    // Two handles give six filled circles and two outlined ones, so each handle consists of three
    // discs and one ring.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](auto& c) { return c.rfind("fillCircle", 0) == 0; }), 6);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](auto& c) { return c.rfind("strokeCircle", 0) == 0; }), 2);
    // The hovered handle's ring is white, the other's black.
    std::vector<std::string> rings;
    // The call just before each strokeCircle is taken as the one that sets the ring's colour. A
    // drawing call put between the two would break this check. Counting from 1 keeps i - 1 valid.
    for (size_t i = 1; i < calls.size(); ++i)
        if (calls[i].rfind("strokeCircle", 0) == 0)
            rings.push_back(calls[i - 1]);
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_NE(rings[0], rings[1]);
}

} // namespace
