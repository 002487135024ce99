// The saver's module mode: binding, the click that attaches the browser and
// toggles the client pane, the module menu, the settings clipboard across
// editors and threads, saving module presets, texts sent to the port.

#include "SaverFixture.h"

#include "KT_View_Label.h"
#include "KT_View_PresetSelector.h"

#include <thread>

namespace kt_test {
namespace {

// The browser's own selector.
using LinkedSelector = KT_View_PresetSelector;

// Adds a browser and module binding to the saver fixture. The three pointers stay null until
// makeBrowser runs, and tests that need a saver without a folder tree depend on not calling it, or
// on calling it late.
class ModuleSaverTest : public SaverFixture<PresetListTest> {
protected:
    KT_View_PresetManager* folders = nullptr;
    LinkedSelector* selector = nullptr;
    KT_View_Pane* pane = nullptr;

    // Gives the control its name, puts it below the root control and hands it back with its own
    // type, so the members need no cast.
    template <class T>
    T* named(T* control, const char* name)
    {
        control->setName(name);
        viewMan->getRootControl()->addControl(control, -1, false);
        return control;
    }
    /** The browser's folder tree, selector and a client pane, all named as the saver looks for them. */
    void makeBrowser()
    {
        KT_Rect bounds { 0, 40, 100, 100 };
        folders = named(new KT_View_PresetManager(viewMan.get(), &bounds), "_PresetFolders");
        selector = named(new LinkedSelector(viewMan.get(), &bounds), "_ModulePresets");
        pane = named(new KT_View_Pane(viewMan.get(), &bounds), "ClientPane");
        // Hidden from the start, so the first click has something to show.
        pane->setVisible(false, -1, false);
    }
    // Each call makes another saver, even for the same module. Connecting the preset port to a
    // parameter with these names is what switches it to module mode.
    KT_View_PresetSaver& moduleSaver(const std::string& longName, const std::string& shortName)
    {
        KT_View_PresetSaver& saver = makeSaver();
        saver.connectParameterPort(KT_View_PresetSaver::kPortPreset, modulePreset(longName, shortName));
        return saver;
    }
};

TEST_F(ModuleSaverTest, BindingMakesTheModulesListOnceAndNamesTheBrowserLabel)
{
    KT_Rect bounds { 0, 0, 50, 12 };
    // The label has to exist before the saver is bound, since the binding writes the module's name
    // into it.
    auto* label = named(new KT_View_Label(viewMan.get(), &bounds), "_PresetType");
    KT_View_PresetSaver& saver = moduleSaver("Amp Envelope", "AmpEnv");
    EXPECT_TRUE(saver.isModuleMode());
    EXPECT_EQ(saver.getModuleName(), "Amp Envelope");
    EXPECT_EQ(saver.getModuleShortName(), "AmpEnv");
    EXPECT_STREQ(label->getText(), "Amp Envelope");
    moduleSaver("Amp Envelope", "AmpEnv");
    // Two savers were bound to the module by now, yet the manager was asked for one list: the
    // second saver shares the first one's.
    EXPECT_EQ(manager.made, (std::vector<std::string> { "Amp Envelope|AmpEnv|2|64" }));

    LogCapture log;
    KT_View_PresetSaver& tuning = moduleSaver("Tuning", "MTunN");
    EXPECT_EQ(tuning.getModuleName(), "Tuning");
    // The searched text has to match the logged message letter for letter, its spelling included.
    EXPECT_NE(log.take().find("NO TUNINGTBALE FOUND - Test"), std::string::npos);
    EXPECT_EQ(tuning.getParamInfo(KT_View_PresetSaver::kPortLockable), nullptr);
}

TEST_F(ModuleSaverTest, ClicksAttachTheBrowserAndToggleTheClientPane)
{
    makeBrowser();
    KT_View_PresetSaver& amp = moduleSaver("Amp Envelope", "AmpEnv");
    KT_View_PresetSaver& mod = moduleSaver("Mod Envelope", "ModEnv");
    // Both savers share one pane. What a click does depends on the saver the selector is linked
    // to: the same saver toggles the pane, another one takes over the browser.
    amp.setClientPane(pane);
    mod.setClientPane(pane);

    amp.mouseDown({ 5, 5 }, 0);
    EXPECT_EQ(folders->getModuleName(), "Amp Envelope");
    EXPECT_EQ(std::string(selector->getModuleName()), "Amp Envelope");
    EXPECT_EQ(selector->getSaver(), &amp);
    EXPECT_TRUE(pane->isVisible(true)) << "the first click shows the pane";

    amp.mouseDown({ 5, 5 }, 0);
    EXPECT_FALSE(pane->isVisible(true)) << "the second click on the same saver hides it";

    amp.mouseDown({ 5, 5 }, 0);
    // The pane is visible and linked to the first saver at this point. A plain toggle would hide
    // it, so the check that it stays shown proves that relinking comes first.
    mod.mouseDown({ 5, 5 }, 0);
    EXPECT_TRUE(pane->isVisible(true)) << "another saver relinks the browser and leaves the pane shown";
    EXPECT_EQ(selector->getSaver(), &mod);
    EXPECT_EQ(folders->getModuleName(), "Mod Envelope");
    EXPECT_EQ(viewMan->getPopUpCount(), 0);
}

TEST_F(ModuleSaverTest, MenuInsteadOfTheBrowserOnControlClickWithoutTreeOrWhenSwitchedOff)
{
    KT_View_PresetSaver& saver = moduleSaver("Amp Envelope", "AmpEnv");
    // Paste is disabled because nothing has been copied yet; the expected entries rely on an empty
    // settings clipboard.
    const std::vector<std::string> menu { "Copy", "Paste (disabled)", "Save Amp Envelope settings", "Show in File Manager" };
    EXPECT_EQ(menuOf(saver, 0), menu) << "no folder tree";
    // Made halfway through on purpose: the same saver shows its menu without the tree and attaches
    // the browser once there is one.
    makeBrowser();
    EXPECT_TRUE(menuOf(saver, 0).empty()) << "a plain click attaches the browser";
    EXPECT_EQ(menuOf(saver, KT_ViewControl::kModControl), menu);
    saver.openBrowserOption = false;
    EXPECT_EQ(menuOf(saver, 0), menu);

    // canCopyPaste removes both Copy and Paste, canSave the save entry. Showing the file depends
    // on neither.
    saver.canCopyPaste = false;
    saver.canSave = false;
    EXPECT_EQ(menuOf(saver, 0), (std::vector<std::string> { "Show in File Manager" }));

    KT_View_PresetSaver& tuning = moduleSaver("Tuning", "MTunN");
    tuning.openBrowserOption = false;
    // The tuning saver has no save entry although its canSave was left alone.
    EXPECT_EQ(menuOf(tuning, 0), (std::vector<std::string> { "Copy", "Paste (disabled)", "Show in File Manager" }));
}

TEST_F(ModuleSaverTest, MenuListsTheModulesPresetsAndLoadsTheChosenOne)
{
    KT_View_PresetSaver& saver = moduleSaver("Amp Envelope", "AmpEnv");
    auto* list = dynamic_cast<TestList*>(vi->getModulePresetList("Amp Envelope"));
    ASSERT_NE(list, nullptr);
    PresetRootFolder* root = list->getRootFolder();
    // The folder is added by hand and points at a directory that the next lines fill; it is then
    // selected, and the menu lists the presets of the selected folder below the separator.
    auto* local = static_cast<PresetFileFolder*>(
        root->addChild(std::make_unique<PresetFSFolder>("Local", (presets / "Envelope").string())));
    write(presets / "Envelope/Pluck.z2i", "#cm=AmpEnv\n");
    write(presets / "Envelope/Swell.z2i", "#cm=AmpEnv\n");
    list->setSelectedFolder(local, false);
    list->setMaxNameLength(64);
    const std::vector<std::string> shown = menuOf(saver, 0, "Swell");
    EXPECT_EQ(shown, (std::vector<std::string> { "Copy", "Paste (disabled)", "Save Amp Envelope settings",
                         "Show in File Manager", "-", "Pluck", "Swell" }));
    // One choice has three effects, checked in turn: the list loads the file, the engine's
    // parameter receives the name and the saver displays it.
    EXPECT_EQ(list->loads, (std::vector<std::string> { (presets / "Envelope/Swell.z2i").string() }));
    EXPECT_EQ(engineText(), "Swell");
    EXPECT_EQ(saver.getDisplayedName(), "Swell");

    std::vector<std::string> revealed;
    // Takes the place of the real file manager. It writes to a local vector, so the saver mustn't
    // call it after this test has ended.
    saver.setRevealFunction([&revealed](const std::string& path) {
        revealed.push_back(path);
        return true;
    });
    saver.showInFinder();
    EXPECT_EQ(revealed, (std::vector<std::string> { (presets / "Envelope/Swell.z2i").string() }));
}

TEST_F(ModuleSaverTest, CopyAndPasteBetweenModulesSharingAPresetFolder)
{
    bridge->states["Amp Envelope"] = "amp-state";
    KT_View_PresetSaver& amp = moduleSaver("Amp Envelope", "AmpEnv");
    KT_View_PresetSaver& mod = moduleSaver("Mod Envelope", "ModEnv");
    KT_View_PresetSaver& delay = moduleSaver("Delay", "Dly");
    amp.setPortText(0, "Pluck");
    EXPECT_FALSE(mod.canPaste());
    menuOf(amp, KT_ViewControl::kModControl, "Copy");
    EXPECT_EQ(menuOf(mod, KT_ViewControl::kModControl)[1], "Paste") << "both envelopes file under \"Envelope\"";
    EXPECT_EQ(menuOf(delay, KT_ViewControl::kModControl)[1], "Paste (disabled)");
    // Called directly, past the disabled menu entry: paste itself has to refuse settings of a
    // module with another folder.
    delay.paste();
    EXPECT_TRUE(bridge->loadedStates.empty());

    // The name is changed after copying. That the paste still brings "Pluck" shows that the
    // clipboard keeps the name from the moment of the copy and doesn't ask the source saver again.
    amp.setPortText(0, "Other");
    menuOf(mod, KT_ViewControl::kModControl, "Paste");
    // Each record joins the receiving module and the state: the bytes copied from the amp envelope
    // were loaded into the mod envelope.
    EXPECT_EQ(bridge->loadedStates, (std::vector<std::string> { "Mod Envelope:amp-state" }));
    EXPECT_EQ(mod.getDisplayedName(), "Pluck");
    EXPECT_EQ(engineText(), "Pluck");
}

TEST_F(ModuleSaverTest, PasteInAnotherEditorCarriesTheSettingsAndTheName)
{
    bridge->states["Amp Envelope"] = "amp-state";
    KT_View_PresetSaver& amp = moduleSaver("Amp Envelope", "AmpEnv");
    amp.setPortText(0, "Pluck");
    amp.copy();

    // A second instance's editor over its own engine.
    KT_HeadlessTestProduct otherEngine;
    otherEngine.engage();
    {
        // The bridge and the view live in an inner block, so both are gone before the engine below
        // them is disengaged.
        SaverBridge otherBridge(&otherEngine);
        KT_Headless_ViewMan otherView(&otherBridge);
        otherView.addControl(new KT_View_Pane(&otherView, nullptr), nullptr);
        KT_View_PresetSaver& other = makeSaver({ 0, 0, 60, 14 }, &otherView);
        KT_parameter* record = otherBridge.findParameter("Test", "LongTxt");
        // A private copy of the record is renamed to the module, which leaves the engine's own
        // parameter untouched. The id stays the same, so the pasted name still reaches that
        // parameter.
        auto copy = std::make_unique<KT_parameter>(*record);
        std::snprintf(copy->longName, sizeof copy->longName, "%s", "Amp Envelope");
        other.connectParameterPort(0, copy.get());
        ASSERT_TRUE(other.canPaste());
        other.paste();
        EXPECT_EQ(otherBridge.loadedStates, (std::vector<std::string> { "Amp Envelope:amp-state" }));
        EXPECT_EQ(other.getDisplayedName(), "Pluck");
        EXPECT_STREQ(static_cast<const char*>(otherBridge.getParameterValue(record->ParamID)), "Pluck");
        otherBridge.releaseModulePresetLists();
        // The saver is unbound before the block ends, because the copied parameter it points to is
        // freed there.
        other.connectParameterPort(0, nullptr);
    }
    otherEngine.disengage();
}

// Both writers store records whose parts agree with each other: module and preset name are equal,
// and all 64 bytes belong to that module. A reader that meets "Envelope" with a 'd' in the state
// has caught a mix of two stores.
TEST(ModuleSettingsClipboard, CopiesFromTwoThreadsNeverTearTheRecord)
{
    ModuleSettingsClipboard::clear();
    auto writer = [](const std::string& module, char byte) {
        for (int i = 0; i < 2000; ++i)
            ModuleSettingsClipboard::store({ module, module, std::vector<uint8_t>(64, uint8_t(byte)) });
    };
    std::thread a(writer, "Envelope", 'e');
    std::thread b(writer, "Delay", 'd');
    int checked = 0;
    // Runs on past 2000 rounds until at least one record was read, as the writers may start late.
    // It does come to an end, since nothing clears the clipboard before the joins and a stored
    // record stays readable.
    for (int i = 0; i < 2000 || checked == 0; ++i) {
        if (auto content = ModuleSettingsClipboard::load()) {
            const uint8_t expected = content->module == "Envelope" ? 'e' : 'd';
            // These checks have to be the kind that carries on: leaving the function early would
            // destroy threads that are still joinable, which terminates the program.
            EXPECT_EQ(content->presetName, content->module);
            EXPECT_EQ(content->state, std::vector<uint8_t>(64, expected));
            ++checked;
        }
        (void)ModuleSettingsClipboard::holdsModule("Envelope");
    }
    a.join();
    b.join();
    EXPECT_GT(checked, 0);
    // The clipboard is shared by the whole process, so a record left here would enable Paste in
    // tests that expect it disabled.
    ModuleSettingsClipboard::clear();
}

TEST_F(ModuleSaverTest, SaveModuleOpensItsDialogAndSavesTheCleanedName)
{
    KT_View_PresetSaver& saver = moduleSaver("Amp Envelope", "AmpEnv");
    auto* list = dynamic_cast<TestList*>(vi->getModulePresetList("Amp Envelope"));
    ASSERT_NE(list, nullptr);
    auto* local = static_cast<PresetFileFolder*>(list->getRootFolder()->addChild(
        std::make_unique<PresetFSFolder>("Local", (presets / "Envelope").string())));
    // No preset is written beforehand in this test, so the directory has to be made explicitly.
    local->createDirectoryIfMissing();
    list->setSelectedFolder(local, false);
    list->setMaxNameLength(64);
    bridge->states["Amp Envelope"] = "amp-state";
    saver.setPortText(0, "Pluck");

    answerDialogs("Save", "../x");
    saver.saveModule();
    EXPECT_EQ(viewMan->lastDialogName, "KT_View_PresetSaver.saveModule");
    EXPECT_EQ(viewMan->lastDialogArguments["TitleText"], "Amp Envelope settings");
    EXPECT_EQ(viewMan->lastDialogArguments["NameText"], "Pluck");
    EXPECT_EQ(viewMan->lastDialogArguments["NameSize"], "64");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Saving module preset failed!|The name '../x' contains characters that are not allowed.");
    // Seen from the Envelope folder, "../x" would end up as x.z2i directly in the presets folder.
    EXPECT_FALSE(fs::exists(presets / "x.z2i"));

    // The blanks at both ends and the byte \x03 go, so the file and the parameter are named
    // "Soft".
    answerDialogs("Save", " Soft\x03 ");
    saver.saveModule();
    EXPECT_TRUE(fs::exists(presets / "Envelope/Soft.z2i"));
    EXPECT_EQ(engineText(), "Soft") << "the saved name is written back into the module's parameter";
    EXPECT_EQ(saver.getDisplayedName(), "Soft");
}

TEST_F(ModuleSaverTest, PortTextIsCutAtAWholeCharacterBelowTheMaximum)
{
    KT_View_PresetSaver& unbound = makeSaver();
    // Without a bound parameter there is nowhere to send the text, and the call reports that with
    // false.
    EXPECT_FALSE(unbound.setPortText(0, "Lead"));

    KT_View_PresetSaver& saver = moduleSaver("Amp Envelope", "AmpEnv");
    struct Case {
        std::string sent;
        std::string stored;
    } cases[] = {
        { std::string(70, 'a'), std::string(63, 'a') },
        { std::string(63, 'b'), std::string(63, 'b') },
        { std::string(62, 'c') + "\xc3\xbc", std::string(62, 'c') }, // the two-byte letter would end at byte 64
        { "", "" },
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(saver.setPortText(0, c.sent));
        EXPECT_EQ(engineText(), c.stored) << c.sent.size();
        EXPECT_EQ(saver.getDisplayedName(), c.stored);
    }

    KT_View_PresetSaver& roomless = makeSaver();
    // With a maximum of 0 there is no byte to spare, so the length mustn't be worked out as one
    // less than the maximum without a check. The call still succeeds.
    roomless.connectParameterPort(0, modulePreset("Amp Envelope", "AmpEnv", 0));
    EXPECT_TRUE(roomless.setPortText(0, "Lead"));
    EXPECT_EQ(engineText(), "") << "a maximum of 0 sends an empty text";
}

} // namespace
} // namespace kt_test

namespace kt_test {
namespace {

TEST_F(ModuleSaverTest, SetupLinesCarryThePropertiesAndTheClientPane)
{
    makeBrowser();
    KT_View_PresetSaver& saver = makeSaver();
    saver.setProperty("openBrowserOption", 0, "NO");
    // The name is looked up while the property is being set, so the pane has to exist before this
    // line.
    saver.setProperty("clientpane", 1, "ClientPane");
    EXPECT_FALSE(saver.openBrowserOption);
    EXPECT_TRUE(saver.canCopyPaste);
    EXPECT_EQ(saver.getClientPane(), pane);

    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    saver.outputProperties(file);
    // Going back to the start is needed before reading what was just written through the same
    // stream.
    std::rewind(file);
    std::string written;
    // The character is held as an int, because EOF has to stay distinct from each byte value.
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
        written.push_back(char(c));
    std::fclose(file);
    EXPECT_NE(written.find(std::string("name='clientpane' id='1' value='ClientPane'")), std::string::npos) << written;
    EXPECT_NE(written.find("openBrowserOption"), std::string::npos) << written;
    EXPECT_EQ(written.find("canSave"), std::string::npos) << "defaults are not written: " << written;

    // A name that no control has clears the earlier link instead of keeping it.
    saver.setProperty("clientpane", 1, "Nowhere");
    EXPECT_EQ(saver.getClientPane(), nullptr);
    // The UI editor's "Attach Pane" choice.
    KT_MenuItem item {};
    item.id = 16;
    // The item carries the pane as a pointer to the base class, so the cast is made here, where
    // the full type is known.
    item.data = static_cast<KT_ViewControl*>(pane);
    EXPECT_TRUE(saver.handleMenuItem({ 0, 0 }, KT_ViewControl::kEditMenuTag, 1, &item));
    EXPECT_EQ(saver.getClientPane(), pane);
    // A null item counts as handled, so closing the menu without a choice is no error.
    EXPECT_TRUE(saver.handleMenuItem({ 0, 0 }, KT_ViewControl::kEditMenuTag, 0, nullptr)) << "nothing chosen";
}

} // namespace
} // namespace kt_test
