/*
 * Checks which folders, databases and selection KT_PresetManagerImpl gives a preset list, and
 * where a first save ends up. The tests prepare a temporary home with preset folders and a Scripts
 * folder, make a list, and then compare its folder tree with the files on disk. What a list shows
 * depends on what exists when it is made, so folders, tags files and environment variables are set
 * up before make(). A second fixture adds a record of the dialog boxes and folders without write
 * permission, for saves that fall back to the user's folder or fail.
 */
#include "PresetListFixture.h"

#include "KT_DataFolders.h"
#include "KT_PresetManagerImpl.h"
#include "KT_ProcessDescription.h"
#include "KT_Tags.h"
#include "PresetMetaDataFolders.h"

#include <cstdlib>
#include <unistd.h>

using namespace kt_test;

namespace {

class PresetManager : public PresetListTest {
protected:
    KT_ProcessDescription product;
    std::unique_ptr<KT_PresetManagerImpl> manager;
    // Declared after manager, so the lists would also be destroyed before it if TearDown() did not
    // already see to that.
    std::vector<std::unique_ptr<ModulePresetList>> lists;

    void SetUp() override
    {
        PresetListTest::SetUp();
        // The product has to be filled in first, because sub() takes the names of the files below
        // from it.
        vi->getProcessDescription(product);
        viewMan->setPath(KT_ViewMan::kPathScripts, home.path() + "/Scripts");
        // One category with a sub-category Bass of two tags. The tests that need other tags write
        // over this file before they call make().
        write(fs::path(home.path()) / "Scripts" / (sub() + "_Presets.tags"),
              "Favourites: 4\nCategories:\n'Bass: Synth Bass, Sub Bass'\n");
        write(fs::path(home.path()) / "Scripts" / (sub() + ".nksmap"), "Synth\nNKSVersion=1.5\n");
        manager = std::make_unique<KT_PresetManagerImpl>();
    }
    void TearDown() override
    {
        // The lists go before the manager that made them, and both go before the base fixture
        // takes down what they were built on.
        lists.clear();
        manager.reset();
        PresetListTest::TearDown();
    }
    std::string sub() const { return KT_DataFolders::nameCell(product.sub); }
    // In these tests kind 1 is the preset folder and kind 14 the database folder; domain 1 appears
    // as "Local" and domain 0 as "User". The folder is created by the call, so some tests call
    // this only for that effect. A failed lookup is reported and gives an empty path, as an ASSERT
    // cannot be used in a function that returns a value.
    fs::path productFolder(int kind, int domain)
    {
        const auto path = SFindProductDirectory(kind, domain, &product, kFolderCreate);
        EXPECT_TRUE(path);
        return path ? fs::path(path->string()) : fs::path();
    }
    // The module is given by its folder name, so "Osc" here serves the lists made for "Osc 1" and
    // "Osc 2". Like productFolder(), it creates the folder.
    fs::path moduleFolder(int domain, const std::string& module)
    {
        const auto path = SFindModuleDirectory(domain, KT_DataFolders::nameCell(product.manufacturer),
                                               KT_DataFolders::nameCell(product.main), sub(), module, kFolderCreate);
        EXPECT_TRUE(path);
        return path ? fs::path(path->string()) : fs::path();
    }
    // The list is kept in lists, and the returned reference stays valid when further lists are
    // added, because the vector holds pointers. It ends when lists is cleared. The default option
    // of 64 is what getMaxNameLength() gives back.
    ModulePresetList& make(const std::string& module, int type = 0, uint64_t option = 64)
    {
        lists.push_back(manager->makeModulePresetList(viewMan.get(), module, module, type, option));
        return *lists.back();
    }
    std::string selected(const ModulePresetList& list) { return list.getSelectedFolderPath(); }
};

} // namespace

TEST_F(PresetManager, PresetsGetTheirFoldersAndOneSharedDatabase)
{
    write(productFolder(1, 1) / "Bass/Deep.z2i", "/*@Meta\n\nAuthor:\n'bob'\n\n*/\n#KT=Test\n");
    productFolder(1, 0);
    ModulePresetList& list = make("Presets");
    // The order counts: the folders on disk come first, Local before User, then the ones made from
    // the database.
    EXPECT_EQ(childNames(*list.getRootFolder()),
              (std::vector<std::string> { "Local", "User", "Search History", "Saved Searches", "Bank", "Favourites", "Junk",
                                          "Tags", "Author", "Duplicate Names" }));
    PresetFolder* tags = list.getRootFolder()->find("Tags");
    EXPECT_EQ(childNames(*tags), (std::vector<std::string> { "Categories", "[no Tags]" }));
    // Bass is not a direct child of Tags, as the line above shows, so find() has to search deeper
    // than one level.
    const auto bass = childNames(*tags->find("Bass"));
    EXPECT_NE(std::find(bass.begin(), bass.end(), "Synth Bass"), bass.end()) << "one folder per tag of the category";
    EXPECT_FALSE(tags->canStartDrag(0));
    EXPECT_EQ(childNames(*list.getRootFolder()->find("Favourites")),
              (std::vector<std::string> { "Favourite 1", "Favourite 2", "Favourite 3" }));
    // With both folders there, Local is the one selected.
    EXPECT_EQ(selected(list), "/Local");
    EXPECT_EQ(list.getMaxNameLength(), 64u);
    ASSERT_EQ(manager->getDatabases().size(), 1u);
    // The database lies in the user's domain even though the only preset is in the Local folder.
    EXPECT_EQ(fs::path(manager->getDatabases()[0]->getFilePath()), productFolder(14, 0) / (sub() + "_Presets.presetsdb"));
    EXPECT_FALSE(list.getRootFolder()->find("Local")->canStartDrag(0));

    ModulePresetList& second = make("Presets");
    EXPECT_EQ(manager->getDatabases().size(), 1u) << "a second editor shares the database";
    EXPECT_EQ(childNames(*second.getRootFolder()).size(), 10u);
}

TEST_F(PresetManager, OnlyTheFavouritesCategoryGivesNoTagsFolder)
{
    productFolder(1, 1);
    // This replaces the file from SetUp(). Without a category there is nothing to show under Tags,
    // while Duplicate Names, which does not depend on tags, stays.
    write(fs::path(home.path()) / "Scripts" / (sub() + "_Presets.tags"), "Favourites: 4\n");
    ModulePresetList& list = make("Presets");
    EXPECT_EQ(list.getRootFolder()->find("Tags"), nullptr);
    EXPECT_TRUE(list.getRootFolder()->find("Duplicate Names"));
}

TEST_F(PresetManager, ALoneLegacyDatabaseIsRenamed)
{
    productFolder(1, 1);
    const fs::path databases = productFolder(14, 0);
    // There is a ".db" file and no ".presetsdb" beside it. It has to be renamed and not copied, so
    // the old name must be gone afterwards.
    write(databases / (sub() + "_Presets.db"), "");
    make("Presets");
    EXPECT_TRUE(fs::exists(databases / (sub() + "_Presets.presetsdb")));
    EXPECT_FALSE(fs::exists(databases / (sub() + "_Presets.db")));
}

TEST_F(PresetManager, WithOnlyTheUserFolderUserIsSelected)
{
    productFolder(1, 0);
    ModulePresetList& list = make("Presets");
    EXPECT_EQ(childNames(*list.getRootFolder()).front(), "User");
    EXPECT_EQ(selected(list), "/User");
}

TEST_F(PresetManager, OneDirectoryForBothDomainsIsShownOnceAsUser)
{
    // Made first, so that the directory exists when the lookups for both domains arrive at it.
    // Shown under two roots, its presets would be listed twice.
    const fs::path user = productFolder(1, 0);
    // The machine-wide data folder list names the user's own data folder.
    setenv("XDG_DATA_DIRS", (home.path() + "/.local/share").c_str(), 1);
    ModulePresetList& list = make("Presets");
    const auto names = childNames(*list.getRootFolder());
    EXPECT_EQ(std::count(names.begin(), names.end(), "Local"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "User"), 1);
    (void)user;
}

// The tags file belongs to the skin, which is only read: its database is built in the user's own database
// folder, and built again there when the ".tags" file changes.
TEST_F(PresetManager, TheTagsDatabaseIsBuiltInTheUsersFolderAndTheSkinIsLeftAsItWas)
{
    productFolder(1, 1);
    const fs::path scripts = fs::path(home.path()) / "Scripts";
    // Taken before the first list is made; any file added to the skin's folder later would show up
    // as a difference.
    const std::vector<std::string> skin = namesIn(scripts);
    const fs::path own = productFolder(14, 0) / (sub() + "_Presets.tagsdb");
    {
        ModulePresetList& list = make("Presets");
        EXPECT_EQ(namesIn(scripts), skin);
        EXPECT_TRUE(fs::is_regular_file(own));
        ASSERT_NE(list.getRootFolder()->find("Tags"), nullptr);
        EXPECT_NE(list.getRootFolder()->find("Tags")->find("Bass"), nullptr);
        // The tag filter and the inspector draw this description: it must not come up empty.
        const KT_Tags::Description* tags = list.getTagsDescription();
        ASSERT_NE(tags, nullptr);
        ASSERT_NE(tags->findGroupByNameOrAlt("Categories"), nullptr);
        const KT_Tags::TagGroup* bass = tags->findGroupByNameOrAlt("Bass");
        ASSERT_NE(bass, nullptr);
        // The group has three tags, one more than the two that the Bass line in the tags file
        // names.
        EXPECT_EQ(bass->tags.size(), 3u);
    }
    // The lists have to go before their manager is replaced. The new manager starts without
    // anything the old one had loaded, so it has to look at the files again.
    lists.clear();
    manager = std::make_unique<KT_PresetManagerImpl>();

    write(scripts / (sub() + "_Presets.tags"), "Favourites: 4\nCategories:\n'Lead: Saw Lead'\n");
    // The time is set ten seconds past that of the database. Written in quick succession, the two
    // files could carry the same time, and the change would not be seen.
    fs::last_write_time(scripts / (sub() + "_Presets.tags"), fs::last_write_time(own) + std::chrono::seconds(10));
    ModulePresetList& list = make("Presets");
    ASSERT_NE(list.getRootFolder()->find("Tags"), nullptr);
    EXPECT_NE(list.getRootFolder()->find("Tags")->find("Lead"), nullptr);
    // The database is built anew and not added to, so a category that left the file leaves the
    // tree too.
    EXPECT_EQ(list.getRootFolder()->find("Tags")->find("Bass"), nullptr);
    EXPECT_EQ(namesIn(scripts), skin);
}

TEST_F(PresetManager, NoScriptsFolderNoFolders)
{
    // With an empty scripts path the list is still made, but it has no root folder, and no
    // database is opened.
    viewMan->setPath(KT_ViewMan::kPathScripts, "");
    ModulePresetList& list = make("Presets");
    EXPECT_EQ(list.getRootFolder(), nullptr);
    EXPECT_TRUE(manager->getDatabases().empty());
}

TEST_F(PresetManager, ModuleNamesAndShortNames)
{
    struct Case {
        const char* module;
        const char* folder;
    };
    // The folder name is what remains without the number, without a part after a slash, and
    // without a leading "Amp" or "Mod" before Envelope. "Envelope 2/x" and "Amp Envelope" thus
    // both lead to "Envelope".
    const Case cases[] = { { "LFO 2", "LFO" }, { "Env1", "Env" }, { "Envelope 2/x", "Envelope" },
                           { "Amp Envelope", "Envelope" }, { "Mod Envelope", "Envelope" } };
    for (const Case& c : cases) {
        ModulePresetList& list = make(c.module, 2);
        // The short name is looked up by folder name and without a manager object. It is there
        // only once a list for such a module has been made, so make() comes first.
        EXPECT_EQ(KT_PresetManagerImpl::getModuleShortName(c.folder).has_value(), true) << c.module;
        EXPECT_EQ(list.getModuleName(), c.module);
    }
    // The short name "ModEnv" is kept as "Env" under the folder name "Filter". "Filter 2" shares
    // that folder name, so its "Other" comes too late.
    lists.push_back(manager->makeModulePresetList(viewMan.get(), "Filter 1", "ModEnv", 2, 0));
    EXPECT_EQ(KT_PresetManagerImpl::getModuleShortName("Filter"), std::optional<std::string>("Env"));
    lists.push_back(manager->makeModulePresetList(viewMan.get(), "Filter 2", "Other", 2, 0));
    EXPECT_EQ(KT_PresetManagerImpl::getModuleShortName("Filter"), std::optional<std::string>("Env")) << "first wins";
    // Here only the part from the slash on is dropped and the number stays, unlike in the folder
    // name.
    EXPECT_EQ(KT_PresetManagerImpl::baseModuleName("Envelope 2/x"), "Envelope 2");
    EXPECT_EQ(KT_PresetManagerImpl::baseModuleName("LFO"), "LFO");
}

TEST_F(PresetManager, ModuleListsSelectAFactoryFolderAndShareAnObserver)
{
    const fs::path local = moduleFolder(1, "Osc");
    write(local / "Mine/a.z2i", "x");
    write(local / "Factory Waves/b.z2i", "x");
    // Factory Empty sorts before Factory Waves but holds no preset, so taking the first name that
    // starts with "Factory" would select the wrong folder.
    fs::create_directories(local / "Factory Empty");
    ModulePresetList& list = make("Osc 1", 2);
    EXPECT_EQ(selected(list), "/Local/Factory Waves");
    ModulePresetList& other = make("Osc 2", 2);
    EXPECT_EQ(selected(other), "/Local/Factory Waves");
    (void)other;
}

TEST_F(PresetManager, AnUnusedUserModuleFolderGoesAwayAndAUsedOneMovesBesideLocal)
{
    const fs::path local = moduleFolder(1, "Osc");
    write(local / "a.z2i", "x");
    const fs::path user = moduleFolder(0, "Osc");
    // A file without an extension does not count as use, so this folder is cleared away although
    // it is not empty.
    write(user / "README", "notes");
    make("Osc", 2);
    EXPECT_FALSE(fs::exists(user)) << "only extensionless files: to the Trash";

    const fs::path userAgain = moduleFolder(0, "Osc");
    // A subfolder is enough to make the folder count as used, even with no preset in it. Its
    // content then moves to a folder "User" inside Local.
    fs::create_directories(userAgain / "Sub");
    ModulePresetList& list = make("Osc", 2);
    EXPECT_FALSE(fs::exists(userAgain));
    EXPECT_TRUE(fs::exists(local / "User/Sub"));
    EXPECT_TRUE(list.getRootFolder()->findDBPathInPresets("/Local/User/Sub")) << "the Local folder rescanned";

    const fs::path emptyUser = moduleFolder(0, "Osc");
    make("Osc", 2);
    EXPECT_FALSE(fs::exists(emptyUser)) << "an empty folder is removed";
}

// ---- A first preset saved by an ordinary account ------------------------------------------------

namespace {

// Adds to the manager's fixture what a save needs: the boxes it shows, as "title|text", and the
// folders locked on the way.
class FirstSave : public PresetManager {
protected:
    std::vector<std::string> shown;
    std::vector<fs::path> lockedFolders;

    void SetUp() override
    {
        PresetManager::SetUp();
        KT_Dialog::setAnswerer([this](const std::string& title, const std::string& text, int buttons, int) {
            shown.push_back(title + "|" + text);
            // Answers with the lowest button bit that is set, so no test waits for a person. For
            // buttons 6, binary 110, this gives 2, binary 010.
            return buttons & -buttons;
        });
    }
    void TearDown() override
    {
        // Unlocked again, or the temporary home could not be removed.
        for (const fs::path& folder : lockedFolders)
            fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        // The answerer holds a pointer to this fixture and must not outlive it.
        KT_Dialog::setAnswerer(nullptr);
        PresetManager::TearDown();
    }
    /** Takes the write permission away, as a folder of another account or of root is for this one. */
    void lock(const fs::path& folder)
    {
        // Only the write bits go. The folder can still be read, so saved() can look into it
        // afterwards.
        fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        lockedFolders.push_back(folder);
    }
    /** The files in a folder whose name without extension is stem. */
    static std::vector<std::string> saved(const fs::path& folder, const std::string& stem)
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().stem() == stem)
                names.push_back(it->path().filename().string());
        return names;
    }
    /** The user's preset folder, composed without creating it: the test sees only what the list made. */
    fs::path userPresets()
    {
        const auto path = SFindProductDirectory(1, 0, &product, kFolderComposeOnly);
        return path ? fs::path(path->string()) : fs::path();
    }
};

} // namespace

TEST_F(FirstSave, WithoutAMachineWideFolderTheUsersFolderIsMadeAndTakesTheSave)
{
    // If the folder were already there, the test could not tell that making the list created it.
    ASSERT_FALSE(fs::exists(userPresets()));
    // Opened before the list is made, because the message is written while the list picks its
    // folder.
    LogCapture log;
    ModulePresetList& list = make("Presets");
    const std::string said = log.take();
    EXPECT_NE(said.find("there is no machine-wide preset folder: presets are saved into the user's folder"),
              std::string::npos)
        << said;
    EXPECT_EQ(childNames(*list.getRootFolder()).front(), "User");
    EXPECT_EQ(selected(list), "/User");

    // With a null folder the list chooses the place itself.
    ASSERT_TRUE(list.savePreset("First", false, false, nullptr));
    EXPECT_EQ(saved(userPresets(), "First").size(), 1u);
    // The text after << is only evaluated when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(shown.empty()) << shown.front();
}

TEST_F(FirstSave, WithNoFolderAtAllTheSaveSaysSoInABox)
{
    // A data folder below a plain file cannot be made, not even by root.
    write(fs::path(home.path()) / "blocked", "");
    setenv("XDG_DATA_HOME", (home.path() + "/blocked/share").c_str(), 1);
    ModulePresetList& list = make("Presets");
    EXPECT_FALSE(list.savePreset("First", false, false, nullptr));
    ASSERT_EQ(shown.size(), 1u) << "a failed save is never silent";
    // rfind() with position 0 can only match at the very start, so a result of 0 means that the
    // box begins with this text.
    EXPECT_EQ(shown[0].rfind("Saving preset failed!|There is no preset folder to save into.", 0), 0u) << shown[0];
}

// Only an ordinary account meets a folder it cannot write: root writes everywhere, and the lookup gives the
// owner of a folder its rights back. The build runs this as nobody (test kt_presetlist_unprivileged), with a
// folder of root's to stand for the machine-wide one.
TEST_F(FirstSave, AMachineWideFolderOfAnotherAccountLeavesTheSaveToTheUsersFolder)
{
    const char* foreign = std::getenv("KT_TEST_FOREIGN_FOLDER");
    if (::geteuid() == 0 || !foreign)
        GTEST_SKIP() << "needs an account without root's rights and a folder of another account";
    // Only composed and not created, since a link has to take its place; its parent folders are
    // made, the folder itself is not.
    const fs::path local = SFindProductDirectory(1, 1, &product, kFolderComposeOnly)->string();
    fs::create_directories(local.parent_path());
    fs::create_directory_symlink(foreign, local);
    LogCapture log;
    ModulePresetList& list = make("Presets");
    const std::string said = log.take();
    EXPECT_NE(said.find("'" + local.string() + "' cannot be written: presets are saved into the user's folder"),
              std::string::npos)
        << said;
    EXPECT_EQ(childNames(*list.getRootFolder()).at(0), "Local");
    EXPECT_EQ(childNames(*list.getRootFolder()).at(1), "User");

    ASSERT_TRUE(list.savePreset("First", false, false, nullptr));
    EXPECT_EQ(saved(userPresets(), "First").size(), 1u);
    EXPECT_TRUE(saved(local, "First").empty());
    EXPECT_TRUE(shown.empty()) << shown.front();

    // Chosen on purpose, the machine-wide folder still refuses, and says so.
    auto* machine = dynamic_cast<PresetFileFolder*>(list.getRootFolder()->find("Local"));
    ASSERT_NE(machine, nullptr);
    // A folder that was named is not swapped for the user's one: the fallback is only for saves
    // that leave the choice to the list.
    EXPECT_FALSE(list.savePatch("Second", false, false, machine));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("Saving preset failed!|", 0), 0u) << shown[0];

    // When the user's own folder cannot be written either, the save fails with a box, never silently.
    shown.clear();
    // The folder exists by now, because "First" was saved into it above.
    lock(userPresets());
    EXPECT_FALSE(list.savePreset("Third", false, false, nullptr));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("Saving preset failed!|", 0), 0u) << shown[0];
    EXPECT_TRUE(saved(userPresets(), "Third").empty());
}
