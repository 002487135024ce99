/*
 * Maps paths between file-system and database roots, and reads and changes single preset rows in
 * SQLite together with their tags, favourite marks and meta data. A preset file passes through
 * scanPresetFile, which reads it into a PresetScanItem, stores the row and then adds the tags
 * found in it. Changing methods take an OwnWrite first and give up when it is refused; those that
 * follow a file already on disk then set mRescanPending, so that a scan picks the file up. Helpers
 * such as deletePresetRows, writeFavouriteMark and scanPresetFile take no OwnWrite and open no
 * transaction: their callers do. A rescan stores the row again under its old presetID, which keeps
 * favourite marks in tagMap attached.
 */
#include "KT_FileView.h"
#include "KT_Log.h"
#include "KT_PresetDatabase_Impl.h"
#include "KT_PresetFormats.h"
#include "KT_PresetParseDelegate.h"
#include "KT_PrintToFileOrLog.h"

#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace KT_Presets {

namespace {

// Whether path is root or lies below it, matched by path elements (a sibling "R2" is not below "R"); rest is
// what follows the root, empty or starting with "/".
bool underRoot(const std::string& path, const std::string& root, std::string& rest)
{
    // An empty root holds every path, and the rest is then the whole path, whatever it starts
    // with. Files outside the known roots are stored this way, under their full folder.
    if (root.empty()) {
        rest = path;
        return true;
    }
    // Trailing slashes are dropped so that "/p/" and "/p" match alike. One character is kept, so
    // "/" stays "/" and is handled on its own below.
    std::string base = root;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    if (path == base) {
        rest.clear();
        return true;
    }
    // For the root "/" the separator is the root itself, so the general test below, which looks
    // for a slash after the base, would miss "/a". The whole path is the rest here.
    if (base == "/") {
        if (path.empty() || path[0] != '/')
            return false;
        rest = path;
        return true;
    }
    // The character after the base must be a slash: with base "/p", "/p/a" gives the rest "/a",
    // while "/pq" is refused.
    if (path.size() > base.size() && path.compare(0, base.size(), base) == 0 && path[base.size()] == '/') {
        rest = path.substr(base.size());
        return true;
    }
    return false;
}

// Joins a root and the rest from underRoot with exactly one slash between them: "/db/" or "/db"
// with "/a" both give "/db/a". An empty side adds no slash, so the other side comes back
// unchanged.
std::string appendRest(const std::string& root, const std::string& rest)
{
    if (rest.empty())
        return root;
    if (root.empty())
        return rest;
    if (root.back() == '/')
        return rest.front() == '/' ? root + rest.substr(1) : root + rest;
    return rest.front() == '/' ? root + rest : root + "/" + rest;
}

std::string stemOf(const std::string& path) { return fs::path(path).stem().string(); }

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Paths

// The first root pair that holds the path (by its file-system root, or by its database root), with the rest.
const std::pair<std::string, std::string>* Database::Impl::rootFor(const std::string& path, bool byFSRoot,
                                                                    std::string& rest) const
{
    // In each pair, first is the database root and second the file-system root. The order of
    // mRoots matters when one root lies inside another, since the earlier pair wins.
    for (const auto& pair : mRoots) {
        if (underRoot(path, byFSRoot ? pair.second : pair.first, rest))
            return &pair;
    }
    return nullptr;
}

// Swaps the file-system root for the database root of the same pair: with the pair "/db" and "/p",
// "/p/a" becomes "/db/a". A path under no root gives an empty string, which findPresetIDForFile
// takes as "not in the database".
std::string Database::Impl::fsPathToDBPath(const std::string& path) const
{
    std::string rest;
    const auto* pair = rootFor(path, true, rest);
    return pair ? appendRest(pair->first, rest) : std::string();
}

// The reverse of fsPathToDBPath, again with an empty string for a path under no root.
std::string Database::Impl::dbPathToFSPath(const std::string& path) const
{
    std::string rest;
    const auto* pair = rootFor(path, false, rest);
    return pair ? appendRest(pair->second, rest) : std::string();
}

// Unlike dbPathToFSPath this falls back to dbPath itself when no root holds it, so an empty result
// does not mark a miss.
std::string Database::Impl::findFSRootForDBPath(const std::string& dbPath) const
{
    std::string rest;
    const auto* pair = rootFor(dbPath, false, rest);
    return pair ? pair->second : dbPath;
}

std::string Database::Impl::findDBRootForDBPath(const std::string& dbPath) const
{
    std::string rest;
    const auto* pair = rootFor(dbPath, false, rest);
    return pair ? pair->first : dbPath;
}

std::string Database::Impl::productNameFromDatabaseFile() const
{
    const std::string stem = fs::path(KT_Sqlite::databaseFileName(mDatabase, "main")).stem().string();
    // Cuts the last eight characters off the stem: eleven leave the first three. A stem of eight
    // or fewer gives an empty name, and the test also keeps the unsigned subtraction from
    // wrapping.
    return stem.size() > 8 ? stem.substr(0, stem.size() - 8) : std::string();
}

// ---------------------------------------------------------------------------------------------------------------
// Lookups

std::vector<int64_t> Database::Impl::findPresetIDs(const std::string& name, const std::string& fileOrExtension)
{
    // Looks in all folders, so several IDs can come back. An sqlite error is logged and ends the
    // search with the IDs collected so far, so an empty list can also mean a failed query.
    std::vector<int64_t> ids;
    try {
        KT_Sqlite::Statement select(mDatabase, "SELECT presetID FROM main.presets WHERE name=? AND format=?;");
        select.bind(1, name);
        select.bind(2, presetFormatFromPath(fileOrExtension));
        while (select.step() == KT_Sqlite::kRow)
            ids.push_back(select.isNull(0) ? 0 : select.getInt64(0));
    } catch (const std::runtime_error& e) {
        debugPrint(KT_LogLevel::error, "sqlite error:%s\n", e.what());
    }
    return ids;
}

// Finds one preset in one folder. NOCASE folds only ASCII letters, so "Pad" finds "PAD" but
// accented letters must match exactly. An error gives nullopt like a missing row, and a row with a
// NULL ID gives -1.
std::optional<int64_t> Database::Impl::findPresetID(const std::string& name, const std::string& fileOrExtension,
                                                    const std::string& dbFolder)
{
    try {
        KT_Sqlite::Statement select(
            mDatabase, "SELECT presetID FROM main.presets WHERE name=? COLLATE NOCASE AND format=? AND path=?;");
        select.bind(1, name);
        select.bind(2, presetFormatFromPath(fileOrExtension));
        select.bind(3, dbFolder);
        if (select.step() == KT_Sqlite::kRow)
            return select.isNull(0) ? -1 : select.getInt64(0);
    } catch (const std::runtime_error& e) {
        debugPrint(KT_LogLevel::error, "sqlite error:%s\n", e.what());
    }
    return std::nullopt;
}

// The row holds no full file path, so the file is split into the three things that identify it:
// database folder, stem and the format derived from the extension. A file outside the roots is
// given up before any query.
std::optional<int64_t> Database::Impl::findPresetIDForFile(const std::string& fsPath)
{
    const fs::path file(fsPath);
    const std::string dbFolder = fsPathToDBPath(file.parent_path().string());
    if (dbFolder.empty())
        return std::nullopt;
    return findPresetID(file.stem().string(), file.extension().string(), dbFolder);
}

// Has no catch, unlike the ID lookups above: an sqlite error reaches the caller. An unknown ID
// gives an empty string.
std::string Database::Impl::getPresetPath(int64_t presetID)
{
    KT_Sqlite::Statement select(mDatabase, "SELECT path FROM main.presets WHERE presetID=?;");
    select.bind(1, presetID);
    return select.step() == KT_Sqlite::kRow ? select.getString(0) : std::string();
}

// ---------------------------------------------------------------------------------------------------------------
// Favourite marks

const KT_Tags::TagGroup* Database::Impl::favouritesCategory() const
{
    // A group without tags counts as missing, so callers that get a pointer may use tags.front()
    // and tags.back() without a check of their own.
    const KT_Tags::TagGroup* group = mTags.findGroupByName(KT_Tags::kFavourites, std::strcmp);
    return group && !group->tags.empty() ? group : nullptr;
}

// A mark is an ordinary tagMap row whose tagID lies within the favourites group. The range query
// relies on the group's first tag having the lowest ID and its last the highest. The value
// returned is the tagID; nullopt stands for no mark, no category or a failed query.
std::optional<int> Database::Impl::getFavouriteMark(int64_t presetID)
{
    // Without a favourites category there are no marks to read or set.
    const KT_Tags::TagGroup* favourites = favouritesCategory();
    if (!favourites)
        return std::nullopt;
    try {
        KT_Sqlite::Statement select(mDatabase,
                                    "select tagID FROM main.tagMap WHERE presetID = ? AND tagID >= ? AND tagID <= ?;");
        select.bind(1, presetID);
        select.bind(2, favourites->tags.front().tagID);
        select.bind(3, favourites->tags.back().tagID);
        if (select.step() == KT_Sqlite::kDone)
            return std::nullopt;
        return select.isNull(0) ? 0 : select.getInt(0);
    } catch (const std::runtime_error& e) {
        debugPrint(KT_LogLevel::error, "sqlite error:%s\n", e.what());
        return std::nullopt;
    }
}

// Here mark is an index into the favourites tags, and -1 removes the mark: with five tags, -1 to 4
// are accepted. Returns true also when there was nothing to remove.
bool Database::Impl::setFavouriteMark(int64_t presetID, int mark)
{
    const KT_Tags::TagGroup* favourites = favouritesCategory();
    if (!favourites || mark < -1 || mark >= static_cast<int>(favourites->tags.size()))
        return false;
    const OwnWrite own(*this, "the favourite mark");
    if (!own)
        return false;
    try {
        // One transaction: the mark's row is read and written under the write lock, so no other writer's change
        // comes between.
        // On the scan worker the mark is part of the worker's open transaction.
        std::optional<KT_Sqlite::Transaction> transaction;
        // SQLite refuses a BEGIN inside an open transaction, so on the scan worker none is started
        // here, and the commit is left to the worker as well.
        if (!onScanWorker())
            transaction.emplace(db(), KT_Sqlite::Transaction::Begin::immediate);
        if (!writeFavouriteMark(*favourites, presetID, mark))
            return true; // the transaction ends, unchanged
        incrementChangeCounter();
        if (transaction)
            transaction->commit();
        return true;
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "ERROR: the favourite mark was not changed: %s\n", e.what());
        return false;
    }
}

// Brings the mark's row to the wanted state by an insert, update or delete, and tells whether it
// wrote anything. The caller must have checked that mark is -1 or a valid index, since it is used
// as a subscript unchecked, and must hold the transaction that keeps the read and the write
// together.
bool Database::Impl::writeFavouriteMark(const KT_Tags::TagGroup& favourites, int64_t presetID, int mark)
{
    KT_Sqlite::Statement select(db(), "select tagID FROM main.tagMap WHERE presetID = ? AND tagID >= ? AND tagID <= ?;");
    select.bind(1, presetID);
    select.bind(2, favourites.tags.front().tagID);
    select.bind(3, favourites.tags.back().tagID);
    const bool found = select.step() == KT_Sqlite::kRow;
    // The old tagID must be taken before the reset, after which the statement no longer has a
    // current row.
    const int64_t old = found && !select.isNull(0) ? select.getInt64(0) : 0;
    select.reset();
    if (!found) {
        if (mark == -1)
            return false;
        KT_Sqlite::Statement insert(db(), "INSERT INTO main.tagMap(presetID,tagID) VALUES(?,?);");
        insert.bind(1, presetID);
        insert.bind(2, favourites.tags[static_cast<std::size_t>(mark)].tagID);
        insert.stepDone();
    } else if (mark != -1) {
        // Matching the old tagID as well confines the change to the mark's row; the preset's other
        // tags are rows with the same presetID. The delete below does the same.
        KT_Sqlite::Statement update(db(), "UPDATE main.tagMap SET tagID=? WHERE presetID=? AND tagID=?;");
        update.bind(1, favourites.tags[static_cast<std::size_t>(mark)].tagID);
        update.bind(2, presetID);
        update.bind(3, old);
        update.stepDone();
    } else {
        KT_Sqlite::Statement remove(db(), "DELETE FROM main.tagMap WHERE presetID=? AND tagID=?;");
        remove.bind(1, presetID);
        remove.bind(2, old);
        remove.stepDone();
    }
    return true;
}

// A source for which no mark is found leaves the target's own mark in place, and that counts as
// success.
bool Database::Impl::copyFavouriteMark(int64_t source, int64_t target)
{
    if (const auto mark = getFavouriteMark(source))
        return setFavouriteMark(target, *mark);
    return true;
}

// Sorts the files into marked, owed (no row yet, mark kept for a scan) and notMarked. An invalid
// mark puts all files in notMarked, while a refused write or an exception sets refused and leaves
// the lists empty.
FileMarks Database::Impl::setFavouriteMarkForFiles(const std::vector<std::string>& fsPaths, int mark)
{
    FileMarks result;
    const KT_Tags::TagGroup* favourites = favouritesCategory();
    if (!favourites || mark < -1 || mark >= static_cast<int>(favourites->tags.size())) {
        result.notMarked = fsPaths;
        return result;
    }
    try {
        // All files or none: a refusal half-way leaves no part of the drop marked.
        result.refused = !changeMarks([&](bool owing) {
            bool changed = false;
            for (const std::string& path : fsPaths) {
                if (const std::optional<int64_t> id = findPresetIDForFile(path)) {
                    // The write stands before the "or" on purpose: with changed first, the short
                    // circuit would skip the files after the first one changed.
                    changed = writeFavouriteMark(*favourites, *id, mark) || changed;
                    result.marked.push_back(*id);
                } else if (owing && oweFavouriteMark(path, mark)) {
                    result.owed.push_back(path);
                    changed = true;
                } else if (mark != -1) {
                    // When marks are being removed, a file without a row has no mark to lose, so
                    // it is not reported.
                    result.notMarked.push_back(path);
                }
            }
            if (changed)
                incrementChangeCounter();
            // Tells changeMarks whether a mark now waits for a row. An owed removal does not call
            // for another scan.
            return mark != -1 && !result.owed.empty();
        });
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "ERROR: the favourite marks were not changed: %s\n", e.what());
        // The lists were filled before the failure, but the transaction was not committed, so they
        // are thrown away rather than report marks that were not stored.
        result = FileMarks();
        result.refused = true;
    }
    return result;
}

// Runs change inside one immediate transaction and commits it. The callback returns whether it
// kept marks for files without a row. An exception from it passes to the caller before the commit.
// The lock is taken on mDatabase while writeFavouriteMark writes through db(), so both must be the
// same connection here.
bool Database::Impl::changeMarks(const std::function<bool(bool owing)>& change)
{
    const OwnWrite own(*this, "the favourite marks");
    if (!own)
        return false;
    KT_Sqlite::Transaction transaction(mDatabase, KT_Sqlite::Transaction::Begin::immediate);
    // Decided under the write lock: a scan that commits its rows after this sees the kept marks, and one that
    // committed before has the rows found here.
    const bool kept = change(scanWillStoreRows());
    transaction.commit();
    // A running scan may have walked past a kept mark's file (made after its walk began): a scan that adds files
    // follows, whose walk begins after the mark was kept, and stores the row or gives the mark up aloud. Only the
    // lock holder scans; another holder's scan settles the marks itself.
    if (kept && holdsLock())
        mAddScanPending = true;
    return true;
}

bool Database::Impl::scanWillStoreRows() const
{
    // Read once, so that both bounds are tested against the same value even if the state moves on
    // meanwhile.
    const int state = mState;
    return mScanning || (state >= 2 && state <= 5) || mRescanPending || mAddScanPending;
}

// One transaction covers all the tables deleteFavourites touches, so a failure part-way cannot
// clear the marks in one and leave them in another. Without marks, the default set is cleared.
bool Database::Impl::clearFavourites(const std::optional<std::vector<int>>& marks)
{
    const OwnWrite own(*this, "the favourite marks");
    if (!own)
        return false;
    try {
        KT_Sqlite::Transaction transaction(mDatabase, KT_Sqlite::Transaction::Begin::immediate);
        deleteFavourites(marks);
        incrementChangeCounter();
        transaction.commit();
        return true;
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "ERROR: the favourite marks were not cleared: %s\n", e.what());
        return false;
    }
}

// The numbers in marks are compared with tagID directly. With no list given, they run from 1 up to
// the size of the first tag group less one: five tags give 1 to 4. The caller provides the
// transaction.
void Database::Impl::deleteFavourites(const std::optional<std::vector<int>>& marks)
{
    std::vector<int> list;
    if (marks) {
        list = *marks;
    } else if (!mTags.groups.empty()) {
        for (int m = 1; m < static_cast<int>(mTags.groups.front()->tags.size()); ++m)
            list.push_back(m);
    }
    KT_Sqlite::Statement remove(mDatabase, "DELETE FROM main.tagMap WHERE tagID=?;");
    // The marks dumped before a rebuild and those kept for files without a row go too: no scan gives them later.
    std::optional<KT_Sqlite::Statement> removeDumped;
    // Preparing a statement for a table that does not exist fails in SQLite, so each of the two
    // optional tables is looked for first.
    if (KT_Sqlite::tableExists(mDatabase, "main.favDump", "table"))
        removeDumped.emplace(mDatabase, "DELETE FROM main.favDump WHERE tagID=?;");
    std::optional<KT_Sqlite::Statement> removeKept;
    if (KT_Sqlite::tableExists(mDatabase, "main.keptMarks", "table"))
        removeKept.emplace(mDatabase, "DELETE FROM main.keptMarks WHERE tagID=?;");
    for (int mark : list) {
        for (KT_Sqlite::Statement* statement :
             { &remove, removeDumped ? &*removeDumped : nullptr, removeKept ? &*removeKept : nullptr }) {
            if (!statement)
                continue;
            statement->bind(1, mark);
            statement->stepDone();
            // A statement that has been stepped must be reset before SQLite accepts new bindings,
            // and these are used again for the next mark.
            statement->reset();
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Category tags and meta data

bool Database::Impl::hasTag(int64_t presetID, int64_t tagID)
{
    try {
        KT_Sqlite::Statement count(mDatabase, "SELECT COUNT(presetID) FROM main.tagMap WHERE presetID=? AND tagID=?;");
        count.bind(1, presetID);
        count.bind(2, tagID);
        return count.step() == KT_Sqlite::kRow && !count.isNull(0) && count.getInt64(0) != 0;
    } catch (const std::runtime_error& e) {
        debugPrint(KT_LogLevel::error, "sqlite error:%s\n", e.what());
        return false;
    }
}

// Refuses the ID -1 and a preset whose category tags are full. The hasTag test keeps a second
// identical row out of tagMap; a tag that is already there is reported as success without a write.
bool Database::Impl::addTag(int64_t presetID, int64_t tagID)
{
    if (tagID == -1 || categoryTagsFull(presetID, tagID))
        return false;
    if (hasTag(presetID, tagID))
        return true;
    return runTagMapChange("INSERT INTO main.tagMap(presetID,tagID) VALUES(?,?);", { presetID, tagID });
}

// The limit is ten tags, summed over all sub-groups of the categories group: 4, 3 and 3 in three
// sub-groups make a preset full. It concerns only tags of a sub-group; for any other tag the
// answer is false before anything is counted.
bool Database::Impl::categoryTagsFull(int64_t presetID, int64_t tagID)
{
    const KT_Tags::TagGroup* group = mTags.findGroupForTag(tagID);
    if (!group || !group->isSubGroup())
        return false;
    const std::unique_ptr<MetaData> meta = getMetaData(presetID);
    std::size_t count = 0;
    if (const KT_Tags::TagGroup* categories = mTags.findGroupByName(KT_Tags::kCategories, std::strcmp)) {
        for (const KT_Tags::TagGroup* sub : mTags.getSubGroups(*categories)) {
            const auto found = meta->tagsByCategory.find(sub->tagGroupID);
            if (found != meta->tagsByCategory.end())
                count += found->second.size();
        }
    }
    return count >= 10;
}

// True means that the statement ran, not that the tag was there: a DELETE that matches no row also
// ends normally.
bool Database::Impl::removeTag(int64_t presetID, int64_t tagID)
{
    return runTagMapChange("DELETE FROM main.tagMap WHERE presetID=? AND tagID=?;", { presetID, tagID });
}

bool Database::Impl::removeTagsInRange(int64_t presetID, int64_t first, int64_t last)
{
    return runTagMapChange("DELETE FROM main.tagMap WHERE presetID=? AND tagID>=? AND tagID<=?;",
                           { presetID, first, last });
}

// Binds values to the placeholders in order, so their number and order must fit the SQL text;
// SQLite treats a placeholder left unbound as NULL. The change counter moves only after the
// statement has finished.
bool Database::Impl::runTagMapChange(const char* sql, std::initializer_list<int64_t> values)
{
    const OwnWrite own(*this, "the preset's tags");
    if (!own)
        return false;
    try {
        KT_Sqlite::Statement change(mDatabase, sql);
        int index = 1;
        for (int64_t value : values)
            change.bind(index++, value);
        const int rc = change.step();
        if (rc != KT_Sqlite::kDone) {
            debugPrint(KT_LogLevel::error, "ERROR: the preset's tags were not changed (sqlite result %d)", rc);
            return false;
        }
        incrementChangeCounter();
        return true;
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "sqlite error:%s\n", e.what());
        return false;
    }
}

// Tag IDs from 10000 up count as category tags. deletePresetRows draws the same line when it
// spares favourite marks, so the two numbers must stay equal. A failed query gives 0.
int64_t Database::Impl::countCategoryTags(int64_t presetID)
{
    try {
        KT_Sqlite::Statement count(mDatabase,
                                   "SELECT COUNT(tagID) FROM main.tagMap WHERE presetID=? AND tagID >= 10000;");
        count.bind(1, presetID);
        if (count.step() == KT_Sqlite::kRow && !count.isNull(0))
            return count.getInt64(0);
    } catch (const std::runtime_error& e) {
        debugPrint(KT_LogLevel::error, "sqlite error:%s\n", e.what());
    }
    return 0;
}

// The result is never null: a preset without a row gives empty texts and whatever tags tagMap
// holds for the ID. Errors are not caught here and reach the caller.
std::unique_ptr<MetaData> Database::Impl::getMetaData(int64_t presetID)
{
    auto meta = std::make_unique<MetaData>();
    meta->presetID = presetID;
    {
        auto columns = mSelectMetaData.get();
        columns.bind(presetID);
        if (columns->step() == KT_Sqlite::kRow) {
            meta->author = columns->getString(0);
            meta->description = columns->getString(1);
            meta->usage = columns->getString(2);
            meta->bank = columns->getString(3);
        }
    }
    auto tags = mSelectTagIDs.get();
    tags.bind(presetID);
    while (tags->step() == KT_Sqlite::kRow) {
        const int64_t tagID = tags->isNull(0) ? 0 : tags->getInt64(0);
        const KT_Tags::TagGroup* group = mTags.findGroupForTag(tagID);
        // Tags of no category and the favourite marks are not meta data.
        if (!group || group->tagGroupID == 0)
            continue;
        meta->tagsByCategory[group->tagGroupID].push_back(tagID);
    }
    return meta;
}

// Changes every preset whose bank or author equals oldValue, not a single row. Both statements
// take the new value first and the old one second, so one pair of bindings serves either. Other
// types are refused before any write.
bool Database::Impl::updateBankName(KT_PresetMetaDataType type, const std::string& oldValue,
                                    const std::string& newValue)
{
    const char* sql = type == kMetaDataBank     ? "UPDATE main.presets SET bank=? WHERE bank=?;"
                      : type == kMetaDataAuthor ? "UPDATE main.presets SET author=? WHERE author=?;"
                                                : nullptr;
    if (!sql)
        return false;
    const OwnWrite own(*this, "the bank or author name");
    if (!own)
        return false;
    try {
        KT_Sqlite::Statement update(mDatabase, sql);
        update.bind(1, newValue);
        update.bind(2, oldValue);
        update.stepDone();
        incrementChangeCounter();
        return true;
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "ERROR: Database::Impl::updateBankName() query '%s' sqlite error:%s\n", sql, e.what());
        return false;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Records

bool Database::Impl::deletePreset(int64_t presetID, bool keepFavourites)
{
    // Wraps deletePresetRows in a transaction, so that a preset cannot lose its tags and keep its
    // row. An ID without a row is no failure, since the deletes then simply match nothing.
    const OwnWrite own(*this, "the preset's row");
    if (!own)
        return false;
    try {
        // Begun inside the try: a begin that fails (another writer) is this call's failure, not an exception.
        KT_Sqlite::Transaction transaction(mDatabase, KT_Sqlite::Transaction::Begin::immediate);
        if (!deletePresetRows(presetID, keepFavourites)) {
            transaction.rollback();
            return false;
        }
        transaction.commit();
        return true;
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "could not delete preset with id=%d, error: %s\n", static_cast<int>(presetID), e.what());
        return false;
    }
}

// Replaces the preset's row with what the file now holds, under the same presetID, so that
// favourite marks left in tagMap still belong to it. Delete and insert share one transaction, and
// other connections see either the old row or the outcome.
std::optional<int64_t> Database::Impl::rescanPreset(int64_t presetID, const std::string& fsPath, bool keepFavourites)
{
    std::optional<int64_t> id;
    {
        const OwnWrite own(*this, "the saved preset's row");
        if (!own) {
            // The file is written: the scan that follows the running one reads it.
            mRescanPending = true;
            return std::nullopt;
        }
        try {
            KT_Sqlite::Transaction transaction(mDatabase, KT_Sqlite::Transaction::Begin::immediate);
            if (!deletePresetRows(presetID, keepFavourites)) {
                transaction.rollback();
                return std::nullopt;
            }
            id = scanFileInRoot(fsPath, presetID, true);
            transaction.commit();
        } catch (const std::exception& e) {
            debugPrint(KT_LogLevel::error, "could not read preset '%s' again, error: %s\n", fsPath.c_str(), e.what());
            mRescanPending = true;
            return std::nullopt;
        }
    }
    // Reached after the inner block has ended the OwnWrite and the transaction, so delegates that
    // query the database on this call find the change committed.
    incrementChangeCounter();
    notifyPresets(nullptr);
    return id;
}

// Deletes the tags first, then the row, and needs a surrounding transaction to undo the first if
// the second fails. With keepFavourites, tags below 10000 stay in tagMap without a row, waiting
// for one with the same ID.
bool Database::Impl::deletePresetRows(int64_t presetID, bool keepFavourites)
{
    KT_Sqlite::Statement tags(mDatabase, keepFavourites ? "DELETE FROM main.tagMap WHERE presetID=? AND tagID >= 10000;"
                                                        : "DELETE FROM main.tagMap WHERE presetID=?;");
    tags.bind(1, presetID);
    if (tags.step() != KT_Sqlite::kDone)
        return false;
    KT_Sqlite::Statement row(mDatabase, "DELETE FROM main.presets WHERE presetID=?;");
    row.bind(1, presetID);
    if (row.step() != KT_Sqlite::kDone)
        return false;
    incrementChangeCounter();
    return true;
}

// Binds the texts from 1 on and the presetID last, so the SQL must end with the ID's placeholder:
// with one text, the ID is number 2. An ID without a row still returns true, as the UPDATE then
// changes nothing.
bool Database::Impl::runPresetUpdate(const std::string& sql, const std::vector<std::string>& texts, int64_t presetID)
{
    const OwnWrite own(*this, "the preset's row");
    if (!own)
        return false;
    try {
        KT_Sqlite::Statement update(mDatabase, sql);
        int index = 1;
        for (const std::string& text : texts)
            update.bind(index++, text);
        update.bind(index, presetID);
        update.stepDone();
        incrementChangeCounter();
        return true;
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "ERROR: the preset's row was not changed (%s): %s\n", sql.c_str(), e.what());
        return false;
    }
}

bool Database::Impl::renamePreset(int64_t presetID, const std::string& name)
{
    return runPresetUpdate("UPDATE main.presets SET name=? WHERE presetID=?;", { name }, presetID);
}

// Only the row changes; the file itself is not moved here. The path is stored as given, so it must
// be a database folder like the one fsPathToDBPath gives, or findPresetIDForFile will not find the
// row.
bool Database::Impl::setPresetPath(int64_t presetID, const std::string& path)
{
    return runPresetUpdate("UPDATE main.presets SET path=? WHERE presetID=?;", { path }, presetID);
}

// A placeholder cannot stand for a column name, so the name is put into the SQL text. It comes
// only from this fixed list, while the value is still bound. A type outside the list gives an
// empty name and is refused.
bool Database::Impl::setMetaData(int64_t presetID, KT_PresetMetaDataType type, const std::string& value)
{
    const char* column = type == kMetaDataAuthor        ? "author"
                         : type == kMetaDataDescription ? "desc"
                         : type == kMetaDataUsage       ? "use"
                         : type == kMetaDataName        ? "name"
                         : type == kMetaDataBank        ? "bank"
                                                        : "";
    if (!*column) {
        debugPrint(KT_LogLevel::error, "could not change field %s to '%s' for presetID %lld, error: %s\n", column,
                   value.c_str(), static_cast<long long>(presetID), "no such field");
        return false;
    }
    return runPresetUpdate(std::string("UPDATE main.presets SET ") + column + "=? WHERE presetID=?;", { value }, presetID);
}

// The extension must bring its own dot, as it is joined straight to the name. The ID is newly
// chosen, and neither the change counter nor the delegates are touched here, which lets
// rescanPresetFiles call this for many files in one transaction.
std::optional<int64_t> Database::Impl::addPresetFile(const std::string& folder, const std::string& name,
                                                     const std::string& extension)
{
    const std::string file = (fs::path(folder) / (name + extension)).string();
    if (!isNotResourceForkFile(file))
        return std::nullopt;
    const OwnWrite own(*this, "the new preset's row");
    if (!own) {
        // The file is there: the scan that follows the running one reads it.
        mRescanPending = true;
        return std::nullopt;
    }
    const std::string dbFolder = fsPathToDBPath(folder);
    return scanPresetFile(file, findDBRootForDBPath(dbFolder), findFSRootForDBPath(dbFolder), 0, false, true);
}

// Returns a copy of the list, so the loops in notifyPresets stay valid if a delegate is added or
// removed during a call.
std::vector<DatabaseUpdatesDelegate*> Database::Impl::notificationTargets(DatabaseUpdatesDelegate* asking) const
{
    // While a state report runs, only the delegate that asked hears of it.
    if (mNotifying)
        return asking ? std::vector<DatabaseUpdatesDelegate*> { asking } : std::vector<DatabaseUpdatesDelegate*> {};
    return mDelegates;
}

// Two rounds: every target has handled handlePresetsChanged before the first one gets
// handlePresetListChanged.
void Database::Impl::notifyPresets(DatabaseUpdatesDelegate* asking)
{
    const std::vector<DatabaseUpdatesDelegate*> targets = notificationTargets(asking);
    for (DatabaseUpdatesDelegate* delegate : targets)
        delegate->handlePresetsChanged(mOwner);
    for (DatabaseUpdatesDelegate* delegate : targets)
        delegate->handlePresetListChanged(mOwner);
}

// Adds one file and tells the delegates, in contrast to addPresetFile. presetID counts only if
// usePresetID is set; otherwise a new ID is chosen.
std::optional<int64_t> Database::Impl::addPreset(const std::string& fsPath, int64_t presetID, bool usePresetID)
{
    if (!isNotResourceForkFile(fsPath))
        return std::nullopt;
    std::optional<int64_t> id;
    {
        const OwnWrite own(*this, "the new preset's row");
        if (!own) {
            mRescanPending = true;
            return std::nullopt;
        }
        id = scanFileInRoot(fsPath, presetID, usePresetID);
    }
    incrementChangeCounter();
    notifyPresets(nullptr);
    return id;
}

// Each regular file goes through addPreset, so the delegates are called file by file. An error in
// walking the folder ends the loop quietly, with the files added so far kept.
void Database::Impl::addPresetsInFolder(const std::string& folder)
{
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate error code, so that a file whose type cannot be read is skipped without
        // ending the walk, which ec would do.
        std::error_code typeError;
        if (it->is_regular_file(typeError))
            addPreset(it->path().string(), 0, false);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Single files

std::optional<ReadPreset> Database::Impl::readPresetFile(const std::string& file, const std::string& dbRoot,
                                                        const std::string& fsRoot)
{
    struct stat info {};
    // A file that cannot be examined is treated like an empty one. Sorting out empty files here
    // also means the mapping below is not asked for a file of no bytes.
    if (::stat(file.c_str(), &info) != 0 || info.st_size == 0) {
        debugPrint("scanPresetFile: skipping preset file %s with byte size 0.", file.c_str());
        return std::nullopt;
    }
    if (fs::path(file).filename() == "default.z2i")
        return std::nullopt;
    ReadPreset read;
    read.name = stemOf(file);
    read.format = presetFormatFromPath(file);
    if (read.format == 0) {
        debugPrint("skipping scanning file %s", file.c_str());
        return std::nullopt;
    }
    std::string rest;
    const std::string parent = fs::path(file).parent_path().string();
    PresetScanItem& item = read.item;
    item.format = read.format;
    item.fsPath = file;
    // With dbRoot "/db" and fsRoot "/p", the file "/p/a/b.x" has the parent "/p/a", the rest "/a"
    // and so the folder "/db/a". A parent outside fsRoot is appended whole. This must agree with
    // fsPathToDBPath, which later lookups use.
    item.dbFolder = underRoot(parent, fsRoot, rest) ? appendRest(dbRoot, rest) : appendRest(dbRoot, parent);
    takeFileStatus(item, info);
    // Only format 1 has its content parsed; for other formats the item holds just what the path
    // and the file status give. The delegate is handed the item that is part of the result.
    if (read.format == 1) {
        const KT_FileView::FileMap view(file);
        // The map must outlive the parse, because the string_view points into it and owns nothing.
        // The exception below is caught and logged by scanPresetFile.
        if (!view.data())
            throw std::runtime_error("the file could not be mapped");
        PresetParseDelegate delegate(mDatabase, mTags, item);
        KT_Parser::parseMetaBlock(std::string_view(view.data(), view.size()), delegate);
    }
    return read;
}

// Reads, saves, then tags: the tags need the ID that savePreset settles on. A skipped file or an
// exception gives nullopt, whereas a failed insert comes back as -1 inside the optional, so
// callers must tell the two apart.
std::optional<int64_t> Database::Impl::scanPresetFile(const std::string& file, const std::string& dbRoot,
                                                      const std::string& fsRoot, int64_t presetID, bool usePresetID,
                                                      bool chooseNewID)
{
    try {
        const std::optional<ReadPreset> read = readPresetFile(file, dbRoot, fsRoot);
        if (!read)
            return std::nullopt;
        const PresetScanItem& item = read->item;
        const std::optional<int64_t> id = usePresetID ? std::optional<int64_t>(presetID) : std::nullopt;
        const int64_t saved = savePreset(read->name, item, id, chooseNewID);
        if (saved != -1 && read->format == 1)
            tagsNoCheck(saved, item.tagIDs);
        return saved;
    } catch (const std::exception& e) {
        printToFileOrLog(KT_LogLevel::error, nullptr, "ERROR: scan single preset file '{}' - {}", file, e.what());
        return std::nullopt;
    }
}

// A prepared statement belongs to one connection, so the one made for the current db() is chosen;
// mScanInsertPreset must exist whenever that is not mDatabase. The binds carry no index, so their
// order must follow the statement's placeholders. The result code is returned for savePreset to
// judge.
int Database::Impl::insertPresetRow(int64_t presetID, const std::string& name, const PresetScanItem& item)
{
    auto insert = (&db() == &mDatabase ? mInsertPreset : *mScanInsertPreset).get();
    insert.bind(presetID);
    insert.bind(name);
    insert.bind(item.format);
    insert.bind(item.dbFolder);
    insert.bind(item.modified);
    insert.bind(item.author);
    insert.bind(item.description);
    insert.bind(item.usage);
    insert.bind(item.bank);
    insert.bind(item.size);
    insert.bind(item.mtime);
    return insert->step();
}

// The ID is the one given, or one above the highest in the table with chooseNewID, or else the
// running mNextPresetID. If the highest is 41, the row gets 42 and the counter then stands at 43.
int64_t Database::Impl::savePreset(const std::string& name, const PresetScanItem& item, std::optional<int64_t> presetID,
                                   bool chooseNewID)
{
    int64_t id = presetID.value_or(mNextPresetID);
    if (!presetID && chooseNewID) {
        mNextPresetID = KT_Sqlite::queryInt64(mDatabase, "SELECT MAX(presetID) FROM main.presets;") + 1;
        id = mNextPresetID;
    }
    const int rc = insertPresetRow(id, name, item);
    if (rc != KT_Sqlite::kDone) {
        debugPrint(KT_LogLevel::error, "preset %s @ %s format: %d could not be saved with error code: %d\n", name.c_str(),
                   item.dbFolder.c_str(), item.format, rc);
        return -1;
    }
    // The counter moves only after a successful insert, so a failure uses up no ID, and an ID
    // given by the caller leaves it alone.
    if (!presetID)
        ++mNextPresetID;
    return id;
}

// Inserts without asking hasTag, so the preset must not have these tags yet; deletePresetRows sees
// to that before a rescan. It stops at the first failure, and the rows inserted before it stay
// unless the caller's transaction is rolled back.
bool Database::Impl::tagsNoCheck(int64_t presetID, const std::vector<int64_t>& tagIDs)
{
    try {
        KT_Sqlite::Statement insert(mDatabase, "INSERT INTO main.tagMap(presetID,tagID) VALUES(?,?);");
        for (int64_t tag : tagIDs) {
            insert.bind(1, presetID);
            insert.bind(2, tag);
            if (insert.step() != KT_Sqlite::kDone)
                return false;
            insert.reset();
        }
        return true;
    } catch (const std::runtime_error& e) {
        debugPrint(KT_LogLevel::error, "Database::Impl::tagsNoCheck - sqlite error:%s\n", e.what());
        return false;
    }
}

// Finds the root pair for the file itself. Without one, both roots are empty and the row gets the
// full parent folder: "/x/y/a.b" is stored under "/x/y".
std::optional<int64_t> Database::Impl::scanFileInRoot(const std::string& file, int64_t presetID, bool usePresetID)
{
    std::string rest;
    if (const auto* pair = rootFor(file, true, rest))
        return scanPresetFile(file, pair->first, pair->second, presetID, usePresetID, true);
    return scanPresetFile(file, {}, {}, presetID, usePresetID, true);
}

// Handles a whole batch in one transaction. If it is refused or throws, mRescanPending leaves the
// files to a scan. The progress callback runs while the write lock is held, and an exception from
// it abandons the batch. No delegates are told here.
bool Database::Impl::rescanPresetFiles(const std::vector<std::string>& changed, const std::vector<std::string>& added,
                                       const std::function<void(int, int)>& progress)
{
    const OwnWrite own(*this, "the installed presets' rows");
    if (!own) {
        mRescanPending = true;
        return false;
    }
    try {
        KT_Sqlite::Transaction transaction(mDatabase, KT_Sqlite::Transaction::Begin::immediate);
        // The highest index, not the count: two changed files and one added give 2, and index runs
        // from 0 to 2 if both changed files have rows. A changed file without a row is passed over
        // and does not advance index.
        const int last = static_cast<int>(changed.size() + added.size()) - 1;
        int index = 0;
        for (const std::string& path : changed) {
            const std::optional<int64_t> id = findPresetIDForFile(path);
            if (!id)
                continue;
            // The favourite mark stays behind in tagMap and fits the new row, because the file is
            // stored again under the same ID.
            deletePresetRows(*id, true);
            scanFileInRoot(path, *id, true);
            progress(last, index++);
        }
        for (const std::string& path : added) {
            const fs::path file(path);
            // addPresetFile takes an OwnWrite of its own while the one above is still held, so
            // OwnWrite has to allow nesting.
            addPresetFile(file.parent_path().string(), file.stem().string(), file.extension().string());
            progress(last, index++);
        }
        transaction.commit();
        return true;
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "could not rescan presets, error: %s\n", e.what());
        mRescanPending = true;
        return false;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The handle

bool Database::categoryTagsFull(int64_t presetID, int64_t tagID)
{
    // The Impl method reads the tags through getMetaData, which does not catch sqlite errors, so
    // they come out of this lambda.
    return guarded("categoryTagsFull", [&] { return mImpl->categoryTagsFull(presetID, tagID); });
}

} // namespace KT_Presets
