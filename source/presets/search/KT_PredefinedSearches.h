#pragma once
// The predefined searches a product ships beside its NKS mapping file
// ("<mapping name>_PredefinedSearches.json"): copied into the tags database
// whenever that is rebuilt, and installed once into each preset database's
// saved searches. A search the user later deletes or renames stays as the user
// left it.

#include <string>

namespace KT_Sqlite {
class Database;
}

namespace KT_Presets {

class SavedSearches;

/** Appended to the mapping file's name without its extension. */
inline constexpr const char* kPredefinedSearchesSuffix = "_PredefinedSearches.json";

/** Replaces the table predefinedSearches of the tags database with the entries of the JSON file at path
    ({"predefinedSearches": [{"id", "name", "search"}, ...]}); without a file the table is dropped and not made
    again. [main] A damaged file or entry is logged and skipped (the entries read before it stay); SQLite
    failures are thrown. */
void createPredefinedSearches(const KT_Sqlite::Database& tagsDatabase, const std::string& path);

/** Adds each predefined search of the attached tags database that this preset database has not installed
    yet to the saved searches, and records its id in main.installedSearches once it is stored. [main] SQLite
    failures are thrown. */
void installPredefinedSearches(SavedSearches& savedSearches, const KT_Sqlite::Database& database);

} // namespace KT_Presets
