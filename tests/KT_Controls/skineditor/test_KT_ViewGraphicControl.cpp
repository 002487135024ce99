// The graphic control over real stacks: its menu, new stacks handed to the
// node view, the two value rows, dragging the selection's size and place, and
// its two setup properties.

#include "SkinFixture.h"

#include "KT_SoftwareContext.h"
#include "KT_ViewGraphicControl.h"
#include "KT_View_NodeView.h"
#include "KT_View_StackFilters.h"
#include "KT_View_StackGraphic.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Drives one graphic control, placed at (100, 100) and 200 by 200, over real stacks. The helpers
// follow the usual order of a test: newStack creates a stack through the control's menu, image
// inserts a layer with known bounds, paint draws once so that the property rows exist, and drag
// sends a press, a move and a release. Results are then read from the layers, the control's
// properties or the setup text it writes. Tests that delete a control or node view check that
// nothing keeps pointing at it.
class GraphicControl : public SkinFixture {
protected:
    void SetUp() override
    {
        SkinFixture::SetUp();
        control = place<KT_ViewGraphicControl>({ 100, 100, 200, 200 }, top);
        control->setName("gc");
    }
    /** A stack in the view's graphics, edited by the control, with a root folder. */
    KT_View_StackGraphic* newStack()
    {
        // Modifier 2 makes the press open the control's menu, and the stack it creates becomes the
        // edited one.
        shown([&] { control->mouseDown({ 150, 150 }, 2); }, "New Stack");
        return control->getStack();
    }
    /** An image layer (no graphic) with those bounds, inserted into the edited stack, selected or not. */
    KT_View_StackImage* image(const KT_Rect& bounds, bool selected)
    {
        auto* layer = new KT_View_StackImage();
        layer->setBounds(bounds);
        control->getStack()->insertElement(layer);
        // The flag is set after the insertion, so it has the last word on the layer's state.
        layer->setSelected(selected);
        return layer;
    }
    void paint()
    {
        // The pixels are thrown away; drawing is needed for its side effect, as it brings the
        // property rows and the selection's bounds up to date.
        KT_SoftwareContext context(1000, 600);
        control->draw(&context);
    }
    /** A drag from the point by dy pixels (positive: down) with the modifiers. */
    void drag(vec2 from, float dy, int modifiers = 0)
    {
        // A failed ASSERT leaves only this helper, so the move and the release are skipped but the
        // calling test goes on.
        ASSERT_TRUE(control->mouseDown(from, modifiers));
        control->mouseDrag({ from.x, from.y + dy }, modifiers);
        control->mouseUp({ from.x, from.y + dy }, modifiers);
    }
    KT_ViewGraphicControl* control = nullptr;
};

TEST_F(GraphicControl, WithoutAStackTheMenuOffersNewStackAndTheStacksOnly)
{
    auto* other = new KT_View_StackGraphic(viewMan.get(), 0);
    viewMan->addGraphic(other);
    auto items = shown([&] { control->mouseDown({ 150, 150 }, 2); });
    std::vector<std::string> texts;
    for (auto& i : items)
        texts.push_back(i.text);
    // Comparing the whole list fixes the order too, and rules out any layer command while no stack
    // is edited.
    EXPECT_EQ(texts, (std::vector<std::string> { "New Stack", other->getName() }));

    control->editStack(other);
    items = shown([&] { control->mouseDown({ 150, 150 }, 2); });
    EXPECT_TRUE(has(items, "blur", "Add New..."));
    EXPECT_TRUE(has(items, "texture", "Add New..."));
    EXPECT_TRUE(has(items, "New Folder", ""));
    // Read as a rule: an item with the stack's name at the top level of the menu must be checked.
    // Items inside submenus are exempt.
    for (auto& i : items)
        EXPECT_TRUE(i.text != other->getName() || !i.in.empty() || (i.flags & KT_ViewMan::kFlagChecked));
}

TEST_F(GraphicControl, NewStackIsRegisteredAndItsRootGoesToTheLinkedNodeView)
{
    auto* nodes = place<KT_View_NodeView>({ 400, 100, 240, 240 }, top);
    nodes->setName("layers");
    // The link must exist before the stack is made, because creating the stack is what hands its
    // root to the node view.
    control->setClientNodeView(nodes);
    KT_View_StackGraphic* stack = newStack();
    ASSERT_NE(stack, nullptr);
    EXPECT_STREQ(stack->getName(), "Stack 1");
    bool registered = false;
    for (KT_Tree* t = viewMan->getGraphics(); t; t = t->next)
        registered = registered || t == stack;
    EXPECT_TRUE(registered);
    ASSERT_NE(stack->getRoot(), nullptr);
    EXPECT_EQ(nodes->getTopNode(), stack->getRoot());
}

TEST_F(GraphicControl, NewLayersGoInSelectedAloneAndOnlyBlurAndHsvMakeEffects)
{
    KT_View_StackGraphic* stack = newStack();
    // Counted after the stack was made, so the stack is in both totals and the difference comes
    // from the layer commands alone.
    const int graphicsBefore = [&] {
        int n = 0;
        for (KT_Tree* t = viewMan->getGraphics(); t; t = t->next)
            ++n;
        return n;
    }();
    shown([&] { control->mouseDown({ 150, 150 }, 2); }, "gamma");
    // Choosing gamma adds no layer at all, so the root folder is still empty and the blur chosen
    // next becomes its first child.
    EXPECT_EQ(stack->getRoot()->firstChild, nullptr);

    shown([&] { control->mouseDown({ 150, 150 }, 2); }, "blur");
    auto* blur = dynamic_cast<KT_View_StackImage*>(stack->getRoot()->firstChild);
    ASSERT_NE(blur, nullptr);
    EXPECT_NE(dynamic_cast<KT_View_StackBlur*>(blur->getGraphic()), nullptr);
    // The control registers itself as listener of the layers it creates, so it must take itself
    // out again when it is deleted.
    EXPECT_EQ(blur->getListener(), control);
    EXPECT_EQ(stack->getSelectedElement(), blur);

    shown([&] { control->mouseDown({ 150, 150 }, 2); }, "New Folder");
    KT_View_StackElement* selected = stack->getSelectedElement();
    ASSERT_NE(selected, nullptr);
    EXPECT_TRUE(selected->isFolder());
    // The new folder takes the selection from the blur, unlike a direct setSelected, which leaves
    // siblings selected.
    EXPECT_FALSE(blur->isSelected());
    int graphicsAfter = 0;
    for (KT_Tree* t = viewMan->getGraphics(); t; t = t->next)
        ++graphicsAfter;
    EXPECT_EQ(graphicsAfter, graphicsBefore + 1); // the blur only
}

TEST_F(GraphicControl, SeveralSelectedShowTheirUnionOnTopAndNoLayerRow)
{
    newStack();
    image({ 10, 20, 30, 40 }, true);
    KT_View_StackImage* second = image({ 50, 5, 10, 10 }, false);
    second->setSelected(true); // siblings keep their selection
    paint();
    EXPECT_EQ(control->getNumLayerProperties(), 0);
    // The union of (10, 20, 30, 40) and (50, 5, 10, 10) starts at the smaller corner, (10, 5). The
    // right edges are 40 and 60 and the bottom edges 60 and 15, so it reaches to (60, 60) and
    // measures 50 by 55.
    EXPECT_FLOAT_EQ(*static_cast<float*>(control->getGlobalProperty(0).value), 10);
    EXPECT_FLOAT_EQ(*static_cast<float*>(control->getGlobalProperty(1).value), 5);
    EXPECT_FLOAT_EQ(*static_cast<float*>(control->getGlobalProperty(2).value), 50);
    EXPECT_FLOAT_EQ(*static_cast<float*>(control->getGlobalProperty(3).value), 55);

    // Clearing the whole tree first leaves exactly one layer selected, the condition under which
    // the layer row appears.
    control->getStack()->getRoot()->deselectAll();
    second->setSelected(true);
    paint();
    EXPECT_GT(control->getNumLayerProperties(), 2); // Opacity, Blendmode, Name
}

TEST_F(GraphicControl, DraggingResizesAndMovesTheSelectedLayers)
{
    struct Case {
        const char* what;
        vec2 from;
        int modifiers;
        KT_Rect expected;
    };
    // The control spans (100, 100, 200, 200); top row columns are 40 wide: x, y, w, h, value.
    const Case cases[] = {
        { "w column", { 185, 120 }, 0, { 10, 10, 55, 40 } },
        { "h column", { 225, 120 }, 0, { 10, 10, 50, 45 } },
        { "x column", { 105, 120 }, 0, { 15, 10, 50, 40 } },
        { "y column", { 145, 120 }, 0, { 10, 5, 50, 40 } },
        { "move", { 200, 200 }, 0, { 10, 5, 50, 40 } },
        { "option", { 200, 200 }, 4, { 10, 7.5f, 50, 45 } },
        { "option shift", { 200, 200 }, 5, { 7.5f, 7.5f, 55, 45 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Dropping the stack gives each case a fresh one, so the layer always starts from (10, 10,
        // 50, 40) with no other layer selected.
        control->editStack(nullptr);
        newStack();
        KT_View_StackImage* layer = image({ 10, 10, 50, 40 }, true);
        paint(); // the top row exists from the first paint on
        drag(c.from, -5, c.modifiers);
        EXPECT_EQ(layer->getBounds(), c.expected);
    }
}

TEST_F(GraphicControl, ShrinkingStopsAtTenPixelsForTheSmallestSelectedLayer)
{
    newStack();
    KT_View_StackImage* small = image({ 0, 0, 14, 14 }, true);
    KT_View_StackImage* large = image({ 0, 0, 60, 60 }, false);
    large->setSelected(true);
    paint();
    drag({ 185, 120 }, 20); // "w" dragged down by 20: would take 20 off
    // Taking 20 off would leave the small layer at -6. The floor of 10 allows only 4, and that
    // same 4 is taken from every selected layer, so the large one goes from 60 to 56 and the
    // difference between them is kept.
    EXPECT_FLOAT_EQ(small->getBounds().w, 10);
    EXPECT_FLOAT_EQ(large->getBounds().w, 56);
}

TEST_F(GraphicControl, ValueColumnAndLayerColumnsFollowDragsAndTheWheel)
{
    newStack();
    KT_View_StackImage* layer = image({ 0, 0, 20, 20 }, true);
    paint();
    drag({ 265, 120 }, -7); // "value"
    // The fifth column moves one unit per pixel, upwards being positive, so a drag of -7 lifts the
    // value from 0 to 7.
    EXPECT_FLOAT_EQ(control->getStackValue(), 7);

    // Bottom row, first column: Opacity from 100 down by 30.
    drag({ 105, 290 }, 30);
    EXPECT_FLOAT_EQ(layer->getOpacity(), 70);

    vec2 over { 265, 120 };
    viewMan->handleMouseWheel(over, 0, 3);
    // A wheel event sent straight to the control carries no point. The column comes from the last
    // mouse position, so that must lie over the value column before the next calls mean anything.
    ASSERT_EQ(viewMan->getLastMousePosition(), (vec2 { 265, 120 }));
    EXPECT_FLOAT_EQ(control->getStackValue(), 10);
    control->mouseWheel(200, 0);
    // 10 plus 200 is held at the upper limit of 100.
    EXPECT_FLOAT_EQ(control->getStackValue(), 100);
}

TEST_F(GraphicControl, BlendModeLineOnlyForModesOtherThanSelected)
{
    control->setEditState(KT_ViewControl::kEditMode);
    control->setProperty("blendMode", 0, "selected");
    EXPECT_EQ(written([&](std::FILE* f) { control->outputSetup(f); }).find("blendMode"), std::string::npos);
    // The mode may be given as a number but is written by name: 1 comes back as 'normal'.
    control->setProperty("blendMode", 0, "1");
    EXPECT_NE(written([&](std::FILE* f) { control->outputSetup(f); })
                  .find("\nPROPERTY control='gc' name='blendMode' id='0' value='normal'"),
        std::string::npos);
}

TEST_F(GraphicControl, ABlendModeWithoutANameKeepsTheOldOne)
{
    for (const char* bad : { "40", "-1", "soft light", "13" }) {
        SCOPED_TRACE(bad);
        // Each bad value starts from screen, mode 3, so one that was wrongly accepted cannot hide
        // behind the case before it.
        control->setProperty("blendMode", 0, "screen");
        control->setProperty("blendMode", 0, bad);
        EXPECT_EQ(control->getBlendMode(), 3);
    }
}

TEST_F(GraphicControl, ClientNodeViewIsWrittenInThePropertiesPassAndFoundByName)
{
    // The complaint goes to standard output, so capture must start before the property is set and
    // end before the text is examined.
    testing::internal::CaptureStdout();
    control->setProperty("clientNodeView", 1, "layers");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("WOOOPS... gc wants clientNodeView layers, but it doesn't exist...\n"), std::string::npos);
    EXPECT_EQ(control->getClientNodeView(), nullptr);

    auto* nodes = place<KT_View_NodeView>({ 400, 100, 240, 240 }, top);
    nodes->setName("layers");
    // The earlier attempt was not remembered: the name is looked up once, when the property is
    // set, so it has to be set again now that the view exists.
    control->setProperty("clientNodeView", 1, "layers");
    EXPECT_EQ(control->getClientNodeView(), nodes);
    control->setEditState(KT_ViewControl::kEditMode);
    // The link belongs to the properties pass because a name is lost if it is read before its
    // control exists. Writing it with the setup lines, checked below, would risk that order.
    EXPECT_NE(written([&](std::FILE* f) { control->outputProperties(f); })
                  .find("\nPROPERTY control='gc' name='clientNodeView' id='1' value='layers'"),
        std::string::npos);
    EXPECT_EQ(written([&](std::FILE* f) { control->outputSetup(f); }).find("clientNodeView"), std::string::npos);
}

TEST_F(GraphicControl, AttachNodeViewListsTheNodeViewsAndLinksTheChoice)
{
    auto* nodes = place<KT_View_NodeView>({ 400, 100, 240, 240 }, top);
    nodes->setName("layers");
    vm->setEditMode(true);
    // The second text names the submenu to choose from, as the same name could also appear
    // elsewhere in the menu.
    auto items = shown([&] { control->performEditMenu({ 150, 150 }, true); }, "layers", "Attach NodeView");
    EXPECT_TRUE(has(items, "layers", "Attach NodeView"));
    EXPECT_EQ(control->getClientNodeView(), nodes);
}

TEST_F(GraphicControl, ValueTextsByKind)
{
    float f = 1.5f;
    int32_t i = 2;
    int32_t choice = 1;
    char text[8] = "abc";
    bool on = true;
    // The empty name ends the list. An integer with names shows the name at its index, so 1 gives
    // "one", while the plain integer above it shows its digits.
    const KT_View_Property::ItemName names[] = { "zero", "one", "" };
    const struct {
        KT_View_Property record;
        const char* expected;
    } cases[] = {
        { KT_View_Property::make("f", KT_View_Property::kFloat, &f, 0, 10, 0), "1.500000" },
        { KT_View_Property::make("i", KT_View_Property::kInt, &i, 0, 10, 0), "2" },
        { KT_View_Property::make("c", KT_View_Property::kInt, &choice, 0, 1, 0, names), "one" },
        { KT_View_Property::make("t", KT_View_Property::kText, text, 0, 0, 0), "abc" },
        { KT_View_Property::make("b", KT_View_Property::kBool, &on, 0, 1, 0), "On" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(KT_ViewGraphicControl::valueText(c.record), c.expected);
}

TEST_F(GraphicControl, ALayerOutlivingTheControlNoLongerCallsIt)
{
    KT_View_StackGraphic* stack = newStack();
    const KT_Rect bounds { 0, 0, 128, 128 };
    // This second control is never placed in the view, so it can be deleted directly without being
    // removed first.
    auto* other = new KT_ViewGraphicControl(viewMan.get(), &bounds);
    other->editStack(stack);
    KT_View_StackImage* layer = image({ 0, 0, 20, 20 }, true);
    // Replaces the listener so that the layer points at the control about to be deleted, while the
    // stack lives on in the fixture's control.
    layer->setListener(other);
    delete other;
    EXPECT_EQ(layer->getListener(), nullptr);
    layer->moveBy(1, 1); // would call the deleted control
}

TEST_F(GraphicControl, ADeletedNodeViewIsNoLongerLinked)
{
    auto* nodes = place<KT_View_NodeView>({ 400, 100, 240, 240 }, top);
    nodes->setName("layers");
    control->setClientNodeView(nodes);
    // The view is taken out of its parent before it is deleted, so the parent keeps no pointer to
    // it.
    nodes->remove();
    delete nodes;
    EXPECT_EQ(control->getClientNodeView(), nullptr);
    newStack(); // would hand the root to the deleted view
    control->setEditState(KT_ViewControl::kEditMode);
    EXPECT_EQ(written([&](std::FILE* f) { control->outputProperties(f); }).find("clientNodeView"), std::string::npos);
}

TEST_F(GraphicControl, AGraphicItemFillsEditImageWithoutAStackAndAddsALayerWithOne)
{
    auto* art = new KT_View_StackBlur(viewMan.get(), 1);
    viewMan->addGraphic(art);
    KT_MenuItem item;
    // The id carries a number above bit 16 and the command below it, while the graphic itself
    // travels in the item's data pointer.
    item.id = (1 << 16) | KT_ViewGraphicControl::kCommandGraphic;
    item.data = art;
    control->handleMenuItem({ 150, 150 }, 0, 1, &item);
    EXPECT_EQ(control->getGraphic(1), art);

    KT_View_StackGraphic* stack = newStack();
    // The same item now meets an edited stack, so it makes a layer. That layer refers to the very
    // same graphic, not to a copy.
    control->handleMenuItem({ 150, 150 }, 0, 1, &item);
    auto* layer = dynamic_cast<KT_View_StackImage*>(stack->getSelectedElement());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getGraphic(), art);
}

namespace {

// Text measures 6 per byte; each drawn text is checked against its column's width.
class ColumnContext : public KT_SoftwareContext {
public:
    using KT_SoftwareContext::KT_SoftwareContext;
    float getTextWidth(const char* text) override { return 6.0f * float(std::strlen(text)); }
    using KT_Context::getTextWidth;
    void drawText(const char* text, const KT_Rect* rect, int, int) override
    {
        // Only a text strictly wider than its rectangle counts; one that fills its column exactly
        // passes.
        if (getTextWidth(text) > rect->w)
            overflows.push_back(text);
        drawn.emplace_back(text);
    }
    std::vector<std::string> overflows;
    std::vector<std::string> drawn;
};

} // namespace

// Both rows share the control's width among their columns; a name or value wider than its column ran into
// the next one. Numbers now lose fraction digits and names are elided.
TEST_F(GraphicControl, RowTextsStayInsideTheirColumns)
{
    newStack();
    image({ 10.25f, 20, 30, 40 }, true); // one selected layer: both rows
    ColumnContext context(1000, 600);
    control->draw(&context);
    // Without the layer row the overflow check below would cover the top row alone, so the test
    // stops here if that row is missing.
    ASSERT_GT(control->getNumLayerProperties(), 2);
    EXPECT_EQ(context.overflows, std::vector<std::string> {});
    // 200 / 5 columns less the gap leaves 36: "10.250000" (54) shows as "10.25" (30), "20.000000" as "20".
    EXPECT_NE(std::find(context.drawn.begin(), context.drawn.end(), "10.25"), context.drawn.end());
    EXPECT_NE(std::find(context.drawn.begin(), context.drawn.end(), "20"), context.drawn.end());
}
