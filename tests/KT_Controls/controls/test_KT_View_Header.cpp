/*
 * Tests a section header whose title row holds a caption and a triangle, and whose content below
 * can be folded away. A click in the triangle's square or a call to setCollapsed changes the state
 * and tells the listener. The new height shows only after the next paint, which lays out the tree
 * from the outer stack down, so the layout tests paint before they read positions. The remaining
 * tests cover the registry entry, the properties, the room the caption gets, and the alignment
 * choices, offered both as view manager menu items and as a menu model.
 */
#include "KT_BuiltinControls.h"
#include "KT_ControlsRegistrar.h"
#include "KT_Layout.h"
#include "KT_Menu.h"
#include "KT_RecordingContext.h"
#include "KT_ViewDelegates.h"
#include "KT_ViewMan.h"
#include "KT_View_Header.h"

#include "ViewFixture.h"

#include <algorithm>

namespace {

// Notes the state read back from the header at the moment of the call, so the header must have
// switched before it notifies. The length of the list also shows how often it did.
class Listener : public KT_EnflateListener {
public:
    void enflateStateChanged(KT_View_Header* header) override { heard.push_back(header->isCollapsed()); }
    std::vector<bool> heard;
};

class Headers : public ViewFixture {
protected:
    // gtest runs SetUp before each test, so registering the type again in the same process has to
    // be harmless.
    void SetUp() override
    {
        KT_View_Header::registerType();
        ViewFixture::SetUp();
    }
    // Builds a control and hands it to the parent, or to the view manager as a top-level control
    // when there is none. It is then made visible and taken out of edit state, so that it reacts
    // as in normal use.
    template <class C>
    C* add(const KT_Rect& bounds, KT_ViewControl* parent = nullptr)
    {
        auto* c = new C(viewMan.get(), &bounds);
        if (parent)
            parent->addControl(c, -1, false);
        else
            viewMan->addControl(c, nullptr);
        c->setVisible(true, -1, false);
        c->setEditState(0);
        return c;
    }
    // The area is far larger than any control placed here, so nothing is left out of the painting
    // and the layout that comes with it.
    void paint(KT_ViewControl* root) { root->paintTree(&context, { -1000, -1000, 4000, 4000 }, true, false, false); }

    KT_RecordingContext context;
};

} // namespace

TEST_F(Headers, TheRegistryCreatesHeadersThatTruncateFromTheLeft)
{
    KT_ControlTypeRecord* record = getControlsRegistrar()->findControlTypeInfo("Header");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->creator, &KT_BuiltinControls::create<KT_View_Header>);
    EXPECT_EQ(record->defaultWidth, 64);
    auto* h = add<KT_View_Header>({ 0, 0, 64, 12 });
    EXPECT_EQ(h->truncation, 1);
    KT_View_Property table[KT_View_Property::kTableSize];
    ASSERT_EQ(h->getProperties(table, KT_View_Property::kTableSize), 7);
    EXPECT_STREQ(table[2].name, "triangle position");
    // Properties are set by name with text values; "none" has to arrive as 0 in place of the
    // default 1.
    h->setProperty("text truncation", 0, "none");
    EXPECT_EQ(h->truncation, 0);
    h->setProperty("labeltext", 0, "Tags");
    EXPECT_EQ(h->getLabelText(), "Tags");
}

TEST_F(Headers, AClickOnTheTriangleSquareCollapsesUpToItsEdge)
{
    // The header spans x 10 to 110 and the triangle's square is 16 wide with its edge included. On
    // the left 26 still hits and 27 misses; on the right 94 hits and 93 misses. Without a triangle
    // even x 12 does nothing.
    struct Case {
        int position;
        float x;
        bool collapses;
    } cases[] = {
        { KT_View_Header::kTriangleLeft, 10 + 16, true },
        { KT_View_Header::kTriangleLeft, 10 + 17, false },
        { KT_View_Header::kTriangleLeft, 10, true },
        { KT_View_Header::kTriangleRight, 110 - 16, true },
        { KT_View_Header::kTriangleRight, 110 - 17, false },
        { KT_View_Header::kTriangleNone, 12, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        auto* h = add<KT_View_Header>({ 10, 20, 100, 16 });
        Listener listener;
        h->enflateListener = &listener;
        h->trianglePosition = c.position;
        // The click returns false even when it collapses the header, so the result cannot be used
        // to tell whether the triangle was hit.
        EXPECT_FALSE(h->mouseDown({ c.x, 30 }, 0));
        EXPECT_EQ(h->isCollapsed(), c.collapses);
        EXPECT_EQ(listener.heard.size(), c.collapses ? 1u : 0u);
        // The title row covers y 20 to 36, so 37 lies just below it and must leave the state as
        // the first click set it.
        EXPECT_FALSE(h->mouseDown({ c.x, 20 + 17 }, 0)) << "below the title row";
        EXPECT_EQ(h->isCollapsed(), c.collapses);
        // The listener is a local that ends with this pass, while the header lives on in the view
        // manager and would keep a dangling pointer.
        h->enflateListener = nullptr;
    }
}

TEST_F(Headers, CollapsingTakesTheTitleRowAndOpeningAddsTheContent)
{
    auto* outer = add<KT_Layout::Stack>({ 0, 0, 200, 400 });
    auto* h = add<KT_View_Header>({ 0, 0, 120, 16 }, outer);
    auto* content = add<KT_Layout::Stack>({ 0, 0, 50, 10 }, h);
    content->setFitToContent(true);
    make({ 0, 0, 30, 40 }, content);
    make({ 0, 0, 30, 20 }, content);
    paint(outer);
    // The content stack fits its two children, 40 + 20 = 60, below the title row of 16. Its width
    // grows from 50 to the header's 120.
    EXPECT_EQ(h->getPosition()->h, 16 + 60);
    EXPECT_EQ(content->getPosition()->y, h->getPosition()->y + 16);
    EXPECT_EQ(content->getPosition()->w, 120);

    Listener listener;
    h->enflateListener = &listener;
    h->setCollapsed(true);
    // Collapsing has to mark the enclosing stack too, because whatever follows the header moves
    // with its height.
    EXPECT_TRUE(outer->needsLayout());
    paint(outer);
    EXPECT_EQ(h->getPosition()->h, 16);
    h->setCollapsed(true);
    EXPECT_EQ(listener.heard, std::vector<bool> { true }) << "the current value notifies nobody";
    h->setCollapsed(false);
    paint(outer);
    EXPECT_EQ(h->getPosition()->h, 76);
    EXPECT_EQ(listener.heard, (std::vector<bool> { true, false }));
}

TEST_F(Headers, StretchedSectionsOfChipsFollowEachOtherWithoutGaps)
{
    // Sections built narrower than the stack that stretches them: at the first width every chip takes a
    // line of its own. Each header must end under its chips' one line at the stretched width.
    auto* outer = add<KT_Layout::Stack>({ 0, 0, 200, 10 });
    outer->setFitToContent(true);
    std::vector<KT_View_Header*> headers;
    for (int section = 0; section < 2; ++section) {
        auto* h = add<KT_View_Header>({ 0, 0, 40, 16 }, outer);
        // Lets the outer stack widen the header from 40 to its own 200. Four chips of 30 then need
        // 120 and fit on one line; at 40 they would take four lines and make the header 16 + 64 =
        // 80 high.
        h->setResizeTypeH(KT_Layout::ResizePolicy::kFlexible);
        auto* chips = add<KT_Layout::LineFlow>({ 0, 0, 40, 0 }, h);
        chips->alignLine = 0;
        for (int i = 0; i < 4; ++i)
            make({ 0, 0, 30, 16 }, chips);
        headers.push_back(h);
    }
    // The first paint already has to give the final sizes, and the second must not change them.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        paint(outer);
        EXPECT_EQ(headers[0]->getPosition()->h, 16 + 16);
        EXPECT_EQ(headers[1]->getPosition()->y, 32);
        EXPECT_EQ(headers[1]->getPosition()->h, 32);
        EXPECT_EQ(outer->getPosition()->h, 64);
    }
}

TEST_F(Headers, TheCaptionLeavesRoomForTheTriangle)
{
    auto* h = add<KT_View_Header>({ 10, 20, 100, 12 });
    h->truncation = 0;
    h->setLabelText("Group");
    h->setFontVOffset(1);
    h->trianglePosition = KT_View_Header::kTriangleLeft;
    KT_RecordingContext drawn;
    h->draw(&drawn);
    auto text = std::find_if(drawn.calls().begin(), drawn.calls().end(),
        [](const std::string& c) { return c.rfind("drawText", 0) == 0; });
    ASSERT_NE(text, drawn.calls().end());
    // The left triangle takes 16, so the text starts at 10 + 16 = 26 and keeps 100 - 16 = 84 of
    // the width. The vertical offset moves it from 20 to 21. Only the start of the call is
    // compared.
    EXPECT_EQ(text->rfind("drawText 'Group' 26 21 84 16", 0), 0u) << *text;
    // Drawing raises the height from the given 12 to the title row's 16.
    EXPECT_EQ(h->getPosition()->h, 16);
}

TEST_F(Headers, TheEditMenuTicksTheCurrentAlignment)
{
    auto* h = add<KT_View_Header>({ 0, 0, 64, 12 });
    h->setFontAlignment(1);
    viewMan->beginMenu(h, { 0, 0 }, KT_ViewControl::kEditMenuTag);
    h->performEditMenu({ 0, 0 }, false);
    // Counting the ticks catches a second ticked entry as well as a missing one.
    int ticked = 0;
    for (const KT_MenuItem& item : viewMan->getMenuItems())
        if (std::string(item.text).rfind("align ", 0) == 0 && (item.flags & KT_ViewMan::kFlagChecked)) {
            ++ticked;
            EXPECT_STREQ(item.text, "align center");
        }
    EXPECT_EQ(ticked, 1);
    KT_MenuItem right;
    // The id holds code 5 in the upper half and command 5 in the lower; together they select right
    // alignment, stored as 2.
    right.id = 0x50005;
    EXPECT_TRUE(h->handleMenuItem({ 0, 0 }, KT_ViewControl::kEditMenuTag, 1, &right));
    EXPECT_EQ(h->getFontAlignment(), 2);
}

TEST_F(Headers, TheMenuModelFormOffersTheSameAlignments)
{
    auto* h = add<KT_View_Header>({ 0, 0, 64, 12 });
    h->setFontAlignment(1);
    KT_Menu::Menu menu(viewMan.get());
    h->addEditMenuItems(&menu, { 0, 0 }, 0);
    std::vector<std::string> texts;
    // Entries that are not actions have no check mark to read and are passed over by the cast.
    for (const auto& entry : menu.getEntries())
        if (const auto* action = dynamic_cast<const KT_Menu::Action*>(entry.get()))
            texts.push_back(action->getText() + (action->isChecked() ? "[x]" : ""));
    EXPECT_EQ(texts, (std::vector<std::string> { "align left", "align center[x]", "align right" }));
    menu.findAction("align right")->trigger();
    EXPECT_EQ(h->getFontAlignment(), 2);
}
