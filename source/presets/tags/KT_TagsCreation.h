#pragma once
// Turns the events of a tag definition file into rows of the tags database:
// categories and sub-categories numbered in file order, their tags numbered
// from the category's number x 10000, the favourites category with its marks.

#include "KT_Parser.h"

#include <cstdint>
#include <optional>

namespace KT_Sqlite {
class Database;
}

namespace KT_Tags {

class DatabaseCreationDelegate : public KT_Parser::Delegate {
public:
    /** Fills the database, which must outlive the delegate. */
    explicit DatabaseCreationDelegate(const KT_Sqlite::Database& database);
    ~DatabaseCreationDelegate() override;

    /** Makes the favourite marks and moves the tag numbering on by the count. */
    void handleFavourite(int number) override;
    /** A new top-level category; a repeated one throws "tag list has tag-category with same name: <key>". */
    void handleKey(std::string_view key) override;
    /** A new sub-category of the current category, with a tag of its own name unless categories are hidden;
        a repeated one throws. */
    void handleCategory(std::string_view key, std::string_view name, std::optional<std::string_view> alt) override;
    /** A tag of the current sub-category or category; a repeated one throws "tag already registered: <v>". */
    void handleValue(std::string_view key, std::string_view category, std::string_view value,
                     std::optional<std::string_view> alt, int encoding) override;
    bool handleEnd() override { return true; }
    bool usesValueCategories() override { return false; }
    bool requiresMetaHeader() override { return false; }
    /** Stores whether sub-categories are shown as groups (tagGlobals.displaysGroups). */
    void handleCategoriesHidden(bool shown) override;
    std::optional<int> getFavouriteCount() override { return mFavouriteCount; }

private:
    const KT_Sqlite::Database& mDatabase;
    std::optional<int> mFavouriteCount;
    std::optional<int64_t> mCurrentCategory;
    std::optional<int64_t> mCurrentSubCategory;
    int64_t mNextGroupID = 0;
    int64_t mNextTagID = 0;
    bool mHiddenGiven = false;
    bool mHiddenValue = false;
};

} // namespace KT_Tags
