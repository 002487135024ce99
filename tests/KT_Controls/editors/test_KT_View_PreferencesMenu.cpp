// The preferences menu: its setup lines (grouping, naming, hiding and the look values, damaged values
// included), the groups it builds from the preference store, its layout, drawing, scrolling and the edit
// flow of a value.

#include "KT_View_PreferencesMenu.h"

#include "KT_PreferencesView.h"
#include "KT_PresetListBase.h"
#include "KT_RecordingContext.h"
#include "KT_View_Label.h"

#include "ViewFixture.h"

#include <algorithm>
#include <cmath>

namespace {

/** Records what the menu asks of the view manager beyond the store. */
class RecordingViewMan : public KT_Headless_ViewMan {
public:
    using KT_Headless_ViewMan::KT_Headless_ViewMan;
    // Keeps the mask and message but not the value or data, then forwards the call so that the
    // manager behaves as usual.
    void sendMessage(int mask, int message, int value, void* data) override
    {
        sent.push_back({ mask, message });
        KT_Headless_ViewMan::sendMessage(mask, message, value, data);
    }
    void repaint() override
    {
        ++repaints;
        KT_Headless_ViewMan::repaint();
    }
    std::vector<std::pair<int, int>> sent;
    int repaints = 0;
};

class PreferencesMenus : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        auto vm = std::make_unique<RecordingViewMan>(viewInterface.get());
        // The plain pointer is taken before the move, because vm is empty afterwards. It reaches
        // the recorded calls that the base type of viewMan does not offer.
        recorder = vm.get();
        // The manager is replaced before any control is made, so that the root, the menu and the
        // store all belong to the recording one.
        viewMan = std::move(vm);
        root = make<TestControl>({ 0, 0, 600, 400 });
        menu = place<KT_View_PreferencesMenu>({ 10, 20, 300, 200 }, root);
        // The shared values as a fresh process has them.
        menu->setProperty("headerHeight", 0, "15");
        // These values are shared by the menus of the process, and some tests change them: one
        // leaves headerHeight and gapYRow at 10. Without setting them again, the positions worked
        // out from 15 and 5 would depend on the order of the tests.
        menu->setProperty("gapYRow", 0, "5");
        menu->setProperty("gapXColumn", 0, "10");
        store = viewMan->getPreferencesView();
    }
    /** A preference of the store with its choices (none: it has no value cell). */
    KT_PreferenceEntry* add(const char* type, const char* key, const char* value,
        std::initializer_list<const char*> options = { "A", "B", "C" })
    {
        store->setPreference(type, key, value, 0, 1, nullptr, false, false);
        KT_PreferenceEntry* e = store->findPreference(type, key, 0);
        // Clearing first means that the list given here replaces whatever choices the entry had.
        e->options.clear();
        for (const char* o : options) {
            KT_NameCell cell {};
            copyName(cell.text, o);
            e->options.push_back(cell);
        }
        // An empty list marks the entry as one without choices, which the menu leaves out of its
        // groups.
        e->uiType = options.size() ? KT_PreferenceEntry::kChoices : KT_PreferenceEntry::kNoChoices;
        return e;
    }
    std::vector<std::string> groupNames()
    {
        std::vector<std::string> names;
        for (const auto& g : menu->getGroups())
            names.push_back(g.name);
        return names;
    }
    std::vector<std::string> keys(const KT_View_PreferencesMenu::PreferencesMenuGroup& g)
    {
        std::vector<std::string> k;
        // Collects the stored key and not the display name, so a renamed entry still appears here
        // under its old name.
        for (const KT_PreferenceEntry* e : g.entries)
            k.push_back(e->key);
        return k;
    }
    void show()
    {
        // Becoming visible builds the groups anew, and the drawing after it places the hit areas.
        // Tests that press on a cell or button need both, in this order.
        menu->setVisible(true, -1, false);
        menu->draw(&context);
    }
    /** Opens the option menu of the entry's value cell and chooses the option at index (-1: none). */
    std::vector<std::pair<std::string, int>> choose(const char* key, int index)
    {
        std::vector<std::pair<std::string, int>> items;
        // The chooser stands in for the user: it notes the texts and check flags of the table it
        // is offered and answers with the index. An index of -1 closes the menu without a choice,
        // which serves to look at the items only.
        recorder->setMenuChooser([&](std::span<const KT_MenuItem> table) {
            for (const KT_MenuItem& item : table)
                items.push_back({ item.text, item.flags & (KT_ViewMan::kFlagChecked | KT_ViewMan::kFlagCheckable) });
            return index;
        });
        for (const auto& cell : menu->getHitCells())
            if (std::string(cell.entry->key) == key) {
                // Cell rectangles are relative to the menu while mouse points are not, so the
                // menu's position is added. The 2 pixels take the point inside the cell's edge.
                const KT_Rect* b = menu->getPosition();
                menu->mouseDown({ b->x + cell.rect.x + 2, b->y + cell.rect.y + 2 }, 0);
                break;
            }
        // Stays empty if no cell has the key, since then nothing is pressed and no menu opens.
        return items;
    }

    // Gathers the calls of every drawing made into it until clearCalls, so a search may also find
    // calls from an earlier drawing.
    KT_RecordingContext context;
    // Points to the object that viewMan holds; it is not owned here.
    RecordingViewMan* recorder = nullptr;
    TestControl* root = nullptr;
    KT_View_PreferencesMenu* menu = nullptr;
    KT_PreferencesView* store = nullptr;
};

// ---------------------------------------------------------------------------------------------------------------
// Setup lines

TEST_F(PreferencesMenus, GroupingNamingAndIgnoreLinesAreWrittenBackAsRead)
{
    menu->setName("Prefs");
    // The preference type stands before the arrow and the group that takes it after, so "Audio"
    // gathers two types from two lines.
    menu->setProperty("AddToGroup", 0, "AudioPrefs->Audio");
    menu->setProperty("AddToGroup", 0, "Wire->Audio");
    menu->setProperty("AddToGroup", 0, "AllViews->Look");
    menu->setProperty("PreferenceDisplayName", 0, "WireWeight->Wire Width");
    menu->setProperty("PreferenceDisplayName", 0, "WireWeight->Cable Width"); // replaces
    menu->setProperty("ValueDisplayName", 0, "All:YES->On");
    menu->setProperty("AddToGroupIgnoreList", 0, "Hidden");
    menu->setProperty("AddToPreferenceIgnoreList", 0, "NKS");
    menu->setProperty("AddToPreferenceIgnoreList", 0, "NKS"); // once
    const std::string text = written([&](std::FILE* f) { menu->outputProperties(f); });
    const char* expected = "\nPROPERTY control='Prefs' name='AddToGroup' id='0' value='AudioPrefs->Audio'"
                           "\nPROPERTY control='Prefs' name='AddToGroup' id='0' value='Wire->Audio'"
                           "\nPROPERTY control='Prefs' name='AddToGroup' id='0' value='AllViews->Look'"
                           "\nPROPERTY control='Prefs' name='PreferenceDisplayName' id='0' value='WireWeight->Cable Width'"
                           "\nPROPERTY control='Prefs' name='ValueDisplayName' id='0' value='All:YES->On'"
                           "\nPROPERTY control='Prefs' name='AddToGroupIgnoreList' id='0' value='Hidden'";
    // The expected text is one unbroken run, so this also checks the order of the kinds of lines
    // and that the replaced "Wire Width" is gone from between them.
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    // Showing the menu (placing it does) put the names it always hides on the list before.
    EXPECT_NE(text.find("name='AddToPreferenceIgnoreList' id='0' value='ShortModuleName'"
                        "\nPROPERTY control='Prefs' name='AddToPreferenceIgnoreList' id='0' value='Auto Tag Features'"
                        "\nPROPERTY control='Prefs' name='AddToPreferenceIgnoreList' id='0' value='NKS'"),
        std::string::npos);
    EXPECT_NE(text.find("\nPROPERTY control='Prefs' name='nameTextAlignment' id='0' value='0'"
                        "\nPROPERTY control='Prefs' name='headerTextAlignment' id='0' value='0'"
                        "\nPROPERTY control='Prefs' name='valueTextAlignment' id='0' value='0'"
                        "\nPROPERTY control='Prefs' name='padding' id='0' value='1'"
                        "\nPROPERTY control='Prefs' name='headerTextVOffset' id='0' value='0'"
                        "\nPROPERTY control='Prefs' name='showExpandButtons' id='0' value='0'"),
        std::string::npos)
        << text;

    // Read back into a new menu, the lines come out the same.
    auto* copy = place<KT_View_PreferencesMenu>({ 0, 0, 300, 200 }, root);
    // The control's name is part of each written line, so the copy needs the same one for the
    // texts to match.
    copy->setName("Prefs");
    for (const char* line : { "AudioPrefs->Audio", "Wire->Audio", "AllViews->Look" })
        copy->setProperty("AddToGroup", 0, line);
    copy->setProperty("PreferenceDisplayName", 0, "WireWeight->Cable Width");
    copy->setProperty("ValueDisplayName", 0, "All:YES->On");
    copy->setProperty("AddToGroupIgnoreList", 0, "Hidden");
    // Only "NKS" is read back. The two names before it on the list come from placing the copy, and
    // a full match shows that they are not doubled.
    copy->setProperty("AddToPreferenceIgnoreList", 0, "NKS");
    EXPECT_EQ(written([&](std::FILE* f) { copy->outputProperties(f); }), text);
}

TEST_F(PreferencesMenus, ValuesWithoutTheirDelimitersAreLoggedAndIgnored)
{
    struct Case {
        const char* name;
        const char* value;
        const char* log;
    };
    // A value name needs its colon first and the arrow after it. "P->x:y" has both, but no arrow
    // follows the colon, so it is refused like "All:YES".
    const Case cases[] = {
        { "AddToGroup", "AudioPrefs-Audio", "no delimiter '->' found, will ignore: AudioPrefs-Audio" },
        { "PreferenceDisplayName", "WireWeight Width", "no delimiter '->' found, will ignore: WireWeight Width" },
        { "ValueDisplayName", "All YES->On", "no delimiter ':' found, will ignore: All YES->On" },
        { "ValueDisplayName", "All:YES", "no delimiter '->' found, will ignore: All:YES" },
        { "ValueDisplayName", "P->x:y", "no delimiter '->' found, will ignore: P->x:y" },
    };
    for (const Case& c : cases) {
        // A new capture in each round, so a message left by an earlier case cannot satisfy this
        // one.
        LogCapture capture;
        menu->setProperty(c.name, 0, c.value);
        EXPECT_NE(capture.take().find(std::string("KT_View_PreferencesMenu::setProperty ") + c.log), std::string::npos)
            << c.name << " " << c.value;
    }
    EXPECT_TRUE(menu->getGroupDefinitions().empty());
    EXPECT_TRUE(menu->getPreferenceDisplayNames().empty());
    EXPECT_TRUE(menu->getValueDisplayNames().empty());
}

TEST_F(PreferencesMenus, PartsOfDamagedValuesAreCutAndNothingIsReadPastThem)
{
    // Each part is cut to 30 characters, far below the 10000 given here.
    const std::string commas(10000, ',');
    menu->setProperty("AddToGroup", 0, (commas + "->" + commas).c_str());
    menu->setProperty("PreferenceDisplayName", 0, (commas + "->x").c_str());
    menu->setProperty("ValueDisplayName", 0, (commas + ":" + commas + "->" + commas).c_str());
    // The first colon ends the name, which is therefore empty. The other 9999 belong to the value
    // and are cut to 30.
    menu->setProperty("ValueDisplayName", 0, (std::string(10000, ':') + "->").c_str());
    // A bare arrow has its delimiter and so defines a group with an empty name. The empty and the
    // null text after it add nothing, which leaves two groups.
    menu->setProperty("AddToGroup", 0, "->");
    menu->setProperty("AddToGroup", 0, "");
    menu->setProperty("AddToGroup", 0, nullptr);
    const auto& groups = menu->getGroupDefinitions();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].name, std::string(30, ','));
    EXPECT_EQ(groups[0].members, std::vector<std::string> { std::string(30, ',') });
    EXPECT_EQ(groups[1].name, "");
    EXPECT_EQ(menu->getPreferenceDisplayNames()[0].name, std::string(30, ','));
    const auto& values = menu->getValueDisplayNames();
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].name, std::string(30, ','));
    EXPECT_EQ(values[0].value, std::string(30, ','));
    EXPECT_EQ(values[0].display, std::string(30, ','));
    EXPECT_EQ(values[1].name, "");
    EXPECT_EQ(values[1].value, std::string(30, ':'));
    EXPECT_EQ(values[1].display, "");
    // The damaged groups are shown, without entries, and drawn without harm.
    add("AudioPrefs", "Base", "A");
    show();
    // Defined groups come first even if nothing matches them; the type that no line mentions
    // follows under its own name.
    EXPECT_EQ(groupNames(), (std::vector<std::string> { std::string(30, ','), "", "AudioPrefs" }));
}

TEST_F(PreferencesMenus, AlignmentsAboveTwoBecomeTwo)
{
    struct Case {
        const char* value;
        int stored;
    };
    // Only the upper end is limited: 7 becomes 2, but -1 is kept as it stands.
    for (const Case c : { Case { "7", 2 }, Case { "-1", -1 }, Case { "1", 1 }, Case { "2", 2 } }) {
        menu->setProperty("nameTextAlignment", 0, c.value);
        EXPECT_EQ(menu->getNameTextAlignment(), c.stored) << c.value;
    }
}

TEST_F(PreferencesMenus, UnusableNumbersAreRefusedAndChangeNothing)
{
    // Both settings start from values that differ from those of a new menu, 10 and 0, so a fall
    // back to the default would show as well as a wrong number.
    menu->setProperty("scrollSpeed", 0, "3");
    menu->setProperty("nameTextAlignment", 0, "1");
    const std::string commas(10000, ',');
    struct Case {
        const char* name;
        std::vector<std::string> values;
    };
    // 1e39 is beyond the largest float, about 3.4e38, and -2147483649 is one below the smallest
    // 32-bit int. Infinity and not-a-number are refused too, although they can be parsed as
    // floats.
    const Case cases[] = {
        { "scrollSpeed", { "1e39", "-1e39", "inf", "nan", "", "abc", commas } },
        { "nameTextAlignment", { "99999999999999999999", "-2147483649", "", "abc", commas } },
    };
    for (const Case& c : cases) {
        for (const std::string& value : c.values) {
            LogCapture capture;
            menu->setProperty(c.name, 0, value.c_str());
            EXPECT_NE(capture.take().find(std::string("KT_View_PreferencesMenu::setProperty ") + c.name
                          + ": not a usable number"),
                std::string::npos)
                << c.name << " " << value.substr(0, 20);
            EXPECT_FLOAT_EQ(menu->getScrollSpeed(), 3);
            EXPECT_EQ(menu->getNameTextAlignment(), 1);
        }
    }
    // A number at the start is enough; the text after it is ignored.
    menu->setProperty("scrollSpeed", 0, "2.5 and more");
    EXPECT_FLOAT_EQ(menu->getScrollSpeed(), 2.5f);
}

TEST_F(PreferencesMenus, HugeButFiniteLookValuesDrawScrollAndClickSafely)
{
    for (int i = 0; i < 5; ++i)
        add(("Type" + std::to_string(i)).c_str(), "Pref", "A");
    // A context with real pixels beside the recording one, so that the extreme values also go
    // through actual rendering.
    const std::unique_ptr<KT_Context> pixels(viewMan->createContext({ 0, 0, 400, 300 }));
    // 3e38 still fits a float and is accepted, but twice that overflows. The sums made from it in
    // layout and scrolling are what is tried here.
    for (const char* name : { "headerWidth", "gapYRow", "headerHeight", "rowHeightFactor", "scrollSpeed",
             "propertyNameWidth", "scrollbarWidth", "HLUnderscoreLength" }) {
        menu->setProperty(name, 0, "3e38");
        menu->setProperty("padding", 0, "2147483647");
        show();
        menu->mouseWheel(-1e9f, 0);
        menu->mouseWheel(1, 0);
        menu->mouseDown({ 200, 100 }, 0);
        menu->mouseDrag({ 200, 150 }, 0);
        menu->mouseUp({ 200, 150 }, 0);
        menu->draw(&context);
        menu->draw(pixels.get());
        // An infinite or undefined offset would spoil each later scroll step, as those start from
        // the present offset.
        EXPECT_TRUE(std::isfinite(menu->getScrollOffset())) << name;
        // Nothing is put back between rounds, so each look value stays at its negative extreme
        // while the following ones are tried.
        menu->setProperty(name, 0, "-3e38");
        show();
        menu->draw(pixels.get());
    }
}

TEST_F(PreferencesMenus, SixLookValuesAreAlwaysWrittenOnceSoADefaultValueSurvivesAReload)
{
    menu->setName("Prefs");
    // Equal to the table's defaults: the table's writer leaves them out.
    menu->setProperty("headerHeight", 0, "10");
    menu->setProperty("gapYRow", 0, "10");
    menu->setProperty("propertyNameOffsetX", 0, "100");
    menu->setProperty("scrollbarOffsetX", 0, "10");
    menu->setProperty("expandButtonSizeFactor", 0, "0.8");
    menu->setProperty("scrollSpeed", 0, "1");
    const std::string text = written([&](std::FILE* f) { menu->outputProperties(f); });
    for (const char* line : { "name='headerHeight' id='0' value='10.00'", "name='gapYRow' id='0' value='10.00'",
             "name='propertyNameOffsetX' id='0' value='100.00'", "name='scrollbarOffsetX' id='0' value='10.00'",
             "name='expandButtonSizeFactor' id='0' value='0.80'", "name='scrollSpeed' id='0' value='1.00'" }) {
        const size_t at = text.find(line);
        EXPECT_NE(at, std::string::npos) << line;
        // Searching on from just behind the first match shows that the line is not written a
        // second time.
        EXPECT_EQ(text.find(line, at + 1), std::string::npos) << line;
    }
    // Away from the defaults the table writes them, once.
    menu->setProperty("scrollSpeed", 0, "7");
    const std::string other = written([&](std::FILE* f) { menu->outputProperties(f); });
    const size_t at = other.find("name='scrollSpeed' id='0' value='7.00'");
    EXPECT_NE(at, std::string::npos);
    EXPECT_EQ(other.find("name='scrollSpeed'", at + 1), std::string::npos);

    // A new menu that reads the lines has the values.
    auto* copy = place<KT_View_PreferencesMenu>({ 0, 0, 300, 200 }, root);
    // A new menu starts with a speed of 10, while the table's default is 1. If the line for 1 were
    // left out as a default, a reload would give 10 instead.
    EXPECT_FLOAT_EQ(copy->getScrollSpeed(), 10);
    copy->setProperty("scrollSpeed", 0, "1.00");
    EXPECT_FLOAT_EQ(copy->getScrollSpeed(), 1);
}

TEST_F(PreferencesMenus, DisplayTextSizeIsTheOnlySettingCopied)
{
    menu->setProperty("displayTextSize", 0, "13");
    menu->setProperty("scrollSpeed", 0, "4");
    auto* copy = place<KT_View_PreferencesMenu>({ 0, 0, 300, 200 }, root);
    menu->copySettingsTo(copy);
    EXPECT_FLOAT_EQ(copy->getDisplayTextSize(), 13);
    // Still the 10 of a new menu, not the 4 set on the source.
    EXPECT_FLOAT_EQ(copy->getScrollSpeed(), 10);
    EXPECT_FLOAT_EQ(copy->getFontSize(), menu->getFontSize()); // the font control's settings are not copied either
}

// ---------------------------------------------------------------------------------------------------------------
// Groups

TEST_F(PreferencesMenus, TypesWithoutLinesGiveGroupsInStoreOrderEachSortedByName)
{
    add("Wire", "WireWeight", "A");
    add("AllViews", "Zoom", "A");
    add("Wire", "WireTransparency", "A");
    add("AllViews", "Animate", "A");
    add("AllViews", "animate", "A"); // after every capital
    menu->collectPreferences();
    // The expected order is read from the store, so the test holds whichever way the store chains
    // its entries. A type counts at its first appearance.
    std::vector<std::string> storeOrder;
    for (KT_PreferenceEntry* e = store->getStoredPreferences(); e; e = e->nextEntry())
        if (std::find(storeOrder.begin(), storeOrder.end(), e->type) == storeOrder.end())
            storeOrder.push_back(e->type);
    EXPECT_EQ(groupNames(), storeOrder);
    for (const auto& g : menu->getGroups()) {
        if (g.name == "Wire")
            EXPECT_EQ(keys(g), (std::vector<std::string> { "WireTransparency", "WireWeight" }));
        else
            EXPECT_EQ(keys(g), (std::vector<std::string> { "Animate", "Zoom", "animate" }));
        EXPECT_TRUE(g.expanded);
    }
}

TEST_F(PreferencesMenus, DefinedGroupsComeFirstAndTakeTheirTypesOnceForEachMention)
{
    add("Wire", "WireWeight", "A");
    add("AudioPrefs", "Base", "A");
    add("Other", "Thing", "A");
    menu->setProperty("AddToGroup", 0, "AudioPrefs->Engine");
    // The same line twice puts the type into the group twice, so its one entry is listed two times
    // below.
    menu->setProperty("AddToGroup", 0, "AudioPrefs->Engine");
    menu->setProperty("AddToGroup", 0, "Wire->Look");
    menu->setProperty("AddToGroup", 0, "Missing->Empty");
    menu->collectPreferences();
    // Defined groups follow the order of their lines, and "Empty" is kept though no stored type
    // matches it. "Other" is in no line and comes last.
    ASSERT_EQ(groupNames(), (std::vector<std::string> { "Engine", "Look", "Empty", "Other" }));
    EXPECT_EQ(keys(menu->getGroups()[0]), (std::vector<std::string> { "Base", "Base" }));
    EXPECT_EQ(keys(menu->getGroups()[1]), std::vector<std::string> { "WireWeight" });
    EXPECT_TRUE(menu->getGroups()[2].entries.empty());
}

TEST_F(PreferencesMenus, IgnoreListsHideByTheBeginningOfNames)
{
    add("AllViews", "NKS Browser", "A");
    add("AllViews", "NKSFile", "A");
    add("AllViews", "Zoom", "A");
    add("HiddenPane", "Thing", "A");
    add("AllViews", "KeyControl", "A");
    add("AllViews", "Auto Tag Features", "A");
    // Matches the beginning of a key, so this hides both "NKS Browser" and "NKSFile". "KeyControl"
    // and "Auto Tag Features" need no line, as the menu hides them by itself.
    menu->setProperty("AddToPreferenceIgnoreList", 0, "NKS");
    menu->setProperty("AddToGroupIgnoreList", 0, "Hidden");
    menu->collectPreferences();
    ASSERT_EQ(groupNames(), std::vector<std::string> { "AllViews" });
    EXPECT_EQ(keys(menu->getGroups()[0]), std::vector<std::string> { "Zoom" });
    // Showing the menu put the always-hidden names on the list that is written back.
    const auto& list = menu->getPreferenceIgnoreList();
    for (const char* name : { "NKS", "LayerSelector", "KeyControl", "ShortModuleName", "Auto Tag Features" })
        EXPECT_NE(std::find(list.begin(), list.end(), name), list.end()) << name;
    EXPECT_EQ(std::find(list.begin(), list.end(), "Number Of Threads"), list.end()); // no host pool

    // An empty text hides everything.
    menu->setProperty("AddToGroupIgnoreList", 0, "");
    menu->collectPreferences();
    EXPECT_TRUE(menu->getGroups().empty());
}

/** A preset manager whose browser has one preference of its own. */
class BrowserManager : public KT_PresetManager {
public:
    // The menu learns from this list which preferences belong to the browser; section and name
    // here match the type and key stored in the test below.
    void appendPreferenceDescriptions(std::vector<KT_PreferenceDeclaration>& list) override
    {
        KT_PreferenceDeclaration d;
        copyName(d.section, "PresetBrowser");
        copyName(d.name, "Scan On Startup");
        list.push_back(d);
    }
};

TEST_F(PreferencesMenus, TheBrowsersPreferencesAndWithAHostPoolTheThreadCountAreHidden)
{
    add("PresetBrowser", "Scan On Startup", "A");
    add("AudioPrefs", "Number Of Threads", "A");
    add("AudioPrefs", "Base", "A");
    BrowserManager browser;
    KT_PresetManager::setInstance(&browser);
    // Having an executor is what counts as a host pool here; the test does not need it to run
    // anything.
    engine->threadPoolExecutor = [](int) { return true; };
    menu->collectPreferences();
    // The manager is a local object, so the instance is cleared before it goes away. This stands
    // ahead of the ASSERT, which leaves the function when it fails and would skip the clean-up.
    KT_PresetManager::setInstance(nullptr);
    engine->threadPoolExecutor = nullptr;
    // "PresetBrowser" lost its only entry and is gone: unlike a group defined by a line, one made
    // from a type is not shown empty.
    ASSERT_EQ(groupNames(), std::vector<std::string> { "AudioPrefs" });
    EXPECT_EQ(keys(menu->getGroups()[0]), std::vector<std::string> { "Base" });
}

TEST_F(PreferencesMenus, PreferencesWithoutChoicesAreLoggedAndLeftOut)
{
    add("AllViews", "Bare", "x", {});
    LogCapture capture;
    menu->collectPreferences();
    EXPECT_NE(capture.take().find(
                  "preference Bare for control AllViews will not be shown in menu because there are no values defined"),
        std::string::npos);
    EXPECT_TRUE(menu->getGroups().empty());
}

TEST_F(PreferencesMenus, ShownValuesTakeAllRecordsThenThePreferencesOwnTheLastOfEachWinning)
{
    menu->setProperty("ValueDisplayName", 0, "P:YES->Own");
    menu->setProperty("ValueDisplayName", 0, "All:YES->Everyone");
    menu->setProperty("ValueDisplayName", 0, "All:NO->Off");
    menu->setProperty("ValueDisplayName", 0, "P:YES->Own Again"); // same name and value: replaced
    // The record for "P" was given before the one for "All" and still wins, so the order of the
    // lines does not matter between the two kinds.
    EXPECT_EQ(menu->shownValue("P", "YES"), "Own Again");
    EXPECT_EQ(menu->shownValue("Q", "YES"), "Everyone");
    EXPECT_EQ(menu->shownValue("P", "NO"), "Off");
    EXPECT_EQ(menu->shownValue("P", "MAYBE"), "MAYBE");
}

TEST_F(PreferencesMenus, DisplayNamesRenameAndResortEntries)
{
    add("AllViews", "Alpha", "A");
    add("AllViews", "Beta", "A");
    menu->setProperty("PreferenceDisplayName", 0, "Alpha->Zulu");
    menu->collectPreferences();
    // "Alpha" now sorts as "Zulu" and falls behind "Beta", while its key is unchanged.
    EXPECT_EQ(keys(menu->getGroups()[0]), (std::vector<std::string> { "Beta", "Alpha" }));
    // Collecting writes the display name into the store's own entry.
    EXPECT_EQ(store->findPreference("AllViews", "Alpha", 0)->displayName, "Zulu");
}

// ---------------------------------------------------------------------------------------------------------------
// Layout, drawing and scrolling

TEST_F(PreferencesMenus, ANewMenuIs217WideAndLayingOutFollowsTheLookValues)
{
    // The menu was placed 300 wide but sets its own width: twice the padding of 1, the 200 of the
    // header, and 15 for the scroll bar. The list pane begins one padding further in, at 10 + 1.
    EXPECT_FLOAT_EQ(menu->getPosition()->w, 217);
    EXPECT_EQ(menu->getListPane(), (KT_Rect { 11, 21, 200, 198 }));
    menu->setProperty("padding", 0, "4");
    EXPECT_FLOAT_EQ(menu->getPosition()->w, 2 * 4 + 200 + 0 + 15);
    // The padding acts sideways only: x moves from 11 to 14, but the top and the height stay.
    EXPECT_EQ(menu->getListPane(), (KT_Rect { 14, 21, 200, 198 }));
    menu->setProperty("headerWidth", 0, "20");
    // The sum would be 8 + 20 + 15 = 43, so a lower limit of 100 applies.
    EXPECT_FLOAT_EQ(menu->getPosition()->w, 100);
    EXPECT_FLOAT_EQ(KT_View_PreferencesMenu::getRowPitch(), menu->getFontSize() * 1.2f + 5);
}

TEST_F(PreferencesMenus, ContentHeightCountsEveryGroupAndOnlyExpandedRows)
{
    menu->collectPreferences();
    // Without groups only the leading row gap of 5 remains.
    EXPECT_DOUBLE_EQ(menu->contentHeight(), 5);
    menu->setProperty("AddToGroup", 0, "Missing->Empty");
    add("AllViews", "A1", "A");
    add("AllViews", "A2", "A");
    menu->setProperty("rowHeightFactor", 0, "2");
    menu->collectPreferences();
    const double group = 2 + 20; // int(2.5) + int(15 + 5), also for a group without entries
    // The heights of the two rows are added first and cut to a whole number once, not row by row.
    EXPECT_DOUBLE_EQ(menu->contentHeight(), 5 + group + group + int(2 * (menu->getFontSize() * 2 + 5)));
    // Index 1 is "AllViews", as the defined group "Empty" comes first. The height follows the flag
    // at once, without collecting again.
    menu->getGroups()[1].expanded = false;
    EXPECT_DOUBLE_EQ(menu->contentHeight(), 5 + group + group);
}

TEST_F(PreferencesMenus, RowsShowNamesAndValuesThroughTheirDisplayTexts)
{
    add("AllViews", "Zoom", "B");
    // This value is not among the choices, so its cell shows "-select-" instead of the stored
    // text.
    add("AllViews", "Mode", "lost");
    menu->setProperty("ValueDisplayName", 0, "Zoom:B->Bee");
    menu->setColour(viewMan->findColour("white"), KT_View_PreferencesMenu::kBackground);
    show();
    std::vector<std::string> texts;
    for (const std::string& call : context.calls())
        if (call.rfind("drawText", 0) == 0)
            texts.push_back(call);
    auto drawn = [&](const char* text) {
        return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(drawn("AllViews"));
    EXPECT_TRUE(drawn("Zoom"));
    EXPECT_TRUE(drawn("Bee"));
    EXPECT_TRUE(drawn("-select-"));
    ASSERT_EQ(menu->getHitCells().size(), 2u);
    // Mode first (sorted); its cell right of the name column, one pixel larger all round.
    const float x = 1 + 10 + 100 + 10;
    // The rectangle is relative to the menu. The row starts at 5 for the gap plus 20 for the
    // header and its gap, and the one-pixel margin turns 25 into 24 and the width of 100 into 102.
    EXPECT_EQ(menu->getHitCells()[0].rect, (KT_Rect { x - 1, 5 + 20 - 1, 102, menu->getFontSize() * 1.2f + 2 }));
    EXPECT_STREQ(menu->getHitCells()[0].entry->key, "Mode");

    // A value not among the options opens its menu with the first option checked.
    const auto items = choose("Mode", -1);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], (std::pair<std::string, int> { "A", KT_ViewMan::kFlagCheckable | KT_ViewMan::kFlagChecked }));
    EXPECT_EQ(items[1], (std::pair<std::string, int> { "B", KT_ViewMan::kFlagCheckable }));
    // The option menu shows display texts; the last option equal to the value is checked.
    const auto zoom = choose("Zoom", -1);
    EXPECT_EQ(zoom[1], (std::pair<std::string, int> { "Bee", KT_ViewMan::kFlagCheckable | KT_ViewMan::kFlagChecked }));
}

TEST_F(PreferencesMenus, TheLatencyRowIsStarredAndExplainedOnlyWithAnInfoLabel)
{
    add("AudioPrefs", "BaseLatencyBuffer16", "A");
    show();
    auto starred = [&] {
        for (const std::string& call : context.calls())
            if (call.find("* BaseLatencyBuffer16") != std::string::npos)
                return true;
        return false;
    };
    EXPECT_FALSE(starred());
    auto* info = place<KT_View_Label>({ 0, 300, 200, 20 }, root);
    info->setName("PreferencesMenuInfo");
    // Without this the calls of the first drawing would still be in the context.
    context.clearCalls();
    // Drawing is enough for the label to be found by its name and filled; the menu need not be
    // shown again.
    menu->draw(&context);
    EXPECT_TRUE(starred());
    EXPECT_NE(std::string(info->getText()).find("We recommend leaving the 'Base Latency' setting"), std::string::npos);
}

TEST_F(PreferencesMenus, TheWheelScrollsByWholeStepsOfTheScrollSpeed)
{
    // Numbering from 100 keeps the keys equally long, so sorting by text gives the same order as
    // by number.
    for (int i = 0; i < 30; ++i)
        add("AllViews", ("Pref" + std::to_string(100 + i)).c_str(), "A");
    show();
    // The offset runs from 0 at the top down to minus this range at the end. The check after it
    // makes sure that the cases stopping at -40 are not clamped.
    const double range = menu->contentHeight() - menu->visibleHeight();
    ASSERT_GT(range, 100);
    struct Case {
        float speed;
        float delta;
        float from;
        float to;
    };
    const Case cases[] = {
        { 1, 1, -30, -30 },              // a step of 1 does nothing
        { 1, -1, -30, -30 },
        { 10, 1, -30, -20 },              // 10 pixels toward the top
        { 10, -1, -30, -40 },
        { 10, 5, -30, 0 },                // clamped at the top
        { 10, -1000, -30, float(-range) }, // and at the end
        { 2.5f, 1, -30, -28 },            // whole steps
    };
    // A speed of 10 times a delta of 5 asks for 50 pixels, but from -30 only 30 are left to the
    // top. A speed of 2.5 is cut to 2 whole pixels, so -30 becomes -28.
    for (const Case& c : cases) {
        menu->setProperty("scrollSpeed", 0, std::to_string(c.speed).c_str());
        menu->setScrollOffset(c.from);
        menu->mouseWheel(c.delta, 0);
        EXPECT_FLOAT_EQ(menu->getScrollOffset(), c.to) << c.speed << " " << c.delta;
    }
}

TEST_F(PreferencesMenus, ScrollButtonsStepAndStayInRangeAndTheTrackStartsADrag)
{
    for (int i = 0; i < 30; ++i)
        add("AllViews", ("Pref" + std::to_string(100 + i)).c_str(), "A");
    menu->setProperty("valueWidth", 0, "60"); // the value cells end before the scroll bar
    show();
    const KT_Rect b = *menu->getPosition();
    // The bar fills the last 15 pixels of the 217, from 202 on, so this is 5 pixels inside it.
    const float column = b.x + 2 + 200 + 0 + 5;
    const double range = menu->contentHeight() - menu->visibleHeight();
    // The buttons act at the press and return false, whereas a press on the track returns true and
    // begins a drag.
    EXPECT_FALSE(menu->mouseDown({ column, b.y + 5 }, 0)); // up at the top
    EXPECT_FLOAT_EQ(menu->getScrollOffset(), 0);
    EXPECT_FALSE(menu->mouseDown({ column, b.y + b.h - 5 }, 0)); // down
    const float first = menu->getScrollOffset();
    EXPECT_LE(first, -10);
    // With at least 10 pixels a press, 100 presses go far past the end of 30 rows, so the offset
    // must stop at the limit.
    for (int i = 0; i < 100; ++i)
        menu->mouseDown({ column, b.y + b.h - 5 }, 0);
    EXPECT_FLOAT_EQ(menu->getScrollOffset(), float(-range));
    menu->setScrollOffset(0);
    // Draws again so that the thumb stands where the offset of 0 puts it before it is pressed.
    menu->draw(&context);

    // A press on the thumb drags the content with it until the thumb sits under the pointer again.
    EXPECT_TRUE(menu->mouseDown({ column, b.y + 30 }, 0));
    EXPECT_TRUE(menu->isDragging());
    menu->mouseDrag({ column, b.y + 40 }, 0);
    EXPECT_FLOAT_EQ(menu->getScrollOffset(), -10);
    menu->mouseUp({ column, b.y + 40 }, 0);
    EXPECT_FALSE(menu->isDragging());
    // After the release a move must not scroll, even though it goes further along the track.
    menu->mouseDrag({ column, b.y + 80 }, 0);
    EXPECT_FLOAT_EQ(menu->getScrollOffset(), -10);
}

TEST_F(PreferencesMenus, ExpandButtonsFoldGroupsUntilTheMenuIsShownAgain)
{
    add("AllViews", "Zoom", "A");
    add("Wire", "WireWeight", "A");
    menu->setProperty("showExpandButton", 0, "YES");
    show();
    const auto& g = menu->getGroups()[0];
    ASSERT_GT(g.hitRect.w, 0);
    // header height 15, factor 1: the button is the header's last 15 pixels.
    EXPECT_EQ(g.hitRect, (KT_Rect { 10 + 1 + 200 - 15, 20 + 5, 15, 15 }));
    menu->mouseDown({ g.hitRect.x + 2, g.hitRect.y + 2 }, 0);
    EXPECT_FALSE(menu->getGroups()[0].expanded);
    EXPECT_TRUE(menu->getGroups()[1].expanded);
    menu->setVisible(false, -1, false);
    // Showing the menu collects the groups anew, and new groups start expanded, so the folding is
    // lost.
    show();
    EXPECT_TRUE(menu->getGroups()[0].expanded);
}

// ---------------------------------------------------------------------------------------------------------------
// The edit flow

TEST_F(PreferencesMenus, AChoiceIsStoredAndWireLookChoicesAreBroadcast)
{
    add("Wire", "WireWeight", "A", { "slim", "normal", "fat" });
    add("AllViews", "Zoom", "A");
    show();
    choose("WireWeight", 2);
    EXPECT_STREQ(viewMan->getPreference("Wire", "WireWeight", 0), "fat");
    EXPECT_EQ(recorder->sent, (std::vector<std::pair<int, int>> { { 2048, 102 } }));
    // One choice causes one repaint, and the later choice in "AllViews" adds another without
    // sending a message.
    EXPECT_EQ(recorder->repaints, 1);
    choose("Zoom", 1);
    EXPECT_STREQ(viewMan->getPreference("AllViews", "Zoom", 0), "B");
    EXPECT_EQ(recorder->sent.size(), 1u);
    EXPECT_EQ(recorder->repaints, 2);
}

TEST_F(PreferencesMenus, ADefaultUISizeChoiceScalesTheEditorAndIsStored)
{
    add("AllViews", "DefaultUISize", "150%", { "50%", "100%", "150%" });
    viewMan->setGuiScale(1.5f);
    show();
    // Index 1 is "100%". The percentage sets the scale to 1.0, while the preference keeps the text
    // with its sign.
    choose("DefaultUISize", 1);
    EXPECT_FLOAT_EQ(viewMan->getGuiScale(), 1.0f);
    EXPECT_STREQ(viewMan->getPreference("AllViews", "DefaultUISize", 0), "100%");
}

TEST_F(PreferencesMenus, AGammaChoiceSetsTheGammaByItsIndexOnly)
{
    add("AllViews", "Graphics Gamma", "neutral", { "brighter", "bright", "neutral", "dark", "darker" });
    show();
    choose("Graphics Gamma", 3);
    // "dark" is the fourth choice, and its index 3 is passed on as the gamma.
    EXPECT_EQ(viewMan->getGraphicsGamma(), 3);
}

TEST_F(PreferencesMenus, ASkinChoiceSelectsTheSkinAndAnUnknownNameIsStoredAsItStands)
{
    // The scripts get the indices 0 and 1 in the order they are added, and the third choice below
    // has no script behind it.
    viewMan->addScript("/skins/Light.txt", "Light.txt", 0, false);
    viewMan->addScript("/skins/Dark.txt", "Dark.txt", 0, false);
    add("AllViews", "DefaultSkin", "Light.txt", { "Light.txt", "Dark.txt", "Gone.txt" });
    show();
    choose("DefaultSkin", 1);
    // The choice is noted as a pending theme index, and the preference is stored at the same time.
    EXPECT_EQ(viewMan->getPendingThemeIndex(), 1);
    EXPECT_STREQ(viewMan->getPreference("AllViews", "DefaultSkin", 0), "Dark.txt");
    choose("DefaultSkin", 2);
    // "Gone.txt" matches no script, so the index from the choice before it stays in place.
    EXPECT_EQ(viewMan->getPendingThemeIndex(), 1);
    EXPECT_STREQ(viewMan->getPreference("AllViews", "DefaultSkin", 0), "Gone.txt");
}

TEST_F(PreferencesMenus, AChoiceWithoutACurrentEntryIsAnError)
{
    add("AllViews", "Zoom", "A");
    show();
    char option[32] = "B";
    // The item is built by hand and handed over without a press on a value cell, so the menu has
    // no entry under edit.
    KT_MenuItem item;
    item.id = KT_View_PreferencesMenu::kChooseItemId;
    item.data = option;
    LogCapture capture;
    // The item counts as handled even in this case; the log and the unchanged preference are what
    // tell it from a real choice.
    EXPECT_TRUE(menu->handleMenuItem({ 0, 0 }, 0, 1, &item));
    EXPECT_NE(capture.take().find("ERROR!! Well, currentEditPref should not be null at this point.."), std::string::npos);
    EXPECT_STREQ(viewMan->getPreference("AllViews", "Zoom", 0), "A");
    // Another value than 1 above the command is not a choice.
    item.id = 0x20000 | KT_View_PreferencesMenu::kCommandChoose;
    EXPECT_TRUE(menu->handleMenuItem({ 0, 0 }, 0, 1, &item));
    EXPECT_STREQ(viewMan->getPreference("AllViews", "Zoom", 0), "A");
}

TEST_F(PreferencesMenus, TheRedrawMessageInvalidates)
{
    // The message number alone is enough; neither a sender nor data is needed.
    menu->receiveMessage(nullptr, KT_View_PreferencesMenu::kMessageRedraw, 0, nullptr);
    EXPECT_GT(viewMan->getInvalidateCount(), 0);
}

} // namespace
