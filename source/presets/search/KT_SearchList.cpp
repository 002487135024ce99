/*
 * Keeps the search history and the saved searches in memory alongside their SQLite tables.
 * SearchList does the loading, adding, changing and removing, and calls virtual methods of the
 * derived lists for table name, order, limit and duplicates; for that reason the derived
 * constructors load or create the table. Writes to these tables run under the database's own-write
 * lock and are refused with a log line when it can't be had. insertItem trims the list through
 * removeItem, which takes that lock itself, so the lock must be free again by then.
 */
#include "KT_SearchList.h"

#include "KT_FileNames.h"
#include "KT_Log.h"
#include "KT_PredefinedSearches.h"
#include "KT_PresetDatabase.h"
#include "KT_PrintToFileOrLog.h"
#include "KT_SearchItem.h"
#include "KT_Sqlite.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace KT_Presets {

namespace {

// bindItem fills parameters 1 to 9 in this order, readItem reads columns 0 to 8 in it, and
// updateItem's numbered parameters follow it. A new column has to go into all of them and into
// createTable.
constexpr const char* kColumns = "ID, created, name, searchString, searchPath, tagsIncluded, tagsExcluded, allInGroup, "
                                 "userInput";

void bindText(KT_Sqlite::Statement& statement, int index, const std::string& text)
{
    if (text.empty())
        statement.bindNull(index);
    else
        statement.bind(index, text);
}

// The nine values at 1 .. 9: empty texts and lists as NULL, the typed line always as a text.
void bindItem(KT_Sqlite::Statement& statement, const SearchItem& item)
{
    statement.bind(1, item.ID);
    statement.bind(2, item.created);
    bindText(statement, 3, item.name);
    bindText(statement, 4, item.searchString);
    bindText(statement, 5, item.searchPath);
    bindText(statement, 6, joinTagIDs(item.tagsIncluded));
    bindText(statement, 7, joinTagIDs(item.tagsExcluded));
    bindText(statement, 8, joinTagIDs(item.allInGroup));
    statement.bind(9, item.userInput);
}

// The lists' rows are the user's own edits: never part of a scan's transaction, which may roll back, and never
// waiting for one either: refused while a scan of this process writes.
bool refusedWhileScanWrites(const std::unique_lock<std::mutex>& ownWrite)
{
    if (ownWrite.owns_lock())
        return false;
    printToFileOrLog(KT_LogLevel::error, nullptr, "ERROR: the search list was not changed: a preset scan is writing the "
                                                  "preset database");
    return true;
}

// The lock lives until the return, so it covers the step and is free for the caller's next write.
bool stepOwnWrite(Database& database, KT_Sqlite::Statement& statement)
{
    const auto ownWrite = database.lockOwnWrite();
    if (refusedWhileScanWrites(ownWrite))
        return false;
    const int result = statement.step();
    if (result == KT_Sqlite::kDone)
        return true;
    if (result == KT_Sqlite::kBusy)
        printToFileOrLog(KT_LogLevel::error, nullptr, "ERROR: the search list was not changed: another program is writing the preset "
                                  "database");
    else
        printToFileOrLog(KT_LogLevel::error, nullptr, "ERROR: the search list was not changed (sqlite result {})", result);
    return false;
}

// splitTagIDs throws std::invalid_argument or std::out_of_range for a damaged list. Both derive
// from std::logic_error, which load() catches to skip just this row.
std::shared_ptr<SearchItem> readItem(const KT_Sqlite::Statement& row)
{
    auto item = std::make_shared<SearchItem>();
    item->ID = row.isNull(0) ? 0 : row.getInt64(0);
    item->created = row.isNull(1) ? 0 : row.getInt64(1);
    item->name = row.getString(2);
    item->searchString = row.getString(3);
    item->searchPath = row.getString(4);
    item->tagsIncluded = splitTagIDs(row.getString(5));
    item->tagsExcluded = splitTagIDs(row.getString(6));
    item->allInGroup = splitTagIDs(row.getString(7));
    item->userInput = row.getString(8);
    return item;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The list


SearchList::SearchList(Database* database)
    : mDatabase(database)
{
}

SearchList::~SearchList() = default;

int64_t SearchList::now() const
{
    if (mClock)
        return mClock();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void SearchList::createTable()
{
    try {
        const auto ownWrite = mDatabase->lockOwnWrite();
        if (refusedWhileScanWrites(ownWrite))
            return;
        // Without IF NOT EXISTS the statement fails on an existing table, so both constructors ask
        // tableExists first. ID is the primary key and can't repeat, hence nextFreeID.
        KT_Sqlite::execute(mDatabase->getSqliteDatabase(),
                           "CREATE TABLE " + getTableName()
                               + "(ID INTEGER PRIMARY KEY NOT NULL,created INT NOT NULL,name TEXT,searchString "
                                 "TEXT,searchPath TEXT,tagsIncluded TEXT,tagsExcluded TEXT,allInGroup TEXT,userInput "
                                 "TEXT);");
    } catch (const std::exception& e) {
        printToFileOrLog(KT_LogLevel::error, stderr, "sqlite error:{}", e.what());
    }
}

void SearchList::load()
{
    try {
        KT_Sqlite::Statement rows(mDatabase->getSqliteDatabase(), std::string("SELECT ") + kColumns + " FROM "
                                                                      + getTableName() + " ORDER BY " + getOrderBy()
                                                                      + ";");
        // The old items go only once the SELECT is prepared; if preparing it throws, they stay.
        mItems.clear();
        mUnreadIDs.clear();
        // Tracked apart from the row order, which for saved searches is by name. On equal times
        // the first row read wins.
        Item newest;
        while (rows.step() == KT_Sqlite::kRow) {
            Item item;
            try {
                item = readItem(rows);
            } catch (const std::logic_error& e) {
                // A damaged tag list loses its own row only; the searches after it stay listed.
                const int64_t id = rows.isNull(0) ? 0 : rows.getInt64(0);
                printToFileOrLog(KT_LogLevel::error, nullptr, "ERROR: skipping stored search {} of {}, its tag list can't be read: {}", id,
                                 getTableName(), e.what());
                mUnreadIDs.push_back(id);
                continue;
            }
            // Has to come before the move below, which leaves item null.
            if (!newest || item->created > newest->created)
                newest = item;
            mItems.push_back(std::move(item));
        }
        // removeDuplicatesOf tells the delegates itself when it returns true, so they are told
        // here in the other cases, an empty table included.
        if (!newest || !removeDuplicatesOf(newest->ID))
            mDatabase->notifySearchListChanged();
    } catch (const std::exception& e) {
        printToFileOrLog(KT_LogLevel::error, stderr, "sqlite error:{}", e.what());
    }
}

SearchList::Item SearchList::addSearch(const std::string& text, const std::vector<int64_t>& included,
                                       const std::vector<int64_t>& wholeCategories,
                                       const std::optional<std::string>&, const std::optional<std::string>& name)
{
    auto item = std::make_shared<SearchItem>();
    item->ID = nextFreeID();
    item->created = now();
    item->setFromUserInput(text, included, wholeCategories, mDatabase->getTagsDescription());
    if (name)
        item->name = *name;
    return insertItem(item) ? item : nullptr;
}

// Counts up along the sorted IDs: 0, 1, 3 raises id to 2 and stops at 3, giving 2. A repeated ID
// is below id by then and is passed over. Skipped rows count as used, since their IDs still occupy
// the primary key.
int64_t SearchList::nextFreeID() const
{
    std::vector<int64_t> used = mUnreadIDs;
    for (const Item& item : mItems)
        used.push_back(item->ID);
    std::sort(used.begin(), used.end());
    int64_t id = 0;
    for (int64_t taken : used) {
        if (taken == id)
            ++id;
        else if (taken > id)
            break;
    }
    return id;
}

bool SearchList::insertItem(const Item& item)
{
    KT_Sqlite::Statement insert(mDatabase->getSqliteDatabase(), "INSERT INTO " + getTableName() + "(" + kColumns
                                                                    + ") VALUES(?,?,?,?,?,?,?,?,?);");
    bindItem(insert, *item);
    if (!stepOwnWrite(*mDatabase, insert)) {
        debugPrint(KT_LogLevel::error, "Failed to add search item with ID:%d", static_cast<int>(item->ID));
        return false;
    }
    mItems.push_back(item);
    // The limit is checked with the new item already in the list. keepID protects that item, which
    // may be an empty search itself, and sorting moves it from the end to its place before the
    // delegates are told.
    enforceLimit();
    removeEmptyItems(item->ID);
    sortItems();
    mDatabase->notifySearchListChanged();
    mDatabase->incrementChangeCounter();
    return true;
}

// bindItem serves here as for an insert; ?1 picks the row instead of setting a column. An UPDATE
// that matches no row also ends with kDone, so true does not prove that the row exists.
bool SearchList::updateItem(const Item& item)
{
    KT_Sqlite::Statement update(mDatabase->getSqliteDatabase(),
                                "UPDATE " + getTableName()
                                    + " SET  created = ?2, name = ?3, searchString = ?4, searchPath = ?5, tagsIncluded "
                                      "= ?6, tagsExcluded = ?7, allInGroup = ?8, userInput = ?9 WHERE ID = ?1;");
    bindItem(update, *item);
    const bool done = stepOwnWrite(*mDatabase, update);
    sortItems();
    mDatabase->incrementChangeCounter();
    mDatabase->notifySearchItemChanged();
    return done;
}

bool SearchList::updateSearch(const Item& item, const std::string& text, const std::vector<int64_t>& included,
                              const std::vector<int64_t>& wholeCategories)
{
    // ID, creation time and name stay, so a changed history entry keeps its place. The item is
    // shared: its other holders see the new search before the row is written.
    item->setFromUserInput(text, included, wholeCategories, mDatabase->getTagsDescription());
    return updateItem(item);
}

bool SearchList::renameItem(const MessageBoxCallback& showMessageBox, const Item& item, const std::string& newName,
                            const TranslateCallback& translate)
{
    try {
        // Checked before the item, so a bad name brings up the message even for a null item. The
        // true returned here means no database failure, not a changed name.
        if (!KT_STD::isValidFileName(newName)) {
            const std::string message = "The name '{searchName}' can't be used.";
            // fmt::runtime is needed because the pattern is known only after translation. A
            // translation with an unknown placeholder makes fmt throw, which ends in the handler
            // below.
            const std::string text = fmt::format(fmt::runtime(translate ? translate(message) : message),
                                                 fmt::arg("searchName", newName));
            if (showMessageBox)
                showMessageBox("Renaming folder failed!", text, 1, 4);
            return true;
        }
        const std::string name = KT_STD::makeValidFileName(newName);
        if (!item)
            return true;
        KT_Sqlite::Statement update(mDatabase->getSqliteDatabase(), "UPDATE " + getTableName()
                                                                        + " SET name = ? WHERE ID = ?;");
        update.bind(1, name);
        update.bind(2, item->ID);
        if (!stepOwnWrite(*mDatabase, update))
            return false;
        item->name = name;
        sortItems();
        return true;
    } catch (const std::exception& e) {
        printToFileOrLog(KT_LogLevel::error, stderr, "error:{}", e.what());
        return false;
    }
}

// Tells no delegates and counts no change, so a caller removing several items can do that once at
// the end. Erasing shifts mItems, so callers pick their IDs before they call this.
bool SearchList::removeItem(int64_t itemID)
{
    const auto found = std::find_if(mItems.begin(), mItems.end(), [&](const Item& i) { return i->ID == itemID; });
    if (found == mItems.end())
        return true;
    try {
        const auto ownWrite = mDatabase->lockOwnWrite();
        if (refusedWhileScanWrites(ownWrite))
            return false;
        KT_Sqlite::execute(mDatabase->getSqliteDatabase(),
                           "DELETE FROM " + getTableName() + " WHERE ID=" + std::to_string(itemID) + ";");
        mItems.erase(found);
        return true;
    } catch (const std::exception& e) {
        printToFileOrLog(KT_LogLevel::error, stderr, "error:{}", e.what());
        return false;
    }
}

void SearchList::clear()
{
    try {
        {
            // The inner block frees the lock before the delegates are told, so they don't run with
            // it held.
            const auto ownWrite = mDatabase->lockOwnWrite();
            if (refusedWhileScanWrites(ownWrite))
                return;
            KT_Sqlite::execute(mDatabase->getSqliteDatabase(), "DELETE FROM " + getTableName() + ";");
        }
        mItems.clear();
        // The DELETE took the unreadable rows too, so their IDs are free again.
        mUnreadIDs.clear();
        mDatabase->notifySearchListChanged();
    } catch (const std::exception& e) {
        printToFileOrLog(KT_LogLevel::error, stderr, "sqlite error:{}", e.what());
    }
}

SearchList::Item SearchList::findItem(int64_t itemID) const
{
    for (const Item& item : mItems) {
        if (item->ID == itemID)
            return item;
    }
    return nullptr;
}

SearchList::Item SearchList::findEqualSearch(const SearchItem& item) const
{
    for (const Item& other : mItems) {
        if (other->ID != item.ID && !other->isEmpty() && other->hasSameSearch(item))
            return other;
    }
    return nullptr;
}

bool SearchList::handleFolderMenuItem(const std::string& name)
{
    // Has to match the entry in SearchHistory::getMenuItemNames, upper case included.
    if (name != "Clear")
        return false;
    clear();
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The history

SearchHistory::SearchHistory(Database* database, int maxItems)
    : SearchList(database)
    , mMaxItems(maxItems)
{
    // Virtual methods called by load() reach this class's versions here; in the SearchList
    // constructor they would still be pure. Loading does not apply the limit.
    if (KT_Sqlite::tableExists(database->getSqliteDatabase(), getTableName(), "table"))
        load();
    else
        createTable();
}

SearchHistory::~SearchHistory() = default;

const std::string& SearchHistory::getFolderName() const
{
    static const std::string name = "Search History";
    return name;
}

std::vector<std::string> SearchHistory::getMenuItemNames() const { return { "Clear" }; }

const std::string& SearchHistory::getTableName() const
{
    // "main" is SQLite's name for the connection's primary database, so a table of this name in an
    // attached one is not touched.
    static const std::string name = "main.searchHistory";
    return name;
}

// The item with the given ID stays and its twins go, whatever their age. As load() passes the
// newest item, the latest of several equal searches survives.
bool SearchHistory::removeDuplicatesOf(int64_t itemID)
{
    const Item item = findItem(itemID);
    if (!item)
        return false;
    std::vector<int64_t> twins;
    for (const Item& other : mItems) {
        if (other->ID != itemID && !other->isEmpty() && other->hasSameSearch(*item))
            twins.push_back(other->ID);
    }
    for (auto id = twins.rbegin(); id != twins.rend(); ++id)
        removeItem(*id);
    if (twins.empty())
        return false;
    mDatabase->incrementChangeCounter();
    mDatabase->notifySearchListChanged();
    return true;
}

void SearchHistory::sortItems()
{
    // Stable, so searches of the same second keep the order they had in the list.
    std::stable_sort(mItems.begin(), mItems.end(), [](const Item& a, const Item& b) { return a->created > b->created; });
}

// Removes at most one item per call. With a maximum of 3 and times 100, 101, 102 and 103, the item
// of 100 goes at clock 103; had all four been made at 103, none would.
void SearchHistory::enforceLimit()
{
    if (static_cast<int64_t>(mItems.size()) <= mMaxItems)
        return;
    // Only items of an earlier second can go, so a burst of searches within one second keeps them all.
    const int64_t current = now();
    Item oldest;
    for (const Item& item : mItems) {
        if (item->created < current && (!oldest || item->created < oldest->created))
            oldest = item;
    }
    if (oldest)
        removeItem(oldest->ID);
}

// An empty search can stay while it is the latest one added; the next insert takes it out, as
// keepID then names the new item.
void SearchHistory::removeEmptyItems(int64_t keepID)
{
    std::vector<int64_t> empty;
    for (const Item& item : mItems) {
        if (item->ID != keepID && item->isEmpty())
            empty.push_back(item->ID);
    }
    for (auto id = empty.rbegin(); id != empty.rend(); ++id)
        removeItem(*id);
}

// ---------------------------------------------------------------------------------------------------------------
// Saved searches

SavedSearches::SavedSearches(Database* database)
    : SearchList(database)
{
    // The stored searches are loaded before the predefined ones are added, so these take IDs that are free.
    if (KT_Sqlite::tableExists(database->getSqliteDatabase(), getTableName(), "table"))
        load();
    else
        createTable();
    // Handing out *this from the constructor works because the base class is fully built and
    // virtual calls already reach this class's versions.
    installPredefinedSearches(*this, database->getSqliteDatabase());
}

SavedSearches::~SavedSearches() = default;

const std::string& SavedSearches::getFolderName() const
{
    static const std::string name = "Saved Searches";
    return name;
}

const std::string& SavedSearches::getTableName() const
{
    static const std::string name = "main.savedSearches";
    return name;
}

void SavedSearches::sortItems()
{
    // Upper-case ASCII letters sort before lower-case ones, so "Zoo" comes before "bass".
    std::stable_sort(mItems.begin(), mItems.end(), [](const Item& a, const Item& b) { return a->name < b->name; });
}

} // namespace KT_Presets
