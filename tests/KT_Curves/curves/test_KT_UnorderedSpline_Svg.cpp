/*
 * Tests both directions between a curve and SVG: writing a document with its groups, and appending
 * path points to a curve. Curve y points up and SVG y down, so the writer flips it while scaling
 * into the square inside the margin. Segments whose two ends are selected go into a group of their
 * own, which splits the remaining path. Handles are stored relative to the box of their segment,
 * so both directions need a rule for a segment without width or height.
 */
#include "CurveFixture.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>

using namespace UnoSpline;

namespace {

// The text between <g id="name"> and its </g>; empty when the group is missing.
std::string group(const std::string& svg, const std::string& name)
{
    // The tag is matched with its line break, so the returned text starts on the first line of
    // content. The search for the end takes the next closing tag, which requires groups that are
    // not nested.
    const std::string start = "<g id=\"" + name + "\">\n";
    const size_t at = svg.find(start);
    if (at == std::string::npos)
        return {};
    const size_t end = svg.find("</g>\n", at);
    return svg.substr(at + start.size(), end - at - start.size());
}

std::string pathData(const std::string& groupText)
{
    // A missing path gives a marker text, so it cannot pass for a path whose data is empty. The
    // offset 4 skips the blank, the d, the equals sign and the quote.
    const size_t d = groupText.find(" d=\"");
    if (d == std::string::npos)
        return "<none>";
    return groupText.substr(d + 4, groupText.find('"', d + 4) - d - 4);
}

// Sets the point flag alone. The segment flags that a test reads afterwards must come from toSvg.
void select(Array& a, std::initializer_list<int> indices)
{
    for (int i : indices)
        a.Points[i].flags |= PointFlag_Selected;
}

} // namespace

TEST(CurveSvg, DocumentOfACurveWithNothingSelected)
{
    // The first point (0, 0) becomes 0,100 in a square of 100, which is how the expected path
    // begins.
    Array a = makeCurve({ { 0, 0 }, { 0.5f, 1 }, { 1, 0 } });
    const std::string svg = toSvg(a, false, false, 100, 0);
    const std::string head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                             " <!-- Generator: y-zo SVG support in Brindlesky -->\n"
                             "<svg version=\"1.2\" baseProfile=\"tiny\" xmlns=\"http://www.w3.org/2000/svg\" "
                             "xmlns:xlink=\"http://www.w3.org/1999/xlink\" x=\"0px\" "
                             "y=\"0px\" viewBox=\"0 0 100 100\" overflow=\"visible\" xml:space=\"preserve\">\n"
                             "<g id=\"Curve\">\n\t<path fill=\"none\" stroke=\"#00FF00\" stroke-width=\"0.50\" "
                             "stroke-miterlimit=\"1\" d=\"M0.00000,100.00000";
    EXPECT_EQ(svg.substr(0, head.size()), head);
    EXPECT_EQ(pathData(group(svg, "Curve")).substr(0, 18), "M0.00000,100.00000");
    // The group is written even with nothing in it, which the marker of pathData tells apart from
    // a missing group.
    EXPECT_EQ(pathData(group(svg, "Segments")), "");
    EXPECT_EQ(svg.find("Points"), std::string::npos);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
}

TEST(CurveSvg, SegmentsSplitBySelectionEachStartingWithAMove)
{
    Array a = makeCurve({ { 0, 0 }, { 0.25f, 0.5f }, { 0.5f, 0.5f }, { 1, 1 } });
    select(a, { 1, 2 });
    const std::string svg = toSvg(a, false, true, 100, 0);
    // Segment 1 (both ends selected) is flagged and alone in "Segments"; segments 0 and 2 are in "Curve".
    EXPECT_FALSE(a.Points[0].has(PointFlag_SegmentSelected));
    EXPECT_TRUE(a.Points[1].has(PointFlag_SegmentSelected));
    EXPECT_FALSE(a.Points[2].has(PointFlag_SegmentSelected));
    const std::string curve = pathData(group(svg, "Curve"));
    EXPECT_EQ(curve.find('M'), 0u);
    // The selected segment 1 lies between segments 0 and 2, so the pen has to be lifted: one move
    // for each piece.
    EXPECT_EQ(std::count(curve.begin(), curve.end(), 'M'), 2);
    // Equal y at both ends is always a line.
    EXPECT_EQ(pathData(group(svg, "Segments")), "M25.00000,50.00000L50.00000,50.00000");
    EXPECT_NE(group(svg, "Points").find("cx=\"0.00000\" cy=\"100.00000\" r=\"0.5\" stroke=\"none\" fill=\"#00FF00\""),
        std::string::npos);
    const std::string selected = group(svg, "Selected");
    // One line for each of the two selected points, in a colour other than that of the plain ones.
    EXPECT_EQ(std::count(selected.begin(), selected.end(), '\n'), 2);
    EXPECT_NE(selected.find("fill=\"#FF8800\""), std::string::npos);
}

TEST(CurveSvg, CompactLeavesOutWhatTheOtherGroupMakesWhole)
{
    Array all = makeCurve({ { 0, 0 }, { 0.5f, 1 }, { 1, 0 } });
    select(all, { 0, 1, 2 });
    const std::string svg = toSvg(all, true, true, 20, 2);
    // With everything selected the two plain groups would repeat or be empty, so compact output
    // drops both.
    EXPECT_EQ(svg.find("id=\"Curve\""), std::string::npos);
    EXPECT_EQ(svg.find("id=\"Points\""), std::string::npos);
    EXPECT_NE(svg.find("id=\"Selected\""), std::string::npos);
    // Margin 2 in size 20: the square runs from 2 to 18, y flipped.
    EXPECT_EQ(pathData(group(svg, "Segments")).substr(0, 17), "M2.00000,18.00000");
    Array none = makeCurve({ { 0, 0 }, { 1, 1 } });
    const std::string plain = toSvg(none, true, true, 20, 2);
    EXPECT_NE(plain.find("id=\"Curve\""), std::string::npos);
    EXPECT_EQ(plain.find("id=\"Points\""), std::string::npos); // nothing selected: "Segments" stands for all
}

// A segment becomes a line when its handles do not bend it: they lie on the chord, or the box has
// no height or no width. In a flat box the relative handle y is multiplied by 0, so 0.9 has no
// effect.
TEST(CurveSvg, LineOrCubicByTheHandles)
{
    struct Case {
        vec2 out, in;
        vec2 end;
        char command;
    };
    const Case cases[] = {
        { { 0.25f, 0.25f }, { 0.75f, 0.75f }, { 1, 1 }, 'L' }, // handles on the chord
        { { 0.25f, 0.6f }, { 0.75f, 0.75f }, { 1, 1 }, 'C' },
        { { 0.1f, 0.9f }, { 0.2f, 0.3f }, { 1, 0 }, 'L' },     // flat in y
        { { 0.1f, 0.9f }, { 0.2f, 0.3f }, { 0, 1 }, 'L' },     // no extent in x
    };
    for (const Case& c : cases) {
        Array a = makeCurve({ { 0, 0 }, c.end });
        a.Points[0].OV = c.out;
        a.Points[1].IV = c.in;
        std::string data;
        writeSvgPathData(data, a, false, 100, 0);
        // The opening move "M0.00000,100.00000" is 18 characters long, so index 18 holds the first
        // drawing command.
        EXPECT_EQ(data[18], c.command) << data;
    }
}

// The path is a start point followed by triples of two handles and an end, so 4 entries give one
// segment and 7 give two.
TEST(CurveSvg, AppendingAPathMakesRelativeHandlesInXOrder)
{
    Array a;
    // A zero-length segment still gives its two points.
    const vec2 path[] = { { 10, 0 }, { 10, 0 }, { 10, 0 }, { 10, 0 } };
    appendSvgPath(a, path, 4);
    EXPECT_EQ(a.numPoints, 2);
    // A box without extent offers nothing to divide by, so the handle takes 0.5 on that axis.
    EXPECT_EQ(a.Points[0].OV, vec2(0.5f, 0.5f));
    a = Array {};
    const vec2 curve[] = { { 0, 0 }, { 1, 2 }, { 3, 4 }, { 4, 8 }, { 5, 8 }, { 6, 8 }, { 8, 8 } };
    appendSvgPath(a, curve, 7);
    ASSERT_EQ(a.numPoints, 3);
    EXPECT_EQ(a.Points[0].IV, vec2(0.5f, 0.5f));
    // The first segment spans 4 by 8, so the handle (1, 2) becomes 1/4 and 2/8. The incoming
    // handle (3, 4) becomes 0.75 and 0.5.
    EXPECT_EQ(a.Points[0].OV, vec2(0.25f, 0.25f));
    // The second segment runs from (4, 8) to (8, 8). Its handle x is (5 - 4) / 4 = 0.25, and y has
    // no extent, which gives 0.5.
    EXPECT_EQ(a.Points[1].IV, vec2(0.75f, 0.5f));
    EXPECT_EQ(a.Points[1].OV, vec2(0.25f, 0.5f)); // flat in y
    EXPECT_EQ(a.Points[2].IV, vec2(0.5f, 0.5f));
    // No segment leaves the last point, so its outgoing handle keeps the default third.
    EXPECT_EQ(a.Points[2].OV, vec2(1.0f / 3, 1.0f / 3));
    EXPECT_EQ(a.Points[2].position(), vec2(8, 8));
}

TEST(CurveSvg, BreakMarkersAndAFullCurve)
{
    Array a;
    // The marker stands in the fourth place, where the end of the first segment is expected. It is
    // logged and skipped, and no point is made from it.
    const vec2 path[] = { { 0, 0 }, { 1, 1 }, { 2, 2 }, kBreakMarker, { 4, 4 }, { 5, 5 }, { 6, 6 } };
    {
        LogCapture log;
        appendSvgPath(a, path, 7);
        EXPECT_NE(log.take().find("got an end of path, ignoring"), std::string::npos);
    }
    EXPECT_EQ(a.numPoints, 1); // the pending end is still the start point
    Array full;
    for (int i = 0; i < Array::kCapacity; ++i)
        full.insertPoint(makePoint(float(i), 0), -1);
    const vec2 more[] = { { 0.5f, 0 }, { 0.6f, 0 }, { 0.7f, 0 }, { 0.8f, 0 } };
    // Neither end of the segment finds room, and the append must cope with the refusal without
    // raising the count.
    appendSvgPath(full, more, 4);
    EXPECT_EQ(full.numPoints, Array::kCapacity);
}
