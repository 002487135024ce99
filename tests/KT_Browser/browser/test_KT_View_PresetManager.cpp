/*
 * Drives a preset folder pane through painting, mouse, keys, messages and parameter binding, then
 * checks what the pane and its list report. A test usually installs a list before it makes the
 * pane, so that the pane can find one under its module name. The list holds the folder tree, the
 * selection and the display root, while the pane holds the first row, the pressed folder and the
 * drag state, so tests often act on one and read the other. Click points follow from a row height
 * of 16 and an indentation of 16 per level.
 */
#include "PaneFixture.h"

#include "KT_ModuleInfo.h"
#include "KT_parameter.h"

namespace kt_test {
namespace {

// ---- Rows, scrolling and painting -------------------------------------------------------------------

TEST_F(PaneTest, PaintShowsOnlyWholeRowsAndClampsTheFirstRow)
{
    // The pane is 100 high and a row 16, so 6 whole rows fit and the 4 left over stay unpainted.
    // The highest first row is the row count minus 6, but not below 0. With 10 folders that is 4,
    // so a start at 7 comes back to 4; with 3 folders it is 0, so a start at 2 comes back to 0.
    struct Case {
        int folders;
        int firstRowBefore;
        std::vector<std::string> painted;
        int firstRowAfter;
        bool scrollBar;
    } cases[] = {
        { 10, 0, names({ 0, 1, 2, 3, 4, 5 }), 0, true },
        { 10, 7, names({ 4, 5, 6, 7, 8, 9 }), 4, true },
        { 10, 4, names({ 4, 5, 6, 7, 8, 9 }), 4, true },
        { 3, 2, names({ 0, 1, 2 }), 0, false },
    };
    KT_View_PresetManager& pane = makePane({ 0, 0, 200, 100 }, "");
    for (const Case& c : cases) {
        // One pane serves all cases. The old list is released before the next is installed, and
        // setModuleName then binds the pane to the new one.
        vi->releaseModulePresetLists();
        install(flatList(c.folders));
        pane.setModuleName("Presets");
        pane.setFirstRow(c.firstRowBefore);
        KT_RecordingContext context;
        pane.draw(&context);
        EXPECT_EQ(paintedNames(pane), c.painted) << c.folders << " rows from " << c.firstRowBefore;
        EXPECT_EQ(pane.getVisibleRows(), 6);
        EXPECT_EQ(pane.getFirstRow(), c.firstRowAfter);
        // The row count includes rows that do not fit: 10, although 6 are painted.
        EXPECT_EQ(pane.getRowCount(), c.folders);
        // The track is 11 wide at the scroll column, whatever "Scrollbar Width" says; none without scrolling.
        const bool track = std::find(context.calls().begin(), context.calls().end(), "setClipRect 0 0 184 100")
            != context.calls().end();
        EXPECT_EQ(track, c.scrollBar);
        if (c.scrollBar) {
            // The track is centred in the 16 wide column that starts at 184, which leaves (16 -
            // 11) / 2 = 2.5 on each side.
            EXPECT_EQ(pane.getTrackRect().w, 11.f);
            EXPECT_EQ(pane.getTrackRect().x, 184 + 2.5f);
        }
    }
}

// The three x values cover the left edge, the inside and the right end of the scroll column. Their
// y of 8 lies in the first row, so a false result also shows that the press does not fall through
// and start a drag of that row.
TEST_F(PaneTest, ScrollColumnClicksNeedRowsToScroll)
{
    install(flatList(3));
    KT_View_PresetManager& pane = makePane({ 0, 0, 200, 100 });
    paintedNames(pane);
    for (float x : { 184.f, 190.f, 199.f })
        EXPECT_FALSE(pane.mouseDown({ x, 8 }, 0)) << x;

    vi->releaseModulePresetLists();
    install(flatList(10));
    pane.setModuleName("Presets");
    paintedNames(pane);
    // Without a thumb the presses below would have no target, so the test ends here if its height
    // is 0.
    ASSERT_GT(pane.getThumbRect().h, 0);
    // A press on the thumb takes the mouse; dragging it by whole rows scrolls and stops at the end.
    const KT_Rect thumb = pane.getThumbRect();
    // The rectangle is a copy from before the drag, so both drags are measured from the point of
    // the press. A distance of 500 is far more than the pane's height, which tests the limits: 10
    // - 6 = 4 at the end and 0 at the top.
    EXPECT_TRUE(pane.mouseDown({ thumb.x + 2, thumb.y + 2 }, 0));
    pane.mouseDrag({ thumb.x + 2, thumb.y + 2 + 500 }, 0);
    EXPECT_EQ(pane.getFirstRow(), 4);
    pane.mouseDrag({ thumb.x + 2, thumb.y + 2 - 500 }, 0);
    EXPECT_EQ(pane.getFirstRow(), 0);
}

TEST_F(PaneTest, WheelStopsAtBothEnds)
{
    install(flatList(10));
    KT_View_PresetManager& pane = makePane({ 0, 0, 200, 100 });
    paintedNames(pane);
    struct Step {
        float delta;
        int firstRow;
    } steps[] = { { 1, 0 }, { -2, 2 }, { -3, 4 }, { -1, 4 }, { 1, 3 }, { 9, 0 } };
    // A negative delta moves down the list and a positive one up, within 0 to 4. The steps build
    // on each other: 0 stays 0, then 2, then 2 + 3 = 5 is cut to 4 and stays there, then 3, and 3
    // - 9 is cut to 0.
    for (const Step& s : steps) {
        pane.mouseWheel(s.delta, 0);
        EXPECT_EQ(pane.getFirstRow(), s.firstRow) << s.delta;
    }
}

// ---- Clicks -----------------------------------------------------------------------------------

TEST_F(PaneTest, TriangleClicksOpenAndCloseAndCollapsingTakesTheSelection)
{
    TestList& list = install(makeFileList());
    KT_View_PresetManager& pane = makePane({ 0, 0, 200, 160 });
    PresetFolder* local = list.getRootFolder()->find("Local");
    PresetFolder* bass = local->find("Bass");
    local->setExpanded(true);
    // Bass is selected so that closing Local hides the selected row. The selection must then pass
    // to Local.
    list.setSelectedFolder(bass, false);
    // Rows: Local, Bass, Keys, User, Favourites. Local's triangle zone runs from 0 to 12.
    EXPECT_FALSE(pane.mouseDown({ 5, 8 }, 0));
    EXPECT_FALSE(local->isExpanded());
    EXPECT_EQ(list.getSelectedFolder(), local);

    // A folder without children stays closed: Bass is hidden now, so open Local again first.
    EXPECT_FALSE(pane.mouseDown({ 5, 8 }, 0));
    EXPECT_TRUE(local->isExpanded());
    // Bass is one level deeper, so its triangle zone begins at 16, and x 21, y 24 hits it in the
    // second row.
    EXPECT_FALSE(pane.mouseDown({ 16 + 5, 16 + 8 }, 0));
    EXPECT_FALSE(bass->isExpanded());
    // Left of a row's indentation nothing is hit.
    EXPECT_FALSE(pane.mouseDown({ 5, 16 + 8 }, 0));
    // The selection is still Local, so neither the click on the triangle of Bass nor the one
    // beside it selected a row.
    EXPECT_EQ(list.getSelectedFolder(), local);
}

TEST_F(PaneTest, RowClickSelectsAndBelowTheRowsNothingHappens)
{
    TestList& list = install(makeFileList());
    KT_View_PresetManager& pane = makePane({ 0, 0, 200, 160 });
    // Local is closed, so the rows are Local, User and Favourites, and row 1 is User.
    pane.mouseDown(rowPoint(pane, 1), 0);
    EXPECT_EQ(list.getSelectedFolder(), list.getRootFolder()->find("User"));
    EXPECT_EQ(pane.getPressedFolder(), list.getSelectedFolder());
    // A pane 160 high has room for ten rows, so row 7 lies inside the pane but below the three
    // rows there are. The miss returns false and keeps the earlier selection.
    EXPECT_FALSE(pane.mouseDown(rowPoint(pane, 7), 0));
    EXPECT_EQ(list.getSelectedFolder(), list.getRootFolder()->find("User"));
}

// Modifier 1 alone gives kind 1, and 1 together with 8 gives kind 2. Modifier 8 alone leaves kind
// 0, and an added 4 changes nothing. The cases share one pane, so a press must also replace the
// kind set by the press before it.
TEST_F(PaneTest, FolderDragKindFollowsShiftAndCommand)
{
    install(makeFileList());
    KT_View_PresetManager& pane = makePane({ 0, 0, 200, 160 });
    struct Case {
        int modifiers;
        int dragKind;
    } cases[] = { { 0, 0 }, { 1, 1 }, { 8, 0 }, { 9, 2 }, { 1 | 4, 1 }, { 9 | 4, 2 } };
    for (const Case& c : cases) {
        EXPECT_TRUE(pane.mouseDown(rowPoint(pane, 1), c.modifiers)) << c.modifiers;
        EXPECT_EQ(pane.getDragKind(), c.dragKind) << c.modifiers;
    }
}

TEST_F(PaneTest, DoubleClickMakesTheDisplayRootExceptAtTheRightEdge)
{
    TestList& list = install(makeFileList());
    KT_View_PresetManager& pane = makePane({ 0, 0, 200, 160 });
    PresetFolder* local = list.getRootFolder()->find("Local");
    pane.doubleClick(rowPoint(pane, 0), 0);
    EXPECT_EQ(list.getDisplayRootFolder(), list.getRootFolder()) << "off until the browser switches it on";
    pane.doubleClickEnabled = true;
    // x 190 is in the column from 184 on that belongs to the scroll bar. It is refused here even
    // though three rows need no scrolling.
    pane.doubleClick(rowPoint(pane, 0, 190), 0);
    EXPECT_EQ(list.getDisplayRootFolder(), list.getRootFolder());
    // Left of where the row's text begins (depth 1: 16 + 12) the click is on the triangle and icon.
    pane.doubleClick(rowPoint(pane, 0, 20), 0);
    EXPECT_EQ(list.getDisplayRootFolder(), list.getRootFolder());
    // x 40 is past 28, where the text of a depth 1 row begins, and short of the scroll column, so
    // this double click counts.
    pane.doubleClick(rowPoint(pane, 0, 40), 0);
    EXPECT_EQ(list.getDisplayRootFolder(), local);
}

TEST_F(PaneTest, DirectoryDisplayRootListsItsSubfoldersThenTheVirtualTopFolders)
{
    TestList& list = install(makeFileList());
    KT_View_PresetManager& pane = makePane({ 0, 0, 200, 160 });
    // User drops out because it is a directory beside the display root, not below it. Favourites
    // is virtual and stays in view.
    list.setDisplayRootFolder(list.getRootFolder()->find("Local"), false);
    EXPECT_EQ(paintedNames(pane), (std::vector<std::string> { "Bass", "Keys", "Favourites" }));
    std::vector<int> depths;
    for (const auto& row : list.getFolderRows(false))
        depths.push_back(row.depth);
    // Depth counts from the display root: Bass and Keys are at 1 here, although they sit one level
    // deeper in the whole tree.
    EXPECT_EQ(depths, (std::vector<int> { 1, 1, 1 }));
}

// ---- Keys -------------------------------------------------------------------------------------

TEST_F(PaneTest, KeysMoveTheSelectionAndOpenFolders)
{
    TestList& list = install(makeFileList());
    KT_View_PresetManager& pane = makePane({ 0, 0, 200, 32 });
    EXPECT_TRUE(pane.handleKeyEvent(KT_View_PresetManager::kKeyReturn, 0)) << "handled without a selection";
    EXPECT_TRUE(pane.handleKeyEvent('+', 0));
    PresetFolder* local = list.getRootFolder()->find("Local");
    list.setSelectedFolder(local, false);
    EXPECT_FALSE(pane.handleKeyEvent(KT_View_PresetManager::kKeyUp, 0)) << "the first row goes to the base";
    // Return opens the closed folder, which makes five rows: Local, Bass, Keys, User, Favourites.
    // The steps below rely on that order.
    EXPECT_TRUE(pane.handleKeyEvent(KT_View_PresetManager::kKeyReturn, 0));
    EXPECT_TRUE(local->isExpanded());
    // Two rows show; moving down three times scrolls the selection into view.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(pane.handleKeyEvent(KT_View_PresetManager::kKeyDown, 0));
    EXPECT_EQ(list.getSelectedFolder(), list.getRootFolder()->find("User"));
    // User is row 3, and with two rows showing it becomes the lower one when the first row is 3 -
    // 2 + 1 = 2.
    EXPECT_EQ(pane.getFirstRow(), 2);
    EXPECT_TRUE(pane.handleKeyEvent(KT_View_PresetManager::kKeyDown, 0));
    EXPECT_FALSE(pane.handleKeyEvent(KT_View_PresetManager::kKeyDown, 0)) << "the last row goes to the base";
    EXPECT_TRUE(pane.handleKeyEvent(KT_View_PresetManager::kKeyUp, 0));
    list.setSelectedFolder(local, false);
    // Minus closes and plus opens the selected folder, so Local has to be selected again after the
    // moves above.
    EXPECT_TRUE(pane.handleKeyEvent('-', 0));
    EXPECT_FALSE(local->isExpanded());
    EXPECT_TRUE(pane.handleKeyEvent('+', 0));
    EXPECT_TRUE(local->isExpanded());
}

// A module name without a list leaves the pane with a null list, and keys, clicks and painting
// must all cope with that. Return is not handled here, unlike with a list that merely has no
// selection.
TEST_F(PaneTest, NothingIsHandledWithoutAList)
{
    KT_View_PresetManager& pane = makePane({ 0, 0, 200, 100 }, "Nothing");
    EXPECT_EQ(pane.getList(), nullptr);
    EXPECT_FALSE(pane.handleKeyEvent(KT_View_PresetManager::kKeyReturn, 0));
    EXPECT_FALSE(pane.mouseDown({ 20, 8 }, 0));
    EXPECT_TRUE(paintedNames(pane).empty());
}

// ---- Messages and binding -----------------------------------------------------------------------

TEST_F(PaneTest, FolderUpAndTopLevelOnlyForTheirModule)
{
    TestList& list = install(makeFileList());
    KT_View_PresetManager& pane = makePane();
    PresetFolder* root = list.getRootFolder();
    PresetFolder* bass = root->find("Local")->find("Bass");
    char presets[] = "Presets";
    char other[] = "Delay";
    // The last argument carries the module name. A pane acts on these two messages when the name
    // is its own and otherwise leaves the display root alone.
    pane.receiveMessage(nullptr, KT_View_PresetManager::kMessageFolderUp, 0, presets);
    EXPECT_EQ(list.getDisplayRootFolder(), root) << "the root has no parent to go to";
    list.setDisplayRootFolder(bass, false);
    pane.receiveMessage(nullptr, KT_View_PresetManager::kMessageFolderUp, 0, other);
    EXPECT_EQ(list.getDisplayRootFolder(), bass);
    // Folder up goes one level at a time, from Bass to Local and not straight to the root.
    pane.receiveMessage(nullptr, KT_View_PresetManager::kMessageFolderUp, 0, presets);
    EXPECT_EQ(list.getDisplayRootFolder(), root->find("Local"));
    pane.receiveMessage(nullptr, KT_View_PresetManager::kMessageTopLevel, 0, other);
    EXPECT_EQ(list.getDisplayRootFolder(), root->find("Local"));
    pane.receiveMessage(nullptr, KT_View_PresetManager::kMessageTopLevel, 0, presets);
    EXPECT_EQ(list.getDisplayRootFolder(), root);
}

TEST_F(PaneTest, SelectionBelowTheShownRowsIsScrolledIntoViewByMessage118)
{
    TestList& list = install(flatList(10));
    KT_View_PresetManager& pane = makePane({ 0, 0, 200, 100 });
    // Selecting through the list and painting do not scroll by themselves, so the first row is
    // still 0 before the message arrives.
    list.setSelectedFolder(list.getRootFolder()->find("F8"), false);
    paintedNames(pane);
    EXPECT_EQ(pane.getFirstRow(), 0);
    pane.receiveMessage(nullptr, KT_View_PresetManager::kMessageScrollToSelection, 0, nullptr);
    // F8 is row 8 and six rows show, so the least scrolling that reveals it is 8 - 6 + 1 = 3.
    EXPECT_EQ(pane.getFirstRow(), 3);
    // A taller line shows fewer rows: the next message scrolls again.
    pane.lineHeight = 25;
    pane.receiveMessage(nullptr, KT_View_PresetManager::kMessageScrollToSelection, 0, nullptr);
    // At a height of 25 four rows fit, so the first row becomes 8 - 4 + 1 = 5.
    EXPECT_EQ(pane.getFirstRow(), 5);
}

TEST_F(PaneTest, PresetParameterMakesAModuleListOnceAndASecondPaneSharesIt)
{
    const KT_ModuleInfo* module = vi->getModuleInfo(0);
    ASSERT_NE(module, nullptr);
    const std::string moduleName = module->shortNames;
    KT_parameter parameter("Preset 12", "Preset 12", 0x604, 0, 0, 255, 0);
    parameter.moduleIndex = 0;
    KT_View_PresetManager& first = makePane();
    KT_View_PresetManager& second = makePane();
    // The capture starts before the panes connect, because the message checked at the end comes
    // from connecting.
    LogCapture log;
    first.connectParameterPort(0, &parameter);
    second.connectParameterPort(0, &parameter);
    ASSERT_EQ(manager.made.size(), 1u);
    // The number in "Preset 12" does not reach the list that is made, which is asked for as plain
    // "Preset".
    EXPECT_EQ(manager.made[0], moduleName + "|Preset|2|255");
    EXPECT_EQ(first.getModuleName(), moduleName);
    ASSERT_NE(first.getList(), nullptr);
    // The second connection is logged as an error, yet that pane still gets the list made for the
    // first.
    EXPECT_EQ(first.getList(), second.getList());
    EXPECT_NE(log.take().find("ERROR: Module '" + moduleName
                              + "' got connected again with ModulePresetList in PresetManager"),
              std::string::npos);
}

TEST_F(PaneTest, BecomingVisibleWithoutAModuleBindsPresets)
{
    TestList& list = install(makeFileList());
    KT_Rect bounds { 0, 0, 100, 100 };
    // The pane is built directly and is given no module name, so the name found below can come
    // only from the visibility change.
    auto* pane = new KT_View_PresetManager(viewMan.get(), &bounds);
    viewMan->getRootControl()->addControl(pane, -1, false);
    // Hiding it first makes the next call a real change from hidden to visible.
    pane->setVisible(false, -1, false);
    pane->setVisible(true, -1, false);
    EXPECT_EQ(pane->getModuleName(), "Presets");
    EXPECT_EQ(pane->getList(), &list);
}

TEST_F(PaneTest, PropertiesInTheirOrderWithTheResizeRecords)
{
    KT_View_PresetManager& pane = makePane();
    KT_View_Property records[KT_View_Property::kTableSize];
    const int n = pane.getProperties(records, KT_View_Property::kTableSize);
    // The count is asserted first, since the records beyond it would not be filled in.
    ASSERT_EQ(n, 12);
    const char* expected[] = { "Line Height", "Text Size", "Text Y Correction", "Scrollbar Width",
        "Row Intend per Level", "Text Distance to Icon", "Text Alignment", "Text V-Alignment" };
    for (int i = 0; i < 8; ++i)
        EXPECT_STREQ(records[i].name, expected[i]);
    // Index 0 is the line height, which needs a positive minimum, and index 2 the vertical text
    // correction, which may go below zero.
    EXPECT_EQ(records[0].minimum, 6);
    EXPECT_EQ(records[2].minimum, -40);
    EXPECT_EQ(std::string(pane.getTypeName()), "PresetManager");
}

} // namespace
} // namespace kt_test
