// The '_web' button's help menu: its items with and without Shift, the build
// information on the clipboard, the user-guide search, web pages through the
// view manager's actions and the sound-set installation.

#include "KT_ArchiveReceiver.h"
#include "KT_Clipboard.h"
#include "KT_CoreParameterList.h"
#include "KT_DataFolders.h"
#include "KT_View_Button.h"

#include "LogCapture.h"
#include "ViewFixture.h"

#include <filesystem>
#include <fstream>
#include <regex>

namespace fs = std::filesystem;

namespace {

/** Notes the actions instead of opening web pages. */
class ActionViewMan : public KT_Headless_ViewMan {
public:
    using KT_Headless_ViewMan::KT_Headless_ViewMan;
    // Keeps the calls in order. A null text is stored as "(none)", because a std::string cannot be
    // built from a null pointer and the tests still need to see that no text came.
    void performAction(int32_t code, const char* text) override
    {
        actions.emplace_back(code, text ? text : "(none)");
    }
    std::vector<std::pair<int32_t, std::string>> actions;
};

// Fixture for a button whose action is kActionWeb. Tests open its menu through texts() and read
// the effects from actions(), the clipboard or the log.
class HelpMenu : public ViewFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since the next line uses viewInterface. The view
        // manager made there replaces whatever viewMan held.
        ViewFixture::SetUp();
        viewMan = std::make_unique<ActionViewMan>(viewInterface.get());
        KT_ProcessDescription product; // as the product engine describes itself
        std::strcpy(product.main, "Brindlesky");
        std::strcpy(product.sub, "Brindlesky");
        std::strcpy(product.manufacturer, "y-zo");
        // The build information is expected to show this as 1.0.2, which the bytes 01, 00 and 02
        // spell.
        product.Version = 0x10002;
        viewMan->setPluginInfo(product);
        const KT_Rect bounds { 0, 0, 40, 16 };
        button = new KT_View_Button(viewMan.get(), &bounds);
        viewMan->addControl(button, nullptr);
        button->setButtonAction(KT_View_Button::kActionWeb, "Help", false);
    }
    // The cast holds because SetUp() put an ActionViewMan into viewMan; a test that stores another
    // kind there must not call this.
    ActionViewMan& actions() { return static_cast<ActionViewMan&>(*viewMan); }
    // Opens the context menu and returns the item texts in menu order, without their flags. A text
    // in choose picks that item, so its effect has happened when this returns; null just lists the
    // menu.
    std::vector<std::string> texts(int modifiers, const char* choose = nullptr)
    {
        std::vector<std::string> out;
        for (const auto& [text, flags] : menuOf([&] { button->performContextMenu({ 5, 5 }, modifiers); }, choose))
            out.push_back(text);
        return out;
    }
    /** The product's documentation folder in the machine-wide data folder of the test's home. */
    fs::path docs()
    {
        // The variable must be set and name a single folder, because its whole value becomes the
        // start of the path. The last two parts match the manufacturer and product set in SetUp().
        const fs::path folder = fs::path(std::getenv("XDG_DATA_DIRS")) / "doc" / "y-zo" / "Brindlesky";
        fs::create_directories(folder);
        return folder;
    }
    // The temporary stream closes at the end of the statement, so the file exists with its content
    // when this returns.
    static void touch(const fs::path& file) { std::ofstream(file) << "%PDF"; }

    KT_View_Button* button = nullptr;
};

TEST_F(HelpMenu, WithShiftTheCopyItemsComeFirst)
{
    const std::vector<std::string> plain = texts(0);
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(plain.front(), "y-zo.example");
    EXPECT_EQ(plain.back(), "Install Soundset...");
    const std::vector<std::string> shifted = texts(KT_ViewControl::kModShift);
    // Two copy items and one more entry stand before the ordinary menu, so its first item moves
    // from index 0 to 3. The assertion also guards the indexing below.
    ASSERT_GE(shifted.size(), plain.size() + 3);
    EXPECT_EQ(shifted[0], "Copy Build Information");
    EXPECT_EQ(shifted[1], "Copy Commit Full SHA1");
    EXPECT_EQ(shifted[3], "y-zo.example");
}

TEST_F(HelpMenu, BuildInformationNamesProductVersionBranchAndBothHashes)
{
    texts(KT_ViewControl::kModShift, "Copy Build Information");
    const std::optional<std::string> copied = KT_Clipboard::processClipboard().getString(KT_Clipboard::kText);
    ASSERT_TRUE(copied);
    // Group 1 takes the ten-digit hash and group 2 the full one of forty digits. The dots of the
    // version are escaped so that they match nothing but dots.
    const std::regex form(
        "product: Brindlesky plugin: Brindlesky version: 1\\.0\\.2 branch: HEAD hash: ([0-9a-f]{10}) \\(([0-9a-f]{40})\\)");
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(*copied, parts, form)) << *copied;
    EXPECT_EQ(parts[1].str(), parts[2].str().substr(0, 10));

    texts(KT_ViewControl::kModShift, "Copy Commit Full SHA1");
    EXPECT_EQ(KT_Clipboard::processClipboard().getString(KT_Clipboard::kText).value_or(""),
        std::string(KT_CoreParams::commitHashFull()));
}

TEST_F(HelpMenu, TheUserGuideIsTheProductsOrTheOnlyOneInTheFolder)
{
    // This check has to precede docs(), which creates the folder.
    EXPECT_FALSE(button->findUserGuide()) << "no documentation folder";
    const fs::path folder = docs();
    touch(folder / "old user guide.pdf");
    touch(folder / "new user guide.pdf");
    EXPECT_FALSE(button->findUserGuide()) << "two candidates and none named after the product";
    auto items = texts(0);
    EXPECT_EQ(std::count(items.begin(), items.end(), "User Guide"), 0);

    fs::remove(folder / "new user guide.pdf");
    EXPECT_EQ(button->findUserGuide().value_or(""), (folder / "old user guide.pdf").string());
    // Two guides lie in the folder again, but now one carries the product's name, and that settles
    // the choice.
    touch(folder / "Brindlesky user guide.pdf");
    EXPECT_EQ(button->findUserGuide().value_or(""), (folder / "Brindlesky user guide.pdf").string());
    items = texts(0);
    EXPECT_EQ(std::count(items.begin(), items.end(), "User Guide"), 1);
}

TEST_F(HelpMenu, WebItemsGoThroughTheButtonsAction)
{
    texts(0, "y-zo.example");
    // The first choice is expected to pass no text. From here on the button's name goes along as
    // the address.
    button->setName("https://y-zo.example/brindlesky");
    texts(0, "y-zo.example");
    texts(0, "Support Forum");
    ASSERT_EQ(actions().actions.size(), 3u);
    EXPECT_EQ(actions().actions[0], std::make_pair(KT_View_Button::kActionWeb, std::string("(none)")));
    EXPECT_EQ(actions().actions[1].second, "https://y-zo.example/brindlesky");
    // rfind with position 0 can match at the very start alone, so this tests the beginning of the
    // address.
    EXPECT_EQ(actions().actions[2].second.rfind("https://y-zo.example/", 0), 0u);
}

TEST_F(HelpMenu, InstallSoundsetOpensTheFileDialog)
{
    int asked = 0;
    // The handler is set through a static function and outlives this scope unless replaced, while
    // the lambda refers to the local counter. It is therefore cleared before the test ends.
    KT_ArchiveReceiver::setInstallSoundsetHandler([&](KT_ViewMan* vm) {
        EXPECT_EQ(vm, viewMan.get());
        ++asked;
    });
    texts(0, "Install Soundset...");
    KT_ArchiveReceiver::setInstallSoundsetHandler({});
    EXPECT_EQ(asked, 1);
    // Capturing starts after the handler is cleared, so the log holds the messages of the second
    // choice, which takes the built-in path.
    LogCapture log;
    texts(0, "Install Soundset...");
    // The editor's own dialog: refused here, where the view has no preset database.
    EXPECT_NE(log.take().find("ERROR: soundset installation blocked."), std::string::npos);
}

} // namespace
