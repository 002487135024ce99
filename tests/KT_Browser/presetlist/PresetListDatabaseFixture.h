#pragma once
// A preset database over a temporary preset folder ("Local" with Bass/Sub and
// Keys/Rhodes, an empty "User"), scanned and ready, and a list of its
// database folders with a folder of saved searches.

#include "PresetListFixture.h"

#include "KT_FilesystemSupport.h"
#include "KT_SearchItem.h"
#include "KT_SearchList.h"
#include "KT_Tags.h"
#include "PlatformRunLoop.h"
#include "ScanGate.h"

#include <chrono>

namespace kt_test {

using KT_Presets::Database;

inline std::string mainPreset(const std::string& author)
{
    return "/*@Meta\n\nAuthor:\n'" + author + "'\n\n*/\n#KT=Test\n#cm=main\n";
}

// The stored searches as folders, rebuilt when the lists change.
class SearchesFolder : public PresetSearchFolder {
public:
    using PresetSearchFolder::PresetSearchFolder;
    void rebuild()
    {
        removeAllChildren();
        for (const auto& item : getSearchList()->getItems())
            addChild(std::make_unique<PresetSearchItemFolder>(item->name, item));
    }
    void handleSearchListChanged() override { rebuild(); }
    void handleDatabaseReady() override { rebuild(); }
};

class PresetListDatabase : public PresetListTest {
protected:
    std::shared_ptr<Database> db;
    std::unique_ptr<TestList> list;

    /** Set before SetUp to hold the first scan at the gate's stage: SetUp then ends once the scan is there. */
    Gate* firstScanGate = nullptr;

    /** The tag definitions the database is made from. */
    virtual std::string tagDefinitions() const { return "Favourites: 4\nCategories:\n'Bass: Synth Bass, Sub Bass'\n"; }
    void SetUp() override
    {
        PresetListTest::SetUp();
        const fs::path scripts = fs::path(home.path()) / "Scripts";
        write(scripts / "Test_Presets.tags", tagDefinitions());
        write(scripts / "Test.nksmap", "Synth\nNKSVersion=1.5\n");
        write(presets / "Local/Bass/Sub.z2i", mainPreset("A"));
        write(presets / "Local/Keys/Rhodes.z2i", mainPreset("B"));
        fs::create_directories(presets / "User");
        db = std::make_shared<Database>(home.path() + "/Test_Presets.presetsdb");
        db->addFolderMapping("/Local", (presets / "Local").string());
        db->addFolderMapping("/User", (presets / "User").string());
        if (firstScanGate)
            db->setScanStageHook(&Gate::hook, firstScanGate);
        db->open((scripts / "Test_Presets.tags").string(), (scripts / "Test.nksmap").string(), false, false, false);
        if (firstScanGate) {
            firstScanGate->waitReached();
            return;
        }
        waitFor([&] { return !db->impl().mScanning; });
        db->impl().tick();
        ASSERT_EQ(db->getState(), 6);
    }
    void TearDown() override
    {
        list.reset();
        db.reset();
        PresetListTest::TearDown();
    }
    template <typename F>
    static bool waitFor(F&& done, double seconds = 30)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            platform::RunLoop::main().runFor(0.05);
        }
        return true;
    }
    /** Ticks the database until no scan runs and it is ready: a scan let go, and any rescan it owes, ended, and a
        tick that began after that took what the scan handed over. */
    bool waitForScanEnd()
    {
        const auto idle = [&] { return !db->impl().mScanning && db->getState() == 6; };
        return waitFor([&] {
            const bool endedBefore = idle();
            db->impl().tick();
            return endedBefore && idle();
        });
    }
    TestList& makeList(const std::string& module = "Presets")
    {
        list = std::make_unique<TestList>(viewMan.get(), module, module == "Presets" ? "main" : module, 0);
        PresetRootFolder* root = list->createRootFolder();
        root->addChild(std::make_unique<PresetDBFolder>("Local", (presets / "Local").string()));
        root->addChild(std::make_unique<PresetDBFolder>("User", (presets / "User").string()));
        auto searches = std::make_unique<SearchesFolder>("Saved", db->getSavedSearches());
        searches->rebuild();
        root->addChild(std::move(searches));
        list->setDatabase(db);
        return *list;
    }
    PresetFolder* folder(const std::string& path) { return list->getRootFolder()->findDBPathInPresets(path, false); }
    /** The ID of the tag of that name in the category of that name (a failure when there is none). */
    int64_t tagID(const char* category, const char* name)
    {
        for (const auto& group : db->getTagsDescription().groups)
            if (group->name == category)
                for (const KT_Tags::Tag& t : group->tags)
                    if (t.name == name)
                        return t.tagID;
        ADD_FAILURE() << category << ":" << name;
        return -1;
    }
    int64_t changes() { return KT_Sqlite::queryInt64(db->getSqliteDatabase(), "SELECT dbcc FROM main.globals;"); }
    bool hasRow(const std::string& name)
    {
        for (const PresetListItem& r : list->getRows())
            if (r.getName() == name)
                return true;
        return false;
    }
};


} // namespace kt_test
