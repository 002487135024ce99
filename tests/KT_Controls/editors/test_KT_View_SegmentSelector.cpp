#include "KT_View_SegmentSelector.h"

#include "PadsFixture.h"

#include <string>
#include <vector>

namespace {

// A 160 x 40 selector in "2x2": cells 10 x 20, rows A/B interleaved on top, C/D below.
class SegmentSelectorTest : public PadsFixture {
protected:
    void SetUp() override
    {
        PadsFixture::SetUp();
        selector = add<KT_View_SegmentSelector>({ 0, 0, 160, 40 });
        const char* rows[4] = { "SelA", "SelB", "SelC", "SelD" };
        for (int r = 0; r < 4; ++r)
            selector->connectParameterPort(r, pads(rows[r]));
    }
    void select(int row, float v) { selector->setParameterValue(row, &v); }
    std::vector<int> on(int row)
    {
        std::vector<int> list;
        for (int k = 0; k < 8; ++k)
            if (selector->isSelected(row, k))
                list.push_back(k);
        return list;
    }
    /** Four linked row controls, each a test control whose "Value" port is bound to "Int". */
    std::vector<TestControl*> linkRows()
    {
        std::vector<TestControl*> rows;
        for (int r = 0; r < 4; ++r) {
            auto* c = make<TestControl>({ 0, float(50 + 20 * r), 20, 20 });
            c->connectParameterPort(0, param("Int"));
            rows.push_back(c);
            selector->setListener(r, c->getPort(0));
        }
        return rows;
    }
    KT_View_SegmentSelector* selector = nullptr;
};

} // namespace

TEST_F(SegmentSelectorTest, RowValuesUnpackRoundedLowBits)
{
    struct Case {
        float value;
        std::vector<int> on;
    } cases[] = { { 5, { 0, 2 } }, { 300, { 2, 3, 5 } }, { 2.6f, { 0, 1 } }, { 0, {} }, { 255, { 0, 1, 2, 3, 4, 5, 6, 7 } } };
    for (const Case& c : cases) {
        select(1, c.value);
        EXPECT_EQ(on(1), c.on) << c.value;
    }
    EXPECT_FLOAT_EQ(selector->mask(1), 255);
}

TEST_F(SegmentSelectorTest, SoftFadeStepsDownToTheTarget)
{
    selector->connectParameterPort(4, pads("MetA"));
    select(0, 1); // segment 0 on
    meter(pads("MetA"), 0);
    selector->timer();
    EXPECT_FLOAT_EQ(selector->getLevel(0, 0), 1.0f); // the meter is on it
    EXPECT_FLOAT_EQ(selector->getLevel(0, 1), 0.1f); // off: jumps up to the low level
    meter(pads("MetA"), 3);
    std::vector<float> levels;
    for (int tick = 0; tick < 4; ++tick) {
        selector->timer();
        levels.push_back(selector->getLevel(0, 0));
    }
    EXPECT_NEAR(levels[0], 0.9f, 1e-5);
    EXPECT_NEAR(levels[1], 0.8f, 1e-5);
    EXPECT_NEAR(levels[2], 0.7f, 1e-5);
    EXPECT_NEAR(levels[3], 0.7f, 1e-5);
    EXPECT_EQ(selector->getMeterPosition(0), 3);
    // Without fading the timer only polls.
    selector->setProperty("soft fade", 0, "0");
    EXPECT_FALSE(selector->updateLevels());
}

TEST_F(SegmentSelectorTest, CellsOfBothLayoutsAndTheSelectedRowRule)
{
    int k = -1, r = -1;
    struct Case {
        vec2 point;
        int segment, row;
    } cases[] = { { { 15, 5 }, 0, 1 }, { { 5, 5 }, 0, 0 }, { { 10, 5 }, 0, 0 }, { { 155, 35 }, 7, 3 },
        { { 30, 25 }, 1, 2 } };
    for (const Case& c : cases) {
        ASSERT_TRUE(selector->findCellAt(c.point, false, k, r)) << c.point.x;
        EXPECT_EQ(k, c.segment) << c.point.x;
        EXPECT_EQ(r, c.row) << c.point.x;
    }
    EXPECT_FALSE(selector->findCellAt({ 161, 5 }, false, k, r));
    selector->setProperty("layout", 0, "rows"); // 20 x 10 cells
    ASSERT_TRUE(selector->findCellAt({ 45, 25 }, false, k, r));
    EXPECT_EQ(k, 2);
    EXPECT_EQ(r, 2);
    // Handles: 80 % centred for rows A and C, pinched left for B and D.
    selector->setProperty("layout", 0, "2x2");
    selector->setProperty("handle width", 0, "80");
    selector->setProperty("pinch X", 0, "10");
    const KT_Rect a = selector->cellRect(0, 0, true), b = selector->cellRect(0, 1, true);
    EXPECT_FLOAT_EQ(a.x, 1.5f);
    EXPECT_FLOAT_EQ(a.w, 7);
    EXPECT_FLOAT_EQ(b.x, 10.5f);
}

TEST_F(SegmentSelectorTest, PressAndDragPaintOneValue)
{
    select(0, 0b101);
    selector->mouseDown({ 5, 5 }, 0); // A0 was on: the stroke switches off
    selector->mouseDrag({ 25, 5 }, 0);
    selector->mouseUp({ 45, 5 }, 0);
    EXPECT_EQ(on(0), std::vector<int> {});
    EXPECT_FLOAT_EQ(value(pads("SelA")), 0);
    selector->mouseDown({ 5, 5 }, 0); // now off: switches on
    selector->mouseUp({ 25, 5 }, 0);
    EXPECT_FLOAT_EQ(value(pads("SelA")), 0b11);
}

TEST_F(SegmentSelectorTest, LinkedRowControlsShowAllRowsOrOne)
{
    auto rows = linkRows();
    auto shown = [&] {
        std::vector<int> values;
        for (TestControl* c : rows)
            values.push_back(int(c->getValue(0)));
        return values;
    };
    const float off = 0, onValue = 1;
    // From all rows with A selected: A off keeps all rows and shows A on again.
    selector->listenerValueChanged(0, &off);
    EXPECT_TRUE(selector->getAllRows());
    EXPECT_EQ(shown(), (std::vector<int> { 1, 1, 1, 1 }));
    // Row C switched off makes C the only active row; again, all rows.
    selector->listenerValueChanged(2, &off);
    EXPECT_FALSE(selector->getAllRows());
    EXPECT_EQ(selector->getSelectedRow(), 2);
    EXPECT_EQ(shown(), (std::vector<int> { 0, 0, 1, 0 }));
    selector->listenerValueChanged(2, &off);
    EXPECT_TRUE(selector->getAllRows());
    EXPECT_EQ(selector->getSelectedRow(), -1);
    EXPECT_EQ(shown(), (std::vector<int> { 1, 1, 1, 1 }));
    // A click with one active row edits that row.
    selector->listenerValueChanged(1, &onValue);
    selector->mouseDown({ 5, 25 }, 0); // over C0
    EXPECT_EQ(on(1), std::vector<int> { 0 });
    EXPECT_EQ(on(2), std::vector<int> {});
    // The engine is never written by the row pattern.
    EXPECT_FLOAT_EQ(engineValue("Int"), 50);
}

TEST_F(SegmentSelectorTest, KeysPickRowsToggleSegmentsAndOpenOneUndoStep)
{
    auto rows = linkRows();
    const float off = 0;
    selector->listenerValueChanged(0, &off); // A was the selected row: all rows, selected row -1
    selector->handleKeyEvent('3', 0);        // the first digit takes row A
    EXPECT_EQ(selector->getSelectedRow(), 0);
    EXPECT_FLOAT_EQ(value(pads("SelA")), 4);
    EXPECT_TRUE(selector->handleKeyEvent('c', 0));
    selector->handleKeyEvent('1', 0);
    EXPECT_FLOAT_EQ(value(pads("SelC")), 1);
    EXPECT_TRUE(selector->getAllRows());

    viewMan->commitUndo();
    const int before = viewMan->getUndoHistorySize();
    select(2, 1);
    EXPECT_TRUE(selector->handleKeyEvent(8, 0));
    EXPECT_TRUE(selector->handleKeyEvent('+', 0));
    EXPECT_TRUE(viewMan->moveGestureOpen);
    selector->handleKeyEvent('2', 0);
    selector->handleKeyEvent('+', 0);
    viewMan->commitUndo();
    EXPECT_EQ(viewMan->getUndoHistorySize(), before + 1);
    EXPECT_FALSE(viewMan->moveGestureOpen);
}

TEST_F(SegmentSelectorTest, HandleSizeDefaultsRoundTripThroughSetupLines)
{
    const std::string fresh = written([&](std::FILE* f) { selector->outputProperties(f); });
    EXPECT_EQ(fresh.find("handle width"), std::string::npos);
    selector->setProperty("handle height", 0, "60");
    const std::string changed = written([&](std::FILE* f) { selector->outputProperties(f); });
    EXPECT_NE(changed.find("name='handle height'"), std::string::npos);
}
