// The preset inspector over a scanned database whose vocabulary has two
// sub-categories of "Categories", "Features" and "Character": what it shows of
// the loaded preset, its sections, its tag menu and the tag lists it sends to
// the engine.
#include "PaneFixture.h"

#include "KT_Layout.h"
#include "KT_RecordingContext.h"
#include "KT_SearchItem.h"
#include "KT_SearchList.h"
#include "KT_StateButton.h"
#include "KT_Tags.h"
#include "KT_View_Header.h"
#include "KT_View_Label.h"
#include "KT_View_PresetInspector.h"
#include "KT_View_Property.h"
#include "LogCapture.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace kt_test {
namespace {

// The inspector with its engine writes recorded.
class RecordingInspector : public KT_View_PresetInspector {
public:
    using KT_View_PresetInspector::KT_View_PresetInspector;
    // Records the write and does not pass it on to the base class, so nothing pushed here changes
    // the engine's texts. A test that needs the engine's answer has to play it with setText() and
    // setParameterValue().
    void ParameterValueSet(int port, const void* value) override
    {
        // A null value is recorded as an empty text, because a std::string must not be built from
        // a null pointer. In the record the two look the same.
        sent.push_back({ port, value ? static_cast<const char*>(value) : "" });
    }
    // Port and text of each write, in the order they were made. Nothing empties it between steps,
    // so a comparison covers all writes since SetUp().
    std::vector<std::pair<int, std::string>> sent;
};

// A test sets up its tags first, then calls load(), then looks at the labels, sections and menus.
// Pointers to labels and buttons belong to the content of the moment and should be fetched again
// after a rebuild.
class InspectorTest : public PaneDatabaseTest {
protected:
    // Created in SetUp() and handed to the root control there; the fixture keeps a plain pointer
    // and does not delete it.
    RecordingInspector* inspector = nullptr;
    TestList* presets = nullptr;
    // As a member of this class it is destroyed before the members of the base fixtures, the view
    // manager among them, which is why TearDown() takes it out of the view manager first.
    KT_RecordingContext context;
    int64_t sub = 0;
    int64_t rhodes = 0;

    // One quoted text holds both sub-categories: a name before a colon starts a new group, so Bass
    // gets Synth Bass and Sub Bass, and Keys gets Piano and Organ. "Features" and "Character" have
    // no such names, and their tags sit directly under them.
    std::string tagDefinitions() const override
    {
        return "Favourites: 4\nCategories:\n'Bass: Synth Bass, Sub Bass, Keys: Piano, Organ'\n" + features()
            + "Character:\n'Warm, Cold'\n";
    }
    // Returns the whole definition with its closing line break, so that a derived fixture can drop
    // the category by returning an empty text without leaving a blank line in the vocabulary.
    virtual std::string features() const { return "Features:\n'Arp, Gate'\n"; }
    void SetUp() override
    {
        // Goes first because everything below builds on the base fixture: the list, the view
        // manager and the database.
        PaneDatabaseTest::SetUp();
        makeList();
        // The list is moved into the view tree here, so from now on it is reached through this
        // pointer and no longer through `list`.
        presets = &install(std::move(list));
        viewMan->setContext(&context);
        sub = *db->findPresetIDForFile((this->presets_dir() / "Local/Bass/Sub.z2i").string());
        rhodes = *db->findPresetIDForFile((this->presets_dir() / "Local/Keys/Rhodes.z2i").string());
        // The tests calculate with this size: a content width of 200 - 16 = 184 beside the scroll
        // bar, and a height of 300 that longer content has to exceed before it scrolls.
        KT_Rect bounds { 0, 0, 200, 300 };
        inspector = new RecordingInspector(viewMan.get(), &bounds);
        viewMan->getRootControl()->addControl(inspector, -1, false);
        inspector->setVisible(true, -1, false);
    }
    void TearDown() override
    {
        // Must come before the base class takes its parts down, so that the view manager does not
        // keep a pointer to a context that is about to go.
        viewMan->setContext(nullptr);
        PaneDatabaseTest::TearDown();
    }
    // The member `presets` of this class, the list, hides the base member of the same name, the
    // folder on disk. The qualified name is the way to the folder.
    fs::path presets_dir() const { return PaneDatabaseTest::presets; }
    PresetFolder* at(const std::string& path) { return presets->getRootFolder()->findDBPathInPresets(path); }
    /** Loads the preset (as the engine reports it) with the engine's meta texts, then builds the content. */
    void load(int64_t presetID, const std::string& name, std::vector<std::pair<const char*, std::string>> meta = {})
    {
        // Clears what an earlier load left behind. Without this the second case of a loop would
        // still show the author and bank of the first.
        for (const char* key : { "MetaA", "MetaB", "MetaD", "MetaH", "MetaCat", "MetaF", "MetaCha" })
            setText(key, "");
        for (const auto& [key, value] : meta)
            setText(key, value);
        // The texts are set before the preset change and the build, so the content made below
        // already finds them.
        presets->applyPresetChange(name, ".z2i", presetID, true);
        send(KT_View_PresetInspector::kMessageControlsBuilt);
        // The preset change asked for a rebuild at the next repaint.
        inspector->layoutBeforePaint();
    }
    /** The engine's text of the tags. */
    std::string names(const std::vector<int64_t>& tagIDs) { return db->getTagsDescription().joinTagNames(tagIDs); }
    void send(int message, void* data = nullptr) { inspector->receiveMessage(nullptr, message, 0, data); }
    // A missing label gives a text of its own instead of a crash, and the comparison can tell it
    // from a label that is there but empty.
    static std::string text(const KT_View_Label* label) { return label ? label->getText() : "(none)"; }
    /** The texts of the section's tag buttons. */
    static std::vector<std::string> buttons(const KT_View_Header* section)
    {
        // The buttons are not direct children of the section: its first child is the flow that
        // holds them. Children of other types are skipped, and a null section gives an empty list,
        // the same as a section without tags.
        std::vector<std::string> texts;
        const KT_ViewControl* flow = section ? section->firstChildControl() : nullptr;
        for (const KT_ViewControl* c = flow ? flow->firstChildControl() : nullptr; c; c = c->nextControl())
            if (auto* b = dynamic_cast<const KT_StateButton::Control*>(c))
                texts.push_back(b->text);
        return texts;
    }
    // Returns the first button with exactly this text, or null. A tag from a sub-category carries
    // the group in its text, as in "Bass:Sub Bass", while a tag of "Features" is found by its bare
    // name.
    KT_StateButton::Control* button(const KT_View_Header* section, const std::string& name)
    {
        const KT_ViewControl* flow = section ? section->firstChildControl() : nullptr;
        for (KT_ViewControl* c = flow ? flow->firstChildControl() : nullptr; c; c = c->nextControl())
            if (auto* b = dynamic_cast<KT_StateButton::Control*>(c); b && b->text == name)
                return b;
        return nullptr;
    }
    /** The type names of the stack's children, headers by their caption. */
    std::vector<std::string> stackShape()
    {
        // Needs built content, as the stack is used without a check. A spacer is written as "-",
        // so one comparison covers the order of the sections and the gaps between them.
        std::vector<std::string> shape;
        for (const KT_ViewControl* c = inspector->getContentStack()->firstChildControl(); c; c = c->nextControl())
            if (auto* header = dynamic_cast<const KT_View_Header*>(c))
                shape.push_back(header->getLabelText());
            else if (dynamic_cast<const KT_Layout::Spacer*>(c))
                shape.push_back("-");
            else
                shape.push_back(c->getName());
        return shape;
    }
    /** The top-level entries of the menu a context click on the control opens; picks `pick`. */
    std::vector<std::string> menuOf(KT_ViewControl* control, const std::string& pick = "")
    {
        std::vector<std::string> entries;
        // The handler has to be in place before the click below, since the menu opens within that
        // call.
        onMenu(
            [&entries](const KT_Menu::Menu& menu) {
                for (const auto& item : menu.getEntries()) {
                    // The state is written into the text, so comparing the entries also checks it:
                    // a checked tag reads "[x] Gate", a disabled action ends in " (off)", a
                    // submenu in " >". Entries of other types are left out of the list.
                    if (auto* action = dynamic_cast<const KT_Menu::Action*>(item.get()))
                        entries.push_back(std::string(action->isChecked() ? "[x] " : "") + action->getText()
                            + (action->isEnabled() ? "" : " (off)"));
                    else if (auto* subMenu = dynamic_cast<const KT_Menu::Menu*>(item.get()))
                        entries.push_back(subMenu->getText() + " >");
                }
            },
            pick.empty() ? std::function<int(std::span<const KT_MenuItem>)> {} : choose(pick));
        // A result of 1 means that the inspector opened its menu; without a database the
        // inspector's menuForTag() answers 0.
        EXPECT_EQ(inspector->menuDelegate_performMenu(control, { 5, 5 }, KT_ViewControl::kModControl), 1);
        return entries;
    }
};

TEST_F(InspectorTest, ShowsTheLoadedPresetFromItsRecordAndTheEngine)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::string>> meta;
        std::string author;
        std::string bank;
    } cases[] = {
        { "with author and bank", { { "MetaA", "Ann" }, { "MetaB", "Factory" } }, "by Ann", "in Factory" },
        { "empty author and bank", {}, "by [no Author]", "in [no Bank]" },
    };
    for (const Case& c : cases) {
        load(sub, "Sub", c.meta);
        EXPECT_EQ(text(inspector->getNameLabel()), "Sub") << c.name;
        EXPECT_EQ(text(inspector->getPathLabel()), (presets_dir() / "Local/Bass/Sub.z2i").string()) << c.name;
        EXPECT_EQ(text(inspector->getAuthorLabel()), c.author) << c.name;
        EXPECT_EQ(text(inspector->getBankLabel()), c.bank) << c.name;
        // With a preset loaded, both cases keep the label visible, as an empty author shows its
        // placeholder. The label is hidden when there is no preset or more than one is selected.
        EXPECT_TRUE(inspector->getAuthorLabel()->isVisible(false));
        EXPECT_TRUE(inspector->isTagColourMode());
    }
}

// A bank the engine read from a file may be longer than its parameter's size: shown cut before the letter that
// reaches past it, never inside one.
TEST_F(InspectorTest, ABankLongerThanItsParameterShowsWholeLetters)
{
    // Comes before the state is replaced, because load() empties the meta texts and would wipe the
    // long bank.
    load(sub, "Sub");
    std::string letters;
    for (int i = 0; i < 43; ++i)
        letters += "\xE2\x82\xAC"; // 129 bytes
    // The bank goes in through a state text, as from a file, since this way the engine keeps it at
    // full length.
    const std::string state = "/*@Meta\n\nBank:\n'" + letters + "'\n\nAuthor:\n'Ann'\n\n*/\n";
    engine.setStateInfo(state.c_str(), int(state.size()) + 1, false);
    // Qualified because the fixture's own text(), which takes a label, hides the base function
    // that reads an engine text.
    ASSERT_EQ(PresetListTest::text("MetaB"), letters) << "the engine keeps the whole bank";
    send(KT_View_PresetInspector::kMessageControlsBuilt);
    inspector->layoutBeforePaint();
    // Each letter has 3 bytes, so 43 letters make 129. The cut keeps 42 whole letters, 42 * 3 =
    // 126 bytes; the 43rd would end at byte 129, past the limit, and is dropped entirely rather
    // than split.
    EXPECT_EQ(text(inspector->getBankLabel()), "in " + letters.substr(0, 126));
    EXPECT_EQ(text(inspector->getAuthorLabel()), "by Ann");
}

// With no preset loaded the inspector shows no placeholders for one: no "[Loaded]" path, no "in [no Bank]"
// and "by [no Author]".
TEST_F(InspectorTest, WithoutAPresetNoPlaceholdersShow)
{
    // Both names, together with the ID 0, stand for "no preset".
    for (const char* none : { "", "..." }) {
        presets->applyPresetChange(none, "", 0, false);
        ASSERT_FALSE(presets->getCurrentPresetID());
        send(KT_View_PresetInspector::kMessageControlsBuilt);
        inspector->layoutBeforePaint();
        // The name and path labels still exist and are merely empty, while the author and bank
        // labels are hidden.
        ASSERT_NE(inspector->getPathLabel(), nullptr);
        EXPECT_EQ(text(inspector->getNameLabel()), "") << none;
        EXPECT_EQ(text(inspector->getPathLabel()), "") << none;
        EXPECT_FALSE(inspector->getAuthorLabel()->isVisible(false)) << none;
        EXPECT_FALSE(inspector->getBankLabel()->isVisible(false)) << none;
        // Nothing to describe: every section shrinks to its title.
        for (KT_View_Header* section : { inspector->getDescriptionSection(), inspector->getCategoriesSection() })
            EXPECT_FALSE(section->firstChildControl()->isVisible(false)) << section->getLabelText() << none;
    }
}

TEST_F(InspectorTest, TwoSelectedPresetsShowAMultipleSelection)
{
    // Loaded first so that there is a single preset to return to once the selection is cleared.
    load(sub, "Sub", { { "MetaA", "Ann" } });
    PresetFolder* two = presets->getRootFolder()->addChild(std::make_unique<FixedFolder>(
        "Two", std::vector<KT_Presets::PresetRecord> { *db->getPreset(sub), *db->getPreset(rhodes) }));
    presets->setSelectedFolder(two, false);
    std::vector<const PresetListItem*> rows;
    for (const PresetListItem& row : presets->getRows())
        rows.push_back(&row);
    // Stops the test here if the folder gave fewer rows, because rows[1] is used next.
    ASSERT_GE(rows.size(), 2u);
    presets->addToPresetSelection(rows[0], false);
    presets->addToPresetSelection(rows[1], false);
    // Builds the content directly, so no repaint is needed before the labels are read.
    inspector->updateContent();
    EXPECT_EQ(text(inspector->getNameLabel()), "[Multiple Selection]");
    EXPECT_EQ(text(inspector->getPathLabel()), "");
    EXPECT_FALSE(inspector->getAuthorLabel()->isVisible(false));
    EXPECT_FALSE(inspector->getBankLabel()->isVisible(false));

    // One selected again: the loaded preset.
    presets->clearPresetSelection(false);
    inspector->updateContent();
    EXPECT_EQ(text(inspector->getNameLabel()), "Sub");
    EXPECT_TRUE(inspector->getAuthorLabel()->isVisible(false));
}

TEST_F(InspectorTest, TextSectionsWrapAndCollapse)
{
    load(sub, "Sub", { { "MetaD", "one\ntwo\nthree" }, { "MetaH", "" } });
    KT_View_Header* description = inspector->getDescriptionSection();
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->getLabelText(), "DESCRIPTION");
    auto* label = dynamic_cast<KT_View_Label*>(description->firstChildControl());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLines().size(), 3u);
    // Three lines in 48 pixels, which is 16 for each line.
    EXPECT_EQ(label->getPosition()->h, 48);
    // An empty text shows no empty box under its title.
    KT_View_Header* usage = inspector->getUsageSection();
    ASSERT_NE(usage, nullptr);
    EXPECT_FALSE(usage->firstChildControl()->isVisible(false));
    EXPECT_TRUE(label->isVisible(false));

    // Collapsing hides the label and does not delete it: the same pointer is used through both
    // changes.
    description->setCollapsed(true);
    EXPECT_FALSE(label->isVisible(false));
    description->setCollapsed(false);
    EXPECT_TRUE(label->isVisible(false));
}

TEST_F(InspectorTest, SectionsFollowTheVocabularyAndTheirTags)
{
    // The tags are given here through the engine's texts alone, with no addTag(), so the buttons
    // are shown to come from those texts and not from the preset's tags in the database.
    load(sub, "Sub", { { "MetaCat", names({ tagID("Bass", "Sub Bass"), tagID("Keys", "Organ") }) }, { "MetaF", "Gate" },
                         { "MetaCha", "Warm" } });
    // Each section after the first labels brings one spacer in front of it, and none follows the
    // last section.
    EXPECT_EQ(stackShape(), (std::vector<std::string> { "Name", "Path", "Bank", "Author", "-", "DESCRIPTION", "-",
                                "USAGE", "-", "CATEGORIES", "-", "FEATURES", "-", "CHARACTER" }));
    EXPECT_EQ(buttons(inspector->getCategoriesSection()), (std::vector<std::string> { "Bass:Sub Bass", "Keys:Organ" }));
    EXPECT_EQ(buttons(inspector->getFeaturesSection()), (std::vector<std::string> { "Gate" }));
    EXPECT_EQ(buttons(inspector->getCharacterSection()), (std::vector<std::string> { "Warm" }));
    KT_StateButton::Control* gate = button(inspector->getFeaturesSection(), "Gate");
    ASSERT_NE(gate, nullptr);
    // The button carries its tag's ID as user data and names the inspector as its menu delegate. A
    // context click on it can thus be answered by the inspector for that very tag.
    EXPECT_EQ(gate->getUserData<int64_t>("TagID"), tagID("Features", "Gate"));
    EXPECT_EQ(gate->menuDelegate, inspector);
    EXPECT_EQ(gate->getPosition()->h, inspector->tagItemHeight);
}

TEST_F(InspectorTest, TagInspectorOffHidesOnlyTheCategories)
{
    load(sub, "Sub");
    // The calls below flip the setting instead of setting it, so the test depends on its being on
    // at the start. The message after each flip tells the inspector to apply it.
    ASSERT_TRUE(presets->showTagInspector());
    presets->toggleShowTagInspector();
    send(KT_View_PresetInspector::kMessageTagInspectorToggled);
    EXPECT_FALSE(inspector->getCategoriesSection()->isVisible(false));
    EXPECT_TRUE(inspector->getFeaturesSection()->isVisible(false));
    EXPECT_TRUE(inspector->getCharacterSection()->isVisible(false));
    presets->toggleShowTagInspector();
    send(KT_View_PresetInspector::kMessageTagInspectorToggled);
    EXPECT_TRUE(inspector->getCategoriesSection()->isVisible(false));
}

TEST_F(InspectorTest, GroupedSubMenusCountThePresetsTags)
{
    // The tag is put into the database and, below, into the engine's text, so that both sides
    // agree on it.
    ASSERT_TRUE(presets->addTag(sub, tagID("Bass", "Sub Bass"), 0));
    load(sub, "Sub", { { "MetaCat", names({ tagID("Bass", "Sub Bass") }) } });
    // The click is on the section and not on a button, so there is no "Remove Tag" entry. Sub Bass
    // counts for its group, giving Bass 1, and Keys has none.
    EXPECT_EQ(menuOf(inspector->getCategoriesSection()),
              (std::vector<std::string> { "Create Search from Tags", "Bass (1) >", "Keys (0) >" }));
    // Without meta data every count is 0.
    load(rhodes, "Rhodes");
    EXPECT_EQ(menuOf(inspector->getCategoriesSection()),
              (std::vector<std::string> { "Create Search from Tags", "Bass (0) >", "Keys (0) >" }));
}

TEST_F(InspectorTest, RemovingACheckedTagPushesItsCategory)
{
    // The database gets the same three tags that the engine's texts name below, so that unchecking
    // one has something to remove.
    ASSERT_TRUE(presets->addTag(sub, tagID("Character", "Warm"), 0));
    ASSERT_TRUE(presets->addTag(sub, tagID("Features", "Arp"), 0));
    ASSERT_TRUE(presets->addTag(sub, tagID("Features", "Gate"), 0));
    load(sub, "Sub", { { "MetaF", "Arp, Gate" }, { "MetaCha", "Warm" } });
    KT_StateButton::Control* gate = button(inspector->getFeaturesSection(), "Gate");
    ASSERT_NE(gate, nullptr);
    // Picking the checked entry "Gate" removes that tag. The "[x] " is added by menuOf() for the
    // comparison and is not part of the name to pick.
    EXPECT_EQ(menuOf(gate, "Gate"), (std::vector<std::string> { "Remove Tag 'Gate'", "Create Search from Tags",
                                        "[x] Arp", "[x] Gate" }));
    // The push waits for the repaints after the change (the list's own notice of the change rebuilds first).
    EXPECT_TRUE(inspector->sent.empty());
    inspector->layoutBeforePaint();
    inspector->layoutBeforePaint();
    // What is sent is the category's complete remaining list and not the difference: from Arp and
    // Gate, Arp is left. Nothing is sent for "Character", whose tags did not change.
    EXPECT_EQ(inspector->sent, (std::vector<std::pair<int, std::string>> {
                                   { KT_View_PresetInspector::kPortFeatures, names({ tagID("Features", "Arp") }) } }));

    // The engine's answer refreshes the content.
    setText("MetaF", "Arp");
    // Plays the engine's answer. Its text is changed first, so that the refreshed content reads
    // the new list.
    inspector->setParameterValue(KT_View_PresetInspector::kPortFeatures, "Arp");
    inspector->layoutBeforePaint();
    EXPECT_EQ(buttons(inspector->getFeaturesSection()), (std::vector<std::string> { "Arp" }));
    // The answer must not be sent back as a new write, or inspector and engine would keep
    // answering each other.
    EXPECT_EQ(inspector->sent.size(), 1u);
}

TEST_F(InspectorTest, SearchFromTagsShowsTheFirstSubCategoryAndSelectsTheSearch)
{
    const int64_t subBass = tagID("Bass", "Sub Bass");
    const int64_t warm = tagID("Character", "Warm");
    ASSERT_TRUE(presets->addTag(sub, subBass, 0));
    ASSERT_TRUE(presets->addTag(sub, warm, 0));
    load(sub, "Sub", { { "MetaCat", names({ subBass }) }, { "MetaCha", "Warm" } });
    const size_t before = db->getSearchHistory()->getItems().size();
    // Drops the messages from loading, so that the count below covers just the menu choice.
    recorder->messages.clear();
    menuOf(button(inspector->getCharacterSection(), "Warm"), "Create Search from Tags");
    ASSERT_EQ(db->getSearchHistory()->getItems().size(), before + 1);
    const auto& made = db->getSearchHistory()->getItems().back();
    // Sorted in a copy, as the order in the search does not matter here. The expected list is not
    // sorted, so it relies on the tags of "Categories" having lower IDs than those of "Character",
    // as in the vocabulary's order.
    std::vector<int64_t> tags = made->tagsIncluded;
    std::sort(tags.begin(), tags.end());
    EXPECT_EQ(tags, (std::vector<int64_t> { subBass, warm }));
    EXPECT_EQ(made->searchPath, "");
    ASSERT_EQ(recorder->count(KT_View_PresetInspector::kMessageShowCategory), 1);
    for (const Message& m : recorder->messages) {
        if (m.number == KT_View_PresetInspector::kMessageShowCategory) {
            // The click was on Warm in "Character", yet the message names the group of Sub Bass:
            // the category to show comes from the preset's sub-category tag and not from the
            // clicked button.
            EXPECT_EQ(m.value, db->getTagsDescription().findGroupForTag(subBass)->tagGroupID);
        }
    }
}

TEST_F(InspectorTest, NameInputRenamesOnlyWithANewNameOfTheNameType)
{
    load(sub, "Sub");
    LogCapture log;
    inspector->setNameInput("Sub");
    // The data pointer carries the kind of text as a number and is not an address to read from.
    // The second message uses a number of another kind to reach the refusal.
    send(KT_View_PresetInspector::kMessageTextInputFinished, reinterpret_cast<void*>(KT_View_PresetInspector::kMetaName));
    send(KT_View_PresetInspector::kMessageTextInputFinished, reinterpret_cast<void*>(intptr_t(1)));
    // Taken once after both messages, so the two log lines are looked for in the same text.
    const std::string lines = log.take();
    EXPECT_NE(lines.find("no new name given - current preset rename discarded"), std::string::npos) << lines;
    EXPECT_NE(lines.find("unsupported meta data type for text input."), std::string::npos) << lines;
    EXPECT_TRUE(fs::exists(presets_dir() / "Local/Bass/Sub.z2i"));
}

TEST_F(InspectorTest, PresetSelectionAndVisibilityChangesRebuildAtTheNextRepaint)
{
    load(sub, "Sub");
    ASSERT_FALSE(inspector->isRebuildPending());
    // Its address alone matters: it is a sender that is not the inspector's list.
    int other = 0;
    // The cases run in this order on one inspector. "Visibility unchanged" has to come before
    // "hidden", which leaves the inspector invisible.
    struct Case {
        const char* name;
        std::function<void()> act;
        bool rebuild;
    } cases[] = {
        { "preset changed", [&] { send(KT_View_PresetInspector::kMessagePresetChanged); }, true },
        { "selection of the list", [&] { send(KT_View_PresetInspector::kMessageSelectionChanged, presets); }, true },
        { "selection of another list", [&] { send(KT_View_PresetInspector::kMessageSelectionChanged, &other); }, false },
        { "visibility unchanged", [&] { send(KT_View_PresetInspector::kMessageVisibilityChanged); }, false },
        { "hidden",
            [&] {
                inspector->setVisible(false, -1, false);
                send(KT_View_PresetInspector::kMessageVisibilityChanged);
            },
            true },
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(inspector->isRebuildPending(), c.rebuild) << c.name;
        // The repaint clears the request, also while the inspector is hidden, so each case starts
        // with nothing pending.
        inspector->layoutBeforePaint();
        EXPECT_FALSE(inspector->isRebuildPending()) << c.name;
    }
}

// The editor can show the inspector before the preset database can be read (it is opening, or another
// instance holds it): nothing is built then, and the first repaint once it can builds the content (it stayed
// empty).
TEST_F(InspectorTest, WithoutADatabaseNothingIsBuiltAndTheMenuIsRefusedUntilItOpens)
{
    // Taken away before the load, so the preset change and the build message both arrive while
    // there is no database.
    presets->setDatabase(nullptr);
    load(sub, "Sub");
    EXPECT_EQ(inspector->getContentStack(), nullptr);
    EXPECT_EQ(inspector->menuForTag({ 0, 0 }, 0, "", std::nullopt, 1), 0);
    // A repaint that still finds no database must leave things as they are and not use up the
    // chance to build later.
    inspector->layoutBeforePaint();
    EXPECT_EQ(inspector->getContentStack(), nullptr);
    presets->setDatabase(db);
    // No message is sent after the database is back; the repaint by itself has to notice it and
    // build.
    inspector->layoutBeforePaint();
    ASSERT_NE(inspector->getContentStack(), nullptr);
    EXPECT_EQ(text(inspector->getNameLabel()), "Sub");
}

TEST_F(InspectorTest, TheWheelScrollsTheContentUnderTheBar)
{
    std::string longText;
    // At 16 pixels a line, 30 lines take at least 480, more than the inspector's height of 300, so
    // there is something to scroll.
    for (int i = 0; i < 30; ++i)
        longText += "line\n";
    load(sub, "Sub", { { "MetaD", longText } });
    KT_Layout::Stack* stack = inspector->getContentStack();
    // Painting lays the content out; the positions below are valid only after it, and the wheel's
    // movement likewise shows in the stack after the next paint.
    inspector->paintTree(&context, *inspector->getPosition(), true, false, false);
    ASSERT_GT(stack->getPosition()->h, inspector->getPosition()->h);
    EXPECT_EQ(stack->getPosition()->y, 0);
    EXPECT_EQ(inspector->getContentRect().w, 200 - 16);
    inspector->mouseWheel(-3, 0);
    inspector->paintTree(&context, *inspector->getPosition(), true, false, false);
    EXPECT_LT(stack->getPosition()->y, 0);
    EXPECT_EQ(stack->getPosition()->y, -inspector->getScrollBar().getPosition());
    // Positions of the rows are not relative to the stack: the first row has the same y as the
    // stack itself and has to move along with it.
    EXPECT_EQ(inspector->getNameLabel()->getPosition()->y, stack->getPosition()->y);
}

// A skin's layout stack sizes the inspector only in the paint that shows it, after the content was built at
// the width it had then: the rows follow the new width before they are painted; a move alone keeps them.
TEST_F(InspectorTest, RowsFollowAWidthTheInspectorGetsAfterItsContentWasBuilt)
{
    load(sub, "Sub", { { "MetaD", "A deep sub bass." } });
    ASSERT_EQ(inspector->getNameLabel()->getPosition()->w, 200 - 16);
    inspector->setSize(320, 300);
    inspector->paintTree(&context, *inspector->getPosition(), true, false, false);
    // Fetched anew, because following the new width may replace the labels.
    ASSERT_NE(inspector->getNameLabel(), nullptr);
    EXPECT_EQ(inspector->getContentRect().w, 320 - 16);
    for (const KT_ViewControl* row = inspector->getContentStack()->firstChildControl(); row; row = row->nextControl())
        EXPECT_EQ(row->getPosition()->w, 320 - 16) << row->getName();
    EXPECT_EQ(text(inspector->getNameLabel()), "Sub");

    // The pointer is kept on purpose: if it is still the same after the move and the paint, the
    // content was not rebuilt.
    const KT_View_Label* before = inspector->getNameLabel();
    inspector->moveBy(false, false, 10, 0);
    inspector->paintTree(&context, *inspector->getPosition(), true, false, false);
    EXPECT_EQ(inspector->getNameLabel(), before) << "a move made the content anew";
    EXPECT_EQ(inspector->getNameLabel()->getPosition()->x, 10);
}

TEST_F(InspectorTest, PropertiesAreTheFifteenThenTheResizeRecords)
{
    KT_View_Property records[KT_View_Property::kTableSize];
    // 15 records of its own at indexes 0 to 14, then 4 for resizing at 15 to 18, which makes 19.
    ASSERT_EQ(inspector->getProperties(records, KT_View_Property::kTableSize), 19);
    EXPECT_STREQ(records[0].name, "layout line height");
    EXPECT_STREQ(records[14].name, "content font size");
    EXPECT_STREQ(records[15].name, "Resize Type H");
}

// A vocabulary without "Features".
class InspectorWithoutFeaturesTest : public InspectorTest {
protected:
    std::string features() const override { return ""; }
};

TEST_F(InspectorWithoutFeaturesTest, CategoriesAreFollowedByOneSpacerAndTheCharacter)
{
    load(sub, "Sub");
    EXPECT_EQ(inspector->getFeaturesSection(), nullptr);
    // The missing section takes its spacer with it, leaving 12 entries instead of 14 and no two
    // gaps in a row.
    EXPECT_EQ(stackShape(), (std::vector<std::string> { "Name", "Path", "Bank", "Author", "-", "DESCRIPTION", "-",
                                "USAGE", "-", "CATEGORIES", "-", "CHARACTER" }));
}

} // namespace
} // namespace kt_test
