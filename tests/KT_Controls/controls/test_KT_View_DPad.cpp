// The direction pad over a table in the test engine's plot block: arrows and
// runs with their anchors, wrapping, bad tables, buttons carrying "Coord",
// value texts split at "_" and the wheel.

#include "KT_ShapeRect.h"
#include "KT_StateButton.h"
#include "KT_ValueTable.h"
#include "KT_View_DPad.h"

#include "LogCapture.h"
#include "ViewFixture.h"

#include <cstring>
#include <vector>

namespace {

using KT_View_DPad::Control;
using Coord = KT_ValueTable::Coord;

// Checks how a direction pad moves over a table of cells held in the engine's "Plot" block. A
// press on an arrow reads the table, moves the coordinate (row, then column) and writes the cell's
// magnitude less one to "Int". Negative cells continue the run of the mode with the same
// magnitude, and the run's leftmost cell is its anchor. The fixture builds its own engine,
// interface and view manager, then fills the table and connects the ports before the pad is told
// that it is initialised.
class DirectionPad : public ViewFixture {
protected:
    void SetUp() override
    {
        Control::registerType();
        // The base SetUp() is not called. Engine, interface and view manager are made in this
        // order because each is handed a raw pointer to the one before it.
        engine = std::make_unique<KT_HeadlessTestProduct>(0, 1, true);
        engine->engage();
        auto naming = std::make_unique<NamingInterface>(engine.get());
        // The names are set while the concrete type is still at hand, and before the mode port is
        // connected; the value texts are made from them.
        naming->names = { "Plate", "Bright_Hall_Large" };
        viewInterface = std::move(naming);
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
        const KT_Rect bounds { 0, 0, 64, 64 };
        pad = new Control(viewMan.get(), &bounds);
        viewMan->addControl(pad, nullptr);
        pad->setVisible(true, -1, false);
        pad->setEditState(0);
        // The loop counts on the four graphic slots being consecutive in the order up, down, left,
        // right.
        int slot = Control::kGraphicUp;
        for (const char* name : { "padUp", "padDown", "padLeft", "padRight" }) {
            auto* arrow = new KT_RoundRect(viewMan.get(), 0);
            arrow->setName(name);
            // Arrows of 16 in a pad of 64 leave a text area 64 - 2 * 16 = 32 wide, starting at x =
            // 16.
            arrow->setWidth(16);
            arrow->setHeight(16);
            viewMan->addGraphic(arrow);
            pad->setGraphic(arrow, slot++);
        }
        // In row 0, mode 2 covers columns 0 to 2 and mode 5 column 3. Row 2 has a zero cell at
        // column 1, which belongs to no run.
        writeTable({ { 2, -2, -2, 5 }, { 1, 2, 3, 4 }, { 3, 0, 3, 1 } });
        pad->connectParameterPort(Control::kMode, param("Int"));
        pad->connectParameterPort(Control::kCoord, viewInterface->findParameter("Plot", "Config"));
        pad->connectParameterPort(Control::kMatrix, viewInterface->findParameter("Plot", "Data"));
        pad->receiveMessage(nullptr, Control::kMessageInitialized, 0, nullptr);
    }
    // Writes the row count, the column count and then the cells row by row, all as 32-bit
    // integers, straight into the engine's block. The rows must be equally long, since the count
    // is taken from the first. The 3 x 4 table needs 2 + 12 = 14 integers, or 56 bytes.
    void writeTable(const std::vector<std::vector<int32_t>>& rows)
    {
        const KT_parameter* data = viewInterface->findParameter("Plot", "Data");
        ASSERT_NE(data, nullptr);
        auto* block = static_cast<uint8_t*>(const_cast<void*>(viewInterface->getParameterValue(data->ParamID)));
        std::vector<int32_t> cells { int32_t(rows.size()), int32_t(rows[0].size()) };
        for (const auto& row : rows)
            cells.insert(cells.end(), row.begin(), row.end());
        std::memcpy(block, cells.data(), cells.size() * sizeof(int32_t));
    }
    // Sets the coordinate through its port as it stands, without moving to an anchor or checking
    // that it lies in the table.
    void at(Coord c) { pad->setParameterValue(Control::kCoord, &c); }
    void press(int zone)
    {
        const KT_Rect z = pad->zone(zone);
        pad->mouseDown({ z.x + z.w / 2, z.y + z.h / 2 }, 0);
        pad->mouseUp({ 0, 0 }, 0);
    }

    Control* pad = nullptr;
};

TEST_F(DirectionPad, LeftAndRightJumpToTheNextRunAndItsAnchor)
{
    at({ 0, 3 });
    // From 5 at column 3, the next cell on the left is -2 at column 2; its run goes back to column
    // 0, where the 2 gives "Int" = 1.
    press(Control::kLeft);
    EXPECT_EQ(pad->getCoord(), (Coord { 0, 0 }));
    EXPECT_EQ(engineValue("Int"), 1);
    press(Control::kRight);
    EXPECT_EQ(pad->getCoord(), (Coord { 0, 3 }));
    EXPECT_EQ(engineValue("Int"), 4);
    press(Control::kRight);
    EXPECT_EQ(pad->getCoord(), (Coord { 0, 3 })) << "no wrap: nothing further right";
}

TEST_F(DirectionPad, UpAndDownWrapOnlyWithWrapTable)
{
    at({ 0, 1 });
    press(Control::kUp);
    EXPECT_EQ(pad->getCoord(), (Coord { 0, 1 }));
    pad->setProperty("Wrap Table", 0, "YES");
    press(Control::kUp);
    // Wrapping from row 0 leads to row 2 in the same column. Vertical moves don't look for an
    // anchor, so the pad may rest on a zero or a negative cell.
    EXPECT_EQ(pad->getCoord(), (Coord { 2, 1 }));
    press(Control::kDown);
    EXPECT_EQ(pad->getCoord(), (Coord { 0, 1 }));
    // The cell at (0, 1) is -2, and its magnitude less one is 1.
    EXPECT_EQ(engineValue("Int"), 1);
    at({ 1, 3 });
    press(Control::kRight); // wraps round to column 0
    EXPECT_EQ(pad->getCoord(), (Coord { 1, 0 }));
}

TEST_F(DirectionPad, AZeroCellMetWhileFindingTheAnchorAbandonsTheMove)
{
    at({ 2, 3 });
    LogCapture log;
    // The cell on the left is 3 at column 2; the search for the start of its run then meets the 0
    // at column 1, so the pad stays put and logs the problem.
    press(Control::kLeft);
    EXPECT_NE(log.take().find("table not valid!"), std::string::npos);
    EXPECT_EQ(pad->getCoord(), (Coord { 2, 3 }));
}

TEST_F(DirectionPad, ATableThatDoesNotFitItsBlockOrACoordinateOutsideMovesNothing)
{
    // Row 5 lies outside the three rows; the pad neither clamps it nor moves from it.
    at({ 5, 0 });
    press(Control::kDown);
    EXPECT_EQ(pad->getCoord(), (Coord { 5, 0 }));
    // A header of 1 x 300 cells: more than the 1024-byte block holds.
    const KT_parameter* data = viewInterface->findParameter("Plot", "Data");
    // The claimed table would need (2 + 300) * 4 = 1208 bytes. Only the header is written, so the
    // copy itself stays inside the block.
    const int32_t header[2] = { 1, 300 };
    std::memcpy(const_cast<void*>(viewInterface->getParameterValue(data->ParamID)), header, sizeof header);
    // This coordinate is inside the claimed 1 x 300 table, so only the size check can stop the
    // move.
    at({ 0, 0 });
    press(Control::kRight);
    EXPECT_FALSE(pad->table().isValid());
    EXPECT_EQ(pad->getCoord(), (Coord { 0, 0 }));
}

TEST_F(DirectionPad, AClickInTheTextAreaOnlyPressesIt)
{
    const KT_Rect text = pad->zone(Control::kText);
    EXPECT_FLOAT_EQ(text.x, 16);
    EXPECT_FLOAT_EQ(text.w, 32);
    at({ 1, 1 });
    pad->mouseDown({ 32, 32 }, 0);
    EXPECT_EQ(pad->getPressedZone(), Control::kText);
    EXPECT_EQ(pad->getCoord(), (Coord { 1, 1 }));
    pad->mouseUp({ 32, 32 }, 0);
    EXPECT_EQ(pad->getPressedZone(), Control::kNone);
}

TEST_F(DirectionPad, AStateButtonCarryingCoordMovesThePad)
{
    const KT_Rect bounds { 100, 0, 40, 16 };
    auto* button = new KT_StateButton::Control(viewMan.get(), &bounds);
    viewMan->addControl(button, nullptr);
    button->mouseDelegate = pad;
    // The delegate returns true when it leaves the press alone and false when it has used it to
    // move the pad.
    EXPECT_TRUE(pad->mouseDelegate_mouseDown(button, { 1, 1 }, 0)) << "no entry: nothing happens";
    button->setUserData(Control::kCoordKey, Coord { 1, 2 });
    EXPECT_FALSE(pad->mouseDelegate_mouseDown(button, { 1, 1 }, 0));
    EXPECT_EQ(pad->getCoord(), (Coord { 1, 2 }));
    // The cell at (1, 2) holds 3, hence 2.
    EXPECT_EQ(engineValue("Int"), 2);
    // A plain integer under the same key is treated like a missing entry, so the pad must not
    // move.
    button->setUserData(Control::kCoordKey, 7); // another type
    at({ 0, 0 });
    EXPECT_TRUE(pad->mouseDelegate_mouseDown(button, { 1, 1 }, 0));
    EXPECT_EQ(pad->getCoord(), (Coord { 0, 0 }));
}

TEST_F(DirectionPad, ValueTextsSplitAtTheirFirstUnderscore)
{
    struct Case {
        const char* text;
        const char* upper;
        const char* lower;
    };
    for (const Case c : { Case { "Bright_Hall_Large", "Hall Large", "Bright" }, Case { "Plate", "Plate", "Plate" },
             Case { "_Tail", "Tail", "" } }) {
        // The part before the first underscore becomes the lower text and the rest the upper, with
        // further underscores turned into spaces. A text without one is used for both, and a
        // leading underscore gives an empty lower text.
        const Control::ValueText t = Control::splitValueText(c.text);
        EXPECT_EQ(t.upper, c.upper);
        EXPECT_EQ(t.lower, c.lower);
    }
    ASSERT_GE(pad->getValueTable().size(), 2u);
    EXPECT_EQ(pad->getValueTable()[1].upper, "Hall Large");
    const float one = 1;
    // Mode 1 selects the second name; the display then joins upper and lower text with a space.
    pad->setParameterValue(Control::kMode, &one);
    pad->mouseEnter({ 1, 1 });
    EXPECT_STREQ(viewMan->getDisplayRecord(0)->value, "Hall Large Bright");
}

TEST_F(DirectionPad, TheWheelStepsTheModeWithinItsRange)
{
    const float top = 100;
    engine->setParameterValue(param("Int")->ParamID, false, top);
    // Engine and pad are both given the top value, so the step up starts at the limit and the step
    // down leads to 99.
    pad->setParameterValue(Control::kMode, &top);
    pad->mouseWheel(1, 0);
    EXPECT_EQ(engineValue("Int"), 100.0f) << "clamped";
    pad->mouseWheel(-1, 0);
    EXPECT_EQ(engineValue("Int"), 99.0f);
}

TEST_F(DirectionPad, ItsSettingsAreWrittenAndReadBack)
{
    pad->setProperty("invisibleDefault", 1, "no"); // any value switches it on
    pad->setProperty("displayTextSize", 0, "13.5");
    EXPECT_TRUE(pad->invisibleDefault);
    EXPECT_FLOAT_EQ(pad->getFontSize(), 13.5f);
    char* text = nullptr;
    size_t size = 0;
    std::FILE* file = open_memstream(&text, &size);
    pad->outputProperties(file);
    // The stream's buffer and size are only dependable after a flush or close, so the text is read
    // after this call and then released with free().
    std::fclose(file);
    EXPECT_NE(std::string(text).find("name='invisibleDefault' id='1' value='yes'"), std::string::npos);
    std::free(text);
    // The rectangle starts with non-zero values, so the zeros below show that getBounds()
    // overwrites it.
    KT_Rect none { 1, 2, 3, 4 };
    pad->getBounds(none);
    EXPECT_EQ(none.w, 0);
    EXPECT_EQ(none.x, 0);
}

} // namespace
