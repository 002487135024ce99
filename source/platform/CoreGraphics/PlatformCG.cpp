/*
 * Turns each drawing call into one line of text appended to a list, so a test can compare what was
 * drawn as strings. Most calls format their line through record(); those with a variable number of
 * points or stops build it in a growing string instead. Beside the text, path calls collect points
 * for pathBoundingBox(), and beginning, filling, stroking or clipping empties that collection.
 * Transforms and graphics state are written down but not applied to later coordinates.
 */
#include "PlatformCG.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace cg {

const char* blendModeName(BlendMode mode)
{
    switch (mode) {
    case BlendMode::Normal: return "normal";
    case BlendMode::Multiply: return "multiply";
    case BlendMode::Screen: return "screen";
    case BlendMode::Overlay: return "overlay";
    case BlendMode::Darken: return "darken";
    case BlendMode::Lighten: return "lighten";
    case BlendMode::ColorDodge: return "colourDodge";
    case BlendMode::ColorBurn: return "colourBurn";
    case BlendMode::Difference: return "difference";
    case BlendMode::Color: return "colour";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "normal";
}

const ColorSpace* ColorSpace::deviceRGB()
{
    // Made once, on first use; every call returns the same address, so spaces can be compared by
    // pointer.
    static const ColorSpace space { "kCGColorSpaceDeviceRGB" };
    return &space;
}

void RecordingPort::record(const char* format, ...)
{
    // A line keeps at most 511 characters; vsnprintf cuts the rest and still terminates it. The %g
    // used by callers keeps six significant digits, so 0.1234567 is recorded as 0.123457.
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    mCalls.emplace_back(line);
}

void RecordingPort::saveGState() { record("saveGState"); }
void RecordingPort::restoreGState() { record("restoreGState"); }
void RecordingPort::translateCTM(double dx, double dy) { record("translateCTM %g %g", dx, dy); }
void RecordingPort::scaleCTM(double sx, double sy) { record("scaleCTM %g %g", sx, sy); }
void RecordingPort::rotateCTM(double radians) { record("rotateCTM %g", radians); }
void RecordingPort::setAlpha(double alpha) { record("setAlpha %g", alpha); }
void RecordingPort::setStrokeRGBA(double r, double g, double b, double a) { record("setStrokeRGBA %g %g %g %g", r, g, b, a); }
void RecordingPort::setFillRGBA(double r, double g, double b, double a) { record("setFillRGBA %g %g %g %g", r, g, b, a); }
void RecordingPort::setBlendMode(BlendMode mode) { record("setBlendMode %s", blendModeName(mode)); }
void RecordingPort::setShouldAntialias(bool on) { record("setShouldAntialias %d", on ? 1 : 0); }
void RecordingPort::setLineWidth(double width) { record("setLineWidth %g", width); }
// Written as the enumerator's number (Miter 0, Round 1, Bevel 2), so reordering the enum changes
// the recorded lines.
void RecordingPort::setLineJoin(LineJoin join) { record("setLineJoin %d", static_cast<int>(join)); }
void RecordingPort::setMiterLimit(double limit) { record("setMiterLimit %g", limit); }
void RecordingPort::setShadow(double dx, double dy, double blur, const double rgba[4], const ColorSpace*)
{
    record("setShadow %g %g %g %g %g %g %g", dx, dy, blur, rgba[0], rgba[1], rgba[2], rgba[3]);
}
void RecordingPort::beginPath()
{
    mPathPoints.clear();
    record("beginPath");
}
void RecordingPort::moveTo(double x, double y)
{
    mPathPoints.push_back({ x, y });
    record("moveTo %g %g", x, y);
}
void RecordingPort::lineTo(double x, double y)
{
    mPathPoints.push_back({ x, y });
    record("lineTo %g %g", x, y);
}
void RecordingPort::curveTo(double c1x, double c1y, double c2x, double c2y, double x, double y)
{
    mPathPoints.push_back({ x, y });
    record("curveTo %g %g %g %g %g %g", c1x, c1y, c2x, c2y, x, y);
}
void RecordingPort::addLines(const Point* points, int count)
{
    // Grows with the count, free of record()'s length limit: points (0,0) and (3,4) give "addLines
    // 2 0,0 3,4".
    std::string text = "addLines " + std::to_string(count);
    for (int i = 0; i < count; ++i) {
        char pair[64];
        std::snprintf(pair, sizeof pair, " %g,%g", points[i].x, points[i].y);
        text += pair;
        mPathPoints.push_back(points[i]);
    }
    mCalls.push_back(text);
}
void RecordingPort::addArc(double cx, double cy, double radius, double start, double end, bool clockwise)
{
    // Angles use fixed decimals, so rounding noise such as 1e-17 reads 0.00000.
    record("addArc %g %g %g %.5f %.5f %d", cx, cy, radius, start, end, clockwise ? 1 : 0);
}
void RecordingPort::closePath() { record("closePath"); }
Rect RecordingPort::pathBoundingBox()
{
    record("pathBoundingBox");
    if (mPathPoints.empty())
        return {};
    // Starts from the first point, not from zero, which would pull the origin into every box.
    // Points (1,5) and (4,2) give x 1, y 2, width 3, height 3.
    double x0 = mPathPoints[0].x, x1 = x0, y0 = mPathPoints[0].y, y1 = y0;
    for (const Point& p : mPathPoints) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return { x0, y0, x1 - x0, y1 - y0 };
}
void RecordingPort::replacePathWithStrokedPath() { record("replacePathWithStrokedPath"); }
void RecordingPort::fillPath()
{
    // Filling uses the path up, so points added next start a new box even without beginPath.
    mPathPoints.clear();
    record("fillPath");
}
void RecordingPort::strokePath()
{
    mPathPoints.clear();
    record("strokePath");
}
void RecordingPort::fillRect(const Rect& r) { record("fillRect %g %g %g %g", r.x, r.y, r.w, r.h); }
void RecordingPort::clipToRect(const Rect& r) { record("clipToRect %g %g %g %g", r.x, r.y, r.w, r.h); }
void RecordingPort::clip()
{
    mPathPoints.clear();
    record("clip");
}
void RecordingPort::drawLinearGradient(const GradientStop* stops, int count, Point start, Point end)
{
    std::string text = "drawLinearGradient " + std::to_string(count);
    // Reused for each stop, then for the end points. Five %g numbers of at most 13 characters plus
    // punctuation need 73, so a stop fits.
    char part[96];
    for (int i = 0; i < count; ++i) {
        std::snprintf(part, sizeof part, " [%g %g %g %g @%g]", stops[i].r, stops[i].g, stops[i].b, stops[i].a,
            stops[i].location);
        text += part;
    }
    std::snprintf(part, sizeof part, " from %g,%g to %g,%g", start.x, start.y, end.x, end.y);
    mCalls.push_back(text + part);
}
void RecordingPort::setFontSize(double size) { record("setFontSize %g", size); }
void RecordingPort::setTextMatrixIdentity() { record("setTextMatrixIdentity"); }
void RecordingPort::setTextPosition(double x, double y) { record("setTextPosition %g %g", x, y); }
// The text is passed as an argument, not as the format, so percent signs in it stay literal.
void RecordingPort::drawTextLine(const TextLine& line) { record("drawTextLine '%s'", line.text().c_str()); }
void RecordingPort::drawImage(const Image& image, const Rect& r)
{
    // Records the image's pixel size, not its content: different images of equal size drawn into
    // the same rectangle give identical lines.
    record("drawImage %dx%d %g %g %g %g", image.width(), image.height(), r.x, r.y, r.w, r.h);
}

} // namespace cg
