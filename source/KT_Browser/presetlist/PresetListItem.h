#pragma once
// One row of a preset list: a preset file as the browser lists it. A row owns
// its preset record, carries the text shown for it and knows the folder it
// was listed from. Rows move but do not copy, so a vector of rows owns its
// records. Main thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class PresetFolder;

namespace KT_Presets {
struct PresetRecord;
}

class PresetListItem {
public:
    /** Whether the first row goes before the second. */
    using Order = std::function<bool(const PresetListItem&, const PresetListItem&)>;

    PresetListItem();
    /** A row for the file at filePath: name and extension from its file name, fsPath its directory, no mark. */
    PresetListItem(int64_t presetID, const std::string& filePath, std::string dbPath, PresetFolder* folder);
    /** A row for a record built from its fields. */
    PresetListItem(int64_t presetID, std::string name, std::string extension, std::string fsPath, std::string dbPath,
                   int favourite = -1, PresetFolder* folder = nullptr);
    PresetListItem(std::unique_ptr<KT_Presets::PresetRecord> record, PresetFolder* folder);
    virtual ~PresetListItem();
    PresetListItem(PresetListItem&& other) noexcept;
    PresetListItem& operator=(PresetListItem&& other) noexcept;
    PresetListItem(const PresetListItem&) = delete;
    PresetListItem& operator=(const PresetListItem&) = delete;

    /** Moves every record, in order, into a row of the folder; sorted by order when one is given. [main] */
    static std::vector<PresetListItem> fromRecords(std::vector<std::unique_ptr<KT_Presets::PresetRecord>>& records,
                                                   PresetFolder* folder, const Order& order = {});

    const std::string& getName() const;
    /** With its dot; empty when the file has none. */
    const std::string& getExtension() const;
    /** The folder on disk. */
    const std::string& getFSPath() const;
    /** The database folder (the listing folder's tree path for a directory listing). */
    const std::string& getDBPath() const;
    int64_t getPresetID() const;
    /** -1 none, 0 junk, 1 to 9999 a favourite mark. */
    int getFavouriteMark() const;
    /** Stores the mark the list just wrote to the database, so the row shows it without a new query. */
    void setFavouriteMark(int mark);
    PresetFolder* getFolder() const { return mFolder; }
    /** The text shown: the name with a format suffix for presets that are not native. */
    const std::string& getDisplayName() const;
    /** The full file path. */
    std::string getPath() const;
    void updateDisplayName();
    const KT_Presets::PresetRecord& getRecord() const { return *mRecord; }

private:
    std::unique_ptr<KT_Presets::PresetRecord> mRecord;
    std::string mDisplayName;
    PresetFolder* mFolder = nullptr;
};

/** The number of presets the rows show: a preset with two marks has two rows. */
std::size_t countPresets(const std::vector<PresetListItem>& rows);
