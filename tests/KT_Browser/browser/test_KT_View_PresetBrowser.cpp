/*
 * Drives the preset browser control over a scanned preset database and checks how it keeps layout,
 * search, path label, menus, database indicator and restore point in step. A test adds just the
 * named child controls it needs, calls connectChildren() so the browser finds them, then acts
 * through messages, clicks, typed text or timer ticks. Results are read from the shared list, the
 * database's search history and the children themselves. Two small recorder classes and an
 * indicator that counts repaints show calls that leave no other trace. The later fixture extends
 * the first with a reader for the view menu.
 */
#include "PaneFixture.h"

#include "KT_FourCC.h"
#include "KT_Layout.h"
#include "KT_PresetDatabase_Impl.h"
#include "KT_Tags.h"
#include "KT_View_Button.h"
#include "KT_SearchItem.h"
#include "KT_SearchList.h"
#include "KT_StateButton.h"
#include "KT_View_Label.h"
#include "KT_View_PresetBrowser.h"
#include "KT_View_PresetSelector.h"
#include "KT_View_TextInput.h"

namespace kt_test {
namespace {

// The preset selector until it is built: it records the column count the browser gives it.
class RecordingSelector : public KT_View_PresetSelector {
public:
    using KT_View_PresetSelector::KT_View_PresetSelector;
    const char* getTypeName() const override { return "PresetSelector"; }
    // Fixed here, so the selector counts as one for "Presets" without a test setting any property.
    const char* getModuleName() const override { return "Presets"; }
    // Only notes the value and does not pass it to the base class, so the selector's own column
    // count stays as it was. The parameter hides the member of the same name, hence this->.
    void setColumns(int columns) override { this->columns.push_back(columns); }
    std::vector<int> columns;
};

// Puts a browser of 410 by 203 without children into the root view. Children come from child() and
// must be added before connectChildren(), which looks them up by name and class.
class BrowserTest : public PaneDatabaseTest {
protected:
    KT_View_PresetBrowser* browser = nullptr;
    TestList* presets = nullptr;

    void SetUp() override
    {
        PaneDatabaseTest::SetUp();
        makeList();
        // The list moves into the editor's keeping here, so tests go on through this pointer; the
        // fixture's own `list` is empty afterwards.
        presets = &install(std::move(list));
        KT_Rect bounds { 0, 0, 410, 203 };
        browser = new KT_View_PresetBrowser(viewMan.get(), &bounds);
        viewMan->getRootControl()->addControl(browser, -1, false);
    }
    // Makes a control of class C under the name the browser looks for and hands it to the browser;
    // nothing here deletes it. One added after connectChildren() is not picked up by that call,
    // which one test uses on purpose for a foreign text field.
    template <class C>
    C* child(const char* name, KT_Rect bounds = { 0, 0, 50, 20 })
    {
        auto* c = new C(viewMan.get(), &bounds);
        c->setName(name);
        browser->addControl(c, -1, false);
        return c;
    }
    void send(int message, int value = 0)
    {
        // The data pointer of a message names the module it concerns. It is a char array and not a
        // literal because the parameter is a non-const void pointer.
        char text[] = "Presets";
        browser->receiveMessage(nullptr, message, value, text);
    }
    PresetFolder* at(const std::string& path) { return presets->getRootFolder()->findDBPathInPresets(path); }
    // Tells a new history entry from an edited one: the count grows by one for the first and stays
    // the same for the second.
    size_t historySize() { return db->getSearchHistory()->getItems().size(); }
};

// With 5 columns, spacing 2 and margins of 4, the two margins and four gaps take 16 of the 410,
// leaving 394 / 5 = 78.8 for a column. The pane and the inspector span one column each; the
// selector takes the rest, and the inspector's column too when that is hidden.
TEST_F(BrowserTest, ColumnsShareTheWidthByTheirSpans)
{
    auto* manager = child<KT_Layout::Stack>("_PresetManagerStack");
    auto* selector = child<KT_Layout::Stack>("_PresetSelectorStack");
    auto* inspector = child<KT_Layout::Stack>("_PresetInspectorStack");
    auto* selectorView = child<RecordingSelector>("_PresetSelectorView");
    browser->columns = 5;
    browser->spacing = 2;
    browser->marginH = 4;
    browser->marginV = 4;
    browser->connectChildren();
    for (const bool shown : { true, false }) {
        // The list offers a toggle and no setter, so it is flipped only when it differs from the
        // state wanted. The check holds whatever state the list starts in.
        if (presets->showPresetInspector() != shown)
            presets->toggleShowPresetInspector();
        browser->updateLayout();
        browser->layoutColumns();
        std::vector<int> spans;
        for (const auto& entry : browser->getColumnEntries())
            spans.push_back(entry.span);
        EXPECT_EQ(spans, shown ? (std::vector<int> { 1, 3, 1 }) : (std::vector<int> { 1, 4, 0 }));
        // The selector draws as many columns as its stack spans, so the last count it was given
        // must equal the middle span, 3 or 4.
        EXPECT_EQ(selectorView->columns.back(), shown ? 3 : 4);
        const float unit = (410.f - 16.f) / 5.f;
        EXPECT_EQ(manager->getPosition()->x, 4);
        EXPECT_EQ(manager->getPosition()->w, std::floor(unit));
        // The first column ends at 4 + 78 = 82 and the gap of 2 puts the selector at 84.
        EXPECT_EQ(selector->getPosition()->x, 4 + std::floor(unit) + 2);
        // A span also covers the gaps inside it, and rounding down comes last: 2 * 2 + 3 * 78.8 =
        // 240.4 gives 240 with the inspector, 3 * 2 + 4 * 78.8 = 321.2 gives 321 without. Rounding
        // each column first would give 238 and 318.
        EXPECT_EQ(selector->getPosition()->w, std::floor((shown ? 2 : 3) * 2 + (shown ? 3 : 4) * unit));
        // 203 high with margins of 4 is laid out as 4 + 12 rows of 16 + 4.
        EXPECT_EQ(manager->getPosition()->h, 192);
        EXPECT_EQ(manager->getPosition()->y, 4);
        EXPECT_EQ(inspector->isActive(), shown);
    }
}

// With no columns at all the pane's own column must not push the selector's share below zero.
TEST_F(BrowserTest, TooFewColumnsLeaveTheSelectorNone)
{
    child<KT_Layout::Stack>("_PresetManagerStack");
    child<KT_Layout::Stack>("_PresetSelectorStack");
    auto* selectorView = child<RecordingSelector>("_PresetSelectorView");
    browser->columns = 0;
    browser->connectChildren();
    EXPECT_EQ(selectorView->columns.back(), 0);
    // Nothing is compared after this call; it has to get through a layout with zero columns.
    browser->layoutColumns();
}

TEST_F(BrowserTest, SearchPathFollowsTheDisplayRoot)
{
    // At the initial display root a search is not limited to a path, which is told by no value and
    // not by "/" or an empty text.
    EXPECT_EQ(browser->searchPath(), std::nullopt);
    presets->setDisplayRootFolder(at("/Local/Keys"), false);
    EXPECT_EQ(browser->searchPath(), std::optional<std::string>("/Local/Keys*"));
}

// A saved search must not change because the user types after selecting it. The first text after
// the adoption goes into a fresh history entry, and further typing edits that entry instead of
// adding one per keystroke.
TEST_F(BrowserTest, TypingAfterAdoptingASavedSearchStartsANewEntryThenEditsIt)
{
    auto* field = child<KT_View_TextInput>("_SearchTextInput");
    browser->connectChildren();
    auto saved = db->getSavedSearches()->addSearch("pads", {}, {}, std::nullopt, std::string("Mine"));
    ASSERT_TRUE(saved);
    auto* savedFolder = static_cast<SearchesFolder*>(at("/Saved"));
    // The saved searches appear as child folders, so the folder is rebuilt after the search is
    // added and before its first child is selected.
    savedFolder->rebuild();
    presets->setSelectedFolder(savedFolder->getFirstChild(), false);
    // The browser takes the search from the list's selected folder when this message arrives, so
    // the selection has to be made first.
    send(KT_View_PresetBrowser::kMessageFolderSelected);
    EXPECT_EQ(browser->getCurrentSearch(), saved);
    EXPECT_TRUE(browser->isSearchAdopted());

    const size_t before = historySize();
    browser->textInputChanged(field, "bass", false);
    EXPECT_EQ(historySize(), before + 1);
    EXPECT_NE(browser->getCurrentSearch(), saved);
    // The saved search keeps its own text while the current search is already another object.
    EXPECT_EQ(saved->searchString, "pads");
    EXPECT_FALSE(browser->isSearchAdopted());
    const auto entry = browser->getCurrentSearch();
    browser->textInputChanged(field, "bass sub", false);
    EXPECT_EQ(historySize(), before + 1);
    EXPECT_EQ(browser->getCurrentSearch(), entry);
    EXPECT_EQ(entry->searchString, "bass sub");
    // Another control's text is not the search.
    auto* other = child<KT_View_TextInput>("Other");
    browser->textInputChanged(other, "keys", false);
    EXPECT_EQ(entry->searchString, "bass sub");
}

// The last argument tells whether the typing has ended. An ended empty line leaves no search,
// while an empty line still being edited makes one with a history entry.
TEST_F(BrowserTest, EmptySearchIsMadeOnlyWhenNotEnded)
{
    auto* field = child<KT_View_TextInput>("_SearchTextInput");
    browser->connectChildren();
    const size_t before = historySize();
    browser->textInputChanged(field, "", true);
    EXPECT_EQ(browser->getCurrentSearch(), nullptr);
    browser->textInputChanged(field, "", false);
    ASSERT_NE(browser->getCurrentSearch(), nullptr);
    EXPECT_EQ(historySize(), before + 1);
}

// Ending the typing starts a search when the tag filter holds tags or categories; only with neither is an ended
// empty line no search.
TEST_F(BrowserTest, EndedTypingSearchesWithWhateverTheTagFilterHolds)
{
    auto* field = child<KT_View_TextInput>("_SearchTextInput");
    auto* filter = child<KT_View_TagFilter>("_TagFilterView 1", { 0, 0, 300, 200 });
    browser->connectChildren();
    struct Case {
        std::vector<int64_t> tags;
        std::vector<int64_t> categories;
        bool searches;
    };
    const Case cases[] = { { {}, {}, false }, { { 20001 }, {}, true }, { {}, { 2 }, true }, { { 20001 }, { 2 }, true } };
    for (const Case& c : cases) {
        // Drops the search of the case before; otherwise the check below could pass or fail on a
        // search left over from it.
        send(KT_View_PresetBrowser::kMessageLeaveSearch);
        filter->setFilterTags(c.tags, c.categories);
        browser->textInputChanged(field, "", true);
        // Stops the test on a mismatch, because the lines below read through the search pointer.
        ASSERT_EQ(browser->getCurrentSearch() != nullptr, c.searches) << c.tags.size() << "/" << c.categories.size();
        if (c.searches) {
            EXPECT_EQ(browser->getCurrentSearch()->tagsIncluded, c.tags);
            EXPECT_EQ(browser->getCurrentSearch()->allInGroup, c.categories);
        }
    }
}

// Search mode makes a search when there is none and reuses the one there is. Directory mode
// switches the view but keeps the search, so going back returns the same object; the leave message
// is what drops it.
TEST_F(BrowserTest, ModesKeepTheCurrentSearch)
{
    browser->connectChildren();
    send(KT_View_PresetBrowser::kMessageSearchMode);
    EXPECT_TRUE(browser->isSearchMode());
    const auto search = browser->getCurrentSearch();
    ASSERT_NE(search, nullptr);
    send(KT_View_PresetBrowser::kMessageDirectoryMode);
    EXPECT_TRUE(browser->isDirectoryMode());
    EXPECT_FALSE(browser->isSearchMode());
    EXPECT_EQ(browser->getCurrentSearch(), search);
    send(KT_View_PresetBrowser::kMessageSearchMode);
    EXPECT_EQ(browser->getCurrentSearch(), search);
    send(KT_View_PresetBrowser::kMessageLeaveSearch);
    EXPECT_EQ(browser->getCurrentSearch(), nullptr);
}

TEST_F(BrowserTest, TagFilterChangesEditTheSearch)
{
    KT_RecordingContext context;
    viewMan->setContext(&context);
    auto* filter = child<KT_View_TagFilter>("_TagFilterView 1", { 0, 0, 300, 200 });
    browser->connectChildren();
    filter->receiveMessage(nullptr, KT_View_TagFilter::kMessageRelayout, 0, nullptr);
    // Finds a button in a filter row by the ID stored under the key. Buttons without that key are
    // passed over, the result is null when none matches, and the row itself must exist.
    auto button = [filter](const char* row, const char* key, int64_t id) {
        KT_StateButton::Control* found = nullptr;
        for (KT_ViewControl* c = filter->getRow(row)->firstChildControl(); c; c = c->nextControl())
            if (auto* b = dynamic_cast<KT_StateButton::Control*>(c); b && b->userValue<int64_t>(key)
                && *b->userValue<int64_t>(key) == id)
                found = b;
        return found;
    };
    // Opening the sub-category "Bass" (group 2) chooses it as a whole.
    ASSERT_NE(button("Categories", "SubGroupID", 2), nullptr);
    // Calls the filter's click handler directly with the button, so no screen position has to be
    // worked out.
    filter->mouseDelegate_mouseDown(button("Categories", "SubGroupID", 2), {}, 0);
    ASSERT_NE(browser->getCurrentSearch(), nullptr);
    EXPECT_EQ(browser->getCurrentSearch()->allInGroup, (std::vector<int64_t> { 2 }));
    const auto search = browser->getCurrentSearch();
    // Choosing one of its tags replaces the sub-category in the same search.
    filter->layout();
    // The row of sub-category tags depends on the category just opened, so its buttons are looked
    // up only after the layout() above; pointers found before it should not be reused.
    ASSERT_NE(button("SubCategories", "TagID", 20001), nullptr);
    filter->mouseDelegate_mouseDown(button("SubCategories", "TagID", 20001), {}, 0);
    EXPECT_EQ(browser->getCurrentSearch(), search);
    EXPECT_EQ(search->tagsIncluded, (std::vector<int64_t> { 20001 }));
    // A tag of the group and the whole group are not kept side by side: choosing the tag empties
    // the list of whole groups.
    EXPECT_TRUE(search->allInGroup.empty());
    // The context is local to this test while the editor lives on into TearDown, so the editor
    // must let go of it here.
    viewMan->setContext(nullptr);
}

TEST_F(BrowserTest, PathMenuListsTheComponentsUpToTheRoot)
{
    // The clicks at y 190 below fall inside this label, which covers 180 to 200.
    auto* label = child<KT_View_Label>("_DisplayPathLabel", { 0, 180, 200, 20 });
    browser->connectChildren();
    struct Case {
        std::string path;
        std::vector<std::string> entries;
    } cases[] = { { "/Local/Bass", { "Bass", "Local", "/" } }, { "/", { "/" } } };
    for (const Case& c : cases) {
        presets->setDisplayRootFolder(at(c.path), false);
        // Setting the root on the list is followed by this message by hand, after which the label
        // shows the new path.
        send(KT_View_PresetBrowser::kMessageFoldersChanged);
        EXPECT_EQ(label->getText(), c.path);
        // The menu handler below keeps a reference to this vector, which lives for one pass of the
        // loop. Each pass installs a new handler, and the onMenu call after the loop replaces the
        // last one before the next click.
        std::vector<std::string> entries;
        onMenu([&entries](const KT_Menu::Menu& menu) {
            for (const auto& item : menu.getEntries())
                entries.push_back(item->getText());
        });
        // The click opens the menu and still returns false.
        EXPECT_FALSE(browser->mouseDown({ 10, 190 }, KT_ViewControl::kModControl));
        EXPECT_EQ(entries, c.entries) << c.path;
    }
    // Choosing an entry makes that folder the display root; a plain click selects the display root.
    presets->setDisplayRootFolder(at("/Local/Bass"), false);
    onMenu([](const KT_Menu::Menu&) {}, choose("Local"));
    browser->mouseDown({ 10, 190 }, KT_ViewControl::kModControl);
    EXPECT_EQ(presets->getDisplayRootFolder(), at("/Local"));
    browser->mouseDown({ 10, 190 }, 0);
    EXPECT_EQ(presets->getSelectedFolder(), at("/Local"));
}

// The busy message carries a value: 2 reads "wait", 0 and 1 read "scan". The ready case comes last
// on purpose, since it shows the search field being enabled again after the earlier cases disabled
// it.
TEST_F(BrowserTest, IndicatorShowsTheDatabaseState)
{
    auto* indicator = child<KT_StateButton::Control>("_DatabaseUpdateIndicator");
    auto* field = child<KT_View_TextInput>("_SearchTextInput");
    browser->connectChildren();
    struct Case {
        int message;
        int value;
        const char* text;
        int state;
        bool searchEnabled;
    } cases[] = {
        { KT_View_PresetBrowser::kMessageDatabaseBusy, 2, "wait", 1, false },
        { KT_View_PresetBrowser::kMessageDatabaseBusy, 0, "scan", 1, false },
        { KT_View_PresetBrowser::kMessageDatabaseBusy, 1, "scan", 1, false },
        { KT_View_PresetBrowser::kMessageScanNeeded, 0, "refresh", 1, false },
        { KT_View_PresetBrowser::kMessageDatabaseReady, 0, "ready", 0, true },
    };
    for (const Case& c : cases) {
        send(c.message, c.value);
        EXPECT_EQ(indicator->text, c.text);
        EXPECT_EQ(indicator->getState(), c.state);
        EXPECT_EQ(field->isEnabled(), c.searchEnabled) << c.text;
    }
}

// The message value works as a switch: 1 while the tagger is shown makes the list skip its save
// redirects, 0 lets them apply again.
TEST_F(BrowserTest, TaggerShownSuspendsTheSaveRedirects)
{
    send(KT_View_PresetBrowser::kMessageTaggerShown, 1);
    EXPECT_TRUE(presets->areSaveRedirectsSkipped());
    send(KT_View_PresetBrowser::kMessageTaggerShown, 0);
    EXPECT_FALSE(presets->areSaveRedirectsSkipped());
}

// A label under the name of a stack gives no column entry, though the name matches. The pane
// itself has the right class, so it is still bound to the list and set up.
TEST_F(BrowserTest, ChildrenOfTheWrongClassCountAsAbsent)
{
    child<KT_View_Label>("_PresetManagerStack");
    auto* pane = child<KT_View_PresetManager>("_PresetManagerView");
    browser->connectChildren();
    EXPECT_TRUE(browser->getColumnEntries().empty());
    EXPECT_EQ(pane->getList(), presets);
    EXPECT_TRUE(pane->doubleClickEnabled);
    EXPECT_EQ(pane->getResizeTypeV(), KT_Layout::ResizePolicy::kFlexible);
}

TEST_F(BrowserTest, PropertiesAreExactlyTheFour)
{
    KT_View_Property records[KT_View_Property::kTableSize];
    // The count is asserted first because only that many records are filled in and the names below
    // are read from them.
    ASSERT_EQ(browser->getProperties(records, KT_View_Property::kTableSize), 4);
    EXPECT_STREQ(records[0].name, "columns");
    EXPECT_STREQ(records[3].name, "margin V");
}

} // namespace
} // namespace kt_test

namespace kt_test {
namespace {

// Records the messages the browser broadcasts through its host.
class CategoryRecorder : public KT_ViewControl {
public:
    using KT_ViewControl::KT_ViewControl;
    const char* getTypeName() const override { return "Recorder"; }
    // Sees each message sent to it, keeps the category ones with their value and module name, and
    // passes all of them on to the base class. A null data pointer is stored as an empty text.
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override
    {
        if (message == KT_View_PresetBrowser::kMessageShowCategory)
            shown.push_back({ value, data ? static_cast<const char*>(data) : "" });
        KT_ViewControl::receiveMessage(sender, message, value, data);
    }
    std::vector<std::pair<int, std::string>> shown;
};

// An indicator that counts its repaints.
class CountingIndicator : public KT_StateButton::Control {
public:
    using KT_StateButton::Control::Control;
    // Counts before forwarding, so the control still repaints as usual. Deriving from the state
    // button lets the browser accept it as its indicator.
    void invalidate() override
    {
        ++invalidated;
        KT_StateButton::Control::invalidate();
    }
    int invalidated = 0;
};

class BrowserMoreTest : public BrowserTest {
protected:
    /** The texts, checks and enabled flags of the view menu a view-menu button opens; picks `pick`. */
    struct Entry {
        std::string text;
        bool checked;
        bool enabled;
        // Lets a whole vector of entries be compared in one EXPECT_EQ.
        bool operator==(const Entry&) const = default;
    };
    // Returns the entries as they stood when the menu opened, before the pick took effect. The
    // value the browser returns goes to `result` when that is given.
    std::vector<Entry> viewMenu(KT_ViewControl* button, const std::string& pick = "", int* result = nullptr)
    {
        std::vector<Entry> entries;
        onMenu(
            [&entries](const KT_Menu::Menu& menu) {
                // Keeps the actions alone; separators and submenus fail the cast.
                for (const auto& item : menu.getEntries())
                    if (auto* action = dynamic_cast<const KT_Menu::Action*>(item.get()))
                        entries.push_back({ action->getText(), action->isChecked(), action->isEnabled() });
            },
            pick.empty() ? std::function<int(std::span<const KT_MenuItem>)> {} : choose(pick));
        // The menu handler runs inside this call, so `entries` is filled when it returns.
        const int r = browser->menuDelegate_performMenu(button, { 5, 5 }, 0);
        if (result)
            *result = r;
        return entries;
    }
};

TEST_F(BrowserMoreTest, ViewMenuTogglesTheInspectorAndItsTags)
{
    auto* ps = child<KT_View_Button>("_ViewMenuButtonPS");
    auto* pi = child<KT_View_Button>("_ViewMenuButtonPI");
    child<KT_Layout::Stack>("_PresetManagerStack");
    child<KT_Layout::Stack>("_PresetSelectorStack");
    child<KT_Layout::Stack>("_PresetInspectorStack");
    browser->columns = 5;
    if (presets->showPresetInspector())
        presets->toggleShowPresetInspector();
    browser->connectChildren();
    // One of the two buttons is visible at a time: this one while the inspector is hidden, the
    // other while it is shown.
    EXPECT_TRUE(ps->isVisible(false));
    EXPECT_FALSE(pi->isVisible(false));

    // Inspector hidden: the tag entry is there but cannot be used.
    const bool tagsShown = presets->showTagInspector();
    EXPECT_EQ(viewMenu(ps), (std::vector<Entry> { { "Show Preset Info", false, true },
                                { "Show Tags In Preset Info", tagsShown, false } }));

    int result = 0;
    viewMenu(ps, "Show Preset Info", &result);
    // Only the low byte of the result is compared.
    EXPECT_EQ(result & 0xff, 1);
    EXPECT_TRUE(presets->showPresetInspector());
    // The test does not ask for a layout itself; picking the entry has already given the
    // inspector's column a span of 1.
    EXPECT_EQ(browser->getColumnEntries().back().span, 1);
    EXPECT_FALSE(ps->isVisible(false));
    EXPECT_TRUE(pi->isVisible(false));

    // The tag entry is enabled now but still shows its old check mark, since the entries are noted
    // before the pick. The line after it sees the flag flipped.
    EXPECT_EQ(viewMenu(pi, "Show Tags In Preset Info"),
              (std::vector<Entry> { { "Show Preset Info", true, true }, { "Show Tags In Preset Info", tagsShown, true } }));
    EXPECT_NE(presets->showTagInspector(), tagsShown);
}

// The restore point is taken when the browser goes from hidden to visible, is kept through later
// preset loads and is dropped on hiding.
TEST_F(BrowserMoreTest, RestoreLabelFollowsThePointCapturedOnBecomingVisible)
{
    auto* label = child<KT_View_Label>("_RestoreLabel");
    auto* restore = child<KT_View_Button>("_RestoreButton");
    browser->connectChildren();
    // Showing and then hiding brings the browser to a known hidden state without a restore point,
    // so the later setVisible(true) is a real change.
    browser->setVisible(true, -1, false);
    browser->setVisible(false, -1, false);
    EXPECT_FALSE(presets->hasPresetSnapshot());
    presets->applyPresetChange("Sub", ".z2i", 0, false);
    // Clears any point left by loading the preset, so the one found below can only come from
    // becoming visible.
    presets->discardPresetSnapshot();

    browser->setVisible(true, -1, false);
    ASSERT_TRUE(presets->hasPresetSnapshot());
    EXPECT_STREQ(label->getText(), "Sub");

    // Another preset loaded meanwhile: the label keeps the captured name, RESTORE brings it back.
    presets->applyPresetChange("Rhodes", ".z2i", 0, false);
    send(KT_View_PresetBrowser::kMessagePresetChanged);
    EXPECT_STREQ(label->getText(), "Sub");
    EXPECT_EQ(restore->getActionCode(), fourCC("resP"));
    send(KT_View_PresetBrowser::kMessageRestore);
    EXPECT_EQ(presets->getCurrentPresetName(), "Sub");

    // Setting the same visibility again captures nothing new; hiding drops the point.
    presets->applyPresetChange("Rhodes", ".z2i", 0, false);
    browser->setVisible(true, -1, false);
    // "Rhodes" is the current preset at this moment; a second capture would have replaced "Sub"
    // with it.
    EXPECT_EQ(presets->getLoadedSnapshot()->name, "Sub");
    browser->setVisible(false, -1, false);
    EXPECT_FALSE(presets->hasPresetSnapshot());
    // Without a restore point the message changes nothing, and "Rhodes" stays loaded.
    send(KT_View_PresetBrowser::kMessageRestore);
    EXPECT_EQ(presets->getCurrentPresetName(), "Rhodes");
}

TEST_F(BrowserMoreTest, AdoptingASubCategorySearchShowsItsCategory)
{
    KT_Rect bounds { 0, 0, 10, 10 };
    auto* recorder = new CategoryRecorder(viewMan.get(), &bounds);
    // The recorder sits in the root view beside the browser and not inside it, so it sees only
    // what the browser sends beyond its own children.
    viewMan->getRootControl()->addControl(recorder, -1, false);
    child<KT_View_TagFilter>("_TagFilterView");
    browser->connectChildren();
    const int64_t sub = tagID("Bass", "Sub Bass");
    // The expected message value is the ID of the group the tag belongs to, looked up in the
    // database's tag description and not written as a number.
    const int64_t bassGroup = db->getTagsDescription().findGroupForTag(sub)->tagGroupID;
    struct Case {
        const char* name;
        std::vector<int64_t> tags;
        std::vector<int64_t> categories;
        std::vector<std::pair<int, std::string>> shown;
    } cases[] = {
        { "a tag of a sub-category", { sub }, {}, { { int(bassGroup), "Presets" } } },
        { "the sub-category whole", {}, { bassGroup }, { { int(bassGroup), "Presets" } } },
        { "no tags", {}, {}, {} },
    };
    for (const Case& c : cases) {
        // Expected messages are listed per case, so those of the case before must go.
        recorder->shown.clear();
        auto saved = db->getSavedSearches()->addSearch(c.name, c.tags, c.categories, std::nullopt, std::string(c.name));
        ASSERT_TRUE(saved);
        auto* savedFolder = static_cast<SearchesFolder*>(at("/Saved"));
        savedFolder->rebuild();
        // Searches of earlier cases stay in the saved folder, so the folder is found by the search
        // object it holds and not by being the first child.
        PresetFolder* folder = savedFolder->findFolderIf([&saved](const PresetFolder& f) {
            auto* item = dynamic_cast<const PresetSearchItemFolder*>(&f);
            return item && item->getItem() == saved;
        });
        ASSERT_NE(folder, nullptr);
        presets->setSelectedFolder(folder, false);
        send(KT_View_PresetBrowser::kMessageFolderSelected);
        EXPECT_EQ(browser->getCurrentSearch(), saved) << c.name;
        EXPECT_EQ(recorder->shown, c.shown) << c.name;
    }
}

// The third and fourth steps belong together: 0.505 is too small a move from the painted 0.5, yet
// 0.51 repaints although it is only 0.005 past the tick before. Small moves must add up and not
// get lost.
TEST_F(BrowserMoreTest, TimerRepaintsTheIndicatorOnlyWhenItsProgressMoves)
{
    auto* indicator = child<CountingIndicator>("_DatabaseUpdateIndicator", { 0, 0, 100, 20 });
    browser->connectChildren();
    EXPECT_EQ(indicator->progressDelegate, browser);
    EXPECT_FLOAT_EQ(browser->getProgress(indicator), db->getScanProgress());
    struct Step {
        float progress;
        bool repaint;
    } steps[] = { { 0.5f, true }, { 0.5f, false }, { 0.505f, false }, { 0.51f, true }, { 1.0f, true } };
    for (const Step& s : steps) {
        // Sets the progress directly in the database, so no scan has to run and the values are
        // exact.
        db->impl().mScanProgress = s.progress;
        indicator->invalidated = 0;
        browser->timer();
        EXPECT_EQ(indicator->invalidated > 0, s.repaint) << s.progress;
    }
    // Without an accessible database the progress is full.
    presets->setDatabase(nullptr);
    // With the database taken away there is no scan to wait for, so the bar reads as complete and
    // not as empty.
    EXPECT_EQ(browser->getProgress(indicator), 1.0f);
}

} // namespace
} // namespace kt_test
