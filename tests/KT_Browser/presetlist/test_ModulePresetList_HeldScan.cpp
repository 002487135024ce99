// The browser's changes of the library while a scan of this process is held at a stage, or while another
// connection holds the file: each one takes effect and keeps it after the scan, or is refused when it runs with
// the message the file changes show, and then leaves nothing behind. Never neither.

#include "PresetListDatabaseFixture.h"

#include "KT_Clipboard.h"
#include "KT_DragDrop.h"
#include "KT_ScopeExit.h"
#include "PresetFavouriteFolders.h"
#include "ScanGate.h"

#include <deque>
#include <memory>

using namespace kt_test;

namespace {

enum class Hold { walking, walked, inserting, otherWriter };
enum class Call {
    markByMenu,
    dropOnFavourite,
    removeMarks,
    importReplace,
    importMerge,
    bankRename,
    authorAssignment,
    duplicateMarked,
    newFolder,
    tagByInspector,
    tagByDrop,
};

struct HeldCall {
    Hold hold;
    Call call;
};

std::string caseName(const testing::TestParamInfo<HeldCall>& info)
{
    const char* holds[] = { "ScanWalking", "ScanWalked", "ScanInserting", "OtherWriter" };
    const char* calls[] = { "MarkByMenu", "DropOnFavourite", "RemoveMarks", "ImportReplace", "ImportMerge",
                            "BankRename", "AuthorAssignment", "DuplicateMarked", "NewFolder", "TagByInspector",
                            "TagByDrop" };
    return std::string(holds[int(info.param.hold)]) + "_" + calls[int(info.param.call)];
}

// Sub (/Local/Bass, bank "Factory") carries favourite 2; Rhodes (/Local/Keys) has no mark. A favourites file
// lists Rhodes under favourite 2.
class HeldLibrary : public PresetListDatabase, public testing::WithParamInterface<HeldCall> {
protected:
    PresetFavouriteParentFolder* favourites = nullptr;
    std::string sub;
    std::string rhodes;
    std::string favouritesFile;
    Gate gate;
    std::unique_ptr<KT_Sqlite::Database> other;

    void SetUp() override
    {
        PresetListDatabase::SetUp();
        if (HasFatalFailure())
            return;
        makeList();
        list->recordMarks = false;
        list->rewriteReally = true;
        viewMan->setPreference("PresetBrowser", "Always Save Into User Folder", "NO", 0, 1, false);
        favourites = static_cast<PresetFavouriteParentFolder*>(
            list->getRootFolder()->addChild(std::make_unique<PresetFavouriteParentFolder>()));
        for (int mark = 1; mark < 4; ++mark)
            favourites->addChild(std::make_unique<PresetFavouriteFolder>(mark));
        sub = (presets / "Local/Bass/Sub.z2i").string();
        rhodes = (presets / "Local/Keys/Rhodes.z2i").string();
        const int64_t subID = *db->findPresetIDForFile(sub);
        ASSERT_TRUE(db->setFavouriteMark(subID, 2));
        ASSERT_TRUE(db->setMetaData(subID, KT_PresetMetaDataType(7), "Factory"));
        ASSERT_TRUE(list->rewriteForReal(subID));

        KT_ProcessDescription description {};
        vi->getProcessDescription(description);
        favouritesFile = home.path() + "/Two.yzo-fav";
        write(favouritesFile, std::string("{\"file_type\": \"favourites\", \"manufacturer\": \"") + description.manufacturer
                  + "\", \"main_product\": \"" + description.main + "\", \"sub_product\": \"" + description.sub
                  + "\", \"tag-category-fav\": {\"Favourite 2\": [{\"db_path\": \"/Local/Keys\", \"name\": "
                    "\"Rhodes\", \"extension\": \".z2i\"}]}}");
    }
    void TearDown() override
    {
        gate.release();
        other.reset();
        PresetListDatabase::TearDown();
    }

    PresetFavouriteFolder* mark(int n) { return static_cast<PresetFavouriteFolder*>(favourites->getChildren()[size_t(n - 1)].get()); }
    std::optional<int> markOf(const std::string& path)
    {
        const std::optional<int64_t> id = db->findPresetIDForFile(path);
        return id ? db->getFavouriteMark(*id) : std::nullopt;
    }
    std::string metaOf(const std::string& path, bool bank)
    {
        const std::optional<int64_t> id = db->findPresetIDForFile(path);
        const auto meta = id ? db->getMetaData(*id) : nullptr;
        return !meta ? "(none)" : bank ? meta->bank : meta->author;
    }
    /** A row of the folder's first preset, kept as the menu keeps it while the list rebuilds its rows. */
    PresetListItem firstRowOf(const char* folderPath)
    {
        list->setSelectedFolder(folder(folderPath), false);
        EXPECT_FALSE(list->getRows().empty()) << folderPath;
        return PresetListItem(std::make_unique<KT_Presets::PresetRecord>(list->getRows().front().getRecord()), nullptr);
    }

    void hold(Hold how)
    {
        if (how == Hold::otherWriter) {
            other = std::make_unique<KT_Sqlite::Database>(home.path() + "/Test_Presets.presetsdb");
            KT_Sqlite::execute(*other, "BEGIN IMMEDIATE; UPDATE main.globals SET lastUp = lastUp;");
            return;
        }
        gate.stopAt = how == Hold::walking ? KT_Presets::ScanStage::walkingFolder
            : how == Hold::walked          ? KT_Presets::ScanStage::walked
                                           : KT_Presets::ScanStage::inserting;
        db->setScanStageHook(&Gate::hook, &gate);
        ASSERT_TRUE(db->startScan(false, false, false));
        gate.waitReached();
    }
    void release(Hold how)
    {
        if (how == Hold::otherWriter) {
            KT_Sqlite::execute(*other, "ROLLBACK;");
            other.reset();
            return;
        }
        gate.release();
        // The scan, and any rescan it owes to the reports it blocked, end.
        ASSERT_TRUE(waitForScanEnd());
        db->setScanStageHook(nullptr, nullptr);
        EXPECT_FALSE(db->hasUpdateFailed());
    }

    void run(Call call, const PresetListItem& subRow, const PresetListItem& rhodesRow)
    {
        switch (call) {
        case Call::markByMenu:
            list->setFavouriteMarks({ &rhodesRow }, 2);
            break;
        case Call::dropOnFavourite: {
            KT_DragDrop::Session session;
            session.getClipboard().setOperations(KT_DragDrop::kOperationPrivateA);
            KT_Clipboard::Item file;
            file.addFile(rhodes, KT_Clipboard::kZ2IPreset);
            file.addModuleInfo(*list);
            session.getClipboard().addItem(std::move(file));
            EXPECT_EQ(mark(2)->getDropOperation(session).validItems, 1) << "the drop is offered";
            mark(2)->handleDrop(session);
            break;
        }
        case Call::removeMarks:
            mark(2)->handleFolderMenuItem(mark(2)->getRecycleMenuItemName(), {});
            break;
        case Call::importReplace:
            list->importFavourites(favouritesFile, true, 2, 2);
            break;
        case Call::importMerge:
            list->importFavourites(favouritesFile, false, 2, 2);
            break;
        case Call::bankRename:
            list->ModulePresetList::renameMetaDataValue(7, "Factory", "Mine");
            break;
        case Call::authorAssignment:
            list->ModulePresetList::assignNewMetaDataValue(1, { rhodes }, "Carol", true, false);
            break;
        case Call::duplicateMarked:
            list->duplicatePreset({ &subRow });
            break;
        case Call::newFolder:
            list->createFolder(folder("/User"), "Made");
            break;
        case Call::tagByInspector:
            list->addTag(rhodesRow.getPresetID(), tagID("Bass", "Sub Bass"), 2);
            break;
        case Call::tagByDrop:
            list->addTagToPresets({ rhodes }, tagID("Bass", "Sub Bass"));
            break;
        }
    }

    /** Whether the call's change is in the library now. */
    bool tookEffect(Call call)
    {
        const std::string copy = (presets / "Local/Bass/Sub 2.z2i").string();
        switch (call) {
        case Call::markByMenu:
        case Call::dropOnFavourite:
            return markOf(rhodes) == 2 && markOf(sub) == 2;
        case Call::removeMarks:
            return !markOf(sub);
        case Call::importReplace:
            return markOf(rhodes) == 2 && !markOf(sub);
        case Call::importMerge:
            return markOf(rhodes) == 2 && markOf(sub) == 2;
        case Call::bankRename:
            return metaOf(sub, true) == "Mine";
        case Call::authorAssignment:
            return metaOf(rhodes, false) == "Carol";
        case Call::duplicateMarked:
            return fs::exists(copy) && markOf(copy) == 2 && markOf(sub) == 2;
        case Call::newFolder:
            return fs::is_directory(presets / "User/Made") && db->containsFolder((presets / "User/Made").string());
        case Call::tagByInspector:
        case Call::tagByDrop:
            return rhodesTagged();
        }
        return false;
    }
    bool rhodesTagged()
    {
        const std::optional<int64_t> id = db->findPresetIDForFile(rhodes);
        return id && db->hasTag(*id, tagID("Bass", "Sub Bass"));
    }
    /** Whether the library is as before the call: marks, values, tags and files. */
    bool unchanged()
    {
        return !rhodesTagged() && markOf(sub) == 2 && !markOf(rhodes) && metaOf(sub, true) == "Factory" && metaOf(rhodes, false) == "B"
            && namesIn(presets / "Local/Bass") == std::vector<std::string> { "Sub.z2i" }
            && namesIn(presets / "User").empty();
    }
};

TEST_P(HeldLibrary, EachChangeTakesEffectOrIsRefusedWithAMessage)
{
    const auto [how, call] = GetParam();
    const PresetListItem subRow = firstRowOf("/Local/Bass");
    const PresetListItem rhodesRow = firstRowOf("/Local/Keys");
    hold(how);
    ASSERT_FALSE(HasFatalFailure());
    Boxes boxes;
    run(call, subRow, rhodesRow);
    release(how);
    ASSERT_FALSE(HasFatalFailure());

    const auto told = [&] {
        for (const std::string& box : boxes.shown)
            if (box.find("The preset library is being updated. Please try again when the update has finished.")
                    != std::string::npos
                || box.find("The preset library could not take the change now") != std::string::npos)
                return true;
        return false;
    };
    const bool said = told();
    const bool took = tookEffect(call);
    EXPECT_TRUE(said || took) << "neither done nor refused";
    if (said) {
        EXPECT_TRUE(unchanged()) << "a refused change leaves nothing behind";
    }
    EXPECT_LE(boxes.shown.size(), 1u);
}

std::vector<HeldCall> allCases()
{
    std::vector<HeldCall> cases;
    for (Hold how : { Hold::walking, Hold::walked, Hold::inserting, Hold::otherWriter })
        for (Call call : { Call::markByMenu, Call::dropOnFavourite, Call::removeMarks, Call::importReplace,
                           Call::importMerge, Call::bankRename, Call::authorAssignment, Call::duplicateMarked,
                           Call::newFolder, Call::tagByInspector, Call::tagByDrop })
            cases.push_back({ how, call });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(BrowserCalls, HeldLibrary, testing::ValuesIn(allCases()), caseName);

// Marks for presets a scan has not stored yet: a first scan of an empty library, or a rescan of a library with a
// new preset, held after its walk or inside its transaction. Kept marks are taken once the rows exist; a refusal
// says so in a box and changes no mark. Sub (/Local/Bass), Rhodes, Piano and Organ (/Local/Keys).
class UnstoredMarks : public PresetListDatabase {
protected:
    Gate gate;
    std::deque<Gate> heldRescans;
    PresetFavouriteParentFolder* favourites = nullptr;
    std::string favouritesFile;

    void SetUp() override
    {
        for (const char* name : { "Piano", "Organ" })
            write(presets / "Local/Keys" / (std::string(name) + ".z2i"), mainPreset(name));
        PresetListDatabase::SetUp();
        if (HasFatalFailure())
            return;
        makeList();
        list->recordMarks = false;
        favourites = static_cast<PresetFavouriteParentFolder*>(
            list->getRootFolder()->addChild(std::make_unique<PresetFavouriteParentFolder>()));
        for (int mark = 1; mark < 4; ++mark)
            favourites->addChild(std::make_unique<PresetFavouriteFolder>(mark));
    }
    void TearDown() override
    {
        gate.release();
        for (Gate& held : heldRescans)
            held.release();
        PresetListDatabase::TearDown();
    }
    /** The database folder of a preset: Sub in /Local/Bass, Hidden in /Local/Locked, the others in /Local/Keys. */
    static std::string dbFolderOf(const std::string& name)
    {
        return name == "Sub" ? "/Local/Bass" : name == "Hidden" ? "/Local/Locked" : "/Local/Keys";
    }
    std::string path(const char* name) const
    {
        return (presets / dbFolderOf(name).substr(1) / (std::string(name) + ".z2i")).string();
    }
    /** The mark of the preset, -1 without one or without a row. */
    int markOf(const char* name)
    {
        const std::optional<int64_t> id = db->findPresetIDForFile(path(name));
        return id ? db->getFavouriteMark(*id).value_or(-1) : -1;
    }
    std::vector<int> marksOf(std::initializer_list<const char*> names)
    {
        std::vector<int> marks;
        for (const char* name : names)
            marks.push_back(markOf(name));
        return marks;
    }
    /** A favourites file of this product listing the presets as Favourite 2. */
    std::string favouritesFileOf(const std::string& fileName, std::initializer_list<const char*> names)
    {
        KT_ProcessDescription description {};
        vi->getProcessDescription(description);
        std::string entries;
        for (const char* name : names)
            entries += std::string(entries.empty() ? "" : ", ") + "{\"db_path\": \"" + dbFolderOf(name)
                + "\", \"name\": \"" + name + "\", \"extension\": \".z2i\"}";
        const std::string file = home.path() + "/" + fileName;
        write(file, std::string("{\"file_type\": \"favourites\", \"manufacturer\": \"") + description.manufacturer
                  + "\", \"main_product\": \"" + description.main + "\", \"sub_product\": \"" + description.sub
                  + "\", \"tag-category-fav\": {\"Favourite 2\": [" + entries + "]}}");
        return file;
    }
    /** Drops a folder (or, as a preset, a file) on favourite 2. */
    void dropOnFavourite2(const fs::path& folder, KT_Clipboard::Type type = KT_Clipboard::kFolder)
    {
        auto* two = static_cast<PresetFavouriteFolder*>(favourites->getChildren()[1].get());
        KT_DragDrop::Session session;
        session.getClipboard().setOperations(KT_DragDrop::kOperationPrivateA);
        KT_Clipboard::Item item;
        item.addFile(folder.string(), type);
        item.addModuleInfo(*list);
        session.getClipboard().addItem(std::move(item));
        two->handleDrop(session);
    }
    /** Lets the held scan go and waits until it, and any rescan it owes, ended. */
    void release()
    {
        gate.release();
        ASSERT_TRUE(waitForScanEnd());
        db->setScanStageHook(nullptr, nullptr);
        EXPECT_FALSE(db->hasUpdateFailed());
    }
    /** Starts a rescan (a full one, or one that adds files without a row) held after its walk, at a gate the
        fixture lets go at its end whatever the test did. */
    Gate& holdRescanAfterWalk(bool addOnly)
    {
        Gate& held = heldRescans.emplace_back();
        held.stopAt = KT_Presets::ScanStage::walked;
        db->setScanStageHook(&Gate::hook, &held);
        EXPECT_TRUE(db->startScan(false, false, addOnly));
        held.waitReached();
        return held;
    }
    static bool anyBoxSays(const Boxes& boxes, const char* text)
    {
        for (const std::string& box : boxes.shown)
            if (box.find(text) != std::string::npos)
                return true;
        return false;
    }
};

class FirstScanMarks : public UnstoredMarks {
protected:
    FirstScanMarks()
    {
        gate.stopAt = KT_Presets::ScanStage::walked;
        firstScanGate = &gate;
    }
};

// Held after the walk of an empty library: an import, then one with "Replace" naming three presets, and a drop of
// a folder. Once the scan stored the rows, the marks are there: the replaced one gone, the others kept.
TEST_F(FirstScanMarks, MarksOfPresetsNotStoredYetAreTakenWhenTheirRowsAreStored)
{
    ASSERT_EQ(db->getState(), 5);
    ASSERT_FALSE(db->findPresetIDForFile(path("Sub"))) << "held before any row is stored";
    Boxes boxes;
    list->importFavourites(favouritesFileOf("Sub.yzo-fav", { "Sub" }), false, 2, 2);
    list->importFavourites(favouritesFileOf("Three.yzo-fav", { "Rhodes", "Piano", "Organ" }), true, 2, 2);
    release();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(boxes.shown, std::vector<std::string> {});
    EXPECT_EQ(marksOf({ "Sub", "Rhodes", "Piano", "Organ" }), (std::vector<int> { -1, 2, 2, 2 }))
        << "the replaced mark went, the file's three are there";
}

// The same import held inside the first scan's transaction is refused with a box: the mark kept before it (given
// with the rows) stays, and none of the three is marked.
TEST_F(FirstScanMarks, AnImportTheFirstScanRefusesKeepsTheMarksBefore)
{
    Boxes boxes;
    list->importFavourites(favouritesFileOf("Sub.yzo-fav", { "Sub" }), false, 2, 2);
    ASSERT_EQ(boxes.shown, std::vector<std::string> {});
    Gate inserting;
    inserting.stopAt = KT_Presets::ScanStage::inserting;
    db->setScanStageHook(&Gate::hook, &inserting);
    gate.release();
    inserting.waitReached();
    ASSERT_FALSE(HasFatalFailure());
    list->importFavourites(favouritesFileOf("Three.yzo-fav", { "Rhodes", "Piano", "Organ" }), true, 2, 2);
    EXPECT_TRUE(anyBoxSays(boxes, "The preset library could not take the change now")) << ::testing::PrintToString(boxes.shown);
    inserting.release();
    release();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(marksOf({ "Sub", "Rhodes", "Piano", "Organ" }), (std::vector<int> { 2, -1, -1, -1 }));
}

TEST_F(FirstScanMarks, ADroppedFolderNoneOfWhoseRowsAreStoredIsMarkedWhenTheyAre)
{
    Boxes boxes;
    // The walked tree, which the browser shows: the folders the drop needs.
    db->impl().tick();
    list->rebuildDBFolders();
    ASSERT_NE(list->getRootFolder()->findFSPathInPresets((presets / "Local/Keys").string()), nullptr);
    dropOnFavourite2(presets / "Local/Keys");
    release();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(boxes.shown, std::vector<std::string> {});
    EXPECT_EQ(marksOf({ "Sub", "Rhodes", "Piano", "Organ" }), (std::vector<int> { -1, 2, 2, 2 }));
}

// A folder with a preset stored and one that the held rescan has walked but not stored: the drop marks both (held
// after the walk), or marks neither and says so (held inside the transaction). A drop of such a folder while no
// scan runs or is owed names the preset that was not marked.
TEST_F(UnstoredMarks, ADropOfAPartlyStoredFolderMarksAllOrSaysWhichWereNot)
{
    for (const auto stage : { KT_Presets::ScanStage::walked, KT_Presets::ScanStage::inserting }) {
        SCOPED_TRACE(static_cast<int>(stage));
        const std::string added = stage == KT_Presets::ScanStage::walked ? "Added" : "Later";
        write(presets / "Local/Keys" / (added + ".z2i"), mainPreset(added));
        ASSERT_FALSE(db->findPresetIDForFile((presets / "Local/Keys" / (added + ".z2i")).string()));
        Gate held;
        held.stopAt = stage;
        db->setScanStageHook(&Gate::hook, &held);
        ASSERT_TRUE(db->startScan(false, false, false));
        held.waitReached();
        ASSERT_FALSE(HasFatalFailure());
        Boxes boxes;
        dropOnFavourite2(presets / "Local/Keys");
        held.release();
        release();
        ASSERT_FALSE(HasFatalFailure());
        const std::optional<int64_t> addedID = db->findPresetIDForFile((presets / "Local/Keys" / (added + ".z2i")).string());
        ASSERT_TRUE(addedID) << "the rescan stored it";
        if (stage == KT_Presets::ScanStage::walked) {
            EXPECT_EQ(boxes.shown, std::vector<std::string> {});
            EXPECT_EQ(marksOf({ "Rhodes", "Piano", "Organ" }), (std::vector<int> { 2, 2, 2 }));
            EXPECT_EQ(db->getFavouriteMark(*addedID), 2);
        } else {
            EXPECT_TRUE(anyBoxSays(boxes, "The preset library could not take the change now"))
                << ::testing::PrintToString(boxes.shown);
            EXPECT_EQ(marksOf({ "Rhodes", "Piano", "Organ" }), (std::vector<int> { 2, 2, 2 })) << "as before";
            EXPECT_FALSE(db->getFavouriteMark(*addedID));
        }
    }

    // No scan runs or is owed: a preset without a row is named.
    write(presets / "Local/Keys/Unknown.z2i", mainPreset("U"));
    ASSERT_EQ(db->getState(), 6);
    ASSERT_FALSE(db->impl().mScanning || db->impl().mRescanPending || db->impl().mAddScanPending);
    Boxes boxes;
    dropOnFavourite2(presets / "Local/Keys");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].find("These presets were not marked"), std::string::npos) << boxes.shown[0];
    EXPECT_NE(boxes.shown[0].find("Unknown.z2i"), std::string::npos) << boxes.shown[0];
    EXPECT_EQ(boxes.shown[0].find("Rhodes"), std::string::npos) << "only the one not marked";
}

// A preset made after a held rescan's walk and dropped on a favourite: that rescan does not store it (a full one
// writes rows, one that adds files finds nothing to read), and the mark waits for the scan that does, which the
// drop owed. Once the scans ended the preset is marked, with no box.
TEST_F(UnstoredMarks, AFileMadeAfterTheWalkIsMarkedWhenALaterScanStoresIt)
{
    for (const bool addOnly : { false, true }) {
        SCOPED_TRACE(addOnly ? "a rescan that adds files" : "a full rescan");
        const std::string name = addOnly ? "AddedLate" : "MadeLate";
        const fs::path made = presets / "Local/Keys" / (name + ".z2i");
        Gate& held = holdRescanAfterWalk(addOnly);
        ASSERT_FALSE(HasFatalFailure());
        write(made, mainPreset(name));
        Boxes boxes;
        dropOnFavourite2(made, KT_Clipboard::kZ2IPreset);
        EXPECT_EQ(boxes.shown, std::vector<std::string> {}) << "taken: the mark is kept for the row";
        held.release();
        release();
        ASSERT_FALSE(HasFatalFailure());
        const std::optional<int64_t> id = db->findPresetIDForFile(made.string());
        ASSERT_TRUE(id) << "a scan after the drop stored it";
        EXPECT_EQ(db->getFavouriteMark(*id), 2);
        EXPECT_EQ(boxes.shown, std::vector<std::string> {});
    }
}

// A preset in a folder the walk cannot read (no owner-read bit), marked by a favourites import while a rescan is
// held: the mark is taken for the row, and once a scan whose walk began after the import ended without storing the
// file, a box names it. A file no walk stores by its name, dropped on a favourite, is named at once.
TEST_F(UnstoredMarks, AMarkNoScanCanGiveIsNamedInABox)
{
    const fs::path locked = presets / "Local/Locked";
    const std::string hidden = path("Hidden");
    write(hidden, mainPreset("H"));
    fs::permissions(locked, fs::perms::owner_read, fs::perm_options::remove);
    const KT_STD::ScopeExit readable([&] { fs::permissions(locked, fs::perms::owner_read, fs::perm_options::add); });
    Gate& held = holdRescanAfterWalk(false);
    ASSERT_FALSE(HasFatalFailure());
    Boxes boxes;
    list->importFavourites(favouritesFileOf("Hidden.yzo-fav", { "Hidden", "Rhodes" }), false, 2, 2);
    EXPECT_EQ(boxes.shown, std::vector<std::string> {}) << "taken: the mark is kept for the row";
    write(presets / "Local/Keys/default.z2i", mainPreset("D"));
    dropOnFavourite2(presets / "Local/Keys/default.z2i", KT_Clipboard::kZ2IPreset);
    ASSERT_EQ(boxes.shown.size(), 1u) << "the file no walk stores, at once";
    EXPECT_NE(boxes.shown[0].find("default.z2i"), std::string::npos) << boxes.shown[0];
    held.release();
    release();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(db->findPresetIDForFile(hidden));
    ASSERT_EQ(boxes.shown.size(), 2u) << ::testing::PrintToString(boxes.shown);
    EXPECT_NE(boxes.shown[1].find("These presets were not marked"), std::string::npos) << boxes.shown[1];
    EXPECT_NE(boxes.shown[1].find("Hidden.z2i"), std::string::npos) << boxes.shown[1];
    EXPECT_EQ(boxes.shown[1].find("Rhodes"), std::string::npos) << "only the one not marked";
    EXPECT_EQ(markOf("Rhodes"), 2);

    // Said once: a later scan has no mark left to give up.
    ASSERT_TRUE(db->startScan(false, false, false));
    ASSERT_TRUE(waitForScanEnd());
    EXPECT_EQ(boxes.shown.size(), 2u);
}

} // namespace
