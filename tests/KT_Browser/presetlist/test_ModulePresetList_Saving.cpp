// Saving presets: the default folder, the state written as the file, the
// question before an existing file is replaced with its backups, and a failed
// write that leaves the old file and the old current preset.
#include "PresetListFixture.h"

#include "KT_ArchiveJobs.h"
#include "KT_Dialog.h"

#include <thread>

using namespace kt_test;

namespace {

// The editor bridge that records the engine's instance flag and may answer an empty state. While the save takes
// its state, the host saves its project on a thread of its own.
class SaveBridge : public KT_Headless_View_Interface {
public:
    using KT_Headless_View_Interface::KT_Headless_View_Interface;
    // Records a value only when the ID belongs to the instance flag, and reads it as a float only
    // in that case, since other parameters may carry another type. The call goes on to the base
    // whatever the ID is, so the recording changes nothing for the engine.
    void view_setParameter(int id, const void* value) override
    {
        const KT_parameter* flag = findParameter("PCore", "0Instnc");
        // The lookup may find nothing, so the pointer is tested before its ParamID is read.
        if (flag && id == flag->ParamID)
            flagParameterSets.push_back(*static_cast<const float*>(value));
        KT_Headless_View_Interface::view_setParameter(id, value);
    }
    // Notes the switch before passing it on: on becomes 1.0 and off becomes 0.0, so one complete
    // save leaves { 1, 0 } in the list. A missing 0 would mean that the flag stayed on after the
    // save.
    void setInstanceFlag(bool on) override
    {
        instanceFlags.push_back(on ? 1.0f : 0.0f);
        KT_Headless_View_Interface::setInstanceFlag(on);
    }
    // With emptyState set, this returns before the host thread starts, so hostState and lastState
    // keep what an earlier call left there.
    std::vector<uint8_t> getStateInfo(const char* moduleName) override
    {
        if (emptyState)
            return {};
        // The host asks for its state in the middle of the save and from another thread. That is
        // the moment when a flag seen by all threads would strip the instance lines from the
        // host's project too.
        std::thread host([this] {
            int length = 0;
            const char* text = getAudioMan()->getStateInfo(length, true, nullptr);
            // Copied with the reported length, so the copy does not depend on a terminating zero
            // or stop at one inside the text.
            hostState.assign(text, size_t(length));
        });
        // Joined before the save's own state is taken. The two requests therefore never overlap,
        // and the test can read hostState afterwards without a lock.
        host.join();
        lastState = KT_Headless_View_Interface::getStateInfo(moduleName);
        return lastState;
    }
    // Returns a reference to a member, so a test can change the target format after the bridge has
    // been installed.
    const std::string& getPatchExtension() const override { return patchExtension; }
    std::vector<float> instanceFlags;
    std::vector<float> flagParameterSets;
    std::vector<uint8_t> lastState;
    std::string hostState;
    bool emptyState = false;
    std::string patchExtension = "z2i";
};

// Parameters of the core module that belong to the instance (0x8000), as lines of a state text.
const char* const kInstanceLines[] = { "\nPagesOn=", "\nUI_op=", "\nGFile=", "\nDFold=", "\nCtrlA=" };

// Replaces the editor bridge and answers both kinds of message box, so that a save runs to its end
// with no user. What was said lands in "shown", what was asked in "asked".
class PresetSaving : public PresetListTest {
protected:
    // Null until SetUp has run. This fixture never deletes it.
    SaveBridge* bridge = nullptr;
    std::vector<std::string> shown;
    std::vector<std::string> asked;
    // Read at the moment a question comes up, so assigning it between two saves is enough to
    // change the reply.
    std::string answer = "Overwrite";

    // The base goes first because the bridge is built on its engine.
    void SetUp() override
    {
        PresetListTest::SetUp();
        bridge = new SaveBridge(&engine);
        useViewInterface(bridge);
        KT_Dialog::setAnswerer([this](const std::string& title, const std::string& text, int buttons, int) {
            shown.push_back(title + "|" + text);
            // Picks the lowest set bit, which is one of the offered buttons: for 6 (binary 110)
            // the result is 2.
            return buttons & -buttons;
        });
        // Keeps the title and the button labels joined by "|" and drops the message text. The
        // order of the labels is part of what the tests compare.
        KT_FileArchive::setMessageBoxFunction([this](KT_ViewMan*, const std::string& title, const std::string&,
                                                     const std::vector<std::string>& buttons, int) {
            std::string line = title;
            for (const std::string& b : buttons)
                line += "|" + b;
            asked.push_back(line);
            return answer;
        });
    }
    // Both callbacks hold "this". Left installed, they would write into a destroyed fixture when a
    // later test opens a box.
    void TearDown() override
    {
        KT_Dialog::setAnswerer(nullptr);
        KT_FileArchive::setMessageBoxFunction(nullptr);
        PresetListTest::TearDown();
    }
    // A missing file reads as an empty string, so a comparison with "OLD" also shows that the file
    // is still there.
    static std::string read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Sorted because a directory is listed in no fixed order. All entries are returned, so a
    // forgotten temporary or backup file makes a comparison fail. A missing directory throws.
    static std::vector<std::string> namesIn(const fs::path& dir)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Covers the plain case: nothing is selected, the file is new, and so neither a message nor a
// question may appear.
TEST_F(PresetSaving, TheStateGoesIntoTheUserFolderUnderItsName)
{
    auto list = makeFileList();
    // The blanks around the name are trimmed before it is used: "  Lead  " gives the file
    // "Lead.z2i" and the current name "Lead".
    ASSERT_TRUE(list->savePreset("  Lead  ", false, false, nullptr));
    // The file holds the state taken for the save, after the new name and folder were set.
    EXPECT_EQ(read(presets / "User/Lead.z2i"), std::string(bridge->lastState.begin(), bridge->lastState.end()));
    EXPECT_EQ(text("PFile"), "Lead.z2i");
    EXPECT_EQ(text("PFold"), "/User");
    EXPECT_EQ(list->getCurrentPresetName(), "Lead");
    // Switched on once and off once; a second pair would mean that the state was taken under the
    // flag more than once.
    EXPECT_EQ(bridge->instanceFlags, (std::vector<float> { 1.0f, 0.0f }));
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(asked.empty());
    // The file leaves out the instance's parameters; the host's project saved meanwhile keeps them, and so does
    // every state after the save. The flag is no parameter change the host could hear of.
    const std::string file = read(presets / "User/Lead.z2i");
    // This state is requested after the flag went off again, so the instance lines must be back in
    // it.
    int length = 0;
    const std::string after = bridge->getAudioMan()->getStateInfo(length, false, nullptr);
    // The names start with a line break and end with "=", so that a match is a whole key and not
    // the tail of a longer one.
    for (const char* line : kInstanceLines) {
        EXPECT_EQ(file.find(line), std::string::npos) << line;
        EXPECT_NE(bridge->hostState.find(line), std::string::npos) << line;
        EXPECT_NE(after.find(line), std::string::npos) << line;
    }
    EXPECT_TRUE(bridge->flagParameterSets.empty());
}

// The first save finds no file and asks nothing. The next three each find one, which accounts for
// exactly three questions.
TEST_F(PresetSaving, BackupAndSaveKeepsAtMostTheBackupsItRotates)
{
    auto list = makeFileList();
    ASSERT_TRUE(list->savePreset("Lead", false, false, nullptr));
    answer = "Backup and Save";
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(list->savePreset("Lead", false, false, nullptr)) << i;
    // Three backups were requested but a single ".bak" remains, so an older backup is replaced and
    // not numbered on.
    EXPECT_EQ(namesIn(presets / "User"), (std::vector<std::string> { "Lead.z2i", "Lead.z2i.bak" }));
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked.front(), "File already exists|Overwrite|Cancel|Backup and Save");

    answer = "Cancel";
    fs::remove(presets / "User/Lead.z2i.bak");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // save looks at the file. The known content then tells a kept file from a rewritten one.
    std::ofstream(presets / "User/Lead.z2i") << "OLD";
    EXPECT_FALSE(list->savePreset("Lead", false, false, nullptr));
    EXPECT_EQ(read(presets / "User/Lead.z2i"), "OLD");
}

// The existing file, the current name and the engine's file text all get known values first, so
// that any of them changing during the failed save is noticed.
TEST_F(PresetSaving, AFailedWriteKeepsTheOldFileAndTheOldCurrentPreset)
{
    write(presets / "User/Lead.z2i", "OLD");
    auto list = makeFileList();
    setText("PFile", "Before.z2i");
    const std::string before = list->getCurrentPresetName();
    bridge->emptyState = true;
    // Both replies that allow the save are tried: "Backup and Save" could otherwise fail after the
    // old file had already been moved to its backup name.
    for (const char* choice : { "Overwrite", "Backup and Save" }) {
        answer = choice;
        shown.clear();
        bridge->instanceFlags.clear();
        // Made anew in each pass, so the error logged for the first reply cannot satisfy the check
        // for the second.
        LogCapture log;
        EXPECT_FALSE(list->savePreset("Lead", false, false, nullptr)) << choice;
        EXPECT_NE(log.take().find("ERROR: state of plugin empty on saving '" + (presets / "User/Lead.z2i").string()
                                  + "'."),
                  std::string::npos);
        // The old file stands alone in the folder: no backup and no half-written temporary file
        // stays behind.
        EXPECT_EQ(namesIn(presets / "User"), std::vector<std::string> { "Lead.z2i" }) << choice;
        EXPECT_EQ(read(presets / "User/Lead.z2i"), "OLD");
        EXPECT_EQ(list->getCurrentPresetName(), before);
        EXPECT_EQ(text("PFile"), "Before.z2i");
        // The flag is switched off on the failing path as well. If it stayed on, later states
        // would lack the instance's parameters.
        EXPECT_EQ(bridge->instanceFlags, (std::vector<float> { 1.0f, 0.0f }));
        EXPECT_EQ(shown, std::vector<std::string> { "Saving preset failed!|Sorry, this didn't work.\nPlease check "
                                                    "your permissions or contact y-zo support." });
    }
}

// Covers a separator character, a name that is empty once trimmed, and the two directory names "."
// and "..".
TEST_F(PresetSaving, RefusedNamesWriteNothing)
{
    auto list = makeFileList();
    for (const char* name : { "a:b", "   ", "..", "." }) {
        shown.clear();
        EXPECT_FALSE(list->savePreset(name, false, false, nullptr)) << name;
        // The message quotes the name as it was typed, so three blanks appear as three blanks
        // between the quotes.
        EXPECT_EQ(shown, std::vector<std::string> { "Saving preset failed!|The name '" + std::string(name)
                                                    + "' contains characters that are not allowed." });
    }
    EXPECT_TRUE(namesIn(presets / "User").empty());
}

TEST_F(PresetSaving, TheFolderFollowsTheSelectionUnlessUserIsAlwaysUsed)
{
    auto list = makeFileList();
    list->setSelectedFolder(list->getRootFolder()->findDBPathInPresets("/Local/Bass", false), false);
    // With this preference at "NO" the save follows the selected folder. Without this line "Deep"
    // would go to the "User" folder despite the selection.
    viewMan->setPreference("PresetBrowser", "Always Save Into User Folder", "NO", 0, 1, false);
    ASSERT_TRUE(list->savePreset("Deep", false, false, nullptr));
    EXPECT_TRUE(fs::exists(presets / "Local/Bass/Deep.z2i"));
    EXPECT_EQ(list->getSelectedFolderPath(), "/Local/Bass");
    // The saved file becomes the selected row, which needs the rows to be read again after the
    // write.
    EXPECT_EQ(list->getSelectedPresetPaths(), std::vector<std::string> { (presets / "Local/Bass/Deep.z2i").string() });

    // A name proposed for the save field counts on past the files there.
    EXPECT_EQ(list->proposeSaveName(true, ""), "Presets");
    EXPECT_EQ(list->proposeSaveName(true, "Deep"), "Deep 2");
    EXPECT_EQ(list->proposeSaveName(false, "Deep"), "Deep");
}

// The list is created for a single module, and its folder tree is built by hand with one file
// folder in it.
TEST_F(PresetSaving, AModulePresetNeedsASelectedFolderThatIsThere)
{
    auto list = std::make_unique<TestList>(viewMan.get(), "Test1: Test Module 1", "Test1", 2);
    PresetRootFolder* root = list->createRootFolder();
    // addChild returns the base type. The downcast holds because the object was created in this
    // same statement.
    auto* local = static_cast<PresetFileFolder*>(
        root->addChild(std::make_unique<PresetFSFolder>("Local", (presets / "Modules").string())));
    local->createDirectoryIfMissing();
    list->setSelectedFolder(local, false);
    ASSERT_TRUE(list->savePreset("Wide", false, false, nullptr));
    EXPECT_TRUE(fs::exists(presets / "Modules/Wide.z2i"));
    EXPECT_EQ(list->getCurrentPresetName(), "Wide");

    // The folder object stays selected while its directory vanishes. The second save must notice
    // this on disk and fail instead of creating the directory again.
    fs::remove_all(presets / "Modules");
    LogCapture log;
    EXPECT_FALSE(list->savePreset("Wide", false, false, nullptr));
    EXPECT_NE(log.take().find("Error can't save module preset: no target folder selected."), std::string::npos);
}

} // namespace

namespace {

// Runs three conversions on the same two presets, with one target taken at first and both at the
// end. The output of the second run is what makes the third run's question different.
TEST_F(PresetSaving, ConvertingAsksOnceForExistingTargetsAndPutsTheEngineBack)
{
    write(presets / "Local/Bass/A.z2i", "a");
    write(presets / "Local/Bass/B.z2i", "b");
    write(presets / "Local/Bass/B.fxp", "old");
    bridge->setPatchFormat(0);
    bridge->patchExtension = "fxp";
    auto list = makeFileList();
    list->setSelectedFolder(list->getRootFolder()->findDBPathInPresets("/Local/Bass"), false);
    // Makes "A" current, so there is a state to come back to. Without it the later comparisons
    // would be between empty texts, which the ASSERT below rules out.
    list->applyPresetChange("A", ".z2i", 0, false);
    const std::string file = text("PFile");
    const std::string folder = text("PFold");
    ASSERT_FALSE(file.empty());
    // Collected anew before each conversion, because the pointers lead into the list's rows and a
    // conversion can rebuild those. The filter leaves out the ".fxp" rows that appear once targets
    // exist.
    const auto rows = [&] {
        std::vector<const PresetListItem*> all;
        for (const PresetListItem& row : list->getRows())
            if (row.getExtension() == ".z2i")
                all.push_back(&row);
        return all;
    };

    // One of two targets exists.
    answer = "Stop";
    // "Stop" ends the whole run before anything is loaded: even "A", whose target is free, is not
    // converted.
    EXPECT_FALSE(list->convertPresets(rows()));
    EXPECT_EQ(asked, std::vector<std::string> { "B.fxp already exists|Replace|Skip|Stop" });
    EXPECT_FALSE(fs::exists(presets / "Local/Bass/A.fxp"));
    EXPECT_TRUE(list->loads.empty());

    answer = "Skip";
    recorder->messages.clear();
    // "Skip" leaves out only the preset whose target exists and still counts as success: "A" is
    // loaded and written, B.fxp keeps "old".
    EXPECT_TRUE(list->convertPresets(rows()));
    // Exactly one load is recorded, so putting the engine back afterwards does not go through the
    // loader.
    EXPECT_EQ(list->loads, std::vector<std::string> { (presets / "Local/Bass/A.z2i").string() });
    EXPECT_TRUE(fs::exists(presets / "Local/Bass/A.fxp"));
    EXPECT_EQ(read(presets / "Local/Bass/B.fxp"), "old");
    // The engine and the list hold the preset they held before.
    EXPECT_EQ(text("PFile"), file);
    EXPECT_EQ(text("PFold"), folder);
    EXPECT_EQ(list->getCurrentPresetName(), "A");
    EXPECT_EQ(list->getCurrentExtension(), ".z2i");
    EXPECT_EQ(list->getSelectedFolderPath(), "/Local/Bass");
    EXPECT_GE(recorder->count(ModulePresetList::kMessagePresetListChanged), 1);
    EXPECT_GE(recorder->count(ModulePresetList::kMessagePresetChanged), 1);

    // Both exist: no "Skip".
    asked.clear();
    list->loads.clear();
    answer = "Replace";
    // "A.fxp" was written by the run before and "B.fxp" was there from the start, so both targets
    // are taken now. Skipping would leave nothing to do, and the title gives the number instead of
    // a file name.
    EXPECT_TRUE(list->convertPresets(rows()));
    EXPECT_EQ(asked, std::vector<std::string> { "2 presets already exist|Replace|Stop" });
    EXPECT_EQ(list->loads.size(), 2u);
    EXPECT_NE(read(presets / "Local/Bass/B.fxp"), "old");
    EXPECT_EQ(text("PFile"), file);
    EXPECT_TRUE(shown.empty());
}

// Source and target of the "C.fxp" row would be the same file, so the row has to drop out before
// existing targets are counted.
TEST_F(PresetSaving, ARowAlreadyInTheHostsFormatIsNotSavedOverItself)
{
    write(presets / "Local/Bass/A.z2i", "a");
    write(presets / "Local/Bass/C.fxp", "mine");
    bridge->setPatchFormat(0);
    bridge->patchExtension = "fxp";
    auto list = makeFileList();
    list->setSelectedFolder(list->getRootFolder()->findDBPathInPresets("/Local/Bass"), false);
    std::vector<const PresetListItem*> all;
    for (const PresetListItem& row : list->getRows())
        all.push_back(&row);
    // Guards what follows: with one row missing, the conversion could pass without having met the
    // ".fxp" row.
    ASSERT_EQ(all.size(), 2u);
    answer = "Replace";
    EXPECT_TRUE(list->convertPresets(all));
    // The streamed part is evaluated only when the check fails, so front() is not called on the
    // empty vector.
    EXPECT_TRUE(asked.empty()) << asked.front();
    EXPECT_EQ(list->loads, std::vector<std::string> { (presets / "Local/Bass/A.z2i").string() });
    EXPECT_TRUE(fs::exists(presets / "Local/Bass/A.fxp"));
    EXPECT_EQ(read(presets / "Local/Bass/C.fxp"), "mine");

    // Only such rows: nothing is loaded or asked.
    list->loads.clear();
    std::vector<const PresetListItem*> own;
    for (const PresetListItem& row : list->getRows())
        if (row.getName() == "C")
            own.push_back(&row);
    ASSERT_EQ(own.size(), 1u);
    // Dropping all rows this way still returns true, unlike a call that was given no rows at all.
    EXPECT_TRUE(list->convertPresets(own));
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(list->loads.empty());
    EXPECT_EQ(read(presets / "Local/Bass/C.fxp"), "mine");
}

TEST_F(PresetSaving, APresetThatDoesNotLoadIsNotConverted)
{
    write(presets / "Local/Bass/A.z2i", "a");
    bridge->setPatchFormat(0);
    bridge->patchExtension = ".fxp";
    auto list = makeFileList();
    list->setSelectedFolder(list->getRootFolder()->findDBPathInPresets("/Local/Bass"), false);
    // An empty selection returns false. A preset that fails to load, as in the next call, still
    // lets the run finish with true.
    EXPECT_FALSE(list->convertPresets({})) << "nothing to convert";
    // Makes the list's loader report failure; the attempt itself is still recorded, which is why
    // one load is expected below.
    list->loaderAnswer = false;
    EXPECT_TRUE(list->convertPresets({ &list->getRows()[0] }));
    EXPECT_EQ(list->loads.size(), 1u);
    // Saving now would store the engine's other state under A's name.
    EXPECT_FALSE(fs::exists(presets / "Local/Bass/A.fxp"));
    EXPECT_TRUE(asked.empty());
}

} // namespace
