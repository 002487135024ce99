// File-system events of the preset database. Only the lock holder follows the
// disk, and only while the database is ready; otherwise a report is logged as
// blocked and a full rescan follows once the database is ready. Inotify also
// reports this process's own saves, renames and deletions, which the record
// operations have already brought into the database: a report that leaves a
// preset file on disk compares the file with its row and writes nothing when
// they agree, so those reports are the no-ops they should be.

#include "KT_FileTypes.h"
#include "KT_Log.h"
#include "KT_PresetDatabase_Impl.h"
#include "KT_PresetFormats.h"
#include "KT_PrintToFileOrLog.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace KT_Presets {

namespace {

std::string withoutTrailingSlash(std::string path)
{
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

bool Database::Impl::acceptsReport(const std::string& blockedLine)
{
    if (!holdsLock())
        return false;
    if (mState != 6) {
        debugPrint("%s", blockedLine.c_str());
        mRescanPending = true;
        return false;
    }
    return true;
}

bool Database::Impl::isPresetFile(const std::string& path) const
{
    const std::string product = productNameFromDatabaseFile();
    const KT_Clipboard::Type type
        = KT_Parser::determinteTypeFromFile(path, product.empty() ? std::nullopt : std::optional(product)).type;
    return KT_Clipboard::isKindOf(type, KT_Clipboard::kNativePatch) || KT_Clipboard::isKindOf(type, KT_Clipboard::kPreset);
}

RowComparison::RowComparison(const KT_Sqlite::Database& connection)
    : mRow(connection, "SELECT name, format, path, last, author, desc, use, bank, size, mtime FROM main.presets "
                       "WHERE presetID=?;")
    , mTags(connection, "SELECT tagID FROM main.tagMap WHERE presetID=? AND tagID >= 10000;")
{
}

bool RowComparison::matches(int64_t presetID, const std::string& name, const PresetScanItem& item)
{
    // Reset whatever the outcome, so no half-read statement keeps a read open.
    struct Reset {
        KT_Sqlite::Statement& statement;
        ~Reset() { statement.reset(); }
    } rowReset { mRow }, tagsReset { mTags };
    mRow.bind(1, presetID);
    if (mRow.step() != KT_Sqlite::kRow)
        return false;
    // A text stored as NULL is not the empty text a write would store.
    for (int column : { 0, 2, 4, 5, 6, 7, 8, 9 })
        if (mRow.isNull(column))
            return false;
    if (mRow.getString(0) != name || mRow.getInt(1) != item.format || mRow.getString(2) != item.dbFolder
        || mRow.getInt64(3) != item.modified || mRow.getString(4) != item.author || mRow.getString(5) != item.description
        || mRow.getString(6) != item.usage || mRow.getString(7) != item.bank || mRow.getInt64(8) != item.size
        || mRow.getInt64(9) != item.mtime)
        return false;
    mTags.bind(1, presetID);
    mStored.clear();
    while (mTags.step() == KT_Sqlite::kRow)
        mStored.push_back(mTags.getInt64(0));
    mFromFile = item.tagIDs;
    std::sort(mStored.begin(), mStored.end());
    std::sort(mFromFile.begin(), mFromFile.end());
    return mStored == mFromFile;
}

bool Database::Impl::rowMatches(int64_t presetID, const ReadPreset& read)
{
    return RowComparison(mDatabase).matches(presetID, read.name, read.item);
}

void Database::Impl::syncPresetFile(const std::string& path)
{
    if (!isNotResourceForkFile(path) || !isPresetFile(path))
        return;
    const std::optional<int64_t> known = findPresetIDForFile(path);
    if (!known) {
        if (addPresetFile(fs::path(path).parent_path().string(), fs::path(path).stem().string(),
                          fs::path(path).extension().string())) {
            incrementChangeCounter();
            mPresetsChanged = true;
            mPresetListChanged = true;
        }
        return;
    }
    std::string rest;
    const auto* pair = rootFor(path, true, rest);
    try {
        const std::optional<ReadPreset> read
            = readPresetFile(path, pair ? pair->first : std::string(), pair ? pair->second : std::string());
        if (!read || rowMatches(*known, *read))
            return;
    } catch (const std::exception& e) {
        printToFileOrLog(KT_LogLevel::error, nullptr, "ERROR: scan single preset file '{}' - {}", path, e.what());
        return;
    }
    // Re-read in place: the marks stay under the same presetID, the category tags come from the file.
    if (!deletePreset(*known, true))
        return;
    scanFileInRoot(path, *known, true);
    mPresetsChanged = true;
}

void Database::Impl::itemCreated(const boost::filesystem::path& path, int kind)
{
    // Called by the file-system observer: nothing may leave it.
    guarded("itemCreated", [&] {
        if (!acceptsReport(fmt::format("-creation of '{}' blocked.", path.string())))
            return;
        if (kind == KT_FilesystemObserver::kKindFolder) {
            mFoldersChanged = true;
            mRescanAfterBatch = true;
        } else if (kind == KT_FilesystemObserver::kKindFile) {
            syncPresetFile(path.string());
        }
    });
}

void Database::Impl::itemRemoved(const boost::filesystem::path& path, int kind)
{
    // Called by the file-system observer: nothing may leave it.
    guarded("itemRemoved", [&] {
        if (!acceptsReport(fmt::format("-removal of '{}' blocked.", path.string())))
            return;
        if (kind == KT_FilesystemObserver::kKindFolder) {
            removeFolder(withoutTrailingSlash(fsPathToDBPath(path.string())));
            mPresetListChanged = true;
            mFoldersChanged = true;
        } else if (kind == KT_FilesystemObserver::kKindFile) {
            // A file without a row (a temporary file, or one deleted through the database already) changes nothing.
            if (const std::optional<int64_t> id = findPresetIDForFile(path.string())) {
                deletePreset(*id, false);
                mPresetsChanged = true;
                mPresetListChanged = true;
            }
        }
    });
}

void Database::Impl::itemModified(const boost::filesystem::path& path, int kind)
{
    // Called by the file-system observer: nothing may leave it.
    guarded("itemModified", [&] {
        if (!acceptsReport(fmt::format("-modification of '{}' blocked.", path.string())))
            return;
        if (kind == KT_FilesystemObserver::kKindFile)
            syncPresetFile(path.string());
    });
}

void Database::Impl::itemRenamed(const boost::filesystem::path& oldPath, const boost::filesystem::path& newPath,
                                 int kind)
{
    // Called by the file-system observer: nothing may leave it.
    guarded("itemRenamed", [&] {
        if (acceptsReport(fmt::format("-renaming of '{}' to '{}' blocked.", oldPath.string(), newPath.string())))
            relocate(oldPath, newPath, kind, false);
    });
}

void Database::Impl::itemMoved(const boost::filesystem::path& oldPath, const boost::filesystem::path& newPath,
                               int kind)
{
    // Called by the file-system observer: nothing may leave it.
    guarded("itemMoved", [&] {
        if (acceptsReport(fmt::format("-moving of '{}' to '{}' blocked.", oldPath.string(), newPath.string())))
            relocate(oldPath, newPath, kind, true);
    });
}

void Database::Impl::relocate(const boost::filesystem::path& oldPath, const boost::filesystem::path& newPath,
                              int kind, bool moved)
{
    if (kind == KT_FilesystemObserver::kKindFolder) {
        moveFolder(withoutTrailingSlash(fsPathToDBPath(oldPath.string())),
                   withoutTrailingSlash(fsPathToDBPath(newPath.string())), true);
        mFoldersChanged = true;
        return;
    }
    if (kind != KT_FilesystemObserver::kKindFile || newPath.empty())
        return;
    const std::optional<int64_t> id = findPresetIDForFile(oldPath.string());
    if (id && !findPresetIDForFile(newPath.string())) {
        if (moved)
            setPresetPath(*id, withoutTrailingSlash(fsPathToDBPath(newPath.parent_path().string())));
        else
            renamePreset(*id, newPath.stem().string());
        mPresetsChanged = true;
        mPresetListChanged = true;
        return;
    }
    // A file put over a preset that has a row (a save through a temporary file) is that preset's new content;
    // the old path's row, if any, has no file any more.
    if (id) {
        deletePreset(*id, false);
        mPresetsChanged = true;
        mPresetListChanged = true;
    }
    syncPresetFile(newPath.string());
}

void Database::Impl::eventsBegin()
{
    if (!holdsLock() || mRescanPending)
        return;
    mPresetsChanged = false;
    mPresetListChanged = false;
    mFoldersChanged = false;
    mRescanAfterBatch = false;
    mEventBatchOpen = true;
}

void Database::Impl::eventsEnd(bool inconclusive)
{
    // Called by the file-system observer: nothing may leave it.
    guarded("eventsEnd", [&] {
        mEventBatchOpen = false;
        if (!holdsLock())
            return;
        // A full rescan started here reads the new folders of this batch too.
        bool fullStarted = false;
        if (mRescanPending) {
            if (mState != 6) {
                debugPrint("NOTE: file system changes blocked by database scan.");
                return;
            }
            // Refused (another program holds the file), it stays owed and the next ticks try again.
            fullStarted = startOwedScan();
        }
        if (inconclusive) {
            debugPrint("NOTE: Encountered inconclusive filesystem event, rescan is required.");
            rebuildFolderCache();
            return;
        }
        if (mFoldersChanged) {
            rebuildFolderCache();
            for (DatabaseUpdatesDelegate* delegate : std::vector<DatabaseUpdatesDelegate*>(mDelegates))
                delegate->handlePresetFoldersChanged(mOwner, true);
        }
        if (mPresetsChanged)
            for (DatabaseUpdatesDelegate* delegate : notificationTargets(nullptr))
                delegate->handlePresetsChanged(mOwner);
        if (mPresetListChanged)
            for (DatabaseUpdatesDelegate* delegate : notificationTargets(nullptr))
                delegate->handlePresetListChanged(mOwner);
        if (mRescanAfterBatch) {
            mRescanAfterBatch = false;
            if (!fullStarted) {
                mAddScanPending = true;
                startOwedScan();
            }
        }
    });
}

} // namespace KT_Presets
