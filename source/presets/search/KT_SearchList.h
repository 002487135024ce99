#pragma once
// The stored searches of one preset database: the search history (the ten
// most recent searches, newest first) and the saved searches (named by the
// user or installed from the product's predefined searches). Each list
// mirrors a table of the preset database: every change is written to the table
// first and applied to the items only when SQLite succeeded. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace KT_Presets {

class Database;
struct SearchItem;

/** Shows a message box: title, text, buttons (1 OK) and style (4 critical). */
using MessageBoxCallback = std::function<void(const std::string& title, const std::string& text, int buttons, int style)>;
/** The text in the current language, or the text itself. */
using TranslateCallback = std::function<std::string(const std::string& text)>;

class SearchList {
public:
    using Item = std::shared_ptr<SearchItem>;

    explicit SearchList(Database* database);
    virtual ~SearchList();
    SearchList(const SearchList&) = delete;
    SearchList& operator=(const SearchList&) = delete;

    virtual const std::string& getFolderName() const = 0;
    /** The entries of the list folder's menu; the folder answers them through handleFolderMenuItem. */
    virtual std::vector<std::string> getMenuItemNames() const = 0;
    /** Removes the other items holding the same non-empty search as the item; true when any went. */
    virtual bool removeDuplicatesOf(int64_t itemID) = 0;
    virtual void sortItems() = 0;
    virtual const std::string& getTableName() const = 0;
    virtual const char* getOrderBy() const = 0;
    virtual void enforceLimit() = 0;
    virtual void removeEmptyItems(int64_t keepID) = 0;

    /** Creates the list's table; a failure is printed ("sqlite error:%s") and left. [main] */
    void createTable();
    /** Replaces the items with the table's rows in the list's order; a row whose tag lists cannot be read is
        skipped with a log line. Tells the delegates unless removing the newest item's twins did. [main] Failures
        are printed ("sqlite error:%s"); the items read until then stay. */
    void load();
    /** Reads the line into a new item (lowest free ID, created now, named when given) and stores it. [main] The
        item, or null when SQLite refused the row; preparing and binding failures are thrown. The search path is
        not stored. */
    Item addSearch(const std::string& text, const std::vector<int64_t>& included,
                   const std::vector<int64_t>& wholeCategories, const std::optional<std::string>& searchPath = {},
                   const std::optional<std::string>& name = {});
    /** The lowest ID from 0 that no item has (nor a stored row that could not be read). */
    int64_t nextFreeID() const;
    /** Stores the item and appends it; then the limit, the empty items, the order, the delegates and the change
        counter. [main] False when the step failed (logged); preparing and binding failures are thrown. */
    bool insertItem(const Item& item);
    /** Writes the (already changed) item back; sorts, counts the change and tells the delegates whatever the
        outcome. [main] True when SQLite finished the statement. */
    bool updateItem(const Item& item);
    /** Reads the line into the item again and writes it back. [main] */
    bool updateSearch(const Item& item, const std::string& text, const std::vector<int64_t>& included,
                      const std::vector<int64_t>& wholeCategories);
    /** Renames the item; a name that is no valid file name shows "The name '{searchName}' can't be used." titled
        "Renaming folder failed!" and changes nothing. [main] False when the library did not take the new name (a
        scan of this process writes, another program holds the file, a failure; printed "error:%s"). */
    bool renameItem(const MessageBoxCallback& showMessageBox, const Item& item, const std::string& newName,
                    const TranslateCallback& translate = {});
    /** Deletes the item's row and the item; nothing for an unknown ID. [main] False when the library did not take
        the deletion (as for renameItem; the item stays). */
    bool removeItem(int64_t itemID);
    /** Deletes every row and item and tells the delegates. [main] Failures are printed ("sqlite error:%s"). */
    void clear();
    Item findItem(int64_t itemID) const;
    /** Another item (other ID) holding the same non-empty search, or null. */
    Item findEqualSearch(const SearchItem& item) const;
    /** "Clear" clears the list: true; any other name false. [main] */
    bool handleFolderMenuItem(const std::string& name);

    const std::vector<Item>& getItems() const { return mItems; }
    Database* getDatabase() const { return mDatabase; }
    /** The clock for creation times and the history limit (seconds since 1970); tests set their own. */
    void setClock(std::function<int64_t()> clock) { mClock = std::move(clock); }
    int64_t now() const;

protected:
    std::vector<Item> mItems;
    Database* mDatabase;
    // IDs of rows the last load skipped: their rows still hold them.
    std::vector<int64_t> mUnreadIDs;
    std::function<int64_t()> mClock;
};

class SearchHistory : public SearchList {
public:
    /** Loads the table, or creates it when missing. [main] */
    SearchHistory(Database* database, int maxItems);
    ~SearchHistory() override;

    const std::string& getFolderName() const override;
    std::vector<std::string> getMenuItemNames() const override;
    bool removeDuplicatesOf(int64_t itemID) override;
    /** Newest first. */
    void sortItems() override;
    const std::string& getTableName() const override;
    const char* getOrderBy() const override { return "created DESC"; }
    /** Over the maximum: removes the oldest item created before the current second. */
    void enforceLimit() override;
    /** Removes every other item whose search is empty. */
    void removeEmptyItems(int64_t keepID) override;

private:
    int mMaxItems;
};

class SavedSearches : public SearchList {
public:
    /** Loads the table (or creates it when missing), then installs the predefined searches not yet installed. [main] */
    explicit SavedSearches(Database* database);
    ~SavedSearches() override;

    const std::string& getFolderName() const override;
    std::vector<std::string> getMenuItemNames() const override { return {}; }
    bool removeDuplicatesOf(int64_t) override { return false; }
    /** By name, byte by byte. */
    void sortItems() override;
    const std::string& getTableName() const override;
    const char* getOrderBy() const override { return "name COLLATE NOCASE"; }
    void enforceLimit() override {}
    void removeEmptyItems(int64_t) override {}
};

} // namespace KT_Presets
