/*
 * Keeps a process-wide list of menu tables and answers lookups in them by owner, id, typed text
 * and neighbour. Tables are copied into the list by registerTable; find hands out pointers into
 * that list, and the entry lookups return pointers into the table they are called on. Such
 * pointers hold only until the next registerTable or clearRegistry, since growing or emptying the
 * vector moves or destroys its tables.
 */
#include "KT_MenuTable.h"

#include <cctype>

namespace {

std::vector<KT_MenuTable>& registry()
{
    static std::vector<KT_MenuTable> tables;
    return tables;
}

bool sameLetter(char a, char b)
{
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// Position in the label of the last typed character, 0 when the text does not match.
size_t typeAheadScore(const std::string& label, const std::string& typed)
{
    if (label.empty() || typed.empty())
        return label.empty() && typed.empty() ? 1 : 0;
    if (!sameLetter(label[0], typed[0]))
        return 0;
    if (typed.size() == 1)
        return 1;
    // Each typed character must be found after the previous match, so letters may be skipped but
    // not reordered. "fe" against "Filter" matches F at 0 and e at 4, giving 4; "fx" runs off the
    // end and gives 0.
    size_t position = 0;
    for (size_t t = 1; t < typed.size(); ++t) {
        ++position;
        while (position < label.size() && !sameLetter(label[position], typed[t]))
            ++position;
        if (position >= label.size())
            return 0;
    }
    return position;
}

} // namespace

KT_MenuTable::KT_MenuTable(std::string owner, std::string menuName, std::vector<Entry> entries)
    : mMenuName(std::move(menuName))
    , mOwner(std::move(owner))
    , mEntries(std::move(entries))
{
}

KT_MenuTable* KT_MenuTable::find(const std::string& owner, const std::string& menuName)
{
    if (!menuName.empty())
        for (KT_MenuTable& table : registry())
            if (table.mOwner == owner && table.mMenuName == menuName)
                return &table;
    for (KT_MenuTable& table : registry())
        if (table.mOwner == owner && table.mMenuName.empty())
            return &table;
    return nullptr;
}

void KT_MenuTable::registerTable(const KT_MenuTable& table)
{
    registry().push_back(table);
}

void KT_MenuTable::clearRegistry()
{
    registry().clear();
}

const KT_MenuTable::Entry* KT_MenuTable::findEntry(int id) const
{
    for (const Entry& entry : mEntries)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

const KT_MenuTable::Entry* KT_MenuTable::findEntryByTypeAhead(const std::string& typed) const
{
    const Entry* best = nullptr;
    // Scores start at 1, so a match whose last character sits at position 64 or later is not
    // returned.
    size_t bestScore = 64;
    for (const Entry& entry : mEntries) {
        const size_t score = typeAheadScore(entry.label, typed);
        if (score > 0 && score < bestScore) {
            best = &entry;
            bestScore = score;
        }
    }
    return best;
}

const KT_MenuTable::Entry* KT_MenuTable::nextEntry(int id) const
{
    const Entry* found = findEntry(id);
    if (!found)
        return nullptr;
    for (const Entry* e = found + 1; e != mEntries.data() + mEntries.size(); ++e)
        if (e->id >= 0)
            return e;
    return nullptr;
}

const KT_MenuTable::Entry* KT_MenuTable::previousEntry(int id) const
{
    const Entry* found = findEntry(id);
    if (!found)
        return nullptr;
    // Stepping back before the test lets the first entry be examined without moving the pointer
    // below data(). With ids 1, -1, 5, asking for 5 skips -1 and returns 1.
    for (const Entry* e = found; e != mEntries.data();) {
        --e;
        if (e->id >= 0)
            return e;
    }
    return nullptr;
}

std::optional<KT_MenuTable::Entry> KT_MenuTable::getEntry(int id) const
{
    if (const Entry* entry = findEntry(id))
        return *entry;
    return std::nullopt;
}
