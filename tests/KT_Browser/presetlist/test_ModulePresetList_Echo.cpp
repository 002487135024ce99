// The file-system events of the list's own save, rename, duplicate and trash
// reach the database and the list after the operation has left everything as
// the finished change: they change no row, selection or database entry.
#include "PresetListDatabaseFixture.h"

#include "KT_ArchiveJobs.h"

using namespace kt_test;

namespace {

class OwnChanges : public PresetListDatabase {
protected:
    struct Picture {
        std::vector<std::string> rows;
        std::vector<std::string> selection;
        std::string folder;
        int64_t changes;
        bool operator==(const Picture&) const = default;
    };
    Picture picture()
    {
        Picture p;
        for (const PresetListItem& r : list->getRows())
            p.rows.push_back(r.getName() + "#" + std::to_string(r.getPresetID()));
        p.selection = list->getSelectedPresetPaths();
        p.folder = list->getSelectedFolderPath();
        p.changes = changes();
        return p;
    }
    /** Waits until a file written now has reached the database: every report before it has gone through. */
    void settle()
    {
        static int n = 0;
        const fs::path sentinel = presets / "User" / ("Sentinel" + std::to_string(++n) + ".z2i");
        write(sentinel, mainPreset("S"));
        ASSERT_TRUE(waitFor([&] { return db->findPresetIDForFile(sentinel.string()).has_value(); }));
        fs::remove(sentinel);
        ASSERT_TRUE(waitFor([&] { return !db->findPresetIDForFile(sentinel.string()).has_value(); }));
    }
    /** The picture after the operation and after its echo, apart from the sentinel's two changes. */
    void expectNoEcho(const std::function<void()>& operation, const char* what)
    {
        settle();
        operation();
        Picture after = picture();
        settle();
        Picture echoed = picture();
        echoed.changes -= 2;
        EXPECT_EQ(echoed.rows, after.rows) << what;
        EXPECT_EQ(echoed.selection, after.selection) << what;
        EXPECT_EQ(echoed.folder, after.folder) << what;
        EXPECT_EQ(echoed.changes, after.changes) << what;
    }
};

TEST_F(OwnChanges, TheObserverFindsNothingLeftToDo)
{
    makeList();
    viewMan->setPreference("PresetBrowser", "Always Save Into User Folder", "NO", 0, 1, false);
    list->setSelectedFolder(folder("/Local/Bass"), false);
    expectNoEcho([&] { ASSERT_TRUE(list->savePreset("Saved", false, false, nullptr)); }, "save");
    expectNoEcho(
        [&] {
            const PresetListItem* row = list->findPresetItemByPath((presets / "Local/Bass/Saved.z2i").string());
            ASSERT_NE(row, nullptr);
            ASSERT_TRUE(list->renamePreset(*row, "Renamed"));
        },
        "rename");
    expectNoEcho(
        [&] {
            const PresetListItem* row = list->findPresetItemByPath((presets / "Local/Bass/Renamed.z2i").string());
            ASSERT_NE(row, nullptr);
            ASSERT_TRUE(list->duplicatePreset({ row }));
        },
        "duplicate");
    expectNoEcho(
        [&] {
            const PresetListItem* row = list->findPresetItemByPath((presets / "Local/Bass/Renamed 2.z2i").string());
            ASSERT_NE(row, nullptr);
            ASSERT_TRUE(list->trashPresets({ row }));
        },
        "trash");
}

} // namespace
