// The root view: its button strip, grid toggle and snapping, its edit menu, the
// cells it binds and the whole-file save of the skin.

#include "SkinFixture.h"

#include "KT_Dialog.h"
#include "KT_DisplayRecord.h"
#include "KT_View_Pane.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Checks the root view from outside, through key events, clicks, messages and its edit menu. The
// shown helper runs a menu action, returns the items it offered and, when given a text, chooses
// that item. The plain tests use the bare fixture, while RootViewSave first builds a small skin
// with a linked listener and an iterating cell, then saves it through the menu and reads the file
// back with readFile. That helper returns an empty string for a file it cannot open, so a check
// that some text is absent proves something only beside one that finds text.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

using RootView = SkinFixture;

TEST_F(RootView, StartsAsTheEditorsUntypedRoot)
{
    EXPECT_STREQ(root->getName(), "root");
    EXPECT_EQ(root->getTypeName(), nullptr);
    // Masking with the same bits demands that all four are set and ignores whatever else the edit
    // state holds.
    const int bits = KT_ViewControl::kEditMode | KT_ViewControl::kEditNotMovable
        | KT_ViewControl::kEditNotResizable | KT_RootView::kEditRootBit;
    EXPECT_EQ(root->getEditState() & bits, bits);
    EXPECT_EQ(root->getNumListeners(), 6);
    EXPECT_EQ(root->gridSpacing, 20);
    EXPECT_EQ(root->showGrid, 0);
    EXPECT_EQ(top->firstChildControl(), root);
}

TEST_F(RootView, TypeMenuBroadcastsPassTheUntypedRoot)
{
    // Every control hears the collection of a type menu; the root answers no type and adds nothing.
    KT_TypeMenuRequest request {};
    // The request is zero-filled and at most size - 1 bytes are copied, so the name stays
    // terminated.
    std::strncpy(request.typeName, "EditMenus", sizeof request.typeName - 1);
    cell("listed");
    auto items = shown([&] {
        viewMan->beginMenu(nullptr, { 0, 0 }, 0);
        viewMan->sendMessage(0, KT_ViewControl::kMessageTypeMenu, 0, &request);
        viewMan->popUpMenu(0, 0);
    });
    // The message was sent while the menu was open, so a line added by the root would show up here
    // as a second item.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, "listed");
}

TEST_F(RootView, StripButtonsSendTheirKeysOtherClicksAreBackgroundClicks)
{
    auto* heard = make<Listener>({ 0, 0, 5, 5 }, top);
    vm->passKeys = false;
    struct Case {
        vec2 point;
        int key; // 0: no key, the background click
    };
    // Buttons are 100 wide from x 0: 250 / 100 gives index 2, and 999 / 100 gives index 9. The
    // strip runs from y 576 to 600, so 575 misses it by one pixel.
    const Case cases[] = {
        { { 250, 590 }, 'c' },     // button width 100, index 2
        { { 100, 590 }, 27 },      // the shared edge: the first button wins
        { { 1000, 600 }, 'p' },    // edges inclusive
        { { 999, 576 }, 'p' },     // the strip's top edge
        { { 500, 575 }, 0 },       // just above the strip
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        // Both records are emptied for each case, so the counts below belong to this click alone.
        vm->keys.clear();
        heard->heard.clear();
        // The result is false whether a button or the background took the click, so it cannot tell
        // the two apart; only the recorded keys and messages can.
        EXPECT_FALSE(root->mouseDown(c.point, 0));
        if (c.key) {
            EXPECT_EQ(vm->keys, std::vector<int> { c.key });
            EXPECT_EQ(heard->count(KT_RootView::kMessageBackgroundClick), 0);
        } else {
            EXPECT_TRUE(vm->keys.empty());
            EXPECT_EQ(heard->count(KT_RootView::kMessageBackgroundClick), 1);
        }
    }
}

TEST_F(RootView, GridKeyTogglesTheGridWithAHint)
{
    // The pointer is fetched once and read after each key press, so the test relies on the hint
    // being rewritten in the same record.
    const KT_DisplayRecord* record = viewMan->getDisplayRecord(0);
    ASSERT_NE(record, nullptr);
    viewMan->handleKeyEvent('g', 0);
    EXPECT_EQ(root->showGrid, 1);
    EXPECT_STREQ(record->name, "Grid ON");
    EXPECT_STREQ(record->value, "pix: 20");
    EXPECT_EQ(record->source, root);
    viewMan->handleKeyEvent('g', 0);
    EXPECT_EQ(root->showGrid, 0);
    EXPECT_STREQ(record->name, "Grid OFF");
    EXPECT_STREQ(record->value, "pix: 20");
}

TEST_F(RootView, SnapsBackToTheGridLineBelowWithinEightPixels)
{
    struct Case {
        vec2 point;
        bool snapped;
        vec2 offset;
    };
    root->showGrid = 1;
    // With spacing 20, 47 leaves 7 and 61 leaves 1, hence -7 and -1. In the third case y 52 leaves
    // 12 and is not corrected: each axis is judged alone, and one snapped axis is enough for true.
    const Case cases[] = {
        { { 47, 61 }, true, { -7, -1 } },
        { { 49, 52 }, false, { 99, 99 } }, // remainders 9 and 12: never forward to the next line
        { { 47, 52 }, true, { -7, 99 } },
        { { -3, 40 }, true, { 3, 0 } },    // remainder towards zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        // 99 is a marker: an axis that does not snap must keep it, which shows that snapToGrid
        // leaves that part of the offset unwritten.
        vec2 offset { 99, 99 };
        EXPECT_EQ(root->snapToGrid(c.point, offset), c.snapped);
        EXPECT_FLOAT_EQ(offset.x, c.offset.x);
        EXPECT_FLOAT_EQ(offset.y, c.offset.y);
    }
    root->gridSpacing = 8; // the threshold stays 8: every point snaps
    vec2 offset { 99, 99 };
    EXPECT_TRUE(root->snapToGrid({ 15, 7.5f }, offset));
    EXPECT_FLOAT_EQ(offset.x, -7);
    EXPECT_FLOAT_EQ(offset.y, -7.5f);

    root->showGrid = 0;
    // The marker separates two behaviours with the grid hidden: the root's own call leaves the
    // offset alone, while the view manager's call further down overwrites it with 0.
    offset = { 99, 99 };
    EXPECT_FALSE(root->snapToGrid({ 47, 61 }, offset));
    EXPECT_FLOAT_EQ(offset.x, 99);
    // The editor's drag asks through the view manager: no correction while the grid hides.
    viewMan->snapToGrid({ 47, 61 }, offset);
    EXPECT_FLOAT_EQ(offset.x, 0);
    root->showGrid = 1;
    viewMan->snapToGrid({ 47, 61 }, offset);
    EXPECT_FLOAT_EQ(offset.x, -7);
}

TEST_F(RootView, EditMenuOffersSaveOnlyInEditMode)
{
    make({ 0, 0, 10, 10 }, root); // edit mode needs a skin below the root
    viewMan->setEditMode(true);
    auto items = shown([&] { root->performEditMenu({ 5, 5 }, true); });
    EXPECT_TRUE(has(items, "save changes"));
    EXPECT_TRUE(has(items, "check out"));
    EXPECT_FALSE(has(items, "back to edit"));
    EXPECT_TRUE(has(items, "20px", "Grid Spacing"));
    EXPECT_TRUE(has(items, "next Module", "Cloning"));
    EXPECT_FALSE(has(items, "eek"));

    viewMan->setEditMode(false);
    // The third argument chooses the item, so this call both lists the menu outside edit mode and
    // switches edit mode on again, as the last check confirms.
    items = shown([&] { root->performEditMenu({ 5, 5 }, true); }, "back to edit");
    EXPECT_FALSE(has(items, "save changes"));
    EXPECT_FALSE(has(items, "check out"));
    EXPECT_TRUE(viewMan->isEditMode());
}

TEST_F(RootView, SpacingChosenWhileHiddenChangesNothingOnScreen)
{
    // The count is taken before the first menu and compared twice: a new spacing with the grid
    // hidden must leave it unchanged, and showing the grid must raise it.
    const int before = vm->invalidations;
    shown([&] { root->performEditMenu({ 5, 5 }, true); }, "12px", "Grid Spacing");
    EXPECT_EQ(root->gridSpacing, 12);
    EXPECT_EQ(vm->invalidations, before);
    shown([&] { root->performEditMenu({ 5, 5 }, true); }, "show Grid");
    EXPECT_EQ(root->showGrid, 1);
    EXPECT_GT(vm->invalidations, before);
    auto items = shown([&] { root->performEditMenu({ 5, 5 }, true); });
    for (const ShownItem& s : items) {
        if (s.in == "Grid Spacing") {
            // The comparison works both ways: 12px must carry the check mark and every other
            // spacing must lack it.
            EXPECT_EQ((s.flags & KT_ViewMan::kFlagChecked) != 0, s.text == "12px") << s.text;
        }
    }
}

TEST_F(RootView, MenuSetsCloningModeAndSendsKeyTexts)
{
    auto* heard = make<Listener>({ 0, 0, 5, 5 }, top);
    shown([&] { root->performEditMenu({ 5, 5 }, true); }, "Param +3", "Cloning");
    EXPECT_EQ(viewMan->getCloningMode(), 3);
    EXPECT_EQ(viewMan->getCloneParameterOffset(), 3);
    EXPECT_FALSE(viewMan->getCloneKeepsParameters());

    shown([&] { root->performEditMenu({ 5, 5 }, true); }, "Undo");
    shown([&] { root->performEditMenu({ 5, 5 }, true); }, "Delete Selection");
    std::vector<std::string> texts;
    // The listener hears other messages too, so only key texts are kept. The data pointers are
    // read here, after both menus have closed, so the texts sent must outlive their messages.
    for (auto& [message, data] : heard->heard)
        if (message == KT_RootView::kMessageKeyText)
            texts.emplace_back(static_cast<const char*>(data));
    EXPECT_EQ(texts, (std::vector<std::string> { "@u", "\b" }));
}

TEST_F(RootView, ToolWindowMessageBindsTheCellsItFinds)
{
    KT_View_EditMenus* grid = cell("*i*GridMenu");
    KT_View_EditMenus* gridSwitch = cell("*i*GridSwitch");
    KT_View_EditMenus* width = cell("*i*TF_w");
    // No "*i*TF_x" and the others: skipped.
    root->receiveMessage(viewMan.get(), KT_RootView::kMessageToolWindowShown, 0, nullptr);
    // The cell holds the address of the root's own field, so a commit in the cell changes the root
    // directly.
    EXPECT_EQ(grid->boundInt, &root->gridSpacing);
    EXPECT_EQ(grid->minimum, 8);
    EXPECT_EQ(grid->maximum, 32);
    EXPECT_EQ(gridSwitch->boundInt, &root->showGrid);
    EXPECT_EQ(gridSwitch->shownText(), "off");
    gridSwitch->mouseDown({ 12, 12 }, 0);
    EXPECT_EQ(root->showGrid, 1);
    EXPECT_EQ(width->boundInt, &root->transformW);
    // Binding also loads the field's current value, here the starting width of 100, into the cell.
    EXPECT_EQ(width->value, 100);
}

TEST_F(RootView, CloneModeCellListsEighteenModesAndSetsTheMode)
{
    place<KT_View_Pane>({ 0, 0, 100, 100 }, top)->setName("*i*XFormTools");
    KT_View_EditMenus* modes = cell("*i*CloneMode");
    // The key takes the place of the direct tool window message used in the test above; with the
    // pane present it leaves the cell bound to the root.
    viewMan->handleKeyEvent('x', 0);
    EXPECT_EQ(modes->getOwner(), root);
    auto items = shown([&] { modes->mouseDown({ 12, 12 }, 0); }, "Param +3");
    EXPECT_EQ(items.size(), 18u);
    EXPECT_EQ(viewMan->getCloningMode(), 3);
    EXPECT_EQ(viewMan->getCloneParameterOffset(), 3);
}

class RootViewSave : public SkinFixture {
protected:
    // The base set-up comes first because home, viewMan and root are used below. Edit mode is
    // switched on last, once there are controls under the root.
    void SetUp() override
    {
        SkinFixture::SetUp();
        dir = fs::path(home.path()) / "skin";
        fs::create_directories(dir);
        path = dir / "setup.txt";
        viewMan->setSetupPath(path.string());
        // A provider's port feeds the root's "Gamma" listener slot; a cell below the root iterates.
        auto* provider = make<TestControl>({ 10, 10, 20, 20 }, root);
        provider->setName("gammaSource");
        // Slot 0 of the root is written as port 'Gamma' and port 0 of the provider as extport
        // 'Value', which is the line the first test looks for.
        root->setListener(0, provider->getPort(0));
        KT_View_EditMenus* c = cell("stepper", root);
        c->iterate = true;
        viewMan->setEditMode(true);
    }
    void TearDown() override
    {
        // The answerer may hold a lambda that refers to a local of the finished test, so it is
        // cleared before anything else can raise a box.
        KT_Dialog::setAnswerer({});
        // A test may have left the folder read-only; the owner's rights must be back before its
        // contents can be deleted.
        fs::permissions(dir, fs::perms::owner_all);
        SkinFixture::TearDown();
    }
    void save() { shown([&] { root->performEditMenu({ 5, 5 }, true); }, "save changes"); }

    fs::path dir;
    fs::path path;
};

TEST_F(RootViewSave, WritesTheRootsListenersButNoControlLine)
{
    save();
    const std::string text = readFile(path);
    EXPECT_EQ(text.find("name='root' "), std::string::npos) << text;
    // The root's type name is a null pointer, which many C libraries print as "(null)", so this
    // text would betray a line written with its type.
    EXPECT_EQ(text.find("(null)"), std::string::npos);
    EXPECT_NE(text.find("\nLISTENER control='root' port='Gamma' listento='gammaSource' extport='Value'"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("\nPROPERTY control='stepper' name='iterate' id='1' value='yes'"), std::string::npos);
    EXPECT_NE(text.find("CONTROL type='EditMenus' name='stepper'"), std::string::npos);
}

TEST_F(RootViewSave, AFailedSaveKeepsTheOldFileAndSaysSo)
{
    std::vector<std::string> boxes;
    // Each box adds its title and is answered with 1, so the size of the list is the number of
    // reports shown to the user.
    KT_Dialog::setAnswerer([&](const std::string& title, const std::string&, int, int) {
        boxes.push_back(title);
        return 1;
    });
    // A folder in the file's place: the new script cannot be renamed over it.
    fs::create_directories(path);
    // The file inside shows afterwards whether the folder standing in the way was left untouched.
    std::ofstream(path / "inside") << "keep";
    save();
    EXPECT_EQ(readFile(path / "inside"), "keep");
    EXPECT_EQ(boxes.size(), 1u);
    // The skin in memory must also survive the failed save, not just what is on disk.
    EXPECT_NE(root->firstChildControl(), nullptr);
    if (geteuid() == 0)
        return; // a read-only folder does not stop root
    fs::remove_all(path);
    std::ofstream(path, std::ios::binary) << "old skin\n\x01\x02";
    // Without write permission no file can be created or renamed in the folder, yet read and
    // execute still let readFile open the old one.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    save();
    EXPECT_EQ(readFile(path), std::string("old skin\n\x01\x02"));
    // The list still holds the box from the first failure, so two means exactly one more.
    EXPECT_EQ(boxes.size(), 2u);
}
