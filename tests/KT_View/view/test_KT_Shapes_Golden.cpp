// Every shape class and a recoloured SVG graphic with a gradient, drawn by the software renderer and compared
// with a golden PNG (see GoldenImage.h for the tolerance; KT_UPDATE_GOLDENS=1 rewrites it).

#include "GoldenImage.h"
#include "KT_ShapeRadial.h"
#include "KT_ShapeRect.h"
#include "KT_ShapeTest.h"
#include "KT_SoftwareContext.h"
#include "KT_View_SVG.h"

#include "ViewFixture.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Builds the path of a reference image below the test data folder. With KT_TEST_DATA unset the
// root is the working directory, so "shapes.png" resolves to ./data/golden/shapes.png.
std::string goldenPath(const std::string& name)
{
    const char* root = std::getenv("KT_TEST_DATA");
    return (std::filesystem::path(root ? root : ".") / "data" / "golden" / name).string();
}

class ShapeGolden : public ViewFixture {
protected:
    // Creates a named colour and registers it with the view manager. The value holds red in the
    // top byte and alpha in the lowest: 0xff8020ff is red ff, green 80, blue 20, fully opaque.
    KT_Colour* colour(const char* name, uint32_t rgba)
    {
        auto* c = new KT_Colour(viewMan.get(), name, rgba);
        viewMan->addColour(c);
        return c;
    }
    /** A gradient of the view from first to last, with a middle element. */
    KT_Colour* gradient(const char* name, uint32_t first, uint32_t middle, uint32_t last)
    {
        // The registered colour itself serves as the first stop. The other two hang below it as
        // elements at 0.5 and 1.0 and are not registered on their own, so a shape is only ever
        // given the head.
        KT_Colour* g = colour(name, first);
        const std::pair<uint32_t, float> elements[] = { { middle, 0.5f }, { last, 1.0f } };
        for (const auto& [rgba, location] : elements) {
            auto* e = new KT_Colour();
            e->setRGBA(rgba);
            e->setLocation(location);
            e->isElement = true;
            g->add(e);
        }
        return g;
    }
    // Cells lie on an 80 pixel grid with a 4 pixel margin on each side: cell(2, 1) is { 164, 84,
    // 72, 72 }. Five columns and two rows fill the 400 by 160 canvas exactly, so a further shape
    // needs a larger canvas and a new golden image.
    static KT_Rect cell(int column, int row) { return { 80.0f * float(column) + 4, 80.0f * float(row) + 4, 72, 72 }; }
};

} // namespace

TEST_F(ShapeGolden, EveryShapeClassAndARecolouredSvg)
{
    KT_SoftwareContext context(400, 160);
    context.setColourRGBA(1, 1, 1, 1);
    // The whole canvas is painted white first, so that soft edges and partly transparent shapes
    // blend with a known ground.
    context.fillRect({ 0, 0, 400, 160 });
    KT_Colour* blue = colour("blue", 0x3060c0ff);
    KT_Colour* orange = colour("orange", 0xff8020ff);
    KT_Colour* dark = colour("dark", 0x202020ff);
    KT_Colour* ramp = gradient("ramp", 0xff0000ff, 0xffff00ff, 0x00c000ff);

    KT_RoundRect rounded(viewMan.get(), 0);
    rounded.setColour(0, blue);
    rounded.setColour(1, dark);
    rounded.draw(&context, cell(0, 0), nullptr, nullptr, 0, 0, 1);

    KT_CaptionRect captioned(viewMan.get(), 0);
    captioned.setColour(0, blue);
    captioned.setColour(1, orange);
    captioned.setColour(2, dark);
    captioned.setColour(3, ramp);
    captioned.draw(&context, cell(1, 0), nullptr, nullptr, 0, 0, 1);

    KT_ShapeHexaRect hexa(viewMan.get(), 0);
    hexa.hexOut = 20;
    hexa.setColour(0, orange);
    // The last argument is 0.6 here and 1 in every other draw of this test, so this cell alone
    // covers a value below full.
    hexa.draw(&context, cell(2, 0), nullptr, nullptr, 0, 0, 0.6f);

    KT_ShapeCirc circ(viewMan.get(), 0);
    circ.setColour(0, blue);
    circ.setColour(1, orange);
    circ.setColour(2, dark);
    circ.setColour(3, dark);
    circ.outerMin = 0.45f;
    // The inner minimum and maximum are equal, which leaves that range no width although the shape
    // is drawn at 0.7.
    circ.innerMin = 0.3f;
    circ.innerMax = 0.3f;
    circ.draw(&context, cell(3, 0), nullptr, nullptr, 0.7f, 0, 1);

    KT_ShapeTickRing ticks(viewMan.get(), 0);
    ticks.numDivs = 1;
    ticks.divLen = 80;
    ticks.divWidth = 50;
    ticks.tickWidth = 6;
    ticks.setColour(0, ramp);
    ticks.draw(&context, cell(4, 0), nullptr, nullptr, 0, 0, 1);

    KT_ShapeRotateTri tri(viewMan.get(), 0);
    tri.setColour(0, dark);
    tri.draw(&context, cell(0, 1), nullptr, nullptr, 0.3f, 0, 1);

    KT_ShapeStar star(viewMan.get(), 0);
    star.cornerRadius = 20;
    star.edgeBow = 30;
    star.outlineWidth = 1.5f;
    star.setColour(0, orange);
    star.setColour(1, dark);
    star.draw(&context, cell(1, 1), nullptr, nullptr, 0.25f, 0, 1);

    KT_MiterTest miter(viewMan.get(), 0);
    // Only entries 1 and 3 are set; the rest of the outline comes from the constructor's defaults,
    // so changing those defaults changes this cell.
    miter.y[1] = 75;
    miter.y[3] = 25;
    miter.setColour(0, blue);
    miter.draw(&context, cell(2, 1), nullptr, nullptr, 0, 0, 1);

    KT_RingTest ring(viewMan.get(), 0);
    ring.radius = 20;
    ring.lineWidth = 6;
    ring.setColour(0, dark);
    ring.draw(&context, cell(3, 1), nullptr, nullptr, 0, 0, 1);

    KT_View_SVG svg("<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'>"
                    "<defs><linearGradient id='g'><stop offset='0' stop-color='#8000ff'/>"
                    "<stop offset='1' stop-color='#00e0e0'/></linearGradient></defs>"
                    "<circle id='disc' cx='20' cy='20' r='16' fill='url(#g)' stroke='black' stroke-width='2'/>"
                    "<path id='mark' d='M20 8 L20 20' stroke='black' stroke-width='3' fill='none'/></svg>");
    // Must come before the draw. The disc keeps its gradient and black outline, so the image also
    // shows that recolouring one entry leaves the others alone.
    svg.setColour(2, orange); // the mark's stroke, recoloured
    svg.draw(&context, cell(4, 1), nullptr, nullptr, 0, 0, 1);

    // One comparison covers all ten cells, so a change in any shape fails the whole test, and the
    // cell where the images differ tells which shape it was.
    EXPECT_TRUE(matchesGolden(context, goldenPath("shapes.png")));
}
