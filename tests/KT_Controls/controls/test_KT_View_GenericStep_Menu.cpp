// The step editor's context menu and item codes: the shared step clipboard, the
// entries of table mode, the selection commands, the shared tool and the codes'
// command and code halves.

#include "GenericStepFixture.h"

namespace {

class GenericStepMenus : public GenericStepFixture {
protected:
    // Sends a menu choice straight to the handler, without building a menu. The code goes into the
    // upper 16 bits and the command into the lower, so command 5 with code 16 gives 1048581. The
    // command must fit in 16 bits or it would spill into the code. With chosen at 0 the call
    // reports that nothing was performed.
    bool code(G* g, int menuTag, int command, int value, int chosen = 1)
    {
        KT_MenuItem item;
        item.id = int(unsigned(value) << 16 | unsigned(command));
        return g->handleMenuItem({}, menuTag, chosen, &item);
    }
    // Gives the selection as ones and zeros for the first count steps, so that it can be compared
    // with a literal list.
    std::vector<int> selected(G* g, int count)
    {
        std::vector<int> out;
        for (int i = 0; i < count; ++i)
            out.push_back(g->isStepSelected(i) ? 1 : 0);
        return out;
    }
};

TEST_F(GenericStepMenus, PasteAppearsInEveryEditorAfterTheFirstCopyAndFillsWithZeros)
{
    G* sixteen = make();
    G* other = make("Steps32");
    load(sixteen, { 0.5f, -0.25f });
    // The clipboard is shared by the editors, so this holds only while no editor has copied
    // anything yet.
    EXPECT_FALSE(has(menuOf([&] { other->performContextMenu({}, 2); }), "Paste"));
    // Values other than 0 are put beyond the 16 copied steps; without them the zeros checked below
    // could simply be steps the paste never touched.
    for (int i = 16; i < 32; ++i)
        other->setStep(i, 0.75f);
    choose(sixteen, "Copy");
    EXPECT_TRUE(G::stepClipboardFilled());
    choose(other, "Paste");
    EXPECT_EQ(other->getStep(0), 0.5f);
    EXPECT_EQ(other->getStep(1), -0.25f);
    for (int i = 16; i < 32; ++i)
        ASSERT_EQ(other->getStep(i), 0.0f) << i;
    EXPECT_EQ(seq->steps32[1], -0.25f) << "sent";
    viewMan->commitUndo();
    EXPECT_EQ(viewMan->getUndoHistorySize(), 1);
}

TEST_F(GenericStepMenus, TableModeOffersSpectralizeAndTheStepCounts)
{
    G* g = make();
    auto plain = menuOf([&] { g->performContextMenu({}, 2); });
    EXPECT_FALSE(has(plain, "Spectralize"));
    EXPECT_FALSE(has(plain, "128"));
    EXPECT_TRUE(has(plain, "Quantise 24"));

    // Binding the step count port is what brings in the entries checked below; the same editor
    // lacked them a moment ago.
    bind(g, G::kPortNumSteps, "NumSteps");
    auto table = menuOf([&] { g->performContextMenu({}, 2); }, "24");
    EXPECT_TRUE(has(table, "Spectralize"));
    for (const char* count : { "2", "12", "16", "96", "128" })
        EXPECT_TRUE(has(table, count)) << count;
    EXPECT_EQ(viewInterface->getParameterValue(param("NumSteps")->ParamID, false), 12) << "label 24 sends index 12";
    EXPECT_EQ(g->getNumSteps(), 24);
    viewMan->commitUndo();
    // The choice has to be one undo step that also takes the parameter back to index 11, its value
    // before the menu.
    viewMan->undo();
    EXPECT_EQ(viewInterface->getParameterValue(param("NumSteps")->ParamID, false), 11);
}

TEST_F(GenericStepMenus, TheSelectionSubmenuAndItsCommands)
{
    G* g = make();
    auto none = menuOf([&] { g->performContextMenu({}, 2); });
    for (const char* entry : { "Deselect", "Shift Left", "Shift Right" })
        EXPECT_FALSE(has(none, entry)) << entry;
    for (const char* entry : { "Select every 2nd", "Select every 3rd", "Select every 4th" })
        EXPECT_TRUE(has(none, entry)) << entry;

    engineValue(g, G::kPortNumSteps, 8);
    // Counting starts at step 0, which gives 0, 3 and 6 within the 8 active steps.
    choose(g, "Select every 3rd");
    EXPECT_EQ(selected(g, 8), (std::vector<int> { 1, 0, 0, 1, 0, 0, 1, 0 }));
    EXPECT_TRUE(has(menuOf([&] { g->performContextMenu({}, 2); }), "Deselect"));

    // With 4 active steps the shifts wrap at 4: a selected step 0 moved left comes out as step 3,
    // and step 3 moved right as step 0.
    engineValue(g, G::kPortNumSteps, 4);
    struct Case {
        int command;
        std::vector<int> before, after;
    };
    const Case cases[] = {
        { 72, { 1, 0, 0, 0 }, { 0, 0, 0, 1 } }, // Shift Left
        { 73, { 1, 0, 0, 0 }, { 0, 1, 0, 0 } }, // Shift Right
        { 73, { 0, 0, 0, 1 }, { 1, 0, 0, 0 } },
        { 71, { 1, 0, 1, 0 }, { 0, 1, 0, 1 } }, // Invert
        { 74, { 0, 1, 1, 1 }, { 1, 0, 1, 0 } }, // every 2nd
        { 76, { 0, 1, 1, 1 }, { 1, 0, 0, 0 } }, // every 4th
    };
    for (const Case& c : cases) {
        // Each case starts with everything selected and then Shift-clicks the unwanted steps away,
        // so nothing depends on the selection the case before left behind.
        g->selectEvery(1);
        for (int i = 0; i < 4; ++i)
            if (!c.before[size_t(i)])
                g->mouseDown(at(i, 0, 30), KT_ViewControl::kModShift), g->mouseUp(at(i, 0, 30), 0);
        ASSERT_EQ(selected(g, 4), c.before) << c.command;
        EXPECT_TRUE(code(g, 0, 5, c.command));
        EXPECT_EQ(selected(g, 4), c.after) << c.command;
    }
    code(g, 0, 5, 70);
    EXPECT_FALSE(g->hasSelection());
}

TEST_F(GenericStepMenus, TheToolIsSharedAndItsCheckMarkFollowsTheLastChoice)
{
    G* a = make();
    G* b = make();
    choose(a, "Warp");
    EXPECT_EQ(G::modifierDrawMode, G::Warp);
    // The menu is opened on the second editor although the tool was chosen in the first, so the
    // mark must come from the shared value.
    auto entries = menuOf([&] { b->performContextMenu({}, 2); });
    EXPECT_TRUE(flagsOf(entries, "Warp") & KT_ViewMan::kFlagChecked);
    EXPECT_FALSE(flagsOf(entries, "Erase") & KT_ViewMan::kFlagChecked);
    code(b, 0, 5, 65);
    EXPECT_EQ(G::modifierDrawMode, G::Mirror) << "reachable only through its code";
}

TEST_F(GenericStepMenus, ItemCodesSplitIntoCommandAndCode)
{
    G* g = make();
    load(g, { 0.5f, 0.5f });
    // Nothing performed: answered at once.
    EXPECT_TRUE(code(g, 0, 5, 16, 0));
    EXPECT_EQ(g->getStep(0), 0.5f);
    // Code 2 before any Copy pastes zeros.
    EXPECT_TRUE(code(g, 0, 5, 2));
    EXPECT_EQ(g->getStep(0), 0.0f);
    EXPECT_FALSE(G::stepClipboardFilled());
    // The UI editor's menu copies with code 1 and ignores the other codes.
    load(g, { 0.5f, 0.5f });
    EXPECT_TRUE(code(g, KT_ViewControl::kEditMenuTag, 5, 16));
    EXPECT_EQ(g->getStep(0), 0.5f);
    EXPECT_TRUE(code(g, KT_ViewControl::kEditMenuTag, 5, 1));
    EXPECT_TRUE(G::stepClipboardFilled());
    // Another command of menu 0 is the base's: code 16 does not invert here.
    code(g, 0, 6, 16);
    EXPECT_EQ(g->getStep(0), 0.5f);
    struct Case {
        int code;
        float first;
    };
    // The pattern is loaded afresh for each code, since every result is judged from 0.5. For code
    // 99 the listed value is not used: the check expects the loaded 0.5.
    for (const Case c : { Case { 16, -0.5f }, Case { 14, 0 }, Case { 50, -1 }, Case { 57, 0 }, Case { 99, 0 } }) {
        load(g, { 0.5f, 0.5f });
        EXPECT_TRUE(code(g, 0, 5, c.code));
        EXPECT_NEAR(g->getStep(0), c.code == 99 ? 0.5f : c.first, 1e-6) << c.code;
    }
    // Code 99 ran last, so step 1 still shows what load put there.
    EXPECT_NEAR(g->getStep(1), 0.5f, 1e-6) << "an unknown code changes nothing";
    load(g, {});
    code(g, 0, 5, 57);
    // With 16 steps, step 4 gets 4/16.
    EXPECT_NEAR(g->getStep(4), 0.25f, 1e-6) << "values 0, 1/n, 2/n ...";

    // A step count code without "Steps" still records and sends.
    G* counts = make(nullptr);
    bind(counts, G::kPortNumSteps, "NumSteps");
    // Step count codes are 100 plus the index of the entry, so 117 sends index 17. The index is
    // what reaches the parameter, while getNumSteps answers with the count of 128.
    EXPECT_TRUE(code(counts, 0, 5, 100 + 17));
    EXPECT_EQ(viewInterface->getParameterValue(param("NumSteps")->ParamID, false), 17);
    EXPECT_EQ(counts->getNumSteps(), 128);
    EXPECT_TRUE(viewMan->hasUndoGroupOpen());
}

} // namespace
