/*
 * Drives the SVG reader through parse and parseColour and checks the flat result it returns:
 * shapes in document order, each with its resolved paints, opacity, id and cubic paths already
 * transformed into output units. Most tests wrap a fragment with svg(), read it with parseOk() and
 * compare one shape with a row of a case table. A path is one start point followed by three points
 * for each cubic segment, so the expected point counts are 1 + 3n throughout. Later tests turn to
 * refused, damaged and out-of-range input, where a result has to hold either a document or an
 * error text.
 */
#include "KT_Svg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace KT_Svg;

namespace {

// Parses from a buffer of exactly the text's length, so that AddressSanitizer sees any read past it.
ParseResult parseExact(const std::string& text, const char* units = "px", float dpi = 96)
{
    // An empty text still yields a valid pointer to a zero-length array. The copy has no
    // terminating zero, so the size passed on is the only bound the reader has.
    auto buffer = std::make_unique<char[]>(text.size());
    std::memcpy(buffer.get(), text.data(), text.size());
    // The buffer is freed as soon as this returns, so the result must own all its strings and
    // points; a pointer kept into the text would dangle in every test that uses this helper.
    return parse(buffer.get(), text.size(), units, dpi);
}

// A refused text is recorded as a failure with its reason, then an empty document is returned,
// because ASSERT macros cannot be used in a function that returns a value. The test goes on, and
// an ASSERT on the number of shapes is what stops it before it indexes into nothing.
Document parseOk(const std::string& text)
{
    ParseResult r = parseExact(text);
    EXPECT_TRUE(r.document) << r.error;
    return r.document ? *r.document : Document {};
}

// Without root attributes there is no size and no viewBox, so user units reach the output unscaled
// at 96 dpi in px, and the tests can compare coordinates as written in the body. The bodies quote
// with apostrophes, which XML accepts equally and which need no escaping here.
std::string svg(const std::string& body, const std::string& rootAttributes = "")
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + rootAttributes + ">" + body + "</svg>";
}

// The default tolerance absorbs float rounding from transforms and arc pieces. Passing 0 demands
// the exact value.
void expectPoint(const Point& p, float x, float y, float tolerance = 1e-4f)
{
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
}

// A skin-like document: groups with ids, a gradient with an inherited stop list, transforms, every shape.
const char* const kSkin = R"SVG(<?xml version="1.0" encoding="utf-8"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="120px" height="80px" viewBox="0 0 60 40">
  <defs>
    <linearGradient id="base"><stop offset="0" stop-color="#ff0000"/><stop offset="100%" style="stop-color:blue;stop-opacity:0.5"/></linearGradient>
    <linearGradient id="ref" xlink:href="#base" x1="0" y1="0" x2="1" y2="1"/>
    <rect id="hiddenInDefs" width="5" height="5"/>
  </defs>
  <g id="knob" transform="translate(5,5)" fill="url(#ref)" stroke="#000" stroke-width="0.5">
    <circle cx="10" cy="10" r="8"/>
    <path d="M10 2 L10 8" stroke="rgb(255, 128, 0)"/>
  </g>
  <g id="morph-wave" fill="none" stroke="green">
    <path d="M0 30 C10 20 20 40 30 30"/>
    <path d="M0 30 Q15 10 30 30"/>
    <path d="m0 30 a15 5 0 0 1 30 0"/>
  </g>
  <rect x="35" y="5" width="20" height="10" rx="2" style="fill:#abc;opacity:0.5"/>
  <ellipse cx="45" cy="25" rx="8" ry="4" fill-rule="evenodd"/>
  <line x1="35" y1="35" x2="55" y2="35" stroke="black"/>
  <polyline points="35,38 40,36 45,38" stroke="black" fill="none"/>
  <polygon points="50,36 55,38 50,39"/>
</svg>
)SVG";

} // namespace

TEST(SvgReader, ShapeElementsBecomeCubicPaths)
{
    struct Case {
        const char* body;
        size_t pathCount;
        // Counts the first path only. A plain rect has 10 points, three stored sides, with the
        // fourth implied by closed; a rounded one has 25, four sides and four corners; a circle
        // has 13, four quarter pieces.
        size_t points;
        bool closed;
        Point first;
    };
    const Case cases[] = {
        { "<rect x='10' y='20' width='30' height='40'/>", 1, 10, true, { 10, 20 } }, // closed, not repeated
        { "<rect x='10' y='20' width='30' height='40' rx='5'/>", 1, 25, true, { 15, 20 } },
        { "<rect width='30' height='40' ry='50'/>", 1, 25, true, { 15, 0 } }, // rx follows ry, limited to w / 2
        { "<circle cx='50' cy='50' r='10'/>", 1, 13, true, { 60, 50 } },
        { "<ellipse cx='50' cy='50' rx='10' ry='5'/>", 1, 13, true, { 60, 50 } },
        { "<line x1='1' y1='2' x2='3' y2='4'/>", 1, 4, false, { 1, 2 } },
        { "<polyline points='0,0 10,0 10,10'/>", 1, 7, false, { 0, 0 } },
        { "<polygon points='0 0 10 0 10 10'/>", 1, 7, true, { 0, 0 } },
        { "<path d='M1 1 L10 1 10 10 Z'/>", 1, 7, true, { 1, 1 } },
        { "<path d='M1 1 h9 v9 z m20 0 l5 5'/>", 2, 7, true, { 1, 1 } }, // each moveto starts a path
        { "<path d='M0 0 L10 0 Z L5 5'/>", 2, 4, true, { 0, 0 } },      // after Z a new path at the start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const Document d = parseOk(svg(c.body));
        ASSERT_EQ(d.shapes.size(), 1u);
        ASSERT_EQ(d.shapes[0].paths.size(), c.pathCount);
        const Path& p = d.shapes[0].paths[0];
        EXPECT_EQ(p.points.size(), c.points);
        EXPECT_EQ(p.closed, c.closed);
        expectPoint(p.points[0], c.first.x, c.first.y);
        // The table gives a point count for the first path only, so this also covers the layout of
        // the second one where a case yields two.
        for (const Path& path : d.shapes[0].paths)
            EXPECT_EQ((path.points.size() - 1) % 3, 0u);
    }
}

TEST(SvgReader, ShapesWithNothingToDrawLeaveNoRecord)
{
    // Each body lacks a segment or an extent: a lone moveto, a path that does not begin with a
    // moveto, a zero or negative size, a single polyline point. An ellipse with only rx counts as
    // empty too, since ry does not follow rx here as it does between the radii of a rect.
    for (const char* body : { "<path d='M5 5'/>", "<path d='L5 5'/>", "<path d=''/>", "<rect width='0' height='5'/>",
             "<circle r='0'/>", "<circle r='-2'/>", "<polyline points='1 1'/>", "<ellipse rx='3'/>" }) {
        SCOPED_TRACE(body);
        EXPECT_TRUE(parseOk(svg(body)).shapes.empty());
    }
}

TEST(SvgReader, PathCommandsRelativeSmoothAndQuadratic)
{
    // Every command starts where the last one ended, so a wrong end point shifts all that follow.
    // The c segment, from (40, 20), has controls (40, 30) and (50, 30), and the s after it depends
    // on the second of them.
    const Document d = parseOk(svg("<path d='M10 10 l10 0 H40 V20 c0 10 10 10 10 0 s10 -10 10 0 "
                                   "Q70 0 80 20 T100 20 q5 5 10 0'/>"));
    ASSERT_EQ(d.shapes.size(), 1u);
    const auto& pts = d.shapes[0].paths[0].points;
    // Eight drawing commands follow the moveto, counting T and the last q. The end point of
    // segment n is therefore at index 3n and its first control at 3n - 2.
    ASSERT_EQ(pts.size(), 1u + 3 * 8);
    expectPoint(pts[3], 20, 10);    // l
    expectPoint(pts[6], 40, 10);    // H
    expectPoint(pts[9], 40, 20);    // V
    expectPoint(pts[12], 50, 20);   // c
    expectPoint(pts[13], 50, 10);   // s reflects the previous second control point (50, 30) about (50, 20)
    expectPoint(pts[15], 60, 20);
    // Q70 0 80 20 from (60, 20): controls at 2/3 towards (70, 0)
    expectPoint(pts[16], 60 + 2.0f / 3 * 10, 20 - 2.0f / 3 * 20);
    expectPoint(pts[18], 80, 20);
    // T reflects (70, 0) about (80, 20): (90, 40)
    expectPoint(pts[19], 80 + 2.0f / 3 * 10, 20 + 2.0f / 3 * 20);
    expectPoint(pts[21], 100, 20);
    expectPoint(pts[24], 110, 20);
}

TEST(SvgReader, ArcsBecomeQuarterPiecesEndingOnTheEndPoint)
{
    // A half circle from (0, 0) to (20, 0) with sweep 1 passes through (10, -10) (y grows downwards).
    Document d = parseOk(svg("<path d='M0 0 A10 10 0 0 1 20 0'/>"));
    // This reference points into d, so it must not be used once d is assigned again below; the
    // later checks go through d each time.
    auto& pts = d.shapes[0].paths[0].points;
    // Half a turn is two quarter pieces, 1 + 3 x 2 points, which puts the joint at index 3 on the
    // middle of the arc.
    ASSERT_EQ(pts.size(), 7u);
    expectPoint(pts[3], 10, -10);
    // Zero tolerance: the last point has to be the end point given in the command, not one
    // recomputed from the centre and an angle, or the next segment would start slightly off.
    expectPoint(pts[6], 20, 0, 0);
    // Radii too small are scaled up; flags may run together; a zero radius draws a straight line; an arc to
    // the current point draws nothing.
    d = parseOk(svg("<path d='M0 0 a1 1 0 0020 0'/>"));
    ASSERT_EQ(d.shapes[0].paths[0].points.size(), 7u);
    // The run "0020" reads as flag 0, flag 0, then x = 20, as a flag is a single digit. The radius
    // 1 cannot span 20 units and grows to 10, so the middle lies 10 below the chord.
    expectPoint(d.shapes[0].paths[0].points[3], 10, 10); // sweep 0 turns the other way
    d = parseOk(svg("<path d='M0 0 A0 5 0 0 1 20 0'/>"));
    ASSERT_EQ(d.shapes[0].paths[0].points.size(), 4u);
    // A straight line is stored as a cubic with its controls at the thirds, so the first one is at
    // 20 / 3.
    expectPoint(d.shapes[0].paths[0].points[1], 20.0f / 3, 0);
    EXPECT_TRUE(parseOk(svg("<path d='M5 5 A3 3 0 1 1 5 5'/>")).shapes.empty());
    // A full-turn large arc is at most four pieces.
    d = parseOk(svg("<path d='M0 0 A10 10 0 1 1 0.001 0'/>"));
    EXPECT_LE(d.shapes[0].paths[0].points.size(), 13u);
}

TEST(SvgReader, PathDataStopsAtTheFirstError)
{
    struct Case {
        const char* d;
        // Points left in the path after reading stops. What came before the error is kept, so "M0
        // 0 L10 0" always leaves 4.
        size_t points;
    };
    // The last two rows hold no error and read to the end: a number too small for a double becomes
    // 0 where one too large stops the reading, and a second decimal point or a minus sign begins a
    // new number without a separator.
    const Case cases[] = {
        { "M0 0 L10 0 L", 4 },            // a command without numbers
        { "M0 0 L10 0 X 5 5", 4 },        // an unknown command
        { "M0 0 L10 0 L1e999 5", 4 },     // a number beyond double range
        { "M0 0 L10 0 LNaN 5", 4 },       // not a number
        { "M0 0 L10 0 Z 5 5", 4 },        // numbers after Z
        { "M0 0 L10 0 L1e-999 5", 7 },    // underflow reads as 0
        { "M0,0L10-5.5.5.5", 7 },         // numbers running together: 10, -5.5, .5, .5 (the pair repeats L)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        const Document d = parseOk(svg(std::string("<path d='") + c.d + "'/>"));
        ASSERT_EQ(d.shapes.size(), 1u);
        EXPECT_EQ(d.shapes[0].paths[0].points.size(), c.points);
    }
}

TEST(SvgReader, PaintsOpacitiesAndStyle)
{
    struct Case {
        const char* body;
        PaintType fill;
        // Packed as 0xRRGGBBAA. The paint's own opacity goes into the lowest byte, rounded: 0.5 x
        // 255 = 127.5 becomes 0x80.
        uint32_t fillRgba;
        PaintType stroke;
        uint32_t strokeRgba;
    };
    // The rows fix the precedence: a style declaration beats the attribute, and a group's paint
    // reaches a child that sets none or says inherit. A colour that cannot be read leaves the
    // default black fill, whereas a reference to a missing gradient paints nothing unless a
    // fallback colour follows it.
    const Case cases[] = {
        { "<rect width='1' height='1'/>", PaintType::Colour, 0x000000ff, PaintType::None, 0 },
        { "<rect width='1' height='1' fill='none' stroke='#f80'/>", PaintType::None, 0, PaintType::Colour, 0xff8800ff },
        { "<rect width='1' height='1' fill='#12ab9F'/>", PaintType::Colour, 0x12ab9fff, PaintType::None, 0 },
        { "<rect width='1' height='1' fill='rgb(255, 0, 128)'/>", PaintType::Colour, 0xff0080ff, PaintType::None, 0 },
        { "<rect width='1' height='1' fill='rgb(100%,50%,0%)'/>", PaintType::Colour, 0xff8000ff, PaintType::None, 0 },
        { "<rect width='1' height='1' fill='DarkOliveGreen'/>", PaintType::Colour, 0x556b2fff, PaintType::None, 0 },
        { "<rect width='1' height='1' fill='red' fill-opacity='0.5'/>", PaintType::Colour, 0xff000080, PaintType::None, 0 },
        { "<rect width='1' height='1' fill='red' style='fill: lime ; stroke:blue'/>", PaintType::Colour, 0x00ff00ff,
            PaintType::Colour, 0x0000ffff },
        { "<rect width='1' height='1' color='teal' fill='currentColor'/>", PaintType::Colour, 0x008080ff,
            PaintType::None, 0 },
        { "<rect width='1' height='1' fill='notacolour'/>", PaintType::Colour, 0x000000ff, PaintType::None, 0 },
        { "<rect width='1' height='1' fill='#12345'/>", PaintType::Colour, 0x000000ff, PaintType::None, 0 },
        { "<rect width='1' height='1' fill='url(#missing)'/>", PaintType::None, 0, PaintType::None, 0 },
        { "<rect width='1' height='1' fill='url(#missing) yellow'/>", PaintType::Colour, 0xffff00ff, PaintType::None, 0 },
        { "<g fill='blue' stroke='red'><rect width='1' height='1'/></g>", PaintType::Colour, 0x0000ffff,
            PaintType::Colour, 0xff0000ff },
        { "<g fill='blue'><rect width='1' height='1' fill='inherit'/></g>", PaintType::Colour, 0x0000ffff,
            PaintType::None, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const Document d = parseOk(svg(c.body));
        ASSERT_EQ(d.shapes.size(), 1u);
        EXPECT_EQ(d.shapes[0].fill.type, c.fill);
        // The packed colour is compared only for a plain colour; with None the table's 0 is a
        // filler and says nothing about the field.
        if (c.fill == PaintType::Colour) {
            EXPECT_EQ(d.shapes[0].fill.rgba, c.fillRgba);
        }
        EXPECT_EQ(d.shapes[0].stroke.type, c.stroke);
        if (c.stroke == PaintType::Colour) {
            EXPECT_EQ(d.shapes[0].stroke.rgba, c.strokeRgba);
        }
    }
    const Document d = parseOk(svg("<g opacity='0.5'><rect width='1' height='1' opacity='0.5' stroke-width='3' "
                                   "fill-rule='evenodd'/></g>"));
    // Opacity of groups is multiplied down into the shape, 0.5 x 0.5 = 0.25, and is kept apart
    // from the alpha byte, which takes only fill-opacity and stroke-opacity.
    EXPECT_FLOAT_EQ(d.shapes[0].opacity, 0.25f);
    EXPECT_FLOAT_EQ(d.shapes[0].strokeWidth, 3);
    EXPECT_EQ(d.shapes[0].fillRule, FillRule::EvenOdd);
}

TEST(SvgReader, GradientsWithInheritedStopsAndBrokenReferences)
{
    // Gradient a has stops at 0.2, 0.1 and 2, so one runs backwards and one is out of range. b has
    // none of its own and borrows through a plain href, c and d refer to each other, and e has
    // neither stops nor a link.
    const std::string defs = "<defs>"
                             "<linearGradient id='a'><stop offset='0.2' stop-color='red'/>"
                             "<stop offset='10%' stop-color='#00f' stop-opacity='0.5'/>"
                             "<stop offset='2' style='stop-color:lime'/></linearGradient>"
                             "<radialGradient id='b' href='#a'/>"
                             "<linearGradient id='c' href='#d'/><linearGradient id='d' href='#c'/>"
                             "<linearGradient id='e'/>"
                             "</defs>";
    Document d = parseOk(svg(defs + "<rect width='1' height='1' fill='url(#b)' stroke='url(#a)'/>"
                                    "<rect width='1' height='1' fill='url(#c)'/>"
                                    "<rect width='1' height='1' fill='url(#e)'/>"));
    ASSERT_EQ(d.shapes.size(), 3u);
    const Paint& fill = d.shapes[0].fill;
    EXPECT_EQ(fill.type, PaintType::RadialGradient); // the referring gradient's kind, the linked stops
    ASSERT_EQ(fill.stops.size(), 3u);
    EXPECT_EQ(fill.stops[0].rgba, 0xff0000ffu);
    EXPECT_FLOAT_EQ(fill.stops[0].offset, 0.2f);
    EXPECT_EQ(fill.stops[1].rgba, 0x0000ff80u);
    EXPECT_FLOAT_EQ(fill.stops[1].offset, 0.2f); // never below the previous stop
    EXPECT_FLOAT_EQ(fill.stops[2].offset, 1.0f); // clamped
    EXPECT_EQ(d.shapes[0].stroke.type, PaintType::LinearGradient);
    // Following links has to end even when they form a ring. A gradient that ends up without stops
    // paints nothing; it does not fall back to the black default.
    EXPECT_EQ(d.shapes[1].fill.type, PaintType::None); // an href cycle without stops
    EXPECT_EQ(d.shapes[2].fill.type, PaintType::None); // no stops at all
}

TEST(SvgReader, IdsComeFromTheShapeOrItsNearestGroup)
{
    // Longer than the 63 characters that are kept of an id, as the last check shows.
    const std::string longId(80, 'x');
    const Document d = parseOk(svg("<g id='outer'><g id='inner'><rect width='1' height='1'/>"
                                   "<rect id='own' width='1' height='1'/></g><rect width='1' height='1'/></g>"
                                   "<rect width='1' height='1'/><rect id='" + longId + "' width='1' height='1'/>"));
    ASSERT_EQ(d.shapes.size(), 5u);
    EXPECT_EQ(d.shapes[0].id, "inner");
    EXPECT_EQ(d.shapes[1].id, "own");
    // The inner group is closed before this rect, so the search for an id has to return to the
    // outer one.
    EXPECT_EQ(d.shapes[2].id, "outer");
    EXPECT_EQ(d.shapes[3].id, "");
    EXPECT_EQ(d.shapes[4].id, std::string(63, 'x'));
}

TEST(SvgReader, TransformsComposeFromTheOutside)
{
    struct Case {
        const char* transform;
        Point expected; // where (10, 0) lands
    };
    // In a list the rightmost transform acts first: "translate(1,1) scale(2)" gives 10 x 2 + 1 =
    // 21, while "scale(2) translate(1,1)" gives (10 + 1) x 2 = 22. "rotate(90 10 10)" turns the
    // offset (0, -10) from the centre into (10, 0), hence (20, 10). A rotate with two numbers is
    // malformed, as it takes one or three.
    const Case cases[] = {
        { "translate(5)", { 15, 0 } },
        { "translate(5, 7)", { 15, 7 } },
        { "scale(2)", { 20, 0 } },
        { "scale(2 3)", { 20, 0 } },
        { "rotate(90)", { 0, 10 } },
        { "rotate(90 10 10)", { 20, 10 } },
        { "matrix(1 0 0 1 3 4)", { 13, 4 } },
        { "skewY(45)", { 10, 10 } },
        { "translate(1,1) scale(2)", { 21, 1 } },
        { "scale(2) translate(1,1)", { 22, 2 } },
        { "translate(1,1) bogus(3)", { 10, 0 } }, // a list that does not read whole is ignored
        { "rotate(1 2)", { 10, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transform);
        // A line stores x1, y1 as its first point, so the transformed (10, 0) can be read straight
        // from index 0.
        const Document d = parseOk(svg(std::string("<line transform='") + c.transform + "' x1='10' y1='0' x2='0' y2='0'/>"));
        expectPoint(d.shapes[0].paths[0].points[0], c.expected.x, c.expected.y);
    }
    const Document d = parseOk(svg("<g transform='translate(100 0)'><g transform='scale(2)'>"
                                   "<line x1='10' y1='1' x2='0' y2='0' stroke-width='3'/></g></g>"));
    // The inner scale applies before the outer translate: 10 x 2 + 100 = 120, and 1 x 2 = 2.
    expectPoint(d.shapes[0].paths[0].points[0], 120, 2);
    // Stroke widths are stored in output units as well, so the scale reaches them: 3 x 2 = 6.
    EXPECT_FLOAT_EQ(d.shapes[0].strokeWidth, 6);
}

TEST(SvgReader, SizeUnitsAndViewBox)
{
    struct Case {
        const char* root;
        float width, height;
        Point at; // where the user-space point (10, 10) lands
    };
    // For a 100 x 100 page and a 50 x 20 box, meet scales by the smaller ratio 2 and centres the
    // 40 units of height, so y is 10 x 2 + 30 = 50; none scales each axis by itself and also lands
    // on 50, as 10 x 5. Slice takes the larger ratio 5, and the box origin (10, 10) maps to the
    // corner. Percentages on the root give way to the viewBox size.
    const Case cases[] = {
        { "width='200' height='100'", 200, 100, { 10, 10 } },
        { "width='1in' height='72pt'", 96, 96, { 10, 10 } },
        { "width='25.4mm' height='2.54cm'", 96, 96, { 10, 10 } },
        { "width='1pc' height='2em'", 16, 32, { 10, 10 } },
        { "viewBox='0 0 50 20'", 50, 20, { 10, 10 } },
        { "width='100' height='40' viewBox='0 0 50 20'", 100, 40, { 20, 20 } },
        { "width='100' height='100' viewBox='0 0 50 20'", 100, 100, { 20, 50 } },         // meet, centred
        { "width='100' height='100' viewBox='0 0 50 20' preserveAspectRatio='xMinYMin'", 100, 100, { 20, 20 } },
        { "width='100' height='100' viewBox='0 0 50 20' preserveAspectRatio='none'", 100, 100, { 20, 50 } },
        { "width='100' height='100' viewBox='10 10 50 20' preserveAspectRatio='xMinYMax slice'", 100, 100, { 0, 0 } },
        { "width='100%' height='50%' viewBox='0 0 30 40'", 30, 40, { 10, 10 } },
        { "", 0, 0, { 10, 10 } },
        { "width='-5' height='abc'", 0, 0, { 10, 10 } },
        { "width='1e999' viewBox='0 0 0 10'", 0, 0, { 10, 10 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        const Document d = parseOk(svg("<line x1='10' y1='10' x2='0' y2='0'/>", c.root));
        // A size that is missing, negative, unreadable or out of range comes out as 0 rather than
        // as an error, and the shapes are still read unscaled.
        EXPECT_FLOAT_EQ(d.width, c.width);
        EXPECT_FLOAT_EQ(d.height, c.height);
        expectPoint(d.shapes[0].paths[0].points[0], c.at.x, c.at.y);
    }
    // Output in points: 96 px to the inch become 72.
    ParseResult r = parseExact(svg("<line x1='96' y1='0' x2='0' y2='0' stroke-width='4'/>", "width='96' height='48'"), "pt", 96);
    ASSERT_TRUE(r.document);
    EXPECT_FLOAT_EQ(r.document->width, 72);
    EXPECT_FLOAT_EQ(r.document->height, 36);
    expectPoint(r.document->shapes[0].paths[0].points[0], 72, 0);
    // Stroke widths convert together with the geometry: 4 x 72 / 96 = 3.
    EXPECT_FLOAT_EQ(r.document->shapes[0].strokeWidth, 3);
    // Percentages of lengths inside refer to the viewBox.
    const Document p = parseOk(svg("<rect x='10%' width='50%' height='25%'/>", "viewBox='0 0 200 40'"));
    // x is 10% of the box width 200, which is 20. The first side then ends at index 3, at 20 + 100
    // = 120.
    expectPoint(p.shapes[0].paths[0].points[0], 20, 0);
    expectPoint(p.shapes[0].paths[0].points[3], 120, 0);
}

TEST(SvgReader, HiddenShapesAndUndrawnContainers)
{
    const Document d = parseOk(svg("<rect id='a' width='1' height='1' display='none'/>"
                                   "<g style='display:none'><rect id='b' width='1' height='1' display='inline'/></g>"
                                   "<defs><rect id='c' width='1' height='1'/></defs>"
                                   "<clipPath><rect id='d' width='1' height='1'/></clipPath>"
                                   "<text><tspan>hi</tspan></text><foreignObject><rect width='1' height='1'/></foreignObject>"
                                   "<svg:rect xmlns:svg='http://www.w3.org/2000/svg' id='e' width='1' height='1'/>"));
    // display='none' keeps the record and only clears visible. Content of defs, clipPath, text and
    // foreignObject leaves no record at all, and the prefixed svg:rect counts like a plain one.
    ASSERT_EQ(d.shapes.size(), 3u);
    EXPECT_EQ(d.shapes[0].id, "a");
    EXPECT_FALSE(d.shapes[0].visible);
    EXPECT_EQ(d.shapes[1].id, "b");
    // A hidden group hides everything inside; the child's own display='inline' does not bring it
    // back.
    EXPECT_FALSE(d.shapes[1].visible);
    EXPECT_EQ(d.shapes[2].id, "e");
    EXPECT_TRUE(d.shapes[2].visible);
}

TEST(SvgReader, TheSkinFixtureReadsWhole)
{
    const Document d = parseOk(kSkin);
    EXPECT_FLOAT_EQ(d.width, 120);
    EXPECT_FLOAT_EQ(d.height, 80);
    // Two shapes in the knob group, three in the wave group and five directly under the root; the
    // rect in defs is not counted.
    ASSERT_EQ(d.shapes.size(), 10u);
    EXPECT_EQ(d.shapes[0].id, "knob");
    EXPECT_EQ(d.shapes[0].fill.type, PaintType::LinearGradient);
    // The gradient "ref" has no stops itself and takes both from "base" through xlink:href. The
    // second stop gets its colour and opacity from a style attribute.
    ASSERT_EQ(d.shapes[0].fill.stops.size(), 2u);
    EXPECT_EQ(d.shapes[0].fill.stops[1].rgba, 0x0000ff80u);
    EXPECT_FLOAT_EQ(d.shapes[0].strokeWidth, 1); // 0.5 in the viewBox, scaled by 2
    expectPoint(d.shapes[0].paths[0].points[0], 46, 30); // (18 + 5) x 2, (10 + 5) x 2
    // The path's own stroke replaces the black one set on its group.
    EXPECT_EQ(d.shapes[1].stroke.rgba, 0xff8000ffu);
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(d.shapes[i].id, "morph-wave");
    EXPECT_EQ(d.shapes[2].paths[0].points.size(), 4u);
    EXPECT_EQ(d.shapes[3].paths[0].points.size(), 4u);
    // The relative arc spans 30 units with rx 15, exactly half an ellipse, so it makes two quarter
    // pieces; the two curves before it take one segment each.
    EXPECT_EQ(d.shapes[4].paths[0].points.size(), 7u);
    EXPECT_FLOAT_EQ(d.shapes[5].opacity, 0.5f);
    EXPECT_EQ(d.shapes[5].fill.rgba, 0xaabbccffu);
    EXPECT_EQ(d.shapes[6].fillRule, FillRule::EvenOdd);
}

TEST(SvgReader, RefusalsNameTheReasonAndLine)
{
    struct Case {
        std::string text;
        const char* reasonPart;
    };
    // Well formed, with every group closed, so the refusal has to come from the reader's depth
    // limit and not from an XML error.
    std::string deep;
    for (int i = 0; i < 1000; ++i)
        deep += "<g>";
    deep += "<rect width='1' height='1'/>";
    for (int i = 0; i < 1000; ++i)
        deep += "</g>";
    // Each entity from b to h repeats the one before it ten times, seven levels in all, so
    // expanding h would give ten million copies of a. The reader has to give up on it with an
    // error.
    const std::string bomb = "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY a 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa'>"
                             "<!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'><!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'>"
                             "<!ENTITY d '&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;'><!ENTITY e '&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;'>"
                             "<!ENTITY f '&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;'><!ENTITY g '&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;'>"
                             "<!ENTITY h '&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;'>]>"
                             "<svg><rect id='&h;' width='1' height='1'/></svg>";
    const Case cases[] = {
        { "", "XML error" },
        { "<svg><g></svg>", "XML error" },
        { "<svg>\n<g>\n</svg>", "line 3" },
        { "<html><rect/></html>", "not an SVG document" },
        { "just text", "XML error" },
        { svg(deep), "nested deeper" },
        { bomb, "XML error" },
    };
    for (const Case& c : cases) {
        // The nested and the entity texts are very long, so only their start goes into the failure
        // message.
        SCOPED_TRACE(c.text.substr(0, 60));
        const ParseResult r = parseExact(c.text);
        EXPECT_FALSE(r.document);
        EXPECT_NE(r.error.find(c.reasonPart), std::string::npos) << r.error;
    }
    // A document larger than the limit is refused before reading (the bytes are never touched).
    const ParseResult big = parse(nullptr, kMaxInputBytes + 1, "px", 96);
    EXPECT_FALSE(big.document);
    EXPECT_FALSE(big.error.empty());
}

TEST(SvgReader, ExternalEntitiesAreNeverLoaded)
{
    const std::string text = "<?xml version='1.0'?><!DOCTYPE svg SYSTEM 'file:///etc/hostname' ["
                             "<!ENTITY x SYSTEM 'file:///etc/hostname'><!ENTITY % p SYSTEM 'file:///etc/hostname'>%p;]>"
                             "<svg><g id='in'>&x;<rect width='1' height='1'/></g></svg>";
    const ParseResult r = parseExact(text);
    // The reference in element content is passed over and reading continues, so the rect after it
    // is still found inside its group.
    ASSERT_TRUE(r.document) << r.error;
    ASSERT_EQ(r.document->shapes.size(), 1u);
    EXPECT_EQ(r.document->shapes[0].id, "in");
    // In an attribute the reference is an error, never a read of the file.
    const ParseResult a = parseExact("<!DOCTYPE svg [<!ENTITY x SYSTEM 'file:///etc/hostname'>]>"
                                     "<svg><rect id='&x;' width='1' height='1'/></svg>");
    EXPECT_FALSE(a.document);
}

TEST(SvgReader, DamagedDocumentsGiveADocumentOrAnError)
{
    const std::string skin = kSkin;
    // Cut at every byte.
    for (size_t n = 0; n < skin.size(); ++n) {
        const ParseResult r = parseExact(skin.substr(0, n));
        // Exactly one of the two must be present: a document without an error text, or an error
        // text without a document. Having both or neither makes the two sides equal and fails.
        // Some late cuts may still read, such as one that loses only the newline at the end.
        EXPECT_TRUE(r.document.has_value() != !r.error.empty()) << n;
    }
    // Random byte flips, a few bytes at a time.
    std::mt19937 random(1234);
    // The generator starts from a fixed seed, so a failing round number can be reproduced.
    for (int round = 0; round < 3000; ++round) {
        std::string damaged = skin;
        // Up to four bytes are overwritten. Two writes may hit the same place or put back the same
        // value, so a round can change fewer.
        const int flips = 1 + int(random() % 4);
        for (int i = 0; i < flips; ++i)
            damaged[random() % damaged.size()] = char(random() & 0xff);
        const ParseResult r = parseExact(damaged);
        ASSERT_TRUE(r.document.has_value() != !r.error.empty()) << round;
        if (r.document)
            for (const Shape& s : r.document->shapes)
                for (const Path& p : s.paths) {
                    // One segment is the shortest path that is recorded, so 1 + 3 points is the
                    // least a surviving document may contain, however damaged its text was.
                    ASSERT_GE(p.points.size(), 4u);
                    ASSERT_EQ((p.points.size() - 1) % 3, 0u);
                    for (const Point& q : p.points)
                        ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
                }
    }
}

TEST(SvgReader, ValuesBeyondFloatRangeLeaveTheirPathOut)
{
    const Document d = parseOk(svg("<path d='M0 0 L1e300 0'/><path d='M0 0 L10 0 M0 0 L1e39 1'/>"
                                   "<rect width='1' height='1' stroke-width='1e300' transform='scale(1e300)'/>"));
    // The numbers fit a double but not a float. The first path loses its only subpath and the
    // scaled rect its outline, so neither leaves a shape. The second keeps "M0 0 L10 0" and loses
    // just the subpath that reaches 1e39.
    ASSERT_EQ(d.shapes.size(), 1u);
    EXPECT_EQ(d.shapes[0].paths.size(), 1u);
}

TEST(SvgReader, ColourTexts)
{
    struct Case {
        const char* text;
        // Empty when the text must be refused.
        std::optional<uint32_t> rgba;
    };
    // Components are clamped and rounded, so 300, -5 and 12.6 become 0xff, 0x00 and 0x0d. Case and
    // outer spaces do not matter, but a wrong digit count, a missing component or a second word
    // refuses the whole text.
    const Case cases[] = {
        { "#fff", 0xffffffff }, { " #A0b1C2 ", 0xa0b1c2ff }, { "rgb(1,2,3)", 0x010203ff },
        { "rgb( 300 , -5 , 12.6 )", 0xff000dff }, { "WHITE", 0xffffffff }, { "grey", 0x808080ff },
        { "#ffff", std::nullopt }, { "#ggg", std::nullopt }, { "rgb(1,2)", std::nullopt }, { "nosuch", std::nullopt },
        { "", std::nullopt }, { "red blue", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseColour(c.text, std::strlen(c.text)), c.rgba);
    }
}
