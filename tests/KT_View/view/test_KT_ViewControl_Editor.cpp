/*
 * Checks the editing side of KT_ViewControl (selection, undo, cloning, the inspector and the UI
 * editor menu) against a headless engine, view interface and view manager. A test builds a small
 * control tree below the edit root, edits it through the view manager or the control, then reads
 * back the tree, the selection chain or the strings its controls recorded. Menu tests go in two
 * steps: editMenu captures what a control offers, and choose hands one captured entry back as the
 * user's choice, so choose depends on the latest editMenu call. The fixture rebuilds its engine
 * and view manager in SetUp, while the edit menu setting is static in KT_ViewControl and has to be
 * put back by the test that changes it.
 */
#include "ViewFixture.h"

#include "KT_Colour.h"
#include "KT_ControlsRegistrar.h"
#include "KT_Dialog.h"
#include "KT_Graphic.h"
#include "KT_InspectorRow.h"
#include "KT_Menu.h"
#include "KT_ViewMan.h"
#include "KT_View_Label.h"
#include "KT_View_Pane.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace {

/** A test control the editor can copy, with a property of every kind. */
class Part : public TestControl {
public:
    Part(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : TestControl(viewMan, bounds)
    {
        // Cloning goes through this creator, so a copy of a Part is again a Part and its extra
        // fields can be compared with the original's.
        mCreator = &create<Part>;
    }
    // Factory behind mCreator. The untyped pointer must really be a KT_ViewMan, and b must point
    // to four floats in the order x, y, width, height. The new control is returned to the caller;
    // nothing here keeps hold of it.
    template <class C>
    static KT_GuiObject* create(void* viewMan, const float* b)
    {
        return new C(static_cast<KT_ViewMan*>(viewMan), KT_Rect { b[0], b[1], b[2], b[3] });
    }
    // Describes the four fields by address, so reading or writing through a record touches this
    // control directly and a record must not be used after the control is gone. At most capacity
    // records are written and the number written is returned: with a capacity of 2 the caller gets
    // gain and mode and the result 2.
    int getProperties(KT_View_Property* records, int capacity) override
    {
        using P = KT_View_Property;
        P own[] = { P::make("gain", P::kFloat, &gain, 0, 1, 0), P::make("mode", P::kInt, &mode, 0, 3, 0),
            P::make("on", P::kBool, &on, 0, 1, 0), P::make("title", P::kText, title, 0, 0, 0) };
        // A text record needs its buffer size as well: 8 bytes here, which is seven characters and
        // the terminator.
        own[3].capacity = sizeof title;
        const int n = std::min(capacity, 4);
        std::copy(own, own + n, records);
        return n;
    }
    // The mark is set on the target, not on this control, so a test can see on the copy that this
    // hook ran. The unchecked cast requires the target to be a Part or derived from it, which
    // holds for copies made by the creators in this file.
    void copySettingsTo(KT_ViewControl* target) override { static_cast<Part*>(target)->settingsCopied = true; }
    // The layer is stored in 8 bits, so pass 0 to 255; 256 would become 0.
    void setCurrentLayer(int layer) { mCurrentLayer = static_cast<uint8_t>(layer); }
    // Being a container is what makes the edit menu offer the "create control" entries; without
    // this flag a Part counts as a plain control.
    void makeContainer() { mIsContainer = true; }

    float gain = 0;
    int32_t mode = 0;
    bool on = false;
    char title[8] = {};
    bool settingsCopied = false;
};

/** A control without slots, ports or properties. */
class Bare : public KT_ViewControl {
public:
    Bare(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : KT_ViewControl(viewMan, &bounds)
    {
    }
    const char* getTypeName() const override { return type; }

    // Replaceable so that a test can blank the type name and watch how tree searches treat such a
    // control. Only the pointer is kept, so the text must outlive the control; string literals do.
    const char* type = "Bare";
};

/** An inspector row that notes what it is bound to and the swatch colours it hears. */
class Row : public Part, public KT_InspectorRow {
public:
    Row(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : Part(viewMan, bounds)
    {
        // The Part constructor has already stored its own creator by now, so this assignment has
        // to follow it. Without it a cloned row would be a plain Part, with no bindings to record,
        // and the inspector test's casts to Row would give null.
        mCreator = &create<Row>;
    }
    void bindColourSlot(KT_ViewControl* c, int slot, int count) override { note("colour", c, slot, count); }
    void bindGraphicSlot(KT_ViewControl* c, int slot, int count) override { note("graphic", c, slot, count); }
    void bindPort(KT_ViewControl* c, int port, int count) override { note("port", c, port, count); }
    // Keeps the address of the name buffer besides the text, so that a test can tell the control's
    // own name from a copy of it. The label goes straight into a std::string and must not be null.
    void bindName(KT_ViewControl* c, char* name, const char* label) override
    {
        bound = std::string("name ") + (c ? c->getName() : "-") + " " + label;
        boundName = name;
    }
    // Only the record's name is noted, not the record itself, so nothing here depends on how long
    // the record lives.
    void bindProperty(KT_ViewControl* c, const KT_View_Property& record) override
    {
        bound = std::string("property ") + (c ? c->getName() : "-") + " " + record.name;
    }
    // Notes swatch messages as "value colour", such as "1 blue", or "1 -" when no colour comes
    // with it. For this message data has to be a KT_Colour or null. Swatch or not, the message is
    // passed on to Part, so the normal handling still takes place.
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override
    {
        if (message == kMessageSwatch)
            heard = std::to_string(value) + " " + (data ? static_cast<KT_Colour*>(data)->getName() : "-");
        Part::receiveMessage(sender, message, value, data);
    }

    // Holds the latest binding only: the bind methods overwrite it, so a test that needs an
    // earlier state must read it before the next selection.
    std::string bound;
    std::string heard;
    // Points at the buffer passed to bindName and is not owned by the row.
    char* boundName = nullptr;

private:
    // Writes "kind control index/count", for example "colour Target 1/2" for slot 1 of 2. A null
    // control shows as "-", so a row that was unbound reads "colour - 0/0" and differs from one
    // that was never bound, whose text is empty.
    void note(const char* what, KT_ViewControl* c, int index, int count)
    {
        bound = std::string(what) + " " + (c ? c->getName() : "-") + " " + std::to_string(index) + "/"
            + std::to_string(count);
    }
};

class Editor : public ViewFixture {
protected:
    // Two test modules give parameters of the same name in two places, "Test" and "Test2", which
    // the clone and parameter menu tests rely on.
    void SetUp() override { start(2); }
    /** A fresh editor over an engine of that many test modules. */
    void start(int modules)
    {
        // Teardown runs against the order of construction: the view manager was given a raw
        // pointer to the interface, and the interface one to the engine, so the user of a pointer
        // goes before what it points to. This also lets start be called again on a running
        // fixture.
        viewMan.reset();
        viewInterface.reset();
        // On the first call there is no engine yet. On later calls the old one is disengaged
        // before the assignment below destroys it.
        if (engine)
            engine->disengage();
        engine = std::make_unique<KT_HeadlessTestProduct>(0, modules);
        engine->engage();
        viewInterface = std::make_unique<KT_Headless_View_Interface>(engine.get());
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
        // The skin goes below the edit root, as a loaded setup does, so the edit-mode switch reaches it.
        make({ 0, 0, 400, 400 });
        viewMan->clearSetup();
    }
    /** A control below the parent, or the skin's top control below the edit root. */
    template <class C = Part>
    C* add(const KT_Rect& bounds, KT_ViewControl* parent = nullptr)
    {
        // Bounds use the same coordinates as the parent's own bounds and are not relative to it: a
        // child 10 to the right of a pane at x 100 is given x 110.
        return make<C>(bounds, parent ? parent : viewMan->getEditRoot());
    }
    // Reads the selection as the view manager links it, from the head through getNextSelected, so
    // tests can compare both membership and order.
    std::vector<KT_ViewControl*> chain()
    {
        std::vector<KT_ViewControl*> out;
        // The limit of 100 ends the walk if the links ever form a ring; the test then fails on the
        // comparison instead of hanging.
        for (KT_ViewControl* c = viewMan->getEditSelection(); c && out.size() < 100; c = c->getNextSelected())
            out.push_back(c);
        return out;
    }
    /** What the view manager's mouse selection does: the target alone, marks rebuilt. */
    void selectOnly(KT_ViewControl* target)
    {
        // tail holds the address of the pointer that the next selected control is to be linked
        // into. It starts at head, so the first control found becomes the head, and head stays
        // null when nothing is selected. Passing head on afterwards makes the rebuilt chain the
        // current selection.
        KT_ViewControl* head = nullptr;
        KT_ViewControl** tail = &head;
        viewMan->getRootControl()->setSelection(tail, target, false, true);
        viewMan->setEditSelection(head);
    }
    KT_ViewControl* named(const char* name)
    {
        // Searches from the root control, so rows that the inspector has just created are found
        // too. The result is null both when no object has the name and when the object found is
        // not a KT_ViewControl.
        return dynamic_cast<KT_ViewControl*>(KT_GuiObject::findByName(viewMan->getRootControl(), name));
    }
    /** The UI editor menu of the control as it would pop up: "path/text" per entry, "[x]" ticked, "(-)"
        disabled, "-" separators; submenu entries themselves are left out. */
    std::vector<std::string> editMenu(KT_ViewControl* control, vec2 point = { 0, 0 })
    {
        std::vector<std::string> out;
        // Dropped before the menu opens, so choose can't pick an entry left over from an earlier
        // menu.
        menuItems.clear();
        viewMan->setMenuChooser([&](std::span<const KT_MenuItem> items) {
            // Submenu titles are gathered in a pass of their own, so the paths come out right even
            // if an entry precedes the entry that opens its submenu. For such an entry id is the
            // submenu's own number, and menuNumber() is the menu it sits in.
            std::map<int, std::pair<std::string, int>> subMenus; // number: (title, parent)
            for (const KT_MenuItem& item : items)
                if (item.flags & KT_ViewMan::kFlagSubMenu)
                    subMenus[item.id] = { item.text ? item.text : "", item.menuNumber() };
            auto path = [&](int menu) {
                std::string p;
                // Climbs from the innermost menu outwards and puts each title in front: an entry
                // in "Test Module" within "Value" within "Parameters" gets "Parameters/Value/Test
                // Module/". An entry of menu 0 gets an empty path. The guard ends the climb after
                // 20 levels should two submenus name each other as parent.
                for (int m = menu, guard = 0; m > 0 && subMenus.count(m) && guard < 20; m = subMenus[m].second, ++guard)
                    p = subMenus[m].first + "/" + p;
                return p;
            };
            for (const KT_MenuItem& item : items) {
                const std::string text = item.text ? item.text : "";
                // Recorded before submenu entries are skipped, so an index in menuItems equals the
                // entry's position in the menu. choose derives the entry number from that index,
                // and skipping first would shift the numbers.
                menuItems.emplace_back(text, item);
                if (item.flags & KT_ViewMan::kFlagSubMenu)
                    continue;
                std::string line = path(item.menuNumber()) + text;
                // The tick is added before the disabled mark, so an entry with both reads
                // "text[x](-)". Tests compare whole lines, which means that finding "locked" also
                // shows it is not ticked.
                if (item.flags & KT_ViewMan::kFlagChecked)
                    line += "[x]";
                if (item.flags & KT_ViewMan::kFlagDisabled)
                    line += "(-)";
                out.push_back(line);
            }
            // Entry numbers count from 1, so -1 picks nothing: the menu is listed here, and acting
            // on it is left to choose.
            return -1;
        });
        control->performEditMenu(point, true);
        // The chooser refers to the local list by reference, so it has to be removed before this
        // function returns.
        viewMan->setMenuChooser({});
        return out;
    }
    static bool has(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Gives the first match, or -1 when the line is absent. Ordering checks such as knob > 0 &&
    // separator > knob therefore fail on a missing entry as well as on a misplaced one.
    static int indexOf(const std::vector<std::string>& lines, const std::string& line)
    {
        const auto at = std::find(lines.begin(), lines.end(), line);
        return at == lines.end() ? -1 : int(at - lines.begin());
    }
    /** Hands the control the first entry of the last edit menu with that text. */
    bool choose(KT_ViewControl* control, const std::string& text, vec2 point = { 0, 0 })
    {
        // Compares the bare text without its path, so where several submenus hold the same text
        // the first in menu order wins: "Level" is taken from the first port and module that offer
        // it. The number handed over is the index plus one, because menu entries count from 1.
        for (size_t i = 0; i < menuItems.size(); ++i)
            if (menuItems[i].first == text)
                return control->handleMenuItem(point, KT_ViewControl::kEditMenuTag, int(i) + 1, &menuItems[i].second);
        // A missing text is reported as a failure of its own, and the false result lets an
        // ASSERT_TRUE around the call stop the test.
        ADD_FAILURE() << "no entry " << text;
        return false;
    }

    /** The entries of the last edit menu with their texts (copied texts end with the menu). */
    std::vector<std::pair<std::string, KT_MenuItem>> menuItems;
};

} // namespace

// Selection ------------------------------------------------------------------------------------------

TEST_F(Editor, ADeletedTemplateIsForgotten)
{
    Part* root = add({ 0, 0, 300, 300 });
    Part* keep = add({ 10, 10, 20, 20 }, root);
    Part* gone = add({ 40, 10, 20, 20 }, root);
    viewMan->setTemplateControl(keep);
    // remove() takes the control out of the tree, after which the test deletes it itself. Deleting
    // a control that is not the template must leave the template alone; the second half deletes
    // the template, and the view manager must then give null rather than the old address.
    gone->remove();
    delete gone;
    EXPECT_EQ(viewMan->getTemplateControl(), keep);
    keep->remove();
    delete keep;
    EXPECT_EQ(viewMan->getTemplateControl(), nullptr);
}

TEST_F(Editor, SelectingMarksTheSubtreeAndChainsOnlyOutermostSelections)
{
    Part* root = add({ 0, 0, 300, 300 });
    Part* a = add({ 10, 10, 100, 100 }, root);
    Part* a1 = add({ 20, 20, 50, 50 }, a);
    Part* a11 = add({ 25, 25, 10, 10 }, a1);
    Part* b = add({ 150, 10, 50, 50 }, root);
    // "S" stands for a control's own selection, "I" for lying inside a selected one. The two are
    // independent, so a control can show "SI", and an empty string means neither.
    auto marks = [](KT_ViewControl* c) {
        return std::string(c->isSelected() ? "S" : "") + ((c->getEditState() & KT_ViewControl::kEditInsideSelected) ? "I" : "");
    };

    viewMan->selectControl(a, true);
    EXPECT_EQ(marks(a) + "," + marks(a1) + "," + marks(a11) + "," + marks(b), "S,I,I,");
    EXPECT_EQ(chain(), (std::vector<KT_ViewControl*> { a }));

    // A selected control inside a selected one stays out of the chain; the chain runs in tree order.
    viewMan->selectControl(b, true);
    // a11 keeps its own mark but is not linked, since a already stands for its whole subtree.
    viewMan->selectControl(a11, true);
    EXPECT_EQ(marks(a11), "SI");
    EXPECT_EQ(chain(), (std::vector<KT_ViewControl*> { a, b }));

    // With a deselected, a11 becomes an outermost selection and enters the chain. It comes before
    // b although b was selected earlier, because the order follows the tree and not the order of
    // the calls.
    viewMan->selectControl(a, false);
    EXPECT_EQ(marks(a) + "," + marks(a1) + "," + marks(a11), ",,S");
    EXPECT_EQ(chain(), (std::vector<KT_ViewControl*> { a11, b }));

    // A null target with false clears the whole selection, the inside marks included.
    viewMan->selectControl(nullptr, false);
    for (KT_ViewControl* c : { (KT_ViewControl*)root, (KT_ViewControl*)a, (KT_ViewControl*)a1, (KT_ViewControl*)a11,
             (KT_ViewControl*)b })
        EXPECT_EQ(marks(c), "") << c->getName();
    EXPECT_TRUE(chain().empty());
}

TEST_F(Editor, ImmutableLockedAndUnselectableControlsAreNotSelected)
{
    Part* root = add({ 0, 0, 300, 300 });
    struct Case {
        const char* what;
        int editBits;
        bool immutable;
        bool isRoot;
    } cases[] = {
        { "immutable", 0, true, false },
        { "locked", KT_ViewControl::kEditNotMovable, false, false },
        { "not selectable", KT_ViewControl::kEditNotSelectable, false, false },
    };
    for (const Case& c : cases) {
        KT_ViewControl* target = c.isRoot ? root : add({ 10, 10, 10, 10 }, root);
        // The bits are added to the existing state, so only the property under test differs from a
        // normal control.
        target->setEditState(target->getEditState() | c.editBits);
        // This combination of flags makes the control immutable; the clone test uses the same one
        // and checks isMutable.
        if (c.immutable)
            target->setEditFlags(true, true, false);
        LogCapture log;
        viewMan->selectControl(target, true);
        EXPECT_FALSE(target->isSelected()) << c.what;
        EXPECT_TRUE(chain().empty()) << c.what;
        // Compared with c.immutable in both directions: the message must appear for the immutable
        // control and must not appear for the locked or unselectable one, which are refused
        // without it.
        EXPECT_EQ(log.take().find("Can't select immutable control") != std::string::npos, c.immutable) << c.what;
    }
}

TEST_F(Editor, OneCallOnTheChainHeadMovesEverySelectedControlAndUndoesThemTogether)
{
    Part* root = add({ 0, 0, 300, 300 });
    Part* a = add({ 10, 10, 20, 20 }, root);
    Part* b = add({ 50, 10, 20, 20 }, root);
    Part* other = add({ 90, 10, 20, 20 }, root);
    viewMan->selectControl(a, true);
    viewMan->selectControl(b, true);
    // Called on the head alone, and before the move, because undo restores the positions as they
    // are at this moment. The step covers the controls chained behind the head too, so one undo
    // takes back both moves.
    viewMan->getEditSelection()->addEditUndo("move", 1, false, false);
    for (Part* p : { a, b, other })
        p->moveBy(false, false, 5, 5);
    viewMan->commitUndo();
    // Two controls moved but one step results. After the undo a is back at 10 and b at 50, while
    // other stays at 90 + 5 = 95.
    EXPECT_EQ(viewMan->getUndoHistorySize(), 1);
    viewMan->undo();
    EXPECT_FLOAT_EQ(a->getPosition()->x, 10);
    EXPECT_FLOAT_EQ(b->getPosition()->x, 50);
    EXPECT_FLOAT_EQ(other->getPosition()->x, 95) << "not selected: not recorded";
}

TEST_F(Editor, DeletingTheSelectionTakesEffectWithTheCommitAndUndoBringsItBack)
{
    Part* root = add({ 0, 0, 300, 300 });
    Part* a = add({ 10, 10, 20, 20 }, root);
    Part* b = add({ 50, 10, 20, 20 }, root);
    viewMan->selectControl(a, true);
    viewMan->selectControl(b, true);
    // Again only the head is asked, and the whole chain is deleted.
    viewMan->getEditSelection()->deleteWithUndo();
    EXPECT_EQ(a->parent, root) << "still in the tree until the step is committed";
    viewMan->commitUndo();
    EXPECT_EQ(root->firstChild, nullptr);
    // Disposed controls are out of the tree but still exist, which is why a and b can be used here
    // and why undo can put the very same objects back, in their old order.
    EXPECT_TRUE(a->isDisposed() && b->isDisposed());
    viewMan->undo();
    EXPECT_EQ(root->firstChildControl(), a);
    EXPECT_EQ(a->nextControl(), b);
    viewMan->redo();
    EXPECT_EQ(root->firstChild, nullptr);
}

// Cloning --------------------------------------------------------------------------------------------

TEST_F(Editor, AClonePassesTheSelectionOnAndCopiesSlotsPropertiesChildrenAndSettings)
{
    Part* root = add({ 0, 0, 300, 300 });
    Part* pane = add({ 100, 100, 150, 150 }, root);
    Part* a = add({ 110, 120, 40, 30 }, pane);
    auto* red = new KT_Colour(viewMan.get(), "red", 0xff0000ff);
    viewMan->addColour(red);
    a->setColour(red, 1);
    a->setLayerMask(0x5);
    a->gain = 0.5f;
    a->mode = 2;
    a->on = true;
    std::strcpy(a->title, "Hello");
    // The first child has no creator: it is left out (with a note) and its sibling still comes along.
    add<TestControl>({ 112, 122, 5, 5 }, a);
    Part* child = add({ 120, 125, 10, 10 }, a);
    viewMan->selectControl(a, true);

    // The note about the skipped child goes to stdout. The capture is closed right after the
    // clone, so a failing ASSERT further down can't leave the test run with its output still
    // captured.
    testing::internal::CaptureStdout();
    // No siblings, no new parent, an offset of 5 and 7: the copy lands beside the original in
    // pane, at 110 + 5 and 120 + 7, with its size unchanged.
    KT_ViewControl* made = a->clone(false, nullptr, 5, 7);
    const std::string out = testing::internal::GetCapturedStdout();
    auto* copy = dynamic_cast<Part*>(made);
    ASSERT_NE(copy, nullptr);

    EXPECT_EQ(copy->parentControl(), pane);
    EXPECT_EQ(*copy->getPosition(), (KT_Rect { 115, 127, 40, 30 }));
    // The prototype link leads from a copy back to its source, so tests can tell which control a
    // copy was made from; the child copy has one as well.
    EXPECT_EQ(copy->getPrototype(), a);
    EXPECT_TRUE(copy->isSelected());
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(chain(), (std::vector<KT_ViewControl*> { copy }));
    EXPECT_EQ(copy->getColour(1), red);
    EXPECT_EQ(copy->getLayerMask(), 0x5);
    EXPECT_TRUE(copy->isVisible(false));
    EXPECT_FLOAT_EQ(copy->gain, 0.5f);
    EXPECT_EQ(copy->mode, 2);
    EXPECT_TRUE(copy->on);
    EXPECT_STREQ(copy->title, "Hello");
    EXPECT_TRUE(copy->settingsCopied);
    EXPECT_NE(out.find(std::string("ERROR: couldn't clone child of ") + a->getName()), std::string::npos) << out;
    // The original has two children and the copy one, since the child that couldn't be cloned
    // leaves no gap or placeholder.
    ASSERT_EQ(copy->getNumChildren(), 1);
    auto* childCopy = copy->firstChildControl();
    EXPECT_EQ(childCopy->getPrototype(), child);
    EXPECT_EQ(*childCopy->getPosition(), (KT_Rect { 125, 132, 10, 10 })) << "moves with its parent";

    // An immutable control's copy is immutable too.
    a->setEditFlags(true, true, false);
    KT_ViewControl* locked = a->clone(false, nullptr, 0, 0);
    ASSERT_NE(locked, nullptr);
    EXPECT_FALSE(locked->isMutable());
}

TEST_F(Editor, ClonesTakeTheFollowingSiblingsOnRequestAndTheRestOfTheSelectionAlways)
{
    Part* root = add({ 0, 0, 300, 300 });
    Part* from = add({ 0, 0, 100, 100 }, root);
    Part* into = add({ 100, 0, 100, 100 }, root);
    Part* x = add({ 10, 10, 10, 10 }, from);
    add({ 30, 10, 10, 10 }, from);
    add({ 50, 10, 10, 10 }, from);
    // With true, x brings along the two siblings that follow it, so into receives three controls.
    x->clone(true, into, 0, 0);
    ASSERT_EQ(into->getNumChildren(), 3);
    // Under a new parent the copy keeps its place relative to the parent: x sat 10 to the right of
    // from at 0, so the copy sits 10 to the right of into at 100, which gives 110.
    EXPECT_FLOAT_EQ(into->firstChildControl()->getPosition()->x, 110);

    // Without siblings, but every control selected after this one is copied with the same offset.
    Part* y = add({ 10, 50, 10, 10 }, from);
    Part* z = add({ 40, 50, 10, 10 }, from);
    viewMan->selectControl(y, true);
    viewMan->selectControl(z, true);
    const int before = from->getNumChildren();
    KT_ViewControl* copy = y->clone(false, nullptr, 0, 20);
    EXPECT_EQ(from->getNumChildren(), before + 2);
    // The copies take over the selection from y and z in the same order, and z's copy has moved
    // from 50 to 70 by the offset given for y.
    const std::vector<KT_ViewControl*> selected = chain();
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0], copy);
    EXPECT_EQ(selected[1]->getPrototype(), z);
    EXPECT_FLOAT_EQ(selected[1]->getPosition()->y, 70);
}

TEST_F(Editor, CloneBindingsFollowTheCloneSettings)
{
    Part* root = add({ 0, 0, 300, 300 });
    KT_parameter* first = viewInterface->findParameter("Test", "Float");
    KT_parameter* second = viewInterface->findParameter("Test2", "Float");
    ASSERT_TRUE(first && second);
    // The cases below tell a shift within a module from a step to the next one, which needs the
    // two parameters to be in different modules.
    ASSERT_NE(first->moduleIndex, second->moduleIndex);
    const int id = first->ParamID;
    // With keep off, a small offset is added to the parameter ID, so 3 gives id + 3. Offsets 17
    // and 40 both lead to the next module's parameter of the same name, so a larger offset does
    // not skip further modules. Where there is no next module, or the offset is 0, the copy is
    // left unbound.
    struct Case {
        bool keep;
        int offset;
        KT_parameter* from;
        int expectedId; // -1: unbound
    } cases[] = {
        { true, 0, first, id },
        { true, 3, first, id }, // keeping wins over an offset
        { false, 3, first, id + 3 },
        { false, 17, first, second->ParamID },
        { false, 40, first, second->ParamID },
        { false, 17, second, -1 }, // no module after the last
        { false, 0, first, -1 },
    };
    for (const Case& c : cases) {
        Part* a = add({ 10, 10, 10, 10 }, root);
        // Port 0 alone is connected, so port 1 can show that cloning makes no binding the original
        // lacks.
        a->connectParameterPort(0, c.from);
        viewMan->setCloneKeepsParameters(c.keep);
        viewMan->setCloneParameterOffset(c.offset);
        KT_ViewControl* copy = a->clone(false, nullptr, 0, 0);
        ASSERT_NE(copy, nullptr);
        KT_parameter* bound = copy->getParamInfo(0);
        // A null parameter is turned into -1 to match the table's value for unbound.
        EXPECT_EQ(bound ? bound->ParamID : -1, c.expectedId) << c.keep << " " << c.offset;
        EXPECT_EQ(copy->getParamInfo(1), nullptr) << "an unbound port stays unbound";
    }
}

TEST_F(Editor, ALabelCopyTakesTheTextAndTheParentLabelMarkOnlyUnderANewParent)
{
    Part* root = add({ 0, 0, 300, 300 });
    Part* other = add({ 100, 0, 100, 100 }, root);
    auto* label = static_cast<KT_View_Label*>(viewMan->createControl("Label", nullptr));
    root->addControl(label, -1, false);
    // Longer than a label copy holds: of the 300 characters the copy has the first 254.
    const std::string text(300, 't');
    label->setText(text.c_str());
    label->setParentLabel(true);
    // Cloned once beside the original and once under another parent. The copy beside it loses the
    // parent label mark, so root still has one marked label, while the copy under other keeps the
    // mark because it has a parent of its own there.
    auto* same = dynamic_cast<KT_View_Label*>(label->clone(false, nullptr, 0, 0));
    auto* moved = dynamic_cast<KT_View_Label*>(label->clone(false, other, 0, 0));
    ASSERT_TRUE(same && moved);
    EXPECT_EQ(std::string(same->getText()), std::string(254, 't'));
    EXPECT_FALSE(same->isParentLabel());
    EXPECT_TRUE(moved->isParentLabel());
    EXPECT_EQ(moved->parentControl(), other);
}

// Tree queries ---------------------------------------------------------------------------------------

TEST_F(Editor, TypesAreCollectedInTreeOrderAndTheNearestRackIsFound)
{
    Part* root = add({ 0, 0, 300, 300 });
    KT_ViewControl* outer = viewMan->createControl("Rack", nullptr);
    root->addControl(outer, -1, false);
    KT_ViewControl* inner = viewMan->createControl("Rack", nullptr);
    outer->addControl(inner, -1, false);
    Part* leaf = add({ 0, 0, 5, 5 }, inner);
    Bare* untyped = add<Bare>({ 0, 0, 50, 50 }, inner);
    // Blanked after creation. The upward search for a rack stops at this control, although inner,
    // a rack, is right above it.
    untyped->type = "";
    EXPECT_EQ(leaf->findParentRack(), inner);
    EXPECT_EQ(inner->findParentRack(), outer);
    EXPECT_EQ(outer->findParentRack(), nullptr);
    Part* hidden = add({ 0, 0, 5, 5 }, untyped);
    EXPECT_EQ(hidden->findParentRack(), nullptr) << "an ancestor without type name ends the search";

    std::vector<KT_ViewControl*> racks, parts;
    root->collectControlsOfType("Rack", racks);
    // Part inherits the type name "Test" from TestControl. The collection includes the control it
    // starts from, and it goes down through the untyped control to reach hidden, unlike the upward
    // search, which ends there.
    root->collectControlsOfType("Test", parts);
    EXPECT_EQ(racks, (std::vector<KT_ViewControl*> { outer, inner }));
    EXPECT_EQ(parts, (std::vector<KT_ViewControl*> { root, leaf, hidden }));
}

// The inspector ---------------------------------------------------------------------------------------

TEST_F(Editor, InspectorRowsFollowTheSelectedControl)
{
    Part* root = add({ 0, 0, 1000, 1000 });
    // Colours: a rider over a list with one row and one swatch; graphics: a list without a rider;
    // properties: a collapsed-able rider over a list with the name row.
    Part* coloursRider = add({ 500, 0, 200, 20 }, root);
    // The inspector finds its parts by these names, and rows carry their number at the end.
    // Property and colour rows count from 0 and swatches from 1, so swatch 2 shows colour slot 1.
    coloursRider->setName("*i*ColoursRider");
    Part* colourList = add({ 500, 300, 200, 20 }, root);
    colourList->setName("*i*CtrlColours");
    // One row and one swatch for a target with two colour slots, so selecting it has to create row
    // 1 and swatch 2 from these.
    add<Row>({ 500, 300, 150, 20 }, colourList)->setName("*i*CtrlColour0");
    add<Row>({ 650, 300, 20, 20 }, colourList)->setName("*i*Ctrl_Co1");
    Part* graphicList = add({ 500, 400, 200, 20 }, root);
    graphicList->setName("*i*CtrlGraphics");
    add<Row>({ 500, 400, 200, 20 }, graphicList)->setName("*i*CtrlGraphic0");
    Part* propsRider = add({ 700, 0, 200, 20 }, root);
    propsRider->setName("*i*CtrlRider");
    Part* propList = add({ 700, 50, 200, 20 }, root);
    propList->setName("*i*CtrlProps");
    // Stands alone in the properties list: the four property rows are still to be made when the
    // target is selected.
    Row* nameRow = add<Row>({ 700, 50, 200, 20 }, propList);
    nameRow->setName("*i*CtrlName");

    Part* target = add({ 10, 10, 40, 40 }, root);
    target->setName("Target");
    auto* blue = new KT_Colour(viewMan.get(), "blue", 0x0000ffff);
    viewMan->addColour(blue);
    target->setColour(blue, 1);

    LogCapture log;
    selectOnly(target);
    const std::string logged = log.take();
    EXPECT_TRUE(target->isSelected());
    EXPECT_EQ(chain(), (std::vector<KT_ViewControl*> { target }));

    // Looked up after the selection, since two of the three did not exist before it.
    auto* row0 = dynamic_cast<Row*>(named("*i*CtrlColour0"));
    auto* row1 = dynamic_cast<Row*>(named("*i*CtrlColour1"));
    auto* swatch2 = dynamic_cast<Row*>(named("*i*Ctrl_Co2"));
    ASSERT_TRUE(row0 && row1 && swatch2) << "a missing row below the slot count is copied from the one before";
    EXPECT_EQ(row0->bound, "colour Target 0/2");
    EXPECT_EQ(row1->bound, "colour Target 1/2");
    // A copied row is placed one row height, 20, below the one it was copied from.
    EXPECT_FLOAT_EQ(row1->getPosition()->y, row0->getPosition()->y + 20);
    EXPECT_EQ(row1->getLayerMask(), 1);
    EXPECT_EQ(swatch2->heard, "1 blue");
    EXPECT_EQ(named("*i*CtrlColour2"), nullptr);
    // The list holds two rows; the rider is a title row over them, the list right under the title.
    EXPECT_FLOAT_EQ(colourList->getPosition()->h, 40);
    // The list is 2 rows x 20 = 40 high, and the rider adds its own title row of 20. The rider is
    // at y 0, so the list moves from 300 to 20, directly under the title.
    EXPECT_FLOAT_EQ(coloursRider->getPosition()->h, 60);
    EXPECT_FLOAT_EQ(colourList->getPosition()->y, 20);
    EXPECT_NE(logged.find("Rider NULL"), std::string::npos) << "the graphics panel has no rider";

    EXPECT_EQ(nameRow->bound, "name Target Control");
    // Both sides are char pointers, so this compares addresses and not characters; an equal name
    // in another buffer would fail.
    EXPECT_EQ(nameRow->boundName, target->getName()) << "the name row edits the control's own name";
    const char* properties[] = { "gain", "mode", "on", "title" };
    for (int j = 0; j < 4; ++j) {
        auto* row = dynamic_cast<Row*>(named(("*i*CtrlProperty" + std::to_string(j)).c_str()));
        ASSERT_NE(row, nullptr) << j;
        EXPECT_EQ(row->bound, std::string("property Target ") + properties[j]);
        // The rows follow the name row in the order getProperties reports them: gain is 20 below
        // it and title 80.
        EXPECT_FLOAT_EQ(row->getPosition()->y, nameRow->getPosition()->y + 20.0f * float(j + 1));
    }
    EXPECT_NE(logged.find("creating clone for props!"), std::string::npos);
    // The name row and four property rows, 5 x 20.
    EXPECT_FLOAT_EQ(propList->getPosition()->h, 100);

    // A control without slots or properties: row 0 stays shown, bound to nothing; the rest are hidden.
    Bare* bare = add<Bare>({ 60, 10, 40, 40 }, root);
    bare->setName("Bare");
    // Collapsed before the next selection, because the rider's height is worked out again when the
    // inspector rebinds.
    propsRider->setCurrentLayer(1); // collapsed
    selectOnly(bare);
    EXPECT_EQ(row0->bound, "colour - 0/0");
    // Mask 1 is how a row appears when shown and 4 when hidden. Rows created for the earlier
    // target are kept and hidden, not deleted, so row1 and swatch2 are still valid pointers here.
    EXPECT_EQ(row0->getLayerMask(), 1);
    EXPECT_EQ(row1->bound, "colour - 1/0");
    EXPECT_EQ(row1->getLayerMask(), 4);
    EXPECT_EQ(swatch2->getLayerMask(), 4);
    // Hidden swatches are still told that they have no colour, so they don't hold on to the
    // previous control's.
    EXPECT_EQ(swatch2->heard, "1 -");
    EXPECT_EQ(named("*i*CtrlProperty0")->getLayerMask(), 4);
    EXPECT_EQ(named("*i*CtrlProperty3")->getLayerMask(), 4);
    // One shown row of 20 under the title row of 20.
    EXPECT_FLOAT_EQ(coloursRider->getPosition()->h, 40);
    EXPECT_FLOAT_EQ(propsRider->getPosition()->h, 20) << "a collapsed rider keeps its title row only";
    EXPECT_FALSE(target->isSelected());
}

TEST_F(Editor, AnEditedColourReachesTheInspector)
{
    Part* root = add({ 0, 0, 1000, 1000 });
    add<Row>({ 500, 300, 20, 20 }, root)->setName("*i*Ctrl_Co1");
    Part* target = add({ 10, 10, 40, 40 }, root);
    auto* green = new KT_Colour(viewMan.get(), "green", 0x00ff00ff);
    viewMan->addColour(green);
    // No selection is involved: setting the edited colour is enough to inform the swatch, and slot
    // 0 belongs to swatch 1. The view manager remembers the colour too.
    target->setEditedColour(green, 0);
    EXPECT_EQ(static_cast<Row*>(named("*i*Ctrl_Co1"))->heard, "0 green");
    EXPECT_EQ(viewMan->getEditedColour(), green);
}

// The UI editor menu ---------------------------------------------------------------------------------

TEST_F(Editor, OutsideEditModeTheEditMenuShowsOnlyTheName)
{
    Part* root = add({ 0, 0, 300, 300 });
    // A container would offer the most entries, which makes it the strictest control for showing
    // that outside edit mode none of them appear.
    root->makeContainer();
    root->setName("Box");
    EXPECT_EQ(editMenu(root), (std::vector<std::string> { "Box" }));
}

TEST_F(Editor, AContainerOffersControlTypesModulesAndReassignment)
{
    Part* root = add({ 0, 0, 300, 300 });
    root->makeContainer();
    viewMan->setEditMode(true);
    const std::vector<std::string> menu = editMenu(root);
    // Top-level types first, a separator, then the second block; the other groups in their submenus.
    const int knob = indexOf(menu, "create control/Knob");
    const int separator = indexOf(menu, "create control/-");
    const int rack = indexOf(menu, "create control/Rack");
    ASSERT_TRUE(knob > 0 && separator > knob && rack > separator) << knob << " " << separator << " " << rack;
    EXPECT_TRUE(has(menu, "create control/Layout/Layout-Stack"));
    EXPECT_TRUE(has(menu, "create control/Curves and Graphs/MultiStage"));
    EXPECT_TRUE(has(menu, "create control/Browsing/PresetBrowser"));
    EXPECT_TRUE(has(menu, "create control/Other/Keyboard"));
    EXPECT_TRUE(has(menu, "create control/UI Editor/NodeView"));
    EXPECT_FALSE(has(menu, "create control/Layout/Knob"));
    EXPECT_TRUE(has(menu, "create control/module/Test Module 2"));
    EXPECT_TRUE(has(menu, "create control/reassign children/Test Module"));
    // A plain control gets none of this.
    Part* plain = add({ 10, 10, 10, 10 }, root);
    // Sets edit mode on the control itself. Outside edit mode the menu is just the name, and the
    // check below would pass without showing anything about plain controls.
    plain->setEditState(KT_ViewControl::kEditMode);
    EXPECT_EQ(indexOf(editMenu(plain), "create control/Knob"), -1);
}

TEST_F(Editor, CreateControlPlacesTheTypeAtThePointWithItsLabel)
{
    Part* root = add({ 0, 0, 300, 300 });
    Part* box = add({ 100, 50, 150, 150 }, root);
    box->makeContainer();
    viewMan->setEditMode(true);
    // The same point goes to the menu and to the choice, as with a real click. The new control's
    // corner is exactly that point, in the coordinates of the tree and not as an offset into box
    // at 100, 50.
    editMenu(box, { 120, 80 });
    ASSERT_TRUE(choose(box, "Label", { 120, 80 }));
    KT_ViewControl* made = box->firstChildControl();
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->getTypeName(), "Label");
    EXPECT_EQ(*made->getPosition(), (KT_Rect { 120, 80, 64, 12 }));
    EXPECT_TRUE(made->isEditModeOn());
    EXPECT_TRUE(made->isVisible(false));
    // -1 has every bit set, so the new control is shown on whatever layer its parent switches to.
    EXPECT_EQ(made->getLayerMask(), -1);
    EXPECT_EQ(made->firstChild, nullptr) << "a type without label bits gets no label";

    // A knob's type asks for a label: it is made with the knob.
    editMenu(box, { 150, 100 });
    ASSERT_TRUE(choose(box, "Knob", { 150, 100 }));
    // The new control is added behind the existing one, so the knob is the label's next sibling.
    KT_ViewControl* knob = made->nextControl();
    ASSERT_NE(knob, nullptr);
    ASSERT_NE(knob->firstChildControl(), nullptr);
    EXPECT_STREQ(knob->firstChildControl()->getTypeName(), "Label");
}

TEST_F(Editor, ParameterMenusListAcceptableParametersPerModuleAndTickTheBoundOne)
{
    Part* root = add({ 0, 0, 300, 300 });
    Part* control = add({ 10, 10, 40, 40 }, root);
    // Bound before the menu is opened, so that the tick has an entry to appear on.
    control->connectParameterPort(0, viewInterface->findParameter("Test", "Int"));
    viewMan->setEditMode(true);
    control->setEditState(KT_ViewControl::kEditMode);
    const std::vector<std::string> menu = editMenu(control);
    // Port "Value" takes integers, floats, references and data; "Other" floats and pad axes.
    EXPECT_TRUE(has(menu, "Parameters/Value/Test Module/Int[x]"));
    EXPECT_TRUE(has(menu, "Parameters/Value/Test Module 2/Int"));
    EXPECT_TRUE(has(menu, "Parameters/Value/Test Module/Text"));
    EXPECT_FALSE(has(menu, "Parameters/Value/Test Module/Axis"));
    EXPECT_FALSE(has(menu, "Parameters/Value/Test Module/Meter"));
    EXPECT_TRUE(has(menu, "Parameters/Other/Test Module/Axis"));
    EXPECT_FALSE(has(menu, "Parameters/Other/Test Module/Int"));
    ASSERT_TRUE(choose(control, "Level"));
    EXPECT_EQ(control->getParamInfo(0), viewInterface->findParameter("Test", "Level"))
        << "the first \"Level\" entry belongs to port 0";

    // A module whose in-use flag is off is not offered.
    viewInterface->setModuleFlag("Test Module 2", false);
    EXPECT_FALSE(has(editMenu(control), "Parameters/Value/Test Module 2/Int"));
}

namespace {

/** A control with many ports, all of the test control's value kinds. */
class ManyPorts : public KT_ViewControl {
public:
    // One port more than the 20 that still give a full menu with five modules, so the same class
    // serves both sides of the limit.
    static constexpr int kMax = 21;
    ManyPorts(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : KT_ViewControl(viewMan, &bounds)
    {
        for (int i = 0; i < kMax; ++i) {
            mDescriptors[i] = { i, {}, 4, TestControl::kValueKinds };
            // The name is written after the descriptor has been assigned, because that assignment
            // clears it.
            std::snprintf(mDescriptors[i].name, sizeof mDescriptors[i].name, "P%d", i);
        }
    }
    // Gives the control its first count ports. count must not exceed kMax, the size of the array
    // behind them. The descriptors are passed by pointer into this object, so they last as long as
    // the control does.
    void setPorts(int count)
    {
        KT_ControlClassDescriptor d;
        d.numPorts = count;
        d.portDescriptors = mDescriptors;
        initSlots(d);
    }
    const char* getTypeName() const override { return "Many"; }

private:
    KT_PortDescriptor mDescriptors[kMax] {};
};

} // namespace

TEST_F(Editor, LargeParameterMenusShowOneModuleAtATime)
{
    // The core's three modules and two test modules: 5 modules x 20 ports = 100 is the last full menu.
    ASSERT_EQ(viewInterface->getNumModules(), 5);
    const std::string first = std::string("Parameters/Module: ") + viewInterface->getModuleInfo(0)->displayName;
    Part* root = add({ 0, 0, 300, 300 });
    viewMan->setEditMode(true);
    struct Case {
        int ports;
        bool oneModule;
    } cases[] = { { 20, false }, { 21, true } };
    for (const Case& c : cases) {
        auto* control = add<ManyPorts>({ 10, 10, 40, 40 }, root);
        control->setPorts(c.ports);
        control->setEditState(KT_ViewControl::kEditMode);
        // Static and shared by all controls, so it is set anew for both cases. Five modules have
        // the indexes 0 to 4, which makes 7 invalid.
        KT_ViewControl::setEditMenuSetting(7); // out of range: back to the first module
        const std::vector<std::string> menu = editMenu(control);
        EXPECT_EQ(has(menu, first), c.oneModule) << c.ports;
        EXPECT_EQ(has(menu, "Parameters/P0/Test Module 2/Int"), !c.oneModule) << c.ports;
        EXPECT_EQ(has(menu, "Parameters/Select Module/Test Module 2"), c.oneModule) << c.ports;
        if (!c.oneModule)
            continue;
        EXPECT_EQ(KT_ViewControl::getEditMenuSetting(), 0);
        // This changes the stored setting and not the menu already captured, so the menu is opened
        // again before its entries are checked.
        ASSERT_TRUE(choose(control, "Test Module 2"));
        const std::vector<std::string> second = editMenu(control);
        EXPECT_TRUE(has(second, "Parameters/Module: Test Module 2"));
        EXPECT_TRUE(has(second, "Parameters/Select Module/Test Module 2[x]"));
        // With one module shown the module level drops out of the path: "Parameters/P20/Int"
        // instead of "Parameters/P20/Test Module 2/Int". P20 is the last of the 21 ports.
        EXPECT_TRUE(has(second, "Parameters/P20/Int"));
        // "Int" occurs under many ports; the first belongs to P0, hence the check on port 0. The
        // parameter comes from the module selected just before.
        ASSERT_TRUE(choose(control, "Int"));
        EXPECT_EQ(control->getParamInfo(0), viewInterface->findParameter("Test2", "Int"));
    }
    // Static state outlives the fixture, so it goes back to the first module for the tests that
    // follow.
    KT_ViewControl::setEditMenuSetting(0);
}

TEST_F(Editor, SlotLayerAndArrangementItems)
{
    Part* root = add({ 0, 0, 300, 300 });
    auto* pane = static_cast<KT_View_Pane*>(viewMan->createControl("Pane", nullptr));
    root->addControl(pane, -1, false);
    // Names the layer with index 1. Unnamed layers are numbered from 1 in the menu, so its
    // neighbours appear as "Layer 1" and "Layer 3".
    pane->setProperty("layer", 1, "Back");
    Part* control = add({ 10, 10, 40, 40 }, pane);
    Part* child = add({ 12, 12, 5, 5 }, control);
    add({ 100, 100, 5, 5 }, root)->setName("_Source");
    // Bits 0 and 1 put the control on the first two layers: "Layer 1" and "Back" are ticked and
    // "Layer 3" is not.
    control->setLayerMask(0x3);
    viewMan->setEditMode(true);
    control->setEditState(KT_ViewControl::kEditMode);
    // Given out of order and in mixed case, with one colour for each group the menu sorts them
    // into.
    for (const char* name : { "zeta", "Alpha", "defaultBack", "WireC1", "hidden" })
        viewMan->addColour(new KT_Colour(viewMan.get(), name, 0x808080ff));
    viewMan->findColour("hidden")->excludedFromLists = true;
    viewMan->findColour("zeta")->setEditFlags(true, true, false);
    control->setColour(viewMan->findColour("Alpha"), 0);

    std::vector<std::string> menu = editMenu(control);
    // Colours: mutable ones in the slot's menu sorted without case, "default..." and "WireC..." apart,
    // immutable ones under "Standard"; excluded ones nowhere.
    const int alpha = indexOf(menu, "Colours/Back/Alpha[x]");
    EXPECT_GT(alpha, indexOf(menu, "Colours/Back/None"));
    EXPECT_TRUE(has(menu, "Colours/Back/Default/defaultBack"));
    EXPECT_TRUE(has(menu, "Colours/Back/Default/WireC1"));
    EXPECT_TRUE(has(menu, "Colours/Fore/Standard/zeta"));
    EXPECT_FALSE(has(menu, "Colours/Back/hidden"));
    EXPECT_TRUE(has(menu, "Graphics/Face/None"));
    EXPECT_TRUE(has(menu, "Listeners/Follow/_Source/Other")) << "offered by a control whose name begins with _";
    // Layer names come from the parent.
    EXPECT_TRUE(has(menu, "LayerMask/Layer 1[x]"));
    EXPECT_TRUE(has(menu, "LayerMask/Back[x]"));
    EXPECT_TRUE(has(menu, "LayerMask/Layer 3"));
    EXPECT_TRUE(has(menu, "LayerMask/all layers"));
    EXPECT_TRUE(has(menu, "locked"));
    EXPECT_TRUE(has(menu, "Select Children"));
    EXPECT_FALSE(has(menu, "style from Template"));
    const int front = indexOf(menu, "bring to front");
    // front > 0 is tested first, so a missing entry fails the check before its neighbours are
    // read. The separator must come directly before "bring to front" and "send to back" directly
    // after it.
    EXPECT_TRUE(front > 0 && menu[size_t(front) - 1] == "-" && menu[size_t(front) + 1] == "send to back");

    // Choosing: a colour, the lock (which then keeps the control out of the selection), the template.
    ASSERT_TRUE(choose(control, "defaultBack"));
    EXPECT_EQ(control->getColour(0), viewMan->findColour("defaultBack"));
    EXPECT_EQ(viewMan->getEditedColour(), viewMan->findColour("defaultBack"));
    ASSERT_TRUE(choose(control, "locked"));
    EXPECT_TRUE(control->getEditState() & KT_ViewControl::kEditNotMovable);
    // Opening the menu again shows the tick and also refills menuItems, from which "mark as
    // template" is chosen below.
    EXPECT_TRUE(has(editMenu(control), "locked[x]"));
    viewMan->selectControl(control, true);
    EXPECT_FALSE(control->isSelected());
    ASSERT_TRUE(choose(control, "mark as template"));
    // Renamed after being marked: the menu entries use the name the template has when the menu
    // opens.
    control->setName("Template");
    menu = editMenu(control);
    EXPECT_TRUE(has(menu, "style from Template"));
    EXPECT_TRUE(has(menu, "size from Template"));
    EXPECT_TRUE(has(menu, "Colours/Back/defaultBack")) << "the last used colour heads the slot's list";

    // A control that cannot be selected has no lock item; one without children no "Select Children".
    child->setEditState(KT_ViewControl::kEditMode | KT_ViewControl::kEditNotSelectable);
    menu = editMenu(child);
    EXPECT_FALSE(has(menu, "locked") || has(menu, "locked[x]"));
    EXPECT_FALSE(has(menu, "Select Children"));
}

TEST_F(Editor, SelectChildrenSelectsTheVisibleOnes)
{
    Part* root = add({ 0, 0, 300, 300 });
    Part* box = add({ 10, 10, 200, 200 }, root);
    Part* a = add({ 20, 20, 10, 10 }, box);
    Part* hidden = add({ 40, 20, 10, 10 }, box);
    Part* c = add({ 60, 20, 10, 10 }, box);
    hidden->setVisible(false, -1, false);
    // Switched on after the tree is built, so that box is in edit mode when its menu opens.
    viewMan->setEditMode(true);
    editMenu(box);
    ASSERT_TRUE(choose(box, "Select Children"));
    // The children are selected and box itself is not; otherwise box would stand alone in the
    // chain, as the outermost selection.
    EXPECT_EQ(chain(), (std::vector<KT_ViewControl*> { a, c }));
    EXPECT_FALSE(hidden->isSelected());
}

TEST_F(Editor, SubclassMenusStartFromTheBaseItems)
{
    Part* root = add({ 0, 0, 300, 300 });
    auto* label = viewMan->createControl("Label", nullptr);
    root->addControl(label, -1, false);
    viewMan->setEditMode(true);
    label->setEditMode(true);
    const std::vector<std::string> menu = editMenu(label);
    const int layers = indexOf(menu, "LayerMask/all layers");
    const int rename = indexOf(menu, "Rename Control");
    // rfind with position 0 matches only at the start of the line, so this finds the first entry
    // inside the "Font Size" submenu, whatever sizes it lists.
    const auto sizes = std::find_if(menu.begin(), menu.end(), [](const std::string& l) { return l.rfind("Font Size/", 0) == 0; });
    const int font = sizes == menu.end() ? -1 : int(sizes - menu.begin());
    // The chained comparison proves order and presence together: a missing entry is -1, which
    // can't be greater than the one before it. The base control's layer items come first, then the
    // label's own.
    EXPECT_TRUE(layers > 0 && rename > layers && font > rename) << layers << " " << rename << " " << font;
}
