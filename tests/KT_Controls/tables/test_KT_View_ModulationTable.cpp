/*
 * Drives the modulation table against a running engine with no window, by calling its mouse, timer
 * and property methods directly and reading back rows, menus and parameter values. The fixture
 * stacks engine, interface, view manager and table, with each layer holding a pointer to the one
 * below. Changes take two routes: a click or drag writes the parameter through the table and can
 * be undone, while a value set on the engine reaches the rows through a timer poll or refreshRows.
 * The last tests leave the table alone and query KT_ModMatrix over the same interface.
 */
#include "KT_ModMatrix.h"
#include "KT_ViewMan.h"
#include "KT_View_ModulationTable.h"

#include "ModEngine.h"
#include "TableFixture.h"

#include <gtest/gtest.h>

namespace {

class ModTable : public TableFixture {
protected:
    void SetUp() override
    {
        modEngine = std::make_unique<ModEngine>();
        modEngine->engage();
        auto named = std::make_unique<ModInterface>(modEngine.get());
        rec = named.get();
        viewInterface = std::move(named);
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
        // One flagged and one unflagged module let the tests tell the assign menu, which follows
        // the flag, from the rows, which do not.
        viewInterface->setModuleFlagByName("Mod", true);
        viewInterface->setModuleFlagByName("Other", false);
        const float bounds[4] = { 0, 0, 430, 12 };
        table = static_cast<KT_View_ModulationTable*>(KT_View_ModulationTable::create(viewMan.get(), bounds));
        viewMan->addControl(table, nullptr);
        table->setVisible(true, -1, false);
        table->setEditState(0);
        KT_RecordingContext context;
        table->draw(&context);
    }
    void TearDown() override
    {
        // Teardown runs against the order of construction: the view manager was given a raw
        // pointer to the interface, and the interface one to the engine. The engine is disengaged
        // last, while the object still exists.
        viewMan.reset();
        viewInterface.reset();
        modEngine->disengage();
    }
    KT_parameter* p(const char* module, const char* name) { return viewInterface->findParameter(module, name); }
    float value(const char* name) { return modEngine->getParameterValue(p(moduleOf(name), name)->ParamID, false); }
    void set(const char* name, float v) { modEngine->setParameterValue(p(moduleOf(name), name)->ParamID, false, v); }
    // The fourth character picks the module, so "Src4" is looked up in "Other" and "Src1" or
    // "Dep1" in "Mod". Matrix names such as "Dest1" have a letter there and would land in "Mod",
    // so those tests call p() with the module spelled out.
    static const char* moduleOf(const char* name) { return name[3] == '4' ? "Other" : "Mod"; }
    void ticks(int n)
    {
        // The timer is called by hand, so the tests count ticks exactly and wait for no real time.
        for (int i = 0; i < n; ++i)
            table->timer();
    }
    // Gives the centre of a cell, with rows counted from the first one below the header. In these
    // tests column 0 carries the parameter name and the assign click, 1 the depth drag, 2 the
    // depth as text and 3 the delete icon.
    vec2 cell(int column, int visibleRow)
    {
        const AbstractTableColumn& c = *table->getColumns()[size_t(column)];
        return { c.getX() + c.getWidth() / 2,
            table->getHeaderOffsetY() + float(visibleRow) * table->getRowPitch() + table->getRowHeight() / 2 };
    }
    std::vector<std::string> rowNames()
    {
        std::vector<std::string> out;
        for (int r = 0; r < table->getNumRows(); ++r)
            out.push_back(table->parameterText(r));
        return out;
    }

    std::unique_ptr<ModEngine> modEngine;
    ModInterface* rec = nullptr;
    KT_View_ModulationTable* table = nullptr;
};

TEST_F(ModTable, TheWatchedSourceIsChosenByNameAndWrittenBack)
{
    ASSERT_EQ(table->getSourceNames().size(), 3u);
    // The edit menu offers A and B: the top value is not among its entries.
    table->setEditState(KT_ViewControl::kEditMode);
    std::vector<std::string> offered;
    // Source names have one letter here, so the length test drops longer entries, and the second
    // test drops "-", which is one character long too.
    for (const auto& [text, flags] : menuOf([&] { table->performEditMenu({ 5, 5 }, true); }))
        if (text.size() == 1 && text != "-")
            offered.push_back(text);
    EXPECT_EQ(offered, (std::vector<std::string> { "A", "B" }));
    table->setEditState(0);

    // Leading blanks are ignored when the name is looked up, and the name is written back without
    // them, next to its index 1.
    table->setProperty("watchedModSource", 0, "  B");
    EXPECT_EQ(table->getWatchedModSource(), 1);
    EXPECT_NE(written([&](std::FILE* f) { table->outputProperties(f); }).find("name='watchedModSource' id='1' value='B'"),
        std::string::npos);

    LogCapture log;
    table->setProperty("watchedModSource", 0, std::string(300, 'x').c_str()); // longer than any name
    EXPECT_NE(log.take().find("not found.. that's suboptimal"), std::string::npos);
    EXPECT_EQ(table->getWatchedModSource(), 1);

    // Index 0 is left out of the written properties altogether, so the search must find nothing.
    table->setProperty("watchedModSource", 0, "A");
    EXPECT_EQ(table->getWatchedModSource(), 0);
    EXPECT_EQ(written([&](std::FILE* f) { table->outputProperties(f); }).find("watchedModSource"), std::string::npos);
}

TEST_F(ModTable, RowsFollowEngineChangesWithinSixteenTicks)
{
    table->setProperty("watchedModSource", 0, "B");
    set("Src1", 1);
    // The poll falls on the sixteenth tick: after fifteen the table still shows its old state, and
    // one more brings the row. Src1 holds 1, the index of the watched source B.
    ticks(15);
    EXPECT_EQ(table->getNumRows(), 0);
    ticks(1);
    EXPECT_EQ(rowNames(), (std::vector<std::string> { "Mod Module:Src1" }));
    set("Src1", 2);
    // The value 2 belongs to another source than B, so the next poll drops the row.
    ticks(16);
    EXPECT_EQ(table->getNumRows(), 0);

    // Hidden tables do not poll.
    set("Src1", 1);
    table->setVisible(false, -1, false);
    // Forty ticks span at least two poll periods, so a row missing here is no matter of timing.
    ticks(40);
    EXPECT_EQ(table->getNumRows(), 0);
}

TEST_F(ModTable, TheDeleteIconFreesTheSourceAndUndoBringsTheRowBack)
{
    table->setProperty("watchedModSource", 0, "B");
    set("Src1", 1);
    set("Src4", 1);
    // Refreshing directly spares the wait for a poll. Src4 gets a row although its module is not
    // flagged.
    table->refreshRows();
    ASSERT_EQ(table->getNumRows(), 2);
    table->mouseDown(cell(3, 0), 0);
    table->mouseUp({}, 0);
    // A freed parameter goes back to 0, and its row is gone without a tick.
    EXPECT_EQ(value("Src1"), 0);
    EXPECT_EQ(rowNames(), (std::vector<std::string> { "Other Module:Src4" }));

    viewMan->undo();
    EXPECT_EQ(value("Src1"), 1);
    // Undo restores the value at once; a full period of ticks makes sure that a poll has run
    // before the rows are counted.
    ticks(16);
    EXPECT_EQ(table->getNumRows(), 2);
}

TEST_F(ModTable, TheAssignMenuListsFlaggedModulesWithTakenSourcesDisabled)
{
    table->setProperty("watchedModSource", 0, "B");
    set("Src2", 2);
    const TableToolbarButton& add = *table->getToolbarButtons()[0];
    // The button's y counts from the header, so the header offset is added; 3 more in both
    // directions puts the point inside the button.
    table->mouseDown({ add.getX() + 3, table->getHeaderOffsetY() + add.getY() + 3 }, 0);
    ASSERT_TRUE(table->isNewRowVisible());
    EXPECT_EQ(table->parameterText(0), "-click to assign-");

    // The press on the placeholder row opens the menu, and the name passed to menuOf is the entry
    // it chooses, which is why Src3 holds 1 afterwards.
    const auto entries = menuOf([&] { table->mouseDown(cell(0, 0), 0); }, "Src3");
    std::vector<std::pair<std::string, bool>> seen; // text, disabled
    for (const auto& [text, flags] : entries)
        seen.emplace_back(text, (flags & KT_ViewMan::kFlagDisabled) != 0);
    // The module name comes first as an enabled entry. Src2 was set to 2, so it stays listed with
    // its owner C in brackets but cannot be chosen.
    const std::vector<std::pair<std::string, bool>> expected { { "Mod Module", false }, { "Src1", false },
        { "Src2 (C)", true }, { "Src3", false } };
    EXPECT_EQ(seen, expected); // "Other" is not flagged
    EXPECT_EQ(value("Src3"), 1);
    EXPECT_FALSE(table->isNewRowVisible());
    EXPECT_EQ(rowNames(), (std::vector<std::string> { "Mod Module:Src3" }));
    // Src3 has no depth: both depth columns show "-", and its drags do nothing.
    EXPECT_EQ(static_cast<GenericTableColumn_FloatValueDisplay*>(table->getColumns()[2].get())->cellText(0), "-");
    KT_RecordingContext context;
    table->draw(&context);
    const auto words = texts(context);
    EXPECT_EQ(std::count(words.begin(), words.end(), "-"), 2);
    EXPECT_FALSE(table->mouseDown(cell(1, 0), 0));
    table->mouseUp({}, 0);
}

TEST_F(ModTable, ADepthDragIsOneUndoStep)
{
    table->setProperty("watchedModSource", 0, "B");
    set("Src1", 1);
    table->refreshRows();
    const int before = viewMan->getUndoHistorySize();
    const vec2 at = cell(1, 0);
    ASSERT_TRUE(table->mouseDown(at, 0));
    // Ten moves of 40 pixels each change the depth, yet the history may grow by one entry only, so
    // a single undo goes back to 0.
    for (int x = 40; x <= 400; x += 40)
        table->mouseDrag({ at.x + float(x), at.y }, 0);
    table->mouseUp({}, 0);
    EXPECT_FLOAT_EQ(value("Dep1"), 1);
    EXPECT_EQ(viewMan->getUndoHistorySize(), before + 1);
    viewMan->undo();
    EXPECT_FLOAT_EQ(value("Dep1"), 0);

    // Fine mode is set by the press, as the drag itself passes 0. The 400 pixels that took the
    // depth to 1 before now give 0.01.
    ASSERT_TRUE(table->mouseDown(at, 1)); // fine
    table->mouseDrag({ at.x + 400, at.y }, 0);
    table->mouseUp({}, 0);
    EXPECT_NEAR(value("Dep1"), 0.01f, 1e-5);
}

// Matrix queries over the same engine ------------------------------------------------------------------------

TEST_F(ModTable, MatrixSlotsAreMMWithDigitsAndCountConsecutiveDestinations)
{
    KT_ModMatrix matrix(viewInterface.get());
    std::vector<std::pair<std::string, int>> slots;
    for (const KT_ModMatrix::Slot& s : matrix.getSlots())
        slots.emplace_back(s.getName(), s.numDestinations);
    EXPECT_EQ(slots, (std::vector<std::pair<std::string, int>> { { "MM1", 2 }, { "MM10", 1 } }));
}

TEST_F(ModTable, AssignmentsOfASourceAndOfATarget)
{
    KT_ModMatrix matrix(viewInterface.get());
    const int target = p("Mod", "Dep1")->ParamID;
    const int other = p("Mod", "Dep2")->ParamID;
    // A destination stores the ParamID of its target as a float, and 0 means that it is free.
    modEngine->setParameterValue(p("MM1", "Dest1")->ParamID, false, float(target));
    modEngine->setParameterValue(p("MM1", "Dest2")->ParamID, false, 0); // free
    modEngine->setParameterValue(p("MM10", "Dest1")->ParamID, false, float(other));
    // Of the three destinations Dest2 is free, so two assignments remain. Indices count from 0
    // while the parameter names count from 1: Dest1 has index 0.
    const auto bySource = matrix.findAssignmentsForSource(0);
    ASSERT_EQ(bySource.size(), 2u);
    EXPECT_EQ(bySource[0].getName(), "MM1");
    EXPECT_EQ(bySource[0].destinationIndex, 0);
    EXPECT_EQ(bySource[0].target, p("Mod", "Dep1"));
    EXPECT_EQ(bySource[1].getName(), "MM10");
    const auto byTarget = matrix.findAssignments(target);
    ASSERT_EQ(byTarget.size(), 1u);
    EXPECT_EQ(byTarget[0].destinationIndex, 0);
    // Target 0 lists the free destinations.
    EXPECT_EQ(matrix.findAssignments(0).size(), 1u);
}

TEST_F(ModTable, ClearingADestinationResetsItsSevenParametersUndoably)
{
    KT_ModMatrix matrix(viewInterface.get());
    const KT_ModMatrix::Slot& slot = matrix.getSlots()[0];
    const char* names[] = { "Dest1", "Depth1", "Qntze1", "Curve1", "Rect1", "SH1", "Slew1" };
    for (const char* n : names)
        modEngine->setParameterValue(p("MM1", n)->ParamID, false, 5);
    slot.clearDestination(0);
    for (const char* n : names)
        EXPECT_FLOAT_EQ(modEngine->getParameterValue(p("MM1", n)->ParamID, false), p("MM1", n)->defaultValue) << n;
    // The resets are gathered in an open undo step. Committing closes it, and one undo then brings
    // back all seven values.
    viewMan->commitUndo();
    viewMan->undo();
    for (const char* n : names)
        EXPECT_FLOAT_EQ(modEngine->getParameterValue(p("MM1", n)->ParamID, false), 5) << n;
    // A missing destination parameter is skipped.
    slot.clearDestination(2);
}

} // namespace
