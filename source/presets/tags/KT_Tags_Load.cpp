#include "KT_Log.h"
#include "KT_Sqlite.h"
#include "KT_Tags.h"
#include "NKS_Mapping.h"

#include <algorithm>
#include <cstring>

namespace KT_Tags {

namespace {

std::vector<std::string> altNamesOf(const KT_Sqlite::Statement& row, int column)
{
    if (row.isNull(column))
        return {};
    return splitPieces(row.getString(column), "/", true);
}

// Steps through every row; a result other than row or done is an error.
template <class F>
void forEachRow(KT_Sqlite::Statement& statement, F&& onRow)
{
    while (true) {
        const int rc = statement.step();
        if (rc == KT_Sqlite::kDone)
            return;
        if (rc != KT_Sqlite::kRow)
            KT_Sqlite::throwForResultCode(rc);
        onRow(statement);
    }
}

void readSettings(Description& description, const KT_Sqlite::Database& database)
{
    try {
        KT_Sqlite::Statement statement(database, "SELECT displaysGroups, NKSKind FROM tagsDB.tagGlobals;");
        if (statement.step() == KT_Sqlite::kRow) {
            description.displaysGroups = !statement.isNull(0) && statement.getInt(0) != 0;
            description.nksKind = !statement.isNull(1) && statement.getInt64(1) != 0 ? 1 : 0;
        }
    } catch (const std::exception&) {
        debugPrint(KT_LogLevel::error, "ERROR: .tagsdb file is out of date. The displaysGroups or NKSKind field is missing. Delete the "
                   ".tagsdb file.");
        description.displaysGroups = true;
        description.nksKind = 0;
    }
    try {
        KT_Sqlite::Statement statement(database, "SELECT NKSVersion FROM tagsDB.tagGlobals;");
        if (statement.step() == KT_Sqlite::kRow)
            description.nksVersion = statement.isNull(0) ? 0 : statement.getInt(0);
    } catch (const std::exception&) {
        debugPrint(KT_LogLevel::error, "ERROR: .tagsdb file is out of date. The NKSVersion field is missing. Delete the .tagsdb file.");
        description.nksVersion = 0;
    }
}

void readCategories(Description& description, const KT_Sqlite::Database& database)
{
    KT_Sqlite::Statement statement(database, "SELECT tagGroupID, name, mode, parentID, alt FROM tagsDB.tagGroups;");
    forEachRow(statement, [&](const KT_Sqlite::Statement& row) {
        auto group = std::make_unique<TagGroup>();
        group->tagGroupID = row.isNull(0) ? 0 : row.getInt64(0);
        group->name = row.getString(1);
        group->mode = row.isNull(2) ? 0 : row.getInt(2);
        group->hasParent = !row.isNull(3);
        group->parentID = group->hasParent ? row.getInt64(3) : 0;
        group->altNames = altNamesOf(row, 4);
        group->label = description.nksKind == 1 && group->name == kFeatures ? kApplication : group->name;
        description.groups.push_back(std::move(group));
    });
}

void readTags(Description& description, const KT_Sqlite::Database& database)
{
    KT_Sqlite::Statement statement(database, "SELECT tagID, name, tagGroupID, alt FROM tagsDB.tags;");
    forEachRow(statement, [&](const KT_Sqlite::Statement& row) {
        Tag tag;
        tag.tagID = row.isNull(0) ? 0 : row.getInt64(0);
        tag.name = row.getString(1);
        tag.altNames = altNamesOf(row, 3);
        const int64_t groupID = row.isNull(2) ? -1 : row.getInt64(2);
        auto found = std::find_if(description.groups.begin(), description.groups.end(),
                                  [&](const auto& g) { return g->tagGroupID == groupID; });
        // A tag of no loaded category has nowhere to go; the builder never writes one.
        if (found == description.groups.end())
            return;
        TagGroup& group = **found;
        group.minTagID = std::min(group.minTagID, tag.tagID);
        group.maxTagID = std::max(group.maxTagID, tag.tagID);
        group.tags.push_back(std::move(tag));
    });
}

void readMapping(Description& description, const KT_Sqlite::Database& database)
{
    NKS_Mapping& mapping = *description.nksMapping;
    try {
        KT_Sqlite::Statement types(database, "SELECT type,subtype FROM tagsDB.NKSPreDefinedTypes;");
        forEachRow(types, [&](const KT_Sqlite::Statement& row) {
            mapping.addPreDefinedType(row.getString(0), row.getString(1));
        });
        KT_Sqlite::Statement modes(database, "SELECT mode FROM tagsDB.NKSPreDefinedModes;");
        forEachRow(modes, [&](const KT_Sqlite::Statement& row) { mapping.addPreDefinedMode(row.getString(0)); });
        KT_Sqlite::Statement typeMap(database, "SELECT maptype,category,subcategory,type,subtype FROM tagsDB.NKSTypes;");
        forEachRow(typeMap, [&](const KT_Sqlite::Statement& row) {
            mapping.addType(row.isNull(0) ? 0 : row.getInt(0), row.getString(1), row.getString(2), row.getString(3),
                            row.getString(4), description);
        });
        // Without a schema prefix: SQLite finds the table in the attached tags database.
        const TagGroup* features = description.findGroupByName(kFeatures, std::strcmp);
        KT_Sqlite::Statement featureModes(database, "SELECT feature,mode FROM NKSFeatureApplicationModes;");
        forEachRow(featureModes, [&](const KT_Sqlite::Statement& row) {
            mapping.addFeatureMode(row.getString(0), row.getString(1), features);
        });
        const TagGroup* characters = description.findGroupByName(kCharacter, std::strcmp);
        KT_Sqlite::Statement characterModes(database, "SELECT character,mode FROM tagsDB.NKSCharacterModes;");
        forEachRow(characterModes, [&](const KT_Sqlite::Statement& row) {
            mapping.addCharacterMode(row.getString(0), row.getString(1), characters);
        });
        if (KT_Sqlite::tableExists(database, "tagsDB.NKSCategoryModes", "table")) {
            KT_Sqlite::Statement categoryModes(database,
                                               "SELECT category,subcategory,mode FROM tagsDB.NKSCategoryModes;");
            forEachRow(categoryModes, [&](const KT_Sqlite::Statement& row) {
                mapping.addCategoryMode(row.getString(0), row.getString(1), row.getString(2), description);
            });
        }
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "ERROR: creating NKS map: %s", e.what());
    }
}

} // namespace

void loadDatabase(Description& description, const KT_Sqlite::Database& database)
{
    readSettings(description, database);
    readCategories(description, database);
    readTags(description, database);
    if (description.groups.size() < 2)
        return;
    description.nksMapping = std::make_unique<NKS_DefaultMapping>();
    readMapping(description, database);
}

} // namespace KT_Tags
