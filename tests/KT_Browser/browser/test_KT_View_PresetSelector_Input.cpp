// The preset selector's clicks, keys, options menu, rename dialog and the skin editor's column entries.

#include "SelectorFixture.h"

#include "KT_Menu.h"
#include "KT_ViewMan.h"

namespace kt_test {
namespace {

// Hears the names the selector sends to the saver it serves.
class RecordingSaver : public KT_ViewControl {
public:
    using KT_ViewControl::KT_ViewControl;
    const char* getTypeName() const override { return "PresetSaver"; }
    // Port and text are kept in one string, so a comparison with "0:P01" checks both as well as
    // the order of the calls.
    bool setPortText(int port, const std::string& text)
    {
        texts.push_back(std::to_string(port) + ":" + text);
        return true;
    }
    std::vector<std::string> texts;
};

// Each test has to call make() first, since both pointers are null before it.
class SelectorInputTest : public SelectorTest {
protected:
    TestList* list = nullptr;
    KT_View_PresetSelector* selector = nullptr;

    /** n rows in a vertical selector of 10 visible rows at (0, 0). */
    void make(int n, const char* scrollType = "vertical", int columns = 1)
    {
        list = &installRows(n, makeFileList());
        selector = &makeSelector({ 0, 0, 300, 160 }, scrollType, columns);
        paint(*selector);
    }
    // The middle of a row, 16 pixels high. It holds only for a vertical selector at (0, 0) that is
    // not scrolled, so tests with a horizontal layout use keys instead.
    vec2 at(int row) const { return { 40, 16 * (float(row) + 0.5f) }; }
    // The result is that of mouseDown(): true when the press leaves a selected row under the
    // pointer from which a drag can start.
    bool click(int row, int modifiers = 0) { return selector->mouseDown(at(row), modifiers); }
    // The names keep the order given, because the tests compare the order of the selection and not
    // just its content.
    std::vector<std::string> names(std::initializer_list<int> rows) const
    {
        std::vector<std::string> out;
        for (int i : rows)
            out.push_back(rowName(i));
        return out;
    }
};

// A plain press on a row of a larger selection must not load or reduce it, as it may be the start
// of a drag of all the rows. Only with one selected row does the same press load again.
TEST_F(SelectorInputTest, ClickingARowOfASelectionKeepsItForTheDrag)
{
    make(6);
    click(1);
    EXPECT_EQ(list->loads, std::vector<std::string> { rowPath(1) });
    EXPECT_TRUE(click(2, KT_ViewControl::kModCommand)) << "a selected row starts a drag";
    click(3, KT_ViewControl::kModCommand);
    ASSERT_EQ(selectedNames(*list), names({ 1, 2, 3 }));
    EXPECT_TRUE(click(2));
    EXPECT_EQ(list->loads.size(), 1u) << "nothing loads";
    EXPECT_EQ(selectedNames(*list), names({ 1, 2, 3 }));

    // Command toggles: rows 3 and 2 are already selected, so these presses take them out and leave
    // row 1.
    click(3, KT_ViewControl::kModCommand);
    click(2, KT_ViewControl::kModCommand);
    EXPECT_EQ(selectedNames(*list), names({ 1 }));
    click(1);
    EXPECT_EQ(list->loads.size(), 2u) << "a one-row selection loads its row";
    // y = 150 is in row 9, but there are only six rows. A press on empty space clears the
    // selection.
    EXPECT_FALSE(selector->mouseDown({ 40, 150 }, 0)) << "below the rows";
    EXPECT_TRUE(list->getSelectedPresetPaths().empty());
}

// The range starts at the current preset, here row 2, and not at the row clicked last. Shift never
// loads, so row 2 remains the start throughout.
TEST_F(SelectorInputTest, ShiftRangesRunFromTheCurrentPresetAndEndOnTheClickedRow)
{
    make(8);
    click(2);
    click(5, KT_ViewControl::kModShift);
    EXPECT_EQ(selectedNames(*list), names({ 2, 3, 4, 5 }));
    // The range from 2 to 1 is moved to the end of the selection: rows 3, 4 and 5 keep their
    // places, then come 2 and 1, so the clicked row is the last.
    click(1, KT_ViewControl::kModShift);
    EXPECT_EQ(selectedNames(*list), names({ 3, 4, 5, 2, 1 })) << "the range is appended from the current row";
    // Row 4 is already selected, so the selection is cut after it. The order that counts is the
    // one of selection, 3, 4, 5, 2, 1, so 5, 2 and 1 leave.
    click(4, KT_ViewControl::kModShift);
    EXPECT_EQ(selectedNames(*list), names({ 3, 4 })) << "rows selected after the clicked one leave";
    EXPECT_EQ(list->loads.size(), 1u);
    click(6, KT_ViewControl::kModShift | KT_ViewControl::kModCommand);
    EXPECT_EQ(selectedNames(*list), names({ 6 })) << "Command and Shift act as a plain click";
    EXPECT_EQ(list->loads.back(), rowPath(6));
}

// Down moves by one row, left and right by a whole column, here nine rows, as 30 rows need the
// bar: 0, 9, 18. A key that finds no target returns false, which leaves it unhandled.
TEST_F(SelectorInputTest, ArrowKeysStepRowsAndColumns)
{
    make(30, "horizontal", 2);
    EXPECT_FALSE(selector->handleKeyEvent(KT_View_PresetSelector::kKeyLeft, 0)) << "no current preset";
    EXPECT_TRUE(selector->handleKeyEvent(KT_View_PresetSelector::kKeyDown, 0));
    EXPECT_EQ(list->loads, std::vector<std::string> { rowPath(0) }) << "down without a current preset loads the first";
    EXPECT_FALSE(selector->handleKeyEvent(KT_View_PresetSelector::kKeyLeft, 0)) << "nothing left of the first column";
    EXPECT_TRUE(selector->handleKeyEvent(KT_View_PresetSelector::kKeyRight, 0));
    EXPECT_EQ(list->loads.back(), rowPath(9));
    EXPECT_TRUE(selector->handleKeyEvent(KT_View_PresetSelector::kKeyRight, 0));
    EXPECT_EQ(list->loads.back(), rowPath(18));
    // Row 18 is the top of column 2. With four columns and two in view, 2 is also the last
    // position the window can take.
    EXPECT_EQ(selector->getFirstVisible(), 2) << "the window follows into the third column";
    EXPECT_TRUE(selector->handleKeyEvent(KT_View_PresetSelector::kKeyDown, 0));
    EXPECT_EQ(list->loads.back(), rowPath(19));

    // Switching the same selector to one vertical column takes away the neighbours that left and
    // right could go to, although row 19 is still current.
    selector->setProperty("ScrollType", 0, "vertical");
    selector->setProperty("Columns", 0, "1");
    EXPECT_FALSE(selector->handleKeyEvent(KT_View_PresetSelector::kKeyLeft, 0)) << "one column";
    EXPECT_FALSE(selector->handleKeyEvent('x', 0));
}

// The selector decides when a key means copy or paste and hands over the selected paths or the
// selected folder. The work is done by functions that can be replaced, so here they only record
// their calls.
TEST_F(SelectorInputTest, CopyAndPasteKeysGoThroughTheClipboardFunctions)
{
    make(4);
    std::vector<std::string> calls;
    KT_View_PresetSelector::ClipboardFunctions functions;
    functions.copy = [&](ModulePresetList&, const std::vector<std::string>& paths, KT_Clipboard::Clipboard&) {
        calls.push_back("copy " + std::to_string(paths.size()));
    };
    functions.paste = [&](ModulePresetList&, PresetFolder* folder, const KT_Clipboard::Clipboard&) {
        // The folder may be null, so that case gets a text of its own.
        calls.push_back("paste " + (folder ? folder->getTreePath() : std::string("-")));
    };
    selector->setClipboardFunctions(functions);
    EXPECT_FALSE(selector->handleKeyEvent('c', KT_ViewControl::kModCommand)) << "nothing selected";
    click(0);
    click(2, KT_ViewControl::kModCommand);
    // Shift together with Command is not the copy key, while the capital letter without Shift in
    // the modifiers is accepted. The key's own case therefore does not matter, but the modifiers
    // do.
    EXPECT_FALSE(selector->handleKeyEvent('c', KT_ViewControl::kModCommand | KT_ViewControl::kModShift));
    EXPECT_TRUE(selector->handleKeyEvent('C', KT_ViewControl::kModCommand));
    EXPECT_TRUE(selector->handleKeyEvent('v', KT_ViewControl::kModCommand));
    EXPECT_EQ(calls, (std::vector<std::string> { "copy 2", "paste /Local/Bass" }));
}

// The saver gets the name of each loaded preset on port 0, whether the load came from a click or
// from a key.
TEST_F(SelectorInputTest, TheSaverHearsLoadedNamesCutAtWholeCharacters)
{
    make(3);
    KT_Rect bounds { 0, 0, 26, 12 };
    auto* saver = new RecordingSaver(viewMan.get(), &bounds);
    viewMan->getRootControl()->addControl(saver, -1, false);
    selector->setModule("Presets", saver);
    EXPECT_EQ(selector->getSaver(), saver);
    // The limit is well above the length of the short names, so the first part of the test sees
    // them uncut.
    list->setMaxNameLength(64);
    click(1);
    selector->handleKeyEvent(KT_View_PresetSelector::kKeyDown, 0);
    EXPECT_EQ(saver->texts, (std::vector<std::string> { "0:P01", "0:P02" }));

    // "Zoë" twelve times: 48 bytes; a limit inside an "ë" keeps the character whole.
    std::string name;
    for (int i = 0; i < 12; ++i)
        name += "Zo\xc3\xab";
    PresetListTest::write(presets / "Local/Bass" / (name + ".z2i"), "x");
    list->refreshPresetList(false);
    list->setMaxNameLength(6);
    saver->texts.clear();
    // The refresh added a fourth row, and the layout must know it before the click. The long name
    // sorts after P00 to P02, so it is row 3.
    paint(*selector);
    click(3);
    ASSERT_EQ(saver->texts.size(), 1u);
    // The first two characters are the port and the colon added by the saver.
    const std::string sent = saver->texts[0].substr(2);
    EXPECT_LT(sent.size(), 6u);
    EXPECT_EQ(sent, "Zo") << "an e with its mark does not fit whole: it is left out";
    // Passing null detaches the saver while the module stays the same.
    selector->setModule("Presets", nullptr);
    EXPECT_EQ(selector->getSaver(), nullptr);
}

// The column entries share one command and differ only in the count they carry, so one handler
// serves all four.
TEST_F(SelectorInputTest, EditorMenuOffersTickedColumnCounts)
{
    make(3, "auto", 1);
    // performEditMenu() adds its entries to the menu opened here, so they have to be read before
    // endMenu().
    viewMan->beginMenu(selector, { 0, 0 }, KT_View_PresetSelector::kEditorMenu);
    selector->performEditMenu({ 0, 0 }, false);
    std::vector<std::string> ticked, offered;
    for (const KT_MenuItem& item : viewMan->getMenuItems()) {
        // The lower 16 bits of an id are the command and the upper ones its value. Other entries
        // of the editor's menu are passed over.
        if ((item.id & 0xffff) != KT_View_PresetSelector::kCommandColumns)
            continue;
        offered.push_back(item.text);
        if (item.flags & KT_ViewMan::kFlagChecked)
            ticked.push_back(item.text);
    }
    viewMan->endMenu();
    EXPECT_EQ(offered, (std::vector<std::string> { "1 Column", "2 Cols", "3 Cols", "4 Cols" }));
    EXPECT_EQ(ticked, std::vector<std::string> { "1 Column" });
    KT_MenuItem three {};
    // A choice of three columns is built by hand in the same form: 3 in the upper half, the
    // command in the lower.
    three.id = (3 << 16) | KT_View_PresetSelector::kCommandColumns;
    EXPECT_TRUE(selector->handleMenuItem({ 0, 0 }, KT_View_PresetSelector::kEditorMenu, 1, &three));
    EXPECT_EQ(selector->getColumns(), 3);
    EXPECT_TRUE(selector->isHorizontal()) << "auto follows the count";
}

// The list shows another folder than the one the current preset is in, so the selector must first
// select that folder, then tell the tree, and finally scroll to row 25, which lies outside the
// first ten rows.
TEST_F(SelectorTest, ShowInBrowserSelectsTheCurrentPresetsFolderAndTellsTheTree)
{
    TestList& list = installRows(30, makeFileList());
    KT_View_PresetSelector& selector = makeSelector({ 0, 0, 300, 160 });
    paint(selector);
    list.loadPreset(list.getRows()[25]);
    list.setSelectedFolder(list.getRootFolder()->find("Favourites"), false);
    // Loading and changing the folder may have sent messages of their own. They are dropped, so
    // the count below belongs to this call alone.
    recorder->messages.clear();
    selector.showCurrentPresetFolder();
    EXPECT_EQ(list.getSelectedFolderPath(), "/Local/Bass");
    EXPECT_EQ(recorder->count(KT_View_PresetSelector::kMessageShowFolder, &selector), 1);
    EXPECT_TRUE(selector.isAnyPresetVisible({ rowPath(25) }));
}

// ---- Options menu -----------------------------------------------------------------------------------

struct Entry {
    // A separator is stored as "-" and counts as disabled.
    std::string text;
    bool enabled;
    bool checked;
};

// The menu is flattened into copies, which can still be checked after the menu is gone. An entry's
// alternate follows right after it, so it can be found by its text like any other.
std::vector<Entry> entriesOf(const KT_Menu::Menu& menu)
{
    std::vector<Entry> out;
    for (const auto& item : menu.getEntries()) {
        // Entries that are not actions fail the cast and are recorded as separators, which keeps
        // the positions in the result meaningful.
        if (auto* action = dynamic_cast<const KT_Menu::Action*>(item.get())) {
            out.push_back({ action->getText(), action->isEnabled(), action->isChecked() });
            if (const KT_Menu::Action* alternate = action->getAlternate())
                out.push_back({ alternate->getText(), alternate->isEnabled(), alternate->isChecked() });
        } else {
            out.push_back({ "-", false, false });
        }
    }
    return out;
}

// A folder of the tree that offers its own entry for the rows (as a tag folder does).
class TagLikeFolder : public FixedFolder {
public:
    using FixedFolder::FixedFolder;
    // The text is all the selector needs to offer the entry; choosing it leads to
    // handlePresetMenuItem() with the rows concerned.
    std::string getPresetMenuItems() override { return "Remove Tag 'Bass'"; }
    void handlePresetMenuItem(const std::vector<const PresetListItem*>& rows) override { handled = rows.size(); }
    // The number of rows in the last call, 0 as long as the entry has not been chosen.
    size_t handled = 0;
};

// Two folders are used in turn: /Local/Bass is a file folder with one preset, and "Tagged" holds
// three records with different marks. SetUp() leaves the first one selected.
class SelectorMenuTest : public SelectorDatabaseTest {
protected:
    TestList* presetsList = nullptr;
    TagLikeFolder* tagged = nullptr;
    KT_View_PresetSelector* selector = nullptr;

    void SetUp() override
    {
        SelectorDatabaseTest::SetUp();
        makeList();
        std::vector<KT_Presets::PresetRecord> records;
        // The marks cover the three states: -1 is no mark, 0 is junk and 3 is a favourite. The
        // unmarked record is also the only .fxp, which the test of the conversion needs. Mark 3,
        // for example, gives id 103 and "Marked3.z2i".
        for (int mark : { -1, 3, 0 })
            records.push_back({ 100 + mark, "Marked" + std::to_string(mark), mark < 0 ? ".fxp" : ".z2i",
                (presets / "Local/Bass").string(),
                "/Local/Bass", mark });
        tagged = static_cast<TagLikeFolder*>(
            list->getRootFolder()->addChild(std::make_unique<TagLikeFolder>("Tagged", records)));
        // The folder has to be added before this line, because the list is handed over here and
        // afterwards is reached only through presetsList.
        presetsList = &install(std::move(list));
        presetsList->setSelectedFolder(presetsList->getRootFolder()->findDBPathInPresets("/Local/Bass", false), false);
        selector = &makeSelector({ 0, 0, 300, 160 });
        paint(*selector);
    }
    // A press with Control opens the menu. The hook notes its entries and, when a text is given,
    // chooses that entry, all before mouseDown() returns, so the result shows the menu as it was
    // offered.
    std::vector<Entry> open(vec2 point, const std::string& pick = {})
    {
        std::vector<Entry> seen;
        onMenu([&seen](const KT_Menu::Menu& menu) { seen = entriesOf(menu); }, pick.empty() ? nullptr : choose(pick));
        selector->mouseDown(point, KT_ViewControl::kModControl);
        return seen;
    }
    // The result points into the vector passed in, so that must be kept in a variable for as long
    // as the entry is used. Null means the menu has no such entry.
    static const Entry* find(const std::vector<Entry>& entries, const std::string& text)
    {
        for (const Entry& e : entries)
            if (e.text == text)
                return &e;
        return nullptr;
    }
};

// The press is below the single row, so there is no target. Entries that act on rows may be
// missing or disabled, but not enabled, while "Select All" concerns the list and still works.
TEST_F(SelectorMenuTest, OnEmptySpaceOnlyTheListWideEntriesWork)
{
    // Four marks including junk leave the favourites 1 to 3, so an entry for 4 must not exist.
    ASSERT_EQ(presetsList->getFavouriteTagCount(), 4);
    const std::vector<Entry> menu = open({ 40, 150 });
    ASSERT_FALSE(menu.empty());
    for (const char* text : { "Mark as Favourite 1", "Mark as Favourite 3", "Mark as Junk", "Rename...", "Duplicate",
             "Copy to User Folder", "Move to Trash", "Copy", "Show in File Manager" }) {
        if (const Entry* e = find(menu, text)) {
            EXPECT_FALSE(e->enabled) << text;
        }
    }
    EXPECT_EQ(find(menu, "Mark as Favourite 4"), nullptr) << "marks run from 1 to count - 1";
    ASSERT_NE(find(menu, "Select All"), nullptr);
    EXPECT_TRUE(find(menu, "Select All")->enabled);
    EXPECT_FALSE(find(menu, "Deselect")->enabled);
    EXPECT_TRUE(selector->getMenuRowPath().empty()) << "the menu's end forgets its row";
}

// An entry changes its text to the "Unmark" form only for the mark that the clicked row has; the
// others keep offering theirs.
TEST_F(SelectorMenuTest, MarkedRowsOfferTheirUnmarkTextsAndTheFolderEntryFollowsShowJunk)
{
    presetsList->setSelectedFolder(tagged, false);
    paint(*selector);
    ASSERT_EQ(presetsList->getRows().size(), 3u);
    // The rows are looked up by mark, so the test does not depend on how the list sorts them.
    int marked3 = -1, junk = -1;
    for (size_t i = 0; i < 3; ++i) {
        const int mark = presetsList->getRows()[i].getFavouriteMark();
        marked3 = mark == 3 ? int(i) : marked3;
        junk = mark == 0 ? int(i) : junk;
    }
    ASSERT_GE(marked3, 0);
    std::vector<Entry> menu = open({ 40, 16 * (float(marked3) + 0.5f) });
    // Entries up to index 8 are read below. Separators count too: three favourites, a line, junk,
    // a line, "Show Junk", a line, then the folder's own entry.
    ASSERT_GE(menu.size(), 9u);
    EXPECT_EQ(menu[0].text, "Mark as Favourite 1");
    EXPECT_EQ(menu[2].text, "Unmark as Favourite 3");
    EXPECT_TRUE(menu[2].enabled);
    EXPECT_EQ(menu[4].text, "Mark as Junk");
    EXPECT_EQ(menu[6].text, "Show Junk");
    EXPECT_EQ(menu[8].text, "Remove Tag 'Bass'");
    EXPECT_FALSE(find(menu, "Show in Browser")->enabled) << "no single selected row";

    // Nothing is selected, so the entry gets just the row under the pointer, which makes one row
    // handled.
    menu = open({ 40, 16 * (float(junk) + 0.5f) }, "Remove Tag 'Bass'");
    EXPECT_EQ(find(menu, "Unmark as Junk")->text, "Unmark as Junk");
    EXPECT_EQ(tagged->handled, 1u) << "the folder's entry acts on the clicked row";

    presetsList->setSelectedFolder(presetsList->getRootFolder()->findDBPathInPresets("/Local/Bass", false), false);
    paint(*selector);
    menu = open({ 40, 8 });
    EXPECT_EQ(find(menu, "Remove Tag 'Bass'"), nullptr) << "a file folder offers no entry of its own";
}

// A press on a row that belongs to the selection acts on the selection, here the single row that
// "Select All" picked.
TEST_F(SelectorMenuTest, MarksAndSelectAllActOnTheTargets)
{
    open({ 40, 150 }, "Select All");
    ASSERT_EQ(presetsList->getSelectedPresetPaths().size(), 1u);
    open({ 40, 8 }, "Mark as Favourite 2");
    // The refresh reads the rows anew, so the mark that is checked comes from the database and not
    // from a row kept in memory.
    presetsList->refreshPresetList(false);
    ASSERT_EQ(presetsList->getRows().size(), 1u);
    EXPECT_EQ(presetsList->getRows()[0].getFavouriteMark(), 2) << "the mark is in the database";
    // The entry now has its "Unmark" text because row 0 has mark 2. Choosing it takes the row back
    // to -1, no mark.
    open({ 40, 8 }, "Unmark as Favourite 2");
    presetsList->refreshPresetList(false);
    EXPECT_EQ(presetsList->getRows()[0].getFavouriteMark(), -1);
}

// While the library is updated the marks are still taken (they touch no file); the changes of files wait.
TEST_F(SelectorMenuTest, WhileTheLibraryIsUpdatedTheMarkEntriesWorkAndTheFileEntriesWait)
{
    // This state stays until it is cleared, so both menus below are opened during the update.
    ASSERT_TRUE(db->markScanPending());
    std::vector<Entry> menu = open({ 40, 8 });
    for (const char* text : { "Mark as Favourite 1", "Mark as Favourite 3", "Mark as Junk" }) {
        ASSERT_NE(find(menu, text), nullptr) << text;
        EXPECT_TRUE(find(menu, text)->enabled) << text;
    }
    for (const char* text : { "Rename...", "Move to Trash" }) {
        ASSERT_NE(find(menu, text), nullptr) << text;
        EXPECT_FALSE(find(menu, text)->enabled) << text;
    }
    open({ 40, 8 }, "Mark as Favourite 2");
    // The update ends before the list is read again, so the check shows that a mark made meanwhile
    // has lasted.
    db->clearScanPending();
    presetsList->refreshPresetList(false);
    ASSERT_EQ(presetsList->getRows().size(), 1u);
    EXPECT_EQ(presetsList->getRows()[0].getFavouriteMark(), 2) << "the mark is in the database";
}

// The complete list of texts fixes the order and the separators, so a new entry has to be added
// here at its place.
TEST_F(SelectorMenuTest, ARowOfAFileFolderGetsTheWholeMenuInOrder)
{
    std::vector<std::string> texts;
    std::vector<std::string> disabled;
    for (const Entry& e : open({ 40, 8 })) {
        texts.push_back(e.text);
        // Separators are recorded as disabled and would otherwise fill this list.
        if (!e.enabled && e.text != "-")
            disabled.push_back(e.text);
    }
    EXPECT_EQ(texts, (std::vector<std::string> { "Mark as Favourite 1", "Mark as Favourite 2", "Mark as Favourite 3", "-",
                         "Mark as Junk", "-", "Show Junk", "-", "Select All", "Deselect", "-", "Rename...",
                         "Copy to User Folder", "Show in File Manager", "Show in Browser", "Convert to z2i", "-", "Copy",
                         "Paste", "-", "Move to Trash" }));
    // The right-clicked row is not selected by the press, so "Deselect" and "Show in Browser" have
    // nothing to work on, and there is nothing on the clipboard to paste.
    EXPECT_EQ(disabled, (std::vector<std::string> { "Deselect", "Show in Browser", "Paste" }));
}

// The setting of the patch format decides the target of the conversion and with it the entry's
// text, which is "Convert to z2i" in the full menu above.
TEST_F(SelectorMenuTest, ConvertingToNativeTakesOnlyZ2IRows)
{
    vi->setPatchFormat(0);
    presetsList->setSelectedFolder(tagged, false);
    paint(*selector);
    // The folder has one .fxp and two .z2i rows, so the loop meets both the disabled and the
    // enabled entry.
    for (size_t i = 0; i < presetsList->getRows().size(); ++i) {
        const PresetListItem& row = presetsList->getRows()[i];
        const std::vector<Entry> menu = open({ 40, 16 * (float(i) + 0.5f) });
        const Entry* convert = find(menu, "Convert to native");
        ASSERT_NE(convert, nullptr);
        EXPECT_EQ(convert->enabled, row.getExtension() == ".z2i") << row.getName() << row.getExtension();
    }
}

// The entry depends on the operations that pasteInfo reports for the list and folder, and it needs
// the copy operation among them.
TEST_F(SelectorMenuTest, PasteIsOfferedWhenTheClipboardHoldsPresetsTheListTakes)
{
    std::vector<std::string> pasted;
    KT_View_PresetSelector::ClipboardFunctions functions;
    functions.paste = [&](ModulePresetList&, PresetFolder* folder, const KT_Clipboard::Clipboard&) {
        pasted.push_back(folder ? folder->getTreePath() : "-");
    };
    int answer = 0;
    // The answer is captured by reference, so each opening of the menu asks again and sees the
    // value set just before.
    functions.pasteInfo = [&](ModulePresetList&, PresetFolder*, const KT_Clipboard::Clipboard&) { return answer; };
    selector->setClipboardFunctions(functions);
    std::vector<Entry> menu = open({ 40, 8 });
    EXPECT_FALSE(find(menu, "Paste")->enabled);
    answer = KT_Clipboard::kOperationMove;
    menu = open({ 40, 8 });
    EXPECT_FALSE(find(menu, "Paste")->enabled) << "a paste copies";
    answer = KT_Clipboard::kOperationCopy;
    open({ 40, 8 }, "Paste");
    EXPECT_EQ(pasted, std::vector<std::string> { "/Local/Bass" });
}

// The dialog starts with the row's current name and the list's name limit. Only a confirmed name
// that is neither blank nor the old one touches the file.
TEST_F(SelectorMenuTest, RenameAsksWithTheRowsNameAndRenamesOnlyChangedNames)
{
    presetsList->setMaxNameLength(32);
    ASSERT_EQ(presetsList->getRows().size(), 1u);
    struct Case {
        const char* button;
        const char* name;
        // The renaming case has to be last: the others need the file still to be called "Sub", and
        // they check that no "Deep" has appeared.
        bool renamed;
    } cases[] = { { "Cancel", "Deep", false }, { "Rename", "   ", false }, { "Rename", "Sub", false },
        { "Rename", "Deep", true } };
    for (const Case& c : cases) {
        KT_Dialog::Values asked;
        // The chooser plays the user: it keeps the values the dialog was opened with and answers
        // with the button and name of the case. It is set anew in each round because it refers to
        // that round's variables.
        viewMan->setDialogChooser([&](const std::string& name, const KT_Dialog::Values& arguments) {
            EXPECT_EQ(name, "KT_View_PresetSelector.rename");
            asked = arguments;
            return std::make_pair(std::string(c.button), KT_Dialog::Values { { "NameText", c.name } });
        });
        open({ 40, 8 }, "Rename...");
        EXPECT_EQ(asked, (KT_Dialog::Values { { "NameText", "Sub" }, { "NameSize", "32" } })) << c.button << c.name;
        EXPECT_EQ(fs::exists(presets / "Local/Bass/Deep.z2i"), c.renamed) << c.button << " '" << c.name << "'";
    }
}

} // namespace
} // namespace kt_test
