/*
 * Runs preset queries and keeps the folder side of the database in step with the disk. Moving or
 * removing a folder rewrites the rows in one transaction inside an OwnWrite scope, after which the
 * folder trees can be renewed. There are two trees: the cached one mirrors the stored folder
 * cache, the scanned one the latest walk of the disk. A walk by the scan worker arrives in
 * mWalkedTree under mMutex, and takeWalkedTree adopts it only if no newer walk was made on the
 * main thread. The Database methods at the end pass calls on to the implementation.
 */
#include "KT_Log.h"
#include "KT_PresetDatabase_Impl.h"
#include "KT_PresetFormats.h"
#include "KT_PrintToFileOrLog.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace KT_Presets {

namespace {

// SQL parameters count from 1, so bindings[0] goes to the first placeholder. The values must be in
// the order of the placeholders in the SQL.
void bindAll(KT_Sqlite::Statement& statement, const std::vector<std::string>& bindings)
{
    for (std::size_t i = 0; i < bindings.size(); ++i)
        statement.bind(static_cast<int>(i) + 1, bindings[i]);
}

} // namespace

// Fixes the column order for every select read through it: presetID, name, path, format, mark. A
// select with other columns would fill the wrong fields. The statement must stand on a row.
std::unique_ptr<PresetRecord> readPresetRecord(const KT_Sqlite::Statement& row, const Database::Impl& impl)
{
    auto record = std::make_unique<PresetRecord>();
    record->presetID = row.isNull(0) ? 0 : row.getInt64(0);
    record->name = row.getString(1);
    record->dbPath = row.getString(2);
    record->extension = presetFormatExtension(row.isNull(3) ? 0 : row.getInt(3));
    // A preset without a mark has NULL here and gets -1, because 0 is a mark of its own.
    record->favourite = row.isNull(4) ? -1 : row.getInt(4);
    record->fsPath = impl.dbPathToFSPath(record->dbPath);
    return record;
}

// ---------------------------------------------------------------------------------------------------------------
// Queries

std::vector<std::unique_ptr<PresetRecord>> Database::Impl::queryPresetsWithBindings(const std::string& sql,
                                                                                    const std::vector<std::string>& bindings,
                                                                                    const RecordOrder& order)
{
    // Errors are not caught here and reach the caller, unlike in queryStringsWithBindings.
    KT_Sqlite::Statement statement(mDatabase, sql);
    bindAll(statement, bindings);
    std::vector<std::unique_ptr<PresetRecord>> records;
    while (statement.step() == KT_Sqlite::kRow)
        records.push_back(readPresetRecord(statement, *this));
    // Without an order the records stay as the SQL returned them. With one they are sorted anew,
    // and records that compare equal may lose the order the SQL gave them.
    if (order) {
        std::sort(records.begin(), records.end(),
                  [&](const auto& a, const auto& b) { return order(*a, *b); });
    }
    return records;
}

// Reads only the first column of the first row. No row and NULL, such as a SUM over nothing, both
// count as 0.
int64_t Database::Impl::queryCountWithBindings(const std::string& sql, const std::vector<std::string>& bindings)
{
    KT_Sqlite::Statement statement(mDatabase, sql);
    bindAll(statement, bindings);
    if (statement.step() != KT_Sqlite::kRow || statement.isNull(0))
        return 0;
    return statement.getInt64(0);
}

// An sqlite error is logged, and the strings read up to then are returned, so an empty result can
// also mean a failed query.
std::vector<std::string> Database::Impl::queryStringsWithBindings(const std::string& sql,
                                                                  const std::vector<std::string>& bindings)
{
    std::vector<std::string> texts;
    try {
        KT_Sqlite::Statement statement(mDatabase, sql);
        bindAll(statement, bindings);
        while (statement.step() == KT_Sqlite::kRow)
            texts.push_back(statement.getString(0));
    } catch (const std::runtime_error& e) {
        debugPrint(KT_LogLevel::error, "sqlite error:%s\n", e.what());
    }
    return texts;
}

// Uses a statement kept for reuse, and returns null when no preset has the ID.
std::unique_ptr<PresetRecord> Database::Impl::getPreset(int64_t presetID)
{
    auto select = mSelectPreset.get();
    select.bind(presetID);
    std::unique_ptr<PresetRecord> record;
    if (select->step() == KT_Sqlite::kRow)
        record = readPresetRecord(select.statement(), *this);
    // Released only after the record is built, since the record's values are read from the
    // statement's current row.
    select.release();
    return record;
}

// ---------------------------------------------------------------------------------------------------------------
// Folders

std::vector<std::string> Database::Impl::selectFolderPaths(const std::string& folder)
{
    // The condition brings its own bindings, so the folder name is never pasted into the SQL.
    // Grouping gives each path once, however many presets it holds.
    const BoundQuery condition = folderPathCondition(folder, "path");
    return queryStringsWithBindings("SELECT path FROM main.presets WHERE " + condition.sql + " GROUP BY path;",
                                    condition.bindings);
}

// Changes rows only and moves nothing on disk. The result speaks of the rows alone: a rebuild that
// fails afterwards does not turn it to false.
bool Database::Impl::moveFolder(const std::string& oldFolder, const std::string& newFolder, bool rebuild)
{
    bool moved = false;
    {
        // The block ends this write before rebuildFolderCache opens an OwnWrite of its own.
        const OwnWrite own(*this, "the moved folder's presets");
        if (!own)
            return false;
        std::vector<std::string> paths = selectFolderPaths(oldFolder);
        // The folder itself is added in case the query did not return it. If it did, the second
        // update normally finds no rows left under the old path.
        paths.push_back(oldFolder);
        // One transaction: another process never sees half a folder moved.
        try {
            KT_Sqlite::Transaction transaction(mDatabase, KT_Sqlite::Transaction::Begin::immediate);
            KT_Sqlite::Statement update(mDatabase, "UPDATE main.presets SET path=? WHERE path=?;");
            for (const std::string& path : paths) {
                // Swaps the leading part: moving '/User/Bass' to '/User/Keys' turns
                // '/User/Bass/Deep' into '/User/Keys/Deep'. The smaller of the two lengths is used
                // because substr throws when its start lies past the end.
                update.bind(1, newFolder + path.substr(std::min(path.size(), oldFolder.size())));
                update.bind(2, path);
                update.stepDone();
                update.reset();
            }
            incrementChangeCounter();
            transaction.commit();
            // Set only after the commit, so an exception at any earlier step leaves the result
            // false.
            moved = true;
        } catch (const std::exception& e) {
            debugPrint(KT_LogLevel::error, "ERROR: the moved folder's presets were not changed: %s\n", e.what());
        }
    }
    if (rebuild)
        rebuildFolderCache();
    return moved;
}

// Deletes the rows of the folder's presets, their tags and the cached folders together, or none of
// them. Files on disk are not touched.
bool Database::Impl::removeFolder(const std::string& folder)
{
    // The same folder is matched twice because the column is called path in presets and dbPath in
    // dirCache.
    const BoundQuery presets = folderPathCondition(folder, "path");
    const BoundQuery folders = folderPathCondition(folder, "dbPath");
    {
        const OwnWrite own(*this, "the removed folder's presets");
        if (!own)
            return false;
        try {
            // Begun inside the try: a begin that fails (another writer) is this call's failure.
            KT_Sqlite::Transaction transaction(mDatabase, KT_Sqlite::Transaction::Begin::immediate);
            // Tags go first, because their presets are found through main.presets. Once those rows
            // were deleted the subselect would be empty and the tags would stay behind.
            KT_Sqlite::Statement tags(mDatabase, "DELETE FROM main.tagMap WHERE presetID IN (SELECT presetID FROM "
                                                 "main.presets WHERE " + presets.sql + ");");
            bindAll(tags, presets.bindings);
            tags.stepDone();
            KT_Sqlite::Statement rows(mDatabase, "DELETE FROM main.presets WHERE " + presets.sql + ";");
            bindAll(rows, presets.bindings);
            rows.stepDone();
            // The folder cache table may not exist yet, and a delete from a missing table would
            // fail the whole removal.
            if (KT_Sqlite::tableExists(mDatabase, "dirCache", "table")) {
                KT_Sqlite::Statement cache(mDatabase, "DELETE FROM main.dirCache WHERE " + folders.sql + ";");
                bindAll(cache, folders.bindings);
                cache.stepDone();
            }
            incrementChangeCounter();
            transaction.commit();
        } catch (const std::exception& e) {
            debugPrint(KT_LogLevel::error, "could not delete presets in dir '%s', error: %s\n", folder.c_str(), e.what());
            return false;
        }
    }
    // During an open event batch the trees are left as they are and the observer is not told.
    if (!mEventBatchOpen) {
        reloadFolderTrees();
        updateObserver();
    }
    return true;
}

// Belongs to the main thread, because mScannedTree is written without the lock. The swap empties
// mWalkedTree, so a walk is looked at once and then either adopted or dropped.
void Database::Impl::takeWalkedTree()
{
    std::optional<DirCache> walked;
    uint64_t from = 0;
    {
        std::lock_guard<std::mutex> guard(mMutex);
        walked.swap(mWalkedTree);
        from = mWalkedTreeFrom;
    }
    // The main thread walked the folders since this walk began: its tree is the newer one.
    if (walked && from == mMainFolderWalks) {
        mScannedTree = std::move(*walked);
        mScannedTreeValid = true;
    }
}

// Sets both trees from the stored folder cache without reading the disk. Taking the waiting walk
// first also uses it up, so a later takeWalkedTree cannot put it over the tree read here.
void Database::Impl::reloadFolderTrees()
{
    // A walk handed over meanwhile is older than the rows read now.
    takeWalkedTree();
    DirCache cached = DirCache::makeRoot();
    DirCache::restore(cached, mDatabase);
    // Copied here and moved below, so the two trees start equal but do not share later changes.
    mCachedTree = cached;
    mCachedTreeValid = true;
    mScannedTree = std::move(cached);
    mScannedTreeValid = true;
}

// Walks all roots on disk and renews both trees. False means the result was not stored; the trees
// are still the new ones then, except during an open event batch, when nothing is done at all.
bool Database::Impl::rebuildFolderCache()
{
    if (mEventBatchOpen)
        return false;
    takeWalkedTree();
    // Counted before the disk is read: a walk of the worker running now began earlier and is older.
    ++mMainFolderWalks;
    // The walk reads the disk only: the tree is the browser's even when it cannot be stored (another writer).
    DirCache walked = DirCache::makeRoot();
    // Each root has its own try, so one that cannot be read costs only its own folders and the
    // others are still walked.
    for (const auto& [dbRoot, fsRoot] : mRoots) {
        try {
            const fs::path root = fs::absolute(fsRoot);
            if (fs::is_directory(root))
                scanDirectory(walked, root.string(), dbRoot, dbRoot, false, walked);
        } catch (const std::exception& e) {
            printToFileOrLog(KT_LogLevel::error, nullptr, "ERROR: during recreating folder cache '{}' - {}", fsRoot, e.what());
            debugPrint(KT_LogLevel::error, "       some folders and presets might be missing in the preset browser.");
        }
    }
    mScannedTree = std::move(walked);
    mScannedTreeValid = true;
    bool stored = false;
    {
        // The block ends the write before the cache is read back and the observer is told.
        const OwnWrite own(*this, "the folder cache");
        if (own) {
            try {
                DirCache::save(mScannedTree, mDatabase);
                stored = true;
            } catch (const std::exception& e) {
                debugPrint(KT_LogLevel::error, "ERROR: the folder cache was not stored: %s\n", e.what());
            }
        }
    }
    if (stored) {
        // Read back from the database, so the cached tree shows what was stored and not what was
        // meant to be stored. When storing failed, the walked tree stands in for it.
        DirCache cached = DirCache::makeRoot();
        DirCache::restore(cached, mDatabase);
        mCachedTree = std::move(cached);
    } else {
        mCachedTree = mScannedTree;
    }
    mCachedTreeValid = true;
    // Called after both trees and their flags are set, so an observer that reads them at once sees
    // the new state.
    updateObserver();
    // The counter moves only when the database changed; a tree that exists just in memory is no
    // news to others.
    if (stored)
        incrementChangeCounter();
    return stored;
}

// Answers from the scanned tree, not from the disk or the preset rows, so a folder made since the
// last walk is not found.
bool Database::Impl::containsFolder(const std::string& path)
{
    takeWalkedTree();
    return DirCache::containsFSPath(mScannedTree, path);
}

// ---------------------------------------------------------------------------------------------------------------
// The handle

std::vector<std::unique_ptr<PresetRecord>> Database::queryPresets(const std::string& sql, const RecordOrder& order)
{
    // The string names the call for guarded; the variants with and without bindings share one
    // name.
    return guarded("queryPresets", [&] { return mImpl->queryPresetsWithBindings(sql, {}, order); });
}
std::vector<std::unique_ptr<PresetRecord>> Database::queryPresetsWithBindings(const std::string& sql,
                                                                              const std::vector<std::string>& bindings,
                                                                              const RecordOrder& order)
{
    return guarded("queryPresets", [&] { return mImpl->queryPresetsWithBindings(sql, bindings, order); });
}
// Without bindings the SQL must be complete in itself, as an empty list is passed on.
int64_t Database::queryCount(const std::string& sql)
{
    return guarded("queryCount", [&] { return mImpl->queryCountWithBindings(sql, {}); });
}
int64_t Database::queryCountWithBindings(const std::string& sql, const std::vector<std::string>& bindings)
{
    return guarded("queryCount", [&] { return mImpl->queryCountWithBindings(sql, bindings); });
}
std::vector<std::string> Database::queryStrings(const std::string& sql)
{
    return guarded("queryStrings", [&] { return mImpl->queryStringsWithBindings(sql, {}); });
}
std::vector<std::string> Database::queryStringsWithBindings(const std::string& sql, const std::vector<std::string>& bindings)
{
    return guarded("queryStrings", [&] { return mImpl->queryStringsWithBindings(sql, bindings); });
}
std::unique_ptr<PresetRecord> Database::getPreset(int64_t presetID)
{
    return guarded("getPreset", [&] { return mImpl->getPreset(presetID); });
}
bool Database::moveFolder(const std::string& oldFolder, const std::string& newFolder, bool rebuildFolderCache)
{
    return guarded("moveFolder", [&] { return mImpl->moveFolder(oldFolder, newFolder, rebuildFolderCache); });
}
bool Database::removeFolder(const std::string& folder)
{
    return guarded("removeFolder", [&] { return mImpl->removeFolder(folder); });
}
bool Database::rebuildFolderCache()
{
    return guarded("rebuildFolderCache", [&] { return mImpl->rebuildFolderCache(); });
}
bool Database::refreshFolders()
{
    // Does the same work as rebuildFolderCache and differs only in the name given to guarded.
    return guarded("refreshFolders", [&] { return mImpl->rebuildFolderCache(); });
}
bool Database::containsFolder(const std::string& path)
{
    return guarded("containsFolder", [&] { return mImpl->containsFolder(path); });
}
// The trees are the main thread's: a walk the scan worker handed over is taken before they are read.
bool Database::hasCachedFolderTree() const { return mImpl->mCachedTreeValid; }
// No walk is taken here, since takeWalkedTree changes only the scanned tree. The reference is to
// the live tree, whose content is replaced by the next reload or rebuild.
const DirCache& Database::getCachedFolderTree() const { return mImpl->mCachedTree; }
bool Database::hasScannedFolderTree() const
{
    guarded("hasScannedFolderTree", [&] { mImpl->takeWalkedTree(); });
    return mImpl->mScannedTreeValid;
}
const DirCache& Database::getScannedFolderTree() const
{
    // A waiting walk is moved into the tree first, so this call can change what a reference from
    // an earlier call shows.
    guarded("getScannedFolderTree", [&] { mImpl->takeWalkedTree(); });
    return mImpl->mScannedTree;
}

} // namespace KT_Presets
