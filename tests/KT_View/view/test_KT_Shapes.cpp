/*
 * Tests the vector shapes at three levels. The free outline functions and buildPath fill a
 * caller's point array and return the number of points, with 0 when there is nothing to draw or
 * too little room. The draw methods run against recording contexts, which keep the calls as text
 * or the polygons and strokes as points. Parameters and setup lines are checked through the view
 * manager, which also holds the named colours and the display records. Steps made with
 * adjustParameter are limited to a range, while values read by setProperty are stored as they are
 * and limited when drawn.
 */
#include "KT_ShapeFactory.h"
#include "KT_ShapeRadial.h"
#include "KT_ShapeRect.h"
#include "KT_ShapeTest.h"

#include "ShapeFixture.h"
#include "ViewFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>

namespace {

void expectNear(const vec2& p, float x, float y, float tolerance = 0.01f)
{
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
}

// Counts recorded calls that begin with the prefix. A bare name such as "fillPath" matches
// whatever its arguments are, while a longer prefix also fixes the leading arguments.
int countCalls(const KT_RecordingContext& context, const std::string& prefix)
{
    return int(std::count_if(context.calls().begin(), context.calls().end(),
        [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

class ShapeTest : public ViewFixture {
protected:
    // Registers a named colour with the view manager, so that shapes can find it by name as well
    // as by pointer. The value is packed as red, green, blue, alpha from the highest byte down:
    // 0x00ff0080 is green with alpha 128/255.
    KT_Colour* colour(const char* name, uint32_t rgba)
    {
        auto* c = new KT_Colour(viewMan.get(), name, rgba);
        viewMan->addColour(c);
        return c;
    }
};

} // namespace

TEST(ShapeFactory, MakesTheListedTypesOnly)
{
    struct Case {
        const char* type;
        const char* typeName; // null: nothing made
    };
    // Names must match exactly, including case. The hexagonal rectangle and the cell shape exist
    // as classes but are not made by name, so their tests construct them directly.
    const Case cases[] = {
        { "rounded rect", "rounded rect" }, { "captioned rect", "captioned rect" }, { "star shape", "star shape" },
        { "tick ring", "tick ring" }, { "circ", "circ" }, { "rotate tri", "rotate tri" },
        { "miter test", "miter test" }, { "ring test", "ring test" }, { "Rounded Rect", nullptr },
        { "hexarect", nullptr }, { "Cell Shape", nullptr }, { "colour swatch", nullptr }, { "", nullptr },
        { nullptr, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type ? c.type : "(null)");
        std::unique_ptr<KT_Graphic> g(createGraphicByType(c.type, nullptr, 3));
        if (!c.typeName) {
            EXPECT_FALSE(g);
            continue;
        }
        ASSERT_TRUE(g);
        EXPECT_STREQ(g->getTypeName(), c.typeName);
        EXPECT_EQ(g->getGraphicClass(), 2);
        EXPECT_EQ(g->getPathIndex(), 3);
        EXPECT_NE(g->getFlags() & KT_Shape::kFlagShape, 0);
    }
    std::unique_ptr<KT_Graphic> ring(createGraphicByType("ring test", nullptr, 0));
    EXPECT_TRUE(dynamic_cast<KT_RingTest*>(ring.get()));
}

TEST(ShapeOutlines, RoundedRectanglePointCounts)
{
    // The largest outline has 63 points for each of the four corners, 252 in all.
    vec2 points[252];
    EXPECT_EQ(makeRoundRectPath(points, { 0, 0, 100, 100 }, 1.9f), 4);
    // Each corner gets as many points as the whole part of its radius, so 2 gives 4 x 2 = 8 and 10
    // gives 40. At 100 the limit of 63 per corner applies. Below 2, and for a radius that is not a
    // number, the four plain corners remain.
    EXPECT_EQ(makeRoundRectPath(points, { 0, 0, 100, 100 }, 2), 8);
    EXPECT_EQ(makeRoundRectPath(points, { 0, 0, 300, 300 }, 100), 252);
    EXPECT_EQ(makeRoundRectPath(points, { 0, 0, 300, 300 }, NAN), 4);
    // Corners run clockwise from the left end of the top-left corner.
    ASSERT_EQ(makeRoundRectPath(points, { 10, 20, 100, 50 }, 10), 40);
    // The rectangle is x, y, width, height, so its right side is at 110 and its bottom at 70. With
    // radius 10 the first corner runs from 10 below the top to 10 right of the left side.
    expectNear(points[0], 10, 30);
    expectNear(points[9], 20, 20);
    expectNear(points[10], 100, 20);
    expectNear(points[20], 110, 60);
    expectNear(points[39], 10, 60);
}

TEST(ShapeOutlines, HexagonalRectangle)
{
    KT_ShapeHexaRect hexa(nullptr, 0);
    vec2 p[10];
    hexa.hexOut = 20;
    // The height of 60 puts the tips 30 below the top, and the slanted sides move 17.32 outwards
    // over that distance. Starting 20 in from the side, they end 20 - 17.32 = 2.68 short of it,
    // which leaves six corners.
    ASSERT_EQ(hexa.buildPath(p, { 10, 10, 100, 60 }, 10, 0, 0), 6);
    expectNear(p[5], 10 + 2.68f, 40);
    expectNear(p[2], 110 - 2.68f, 40);
    // The first point is repeated after the last one without being counted, so the array needs one
    // element more than the returned number.
    EXPECT_EQ(p[6], p[0]);
    hexa.hexOut = 10;
    // Starting only 10 in, a slanted side reaches the rectangle's edge after 17.32 of height,
    // before the two cuts meet. A straight piece stays between them, which makes eight corners.
    ASSERT_EQ(hexa.buildPath(p, { 10, 10, 100, 60 }, 10, 0, 0), 8);
    expectNear(p[7], 10, 10 + 17.32f); // the left cut meets the left side
    expectNear(p[6], 10, 70 - 17.32f);
    EXPECT_EQ(hexa.buildPath(p, { 10, 10, 100, 60 }, 8, 0, 0), 0); // no room for the repeated point
}

TEST(ShapeOutlines, TicksAndStars)
{
    vec2 p[KT_ShapeStar::kMaxPoints];
    EXPECT_EQ(makeTickPath(p, 1, { 0, 0 }, 0, 1.5f, 10, 1), 5);
    EXPECT_EQ(makeTickPath(p, 1, { 0, 0 }, 0, 20, 10, 1), 30);
    // An unknown tick form gives no points.
    EXPECT_EQ(makeTickPath(p, 2, { 0, 0 }, 0, 20, 10, 1), 0);
    // Angles are in degrees, clockwise from straight up, so 90 points right. The bar reaches from
    // 10 to 30 away from the centre at 50, so from x 60 to 80, and its width of 4 lies half on
    // each side.
    ASSERT_EQ(makeTickPath(p, 0, { 50, 50 }, 90, 30, 10, 4), 4); // a bar pointing right
    expectNear(p[0], 60, 52);
    expectNear(p[2], 80, 48);

    // Five sharp corners on the circle, the first to the right of the centre.
    ASSERT_EQ(makeStarPath(p, 5, 50, 50, 40, 0, 1, 0), 5);
    expectNear(p[0], 90, 50);
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR((p[k] - vec2(50, 50)).length(), 40, 1e-3);
    EXPECT_EQ(makeStarPath(p, 0, 50, 50, 40, 0, 1, 0), 0);
    // Rounded corners with bowed edges: n points per corner and per edge, at most 23 corners.
    EXPECT_EQ(makeStarPath(p, 5, 50, 50, 40, 10, 1.5f, 0), 2 * 5 * 10);
    EXPECT_EQ(makeStarPath(p, 1000, 50, 50, 40, 10, 47, 0), 2 * 23 * 10);
}

TEST_F(ShapeTest, RoundedRectangleFillsAnInsetOutline)
{
    KT_RoundRect rect(viewMan.get(), 0);
    EXPECT_EQ(std::string(rect.getName()).rfind("Rounded Rect ", 0), 0u);
    rect.setColour(0, colour("fill", 0xff0000ff));
    rect.setColour(1, colour("edge", 0x0000ffff));
    CapturingContext context;
    rect.draw(&context, KT_Rect { 0, 0, 100, 20 }, nullptr, nullptr, 0, 0, 1);
    ASSERT_EQ(context.polygons.size(), 1u);
    // The outline is inset by half of the 2.5 wide border, which leaves 97.5 by 17.5. Half the
    // height limits the radius to 8.75, and its whole part gives 8 points per corner.
    ASSERT_EQ(context.polygons[0].size(), 32u); // 8 points per corner of radius 8.75
    expectNear(context.polygons[0][0], 1.25f, 10);
    expectNear(context.polygons[0][7], 10, 1.25f);
    ASSERT_EQ(context.strokes.size(), 1u);
    EXPECT_NE(std::find(context.calls().begin(), context.calls().end(), "strokePath 32 1 2.5"), context.calls().end());

    // Square below a radius of one pixel: the fill inset by the border, the outline by half.
    rect.radius = 0.009f;
    CapturingContext square;
    rect.draw(&square, KT_Rect { 0, 0, 100, 20 }, nullptr, nullptr, 0, 0, 1);
    // The fill loses 2.5 on every side, so 100 by 20 becomes 95 by 15. The stroke is centred 1.25
    // inside the edge, so its outer side lies on the rectangle's border.
    EXPECT_EQ(countCalls(square, "fillRect 2.5 2.5 95 15"), 1);
    EXPECT_EQ(countCalls(square, "strokeRect 1.25 1.25 97.5 17.5 2.5"), 1);

    // The radius is limited to half the narrower side.
    rect.radius = 1;
    rect.border = 0;
    CapturingContext narrow;
    rect.draw(&narrow, KT_Rect { 0, 0, 10, 100 }, nullptr, nullptr, 0, 0, 1);
    ASSERT_EQ(narrow.polygons.size(), 1u);
    // Without a border nothing is inset, so the width of 10 limits the radius to 5 and the outline
    // has 4 x 5 points.
    EXPECT_EQ(narrow.polygons[0].size(), 20u);
}

TEST_F(ShapeTest, OpacityStepOfTheShapes)
{
    KT_RoundRect rect(viewMan.get(), 0);
    rect.setColour(0, colour("fill", 0xff0000ff));
    CapturingContext none;
    rect.draw(&none, KT_Rect { 0, 0, 100, 20 }, nullptr, nullptr, 0, 0, 0);
    // At opacity 0 the shape returns before it makes any call on the context, even one that sets a
    // colour.
    EXPECT_TRUE(none.calls().empty());
    CapturingContext half;
    rect.draw(&half, KT_Rect { 0, 0, 100, 20 }, nullptr, nullptr, 0, 0, 0.5f);
    ASSERT_EQ(half.polygonColours.size(), 1u);
    // The colour's own alpha of 1 is multiplied by the opacity of 0.5.
    EXPECT_FLOAT_EQ(half.polygonColours[0][3], 0.5f);
    EXPECT_EQ(half.currentRGBA(), (std::array<float, 4> { 0, 0, 0, 1 })); // black once the copies are gone
    EXPECT_FLOAT_EQ(viewMan->findColour("fill")->alpha, 1);               // the slot's colour is untouched
}

TEST_F(ShapeTest, OwnParameterStepsShowInDisplayRecordOne)
{
    KT_RoundRect rect(viewMan.get(), 0);
    rect.border = 0.5f;
    rect.adjustParameter(0, 150);
    // The step would go past the upper limit, so the border stops at 1.
    EXPECT_FLOAT_EQ(rect.border, 1);
    // The same record is rewritten by each step, so this one pointer also shows the captioned
    // rectangle's text further down.
    const KT_DisplayRecord* hint = viewMan->getDisplayRecord(1);
    EXPECT_STREQ(hint->value, "border: 1.00");
    EXPECT_STREQ(hint->name, "RRParam");
    EXPECT_EQ(hint->source, &rect);
    rect.adjustParameter(7, 1); // unknown: nothing changes, the text stays
    EXPECT_STREQ(hint->value, "border: 1.00");
    EXPECT_STREQ(rect.getParameterName(5), "huh?");
    EXPECT_EQ(rect.findParameter("Radius"), -1);
    EXPECT_EQ(rect.findParameter("radius"), 1);

    KT_CaptionRect caption(viewMan.get(), 0);
    caption.adjustParameter(2, -20);
    // Limits can also lie above zero: the caption height stops at 5 on the way down.
    EXPECT_FLOAT_EQ(caption.caption, 5);
    EXPECT_STREQ(hint->value, "caption: 5.00");

    KT_ShapeStar star(viewMan.get(), 0);
    star.adjustParameter(2, 30);
    // The number of corners stops at 23, the same limit that applies when a star is drawn.
    EXPECT_FLOAT_EQ(star.numEdges, 23);
    EXPECT_EQ(star.getNumParameters(), 6);
    EXPECT_STREQ(star.getParameterName(5), "outline");
}

TEST_F(ShapeTest, TableParametersThroughTheSharedCache)
{
    KT_ShapeTickRing ring(viewMan.get(), 0);
    EXPECT_EQ(ring.getNumParameters(), 10);
    EXPECT_STREQ(ring.getParameterName(10), "none");
    ring.adjustParameter(2, 3);
    // A tick ring starts with 5 ticks, so a step of 3 gives 8.
    EXPECT_FLOAT_EQ(ring.numTicks, 8);
    // Parameters kept in a table are reported in record 0 with the parameter's name, whereas the
    // shapes with their own steps use record 1.
    const KT_DisplayRecord* hint = viewMan->getDisplayRecord(0);
    EXPECT_STREQ(hint->name, "numTicks");
    EXPECT_STREQ(hint->value, "8.000000");
    ring.adjustParameter(2, 500);
    EXPECT_FLOAT_EQ(ring.numTicks, 100);

    KT_ShapeCirc circ(viewMan.get(), 0);
    circ.adjustParameter(9, 10); // the integer Shape Option
    // The option ends at its upper limit of 4, and its text has no decimals because the field is
    // an integer.
    EXPECT_EQ(circ.shapeOption, 4);
    EXPECT_STREQ(hint->value, "4");

    // A shape built where a cached one was destroyed does not see the old table.
    alignas(KT_ShapeTickRing) alignas(KT_ShapeRotateTri) unsigned char storage[std::max(sizeof(KT_ShapeTickRing),
        sizeof(KT_ShapeRotateTri))];
    // Both shapes are built in one buffer and so have the same address. A cache that went by the
    // address alone would answer 10 for the second shape instead of 5.
    auto* first = new (storage) KT_ShapeTickRing(nullptr, 0);
    EXPECT_EQ(first->getNumParameters(), 10);
    first->~KT_ShapeTickRing();
    auto* second = new (storage) KT_ShapeRotateTri(nullptr, 0);
    EXPECT_EQ(second->getNumParameters(), 5);
    second->~KT_ShapeRotateTri();
}

TEST_F(ShapeTest, SetupLinesWrittenAndRead)
{
    KT_Colour* sky = colour("Sky", 0x3080ffff);
    KT_RoundRect rect(viewMan.get(), 2);
    rect.setName("Panel");
    rect.setProperty("colour", 1, "Sky");
    rect.setProperty("colour", 2, "Sky"); // beyond the two slots: ignored
    rect.setProperty("radius", 0, "0.25");
    rect.setProperty("border", 0, "7"); // not limited when read
    EXPECT_EQ(rect.getColour(1), sky);
    EXPECT_FLOAT_EQ(rect.radius, 0.25f);
    EXPECT_FLOAT_EQ(rect.border, 7);
    const std::string text = written([&](std::FILE* f) { rect.writeSetup(f); });
    // The path number is the second constructor argument.
    EXPECT_NE(text.find("GRAPHIC name='Panel' path='2' type='rounded rect'"), std::string::npos);
    EXPECT_NE(text.find("GR_PROPERTY graphic='Panel' name='colour' id='1' value='Sky'"), std::string::npos);
    EXPECT_NE(text.find("GR_PROPERTY graphic='Panel' name='border' id='0' value='7.00'"), std::string::npos);
    EXPECT_NE(text.find("GR_PROPERTY graphic='Panel' name='radius' id='0' value='0.25'"), std::string::npos);
    rect.setProperty("colour", 1, "Unknown");
    // A name the view manager does not know empties the slot rather than leaving the former colour
    // in it.
    EXPECT_EQ(rect.getColour(1), nullptr);

    // A tick ring's maxAngle and divWidth at their initial values are defaults: nothing written, and a fresh
    // ring reads the same. Values away from them are written and read back.
    KT_ShapeTickRing ring(viewMan.get(), 0);
    ring.setName("Ring");
    ring.numDivs = 3;
    const std::string ringText = written([&](std::FILE* f) { ring.writeSetup(f); });
    EXPECT_EQ(ringText.find("maxAngle"), std::string::npos);
    EXPECT_EQ(ringText.find("divWidth"), std::string::npos);
    EXPECT_NE(ringText.find("name='numDivs' id='0' value='3.00'"), std::string::npos);
    KT_ShapeTickRing back(viewMan.get(), 0);
    back.setProperty("numDivs", 0, "3.00");
    EXPECT_FLOAT_EQ(back.numDivs, 3);
    // The line for maxAngle was left out, so the reading side depends on its constructor setting
    // the same 150. A changed initial value would also change setups already written.
    EXPECT_FLOAT_EQ(back.maxAngle, 150);

    KT_ShapeCirc circ(viewMan.get(), 0);
    circ.setName("Knob");
    // Several fields share one property name and are told apart by the id: angles 2 is rotateMax,
    // and radius 1 is outerMin.
    circ.setProperty("angles", 2, "-90");
    circ.setProperty("radius", 1, "0.3");
    circ.setProperty("radius", 4, "0.9"); // no such id
    EXPECT_FLOAT_EQ(circ.rotateMax, -90);
    EXPECT_FLOAT_EQ(circ.outerMin, 0.3f);
    const std::string circText = written([&](std::FILE* f) { circ.writeSetup(f); });
    EXPECT_NE(circText.find("name='angles' id='2' value='-90.00'"), std::string::npos);
    // This field was never set here. Unlike the tick ring, this shape also writes values that
    // still stand at their initial setting.
    EXPECT_NE(circText.find("name='radius' id='3' value='0.45'"), std::string::npos);

    KT_ShapeStar star(viewMan.get(), 0);
    star.setProperty("numEdges", 0, "1000");
    EXPECT_FLOAT_EQ(star.numEdges, 1000); // stored as read
    const std::string starText = written([&](std::FILE* f) { star.writeSetup(f); });
    EXPECT_NE(starText.find("name='outlineWidth' id='0' value='0.00'"), std::string::npos);
}

TEST_F(ShapeTest, CircColoursAndArcs)
{
    // A new shape fills its first three slots by looking for these names, so the colours are
    // registered before it is built.
    colour("defaultCirc1", 0xff0000ff);
    KT_Colour* mid = colour("defaultCirc2", 0x00ff0080);
    colour("defaultCirc3", 0x0000ffff);
    KT_ShapeCirc circ(viewMan.get(), 0);
    EXPECT_EQ(circ.getColour(1), mid);
    EXPECT_EQ(circ.getColour(3), nullptr);
    char name[32] = "untouched";
    circ.getColourName(1, name, sizeof name);
    EXPECT_STREQ(name, "Mid");
    circ.getColourName(4, name, sizeof name);
    // An index without a name leaves the buffer alone, so the text of the previous call is still
    // there.
    EXPECT_STREQ(name, "Mid");

    KT_RecordingContext context;
    circ.draw(&context, KT_Rect { 0, 0, 100, 100 }, nullptr, nullptr, 0.5f, 0, 1);
    // The value blends through the three slots, and 0.5 falls exactly on the middle one. Its alpha
    // byte of 0x80 gives 128 / 255 = 0.501961.
    EXPECT_EQ(countCalls(context, "setColourRGBA 0 1 0 0.501961"), 1); // exactly slot 1 at the middle
    context.clearCalls();
    circ.draw(&context, KT_Rect { 0, 0, 100, 100 }, nullptr, nullptr, 0, 0, 1);
    // At value 0 the arc still spans one degree. The radius grows with the value, from 0.4 of the
    // width here to 0.45 at value 1, and the arc then reaches 135.
    EXPECT_EQ(countCalls(context, "fillArc 50 50 40 40 -135 -134"), 1);
    context.clearCalls();
    circ.draw(&context, KT_Rect { 0, 0, 100, 100 }, nullptr, nullptr, 1, 0, 1);
    EXPECT_EQ(countCalls(context, "fillArc 50 50 45 45 -135 135"), 1);

    // The value arc: a band from Rotate Min a quarter of the way to Angle Min, whatever the opacity.
    circ.shapeOption = 1;
    circ.getColourName(1, name, sizeof name);
    EXPECT_STREQ(name, "Inner");
    CapturingContext band;
    circ.draw(&band, KT_Rect { 0, 0, 100, 100 }, nullptr, nullptr, 0.25f, 0, 0);
    ASSERT_EQ(band.paths.size(), 2u);
    EXPECT_TRUE(band.paths[0].fill);
    // Inner and outer radius 0.4 at value 0: a band of no width on the circle of radius 40.
    expectNear(band.paths[0].segments.front().p0, 50 + 40 * std::sin(-135 * 3.14159265f / 180),
        50 - 40 * std::cos(-135 * 3.14159265f / 180));
    // The band returns to its starting point, so the filled path is closed.
    EXPECT_EQ(band.paths[0].segments.back().p3, band.paths[0].segments.front().p0);
}

TEST_F(ShapeTest, TickRingMarks)
{
    KT_ShapeTickRing ring(viewMan.get(), 0);
    ring.setColour(0, colour("ticks", 0xffffffff));
    CapturingContext context;
    ring.draw(&context, KT_Rect { 0, 0, 200, 200 }, nullptr, nullptr, 0, 0, 1);
    ASSERT_EQ(context.polygons.size(), 5u);
    // The middle bar points straight up, from 50% to 70% of half the width, 2% of it wide.
    const std::vector<vec2>& bar = context.polygons[2];
    expectNear(bar[0], 101, 50);
    expectNear(bar[2], 99, 30);

    struct Case {
        float ticks, divisions;
        size_t marks;
    };
    // Divisions are placed in the gaps between ticks: 5 ticks with 1 division give 5 + 4 x 1 = 9
    // marks. At most 10 divisions fit in a gap, so 3 ticks with 50 give 3 + 2 x 10 = 23. Ticks
    // stop at 100. A single tick, a negative count or one that is not a number draws nothing.
    const Case cases[] = { { 5, 1, 9 }, { 1, 0, 0 }, { 1000, 0, 100 }, { 3, 50, 23 }, { 3, -1.5f, 0 },
        { -4, -4, 0 }, { NAN, 0, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        ring.numTicks = c.ticks;
        ring.numDivs = c.divisions;
        CapturingContext marks;
        ring.draw(&marks, KT_Rect { 0, 0, 200, 200 }, nullptr, nullptr, 0, 0, 1);
        EXPECT_EQ(marks.polygons.size(), c.marks);
    }
}

TEST_F(ShapeTest, RotatingTriangleAndStar)
{
    KT_ShapeRotateTri tri(viewMan.get(), 0);
    vec2 p[4];
    // The value 0.5 is the middle of the turn, where the triangle stands upright.
    ASSERT_EQ(tri.buildPath(p, { 0, 0, 100, 100 }, 4, 0.5f, 0), 3);
    expectNear(p[1], 50, 50 - 35); // the tip, 70% of half the width above the centre

    KT_ShapeStar star(viewMan.get(), 0);
    star.setColour(0, colour("star", 0xffff00ff));
    star.setColour(1, colour("rim", 0x000000ff));
    star.numEdges = 1000; // stored as read; drawn with 23 corners
    star.cornerRadius = 50;
    star.edgeBow = 100;
    CapturingContext context;
    star.draw(&context, KT_Rect { 0, 0, 100, 100 }, nullptr, nullptr, 0, 0, 1);
    ASSERT_EQ(context.polygons.size(), 1u);
    // Drawing limits the 1000 corners to 23, each with 10 points for the corner and 10 for the
    // edge after it: 23 x 20 = 460.
    EXPECT_EQ(context.polygons[0].size(), 460u);
    EXPECT_EQ(context.strokes.size(), 1u);
    vec2 outline[600];
    EXPECT_EQ(star.buildPath(outline, { 0, 0, 100, 100 }, 600, 0, 0), 0); // more corners than room
    star.numEdges = 5;
    star.cornerRadius = 0;
    EXPECT_EQ(star.buildPath(outline, { 0, 0, 100, 100 }, 600, 0, 0), 5);
    star.cornerRadius = 50;
    // Rounded, the five corners would need 5 x 20 = 100 points, and only 20 fit.
    EXPECT_EQ(star.buildPath(outline, { 0, 0, 100, 100 }, 20, 0, 0), 5); // too many points: the plain polygon
}

TEST_F(ShapeTest, TestShapesDrawTheirStrokes)
{
    KT_MiterTest miter(viewMan.get(), 0);
    miter.setColour(0, colour("ink", 0x202020ff));
    KT_RecordingContext context;
    miter.draw(&context, KT_Rect { 0, 0, 100, 100 }, nullptr, nullptr, 0, 0, 1);
    EXPECT_EQ(countCalls(context, "fillPath"), 2);
    // This colour is fixed in the shape and does not come from a slot, since the one slot set here
    // is dark grey.
    EXPECT_EQ(countCalls(context, "setColourRGBA 1 0.5 0 1"), 1);
    EXPECT_EQ(miter.getNumParameters(), 11);

    KT_RingTest ring(viewMan.get(), 0);
    ring.setColour(0, colour("ring", 0x202020ff));
    context.clearCalls();
    ring.draw(&context, KT_Rect { 0, 0, 100, 100 }, nullptr, nullptr, 0, 0, 1);
    EXPECT_EQ(countCalls(context, "strokeCircle 50 50 1 1.4"), 1);
    EXPECT_STREQ(ring.getParameterName(11), "Radius");
    KT_RingTest bare(viewMan.get(), 0);
    context.clearCalls();
    bare.draw(&context, KT_Rect { 0, 0, 100, 100 }, nullptr, nullptr, 0, 0, 1);
    // With no colour in its slot the ring test makes no calls at all.
    EXPECT_TRUE(context.calls().empty());
}

TEST(CellShape, GenerationsAndRestart)
{
    // The counter is shared by all cell shapes, so it is reset to make the result independent of
    // shapes that ran earlier.
    KT_CellShape::resetGenerationCounter();
    KT_CellShape cells(nullptr, 0);
    auto all = [&](float v) {
        for (int i = 0; i < KT_CellShape::kSize; ++i)
            for (int j = 0; j < KT_CellShape::kSize; ++j)
                if (cells.cell(i, j) != v)
                    return false;
        return true;
    };
    // No neighbourhood: the offset alone decides.
    cells.radius1 = 0.5f;
    cells.radius2 = 0.4f;
    cells.offset = -1;
    cells.step();
    EXPECT_TRUE(all(1));
    cells.offset = 0;
    cells.step();
    EXPECT_TRUE(all(0));
    // A small neighbourhood: every cell 0 or 1 after one step.
    cells.restart = 3;
    cells.radius1 = 2;
    cells.radius2 = 1;
    // This shape only advances its grid here, which is why a null context and an empty rectangle
    // are enough. A restart above 0 asks for new seeding and is set back to 0 once that is done.
    cells.draw(nullptr, KT_Rect {}, nullptr, nullptr, 0, 0, 1); // re-seeds, then steps (the first draw)
    EXPECT_FLOAT_EQ(cells.restart, 0);
    bool binary = true, mixed = false;
    for (int i = 0; i < KT_CellShape::kSize; ++i)
        for (int j = 0; j < KT_CellShape::kSize; ++j) {
            binary = binary && (cells.cell(i, j) == 0 || cells.cell(i, j) == 1);
            // A grid of all zeros or all ones would also pass as binary, so at least one cell has
            // to differ from the first.
            mixed = mixed || cells.cell(i, j) != cells.cell(0, 0);
        }
    EXPECT_TRUE(binary);
    EXPECT_TRUE(mixed);
    // Setup values beyond the grid do not reach past it.
    cells.radius1 = 1e9f;
    cells.radius2 = NAN;
    cells.step();
}

namespace {

// Collects the data pointer of each graphic change, which is the shape that changed, and still
// hands every message on to the base class.
class ListeningControl : public TestControl {
public:
    using TestControl::TestControl;
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override
    {
        if (message == KT_Graphic::kMessageGraphicChanged)
            changed.push_back(data);
        TestControl::receiveMessage(sender, message, value, data);
    }
    std::vector<void*> changed;
};

} // namespace

TEST_F(ShapeTest, AnEditedSlotColourAnnouncesTheShape)
{
    auto* control = new ListeningControl(viewMan.get(), { 0, 0, 10, 10 });
    // The control has to be known to the view manager, because the shape's announcements reach
    // controls through it.
    viewMan->addControl(control, nullptr);
    KT_Colour* used = colour("used", 0xff0000ff);
    KT_Colour* other = colour("other", 0x00ff00ff);
    KT_RoundRect rect(viewMan.get(), 0);
    rect.setColour(1, used);
    EXPECT_EQ(control->changed.size(), 1u) << "a rounded rectangle announces each assignment";
    // Cleared so that the counts below come from the colour messages alone and not from the
    // assignment above.
    control->changed.clear();
    // A changed colour that is in none of the shape's slots is no concern of the shape and is not
    // passed on.
    rect.receiveMessage(nullptr, KT_Shape::kMessageColourChanged, 0, other);
    EXPECT_TRUE(control->changed.empty());
    rect.receiveMessage(nullptr, KT_Shape::kMessageColourChanged, 0, used);
    ASSERT_EQ(control->changed.size(), 1u);
    EXPECT_EQ(control->changed[0], &rect);
}

TEST_F(ShapeTest, CaptionedRectangleBandBodyAndSplitBorder)
{
    KT_CaptionRect panel(viewMan.get(), 0);
    panel.setColour(0, colour("body", 0x404040ff));
    panel.setColour(1, colour("band", 0xff8000ff));
    CapturingContext context;
    panel.draw(&context, KT_Rect { 0, 0, 100, 100 }, nullptr, nullptr, 0, 0, 0); // opacity is not read
    ASSERT_EQ(context.polygons.size(), 2u); // the band first, then the body
    const std::vector<vec2>& band = context.polygons[0];
    // The band has two rounded corners at the top, 8 points each, and the two ends of the straight
    // caption line.
    ASSERT_EQ(band.size(), 2u * 8 + 2);
    expectNear(band[0], 1.25f, 10);                 // D = 8.75 below the inset top
    expectNear(band.back(), 1.25f, 1.25f + 12);     // the caption line, 12 below the inset top
    expectNear(context.polygons[1][0], 1.25f, 13.25f);
    EXPECT_TRUE(context.strokes.empty()); // no border colour: no border, even with slot 3 set
    panel.setColour(3, colour("lower", 0x000000ff));
    CapturingContext lowerOnly;
    panel.draw(&lowerOnly, KT_Rect { 0, 0, 100, 100 }, nullptr, nullptr, 0, 0, 1);
    // Slot 3 colours only the lower part of a border. Slot 2 decides whether there is a border at
    // all.
    EXPECT_TRUE(lowerOnly.strokes.empty());
    panel.setColour(2, colour("upper", 0xffffffff));
    CapturingContext split;
    panel.draw(&split, KT_Rect { 0, 0, 100, 100 }, nullptr, nullptr, 0, 0, 1);
    ASSERT_EQ(split.strokes.size(), 2u);
    // The outline is cut in the middle of two opposite corners, so each half has 17 points and
    // shares its end points with the other.
    EXPECT_EQ(split.strokes[0].size(), 2u * 8 + 1);
    EXPECT_EQ(split.strokes[0].back(), split.strokes[1].front()); // split in the top-right corner
    EXPECT_EQ(split.strokes[1].back(), split.strokes[0].front()); // and in the bottom-left one
}
