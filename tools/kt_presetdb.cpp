// Opens a preset database on a folder, scans it and prints the library
// statistics.
//
//   kt_presetdb <preset folder> [--db <file.presetsdb>] [--tags <file.tags>] [--map <file.nksmap>] [--profile]
//
// Without --db the database is made in the system's temporary folder; without
// --tags the tags database holds the favourite marks only.

#include "KT_PresetDatabase.h"
#include "KT_PresetDatabase_Impl.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

int main(int argc, char** argv)
{
    std::string folder, dbPath, tagsPath, mapPath;
    bool profile = false;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--db") == 0 && hasValue)
            dbPath = argv[++i];
        else if (std::strcmp(argv[i], "--tags") == 0 && hasValue)
            tagsPath = argv[++i];
        else if (std::strcmp(argv[i], "--map") == 0 && hasValue)
            mapPath = argv[++i];
        else if (std::strcmp(argv[i], "--profile") == 0)
            profile = true;
        else if (argv[i][0] != '-' && folder.empty())
            folder = argv[i];
        else {
            std::fprintf(stderr, "usage: kt_presetdb <preset folder> [--db <file>] [--tags <file.tags>] "
                                 "[--map <file.nksmap>] [--profile]\n");
            return 2;
        }
    }
    if (folder.empty()) {
        std::fprintf(stderr, "kt_presetdb: no preset folder given\n");
        return 2;
    }
    const auto temp = std::filesystem::temp_directory_path();
    if (dbPath.empty())
        dbPath = (temp / "kt_presetdb.presetsdb").string();
    if (tagsPath.empty())
        tagsPath = (temp / "kt_presetdb.tags").string();
    try {
        KT_Presets::Database db(dbPath);
        db.addFolderMapping("/Presets", folder);
        db.open(tagsPath, mapPath, profile, true, false);
        while (db.impl().mScanning)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::printf("database %s, state %d%s\n", dbPath.c_str(), db.getState(),
                    db.hasUpdateFailed() ? " (the scan failed)" : "");
        db.impl().printStatistics();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kt_presetdb: %s\n", e.what());
        return 1;
    }
    return 0;
}
