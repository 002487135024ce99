#include "KT_Tags.h"

#include "KT_Log.h"
#include "KT_Sqlite.h"

namespace KT_Tags {

void insertTagGroup(const KT_Sqlite::Database& database, int64_t tagGroupID, const std::string& name, int mode,
                    std::optional<int64_t> parentID, const std::optional<std::string>& alt)
{
    KT_Sqlite::Statement statement(database,
                                   "INSERT INTO tagGroups(tagGroupID, name, mode, parentID, alt) VALUES(?,?,?,?,?);");
    statement.bind(1, tagGroupID);
    statement.bind(2, name);
    statement.bind(3, mode);
    statement.bind(4, parentID);
    statement.bind(5, alt);
    statement.step();
}

void insertTag(const KT_Sqlite::Database& database, int64_t tagID, const std::string& name, int64_t tagGroupID,
               const std::optional<std::string>& alt)
{
    try {
        KT_Sqlite::Statement statement(database, "INSERT INTO tags(tagID, name, tagGroupID, alt) VALUES(?,?,?,?);");
        statement.bind(1, tagID);
        statement.bind(2, name);
        statement.bind(3, tagGroupID);
        statement.bind(4, alt);
        statement.step();
    } catch (const std::runtime_error& e) {
        debugPrint(KT_LogLevel::error, "sqlite error:%s\n", e.what());
    }
}

std::optional<int64_t> findTagGroupID(const KT_Sqlite::Database& database, const Description* description,
                                      const std::string& name, int64_t parentID, bool hasParent)
{
    try {
        KT_Sqlite::Statement statement(database, hasParent
                                                     ? "SELECT tagGroupID FROM tagGroups WHERE name=? AND parentID=?;"
                                                     : "SELECT tagGroupID FROM tagGroups WHERE name=? AND parentID IS NULL;");
        statement.bind(1, name);
        if (hasParent)
            statement.bind(2, parentID);
        if (statement.step() == KT_Sqlite::kRow)
            return statement.isNull(0) ? 0 : statement.getInt64(0);
        if (description) {
            if (const TagGroup* group = description->findGroupByAltName(name))
                return group->tagGroupID;
        }
    } catch (const std::runtime_error& e) {
        debugPrint(KT_LogLevel::error, "sqlite error:%s\n", e.what());
    }
    return std::nullopt;
}

std::optional<int64_t> findTagID(const KT_Sqlite::Database& database, const std::string& name, int64_t tagGroupID)
{
    KT_Sqlite::Statement statement(database, "SELECT tagID FROM tags WHERE name=? AND tagGroupID=?;");
    statement.bind(1, name);
    statement.bind(2, tagGroupID);
    if (statement.step() != KT_Sqlite::kRow)
        return std::nullopt;
    return statement.isNull(0) ? -1 : statement.getInt64(0);
}

} // namespace KT_Tags
