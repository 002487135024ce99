// The palette: cell placement, group flow and headings, building and refreshing the item list from its
// client, animation, the setup lines, clicks, drags, the wheel, stacks, satellites, dragging items out
// and the edit menu, over a fake client control.

#include "KT_Colour.h"
#include "KT_Graphic.h"
#include "KT_RecordingContext.h"
#include "KT_View_Palette.h"

#include "ViewFixture.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

/** A control that owns palette items: it records the clicks and keeps its items as the test made them. */
class FakeClient : public TestControl, public iPaletteClient {
public:
    FakeClient(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : TestControl(viewMan, bounds)
    {
    }
    void setupPaletteItems() override
    {
        ++setups;
        if (onSetup)
            onSetup(mPaletteItems);
    }
    void paletteItemClicked(int id, int value, int) override { clicks.emplace_back(id, value); }
    bool paletteKeyEvent(int code, int) override
    {
        keys.push_back(code);
        return true;
    }
    using KT_Tree::add; // the tree's own form stays callable beside this one
    PaletteItem& add(int id, int group, const char* label, int type = PaletteItem::kToggle)
    {
        PaletteItem& item = mPaletteItems.emplace_back();
        item.id = id;
        item.group = group;
        item.setLabel(label);
        item.type = type;
        item.visible = item.available = true;
        return item;
    }
    /** Groups named "G0", "G1", ... with perGroup toggles each, ids 100 g + i. */
    void fill(int groups, int perGroup)
    {
        for (int g = 0; g < groups; ++g) {
            mPaletteGroupNames.push_back("G" + std::to_string(g));
            for (int i = 0; i < perGroup; ++i)
                add(100 * g + i, g, ("I" + std::to_string(100 * g + i)).c_str());
        }
    }
    PaletteItem* byId(int id)
    {
        for (PaletteItem& item : mPaletteItems)
            if (item.id == id)
                return &item;
        return nullptr;
    }

    std::vector<std::pair<int, int>> clicks;
    std::vector<int> keys;
    int setups = 0;
    std::function<void(std::deque<PaletteItem>&)> onSetup;
};

/** A control that takes dropped palette items of one kind. */
class DropTarget : public TestControl, public iInternalPaletteDrag {
public:
    using TestControl::TestControl;
    bool acceptsPaletteDrop(const char* kind, vec2) override { return kind && accepted == kind; }
    void dropPaletteItem(void* object, const char* kind, vec2) override { drops.emplace_back(object, kind); }
    std::string accepted = "Colour";
    std::vector<std::pair<void*, std::string>> drops;
};

class Palette : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        root = make({ 0, 0, 600, 600 });
        root->setName("Root");
    }
    KT_View_Palette* palette(const KT_Rect& bounds, const char* name = "Pal")
    {
        auto* p = place<KT_View_Palette>(bounds, root);
        p->setName(name);
        return p;
    }
    FakeClient* client(const char* name = "Client")
    {
        auto* c = make<FakeClient>({ 500, 500, 10, 10 }, root);
        c->setName(name);
        return c;
    }
    static KT_View_Palette* laidOut(KT_View_Palette* p)
    {
        p->updateLayout();
        return p;
    }
    /** The item's target relative to the palette. */
    static std::pair<float, float> relative(KT_View_Palette* p, const PaletteItem& item)
    {
        return { item.targetX - p->getPosition()->x, item.targetY - p->getPosition()->y };
    }
    /** The palette's own lines of the setup script. */
    static std::string lines(KT_View_Palette* p)
    {
        return written([&](std::FILE* f) { p->outputProperties(f); });
    }

    TestControl* root = nullptr;
};

struct Placement {
    const char* name;
    int columns;
    int blockHeight;
    std::vector<std::pair<int, int>> spans;
    std::vector<std::pair<int, int>> places;
};

} // namespace

// Blocks of rows are filled column by column before the next block begins; a big item leaves holes that the
// small ones after it fill before a new row is started.
TEST(PaletteGrid, PlacesCellsByBlockThenHolesThenRows)
{
    const Placement cases[] = {
        { "blocks of two", 3, 2, std::vector<std::pair<int, int>>(7, { 1, 1 }),
            { { 0, 0 }, { 0, 1 }, { 1, 0 }, { 1, 1 }, { 2, 0 }, { 2, 1 }, { 0, 2 } } },
        { "row by row", 3, 1, std::vector<std::pair<int, int>>(4, { 1, 1 }),
            { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 0, 1 } } },
        { "two by two first", 4, 1, { { 2, 2 }, { 1, 1 }, { 1, 1 }, { 1, 1 }, { 1, 1 }, { 1, 1 } },
            { { 0, 0 }, { 2, 0 }, { 2, 1 }, { 3, 0 }, { 3, 1 }, { 0, 2 } } },
        { "span cut to the columns", 2, 1, { { 5, 1 }, { 1, 1 } }, { { 0, 0 }, { 0, 1 } } },
    };
    for (const Placement& c : cases) {
        PaletteGrid grid(c.columns);
        for (size_t i = 0; i < c.spans.size(); ++i) {
            int column = -1, row = -1;
            grid.placeCell(c.spans[i].first, c.spans[i].second, c.blockHeight, column, row);
            EXPECT_EQ(std::make_pair(column, row), c.places[i]) << c.name << ", item " << i;
        }
    }
}

TEST_F(Palette, LayoutPutsCellsOnThePitchBelowTheHeading)
{
    // Width 66: (66 - 2) / 22 gives 2 columns; the heading takes 20 + 1.
    KT_View_Palette* p = palette({ 10, 20, 66, 200 });
    p->setProperty("Default Cell Span Y", 0, "2");
    FakeClient* c = client();
    c->fill(1, 3);
    for (PaletteItem& item : c->paletteItems())
        item.columnSpan = item.rowSpan = PaletteItem::kOne;
    p->attachClient(c, true);
    ASSERT_EQ(p->getItems().size(), 4u);
    EXPECT_EQ(relative(p, *c->byId(0)), std::make_pair(0.0f, 21.0f));
    EXPECT_EQ(relative(p, *c->byId(1)), std::make_pair(0.0f, 42.0f));
    EXPECT_EQ(relative(p, *c->byId(2)), std::make_pair(22.0f, 21.0f));
    EXPECT_EQ(c->byId(0)->width, 20);
    EXPECT_EQ(p->getItems()[0]->width, 66); // the heading reaches the right edge
    // A palette narrower than one cell still has a column.
    p->boundsForWriting().w = 5;
    p->updateLayout();
    EXPECT_EQ(relative(p, *c->byId(2)), std::make_pair(0.0f, 21.0f + 2 * 21.0f));
}

TEST_F(Palette, GroupsFlowIntoRowsAndHeadingsStretchToTheNextOne)
{
    KT_View_Palette* p = palette({ 0, 0, 150, 300 });
    p->setProperty("Cell Width", 0, "18");
    FakeClient* c = client();
    c->fill(3, 3);
    p->attachClient(c, true);
    const auto& items = p->getItems();
    ASSERT_EQ(items.size(), 12u);
    // Pitch 20 x 21, heading 21: the first two groups share a row, the third starts one below them.
    EXPECT_EQ(relative(p, *items[0]), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(relative(p, *items[1]), std::make_pair(60.0f, 0.0f));
    EXPECT_EQ(relative(p, *items[2]), std::make_pair(0.0f, 42.0f));
    EXPECT_EQ(relative(p, *c->byId(201)), std::make_pair(20.0f, 63.0f));
    EXPECT_EQ(items[0]->width, 60);
    EXPECT_EQ(items[1]->width, 90);
    EXPECT_EQ(items[2]->width, 150);

    // A hidden group takes no room: its heading and items slide to the bottom edge and the third moves up.
    p->setVisibleGroups(~2u);
    p->updateLayout();
    EXPECT_FALSE(items[1]->visible);
    EXPECT_EQ(c->byId(100)->targetY, 300 - 20);
    EXPECT_EQ(relative(p, *items[2]), std::make_pair(60.0f, 0.0f));
}

TEST_F(Palette, GroupsThirtyTwoApartShareTheirVisibilityBit)
{
    KT_View_Palette* p = palette({ 0, 0, 200, 2000 });
    FakeClient* c = client();
    c->fill(33, 1);
    p->attachClient(c, true);
    p->setVisibleGroups(~1u);
    p->updateLayout();
    EXPECT_FALSE(p->getItems()[0]->visible);
    EXPECT_FALSE(p->getItems()[32]->visible);
    EXPECT_TRUE(p->getItems()[1]->visible);
}

TEST_F(Palette, ItemsOfAnUnknownGroupAreLoggedAndLeftOut)
{
    KT_View_Palette* p = palette({ 0, 0, 100, 100 });
    FakeClient* c = client();
    c->fill(1, 1);
    c->add(7, 3, "Stray").fade = 1;
    LogCapture log;
    p->attachClient(c, true);
    EXPECT_NE(log.take().find("Stray : g < 0 || g >= counts.size() - 3"), std::string::npos);
    KT_RecordingContext context;
    p->draw(&context);
    for (const std::string& call : context.calls())
        EXPECT_EQ(call.find("Stray"), std::string::npos) << call;
}

TEST_F(Palette, TheListIsBuiltOnceAndThenOnlyRefreshed)
{
    KT_View_Palette* p = palette({ 0, 0, 100, 100 });
    FakeClient* c = client();
    c->fill(1, 2);
    p->setProperty("column", 1, "Two"); // read before the client is attached
    p->attachClient(c, true);
    EXPECT_EQ(c->byId(1)->columnSpan, 2);
    const std::vector<PaletteItem*> first = p->getItems();
    c->add(9, 0, "Late");
    c->refreshPalette();
    EXPECT_EQ(p->getItems(), first);
    EXPECT_GE(c->setups, 2);
    // A customisation read later applies at the next draw.
    p->setProperty("row", 0, "Three");
    KT_RecordingContext context;
    p->draw(&context);
    EXPECT_EQ(c->byId(0)->rowSpan, 3);
}

// The palette points into the records of the client that gave them: they go with that client, and the next
// client 0 builds the list anew.
TEST_F(Palette, AClientLeavingSlotZeroTakesItsItemsWithIt)
{
    KT_View_Palette* p = palette({ 0, 0, 100, 100 });
    FakeClient* first = client("First");
    first->fill(1, 2);
    FakeClient* second = client("Second");
    second->fill(2, 1);
    p->attachClient(first, true);
    p->attachClient(second, true);
    EXPECT_EQ(p->getClient(1), second);
    first->remove();
    delete first;
    EXPECT_TRUE(p->getItems().empty());
    EXPECT_EQ(p->getClient(0), nullptr);
    p->attachClient(second, false);
    p->attachClient(second, true);
    ASSERT_EQ(p->getItems().size(), 4u);
    EXPECT_EQ(p->getItems()[2], second->byId(0));
    // A palette going first leaves its clients without a palette.
    p->remove();
    delete p;
    EXPECT_EQ(second->getPalette(), nullptr);
}

TEST_F(Palette, ANinthClientFindsNoSlot)
{
    KT_View_Palette* p = palette({ 0, 0, 100, 100 });
    std::vector<FakeClient*> clients;
    for (int i = 0; i < 9; ++i)
        clients.push_back(client(("C" + std::to_string(i)).c_str()));
    for (FakeClient* c : clients)
        p->attachClient(c, true);
    EXPECT_EQ(p->getClient(7), clients[7]);
    EXPECT_EQ(clients[8]->getPalette(), nullptr);
    // Moving a client to another palette takes it out of the first one's slots.
    KT_View_Palette* other = palette({ 0, 0, 100, 100 }, "Other");
    other->attachClient(clients[3], true);
    EXPECT_EQ(p->getClient(3), nullptr);
    EXPECT_EQ(clients[3]->getPalette(), other);
}

TEST_F(Palette, FadesAndPositionsStepTowardsTheirTargets)
{
    KT_View_Palette* p = palette({ 0, 0, 100, 100 });
    FakeClient* c = client();
    c->fill(1, 1);
    p->attachClient(c, true);
    PaletteItem& item = *c->byId(0);
    const float startY = item.y, targetY = item.targetY;
    ASSERT_GT(targetY - startY, 4);
    p->timer();
    EXPECT_FLOAT_EQ(item.fade, 0.05f);
    EXPECT_FLOAT_EQ(item.y, startY + 0.25f * (targetY - startY));
    for (int i = 0; i < 100; ++i)
        p->timer();
    EXPECT_EQ(item.fade, 1);
    EXPECT_EQ(item.y, targetY);
    item.available = false;
    p->timer();
    EXPECT_FLOAT_EQ(item.fade, 0.9f);
    for (int i = 0; i < 10; ++i)
        p->timer();
    EXPECT_EQ(item.fade, 0.25f);
    // In edit mode positions jump.
    p->setEditState(KT_ViewControl::kEditMode);
    p->boundsForWriting().x = 50;
    p->updateLayout();
    EXPECT_EQ(item.x, item.targetX);
    EXPECT_EQ(item.x, 50);
}

TEST_F(Palette, SetupLinesRoundTrip)
{
    KT_View_Palette* source = palette({ 0, 0, 100, 100 }, "Source");
    KT_View_Palette* target = palette({ 0, 200, 100, 100 }, "Target");
    FakeClient* c = client("Owner");
    c->fill(2, 2);
    source->attachClient(c, true);
    source->addSatellite(1, target);
    PaletteItem& item = *c->byId(100);
    item.columnSpan = 2;
    item.rowSpan = 8;
    item.labelPosition = PaletteItem::kLabelBottom;
    item.valueAlignment = PaletteItem::kAlignCentre;
    const std::string text = lines(source);
    for (const char* line : { "name='client' id='0' value='Owner'", "name='satellite' id='1' value='Target'",
             "name='column' id='100' value='Two'", "name='row' id='100' value='Eight'",
             "name='showLabel' id='100' value='Bottom'", "name='valueAlign' id='100' value='Center'" })
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    // A target never writes its satellite as a client.
    EXPECT_EQ(lines(target).find("name='client'"), std::string::npos);

    // Read back into a fresh pair, in script order.
    KT_View_Palette* copy = palette({ 300, 0, 100, 100 }, "Copy");
    KT_View_Palette* copyTarget = palette({ 300, 200, 100, 100 }, "CopyTarget");
    FakeClient* copyClient = client("CopyOwner");
    copyClient->fill(2, 2);
    std::string script = text;
    for (auto [from, to] : { std::pair<std::string, std::string> { "'Owner'", "'CopyOwner'" }, { "'Target'", "'CopyTarget'" } })
        script.replace(script.find(from), from.size(), to);
    for (size_t at = script.find("PROPERTY"); at != std::string::npos; at = script.find("PROPERTY", at + 1)) {
        const auto field = [&](const char* key) {
            const size_t start = script.find(key, at) + std::strlen(key);
            return script.substr(start, script.find('\'', start) - start);
        };
        copy->setProperty(field("name='").c_str(), std::stoi(field("id='")), field("value='").c_str());
    }
    KT_RecordingContext context;
    copy->draw(&context);
    EXPECT_EQ(copy->getClient(0), copyClient);
    ASSERT_EQ(copy->getSatellites().size(), 1u);
    EXPECT_EQ(copyTarget->getClient(0), copy->getSatellites()[0].get());
    const PaletteItem& back = *copyClient->byId(100);
    EXPECT_EQ(back.columnSpan, 2);
    EXPECT_EQ(back.rowSpan, 8);
    EXPECT_EQ(back.labelPosition, PaletteItem::kLabelBottom);
    EXPECT_EQ(back.valueAlignment, PaletteItem::kAlignCentre);
}

TEST_F(Palette, SetupLinesNamingNoClientOrAWrongControl)
{
    KT_View_Palette* p = palette({ 0, 0, 100, 100 });
    LogCapture log;
    p->setProperty("client", 0, "Root");
    p->setProperty("satellite", 0, "Root");
    p->setProperty("row", 5, "Nine");
    p->setProperty("client", 0, "Nobody");
    const std::string text = log.take();
    EXPECT_NE(text.find("NULL -> iPaletteClient* client"), std::string::npos);
    EXPECT_NE(text.find("NULL -> KT_View_Palette* satellite"), std::string::npos);
    EXPECT_NE(text.find("Nine not a PaletteItem::Dimension"), std::string::npos);
    EXPECT_EQ(p->getClient(0), nullptr);
    // The bounded reader keeps the prefix within its 32 bytes.
    p->setProperty("GraphicsPrefix", 0, std::string(60, 'p').c_str());
    EXPECT_EQ(std::strlen(p->getGraphicsPrefix()), 31u);
}

class PaletteInput : public Palette {
protected:
    void SetUp() override
    {
        Palette::SetUp();
        p = palette({ 0, 0, 200, 200 });
        p->setEditState(KT_ViewControl::kEditMode); // positions jump to their targets
        c = client();
        c->paletteGroupNames() = { "Tools", "More" };
    }
    /** The centre of the item. */
    static vec2 centre(const PaletteItem& item) { return { item.x + item.width / 2, item.y + item.height / 2 }; }
    void attach()
    {
        p->attachClient(c, true);
        p->setEditState(0);
    }

    KT_View_Palette* p = nullptr;
    FakeClient* c = nullptr;
};

TEST_F(PaletteInput, AValueDragStepsTenPointsPerUnitAndKeepsItsAnchor)
{
    PaletteItem& item = c->add(1, 0, "Int", PaletteItem::kInteger);
    item.min = 0, item.max = 10, item.value = 5;
    attach();
    const vec2 at = centre(item);
    ASSERT_TRUE(p->mouseDown(at, 0));
    p->mouseDrag({ at.x, at.y + 25 }, 0);
    EXPECT_EQ(item.value, 3);
    p->mouseDrag({ at.x, at.y + 20 }, 0);
    EXPECT_EQ(item.value, 3);
    p->mouseDrag({ at.x, at.y - 200 }, 0);
    EXPECT_EQ(item.value, 10);
    p->mouseUp({ at.x, at.y - 200 }, 0);
    EXPECT_EQ(c->clicks, (std::vector<std::pair<int, int>> { { 1, 3 }, { 1, 10 } }));
}

TEST_F(PaletteInput, TheWheelReportsEvenAnUnchangedValue)
{
    PaletteItem& item = c->add(1, 0, "Int", PaletteItem::kInteger);
    item.min = 0, item.max = 10, item.value = 10;
    PaletteItem& off = c->add(2, 0, "Off", PaletteItem::kInteger);
    off.available = false;
    attach();
    vec2 at = centre(item);
    viewMan->handleMouseWheel(at, 0, 3);
    EXPECT_EQ(c->clicks, (std::vector<std::pair<int, int>> { { 1, 10 } }));
    at = centre(item);
    viewMan->handleMouseWheel(at, 0, -4);
    EXPECT_EQ(item.value, 6);
    LogCapture log;
    at = centre(off);
    viewMan->handleMouseWheel(at, 0, 1);
    EXPECT_NE(log.take().find("MouseWheel, but item not available: Off"), std::string::npos);
    EXPECT_EQ(c->clicks.size(), 2u);
}

TEST_F(PaletteInput, TogglesMomentaryItemsAndRefusedClicks)
{
    PaletteItem& toggle = c->add(1, 0, "Tog", PaletteItem::kToggle);
    PaletteItem& on = c->add(2, 0, "On", PaletteItem::kSelectableToggle);
    on.selected = true;
    PaletteItem& push = c->add(3, 0, "Push", PaletteItem::kMomentary);
    PaletteItem& off = c->add(4, 0, "Gone", PaletteItem::kToggle);
    off.available = false;
    attach();
    EXPECT_TRUE(p->mouseDown(centre(toggle), 0));
    p->mouseUp(centre(toggle), 0);
    EXPECT_TRUE(p->mouseDown(centre(on), 0));
    p->mouseUp(centre(on), 0);
    EXPECT_TRUE(p->mouseDown(centre(push), 0));
    EXPECT_EQ(p->getPressedId(), 3);
    p->mouseDrag(centre(toggle), 0);
    p->mouseUp(centre(push), 0);
    EXPECT_EQ(p->getPressedId(), -1);
    EXPECT_EQ(c->clicks, (std::vector<std::pair<int, int>> { { 1, 1 }, { 2, 0 }, { 3, 1 } }));
    LogCapture log;
    EXPECT_FALSE(p->mouseDown(centre(off), 0));
    EXPECT_NE(log.take().find("Click, but item not available: Gone"), std::string::npos);
    EXPECT_FALSE(p->mouseDown(centre(*p->getItems()[0]), 0)); // a heading
    EXPECT_FALSE(p->mouseDown({ 199, 199 }, 0));

    // Keys go to the client; without one neither clicks nor keys are taken.
    EXPECT_TRUE(p->handleKeyEvent('a', 0));
    EXPECT_EQ(c->keys, std::vector<int> { 'a' });
    p->attachClient(c, false);
    EXPECT_FALSE(p->handleKeyEvent('a', 0));
    EXPECT_FALSE(p->mouseDown({ 5, 5 }, 0));
}

TEST_F(PaletteInput, AStackOpensOnARightClickAnywhereAndOnAPlainClickInItsArrow)
{
    PaletteItem& head = c->add(1, 0, "Pen", PaletteItem::kToggle);
    head.stackHead = head.shownInStack = true;
    head.selected = true;
    PaletteItem& sep = c->add(2, 0, "", PaletteItem::kSeparator);
    sep.stackMember = true;
    PaletteItem& brush = c->add(3, 0, "Brush", PaletteItem::kToggle);
    brush.stackMember = true;
    PaletteItem& hidden = c->add(4, 0, "Hidden", PaletteItem::kToggle);
    hidden.stackMember = true;
    hidden.visible = false;
    PaletteItem& unavailable = c->add(5, 0, "Spray", PaletteItem::kToggle);
    unavailable.stackMember = true;
    unavailable.available = false;
    attach();
    const vec2 middle { head.x + 3, head.y + 3 };
    // A plain click in the middle is a toggle click.
    int before = viewMan->getPopUpCount();
    p->mouseDown(middle, 0);
    EXPECT_EQ(viewMan->getPopUpCount(), before);
    EXPECT_EQ(c->clicks.back(), std::make_pair(1, 0));
    // A right click there opens the stack: visible members, available ones as entries.
    auto entries = menuOf([&] { p->mouseDown(middle, KT_ViewControl::kModControl); });
    std::vector<std::string> texts;
    for (auto& e : entries)
        texts.push_back(e.first);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Pen"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Brush"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "Hidden"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "Spray"), texts.end());
    // The arrow square opens it with a plain click; choosing another member shows it and reports 1.
    const vec2 arrow { head.x + head.width - 2, head.y + head.height - 2 };
    menuOf([&] { p->mouseDown(arrow, 0); }, "Brush");
    EXPECT_TRUE(brush.shownInStack);
    EXPECT_FALSE(head.shownInStack);
    EXPECT_EQ(c->clicks.back(), std::make_pair(3, 1));
    // A stack at the end of the list lists its members up to the last item.
    EXPECT_EQ(p->getStackMembers(int(p->getItems().size()) - 1).size(), 4u);
}

TEST_F(PaletteInput, AChoiceItemOffersItsNamesWithTheValueChecked)
{
    static const PaletteItem::Name names[] = { "Sine", "Saw", "Square", "" };
    PaletteItem& item = c->add(1, 0, "Wave", PaletteItem::kChoice);
    item.choices = names;
    item.max = 2;
    item.value = 0;
    attach();
    const auto entries = menuOf([&] { p->mouseDown(centre(item), 0); }, "Square");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_TRUE(entries[0].second & KT_ViewMan::kFlagChecked);
    EXPECT_FALSE(entries[1].second & KT_ViewMan::kFlagChecked);
    EXPECT_EQ(item.value, 2);
    EXPECT_EQ(c->clicks.back(), std::make_pair(1, 2));
}

TEST_F(PaletteInput, HoverNamesTheGroupAndItemInTheInfoRecord)
{
    PaletteItem& item = c->add(1, 0, "Pen", PaletteItem::kToggle);
    PaletteItem& inert = c->add(2, 0, "Inert", PaletteItem::kInert);
    attach();
    item.hoverPhase = 1;
    p->mouseMoved(centre(item));
    KT_DisplayRecord* record = viewMan->getDisplayRecord(0);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->name, "Tools");
    EXPECT_STREQ(record->value, "Pen");
    EXPECT_EQ(item.hoverPhase, 0);
    record->setName("kept");
    p->mouseMoved(centre(inert));
    p->mouseMoved(centre(*p->getItems()[0]));
    EXPECT_STREQ(record->name, "kept");
    p->timer();
    EXPECT_FLOAT_EQ(item.hoverPhase, 0.04f);
}

TEST_F(PaletteInput, AnItemDraggedOutDropsOnlyOnAControlThatTakesItsKind)
{
    KT_Colour colour;
    PaletteItem& item = c->add(1, 0, "Red", PaletteItem::kPlain);
    item.draggable = true;
    item.dragKind = "Colour";
    item.dragObject = &colour;
    attach();
    auto* target = make<DropTarget>({ 300, 300, 50, 50 }, root);
    const vec2 over { 320, 320 }, outside { 450, 100 };

    const auto dragTo = [&](vec2 point) {
        LogCapture log;
        EXPECT_TRUE(p->mouseDown(centre(item), 0));
        p->mouseDrag(point, 0);
        const bool shown = p->isOverlayShown() && viewMan->findOnTop(p) >= 0;
        const float size = p->getDragRect().w;
        p->mouseUp(point, 0);
        EXPECT_FALSE(p->isOverlayShown());
        EXPECT_LT(viewMan->findOnTop(p), 0);
        EXPECT_TRUE(shown);
        return std::make_pair(log.take(), size);
    };
    auto [yes, big] = dragTo(over);
    EXPECT_NE(yes.find("Yo..."), std::string::npos);
    EXPECT_EQ(big, 40);
    ASSERT_EQ(target->drops.size(), 1u);
    EXPECT_EQ(target->drops[0], std::make_pair(static_cast<void*>(&colour), std::string("Colour")));

    target->accepted = "Curve";
    auto [nay, small] = dragTo(over);
    EXPECT_NE(nay.find("Nay..."), std::string::npos);
    EXPECT_EQ(small, 32);
    auto [nope, ignored] = dragTo(outside);
    EXPECT_NE(nope.find("Nope..."), std::string::npos);
    EXPECT_EQ(target->drops.size(), 1u);
}

TEST_F(PaletteInput, TheEditMenuHidesGroupsCustomisesItemsAndAttachesClients)
{
    c->paletteGroupNames().clear();
    c->fill(2, 2);
    p->setEditState(KT_ViewControl::kEditMode);
    p->attachClient(c, true);
    PaletteItem& item = *c->byId(1);
    const auto entries = menuOf([&] { p->performEditMenu(centre(item), true); }, "Two");
    const auto has = [&](const char* text) {
        return std::any_of(entries.begin(), entries.end(), [&](auto& e) { return e.first == text; });
    };
    for (const char* text : { "Show Groups", "Label", "Align", "Span Columns", "Span Rows", "Palette Clients", "I1" })
        EXPECT_TRUE(has(text)) << text;
    EXPECT_EQ(item.columnSpan, 2);
    // A heading offers no label position; hiding its group clears its bit.
    menuOf([&] { p->performEditMenu(centre(*p->getItems()[1]), true); }, "G1");
    EXPECT_EQ(p->getVisibleGroups(), ~2u);
    // The client list marks attached clients; choosing one detaches it.
    const auto clients = menuOf([&] { p->performEditMenu({ 199, 199 }, true); }, "Client");
    const auto entry = std::find_if(clients.begin(), clients.end(), [](auto& e) { return e.first == "Client"; });
    ASSERT_NE(entry, clients.end());
    EXPECT_TRUE(entry->second & KT_ViewMan::kFlagChecked);
    EXPECT_EQ(p->getClient(0), nullptr);
}

TEST_F(PaletteInput, AGroupMovedToAnEmptyPaletteForwardsClicksToTheSourceClient)
{
    c->paletteGroupNames().clear();
    c->fill(2, 2);
    p->setEditState(KT_ViewControl::kEditMode);
    p->attachClient(c, true);
    const vec2 heading = centre(*p->getItems()[1]);
    const auto without = menuOf([&] { p->performEditMenu(heading, true); });
    EXPECT_TRUE(std::none_of(without.begin(), without.end(),
        [](auto& e) { return e.first == "Move Group To Empty Palette:"; }));

    KT_View_Palette* target = palette({ 300, 0, 100, 100 }, "Target");
    target->setEditState(KT_ViewControl::kEditMode);
    menuOf([&] { p->performEditMenu(heading, true); }, "Target");
    ASSERT_EQ(p->getSatellites().size(), 1u);
    const auto& items = target->getItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->type, PaletteItem::kGroupHead);
    EXPECT_STREQ(items[0]->label, "G1");
    EXPECT_EQ(items[1]->id, 100);
    EXPECT_EQ(items[1]->group, 0);
    EXPECT_EQ(items[2]->id, 101);
    EXPECT_EQ(p->getItems().size(), 6u); // the source keeps the group

    // A palette that shows items is no longer offered; the same group is refused a second satellite.
    KT_View_Palette* spare = palette({ 300, 200, 100, 100 }, "Spare");
    const auto offered = menuOf([&] { p->performEditMenu(heading, true); });
    EXPECT_TRUE(std::none_of(offered.begin(), offered.end(), [](auto& e) { return e.first == "Target"; }));
    LogCapture log;
    p->addSatellite(1, spare);
    EXPECT_NE(log.take().find("Group already satellited"), std::string::npos);
    p->addSatellite(5, spare);
    EXPECT_EQ(p->getSatellites().size(), 1u);

    // A toggle click in the target reaches the source client, and the target takes the new state.
    c->onSetup = [](std::deque<PaletteItem>& list) {
        for (PaletteItem& i : list)
            if (i.id == 100)
                i.selected = true;
    };
    target->setEditState(0);
    EXPECT_TRUE(target->mouseDown(centre(*items[1]), 0));
    EXPECT_EQ(c->clicks.back(), std::make_pair(100, 1));
    EXPECT_TRUE(items[1]->selected);

    // The source's client leaving takes the copies with it: they borrow its records.
    p->attachClient(c, false);
    EXPECT_TRUE(p->getItems().empty());
    for (const PaletteItem* item : target->getItems())
        EXPECT_EQ(item->type, PaletteItem::kGroupHead) << item->id;
    KT_RecordingContext drawn;
    target->draw(&drawn);

    // The source going first takes its satellite with it, and the target is left empty.
    p->remove();
    delete p;
    EXPECT_TRUE(target->getItems().empty());
}

namespace {

/** A graphic that records how it was drawn. */
class NotedGraphic : public KT_Graphic {
public:
    NotedGraphic(KT_ViewMan* viewMan, const char* name)
        : KT_Graphic(viewMan, 0)
    {
        setName(name);
    }
    void drawFrame(KT_Context*, const KT_Rect& rect, int, int, float value, float, float alpha) override
    {
        draws.push_back({ rect, value, alpha });
    }
    struct Draw {
        KT_Rect rect;
        float value;
        float alpha;
    };
    std::vector<Draw> draws;
};

bool hasCall(const KT_RecordingContext& context, const std::string& call)
{
    return std::find(context.calls().begin(), context.calls().end(), call) != context.calls().end();
}

} // namespace

TEST_F(PaletteInput, CellsDrawIconsLabelsValuesAndStackArrows)
{
    auto* icon = new NotedGraphic(viewMan.get(), "Palette_Pen");
    viewMan->addGraphic(icon);
    auto* svgIcon = new NotedGraphic(viewMan.get(), "Palette_Rub.svg");
    viewMan->addGraphic(svgIcon);
    auto* plainRub = new NotedGraphic(viewMan.get(), "Palette_Rub");
    viewMan->addGraphic(plainRub);
    auto* back = new KT_Colour(viewMan.get(), "palBack", 0x204060ff);
    viewMan->addColour(back);
    p->setColour(back, KT_View_Palette::kColourBackground);
    PaletteItem& pen = c->add(1, 0, "Pen", PaletteItem::kToggle);
    PaletteItem& rub = c->add(2, 0, "Rub", PaletteItem::kToggle);
    rub.selected = true;
    PaletteItem& number = c->add(3, 0, "Num", PaletteItem::kInteger);
    number.value = 7;
    number.labelPosition = PaletteItem::kLabelTop;
    number.stackHead = number.shownInStack = true;
    attach();
    p->setEditState(KT_ViewControl::kEditMode);
    for (PaletteItem* item : p->getItems())
        item->fade = 1;
    KT_RecordingContext context;
    p->draw(&context);

    // Icons by name, ".svg" first; an unselected icon at half opacity, a selected one opaque.
    ASSERT_EQ(icon->draws.size(), 1u);
    EXPECT_FLOAT_EQ(icon->draws[0].alpha, 0.5f);
    EXPECT_EQ(icon->draws[0].rect, (KT_Rect { pen.x, pen.y, pen.width, pen.height }));
    ASSERT_EQ(svgIcon->draws.size(), 1u);
    EXPECT_EQ(svgIcon->draws[0].alpha, 1);
    EXPECT_TRUE(plainRub->draws.empty());
    // An icon with the default label position finishes the cell: no label text.
    for (const std::string& call : context.calls())
        EXPECT_EQ(call.find("drawText 'Pen'"), std::string::npos) << call;
    // The integer's label at the top, its value 10 points lower; the stack arrow in the corner.
    const float x = number.x + 4, y = number.y + 4, w = number.width - 8, h = number.height - 8;
    char label[96], value[96], arrow[96];
    std::snprintf(label, sizeof label, "drawText 'Num' %g %g %g %g 1 0", x, y, w, h);
    std::snprintf(value, sizeof value, "drawText '7' %g %g %g %g 1 1", x, y + 10, w, h);
    std::snprintf(arrow, sizeof arrow, "fillRect %g %g 10 10", number.x + number.width - 10, number.y + number.height - 10);
    EXPECT_TRUE(hasCall(context, label)) << label;
    EXPECT_TRUE(hasCall(context, value)) << value;
    EXPECT_TRUE(hasCall(context, arrow)) << arrow;
    // The heading is drawn with its name.
    EXPECT_TRUE(std::any_of(context.calls().begin(), context.calls().end(),
        [](const std::string& call) { return call.rfind("drawText 'Tools'", 0) == 0; }));
}

// Cells of a hidden group slide to the bottom edge and must fade out there: left visible they piled up over
// each other along the edge.
TEST_F(Palette, CellsOfAHiddenGroupFadeOutAndAreNotDrawn)
{
    KT_View_Palette* p = palette({ 0, 0, 150, 300 });
    FakeClient* c = client();
    c->fill(2, 2);
    p->attachClient(c, true);
    p->setVisibleGroups(~2u);
    p->updateLayout();
    for (int i = 0; i < 40; ++i)
        p->timer();
    EXPECT_EQ(c->byId(100)->fade, 0);
    EXPECT_EQ(c->byId(101)->fade, 0);
    EXPECT_EQ(c->byId(0)->fade, 1);
    KT_RecordingContext context;
    p->draw(&context);
    for (const std::string& call : context.calls())
        EXPECT_EQ(call.find("drawText 'I10"), std::string::npos) << call;
    // Shown again, they come back.
    p->setVisibleGroups(~0u);
    p->updateLayout();
    for (int i = 0; i < 40; ++i)
        p->timer();
    EXPECT_EQ(c->byId(100)->fade, 1);
}

namespace {

// Text measures half its font size per byte; every drawn text is checked against its rectangle's width.
class MeasuringContext : public KT_RecordingContext {
public:
    float getTextWidth(const char* text) override { return 0.5f * getFontSize() * float(std::strlen(text)); }
    using KT_Context::getTextWidth;
    void drawText(const char* text, const KT_Rect* rect, int alignment, int verticalAlignment) override
    {
        if (getTextWidth(text) > rect->w)
            overflows.push_back(text);
        drawn.emplace_back(text, getFontSize());
        KT_RecordingContext::drawText(text, rect, alignment, verticalAlignment);
    }
    float sizeOf(const std::string& text) const
    {
        for (const auto& [t, size] : drawn)
            if (t == text)
                return size;
        return 0;
    }
    std::vector<std::string> overflows;
    std::vector<std::pair<std::string, float>> drawn;
};

} // namespace

// A label wider than its cell is drawn a little smaller, then elided, so neighbouring labels never overlap.
TEST_F(PaletteInput, LabelsAndValuesAreFittedToTheirCells)
{
    p->setProperty("Cell Width", 0, "40"); // 32 for the text between the insets
    p->setProperty("Heading Font Size", 0, "20"); // its first 30 characters measure 300
    c->paletteGroupNames() = { "A heading far too long for the palette's width" };
    c->add(1, 0, "Pen");
    c->add(2, 0, "NextCurve"); // 36 at size 8, 31.5 at 7
    c->add(3, 0, "Peaks and Valleys");
    PaletteItem& number = c->add(4, 0, "Num", PaletteItem::kInteger);
    number.value = 1234567890;
    number.labelPosition = PaletteItem::kLabelTop;
    attach();
    p->setEditState(KT_ViewControl::kEditMode);
    for (PaletteItem* item : p->getItems())
        item->fade = 1;
    MeasuringContext context;
    p->draw(&context);
    EXPECT_EQ(context.overflows, std::vector<std::string> {});
    EXPECT_EQ(context.sizeOf("Pen"), 8);
    EXPECT_EQ(context.sizeOf("NextCurve"), 7);
    const std::string e = "\xE2\x80\xA6";
    EXPECT_TRUE(std::any_of(context.drawn.begin(), context.drawn.end(),
        [&](const auto& d) { return d.first.rfind("Pe", 0) == 0 && d.first.find(e) != std::string::npos; }));
    EXPECT_TRUE(std::any_of(context.drawn.begin(), context.drawn.end(),
        [&](const auto& d) { return d.first.rfind("A heading", 0) == 0 && d.first.find(e) != std::string::npos; }));
}
