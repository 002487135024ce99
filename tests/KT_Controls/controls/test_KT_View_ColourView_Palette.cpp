// The colour view as a palette client: its items, the filters and sizes, the swatches (frames and
// drawing), clicks, the palette it creates and the main-editor layout with its channel sliders.

#include "KT_RecordingContext.h"
#include "KT_ShapeRect.h"
#include "KT_View_Palette.h"

#include "ColourViewFixture.h"

#include <algorithm>
#include <cmath>

namespace {

// Checks the colour view through the calls a palette makes on it: paletteItemClicked() changes a
// filter, a size or the edited colour, and setupPaletteItems() carries that state into the item
// list. Tests therefore refresh the list before they read labels, selection or swatches from it.
// ColourPalette adds a known set of colours to the base fixture's view. Workbench builds on it,
// switching the main-editor layout on and supplying the slider that is cloned into rows. There the
// control tree is read back as well: sliders, the parent's size and the palette the view creates.
class ColourPalette : public ColourViewFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the colours below are added through the
        // manager it provides.
        ColourViewFixture::SetUp();
        // The names and values are picked for the filter lists: G is the one gradient added here,
        // Glass the one colour whose last byte (0x80) is not full, and the lower-case "apple"
        // would sort after "WireC1" if case counted.
        gradient("G", { { 0xff0000ff, 0 }, { 0x0000ffff, 1 } });
        colour("Sky", 0x3080ffff);
        colour("apple", 0x40c040ff);
        colour("Glass", 0xffffff80);
        colour("defaultText", 0xddddddff);
        colour("WireC1", 0xff8800ff);
        // With its edit flags cleared, Hidden must be missing from every list that shown() is
        // compared with.
        colour("Hidden")->setEditFlags(false, false, false);
    }
    // Finds an item by id, or returns nullptr. The pointer leads into the view's own list, so it
    // may dangle once an item is added to that list.
    PaletteItem* item(int id)
    {
        for (PaletteItem& i : view->paletteItems())
            if (i.id == id)
                return &i;
        return nullptr;
    }
    // Looks a colour item up by its label. Ids below 100 are skipped, so a filter or size item
    // with the same label can't match. It does not refresh the list: what it finds is the state of
    // the last setupPaletteItems().
    PaletteItem* itemOf(const char* name)
    {
        for (PaletteItem& i : view->paletteItems())
            if (i.id >= 100 && i.available && std::string(i.label) == name)
                return &i;
        return nullptr;
    }
    /** The labels of the visible colour items, in item order. */
    std::vector<std::string> shown()
    {
        // Without this refresh the visible flags would still show the filters as they were before
        // the latest click.
        view->setupPaletteItems();
        std::vector<std::string> labels;
        for (PaletteItem& i : view->paletteItems())
            if (i.id >= 100 && i.visible)
                labels.push_back(i.label);
        return labels;
    }
    using Names = std::vector<std::string>;
};

TEST_F(ColourPalette, ItemsAndGroupsAreBuiltOnce)
{
    auto& items = view->paletteItems();
    // Eight fixed items come first, so index 8 is the first colour item, and 256 colour items run
    // from id 100 to 100 + 255 = 355. The check is an ASSERT because the indexing below relies on
    // it.
    ASSERT_EQ(items.size(), 8u + 256u);
    EXPECT_EQ(view->paletteGroupNames(), (Names { "Filter", "Pick", "Edit" }));
    EXPECT_STREQ(items[0].label, "Editable");
    EXPECT_STREQ(items[7].label, "Labels");
    EXPECT_EQ(items[8].id, 100);
    EXPECT_STREQ(items[8].label, "Colour 100");
    EXPECT_EQ(items.back().id, 355);
    for (const PaletteItem& i : items) {
        EXPECT_EQ(i.type, PaletteItem::kSelectableToggle);
        EXPECT_EQ(i.value, 1);
    }
    // The list is held by reference, so the refreshed state shows through items without fetching
    // it again.
    view->setupPaletteItems();
    EXPECT_TRUE(items[6].visible && items[6].available);
    EXPECT_FALSE(items[6].selected) << "Mini is off: large swatches";
    EXPECT_TRUE(items[7].selected) << "Labels on";
}

TEST_F(ColourPalette, FiltersChooseTheListedColours)
{
    // No filter: every editable colour that is no element, mutable or not, sorted without case.
    EXPECT_EQ(shown(), (Names { "apple", "black", "defaultText", "G", "Glass", "Sky", "white", "WireC1" }));
    // This relies on the shown() call above, which has just filled the items.
    PaletteItem* apple = itemOf("apple");
    ASSERT_TRUE(apple);
    EXPECT_EQ(apple->dragObject, viewMan->findColour("apple"));
    EXPECT_STREQ(apple->dragKind, "Colour");
    EXPECT_TRUE(apple->draggable);
    EXPECT_EQ(apple->mouseHandler, view->getPaletteMousing());

    struct Step {
        int id;
        int value;
        Names expected;
    };
    // The steps are cumulative, each acting on the filters left by those before it. Editable = 0
    // follows Default = 1, for example, so only the default colours remain: defaultText and
    // WireC1. Gradient comes while Full is still on, and Single then also drops G, leaving neither
    // G nor Glass.
    const Step steps[] = {
        { KT_View_ColourView::kItemEditable, 1, { "apple", "G", "Glass", "Sky" } },
        { KT_View_ColourView::kItemDefault, 1, { "apple", "defaultText", "G", "Glass", "Sky", "WireC1" } },
        { KT_View_ColourView::kItemEditable, 0, { "defaultText", "WireC1" } },
        { KT_View_ColourView::kItemDefault, 0, { "apple", "black", "defaultText", "G", "Glass", "Sky", "white", "WireC1" } },
        { KT_View_ColourView::kItemAlpha, 1, { "Glass" } },
        { KT_View_ColourView::kItemFull, 1, { "apple", "black", "defaultText", "G", "Sky", "white", "WireC1" } },
        { KT_View_ColourView::kItemGradient, 1, { "G" } },
        { KT_View_ColourView::kItemSingle, 1, { "apple", "black", "defaultText", "Sky", "white", "WireC1" } },
    };
    for (const Step& s : steps) {
        // The value is the wanted state, 1 for on and 0 for off, and not a request to toggle.
        view->paletteItemClicked(s.id, s.value, 0);
        EXPECT_EQ(shown(), s.expected) << "after item " << s.id << " = " << s.value;
    }
    // The exclusive pairs: Full switched Alpha off, Single switched Gradient off.
    const auto f = view->getFilters();
    // The last steps leave Full and Single on, so each pair must hold exactly one true entry.
    EXPECT_TRUE(f[2]);
    EXPECT_FALSE(f[3]);
    EXPECT_TRUE(f[4]);
    EXPECT_FALSE(f[5]);
    // The items must agree with the filters: shown() refreshed them after the last click.
    EXPECT_FALSE(item(KT_View_ColourView::kItemAlpha)->selected);
    EXPECT_TRUE(item(KT_View_ColourView::kItemSingle)->selected);
}

TEST_F(ColourPalette, EditedSwatchHasAWhiteFrameAndAWiderBorder)
{
    // The selection precedes the refresh because the frame colour, the border and the selected
    // flag are read from the refreshed items.
    view->selectColour(viewMan->findColour("Sky"), false);
    view->setupPaletteItems();
    for (const char* name : { "Sky", "apple" }) {
        PaletteItem* i = itemOf(name);
        ASSERT_TRUE(i) << name;
        auto* swatch = dynamic_cast<KT_ColourSwatch*>(i->icon);
        ASSERT_TRUE(swatch) << name;
        const bool edited = std::string(name) == "Sky";
        EXPECT_EQ(i->selected, edited);
        // Colour slot 0 is the fill and slot 1 the frame.
        EXPECT_EQ(swatch->getColour(0), viewMan->findColour(name));
        EXPECT_EQ(swatch->getColour(1), viewMan->findColour(edited ? "white" : "black")) << name;
        // The border is kept as a fraction: 2 / 25 = 0.08 for the edited swatch and 1 / 25 = 0.04
        // for the others.
        EXPECT_FLOAT_EQ(swatch->border * 25, edited ? 2.0f : 1.0f) << name;
        EXPECT_FLOAT_EQ(swatch->radius * 100, 2.0f);
    }
}

TEST_F(ColourPalette, SwatchSizesFollowMiniAndLabels)
{
    struct Case {
        bool mini, labels;
        int labelPosition;
        float percent;
        int columns, rows;
    };
    // With labels on, the swatch shrinks to 70 or 60 percent and the label takes position 3; with
    // labels off it fills 95 percent in either size. Mini changes the spans in both cases.
    const Case cases[] = {
        { false, true, 3, 70, 4, 4 },
        { true, true, 3, 60, 3, 2 },
        { false, false, 0, 95, 3, 3 },
        { true, false, 0, 95, 2, 2 },
    };
    for (const Case& c : cases) {
        // Both switches are set explicitly in every round, so no case depends on the one before
        // it.
        view->paletteItemClicked(KT_View_ColourView::kItemMini, c.mini ? 1 : 0, 0);
        view->paletteItemClicked(KT_View_ColourView::kItemLabels, c.labels ? 1 : 0, 0);
        view->setupPaletteItems();
        PaletteItem* i = itemOf("Sky");
        ASSERT_TRUE(i);
        auto* swatch = dynamic_cast<KT_ColourSwatch*>(i->icon);
        ASSERT_TRUE(swatch);
        EXPECT_EQ(i->labelPosition, c.labelPosition) << c.mini << c.labels;
        EXPECT_FLOAT_EQ(swatch->sizePercent, c.percent);
        EXPECT_EQ(i->columnSpan, c.columns);
        EXPECT_EQ(i->rowSpan, c.rows);
        EXPECT_EQ(item(KT_View_ColourView::kItemMini)->selected, c.mini);
    }
}

TEST_F(ColourPalette, SwatchDrawsACheckedSquareAndItsFrame)
{
    KT_ColourSwatch swatch(nullptr, 0);
    // These are the frame width and the corner radius in pixels, the two values the edited swatch
    // test reads back as fractions.
    swatch.setSizesInPixels(1, 2);
    swatch.setColour(0, viewMan->findColour("Sky"));
    swatch.setColour(1, viewMan->findColour("white"));
    KT_RecordingContext context;
    swatch.draw(&context, { 0, 0, 40, 20 }, 0);
    const std::vector<std::string>& calls = context.calls();
    // Side 70 % of the height 20: 14, centred at 13, 1 pixel (5 %) down; the fill 1 pixel inside.
    const std::vector<std::string> rects = { "fillRect 14 2 12 12", "fillRect 14 2 6 6", "fillRect 20 8 6 6",
        "fillRect 14 2 12 12", "strokeRect 13.5 1.5 13 13 1" };
    // Only rectangle calls are compared, so other recorded calls, such as colour changes, don't
    // affect the result.
    std::vector<std::string> drawn;
    for (const std::string& c : calls)
        if (c.rfind("fillRect", 0) == 0 || c.rfind("strokeRect", 0) == 0)
            drawn.push_back(c);
    EXPECT_EQ(drawn, rects);

    // A swatch that was given no colours must neither fill nor stroke anything.
    KT_ColourSwatch empty(nullptr, 0);
    KT_RecordingContext nothing;
    empty.draw(&nothing, { 0, 0, 40, 20 }, 0);
    EXPECT_TRUE(std::none_of(nothing.calls().begin(), nothing.calls().end(),
        [](const std::string& c) { return c.rfind("fill", 0) == 0 || c.rfind("stroke", 0) == 0; }));
}

TEST_F(ColourPalette, ClicksOnColourItems)
{
    view->setupPaletteItems();
    PaletteItem* sky = itemOf("Sky");
    ASSERT_TRUE(sky);
    // The recorder is a sibling under root that notes the messages it hears; it is cleared before
    // the second click so that only that click counts.
    auto* recorder = make<Recorder>({ 300, 10, 10, 10 }, root);
    view->paletteItemClicked(sky->id, 1, 0);
    EXPECT_EQ(view->getEditedColour(), viewMan->findColour("Sky"));
    view->setupPaletteItems();
    EXPECT_TRUE(itemOf("Sky")->selected);
    recorder->heardMessages.clear();
    // A click on a selected toggle arrives with value 0, yet one colour must stay edited, so the
    // view ignores it.
    view->paletteItemClicked(sky->id, 0, 0);
    EXPECT_TRUE(recorder->heardMessages.empty()) << "the active swatch clicked again changes nothing";
    EXPECT_EQ(view->getEditedColour(), viewMan->findColour("Sky"));
    // Id 355 is the last of the 256 colour items, far beyond the few colours that exist here, so
    // it has no colour to select.
    view->paletteItemClicked(355, 1, 0); // an unfilled item
    EXPECT_EQ(view->getEditedColour(), viewMan->findColour("Sky"));

    // An item 99 in the list is a new-colour button.
    PaletteItem& button = view->paletteItems().emplace_back();
    button.id = KT_View_ColourView::kItemNewColour;
    // The button sits behind all the colour items, so the refresh has to recognise it by its id
    // and not by its place in the list.
    view->setupPaletteItems();
    EXPECT_TRUE(dynamic_cast<KT_ColourSwatch*>(button.icon));
    EXPECT_TRUE(button.visible);
    view->paletteItemClicked(KT_View_ColourView::kItemNewColour, 1, 0);
    ASSERT_TRUE(view->getEditedColour());
    // rfind with position 0 tests for a prefix; whatever follows "Colour " in the new name is left
    // open.
    EXPECT_EQ(std::string(view->getEditedColour()->getName()).rfind("Colour ", 0), 0u);
}

// Main-editor layout ----------------------------------------------------------------------------

class Workbench : public ColourPalette {
protected:
    void SetUp() override
    {
        ColourPalette::SetUp();
        prototype = make<TestSlider>({ 130, 10, 120, 14 }, root);
        // The two numbers are row and column, both counted from 1. The view finds its prototype by
        // this name and names the clones after the same pattern.
        prototype->setName("*i*ColSlider_1_1");
        view->setMainEditor(true);
    }
    // Returns nullptr when no control has the name, and also when the control found is not a
    // TestSlider.
    TestSlider* slider(int row, int column)
    {
        char name[32];
        std::snprintf(name, sizeof name, "*i*ColSlider_%d_%d", row, column);
        return dynamic_cast<TestSlider*>(KT_GuiObject::findByName(viewMan->getRootControl(), name));
    }
    KT_View_Palette* palette() { return view->getPalette(); }

    TestSlider* prototype = nullptr;
};

TEST_F(Workbench, APlainColourIsOneSquareWithOneRowOfSliders)
{
    KT_Colour* sky = viewMan->findColour("Sky");
    view->selectColour(sky, false);
    EXPECT_FLOAT_EQ(view->getPosition()->h, 100);
    for (int k = 1; k <= 5; ++k) {
        TestSlider* s = slider(1, k);
        ASSERT_TRUE(s) << k;
        EXPECT_EQ(s->owner, view);
        EXPECT_EQ(s->colour, sky);
        // Columns count from 1 but channels from 0, so column 5 drives channel 4.
        EXPECT_EQ(s->channel, k - 1);
        EXPECT_EQ(s->getLayerMask(), 1);
        // Column 1 is the prototype itself at y = 10; column 5 ends up at 10 + 4 * 18 = 82.
        EXPECT_FLOAT_EQ(s->getPosition()->y, 10 + (k - 1) * 18) << "cloned below the prototype";
    }
    EXPECT_FALSE(slider(2, 1));
    // The view's y is 10, so the least height is 10 + 530 = 540.
    EXPECT_FLOAT_EQ(root->getPosition()->h, 540) << "never lower than the view's y + 530";
    EXPECT_FLOAT_EQ(root->getPosition()->w, 713);

    ASSERT_TRUE(palette());
    // The palette's right edge is 256 + 445 = 701, which leaves 12 of the parent's width of 713.
    EXPECT_FLOAT_EQ(palette()->getPosition()->x, 256);
    EXPECT_FLOAT_EQ(palette()->getPosition()->y, 10);
    EXPECT_FLOAT_EQ(palette()->getPosition()->w, 445);
    EXPECT_FLOAT_EQ(palette()->getPosition()->h, 530);
    EXPECT_STREQ(palette()->getGraphicsPrefix(), "iColPal_");
    EXPECT_EQ(palette()->getClient(0), view);
    EXPECT_FALSE(palette()->isMutable());
}

TEST_F(Workbench, AGradientGetsOneRowPerElementAndLaterRowsAreUnbound)
{
    // Rows 4 and 5 exist from an earlier, longer gradient.
    for (int row : { 4, 5 })
        for (int k = 1; k <= 5; ++k) {
            auto* s = make<TestSlider>({ 130, 400, 120, 14 }, root);
            char name[32];
            std::snprintf(name, sizeof name, "*i*ColSlider_%d_%d", row, k);
            s->setName(name);
            // An owner is set beforehand so that the nullptr expected later proves the view
            // released these rows.
            s->owner = view;
        }
    KT_Colour* g = gradient("Three", { { 0xff0000ff, 0 }, { 0x00ff00ff, 0.5f }, { 0x0000ffff, 1 } });
    view->selectColour(g, false);
    // Each of the three elements takes a square 100 high, and row n is bound to element n - 1.
    EXPECT_FLOAT_EQ(view->getPosition()->h, 300);
    for (int row = 1; row <= 3; ++row)
        for (int k = 1; k <= 5; ++k) {
            TestSlider* s = slider(row, k);
            ASSERT_TRUE(s) << row << "," << k;
            EXPECT_EQ(s->colour, g->getElement(row - 1));
            EXPECT_EQ(s->getLayerMask(), 1);
        }
    // Rows are 100 apart and columns 18, so row 2, column 3 lies at 10 + 36 + 100 = 146.
    EXPECT_FLOAT_EQ(slider(2, 3)->getPosition()->y, 10 + 2 * 18 + 100);
    for (int row : { 4, 5 })
        for (int k = 1; k <= 5; ++k) {
            TestSlider* s = slider(row, k);
            // Rows beyond the last element lose owner and colour and move to layer mask 4, while
            // bound rows have mask 1. Their channel is still assigned.
            EXPECT_EQ(s->owner, nullptr);
            EXPECT_EQ(s->colour, nullptr);
            EXPECT_EQ(s->channel, k - 1);
            EXPECT_EQ(s->getLayerMask(), 4);
        }

    // The slider mode: hue, saturation and value in place of red, green and blue.
    view->mouseDown({ 20, 20 }, 0);
    EXPECT_TRUE(view->isHsvMode());
    // The first three columns move from channels 0 to 2 up to 5 to 7; columns 4 and 5 keep
    // channels 3 and 4 in both modes.
    EXPECT_EQ(slider(1, 1)->channel, 5);
    EXPECT_EQ(slider(1, 3)->channel, 7);
    EXPECT_EQ(slider(1, 4)->channel, 3);
    EXPECT_EQ(slider(1, 5)->channel, 4);
}

TEST_F(Workbench, TallGradientsRaiseTheParentAndThePaletteIsMadeOnce)
{
    view->selectColour(gradient("Six", { { 0xff0000ff, 0 }, { 0, 0.2f }, { 0, 0.4f }, { 0, 0.6f }, { 0, 0.8f },
                                           { 0, 1 } }),
        false);
    // Six squares and the margin need 648, which exceeds the minimum of 540, so here the content
    // decides the height.
    EXPECT_FLOAT_EQ(root->getPosition()->h, 6 * 100 + 48);
    KT_View_Palette* first = palette();
    view->selectColour(viewMan->findColour("Sky"), true);
    EXPECT_EQ(palette(), first);
    // The same pointer alone would not reveal a second palette added beside the first, so the
    // children of root are counted too.
    int palettes = 0;
    for (KT_ViewControl* c = root->firstChildControl(); c; c = c->nextControl())
        palettes += dynamic_cast<KT_View_Palette*>(c) != nullptr;
    EXPECT_EQ(palettes, 1);
}

TEST_F(Workbench, ThePaletteHandsClicksAndRightClicksToTheView)
{
    view->selectColour(viewMan->findColour("Sky"), false);
    ASSERT_TRUE(palette());
    // The layout has to run before the item's position is read, since the click point is worked
    // out from it.
    palette()->updateLayout();
    for (int tick = 0; tick < 40; ++tick)
        palette()->timer();
    PaletteItem* apple = itemOf("apple");
    ASSERT_TRUE(apple);
    const vec2 centre { apple->x + apple->width / 2, apple->y + apple->height / 2 };
    // This makes sure the point really hits apple; otherwise the clicks below could land on
    // another item and prove nothing.
    ASSERT_EQ(palette()->itemAt(palette()->hitTest(centre)), apple);

    std::vector<std::string> texts;
    for (auto& [text, flags] : menuOf([&] { palette()->mouseDown(centre, KT_ViewControl::kModControl); }))
        texts.push_back(text);
    EXPECT_EQ(texts.front(), "Copy Hex") << "a right click is the swatch menu";
    // Opening the menu on apple must leave the selection on Sky.
    EXPECT_STREQ(view->getEditedColour()->getName(), "Sky");

    palette()->mouseDown(centre, 0);
    palette()->mouseUp(centre, 0);
    EXPECT_STREQ(view->getEditedColour()->getName(), "apple");
}

TEST_F(Workbench, ASkinPaletteOrNoPrototypeChangesTheLayout)
{
    auto* skinPalette = make<TestControl>({ 500, 10, 10, 10 }, root);
    skinPalette->setName("*i*ColPalette");
    // The main editor is already on when the name changes, and still no sliders appear, so the
    // prototype is looked up by name when a colour is selected.
    prototype->setName("not a prototype");
    view->selectColour(viewMan->findColour("Sky"), false);
    // A control named "*i*ColPalette" takes the palette's place: the view then creates none of its
    // own.
    EXPECT_EQ(palette(), nullptr);
    EXPECT_FALSE(slider(1, 1));
    EXPECT_EQ(prototype->binds, 0);
}

} // namespace
