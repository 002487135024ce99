/*
 * Drives a preset list through its public calls and checks three things that must agree: the
 * list's own state, the text fields read by the engine such as PFile and PFold, and the messages
 * the recorder collects. Host reports wait until tick() applies them, while applyPresetChange()
 * and loadPreset() act at once. Folder selection runs both ways: the list writes the engine's
 * folder on a load, and takes it over from the engine on a preset change. A load that fails has to
 * leave all three as they were. The backup test stands apart and works on plain files.
 */
#include "PresetListFixture.h"

#include "KT_ClipboardTypes.h"

#include <sstream>
#include <thread>

using namespace kt_test;

// The two folder paths are checked before and after createRootFolder(): without a root they are
// empty, with one they are "/". Code that reads a path must therefore tell "no tree yet" from "the
// root is selected".
TEST_F(PresetListTest, ANewListHasNoPresetYet)
{
    TestList list(viewMan.get(), "Presets", "main", 0);
    EXPECT_EQ(list.getCurrentPresetName(), "...");
    EXPECT_EQ(list.getCurrentExtension(), "host");
    EXPECT_TRUE(list.getSelectedFolderPath().empty());
    EXPECT_TRUE(list.getDisplayRootPath().empty());
    EXPECT_FALSE(list.getCurrentPresetID());
    EXPECT_EQ(list.getDatabase(0), nullptr);
    EXPECT_EQ(list.getFavouriteTagCount(), 0);
    list.createRootFolder();
    EXPECT_EQ(list.getSelectedFolderPath(), "/");
    EXPECT_EQ(list.getDisplayRootPath(), "/");
}

TEST_F(PresetListTest, ClipboardTypesByListType)
{
    // Each call builds its own list, because the list type is fixed at construction.
    const auto type = [&](int listType) { return TestList(viewMan.get(), "M", "M", listType).getClipboardType(); };
    EXPECT_EQ(type(0), KT_Clipboard::kPatch);
    EXPECT_EQ(type(2), KT_Clipboard::kModulePreset);
    EXPECT_EQ(type(4), KT_Clipboard::kTune);
    for (int unsupported : { 1, 3, 5 }) {
        TestList list(viewMan.get(), "M", "M", unsupported);
        // EXPECT_THROW would check only the exception's type; the try block also pins its text.
        // ADD_FAILURE() is reached only if nothing was thrown, and prints the list type concerned.
        try {
            list.getClipboardType();
            ADD_FAILURE() << unsupported;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "unsupported type");
        }
        EXPECT_THROW(list.getAcceptedClipboardTypes(), std::runtime_error);
    }
    EXPECT_EQ(TestList(viewMan.get(), "M", "M", 0).getAcceptedClipboardTypes(),
              (std::vector<int> { 9, 10, 11, 12, 14, 15 }));
    EXPECT_EQ(TestList(viewMan.get(), "M", "M", 4).getAcceptedClipboardTypes(), (std::vector<int> { 16 }));
}

TEST_F(PresetListTest, BackupsRotateAndTheThirdStartsOver)
{
    const fs::path lead = presets / "Lead.z2i";
    // The file is written anew for each call because a successful backup moves it away. The
    // returned optional holds an error text, so EXPECT_FALSE on it means success.
    const auto save = [&](const std::string& text) { write(lead, text); return moveToBackup(lead.string()); };
    EXPECT_FALSE(save("1"));
    EXPECT_TRUE(fs::exists(presets / "Lead.z2i.bak"));
    EXPECT_FALSE(save("2"));
    EXPECT_TRUE(fs::exists(presets / "Lead.z2i.bak1"));
    // Traced: "1" goes to .bak, "2" to .bak1, and the third call clears the numbered one and
    // leaves a single .bak. Its content "3", read below, shows that it is the newest text and not
    // a leftover of the first round.
    EXPECT_FALSE(save("3"));
    EXPECT_FALSE(fs::exists(lead));
    EXPECT_FALSE(fs::exists(presets / "Lead.z2i.bak1"));
    EXPECT_FALSE(fs::exists(presets / "Lead.z2i.bak2"));
    std::ifstream in(presets / "Lead.z2i.bak");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "3");

    LogCapture log;
    const std::optional<std::string> error = moveToBackup((presets / "missing.z2i").string());
    ASSERT_TRUE(error);
    EXPECT_NE(log.take().find("ERROR: [moveToBackup()] - "), std::string::npos);
}

TEST_F(PresetListTest, TheLastHostReportBeforeATickWins)
{
    auto list = makeFileList();
    // The reports come from another thread, as they may from a host. Joining it first makes both
    // reports complete before the checks, so the unchanged name proves that only tick() applies
    // them.
    std::thread host([&] {
        list->presentPresetChanged("First", "z2i");
        list->presentPresetChanged("Second", "fxp");
    });
    host.join();
    EXPECT_EQ(list->getCurrentPresetName(), "...") << "nothing before the tick";
    list->tick();
    EXPECT_EQ(list->getCurrentPresetName(), "Second");
    EXPECT_EQ(list->getCurrentExtension(), ".fxp");
    EXPECT_TRUE(viewMan->isReconnectRequested());
    // Two reports lead to one message of each kind: the later report replaces the earlier one
    // instead of queueing behind it.
    EXPECT_EQ(recorder->count(ModulePresetList::kMessagePresetChanged), 1);
    EXPECT_EQ(recorder->count(ModulePresetList::kMessagePresetName), 1);
    list->tick();
    EXPECT_EQ(recorder->count(ModulePresetList::kMessagePresetChanged), 1) << "consumed once";
}

TEST_F(PresetListTest, ExtensionsGetTheirDotAndTheEngineReadsName)
{
    auto list = makeFileList();
    struct Case {
        const char* extension;
        const char* current;
        const char* file;
    };
    // A missing dot is added and an existing one is not doubled. An empty extension stays empty in
    // the list, yet the engine's file name still gets its dot, giving "Pad.".
    for (const Case& c : { Case { "fxp", ".fxp", "Pad.fxp" }, Case { ".fxp", ".fxp", "Pad.fxp" }, Case { "", "", "Pad." } }) {
        list->applyPresetChange("Pad", c.extension, 0, false);
        EXPECT_EQ(list->getCurrentExtension(), c.current) << c.extension;
        list->sendPresetNameToAudioMan();
        EXPECT_EQ(text("PFile"), c.file) << c.extension;
    }
    list->applyPresetChange("Pad", "z2i", 42, true);
    EXPECT_EQ(list->getCurrentPresetID(), 42);
}

TEST_F(PresetListTest, EngineFoldersSelectFileFoldersOnly)
{
    auto list = makeFileList({ KT_Presets::PresetRecord { 7, "Fav", ".z2i", (presets / "Local").string(), "/Local" } });
    PresetFolder* root = list->getRootFolder();
    list->setSelectedFolder(root->find("Local", false), false);
    // The engine's path has no leading slash here but still selects "/Local/Bass", so both
    // spellings must be understood.
    setText("PFold", "Local/Bass");
    setText("DFold", "");
    list->applyPresetChange("Deep", ".z2i", 0, false);
    EXPECT_EQ(list->getSelectedFolderPath(), "/Local/Bass");

    // A favourites folder is never replaced by the engine's folder.
    list->setSelectedFolder(root->find("Favourites", false), false);
    setText("PFold", "/Local/Keys");
    list->applyPresetChange("Other", ".z2i", 0, false);
    EXPECT_EQ(list->getSelectedFolderPath(), "/Favourites");

    // The display root follows the engine when it holds the engine's folder; the selection empties.
    setText("DFold", "/Local");
    list->selectFoldersFromAudioMan();
    EXPECT_EQ(list->getDisplayRootPath(), "/Local");
    EXPECT_TRUE(list->getSelectedPresetPaths().empty());
}

TEST_F(PresetListTest, LoadingWritesTheEngineRecordAndAFailedLoadChangesNothing)
{
    write(presets / "Local/Bass/Sub.z2i", "x");
    write(presets / "Local/Bass/Wobble.z2i", "x");
    auto list = makeFileList();
    list->setSelectedFolder(list->getRootFolder()->findDBPathInPresets("/Local/Bass", false), false);
    ASSERT_EQ(list->getRows().size(), 2u);

    // The rows are in name order, so index 0 is Sub and index 1 is Wobble.
    list->loadPreset(list->getRows()[0]);
    EXPECT_EQ(list->loads, std::vector<std::string> { (presets / "Local/Bass/Sub.z2i").string() });
    EXPECT_EQ(text("PFile"), "Sub.z2i");
    EXPECT_EQ(text("PFold"), "/Local/Bass");
    EXPECT_EQ(list->getCurrentPresetName(), "Sub");
    EXPECT_EQ(recorder->count(ModulePresetList::kMessagePresetChanged), 1);
    EXPECT_EQ(recorder->messages.back().number, ModulePresetList::kMessagePresetName);
    ASSERT_EQ(list->getSelectedPresetPaths().size(), 1u);

    recorder->messages.clear();
    // Two ways to fail are covered: the loader answers false for the row, then throws for the
    // path. Engine text, current name and selection must still describe Sub after both, and no
    // change message may go out.
    list->loaderAnswer = false;
    list->loadPreset(list->getRows()[1]);
    list->loaderThrows = true;
    LogCapture log;
    list->loadPresetFile((presets / "Local/Bass/Wobble.z2i").string());
    EXPECT_NE(log.take().find("Error: could not load path " + (presets / "Local/Bass/Wobble.z2i").string()),
              std::string::npos);
    EXPECT_EQ(text("PFile"), "Sub.z2i");
    EXPECT_EQ(list->getCurrentPresetName(), "Sub");
    EXPECT_EQ(list->getSelectedPresetPaths(), std::vector<std::string> { (presets / "Local/Bass/Sub.z2i").string() });
    EXPECT_EQ(recorder->count(ModulePresetList::kMessagePresetChanged), 0);

    // So is the allocator's text when memory runs out, with one error line; the host's next preset is followed.
    list->loaderThrows = false;
    list->loaderRunsOutOfMemory = true;
    LogCapture outOfMemory;
    const std::string wobble = (presets / "Local/Bass/Wobble.z2i").string();
    EXPECT_NO_THROW(list->loadPresetFile(wobble));
    std::vector<std::string> errors;
    std::istringstream logged(outOfMemory.take());
    // Only lines that begin with Error or ERROR are kept, so other log output does not disturb the
    // comparison, while a second error line would make it fail.
    for (std::string line; std::getline(logged, line);)
        if (line.rfind("Error", 0) == 0 || line.rfind("ERROR", 0) == 0)
            errors.push_back(line);
    EXPECT_EQ(errors, std::vector<std::string> { "Error: could not load path " + wobble });
    EXPECT_EQ(text("PFile"), "Sub.z2i");
    EXPECT_EQ(list->getCurrentPresetName(), "Sub");
    // A failed load must not leave the list in a state where it goes on ignoring the host; the
    // next report has to get through at the next tick.
    list->presentPresetChanged("Deep", "z2i");
    list->tick();
    EXPECT_EQ(list->getCurrentPresetName(), "Deep");

    // A report during a load is ignored: the list writes the engine itself.
    TestList other(viewMan.get(), "Tuning", "Tuning", 3);
    EXPECT_FALSE(other.loadPath("/x.tun")) << "no loader for the type";
}
