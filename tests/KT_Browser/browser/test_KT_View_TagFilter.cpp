/*
 * Builds a KT_View_TagFilter in the fixture's view tree, clicks its buttons through the mouse
 * delegate call and checks the two lists it keeps, chosen tags and chosen sub-categories. Clicks
 * are expected to reach the recording delegate, while changes made through setFilterTags,
 * clearFilterTags or a message are not. Some rows are rebuilt later, in layout() or on a paint, so
 * tests call layout() before reading a row that a click has changed. A rebuild may replace the
 * buttons, so pointers to them are looked up again afterwards.
 */
#include "TagPaneFixture.h"

#include "KT_Graphic.h"
#include "KT_View_Header.h"
#include "KT_View_Property.h"
#include "KT_View_TagFilter.h"

#include <cstdio>

namespace kt_test {
namespace {

using IDs = std::vector<int64_t>;
using Button = KT_StateButton::Control;
using Filter = KT_View_TagFilter;

// A graphic that draws nothing: only its identity matters here.
class BlankGraphic : public KT_Graphic {
public:
    using KT_Graphic::KT_Graphic;
    void drawFrame(KT_Context*, const KT_Rect&, int, int, float, float, float) override {}
};

class RecordingDelegate : public KT_TagFilterDelegate {
public:
    // Stores both lists as they were at the time of the call, so a test can check the number of
    // notifications as well as the contents of the last one.
    void tagFilterChanged(const IDs& tags, const IDs& categories) override { calls.push_back({ tags, categories }); }
    std::vector<std::pair<IDs, IDs>> calls;
};

class TagFilterTest : public TagPaneTest {
protected:
    Filter* filter = nullptr;
    RecordingDelegate told;

    void SetUp() override
    {
        TagPaneTest::SetUp();
        filter = makeFilter({ 0, 0, 316, 400 });
    }
    // The relayout message comes last, once the filter is in the tree, visible and has its
    // delegate; it builds the rows, so a test can read them without calling layout(). Filters made
    // here share the one delegate, so told counts the clicks on any of them.
    Filter* makeFilter(KT_Rect bounds)
    {
        auto* f = new Filter(viewMan.get(), &bounds);
        viewMan->getRootControl()->addControl(f, -1, false);
        f->setVisible(true, -1, false);
        f->delegate = &told;
        f->receiveMessage(nullptr, Filter::kMessageRelayout, 0, nullptr);
        return f;
    }
    std::vector<Button*> row(const char* name) { return buttonsIn(filter->getRow(name)); }
    // Looks for the ID as a tag first and as a sub-category second on each button, so one helper
    // serves both kinds of row. The first match wins: in the row of chosen tags that would be the
    // label, not the delete button beside it.
    Button* button(const char* rowName, int64_t id)
    {
        for (Button* b : row(rowName))
            if (idOf(b, "TagID") == id || idOf(b, "SubGroupID") == id)
                return b;
        // ADD_FAILURE rather than FAIL, because FAIL returns from the function without a value and
        // this one has to return a pointer.
        ADD_FAILURE() << rowName << " has no button " << id;
        return nullptr;
    }
    // Calls the delegate method directly with the button, so no hit test takes place and a button
    // can be clicked wherever it lies, even scrolled out of sight.
    void click(Button* b, int modifiers = 0) { filter->mouseDelegate_mouseDown(b, {}, modifiers); }
    void clickSubGroup(int64_t group, int modifiers = 0) { click(button("Categories", group), modifiers); }
    /** Clicks a tag of the open sub-category; the row is rebuilt first, as before a repaint. */
    void clickSubGroupTag(int64_t tag)
    {
        filter->layout();
        click(button("SubCategories", tag));
    }
    IDs tags() const { return filter->getSelectedTags(); }
    IDs subGroups() const { return filter->getSelectedCategories(); }
};

class FlatTagFilterTest : public TagFilterTest {
protected:
    bool groups() const override { return false; }
};

std::vector<std::string> labels(const std::vector<Button*>& buttons)
{
    std::vector<std::string> out;
    for (Button* b : buttons)
        out.push_back(b->text);
    return out;
}

TEST_F(TagFilterTest, SectionsInDescriptionOrderWithGroupedCategories)
{
    std::vector<std::string> headers;
    // The cast is unchecked: it relies on the direct child controls of the content stack being
    // section headers, with the rows inside them.
    for (KT_ViewControl* c = filter->getContentStack()->firstChildControl(); c; c = c->nextControl())
        headers.push_back(static_cast<KT_View_Header*>(c)->getLabelText());
    EXPECT_EQ(headers, (std::vector<std::string> { "CATEGORIES", "FEATURES", "CHARACTER", "FAVOURITES" }));

    // Three rows for "Categories": the sub-categories, then two rows that stay hidden while empty.
    EXPECT_EQ(labels(row("Categories")), (std::vector<std::string> { "Bass", "Lead" }));
    for (const char* name : { "SubCategories", "SelectedCategoryTags" }) {
        ASSERT_NE(filter->getRow(name), nullptr) << name;
        EXPECT_FALSE(filter->getRow(name)->isVisible(false)) << name;
    }
    EXPECT_EQ(labels(row("Features")), (std::vector<std::string> { "Arp", "Gate" }));
    // Pairs carry their partner; the favourites skip junk (mark 0) and show the marks' numbers.
    std::vector<int64_t> partners;
    for (Button* b : row("Character"))
        partners.push_back(idOf(b, "PairTagID"));
    // The buttons run warm, cold, bright, dark, so their partners read cold, warm, dark, bright.
    EXPECT_EQ(partners, (IDs { tag::cold, tag::warm, tag::dark, tag::bright }));
    EXPECT_EQ(filter->getRow("Character")->lineFlowMode, 1);
    EXPECT_EQ(labels(row("Favourites")), (std::vector<std::string> { "1", "2", "3" }));
    for (Button* b : row("Favourites"))
        EXPECT_EQ(b->displayMode, Button::kIconMode);
}

TEST_F(FlatTagFilterTest, CategoriesAreOneRowOfAllTheirTags)
{
    EXPECT_EQ(filter->getRow("SubCategories"), nullptr);
    EXPECT_EQ(filter->getRow("SelectedCategoryTags"), nullptr);
    IDs ids;
    for (Button* b : row("Categories")) {
        ids.push_back(idOf(b, "TagID"));
        // The same five states are what a grouped sub-category button uses, see the table of
        // states 0 to 4 further down.
        EXPECT_EQ(b->getNumStates(), 5) << "the flat categories use the five-state style";
    }
    // Without groups a sub-category has no tag of its own.
    EXPECT_EQ(ids, (IDs { 20000, 20001, 30000, 30001 }));
    click(row("Categories")[1]);
    EXPECT_EQ(tags(), (IDs { 20001 }));
    EXPECT_EQ(row("Categories")[1]->getState(), 1);
}

TEST_F(TagFilterTest, SubGroupClicksReplaceAddAndClose)
{
    clickSubGroup(tag::bassGroup);
    EXPECT_EQ(subGroups(), (IDs { tag::bassGroup }));
    EXPECT_EQ(filter->getOpenSubGroup(), tag::bassGroup);
    // With Command alone the next one is added; any other modifiers replace.
    clickSubGroup(tag::leadGroup, KT_ViewControl::kModCommand);
    EXPECT_EQ(subGroups(), (IDs { tag::bassGroup, tag::leadGroup }));
    EXPECT_EQ(filter->getOpenSubGroup(), tag::leadGroup);
    // Both sub-categories are chosen at this point. Command with Shift does not count as Command
    // alone, so the click replaces the two with Bass and opens it.
    clickSubGroup(tag::bassGroup, KT_ViewControl::kModCommand | KT_ViewControl::kModShift);
    EXPECT_EQ(subGroups(), (IDs { tag::bassGroup }));
    // Clicking the open one closes it and removes it.
    clickSubGroup(tag::bassGroup);
    EXPECT_EQ(subGroups(), IDs {});
    EXPECT_EQ(filter->getOpenSubGroup(), std::nullopt);
    // One call for each click so far: choose Bass, add Lead, replace with Bass, remove Bass.
    EXPECT_EQ(told.calls.size(), 4u);
    // Closing an open sub-category that is not chosen tells nobody.
    filter->receiveMessage(nullptr, Filter::kMessageShowCategory, int(tag::leadGroup), nullptr);
    clickSubGroup(tag::leadGroup);
    EXPECT_EQ(filter->getOpenSubGroup(), std::nullopt);
    EXPECT_EQ(told.calls.size(), 4u);
}

TEST_F(TagFilterTest, OpeningASubGroupThatHoldsAChosenTagDoesNotChooseIt)
{
    // Synth Bass belongs to Bass. Choosing Bass as well would widen the filter from one tag to the
    // whole sub-category, so the click may do no more than open it.
    filter->setFilterTags({ tag::synthBass }, {});
    clickSubGroup(tag::bassGroup);
    EXPECT_EQ(filter->getOpenSubGroup(), tag::bassGroup);
    EXPECT_EQ(subGroups(), IDs {});
    EXPECT_EQ(tags(), (IDs { tag::synthBass }));
}

TEST_F(TagFilterTest, ChosenTagsOfTheOpenSubGroupStandInForIt)
{
    clickSubGroup(tag::bassGroup);
    // A tag and its open sub-category are not chosen together by clicks: Synth Bass takes the
    // place of Bass. Sub Bass then joins it, and the second click on Synth Bass removes that one,
    // which leaves Sub Bass.
    clickSubGroupTag(tag::synthBass);
    EXPECT_EQ(tags(), (IDs { tag::synthBass }));
    EXPECT_EQ(subGroups(), IDs {});
    clickSubGroupTag(tag::subBass);
    clickSubGroupTag(tag::synthBass);
    EXPECT_EQ(subGroups(), IDs {}) << "a chosen tag is left";
    // The last one going, here by its delete button, puts the sub-category back.
    filter->layout();
    const std::vector<Button*> selected = row("SelectedCategoryTags");
    // Each chosen category tag takes two buttons, its label and its delete button, so one tag
    // gives a size of 2.
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0]->text, "Bass:Sub Bass");
    EXPECT_EQ(selected[0]->getState(), 1);
    EXPECT_EQ(selected[1]->text, "X");
    click(selected[1]);
    EXPECT_EQ(tags(), IDs {});
    EXPECT_EQ(subGroups(), (IDs { tag::bassGroup }));
    EXPECT_EQ(told.calls.back(), std::make_pair(IDs {}, IDs { tag::bassGroup }));
}

TEST_F(TagFilterTest, APairTagTurnsItsPartnerOff)
{
    click(button("Character", tag::warm));
    click(button("Character", tag::bright));
    click(button("Character", tag::cold));
    EXPECT_EQ(tags(), (IDs { tag::cold, tag::bright }));
    EXPECT_EQ(button("Character", tag::warm)->getState(), 0);
    EXPECT_EQ(button("Character", tag::cold)->getState(), 1);
    EXPECT_EQ(button("Character", tag::bright)->getState(), 1);
    click(button("Character", tag::cold));
    EXPECT_EQ(tags(), (IDs { tag::bright }));
    // Four clicks, four calls: swapping warm for cold is told once, not as a removal followed by
    // an addition.
    EXPECT_EQ(told.calls.size(), 4u);
}

TEST_F(TagFilterTest, SubGroupButtonStatesFollowTheLists)
{
    // The expected states add up as 1 for being chosen, 2 for holding a chosen tag and 2 for being
    // open, capped at 4. Chosen and open gives 1 + 2 = 3; all three give 5, shown as 4.
    struct Case {
        IDs tags;
        IDs subGroups;
        bool open;
        int state;
    } cases[] = {
        { {}, {}, false, 0 },
        { {}, { tag::bassGroup }, false, 1 },
        { { tag::subBass }, {}, false, 2 },
        { { tag::subBass }, { tag::bassGroup }, false, 3 },
        { {}, {}, true, 2 },
        { {}, { tag::bassGroup }, true, 3 },
        { { tag::subBass }, {}, true, 4 },
        { { tag::subBass }, { tag::bassGroup }, true, 4 }, // all three at once: only setFilterTags makes it
    };
    for (const Case& c : cases) {
        // Closes the sub-category that the previous case may have opened; setFilterTags alone
        // leaves it open, and the later states would come out too high.
        filter->clearFilterTags();
        filter->setFilterTags(c.tags, c.subGroups);
        if (c.open)
            filter->receiveMessage(nullptr, Filter::kMessageShowCategory, int(tag::bassGroup), nullptr);
        filter->layout();
        EXPECT_EQ(button("Categories", tag::bassGroup)->getState(), c.state) << c.tags.size() << c.subGroups.size() << c.open;
        EXPECT_EQ(button("Categories", tag::leadGroup)->getState(), 0);
    }
    EXPECT_TRUE(told.calls.empty()) << "the browser's own changes are not told back";
}

TEST_F(TagFilterTest, MessageForTheOpenSubGroupChangesNothing)
{
    filter->receiveMessage(nullptr, Filter::kMessageShowCategory, int(tag::leadGroup), nullptr);
    filter->layout();
    const std::vector<Button*> shown = row("SubCategories");
    ASSERT_EQ(labels(shown), (std::vector<std::string> { "Lead", "Mono", "Poly" }));
    filter->receiveMessage(nullptr, Filter::kMessageShowCategory, int(tag::leadGroup), nullptr);
    filter->layout();
    // Compares the button pointers, not the labels: a rebuilt row would read the same but consist
    // of new buttons.
    EXPECT_EQ(row("SubCategories"), shown) << "no request: the row was not rebuilt";
    EXPECT_TRUE(told.calls.empty());
}

TEST_F(TagFilterTest, ClearingEmptiesBothListsAndClosesTheSubGroup)
{
    clickSubGroup(tag::leadGroup);
    click(button("Features", tag::gate));
    // The two clicks above were told to the delegate; forgetting them leaves the final check to
    // speak for clearFilterTags alone.
    told.calls.clear();
    filter->clearFilterTags();
    EXPECT_EQ(tags(), IDs {});
    EXPECT_EQ(subGroups(), IDs {});
    EXPECT_EQ(filter->getOpenSubGroup(), std::nullopt);
    EXPECT_EQ(button("Features", tag::gate)->getState(), 0);
    EXPECT_TRUE(told.calls.empty());
}

TEST_F(TagFilterTest, FocusOnAVanishedDeleteButtonMovesToTheFirstSubGroup)
{
    filter->setFilterTags({ tag::mono }, {});
    // Index 1 is the delete button of the first tag, after its label at index 0. The pointer is
    // good until the row is rebuilt, so it is not used again after layout().
    Button* remove = row("SelectedCategoryTags").at(1);
    viewMan->setSelectedControl(remove, false);
    click(remove);
    filter->layout();
    EXPECT_TRUE(row("SelectedCategoryTags").empty());
    EXPECT_EQ(viewMan->getSelectedControl(), button("Categories", tag::bassGroup));

    // A focused button that is made again keeps the focus.
    filter->setFilterTags({ tag::mono, tag::poly }, {});
    // With two tags the row is label, delete, label, delete, so index 3 is the delete button of
    // poly.
    viewMan->setSelectedControl(row("SelectedCategoryTags").at(3), false);
    filter->setFilterTags({ tag::mono, tag::poly }, {});
    auto* focused = dynamic_cast<Button*>(viewMan->getSelectedControl());
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(idOf(focused, "TagID"), tag::poly);
    // The tag ID is not enough here, since the label of poly carries it too; the type shows that
    // the focus came back to the delete button and not to its neighbour.
    EXPECT_EQ(*focused->userValue<Filter::ItemType>("Type"), Filter::DeleteTag);
}

TEST_F(TagFilterTest, HeaderKeysCollapseAndExpand)
{
    // The second section, Features, which holds a single row of buttons as its first child.
    auto* header = static_cast<KT_View_Header*>(filter->getContentStack()->firstChildControl()->nextControl());
    const struct {
        int key;
        bool used;
        bool collapsed;
    } keys[] = { { '-', true, true }, { '-', true, true }, { '+', true, false }, { 13, true, true }, { 'a', false, true } };
    for (const auto& k : keys) {
        EXPECT_EQ(filter->keyDelegate_handleKeyEvent(header, k.key, 0), k.used) << k.key;
        EXPECT_EQ(header->isCollapsed(), k.collapsed) << k.key;
        EXPECT_EQ(header->firstChildControl()->isVisible(false), !k.collapsed) << k.key;
    }
    // Return on a button clicks it.
    EXPECT_FALSE(filter->keyDelegate_handleKeyEvent(button("Features", tag::arp), 13, 0));
    EXPECT_EQ(tags(), (IDs { tag::arp }));
}

TEST_F(TagFilterTest, ContentThatFitsShowsNoBarAndIgnoresTheWheel)
{
    KT_RecordingContext paint;
    // The paint comes first because it settles the content height and passes it to the scroll bar;
    // canScroll() is asked after that.
    filter->paintTree(&paint, *filter->getPosition(), true, false, false);
    const float top = filter->getContentStack()->getPosition()->y;
    EXPECT_LT(filter->getContentStack()->getPosition()->h, filter->getPosition()->h);
    EXPECT_FALSE(filter->getScrollBar().canScroll());
    filter->mouseWheel(-1, 0);
    EXPECT_EQ(filter->getContentStack()->getPosition()->y, top);

    // A short pane scrolls its content by whole steps of 16 without rebuilding it.
    Filter* small = makeFilter({ 0, 0, 316, 60 });
    small->paintTree(&paint, *small->getPosition(), true, false, false);
    KT_Layout::Stack* content = small->getContentStack();
    Button* first = buttonsIn(small->getRow("Features")).front();
    const float y = first->getPosition()->y;
    ASSERT_TRUE(small->getScrollBar().canScroll());
    // Two steps of 16 move the content to -32. The button moves by the same amount because its
    // position is kept in the pane's coordinates, not relative to the content.
    small->mouseWheel(-2, 0);
    EXPECT_EQ(content->getPosition()->y, -32);
    EXPECT_EQ(first->getPosition()->y, y - 32);
    EXPECT_EQ(small->getContentStack(), content);

    // A narrower pane narrows the content on the next paint.
    small->setSize(216, 60);
    small->paintTree(&paint, *small->getPosition(), true, false, false);
    // 216 less 16 for the scroll bar leaves 200. The content pointer taken before the resize is
    // still used below, so narrowing has to resize the existing stack and not replace it.
    EXPECT_EQ(small->getContentRect().w, 200);
    EXPECT_EQ(content->getPosition()->w, 200);
}

TEST_F(TagFilterTest, AWidenedPaneLaysItsSectionsOutAsIfBuiltAtThatWidthInOnePaint)
{
    // Built so narrow that every chip takes a line of its own, then widened: the sections must follow
    // each other as in a pane built wide, with no room left from the narrow lines, and the scroll bar
    // must hear the new height on the same paint.
    KT_RecordingContext paint;
    filter->paintTree(&paint, *filter->getPosition(), true, false, false);
    Filter* grown = makeFilter({ 0, 0, 76, 400 });
    grown->paintTree(&paint, *grown->getPosition(), true, false, false);
    // Taken before the pane is widened. The later comparison with this height shows that the
    // narrow layout really was taller, without which the test would prove nothing.
    const float narrowHeight = grown->getContentStack()->getPosition()->h;
    grown->setSize(316, 400);
    grown->paintTree(&paint, *grown->getPosition(), true, false, false);

    const KT_Rect wide = *filter->getContentStack()->getPosition();
    const KT_Rect widened = *grown->getContentStack()->getPosition();
    EXPECT_LT(widened.h, narrowHeight);
    EXPECT_EQ(widened.h, wide.h);
    EXPECT_EQ(grown->getScrollBar().getContentSize(), widened.h);
    EXPECT_FALSE(grown->getScrollBar().canScroll());
    // Collects the top and height of each section header. The heights matter as much as the
    // positions: a header that kept room from its narrow lines would show up there.
    auto sections = [](Filter* f) {
        std::vector<std::pair<float, float>> out;
        for (KT_Tree* node = f->getContentStack()->firstChild; node; node = node->next)
            if (auto* header = dynamic_cast<KT_View_Header*>(node))
                out.emplace_back(header->getPosition()->y, header->getPosition()->h);
        return out;
    };
    // Two empty lists would compare equal, so there must be sections to compare.
    ASSERT_GE(sections(filter).size(), 3u);
    EXPECT_EQ(sections(grown), sections(filter));
}

TEST_F(TagFilterTest, FavouriteButtonsShowTheirMarksIcon)
{
    auto* icon = new BlankGraphic(viewMan.get(), 0);
    icon->setName("FavIcon-2");
    viewMan->addGraphic(icon);
    // The buttons were built in SetUp, before the graphic was registered, so they must be made
    // again to pick up the icon by its name, "FavIcon-" followed by the mark's number.
    filter->receiveMessage(nullptr, Filter::kMessageRelayout, 0, nullptr);
    Button* two = button("Favourites", 2);
    EXPECT_EQ(two->getStateGraphic(0, 0), icon);
    EXPECT_EQ(two->getStateGraphic(1, 0), icon);
    // The icon's square is part of the width.
    const float textOnly = 2 * filter->tagTextMarginH + std::ceil(context.getTextWidth("2"));
    EXPECT_EQ(two->getPosition()->w, textOnly + filter->tagItemHeight);
}

TEST_F(TagFilterTest, FontSizeIsWrittenUnlessItIsTheTableDefault)
{
    // Writes the filter's properties to a temporary file and returns the text, reading the
    // filter's values at the time of the call, so it can be called again after a change.
    auto written = [this] {
        std::FILE* file = std::tmpfile();
        KT_View_Property::outputProperties(file, filter, "PROPERTY", "control", "f", 0);
        std::rewind(file);
        std::string text;
        for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
            text += char(c);
        std::fclose(file);
        return text;
    };
    EXPECT_EQ(filter->tagFontSize, 9);
    EXPECT_NE(written().find("name='tag font size'"), std::string::npos);
    // A new filter starts with 9 while the property table's default is 2. That is why the
    // untouched value is written, and why setting 2 makes the entry disappear.
    filter->tagFontSize = 2;
    EXPECT_EQ(written().find("name='tag font size'"), std::string::npos);
    EXPECT_EQ(written().find("name='layout line height'"), std::string::npos);
}

TEST_F(TagFilterTest, DeleteButtonsReadXOnlyWithoutAGraphic)
{
    Button* plain = filter->makeDeleteButton(tag::mono);
    EXPECT_EQ(plain->text, "X");
    auto* cross = new BlankGraphic(viewMan.get(), 0);
    viewMan->addGraphic(cross);
    filter->setGraphic(cross, Filter::kGraphicTagDelete);
    Button* drawn = filter->makeDeleteButton(tag::mono);
    EXPECT_EQ(drawn->text, "");
    EXPECT_EQ(drawn->getStateGraphic(0, 0), cross);
    // makeDeleteButton only creates a button; these two were never added to a row, so the test has
    // to delete them itself.
    delete plain;
    delete drawn;
}

TEST_F(TagFilterTest, ARebuildKeepsTheListsAndTheOpenSubGroup)
{
    // Opening by message and filling the lists with setFilterTags keeps the delegate out of it, so
    // the last check can demand that the rebuild told nobody.
    filter->receiveMessage(nullptr, Filter::kMessageShowCategory, int(tag::leadGroup), nullptr);
    filter->setFilterTags({ tag::poly, tag::gate }, {});
    filter->receiveMessage(nullptr, Filter::kMessageRelayout, 0, nullptr);
    filter->layout();
    EXPECT_EQ(tags(), (IDs { tag::poly, tag::gate }));
    EXPECT_EQ(button("Features", tag::gate)->getState(), 1);
    // Lead is open and holds the chosen tag poly, 2 + 2 = 4, so the button shows that both facts
    // outlived the rebuild.
    EXPECT_EQ(button("Categories", tag::leadGroup)->getState(), 4);
    EXPECT_EQ(labels(row("SubCategories")), (std::vector<std::string> { "Lead", "Mono", "Poly" }));
    EXPECT_EQ(button("SubCategories", tag::poly)->getState(), 1);
    // A chosen category tag's own button shows it and does nothing when clicked.
    Button* chosen = row("SelectedCategoryTags").at(0);
    EXPECT_EQ(chosen->keyDelegate, nullptr) << "it never takes the focus";
    click(chosen);
    EXPECT_EQ(tags(), (IDs { tag::poly, tag::gate }));
    EXPECT_TRUE(told.calls.empty());
}

TEST_F(TagFilterTest, ShowingThePaneAgainHidesTheContentOfCollapsedHeaders)
{
    auto* features = static_cast<KT_View_Header*>(filter->getContentStack()->firstChildControl()->nextControl());
    filter->setVisible(false, -1, false);
    features->setCollapsed(true);
    // Sets up the state to be corrected: the header is collapsed but its row is marked visible.
    // Showing the pane has to hide that row again and not merely show what lies below it.
    features->firstChildControl()->setVisible(true, -1, false);
    filter->setVisible(true, -1, false);
    EXPECT_FALSE(features->firstChildControl()->isVisible(false));
}

TEST_F(TagFilterTest, WithoutAContextTheRebuildWaitsForOne)
{
    // The context goes before makeFilter, since the relayout message sent there would otherwise
    // build the rows at once.
    viewMan->setContext(nullptr);
    Filter* later = makeFilter({ 0, 0, 200, 100 });
    EXPECT_EQ(later->getContentStack(), nullptr);
    later->layout();
    EXPECT_EQ(later->getContentStack(), nullptr);
    viewMan->setContext(&context);
    // No new message is sent: the first request has to survive the layout() call that could not
    // carry it out.
    later->layout();
    ASSERT_NE(later->getContentStack(), nullptr);
    EXPECT_NE(later->getRow("Features"), nullptr);
}

// The editor can lay the pane out before the preset database can be read (it is opening, or another instance
// holds it): the filter then has no tags to build from, and builds its rows at the first layout once it can (it
// stayed empty).
TEST_F(TagFilterTest, BeforeTheDatabaseOpensTheRebuildWaitsForIt)
{
    presets->setDatabase(nullptr);
    Filter* later = makeFilter({ 0, 0, 200, 100 });
    later->layout();
    EXPECT_EQ(later->getContentStack(), nullptr);
    // The fixture's own db kept the database alive meanwhile, so the same one is handed back. As
    // with a missing context, the pending rebuild then runs at the next layout() without a new
    // message.
    presets->setDatabase(db);
    later->layout();
    ASSERT_NE(later->getContentStack(), nullptr);
    EXPECT_EQ(labels(buttonsIn(later->getRow("Features"))), (std::vector<std::string> { "Arp", "Gate" }));
}

} // namespace
} // namespace kt_test
