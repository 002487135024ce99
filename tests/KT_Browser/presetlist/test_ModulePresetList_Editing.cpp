// Renaming presets and folders, creating and deleting folders, the Trash and
// duplicating, on a tree of real folders with and without a database.
#include "PresetListDatabaseFixture.h"

#include "KT_Dialog.h"
#include "PlatformFileManager.h"

using namespace kt_test;

namespace {

// The volume's answer on case, for one test.
class CaseRule {
public:
    // Installs one fixed answer for every path: 1 means the volume tells upper and lower case
    // apart, 0 means it does not. The setting is global, so only one rule should be alive at a
    // time.
    explicit CaseRule(int sensitive)
    {
        platform::setVolumeCaseSensitivityForTests([sensitive](const std::string&) { return sensitive; });
    }
    // Returns to the real volume's answer even when a failed ASSERT leaves the test early.
    ~CaseRule() { platform::setVolumeCaseSensitivityForTests(nullptr); }
};

// Takes a tree path such as "/Local/Bass", not a path on disk. The result is null when the tree
// has no such folder, which the delete test relies on.
PresetFolder* folder(ModulePresetList& list, const std::string& path)
{
    return list.getRootFolder()->findDBPathInPresets(path, false);
}

// Compares the exact name, letter case included, and returns null if no row has it. The pointer
// leads into the list's own rows, so the tests look a row up again right before each use instead
// of keeping it across a change.
const PresetListItem* row(ModulePresetList& list, const std::string& name)
{
    for (const PresetListItem& r : list.getRows())
        if (r.getName() == name)
            return &r;
    return nullptr;
}

} // namespace

TEST_F(PresetListTest, PresetNamesAreCheckedBeforeTheFileIsTouched)
{
    write(presets / "Local/Bass/Pad.z2i", "x");
    auto list = makeFileList();
    // The limit counts one more than a name may have: 64 allows 63 characters, which is the number
    // the message gives.
    list->setMaxNameLength(64);
    list->setSelectedFolder(folder(*list, "/Local/Bass"), false);
    struct Case {
        std::string name;
        std::string message; // empty: renamed without a message
    };
    // Length is measured after the blanks at both ends are cut off. 64 letters between blanks are
    // still too long, while 63 letters with two blanks on each side pass. The message quotes the
    // name as typed, blanks included, and a name of blanks alone is refused.
    const Case cases[] = {
        { "a:b", "Renaming preset failed!|The name 'a:b' contains characters that are not allowed." },
        { "..", "Renaming preset failed!|The name '..' contains characters that are not allowed." },
        { ".", "Renaming preset failed!|The name '.' contains characters that are not allowed." },
        { "   ", "Renaming preset failed!|The name '   ' contains characters that are not allowed." },
        { " " + std::string(64, 'x') + " ",
          "Renaming preset failed!|The name ' " + std::string(64, 'x')
              + " ' is too long. A maximum of 63 characters are allowed." },
        { "  " + std::string(63, 'y') + "  ", "" },
    };
    for (const Case& c : cases) {
        Boxes boxes;
        // The row is fetched again in each round. The refused names leave Pad in place, and only
        // the last case renames it, so the one file left at the end carries the 63 letters.
        const PresetListItem* pad = list->getRows().empty() ? nullptr : &list->getRows().front();
        ASSERT_NE(pad, nullptr);
        const bool renamed = list->renamePreset(*pad, c.name);
        EXPECT_EQ(renamed, c.message.empty()) << c.name;
        EXPECT_EQ(boxes.shown, c.message.empty() ? std::vector<std::string> {} : std::vector<std::string> { c.message });
    }
    EXPECT_EQ(namesIn(presets / "Local/Bass"), std::vector<std::string> { std::string(63, 'y') + ".z2i" });

    // Its own name again: nothing happens and nothing is shown.
    Boxes boxes;
    // The return value tells whether a rename took place, not whether there was an error: false
    // without a message means there was nothing to do.
    EXPECT_FALSE(list->renamePreset(list->getRows().front(), std::string(63, 'y')));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(PresetListTest, ALetterCaseRenameFollowsTheVolume)
{
    write(presets / "Local/Bass/Pad.z2i", "mine");
    // Both spellings must exist side by side here, so the disk the test runs on has to tell case
    // apart itself. CaseRule changes only the answer the code gets, not the disk.
    write(presets / "Local/Keys/Pad.z2i", "mine");
    write(presets / "Local/Keys/pad.z2i", "other");
    auto list = makeFileList();
    {
        // A volume that ignores case: Pad becomes pad.
        CaseRule rule(0);
        list->setSelectedFolder(folder(*list, "/Local/Bass"), false);
        Boxes boxes;
        // With case ignored, "pad" would seem to exist already, as it is the same file as "Pad".
        // The rename must recognise this and go ahead instead of reporting a conflict.
        EXPECT_TRUE(list->renamePreset(*row(*list, "Pad"), "pad"));
        EXPECT_EQ(namesIn(presets / "Local/Bass"), std::vector<std::string> { "pad.z2i" });
    }
    {
        // A volume that tells case apart, with pad there already: refused, both files kept.
        CaseRule rule(1);
        list->setSelectedFolder(folder(*list, "/Local/Keys"), false);
        Boxes boxes;
        // With case told apart, "pad.z2i" is a different file with other content, and renaming
        // over it would lose that content.
        EXPECT_FALSE(list->renamePreset(*row(*list, "Pad"), "pad"));
        EXPECT_EQ(boxes.shown, std::vector<std::string> { "Renaming preset failed!|Can not rename preset from 'Pad' "
                                                          "to 'pad'. Preset already exists." });
        EXPECT_EQ(namesIn(presets / "Local/Keys"), (std::vector<std::string> { "Pad.z2i", "pad.z2i" }));
    }
}

TEST_F(PresetListTest, RenamingASelectedRowKeepsItSelectedAndAMissingFileAsksForARebuild)
{
    write(presets / "Local/Bass/Sub.z2i", "x");
    write(presets / "Local/Bass/Gone.z2i", "x");
    auto list = makeFileList();
    list->setSelectedFolder(folder(*list, "/Local/Bass"), false);
    // Selections are kept as paths, so the rename has to replace the old path by the new one, or
    // the selection would point to a file that is no longer there.
    list->addToPresetSelection(row(*list, "Sub"), false);
    ASSERT_TRUE(list->renamePreset(*row(*list, "Sub"), "Deep"));
    EXPECT_EQ(list->getSelectedPresetPaths(), std::vector<std::string> { (presets / "Local/Bass/Deep.z2i").string() });

    // The file is removed behind the list's back, so its row is still shown. The rename returns
    // false without a message and marks the folder for a rebuild, which lets the list catch up
    // with the disk.
    fs::remove(presets / "Local/Bass/Gone.z2i");
    Boxes boxes;
    EXPECT_FALSE(list->renamePreset(*row(*list, "Gone"), "Back"));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(list->isFolderRebuildNeeded());
}

TEST_F(PresetListTest, ARenamedFolderTakesTheSelectionInsideItAlong)
{
    fs::create_directories(presets / "Local/Pads/Soft");
    // PadsOld begins with the same letters as Pads and Strings2 with those of Strings. They catch
    // a path comparison that looks at the beginning of the text and not at whole folder names.
    fs::create_directories(presets / "Local/PadsOld");
    fs::create_directories(presets / "Local/Strings2");
    auto list = makeFileList();
    list->setSelectedFolder(folder(*list, "/Local/Pads/Soft"), false);
    ASSERT_EQ(list->getSelectedFolderPath(), "/Local/Pads/Soft");
    // The qualified name runs the implementation of ModulePresetList itself, even if the class of
    // the list object overrides it. The blanks around "Strings" are cut off, and the selected
    // folder below keeps its place: "/Local/Pads/Soft" becomes "/Local/Strings/Soft".
    ASSERT_TRUE(list->ModulePresetList::renameFolder(folder(*list, "/Local/Pads"), " Strings "));
    EXPECT_EQ(list->getSelectedFolderPath(), "/Local/Strings/Soft");
    EXPECT_TRUE(fs::is_directory(presets / "Local/Strings/Soft"));
    EXPECT_NE(folder(*list, "/Local/Strings/Soft"), nullptr);

    // The selection is outside the renamed folder now and must stay as it is, although its path
    // starts with the new name "Pads".
    list->setSelectedFolder(folder(*list, "/Local/PadsOld"), false);
    ASSERT_TRUE(list->ModulePresetList::renameFolder(folder(*list, "/Local/Strings"), "Pads"));
    EXPECT_EQ(list->getSelectedFolderPath(), "/Local/PadsOld");

    // Onto a sibling that is there, onto its parent, with a refused character: nothing moves.
    struct Case {
        std::string name;
        std::string message;
    };
    // Each refused name has its own message and leaves the tree alone; the directory listing after
    // the loop confirms this for all four at once. A slash is refused because it would turn the
    // name into a path.
    const Case cases[] = {
        { "Strings2", "Renaming folder failed!|Can not rename folder from 'Pads' to 'Strings2'. Folder already exists." },
        { "..", "Renaming folder failed!|The name '..' contains characters that are not allowed." },
        { " ", "Renaming folder failed!|The name ' ' contains characters that are not allowed." },
        { "a/b", "Renaming folder failed!|The name 'a/b' contains characters that are not allowed." },
    };
    for (const Case& c : cases) {
        Boxes boxes;
        EXPECT_FALSE(list->ModulePresetList::renameFolder(folder(*list, "/Local/Pads"), c.name)) << c.name;
        EXPECT_EQ(boxes.shown, std::vector<std::string> { c.message });
    }
    EXPECT_EQ(namesIn(presets / "Local"), (std::vector<std::string> { "Bass", "Keys", "Pads", "PadsOld", "Strings2" }));
}

TEST_F(PresetListTest, CreatingFolders)
{
    auto list = makeFileList();
    auto* local = folder(*list, "/Local");
    struct Case {
        std::string name;
        bool created;
        std::string message;
    };
    // Creating is more lenient than renaming: a name of three blanks is accepted and kept as it
    // is, while an empty one is refused without a message. "Cafe" followed by a combining accent
    // is stored with the single character for é, so the bytes 65 CC 81 become C3 A9.
    const Case cases[] = {
        { "   ", true, "" },
        { "", false, "" },
        { "a:b", false, "Creating folder failed!|The name 'a:b' contains characters that are not allowed." },
        { "..", false, "Creating folder failed!|The name '..' contains characters that are not allowed." },
        { "Bass", false, "Creating folder failed!|Folder 'Bass' already exists." },
        // Composed as NFC on disk.
        { "Cafe\xCC\x81", true, "" },
    };
    for (const Case& c : cases) {
        Boxes boxes;
        PresetFileFolder* made = list->createFolder(local, c.name);
        EXPECT_EQ(made != nullptr, c.created) << c.name;
        EXPECT_EQ(boxes.shown, c.message.empty() ? std::vector<std::string> {} : std::vector<std::string> { c.message });
        // A new folder is selected at once, so the selected path must equal its tree path. After a
        // refusal there is no folder to compare with.
        if (made) {
            EXPECT_EQ(list->getSelectedFolderPath(), made->getTreePath());
        }
    }
    EXPECT_EQ(namesIn(presets / "Local"), (std::vector<std::string> { "   ", "Bass", "Caf\xC3\xA9", "Keys" }));
}

TEST_F(PresetListTest, DeletingFolders)
{
    fs::create_directories(presets / "Local/Keys/Rhodes");
    auto list = makeFileList();
    list->setSelectedFolder(folder(*list, "/Local/Keys/Rhodes"), false);
    // The selection inside the folder moves to the folder before it.
    ASSERT_TRUE(list->ModulePresetList::deleteFolder(folder(*list, "/Local/Keys"), false));
    EXPECT_EQ(list->getSelectedFolderPath(), "/Local/Bass");
    EXPECT_EQ(folder(*list, "/Local/Keys"), nullptr);
    EXPECT_FALSE(fs::exists(presets / "Local/Keys"));

    // A lone folder that is selected has nowhere to hand the selection: nothing happens.
    TestList lone(viewMan.get(), "Presets", "main", 0);
    auto* only = static_cast<PresetFileFolder*>(lone.createRootFolder()->addChild(
        std::make_unique<PresetFSFolder>("Only", (presets / "Only").string())));
    // The directory must really exist, or the last check could not tell a refused deletion from
    // one that had nothing to delete.
    only->createDirectoryIfMissing();
    lone.setSelectedFolder(only, false);
    EXPECT_FALSE(lone.ModulePresetList::deleteFolder(only, false));
    EXPECT_TRUE(fs::is_directory(presets / "Only"));
}

TEST_F(PresetListTest, TrashingPresetsNeedsEveryFile)
{
    for (const char* name : { "A", "B", "C" })
        write(presets / "Local/Bass" / (std::string(name) + ".z2i"), "x");
    auto list = makeFileList();
    list->setSelectedFolder(folder(*list, "/Local/Bass"), false);
    // These are pointers into the list's rows and hold only as long as the rows are not rebuilt.
    std::vector<const PresetListItem*> rows;
    for (const PresetListItem& r : list->getRows())
        rows.push_back(&r);
    fs::remove(presets / "Local/Bass/B.z2i");
    // One missing file refuses the whole call before anything is moved: A and C stay although they
    // could have been trashed. The user never ends up with half of a selection gone.
    EXPECT_FALSE(list->trashPresets(rows));
    EXPECT_TRUE(list->isFolderRebuildNeeded());
    EXPECT_EQ(namesIn(presets / "Local/Bass"), (std::vector<std::string> { "A.z2i", "C.z2i" }));

    list->refreshPresetList(false);
    // The refresh rebuilds the rows without B, so the old pointers are dropped and collected again
    // before the second try.
    rows.clear();
    for (const PresetListItem& r : list->getRows())
        rows.push_back(&r);
    EXPECT_TRUE(list->trashPresets(rows));
    EXPECT_TRUE(namesIn(presets / "Local/Bass").empty());
    EXPECT_TRUE(list->getRows().empty());
}

TEST_F(PresetListTest, DuplicatesTakeTheNextFreeNumber)
{
    write(presets / "Local/Bass/Pad 2.z2i", "two");
    write(presets / "Local/Bass/Pad 3.z2i", "three");
    write(presets / "Local/Bass/Lead.z2i", "lead");
    // With this preference at "NO", copies stay beside their originals, and a folder outside User
    // also passes areAllInUserFolder(). At "YES" the same kind of folder fails it, as the next
    // test shows.
    viewMan->setPreference("PresetBrowser", "Always Save Into User Folder", "NO", 0, 1, false);
    auto list = makeFileList();
    list->setSelectedFolder(folder(*list, "/Local/Bass"), false);
    EXPECT_TRUE(list->areAllInUserFolder({ row(*list, "Lead") }));
    // Numbers are given in the order of the rows passed in. "Pad 2" loses its number and finds 2
    // and 3 taken, so it becomes "Pad 4"; "Lead" becomes "Lead 2"; "Pad 3" then finds 4 taken as
    // well and becomes "Pad 5".
    ASSERT_TRUE(list->duplicatePreset({ row(*list, "Pad 2"), row(*list, "Lead"), row(*list, "Pad 3") }));
    EXPECT_EQ(namesIn(presets / "Local/Bass"), (std::vector<std::string> { "Lead 2.z2i", "Lead.z2i", "Pad 2.z2i",
                                                                          "Pad 3.z2i", "Pad 4.z2i", "Pad 5.z2i" }));
    // The first copy is loaded and current; the others are selected.
    EXPECT_EQ(list->loads.back(), (presets / "Local/Bass/Pad 4.z2i").string());
    EXPECT_EQ(list->getCurrentPresetName(), "Pad 4");
    EXPECT_EQ(list->getSelectedPresetPaths(), (std::vector<std::string> { (presets / "Local/Bass/Pad 4.z2i").string(),
                                                                           (presets / "Local/Bass/Lead 2.z2i").string(),
                                                                           (presets / "Local/Bass/Pad 5.z2i").string() }));
    // An empty selection returns false, so a caller can't take it for a finished duplicate.
    EXPECT_FALSE(list->duplicatePreset({}));
}

TEST_F(PresetListTest, WithAlwaysSaveIntoUserTheCopyLandsInUser)
{
    write(presets / "Local/Bass/Pad.z2i", "factory");
    viewMan->setPreference("PresetBrowser", "Always Save Into User Folder", "YES", 0, 1, false);
    auto list = makeFileList();
    list->setSelectedFolder(folder(*list, "/Local/Bass"), false);
    EXPECT_FALSE(list->areAllInUserFolder({ row(*list, "Pad") }));
    ASSERT_TRUE(list->duplicatePreset({ row(*list, "Pad") }));
    // The copy gets a 2 although User holds no "Pad" yet: the number marks it as a duplicate even
    // in another folder. The original stays where it is, and the list moves to "/User" to show the
    // copy.
    EXPECT_EQ(namesIn(presets / "User"), std::vector<std::string> { "Pad 2.z2i" });
    EXPECT_EQ(namesIn(presets / "Local/Bass"), std::vector<std::string> { "Pad.z2i" });
    EXPECT_EQ(list->getSelectedFolderPath(), "/User");
}

TEST_F(PresetListDatabase, RenamingTheCurrentPresetTellsTheEngineAndTheDatabase)
{
    makeList();
    list->setSelectedFolder(folder("/Local/Bass"), false);
    // Loading makes Sub the current preset. Without that, the rename would have no reason to write
    // a new file name to the engine.
    list->loadPreset(*list->findPresetItemByPath((presets / "Local/Bass/Sub.z2i").string()));
    ASSERT_EQ(list->getCurrentPresetName(), "Sub");
    // Taken before the rename, so the check below proves that the database keeps the same entry
    // under its new name rather than removing one and adding another.
    const int64_t id = *list->getCurrentPresetID();
    ASSERT_TRUE(list->renamePreset(list->getRows().front(), "Deep"));
    EXPECT_EQ(text("PFile"), "Deep.z2i");
    EXPECT_EQ(db->getPreset(id)->name, "Deep");
    EXPECT_EQ(list->getCurrentPresetName(), "Deep");

    // Trashing it forgets its row and makes the current preset unknown.
    ASSERT_TRUE(list->trashPresets({ &list->getRows().front() }));
    EXPECT_EQ(db->getPreset(id), nullptr);
    EXPECT_FALSE(list->getCurrentPresetID());
    EXPECT_TRUE(list->getRows().empty());
}

TEST_F(PresetListDatabase, ADuplicateCarriesTheFavouriteMark)
{
    makeList();
    list->setSelectedFolder(folder("/Local/Bass"), false);
    const int64_t id = list->getRows().front().getPresetID();
    // The mark is set in the database only; the list's row is not told. The copy must get it all
    // the same.
    db->setFavouriteMark(id, 2);
    viewMan->setPreference("PresetBrowser", "Always Save Into User Folder", "NO", 0, 1, false);
    ASSERT_TRUE(list->duplicatePreset({ &list->getRows().front() }));
    // The copy is looked up by its path because it has an entry and an ID of its own; the mark has
    // to be carried over to that entry.
    const std::optional<int64_t> copy = db->findPresetIDForFile((presets / "Local/Bass/Sub 2.z2i").string());
    ASSERT_TRUE(copy);
    EXPECT_EQ(db->getFavouriteMark(*copy), 2);
    EXPECT_EQ(list->getRows().size(), 2u);
}

// The browser's changes while the library is not ready (a scan runs or another component holds it): each is
// refused when it runs, whatever the menu showed when it was built, with a message, and touches no file.
TEST_F(PresetListDatabase, FileChangesAreRefusedWithAMessageWhileTheLibraryIsUpdated)
{
    makeList();
    list->setSelectedFolder(folder("/Local/Bass"), false);
    // An independent copy of the row's record, with no link to the list's rows. It stays valid
    // through all the calls below, whatever they do to the list.
    const PresetListItem row(std::make_unique<KT_Presets::PresetRecord>(list->getRows().front().getRecord()), nullptr);
    const std::string busy = "The preset library is being updated. Please try again when the update has finished.";
    // From here until clearScanPending() the database counts as not ready, while its entries can
    // still be read.
    ASSERT_TRUE(db->markScanPending());
    // One recorder covers all five calls, so the comparison below also checks that each call shows
    // exactly one box, in the order of the calls.
    Boxes boxes;
    EXPECT_FALSE(list->trashPresets({ &row }));
    EXPECT_FALSE(list->renamePreset(row, "Deep"));
    EXPECT_FALSE(list->duplicatePreset({ &row }));
    EXPECT_FALSE(list->ModulePresetList::deleteFolder(folder("/Local/Keys"), false)) << "the menu item's call";
    EXPECT_FALSE(list->addTag(row.getPresetID(), tagID("Bass", "Sub Bass"), 2)) << "the inspector's call";
    EXPECT_EQ(boxes.shown, std::vector<std::string>({ "Moving presets to the Trash failed!|" + busy,
                                                      "Renaming preset failed!|" + busy,
                                                      "Duplicating preset failed!|" + busy,
                                                      "Deleting folder failed!|" + busy,
                                                      "Tag could not be changed!|" + busy }));
    EXPECT_EQ(namesIn(presets / "Local/Bass"), std::vector<std::string> { "Sub.z2i" });
    EXPECT_EQ(namesIn(presets / "Local"), std::vector<std::string>({ "Bass", "Keys" }));
    EXPECT_NE(db->getPreset(row.getPresetID()), nullptr);
    db->clearScanPending();
    // The same row and name succeed once the mark is cleared, so the refusals came from the
    // pending scan alone and left nothing behind that blocks later changes.
    EXPECT_TRUE(list->renamePreset(row, "Deep"));
}

// A mark the library does not take (another program holds it past the short tries) is reported, and the row
// shows the mark it has.
TEST_F(PresetListDatabase, AMarkTheLibraryDoesNotTakeIsReported)
{
    makeList();
    list->setSelectedFolder(folder("/Local/Bass"), false);
    const int64_t id = list->getRows().front().getPresetID();
    KT_Sqlite::Database other(home.path() + "/Test_Presets.presetsdb");
    // BEGIN IMMEDIATE takes SQLite's write lock at once, so the list's own connection can read but
    // not write. The update assigns the column to itself: it is a real write inside the
    // transaction that alters no value.
    KT_Sqlite::execute(other, "BEGIN IMMEDIATE; UPDATE main.globals SET lastUp = lastUp;");
    Boxes boxes;
    list->setFavouriteMarks({ &list->getRows().front() }, 2);
    // The lock is released before the checks, so the second attempt further down can write.
    KT_Sqlite::execute(other, "ROLLBACK;");
    EXPECT_EQ(boxes.shown, std::vector<std::string>({ "Setting the mark failed!|The preset library could not take the "
                                                      "change now: it is being updated. Please try again in a moment." }));
    // The row shows -1 where the database reports no mark at all. Both must agree after the failed
    // write, or the list would display a mark that was never stored.
    EXPECT_EQ(list->getRows().front().getFavouriteMark(), -1);
    EXPECT_EQ(db->getFavouriteMark(id), std::nullopt);
    list->setFavouriteMarks({ &list->getRows().front() }, 2);
    EXPECT_EQ(db->getFavouriteMark(id), 2);
}
