/*
 * Checks a stack of layers, a tree of folders and image elements that draws other graphics over
 * each other, and the blur and HSV filters that can sit among those layers. Trees are built in two
 * ways: by property lines that start an element under a number and then place it with a Parent
 * line, or directly with insertElement and add. Graphics are registered with the view before lines
 * refer to them, because Image lines find them by name. Drawing goes into a KT_SoftwareContext
 * whose pixels are read back, with FillGraphic as a layer of known colour. Trees are compared
 * through describe, which turns them into text, and written setup text is parsed again to show
 * that writing and reading agree.
 */
#include "KT_View_StackFilters.h"
#include "KT_View_StackGraphic.h"

#include "KT_ShapeFactory.h"
#include "KT_ShapeRadial.h"
#include "KT_SoftwareContext.h"

#include "SetupFixture.h"

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Fills its rectangle with one colour at the drawn alpha: a layer whose pixels are easy to predict.
class FillGraphic : public KT_Graphic {
public:
    FillGraphic(KT_IViewServices* viewMan, const char* name, uint32_t rgba, float width = 40, float height = 20)
        : KT_Graphic(viewMan, 0)
        , mRGBA(rgba)
    {
        setName(name);
        setWidth(width);
        setHeight(height);
    }
    const char* getTypeName() const override { return "fill"; }
    void drawFrame(KT_Context* context, const KT_Rect& rect, int, int, float, float, float alpha) override
    {
        // The colour is packed as red, green, blue, alpha from the top byte down: 0xc86432ff gives
        // 200, 100, 50, 255. Only the alpha is multiplied by the drawn alpha.
        auto byte = [this](int shift) { return float((mRGBA >> shift) & 0xff) / 255.0f; };
        context->setColourRGBA(byte(24), byte(16), byte(8), byte(0) * alpha);
        context->fillRect(rect);
        ++draws;
    }
    // Lets a test tell a layer that was not drawn from one that was drawn and then covered or
    // cleared.
    int draws = 0;

private:
    uint32_t mRGBA;
};

std::array<int, 4> pixel(KT_Context& context, int x, int y)
{
    const auto* p = reinterpret_cast<const uint8_t*>(context.getBitmap() + y * context.getRowLength() + x);
    return { p[0], p[1], p[2], p[3] };
}

class StackTest : public SetupFixture {
protected:
    // Registration makes the graphic findable by name, which Image lines need; no test deletes it
    // afterwards.
    FillGraphic* fill(const char* name, uint32_t rgba)
    {
        auto* g = new FillGraphic(viewMan.get(), name, rgba);
        viewMan->addGraphic(g);
        return g;
    }
    KT_View_StackGraphic* stack()
    {
        // The stack is added before the next one is built, or the next would not find its name
        // taken.
        auto* s = new KT_View_StackGraphic(viewMan.get(), 0);
        viewMan->addGraphic(s);
        return s;
    }
    static KT_View_StackImage* image(KT_Graphic* graphic, const KT_Rect& bounds)
    {
        auto* e = new KT_View_StackImage();
        // setGraphic places the element itself when it gets an area, so the wanted bounds are set
        // after it.
        e->setGraphic(graphic, nullptr);
        e->setBounds(bounds);
        return e;
    }
    /** What the stack writes: its GRAPHIC and own lines, then its elements. */
    static std::string text(KT_View_StackGraphic* s)
    {
        return written([s](std::FILE* f) {
            s->writeSetup(f);
            s->writeSetupSecondPass(f);
        });
    }
    /** Names of the elements in pre-order with their depth, bounds, opacity and blend mode. */
    static std::vector<std::string> describe(KT_View_StackElement* e, int depth = 0)
    {
        std::vector<std::string> out;
        for (; e; e = e->nextElement()) {
            char line[160];
            const KT_Rect b = e->getBounds();
            std::snprintf(line, sizeof line, "%d %s %s %.2f %.2f %.2f %.2f %.2f %d", depth,
                e->isFolder() ? "F" : "I", e->getName(), b.x, b.y, b.w, b.h, e->getOpacity(), e->getBlendMode());
            out.push_back(line);
            for (const std::string& child : describe(e->firstChildElement(), depth + 1))
                out.push_back(child);
        }
        return out;
    }
};

} // namespace

TEST_F(StackTest, NamesCountUpWhileTheViewKnowsTheName)
{
    EXPECT_STREQ(stack()->getName(), "Stack 1");
    EXPECT_STREQ(stack()->getName(), "Stack 2");
    KT_View_StackGraphic* third = stack();
    EXPECT_STREQ(third->getName(), "Stack 3");
    EXPECT_EQ(third->getGraphicClass(), 3);
    EXPECT_EQ(third->getPathIndex(), 8);
    EXPECT_STREQ(third->getTypeName(), "stack");
}

TEST_F(StackTest, ImageElementCentresItsGraphicAndTakesItsName)
{
    FillGraphic* g = fill("Forty", 0xff0000ff);
    KT_View_StackImage element;
    const KT_Rect area { 7, 9, 200, 100 }; // the area's own position does not count
    element.setGraphic(g, &area);
    const KT_Rect b = element.getBounds();
    // Only the area's size is used: (200 - 40) / 2 = 80 across and (100 - 20) / 2 = 40 down.
    EXPECT_EQ((std::array<float, 4> { b.x, b.y, b.w, b.h }), (std::array<float, 4> { 80, 40, 40, 20 }));
    EXPECT_STREQ(element.getName(), "Forty");
    // Shrinking far past zero stops at 1 in both directions, so the element keeps a valid size.
    element.resizeBy(-500, -500);
    EXPECT_EQ(element.getBounds().w, 1);
    EXPECT_EQ(element.getBounds().h, 1);
}

TEST_F(StackTest, TreeWritesPreOrderAndReadsBackEqual)
{
    fill("Red", 0xff0000ff);
    fill("Blue", 0x0000ffff);
    LogCapture quiet;
    // A Folder or Image line starts an element under its id, and the following lines with that id
    // belong to it. The Parent line hangs it into the tree by the parent's name, not its number,
    // so a parent has to be in place before its children.
    parse("GRAPHIC name='Layers' path='2' type='stack'\n"
          "GR_PROPERTY graphic='Layers' name='Folder' id='1' value='Root'\n"
          "GR_PROPERTY graphic='Layers' name='Folder' id='2' value='Sub'\n"
          "GR_PROPERTY graphic='Layers' name='Parent' id='2' value='Root'\n"
          "GR_PROPERTY graphic='Layers' name='Bounds' id='2' value='5 6 70 80'\n"
          "GR_PROPERTY graphic='Layers' name='Opacity' id='2' value='40'\n"
          "GR_PROPERTY graphic='Layers' name='Image' id='3' value='Red'\n"
          "GR_PROPERTY graphic='Layers' name='Parent' id='3' value='Sub'\n"
          "GR_PROPERTY graphic='Layers' name='Bounds' id='3' value='1 2 30 40'\n"
          "GR_PROPERTY graphic='Layers' name='Blendmode' id='3' value='multiply'\n"
          "GR_PROPERTY graphic='Layers' name='Image' id='4' value='Blue'\n"
          "GR_PROPERTY graphic='Layers' name='Parent' id='4' value='Sub'\n"
          "GR_PROPERTY graphic='Layers' name='Name' id='4' value='Blue layer'\n"
          "GR_PROPERTY graphic='Layers' name='Exposure' id='4' value='2'\n");
    auto* s = dynamic_cast<KT_View_StackGraphic*>(viewMan->findGraphicInTheme("Layers"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getPathIndex(), 2);
    const std::vector<std::string> tree = describe(s->getRoot());
    // Where no line sets a value the defaults show: bounds 0 0 100 100, opacity 100 and blend mode
    // 1. Multiply appears as 2.
    const std::vector<std::string> expected = {
        "0 F Root 0.00 0.00 100.00 100.00 100.00 1",
        "1 F Sub 5.00 6.00 70.00 80.00 40.00 1",
        "2 I Red 1.00 2.00 30.00 40.00 100.00 2",
        "2 I Blue layer 0.00 0.00 100.00 100.00 100.00 1",
    };
    EXPECT_EQ(tree, expected);
    // The element's graphic records come through the element.
    EXPECT_FLOAT_EQ(viewMan->findGraphicInTheme("Blue")->getOwnAdjustment(KT_Graphic::kExposure), 2);

    const std::string out = text(s);
    quiet.take();
    // Ids are given out in pre-order when writing, so the folders Root and Sub are 1 and 2 and the
    // two images 3 and 4.
    for (int id = 1; id <= 4; ++id)
        EXPECT_NE(out.find("name='" + std::string(id < 3 ? "Folder" : "Image") + "' id='" + std::to_string(id) + "'"),
            std::string::npos)
            << out;
    EXPECT_NE(out.find("GR_PROPERTY graphic='Layers' name='Blendmode' id='3' value='multiply'"), std::string::npos);
    EXPECT_NE(out.find("GR_PROPERTY graphic='Layers' name='Parent' id='4' value='Sub'"), std::string::npos);
    EXPECT_EQ(out.find("name='Parent' id='1'"), std::string::npos);
    EXPECT_EQ(out.find("name='Opacity' id='1'"), std::string::npos); // 100 is the default

    // The Image line names the graphic; the renamed element's name follows on its Name line.
    EXPECT_NE(out.find("name='Image' id='4' value='Blue'"), std::string::npos);
    EXPECT_NE(out.find("name='Name' id='4' value='Blue layer'"), std::string::npos);
    // The old stack gives up its name first; otherwise the lookup below could return the stack
    // that was written instead of the one just read.
    s->setName("Old");
    LogCapture again;
    parse(out);
    again.take();
    auto* back = dynamic_cast<KT_View_StackGraphic*>(viewMan->findGraphicInTheme("Layers"));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back, s);
    EXPECT_EQ(describe(back->getRoot()), expected);
}

TEST_F(StackTest, BlendmodeByNameOrNumber)
{
    fill("Red", 0xff0000ff);
    // The word screen and the number 3 mean the same mode. A value that is no mode, such as 13 or
    // shiny, sets mode 1 and does not keep the previous one.
    const std::pair<const char*, int> cases[] = { { "screen", 3 }, { "3", 3 }, { "erase", 12 }, { "selected", 1 },
        { "13", 1 }, { "shiny", 1 } };
    for (const auto& [value, mode] : cases) {
        KT_View_StackGraphic s(viewMan.get(), 0);
        LogCapture quiet;
        s.setProperty("Folder", 1, "Root");
        s.setProperty("Image", 2, "Red");
        s.setProperty("Parent", 2, "Root");
        // Mode 2 goes in first so that falling back can be told from ignoring: a value that falls
        // back ends at 1, an ignored one would leave 2.
        s.setProperty("Blendmode", 2, "multiply");
        s.setProperty("Blendmode", 2, value);
        quiet.take();
        ASSERT_NE(s.getRoot()->firstChildElement(), nullptr);
        EXPECT_EQ(s.getRoot()->firstChildElement()->getBlendMode(), mode) << value;
    }
}

TEST_F(StackTest, RefusedLinesLogAndChangeNothing)
{
    fill("Red", 0xff0000ff);
    struct Case {
        std::vector<std::array<const char*, 3>> lines; // name, id, value
        const char* logged;
        std::vector<std::string> tree;
    };
    // In the case with A and B, A has no place yet when B starts, and neither of them reaches the
    // tree, although B names Root as its parent. An empty tree means that no root was made; the
    // other cases end with a lone Root whose bounds and opacity are untouched.
    const std::vector<Case> cases = {
        { { { "Opacity", "3", "10" } }, "ALERT, starting properties without object created", {} },
        { { { "Folder", "1", "Root" }, { "Folder", "2", "A" }, { "Folder", "3", "B" }, { "Parent", "3", "Root" } },
            "ALERT! Stack Element A has no Parent", { "0 F Root 0.00 0.00 100.00 100.00 100.00 1" } },
        { { { "Folder", "1", "Root" }, { "Opacity", "2", "10" } }, "creating->createID 1 != inID 2",
            { "0 F Root 0.00 0.00 100.00 100.00 100.00 1" } },
        { { { "Folder", "1", "Root" }, { "Image", "2", "Nothing" }, { "Parent", "2", "Root" } },
            "ALERT! Stack Element Image Nothing names no graphic", { "0 F Root 0.00 0.00 100.00 100.00 100.00 1" } },
        { { { "Image", "1", "Red" } }, "must begin with a Folder", {} },
        { { { "Folder", "1", "Root" }, { "Folder", "2", "A" }, { "Parent", "2", "Nowhere" } },
            "ALERT! Stack Element A Parent Nowhere without Stack", { "0 F Root 0.00 0.00 100.00 100.00 100.00 1" } },
        { { { "Folder", "1", "Root" }, { "Parent", "1", "Root" } }, "has its place already",
            { "0 F Root 0.00 0.00 100.00 100.00 100.00 1" } },
        { { { "Folder", "1", "Root" }, { "Bounds", "1", "1 2 nan" } }, "are not four numbers",
            { "0 F Root 0.00 0.00 100.00 100.00 100.00 1" } },
    };
    for (const Case& c : cases) {
        // Each case gets a new stack, since an element begun but not placed waits for its Parent
        // line and would affect the lines of the next case.
        auto s = std::make_unique<KT_View_StackGraphic>(viewMan.get(), 0);
        LogCapture log;
        for (const auto& [name, id, value] : c.lines)
            s->setProperty(name, std::atoi(id), value);
        EXPECT_NE(log.take().find(c.logged), std::string::npos) << c.logged;
        EXPECT_EQ(describe(s->getRoot()), c.tree) << c.logged;
    }
}

TEST_F(StackTest, FirstChildPaintsOnTopAndHiddenLayersAreSkipped)
{
    FillGraphic* red = fill("Red", 0xff0000ff);
    FillGraphic* blue = fill("Blue", 0x0000ffff);
    KT_View_StackGraphic* s = stack();
    auto* root = new KT_View_StackFolder();
    s->insertElement(root);
    // The rectangles overlap from 20 to 60, so of the three sampled points (40, 40) lies in both,
    // (70, 70) only in the blue one and (90, 5) in neither.
    auto* top = image(red, { 0, 0, 60, 60 });
    auto* bottom = image(blue, { 20, 20, 60, 60 });
    root->add(top);
    root->add(bottom);

    auto draw = [&] {
        KT_SoftwareContext context(100, 100);
        s->draw(&context, { 0, 0, 100, 100 }, 0);
        return std::array<std::array<int, 4>, 3> { pixel(context, 40, 40), pixel(context, 70, 70),
            pixel(context, 90, 5) };
    };
    using P = std::array<int, 4>;
    auto seen = draw();
    EXPECT_EQ(seen[0], (P { 255, 0, 0, 255 })); // overlap: the first child
    EXPECT_EQ(seen[1], (P { 0, 0, 255, 255 }));
    EXPECT_EQ(seen[2], (P { 0, 0, 0, 0 }));

    // Selected before hiding, which shows that the flag survives and also marks where the folder
    // below will be inserted.
    top->setSelected(true);
    top->setHidden(true);
    EXPECT_EQ(draw()[0], (P { 0, 0, 255, 255 }));
    EXPECT_TRUE(top->isSelected()); // hiding keeps the selection
    top->setHidden(false);

    auto* folder = new KT_View_StackFolder();
    s->insertElement(folder); // before the selected element
    EXPECT_EQ(root->firstChildElement(), folder);
    EXPECT_EQ(folder->nextElement(), top);
    // An element sits under one parent, so it leaves the root before the folder takes it. Removing
    // only detaches it; the same object is added again.
    top->remove();
    folder->add(top);
    folder->setHidden(true);
    // The element itself is visible again, but a hidden folder takes its children out of the
    // picture with it.
    EXPECT_EQ(draw()[0], (P { 0, 0, 255, 255 }));
}

TEST_F(StackTest, FolderOpacityFadesItsBufferBeforeCompositing)
{
    FillGraphic* tone = fill("Tone", 0xc86432ff);
    using P = std::array<int, 4>;
    // The bitmap holds premultiplied colour, so at opacity 50 all four channels drop together, 200
    // to 99 and 255 to 126, a touch below half. At 0 nothing is left of the folder.
    const std::pair<float, P> cases[] = { { 100, P { 200, 100, 50, 255 } }, { 50, P { 99, 49, 24, 126 } },
        { 0, P { 0, 0, 0, 0 } } };
    for (const auto& [opacity, expected] : cases) {
        KT_View_StackGraphic s(viewMan.get(), 0);
        auto* root = new KT_View_StackFolder();
        s.insertElement(root);
        auto* sub = new KT_View_StackFolder();
        s.insertElement(sub);
        sub->add(image(tone, { 0, 0, 50, 50 }));
        sub->setOpacity(opacity);
        KT_SoftwareContext context(50, 50);
        s.draw(&context, { 0, 0, 50, 50 }, 0);
        EXPECT_EQ(pixel(context, 10, 10), expected) << opacity;
    }
}

TEST_F(StackTest, SelectionAndInsertion)
{
    KT_View_StackGraphic* s = stack();
    auto* root = new KT_View_StackFolder();
    s->insertElement(root);
    EXPECT_EQ(s->getRoot(), root);
    auto* folder = new KT_View_StackFolder();
    s->insertElement(folder);
    auto* a = new KT_View_StackFolder();
    auto* b = new KT_View_StackFolder();
    folder->add(a);
    folder->add(b);

    // On the way from the root down to any element at most one is selected, so selecting a folder
    // or something inside it clears the other.
    a->setSelected(true);
    EXPECT_EQ(s->getSelectedElement(), a);
    folder->setSelected(true); // deselects the selected child
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(s->getSelectedElement(), folder);
    a->setSelected(true); // deselects the selected ancestor
    EXPECT_FALSE(folder->isSelected());
    b->setSelected(true); // siblings keep theirs
    EXPECT_TRUE(a->isSelected());
    // Two selected siblings give no single answer, hence null.
    EXPECT_EQ(s->getSelectedElement(), nullptr);

    // Both a and b are still selected here; clearing them makes the next insertion one without a
    // selection.
    root->deselectAll();
    auto* top = new KT_View_StackFolder();
    s->insertElement(top); // without a selection: the top layer of the root
    EXPECT_EQ(root->firstChildElement(), top);
    b->setSelected(true);
    // With b as the one selected element, the newcomer goes in front of it in b's own folder, not
    // at the top of the root.
    auto* beforeB = new KT_View_StackFolder();
    s->insertElement(beforeB);
    EXPECT_EQ(beforeB->parentElement(), folder);
    EXPECT_EQ(beforeB->nextElement(), b);

    // An image inserted into an empty stack gets a root folder.
    KT_View_StackGraphic empty(viewMan.get(), 0);
    empty.insertElement(image(fill("Red", 0xff0000ff), { 0, 0, 10, 10 }));
    ASSERT_NE(empty.getRoot(), nullptr);
    EXPECT_TRUE(empty.getRoot()->isFolder());
    EXPECT_TRUE(empty.getRoot()->firstChildElement()->isImage());
}

TEST_F(StackTest, PrepareCoversTheStackWithFoldersAndKeepsImageBounds)
{
    FillGraphic* red = fill("Red", 0xff0000ff);
    KT_View_StackGraphic s(viewMan.get(), 0);
    LogCapture quiet;
    s.setProperty("Folder", 1, "Root");
    s.setProperty("Folder", 2, "Sub");
    s.setProperty("Parent", 2, "Root");
    s.setProperty("Bounds", 2, "10 10 20 20");
    s.setProperty("Image", 3, "Red");
    s.setProperty("Parent", 3, "Sub");
    s.setProperty("Bounds", 3, "3 4 5 6");
    quiet.take();
    KT_View_StackElement* sub = s.getRoot()->firstChildElement();
    EXPECT_EQ(sub->getBounds().x, 10);
    EXPECT_FALSE(s.isPrepared());
    // The target's size is taken and its position dropped: the folder covers 0 0 120 60 and gets a
    // buffer of that size, while the image keeps the place its Bounds line gave it. This lays out
    // and allocates but does not paint, so the draw count stays 0.
    s.prepare({ 30, 40, 120, 60 });
    const KT_Rect folder = sub->getBounds();
    EXPECT_EQ((std::array<float, 4> { folder.x, folder.y, folder.w, folder.h }),
        (std::array<float, 4> { 0, 0, 120, 60 }));
    EXPECT_EQ(sub->firstChildElement()->getBounds().x, 3);
    auto* buffer = static_cast<KT_View_StackFolder*>(sub)->getBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->getWidth(), 120);
    EXPECT_EQ(buffer->getHeight(), 60);
    EXPECT_EQ(red->draws, 0);
}

TEST_F(StackTest, EmptyAndSelfHoldingStacksDrawNothing)
{
    KT_SoftwareContext context(20, 20);
    KT_View_StackGraphic* empty = stack();
    {
        LogCapture log;
        empty->draw(&context, { 0, 0, 20, 20 }, 0);
        empty->draw(&context, { 0, 0, 20, 20 }, 0);
        const std::string text = log.take();
        // find and rfind agree if the text occurs once or not at all; the next check rules out not
        // at all.
        EXPECT_EQ(text.find("trying to paint an empty paintWorkbench"),
            text.rfind("trying to paint an empty paintWorkbench")); // once, not per draw
        EXPECT_NE(text.find("trying to paint an empty paintWorkbench"), std::string::npos);
    }
    // Two stacks holding each other: each draw of one meets itself again and stops there.
    KT_View_StackGraphic* a = stack();
    KT_View_StackGraphic* b = stack();
    // Each stack holds the other through an image element, so drawing without a guard would
    // recurse without end.
    for (auto [holder, held] : { std::pair { a, b }, std::pair { b, a } }) {
        auto* root = new KT_View_StackFolder();
        holder->insertElement(root);
        root->add(image(held, { 0, 0, 20, 20 }));
    }
    FillGraphic* red = fill("Red", 0xff0000ff);
    // The new image goes after the one holding a, so red is the lower layer of b. Drawing a enters
    // b, paints red once and then meets a again, which draws nothing; red therefore shows and its
    // count is 1.
    b->getRoot()->add(image(red, { 0, 0, 20, 20 }));
    a->draw(&context, { 0, 0, 20, 20 }, 0);
    EXPECT_EQ(red->draws, 1);
    EXPECT_EQ(pixel(context, 5, 5), (std::array<int, 4> { 255, 0, 0, 255 }));
}

TEST_F(StackTest, UsedStackMarksItsImagesUsed)
{
    FillGraphic* early = fill("Early", 0xff0000ff);
    FillGraphic* late = fill("Late", 0x00ff00ff);
    KT_View_StackGraphic* s = stack();
    LogCapture quiet;
    s->setProperty("Folder", 1, "Root");
    s->setProperty("Image", 2, "Early");
    s->setProperty("Parent", 2, "Root");
    // Being listed in a stack does not count as use; the count rises when the stack itself is
    // used.
    EXPECT_EQ(early->getUseCount(), 0u);
    s->markUsed(nullptr);
    EXPECT_EQ(early->getUseCount(), 1u);
    // The stack is in use already, so the image is marked as its line arrives, even before a
    // Parent line places it.
    s->setProperty("Image", 3, "Late");
    EXPECT_EQ(late->getUseCount(), 1u);
    s->markUsed(nullptr);
    // A second mark of the stack leaves the counts of its images as they are.
    EXPECT_EQ(early->getUseCount(), 1u);
}

TEST_F(StackTest, DamagedLinesNeverBreakTheStack)
{
    fill("Red", 0xff0000ff);
    fill("Blue", 0x0000ffff);
    const char* names[] = { "Folder", "Image", "Parent", "Bounds", "Opacity", "Blendmode", "Name", "Hue", "width", "x" };
    // Repeated names, a number too large for a float, an empty text and nan are mixed with usable
    // values, and names and values are drawn independently, so a value often meets a property it
    // does not suit.
    const char* values[] = { "Root", "Red", "Blue", "Element 1", "A", "1 2 3 4", "-5", "1e40", "", "nan 1 1 1",
        "screen", "Stack 1" };
    std::mt19937 random(11);
    LogCapture quiet;
    for (int round = 0; round < 60; ++round) {
        auto s = std::make_unique<KT_View_StackGraphic>(viewMan.get(), 0);
        for (int line = 0; line < 80; ++line)
            s->setProperty(names[random() % std::size(names)], int(random() % 6), values[random() % std::size(values)]);
        KT_SoftwareContext context(32, 32);
        s->draw(&context, { 0, 0, 32, 32 }, 0.5f);
        const std::string out = text(s.get());
        // What was written reads back into a stack that writes the same.
        KT_View_StackGraphic back(viewMan.get(), 0);
        back.setName(s->getName());
        size_t at = 0;
        while ((at = out.find("GR_PROPERTY", at)) != std::string::npos) {
            const size_t end = out.find('\n', at);
            const std::string line = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
            // Steps over the 11 characters of GR_PROPERTY, so the next search cannot find this
            // line again.
            at += 11;
            // Reads the text between the quotes after the key, where 2 counts the equals sign and
            // the opening quote. It relies on the key being in the line and on values without an
            // apostrophe, which holds for the names and values used above.
            auto attribute = [&line](const std::string& key) {
                const size_t from = line.find(key + "='") + key.size() + 2;
                return line.substr(from, line.find('\'', from) - from);
            };
            back.setProperty(attribute("name").c_str(), std::atoi(attribute("id").c_str()), attribute("value").c_str());
        }
        // Parents are found by name, so equal names may regroup the tree; no element is lost.
        EXPECT_EQ(describe(back.getRoot()).size(), describe(s->getRoot()).size());
    }
    quiet.take();
}

// Filters ---------------------------------------------------------------------------------------------------

TEST_F(StackTest, FactoryMakesTheFiltersWithTheirRecords)
{
    struct Case {
        const char* type;
        const char* name;
        int records;
    };
    for (const Case& c : { Case { "blur", "Blur", 6 }, Case { "hsv", "HSV", 8 } }) {
        std::unique_ptr<KT_Graphic> g(createGraphicByType(c.type, viewMan.get(), 3));
        ASSERT_NE(g, nullptr) << c.type;
        EXPECT_STREQ(g->getTypeName(), c.type);
        // Searching backwards from position 0 tests only the start of the name, so the number
        // after Blur or HSV is left open.
        EXPECT_EQ(std::string(g->getName()).rfind(std::string(c.name) + " ", 0), 0u) << g->getName();
        KT_View_Property records[KT_View_Property::kTableSize];
        EXPECT_EQ(g->getProperties(records, KT_View_Property::kTableSize), c.records);
    }
    KT_View_StackHSV hsv(viewMan.get(), 0);
    hsv.setProperty("Hue", 0, "90");
    hsv.setProperty("Saturation", 0, "-20");
    hsv.setProperty("Value", 0, "15");
    EXPECT_FLOAT_EQ(hsv.hue, 90);
    EXPECT_FLOAT_EQ(hsv.getOwnAdjustment(KT_Graphic::kHue), 90); // both records of the name
    EXPECT_FLOAT_EQ(hsv.saturation, -20);
    EXPECT_FLOAT_EQ(hsv.value, 15);
    hsv.setProperty("Hue", 0, "abc");
    EXPECT_FLOAT_EQ(hsv.hue, 90);
}

TEST_F(StackTest, BlurAndHsvFilterTheWholeBuffer)
{
    using P = std::array<int, 4>;
    auto filled = [](uint32_t rgba) {
        auto context = std::make_unique<KT_SoftwareContext>(8, 8);
        context->setColourRGBA8(rgba);
        context->fillRect({ 0, 0, 8, 8 });
        return context;
    };
    KT_View_StackBlur blur(viewMan.get(), 0);
    auto red = filled(0xff0000ff);
    const std::vector<uint32_t> before(red->getBitmap(), red->getBitmap() + 64);
    // At its starting strength the filter must return the buffer unchanged. The 1 x 1 rectangle
    // does not limit it: the check at full strength looks at pixel (4, 4), well outside, and finds
    // it cleared.
    blur.draw(red.get(), { 0, 0, 1, 1 }, 0);
    EXPECT_EQ(std::vector<uint32_t>(red->getBitmap(), red->getBitmap() + 64), before);
    blur.blur = 100;
    blur.draw(red.get(), { 0, 0, 1, 1 }, 0);
    EXPECT_EQ(pixel(*red, 4, 4), (P { 0, 0, 0, 0 }));

    // One opaque pixel spreads to its neighbours, each step keeping about half.
    KT_SoftwareContext dot(9, 1);
    // A pixel has four bytes with alpha last, so byte 4 * 4 + 3 = 19 is the alpha of the middle
    // pixel in a row of nine.
    reinterpret_cast<uint8_t*>(dot.getBitmap())[4 * 4 + 3] = 255;
    blur.blur = 50;
    blur.draw(&dot, { 0, 0, 1, 1 }, 0);
    for (int x = 1; x < 4; ++x) // falling away from the pixel on both sides
        EXPECT_LT(pixel(dot, x - 1, 0)[3], pixel(dot, x, 0)[3]) << x;
    for (int x = 5; x < 8; ++x)
        EXPECT_LT(pixel(dot, x + 1, 0)[3], pixel(dot, x, 0)[3]) << x;
    EXPECT_GT(pixel(dot, 2, 0)[3], 0);
    EXPECT_GT(pixel(dot, 6, 0)[3], 0);

    KT_View_StackHSV hsv(viewMan.get(), 0);
    auto turned = filled(0xff0000ff);
    hsv.hue = 180;
    hsv.draw(turned.get(), { 0, 0, 1, 1 }, 0);
    // Half a turn of the hue takes red to its opposite, cyan, at full strength and alpha.
    EXPECT_EQ(pixel(*turned, 2, 2), (P { 0, 255, 255, 255 }));
    KT_SoftwareContext clear(4, 4);
    hsv.hue = 0;
    hsv.draw(&clear, { 0, 0, 1, 1 }, 0);
    // A clear pixel has no colour to convert and has to stay all zero.
    EXPECT_EQ(pixel(clear, 1, 1), (P { 0, 0, 0, 0 }));
}

TEST_F(StackTest, FilterActsOnTheLayersBelowItInItsFolder)
{
    FillGraphic* red = fill("Red", 0xff0000ff);
    auto* blur = new KT_View_StackBlur(viewMan.get(), 0);
    viewMan->addGraphic(blur);
    // A full blur wipes what it acts on, so a single pixel shows whether the filter reached the
    // red layer.
    blur->blur = 100;
    using P = std::array<int, 4>;
    for (const bool filterOnTop : { true, false }) {
        KT_View_StackGraphic s(viewMan.get(), 0);
        auto* root = new KT_View_StackFolder();
        s.insertElement(root);
        auto* layer = image(red, { 0, 0, 20, 20 });
        auto* filter = image(blur, { 0, 0, 20, 20 });
        // What is added first is the top layer and is painted last. On top, the filter clears the
        // red below it; at the bottom it meets an empty buffer, and the red is painted over it
        // afterwards and stays.
        root->add(filterOnTop ? filter : layer);
        root->add(filterOnTop ? layer : filter);
        KT_SoftwareContext context(20, 20);
        s.draw(&context, { 0, 0, 20, 20 }, 0);
        const P expected = filterOnTop ? P { 0, 0, 0, 0 } : P { 255, 0, 0, 255 };
        EXPECT_EQ(pixel(context, 10, 10), expected);
    }
}

TEST_F(StackTest, StackHoldingFiltersReadsBackFromTheSetup)
{
    LogCapture quiet;
    // Soft and Tint come before Look, because an Image line that finds no graphic of its name is
    // refused and the element would be missing from the tree.
    parse("GRAPHIC name='Soft' path='0' type='blur'\n"
          "GR_PROPERTY graphic='Soft' name='Blur' id='0' value='30'\n"
          "GRAPHIC name='Tint' path='0' type='hsv'\n"
          "GRAPHIC name='Look' path='0' type='stack'\n"
          "GR_PROPERTY graphic='Look' name='Folder' id='1' value='Root'\n"
          "GR_PROPERTY graphic='Look' name='Image' id='2' value='Soft'\n"
          "GR_PROPERTY graphic='Look' name='Parent' id='2' value='Root'\n"
          "GR_PROPERTY graphic='Look' name='Image' id='3' value='Tint'\n"
          "GR_PROPERTY graphic='Look' name='Parent' id='3' value='Root'\n"
          "GR_PROPERTY graphic='Look' name='Hue' id='3' value='45'\n");
    quiet.take();
    auto* look = dynamic_cast<KT_View_StackGraphic*>(viewMan->findGraphicInTheme("Look"));
    ASSERT_NE(look, nullptr);
    auto* soft = dynamic_cast<KT_View_StackBlur*>(viewMan->findGraphicInTheme("Soft"));
    auto* tint = dynamic_cast<KT_View_StackHSV*>(viewMan->findGraphicInTheme("Tint"));
    ASSERT_NE(soft, nullptr);
    ASSERT_NE(tint, nullptr);
    EXPECT_FLOAT_EQ(soft->blur, 30);
    EXPECT_FLOAT_EQ(tint->hue, 45); // through the element's line
    EXPECT_FLOAT_EQ(look->getOwnAdjustment(KT_Graphic::kHue), 0); // element lines stay the element's
    ASSERT_NE(look->getRoot()->firstChildElement(), nullptr);
    // The order of the lines is kept, so Soft is the first child and Tint the second.
    auto* second = dynamic_cast<KT_View_StackImage*>(look->getRoot()->firstChildElement()->nextElement());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getGraphic(), tint);
    // The hue set through the element is also written through it, under the stack's name and the
    // element's id 3 and with two decimals, so the setting survives a round trip.
    EXPECT_NE(text(look).find("GR_PROPERTY graphic='Look' name='Hue' id='3' value='45.00'"), std::string::npos);
}
