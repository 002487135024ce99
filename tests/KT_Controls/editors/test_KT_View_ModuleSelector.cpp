// The module selector: reading the grid structure and the group names (damaged blocks included), building
// its headers and buttons once, the button states, sliding in and out, and the user side: choosing,
// the module's preset menu and dragging a module out.

#include "KT_View_ModuleSelector.h"

#include "KT_Animation.h"
#include "KT_Layout.h"
#include "KT_ModuleInfo.h"
#include "KT_PresetListBase.h"
#include "KT_RecordingContext.h"
#include "KT_StateButton.h"
#include "KT_View_Header.h"
#include "KT_parameter.h"

#include "GridBlock.h"
#include "ViewFixture.h"

#include <chrono>
#include <cstring>
#include <map>

namespace {

constexpr int kGridId = 7001;
constexpr int kGroupsId = 7002;

/** A preset list whose rows are given and whose loads are logged. */
class RowList : public KT_LeastPresetList {
public:
    RowList(KT_ViewMan* viewMan, std::vector<std::string>* log)
        : KT_LeastPresetList(viewMan, "Osc", "Osc", 0, 0)
        , log(log)
    {
    }
    std::vector<PresetRow> listPresetRows() const override { return rows; }
    // Logs instead of loading. The log is the one the delegate writes to, which makes the order of
    // loading and choosing visible.
    void loadPresetFile(const std::string& path) override { log->push_back("load " + path); }
    std::vector<PresetRow> rows;
    std::vector<std::string>* log;
};

/** Modules by short name, the group names text and preset lists by full name. */
class ModuleInterface : public KT_Headless_View_Interface {
public:
    using KT_Headless_View_Interface::KT_Headless_View_Interface;
    // Searches by moduleIndex, not by position: the fixture's indices start at 3. The pointer
    // leads into the modules vector and is valid until the next addModule.
    const KT_ModuleInfo* getModuleInfo(int index) override
    {
        for (const KT_ModuleInfo& m : modules)
            if (m.moduleIndex == index)
                return &m;
        return nullptr;
    }
    const KT_ModuleInfo* findModuleInfo(const char* name) override
    {
        for (const KT_ModuleInfo& m : modules)
            if (std::strcmp(m.shortNames, name) == 0)
                return &m;
        return nullptr;
    }
    const void* getParameterValue(int id) override
    {
        // Answers the group names from the test's own text and leaves any other id to the base.
        // Tests that change the text set groups and also pass the same pointer to the selector, so
        // both ways of reading it agree.
        return id == kGroupsId ? static_cast<const void*>(groups) : KT_Headless_View_Interface::getParameterValue(id);
    }
    // The key is the full name, such as "LFO Unit", not the short one. A module without a list
    // gives null, and the selector then has no menu to open.
    KT_PresetListBase* getModulePresetList(const char* name) override
    {
        const auto it = lists.find(name);
        return it == lists.end() ? nullptr : it->second;
    }
    // Call this before the selector builds its groups. They hold pointers to these records, and
    // push_back may move the vector's contents.
    void addModule(const char* shortName, const char* fullName, int index, int group)
    {
        // Starts zeroed, so copying at most one character less than the array leaves a terminator
        // in both names.
        KT_ModuleInfo m {};
        std::strncpy(m.shortNames, shortName, sizeof m.shortNames - 1);
        std::strncpy(m.displayName, fullName, sizeof m.displayName - 1);
        m.moduleIndex = index;
        m.reserved = group; // the display group
        modules.push_back(m);
    }
    std::vector<KT_ModuleInfo> modules;
    const char* groups = "";
    std::map<std::string, KT_PresetListBase*> lists;
};

/** Remembers where drags begin. */
class DragViewMan : public KT_Headless_ViewMan {
public:
    using KT_Headless_ViewMan::KT_Headless_ViewMan;
    // Returns no session, so nothing is dragged on screen; a test sees the recorded initiator and
    // point and ends the drag itself through handleDragSessionEnded.
    KT_DragDrop::Session* beginDragSession(KT_Clipboard::Initiator* initiator, vec2 point) override
    {
        drags.push_back({ initiator, point });
        return nullptr;
    }
    std::vector<std::pair<KT_Clipboard::Initiator*, vec2>> drags;
};

class TestDelegate : public KT_View_ModuleSelector::Delegate {
public:
    explicit TestDelegate(std::vector<std::string>* log)
        : log(log)
    {
    }
    // The index is the module's moduleIndex, or -1 when a press picks no module.
    void moduleChosen(int index) override { log->push_back("chosen " + std::to_string(index)); }
    std::vector<std::string>* log;
};

using Slot = GridBlockRecord; // index = row * 4 + column

// Builds a block that starts with the code the selector checks for. Tests that need a wrong code
// or a shorter block change the returned bytes.
std::vector<uint8_t> gridBlock(int columns, int rows, std::initializer_list<Slot> slots, size_t size = 780)
{
    return gridBlockOf(columns, rows, slots, KT_View_ModuleSelector::kGridCode, size);
}

class ModuleSelectors : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // The view manager was built on the old interface, so it has to go before that interface
        // is replaced below.
        viewMan.reset();
        auto vi = std::make_unique<ModuleInterface>(engine.get());
        // Plain pointers are kept here and for the view manager because the base's owning pointers
        // know just the base types.
        modules = vi.get();
        viewInterface = std::move(vi);
        auto vm = std::make_unique<DragViewMan>(viewInterface.get());
        dragMan = vm.get();
        viewMan = std::move(vm);
        // Animations read their time from now, which stands still until a test moves it. Slides
        // therefore take no real time and stop at exact points.
        viewMan->getAnimationManager().setClock([this] { return KT::Animation::Clock::time_point {} + now; });
        viewMan->setContext(&context);
        modules->addModule("Osc2", "Oscillator", 3, 0);
        modules->addModule("Filt", "Filter", 4, 1);
        modules->addModule("LFO", "LFO Unit", 5, -1);
        modules->addModule("Env", "Envelope", 6, 9); // a group past the names: in none
        modules->addModule("Drive", "Drive", 7, -1);
        pane = make<TestControl>({ 100, 0, 200, 300 });
        // The selector lies inside the pane with the same bounds. The slide tests depend on this:
        // the pane's right edge is at 100 + 200 = 300.
        selector = place<KT_View_ModuleSelector>({ 100, 0, 200, 300 }, pane);
        // The ports point straight at the fixture's two parameters. The ids and sizes set on these
        // later are seen through the same pointers.
        selector->getPort(0)->parameter = &gridParam;
        selector->getPort(1)->parameter = &groupsParam;
        selector->delegate = &delegate;
        gridParam.ParamID = kGridId;
        groupsParam.ParamID = kGroupsId;
    }
    void TearDown() override
    {
        // The context is a member of this fixture, so the view manager must drop it before the
        // base tears the views down.
        viewMan->setContext(nullptr);
        ViewFixture::TearDown();
    }
    /** The usual patch: four columns and four rows in use; LFO in row 5; Drive in use with the free flag. */
    void load(const char* groups = "A,B")
    {
        modules->groups = groups;
        // Slot 13 is row 3, column 1, and slot 20 is row 5, column 0, below the four rows in use.
        // "Ghost" names no known module and "Env" has a group number without a name, so neither
        // gets a button.
        const auto grid = gridBlock(4, 4,
            { { 0, "Osc2", 0 }, { 13, "Filt", 0 }, { 20, "LFO", 0 }, { 2, "Drive", 2 }, { 3, "Env", 0 },
                { 5, "Ghost", 0 } });
        selector->setParameterValue(0, grid.data());
        selector->setParameterValue(1, modules->groups);
        // Comes after the grid and the names, so that the headers and buttons are built from both.
        // It leaves the pane hidden, and the slide is then run to its end.
        selector->setupFinished();
        runAnimations();
    }
    // Moves the clock by 750 ms in three updates, enough for a slide in either direction to
    // finish.
    void runAnimations()
    {
        for (int i = 0; i < 3; ++i) {
            now += std::chrono::milliseconds(250);
            viewMan->getAnimationManager().update();
        }
    }
    std::vector<std::string> headers()
    {
        // The cast is unchecked and relies on the stack holding nothing but headers.
        std::vector<std::string> names;
        for (KT_ViewControl* c = selector->getStack()->firstChildControl(); c; c = c->nextControl())
            names.push_back(static_cast<KT_View_Header*>(c)->getLabelText());
        return names;
    }
    // The name must have a button: findItem gives null for a module in no group, such as "Env".
    int stateOf(const char* name) { return selector->findItem(name)->getState(); }

    // The upper limit of this parameter and the next is the size of its data in bytes; tests
    // change max to pretend that the data is shorter or longer.
    KT_parameter gridParam { "Grid", "Grid Structure", 1284, 0, 0, 780, 0 };
    KT_parameter groupsParam { "Groups", "Display Groups", 1540, 0, 0, 64, 0 };
    KT_RecordingContext context;
    std::chrono::milliseconds now { 0 };
    // Shared by the delegate and the preset lists, in the order in which things happen.
    std::vector<std::string> log;
    TestDelegate delegate { &log };
    ModuleInterface* modules = nullptr;
    DragViewMan* dragMan = nullptr;
    TestControl* pane = nullptr;
    KT_View_ModuleSelector* selector = nullptr;
};

TEST_F(ModuleSelectors, AValueWithoutTheGridCodeIsLoggedAndChangesNothing)
{
    const auto good = gridBlock(4, 4, { { 0, "Osc2", 0 } });
    selector->setParameterValue(0, good.data());
    auto bad = good;
    bad[0] = 'X';
    // Also changes the first slot's name, with its terminator, so that a block wrongly accepted
    // would show in the copy.
    std::memcpy(bad.data() + 12, "Filt", 5);
    LogCapture capture;
    selector->setParameterValue(0, bad.data());
    EXPECT_NE(capture.take().find("KT_View_Grid::setParameterValue encountered non-Grid parameter structure"),
        std::string::npos);
    // Compares the whole kept block with the last good one, not just the code.
    EXPECT_EQ(std::memcmp(selector->getGridCopy(), good.data(), 780), 0);
}

TEST_F(ModuleSelectors, GroupsFollowTheNamesAndOtherTakesModulesWithoutAGroup)
{
    load("A,B");
    // Headers show the names in capitals; the group itself keeps its spelling, as "Other" does.
    EXPECT_EQ(headers(), (std::vector<std::string> { "A", "B", "OTHER" }));
    const auto& groups = selector->getGroups();
    ASSERT_EQ(groups.size(), 3u);
    auto names = [](const KT_View_ModuleSelector::Group& g) {
        std::vector<std::string> n;
        for (const KT_ModuleInfo* m : g.modules)
            n.push_back(m->shortNames);
        return n;
    };
    // The module's group number picks the name by position: 0 is "A" and 1 is "B". A number of -1
    // leads to "Other", while 9 has no name and leads nowhere.
    EXPECT_EQ(names(groups[0]), std::vector<std::string> { "Osc2" });
    EXPECT_EQ(names(groups[1]), std::vector<std::string> { "Filt" });
    // Drive sits in slot 2 and LFO in slot 20, so Drive comes first although LFO was added to the
    // module list before it.
    EXPECT_EQ(names(groups[2]), (std::vector<std::string> { "Drive", "LFO" })); // slot order; Env and Ghost in none
    EXPECT_EQ(selector->findItem("Env"), nullptr);
    // The button is found by the short name but its text uses the full one.
    EXPECT_EQ(selector->findItem("Osc2")->getString(), "Install Module Oscillator");
    // A header's first child is the flow that holds its buttons; the collapse test reaches it the
    // same way.
    EXPECT_EQ(std::string(selector->getStack()->firstChildControl()->firstChildControl()->getName()), "A-LineFlow");

    // A rebuild builds nothing twice, and gives every button the same width.
    selector->receiveMessage(nullptr, KT_View_ModuleSelector::kMessagePresetsRefresh, 0, nullptr);
    // Runs the layout pass, so that work put off until then is done before the headers are counted
    // again.
    selector->prepareLayout();
    EXPECT_EQ(headers().size(), 3u);
    EXPECT_FLOAT_EQ(selector->findItem("LFO")->getPosition()->w, 56);
}

TEST_F(ModuleSelectors, WithoutAGridOnlyTheHeadersAreBuilt)
{
    // No grid block is handed over in this test, so the groups exist but have no modules to list.
    modules->groups = "Sources";
    selector->setParameterValue(1, modules->groups);
    selector->setupFinished();
    EXPECT_EQ(headers(), (std::vector<std::string> { "SOURCES", "OTHER" }));
    for (const auto& g : selector->getGroups())
        EXPECT_TRUE(g.modules.empty());
}

TEST_F(ModuleSelectors, ButtonsAreAvailableWhenFlaggedFreeOrOutsideTheRowsAndColumnsInUse)
{
    load();
    EXPECT_EQ(stateOf("Osc2"), KT_View_ModuleSelector::kItemInUse);      // row 0
    EXPECT_EQ(stateOf("Filt"), KT_View_ModuleSelector::kItemInUse);      // row 3, flag clear
    EXPECT_EQ(stateOf("LFO"), KT_View_ModuleSelector::kItemAvailable);   // row 5 of 4
    EXPECT_EQ(stateOf("Drive"), KT_View_ModuleSelector::kItemAvailable); // flag 2
    // Fewer columns in use: column 2 and 3 free; the states wait for the next layout pass.
    const auto narrow = gridBlock(2, 4, { { 0, "Osc2", 0 }, { 13, "Filt", 0 }, { 2, "Drive", 0 } });
    selector->setParameterValue(0, narrow.data());
    EXPECT_EQ(stateOf("Drive"), KT_View_ModuleSelector::kItemAvailable);
    selector->prepareLayout();
    // Slot 13 is in column 1, still inside the two columns in use.
    EXPECT_EQ(stateOf("Filt"), KT_View_ModuleSelector::kItemInUse); // column 1
    // The flag is now 0, so the button is available for another reason than after load: column 2
    // lies outside columns 0 and 1.
    EXPECT_EQ(stateOf("Drive"), KT_View_ModuleSelector::kItemAvailable);
}

TEST_F(ModuleSelectors, DamagedBlocksAreReadOnlyWithinTheirData)
{
    // Added before any block is read, because the vector may move when it grows.
    modules->addModule("ABCDEFGH", "Eight", 8, -1);
    struct Case {
        size_t blockSize;
        float dataSize;
        bool copied; // the slot past the data's end reaches the copy
    };
    // Data sizes: larger than the block the selector keeps, and a truncated one.
    const Case cases[] = { { 1000, 1000, true }, { 780, 780, true }, { 40, 40, false } };
    for (const Case& c : cases) {
        gridParam.max = 780;
        // An empty block at full size wipes the copy, so that an 'A' found below must come from
        // this round.
        selector->setParameterValue(0, gridBlock(4, 4, {}).data()); // clear
        gridParam.max = c.dataSize;
        // The block is built with at least 780 bytes to give the slots room, then cut to its real
        // size. With 40 bytes the vector ends before slot 3, and reading on would leave its data.
        auto block = gridBlock(4, 4, { { 3, "ABCDEFGH", 0 } }, std::max<size_t>(c.blockSize, 780));
        block.resize(c.blockSize);
        selector->setParameterValue(0, block.data());
        // The first slot starts at byte 12 and each takes 12 bytes, so the name in slot 3 starts
        // at 12 + 3 x 12 = 48. That is past 40 bytes of data but inside 780.
        EXPECT_EQ(selector->getGridCopy()[12 + 36] == 'A', c.copied) << c.dataSize;
    }
    // A name of eight characters without its zero is still the whole name.
    gridParam.max = 780;
    modules->groups = "";
    const auto grid = gridBlock(4, 1, { { 2, "ABCDEFGH", 0 } });
    selector->setParameterValue(0, grid.data());
    selector->setParameterValue(1, modules->groups);
    selector->setupFinished();
    // The lookup compares whole names, so a name cut short or run on into the bytes behind it
    // would not be found.
    ASSERT_NE(selector->findItem("ABCDEFGH"), nullptr);
}

TEST_F(ModuleSelectors, GroupTextsAreSplitWithinTheirParametersData)
{
    // No terminator inside the data: the names stop at its end.
    const char unterminated[4] = { 'A', ',', 'B', 'C' };
    // The data size is the sole limit here, since the array has no zero to stop at.
    groupsParam.max = 4;
    modules->groups = unterminated;
    selector->setParameterValue(1, unterminated);
    // "A", "BC" and the added "Other".
    ASSERT_EQ(selector->getGroups().size(), 3u);
    EXPECT_EQ(selector->getGroups()[1].name, "BC");
    // Ten thousand commas: empty names, one group each, and "Other".
    std::string commas(10000, ',');
    // The commas and their terminator.
    groupsParam.max = 10001;
    modules->groups = commas.c_str();
    selector->setParameterValue(1, commas.c_str());
    // 10000 empty names and "Other": the empty rest behind the last comma makes no group.
    EXPECT_EQ(selector->getGroups().size(), 10001u);
    EXPECT_EQ(selector->getGroups().back().name, "Other");
}

TEST_F(ModuleSelectors, ItSlidesInFromTheRightAndOutAgainHidingItsPane)
{
    load();
    EXPECT_FALSE(pane->isVisible(false)); // a loaded setup leaves the pane hidden
    EXPECT_EQ(selector->state, KT_View_ModuleSelector::kHidden);
    const bool before = selector->isVisible(false);
    selector->setVisible(!before, -1, false); // ignored while hidden
    EXPECT_EQ(selector->isVisible(false), before);

    // The state is set before the slide and decides what a press will do once the selector is
    // shown.
    selector->state = KT_View_ModuleSelector::kInstall;
    selector->showAnimated();
    EXPECT_TRUE(pane->isVisible(false));
    // The slide starts just past the pane's right edge, at 100 + 200.
    EXPECT_FLOAT_EQ(selector->getPosition()->x, 300);
    runAnimations();
    EXPECT_FLOAT_EQ(selector->getPosition()->x, 100);
    selector->hideAnimated();
    // A part of the slide's time, so the selector is caught between 100 and 300.
    now += std::chrono::milliseconds(100);
    viewMan->getAnimationManager().update();
    EXPECT_GT(selector->getPosition()->x, 100);
    // The state changes when the slide ends, not when it is asked for.
    EXPECT_EQ(selector->state, KT_View_ModuleSelector::kInstall);
    runAnimations();
    EXPECT_FLOAT_EQ(selector->getPosition()->x, 300);
    EXPECT_FALSE(pane->isVisible(false));
    EXPECT_EQ(selector->state, KT_View_ModuleSelector::kHidden);
}

TEST_F(ModuleSelectors, CollapsingAHeaderHidesItsButtons)
{
    load();
    selector->state = KT_View_ModuleSelector::kDrag;
    selector->showAnimated();
    runAnimations();
    auto* header = static_cast<KT_View_Header*>(selector->getStack()->firstChildControl());
    KT_ViewControl* flow = header->firstChildControl();
    // Without this the check after collapsing could pass on a flow that was hidden all along.
    ASSERT_TRUE(flow->isVisible(false));
    header->setCollapsed(true);
    EXPECT_FALSE(flow->isVisible(false));
    header->setCollapsed(false);
    EXPECT_TRUE(flow->isVisible(false));
}

TEST_F(ModuleSelectors, InStateOneAClickInstallsAnAvailableModule)
{
    load();
    selector->state = KT_View_ModuleSelector::kInstall;
    auto* lfo = selector->findItem("LFO");
    auto* osc = selector->findItem("Osc2");
    EXPECT_TRUE(selector->mouseDelegate_mouseDown(lfo, { 1, 1 }, 0));
    selector->mouseDelegate_mouseUp(lfo, { 1, 1 });
    EXPECT_FALSE(selector->mouseDelegate_mouseDown(osc, { 1, 1 }, 0)); // in use
    EXPECT_FALSE(selector->mouseDown({ 5, 5 }, 0));                     // the background
    // 5 is the moduleIndex of LFO. The two refused presses together add a single -1.
    EXPECT_EQ(log, (std::vector<std::string> { "chosen 5", "chosen -1" }));
    EXPECT_TRUE(dragMan->drags.empty());
}

namespace {
/** A scroll pane's stand-in: notes the wheel turns that reach it. */
class WheelPane : public TestControl {
public:
    using TestControl::TestControl;
    // Keeps the amount and the modifiers as they arrive and does not pass the turn on.
    void mouseWheel(float amount, int modifiers) override { turns.emplace_back(amount, modifiers); }
    std::vector<std::pair<float, int>> turns;
};
} // namespace

TEST_F(ModuleSelectors, WheelTurnsOverButtonsAndBackgroundReachTheSurroundingPaneOnce)
{
    auto* scroller = make<WheelPane>({ 100, 0, 200, 300 });
    // From here selector means this new one, so load fills it and not the one from SetUp. Its
    // ports and delegate have to be set again for the same reason.
    selector = place<KT_View_ModuleSelector>({ 100, 0, 200, 300 }, scroller);
    selector->getPort(0)->parameter = &gridParam;
    selector->getPort(1)->parameter = &groupsParam;
    selector->delegate = &delegate;
    load();
    for (auto state : { KT_View_ModuleSelector::kInstall, KT_View_ModuleSelector::kDrag }) {
        selector->state = state;
        // Starts the second state with an empty list, so that turns of the first are not counted
        // twice.
        scroller->turns.clear();
        selector->findItem("LFO")->mouseWheel(-3, KT_ViewControl::kModShift); // available
        selector->findItem("Osc2")->mouseWheel(2, 0);                         // in use
        selector->mouseWheel(1, 0);
        // Three turns must give exactly three entries; a turn delivered by both the button and the
        // selector would add a fourth.
        EXPECT_EQ(scroller->turns, (std::vector<std::pair<float, int>> { { -3.0f, KT_ViewControl::kModShift },
                                        { 2.0f, 0 }, { 1.0f, 0 } }))
            << int(state);
    }
    EXPECT_TRUE(log.empty()); // a wheel turn chooses nothing
}

TEST_F(ModuleSelectors, InStateTwoAPressDragsTheModuleOut)
{
    load();
    selector->state = KT_View_ModuleSelector::kDrag;
    auto* osc = selector->findItem("Osc2");
    // load leaves Osc2 in use, so it is made available by hand to allow the drag.
    osc->setState(KT_View_ModuleSelector::kItemAvailable);
    // The same press with modifier 2 opens the preset menu in the install state.
    EXPECT_FALSE(selector->mouseDelegate_mouseDown(osc, { 3, 4 }, 2)); // no menu in state 2
    EXPECT_TRUE(selector->mouseDelegate_mouseDown(osc, { 3, 4 }, 0));
    ASSERT_EQ(dragMan->drags.size(), 1u);
    EXPECT_EQ(dragMan->drags[0].first, static_cast<KT_Clipboard::Initiator*>(selector));
    // The session is null here, so the test asks for the dragged items itself, while the press is
    // still remembered.
    KT_Clipboard::Clipboard clipboard;
    selector->writeItems(&clipboard);
    ASSERT_EQ(clipboard.getItems().size(), 1u);
    const KT_Clipboard::Item& item = clipboard.getItems()[0];
    EXPECT_EQ(item.getString(KT_Clipboard::kShortModuleName), "Osc2");
    // The type is the name without its number: "Osc2" is an "Osc". The drag label uses the type,
    // the label style the short name.
    EXPECT_EQ(item.getString(KT_Clipboard::kShortModuleType), "Osc");
    ASSERT_NE(item.userValue<KT_Clipboard::DropSource>("DropSource"), nullptr);
    EXPECT_EQ(*item.userValue<KT_Clipboard::DropSource>("DropSource"), KT_Clipboard::kInternal);
    EXPECT_EQ(selector->getAllowedOperations(), 5);
    EXPECT_EQ(selector->getDragLabel(), "Osc");
    EXPECT_EQ(selector->getDragLabelStyle(item, 0, 0).label, "Osc2");
    // A release after the drag reports nothing; the drag's end forgets the press.
    selector->mouseDelegate_mouseUp(osc, { 3, 4 });
    EXPECT_TRUE(log.empty());
    selector->handleDragSessionEnded({}, 0);
    KT_Clipboard::Clipboard after;
    // A fresh clipboard, because the first one still holds its item.
    selector->writeItems(&after);
    EXPECT_TRUE(after.getItems().empty());
    EXPECT_EQ(selector->getDragLabel(), "");
}

TEST_F(ModuleSelectors, APresetChosenFromTheModulesMenuLoadsBeforeTheModuleGoesIn)
{
    load();
    selector->state = KT_View_ModuleSelector::kInstall;
    auto* lfo = selector->findItem("LFO");
    // Without presets there is no menu and the press is not taken.
    EXPECT_FALSE(selector->mouseDelegate_mouseDown(lfo, { 1, 1 }, 2));
    RowList list(viewMan.get(), &log);
    list.rows = { { "warm pad", "/p/warm.preset" }, { "Bright", "/p/bright.preset" } };
    // Filed under the full name, the key by which the selector's lookup finds it.
    modules->lists["LFO Unit"] = &list;
    const auto entries = menuOf([&] { selector->mouseDelegate_mouseDown(lfo, { 1, 1 }, 2); }, "Bright");
    ASSERT_GE(entries.size(), 2u);
    // The rows keep the order given; sorted by name, "Bright" would come first.
    EXPECT_EQ(entries[0].first, "warm pad");
    // Both entries are in one log, so this also proves that the preset loads before the delegate
    // hears of module 5.
    EXPECT_EQ(log, (std::vector<std::string> { "load /p/bright.preset", "chosen 5" }));
}

TEST_F(ModuleSelectors, TheEditMenuShowsTheSelectorsNameThenTheBaseEntriesAndASeparator)
{
    load();
    selector->setName("Modules");
    // The menu is shown although the call returns false, so the return value does not tell whether
    // it opened.
    const auto entries = menuOf([&] { EXPECT_FALSE(selector->performEditMenu({ 1, 1 }, true)); });
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries.front().first, "Modules");
    EXPECT_EQ(entries.back().first, "-");
    EXPECT_NE(entries.back().second & KT_ViewMan::kFlagSeparator, 0);
}

} // namespace
