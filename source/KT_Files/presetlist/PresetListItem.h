#pragma once
// One row of a preset list: a preset as the database or a folder on disk
// lists it. Its full path is its folder on disk joined with name and
// extension.

#include <cstdint>
#include <string>

namespace KT_Presets {
struct PresetRecord;
}

class PresetListItem {
public:
    PresetListItem() = default;
    PresetListItem(int64_t presetID, std::string name, std::string extension, std::string fsPath, std::string dbPath,
                   int favourite = -1);
    explicit PresetListItem(const KT_Presets::PresetRecord& record);

    const std::string& getName() const { return mName; }
    /** With its dot. */
    const std::string& getExtension() const { return mExtension; }
    /** The folder on disk. */
    const std::string& getFSPath() const { return mFSPath; }
    /** The database folder. */
    const std::string& getDBPath() const { return mDBPath; }
    int64_t getPresetID() const { return mPresetID; }
    /** The favourite mark; -1 none, 0 junk. */
    int getFavourite() const { return mFavourite; }
    /** The full file path. */
    std::string getPath() const;

private:
    int64_t mPresetID = 0;
    std::string mName;
    std::string mExtension;
    std::string mFSPath;
    std::string mDBPath;
    int mFavourite = -1;
};
