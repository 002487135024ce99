/*
 * Exercises font controls against a temporary Fonts folder filled with dummy files. Creating the
 * first control scans that folder into one font list shared by the controls, and destroying the
 * last control drops it. Tests therefore set the path and create the files before the first
 * make(). On top of that list they check how font settings are defaulted, written, parsed, copied
 * and changed through the edit menu. The last test uses KT_Font directly, without a folder or a
 * control.
 */
#include "KT_Font.h"
#include "KT_FontControl.h"

#include "ViewFixture.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;

class TestFontControl : public KT_FontControl {
public:
    TestFontControl(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : KT_FontControl(viewMan, &bounds)
    {
        setDefaultName("Text");
    }
    const char* getTypeName() const override { return "TestFont"; }
};

// Follows the chain from the list head and keeps its order. Duplicates stay in, and a null head
// gives an empty vector.
std::vector<std::string> fontNames()
{
    std::vector<std::string> names;
    for (KT_Font* f = KT_FontControl::getFontList(); f; f = f->nextFont())
        names.emplace_back(f->getName());
    return names;
}

// Points the font path at an empty Fonts folder before a control exists, because the scan happens
// when the first one is constructed.
class FontControls : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        fonts = fs::path(home.path()) / "Fonts";
        fs::create_directories(fonts);
        viewMan->setPath(KT_FontControl::kPathFonts, fonts.string());
    }
    void touch(const fs::path& relative)
    {
        // An ofstream doesn't create missing directories, so the parents of a nested path have to
        // be made first.
        fs::create_directories((fonts / relative).parent_path());
        // The content is junk on purpose: the scan lists these files by name, without needing them
        // to be valid fonts.
        std::ofstream(fonts / relative) << "not a real font";
    }
    // Hides the fixture's own make(), which is used once to build the root. The root is no font
    // control, so it doesn't add to getFontControlCount().
    TestFontControl* make(const KT_Rect& bounds = { 0, 0, 60, 12 })
    {
        if (!root)
            root = ViewFixture::make({ 0, 0, 400, 300 });
        auto* control = new TestFontControl(viewMan.get(), bounds);
        root->addControl(control, -1, false);
        return control;
    }
    void destroy(KT_ViewControl* control)
    {
        control->remove();
        delete control;
    }

    fs::path fonts;
    KT_ViewControl* root = nullptr;
};

TEST_F(FontControls, TheScanTakesExactlyTtfFilesDownToEightLevels)
{
    touch("Sans.ttf");
    touch("Sans.TTF");
    touch("Sans.otf");
    touch("README");
    // Eight folders below Fonts is the deepest level still scanned; the next file sits nine down
    // and must be missing from the list.
    touch("1/2/3/4/5/6/7/8/Deep.ttf");
    touch("1/2/3/4/5/6/7/8/9/TooDeep.ttf");
    // The 40-letter name is cut to 31 letters in the list.
    touch(std::string(40, 'L') + ".ttf");
    make();
    const std::vector<std::string> names = fontNames();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
        (std::set<std::string> { "Sans", "Deep", std::string(31, 'L') }));
    // The set above would hide a second "Sans" coming from Sans.TTF; the plain count exposes it.
    EXPECT_EQ(names.size(), 3u);
}

TEST_F(FontControls, TheListIsSharedAndRebuiltAfterTheLastControlGoes)
{
    touch("A.ttf");
    KT_ViewControl* first = make();
    KT_ViewControl* second = make({ 0, 20, 60, 12 });
    EXPECT_EQ(KT_FontControl::getFontControlCount(), 2);
    EXPECT_EQ(fontNames(), std::vector<std::string> { "A" });

    touch("B.ttf"); // not seen while the list lives
    destroy(second);
    EXPECT_EQ(fontNames(), std::vector<std::string> { "A" });
    destroy(first);
    EXPECT_EQ(KT_FontControl::getFontList(), nullptr);
    EXPECT_EQ(KT_FontControl::getFontControlCount(), 0);

    // The list was gone, so this control triggers a new scan, which finds both A and B.
    make();
    EXPECT_EQ(fontNames().size(), 2u);
}

TEST_F(FontControls, WithoutAFontsFolderTheListStaysEmptyAndSaysSo)
{
    viewMan->setPath(KT_FontControl::kPathFonts, "");
    // Capturing has to start before make(), as the message is logged by the control's constructor.
    LogCapture log;
    make();
    EXPECT_NE(log.take().find("ERROR(KT_FontControl::KT_FontControl): Could not create font list, no font path set."),
        std::string::npos);
    EXPECT_EQ(KT_FontControl::getFontList(), nullptr);
}

TEST_F(FontControls, SkinDefaultsSetTheStartingValues)
{
    TestFontControl* plain = make();
    EXPECT_EQ(plain->getFontSize(), 9.0f);
    EXPECT_EQ(plain->getFontVOffset(), -2.0f);
    EXPECT_EQ(plain->getFontAlignment(), 1);
    EXPECT_EQ(plain->getFontVAlignment(), 1);
    EXPECT_EQ(plain->getFont(), nullptr);

    // What a DEFAULT line of the setup script stores.
    viewMan->setPreference("Font", "FontSize", "11", 0, 2, false);
    viewMan->setPreference("Font", "FontAlignment", "0", 0, 2, false);
    // Preferences are read at construction, so only a control made after they are stored can show
    // them: "11" becomes 11.0 and "0" becomes alignment 0.
    TestFontControl* later = make();
    EXPECT_EQ(later->getFontSize(), 11.0f);
    EXPECT_EQ(later->getFontAlignment(), 0);
}

TEST_F(FontControls, SettingsWriteOnlyWhenChangedAndReadBack)
{
    const std::string longName(40, 'L');
    touch("Sans.ttf");
    touch(longName + ".ttf");
    TestFontControl* control = make();
    control->setName("Title");
    // With every setting still at its default, no line is written.
    EXPECT_EQ(written([&](std::FILE* f) { control->outputProperties(f); }), "");

    control->setProperty("font", 0, std::string(31, 'L').c_str());
    ASSERT_NE(control->getFont(), nullptr);
    control->setFontSize(6); // below the inspector's minimum, still written and read
    control->setFontAlignment(2);
    // NaN compares unequal to everything, the default included, so the offset counts as changed
    // and is written as 'nan'.
    control->setFontVOffset(std::nan(""));
    const std::string text = written([&](std::FILE* f) { control->outputProperties(f); });
    // FontVAlignment was left alone and so has no line. Alignment 2 is written as the word
    // 'right', not as a number.
    EXPECT_EQ(text,
        "\nPROPERTY control='Title' name='font' id='0' value='" + std::string(31, 'L') + "'"
        "\nPROPERTY control='Title' name='FontSize' id='0' value='6.00'"
        "\nPROPERTY control='Title' name='FontVOffset' id='0' value='nan'"
        "\nPROPERTY control='Title' name='FontAlignment' id='0' value='right'");

    TestFontControl* copy = make();
    copy->setProperty("font", 0, std::string(31, 'L').c_str());
    copy->setProperty("FontSize", 0, "6.00");
    copy->setProperty("FontAlignment", 0, "right");
    // Equal pointers, not just equal names: both controls refer to the same entry of the shared
    // list.
    EXPECT_EQ(copy->getFont(), control->getFont());
    EXPECT_EQ(copy->getFontSize(), 6.0f);
    EXPECT_EQ(copy->getFontAlignment(), 2);
}

TEST_F(FontControls, PropertyInputCases)
{
    touch("Sans.ttf");
    TestFontControl* control = make();
    control->setName("Title");

    control->setProperty("Font", 0, "Sans"); // not the font property
    EXPECT_EQ(control->getFont(), nullptr);
    control->setProperty("font", 0, nullptr); // null: the list's first font
    ASSERT_NE(control->getFont(), nullptr);
    EXPECT_STREQ(control->getFont()->getName(), "Sans");
    {
        LogCapture log;
        // An unknown name clears the font instead of keeping the earlier "Sans".
        control->setProperty("font", 0, "Serif");
        EXPECT_NE(log.take().find("Title - Font unavailable: Serif"), std::string::npos);
        EXPECT_EQ(control->getFont(), nullptr);
    }

    // Enumerations: by name or number within the range, else the default.
    const struct {
        const char* value;
        int expected;
    } cases[] = { { "top", 0 }, { "2", 2 }, { "3", 1 }, { "left", 1 }, { "Top", 1 }, { "-1", 1 }, { "", 0 } };
    for (const auto& c : cases) {
        // Starting from 2 makes a result of 0 or 1 prove that the property was applied and isn't
        // left over from the previous row.
        control->setFontVAlignment(2);
        control->setProperty("FontVAlignment", 0, c.value);
        EXPECT_EQ(control->getFontVAlignment(), c.expected) << c.value;
    }
    control->setProperty("FontVOffset", 0, "not a number"); // leaves the value
    EXPECT_EQ(control->getFontVOffset(), -2.0f);
}

TEST_F(FontControls, EditMenuOffersFontsAndSizesAndAppliesToEverySelectedControl)
{
    touch("Sans.ttf");
    TestFontControl* a = make();
    TestFontControl* b = make({ 0, 20, 60, 12 });
    // Both selected, a first.
    a->setEditState(KT_ViewControl::kEditMode | KT_ViewControl::kEditSelected);
    b->setEditState(KT_ViewControl::kEditMode | KT_ViewControl::kEditSelected);
    // The selection is a chain: the view manager holds its head, a, and a links to b.
    a->setNextSelected(b);
    viewMan->setEditSelection(a);

    std::vector<KT_MenuItem> shown;
    // Installs a chooser that copies the offered items into `shown`, then returns the index of the
    // entry with this text, or -1 if there is none. Items with menu number 0 are passed over even
    // when the text matches. `text` is captured by value because the chooser runs after pick() has
    // returned.
    auto pick = [&](const char* text) {
        viewMan->setMenuChooser([&, text](std::span<const KT_MenuItem> items) {
            shown.assign(items.begin(), items.end());
            for (size_t i = 0; i < items.size(); ++i)
                if (std::strcmp(items[i].text, text) == 0 && items[i].menuNumber() != 0)
                    return static_cast<int>(i);
            return -1;
        });
    };
    // Filters the menu recorded last; the size entries share one id, so they are told apart by
    // text.
    auto sizeEntries = [&] {
        std::vector<KT_MenuItem> sizes;
        for (const KT_MenuItem& item : shown)
            if (item.id == 65559)
                sizes.push_back(item);
        return sizes;
    };

    // No entry has this text, so the menu is recorded without anything being chosen. Size 9.5
    // falls between the offered sizes, and none may be checked.
    pick("nothing");
    a->setFontSize(9.5f);
    a->performEditMenu({ 1, 1 }, true);
    ASSERT_FALSE(shown.empty());
    EXPECT_STREQ(shown[0].text, a->getName());
    ASSERT_EQ(sizeEntries().size(), 15u);
    for (const KT_MenuItem& item : sizeEntries())
        EXPECT_FALSE(item.flags & KT_ViewMan::kFlagChecked) << item.text;

    a->setFontSize(9);
    a->performEditMenu({ 1, 1 }, true);
    for (const KT_MenuItem& item : sizeEntries())
        EXPECT_EQ((item.flags & KT_ViewMan::kFlagChecked) != 0, std::string(item.text) == "9px") << item.text;

    // The menu is opened on a alone, but the choice must reach b through the selection.
    pick("6px");
    a->performEditMenu({ 1, 1 }, true);
    EXPECT_EQ(a->getFontSize(), 6.0f);
    EXPECT_EQ(b->getFontSize(), 6.0f);

    pick("Sans");
    a->performEditMenu({ 1, 1 }, true);
    ASSERT_NE(a->getFont(), nullptr);
    EXPECT_EQ(b->getFont(), a->getFont());
    // Opened again because `shown` was filled before the font was applied; only a new menu can
    // carry its check mark.
    a->performEditMenu({ 1, 1 }, true);
    const auto sans = std::find_if(shown.begin(), shown.end(), [](const KT_MenuItem& i) { return i.id == 23; });
    ASSERT_NE(sans, shown.end());
    EXPECT_TRUE(sans->flags & KT_ViewMan::kFlagChecked);
}

TEST_F(FontControls, CopiesTakeEveryFontSetting)
{
    touch("Sans.ttf");
    TestFontControl* from = make();
    from->setProperty("font", 0, "Sans");
    // Each value differs from its default (9, 1, 1 and -2), so a setting that isn't copied shows
    // up.
    from->setFontSize(14);
    from->setFontAlignment(0);
    from->setFontVAlignment(2);
    from->setFontVOffset(3);
    // Runs both copy routes, the general settings copy and the font-only one, each into a fresh
    // control.
    for (bool clone : { true, false }) {
        TestFontControl* to = make();
        if (clone)
            from->copySettingsTo(to);
        else
            from->copyFontSettings(to);
        EXPECT_EQ(to->getFont(), from->getFont());
        EXPECT_EQ(to->getFontSize(), 14.0f);
        EXPECT_EQ(to->getFontAlignment(), 0);
        EXPECT_EQ(to->getFontVAlignment(), 2);
        EXPECT_EQ(to->getFontVOffset(), 3.0f);
    }
}

TEST(Font, NameGlyphsAndChain)
{
    auto* first = new KT_Font(std::string(40, 'x'), "/fonts/x.ttf");
    EXPECT_STREQ(first->getName(), std::string(31, 'x').c_str());
    EXPECT_EQ(first->getId(), 0);
    // The three entries checked fit character code minus 29: 32 gives 3, 29 gives 0 and 255 gives
    // 226. The cast keeps the index unsigned.
    EXPECT_EQ(first->glyphIndex[uint8_t(' ')], 3);
    EXPECT_EQ(first->glyphIndex[29], 0);
    EXPECT_EQ(first->glyphIndex[255], 226);
    first->addSibling(new KT_Font("y", "/fonts/y.ttf"));
    EXPECT_STREQ(first->nextFont()->getName(), "y");
    delete first; // takes the chain behind it (the sanitizer checks)
}

} // namespace
