// The preset selector's layouts, drawing, hit test, scrolling and messages.

#include "SelectorFixture.h"

#include "KT_Colour.h"
#include "KT_ViewMan.h"
#include "LogCapture.h"
#include "KT_View_IPreferenceListener.h"
#include "KT_parameter.h"

namespace kt_test {
namespace {

// Rows are shared out evenly: a column is as long as the larger of the visible rows and rows
// divided by columns, rounded up. With 35 rows in 3 columns that is 12, longer than the 10 rows
// that fit in 160 pixels, so a bar appears and the last window starts at 12 - 10 = 2. With 25 rows
// the share is only 9, so the column stays 10 long and no bar is needed.
TEST_F(SelectorTest, VerticalLayoutSharesTheRowsOutOverColumnsThatScrollTogether)
{
    // The last three fields belong together: a case has a bar exactly when its columns are longer
    // than the window, and only then can the first visible row move away from 0.
    struct Case {
        int rows, columns;
        int visibleRows, columnLength;
        bool bar;
        int firstVisibleAfterOverscroll;
    };
    const Case cases[] = {
        { 40, 1, 10, 40, true, 30 },
        { 8, 1, 10, 10, false, 0 },
        { 25, 3, 10, 10, false, 0 },
        { 35, 3, 10, 12, true, 2 },
    };
    // The list starts empty because each case writes its own files and refreshes.
    TestList& list = installRows(0, makeFileList());
    KT_View_PresetSelector& selector = makeSelector({ 0, 0, 316, 160 });
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows in " + std::to_string(c.columns) + " columns");
        // The folder is emptied first, since the case of 40 rows would otherwise leave files
        // behind for the case of 8.
        fs::remove_all(presets / "Local/Bass");
        for (int i = 0; i < c.rows; ++i)
            PresetListTest::write(rowPath(i), "x");
        list.refreshPresetList(false);
        ASSERT_EQ(int(list.getRows().size()), c.rows);
        selector.setProperty("Columns", 0, std::to_string(c.columns).c_str());
        // This undoes the overscroll at the end of the previous case, so each case is measured
        // from the top.
        selector.setFirstVisible(0);
        paint(selector);
        EXPECT_EQ(selector.getVisibleRows(), c.visibleRows);
        EXPECT_EQ(selector.getColumnLength(), c.columnLength);
        EXPECT_EQ(selector.getTrackRect().w > 0, c.bar);
        EXPECT_EQ(selector.getScrollStep() > 0, c.bar);
        // 100 lies past the end of all the cases, and the paint that follows must bring it back to
        // the last full window.
        selector.setFirstVisible(100);
        paint(selector);
        EXPECT_EQ(selector.getFirstVisible(), c.firstVisibleAfterOverscroll);
    }
}

// The selector stands at (10, 20), so the hit test has to take its origin into account. 25 rows in
// three columns need no bar, yet the strip at the right edge stays reserved and answers no hit.
TEST_F(SelectorTest, VerticalColumnsHoldConsecutiveRowsAndTheStripHitsNothing)
{
    installRows(25, makeFileList());
    KT_View_PresetSelector& selector = makeSelector({ 10, 20, 316, 160 }, "vertical", 3);
    paint(selector);
    // Columns are filled to the full window height of 10 before the next one starts, so cell
    // (column, row) holds row column * 10 + row: cell (2, 4) is row 24, the last one.
    EXPECT_EQ(nameAt(selector, cellPoint(selector, 0, 0)), "P00");
    EXPECT_EQ(nameAt(selector, cellPoint(selector, 0, 9)), "P09");
    EXPECT_EQ(nameAt(selector, cellPoint(selector, 1, 0)), "P10");
    EXPECT_EQ(nameAt(selector, cellPoint(selector, 2, 4)), "P24");
    EXPECT_EQ(nameAt(selector, cellPoint(selector, 2, 5)), "") << "below the last row of the last column";
    EXPECT_EQ(nameAt(selector, { 10 + 316 - 8, 30 }), "") << "the strip kept for the scroll bar";
}

// Row i of the window has its text top at 16 * i - 2. The tenth row starts at 142 and is drawn,
// while an eleventh would start at 158, past the limit of 152, so rows 5 to 14 are expected.
TEST_F(SelectorTest, VerticalCellsDrawOnlyWhileTheirTopLiesInsideTheBounds)
{
    installRows(40, makeFileList());
    KT_View_PresetSelector& selector = makeSelector({ 0, 0, 200, 160 });
    selector.setFirstVisible(5);
    std::vector<std::string> expected;
    // The row whose top lies at -2 is drawn; the one at 158 (past H - 8) is not.
    for (int i = 5; i < 15; ++i)
        expected.push_back(rowName(i));
    EXPECT_EQ(paintedNames(selector), expected);
}

// Two columns of ten hold exactly 20 rows, so at that count the layout needs no bar. One more row
// makes it scroll: the bar takes one row's height, each column drops to nine rows and the window
// shows 18 of the 21.
TEST_F(SelectorTest, HorizontalLayoutGivesUpARowForTheBarOnlyWhenTheRowsDoNotFit)
{
    installRows(20, makeFileList());
    KT_View_PresetSelector& selector = makeSelector({ 0, 0, 300, 160 }, "horizontal", 2);
    EXPECT_TRUE(selector.isHorizontal());
    EXPECT_EQ(paintedNames(selector).size(), 20u);
    EXPECT_EQ(selector.getVisibleRows(), 10);
    EXPECT_EQ(selector.getScrollStep(), 0);

    // The new file alone changes nothing in the list; the row appears with the refresh below.
    PresetListTest::write(rowPath(20), "x");
    TestList& list = *dynamic_cast<TestList*>(selector.getList());
    list.refreshPresetList(false);
    ASSERT_EQ(list.getRows().size(), 21u);
    EXPECT_EQ(paintedNames(selector).size(), 18u);
    EXPECT_EQ(selector.getVisibleRows(), 9);
    // Three columns of nine; the thumb covers two of them and one click on the track moves one column.
    EXPECT_FLOAT_EQ(selector.getScrollStep(), (299.f - 1) / 3);
    EXPECT_FLOAT_EQ(selector.getThumbRect().w, 2 * selector.getScrollStep());
    const KT_Rect& thumb = selector.getThumbRect();
    // The point lies just right of the thumb but still on the track. A click there scrolls at once
    // and returns false, because no drag follows.
    EXPECT_FALSE(selector.mouseDown({ thumb.x + thumb.w + 5, thumb.y + 2 }, 0));
    EXPECT_EQ(selector.getFirstVisible(), 1);
    EXPECT_EQ(paintedNames(selector).front(), "P09");
    // The setter may be given a column past the end. Three columns with two in view leave 1 as the
    // last valid start, and the paint applies that limit.
    selector.setFirstVisible(7);
    paint(selector);
    EXPECT_EQ(selector.getFirstVisible(), 1) << "a pass clamps to the last full window";
    // Hit test in the scrolled window: column 0 now shows rows 9 to 17.
    EXPECT_EQ(nameAt(selector, { 20, 8 }), "P09");
    // x = 170 falls in the second visible column, which is column 2 of the list and starts at row
    // 18. One row further down is row 19; three rows further down would be row 21, but the last
    // row is 20.
    EXPECT_EQ(nameAt(selector, { 170, 8 + 16 }), "P19");
    EXPECT_EQ(nameAt(selector, { 170, 8 + 16 * 3 }), "") << "beyond the last row";
}

// In the auto layout one column scrolls vertically and two scroll horizontally, so changing the
// count also changes what the scroll position counts, from rows to columns. The old position means
// nothing afterwards, and the window is placed by the current preset.
TEST_F(SelectorTest, AutoLaysOutByColumnCountAndSwitchingRevealsTheCurrentPreset)
{
    TestList& list = installRows(40, makeFileList());
    KT_View_PresetSelector& selector = makeSelector({ 0, 0, 300, 160 }, "auto", 1);
    EXPECT_FALSE(selector.isHorizontal());
    list.loadPreset(list.getRows()[33]);
    paint(selector);
    // Scrolling back to the top hides row 33 again, so its visibility later on can only come from
    // the change of columns.
    selector.setFirstVisible(0);
    selector.setColumns(2);
    EXPECT_TRUE(selector.isHorizontal());
    paint(selector);
    EXPECT_EQ(selector.getVisibleRows(), 9) << "auto always keeps a row for the bar";
    // With nine rows to a column, row 33 is in column 3. A window of two columns that contains
    // column 3 cannot also contain column 0, which is why row 0 must be out of view.
    EXPECT_TRUE(selector.isAnyPresetVisible({ rowPath(33) }));
    EXPECT_FALSE(selector.isAnyPresetVisible({ rowPath(0) }));
    selector.setColumns(1);
    EXPECT_FALSE(selector.isHorizontal());
}

// The same wheel step must move the horizontal selector in opposite directions under the two
// preference values, while the vertical one ignores the preference and moves towards the start.
TEST_F(SelectorTest, WheelFollowsTheInvertedPreferenceInTheHorizontalLayoutOnly)
{
    // 60 rows give the horizontal selector seven columns of nine, so position 3 is valid in both
    // layouts and leaves room to move either way.
    installRows(60, makeFileList());
    KT_View_PresetSelector& vertical = makeSelector({ 0, 0, 200, 160 });
    KT_View_PresetSelector& horizontal = makeSelector({ 0, 200, 300, 160 }, "horizontal", 2);
    paint(vertical);
    paint(horizontal);
    // The preference is set after both selectors have been made and painted, so the horizontal one
    // has to notice a change made during its life.
    viewMan->setPreference("All", "Scroll Horizontal", "inverted", 0, 4, false);
    for (KT_View_PresetSelector* s : { &vertical, &horizontal })
        s->setFirstVisible(3);
    vertical.mouseWheel(1, 0);
    horizontal.mouseWheel(1, 0);
    EXPECT_EQ(vertical.getFirstVisible(), 2);
    EXPECT_EQ(horizontal.getFirstVisible(), 2);
    viewMan->setPreference("All", "Scroll Horizontal", "standard", 0, 4, false);
    horizontal.mouseWheel(1, 0);
    EXPECT_EQ(horizontal.getFirstVisible(), 3);
    vertical.mouseWheel(10, 0);
    EXPECT_EQ(vertical.getFirstVisible(), 0) << "past the start the wheel stops at 0";

    // The same vector is passed to both calls. It is still empty after the vertical selector, so
    // the single entry found later comes from the horizontal one.
    std::vector<KT_PreferenceDeclaration> declared;
    vertical.getPreferences(declared);
    EXPECT_TRUE(declared.empty());
    horizontal.getPreferences(declared);
    ASSERT_EQ(declared.size(), 1u);
    EXPECT_STREQ(declared[0].section, "All");
    EXPECT_STREQ(declared[0].name, "Scroll Horizontal");
    EXPECT_TRUE(horizontal.isListeningTo("Scroll Horizontal"));
    EXPECT_FALSE(vertical.isListeningTo("Scroll Horizontal"));
}

// The row pitch is one value shared by drawing, layout and hit test. At a height of 20, 160 pixels
// show 8 rows, and the highlight is 184 wide because 16 of the 200 pixels are kept for the scroll
// bar.
TEST_F(SelectorTest, LineHeightSetsRowPitchBarAndHitTest)
{
    TestList& list = installRows(20, makeFileList());
    KT_View_PresetSelector& selector = makeSelector({ 0, 0, 200, 160 });
    selector.setProperty("Line Height", 0, "20");
    auto* hilite = new KT_Colour(viewMan.get(), "hilite", 0x3a6ea5ffu);
    viewMan->addColour(hilite);
    selector.setColour(hilite, 2);
    // Loading makes row 2 the current preset, and it is the current row whose bar is looked for
    // among the recorded drawing calls.
    list.loadPreset(list.getRows()[2]);
    const std::vector<std::string> calls = paint(selector);
    // Row 2's bar: (x, top + 3, width, L - 2) with its top at 2 * 20 + text offset -2.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "fillRect 0 41 184 18"), calls.end());
    EXPECT_EQ(selector.getVisibleRows(), 8);
    EXPECT_EQ(nameAt(selector, { 50, 45 }), "P02");
}

// A notice is drawn in place of the rows, so it is the one text the paint yields.
TEST_F(SelectorTest, NoticesReplaceTheRows)
{
    TestList& list = installRows(0, makeFileList());
    KT_View_PresetSelector& selector = makeSelector({ 0, 0, 200, 160 });
    EXPECT_EQ(paintedNames(selector), std::vector<std::string> { "This folder holds no presets" });
    // The folder still holds no rows here, so the second notice also shows that an unusable
    // database takes precedence over an empty folder.
    list.setDatabase(std::make_shared<KT_Presets::Database>(home.path() + "/Closed.presetsdb"));
    EXPECT_EQ(paintedNames(selector), std::vector<std::string> { "Updating the preset database\u2026" });
    EXPECT_FALSE(selector.mouseDown({ 20, 8 }, 0)) << "no input while the database is unusable";
}

// The data pointer of a message depends on its kind: a changed preset comes with the module's name
// as text, a changed selection with the list itself. Each is compared with the selector's own list
// before anything scrolls.
TEST_F(SelectorTest, MessagesForOtherListsAndMultipleSelectionsDoNotScroll)
{
    TestList& list = installRows(40, makeFileList());
    KT_View_PresetSelector& selector = makeSelector({ 0, 0, 200, 160 });
    paint(selector);
    list.loadPreset(list.getRows()[35]);
    selector.setFirstVisible(0);
    char other[] = "Other";
    selector.receiveMessage(nullptr, KT_View_PresetSelector::kMessagePresetChanged, 1, other);
    EXPECT_EQ(selector.getFirstVisible(), 0);
    // The loaded row 35 is still selected, so adding row 1 makes two paths and leaves no single
    // row to reveal.
    list.addToPresetSelection(&list.getRows()[1], false);
    selector.receiveMessage(nullptr, KT_View_PresetSelector::kMessageSelectionChanged, 0, &list);
    EXPECT_EQ(selector.getFirstVisible(), 0) << "two selected paths: no scrolling";
    list.clearPresetSelection(false);
    list.addToPresetSelection(&list.getRows()[35], false);
    selector.receiveMessage(nullptr, KT_View_PresetSelector::kMessageSelectionChanged, 0, &list);
    // Row 35 is revealed as the last of ten visible rows, so the window starts at 35 - 10 + 1 =
    // 26.
    EXPECT_EQ(selector.getFirstVisible(), 26);
    char presetsName[] = "Presets";
    // The window goes back to the top, otherwise the 26 below would merely be left over from the
    // selection message.
    selector.setFirstVisible(0);
    selector.receiveMessage(nullptr, KT_View_PresetSelector::kMessagePresetChanged, 1, presetsName);
    EXPECT_EQ(selector.getFirstVisible(), 26);
}

// The current preset outlives a change of folder, so it may have no row in the list on show.
// Revealing it then has no target, and the window must stay where it was.
TEST_F(SelectorTest, RevealingAMissingRowLogsAndKeepsTheWindow)
{
    TestList& list = installRows(5, makeFileList());
    KT_View_PresetSelector& selector = makeSelector({ 0, 0, 200, 160 });
    list.loadPreset(list.getRows()[3]);
    list.setSelectedFolder(list.getRootFolder()->findDBPathInPresets("/Local/Keys", false), false);
    LogCapture log;
    selector.makeCurrentPresetVisible();
    EXPECT_NE(log.take().find("makeCurrentPresetVisible failed. name: P03.z2i"), std::string::npos);
    EXPECT_EQ(selector.getFirstVisible(), 0);
}

// The narrow selector is 10 pixels wide, less than the 16 kept for the scroll bar, so no width is
// left for its three columns. The flat one has no size at all. Layout and hit test divide by cell
// sizes and must cope with both.
TEST_F(SelectorTest, DegenerateGeometryNeverDividesByZero)
{
    installRows(12, makeFileList());
    KT_View_PresetSelector& narrow = makeSelector({ 0, 0, 10, 160 }, "vertical", 3);
    KT_View_PresetSelector& flat = makeSelector({ 0, 0, 0, 0 }, "horizontal", 2);
    // This has to come before the first paint, as visibility depends on values that the layout
    // fills in.
    EXPECT_FALSE(narrow.isAnyPresetVisible({ rowPath(0) })) << "before the first layout nothing is shown";
    paint(narrow);
    paint(flat);
    EXPECT_EQ(narrow.itemAt({ 1, 1 }), nullptr);
    EXPECT_EQ(flat.itemAt({ 0, 0 }), nullptr);
    EXPECT_FALSE(flat.isAnyPresetVisible({ rowPath(0) }));
}

// A drag is measured from the point where the thumb was grabbed, in scroll steps of one row each,
// and it lives only as long as there is a bar.
TEST_F(SelectorTest, ThumbDragScrollsByRowsAndStopsWhenTheBarIsGone)
{
    TestList& list = installRows(40, makeFileList());
    KT_View_PresetSelector& selector = makeSelector({ 0, 0, 200, 160 });
    paint(selector);
    // The thumb is copied because later paints move it, while the drag positions below are all
    // relative to where it was grabbed.
    const KT_Rect thumb = selector.getThumbRect();
    const vec2 grab { thumb.x + 2, thumb.y + 2 };
    EXPECT_TRUE(selector.mouseDown(grab, 0));
    // The extra half pixel keeps rounding from turning five steps into four.
    selector.mouseDrag({ grab.x, grab.y + 5 * selector.getScrollStep() + 0.5f }, 0);
    EXPECT_EQ(selector.getFirstVisible(), 5);
    selector.mouseDrag({ grab.x, grab.y + 1000 }, 0);
    EXPECT_EQ(selector.getFirstVisible(), 30) << "the drag stops at the end of the list";
    // The list shrinks under the drag: the next pass drops the bar and the drag ends.
    for (int i = 5; i < 40; ++i)
        fs::remove(rowPath(i));
    list.refreshPresetList(false);
    // The paint must come before the next drag event, because it is the layout that finds the five
    // remaining rows fit and drops the bar.
    paint(selector);
    selector.mouseDrag({ grab.x, grab.y + 2000 }, 0);
    EXPECT_EQ(selector.getFirstVisible(), 0);
}

// Connecting a parameter is enough to give the selector a list: the module name comes from the
// parameter's long name, and the short name is trimmed of spaces, tabs and line ends before it
// reaches the list manager.
TEST_F(SelectorTest, ThePortBindsTheModulesOwnList)
{
    KT_View_PresetSelector& selector = makeSelector({ 0, 0, 200, 160 });
    KT_parameter parameter("Env \t\r", "Amp Envelope", 1540, 0, 0, 64, 0);
    parameter.ParamID = -5;
    LogCapture log;
    selector.connectParameterPort(0, &parameter);
    EXPECT_EQ(manager.made.back(), "Amp Envelope|Env|2|64") << "short name without its trailing blanks";
    EXPECT_STREQ(selector.getModuleName(), "Amp Envelope");
    ASSERT_NE(selector.getList(), nullptr);
    EXPECT_EQ(selector.getList()->getModuleName(), "Amp Envelope");
}

// The sender must be on the selector's parent chain. The stranger has the same bounds as the pane
// and also hangs below the root, so neither position nor being in the same window is enough to
// bind a list.
TEST_F(SelectorTest, APageMessageBindsOnlyFromAnAncestor)
{
    installRows(3, makeFileList());
    KT_Rect bounds { 0, 0, 300, 200 };
    auto* pane = new KT_View_Pane(viewMan.get(), &bounds);
    viewMan->getRootControl()->addControl(pane, -1, false);
    auto* selector = new KT_View_PresetSelector(viewMan.get(), &bounds);
    pane->addControl(selector, -1, false);
    auto* stranger = new KT_View_Pane(viewMan.get(), &bounds);
    viewMan->getRootControl()->addControl(stranger, -1, false);
    selector->receiveMessage(stranger, KT_View_PresetSelector::kMessagePageShown, 1, nullptr);
    EXPECT_EQ(selector->getList(), nullptr);
    selector->receiveMessage(pane, KT_View_PresetSelector::kMessagePageShown, 1, nullptr);
    ASSERT_NE(selector->getList(), nullptr);
    EXPECT_EQ(paintedNames(*selector).size(), 3u);
}

// A second quick click on the track arrives as a double-click and must page like the first, or
// fast clicking would skip every other page. Each page moves ten rows: 0, 10, 20.
TEST_F(SelectorTest, DoubleClickOnTheTrackPagesAgain)
{
    installRows(40, makeFileList());
    KT_View_PresetSelector& selector = makeSelector({ 0, 0, 200, 160 });
    paint(selector);
    const KT_Rect thumb = selector.getThumbRect();
    const vec2 below { thumb.x + 2, thumb.y + thumb.h + 10 };
    EXPECT_FALSE(selector.mouseDown(below, 0));
    EXPECT_EQ(selector.getFirstVisible(), 10) << "a page is the thumb's height in rows";
    // The thumb has to be laid out at its new place before the next hit. It then covers rows 10 to
    // 19 of 40, so the bottom of the track is still below it.
    paint(selector);
    selector.doubleClick({ below.x, selector.getTrackRect().y + selector.getTrackRect().h - 2 }, 0);
    EXPECT_EQ(selector.getFirstVisible(), 20);
    selector.doubleClick({ 50, 50 }, 0);
    EXPECT_EQ(selector.getFirstVisible(), 20) << "off the track a double-click does nothing";
}

} // namespace
} // namespace kt_test
