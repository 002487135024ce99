/*
 * Drives a KT_View_PresetTagger with mouse clicks and parameter values, then compares the tags its
 * cells report with the tags stored in the database for one preset. A click reaches the stored
 * preset after makeCurrent() has made it the current one; without that call the cells change
 * alone. SetUp answers dialogs in code, so a refusal ends up in a list of strings instead of
 * waiting for a user. Fixture variants override groups() or tagDefinitions() to change the tag
 * description a tagger lays out.
 */
#include "TagPaneFixture.h"

#include "KT_Dialog.h"
#include "KT_Tags.h"
#include "KT_View_PresetTagger.h"
#include "KT_parameter.h"

#include <cstring>

namespace kt_test {
namespace {

using IDs = std::vector<int64_t>;
using Tagger = KT_View_PresetTagger;

// Hears what the root broadcasts.
class Listener : public KT_ViewControl {
public:
    using KT_ViewControl::KT_ViewControl;
    const char* getTypeName() const override { return "Listener"; }
    // Records the tagger message and still hands it to the base class, so the listener goes on
    // behaving as an ordinary control in the tree.
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override
    {
        if (message == Tagger::kMessageTaggerShown)
            heard.push_back({ value, data });
        KT_ViewControl::receiveMessage(sender, message, value, data);
    }
    std::vector<std::pair<int, void*>> heard;
};

class TaggerTest : public TagPaneTest {
protected:
    // Dialogs raised so far as "title|text"; an empty list proves that nothing was refused.
    std::vector<std::string> shown;
    int64_t preset = 0;

    void SetUp() override
    {
        TagPaneTest::SetUp();
        KT_Dialog::setAnswerer([this](const std::string& title, const std::string& text, int buttons, int) {
            shown.push_back(title + "|" + text);
            // Answers with the lowest button bit in the mask: buttons = 6 (binary 110) gives 2, so
            // a non-empty mask is answered with one of its own buttons.
            return buttons & -buttons;
        });
        // The result is dereferenced unchecked, so the base SetUp must already have put this file
        // into the database.
        preset = *db->findPresetIDForFile(PaneDatabaseTest::presets.string() + "/Local/Bass/Sub.z2i");
    }
    void TearDown() override
    {
        // The answerer captures this and is held by KT_Dialog, not by the fixture, so it has to go
        // before the fixture does.
        KT_Dialog::setAnswerer(nullptr);
        TagPaneTest::TearDown();
    }
    // The positions expected in the tests follow from the default bounds of 200 by 100: two
    // columns are 100 wide and ten rows are 10 high. A test that passes other bounds has to work
    // out its own numbers.
    Tagger* makeTagger(const char* category, KT_Rect bounds = { 0, 0, 200, 100 })
    {
        auto* t = new Tagger(viewMan.get(), &bounds);
        viewMan->getRootControl()->addControl(t, -1, false);
        t->setCategory(category);
        return t;
    }
    void makeCurrent() { presets->applyPresetChange("Sub", ".z2i", preset, true); }
    // Reads the stored tags afresh on each call and joins the categories into one sorted list, so
    // a comparison depends neither on the order of categories nor on the order of clicks.
    IDs presetTags()
    {
        IDs all;
        const auto meta = db->getMetaData(preset);
        for (const auto& [category, ids] : meta->tagsByCategory)
            all.insert(all.end(), ids.begin(), ids.end());
        std::sort(all.begin(), all.end());
        return all;
    }
    static vec2 centre(const KT_Rect& r) { return { r.x + r.w / 2, r.y + r.h / 2 }; }
    // The first argument of cellRect picks the side: 0 for the left cells, 1 for the tags of the
    // open sub-category. Going through cellRect keeps the clicks right when the grid changes.
    void clickLeft(Tagger* t, int i) { t->mouseDown(centre(t->cellRect(0, i)), 0); }
    void clickRight(Tagger* t, int i) { t->mouseDown(centre(t->cellRect(1, i)), 0); }
};

class FlatTaggerTest : public TaggerTest {
protected:
    bool groups() const override { return false; }
};

TEST_F(TaggerTest, ModeFollowsTheCategoryAndTheDescription)
{
    Tagger* tagger = makeTagger("Categories");
    EXPECT_EQ(tagger->getMode(), Tagger::Mode::Grouped);
    EXPECT_EQ(tagger->leftCellCount(), 2);
    EXPECT_EQ(tagger->leftCellTag(1), tag::lead) << "a sub-category's cell stands for its first tag";
    tagger->setCategory("Features");
    EXPECT_EQ(tagger->getMode(), Tagger::Mode::Plain);
    EXPECT_EQ(tagger->leftCellTag(1), tag::gate);
    // "Rows" never shrinks.
    tagger->rows = 12;
    tagger->setCategory("Categories");
    EXPECT_EQ(tagger->rows, 12);
    // An unknown name shows nothing; no category draws nothing and a click changes nothing.
    tagger->setCategory("Mood");
    EXPECT_EQ(tagger->getCategory(), nullptr);
    KT_RecordingContext paint;
    tagger->draw(&paint);
    tagger->mouseDown({ 5, 5 }, 0);
    EXPECT_TRUE(tagger->getChosenTags().empty());
}

TEST_F(FlatTaggerTest, CategoriesWithoutGroupsAreFlattened)
{
    Tagger* tagger = makeTagger("Categories");
    EXPECT_EQ(tagger->getMode(), Tagger::Mode::Flattened);
    IDs cells;
    for (int i = 0; i < tagger->leftCellCount(); ++i)
        cells.push_back(tagger->leftCellTag(i));
    EXPECT_EQ(cells, (IDs { 20000, 20001, 30000, 30001 }));
}

TEST_F(TaggerTest, WithoutTheDatabaseNothingIsShown)
{
    // Has to come before makeTagger, whose setCategory call looks the name up.
    presets->setDatabase(nullptr);
    Tagger* tagger = makeTagger("Features");
    EXPECT_EQ(tagger->getCategory(), nullptr);
}

TEST_F(TaggerTest, GroupedClicksOpenChooseAndReplaceTheFirstTag)
{
    makeCurrent();
    Tagger* tagger = makeTagger("Categories");
    clickLeft(tagger, 1);
    EXPECT_EQ(tagger->getSelectedSubGroup(), 1) << "the first click only opens the sub-category";
    EXPECT_TRUE(tagger->getChosenTags().empty());
    clickLeft(tagger, 1);
    EXPECT_EQ(tagger->getChosenTags(), (IDs { tag::lead }));
    EXPECT_EQ(presetTags(), (IDs { tag::lead }));
    // A specific tag replaces the sub-category's first tag; removing the last specific one puts it back.
    clickRight(tagger, 0);
    // The right cells start after the sub-category's first tag, which the left cell stands for:
    // right cell 0 is mono and right cell 1 is poly.
    EXPECT_EQ(tagger->getChosenTags(), (IDs { tag::mono }));
    EXPECT_EQ(presetTags(), (IDs { tag::mono }));
    clickRight(tagger, 1);
    EXPECT_EQ(tagger->getChosenTags(), (IDs { tag::mono, tag::poly }));
    clickRight(tagger, 0);
    clickRight(tagger, 1);
    EXPECT_EQ(tagger->getChosenTags(), (IDs { tag::lead }));
    EXPECT_EQ(presetTags(), (IDs { tag::lead }));
    // Clicking the sub-category while specific tags are chosen only removes them; the next click chooses it.
    clickRight(tagger, 1);
    clickLeft(tagger, 1);
    EXPECT_TRUE(tagger->getChosenTags().empty());
    EXPECT_TRUE(presetTags().empty());
    clickLeft(tagger, 1);
    EXPECT_EQ(tagger->getChosenTags(), (IDs { tag::lead }));
}

TEST_F(TaggerTest, APairTagRemovesItsPartnerFromThePreset)
{
    makeCurrent();
    Tagger* tagger = makeTagger("Character");
    // The cells run warm, cold, bright, dark. Cell 0 sets warm, cell 3 sets dark, and cell 1 sets
    // cold, which drops warm but leaves the other pair alone. The result lists cold before dark
    // although dark was clicked first, so it is not in click order.
    clickLeft(tagger, 0);
    clickLeft(tagger, 3);
    clickLeft(tagger, 1);
    EXPECT_EQ(tagger->getChosenTags(), (IDs { tag::cold, tag::dark }));
    EXPECT_EQ(presetTags(), (IDs { tag::cold, tag::dark }));
    // A pair category is two cells to a row.
    EXPECT_EQ(tagger->cellRect(0, 1).x, 100);
    EXPECT_EQ(tagger->cellRect(0, 2).y, 10);
}

TEST_F(TaggerTest, WithoutACurrentPresetOnlyTheCellsChange)
{
    // makeCurrent() is left out on purpose here: the click must neither write to the stored preset
    // nor raise a dialog.
    Tagger* tagger = makeTagger("Features");
    clickLeft(tagger, 0);
    EXPECT_EQ(tagger->getChosenTags(), (IDs { tag::arp }));
    EXPECT_TRUE(presetTags().empty());
    EXPECT_TRUE(shown.empty());
}

TEST_F(TaggerTest, TheMetaValueSetsTheChosenTags)
{
    Tagger* tagger = makeTagger("Categories");
    KT_parameter meta("MetaCha", "MetaCharacter", KT_parameter::kTypeTextBlock, 0, 0, 512, 0);
    // Connecting the parameter is enough to choose the category: its short name "MetaCha" leads to
    // Character without a setCategory call.
    tagger->connectParameterPort(0, &meta);
    ASSERT_NE(tagger->getCategory(), nullptr);
    EXPECT_EQ(tagger->getCategory()->name, "Character");
    tagger->setParameterValue(0, "Dark, Warm");
    // The text names Dark first, yet warm comes first in the result: the order of the names does
    // not carry over.
    EXPECT_EQ(tagger->getChosenTags(), (IDs { tag::warm, tag::dark }));
    tagger->setParameterValue(0, "");
    EXPECT_TRUE(tagger->getChosenTags().empty());

    // A parameter listing several names answers to each of them.
    KT_parameter aliased("X", "Aliased", KT_parameter::kTypeTextBlock, 0, 0, 512, 0);
    // Nine bytes are "X", a null, "MetaF", a null and the literal's own closing null, so the list
    // of names ends with two nulls. "X" fits no category, which leaves the second name to find
    // Features.
    std::memcpy(aliased.shortName, "X\0MetaF\0", 9);
    aliased.hasAliases = 1;
    tagger->connectParameterPort(0, &aliased);
    EXPECT_EQ(tagger->getCategory()->name, "Features");
    // Both parameters are locals and die with the test body, while the tagger lives on in the view
    // tree, so it must let go of the pointer first.
    tagger->connectParameterPort(0, nullptr);
}

TEST_F(TaggerTest, AGroupedTaggerTellsTheBrowserWhenShown)
{
    KT_Rect bounds { 0, 0, 10, 10 };
    auto* listener = new Listener(viewMan.get(), &bounds);
    viewMan->getRootControl()->addControl(listener, -1, false);
    Tagger* grouped = makeTagger("Categories");
    Tagger* plain = makeTagger("Features");
    // Drops whatever was heard while the taggers were being set up. The expected list then holds
    // one entry for showing and one for hiding the grouped tagger, and none for the plain one.
    listener->heard.clear();
    grouped->setVisible(true, -1, false);
    grouped->setVisible(false, -1, false);
    plain->setVisible(true, -1, false);
    EXPECT_EQ(listener->heard, (std::vector<std::pair<int, void*>> { { 1, grouped }, { 0, grouped } }));
}

// Sub-categories of seven tags, and plain categories of 23 and 20 tags.
class LargeTaggerTest : public TaggerTest {
protected:
    std::string tagDefinitions() const override
    {
        std::string twenty = "'", twentyThree = "'";
        for (int i = 1; i <= 23; ++i) {
            twentyThree += (i > 1 ? ", T" : "T") + std::to_string(i);
            if (i <= 20)
                twenty += (i > 1 ? ", T" : "T") + std::to_string(i);
        }
        return "Favourites: 4\nCategories:\n'Bass: B1, B2, B3, B4, B5, B6, B7, Lead: L1, L2, L3, L4, L5, L6, L7'\n"
               "Twenty:\n" + twenty + "'\nTwentyThree:\n" + twentyThree + "'\n";
    }
};

TEST_F(LargeTaggerTest, PlainGridsHaveCellsDivRowsPlusOneColumns)
{
    Tagger* tagger = makeTagger("TwentyThree");
    EXPECT_EQ(tagger->getMode(), Tagger::Mode::Plain);
    // 23 / 10 + 1 = 3 columns. Cell 22 is column 2, row 2: x is 2 * 200 / 3 = 133.33, snapped to
    // 133.3, y is 2 * 10 = 20, and the width 66.67 becomes 66.65.
    EXPECT_EQ(tagger->gridColumns(), 3);
    // Columns of ten rows; positions and sizes snapped down to 1/20.
    const KT_Rect last = tagger->cellRect(0, 22);
    EXPECT_FLOAT_EQ(last.x, 133.3f);
    EXPECT_FLOAT_EQ(last.y, 20);
    EXPECT_FLOAT_EQ(last.w, 66.65f);
    EXPECT_FLOAT_EQ(last.h, 10);
    EXPECT_FLOAT_EQ(tagger->cellRect(0, 10).x, 66.65f);
    tagger->setCategory("Twenty");
    EXPECT_EQ(tagger->gridColumns(), 3) << "exactly 20 tags still make a third column";
    // A row count below one from a setup still lays out a grid.
    tagger->rows = 0;
    EXPECT_FLOAT_EQ(tagger->cellRect(0, 0).h, 100);
}

TEST_F(LargeTaggerTest, TheEleventhCategoryTagIsRefusedAndTheCellStaysOff)
{
    makeCurrent();
    // Six tags from Bass and four from Lead make ten category tags in the preset, so the next one
    // is over the limit.
    for (int i = 1; i <= 6; ++i)
        ASSERT_TRUE(presets->addTagPlain(preset, 20000 + i, 0));
    for (int i = 1; i <= 4; ++i)
        ASSERT_TRUE(presets->addTagPlain(preset, 30000 + i, 0));
    const IDs before = presetTags();
    Tagger* tagger = makeTagger("Categories");
    EXPECT_EQ(tagger->rows, 10) << "rows stay at ten for two sub-categories of at most six more tags";
    tagger->setParameterValue(0, nullptr);
    clickLeft(tagger, 1);
    // The left click opened Lead. Right cell 4 is its sixth tag, which the preset does not hold
    // yet, so the click is an attempt to add and not to remove.
    clickRight(tagger, 4);
    EXPECT_EQ(shown, std::vector<std::string> { "Tag could not be set!|Preset exceeded maximum number of category tags." });
    EXPECT_TRUE(tagger->getChosenTags().empty());
    EXPECT_EQ(presetTags(), before);
}

} // namespace
} // namespace kt_test
