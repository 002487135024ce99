/*
 * Writes a curve as an SVG document, and in the other direction turns a chain of cubic control
 * points into curve points. toSvg refreshes the segment flags before it writes anything, because
 * writeSvgPathData sorts segments into the plain and the selected group by that flag alone. Paths
 * and circles are placed by the same scale and margin, so they line up. The writing helpers append
 * to the caller's string, and the order of their calls is the drawing order. appendSvgPath carries
 * each segment's second handle over to the point that the next step inserts.
 */
#include "KT_UnorderedSpline.h"

#include "KT_Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

namespace UnoSpline {

namespace {

// The product the curve tools ship in, named in the documents they write.
constexpr const char* kGeneratorProduct = "Brindlesky";

// Maps curve values from 0 to 1 onto the drawing inside its margin. With scale 80 and margin 10,
// the value 0.25 lands at x = 30 and y = 70.
struct SvgPlacement {
    float scale;
    float margin;
    float x(float v) const { return v * scale + margin; }
    float y(float v) const { return margin + scale - v * scale; } // SVG's y grows downwards
};

// The id is inserted without escaping, so it must not contain quotes or markup. The caller writes
// the closing tag.
void appendGroupStart(std::string& out, const char* id)
{
    fmt::format_to(std::back_inserter(out), "<g id=\"{}\">\n", id);
}

void appendPathGroup(std::string& out, const Array& curve, const char* id, const char* colour, bool selected,
    float scale, float margin)
{
    appendGroupStart(out, id);
    fmt::format_to(std::back_inserter(out),
        "\t<path fill=\"none\" stroke=\"{}\" stroke-width=\"{:.2f}\" stroke-miterlimit=\"1\" d=\"", colour, 0.5);
    writeSvgPathData(out, curve, selected, scale, margin);
    out += "\"/>\n</g>\n";
}

} // namespace

void writeSvgPathData(std::string& out, const Array& curve, bool selected, float scale, float margin)
{
    const SvgPlacement at { scale, margin };
    auto it = std::back_inserter(out);
    bool previousWritten = false;
    for (int i = 0; i + 1 < curve.numPoints; ++i) {
        const Point& a = curve.Points[i];
        const Point& b = curve.Points[i + 1];
        if (a.has(PointFlag_SegmentSelected) != selected) {
            // A skipped segment breaks the pen's path, so the next one written needs its own move
            // command. If only segment 1 of three is selected, the unselected path has two moves,
            // for segments 0 and 2.
            previousWritten = false;
            continue;
        }
        if (!previousWritten)
            fmt::format_to(it, "M{:.5f},{:.5f}", at.x(a.x), at.y(a.y));
        previousWritten = true;
        vec2 c[4];
        segmentControlPoints(a, b, c);
        // A zero width or height counts as straight before the ratios are formed, so neither
        // division meets a zero. The ratios are compared exactly; handles that miss the chord by a
        // rounding step are written as a curve.
        const float dx = b.x - a.x;
        const float dy = b.y - a.y;
        // A segment whose handles lie on its chord is a line.
        const bool straight = dx == 0 || dy == 0
            || ((c[1].x - a.x) / dx == (c[1].y - a.y) / dy && (c[2].x - a.x) / dx == (c[2].y - a.y) / dy);
        if (straight)
            fmt::format_to(it, "L{:.5f},{:.5f}", at.x(b.x), at.y(b.y));
        else
            fmt::format_to(it, "C{:.5f},{:.5f} {:.5f},{:.5f} {:.5f},{:.5f}", at.x(c[1].x), at.y(c[1].y),
                at.x(c[2].x), at.y(c[2].y), at.x(b.x), at.y(b.y));
    }
}

void writeSvgPointCircles(std::string& out, const Array& curve, bool selected, const char* fill, float scale,
    float margin)
{
    const SvgPlacement at { scale, margin };
    for (int j = 0; j < curve.numPoints; ++j) {
        const Point& p = curve.Points[j];
        if (p.has(PointFlag_Selected) == selected)
            fmt::format_to(std::back_inserter(out),
                "\t<circle cx=\"{:.5f}\" cy=\"{:.5f}\" r=\"0.5\" stroke=\"none\" fill=\"{}\" />\n", at.x(p.x),
                at.y(p.y), fill);
    }
}

// The curve is not const because its segment flags are recomputed here. The size must exceed twice
// the margin, or the scale becomes zero or negative.
std::string toSvg(Array& curve, bool compact, bool withPoints, float size, float margin)
{
    const int n = std::clamp(curve.numPoints, 0, Array::kCapacity);
    int selectedPoints = 0;
    for (int i = 0; i < n; ++i)
        selectedPoints += curve.Points[i].has(PointFlag_Selected) ? 1 : 0;
    int selectedSegments = 0;
    for (int i = 0; i + 1 < n; ++i) {
        const bool both = curve.Points[i].has(PointFlag_Selected) && curve.Points[i + 1].has(PointFlag_Selected);
        curve.Points[i].set(PointFlag_SegmentSelected, both);
        selectedSegments += both ? 1 : 0;
    }
    const int segments = n - 1;
    const float scale = size - 2 * margin;

    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    fmt::format_to(std::back_inserter(out), " <!-- Generator: y-zo SVG support in {} -->\n", kGeneratorProduct);
    fmt::format_to(std::back_inserter(out),
        "<svg version=\"1.2\" baseProfile=\"tiny\" xmlns=\"http://www.w3.org/2000/svg\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" x=\"0px\" y=\"0px\" viewBox=\"0 0 {} {}\" "
        "overflow=\"visible\" xml:space=\"preserve\">\n",
        double(size), double(size));
    // With compact set, the plain group is left out when every segment is selected, since its path
    // would have no data.
    if (!(compact && selectedSegments == segments))
        appendPathGroup(out, curve, "Curve", "#00FF00", false, scale, margin);
    const int others = selectedPoints > 0 || selectedSegments > 0 ? selectedSegments : segments;
    if (others != 0)
        appendPathGroup(out, curve, "Segments", "#FF8800", true, scale, margin);
    if (withPoints) {
        if (!(compact && others == segments)) {
            appendGroupStart(out, "Points");
            writeSvgPointCircles(out, curve, false, "#00FF00", scale, margin);
            out += "</g>\n";
        }
        // Written last, so the selected circles are painted over the paths and the other circles.
        if (selectedPoints > 0) {
            appendGroupStart(out, "Selected");
            writeSvgPointCircles(out, curve, true, "#FF8800", scale, margin);
            out += "</g>\n";
        }
    }
    out += "</svg>\n";
    return out;
}

// Neighbouring segments share an end, so k segments take 3k + 1 points: seven points give two
// segments and three curve points. One or two points beyond a full segment are ignored, and a
// count of 1 inserts just that point.
void appendSvgPath(Array& curve, const vec2* points, int count)
{
    if (!points || count < 1)
        return;
    vec2 pendingIn { 0.5f, 0.5f };
    vec2 pendingEnd = points[0];
    for (int i = 0; i + 3 < count; i += 3) {
        if (isBreakMarker(points[i]) || isBreakMarker(points[i + 3])) {
            debugPrint("got an end of path, ignoring");
            continue;
        }
        // The handles are converted in a copy, so the positions below still come from the caller's
        // unchanged points.
        vec2 segment[4] = { points[i], points[i + 1], points[i + 2], points[i + 3] };
        BezierSegment::normalizeHandles(segment, true);
        Point p;
        p.x = points[i].x;
        p.y = points[i].y;
        // Uses the handle saved by the previous segment, so this must happen before pendingIn is
        // replaced below.
        p.IV = pendingIn;
        p.OV = segment[1];
        curve.insertPoint(p, -1);
        pendingIn = segment[2];
        pendingEnd = points[i + 3];
    }
    // Each step inserted only the start of its segment, so the end of the last one is still to be
    // added.
    Point end;
    end.x = pendingEnd.x;
    end.y = pendingEnd.y;
    end.IV = pendingIn;
    curve.insertPoint(end, -1);
}

} // namespace UnoSpline
