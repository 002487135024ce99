#include "PresetListFixture.h"

#include "KT_DataFolders.h"
#include "KT_PresetManagerImpl.h"
#include "KT_ProcessDescription.h"
#include "KT_Tags.h"
#include "PresetMetaDataFolders.h"

using namespace kt_test;

namespace {

class PresetManager : public PresetListTest {
protected:
    KT_ProcessDescription product;
    std::unique_ptr<KT_PresetManagerImpl> manager;
    std::vector<std::unique_ptr<ModulePresetList>> lists;

    void SetUp() override
    {
        PresetListTest::SetUp();
        vi->getProcessDescription(product);
        viewMan->setPath(KT_ViewMan::kPathScripts, home.path() + "/Scripts");
        write(fs::path(home.path()) / "Scripts" / (sub() + "_Presets.tags"),
              "Favourites: 4\nCategories:\n'Bass: Synth Bass, Sub Bass'\n");
        write(fs::path(home.path()) / "Scripts" / (sub() + ".nksmap"), "Synth\nNKSVersion=1.5\n");
        manager = std::make_unique<KT_PresetManagerImpl>();
    }
    void TearDown() override
    {
        lists.clear();
        manager.reset();
        PresetListTest::TearDown();
    }
    std::string sub() const { return KT_DataFolders::nameCell(product.sub); }
    fs::path productFolder(int kind, int domain)
    {
        const auto path = SFindProductDirectory(kind, domain, &product, kFolderCreate);
        EXPECT_TRUE(path);
        return path ? fs::path(path->string()) : fs::path();
    }
    fs::path moduleFolder(int domain, const std::string& module)
    {
        const auto path = SFindModuleDirectory(domain, KT_DataFolders::nameCell(product.manufacturer),
                                               KT_DataFolders::nameCell(product.main), sub(), module, kFolderCreate);
        EXPECT_TRUE(path);
        return path ? fs::path(path->string()) : fs::path();
    }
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
    EXPECT_EQ(childNames(*list.getRootFolder()),
              (std::vector<std::string> { "Local", "User", "Search History", "Saved Searches", "Bank", "Favourites", "Junk",
                                          "Tags", "Author", "Duplicate Names" }));
    PresetFolder* tags = list.getRootFolder()->find("Tags");
    EXPECT_EQ(childNames(*tags), (std::vector<std::string> { "Categories", "[no Tags]" }));
    const auto bass = childNames(*tags->find("Bass"));
    EXPECT_NE(std::find(bass.begin(), bass.end(), "Synth Bass"), bass.end()) << "one folder per tag of the category";
    EXPECT_FALSE(tags->canStartDrag(0));
    EXPECT_EQ(childNames(*list.getRootFolder()->find("Favourites")),
              (std::vector<std::string> { "Favourite 1", "Favourite 2", "Favourite 3" }));
    EXPECT_EQ(selected(list), "/Local");
    EXPECT_EQ(list.getMaxNameLength(), 64u);
    ASSERT_EQ(manager->getDatabases().size(), 1u);
    EXPECT_EQ(fs::path(manager->getDatabases()[0]->getFilePath()), productFolder(14, 0) / (sub() + "_Presets.presetsdb"));
    EXPECT_FALSE(list.getRootFolder()->find("Local")->canStartDrag(0));

    ModulePresetList& second = make("Presets");
    EXPECT_EQ(manager->getDatabases().size(), 1u) << "a second editor shares the database";
    EXPECT_EQ(childNames(*second.getRootFolder()).size(), 10u);
}

TEST_F(PresetManager, OnlyTheFavouritesCategoryGivesNoTagsFolder)
{
    productFolder(1, 1);
    write(fs::path(home.path()) / "Scripts" / (sub() + "_Presets.tags"), "Favourites: 4\n");
    ModulePresetList& list = make("Presets");
    EXPECT_EQ(list.getRootFolder()->find("Tags"), nullptr);
    EXPECT_TRUE(list.getRootFolder()->find("Duplicate Names"));
}

TEST_F(PresetManager, ALoneLegacyDatabaseIsRenamed)
{
    productFolder(1, 1);
    const fs::path databases = productFolder(14, 0);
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
    const fs::path user = productFolder(1, 0);
    // The machine-wide data folder list names the user's own data folder.
    setenv("XDG_DATA_DIRS", (home.path() + "/.local/share").c_str(), 1);
    ModulePresetList& list = make("Presets");
    const auto names = childNames(*list.getRootFolder());
    EXPECT_EQ(std::count(names.begin(), names.end(), "Local"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "User"), 1);
    (void)user;
}

// An installed skin's Scripts folder may take no files: the tags database is then built in the user's own
// database folder, and built again there when the ".tags" file changes.
TEST_F(PresetManager, ATagsDatabaseThatCannotSitBesideItsTagsFileGoesToTheUsersFolder)
{
    productFolder(1, 1);
    const fs::path scripts = fs::path(home.path()) / "Scripts";
    // A folder in the way: nobody, root included, can put the database there.
    fs::create_directories(scripts / (sub() + "_Presets.tagsdb"));
    const fs::path own = productFolder(14, 0) / (sub() + "_Presets.tagsdb");
    {
        LogCapture log;
        ModulePresetList& list = make("Presets");
        EXPECT_NE(log.take().find("can't write the tags database beside"), std::string::npos);
        EXPECT_TRUE(fs::is_regular_file(own));
        ASSERT_NE(list.getRootFolder()->find("Tags"), nullptr);
        EXPECT_NE(list.getRootFolder()->find("Tags")->find("Bass"), nullptr);
        // The tag filter and the inspector draw this description: it must not come up empty.
        const KT_Tags::Description* tags = list.getTagsDescription();
        ASSERT_NE(tags, nullptr);
        ASSERT_NE(tags->findGroupByNameOrAlt("Categories"), nullptr);
        const KT_Tags::TagGroup* bass = tags->findGroupByNameOrAlt("Bass");
        ASSERT_NE(bass, nullptr);
        EXPECT_EQ(bass->tags.size(), 3u);
    }
    lists.clear();
    manager = std::make_unique<KT_PresetManagerImpl>();

    write(scripts / (sub() + "_Presets.tags"), "Favourites: 4\nCategories:\n'Lead: Saw Lead'\n");
    fs::last_write_time(scripts / (sub() + "_Presets.tags"), fs::last_write_time(own) + std::chrono::seconds(10));
    ModulePresetList& list = make("Presets");
    ASSERT_NE(list.getRootFolder()->find("Tags"), nullptr);
    EXPECT_NE(list.getRootFolder()->find("Tags")->find("Lead"), nullptr);
    EXPECT_EQ(list.getRootFolder()->find("Tags")->find("Bass"), nullptr);
}

TEST_F(PresetManager, NoScriptsFolderNoFolders)
{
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
    const Case cases[] = { { "LFO 2", "LFO" }, { "Env1", "Env" }, { "Envelope 2/x", "Envelope" },
                           { "Amp Envelope", "Envelope" }, { "Mod Envelope", "Envelope" } };
    for (const Case& c : cases) {
        ModulePresetList& list = make(c.module, 2);
        EXPECT_EQ(KT_PresetManagerImpl::getModuleShortName(c.folder).has_value(), true) << c.module;
        EXPECT_EQ(list.getModuleName(), c.module);
    }
    lists.push_back(manager->makeModulePresetList(viewMan.get(), "Filter 1", "ModEnv", 2, 0));
    EXPECT_EQ(KT_PresetManagerImpl::getModuleShortName("Filter"), std::optional<std::string>("Env"));
    lists.push_back(manager->makeModulePresetList(viewMan.get(), "Filter 2", "Other", 2, 0));
    EXPECT_EQ(KT_PresetManagerImpl::getModuleShortName("Filter"), std::optional<std::string>("Env")) << "first wins";
    EXPECT_EQ(KT_PresetManagerImpl::baseModuleName("Envelope 2/x"), "Envelope 2");
    EXPECT_EQ(KT_PresetManagerImpl::baseModuleName("LFO"), "LFO");
}

TEST_F(PresetManager, ModuleListsSelectAFactoryFolderAndShareAnObserver)
{
    const fs::path local = moduleFolder(1, "Osc");
    write(local / "Mine/a.z2i", "x");
    write(local / "Factory Waves/b.z2i", "x");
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
    write(user / "README", "notes");
    make("Osc", 2);
    EXPECT_FALSE(fs::exists(user)) << "only extensionless files: to the Trash";

    const fs::path userAgain = moduleFolder(0, "Osc");
    fs::create_directories(userAgain / "Sub");
    ModulePresetList& list = make("Osc", 2);
    EXPECT_FALSE(fs::exists(userAgain));
    EXPECT_TRUE(fs::exists(local / "User/Sub"));
    EXPECT_TRUE(list.getRootFolder()->findDBPathInPresets("/Local/User/Sub")) << "the Local folder rescanned";

    const fs::path emptyUser = moduleFolder(0, "Osc");
    make("Osc", 2);
    EXPECT_FALSE(fs::exists(emptyUser)) << "an empty folder is removed";
}
