/*
 * Checks that the preset list's settings and the shared preference store stay in step, whether a
 * change starts in a list, in the store or in another editor. Recorded messages show how often a
 * list announces a change. The later tests cover registration at editor start, which depends on
 * the installed preset manager: the installed one supplies the definitions and the plain one adds
 * none.
 */
#include "PresetListFixture.h"

#include "KT_PreferencesView.h"
#include "KT_PresetManagerImpl.h"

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
    // The registration test relies on this size too: one entry already in its vector plus these 18
    // gives 19.
    EXPECT_EQ(ModulePresetList::preferenceDefinitions().size(), 18u);
    EXPECT_EQ(ModulePresetList::menuPreferenceDefinitions().size(), 15u);
    EXPECT_EQ(ModulePresetList::rootFolderNames(), (std::vector<std::string> { "Local", "User" }));
}

TEST_F(PresetListTest, AChangeInOneListReachesTheOtherOnce)
{
    auto first = makeFileList();
    auto second = makeFileList();
    // Cleared once both lists exist, so messages from building them don't enter the counts below.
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
    // The setter takes a value and is no toggle: 1 on a setting that is already on leaves it on,
    // and 0 turns it off in both lists.
    first->setHideBankFolder(1);
    EXPECT_TRUE(first->hideBankFolder());
    first->setHideBankFolder(0);
    EXPECT_FALSE(second->hideBankFolder());

    first->toggleShowTagInspector();
    EXPECT_FALSE(second->showTagInspector());
    EXPECT_EQ(recorder->count(ModulePresetList::kMessageTagInspectorToggled), 1);
}

// Two editors of the plug-in share its store: a change in one reaches the other's list once.
TEST_F(PresetListTest, AChangeInOneEditorReachesTheOtherEditorsList)
{
    // Declared before the view manager that points to it, so it is destroyed after it.
    KT_Headless_View_Interface secondInterface(&engine);
    auto secondView = std::make_unique<KT_Headless_ViewMan>(&secondInterface);
    secondView->addControl(new KT_View_Pane(secondView.get(), nullptr), nullptr);
    MessageRecorder secondRecorder(secondView->getObjectHost());
    // The premise of the test: both editors hold the same preferences object, so a write through
    // either is seen by both.
    ASSERT_EQ(secondView->getPreferencesView(), viewMan->getPreferencesView());
    {
        // The inner scope ends both lists while the second editor still stands; beforeDelete
        // follows only then.
        auto first = makeFileList();
        auto secondList = makeFileList({}, secondView.get());
        TestList& second = *secondList;
        recorder->messages.clear();
        first->toggleShowJunk();
        EXPECT_TRUE(second.showJunk());
        EXPECT_EQ(secondRecorder.count(ModulePresetList::kMessageSelectionChanged, &second), 1);
        EXPECT_EQ(recorder->count(ModulePresetList::kMessageSelectionChanged, &second), 0)
            << "the other editor's list posts in its own editor";
        // A second toggle turns the setting off again, which shows that the other list follows
        // both directions.
        first->toggleShowJunk();
        EXPECT_FALSE(second.showJunk());
    }
    secondView->beforeDelete();
}

// The editor's start registers the browser's settings in the plug-in's store when the browser's preset manager
// is installed: defaults for the missing ones, a stored choice kept, the yes/no choices for the preferences
// window, and no listening by the view itself.
TEST_F(PresetListTest, TheEditorStartRegistersTheBrowserPreferences)
{
    KT_PresetManagerImpl manager;
    // Uninstalls the manager even when an ASSERT leaves the test early. Being declared after the
    // manager, it runs before the manager is destroyed, so the global pointer never outlives its
    // object.
    struct Installed {
        explicit Installed(KT_PresetManager* m) { KT_PresetManager::setInstance(m); }
        ~Installed() { KT_PresetManager::setInstance(nullptr); }
    } installed(&manager);

    // Starts with one blank entry to prove that the call appends: definition i must land at index
    // i + 1.
    std::vector<KT_PreferenceDeclaration> appended(1);
    manager.appendPreferenceDescriptions(appended);
    ASSERT_EQ(appended.size(), 19u) << "appended after what the vector held";
    const auto& definitions = ModulePresetList::preferenceDefinitions();
    for (size_t i = 0; i < definitions.size(); ++i)
        EXPECT_STREQ(appended[i + 1].name, definitions[i].name);

    // Must come before the registration, which would otherwise find nothing stored and fill in the
    // default.
    viewMan->setPreference("PresetBrowser", "ShowJunk", "YES", 0, 1, false); // read from an earlier session
    viewMan->registerViewsPreferenceListeners();
    for (const KT_PreferenceDeclaration& d : definitions) {
        SCOPED_TRACE(d.name);
        // Only ShowJunk was stored beforehand, so it alone may differ from its default.
        const std::string expected = std::string(d.name) == "ShowJunk" ? "YES" : d.defaultValue;
        const char* stored = viewMan->getPreference("PresetBrowser", d.name, 0);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored, expected);
        EXPECT_EQ(viewMan->getPreferenceKind("PresetBrowser", d.name, 0), 1) << "kept in the preferences file";
        EXPECT_EQ(viewMan->getPreferenceOptions("PresetBrowser", d.name, 0),
                  (std::vector<std::string> { "NO", "YES" }));
        const KT_PreferenceEntry* entry = viewMan->getPreferencesView()->findPreference("PresetBrowser", d.name, 0);
        ASSERT_NE(entry, nullptr);
        // Registering adds entries but no listener; no list exists yet that could have added one.
        EXPECT_TRUE(entry->listeners.empty());
    }

    // A list made afterwards mirrors the registered values and hears the store.
    TestList list(viewMan.get(), "Presets", "main", 0);
    EXPECT_TRUE(list.showJunk());
    EXPECT_TRUE(list.hideDuplicateNamesFolder());
    // Written after the list was built, so the list can only know it by hearing the store, not
    // from its first read.
    viewMan->setPreference("PresetBrowser", "Hide Tags Folder", "YES", 0, 1, false);
    EXPECT_TRUE(list.hideTagsFolder());
}

TEST_F(PresetListTest, ThePlainPresetManagerRegistersNoBrowserPreferences)
{
    // No manager is installed here, so the same start call leaves the setting without an entry and
    // the lookup gives null, not a default.
    viewMan->registerViewsPreferenceListeners();
    EXPECT_EQ(viewMan->getPreference("PresetBrowser", "ShowJunk", 0), nullptr);
}
