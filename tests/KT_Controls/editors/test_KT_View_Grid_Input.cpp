// The module grid under the mouse: hit tests, presses, moves and swaps, click toggles, range and toggled
// selections, double clicks, the slot and install menus with their commands, the module selector's choice,
// and drops of module names and module presets.

#include "GridFixture.h"

#include "KT_DragDrop.h"
#include "KT_Log.h"
#include "TempFolder.h"

#include <boost/filesystem.hpp>
#include <fmt/format.h>

#include <fstream>

namespace {

using Object = GridStructure::Object;
// Modifier bits as the mouse calls take them. Each is a bit of its own, so a test can combine
// them, as in kCommand | kShift | kOption.
constexpr int kShift = 1;
constexpr int kControl = 2;
constexpr int kOption = 4;
constexpr int kCommand = 8;

// Gives the grid a fixed geometry and replaces the popup menu by a recorder that answers at once.
// A test fills the grid with take(block(lanes, slots, records)), where each record is slot, lane,
// name and flags, then drives the mouse through cell centres and reads menus, selection, commits
// and the records.
class GridInput : public Grids {
protected:
    void SetUp() override
    {
        Grids::SetUp();
        // Cells 70 wide and 34 high: cell (s, l) has its corner at (70 l, 4 + 34 s).
        grid->moduleWidth = 60;
        grid->moduleHeight = 20;
        grid->pinWidth = 4;
        grid->distanceH = 10;
        grid->distanceV = 6;
        // Stands in for the user at the menu. It appends a list of the item texts to menus, with a
        // star after checked items, and returns the index of the item whose text equals choose, or
        // -1 when nothing matches. The lambda captures this, so it writes into the running
        // fixture.
        viewMan->setMenuChooser([this](std::span<const KT_MenuItem> items) {
            menus.emplace_back();
            int chosen = -1;
            for (size_t i = 0; i < items.size(); ++i) {
                // Separators and items without a text are both recorded as a dash. Testing for
                // null here also matters because the code below builds a std::string from the
                // text.
                if ((items[i].flags & KT_ViewMan::kFlagSeparator) || !items[i].text) {
                    menus.back().push_back("-");
                    continue;
                }
                menus.back().push_back(std::string(items[i].text)
                    + ((items[i].flags & KT_ViewMan::kFlagChecked) ? " *" : ""));
                // The comparison uses the bare text, so choose must be given without the star:
                // "active" picks the entry recorded as "active *". If a text occurs twice, the
                // last one wins.
                if (items[i].text == choose)
                    chosen = int(i);
            }
            return chosen;
        });
    }
    // Repeats the geometry set in SetUp, so the two have to change together. Slot 2, lane 1 gives
    // (70 + 30, 4 + 68 + 10) = (100, 82), the middle of a module 60 wide and 20 high.
    static vec2 centre(int slot, int lane) { return { 70.f * float(lane) + 30, 4 + 34.f * float(slot) + 10 }; }
    /** A selector inside a pane of its own, so it can slide in and out. */
    KT_View_ModuleSelector* linkSelector()
    {
        auto* pane = make<TestControl>({ 500, 0, 200, 300 }, root);
        selector = place<KT_View_ModuleSelector>({ 500, 0, 200, 300 }, pane);
        // Linking changes how the grid reacts: with a selector, a plain click on an empty cell
        // opens it instead of the install menu, and dropped module names are accepted. Tests for
        // the unlinked case must therefore act before this call.
        grid->clientModuleSelector.reset(selector);
        return selector;
    }
    // Drops the answer of mouseDown, which tells whether a drag begins. Tests that check this
    // answer call mouseDown themselves.
    void press(Coord cell, int modifiers = 0) { grid->mouseDown(centre(cell.slot, cell.lane), modifiers); }
    void release(Coord cell) { grid->mouseUp(centre(cell.slot, cell.lane), 0); }
    // Reads one lane from slot 0 downwards, so that a move can be checked as a whole order.
    std::vector<std::string> names(int lane, int slots)
    {
        std::vector<std::string> out;
        for (int s = 0; s < slots; ++s)
            out.push_back(at(s, lane).getName());
        return out;
    }

    // Text of the item to pick in every menu that follows. It stays set from one click to the
    // next, so a test that only wants to look at a menu has to clear it first.
    std::string choose;
    // One entry per menu shown, including menus without items, so its size counts how often a menu
    // came up.
    std::vector<std::vector<std::string>> menus;
    // Null until linkSelector() is called.
    KT_View_ModuleSelector* selector = nullptr;
};

} // namespace

TEST_F(GridInput, TheHitTestFindsCellsAndClampsPointsOutside)
{
    take(block(4, 4, {}));
    struct Case {
        vec2 point;
        Coord cell;
    };
    // The gaps are 10 across and 14 down, so the border lies at x = 65 and y = 31. The point (64,
    // 30) is just before both and stays in cell (0, 0); (66, 32) is just past both and falls into
    // (1, 1).
    const Case cases[] = {
        { { 30, 14 }, { 0, 0 } },
        { { 100, 50 }, { 1, 1 } },
        { { 64, 30 }, { 0, 0 } },  // within half a gap of the cell
        { { 66, 32 }, { 1, 1 } },  // past half the gap: the next cell
        { { -50, -50 }, { 0, 0 } }, // left of and above the grid
        { { 900, 900 }, { 3, 3 } }, // beyond the counts
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid->cellAtPoint(c.point), c.cell) << c.point.x << ", " << c.point.y;
    EXPECT_EQ(grid->cellCorner({ 2, 1 }), (vec2 { 70, 4 + 68 }));
    // With 2 lanes and 3 slots the limits differ per axis, so the clamped cell (2, 1) would expose
    // lanes and slots being mixed up, which a square grid can't show.
    take(block(2, 3, {}));
    EXPECT_EQ(grid->cellAtPoint({ 900, 900 }), (Coord { 2, 1 }));
}

TEST_F(GridInput, OneLaneMovesTheModuleAndShiftsTheOnesBetween)
{
    link();
    take(block(1, 6, { { 0, 0, "A", kActive }, { 1, 0, "B", 0 }, { 2, 0, "C", kActive }, { 3, 0, "D", kActive },
                         { 4, 0, "E", kActive }, { 5, 0, "F", kActive } }));
    // A true answer means that the press starts a possible drag. An inactive module can be
    // dragged, but the press does not select it.
    EXPECT_TRUE(grid->mouseDown(centre(1, 0), 0)) << "an inactive module is taken for a drag";
    EXPECT_TRUE(grid->selection.empty());
    grid->mouseDrag(centre(3, 0), 0);
    grid->mouseDrag(centre(4, 0), 0);
    // Cleared after the drag events, so that the count covers the release alone.
    grid->commits = 0;
    release({ 4, 0 });
    EXPECT_EQ(names(0, 6), (std::vector<std::string> { "A", "C", "D", "E", "B", "F" }));
    EXPECT_EQ(grid->commits, 1);
    // A default Coord stands for "no cell". The release must put pressed and hover cells back to
    // it and clear dragMoved, or the next press would start from old state.
    EXPECT_EQ(grid->pressedCoord, Coord {});
    EXPECT_EQ(grid->hoverCoord, Coord {});
    EXPECT_FALSE(grid->dragMoved);

    press({ 5, 0 });
    EXPECT_EQ(grid->selection, (std::vector<std::string> { "F" })) << "an active module is selected on press";
    // The rack double records name=state. Selecting reports 2 here; in the tests below, switching
    // a module on ends with 1 and switching it off reports 0.
    EXPECT_EQ(rack->states.back(), "F=2");
    // No drag event comes before this release: the cell under the release alone decides the
    // target. Moving upwards from slot 5 to slot 0 pushes the five others down by one.
    release({ 0, 0 });
    EXPECT_EQ(names(0, 6), (std::vector<std::string> { "F", "A", "C", "D", "E", "B" }));
}

TEST_F(GridInput, SeveralLanesSwapAndASameInputFollowsItsNewLane)
{
    // The input-A lanes are single bits from 0x100 for lane 0 up to 0x800 for lane 3. With
    // kInputASame the bit has to follow the module, so moving from lane 0 to lane 3 must turn
    // 0x100 into 0x800.
    const uint32_t same = kActive | kInputASame | 0x100;
    // "Filt" has a fixed input, lane 2 (0x400), without the same flag. Its routing must survive
    // the swap although its own lane changes from 3 to 0.
    take(block(4, 4, { { 0, 0, "Osc", same }, { 2, 3, "Filt", kActive | 0x400 } }));
    press({ 0, 0 });
    grid->mouseDrag(centre(2, 3), 0);
    grid->commits = 0;
    release({ 2, 3 });
    EXPECT_EQ(at(2, 3).getName(), "Osc");
    EXPECT_EQ(at(2, 3).flags & (kInputAChannel | kInputASame), 0x800u | kInputASame) << "reads lane 3 now";
    EXPECT_EQ(at(0, 0).getName(), "Filt");
    EXPECT_EQ(at(0, 0).flags, kActive | 0x400) << "the one swapped out keeps its flags";
    EXPECT_EQ(grid->commits, 1);

    // The written form of the whole grid serves as a snapshot, so a change to any record it
    // contains shows up in one comparison.
    const auto before = grid->grid.write();
    press({ 0, 0 });
    release({ 0, 0 });
    EXPECT_EQ(grid->grid.write(), before) << "a release on the pressed cell changes nothing";
}

TEST_F(GridInput, AClickToggleSwitchesOnlyWithoutADragAcrossCells)
{
    link();
    take(block(4, 4, { { 1, 1, "Gate", kClickToggle } }));
    press({ 1, 1 });
    release({ 1, 1 });
    EXPECT_TRUE(at(1, 1).flags & kActive);
    EXPECT_EQ(rack->states.back(), "Gate=1");
    EXPECT_EQ(grid->selection, (std::vector<std::string> { "Gate" }));
    // The second click switches the module off again, which must also take it out of the
    // selection, as only active modules stay selected.
    press({ 1, 1 });
    release({ 1, 1 });
    EXPECT_FALSE(at(1, 1).flags & kActive);
    EXPECT_TRUE(grid->selection.empty());

    press({ 1, 1 });
    // Press and release end up on the same cell, so comparing those two is not enough to recognise
    // a click. That the pointer left the cell in between has to be remembered until the release.
    grid->mouseDrag(centre(2, 1), 0);
    grid->mouseDrag(centre(1, 1), 0); // back to the start
    release({ 1, 1 });
    EXPECT_FALSE(at(1, 1).flags & kActive) << "a drag across cells, even back, toggles nothing";
}

TEST_F(GridInput, ShiftAddsTheActiveModulesOfTheRangeWithMultiselection)
{
    link();
    // The range from (2, 0) to (4, 1) covers slots 2 to 4 and lanes 0 to 1. "C" lies inside but is
    // inactive, and "G" is active but in lane 2, so both must stay out.
    take(block(4, 6, { { 2, 0, "A", kActive }, { 2, 1, "B", kActive }, { 3, 0, "C", 0 }, { 3, 1, "D", kActive },
                         { 4, 0, "E", kActive }, { 4, 1, "F", kActive }, { 4, 2, "G", kActive } }));
    press({ 2, 0 });
    release({ 2, 0 });
    EXPECT_EQ(grid->anchorCoord, (Coord { 2, 0 }));
    grid->notices.clear();
    EXPECT_FALSE(grid->mouseDown(centre(4, 1), kShift));
    EXPECT_TRUE(grid->notices.empty()) << "no Multiselection: Shift does nothing";

    grid->multiselection = true;
    EXPECT_FALSE(grid->mouseDown(centre(4, 1), kShift));
    // "A" is missing from the notices because it was selected already; only modules that are new
    // to the selection are announced.
    EXPECT_EQ(grid->notices, (std::vector<std::string> { "+B", "+D", "+E", "+F" })) << "slot by slot, lane 0 first";
    EXPECT_EQ(grid->selection, (std::vector<std::string> { "A", "B", "D", "E", "F" }));
    // The clicked end becomes the new anchor, so a further Shift-click would start its range here.
    // No cell stays pressed, as such a click must not turn into a drag.
    EXPECT_EQ(grid->anchorCoord, (Coord { 4, 1 }));
    EXPECT_EQ(grid->pressedCoord, Coord {});
    EXPECT_EQ(stack->shown.size(), stack->directions.size());
}

TEST_F(GridInput, CommandTogglesTheSelectionOfActiveModulesOnly)
{
    grid->multiselection = true;
    take(block(4, 4, { { 0, 0, "A", kActive }, { 0, 1, "B", kActive }, { 0, 2, "Off", 0 } }));
    press({ 0, 0 });
    release({ 0, 0 });
    EXPECT_FALSE(grid->mouseDown(centre(0, 1), kCommand));
    EXPECT_EQ(grid->selection, (std::vector<std::string> { "A", "B" }));
    EXPECT_EQ(grid->anchorCoord, (Coord { 0, 1 }));
    // Command takes precedence over Shift and Option: only "A" is toggled off, and no range from
    // the anchor is added.
    EXPECT_FALSE(grid->mouseDown(centre(0, 0), kCommand | kShift | kOption));
    EXPECT_EQ(grid->selection, (std::vector<std::string> { "B" }));
    grid->mouseDown(centre(0, 2), kCommand);
    EXPECT_EQ(grid->selection, (std::vector<std::string> { "B" }));
    // Only the click that added "B" moved the anchor. Neither deselecting "A" nor clicking the
    // inactive module did.
    EXPECT_EQ(grid->anchorCoord, (Coord { 0, 1 }));
}

TEST_F(GridInput, APlainClickOnAnEmptyCellShowsAndHidesTheSelector)
{
    // A cell with a hidden record counts as empty for clicks, so "Gone" at (1, 1) serves as a
    // second empty cell.
    take(block(4, 4, { { 0, 0, "Osc", kActive }, { 1, 1, "Gone", kHidden } }));
    linkSelector();
    EXPECT_FALSE(grid->mouseDown(centre(2, 2), 0));
    EXPECT_EQ(selector->state, KT_View_ModuleSelector::kInstall);
    EXPECT_EQ(grid->pendingCoord, (Coord { 2, 2 }));
    EXPECT_TRUE(menus.empty());
    grid->mouseDown(centre(1, 1), 0); // a hidden module's cell: the pending cell moves
    EXPECT_EQ(grid->pendingCoord, (Coord { 1, 1 }));
    // A second click on the cell that is already pending cancels the installation instead of
    // moving it.
    grid->mouseDown(centre(1, 1), 0);
    EXPECT_EQ(grid->pendingCoord, Coord {});
    EXPECT_EQ(grid->pressedCoord, Coord {});

    // In the drag state the selector stays open as a source for dragging, so a click must neither
    // mark a pending cell nor change the state.
    selector->state = KT_View_ModuleSelector::kDrag;
    EXPECT_FALSE(grid->mouseDown(centre(2, 2), 0));
    EXPECT_EQ(grid->pendingCoord, Coord {}) << "pinned open: a click leaves it alone";
}

TEST_F(GridInput, TheInstallMenuListsHiddenModulesTheEngineKnowsInEngineOrder)
{
    // The second argument is the engine's index, by which the menu is sorted. Two modules share
    // index 7, so the order of equal entries is covered too.
    modules->addModule("Flt", 7);
    modules->addModule("Osc", 3);
    modules->addModule("Env", 7);
    // Slots and lanes beyond the counts are listed too; "Ghost" is unknown to the engine.
    take(block(2, 3, { { 0, 0, "Flt", kHidden }, { 1, 3, "Ghost", kHidden }, { 9, 2, "Osc", kHidden },
                         { 15, 3, "Env", kHidden }, { 1, 1, "Live", kActive }, { 2, 1, "Old", kHidden } }));
    linkSelector();
    EXPECT_FALSE(grid->mouseDown(centre(2, 0), kControl)) << "Control: the menu even with a selector";
    ASSERT_EQ(menus.size(), 1u);
    // "Osc" with index 3 comes before "Flt" and "Env" with 7, although "Flt" stands first in the
    // grid. "Live" is visible, and "Ghost" and "Old" were never added to the engine, so none of
    // them can be installed.
    EXPECT_EQ(menus[0], (std::vector<std::string> { "Osc", "Flt", "Env" }));
    EXPECT_EQ(selector->state, KT_View_ModuleSelector::kHidden);

    // Installing into a cell whose record is hidden: that record goes to the chosen one's place, still hidden.
    choose = "Flt";
    grid->commits = 0;
    // Slot 2, lane 1 holds the hidden "Old" and the chosen "Flt" sits at (0, 0). The two records
    // trade places, so no module is lost from the grid.
    grid->mouseDown(centre(2, 1), kControl);
    EXPECT_EQ(at(2, 1).getName(), "Flt");
    EXPECT_EQ(at(2, 1).flags, kActive | 0x200u) << "active, reading its new lane";
    EXPECT_EQ(at(0, 0).getName(), "Old");
    EXPECT_EQ(at(0, 0).flags, kHidden);
    EXPECT_EQ(grid->commits, 1);
    EXPECT_EQ(grid->selection, (std::vector<std::string> { "Flt" }));

    grid->clientModuleSelector.reset();
    choose.clear();
    take(block(2, 3, {}));
    grid->mouseDown(centre(0, 0), 0);
    // The two Control-clicks above account for the first two menus.
    ASSERT_EQ(menus.size(), 3u) << "without a selector a plain click shows the menu, even an empty one";
    EXPECT_TRUE(menus[2].empty());
}

TEST_F(GridInput, TheSlotMenuOffersTheChannelsOfTheModulesInputs)
{
    struct Case {
        const char* what;
        uint32_t flags;
        std::vector<std::string> channels; // the entries before "active"
    };
    // Input-A lanes start at bit 0x100 and input-B lanes at 0x4000, so 0x200 checks the second A
    // entry and 0x8000 the second B entry. When the same flag is set, only "same" gets the star:
    // the side chain case carries 0x4000 as well, yet "SideChain 1" stays unchecked.
    const Case cases[] = {
        { "one input", kActive | 0x100, { "Input 1 *", "Input 2", "Input 3", "same", "-" } },
        { "side chain", kActive | kSideChain | 0x100 | kInputBSame | 0x4000,
            { "Input 1 *", "Input 2", "Input 3", "same", "-", "SideChain 1", "SideChain 2", "SideChain 3", "same *",
                "-" } },
        { "two inputs", kActive | kTwoInputs | 0x200 | 0x8000,
            { "InputA 1", "InputA 2 *", "InputA 3", "same", "-", "InputB 1", "InputB 2 *", "InputB 3", "same", "-" } },
        { "four inputs", kActive | kFourInputs, {} },
        { "no input", kActive | kNoInput, {} },
    };
    for (const Case& c : cases) {
        take(block(3, 4, { { 1, 1, "Mod", c.flags } }));
        menus.clear();
        EXPECT_FALSE(grid->mouseDown(centre(1, 1), kControl)) << c.what;
        ASSERT_EQ(menus.size(), 1u) << c.what;
        std::vector<std::string> expected = c.channels;
        // These entries end the menu for every case, even without channels. No client views or
        // selector are linked here, so nothing follows "remove".
        expected.insert(expected.end(), { "active *", "-", "remove" });
        EXPECT_EQ(menus[0], expected) << c.what;
        EXPECT_EQ(grid->pressedCoord, Coord {}) << c.what;
    }

    // A channel item edits the routing, with the dump before and after on standard error.
    take(block(3, 4, { { 1, 1, "Mod", kActive | 0x100 } }));
    choose = "Input 3";
    grid->commits = 0;
    // The capture has to enclose just the click, so that the text holds only the dumps of this one
    // edit.
    testing::internal::CaptureStderr();
    grid->mouseDown(centre(1, 1), kControl);
    const std::string dumps = testing::internal::GetCapturedStderr();
    EXPECT_EQ(at(1, 1).flags & (kInputAChannel | kInputASame), 0x400u);
    // The dump counts lanes from 0 while the menu counts from 1: "Input 3" is lane 2, which is bit
    // 0x400. Finding both 0 and 2 shows that the dump was written before and after the change.
    EXPECT_NE(dumps.find("input #0 -> 0"), std::string::npos) << dumps;
    EXPECT_NE(dumps.find("input #0 -> 2"), std::string::npos) << dumps;
    EXPECT_EQ(grid->commits, 1);

    take(block(1, 4, { { 1, 0, "Solo", kActive } }));
    menus.clear();
    grid->mouseDown(centre(1, 0), kControl);
    EXPECT_TRUE(menus.empty()) << "one lane: a Control-click selects like a plain click";
    EXPECT_EQ(grid->selection, (std::vector<std::string> { "Solo" }));
}

TEST_F(GridInput, TheSlotMenuSwitchesRemovesAndDrivesTheClientViews)
{
    link();
    linkSelector();
    take(block(2, 4, { { 0, 0, "Osc", kActive | 0x100 }, { 0, 1, "Flt", kActive | 0x200 } }));
    grid->mouseDown(centre(0, 0), kControl);
    ASSERT_EQ(menus.size(), 1u);
    // The entries after "remove" appear because link() and linkSelector() were called. With two
    // lanes there are two channel entries, and the stars show the view settings in force before
    // the steps below change them.
    EXPECT_EQ(menus[0], (std::vector<std::string> { "Input 1 *", "Input 2", "same", "-", "active *", "-", "remove", "-",
                            "Show all Modules *", "Show Modules in Lane", "Show Modules of Selection", "-",
                            "Modulators unsorted", "Modulators Alpha. order", "Modulators View order *", "-",
                            "Show Module Selector", "-", "Dump DSP Modules" }));

    struct Step {
        const char* item;
        // A function rather than a value, because the condition must be evaluated after the click
        // and not while the table is built.
        std::function<bool()> done;
    };
    // The order matters, as all steps work on the same module: "remove" hides it and has to come
    // last, since a hidden module no longer gets the slot menu. The selector step leaves the
    // selector in its drag state for the checks after the loop.
    const Step steps[] = {
        { "Show Modules in Lane", [&] { return grid->viewMode == 1; } },
        { "Modulators Alpha. order", [&] { return grid->modulatorOrder == 1; } },
        { "Show Module Selector", [&] { return selector->state == KT_View_ModuleSelector::kDrag; } },
        { "active",
            [&] {
                return !(at(0, 0).flags & kActive)
                    && std::find(rack->states.begin(), rack->states.end(), "Osc=0") != rack->states.end();
            } },
        { "remove", [&] { return (at(0, 0).flags & 3u) == kHidden; } },
    };
    for (const Step& s : steps) {
        choose = s.item;
        grid->mouseDown(centre(0, 0), kControl);
        EXPECT_TRUE(s.done()) << s.item;
    }
    menus.clear();
    choose.clear();
    // Uses the neighbour "Flt", because "Osc" at (0, 0) has just been hidden.
    grid->mouseDown(centre(0, 1), kControl);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_NE(std::find(menus[0].begin(), menus[0].end(), "Hide Module Selector"), menus[0].end());
    // While the selector is open for an installation, the menu must offer neither entry; only the
    // hidden and the drag state can be switched from here.
    selector->state = KT_View_ModuleSelector::kInstall;
    grid->mouseDown(centre(0, 1), kControl);
    for (const char* absent : { "Hide Module Selector", "Show Module Selector" })
        EXPECT_EQ(std::find(menus[1].begin(), menus[1].end(), absent), menus[1].end()) << absent;
}

TEST_F(GridInput, DumpDSPModulesWritesTheModulatorsToTheLog)
{
    link();
    modules->addModule("Osc1", 1);
    modules->addModule("LFO1", 2);
    modules->addSource(1, "ModSrc1", 1, { "none", "LFO1" });
    take(block(2, 4, { { 0, 0, "Osc1", kActive }, { 1, 1, "Gone", kHidden } }));
    choose = "Dump DSP Modules";
    const auto before = grid->grid.write();
    // Created before the click, so that it catches everything the command logs.
    LogCapture log;
    grid->mouseDown(centre(0, 0), kControl);
    const std::string text = log.take();
    EXPECT_NE(text.find("Dump DSP Modules:"), std::string::npos) << text;
    // Each line names the module, its cell and the modulators in use; the unused choice "none" is
    // not what is expected here.
    EXPECT_NE(text.find("Osc1 [0, 0]: LFO1"), std::string::npos) << text;
    EXPECT_EQ(text.find("Gone"), std::string::npos) << text;
    // The dump only reads; the grid must be the same afterwards.
    EXPECT_EQ(grid->grid.write(), before);
}

TEST_F(GridInput, SlotCommandsEditTheItemsRecord)
{
    link();
    take(block(3, 4, { { 0, 1, "Mod", kActive | 0x100 }, { 2, 2, "Far", kHidden } }));
    const uint32_t start = at(0, 1).flags;
    struct Case {
        int value;
        uint32_t flags; // of "Mod" afterwards
        bool commits;
    };
    // With three lanes, values 0 to 2 pick an input-A lane and 3 means "same". From 50 on they
    // pick an input-B lane: 51 is 0x4000 shifted by one, 0x8000, and 53 is 0x20000. Value 10
    // removes the module and 11 toggles its active flag. Values outside these ranges, such as 7 or
    // 65, must leave the record alone and commit nothing.
    const Case cases[] = {
        { 2, kActive | 0x400, true },
        { 3, kActive | kInputASame | 0x200, true }, // numLanes: the pressed cell's lane (1)
        { 51, kActive | 0x100 | 0x8000, true },
        { 53, kActive | 0x100 | 0x20000, true },
        { 54, start, false }, // past the four lanes of the input-B field
        { 65, start, false },
        { 10, kHidden | 0x100, true },
        { 11, 0x100, true },
        { 7, start, false },
    };
    for (const Case& c : cases) {
        // Each case starts from the same flags, otherwise the edits would add up. The pressed cell
        // is set again as well, since every handled command clears it.
        at(0, 1).flags = start;
        grid->pressedCoord = { 0, 1 };
        grid->commits = 0;
        KT_MenuItem item {};
        // The id carries two numbers: the command in the low 16 bits and its value above them. The
        // data pointer tells which record the command is for.
        item.id = KT_View_Grid::kCommandSlot | (c.value << 16);
        item.data = &at(0, 1);
        // The third argument says whether the item was chosen. The answer is true even when the
        // value changes nothing, so the flags and the commit count are what tell the cases apart.
        EXPECT_TRUE(grid->handleMenuItem({}, 0, 1, &item)) << c.value;
        EXPECT_EQ(at(0, 1).flags, c.flags) << c.value;
        EXPECT_EQ(grid->commits, c.commits ? 1 : 0) << c.value;
        EXPECT_EQ(grid->pressedCoord, Coord {}) << c.value;
    }

    KT_MenuItem install {};
    // Values from 100 on install the item's record at a cell, coded as 100 + slot × lanes + lane.
    // Here that is 111: 11 divided by 3 lanes gives slot 3, remainder lane 2.
    install.id = KT_View_Grid::kCommandSlot | ((100 + 3 * 3 + 2) << 16); // slot 3, lane 2
    install.data = &at(2, 2);
    grid->handleMenuItem({}, 0, 1, &install);
    EXPECT_EQ(at(3, 2).getName(), "Far");
    EXPECT_EQ(at(3, 2).flags, kActive | 0x400u);

    // Not chosen, another command, a record from elsewhere: nothing changes.
    const auto before = grid->grid.write();
    Object stranger;
    KT_MenuItem item {};
    item.id = KT_View_Grid::kCommandSlot | (10 << 16);
    // The record at (3, 2) is active at this point, so a removal carried out by mistake would show
    // in the snapshot.
    item.data = &at(3, 2);
    grid->pressedCoord = { 3, 2 };
    EXPECT_TRUE(grid->handleMenuItem({}, 0, 0, &item));
    EXPECT_EQ(grid->pressedCoord, (Coord { 3, 2 })) << "not chosen: nothing at all";
    // Any other command leaves the record alone, but the pressed cell is still cleared, as the
    // menu is done.
    item.id = 6 | (10 << 16);
    EXPECT_TRUE(grid->handleMenuItem({}, 0, 1, &item));
    EXPECT_EQ(grid->pressedCoord, Coord {});
    item.id = KT_View_Grid::kCommandSlot | (10 << 16);
    // This object is not part of the grid, so no cell belongs to it and the command has no target.
    item.data = &stranger;
    EXPECT_TRUE(grid->handleMenuItem({}, 0, 1, &item));
    EXPECT_EQ(grid->grid.write(), before);
}

TEST_F(GridInput, TheSelectorsChoiceInstallsAtThePendingCell)
{
    modules->addModule("Dly", 4);
    take(block(4, 4, { { 0, 0, "Osc", kActive }, { 3, 3, "Dly", kHidden | 0x800 } }));
    grid->pendingCoord = { 1, 2 };
    // The choice arrives as an engine index, here 4 for "Dly". The pending cell is used up even
    // though nothing is installed.
    grid->moduleChosen(4);
    EXPECT_EQ(at(3, 3).getName(), "Dly") << "no selector linked: nothing installed";
    EXPECT_EQ(grid->pendingCoord, Coord {});

    linkSelector();
    selector->state = KT_View_ModuleSelector::kInstall;
    grid->pendingCoord = { 1, 2 };
    grid->moduleChosen(4);
    EXPECT_EQ(at(1, 2).getName(), "Dly");
    // The old routing to lane 3 (0x800) is replaced by the lane of the new cell, lane 2 (0x400).
    EXPECT_EQ(at(1, 2).flags, kActive | 0x400u);
    // The target cell was empty, so nothing goes back in exchange and the old place of "Dly"
    // becomes empty.
    EXPECT_TRUE(at(3, 3).isEmpty());
    EXPECT_EQ(grid->pendingCoord, Coord {});
    EXPECT_EQ(grid->selection, (std::vector<std::string> { "Dly" }));

    // A module already visible is moved; an unknown index installs nothing.
    grid->pendingCoord = { 0, 1 };
    grid->moduleChosen(4);
    EXPECT_EQ(at(0, 1).getName(), "Dly");
    EXPECT_TRUE(at(1, 2).isEmpty());
    const auto before = grid->grid.write();
    grid->pendingCoord = { 2, 2 };
    grid->moduleChosen(99);
    grid->moduleChosen(-1);
    EXPECT_EQ(grid->grid.write(), before);
}

namespace {

// A drag session with a single clipboard item that holds a module's short name. The point is not
// set here; a caller that needs a certain cell sets it before the drag is updated.
std::unique_ptr<KT_DragDrop::Session> draggingName(const char* name)
{
    auto session = std::make_unique<KT_DragDrop::Session>();
    KT_Clipboard::Item item;
    item.addString(name, KT_Clipboard::kShortModuleName);
    session->getClipboard().addItem(std::move(item));
    session->getClipboard().setOperations(KT_DragDrop::kOperationGeneric);
    return session;
}

} // namespace

TEST_F(GridInput, DraggedModuleNamesInstallOverHiddenCellsAndReplaceVisibleOnes)
{
    modules->addModule("Dly", 4);
    modules->addModule("Osc", 1);
    take(block(4, 4, { { 0, 0, "Osc", kActive }, { 1, 1, "Old", kHidden }, { 3, 3, "Dly", kHidden } }));
    auto session = draggingName("Dly");

    session->setPoint(centre(1, 1).x, centre(1, 1).y);
    EXPECT_EQ(grid->dragUpdated(session.get()).text, "Not Allowed") << "no selector: nothing would install it";
    EXPECT_FALSE(grid->handleDrop(session.get()));
    linkSelector();

    // Over a hidden module the feedback keeps a placeholder in its text and hands over the name
    // separately, whereas the replace text further down has both names already filled in.
    KT_DragDrop::DropFeedback hidden = grid->dragUpdated(session.get());
    EXPECT_EQ(hidden.text, "Install Module {module}");
    EXPECT_EQ(hidden.argument, "Dly");
    EXPECT_EQ(hidden.argumentName, "module");
    EXPECT_EQ(hidden.operation, KT_DragDrop::kOperationGeneric);
    EXPECT_EQ(hidden.validItems, 1);
    // Hovering marks the target as the pending cell, the same field that a click with the selector
    // uses.
    EXPECT_EQ(grid->pendingCoord, (Coord { 1, 1 }));

    session->setPoint(centre(0, 0).x, centre(0, 0).y);
    EXPECT_EQ(grid->dragUpdated(session.get()).text, "Replace Module Osc with Dly");
    grid->dragExited(session.get());
    EXPECT_EQ(grid->pendingCoord, Coord {});

    // The exit cleared the pending cell, so the drag comes over the module again before it is
    // dropped.
    grid->dragUpdated(session.get());
    EXPECT_TRUE(grid->handleDrop(session.get()));
    EXPECT_EQ(at(0, 0).getName(), "Dly");
    EXPECT_EQ(at(0, 0).flags, kActive | 0x100u);
    EXPECT_EQ(at(3, 3).getName(), "Osc") << "the replaced module is hidden where the new one came from";
    EXPECT_EQ(at(3, 3).flags & 3u, kHidden);

    const auto before = grid->grid.write();
    // A name the engine doesn't know must be refused at the drop, with the visible module under it
    // left in place.
    auto unknown = draggingName("Nope");
    unknown->setPoint(centre(0, 0).x, centre(0, 0).y);
    grid->dragUpdated(unknown.get());
    EXPECT_FALSE(grid->handleDrop(unknown.get()));
    EXPECT_EQ(grid->grid.write(), before);

    KT_DragDrop::Session empty;
    EXPECT_EQ(grid->dragUpdated(&empty).text, "Not Allowed");
    EXPECT_FALSE(grid->handleDrop(&empty));
}

TEST_F(GridInput, ADroppedModuleNameWithoutASelectorChangesNothing)
{
    modules->addModule("Dly", 4);
    take(block(4, 4, { { 0, 0, "Osc", kActive }, { 3, 3, "Dly", kHidden } }));
    const auto before = grid->grid.write();
    // The pending cell is set by hand, so that the missing selector is the reason for the refusal
    // and not a missing target.
    grid->pendingCoord = { 0, 0 };
    auto session = draggingName("Dly");
    session->setPoint(centre(0, 0).x, centre(0, 0).y);
    grid->commits = 0;
    EXPECT_FALSE(grid->handleDrop(session.get()));
    EXPECT_EQ(grid->grid.write(), before) << "the copy stays the engine's";
    EXPECT_EQ(grid->commits, 0);
}

namespace {

/** A module preset file in a folder of its own, removed with the fixture. */
class PresetFiles : public GridInput {
protected:
    void SetUp() override
    {
        GridInput::SetUp();
        const auto& plugin = viewMan->getPluginInfo();
        // The length is limited with strnlen because the field has a fixed size and may be filled
        // without a closing null.
        product.assign(plugin.sub, strnlen(plugin.sub, sizeof plugin.sub));
        modules->addModule("LFO1", 5, "LFO 1");
        auto list = std::make_unique<LoadingPresetList>(viewMan.get(), "LFO 1", "LFO1", KT_PresetListBase::kTypeModule, 0);
        // The raw pointer is taken before the list is moved into the map. The map owns the list
        // from then on, so lfoList is valid only as long as that entry exists.
        lfoList = list.get();
        modules->presetLists["LFO 1"] = std::move(list);
        linkSelector();
    }
    // Writes the text byte for byte; binary mode keeps line ends unchanged on every platform. The
    // stream is a temporary that closes at the end of its statement, so the file is complete when
    // the path is returned.
    std::string file(const char* name, const std::string& text)
    {
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Puts the same file on the clipboard as often as asked and points at slot 1, lane 2, where
    // these tests place "LFO1". More than one item makes a drag the grid must refuse.
    std::unique_ptr<KT_DragDrop::Session> dragging(const std::string& path, int items = 1)
    {
        auto session = std::make_unique<KT_DragDrop::Session>();
        for (int i = 0; i < items; ++i) {
            KT_Clipboard::Item item;
            item.addFile(path, KT_Clipboard::kModulePreset);
            session->getClipboard().addItem(std::move(item));
        }
        session->getClipboard().setOperations(KT_DragDrop::kOperationGeneric);
        session->setPoint(centre(1, 2).x, centre(1, 2).y);
        return session;
    }

    // Must be declared before folder, which is initialised from it: members are built in the order
    // of their declaration.
    const kt_test::TempFolder temp { "grid-drop" };
    const boost::filesystem::path folder { temp.string() };
    std::string product;
    LoadingPresetList* lfoList = nullptr;
};

} // namespace

TEST_F(PresetFiles, APresetOfTheCellsModuleReinstallsItAndLoads)
{
    take(block(4, 4, { { 1, 2, "LFO1", kActive | 0x100 } }));
    // The file names this product and the kind "LFO", without the number of the module "LFO1".
    // Both have to fit for the module to be installed anew.
    const std::string path = file("Wobble.z2i", fmt::format("#KT={}\n#cm=LFO\n", product));
    auto session = dragging(path);
    const KT_DragDrop::DropFeedback feedback = grid->dragUpdated(session.get());
    // A preset drag carries no module name, so the text ends in the plain word "module".
    EXPECT_EQ(feedback.text, "Replace Module LFO1 with module");
    EXPECT_EQ(feedback.operation, KT_DragDrop::kOperationGeneric);

    grid->commits = 0;
    EXPECT_FALSE(grid->handleDrop(session.get())) << "a preset drop answers false";
    EXPECT_EQ(at(1, 2).getName(), "LFO1");
    // Lane 2 has bit 0x400. The change from 0x100 is what proves the installation, as loading a
    // preset alone leaves the routing as it was.
    EXPECT_EQ(at(1, 2).flags, kActive | 0x400u) << "installed afresh: active, reading its own lane";
    EXPECT_EQ(grid->commits, 1);
    EXPECT_EQ(lfoList->loaded, (std::vector<std::string> { path }));
}

TEST_F(PresetFiles, OtherPresetsLoadWithoutReinstallingAndBadDragsAreRefused)
{
    take(block(4, 4, { { 1, 2, "LFO1", kActive | 0x100 }, { 0, 0, "Gone", kHidden } }));
    const std::string other = file("Other Product.z2i", "#KT=SomethingElse\n#cm=LFO\n");
    auto session = dragging(other);
    // The name shown is the file name without folder and extension.
    EXPECT_EQ(grid->dragUpdated(session.get()).text, "Load preset Other Product");
    grid->commits = 0;
    EXPECT_FALSE(grid->handleDrop(session.get()));
    EXPECT_EQ(grid->commits, 0);
    // The input still reads lane 0 (0x100), so the module was not installed again, yet the preset
    // reached the list.
    EXPECT_EQ(at(1, 2).flags, kActive | 0x100u);
    EXPECT_EQ(lfoList->loaded, (std::vector<std::string> { other }));

    struct Case {
        const char* what;
        std::unique_ptr<KT_DragDrop::Session> session;
        vec2 point;
    };
    Case cases[] = {
        { "two preset files", dragging(other, 2), centre(1, 2) },
        { "over a hidden module", dragging(other), centre(0, 0) },
        { "over an empty cell", dragging(other), centre(3, 3) },
    };
    for (Case& c : cases) {
        // Replaces the point that dragging() set, so each case hits the cell it describes.
        c.session->setPoint(c.point.x, c.point.y);
        EXPECT_EQ(grid->dragUpdated(c.session.get()).text, "Not Allowed") << c.what;
        EXPECT_FALSE(grid->handleDrop(c.session.get())) << c.what;
    }
    // The one entry comes from the accepted drop above; no refused drag has loaded anything.
    EXPECT_EQ(lfoList->loaded.size(), 1u);
}

TEST_F(GridInput, AGridWithoutSlotsTakesNoPressDragOrDrop)
{
    modules->addModule("Dly", 4);
    // Four lanes but no slots, with a record still stored at (0, 0). There is no last slot that a
    // point could be clamped to, so every entry point has to notice the empty grid itself.
    take(block(4, 0, { { 0, 0, "Dly", kHidden } }));
    linkSelector();
    const auto before = grid->grid.write();
    EXPECT_FALSE(grid->mouseDown(centre(0, 0), 0));
    EXPECT_FALSE(grid->mouseDown(centre(0, 0), kControl));
    grid->mouseDrag(centre(1, 1), 0);
    grid->mouseUp(centre(1, 1), 0);
    grid->doubleClick(centre(0, 0), 0);
    auto session = draggingName("Dly");
    EXPECT_EQ(grid->dragUpdated(session.get()).text, "Not Allowed");
    EXPECT_FALSE(grid->handleDrop(session.get()));
    EXPECT_TRUE(menus.empty());
    EXPECT_EQ(selector->state, KT_View_ModuleSelector::kHidden);
    EXPECT_EQ(grid->pressedCoord, Coord {});
    EXPECT_EQ(grid->pendingCoord, Coord {});
    EXPECT_EQ(grid->grid.write(), before);
}

TEST_F(GridInput, ADoubleClickSwitchesTheModuleUnderIt)
{
    link();
    grid->multiselection = true;
    // 400 × 320 over 4 lanes and 4 slots: cells of 100 × 80 for the double click.
    take(block(4, 4, { { 1, 2, "Osc", 0 }, { 0, 0, "Flt", kActive }, { 3, 3, "Gone", kHidden } }));
    grid->selectModule("Flt", false);
    grid->commits = 0;
    // The double click divides the view's size by the counts instead of using the 70 × 34 cells: x
    // = 250 gives lane 2 and y = 100 gives slot 1, which is "Osc".
    grid->doubleClick({ 250, 100 }, kCommand);
    EXPECT_TRUE(at(1, 2).flags & kActive);
    EXPECT_EQ(grid->selection, (std::vector<std::string> { "Flt", "Osc" })) << "Command: additive";
    grid->doubleClick({ 250, 100 }, 0);
    EXPECT_FALSE(at(1, 2).flags & kActive);
    EXPECT_EQ(grid->commits, 2);
    // The last point inside the view falls into slot 3, lane 3. The hidden module there must
    // neither change nor cause a commit.
    grid->doubleClick({ 399, 319 }, 0);
    EXPECT_EQ(at(3, 3).flags, kHidden) << "hidden: nothing";
    EXPECT_EQ(grid->commits, 2);
}

TEST_F(PresetFiles, DamagedPresetFilesNeverReinstallTheModule)
{
    take(block(4, 4, { { 1, 2, "LFO1", kActive | 0x100 } }));
    const auto before = grid->grid.write();
    const std::string good = fmt::format("#KT={}\n#cm=LFO\n", product);
    struct Case {
        const char* what;
        std::string path;
    };
    std::string flipped = good;
    // Changes the "K" of the leading "#KT=" from 0x4B to 0x0B, so the line that names the product
    // is no longer recognised while the rest stays intact.
    flipped[1] ^= 0x40;
    const Case cases[] = {
        { "missing", (folder / "Missing.z2i").string() },
        { "empty", file("Empty.z2i", "") },
        { "truncated", file("Cut.z2i", good.substr(0, 5)) },
        { "bit-flipped", file("Flip.z2i", flipped) },
        { "binary", file("Noise.z2i", std::string("\0\xff\x80#cm=\n\0", 9)) },
    };
    for (const Case& c : cases) {
        auto session = dragging(c.path);
        const std::string text = grid->dragUpdated(session.get()).text;
        // Searching backwards from position 0 only matches at the very start, so this checks the
        // prefix. A file that can't be matched to the module is still offered as a plain preset to
        // load.
        EXPECT_EQ(text.rfind("Load preset ", 0), 0u) << c.what << ": " << text;
        EXPECT_FALSE(grid->handleDrop(session.get())) << c.what;
        EXPECT_EQ(grid->grid.write(), before) << c.what;
    }
}
