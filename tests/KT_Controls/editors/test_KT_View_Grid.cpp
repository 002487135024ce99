// The module grid's model: taking a block (and refusing damaged ones), routing, selection with its
// notifications, the client racks and their modulator lists, the record edits and the module dump.

#include "KT_Colour.h"

#include "GridFixture.h"

// A record is written as slot, lane, name and flags, and a block starts with its lane count and
// then its slot count. With two lanes, lanes 0 and 1 exist, so the records in lanes 2 and 3 count
// as off although their flags say active.
TEST_F(Grids, RecordsOutsideTheLaneCountAreInactiveForTheEngineAndTheRack)
{
    link();
    take(block(2, 4, { { 0, 0, "Osc1", kActive }, { 0, 2, "Filt", kActive }, { 1, 3, "Drive", kActive } }));
    EXPECT_EQ(modules->flags, (std::vector<std::string> { "Osc1 on", "Filt off", "Drive off" }));
    EXPECT_EQ(rack->states, (std::vector<std::string> { "Osc1=1", "Filt=0", "Drive=0" }));
    // The check comes first because back() on an empty list is undefined.
    ASSERT_FALSE(stack->shown.empty());
    EXPECT_EQ(stack->shown.back(), (std::vector<std::string> { "Osc1" }));
}

TEST_F(Grids, DamagedBlocksAreRefusedAndChangeNothing)
{
    take(block(4, 4, { { 0, 0, "Osc1", kActive } }));
    // The grid written out as a whole serves as the reference, so even a partly applied block
    // would show up.
    const auto before = grid->grid.write();
    struct Case {
        const char* what;
        std::vector<uint8_t> value;
        float declared;
        const char* logged;
    };
    // Each case breaks one thing only. The last two hold a good block whose declared size differs
    // from 780, and both a larger and a smaller size are refused.
    const Case cases[] = {
        { "byte-swapped tag", block(4, 4, { { 0, 0, "X", kActive } }, 0x44495247), 780,
            "ERROR: KT_View_Grid::setParameterValue encountered non-Grid parameter structure!" },
        { "five lanes", block(5, 4, {}), 780, "counts out of range" },
        { "no lane", block(0, 4, {}), 780, "counts out of range" },
        { "seventeen slots", block(4, 17, {}), 780, "counts out of range" },
        { "negative slots", block(4, -1, {}), 780, "counts out of range" },
        { "declared larger", block(4, 4, {}), 1024, "refused" },
        { "declared smaller", block(4, 4, {}), 100, "refused" },
    };
    for (const Case& c : cases) {
        // The declared size comes from the parameter's maximum, not from the block itself.
        parameter.max = c.declared;
        LogCapture log;
        take(c.value);
        EXPECT_NE(log.take().find(c.logged), std::string::npos) << c.what;
        EXPECT_EQ(grid->grid.write(), before) << c.what;
    }
    // The right size is restored, so the missing parameter is the only thing wrong with the last
    // block.
    parameter.max = 780;
    grid->getPort(0)->parameter = nullptr;
    LogCapture log;
    take(block(4, 4, {}));
    EXPECT_NE(log.take().find("value NULL."), std::string::npos);
    EXPECT_EQ(grid->grid.write(), before);
}

TEST_F(Grids, BitFlippedBlocksAreRefusedOrReadWithinTheirBytes)
{
    link();
    const auto good = block(4, 4,
        { { 0, 0, "Osc1", kActive }, { 1, 2, "Mix", kActive | kTwoInputs | 0x100 | 0x8000 },
            { 2, 3, "Split", kActive | kSideChain | (3u << kNumOutputsBit) } });
    KT_RecordingContext drawing;
    // The first 24 bytes are all tried, later ones only at every seventh position to keep the run
    // short. Since 7 is odd, the samples drift through the byte positions of larger fields instead
    // of hitting the same one each time.
    for (size_t byte = 0; byte < good.size(); byte += byte < 24 ? 1 : 7)
        for (int bit = 0; bit < 8; ++bit) {
            // An exact-size copy, so the sanitizer sees any read past the block.
            std::vector<uint8_t> damaged(good);
            // The copy is made anew for each bit, so exactly one bit differs from the good block.
            damaged[byte] ^= uint8_t(1 << bit);
            take(damaged);
            // A refused block leaves the earlier grid and an accepted one must be in range, so
            // these limits hold in both cases. Drawing afterwards walks the records with whatever
            // flags the flip produced.
            ASSERT_GE(grid->grid.numLanes, 1);
            ASSERT_LE(grid->grid.numLanes, 4);
            ASSERT_GE(grid->grid.numSlots, 0);
            ASSERT_LE(grid->grid.numSlots, 16);
            grid->draw(&drawing);
            drawing.clearCalls();
        }
}

TEST_F(Grids, NamesAreReadWithinTheirEightBytes)
{
    // Eight characters fill the name field with no room for a terminator. A reader looking for a
    // zero byte would run on into the data behind the name.
    auto b = block(4, 4, { { 0, 0, "ABCDEFGH", kActive } });
    take(b);
    EXPECT_EQ(at(0, 0).getName(), "ABCDEFGH");
    EXPECT_EQ(modules->flags.front(), "ABCDEFGH on");
}

TEST_F(Grids, SelectedModulesThatBecomeHiddenAreDeselectedAfterTheClientUpdate)
{
    link();
    // Without this each additive selection would replace the one before, and only Amp would be
    // selected when the second block arrives.
    grid->multiselection = true;
    take(block(4, 4, { { 0, 0, "Osc1", kActive }, { 0, 1, "Filt", kActive }, { 1, 0, "Amp", kActive } }));
    grid->selectModule("Osc1", true);
    grid->selectModule("Filt", true);
    grid->selectModule("Amp", true);
    grid->notices.clear();
    // In view mode 2 the stacked rack shows the selected modules, so its last list tells what was
    // still selected when the clients were updated.
    grid->viewMode = 2;
    // Osc1 is hidden and no longer active, Filt is hidden but still active. Both leave the
    // selection, yet only the active one appears in the rack's list.
    take(block(4, 4, { { 0, 0, "Osc1", kHidden }, { 0, 1, "Filt", kActive | kHidden }, { 1, 0, "Amp", kActive } }));
    EXPECT_EQ(grid->notices, (std::vector<std::string> { "-Osc1", "-Filt" }));
    EXPECT_EQ(grid->selection, (std::vector<std::string> { "Amp" }));
    // The client update ran before the deselection: it still saw the hidden but selected active one.
    EXPECT_EQ(stack->shown.back(), (std::vector<std::string> { "Filt", "Amp" }));
}

TEST_F(Grids, SelectionNotifiesAndReplacesUnlessAdditiveWithMultiselection)
{
    grid->selectModule("A", false);
    grid->selectModule("B", true); // additive, but no multiselection: replaces
    grid->multiselection = true;
    grid->selectModule("C", true);
    grid->deselectModule("B");
    grid->deselectModule("nobody");
    // The replaced module is announced as gone before the new one is announced. Deselecting a name
    // that isn't selected gives no notice.
    EXPECT_EQ(grid->notices, (std::vector<std::string> { "+A", "-A", "+B", "+C", "-B" }));
    EXPECT_EQ(grid->selection, (std::vector<std::string> { "C" }));
}

// A pin is given as slot and lane, then the pin number. The search looks at lower lanes of the
// input's own slot as well as at the slots above, and passes over records that can't feed the
// wanted lane.
TEST_F(Grids, TheRoutingRuleFindsTheFeedingOutput)
{
    struct Case {
        const char* what;
        std::initializer_list<Record> records;
        KT_View_Grid::PinRef input;
        int lane;
        bool effect;
        std::optional<KT_View_Grid::PinRef> source;
    };
    // The field holds the number of outputs minus one, so 3 stands for four outputs and 1 for two.
    // In the first case below, lane 2 comes out of pin 2 of the four-output record.
    const uint32_t four = kActive | (3u << kNumOutputsBit);
    const uint32_t two = kActive | (1u << kNumOutputsBit);
    const Case cases[] = {
        { "4-output record feeds output c", { { 0, 0, "Split", four } }, { { 1, 2 }, 0 }, 2, false,
            KT_View_Grid::PinRef { { 0, 0 }, 2 } },
        { "same lane, one output", { { 0, 1, "Osc", kActive } }, { { 2, 1 }, 0 }, 1, false,
            KT_View_Grid::PinRef { { 0, 1 }, 0 } },
        { "lower lane in the same slot first", { { 0, 1, "Osc", kActive }, { 1, 1, "Osc2", kActive } },
            { { 1, 3 }, 0 }, 1, false, KT_View_Grid::PinRef { { 1, 1 }, 0 } },
        { "inactive and 2-output records pass", { { 0, 1, "Osc", kActive }, { 1, 1, "Off", 0 }, { 2, 1, "Two", two } },
            { { 3, 1 }, 0 }, 1, false, KT_View_Grid::PinRef { { 0, 1 }, 0 } },
        { "one output in another lane passes", { { 0, 0, "Osc", kActive } }, { { 1, 1 }, 0 }, 1, false, std::nullopt },
        { "slot 0 without effect", {}, { { 0, 2 }, 0 }, 2, false, std::nullopt },
        { "slot 0 of an effect reads the grid input", {}, { { 0, 2 }, 0 }, 2, true,
            KT_View_Grid::PinRef { { -1, 2 }, 0 } },
        { "no source lane", { { 0, 0, "Osc", kActive } }, { { 1, 0 }, 0 }, -1, true, std::nullopt },
    };
    for (const Case& c : cases) {
        // Each block replaces the grid completely, so no record of an earlier case can act as a
        // source. Slot -1 in an expected result stands for the grid input.
        take(block(4, 4, c.records));
        EXPECT_EQ(grid->findSource(c.input, c.lane, c.effect), c.source) << c.what;
    }
}

TEST_F(Grids, TheLaneViewSlidesTowardsTheNewLane)
{
    link();
    grid->viewMode = 1;
    take(block(4, 4, { { 0, 1, "A", kActive }, { 1, 3, "B", kActive }, { 2, 3, "C", kActive } }));
    struct Step {
        int from, to, direction;
    };
    // The expected direction is 2 towards a higher lane, 1 towards a lower one, and 0 when the
    // lane stays the same or there was none before.
    for (const Step& s : { Step { 1, 3, 2 }, Step { 3, 1, 1 }, Step { -1, 2, 0 }, Step { 2, 2, 0 } }) {
        // The starting lane is set directly, so a step doesn't depend on where the previous one
        // ended.
        grid->currentLane = s.from;
        grid->updateClients(s.to);
        EXPECT_EQ(stack->directions.back(), s.direction) << s.from << " -> " << s.to;
        EXPECT_EQ(grid->currentLane, s.to);
    }
    grid->updateClients(3);
    // Lane view 3 lists the modules of that lane in slot order and leaves out A, which is in lane
    // 1.
    EXPECT_EQ(stack->shown.back(), (std::vector<std::string> { "B", "C" }));
}

// There is no link() here, so no stacked rack is set. The update must stop before it stores the
// new lane, otherwise the lane would change with nothing to show it.
TEST_F(Grids, WithoutAStackedRackNothingChangesNotEvenTheLane)
{
    grid->currentLane = 1;
    grid->updateClients(3);
    EXPECT_EQ(grid->currentLane, 1);
}

TEST_F(Grids, ModulatorListsAreDepthFirstFirstSeenAndEndOnLoops)
{
    link();
    grid->modulatorOrder = 0;
    modules->addModule("Osc1", 1);
    modules->addModule("LFO1", 2);
    modules->addModule("Env1", 3);
    modules->addModule("VCA1", 4);
    // The number after the source name is an index into the choices, with 0 for none. Starting at
    // Osc1 the walk finds LFO1, then Env1, whose source LFO1 is already in the list, and so it
    // ends.
    modules->addSource(1, "ModSrc1", 1, { "none", "LFO1", "Env1" }); // Osc1 ← LFO1
    modules->addSource(2, "ModSrc1", 2, { "none", "LFO1", "Env1" }); // LFO1 ← Env1
    modules->addSource(3, "ModSrc1", 1, { "none", "LFO1", "Env1" }); // Env1 ← LFO1: a loop
    modules->addSource(1, "ModSrc2", 0, { "none", "LFO1" });         // unset: skipped
    modules->addSource(4, "VcaMod1", 2, { "none", "LFO1", "Env1" }); // lane 0 only
    modules->addSource(4, "VcaMod2", 1, { "none", "LFO1", "Env1" }); // lane 1 only
    take(block(4, 4, { { 0, 0, "Osc1", kActive } }));
    EXPECT_EQ(modRack->shown.back(), (std::vector<std::string> { "LFO1", "Env1" }));

    std::vector<std::string> vcaLane1;
    grid->collectModulators(4, vcaLane1, 1);
    // The order shows which source was followed: VcaMod2 leads to LFO1 and then Env1, while
    // VcaMod1 would have put Env1 first.
    EXPECT_EQ(vcaLane1, (std::vector<std::string> { "LFO1", "Env1" }));

    grid->modulatorOrder = 2; // view order with no entries: nothing shown
    grid->updateClients(-1);
    EXPECT_TRUE(modRack->shown.back().empty());
    // The view order acts as a filter on the modulators found: "Other" isn't among them and drops
    // out, while a name listed twice is shown twice.
    grid->modulatorViewOrder = { "Env1", "Other", "Env1" };
    grid->updateClients(-1);
    EXPECT_EQ(modRack->shown.back(), (std::vector<std::string> { "Env1", "Env1" }));
}

TEST_F(Grids, TheSelectionViewWithNothingSelectedEmptiesBothRacks)
{
    link();
    modules->addModule("VCA1", 4);
    // VCA1 does have a modulator, so an empty modulator rack shows that it isn't consulted when
    // nothing is selected.
    modules->addSource(4, "VcaMod1", 1, { "none", "LFO1" });
    grid->viewMode = 2;
    grid->modulatorOrder = 0;
    take(block(4, 4, { { 0, 0, "Osc1", kActive } }));
    EXPECT_TRUE(stack->shown.back().empty());
    EXPECT_TRUE(modRack->shown.back().empty());
}

TEST_F(Grids, ChannelItemsMarkAndSetTheInputFields)
{
    take(block(4, 4, { { 0, 2, "Filt", kActive | 0x200 }, { 0, 3, "Quad", kActive | kFourInputs } }));
    const std::array<std::string, 4> texts { "Input 1", "Input 2", "Input 3", "Input 4" };
    // A new menu is built for every call because the check marks are set while it is filled. Four
    // texts are passed but only three input items appear, followed by "same".
    auto marks = [&](GridStructure::Object& record, int input) {
        KT_Menu::Menu menu;
        grid->addChannelMenu(menu, 3, input, 2, texts, record);
        std::vector<std::pair<std::string, bool>> result;
        for (const auto& entry : menu.getEntries())
            if (auto* action = dynamic_cast<KT_Menu::Action*>(entry.get()))
                result.emplace_back(action->getText(), action->isChecked());
        return result;
    };
    EXPECT_EQ(marks(at(0, 2), 0), (std::vector<std::pair<std::string, bool>> {
                                      { "Input 1", false }, { "Input 2", true }, { "Input 3", false }, { "same", false } }));
    // The record with four inputs has no selectable channel, so only "same" may be checked.
    for (const auto& [text, checked] : marks(at(0, 3), 0))
        EXPECT_EQ(checked, text == "same") << "four inputs: " << text;

    KT_Menu::Menu menu;
    grid->addChannelMenu(menu, 3, 0, 2, texts, at(0, 2));
    // The dumps go to the error stream, so it has to be captured around the trigger.
    testing::internal::CaptureStderr();
    menu.findAction("same")->trigger();
    const std::string dumps = testing::internal::GetCapturedStderr();
    // The old 0x200 must be cleared before the new value goes in; merely adding the bits would
    // give 0x1600.
    EXPECT_EQ(at(0, 2).flags & 0x1f00, 0x1400u);
    size_t dumpCount = 0;
    // Each search resumes one character after the last match, so the loop counts every dump header
    // and ends when none is left.
    for (size_t at = 0; (at = dumps.find("'Filt' (", at)) != std::string::npos; ++at)
        ++dumpCount;
    EXPECT_EQ(dumpCount, 2u) << "one dump before and one after: " << dumps;
}

TEST_F(Grids, ToggleAndHideEditTheRecordAndCommitOnce)
{
    link();
    KT_View_Groups::Control* groups = place<KT_View_Groups::Control>({ 0, 400, 200, 40 }, root);
    grid->clientGroups.reset(groups);
    groups->editGroups()[0].elements = { "Osc1", "Filt" };
    take(block(4, 4, { { 0, 0, "Osc1", kActive }, { 0, 1, "Filt", 0 } }));
    // Taking the block already reported states to the rack. Without this, front() would return one
    // of those instead of the first state after the toggle.
    rack->states.clear();
    grid->toggleModule(at(0, 1), false);
    EXPECT_TRUE(at(0, 1).flags & kActive);
    // Switching a module on also selects it, and switching it off below takes it out of the
    // selection again.
    EXPECT_EQ(grid->selection, (std::vector<std::string> { "Filt" }));
    grid->toggleModule(at(0, 1), false);
    EXPECT_FALSE(at(0, 1).flags & kActive);
    EXPECT_TRUE(grid->selection.empty());
    EXPECT_EQ(rack->states.front(), "Filt=1");

    grid->selectModule("Osc1", false);
    grid->hideModule(at(0, 0));
    // Hiding clears the active bit as well as setting the hidden one, and also removes the module
    // from the selection and from its group. A hidden module can't be toggled back on this way.
    EXPECT_EQ(at(0, 0).flags & 3u, kHidden);
    EXPECT_TRUE(grid->selection.empty());
    EXPECT_EQ(groups->getGroups()[0].elements, (std::vector<std::string> { "Filt" }));
    grid->toggleModule(at(0, 0), false); // hidden: nothing
    EXPECT_EQ(at(0, 0).flags & 3u, kHidden);
}

TEST_F(Grids, AGroupSelectionSelectsItsModulesOnlyWithAGroupsView)
{
    link();
    take(block(4, 4, { { 0, 0, "Osc1", kActive }, { 0, 1, "Filt", kActive } }));
    grid->selectModule("Osc1", false);
    grid->selectGroup(1);
    EXPECT_TRUE(grid->selection.empty()) << "no groups view: only the selection ends";
    EXPECT_FALSE(grid->getSelectedGroup());

    KT_View_Groups::Control* groups = place<KT_View_Groups::Control>({ 0, 400, 200, 40 }, root);
    grid->clientGroups.reset(groups);
    // "Ghost" has no record in the grid but is selected all the same: the names come from the
    // group and aren't checked against the modules.
    groups->editGroups()[1].elements = { "Filt", "Ghost" };
    grid->notices.clear();
    grid->selectGroup(1);
    EXPECT_EQ(grid->selection, (std::vector<std::string> { "Filt", "Ghost" }));
    EXPECT_EQ(grid->getSelectedGroup(), 1);
    // Clearing the group also ends the selection of its modules, with one notice each in the order
    // they were selected.
    grid->clearGroupSelection();
    EXPECT_TRUE(grid->selection.empty());
    EXPECT_FALSE(grid->getSelectedGroup());
    EXPECT_EQ(grid->notices, (std::vector<std::string> { "+Filt", "+Ghost", "-Filt", "-Ghost" }));
}

TEST(GridDump, FlagsAreListedBitByBitWithTheSevenNames)
{
    GridStructure::Object o;
    o.setName("Osc1");
    // 0x201 is 513, that is bit 0 and bit 9. A bit without a name is still listed by its value
    // with nothing after the colon. The channel field holds 2, which the dump prints counting from
    // zero as input 1.
    o.flags = 0x201;
    const std::string text = KT_View_Grid::dumpModule(o);
    EXPECT_EQ(text.rfind("'Osc1' (0x", 0), 0u);
    EXPECT_NE(text.find("Inputs: 1 Outputs: 1 Sidechain: false\ninput #0 -> 1\n"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("Flags[513]: 1:KT_Grid_Active 512: ")) << text;

    o.flags = kFourInputs | kSideChain | 0x400000;
    const std::string four = KT_View_Grid::dumpModule(o);
    // With no channel set, an input follows its own number and is marked as Same; the side chain
    // has no such number and shows -1.
    EXPECT_NE(four.find("input #3 -> 3 (Same)\nside chain -> -1 (Same)\n"), std::string::npos) << four;
    EXPECT_EQ(four.find("4194304"), std::string::npos) << "bit 22 is never listed";
}

TEST_F(Grids, InitialisationSizesTheModulesWhileTheWidthIsNegative)
{
    // Without gaps the sizes are plain fractions of the 400 x 320 control: 100 is a quarter of the
    // width, 20 a sixteenth of the height, and the pin distance is a quarter of the module width.
    grid->distanceH = grid->distanceV = 0;
    grid->receiveMessage(nullptr, KT_View_Grid::kMessageViewInitialized, 0, nullptr);
    EXPECT_EQ(grid->moduleWidth, 100);
    EXPECT_EQ(grid->moduleHeight, 20);
    EXPECT_EQ(grid->pinDistance, 25);
    EXPECT_EQ(grid->marginH, 4);
    EXPECT_EQ(grid->marginV, 4);
    grid->receiveMessage(nullptr, KT_View_Grid::kMessageViewInitialized, 0, nullptr);
    EXPECT_EQ(grid->moduleWidth, 100) << "sized once";

    // A negative width asks for sizing again. With zero slots there is nothing to divide the
    // height by, so the height set here must survive.
    grid->moduleWidth = -1;
    grid->moduleHeight = 33;
    take(block(4, 0, {}));
    grid->receiveMessage(nullptr, KT_View_Grid::kMessageViewInitialized, 0, nullptr);
    EXPECT_EQ(grid->moduleHeight, 33) << "no slot: the height is kept";
}

TEST_F(Grids, ClientLinksAreWrittenAndReadBackByName)
{
    rack->setName("Rack A");
    stack->setName("Stack B");
    modRack->setName("Mods");
    KT_View_Groups::Control* groups = place<KT_View_Groups::Control>({ 0, 400, 200, 40 }, root);
    groups->setName("Grp");
    grid->setName("G");
    // The same property takes either kind of rack. A stacked one goes into its own link and leaves
    // the plain rack link empty.
    grid->setProperty("clientRack", 1, "Stack B");
    grid->setProperty("clientModRack", 1, "Mods");
    grid->setProperty("clientGroups", 1, "Grp");
    EXPECT_EQ(grid->clientStackedRack.get(), stack);
    EXPECT_FALSE(grid->clientRack);
    // Linking groups by property also makes the grid their delegate.
    EXPECT_EQ(groups->delegate, grid);
    const std::string text = written([&](std::FILE* f) { grid->outputProperties(f); });
    EXPECT_NE(text.find("\nPROPERTY control='G' name='clientRack' id='1' value='Stack B'"
                        "\nPROPERTY control='G' name='clientModRack' id='1' value='Mods'"
                        "\nPROPERTY control='G' name='clientGroups' id='1' value='Grp'"),
        std::string::npos)
        << text;
    EXPECT_EQ(text.find("DistanceH"), std::string::npos) << "8 and 6 are the defaults";

    testing::internal::CaptureStdout();
    grid->setProperty("clientRack", 1, "Nobody");
    // "Rack A" exists but isn't a groups view, so it is reported just like a missing name.
    grid->setProperty("clientGroups", 1, "Rack A");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("WOOOPS... G wants clientrack Nobody, but it doesn't exist...\n"), std::string::npos) << out;
    EXPECT_NE(out.find("WOOOPS... G wants groups Rack A, but it doesn't exist...\n"), std::string::npos) << out;
    // A failed lookup clears the link that was there before instead of keeping it.
    EXPECT_FALSE(grid->clientStackedRack);
    EXPECT_FALSE(grid->clientGroups);
}

// A negative width means the modules are still to be sized, so zero is a real setting. If it were
// left out of the written properties, a reload would size the modules automatically.
TEST_F(Grids, ModuleSizesOfZeroSurviveAReload)
{
    grid->setName("G");
    grid->moduleWidth = 0;
    grid->moduleHeight = 0;
    const std::string text = written([&](std::FILE* f) { grid->outputProperties(f); });
    EXPECT_NE(text.find("name='ModuleWitdh' id='0' value='0.00'"), std::string::npos) << text;
    EXPECT_NE(text.find("name='ModuleHeight' id='0' value='0.00'"), std::string::npos) << text;
    grid->moduleWidth = 50;
    const std::string other = written([&](std::FILE* f) { grid->outputProperties(f); });
    EXPECT_EQ(other.find("ModuleWitdh' id='0' value='0.00'"), std::string::npos);
}

TEST_F(Grids, EditMenuAttachCommandsStoreOnlyThePointer)
{
    KT_ViewControl* selectorParent = root;
    auto* selector = place<KT_View_ModuleSelector>({ 0, 0, 100, 100 }, selectorParent);
    KT_MenuItem item {};
    // Imitates a choice from the edit menu: the command is the item's id and the control to attach
    // is its data pointer.
    auto choose = [&](int command, KT_ViewControl* control) {
        item.id = command;
        item.data = control;
        grid->handleMenuItem({}, KT_ViewControl::kEditMenuTag, 1, &item);
    };
    // One attach command serves several kinds of control, and the type of the control decides
    // which link it fills.
    choose(KT_View_Grid::kCommandAttach, rack);
    choose(KT_View_Grid::kCommandAttach, selector);
    choose(KT_View_Grid::kCommandAttachModRack, modRack);
    EXPECT_EQ(grid->clientRack.get(), rack);
    EXPECT_EQ(grid->clientModuleSelector.get(), selector);
    EXPECT_EQ(grid->clientModRack.get(), modRack);
    EXPECT_EQ(selector->delegate, nullptr) << "the menu makes no delegate";
    choose(KT_View_Grid::kCommandAttach, stack);
    // The plain and the stacked rack exclude each other, so attaching one clears the other.
    EXPECT_FALSE(grid->clientRack);
    EXPECT_EQ(grid->clientStackedRack.get(), stack);
    // Attaching null detaches the rack only; the selector and the modulator rack have links of
    // their own.
    choose(KT_View_Grid::kCommandAttach, nullptr);
    EXPECT_FALSE(grid->clientStackedRack);
    EXPECT_EQ(grid->clientModuleSelector.get(), selector) << "kept";
    EXPECT_EQ(grid->clientModRack.get(), modRack) << "kept";
}

TEST_F(Grids, MessagesEndTheSelectionAndReadTheModulatorOrder)
{
    link();
    for (const char* name : { "Mod LFO 1", "LFO 1", "Env", "Trail " }) {
        auto* child = make<TestControl>({ 0, 0, 10, 10 }, modRack);
        child->setName(name);
    }
    grid->receiveMessage(nullptr, KT_View_Grid::kMessageViewInitialized, 0, nullptr);
    // The order follows the rack's children. "Mod LFO 1" gives the part after its first space,
    // "LFO 1" the part before it, and "Env" stays whole. A trailing space leaves an empty name,
    // which still takes its place in the list.
    EXPECT_EQ(grid->modulatorViewOrder, (std::vector<std::string> { "LFO 1", "LFO", "Env", "" }));

    grid->selectModule("Osc1", false);
    grid->groupHighlight = 2;
    grid->notices.clear();
    // A preset change ends the selection with the usual notice and also drops the highlighted
    // group, even though that was set without selecting one.
    grid->receiveMessage(nullptr, KT_View_Grid::kMessagePresetChanged, 0, nullptr);
    EXPECT_EQ(grid->notices, (std::vector<std::string> { "-Osc1" }));
    EXPECT_FALSE(grid->groupHighlight);
}

namespace {

/** Keeps the points of every stroked path. */
class PathContext : public KT_RecordingContext {
public:
    void strokePath(std::vector<vec2>& path, bool closed, float width) override
    {
        // The points are copied before the base class gets the path, which is passed by a
        // reference that can be written to.
        paths.push_back(path);
        KT_RecordingContext::strokePath(path, closed, width);
    }
    std::vector<std::vector<vec2>> paths;
};

// Fixes the module and pin sizes so that positions can be worked out by hand, and sends all
// drawing to a context that also keeps the stroked points.
class GridDrawing : public Grids {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the lines below use the view manager and the
        // grid.
        Grids::SetUp();
        viewMan->setContext(&paths);
        grid->moduleWidth = 60;
        grid->moduleHeight = 20;
        grid->pinWidth = 4;
        grid->pinHeight = 6;
        grid->pinDistance = 10;
        grid->distanceH = 10;
        grid->distanceV = 6;
    }
    KT_Colour* colour(const char* slot, uint32_t rgba)
    {
        auto* c = new KT_Colour(viewMan.get(), (std::string("grid ") + slot).c_str(), rgba);
        viewMan->addColour(c);
        grid->setColourForSlotName(c, slot);
        return c;
    }
    std::vector<std::string> drawn()
    {
        paths.clearCalls();
        // The stroked points are kept apart from the recorded calls, so both are emptied before
        // each draw.
        paths.paths.clear();
        grid->draw(&paths);
        return paths.calls();
    }
    static std::vector<std::string> matching(const std::vector<std::string>& calls, const char* prefix)
    {
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c.rfind(prefix, 0) == 0)
                out.push_back(c);
        return out;
    }
    PathContext paths;
};

} // namespace

TEST_F(GridDrawing, PinsSpreadAroundTheModuleCentre)
{
    // The module is 60 wide, so its centre is at x 130. With a pin distance of 10, two pins sit at
    // 125 and 135 and four at 115, 125, 135 and 145. Inputs are 4 above the body and outputs 4
    // below it.
    const vec2 origin { 100, 50 };
    EXPECT_EQ(grid->pinPosition(origin, 0, 2, true).x, 125);
    EXPECT_EQ(grid->pinPosition(origin, 1, 2, true).x, 135);
    EXPECT_EQ(grid->pinPosition(origin, 0, 2, true).y, 46);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(grid->pinPosition(origin, i, 4, false).x, 130 - 15 + 10 * i);
    EXPECT_EQ(grid->pinPosition(origin, 0, 4, false).y, 50 + 20 + 4);
    EXPECT_EQ(grid->pinPosition(origin, 0, 1, false).x, 130);
    take(block(4, 3, {}));
    // Slot -1 stands for the input row, exactly one module height above the top edge. A slot equal
    // to the slot count, here 3, is the output row. Ordinary slots are 34 apart.
    EXPECT_EQ(grid->moduleOrigin({ -1, 1 }).y, -20);
    EXPECT_EQ(grid->moduleOrigin({ 3, 1 }).y, 320) << "the output row sits at the bottom edge";
    EXPECT_EQ(grid->moduleOrigin({ 2, 1 }), (vec2 { 70, 4 + 2 * 34 }));
}

TEST_F(GridDrawing, WithoutABoundParameterOnlyTheFrameIsDrawn)
{
    colour("Background", 0x101010FF);
    colour("Border", 0xFFFFFFFF);
    colour("Moduleback", 0x00FF00FF);
    take(block(4, 4, { { 0, 0, "Osc1", kActive } }));
    // The record stays in the grid, so it's the missing parameter and not an empty grid that keeps
    // the module from being drawn.
    grid->getPort(0)->parameter = nullptr;
    const auto calls = drawn();
    EXPECT_EQ(matching(calls, "fillRect"), (std::vector<std::string> { "fillRect 0 0 400 320" }));
    EXPECT_EQ(matching(calls, "strokeRect"), (std::vector<std::string> { "strokeRect 0.5 0.5 399 319 0.8" }));
    EXPECT_TRUE(matching(calls, "drawText").empty());
}

TEST_F(GridDrawing, DraggingWithinOneLaneShowsWhereTheModuleLands)
{
    // Every body is filled: active ones, the place the dragged one left, the floating copy; the control's
    // own fill comes first.
    colour("Moduleback", 0x00FF00FF);
    colour("Background", 0x000000FF);
    take(block(1, 8, { { 0, 0, "M0", kActive }, { 1, 0, "M1", kActive }, { 2, 0, "M2", kActive }, { 3, 0, "M3", kActive },
                         { 4, 0, "M4", kActive }, { 5, 0, "M5", kActive }, { 6, 0, "M6", kActive } }));
    const float pitch = grid->slotPitch();
    // Returns the y of each rectangle filled at x 0, the left edge of lane 0. The text after the
    // prefix starts with y, and stof stops at the next space.
    auto tops = [&] {
        std::vector<float> y;
        for (const auto& c : matching(drawn(), "fillRect 0 "))
            y.push_back(std::stof(c.substr(std::string("fillRect 0 ").size())));
        // Drops the control's own fill. This relies on the background colour being set; without it
        // the first module would be lost and every index below would be off by one.
        y.erase(y.begin());
        return y;
    };
    const std::vector<float> still = tops();
    // Module 5 is dragged onto slot 2, so 2, 3 and 4 move down by one slot to make room, while
    // those outside the range stay. Entry 5 isn't compared, since it is the place the module left.
    grid->pressedCoord = { 5, 0 };
    grid->hoverCoord = { 2, 0 };
    const std::vector<float> moving = tops();
    ASSERT_EQ(moving.size(), still.size() + 1) << "the floating copy is drawn last";
    for (int s : { 2, 3, 4 })
        EXPECT_EQ(moving[size_t(s)], still[size_t(s)] + pitch) << s;
    for (int s : { 0, 1, 6 })
        EXPECT_EQ(moving[size_t(s)], still[size_t(s)]) << s;

    // Dragging the other way moves the modules in between up by one slot to close the gap.
    grid->pressedCoord = { 2, 0 };
    grid->hoverCoord = { 5, 0 };
    const std::vector<float> down = tops();
    for (int s : { 3, 4, 5 })
        EXPECT_EQ(down[size_t(s)], still[size_t(s)] - pitch) << s;
}

TEST_F(GridDrawing, LabelsSplitOffAnInstanceNumber)
{
    grid->numberWidth = 12;
    struct Case {
        const char* name;
        uint32_t flags;
        float numberSize;
        const char* label;
        const char* number; // null: no number drawn
    };
    // A 2 is split off the name while a 5 stays in the label and is drawn with number 1. With a
    // number size of 0 no number is drawn, and then only the flag for numbered names removes the
    // digit from the label.
    const Case cases[] = {
        { "Osc2", kActive, 8, "Osc", "2" },
        { "Osc5", kActive, 8, "Osc5", "1" },
        { "Env1", kActive | kNumberedName, 0, "Env", nullptr },
        { "Lfo1", kActive, 0, "Lfo1", nullptr },
    };
    for (const Case& c : cases) {
        grid->numberFontSize = c.numberSize;
        take(block(1, 1, { { 0, 0, c.name, c.flags } }));
        const auto texts = matching(drawn(), "drawText");
        ASSERT_FALSE(texts.empty()) << c.name;
        // The label is the first text drawn for a module, and its closing quote in the prefix
        // makes "Osc" differ from "Osc5".
        EXPECT_EQ(texts[0].rfind(std::string("drawText '") + c.label + "'", 0), 0u) << c.name << ": " << texts[0];
        size_t labelled = 0;
        for (const auto& t : texts)
            labelled += t.rfind(std::string("drawText '") + (c.number ? c.number : "#") + "'", 0) == 0;
        EXPECT_EQ(labelled, c.number ? 1u : 0u) << c.name;
    }
}

TEST_F(GridDrawing, AHiddenActiveModuleLooksInactiveWithoutALabel)
{
    colour("Moduleback", 0x00FF00FF);
    colour("ModulebackOff", 0x444444FF);
    take(block(1, 1, { { 0, 0, "Osc1", kActive | kHidden } }));
    const auto calls = drawn();
    EXPECT_TRUE(matching(calls, "drawText").empty());
    // The inactive fill, after its colour.
    const auto fill = std::find(calls.begin(), calls.end(), "fillRect 0 4 60 20");
    ASSERT_NE(fill, calls.end());
    // The call just before the fill must set the inactive colour: 0x44 is 68, and 68 / 255 is
    // about 0.267. The active colour would start with 0.
    EXPECT_NE(fill[-1].find("setColourRGBA 0.266"), std::string::npos) << fill[-1];
}

TEST_F(GridDrawing, CurvedWiresBulgeByLaneDistance)
{
    colour("Line", 0xFFFFFFFF);
    const uint32_t two = kActive | kTwoInputs | 0x100 | 0x4000; // both inputs read lane 0
    struct Case {
        const char* what;
        std::initializer_list<Record> records;
        float bulge; // in module heights
    };
    // The values fit 2 module heights for neighbouring slots plus 3 for each further step: one
    // more slot gives 5, and three lanes give 2 + 9 = 11. At a height of 20 that is 40, 100 and
    // 220 pixels.
    const Case cases[] = {
        { "adjacent slots of one lane", { { 0, 0, "Src", kActive }, { 1, 0, "Dst", two } }, 2 },
        { "two slots apart in one lane", { { 0, 0, "Src", kActive }, { 2, 0, "Dst", two } }, 5 },
        { "three lanes across", { { 0, 0, "Src", kActive }, { 1, 3, "Dst", kActive | kTwoInputs | 0x100 | 0x4000 } },
            11 },
    };
    for (const Case& c : cases) {
        take(block(4, 3, c.records));
        drawn();
        ASSERT_FALSE(paths.paths.empty()) << c.what;
        const auto& p = paths.paths.front();
        const vec2 p0 = p.front();
        const vec2 p1 = p.back();
        const float b = c.bulge * grid->moduleHeight;
        // The number of segments is one less than the number of points, so the point after the
        // first lies at t = 1 / n whatever resolution the curve is drawn with.
        const int n = int(p.size()) - 1;
        const float t = 1.0f / float(n);
        // A cubic through both ends: at t = 1 the three terms add up to p1.y - p0.y and the bulge
        // cancels out. It starts and ends with the same slope, (p1.y - p0.y - b) / 2, so a larger
        // bulge makes both ends steeper. Meanwhile x eases in and out with no slope at either end.
        const float expected = p0.y + (p1.y - p0.y - b) / 2 * t + 3 * (p1.y - p0.y + b) / 2 * t * t
            + (p0.y - p1.y - b) * t * t * t;
        EXPECT_NEAR(p[1].y, expected, 1e-3) << c.what;
        EXPECT_NEAR(p[1].x, p0.x + (p1.x - p0.x) * (3 * t * t - 2 * t * t * t), 1e-3) << c.what;
    }
}

TEST_F(GridDrawing, AHighlightedGroupFramesItsMembersOnly)
{
    colour("Line Ch 2", 0xFF0000FF);
    KT_View_Groups::Control* groups = place<KT_View_Groups::Control>({ 0, 400, 200, 40 }, root);
    grid->clientGroups.reset(groups);
    groups->editGroups()[1].elements = { "Osc1" };
    grid->targetFrameSize = 3;
    take(block(4, 1, { { 0, 0, "Osc1", kActive }, { 0, 1, "Filt", kActive } }));
    grid->groupHighlight = 1;
    // With no border colour set, the frame is the only stroked rectangle. It encloses the body of
    // Osc1 at (0, 4) and nothing is drawn around Filt in the next lane.
    EXPECT_EQ(matching(drawn(), "strokeRect"), (std::vector<std::string> { "strokeRect 0 4 60 20 3" }));
    // The group keeps its place in the list and only its id changes, which shows that the
    // highlight is looked up by id and not by index.
    groups->editGroups()[1].id = 7; // no group with the highlighted id: no frame, painting goes on
    EXPECT_TRUE(matching(drawn(), "strokeRect").empty());
}
