#include "KT_FileView.h"
#include "KT_Log.h"
#include "KT_Sqlite.h"
#include "KT_Tags.h"
#include "NKS_Vocabulary.h"

#include <fmt/format.h>

namespace KT_Tags {

namespace {

using Fields = std::vector<std::string>;

// An argument is written between single quotes; its first and last characters are dropped. One too short to
// hold both reads as empty.
std::string argument(const Fields& fields, std::size_t index)
{
    if (index >= fields.size() || fields[index].size() < 2)
        return {};
    return fields[index].substr(1, fields[index].size() - 2);
}

int createTypeMap(int line, const Fields& fields, const KT_Sqlite::Database& database, int kind, int version,
                  int mapType)
{
    try {
        const std::string category = argument(fields, 1);
        const std::string tag = argument(fields, 2);
        const std::string type = argument(fields, 3);
        const std::string subType = argument(fields, 4);
        if (!isValidNKSType(type, subType, kind, version)) {
            debugPrint(KT_LogLevel::error, "ERROR(%d): '%s':'%s' is not a correct NKS type! (mapped from '%s':'%s')", line, type.c_str(),
                       subType.c_str(), category.c_str(), tag.c_str());
            return 1;
        }
        KT_Sqlite::Statement statement(
            database, "INSERT INTO NKSTypes(maptype,category,subcategory,type,subtype) VALUES(?,?,?,?,?);");
        statement.bind(1, static_cast<int64_t>(mapType));
        statement.bind(2, category);
        statement.bind(3, tag);
        statement.bind(4, type);
        statement.bind(5, subType);
        const int rc = statement.step();
        if (rc != KT_Sqlite::kDone) {
            debugPrint(KT_LogLevel::error, "ERROR(line %d): createTypeMap - query returned %d", line, rc);
            return 1;
        }
    } catch (const std::runtime_error& e) {
        debugPrint(KT_LogLevel::error, "ERROR(line %d): createTypeMap - sqlite error:%s\n", line, e.what());
        return 1;
    }
    return 0;
}

// The three mode tables share their shape: the values are bound first, then the mode is checked, and only a
// valid mode is stored.
struct ModeTable {
    const char* sql;
    const char* operation;
    const char* sqliteOperation;
};

int insertMode(int line, const ModeTable& table, const Fields& values, const std::string& mode,
               const KT_Sqlite::Database& database, int kind, int version, const std::string& refusal)
{
    try {
        KT_Sqlite::Statement statement(database, table.sql);
        for (std::size_t i = 0; i < values.size(); ++i)
            statement.bind(static_cast<int>(i) + 1, values[i]);
        if (!isValidNKSMode(mode, kind, version)) {
            debugPrint(KT_LogLevel::warning, "%s", refusal.c_str());
            return 1;
        }
        const int rc = statement.step();
        if (rc != KT_Sqlite::kDone) {
            debugPrint(KT_LogLevel::error, "ERROR(line %d): %s - query returned %d", line, table.operation, rc);
            return 1;
        }
    } catch (const std::runtime_error& e) {
        debugPrint(KT_LogLevel::error, "ERROR(line %d): %s - sqlite error:%s\n", line, table.sqliteOperation, e.what());
        return 1;
    }
    return 0;
}

int createFeatureOrApplicationMap(int line, const Fields& fields, const KT_Sqlite::Database& database, int kind,
                                  int version)
{
    static const ModeTable table { "INSERT INTO NKSFeatureApplicationModes(feature,mode) VALUES(?,?);",
                                   "createFeatureOrApplicationMap", "createFeatureApplicationMap" };
    const std::string feature = argument(fields, 1);
    const std::string mode = argument(fields, 2);
    return insertMode(line, table, { feature, mode }, mode, database, kind, version,
                      fmt::format("ERROR(line {}): '{}' is not a correct NKS mode! (mapped from feature:'{}')", line,
                                  mode, feature));
}

int createCharacterMap(int line, const Fields& fields, const KT_Sqlite::Database& database, int kind, int version)
{
    static const ModeTable table { "INSERT INTO NKSCharacterModes(character,mode) VALUES(?,?);", "createCharacterMap",
                                   "createCharacterMap" };
    const std::string character = argument(fields, 1);
    const std::string mode = argument(fields, 2);
    return insertMode(line, table, { character, mode }, mode, database, kind, version,
                      fmt::format("ERROR(line {}): '{}' is not a correct NKS mode! (mapped from character:'{}')", line,
                                  mode, character));
}

int createCategoryModeMap(int line, const Fields& fields, const KT_Sqlite::Database& database, int kind, int version)
{
    static const ModeTable table { "INSERT INTO NKSCategoryModes(category,subcategory,mode) VALUES(?,?,?);",
                                   "createCategoryModeMap", "createCategoryModeMap" };
    const std::string category = argument(fields, 1);
    const std::string tag = argument(fields, 2);
    const std::string mode = argument(fields, 3);
    return insertMode(line, table, { category, tag, mode }, mode, database, kind, version,
                      fmt::format("ERROR(line {}): '{}' is not a correct NKS mode! (mapped from '{}':'{}')", line, mode,
                                  category, tag));
}

int addPreDefinedType(int line, const Fields& fields, const KT_Sqlite::Database& database, int kind, int version)
{
    try {
        const std::string type = argument(fields, 1);
        const std::string subType = argument(fields, 2);
        if (!isValidNKSType(type, subType, kind, version)) {
            debugPrint(KT_LogLevel::error, "ERROR(line %d):  '%s':'%s' is not a correct predefined NKS type!", line, type.c_str(),
                       subType.c_str());
            return 1;
        }
        KT_Sqlite::Statement statement(database, "INSERT INTO NKSPreDefinedTypes(type,subtype) VALUES(?,?);");
        statement.bind(1, type);
        statement.bind(2, subType);
        const int rc = statement.step();
        if (rc != KT_Sqlite::kDone) {
            debugPrint(KT_LogLevel::error, "ERROR(line %d): addPreDefinedType - query returned %d", line, rc);
            return 1;
        }
    } catch (const std::runtime_error& e) {
        debugPrint(KT_LogLevel::error, "ERROR(line %d): addPreDefinedType - sqlite error:%s\n", line, e.what());
        return 1;
    }
    return 0;
}

int addPreDefinedMode(int line, const std::string& mode, const KT_Sqlite::Database& database, int kind, int version)
{
    try {
        KT_Sqlite::Statement statement(database, "INSERT INTO NKSPreDefinedModes(mode) VALUES(?);");
        statement.bind(1, mode);
        if (!isValidNKSMode(mode, kind, version)) {
            debugPrint(KT_LogLevel::error, "ERROR(line %d): '%s' is not a correct predefinded NKS mode!", line, mode.c_str());
            return 1;
        }
        const int rc = statement.step();
        if (rc != KT_Sqlite::kDone) {
            debugPrint(KT_LogLevel::error, "ERROR(line %d): addPreDefinedMode - query returned %d\n", line, rc);
            return 1;
        }
    } catch (const std::runtime_error& e) {
        debugPrint(KT_LogLevel::error, "Tags::addPreDefinedMode - sqlite error:%s\n", e.what());
        return 1;
    }
    return 0;
}

void setNKSKind(const KT_Sqlite::Database& database, int kind)
{
    KT_Sqlite::execute(database, fmt::format("UPDATE tagGlobals SET NKSKind={};", kind));
}

void setNKSVersion(const KT_Sqlite::Database& database, int version)
{
    KT_Sqlite::execute(database, fmt::format("UPDATE tagGlobals SET NKSVersion={};", version));
}

struct MapKeyword {
    const char* keyword;
    std::size_t minArguments;
    std::size_t maxArguments;
};

// Argument counts; a wrong count reports the larger one.
constexpr MapKeyword kMapKeywords[] = {
    { "Category", 3, 4 }, { "MonoCategory", 4, 4 }, { "PolyCategory", 4, 4 }, { "Feature", 2, 2 },
    { "Application", 2, 2 }, { "Character", 2, 2 }, { "CategoryMode", 3, 3 }, { "Type", 2, 2 },
    { "Mode", 1, 1 },
};

} // namespace

void parseNKSMapping(const std::string& path, const KT_Sqlite::Database& database)
{
    const KT_FileView::FileMap file(path);
    const std::string text(file.data() ? file.data() : "", file.size());
    setNKSVersion(database, 0);

    std::optional<int> kind;
    std::optional<int> version;
    int errors = 0;
    bool checked = false;
    int line = 0;
    for (const std::string& content : splitPieces(text, "\r\n", true)) {
        ++line;
        if (content.empty() || content.front() == '/')
            continue;
        const Fields fields = splitPieces(content, ",", true);
        const std::string& keyword = fields.front();

        if (keyword == "Synth" || keyword == "FX") {
            kind = keyword == "Synth" ? 0 : 1;
            debugPrint("NKSMapping: %s", keyword.c_str());
            setNKSKind(database, *kind);
            continue;
        }
        if (keyword == "NKSVersion=1.0" || keyword == "NKSVersion=1.5" || keyword == "NKSVersion=2.0") {
            version = keyword == "NKSVersion=1.0" ? 0 : keyword == "NKSVersion=1.5" ? 1 : 2;
            debugPrint("NKSMapping: NKS Version %s", keyword.c_str() + 11);
            setNKSVersion(database, *version);
            continue;
        }

        const MapKeyword* map = nullptr;
        for (const MapKeyword& candidate : kMapKeywords) {
            if (keyword == candidate.keyword)
                map = &candidate;
        }
        if (!map) {
            debugPrint(KT_LogLevel::error, "ERROR(line %d): keyword %s not recognized.", line, keyword.c_str());
            ++errors;
            continue;
        }
        if (!checked) {
            if (!kind) {
                debugPrint(KT_LogLevel::error, "ERROR: NKSMap needs 'Synth' or 'FX' before map keywords.");
                ++errors;
            }
            if (!version) {
                debugPrint(KT_LogLevel::error, "ERROR: NKSMap needs 'NKSVersion=1.0' or 'NKSVersion=1.5' before map keywords.");
                ++errors;
            }
            checked = true;
        }
        const int k = kind.value_or(0);
        const int v = version.value_or(0);
        if (keyword == "Feature" && k == 1) {
            debugPrint(KT_LogLevel::error, "ERROR(line %d): used keyword %s in an effect! use 'Application' instead.", line,
                       keyword.c_str());
            ++errors;
            continue;
        }
        if (keyword == "Application" && k != 1) {
            debugPrint(KT_LogLevel::error, "ERROR(line %d): used keyword %s in an instrument! use 'Feature' instead.", line,
                       keyword.c_str());
            ++errors;
            continue;
        }
        const std::size_t arguments = fields.size() - 1;
        if (arguments < map->minArguments || arguments > map->maxArguments) {
            debugPrint(KT_LogLevel::error, "ERROR(line %d): keyword %s expects %d arguments.", line, keyword.c_str(),
                       static_cast<int>(map->maxArguments));
            ++errors;
            continue;
        }
        if (keyword == "Category")
            errors += createTypeMap(line, fields, database, k, v, 0);
        else if (keyword == "MonoCategory")
            errors += createTypeMap(line, fields, database, k, v, 1);
        else if (keyword == "PolyCategory")
            errors += createTypeMap(line, fields, database, k, v, 2);
        else if (keyword == "Feature")
            errors += createFeatureOrApplicationMap(line, fields, database, 0, v);
        else if (keyword == "Application")
            errors += createFeatureOrApplicationMap(line, fields, database, 1, v);
        else if (keyword == "Character")
            errors += createCharacterMap(line, fields, database, k, v);
        else if (keyword == "CategoryMode")
            errors += createCategoryModeMap(line, fields, database, k, v);
        else if (keyword == "Type")
            errors += addPreDefinedType(line, fields, database, k, v);
        else
            errors += addPreDefinedMode(line, argument(fields, 1), database, k, v);
    }
    // Each error has its own line already; a clean read is no news for a host's terminal.
    debugPrint(errors > 0 ? KT_LogLevel::warning : KT_LogLevel::info, "nksmap file '%s' parsed with %d errors.",
               path.c_str(), errors);
}

} // namespace KT_Tags
