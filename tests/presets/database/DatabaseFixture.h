#pragma once
// A temporary home with a preset root folder, a tag definition and mapping
// file, and helpers to open preset databases on them, tick them by hand and
// wait for their scans.

#include "KT_PresetDatabase_Impl.h"

#include "../../KinetoneFrame/runtime/LogCapture.h"
#include "../../support/ScanGate.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace fs = std::filesystem;

namespace kt_test {

using Rows = std::vector<std::string>;
using KT_Presets::Database;
using KT_Presets::ScanStage;

// Ticks the database by hand in place of an editor's timer.
class ManualTimer : public KT_Presets::DatabaseTimerHost {
public:
    void addTimerClient(KT_TimerClient* c) override { client = c; }
    void removeTimerClient(KT_TimerClient* c) override
    {
        if (client == c)
            client = nullptr;
    }
    void tick()
    {
        if (client)
            client->tick();
    }
    KT_TimerClient* client = nullptr;
};

class RecordingDelegate : public KT_Presets::DatabaseUpdatesDelegate {
public:
    void handleDatabaseStateChanged(Database*, int state, bool) override { states.push_back(state); }
    void handleSearchListChanged(Database*) override { ++searchListChanges; }
    KT_Presets::DatabaseTimerHost* getTimerHost() override { return &timer; }
    std::vector<int> states;
    int searchListChanges = 0;
    ManualTimer timer;
};

const char* const kDefinitions = "Favourites: 4\nCategories:\n'Bass: Synth Bass, Sub Bass, t1, t2, t3, t4, t5, t6, t7, "
                                 "t8, t9, t10'\nFeatures:\n'Arp, Gate'\n";

inline std::string preset(const std::string& meta) { return "/*@Meta\n\n" + meta + "*/\n#pgm=x\n"; }

class PresetDatabase : public testing::Test {
protected:
    TempHome home;
    fs::path root = fs::path(home.path()) / "Presets";
    std::string dbPath = home.path() + "/Brindlesky_Presets.presetsdb";
    std::string tagsPath = home.path() + "/Scripts/Brindlesky_Presets.tags";
    std::string mappingPath = home.path() + "/Scripts/Brindlesky.nksmap";

    PresetDatabase()
    {
        fs::create_directories(root);
        fs::create_directories(fs::path(tagsPath).parent_path());
        write(tagsPath, kDefinitions);
        write(mappingPath, "Synth\nNKSVersion=1.5\n");
    }
    static void write(const fs::path& path, const std::string& text)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    static std::string readText(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::unique_ptr<Database> make()
    {
        auto db = std::make_unique<Database>(dbPath);
        db->addFolderMapping("/User", root.string());
        return db;
    }
    bool open(Database& db, bool scanOnStartup = false) { return db.open(tagsPath, mappingPath, false, scanOnStartup, false); }
    /** A handle on a database whose first scan took a.z2i (with the meta text given), with b.z2i written since:
        the next scan has a preset to add. */
    std::unique_ptr<Database> scannedThenAdded(const std::string& firstMeta = "Author:\n'Jane'\n")
    {
        write(root / "a.z2i", preset(firstMeta));
        auto db = make();
        open(*db);
        waitIdle(*db);
        write(root / "b.z2i", preset("Author:\n'Joe'\n"));
        return db;
    }
    /** Waits (at most a minute) until no scan of this handle runs. */
    static void waitIdle(Database& db)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (db.impl().mScanning && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_FALSE(db.impl().mScanning) << "the scan did not end";
    }
    static Rows rows(const Database& db, const std::string& sql)
    {
        KT_Sqlite::Statement statement(db.getSqliteDatabase(), sql);
        Rows result;
        while (statement.step() == KT_Sqlite::kRow) {
            std::string line;
            for (int i = 0; i < statement.columnCount(); ++i)
                line += (i ? "|" : "") + (statement.isNull(i) ? std::string("NULL") : statement.getString(i));
            result.push_back(line);
        }
        return result;
    }
};

} // namespace kt_test
