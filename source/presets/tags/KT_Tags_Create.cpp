#include "KT_FavouriteNames.h"
#include "KT_FileView.h"
#include "KT_FilesystemSupport.h"
#include "KT_Log.h"
#include "KT_PredefinedSearches.h"
#include "KT_Sqlite.h"
#include "KT_Tags.h"
#include "KT_TagsCreation.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace KT_Tags {

namespace {

constexpr const char* kSchema = "DROP TABLE IF EXISTS tagGlobals;"
                                "DROP TABLE IF EXISTS tags;"
                                "DROP TABLE IF EXISTS tagGroups;"
                                "DROP TABLE IF EXISTS NKSTypes;"
                                "DROP TABLE IF EXISTS NKSFeatureApplicationModes;"
                                "DROP TABLE IF EXISTS NKSCharacterModes;"
                                "DROP TABLE IF EXISTS NKSCategoryModes;"
                                "DROP TABLE IF EXISTS NKSPreDefinedModes;"
                                "DROP TABLE IF EXISTS NKSPreDefinedTypes;"
                                "CREATE TABLE NKSPreDefinedModes(mode TEXT NOT NULL);"
                                "CREATE TABLE NKSPreDefinedTypes(type TEXT NOT NULL,subtype TEXT NOT NULL);"
                                "CREATE TABLE NKSFeatureApplicationModes(feature TEXT NOT NULL,mode TEXT NOT NULL);"
                                "CREATE TABLE NKSCharacterModes(character TEXT NOT NULL,mode TEXT NOT NULL);"
                                "CREATE TABLE NKSCategoryModes(category TEXT NOT NULL,subcategory TEXT NOT NULL,"
                                "mode TEXT NOT NULL);"
                                "CREATE TABLE NKSTypes(maptype INTEGER NOT NULL,category TEXT NOT NULL,"
                                "subcategory TEXT NOT NULL,type TEXT NOT NULL,subtype TEXT NOT NULL);"
                                "CREATE TABLE tagGroups(tagGroupID INTEGER PRIMARY KEY NOT NULL,name TEXT NOT NULL,"
                                "mode INTEGER NOT NULL,parentID INTEGER,alt TEXT);"
                                "CREATE TABLE tags(tagID INTEGER PRIMARY KEY NOT NULL,name TEXT NOT NULL,"
                                "tagGroupID INTEGER NOT NULL,alt TEXT);"
                                "CREATE TABLE tagGlobals(version INT NOT NULL,product TEXT NOT NULL,"
                                "creation INT NOT NULL,displaysGroups INT NOT NULL,NKSKind INT NOT NULL,"
                                "NKSVersion INT NOT NULL);";

constexpr int kMaxFavourites = 98;

std::optional<std::string> optionalText(std::optional<std::string_view> text)
{
    if (!text)
        return std::nullopt;
    return std::string(*text);
}

// A path exists for the update decision when its status is anything but not-found or an error.
bool pathExists(const std::string& path)
{
    if (path.empty())
        return false;
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    return !ec && status.type() != std::filesystem::file_type::not_found
        && status.type() != std::filesystem::file_type::none;
}

bool isRegularFile(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// The file name without its extension.
std::string baseName(const std::string& path) { return std::filesystem::path(path).stem().string(); }

// A temporary file beside the target that the build fills; renamed over the target only when the build went
// through, so a failed build never leaves a half-filled tags database that looks current.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& target)
    {
        std::string pattern = target + ".tmp-XXXXXX";
        const int fd = mkstemp(pattern.data());
        if (fd < 0) {
            debugPrint(KT_LogLevel::error, "ERROR: can't create a temporary tags database beside '%s': %s", target.c_str(),
                       std::strerror(errno));
            return;
        }
        fchmod(fd, KT_FilesystemSupport::newFileMode());
        close(fd);
        mPath = pattern;
    }
    ~TemporaryFile()
    {
        if (mPath.empty())
            return;
        std::error_code ec;
        for (const char* suffix : { "", "-journal", "-wal", "-shm" })
            std::filesystem::remove(mPath + suffix, ec);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::string& path() const { return mPath; }
    bool replace(const std::string& target)
    {
        if (std::rename(mPath.c_str(), target.c_str()) != 0) {
            debugPrint(KT_LogLevel::error, "ERROR: can't replace the tags database '%s': %s", target.c_str(), std::strerror(errno));
            return false;
        }
        mPath.clear();
        return true;
    }

private:
    std::string mPath;
};

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Schema and favourites

bool createDatabase(const KT_Sqlite::Database& database, const std::string& name)
{
    const std::string product = name.size() < 8 ? name : name.substr(0, name.size() - 8);
    const int64_t now
        = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    try {
        KT_Sqlite::execute(database, kSchema);
        // The product text is bound, so any file name makes a valid row.
        KT_Sqlite::Statement row(database, "INSERT INTO tagGlobals(version, product, creation, displaysGroups, NKSKind, "
                                           "NKSVersion) VALUES(1, ?, ?, 1, 1, 0);");
        row.bind(1, product);
        row.bind(2, now);
        row.stepDone();
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "sqlite error createing tag database:%s\n", e.what());
        return false;
    }
    return true;
}

void addFavouritesCategory(const KT_Sqlite::Database& database, int count)
{
    std::optional<int64_t> group = findTagGroupID(database, nullptr, kFavourites, 0, false);
    if (!group) {
        insertTagGroup(database, 0, kFavourites, 2, std::nullopt, std::nullopt);
        group = 0;
    }
    const int marks = std::clamp(count, 2, kMaxFavourites);
    for (int i = 0; i < marks; ++i) {
        const std::string name = KT_Presets::favouriteName(i);
        const std::string number = KT_Presets::favouriteNumberText(i);
        if (!findTagID(database, name, *group))
            insertTag(database, i, name, *group, number.empty() ? std::nullopt : std::optional<std::string>(number));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Definition file events

DatabaseCreationDelegate::DatabaseCreationDelegate(const KT_Sqlite::Database& database)
    : mDatabase(database)
{
}

DatabaseCreationDelegate::~DatabaseCreationDelegate() = default;

void DatabaseCreationDelegate::handleFavourite(int number)
{
    addFavouritesCategory(mDatabase, number);
    mFavouriteCount = number;
    mNextTagID += number;
}

void DatabaseCreationDelegate::handleKey(std::string_view key)
{
    const std::string name(key);
    mCurrentSubCategory.reset();
    if (const auto existing = findTagGroupID(mDatabase, nullptr, name, 0, false)) {
        mCurrentCategory = *existing;
        throw std::runtime_error("tag list has tag-category with same name: " + name);
    }
    mCurrentCategory = mNextGroupID;
    insertTagGroup(mDatabase, mNextGroupID, name, name == kCharacter ? 1 : 0, std::nullopt, std::nullopt);
    mNextTagID = mNextGroupID * 10000;
    ++mNextGroupID;
}

void DatabaseCreationDelegate::handleCategory(std::string_view key, std::string_view name,
                                              std::optional<std::string_view> alt)
{
    const std::string keyText(key);
    const std::string nameText(name);
    const auto parent = findTagGroupID(mDatabase, nullptr, keyText, 0, false);
    if (!parent)
        throw std::runtime_error("tag list has not tag-category with name " + keyText + " requested by " + nameText);
    if (parent != mCurrentCategory)
        throw std::runtime_error("tag list category set to different category");
    if (const auto existing = findTagGroupID(mDatabase, nullptr, nameText, *parent, true)) {
        mCurrentSubCategory = *existing;
        throw std::runtime_error("tag list has sub-category with same name " + nameText + " of category" + keyText);
    }
    mCurrentSubCategory = mNextGroupID;
    const std::optional<std::string> altText = optionalText(alt);
    insertTagGroup(mDatabase, mNextGroupID, nameText, 0, *parent, altText);
    mNextTagID = mNextGroupID * 10000;
    ++mNextGroupID;
    if (!(mHiddenGiven && !mHiddenValue)) {
        insertTag(mDatabase, mNextTagID, nameText, *mCurrentSubCategory, altText);
        ++mNextTagID;
    }
}

void DatabaseCreationDelegate::handleValue(std::string_view, std::string_view, std::string_view value,
                                           std::optional<std::string_view> alt, int)
{
    const std::optional<int64_t> group = mCurrentSubCategory ? mCurrentSubCategory : mCurrentCategory;
    if (!group)
        return;
    const std::string name(value);
    if (findTagID(mDatabase, name, *group))
        throw std::runtime_error("tag already registered: " + name);
    insertTag(mDatabase, mNextTagID, name, *group, optionalText(alt));
    ++mNextTagID;
}

void DatabaseCreationDelegate::handleCategoriesHidden(bool shown)
{
    KT_Sqlite::execute(mDatabase,
                       shown ? "UPDATE tagGlobals SET displaysGroups=1;" : "UPDATE tagGlobals SET displaysGroups=0;");
    mHiddenGiven = true;
    mHiddenValue = shown;
}

// ---------------------------------------------------------------------------------------------------------------
// Update decision and build

namespace {

// Fills an empty tags database: the schema, then the definitions (with the mapping's tables and the predefined
// searches when withMapping), or only the favourites when the definitions are not to be read or there are none.
// False when the schema failed; definition and mapping errors are thrown.
bool fill(const KT_Sqlite::Database& database, const std::string& definitionPath, const std::string& mappingPath,
          bool readDefinitions, bool withMapping)
{
    if (!createDatabase(database, baseName(definitionPath)))
        return false;
    if (!readDefinitions || !isRegularFile(definitionPath)) {
        addFavouritesCategory(database, 2);
        return true;
    }
    const KT_FileView::FileMap file(definitionPath);
    const std::string_view text(file.data() ? file.data() : "", file.size());
    DatabaseCreationDelegate delegate(database);
    KT_Parser::parseMetaBlock(text, delegate);
    if (withMapping) {
        if (pathExists(mappingPath))
            parseNKSMapping(mappingPath, database);
        const std::filesystem::path mapping(mappingPath);
        KT_Presets::createPredefinedSearches(
            database, (mapping.parent_path() / (mapping.stem().string() + KT_Presets::kPredefinedSearchesSuffix)).string());
    }
    return true;
}

// Fills a fresh tags database; true when it is complete. Definition and mapping errors are thrown.
bool build(const std::string& path, const std::string& definitionPath, const std::string& mappingPath,
           bool readDefinitions)
{
    const KT_Sqlite::Database database(path);
    // One transaction: one write to disk for the whole build instead of one per row. An exception leaving it
    // rolls back; the file is thrown away then anyway.
    KT_Sqlite::Transaction transaction(database);
    if (!fill(database, definitionPath, mappingPath, readDefinitions, true))
        return false;
    transaction.commit();
    return true;
}

// What the browser shows of a tags database: its categories, its tags and favourite marks, and whether
// sub-categories are shown. The NKS mapping and the time stamp are not part of it.
constexpr const char* kVocabulary[][2] = {
    { "tagGroups", "tagGroupID, name, mode, parentID, alt" },
    { "tags", "tagID, name, tagGroupID, alt" },
    { "tagGlobals", "displaysGroups" },
};

// Whether the tags database at path holds the vocabulary the definition file gives now. A database built from
// another skin's definitions (the file's name is the same for every skin of the product, and it may be newer
// than the definitions) or from an earlier vocabulary does not. A database that cannot be read, or
// definitions that fail, count as a difference: the rebuild then reports what is wrong.
bool holdsVocabulary(const std::string& path, const std::string& definitionPath)
{
    try {
        const KT_Sqlite::Database fresh(":memory:");
        if (!fill(fresh, definitionPath, std::string(), true, false))
            return false;
        KT_Sqlite::attachDatabase(fresh, path, "existing");
        for (const auto& [table, columns] : kVocabulary) {
            const std::string fromFresh = std::string("SELECT ") + columns + " FROM main." + table;
            const std::string fromExisting = std::string("SELECT ") + columns + " FROM existing." + table;
            const std::string differences = "SELECT count(*) FROM (" + fromFresh + " EXCEPT " + fromExisting
                + ") UNION ALL SELECT count(*) FROM (" + fromExisting + " EXCEPT " + fromFresh + ")";
            KT_Sqlite::Statement statement(fresh, differences);
            while (statement.step() == KT_Sqlite::kRow)
                if (statement.getInt64(0) != 0)
                    return false;
        }
        return true;
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::warning, "tags database '%s' not compared with its definitions: %s", path.c_str(), e.what());
        return false;
    }
}

} // namespace

std::string databasePathFor(const std::string& definitionPath, const std::string& userFolder)
{
    const std::string beside = definitionPath + "db";
    if (userFolder.empty())
        return beside;
    // The definition file is part of a skin, and a skin is only read: a file built beside it would travel with
    // the skin into the next install, and a read-only skin could not take it at all.
    return (std::filesystem::path(userFolder) / std::filesystem::path(beside).filename()).string();
}

bool updateDatabase(const std::string& tagsDatabasePath, const std::string& definitionPath,
                    const std::string& mappingPath)
{
    const bool databaseExists = pathExists(tagsDatabasePath);
    bool readDefinitions = true;
    if (!pathExists(mappingPath)) {
        // Without a mapping file an existing tags database is kept as it is.
        if (databaseExists)
            return true;
        readDefinitions = false;
    } else if (databaseExists) {
        if (!pathExists(definitionPath))
            return true;
        std::error_code e1, e2;
        const auto databaseTime = std::filesystem::last_write_time(tagsDatabasePath, e1);
        const auto definitionTime = std::filesystem::last_write_time(definitionPath, e2);
        if (!e1 && !e2 && databaseTime >= definitionTime && holdsVocabulary(tagsDatabasePath, definitionPath))
            return true;
        debugPrint("Rebuilding the tags database '%s' from '%s'.", tagsDatabasePath.c_str(), definitionPath.c_str());
    }

    TemporaryFile temporary(tagsDatabasePath);
    if (temporary.path().empty())
        return false;
    if (!build(temporary.path(), definitionPath, mappingPath, readDefinitions))
        return false;
    return temporary.replace(tagsDatabasePath);
}

} // namespace KT_Tags
