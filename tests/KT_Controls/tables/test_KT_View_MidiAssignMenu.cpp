/*
 * Drives the MIDI assignment pane with presses, drags and menu choices and compares the assignment
 * map with the commands sent to the engine. open() builds engine, recording interface, view
 * manager and pane in that order. A press on a cell then either edits the map entry of that row
 * or, on the line after the last entry, the template of the new row. Commands collect in rec->sent
 * as target, command and argument, so a test can check that one user action gives one message. The
 * expected argument texts come from MidiAssignMap::printAssign, which keeps the tests independent
 * of the format.
 */
#include "KT_MIDIAssign.h"
#include "KT_PreferencesView.h"
#include "KT_View_MidiAssignMenu.h"

#include "RecordingInterface.h"
#include "TableFixture.h"

#include <gtest/gtest.h>

#include "KT_ModuleInfo.h"

#include <cstring>
#include <mutex>
#include <string>

namespace {

using Assign = MidiAssignMap::Assign;

// Holds one pane over an engine with test modules. rec points into viewInterface, which owns the
// recorder, so it is valid until the next open().
class MidiPane : public TableFixture {
protected:
    void SetUp() override { open(1, false); }
    /** A fresh editor; with onlyTest the engine's other parameters are hidden, so one module remains. */
    void open(int modules, bool synth, bool onlyTest = true)
    {
        // The old objects go in reverse order of their dependence: the view manager was built on
        // the interface and the interface on the engine.
        pane = nullptr;
        viewMan.reset();
        viewInterface.reset();
        if (engine)
            engine->disengage();
        engine = std::make_unique<KT_HeadlessTestProduct>(0, modules);
        engine->engage();
        auto recording = std::make_unique<RecordingInterface>(engine.get());
        // The pointer is taken before the move below, after which recording is empty.
        rec = recording.get();
        rec->passOn = false;
        viewInterface = std::move(recording);
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
        KT_ProcessDescription info = viewMan->getPluginInfo();
        // The plugin kind has to be set before the pane is created and opened. It decides which
        // modes the menu offers.
        info.isSynth = synth;
        viewMan->setPluginInfo(info);
        // With onlyTest false the loop ends at once. Otherwise a parameter stays visible if its
        // module's short name begins with Test, and one without a module is hidden too.
        for (int i = 0; onlyTest && i < viewInterface->getNumParameters(); ++i) {
            auto* p = const_cast<KT_parameter*>(viewInterface->getParamInfo(i, false));
            const KT_ModuleInfo* m = p ? viewInterface->getModuleInfo(p->moduleIndex) : nullptr;
            if (p && (!m || std::strncmp(m->shortNames, "Test", 4) != 0))
                p->flags |= KT_parameter::kHidden;
        }
        const float bounds[4] = { 0, 0, 430, 12 };
        pane = static_cast<KT_View_MidiAssignMenu*>(KT_View_MidiAssignMenu::create(viewMan.get(), bounds));
        viewMan->addControl(pane, nullptr);
        pane->setVisible(true, -1, false);
        pane->setEditState(0);
        KT_RecordingContext context;
        pane->draw(&context); // resolves colours and places the scroll bar
    }
    MidiAssignMap& map() { return *viewMan->getPreferencesView()->getMidiAssignMap(); }
    // The numbers are narrowed to bytes, so a value above 255 would wrap. The map is changed under
    // its mutex.
    void addRow(int channel, int controller, int parameter, int mode, int type)
    {
        Assign a {};
        a.channel = uint8_t(channel);
        a.controller = uint8_t(controller);
        a.parameter = parameter;
        a.mode = uint8_t(mode);
        a.controllerType = uint8_t(type);
        std::lock_guard lock(map().getMutex());
        map().addAssign(a);
    }
    // The centre of a cell, with rows counted from the first visible line. The pane lies at 0, 0,
    // so its own position needn't be added.
    vec2 cell(int column, int visibleRow)
    {
        const AbstractTableColumn& c = *pane->getColumns()[size_t(column)];
        return { c.getX() + c.getWidth() / 2,
            pane->getHeaderOffsetY() + float(visibleRow) * pane->getRowPitch() + pane->getRowHeight() / 2 };
    }
    void pressAdd()
    {
        // The button's y counts from below the header, so the header offset is added. The 3 pixels
        // move the point off its edge.
        const TableToolbarButton& add = *pane->getToolbarButtons()[0];
        pane->mouseDown({ add.getX() + 3, pane->getHeaderOffsetY() + add.getY() + 3 }, 0);
    }
    // Collects the columns before the delete cell. A row equal to the number of entries reads the
    // new row's template.
    std::vector<std::string> rowTexts(int row)
    {
        std::vector<std::string> out;
        for (int c = 0; c < KT_View_MidiAssignMenu::kColDelete; ++c)
            out.push_back(pane->cellText(c, row));
        return out;
    }
    int paramId(const char* name) { return param(name)->ParamID; }

    RecordingInterface* rec = nullptr;
    KT_View_MidiAssignMenu* pane = nullptr;
};

TEST_F(MidiPane, AddShowsTheTemplateRowAndAParameterChoiceSendsOneAdd)
{
    EXPECT_EQ(pane->getNumRows(), 0);
    pressAdd();
    ASSERT_TRUE(pane->isNewRowVisible());
    // The map is empty, so the new row has index 0 and shows the template's defaults.
    EXPECT_EQ(rowTexts(0), (std::vector<std::string> { " -not assigned- ", "1", "1", "normal", "Continuous7bit" }));

    // One module: its parameters sit directly in the menu.
    const auto entries = menuOf([&] { pane->mouseDown(cell(0, 0), 0); }, "Level");
    ASSERT_EQ(rec->sent.size(), 1u);
    EXPECT_EQ(rec->sent[0][0], "Preferences");
    EXPECT_EQ(rec->sent[0][1], "ADD_MIDI_ASSIGN");
    // The template keeps the chosen parameter after the command went out, which is why it can be
    // printed here for comparison.
    EXPECT_EQ(rec->sent[0][2], MidiAssignMap::printAssign(pane->getNewRowTemplate(), rec));
    EXPECT_EQ(pane->getNewRowTemplate().parameter, paramId("Level"));
    EXPECT_FALSE(pane->isNewRowVisible());
    bool flat = false, last = false;
    for (const auto& [text, flags] : entries) {
        flat |= text == "Level" && (flags & 0xffff) == 0;
        last |= text == "Last Clicked Control Fine";
    }
    EXPECT_TRUE(flat);
    EXPECT_TRUE(last);

    pressAdd();
    // The next press on the button starts from the defaults again, so Level from the last addition
    // doesn't carry over.
    EXPECT_EQ(rowTexts(0), (std::vector<std::string> { " -not assigned- ", "1", "1", "normal", "Continuous7bit" }));
}

TEST_F(MidiPane, LastClickedControlAddsModeSixAndTheTemplateReturnsToNormal)
{
    pressAdd();
    menuOf([&] { pane->mouseDown(cell(0, 0), 0); }, "Last Clicked Control");
    ASSERT_EQ(rec->sent.size(), 1u);
    EXPECT_EQ(rec->sent[0][1], "ADD_MIDI_ASSIGN");
    // The command carried mode 6 without a parameter, but the template is already back in mode 1.
    // A copy is therefore patched to rebuild what was sent.
    Assign sent = pane->getNewRowTemplate();
    sent.mode = 6;
    sent.parameter = 0;
    EXPECT_EQ(rec->sent[0][2], MidiAssignMap::printAssign(sent, rec));
    EXPECT_EQ(pane->getNewRowTemplate().mode, 1);
    EXPECT_FALSE(pane->isNewRowVisible());
}

TEST_F(MidiPane, AParameterForAFollowingRowMakesItNormalWithOneChange)
{
    // Mode 7 follows the last clicked control and needs no parameter, hence the 0.
    addRow(2, 10, 0, 7, 2);
    EXPECT_EQ(pane->parameterText(0), "Last Clicked Control Fine");
    // Its mode menu offers only its own mode.
    const auto modes = menuOf([&] { pane->mouseDown(cell(3, 0), 0); });
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0].first, "fineSelected");

    menuOf([&] { pane->mouseDown(cell(0, 0), 0); }, "Level");
    // Choosing a parameter changes two fields, mode and parameter, but has to reach the engine as
    // one message. The number before the arrow is the row.
    EXPECT_EQ(map().getAssigns()[0].mode, 1);
    EXPECT_EQ(map().getAssigns()[0].parameter, paramId("Level"));
    ASSERT_EQ(rec->sent.size(), 1u);
    EXPECT_EQ(rec->sent[0][1], "SINGLE_MIDI_ASSIGN_CHANGED");
    EXPECT_EQ(rec->sent[0][2], "0->" + MidiAssignMap::printAssign(map().getAssigns()[0], rec));
    EXPECT_EQ(pane->parameterText(0), "Level");
}

TEST_F(MidiPane, ModeMenusFollowThePluginKind)
{
    struct Case {
        bool synth;
        std::vector<std::string> modes;
    };
    const Case cases[] = {
        { false, { "normal", "integer", "fine" } },
        { true, { "normal", "integer", "fine", "octaves", "semitone" } },
    };
    for (const Case& c : cases) {
        // A fresh pane per case picks up the plugin kind and also starts with an empty map and an
        // empty list of commands.
        open(1, c.synth);
        addRow(1, 1, 0, 1, 2);
        std::vector<std::string> texts;
        // The menu is listed in full, then fine is chosen, which stores mode 3.
        for (const auto& [text, flags] : menuOf([&] { pane->mouseDown(cell(3, 0), 0); }, "fine"))
            texts.push_back(text);
        EXPECT_EQ(texts, c.modes);
        EXPECT_EQ(map().getAssigns()[0].mode, 3);
        ASSERT_EQ(rec->sent.size(), 1u);
        EXPECT_EQ(rec->sent[0][1], "SINGLE_MIDI_ASSIGN_CHANGED");
    }
}

TEST_F(MidiPane, CellsNameTheStoredValuesAndQueryMarkValuesOutsideTheTables)
{
    struct Case {
        int channel, controller, mode, type;
        std::vector<std::string> cells; // channel, controller, mode, type
    };
    // A 14-bit controller below 32 is shown with its partner 32 higher, so 7 reads 07+39 and 0
    // reads 00+32. From 32 on it stands alone. Channels outside 1 to 16 and controllers above 127
    // have no name.
    const Case cases[] = {
        { 1, 7, 1, 2, { "1", "7", "normal", "Continuous7bit" } },
        { 16, 7, 2, 3, { "16", "07+39", "integer", "Continuous14bit" } },
        { 3, 32, 3, 3, { "3", "32", "fine", "Continuous14bit" } },
        { 3, 0, 3, 3, { "3", "00+32", "fine", "Continuous14bit" } },
        // Values from a hand-edited file that name nothing.
        { 0, 0, 15, 4, { "?", "?", "?", "?" } },
        { 17, 128, 255, 255, { "?", "?", "?", "?" } },
    };
    for (const Case& c : cases)
        addRow(c.channel, c.controller, 0, c.mode, c.type);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto texts = rowTexts(int(i));
        // The first text is the parameter, which the cases don't list, so the comparison starts at
        // the second.
        EXPECT_EQ(std::vector<std::string>(texts.begin() + 1, texts.end()), cases[i].cells) << i;
    }
}

TEST_F(MidiPane, DamagedEntriesDrawWithoutReadingOutsideATable)
{
    // Every field through 0..255 (and parameters outside the engine's list).
    for (int v = 0; v < 256; v += 3) {
        // The products wrap in a byte, so mode and type jump through their range while channel and
        // controller run against each other. Odd steps give negative parameters and even ones give
        // very large ones.
        Assign a {};
        a.channel = uint8_t(v);
        a.controller = uint8_t(255 - v);
        a.mode = uint8_t(v * 7);
        a.controllerType = uint8_t(v * 13);
        a.parameter = v % 2 ? -v : v * 1000;
        std::lock_guard lock(map().getMutex());
        map().addAssign(a);
    }
    // 70 is the largest row count. The 86 entries don't fit, so the loop below scrolls on by ten
    // until the last has been drawn.
    pane->setProperty("maxDisplayedRows", 0, "70");
    KT_RecordingContext context;
    for (int first = 0; first < pane->getNumRows(); first += 10) {
        pane->setFirstRow(first);
        pane->draw(&context);
    }
    for (int r = 0; r < pane->getNumRows(); ++r)
        for (int c = 0; c < KT_View_MidiAssignMenu::kColDelete; ++c)
            EXPECT_FALSE(pane->cellText(c, r).empty());
}

TEST_F(MidiPane, DragsStepByAboutEightPixelsAndStopAtTheLimits)
{
    addRow(8, 64, 0, 1, 2);
    struct Case {
        int column;
        float dy;
        int expected;
    };
    // Upwards raises the value. Channels stop at 1 and 16 and controllers at 1 and 127, so a drag
    // doesn't reach controller 0, though a stored 0 is shown.
    const Case cases[] = {
        { 1, -8.4f, 8 },   // under 8.5 pixels: no change
        { 1, -9, 9 },
        { 1, -1000, 16 },
        { 1, 1000, 1 },
        { 2, -8.4f, 64 },
        { 2, -1000, 127 },
        { 2, 1000, 1 },
    };
    for (const Case& c : cases) {
        // The row is put back first, so no case builds on the result of the one before.
        map().getAssigns()[0].channel = 8;
        map().getAssigns()[0].controller = 64;
        rec->sent.clear();
        const vec2 at = cell(c.column, 0);
        pane->mouseDown(at, 0);
        pane->mouseDrag({ at.x, at.y + c.dy }, 0);
        pane->mouseUp({}, 0);
        const Assign& a = map().getAssigns()[0];
        EXPECT_EQ(c.column == 1 ? a.channel : a.controller, c.expected) << c.dy;
        // A change is reported once, at the release.
        EXPECT_EQ(rec->sent.size(), c.expected == (c.column == 1 ? 8 : 64) ? 0u : 1u) << c.dy;
    }

    // The new row's drags change only the template.
    pressAdd();
    rec->sent.clear();
    const vec2 at = cell(1, 1);
    pane->mouseDown(at, 0);
    pane->mouseDrag({ at.x, at.y - 100 }, 0);
    pane->mouseUp({}, 0);
    EXPECT_GT(pane->getNewRowTemplate().channel, 1);
    EXPECT_TRUE(rec->sent.empty());
}

TEST_F(MidiPane, DeleteShortensTheMapAtOnceAndTellsTheEngine)
{
    addRow(1, 1, paramId("Int"), 1, 2);
    addRow(1, 2, paramId("Level"), 1, 2);
    // The entry leaves the pane's own map without waiting for an answer. The command names it by
    // the row it had, 0.
    pane->mouseDown(cell(5, 0), 0);
    EXPECT_EQ(pane->getNumRows(), 1);
    ASSERT_EQ(rec->sent.size(), 1u);
    EXPECT_EQ(rec->sent[0][1], "SINGLE_MIDI_ASSIGN_DELETED");
    EXPECT_EQ(rec->sent[0][2], "0");
    // The press must not leave the deleted row selected, as its number now belongs to the next
    // entry.
    EXPECT_EQ(pane->getSelectedRow(), -1);

    pressAdd();
    pane->mouseDown(cell(5, 1), 0); // the new row's delete cell cancels it
    EXPECT_FALSE(pane->isNewRowVisible());
    EXPECT_EQ(rec->sent.size(), 1u);
}

TEST_F(MidiPane, AnnouncementsReloadOncePerVersion)
{
    LogCapture log;
    pane->receiveCom("MIDI_ASSIGN_MAP_CHANGED", "12");
    EXPECT_EQ(pane->getLastFileVersion(), 12);
    pane->receiveCom("MIDI_ASSIGN_MAP_CHANGED", "12");
    // A number in another command must not count as a version.
    pane->receiveCom("OTHER", "13");
    EXPECT_EQ(pane->getLastFileVersion(), 12);
    // Text that is no number leaves the version at 12 and goes to the log.
    pane->receiveCom("MIDI_ASSIGN_MAP_CHANGED", "twelve");
    EXPECT_EQ(pane->getLastFileVersion(), 12);
    EXPECT_NE(log.take().find("format error.. will not do anything"), std::string::npos);
}

TEST_F(MidiPane, TwoModulesGiveSubmenusAndQualifiedNames)
{
    open(2, false);
    addRow(1, 1, paramId("Level"), 1, 2);
    // With two modules a bare Level would be ambiguous, so the module's name goes in front.
    EXPECT_EQ(pane->parameterText(0), "Test Module:Level");
    const auto entries = menuOf([&] { pane->mouseDown(cell(0, 0), 0); });
    int subs = 0;
    // Entries such as the last clicked control are not submenus, so the flag is counted and not
    // the entries.
    for (const auto& [text, flags] : entries)
        subs += (flags & KT_ViewMan::kFlagSubMenu) != 0;
    EXPECT_EQ(subs, 2);
}

} // namespace
