/*
 * Carries predefined searches from a JSON file into the tags database and from there into a user's
 * saved searches. The two functions meet only in the table predefinedSearches:
 * createPredefinedSearches rebuilds it from the file, and installPredefinedSearches later reads it
 * through a connection that has the tags database attached as tagsDB. The ids in
 * main.installedSearches decide what is still to be installed.
 */
#include "KT_PredefinedSearches.h"

#include "KT_Log.h"
#include "KT_SearchItem.h"
#include "KT_SearchList.h"
#include "KT_Sqlite.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>
#include <vector>

namespace KT_Presets {

namespace {

using json = nlohmann::json;

// Uses the error_code overload, so a path that can't be queried counts as missing instead of
// throwing.
bool exists(const std::string& path)
{
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    return !ec && status.type() != std::filesystem::file_type::not_found
        && status.type() != std::filesystem::file_type::none;
}

// The pointer refers into entry and is valid only while the parsed document lives unchanged.
const std::string* textOf(const json& entry, const char* key)
{
    const auto found = entry.find(key);
    if (found == entry.end() || !found->is_string())
        return nullptr;
    return found->get_ptr<const std::string*>();
}

} // namespace

void createPredefinedSearches(const KT_Sqlite::Database& tagsDatabase, const std::string& path)
{
    // Dropped before the file is looked for, so entries of an earlier build don't outlive a file
    // that is gone.
    KT_Sqlite::execute(tagsDatabase, "DROP TABLE IF EXISTS predefinedSearches;");
    if (!exists(path)) {
        debugPrint("No file @ '%s' - Predefined Searches are not created.", path.c_str());
        return;
    }
    debugPrint("Creating Predefined Searches from file '%s':", path.c_str());
    KT_Sqlite::execute(tagsDatabase,
                       "CREATE TABLE predefinedSearches(id TEXT NOT NULL, name TEXT NOT NULL, search TEXT NOT NULL);");

    // The file comes with the product but is read like any outside file: a damaged file or entry is logged and
    // skipped, so it never keeps the tags database from being built.
    json document;
    // A file that can't be opened reads as empty text, which json::parse rejects with an
    // exception, so that case ends in the handler too. The table already exists by then and stays
    // empty.
    try {
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        document = json::parse(text);
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "ERROR: Predefined Searches file '%s' can't be read: %s", path.c_str(), e.what());
        return;
    }
    if (!document.is_object()) {
        debugPrint(KT_LogLevel::error, "ERROR: Predefined Searches file '%s' holds no object.", path.c_str());
        return;
    }
    const auto searches = document.find("predefinedSearches");
    if (searches == document.end())
        return;
    if (!searches->is_array()) {
        debugPrint(KT_LogLevel::error, "ERROR: Predefined Searches file '%s': \"predefinedSearches\" is no list.", path.c_str());
        return;
    }
    KT_Sqlite::Statement insert(tagsDatabase, "INSERT INTO predefinedSearches(id, name, search) VALUES(?,?,?);");
    int count = 0;
    for (const json& entry : *searches) {
        // Raised before the entry is checked, so the logged number is the entry's place in the
        // list, starting at 1 and counting skipped ones.
        ++count;
        const std::string* id = entry.is_object() ? textOf(entry, "id") : nullptr;
        const std::string* name = entry.is_object() ? textOf(entry, "name") : nullptr;
        const std::string* search = entry.is_object() ? textOf(entry, "search") : nullptr;
        if (!id || !name || !search) {
            debugPrint(KT_LogLevel::error, "ERROR: Predefined Search %d in '%s' skipped: it needs the texts id, name and search.", count,
                       path.c_str());
            continue;
        }
        debugPrint("  %d-id:'%s' name:'%s' search:'%s'", count, id->c_str(), name->c_str(), search->c_str());
        insert.bind(1, *id);
        insert.bind(2, *name);
        insert.bind(3, *search);
        insert.step();
        insert.clearBindings();
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so the
        // next entry depends on this.
        insert.reset();
    }
}

void installPredefinedSearches(SavedSearches& savedSearches, const KT_Sqlite::Database& database)
{
    if (!KT_Sqlite::tableExists(database, "tagsDB.predefinedSearches", "table"))
        return;
    // NOT NULL matters to the query below: a single NULL among the installed ids would keep NOT IN
    // from ever being true, and nothing would be selected.
    if (!KT_Sqlite::tableExists(database, "main.installedSearches", "table"))
        KT_Sqlite::execute(database, "CREATE TABLE main.installedSearches(id TEXT NOT NULL);");
    std::vector<std::tuple<std::string, std::string, std::string>> rows;
    {
        // Only ids are compared. With a, b and c shipped and a recorded, b and c are returned; a
        // changed name or search text under a recorded id is not picked up. The rows are collected
        // first and the statement ends with this block, so the table isn't being read while the
        // loop below inserts into it.
        KT_Sqlite::Statement select(database, "SELECT id, name, search FROM tagsDB.predefinedSearches WHERE id NOT IN "
                                              "(SELECT id FROM main.installedSearches);");
        while (select.step() == KT_Sqlite::kRow)
            rows.emplace_back(select.getString(0), select.getString(1), select.getString(2));
    }
    if (rows.empty())
        return;
    KT_Sqlite::Statement record(database, "INSERT INTO main.installedSearches(id) VALUES(?);");
    for (const auto& [id, name, search] : rows) {
        debugPrint("Creating Saved Search: '%s'-'%s'-'%s'", id.c_str(), name.c_str(), search.c_str());
        // Recorded only once stored, so a search that could not be added is tried again at the next opening.
        if (!savedSearches.addSearch(search, {}, {}, std::nullopt, name))
            continue;
        // The id stays recorded whatever later happens to the saved search, which is why a deleted
        // one doesn't come back.
        record.bind(1, id);
        record.step();
        record.reset();
        record.clearBindings();
    }
}

} // namespace KT_Presets
