/*
 * Builds list rows from a file path, from separate fields or from a finished record, and derives
 * the text a row shows. That text is computed from the record's name and extension and then
 * stored, so the constructors that take data call updateDisplayName() once the record is filled.
 * The getters read straight through the record pointer, so a row that has been moved from must not
 * be read, just destroyed or assigned to.
 */
#include "PresetListItem.h"

#include "KT_PresetQueries.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace fs = std::filesystem;

namespace {

// The suffix shown after the name of a preset that is not native.
std::string formatSuffix(const std::string& extension)
{
    static const std::pair<const char*, const char*> kSuffixes[] = {
        { ".aupreset", " (AU)" }, { ".vstpreset", " (VST3)" }, { ".fxp", " (VST)" },
        { ".nksf", " (NKS)" },    { ".nksfx", " (NKSFX)" },    { ".tfx", " (TFX)" },
    };
    for (const auto& [ext, suffix] : kSuffixes)
        if (extension == ext)
            return suffix;
    // An extension outside the table becomes the suffix itself: "Lead" with ".wav" shows
    // "Lead.wav". The comparison is exact, so ".FXP" ends up here too.
    return extension;
}

} // namespace

PresetListItem::PresetListItem()
    : mRecord(std::make_unique<KT_Presets::PresetRecord>())
{
}

PresetListItem::PresetListItem(int64_t presetID, const std::string& filePath, std::string dbPath, PresetFolder* folder)
    : mRecord(std::make_unique<KT_Presets::PresetRecord>())
    , mFolder(folder)
{
    // "/Presets/Bass/Deep.v2.fxp" splits into the name "Deep.v2", the extension ".fxp" and the
    // directory "/Presets/Bass"; getPath() joins the same three parts again.
    const fs::path path(filePath);
    mRecord->presetID = presetID;
    mRecord->name = path.stem().string();
    mRecord->extension = path.extension().string();
    mRecord->fsPath = path.parent_path().string();
    mRecord->dbPath = std::move(dbPath);
    updateDisplayName();
}

PresetListItem::PresetListItem(int64_t presetID, std::string name, std::string extension, std::string fsPath,
                               std::string dbPath, int favourite, PresetFolder* folder)
    : mRecord(std::make_unique<KT_Presets::PresetRecord>(KT_Presets::PresetRecord {
          presetID, std::move(name), std::move(extension), std::move(fsPath), std::move(dbPath), favourite }))
    , mFolder(folder)
{
    updateDisplayName();
}

PresetListItem::PresetListItem(std::unique_ptr<KT_Presets::PresetRecord> record, PresetFolder* folder)
    : mRecord(std::move(record))
    , mFolder(folder)
{
    updateDisplayName();
}

PresetListItem::~PresetListItem() = default;

PresetListItem::PresetListItem(PresetListItem&& other) noexcept
    : mRecord(std::move(other.mRecord))
    , mDisplayName(std::move(other.mDisplayName))
    , mFolder(std::exchange(other.mFolder, nullptr))
{
    other.mDisplayName.clear();
}

PresetListItem& PresetListItem::operator=(PresetListItem&& other) noexcept
{
    // Without this test a self-move would reach the clear() below and lose the row's own display
    // name.
    if (this != &other) {
        mRecord = std::move(other.mRecord);
        mDisplayName = std::move(other.mDisplayName);
        other.mDisplayName.clear();
        mFolder = std::exchange(other.mFolder, nullptr);
    }
    return *this;
}

std::vector<PresetListItem> PresetListItem::fromRecords(std::vector<std::unique_ptr<KT_Presets::PresetRecord>>& records,
                                                        PresetFolder* folder, const Order& order)
{
    std::vector<PresetListItem> rows;
    rows.reserve(records.size());
    // Null records are skipped, so there can be fewer rows than records. The caller's vector keeps
    // its size but holds null pointers afterwards.
    for (auto& record : records)
        if (record)
            rows.emplace_back(std::move(record), folder);
    // An empty Order tests false, and calling it would throw. The sort is not stable: rows that
    // compare equal may change places.
    if (order)
        std::sort(rows.begin(), rows.end(), order);
    return rows;
}

const std::string& PresetListItem::getName() const { return mRecord->name; }
const std::string& PresetListItem::getExtension() const { return mRecord->extension; }
const std::string& PresetListItem::getFSPath() const { return mRecord->fsPath; }
const std::string& PresetListItem::getDBPath() const { return mRecord->dbPath; }
int64_t PresetListItem::getPresetID() const { return mRecord->presetID; }
int PresetListItem::getFavouriteMark() const { return mRecord->favourite; }
void PresetListItem::setFavouriteMark(int mark) { mRecord->favourite = mark; }

const std::string& PresetListItem::getDisplayName() const
{
    return mDisplayName.empty() ? mRecord->name : mDisplayName;
}

std::string PresetListItem::getPath() const
{
    return (fs::path(mRecord->fsPath) / (mRecord->name + mRecord->extension)).string();
}

void PresetListItem::updateDisplayName()
{
    const std::string& extension = mRecord->extension;
    // For these two extensions the stored text stays empty, which tells getDisplayName() to return
    // the record's name.
    if (extension == ".z2i" || extension == ".tun")
        mDisplayName.clear();
    else
        mDisplayName = mRecord->name + formatSuffix(extension);
}

// A preset with two marks has two rows, side by side.
std::size_t countPresets(const std::vector<PresetListItem>& rows)
{
    // std::unique drops neighbouring duplicates only, hence the sort: ids 7, 3, 7 become 3, 7, 7
    // and count as 2.
    std::vector<int64_t> ids;
    ids.reserve(rows.size());
    for (const PresetListItem& row : rows)
        ids.push_back(row.getPresetID());
    std::sort(ids.begin(), ids.end());
    return std::size_t(std::unique(ids.begin(), ids.end()) - ids.begin());
}
