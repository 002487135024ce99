#pragma once
// Turns the meta-data block of a preset text into one preset row: author,
// usage, description, bank and the tag IDs its category lists name in the
// tags database. Unknown tags are counted process-wide and dropped.

#include "KT_Parser.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

namespace KT_Sqlite {
class Database;
}
namespace KT_Tags {
class Description;
}

namespace KT_Presets {

struct PresetScanItem;

/** The tag groups and tags of the attached tags database, read once: the scan's readers look names up here in
    place of a statement per name, and several readers may share it (it is only read after the load). */
class TagLookup {
public:
    /** Reads tagsDB.tagGroups and tagsDB.tags. [any] SQLite failures throw. */
    void load(const KT_Sqlite::Database& database);
    /** The first group of the name under parentID (hasParent) or at the top, as the stored rows answer. */
    std::optional<int64_t> groupID(const std::string& name, int64_t parentID, bool hasParent) const;
    /** The first tag of the name in the group. */
    std::optional<int64_t> tagID(const std::string& name, int64_t tagGroupID) const;

private:
    static std::string key(const std::string& name, int64_t id, bool hasID);
    std::unordered_map<std::string, int64_t> mGroups;
    std::unordered_map<std::string, int64_t> mTags;
};

class PresetParseDelegate : public KT_Parser::Delegate {
public:
    /** Fills item from the connection with the tags database attached and its loaded description. */
    PresetParseDelegate(const KT_Sqlite::Database& database, const KT_Tags::Description& tags, PresetScanItem& item);
    /** Fills item from a loaded lookup: no statement runs, so readers on other threads may use it. */
    PresetParseDelegate(const TagLookup& lookup, const KT_Sqlite::Database& database, const KT_Tags::Description& tags,
                        PresetScanItem& item);

    /** Favourites live only in the database: throws "favourties can't be defined in presets". */
    void handleFavourite(int number) override;
    void handleKey(std::string_view key) override;
    void handleCategory(std::string_view key, std::string_view category,
                        std::optional<std::string_view> alt) override;
    void handleValue(std::string_view key, std::string_view category, std::string_view value,
                     std::optional<std::string_view> alt, int encoding) override;
    bool handleEnd() override { return true; }
    bool usesValueCategories() override { return false; }
    bool requiresMetaHeader() override { return true; }
    void handleCategoriesHidden(bool) override {}

    /** The tag texts dropped since the last clear, with their counts. [any] */
    static std::map<std::string, int> droppedTags();
    static void clearDroppedTags();

private:
    void importTag(std::string_view key, std::string_view category, std::string_view value);
    std::optional<int64_t> findGroup(const std::string& name, int64_t parentID, bool hasParent) const;

    const TagLookup* mLookup = nullptr;

    const KT_Sqlite::Database& mDatabase;
    const KT_Tags::Description& mTags;
    PresetScanItem& mItem;
    int mKind = 0;
    int64_t mCategoryID = 0;
    bool mCategoryFound = false;
    int64_t mSubCategoryID = 0;
    bool mSubCategoryFound = false;
};

} // namespace KT_Presets
