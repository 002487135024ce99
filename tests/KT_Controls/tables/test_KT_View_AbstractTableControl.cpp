/*
 * Builds small tables over a TableData object and checks their geometry, scrolling, selection,
 * value drags and menus. A test gets its table from table(data), presses it at points from
 * cellPoint and reads the effect from the table's getters, from the row and state pairs in drawn,
 * or from the texts a KT_RecordingContext kept. A drag writes into the test's own data.values, so
 * that vector is both input and result. Chained tables split one range of rows between them
 * through master links, so those tests look at both ends of the chain.
 */
#include "KT_ViewMan.h"

#include "TableFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using Tables = TableFixture;

TEST_F(Tables, LayoutPlacesColumnsScrollBarAndClampsSetupValues)
{
    TableData data;
    ListTable* t = table(data);
    // Defaults: font size 9 × 1.2 per row, gaps 10, columns 100 wide from x 10.
    EXPECT_EQ(t->getMaxDisplayedRows(), 15);
    // A column takes its width of 100 plus the gap of 10, so the second starts at 10 + 110 = 120
    // and the scroll bar follows four of them at 10 + 4 × 110 = 450.
    EXPECT_FLOAT_EQ(t->getColumns()[0]->getX(), 10);
    EXPECT_FLOAT_EQ(t->getColumns()[1]->getX(), 120);
    EXPECT_FLOAT_EQ(t->getScrollbarX(), 450);
    // There is no gap after the last row: 15 rows of 10.8 and 14 gaps of 10 make 302.
    EXPECT_FLOAT_EQ(t->getRowsHeight(), 15 * 10.8f + 14 * 10);
    EXPECT_FLOAT_EQ(t->getPosition()->w, 465);

    // A row count of 0 would divide by zero when paging: setup values stay inside their ranges.
    t->setProperty("maxDisplayedRows", 0, "0");
    EXPECT_EQ(t->getMaxDisplayedRows(), 1);
    t->setProperty("gapYRow", 0, "-40");
    // The gap of -40 is raised to 1, which keeps the pitch at 11.8 and above the row height.
    EXPECT_FLOAT_EQ(t->getRowPitch(), 10.8f + 1);
    t->setProperty("maxDisplayedRows", 0, "500");
    EXPECT_EQ(t->getMaxDisplayedRows(), 70);
}

TEST_F(Tables, TheLastLinesShowTheNewRowNumberedAfterTheData)
{
    TableData data;
    data.rows = 20;
    data.values.assign(20, 0.5f);
    ListTable* t = table(data);
    KT_RecordingContext context;
    t->setFirstRow(100);
    t->draw(&context);
    // With 20 rows and 15 lines the last possible first row is 20 - 15 = 5, so the request for 100
    // ends there.
    EXPECT_EQ(t->getFirstRow(), 5);
    ASSERT_EQ(t->drawn.size(), 15u);
    EXPECT_EQ(t->drawn.back(), std::make_pair(19, 0));

    // The new row counts as one more line and the table scrolls to keep it in view: 21 lines less
    // 15 gives first row 6.
    t->setNewRowVisible(true);
    EXPECT_EQ(t->getFirstRow(), 6);
    // Both records grow with every draw, so they are emptied to leave the second picture alone.
    t->drawn.clear();
    context.clearCalls();
    t->draw(&context);
    ASSERT_EQ(t->drawn.size(), 15u);
    EXPECT_EQ(t->drawn.back(), std::make_pair(20, 2)); // inactive colours
    // Row numbers are printed from 1: the new row has index 20 and reads 21. A 22 would mean that
    // a line was drawn past it.
    const auto words = texts(context);
    EXPECT_NE(std::find(words.begin(), words.end(), "21"), words.end());
    EXPECT_EQ(std::find(words.begin(), words.end(), "22"), words.end());
}

TEST_F(Tables, AnEmptyTableDrawsNoRowsAndAFullHeightHandle)
{
    TableData data;
    ListTable* t = table(data);
    KT_RecordingContext context;
    t->draw(&context);
    EXPECT_TRUE(t->drawn.empty());
    EXPECT_EQ(t->getFirstRow(), 0);
    const float w = t->getScrollbarWidth();
    // With no rows to scroll the handle fills its track, which is the rows' height less 2.7 bar
    // widths and 2 pixels.
    EXPECT_FLOAT_EQ(t->getHandleHeight(), t->getRowsHeight() - 2.4f * w - 2 - 0.3f * w);
}

TEST_F(Tables, WheelStepsNeedTwoUnitsAndChainedTablesIgnoreThem)
{
    TableData data;
    data.rows = 30;
    ListTable* t = table(data);
    t->setFirstRow(3);
    for (float amount : { -1.0f, 0.0f, 1.0f }) {
        t->mouseWheel(amount, 0);
        EXPECT_EQ(t->getFirstRow(), 3) << amount;
    }
    // A positive amount scrolls towards the first row. Two units make one row, so 2 goes from 3 to
    // 2 and -2 goes back.
    t->mouseWheel(2, 0);
    EXPECT_EQ(t->getFirstRow(), 2);
    t->mouseWheel(-2, 0);
    EXPECT_EQ(t->getFirstRow(), 3);

    // Once linked, neither end of the chain scrolls by itself, as that would break the consecutive
    // stretches. The first table therefore stays at the 3 it had before.
    ListTable* next = table(data, { 0, 400, 400, 300 });
    ASSERT_TRUE(next->setMasterTable(t));
    t->mouseWheel(2, 0);
    next->mouseWheel(-2, 0);
    EXPECT_EQ(t->getFirstRow(), 3);
    EXPECT_EQ(next->getFirstRow(), 0);
}

TEST_F(Tables, ChainedTablesShowConsecutiveStretchesAndPageTogether)
{
    TableData data;
    data.rows = 25;
    ListTable* first = table(data);
    ListTable* second = table(data, { 0, 400, 400, 300 });
    // The masterTable property finds its table by name, so the names have to be set before the
    // link.
    first->setName("First");
    second->setName("Second");
    first->setProperty("maxDisplayedRows", 0, "10");
    second->setProperty("maxDisplayedRows", 0, "10");
    second->setProperty("masterTable", 0, "First");
    ASSERT_EQ(second->getMasterTable(), first);
    ASSERT_EQ(first->getNextTable(), second);

    // A stretch is the data row on the table's first line and the number of lines that hold data.
    auto stretch = [](ListTable* t) { return std::make_pair(t->getAbsoluteRow(0), t->getNumVisibleRows()); };
    EXPECT_EQ(stretch(first), std::make_pair(0, 10));
    EXPECT_EQ(stretch(second), std::make_pair(10, 10));

    // A selection in the second table moves to the first when paging forward.
    second->setSelectedRow(3, true, true);
    EXPECT_EQ(second->getSelectedRow(), 13);
    // A page is the ten rows of one table and not the twenty of the chain. Row 13 thus leaves the
    // second table, which now shows 20 to 24, and appears in the first, which shows 10 to 19.
    first->setPage(1);
    EXPECT_EQ(stretch(first), std::make_pair(10, 10));
    EXPECT_EQ(stretch(second), std::make_pair(20, 5));
    EXPECT_EQ(first->getSelectedRow(), 13);
    EXPECT_EQ(second->getSelectedRow(), -1);

    // Page 1 already reaches the last of the 25 rows through the second table, so a request for
    // page 5 stops there.
    second->setPage(5); // forwarded to the root, capped at the last page
    EXPECT_EQ(first->getPage(), 1);
    EXPECT_EQ(second->getPage(), 1);
}

TEST_F(Tables, MasterLinksToMissingControlsAndCyclesAreRefused)
{
    TableData data;
    ListTable* a = table(data);
    ListTable* b = table(data, { 0, 400, 400, 300 });
    a->setName("A");
    b->setName("B");

    // This message goes to standard output and not to the log, hence the separate capture, which
    // ends before LogCapture starts.
    testing::internal::CaptureStdout();
    a->setProperty("masterTable", 0, "Nobody");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "WOOOPS... A wants masterTable Nobody, but it doesn't exist...\n");
    EXPECT_EQ(a->getMasterTable(), nullptr);

    b->setProperty("masterTable", 0, "A");
    ASSERT_EQ(b->getMasterTable(), a);
    LogCapture log;
    a->setProperty("masterTable", 0, "B"); // would close the chain
    a->setProperty("masterTable", 0, "A"); // itself
    EXPECT_EQ(a->getMasterTable(), nullptr);
    // A refused link leaves the table as it was: still the root, with its rows counted from 0.
    EXPECT_EQ(a->getChainOffset(), 0);
    EXPECT_NE(log.take().find("chain would close"), std::string::npos);
}

TEST_F(Tables, PressesSelectTheAbsoluteRowButNotOnIgnoredColumns)
{
    TableData data;
    data.rows = 30;
    data.values.assign(30, 0);
    ListTable* t = table(data);
    KT_RecordingContext context;
    t->draw(&context);
    t->setFirstRow(4);

    // The press is refused as a whole: the column doesn't get it and the selection stays empty.
    EXPECT_FALSE(t->mouseDown(t->cellPoint(2, 1), 0)); // id -1
    EXPECT_TRUE(t->skip->rows.empty());
    EXPECT_EQ(t->getSelectedRow(), -1);

    EXPECT_TRUE(t->mouseDown(t->cellPoint(0, 1), 0));
    EXPECT_EQ(t->getSelectedRow(), 5);
    EXPECT_EQ(t->getSelectedVisibleRow(), 1);
    t->mouseUp({}, 0);

    // Id -2 acts as the scroll bar: a press there starts handle dragging.
    EXPECT_TRUE(t->mouseDown(t->cellPoint(3, 7), 0));
    EXPECT_TRUE(t->scroll->rows.empty());
    EXPECT_TRUE(t->isHandleDragActive());
    t->mouseUp({}, 0);
    EXPECT_FALSE(t->isHandleDragActive());
}

TEST_F(Tables, FloatDragsCoverTheRangeIn400PixelsAndStopAtTheEnds)
{
    struct Case {
        int modifiers;
        float dx;
        float expected;
    };
    // The value starts at 0 in each case, so the expected number is the pixels divided by 400, and
    // by a further 100 when the modifier is 1.
    const Case cases[] = {
        { 0, 400, 1 },       // the whole range
        { 0, 100, 0.25f },
        { 1, 400, 0.01f },   // fine: a hundredth
        { 0, 0.1f, 0 },      // below 0.2 pixel nothing moves
        { 0, 900, 1 },       // stops at the maximum
    };
    for (const Case& c : cases) {
        TableData data;
        data.rows = 1;
        data.values = { 0 };
        ListTable* t = table(data);
        const vec2 at = t->cellPoint(0, 0);
        ASSERT_TRUE(t->mouseDown(at, c.modifiers));
        t->mouseDrag({ at.x + c.dx, at.y }, 0);
        EXPECT_NEAR(data.values[0], c.expected, 1e-5) << c.dx << " " << c.modifiers;
        t->mouseUp({}, 0);
    }

    // The delta accumulates until a step acts; past the maximum a further drag reports no change.
    TableData data;
    data.rows = 1;
    data.values = { 0 };
    ListTable* t = table(data);
    const vec2 at = t->cellPoint(0, 0);
    ASSERT_TRUE(t->mouseDown(at, 0));
    // A step that is too small returns false but isn't lost. The next position is still measured
    // from the press, so 0.3 pixel gives 0.3 / 400 and not 0.2 / 400.
    EXPECT_FALSE(t->handleDrag({ at.x + 0.1f, at.y }));
    EXPECT_TRUE(t->handleDrag({ at.x + 0.3f, at.y }));
    EXPECT_NEAR(data.values[0], 0.3f / 400, 1e-6);
    EXPECT_TRUE(t->handleDrag({ at.x + 1000, at.y }));
    EXPECT_FLOAT_EQ(data.values[0], 1);
    // The value already stands at 1, so nothing changes and the drag says so.
    EXPECT_FALSE(t->handleDrag({ at.x + 1100, at.y }));
    t->mouseUp({}, 0);

    // The number column drags vertically: upwards raises the value.
    data.values = { 0.5f };
    const vec2 num = t->cellPoint(1, 0);
    ASSERT_TRUE(t->mouseDown(num, 0));
    // 40 pixels up are 40 / 400 = 0.1 on top of 0.5.
    t->mouseDrag({ num.x, num.y - 40 }, 0);
    EXPECT_NEAR(data.values[0], 0.6f, 1e-5);
    t->mouseUp({}, 0);
}

TEST(TableSlider, BipolarBarsGrowFromTheCentre)
{
    // The centre lies at 10 + 100 / 2 = 60. A value of 0.75 covers 60 to 85 and 0.25 covers 35 to
    // 60, so the width stays positive on both sides.
    const KT_Rect inner { 10, 0, 100, 20 };
    const KT_Rect none = GenericTableColumn_FloatValueSlider::barRect(0.5f, true, inner, 0, 0);
    EXPECT_FLOAT_EQ(none.w, 0);
    const KT_Rect up = GenericTableColumn_FloatValueSlider::barRect(0.75f, true, inner, 0, 0); // 0.5 in (-1, 1)
    EXPECT_FLOAT_EQ(up.x, 60);
    EXPECT_FLOAT_EQ(up.w, 25);
    const KT_Rect down = GenericTableColumn_FloatValueSlider::barRect(0.25f, true, inner, 0, 0);
    EXPECT_FLOAT_EQ(down.x, 35);
    EXPECT_FLOAT_EQ(down.w, 25);
    const KT_Rect uni = GenericTableColumn_FloatValueSlider::barRect(0.25f, false, inner, 5, 1);
    EXPECT_FLOAT_EQ(uni.x, 10);
    EXPECT_FLOAT_EQ(uni.w, 25);
    // The bar spans 6.5 to 15.5, so its middle is at 11, one below the middle of the 20 high
    // rectangle.
    EXPECT_FLOAT_EQ(uni.y, 6.5f);
    EXPECT_FLOAT_EQ(uni.h, 9);
}

TEST_F(Tables, ARowWithoutValueShowsADashInBothValueColumns)
{
    TableData data;
    data.rows = 2;
    data.values = { 0.5f, 0.5f };
    data.missing = { false, true };
    ListTable* t = table(data);
    KT_RecordingContext context;
    t->draw(&context);
    const auto words = texts(context);
    // Row 1 has 0.5 stored but is marked missing. It gives one dash per value column, and its
    // number must not appear beside that of row 0.
    EXPECT_EQ(std::count(words.begin(), words.end(), "-"), 2);
    EXPECT_EQ(std::count(words.begin(), words.end(), "0.500000"), 1);
}

TEST_F(Tables, ValueMenuItemsListTheRangeWithTheCurrentChecked)
{
    TableData data;
    ListTable* t = table(data);
    const KT_NameCell names[] = { { "a" }, { "b" }, { "c" }, { "d" }, { "e" } };
    viewMan->beginMenu(t, {}, 0);
    addValueMenuItems(t, 3, 2, 4, 3, names, 5);
    addValueMenuItems(t, 3, 4, 2, 3, names, 5); // first above last: nothing
    addValueMenuItems(t, 3, 3, 9, 3, names, 5); // the names run out at "e"
    const auto items = viewMan->getMenuItems();
    // The first call adds c, d and e for the values 2 to 4, the second adds nothing and the third
    // adds d and e.
    ASSERT_EQ(items.size(), 5u);
    EXPECT_STREQ(items[0].text, "c");
    EXPECT_STREQ(items[1].text, "d");
    EXPECT_STREQ(items[2].text, "e");
    // The id packs two numbers, with 3 in the upper half. The lower 16 bits hold 5 for the value
    // 3, so they are not the bare value.
    EXPECT_EQ(items[1].id, (3 << 16) | 5);
    EXPECT_FALSE(items[0].flags & KT_ViewMan::kFlagChecked);
    EXPECT_TRUE(items[1].flags & KT_ViewMan::kFlagChecked);
    EXPECT_FALSE(items[2].flags & KT_ViewMan::kFlagChecked);
    viewMan->endMenu();
}

TEST_F(Tables, TheAddButtonShowsTheNewRowAndThePageActionsPage)
{
    TableData data;
    data.rows = 40;
    ListTable* t = table(data, { 0, 0, 400, 300 }, true);
    t->createPageActions();
    KT_RecordingContext context;
    t->draw(&context);
    const TableToolbarButton& add = *t->getToolbarButtons()[0];
    const vec2 press { t->getPosition()->x + add.getX() + 5, t->getPosition()->y + t->getHeaderOffsetY() + add.getY() + 3 };
    // The result is false although the press took effect, so a caller can't tell from it whether
    // the button acted.
    EXPECT_FALSE(t->mouseDown(press, 0));
    EXPECT_TRUE(t->isNewRowVisible());
    EXPECT_EQ(t->getFirstRow(), 40 + 1 - 15);

    std::vector<View_ButtonAction*> actions;
    t->getButtonActions(actions);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0]->getId(), std::string(t->getName()) + ":next Page");
    actions[0]->perform();
    EXPECT_EQ(t->getPage(), 1);
    // The table had been scrolled to row 26, yet the next page starts at 15: paging goes to page ×
    // rows and doesn't add to the scrolled position.
    EXPECT_EQ(t->getFirstRow(), 15);
    actions[1]->perform();
    // The second step back has no page to go to and stays at 0.
    actions[1]->perform();
    EXPECT_EQ(t->getPage(), 0);
}

} // namespace
