/*
 * Checks the folders that show a database's search history and saved searches, where each stored
 * search is a child folder listing its result. SetUp stores one search of each kind before the
 * list is made, hangs both parent folders under the list's root and then rebuilds their items. The
 * root owns the folders, and the fixture keeps plain pointers to them.
 */
#include "PresetListDatabaseFixture.h"

using namespace kt_test;

namespace {

// The history and saved searches of the fixture's database as the manager builds them.
class SearchFolders : public PresetListDatabase {
protected:
    PresetSearchFolder* history = nullptr;
    PresetSearchFolder* saved = nullptr;

    void SetUp() override
    {
        PresetListDatabase::SetUp();
        db->getSearchHistory()->addSearch("sub", {}, {});
        db->getSavedSearches()->addSearch("rhodes", {}, {}, std::nullopt, std::string("Keys"));
        makeList();
        // addChild takes over the folder and hands back a pointer of the base type, hence the
        // cast.
        history = static_cast<PresetSearchFolder*>(
            list->getRootFolder()->addChild(std::make_unique<PresetSearchFolder>(db->getSearchHistory(), 1)));
        saved = static_cast<PresetSearchFolder*>(
            list->getRootFolder()->addChild(std::make_unique<PresetSearchFolder>(db->getSavedSearches(), 0)));
        history->rebuildItems();
        saved->rebuildItems();
    }
    // Gives null when no child has this label. The cast relies on the parent's children being
    // search items.
    PresetSearchItemFolder* item(PresetSearchFolder* parent, const std::string& label)
    {
        for (const auto& child : parent->getChildren())
            if (child->getLabel() == label)
                return static_cast<PresetSearchItemFolder*>(child.get());
        return nullptr;
    }
};

} // namespace

TEST_F(SearchFolders, ItemsShowTheirSearchAndItsResult)
{
    EXPECT_EQ(history->getName(), "Search History");
    EXPECT_EQ(saved->getName(), "Saved Searches");
    EXPECT_EQ(history->getPresetCount(), 1u) << "the number of stored searches";
    EXPECT_FALSE(history->canStartDrag(0));

    // This search goes straight into the folder and not into the database, so its ID is set by
    // hand; the folder's name is made from it.
    auto empty = std::make_shared<KT_Presets::SearchItem>();
    empty->ID = 7;
    auto* all = static_cast<PresetSearchItemFolder*>(saved->addChild(std::make_unique<PresetSearchItemFolder>(empty)));
    EXPECT_EQ(all->getLabel(), "all presets") << "an empty search";
    EXPECT_EQ(all->getName(), "7");
    EXPECT_EQ(all->getPresetCount(), 2u);
    EXPECT_EQ(all->getDisplayName(), "all presets (*)");
    // Asking for the count above did not fill in the display name: it shows an asterisk until the
    // refresh.
    all->refreshCount();
    EXPECT_EQ(all->getDisplayName(), "all presets (2)");

    PresetSearchItemFolder* sub = item(history, "sub");
    ASSERT_TRUE(sub) << "an unnamed search shows its text";
    ASSERT_EQ(sub->getPresets().size(), 1u);
    EXPECT_EQ(sub->getPresets()[0].getName(), "Sub");
    EXPECT_FALSE(sub->canRename());

    PresetSearchItemFolder* keys = item(saved, "Keys");
    ASSERT_TRUE(keys);
    EXPECT_TRUE(keys->canRename());
    EXPECT_EQ(keys->getExportName(), "Keys");

    // The same search drops from 2 presets to 1, without a refresh in between.
    list->setDisplayRootFolder(folder("/Local/Keys"), false);
    EXPECT_EQ(all->getPresetCount(), 1u) << "limited to the display root";

    // Hiding the folder sets the list's own preference, and history and saved searches each have a
    // separate one.
    history->setHidden(true);
    EXPECT_TRUE(list->hideSearchHistoryFolder());
    EXPECT_FALSE(list->hideSavedSearchesFolder());
}
