// The texts the preset tree shows: every one it asks the editor to translate is in the English string table,
// so no locale logs it as missing and none shows a raw key. The tree is the one the product builds (the
// preset manager's "Presets" list over a tag vocabulary with every category the tree has a folder for).

#include "PaneFixture.h"

#include "KT_DataFolders.h"
#include "KT_Locale.h"
#include "KT_PresetManagerImpl.h"
#include "KT_ProcessDescription.h"
#include "PlatformRunLoop.h"

#include <set>

namespace kt_test {
namespace {

// An editor that notes every text it is asked to translate.
class NotingViewMan : public KT_Headless_ViewMan {
public:
    using KT_Headless_ViewMan::KT_Headless_ViewMan;
    std::string translate(const char* text) override
    {
        if (text)
            asked.insert(text);
        return KT_Headless_ViewMan::translate(text);
    }
    std::set<std::string> asked;
};

// Every action, alternate and submenu title of a menu and its submenus.
void collectTexts(const KT_Menu::Menu& menu, std::set<std::string>& texts)
{
    for (const auto& item : menu.getEntries()) {
        if (auto* action = dynamic_cast<const KT_Menu::Action*>(item.get())) {
            texts.insert(action->getText());
            if (const KT_Menu::Action* alternate = action->getAlternate())
                texts.insert(alternate->getText());
        } else if (auto* sub = dynamic_cast<const KT_Menu::Menu*>(item.get())) {
            texts.insert(sub->getTitle());
            collectTexts(*sub, texts);
        }
    }
}

class PresetTreeTexts : public PaneTest {
protected:
    std::unique_ptr<KT_PresetManagerImpl> products;
    std::vector<std::string> boxes;

    std::unique_ptr<KT_Headless_ViewMan> makeViewMan(KT_View_Interface* bridge) override
    {
        return std::make_unique<NotingViewMan>(bridge);
    }
    std::set<std::string>& asked() { return static_cast<NotingViewMan&>(*viewMan).asked; }

    void SetUp() override
    {
        PaneTest::SetUp();
        KT_ProcessDescription product;
        vi->getProcessDescription(product);
        const std::string sub = KT_DataFolders::nameCell(product.sub);
        const fs::path scripts = fs::path(home.path()) / "Scripts";
        viewMan->setPath(KT_ViewMan::kPathScripts, scripts.string());
        write(scripts / (sub + "_Presets.tags"),
              "Favourites: 4\nCategories:\n'Echo: Tape, Digital, Space: Wash'\nFeatures:\n'Modulated, Freeze'\n"
              "Character:\n'Dark, Bright'\n");
        write(scripts / (sub + ".nksmap"), "Synth\nNKSVersion=1.5\n");
        for (int domain : { 1, 0 }) {
            const auto folder = SFindProductDirectory(1, domain, &product, kFolderCreate);
            ASSERT_TRUE(folder);
            write(fs::path(folder->string()) / (domain ? "Factory/Warm.z2i" : "Mine/Cold.z2i"),
                  "/*@Meta\n\nAuthor:\n'y-zo'\n\n*/\n#KT=Test\n");
        }
        products = std::make_unique<KT_PresetManagerImpl>();
        KT_PresetManager::setInstance(products.get());
        KT_Dialog::setAnswerer([this](const std::string& title, const std::string& text, int buttons, int) {
            boxes.push_back(title + "|" + text);
            return buttons & -buttons;
        });
    }
    void TearDown() override
    {
        KT_Dialog::setAnswerer(nullptr);
        PaneTest::TearDown();
        products.reset();
    }
    ModulePresetList& productList()
    {
        vi->createModulePresetList("Presets", "main", 0, 64);
        auto* list = dynamic_cast<ModulePresetList*>(vi->getModulePresetList("Presets"));
        EXPECT_NE(list, nullptr);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (list && !list->isScanFinished() && std::chrono::steady_clock::now() < until)
            platform::RunLoop::main().runFor(0.05);
        return *list;
    }
    static void expandAll(PresetFolder& folder)
    {
        folder.setExpanded(true);
        for (const auto& child : folder.getChildren())
            expandAll(*child);
    }
    /** The texts of the context menu of every row of the pane, and of the space below the last one. */
    std::set<std::string> menuTexts(KT_View_PresetManager& pane)
    {
        std::set<std::string> texts;
        onMenu([&texts](const KT_Menu::Menu& menu) { collectTexts(menu, texts); });
        const size_t rows = paintedNames(pane).size();
        for (size_t row = 0; row <= rows; ++row)
            pane.mouseDown(rowPoint(pane, int(row)), KT_ViewControl::kModControl);
        return texts;
    }
};

TEST_F(PresetTreeTexts, EveryTextOfTheTreeIsInTheEnglishTable)
{
    ModulePresetList& list = productList();
    ASSERT_TRUE(list.getRootFolder());
    ASSERT_TRUE(list.getRootFolder()->find("Tags")) << "the vocabulary gives the tree its tags folders";
    expandAll(*list.getRootFolder());
    KT_View_PresetManager& pane = makePane({ 0, 0, 240, 2000 });
    ASSERT_GT(paintedNames(pane).size(), 15u);

    const std::set<std::string> shown = menuTexts(pane);
    EXPECT_TRUE(shown.count("Refresh") && shown.count("On Open Expand to")) << "the menus were walked";

    // The messages of the tree's folder commands.
    auto* local = dynamic_cast<PresetFileFolder*>(list.getRootFolder()->find("Local"));
    ASSERT_NE(local, nullptr);
    list.createFolder(local, "Factory");
    list.createFolder(local, "bad/name");
    pane.renameFolder(local->find("Factory"));
    EXPECT_EQ(boxes.size(), 2u) << "both folder names are refused with a box";

    ASSERT_TRUE(asked().count("Folder '{filename}' already exists."));
    for (const std::string& key : asked())
        EXPECT_NE(KT_Locale::englishText(key), nullptr) << "'" << key << "' is not in the English table";
}

// The Linux build names the desktop's file manager, not another system's.
TEST_F(PresetTreeTexts, TheFileManagerEntriesNameTheFileManager)
{
    ModulePresetList& list = productList();
    ASSERT_TRUE(list.getRootFolder());
    KT_View_PresetManager& pane = makePane({ 0, 0, 240, 400 });
    const std::set<std::string> shown = menuTexts(pane);
    EXPECT_TRUE(shown.count("Open in File Manager"));
    EXPECT_TRUE(shown.count("Show in File Manager"));
    for (const std::string& text : shown)
        EXPECT_EQ(text.find("Finder"), std::string::npos) << text;
}

} // namespace
} // namespace kt_test
