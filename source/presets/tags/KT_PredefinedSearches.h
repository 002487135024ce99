#pragma once
// The predefined searches a product ships beside its NKS mapping file, built
// into the tags database whenever that is rebuilt.

#include <string>

namespace KT_Sqlite {
class Database;
}

namespace KT_Presets {

/** Builds the table predefinedSearches of the tags database from the JSON file at path. [main] Until the
    search lists exist this builds nothing. */
void createPredefinedSearches(const KT_Sqlite::Database& tagsDatabase, const std::string& path);

} // namespace KT_Presets
