// The graphics lab: zoom limits and steps, the one drawn path, stepping
// through the graphics by name, colour sampling over a known bitmap, and the
// adjustment clipboard and slider sync over graphics with adjusted parents.

#include "SkinFixture.h"

#include "KT_Clipboard.h"
#include "KT_CompositeView.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_SoftwareContext.h"
#include "KT_View_SVG.h"
#include "KT_View_Slider.h"

#include <string>

namespace {

/** A graphic that fills its rectangle with one colour. */
class Swatch : public KT_Graphic {
public:
    // The size of 20 by 10 is fixed here because the base constructor is given only the manager
    // and a 0. A swatch made with plain new is not listed with the manager; the fixture's swatch()
    // does that step.
    Swatch(KT_ViewMan* viewMan, const char* name, uint32_t rgba = 0xFF0000FF)
        : KT_Graphic(viewMan, 0)
        , mRgba(rgba)
    {
        setName(name);
        setWidth(20);
        setHeight(10);
    }
    void drawFrame(KT_Context* context, const KT_Rect& rect, int, int, float, float, float) override
    {
        context->setColourRGBA8(mRgba);
        context->fillRect(rect);
    }

private:
    uint32_t mRgba;
};

} // namespace

// Puts one lab in the top pane for each test and drives it directly through its mouse, key and
// draw methods. Its left top corner at (100, 100) matters to the sampling tests: view point (160,
// 160) is pixel (60, 60) of the lab's picture.
class CompositeView : public SkinFixture {
protected:
    void SetUp() override
    {
        SkinFixture::SetUp();
        lab = place<KT_CompositeView>({ 100, 100, 128, 128 }, top);
        // The clipboard is static, so values copied in one test would still be there in the next
        // without this reset.
        KT_CompositeView::adjustmentClipboard() = {};
    }
    // Adding the swatch to the manager is what lets the next and previous steps and the lab's menu
    // find it. Tests that want a child graphic use new and add it to its parent instead.
    Swatch* swatch(const char* name, uint32_t rgba = 0xFF0000FF)
    {
        auto* g = new Swatch(viewMan.get(), name, rgba);
        viewMan->addGraphic(g);
        return g;
    }
    // Draws the lab alone into a throwaway context as large as the top pane. The context is gone
    // on return, while the picture the lab keeps can still be read through getPicture().
    void paint()
    {
        KT_SoftwareContext context(1000, 600);
        lab->draw(&context);
    }
    /** Chooses the entry of the lab's context menu with that text. */
    std::vector<ShownItem> choose(const char* text)
    {
        // A press with modifiers 2 at a point inside the lab opens the menu. A null text matches
        // no entry, so the menu is listed and closed with nothing chosen.
        return shown([&] { lab->mouseDown({ 150, 150 }, 2); }, text);
    }
    KT_CompositeView* lab = nullptr;
};

TEST_F(CompositeView, ZoomStopsAtExponentTenAndStepsByTheModifiers)
{
    lab->selectGraphic(swatch("one"));
    lab->zoomExponent = 9.5f;
    // Three whole steps from 9.5 would give 12.5, so the result shows the clamp and not a sum that
    // happens to land on 10.
    lab->mouseWheel(3, 0);
    EXPECT_FLOAT_EQ(lab->getZoomExponent(), 10);
    paint();
    EXPECT_EQ(lab->zoomText(), "566 %");

    // The modifiers are bits, and where several are set the finest step wins: 5 is 1 + 4 and steps
    // by 0.01 as 4 does, while 9 and 12 both contain 8 and step by 0.001.
    const struct {
        int modifiers;
        float step;
    } steps[] = { { 0, 1 }, { 1, 0.1f }, { 4, 0.01f }, { 5, 0.01f }, { 8, 0.001f }, { 9, 0.001f }, { 12, 0.001f } };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.modifiers);
        // Starting each round from 0 makes the exponent after one notch down equal to minus the
        // step itself.
        lab->zoomExponent = 0;
        lab->mouseWheel(-1, s.modifiers);
        EXPECT_FLOAT_EQ(lab->getZoomExponent(), -s.step); // no lower bound
    }
}

TEST_F(CompositeView, OnePathKeysAndDoubleClick)
{
    lab->selectGraphic(swatch("one"));
    EXPECT_TRUE(lab->handleKeyEvent('-', 0));
    // -1 is the lowest value, where no single path is picked; '-' stays there. The two '+' presses
    // below then go through 0 to 1.
    EXPECT_EQ(lab->drawOnePath, -1);
    lab->handleKeyEvent('+', 0);
    lab->handleKeyEvent('+', 0);
    EXPECT_EQ(lab->drawOnePath, 1);
    // A key the lab has no use for must be reported as not handled.
    EXPECT_FALSE(lab->handleKeyEvent('x', 0));
    lab->zoomExponent = 3;
    lab->mouseDown({ 150, 150 }, 0);
    lab->mouseDrag({ 160, 145 }, 0);
    // The pan is the distance dragged: 160 - 150 = 10 across and 145 - 150 = -5 down.
    EXPECT_EQ(lab->getPan(), (vec2 { 10, -5 }));
    // The double click has to undo all three changes made above: the picked path, the zoom and the
    // pan.
    lab->doubleClick({ 150, 150 }, 0);
    paint();
    EXPECT_EQ(lab->drawOnePath, -1);
    EXPECT_FLOAT_EQ(lab->getZoom(), 1);
    EXPECT_EQ(lab->getPan(), (vec2 { 0, 0 }));
}

TEST_F(CompositeView, NextAndPreviousGoByNameIgnoringCaseAndWrap)
{
    // Added in the order b, A, c, so the expected walk A, b, c cannot come from the order of
    // adding.
    Swatch* b = swatch("b");
    Swatch* a = swatch("A");
    Swatch* c = swatch("c");
    lab->selectNextGraphic(); // none edited: the first
    EXPECT_EQ(lab->getEditedGraphic(), a);
    lab->selectNextGraphic();
    EXPECT_EQ(lab->getEditedGraphic(), b);
    lab->handleKeyEvent(29, 0);
    EXPECT_EQ(lab->getEditedGraphic(), c);
    lab->selectNextGraphic();
    EXPECT_EQ(lab->getEditedGraphic(), a);
    lab->handleKeyEvent(28, 0); // previous from the first: the last
    EXPECT_EQ(lab->getEditedGraphic(), c);
    // The manager's last graphic follows the lab's selection.
    EXPECT_EQ(viewMan->getLastGraphic(), c);
}

TEST_F(CompositeView, WithOneGraphicNextSelectsItAgainAndResetsTheView)
{
    lab->selectNextGraphic(); // no editable graphic: nothing happens
    EXPECT_EQ(lab->getEditedGraphic(), nullptr);
    Swatch* only = swatch("only");
    lab->selectGraphic(only);
    lab->zoomExponent = 2;
    lab->mouseDown({ 150, 150 }, 0);
    lab->mouseDrag({ 170, 150 }, 0);
    // The step wraps round to the same graphic. It still counts as a selection, so the zoom
    // exponent of 2 and the pan of 20 go back to 0.
    lab->selectNextGraphic();
    EXPECT_EQ(lab->getEditedGraphic(), only);
    EXPECT_EQ(lab->getZoomExponent(), 0);
    EXPECT_EQ(lab->getPan(), (vec2 { 0, 0 }));
}

TEST_F(CompositeView, SampleSizesAverageDiscsOfPixels)
{
    lab->selectGraphic(swatch("one"));
    paint();
    // Fetched after a paint. The test then writes straight into this bitmap, and sampleColour
    // reads those pixels without drawing the graphic again.
    KT_Context* picture = lab->getPicture();
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->getBitmap(), nullptr);
    // One opaque white pixel at (60, 60) of the picture, the rest clear: the colour stays white (the hex text
    // is straight) and the alpha byte tells the count.
    picture->clearBitmap();
    // Rows are addressed by the bitmap's row length, which need not equal its width.
    picture->getBitmap()[60 * picture->getBitmapRowLength() + 60] = 0xFFFFFFFF;
    // The counts are the pixels whose distance from the centre is at most (size - 1) / 2. Size 5
    // has radius 2 and takes the 13 offsets with x * x + y * y <= 4.
    const struct {
        int size;
        int pixels;
    } cases[] = { { 1, 1 }, { 3, 5 }, { 5, 13 }, { 7, 29 }, { 9, 49 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        lab->sampleSize = c.size;
        lab->sampleColour({ 160, 160 });
        char expected[16];
        // One opaque pixel among n gives an alpha of 255 / n, rounded: for size 3 that is 255 / 5
        // = 51, so the text is FFFFFF33.
        const int byte = int(std::lround(255.0 / c.pixels));
        std::snprintf(expected, sizeof expected, "FFFFFF%02X", byte);
        EXPECT_STREQ(lab->sampleText, expected);
    }
    // In the corner only a quarter of the disc lies inside the bitmap.
    picture->getBitmap()[0] = 0xFFFFFFFF;
    // Of the five pixels around (0, 0), two fall outside. The average is taken over the three
    // inside, or the alpha would be 33 and not 55.
    lab->sampleSize = 3;
    lab->sampleColour({ 100, 100 });
    EXPECT_STREQ(lab->sampleText, "FFFFFF55"); // 3 pixels: 255 / 3
    // Nothing but clear pixels: no text.
    picture->clearBitmap();
    lab->sampleColour({ 160, 160 });
    EXPECT_STREQ(lab->sampleText, "");
}

TEST_F(CompositeView, AUniformSemiTransparentAreaSamplesToItsStraightColour)
{
    lab->selectGraphic(swatch("one"));
    paint();
    KT_Context* picture = lab->getPicture();
    // Straight (204, 102, 51) at alpha 128, stored premultiplied.
    const uint32_t a = 128, r = 204 * a / 255, g = 102 * a / 255, b = 51 * a / 255;
    // Stored pixels have red in the lowest byte and alpha in the highest, the reverse of the
    // text's order. Filling the whole bitmap makes the place of the sample irrelevant.
    for (int y = 0; y < picture->getBitmapHeight(); ++y)
        for (int x = 0; x < picture->getBitmapWidth(); ++x)
            picture->getBitmap()[y * picture->getBitmapRowLength() + x] = (a << 24) | (b << 16) | (g << 8) | r;
    lab->sampleSize = 5;
    lab->sampleColour({ 150, 150 });
    // Must stop the test on failure, since std::stoul throws when given an empty text.
    ASSERT_EQ(std::strlen(lab->sampleText), 8u);
    const unsigned long v = std::stoul(lab->sampleText, nullptr, 16);
    // Storing premultiplied values in whole numbers loses a little: 204 becomes 102, and 102 * 255
    // / 128 is about 203. Hence the tolerance of 3 for the colours and 1 for the alpha.
    EXPECT_NEAR(double((v >> 24) & 0xFF), 204, 3);
    EXPECT_NEAR(double((v >> 16) & 0xFF), 102, 3);
    EXPECT_NEAR(double((v >> 8) & 0xFF), 51, 3);
    EXPECT_NEAR(double(v & 0xFF), 128, 1);
}

TEST_F(CompositeView, SampleHexCopiesOnlyASample)
{
    lab->selectGraphic(swatch("one"));
    {
        // The block destroys the copy session before the clipboard is read back through a paste
        // session.
        auto session = viewMan->createCopySession();
        KT_Clipboard::Item item;
        item.addString("keep", KT_Clipboard::kText);
        KT::Copy::getClipboard(session).addItem(item);
    }
    auto clipboardText = [&] {
        return KT::Paste::getClipboard(viewMan->createPasteSession()).getString(KT_Clipboard::kText);
    };
    ASSERT_EQ(clipboardText(), "keep");
    lab->sampleText[0] = 0;
    // The fixture's chooser goes by the text and ignores the flags, so the entry is picked even
    // with no sample, and the earlier text must survive.
    choose("Sample Hex");
    EXPECT_EQ(clipboardText(), "keep");
    std::strcpy(lab->sampleText, "11223344");
    choose("Sample Hex");
    EXPECT_EQ(clipboardText(), "11223344");
}

TEST_F(CompositeView, PasteStoresTheCopiedEffectiveValuesAsOwnValues)
{
    Swatch* parent = swatch("parent");
    parent->setAdjustment(0, 2);
    auto* source = new Swatch(viewMan.get(), "source");
    parent->add(source);
    source->setAdjustment(0, 1);
    lab->selectGraphic(source);
    auto items = choose("Copy Adjustments");
    ASSERT_TRUE(KT_CompositeView::adjustmentClipboard().valid);
    // The effective value is the parent's 2 plus the source's own 1.
    EXPECT_FLOAT_EQ(KT_CompositeView::adjustmentClipboard().values[0], 3);

    Swatch* target = swatch("target");
    lab->selectGraphic(target);
    items = choose("Paste Adjustments");
    // The target has no parent, so the copied sum of 3 lands whole in its own value.
    EXPECT_FLOAT_EQ(target->getOwnAdjustment(0), 3);

    choose("Reset Adjustments");
    EXPECT_FLOAT_EQ(target->getOwnAdjustment(0), 0);
    // With the target's values back at 0 there is nothing to copy or reset, which the flags of the
    // two entries must show.
    items = choose(nullptr);
    for (const ShownItem& i : items) {
        if (i.text == "Copy Adjustments" || i.text == "Reset Adjustments") {
            EXPECT_TRUE(i.flags & KT_ViewMan::kFlagDisabled) << i.text;
        }
    }
}

TEST_F(CompositeView, WithoutAGraphicTheMenuListsTheGraphicsOnly)
{
    swatch("one");
    auto items = choose("one");
    EXPECT_FALSE(has(items, "Sample Hex"));
    EXPECT_FALSE(has(items, "Paste Adjustments"));
    ASSERT_NE(lab->getEditedGraphic(), nullptr);
    EXPECT_STREQ(lab->getEditedGraphic()->getName(), "one");
    // Now that a graphic is edited, the same menu offers the sample sizes.
    items = choose("7 Pixels");
    EXPECT_EQ(lab->sampleSize, 7);
}

TEST_F(CompositeView, SelectingKeepsOwnAdjustmentsWhileTheSliderEchoesTheEffectiveValue)
{
    auto* slider = place<KT_View_Slider>({ 300, 100, 20, 100 }, top);
    // Output 4 of the lab drives the slider, which here stands for adjustment 0.
    lab->setListener(4, slider->getPort(0));
    Swatch* parent = swatch("parent");
    parent->setAdjustment(0, 2);
    auto* child = new Swatch(viewMan.get(), "child");
    parent->add(child);
    lab->selectGraphic(child);
    // Selecting sends the effective value, 2, to the slider. If the slider's echo were stored, the
    // child's own value would turn from 0 into 2; the second selection gives that a further chance
    // to happen.
    lab->selectGraphic(child);
    EXPECT_FLOAT_EQ(child->getOwnAdjustment(0), 0);
    EXPECT_FLOAT_EQ(slider->getMinimum(), -12);
    EXPECT_FLOAT_EQ(slider->getMaximum(), 12);
    EXPECT_FLOAT_EQ(slider->getStep(), 0.01f);
    EXPECT_FLOAT_EQ(slider->getDragStep(), 0.01f);
    EXPECT_FLOAT_EQ(slider->getResetValue(), 0);

    // A value the user sets on the slider is stored as the graphic's own.
    const float v = 1.5f;
    slider->setParameterValue(0, &v);
    EXPECT_FLOAT_EQ(child->getOwnAdjustment(0), 1.5f);
}

TEST_F(CompositeView, TheOnePathIsDrawnOnlyWhileTheLabDraws)
{
    // Records each shape index it is told to show, so the order of calls during one paint can be
    // checked.
    class SpySvg : public KT_View_SVG {
    public:
        using KT_View_SVG::KT_View_SVG;
        void setVisibleShape(int index) override
        {
            calls.push_back(index);
            KT_View_SVG::setVisibleShape(index);
        }
        std::vector<int> calls;
    };
    SpySvg svg("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><rect width=\"4\" height=\"4\"/>"
               "<rect x=\"5\" width=\"4\" height=\"4\"/></svg>");
    lab->selectGraphic(&svg);
    lab->handleKeyEvent('+', 0);
    lab->handleKeyEvent('+', 0);
    paint();
    // The two '+' presses picked path 1, the second rectangle. The lab sets it before drawing and
    // puts back -1 afterwards, so other users of the graphic still see it whole.
    EXPECT_EQ(svg.calls, (std::vector<int> { 1, -1 }));
    EXPECT_EQ(svg.getVisibleShape(), -1);
    // The graphic lives on this function's stack, so both the lab and the manager must let go of
    // it before it is destroyed.
    lab->selectGraphic(nullptr);
    viewMan->setLastGraphic(nullptr);
}
