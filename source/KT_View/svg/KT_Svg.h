#pragma once
// A reader of SVG documents into what the editor's vector graphics draw: the
// document's size and its shapes in order, each with its paints, opacity,
// stroke width, fill rule and outlines as cubic Bezier point lists (a start
// point, then three points per segment), already placed by every transform and
// the viewBox.
//
// Covered: path (every command, arcs and quadratics as cubics; each moveto
// starts a path), rect (rx, ry), circle, ellipse, line, polyline, polygon, g
// (also a, switch), defs, linear and radial gradients (stops, href
// inheritance), presentation attributes and style="...", transforms, the units
// px, pt, pc, mm, cm, in, em, ex and %, colours #rgb, #rrggbb, rgb(), named and
// currentColor. Not covered: text, images, use, clip paths, masks, markers,
// patterns, filters, style sheets, gradient geometry (only the stops are kept).
// The contents of defs, symbol, clipPath, mask, pattern and marker, and of
// unknown elements, are not drawn; a nested svg element is read as a group
// (its own size, position and viewBox are not applied).
//
// The reader works on the caller's bytes as given (no terminator needed, never
// read past length), loads no external entity or DTD (internal entities within
// expat's amplification limits), and refuses documents beyond the limits below
// with an error text naming the line. Any thread; no state between calls.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace KT_Svg {

/** Limits a document must stay within. */
inline constexpr size_t kMaxInputBytes = 32u << 20;
inline constexpr int kMaxDepth = 256;             // nested elements
inline constexpr size_t kMaxPoints = 4u << 20;    // points of all paths together
inline constexpr size_t kMaxShapes = 1u << 16;
inline constexpr size_t kMaxGradients = 1u << 14;
inline constexpr size_t kMaxStops = 1024;          // per gradient
inline constexpr size_t kMaxIdLength = 63;         // longer ids are cut

struct Point {
    float x = 0;
    float y = 0;
    bool operator==(const Point&) const = default;
};

enum class PaintType { None, Colour, LinearGradient, RadialGradient };

struct GradientStop {
    uint32_t rgba = 0; // 0xRRGGBBAA, alpha from stop-opacity
    float offset = 0;  // 0 to 1, never below the previous stop's
};

struct Paint {
    PaintType type = PaintType::None;
    uint32_t rgba = 0; // Colour: 0xRRGGBBAA, alpha from fill- or stroke-opacity
    std::vector<GradientStop> stops; // gradients: at least one stop
};

enum class FillRule { NonZero, EvenOdd };

/** One outline: 1 + 3k points (k >= 1). */
struct Path {
    std::vector<Point> points;
    bool closed = false;
};

struct Shape {
    std::string id; // its own id, else the nearest enclosing group's; at most kMaxIdLength characters
    Paint fill;
    Paint stroke;
    float opacity = 1;     // the product of the element's and its groups' opacity
    float strokeWidth = 1; // in output units, scaled by the transforms
    FillRule fillRule = FillRule::NonZero;
    bool visible = true; // false under display="none": kept so that shape numbering stays
    std::vector<Path> paths;
};

struct Document {
    float width = 0;  // width attribute, else the viewBox width, else 0 (output units)
    float height = 0;
    std::vector<Shape> shapes;
};

struct ParseResult {
    std::optional<Document> document; // empty when the document was refused
    std::string error;                 // why, with the line, when refused
};

/** Parses length bytes of SVG text. units is the unit of the output coordinates ("px", "pt", "pc", "mm",
    "cm", "in"; anything else reads as "px"), dpi the resolution the physical units convert at (not above
    0: 96). [any] */
ParseResult parse(const char* bytes, size_t length, const char* units = "px", float dpi = 96.0f);

/** A colour text (#rgb, #rrggbb, rgb(), a name) as 0xRRGGBBFF; nullopt when it is none of those. [any] */
std::optional<uint32_t> parseColour(const char* text, size_t length);

} // namespace KT_Svg
