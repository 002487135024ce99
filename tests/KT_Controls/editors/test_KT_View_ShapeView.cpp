/*
 * Tests the shape editor view by driving it the way its surroundings do: mouse events, listener
 * values, messages from other controls, and menus answered by a scripted chooser. A fixture puts
 * one view at a fixed place under a root control, and the pixel positions in the tests follow from
 * that place. Small probe classes stand among the view's neighbours and record what it sends or
 * asks for, including the state of a shape at the moment of a message or a drawing call. The menu
 * tests work at two levels: some build a menu and trigger its entries directly, others go through
 * the view manager's pop-up. Shapes and colours have to be registered with the view manager for
 * the view to list them.
 */
#include "KT_View_ShapeView.h"

#include "KT_Menu.h"
#include "KT_RecordingContext.h"
#include "KT_ShapeRadial.h"
#include "KT_ShapeRect.h"
#include "KT_SoftwareContext.h"

#include "ViewFixture.h"

#include <algorithm>
#include <array>
#include <span>
#include <memory>
#include <string>
#include <vector>

namespace {

// A colour view stand-in: remembers what message 108 brought.
class ColourViewProbe : public TestControl {
public:
    using TestControl::TestControl;
    // Notes the message before handing it on, so the control still reacts to it in the usual way.
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override
    {
        if (message == KT_View_ShapeView::kMessageColourView)
            received.push_back({ value, static_cast<KT_Colour*>(data) });
        TestControl::receiveMessage(sender, message, value, data);
    }
    // The slot number and the colour pointer of each message, in order of arrival. The pointer is
    // null for a slot the shape does not have.
    std::vector<std::pair<int, KT_Colour*>> received;
};

// Counts the redraws the view asks for.
class CountingShapeView : public KT_View_ShapeView {
public:
    using KT_View_ShapeView::KT_View_ShapeView;
    // Counts the call and then passes it on, so the view behaves as it would without the counter.
    void invalidate() override
    {
        ++invalidations;
        KT_View_ShapeView::invalidate();
    }
    int invalidations = 0;
};

// Records the graphic-changed messages about one graphic with the colour its slot 0 held when each came.
class GraphicChangedProbe : public TestControl {
public:
    // Watches one shape, which has to outlive the probe's use of it: each matching message reads
    // the shape again.
    GraphicChangedProbe(KT_ViewMan* v, KT_Shape* s) : TestControl(v, { 0, 0, 1, 1 }), shape(s) {}
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override
    {
        // Messages about other graphics are passed on without being recorded. The colour is read
        // here, while the message is being handled, because a later look at the shape would show
        // just the final state.
        if (message == KT_View_ShapeView::kMessageGraphicChanged && data == shape)
            slot0.push_back(shape->getColour(0));
        TestControl::receiveMessage(sender, message, value, data);
    }
    KT_Shape* shape;
    std::vector<KT_Colour*> slot0;
};

class ShapeViewTest : public ViewFixture {
protected:
    // The type is registered first, and the root control is added before the view, because the
    // view is placed below getRootControl().
    void SetUp() override
    {
        KT_View_ShapeView::registerType();
        ViewFixture::SetUp();
        viewMan->addControl(new TestControl(viewMan.get(), { 0, 0, 400, 300 }), nullptr); // the editor's root
        const KT_Rect bounds { 10, 20, 300, 100 };
        // These bounds give the coordinates used throughout: x runs from 10 to 310, the preview
        // squares fill y 20 to 80, the parameter strip 80 to 104 and the colour strip 104 to 120.
        view = new CountingShapeView(viewMan.get(), &bounds);
        viewMan->getRootControl()->addControl(view, -1, false);
    }
    // Creates a shape of the wanted class and registers it under the name, which lets the view
    // find it when it steps through the shapes or builds its menus.
    template <class S> S* shape(const char* name)
    {
        auto* s = new S(viewMan.get(), 0);
        s->setName(name);
        viewMan->addGraphic(s);
        return s;
    }
    // An immutable colour gets the same edit flags as the "locked" shape below, and the menus then
    // list it among the built-in ones.
    KT_Colour* colour(const char* name, bool immutable = false)
    {
        auto* c = new KT_Colour(viewMan.get(), name, 0x336699ff);
        viewMan->addColour(c);
        if (immutable)
            c->setEditFlags(true, true, false);
        return c;
    }
    // Lists one menu level: a separator becomes "-" and a submenu shows by its title alone, so
    // has() does not find an entry that sits deeper down.
    static std::vector<std::string> texts(const KT_Menu::Menu* menu)
    {
        std::vector<std::string> out;
        for (const auto& entry : menu->getEntries())
            out.push_back(dynamic_cast<const KT_Menu::Separator*>(entry.get()) ? "-" : entry->getText());
        return out;
    }
    static bool has(const KT_Menu::Menu* menu, const std::string& text)
    {
        const std::vector<std::string> all = texts(menu);
        return std::find(all.begin(), all.end(), text) != all.end();
    }

    /** Answers the next pop-up with the entry of that text (under the submenu of that title when given);
        counts the pop-ups. */
    void choose(const std::string& text, const std::string& under = "")
    {
        // The text and title are captured by value because the chooser runs later, when the pop-up
        // opens, after choose() has returned. It also writes to the fixture, so it must not be
        // called once the fixture is gone.
        viewMan->setMenuChooser([this, text, under](std::span<const KT_MenuItem> items) {
            shown.clear();
            for (const KT_MenuItem& item : items)
                shown.push_back({ item.text ? item.text : "", item.id });
            // Works in two passes: the first finds the number of the submenu with the wanted
            // title, the second takes the entry with the wanted text that belongs to it. This
            // tells apart equal texts in different submenus.
            int submenu = -1;
            for (const KT_MenuItem& item : items)
                if (!under.empty() && (item.flags & KT_ViewMan::kFlagSubMenu) && item.text == under)
                    submenu = item.id;
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i].text && items[i].text == text && (under.empty() || items[i].menuNumber() == submenu))
                    return int(i);
            // -1 stands for a menu closed without a choice. A misspelt text ends here too, so a
            // test must check the effect of its choice.
            return -1;
        });
    }
    struct Shown {
        std::string text;
        int id;
    };
    // Holds the entries of the latest pop-up, since the chooser clears the list each time it runs.
    std::vector<Shown> shown; // copies: the texts go with the menu

    CountingShapeView* view = nullptr;
};

} // namespace

TEST_F(ShapeViewTest, LayoutOfSquaresAndStrips)
{
    std::unique_ptr<KT_ViewControl> made(viewMan->createControl("ShapeEditView", nullptr));
    ASSERT_NE(dynamic_cast<KT_View_ShapeView*>(made.get()), nullptr);
    EXPECT_EQ(made->getPosition()->w, 300);
    EXPECT_EQ(made->getPosition()->h, 100);

    EXPECT_STREQ(view->getTypeName(), "ShapeEditView");
    EXPECT_EQ(std::string(view->getName()).rfind("ShapeView ", 0), 0u);
    EXPECT_EQ(view->getPreviewSize(), 60);
    for (int i = 0; i < 3; ++i) {
        // The three squares start at 10, 130 and 250. With a width of 60 the last one ends at 310,
        // the view's right edge.
        EXPECT_EQ(view->getSquare(i).x, 10 + 120 * i);
        EXPECT_EQ(view->getSquare(i).y, 20);
        EXPECT_EQ(view->getSquare(i).w, 60);
    }
    EXPECT_EQ(view->getParameterStrip().y, 80);
    EXPECT_EQ(view->getParameterStrip().h, 24);
    EXPECT_EQ(view->getColourStrip().y, 104);
    EXPECT_EQ(view->getColourStrip().h, 16);

    struct Case {
        float factor;
        KT_Rect centre;
    };
    // The centre preview grows from 12 to 60 pixels about the middle of its square, at (160, 50).
    // At factor 0.5 the side is 12 + 0.5 * 48 = 36 and the left edge 160 - 18 = 142.
    for (const Case& c : { Case { 0, { 154, 44, 12, 12 } }, Case { 1, { 130, 20, 60, 60 } },
             Case { 0.5f, { 142, 32, 36, 36 } } }) {
        view->listenerValueChanged(KT_View_ShapeView::kPreviewWidth, &c.factor);
        view->listenerValueChanged(KT_View_ShapeView::kPreviewHeight, &c.factor);
        const KT_Rect r = view->centreRect();
        // Packing the four numbers into arrays compares the rectangle in one check, and a failure
        // prints all of them together.
        EXPECT_EQ((std::array<float, 4> { r.x, r.y, r.w, r.h }),
            (std::array<float, 4> { c.centre.x, c.centre.y, c.centre.w, c.centre.h }))
            << c.factor;
    }
}

// The shapes are registered in the order b, A, c, so the steps show that the names decide and not
// the order of adding. Both directions wrap: after c comes A, and before A comes c.
TEST_F(ShapeViewTest, NextAndPreviousByNameIgnoringCase)
{
    LogCapture quiet;
    auto* b = shape<KT_RoundRect>("b");
    auto* A = shape<KT_ShapeCirc>("A");
    auto* c = shape<KT_ShapeStar>("c");
    shape<KT_ShapeStar>("locked")->setEditFlags(true, true, false); // built in: not a candidate
    view->showShape(A);
    view->showNextShape();
    EXPECT_EQ(view->getShape(), b);
    view->showShape(c);
    const float one = 1;
    // The listener value does the same as showNextShape(). From c the step passes over "locked"
    // and lands on A.
    view->listenerValueChanged(KT_View_ShapeView::kNextGraphic, &one);
    EXPECT_EQ(view->getShape(), A);
    view->showPreviousShape();
    EXPECT_EQ(view->getShape(), c);
    EXPECT_EQ(viewMan->getCurrentShape(), c);
    EXPECT_EQ(view->getParameterCount(), c->getNumParameters());
}

TEST_F(ShapeViewTest, DraggingAndTheWheelAdjustTheParameterUnderTheMouse)
{
    LogCapture quiet;
    auto* circ = shape<KT_ShapeCirc>("Circ");
    view->showShape(circ);
    const int n = view->getParameterCount();
    ASSERT_GT(n, 1);
    KT_View_Property records[KT_View_Property::kTableSize];
    circ->getProperties(records, KT_View_Property::kTableSize);
    // The record is a copy, but its value pointer still leads into the shape, so reading through
    // it later gives the current value.
    const KT_View_Property first = records[0]; // "Rotate Min"
    ASSERT_EQ(first.kind, KT_View_Property::kFloat);
    const float before = *static_cast<float*>(first.value);

    // y = 90 is inside the parameter strip and x = 12 inside its first column.
    const vec2 inFirstColumn { 12, 90 };
    EXPECT_TRUE(view->mouseDown(inFirstColumn, 0));
    EXPECT_EQ(view->getDraggedParameter(), 0);
    view->mouseDrag({ 40, 90 }, 0); // sideways only
    // The vertical distance alone counts, so 28 pixels sideways leave the value as it was.
    EXPECT_FLOAT_EQ(*static_cast<float*>(first.value), before);
    view->mouseDrag({ 40, 87 }, 0);
    // The release is 5 pixels above the press, 2 more than the last drag point, so the release
    // itself must still be applied. One pixel is one step, which makes 5 steps, held within the
    // parameter's range.
    view->mouseUp({ 40, 85 }, 0);
    const float expected = std::min(first.maximum, std::max(first.minimum, before + 5 * first.step));
    EXPECT_FLOAT_EQ(*static_cast<float*>(first.value), expected);

    // x = 309 is the last whole pixel before the strip's right edge, so it belongs to the last
    // column.
    const vec2 lastColumn { 309, 90 };
    EXPECT_TRUE(view->mouseDown(lastColumn, 0));
    EXPECT_EQ(view->getDraggedParameter(), n - 1);
}

TEST_F(ShapeViewTest, HoveredSlotDrawsAloneAndIsRestored)
{
    LogCapture quiet;
    auto* circ = shape<KT_ShapeCirc>("Circ");
    KT_Colour* red = colour("red slot");
    KT_Colour* blue = colour("blue slot");
    circ->setColour(0, red);
    circ->setColour(1, blue);
    view->showShape(circ);
    const int colours = circ->getNumColours();
    const float slotWidth = 300.0f / float(colours);
    // One and a half columns from the left is the middle of the second column, slot 1, however
    // many colours the shape has.
    view->mouseMoved({ 10 + slotWidth * 1.5f, 110 });
    EXPECT_EQ(view->getHoveredSlot(), 1);

    // While drawing, slot 0 is the built-in "invisible"; afterwards the slots are as before.
    class Spy : public KT_RecordingContext {
    public:
        Spy(KT_Shape* s) : shape(s) {}
        // Looks at the shape's first slot in the middle of a drawing call. The view swaps the
        // colours just for the draw, so this is the moment at which the swap can be seen.
        void fillArc(const vec2& c, float i, float o, float a, float b) override
        {
            during.push_back(shape->getColour(0));
            KT_RecordingContext::fillArc(c, i, o, a, b);
        }
        KT_Shape* shape;
        std::vector<KT_Colour*> during;
    } spy(circ);
    view->buildContextMenu()->findAction("Prefer native drawing")->trigger(); // straight into the spy
    view->draw(&spy);
    ASSERT_FALSE(spy.during.empty());
    EXPECT_EQ(spy.during[0], viewMan->findColour("invisible"));
    // The swap is temporary: once draw() has returned, the shape must hold its own colours again,
    // or hovering would edit it.
    EXPECT_EQ(circ->getColour(0), red);
    EXPECT_EQ(circ->getColour(1), blue);
    view->mouseExit();
    EXPECT_EQ(view->getHoveredSlot(), -1);
}

TEST_F(ShapeViewTest, ColourViewsReceiveTheShownShapesSlots)
{
    auto* rounded = shape<KT_RoundRect>("Rounded");
    KT_Colour* c0 = colour("first");
    rounded->setColour(0, c0);
    // Makes sure that slot 3, which belongs to the fourth probe, lies beyond the shape's slots, so
    // that the null case below is really met.
    ASSERT_LE(rounded->getNumColours(), 3);
    std::vector<ColourViewProbe*> probes;
    for (int n = 1; n <= 4; ++n) {
        auto* probe = new ColourViewProbe(viewMan.get(), { 0, 0, 10, 10 });
        // The view finds its colour views by name, and the names count from 1 while the slots
        // count from 0: the probe ending in 1 gets slot 0.
        probe->setName(("*i*Col_Co" + std::to_string(n)).c_str());
        viewMan->getRootControl()->addControl(probe, -1, false);
        probes.push_back(probe);
    }
    LogCapture log;
    view->showShape(rounded);
    const std::string text = log.take();
    ASSERT_EQ(probes[0]->received.size(), 1u);
    EXPECT_EQ(probes[0]->received[0], (std::pair<int, KT_Colour*> { 0, c0 }));
    for (int n = 1; n < 4; ++n) {
        ASSERT_EQ(probes[size_t(n)]->received.size(), 1u);
        EXPECT_EQ(probes[size_t(n)]->received[0].first, n);
        if (n >= rounded->getNumColours()) {
            EXPECT_EQ(probes[size_t(n)]->received[0].second, nullptr);
        }
    }
    // Just four probes exist, so the search for the fifth to the sixteenth name fails. The missing
    // views are logged and do not stop the others from getting their message.
    EXPECT_NE(text.find("no colour view *i*Col_Co5"), std::string::npos);
    EXPECT_NE(text.find("no colour view *i*Col_Co16"), std::string::npos);

    // A colour chosen in a colour view comes back as message 109.
    KT_Colour* chosen = colour("chosen");
    view->receiveMessage(probes[1], KT_View_ShapeView::kMessageColourChosen, 1, chosen);
    EXPECT_EQ(rounded->getColour(1), chosen);
    // Slot 40 does not exist. The message has to be ignored without touching the shape.
    view->receiveMessage(probes[1], KT_View_ShapeView::kMessageColourChosen, 40, chosen); // no such slot
}

TEST_F(ShapeViewTest, ColourMenusGroupTheColours)
{
    LogCapture quiet;
    auto* rounded = shape<KT_RoundRect>("Rounded");
    view->showShape(rounded);
    KT_Colour* mine = colour("mine");
    colour("defaultMine");
    colour("defaultBuiltIn", true);
    colour("plainBuiltIn", true);
    // The colour that a slot holds is the one ticked in its menu.
    rounded->setColour(0, mine);

    auto menu = view->buildColourMenu(0);
    EXPECT_EQ(texts(menu.get())[0], "None");
    EXPECT_TRUE(has(menu.get(), "mine"));
    EXPECT_TRUE(menu->findAction("mine")->isChecked());
    EXPECT_TRUE(has(menu->findSubMenu("Default"), "defaultMine"));
    EXPECT_TRUE(has(menu->findSubMenu("Standard"), "defaultBuiltIn"));
    EXPECT_TRUE(has(menu->findSubMenu("Standard"), "plainBuiltIn"));
    EXPECT_FALSE(has(menu.get(), "defaultMine"));

    // In the context menu's slot menus a default name goes under Default whether built in or not.
    auto context = view->buildContextMenu();
    char slotName[32] = {};
    rounded->getColourName(0, slotName, sizeof slotName);
    KT_Menu::Menu* slot = context->findSubMenu(slotName);
    // Stops the test here if the slot's submenu is not found, because the next line calls through
    // the pointer.
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(has(slot->findSubMenu("Default"), "defaultBuiltIn"));

    // Choosing puts the colour into the slot and makes it the last chosen one, listed next time.
    KT_Colour* other = viewMan->findColour("defaultMine");
    // Triggering an entry runs its action directly, without a pop-up.
    menu->findSubMenu("Default")->findAction("defaultMine")->trigger();
    EXPECT_EQ(rounded->getColour(0), other);
    EXPECT_EQ(viewMan->getEditedColour(), other);
    // A new menu is built for this check, since the one above was made before the choice. The last
    // chosen colour now stands third at the top level, although it also belongs under Default.
    EXPECT_EQ(texts(view->buildColourMenu(0).get())[2], "defaultMine");
    view->buildColourMenu(0)->findAction("None")->trigger();
    EXPECT_EQ(rounded->getColour(0), nullptr);
}

TEST_F(ShapeViewTest, ContextMenuCreatesShowsAndSwitches)
{
    LogCapture quiet;
    auto menu = view->buildContextMenu();
    KT_Menu::Menu* create = menu->findSubMenu("Create new");
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->getEntries().size(), 10u);
    // The new shape is registered, shown in the view and left open to editing, all from this one
    // action.
    create->findAction("Star Shape")->trigger();
    auto* star = dynamic_cast<KT_ShapeStar*>(view->getShape());
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->getPathIndex(), 1);
    EXPECT_TRUE(star->isEditable());
    EXPECT_TRUE(star->isMutable());
    EXPECT_EQ(viewMan->findGraphicInTheme(star->getName()), star);

    // The menu is built again because the first one dates from before the star existed.
    auto again = view->buildContextMenu();
    again->findSubMenu("Optimize Tolerance")->findAction("Off")->trigger();
    EXPECT_EQ(view->getToleranceIndex(), 0);
    again->findAction("Prefer native drawing")->trigger();
    EXPECT_TRUE(view->isNativeDrawing());

    KT_ViewControl* parent = viewMan->getRootControl();
    // A copy of the rectangle. getPosition() gives a pointer to the live one, which the next
    // action changes.
    const KT_Rect before = *parent->getPosition();
    view->buildContextMenu()->findAction("Supersize")->trigger();
    EXPECT_EQ(parent->getPosition()->w, before.w * 2);
    // The same entry switches back: the second use restores the width and height from before the
    // first.
    view->buildContextMenu()->findAction("Supersize")->trigger();
    EXPECT_EQ(parent->getPosition()->w, before.w);
    EXPECT_EQ(parent->getPosition()->h, before.h);
}

TEST_F(ShapeViewTest, DrawsWithAndWithoutAShape)
{
    LogCapture quiet;
    KT_SoftwareContext context(400, 200);
    // With no shape set, drawing has to work without touching a shape.
    view->draw(&context); // "no shape selected"
    auto* circ = shape<KT_ShapeCirc>("Circ");
    circ->setColour(0, colour("ring"));
    view->showShape(circ);
    const float value = 0.7f, whole = 1;
    view->listenerValueChanged(KT_View_ShapeView::kValue, &value);
    view->listenerValueChanged(KT_View_ShapeView::kPreviewWidth, &whole);
    view->listenerValueChanged(KT_View_ShapeView::kPreviewHeight, &whole);
    view->draw(&context);
    // The centre preview draws the ring at the value over the whole centre square; the slot's colour swatch
    // fills the colour strip's first column.
    auto covered = [&context](int x0, int y0, int x1, int y1) {
        // Counts the pixels whose top byte, the alpha, is not 0. The right and lower limits are
        // not included.
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += (context.getBitmap()[y * context.getRowLength() + x] >> 24) != 0;
        return n;
    };
    EXPECT_GT(covered(132, 22, 188, 78), 40); // a thin anti-aliased band
    // The sample area is 6 x 12 = 72 pixels inside the first column, so more than 60 means that
    // the swatch fills it nearly completely. The limit for the ring above is low, because a thin
    // band covers little of its 56 x 56 area.
    EXPECT_GT(covered(14, 106, 20, 118), 60);
}

TEST_F(ShapeViewTest, MenusPopUpThroughTheViewManager)
{
    LogCapture quiet;
    // Without a shape a click opens the context menu; "Create new" > "Star Shape" makes and shows one.
    choose("Star Shape", "Create new");
    const int before = viewMan->getPopUpCount();
    // A click on the centre preview, above both strips.
    view->mouseDown({ 150, 50 }, 0);
    EXPECT_EQ(viewMan->getPopUpCount(), before + 1);
    ASSERT_NE(dynamic_cast<KT_ShapeStar*>(view->getShape()), nullptr);
    EXPECT_FALSE(viewMan->isMenuOpen());

    // A click in the colour strip opens the slot's colour menu; the choice fills that slot.
    KT_Shape* star = view->getShape();
    KT_Colour* mine = colour("mine");
    const int colours = star->getNumColours();
    ASSERT_GE(colours, 2);
    const float slotWidth = 300.0f / float(colours);
    choose("mine");
    view->mouseDown({ 10 + slotWidth * 1.5f, 110 }, 0);
    EXPECT_EQ(star->getColour(1), mine);
    EXPECT_EQ(viewMan->getEditedColour(), mine);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().text, "None");

    // Dismissed: nothing changes.
    choose("no such entry");
    // The chooser finds no such entry and answers -1, as when the menu is dismissed.
    view->mouseDown({ 10 + slotWidth * 1.5f, 110 }, 0);
    EXPECT_EQ(star->getColour(1), mine);
    EXPECT_EQ(view->getShape(), star);

    // The drawing options of the context menu, from a click above the strips.
    choose("1/4th pixel", "Optimize Tolerance");
    view->mouseDown({ 150, 30 }, 0);
    EXPECT_EQ(view->getToleranceIndex(), 3);
    // The chooser writes to the fixture's list, which is destroyed before the view manager in the
    // base class, so it is taken away here.
    viewMan->setMenuChooser({});
}

TEST_F(ShapeViewTest, ColoursAndShapesAddThemselvesToTheOpenMenu)
{
    LogCapture quiet;
    auto* rounded = shape<KT_RoundRect>("Rounded");
    auto* other = shape<KT_ShapeCirc>("Other");
    view->showShape(rounded);
    const int colours = std::min(rounded->getNumColours(), int(KT_Shape::kMaxColours));
    ASSERT_GE(colours, 2);
    KT_Colour* sent = colour("sent");

    // 58: one entry per slot in the submenus numbered from m; 59: the sending shape; not from a non-shape.
    viewMan->beginMenu(view, { 0, 0 }, 0);
    // The sender is told where its entries go: m is the number of the first slot submenu, here 3,
    // so slot 0 goes into menu 3 and slot 1 into menu 4. For shapes, top is the main menu, 0.
    int m = 3, top = 0;
    view->receiveMessage(sent, KT_View_ShapeView::kMessageAddSlotItems, 0, &m);
    view->receiveMessage(other, KT_View_ShapeView::kMessageAddShapeItem, 0, &top);
    view->receiveMessage(sent, KT_View_ShapeView::kMessageAddShapeItem, 0, &top);
    auto items = viewMan->getMenuItems();
    // One entry for each slot and one for the shape. The third message came from a colour and
    // added nothing.
    ASSERT_EQ(items.size(), size_t(colours) + 1);
    for (int i = 0; i < colours; ++i) {
        EXPECT_EQ(items[size_t(i)].menuNumber(), m + i);
        // The id carries two things: the slot in the bits from 16 upwards and the command below
        // them. Slot 1 gives 0x10000 combined with the command, so the view can tell from the id
        // alone which slot to fill.
        EXPECT_EQ(items[size_t(i)].id, (i << 16) | KT_View_ShapeView::kCommandSlotColour);
        EXPECT_STREQ(items[size_t(i)].text, "sent");
    }
    EXPECT_EQ(items.back().id, KT_View_ShapeView::kCommandShowShape);
    EXPECT_STREQ(items.back().text, "Other");

    // Chosen, slot 1's entry fills slot 1 and the shape's entry shows it.
    viewMan->setMenuChooser([](std::span<const KT_MenuItem>) { return 1; });
    // The chooser answers with index 1, which is slot 1's entry because the slot entries were
    // added first.
    viewMan->popUpMenu(0, 0);
    EXPECT_EQ(rounded->getColour(1), sent);
    EXPECT_EQ(viewMan->getEditedColour(), sent);
    // Begins a new menu, so the shape's entry is now at index 0.
    viewMan->beginMenu(view, { 0, 0 }, 0);
    view->receiveMessage(other, KT_View_ShapeView::kMessageAddShapeItem, 0, &top);
    viewMan->setMenuChooser([](std::span<const KT_MenuItem>) { return 0; });
    viewMan->popUpMenu(0, 0);
    EXPECT_EQ(view->getShape(), other);

    // An entry naming a shape the view manager does not list shows none instead of a stray one.
    auto unlisted = std::make_unique<KT_ShapeStar>(viewMan.get(), 0);
    // This shape was never given to addGraphic(), so the view manager's list does not contain it.
    // The view must end up with no shape, not with a pointer that nobody registered.
    viewMan->beginMenu(view, { 0, 0 }, 0);
    view->receiveMessage(unlisted.get(), KT_View_ShapeView::kMessageAddShapeItem, 0, &top);
    viewMan->popUpMenu(0, 0);
    EXPECT_EQ(view->getShape(), nullptr);
    viewMan->setMenuChooser({});
}

TEST_F(ShapeViewTest, HoverRecolouringAnnouncesEachChangeWithoutAskingForAnotherDraw)
{
    LogCapture quiet;
    auto* circ = shape<KT_ShapeCirc>("Circ");
    KT_Colour* red = colour("red slot");
    circ->setColour(0, red);
    view->showShape(circ);
    // Added after the shape is shown and its colour set, so the messages from those steps are not
    // in its record.
    auto* probe = new GraphicChangedProbe(viewMan.get(), circ);
    viewMan->getRootControl()->addControl(probe, -1, false);
    const float slotWidth = 300.0f / float(circ->getNumColours());
    view->mouseMoved({ 10 + slotWidth * 1.5f, 110 });
    ASSERT_EQ(view->getHoveredSlot(), 1);

    KT_RecordingContext context;
    view->buildContextMenu()->findAction("Prefer native drawing")->trigger();
    // Building the menu, switching the option and hovering may already have asked for redraws;
    // only those from the draw itself shall count.
    view->invalidations = 0;
    view->draw(&context);
    // Slot 0 went invisible and came back, each change announced.
    ASSERT_GE(probe->slot0.size(), 2u);
    EXPECT_EQ(probe->slot0.front(), viewMan->findColour("invisible"));
    EXPECT_EQ(probe->slot0.back(), red);
    EXPECT_EQ(circ->getColour(0), red);
    // The view hears its own recolouring messages while it draws. If it answered them with a
    // redraw request, each draw would call for the next one without end.
    EXPECT_EQ(view->invalidations, 0);

    // Outside a draw the same message redraws the view.
    circ->sendMessage(KT_ViewControl::kFlagControl, KT_View_ShapeView::kMessageGraphicChanged, 0, circ);
    EXPECT_EQ(view->invalidations, 1);
}
