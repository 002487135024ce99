#pragma once
// Named lists of menu entries (id and label) registered per owner, with lookups
// by id, by typed text and by neighbour. Negative ids mark entries that cannot
// be selected (separators, headings).

#include <optional>
#include <string>
#include <vector>

class KT_MenuTable {
public:
    struct Entry {
        int id = 0;
        std::string label;
    };

    KT_MenuTable(std::string owner, std::string menuName, std::vector<Entry> entries);

    /** The first registered table of the owner with that menu name; with an empty name, or when the owner
        has no table of that name, the owner's unnamed table; else null. [main] */
    static KT_MenuTable* find(const std::string& owner, const std::string& menuName);
    /** Adds a table to the process-wide registry. [main] */
    static void registerTable(const KT_MenuTable& table);
    /** Empties the registry. [main] */
    static void clearRegistry();

    /** The first entry with that id, else null. [main] */
    const Entry* findEntry(int id) const;
    /** The entry whose label best matches typed text: same first character (ASCII case ignored), then the
        remaining characters in order; the lowest matching position wins, the earlier entry on a tie; null
        when none matches. [main] */
    const Entry* findEntryByTypeAhead(const std::string& typed) const;
    /** The first selectable entry after the first entry with that id; null when none. [main] */
    const Entry* nextEntry(int id) const;
    /** The last selectable entry before the first entry with that id; null when none or id not found. [main] */
    const Entry* previousEntry(int id) const;
    /** A copy of the first entry with that id. [main] */
    std::optional<Entry> getEntry(int id) const;

    const std::string& getOwner() const { return mOwner; }
    const std::string& getMenuName() const { return mMenuName; }
    const std::vector<Entry>& getEntries() const { return mEntries; }

private:
    std::string mMenuName;
    std::string mOwner;
    std::vector<Entry> mEntries;
};
