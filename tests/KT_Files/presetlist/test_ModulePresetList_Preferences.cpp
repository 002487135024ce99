/*
 * Checks the preset list's default preferences and that a change made through one list, or
 * directly in the preference store, shows in a second list as well. The recorder's counts pin down
 * how often each list refreshes for one change.
 */
#include "PresetListFixture.h"

using namespace kt_test;

TEST_F(PresetListTest, FreshDefaults)
{
    TestList list(viewMan.get(), "Presets", "main", 0);
    EXPECT_TRUE(list.showPresetInspector());
    EXPECT_TRUE(list.showTagInspector());
    EXPECT_TRUE(list.hideDuplicateNamesFolder());
    EXPECT_TRUE(list.generationalSave());
    EXPECT_TRUE(list.alwaysSaveIntoUserFolder());
    EXPECT_TRUE(list.scanOnStartup());
    EXPECT_FALSE(list.showJunk());
    EXPECT_FALSE(list.hideBankFolder());
    // The exact sizes make this fail when a definition is added or dropped, so both counts have to
    // follow such a change.
    EXPECT_EQ(ModulePresetList::preferenceDefinitions().size(), 18u);
    EXPECT_EQ(ModulePresetList::menuPreferenceDefinitions().size(), 15u);
    EXPECT_EQ(ModulePresetList::rootFolderNames(), (std::vector<std::string> { "Local", "User" }));
}

TEST_F(PresetListTest, AChangeInOneListReachesTheOtherOnce)
{
    auto first = makeFileList();
    auto second = makeFileList();
    // Building the lists may send messages too; the counts below start at the toggle.
    recorder->messages.clear();
    first->toggleShowJunk();
    EXPECT_TRUE(first->showJunk());
    EXPECT_TRUE(second->showJunk());
    EXPECT_STREQ(viewMan->getPreference("PresetBrowser", "ShowJunk", 0), "YES");
    EXPECT_EQ(recorder->count(ModulePresetList::kMessageSelectionChanged, second.get()), 1) << "rows rebuilt once";
    EXPECT_EQ(recorder->count(ModulePresetList::kMessageSelectionChanged, first.get()), 2)
        << "the toggle refreshes its own list twice";

    // Another store writer (a preferences window) reaches both.
    viewMan->setPreference("PresetBrowser", "Hide Bank Folder", "YES", 0, 1, false);
    EXPECT_TRUE(first->hideBankFolder());
    EXPECT_TRUE(second->hideBankFolder());
    first->setHideBankFolder(1);
    EXPECT_TRUE(first->hideBankFolder());
    // Set to 1 and then to 0 through the first list, the value must come out false in the second.
    first->setHideBankFolder(0);
    EXPECT_FALSE(second->hideBankFolder());

    first->toggleShowTagInspector();
    EXPECT_FALSE(second->showTagInspector());
    // No sender is given, so this counts over both lists.
    EXPECT_EQ(recorder->count(ModulePresetList::kMessageTagInspectorToggled), 1);
}
