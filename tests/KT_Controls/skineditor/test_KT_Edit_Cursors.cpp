// The cursor editor's pair: hotspot limits, defining a cursor by choosing a
// graphic, proportional resizing with the hotspot following, the CURSOR line
// of the save, the list's row offsets, its menu and cloning.

#include "SkinFixture.h"

#include "KT_Colour.h"
#include "KT_Cursor.h"
#include "KT_Edit_Cursors.h"
#include "KT_Graphic.h"
#include "KT_RecordingContext.h"
#include "KT_SoftwareContext.h"
#include "KT_View_Label.h"
#include "LogCapture.h"

#include <fmt/format.h>

#include <string>

using KT_Edit_Cursors::DetailView;
using KT_Edit_Cursors::ListView;

namespace {

/** A graphic of a given size that draws nothing. */
class Blank : public KT_Graphic {
public:
    // The size is the part that matters, as cursors take their own size and proportions from it.
    // Since nothing is drawn, pixels found in a preview come from the view itself.
    Blank(KT_ViewMan* viewMan, const char* name, float w, float h)
        : KT_Graphic(viewMan, 0)
    {
        setName(name);
        setWidth(w);
        setHeight(h);
    }
    void drawFrame(KT_Context*, const KT_Rect&, int, int, float, float, float) override {}
};

/** A control of the skin that uses cursors of these names. */
class CursorUser : public TestControl, public KT_CursorProtocol {
public:
    using TestControl::TestControl;
    // Hands out the current names, so a test may change the member and call rebuildList() to have
    // the list pick them up.
    std::vector<std::string> getCursorNames() override { return names; }
    std::vector<std::string> names;
};

} // namespace

// Sets up the list and the detail view side by side in one pane, next to a control that uses three
// cursor names. None of the three is defined at the start; tests define those they need.
class Cursors : public SkinFixture {
protected:
    void SetUp() override
    {
        SkinFixture::SetUp();
        pane = make<TestControl>({ 0, 0, 400, 300 }, top);
        list = place<ListView>({ 0, 0, 200, 100 }, pane);
        // No listener is connected between the two views here. They share the pane and carry these
        // names, and a selection in the list is expected to reach the detail view.
        list->setName("editCursorListView");
        detail = place<DetailView>({ 210, 0, 150, 150 }, pane);
        detail->setName("editCursorDetailView");
        user = make<CursorUser>({ 0, 200, 10, 10 }, top);
        user->names = { "grab", "pen", "zoom" };
    }
    Blank* graphic(const char* name, float w, float h)
    {
        auto* g = new Blank(viewMan.get(), name, w, h);
        viewMan->addGraphic(g);
        return g;
    }
    /** The name defined with a graphic of that size and a hotspot, shown in the detail view. */
    KT_Cursor* define(const char* name, float w, float h, vec2 hotspot)
    {
        viewMan->addCursor(KT_Cursor(name, graphic("art", w, h), hotspot, {}, false));
        // The cursor handed to addCursor is a temporary, so the stored one is looked up again.
        // Tests check this pointer, which is also the one the detail view edits.
        KT_Cursor* c = viewMan->getCursor(name);
        detail->setCursor(name, c);
        return c;
    }
    // Stands in for an edit cell that has just committed a value. The address of the field tells
    // the detail view which value changed, so the field must be set before the call.
    void commit(int32_t* field)
    {
        detail->receiveMessage(nullptr, KT_View_EditMenus::kMessageValueCommitted, 0, field);
    }
    TestControl* pane = nullptr;
    ListView* list = nullptr;
    DetailView* detail = nullptr;
    CursorUser* user = nullptr;
};

TEST_F(Cursors, ATypedHotspotStaysWithinOneAndTheCursorSize)
{
    KT_Cursor* c = define("grab", 16, 32, { 5, 5 });
    const struct {
        int x, y;
        vec2 expected;
    } cases[] = { { 0, 0, { 1, 1 } }, { 16, 32, { 16, 32 } }, { 40, 3, { 16, 3 } }, { -4, 40, { 1, 32 } } };
    // Each axis is clamped on its own, x to 1..16 and y to 1..32: (40, 3) becomes (16, 3) and (-4,
    // 40) becomes (1, 32). Committing the x field applies both.
    for (const auto& k : cases) {
        detail->hotspotX = k.x;
        detail->hotspotY = k.y;
        commit(&detail->hotspotX);
        EXPECT_EQ(c->getHotspot(), k.expected) << k.x << "," << k.y;
    }
}

// A name the skin uses but does not define is a normal row of the list (its "Unset" icon): drawing and selecting it
// log no error, however often the list is drawn.
TEST_F(Cursors, UnsetNamesAreListedAndSelectedQuietly)
{
    // Leaves "grab" and "zoom" used but undefined, so the list holds both kinds of row.
    define("pen", 16, 16, { 2, 2 });
    list->rebuildList();
    KT_RecordingContext context;
    LogCapture log;
    list->draw(&context);
    // Selecting between two draws covers the undefined row both as a plain and as the selected
    // one.
    list->selectRow("zoom");
    list->draw(&context);
    const std::string logged = log.take();
    EXPECT_EQ(logged.find("ERROR"), std::string::npos) << logged;
    EXPECT_EQ(detail->getShownName(), "zoom");
    EXPECT_EQ(detail->getShownCursor(), nullptr);
}

TEST_F(Cursors, ChoosingAGraphicDefinesTheCursorAtHotspotOneOne)
{
    list->rebuildList();
    ASSERT_EQ(list->getNames(), (std::vector<std::string> { "grab", "pen", "zoom" }));
    list->selectRow("pen");
    EXPECT_EQ(detail->getShownCursor(), nullptr);
    detail->setHotspot({ 5, 5 }); // nothing to move yet
    // With a name shown but no cursor behind it, choosing a graphic creates the cursor. Its
    // hotspot of (1, 1) also proves that the (5, 5) set before was not kept for later.
    detail->setCursorGraphic(graphic("pencil", 16, 16));
    KT_Cursor* c = viewMan->getCursor("pen");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(detail->getShownCursor(), c);
    EXPECT_EQ(c->getHotspot(), (vec2 { 1, 1 }));
    // Starts as true so that the false expected below must have been written by the call.
    bool hasSize = true;
    c->getExplicitSize(hasSize);
    EXPECT_FALSE(hasSize);

    auto* ink = new KT_Colour(viewMan.get(), "ink", 0x000000FF);
    viewMan->addColour(ink);
    list->setColour(ink, 4);
    list->setColour(ink, 5);
    KT_RecordingContext context;
    list->draw(&context);
    // The recorded calls are joined so one search covers the whole drawing; the hotspot appears in
    // the row's text padded to three digits.
    std::string drawn;
    for (const std::string& call : context.calls())
        drawn += call + "\n";
    EXPECT_NE(drawn.find("x:001 y:001"), std::string::npos) << drawn;

    // The next save of the skin writes the new definition, as a control uses its name.
    TempHome home;
    const std::string path = home.path() + "/skin.txt";
    viewMan->setSetupPath(path);
    viewMan->saveGuiScript();
    std::string line;
    // Collects the whole file, not one line. If it cannot be opened the text stays empty and the
    // search below fails.
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        for (int ch; (ch = std::fgetc(f)) != EOF;)
            line += char(ch);
        std::fclose(f);
    }
    EXPECT_NE(line.find("CURSOR name='pen' graphic='pencil' hotspot='1.00, 1.00'"), std::string::npos) << line;
}

TEST_F(Cursors, ProportionalResizeMovesTheHotspotAlongAndTheOwnSizeRemovesTheExplicitOne)
{
    KT_Cursor* c = define("grab", 16, 32, { 8, 8 });
    detail->width = 32;
    // The width goes from 16 to 32, a factor of 2, which takes the height from 32 to 64 and the
    // hotspot from 8 to 16 on both axes.
    commit(&detail->width);
    EXPECT_EQ(c->getSize(), (vec2 { 32, 64 }));
    EXPECT_EQ(detail->height, 64);
    EXPECT_EQ(c->getHotspot(), (vec2 { 16, 16 }));

    // 16 by 32 is the graphic's own size, so the explicit size is dropped and not stored as an
    // equal one. The hotspot is scaled back by a half.
    detail->width = 16;
    detail->height = 32;
    commit(&detail->height);
    bool hasSize = true;
    c->getExplicitSize(hasSize);
    EXPECT_FALSE(hasSize);
    EXPECT_EQ(c->getHotspot(), (vec2 { 8, 8 }));

    // Without the proportional option the height changes alone and the width stays at 16.
    detail->scaleProportional = false;
    detail->height = 20;
    commit(&detail->height);
    EXPECT_EQ(c->getSize(), (vec2 { 16, 20 }));
}

TEST_F(Cursors, TheLabelsShowTheNameAndTheGraphic)
{
    auto* name = place<KT_View_Label>({ 220, 110, 100, 12 }, pane);
    name->setName("editCursorNameContent");
    auto* art = place<KT_View_Label>({ 220, 124, 100, 12 }, pane);
    art->setName("editCursorGfxContent");
    // Comes after the labels are placed and named, because showing a cursor is what fills them.
    define("grab", 16, 32, { 1, 1 });
    EXPECT_STREQ(name->getText(), "grab");
    EXPECT_STREQ(art->getText(), "art (16,32)");
    // A name without a cursor has no graphic to describe, so the text left from "grab" must be
    // cleared.
    detail->setCursor("none", nullptr);
    EXPECT_STREQ(art->getText(), "");
}

TEST_F(Cursors, ClicksInThePreviewMapThroughTheFittedBox)
{
    KT_Cursor* c = define("grab", 16, 32, { 1, 1 });
    // A tall cursor: a 48-wide box centred in the 96 square at (214, 4).
    const KT_Rect box = detail->previewBox();
    // The 16 by 32 cursor fills the height of 96 at a scale of 3 and is 48 wide, which leaves (96
    // - 48) / 2 = 24 on each side: 214 + 24 = 238.
    EXPECT_EQ(box, (KT_Rect { 238, 4, 48, 96 }));
    EXPECT_TRUE(detail->mouseDown({ 238 + 24, 4 + 48 }, 0));
    detail->mouseUp({ 238 + 24, 4 + 48 }, 0);
    // The click is 24 right of and 48 below the box's corner; divided by the scale of 3 that is
    // (8, 16).
    EXPECT_EQ(c->getHotspot(), (vec2 { 8, 16 }));
    // A press outside the box is not taken.
    EXPECT_FALSE(detail->mouseDown({ 360, 140 }, 0));
}

TEST_F(Cursors, AScrollOffsetShiftsTheRowsAndTheClicksAlike)
{
    user->names.clear();
    for (int i = 0; i < 20; ++i)
        user->names.push_back(fmt::format("c{:02}", i));
    list->rebuildList();
    list->scroll = 20;
    EXPECT_EQ(list->rowShift(), 12);
    KT_RecordingContext context;
    list->draw(&context);
    // y 0 is inside the row that starts 12 above the top: row 1 + 1 = 2 ("c02").
    list->mouseDown({ 50, 5 }, 0);
    // Scrolling by 20 passes one whole row of 16. The click at y 5 plus the shift of 12 is 17, one
    // row further down, so 1 + 1 = 2.
    EXPECT_EQ(list->getSelectedName(), "c02");
    EXPECT_EQ(detail->getShownName(), "c02");

    list->mouseWheel(-1000, 0);
    // The scroll stops where the last row meets the bottom: 20 rows of 16 pixels less the view's
    // height of 100 is 220.
    EXPECT_EQ(list->scroll, list->maxScroll());
    EXPECT_EQ(list->maxScroll(), 20 * 16 - 100);
}

TEST_F(Cursors, LargeIconsDoublesTheRowsAndARightClickSelectsFirst)
{
    list->rebuildList();
    // The row under the pointer must be selected before the menu opens, as the menu's entries act
    // on the selected name: 20 / 16 gives row 1.
    auto items = shown([&] { list->mouseDown({ 50, 20 }, 2); }, "Large Icons");
    EXPECT_EQ(list->getSelectedName(), "pen"); // row 1 of 16-pixel rows
    EXPECT_TRUE(has(items, "Show Defined"));
    EXPECT_EQ(list->getRowHeight(), 32);

    shown([&] { list->mouseDown({ 50, 5 }, 2); }, "Show Defined");
    EXPECT_EQ(list->listMode, 1);
    // Switching the mode rebuilds the names at once, with no call to rebuildList().
    EXPECT_EQ(list->getNames(), viewMan->getCursorNames());
}

TEST_F(Cursors, TheListMenuSetsTheRowsGraphic)
{
    list->rebuildList();
    graphic("arrowhead", 12, 12)->setPathIndex(1); // the menu lists graphics with a category
    // y 36 is in row 2, "zoom", which has no cursor yet. Choosing the graphic from the menu
    // therefore has to define one.
    shown([&] { list->mouseDown({ 50, 36 }, 2); }, "arrowhead");
    KT_Cursor* c = viewMan->getCursor("zoom");
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->getGraphic()->getName(), "arrowhead");
}

TEST_F(Cursors, SystemCursorsRefuseChanges)
{
    viewMan->addCursor(KT_Cursor::createSystemCursor(1));
    const std::vector<std::string> names = viewMan->getCursorNames();
    ASSERT_FALSE(names.empty());
    // The name of a system cursor is not known here, so it is taken from the manager's list; the
    // assertion after it makes sure the right kind was found.
    KT_Cursor* system = viewMan->getCursor(names.front().c_str());
    ASSERT_TRUE(system->isSystemCursor());
    // Taken before the attempts to change it, so the comparison does not depend on what the
    // hotspot is.
    const vec2 hotspot = system->getHotspot();
    detail->setCursor(names.front(), system);
    detail->setHotspot({ 3, 3 });
    detail->setCursorGraphic(graphic("x", 8, 8));
    EXPECT_EQ(system->getHotspot(), hotspot);
    EXPECT_EQ(system->getGraphic(), nullptr);
}

TEST_F(Cursors, CloningGivesTheSameKind)
{
    vm->setEditMode(true);
    // clone() returns the base type, so the casts below are what show that each view made its own
    // kind.
    KT_ViewControl* a = list->clone(false, pane, 5, 5);
    KT_ViewControl* b = detail->clone(false, pane, 5, 5);
    EXPECT_NE(dynamic_cast<ListView*>(a), nullptr);
    EXPECT_NE(dynamic_cast<DetailView*>(b), nullptr);
}

TEST_F(Cursors, TheHotspotDiscsAreDrawnWithoutTheirColours)
{
    define("grab", 16, 16, { 8, 8 });
    KT_SoftwareContext context(400, 300);
    detail->draw(&context);
    // A square cursor fills the 96 square at a scale of 6, so (8, 8) lies 48 in from its corner at
    // (214, 4).
    const vec2 at = detail->cursorToView({ 8, 8 });
    EXPECT_EQ(at, (vec2 { 214 + 48, 4 + 48 }));
    // The graphic draws nothing and no colours were set, so black at this spot comes from the
    // hotspot's disc.
    const uint32_t pixel = context.getBitmap()[int(at.y) * context.getBitmapRowLength() + int(at.x)];
    EXPECT_EQ(pixel, 0xFF000000u); // opaque black
}
