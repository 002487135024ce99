#pragma once
// The tag vocabulary of a preset database: categories (tag groups) with their
// tags, the favourites category first. Category G numbers its tags from
// G x 10000 without gaps, so tag IDs 0 .. 9999 are favourite marks (0 junk)
// and IDs from 10000 are category tags. A description is filled once by
// loadDatabase and read-only afterwards; its lookups take no lock.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class NKS_Mapping;

namespace KT_Presets {
struct MetaData;
}

namespace KT_Sqlite {
class Database;
}

namespace KT_Tags {

/** A C-string comparison that answers 0 for equal texts (strcmp, strcasecmp). */
using CompareFunction = int (*)(const char*, const char*);

/** The texts every preset source shares. */
inline constexpr const char* kCategories = "Categories";
inline constexpr const char* kCategoriesHidden = "CategoriesHidden";
inline constexpr const char* kFeatures = "Features";
inline constexpr const char* kApplication = "Application";
inline constexpr const char* kCharacter = "Character";
inline constexpr const char* kFavourites = "Favourites";

/** The first tag ID of the categories after the favourites category. */
inline constexpr int64_t kFirstCategoryTag = 10000;

/** Cuts text at every separator: pieces are trimmed of white space when asked; empty pieces before the first
    or between two separators are kept; nothing after a final separator is a piece. [any] */
std::vector<std::string> splitPieces(std::string_view text, std::string_view separators, bool trim);

/** One tag. */
struct Tag {
    int64_t tagID = -1;
    std::string name;
    std::vector<std::string> altNames;

    /** The first alternative name, else the name. */
    const std::string& getDisplayName() const { return altNames.empty() ? name : altNames.front(); }
};

/** One category or sub-category. */
class TagGroup {
public:
    int64_t tagGroupID = 0;
    std::string name;
    /** The caption views show: the name, but "Application" for "Features" in an effect's vocabulary. */
    std::string label;
    /** 0 plain, 1 pair category (tags 2k and 2k + 1 are opposites), 2 favourites made without definitions. */
    int32_t mode = 0;
    int64_t parentID = 0;
    bool hasParent = false;
    /** The range of the tags' IDs; empty (min > max) while there are none. */
    int64_t minTagID = INT64_MAX;
    int64_t maxTagID = INT64_MIN;
    std::vector<std::string> altNames;
    std::vector<Tag> tags;

    /** The first tag named text; else the first with an alternative name equal to it; else null. */
    const Tag* findTagByName(const char* text, CompareFunction compare) const;
    /** The first tag with an alternative name equal to text, or null. */
    const Tag* findTagByAltName(const char* text, CompareFunction compare) const;
    /** A tag named "<category>:<tag>" without alternative names; ID -1 and empty texts when not held. */
    Tag getQualifiedTag(int64_t tagID) const;
    bool isSubGroupOf(int64_t parent) const { return hasParent && parentID == parent; }
    bool isSubGroup() const { return hasParent; }
    /** The pair partner: tagID - 1 for an odd ID, tagID + 1 for an even one. */
    static int64_t oppositeTag(int64_t tagID) { return (tagID & 1) ? tagID - 1 : tagID + 1; }
    bool containsTagID(int64_t tagID) const { return tagID >= minTagID && tagID <= maxTagID; }
};

/** The whole vocabulary. */
class Description {
public:
    enum NameMode : int { Plain = 0, Qualified = 1, Alternative = 2 };

    Description();
    virtual ~Description();
    Description(const Description&) = delete;
    Description& operator=(const Description&) = delete;

    /** Takes over the source's groups and mapping (the source keeps none) and copies its settings; what this
        held before is destroyed. */
    void moveFrom(Description& source);

    std::vector<std::unique_ptr<TagGroup>> groups;
    std::unique_ptr<NKS_Mapping> nksMapping;
    /** 0 instrument, 1 effect. */
    int32_t nksKind = 1;
    /** 0 NKS 1.0, 1 NKS 1.5, 2 NKS 2.0. */
    int32_t nksVersion = 0;
    /** Whether sub-categories show as groups of their own. */
    bool displaysGroups = true;

    const TagGroup* findGroupByName(const char* text, CompareFunction compare) const;
    const TagGroup* findGroupByAltName(std::string_view text) const;
    const TagGroup* findGroupByNameOrAlt(std::string_view text) const;
    const TagGroup* findGroup(int64_t tagGroupID) const;
    const TagGroup* findSubGroupForTag(int64_t tagID) const;
    const TagGroup* findGroupForTag(int64_t tagID) const;
    const Tag* findTag(int64_t tagID) const;
    /** The tag's name in the mode; empty when no category holds the ID. */
    std::string getTagName(int64_t tagID, NameMode mode) const;
    bool hasSubGroups(int64_t tagGroupID) const;
    std::vector<const TagGroup*> getSubGroups(const TagGroup& category) const;
    /** The category's tag count when it has tags, else its sub-category count. */
    std::size_t getChildCount(const TagGroup& category) const;
    /** The largest tag count among the sub-categories, minus one; 0 without sub-categories or tags. */
    std::size_t getMaxSubGroupSize(const TagGroup& category) const;
    /** The ID of mark n of the favourites category; -1 when there is no such mark. */
    int64_t getFavouriteTagID(std::size_t n) const;
    /** The qualified names of the IDs joined by ", ". */
    std::string joinTagNames(const std::vector<int64_t>& tagIDs) const;
    /** The IDs a comma-separated list of tag names gives within the category: ascending, each once. */
    std::vector<int64_t> tagIDsFromList(std::string_view text, const TagGroup& category) const;
    /** The IDs a path "tag", "category:tag" or "Category:category:tag" gives, in discovery order. */
    std::vector<int64_t> findTagsByPath(std::string_view text, CompareFunction compare) const;
    /** The preset's tags of a category as named records (qualified names for sub-category tags). */
    std::vector<Tag> tagEntriesOfMetaData(int64_t categoryID, const KT_Presets::MetaData& metaData) const;
    NKS_Mapping* getNKSMapping() const { return nksMapping.get(); }
};

// ---------------------------------------------------------------------------------------------------------------
// Rows of the tags database (on its own connection while it is built)

/** Inserts a category; NULL for an absent parent or alt. [any] SQLite failures throw. */
void insertTagGroup(const KT_Sqlite::Database& database, int64_t tagGroupID, const std::string& name, int mode,
                    std::optional<int64_t> parentID, const std::optional<std::string>& alt);
/** Inserts a tag; an SQLite failure is logged ("sqlite error:%s\n") and not passed on. [any] */
void insertTag(const KT_Sqlite::Database& database, int64_t tagID, const std::string& name, int64_t tagGroupID,
               const std::optional<std::string>& alt);
/** The category of that name under the parent (or at top level without one); with a description, a category
    with that alternative name when no row matches. SQLite failures are logged and give none. [any] */
std::optional<int64_t> findTagGroupID(const KT_Sqlite::Database& database, const Description* description,
                                      const std::string& name, int64_t parentID, bool hasParent);
/** The tag of that name in the category (NULL reads -1), or none. [any] SQLite failures throw. */
std::optional<int64_t> findTagID(const KT_Sqlite::Database& database, const std::string& name, int64_t tagGroupID);

// ---------------------------------------------------------------------------------------------------------------
// Building and loading the tags database

/** Where the tags database of a definition file lives: the definition's file name with "db" added, in
    userFolder (the user's own database folder), never beside the definition, which belongs to a skin that is
    only read; beside it only when no user folder is given. [main] */
std::string databasePathFor(const std::string& definitionPath, const std::string& userFolder);

/** Builds the tags database when a mapping file exists and the database is missing, older than the
    definition file, or holds another vocabulary (categories, tags, favourite marks, shown sub-categories) than
    the definition file gives; builds one holding only the favourites when neither a mapping file nor a tags
    database exists; else leaves it alone. A rebuild fills a temporary file beside it and replaces the old file only when everything went
    through. [main] False when a build failed (the old file stays); errors of the definition file and of the
    mapping's settings lines are thrown after the temporary file is removed. */
bool updateDatabase(const std::string& tagsDatabasePath, const std::string& definitionPath,
                    const std::string& mappingPath);

/** Creates the nine tables and the one tagGlobals row (version 1, the product text, now, 1, 1, 0) for a
    definition file named name (without extension). [any] False, with a line on standard error, on failure. */
bool createDatabase(const KT_Sqlite::Database& database, const std::string& name);

/** Makes sure the category "Favourites" and its marks 0 .. m-1 exist, m = count limited to 2 .. 98. [any] */
void addFavouritesCategory(const KT_Sqlite::Database& database, int count);

/** Imports a mapping file into the tags database's NKS tables, logging each faulty line and the error count.
    [any] Failures of the tagGlobals settings updates are thrown. */
void parseNKSMapping(const std::string& path, const KT_Sqlite::Database& database);

/** Fills the description from the tags database attached as "tagsDB" to the connection. [main] Tolerates
    older files without the setting columns; failures reading categories or tags are thrown. */
void loadDatabase(Description& description, const KT_Sqlite::Database& database);

} // namespace KT_Tags
