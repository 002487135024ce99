/*
 * Turns each drawing call into one line of text in a growing list and then, for nearly all calls,
 * passes the same arguments to the base class. The line is added before the base runs, so the list
 * follows the order in which calls were entered. Paths are logged by their point count, not by
 * coordinates. Forwarding names the base class explicitly, since a plain call would come back to
 * the override and recurse.
 */
#include "KT_RecordingContext.h"

#include "KT_Font.h"

#include <cstdarg>
#include <cstdio>

namespace {
// Makes the widening from float visible; a variadic call promotes float to double anyway, and %g
// expects a double.
inline double d(float v) { return static_cast<double>(v); }
} // namespace

// Formats one line and appends it to the list; this is the only place that adds lines, so the
// format strings in the callers define the text that comparisons see.
void KT_RecordingContext::record(const char* format, ...)
{
    char line[256];
    va_list ap;
    va_start(ap, format);
    // vsnprintf cuts at 255 characters plus the terminator. A long text in drawText can therefore
    // lose the numbers that follow it.
    std::vsnprintf(line, sizeof(line), format, ap);
    va_end(ap);
    mCalls.emplace_back(line);
}

// Beginning and ending a drawing are recorded only; unlike the other calls they do not reach the
// base.
void KT_RecordingContext::beginDrawing() { record("beginDrawing"); }
void KT_RecordingContext::endDrawing() { record("endDrawing"); }

void KT_RecordingContext::setSize(int width, int height)
{
    record("setSize %d %d", width, height);
    KT_Context::setSize(width, height);
}

void KT_RecordingContext::setOrigin(float x, float y)
{
    // %g prints six significant digits without trailing zeros: 1.0f becomes "1", 0.1f becomes
    // "0.1" and 1234567 becomes "1.23457e+06". Values that differ only beyond that give equal
    // lines.
    record("setOrigin %g %g", d(x), d(y));
    KT_Context::setOrigin(x, y);
}

void KT_RecordingContext::setScale(float scale, float deviceWidth, float deviceHeight)
{
    record("setScale %g %g %g", d(scale), d(deviceWidth), d(deviceHeight));
    KT_Context::setScale(scale, deviceWidth, deviceHeight);
}

void KT_RecordingContext::setBlendMode(int mode)
{
    record("setBlendMode %d", mode);
    KT_Context::setBlendMode(mode);
}

void KT_RecordingContext::setColourRGBA(float r, float g, float b, float a)
{
    record("setColourRGBA %g %g %g %g", d(r), d(g), d(b), d(a));
    KT_Context::setColourRGBA(r, g, b, a);
}

void KT_RecordingContext::strokePath(const vec2* points, int count, bool closed, float width)
{
    // closed is written as 1 or 0. The vector overload produces the same text for the same count,
    // so the two cannot be told apart in the list.
    record("strokePath %d %d %g", count, closed ? 1 : 0, d(width));
    KT_Context::strokePath(points, count, closed, width);
}

void KT_RecordingContext::strokePath(std::vector<vec2>& path, bool closed, float width)
{
    record("strokePath %zu %d %g", path.size(), closed ? 1 : 0, d(width));
    KT_Context::strokePath(path, closed, width);
}

void KT_RecordingContext::fillPath(const vec2* points, int count, KT_FillPattern* pattern)
{
    // Only the presence of a pattern is recorded, not which one. The vector overload writes just
    // the count, without this last word.
    record("fillPath %d %s", count, pattern ? "pattern" : "plain");
    KT_Context::fillPath(points, count, pattern);
}

void KT_RecordingContext::fillPath(std::vector<vec2>& path)
{
    // %zu matches the size_t from size(); the pointer overload uses %d for its int count.
    record("fillPath %zu", path.size());
    KT_Context::fillPath(path);
}

void KT_RecordingContext::drawLine(const vec2& from, const vec2& to, float width)
{
    record("drawLine %g %g %g %g %g", d(from.x), d(from.y), d(to.x), d(to.y), d(width));
    KT_Context::drawLine(from, to, width);
}

void KT_RecordingContext::strokeRect(const KT_Rect& r, float width)
{
    record("strokeRect %g %g %g %g %g", d(r.x), d(r.y), d(r.w), d(r.h), d(width));
    KT_Context::strokeRect(r, width);
}

void KT_RecordingContext::fillRect(const KT_Rect& r)
{
    record("fillRect %g %g %g %g", d(r.x), d(r.y), d(r.w), d(r.h));
    KT_Context::fillRect(r);
}

void KT_RecordingContext::fillArc(const vec2& c, float innerRadius, float outerRadius, float startDegrees,
    float endDegrees)
{
    record("fillArc %g %g %g %g %g %g", d(c.x), d(c.y), d(innerRadius), d(outerRadius), d(startDegrees),
        d(endDegrees));
    KT_Context::fillArc(c, innerRadius, outerRadius, startDegrees, endDegrees);
}

void KT_RecordingContext::strokeCircle(const vec2& c, float radius, float width)
{
    record("strokeCircle %g %g %g %g", d(c.x), d(c.y), d(radius), d(width));
    KT_Context::strokeCircle(c, radius, width);
}

void KT_RecordingContext::fillCircle(const vec2& c, float radius)
{
    record("fillCircle %g %g %g", d(c.x), d(c.y), d(radius));
    KT_Context::fillCircle(c, radius);
}

void KT_RecordingContext::strokeCurrentPath(KT_SegmentArray& path, bool closed, float width)
{
    // Counts the entries of the segment array, which is passed on by reference after the line is
    // written.
    record("strokeCurrentPath %zu %d %g", path.size(), closed ? 1 : 0, d(width));
    KT_Context::strokeCurrentPath(path, closed, width);
}

void KT_RecordingContext::fillCurrentPath(KT_SegmentArray& path)
{
    record("fillCurrentPath %zu", path.size());
    KT_Context::fillCurrentPath(path);
}

void KT_RecordingContext::drawText(const char* text, const KT_Rect* r, int alignment, int verticalAlignment)
{
    // A null text is written as '' and a null rectangle as four zeros, so the line looks the same
    // as for an empty text or an all-zero rectangle. The original pointers still go to the base.
    record("drawText '%s' %g %g %g %g %d %d", text ? text : "", d(r ? r->x : 0), d(r ? r->y : 0), d(r ? r->w : 0),
        d(r ? r->h : 0), alignment, verticalAlignment);
    KT_Context::drawText(text, r, alignment, verticalAlignment);
}

void KT_RecordingContext::setClipRect(const KT_Rect& r)
{
    record("setClipRect %g %g %g %g", d(r.x), d(r.y), d(r.w), d(r.h));
    KT_Context::setClipRect(r);
}

void KT_RecordingContext::saveState()
{
    // Recorded and forwarded like restoreState, so saves and restores stay paired in the base as
    // well as in the list.
    record("saveState");
    KT_Context::saveState();
}

void KT_RecordingContext::restoreState()
{
    record("restoreState");
    KT_Context::restoreState();
}

void KT_RecordingContext::drawContext(KT_Context* target, const KT_Rect* r, int blendMode)
{
    // The rectangle is forwarded but not part of the line, so a changed position does not show in
    // the list. A null target is written as "null".
    record("drawContext %s %d", target ? target->getContextName() : "null", blendMode);
    KT_Context::drawContext(target, r, blendMode);
}

void KT_RecordingContext::compositeBitmap(KT_Context* target, const KT_Rect* r, int blendMode)
{
    record("compositeBitmap %s %d", target ? target->getContextName() : "null", blendMode);
    KT_Context::compositeBitmap(target, r, blendMode);
}

void KT_RecordingContext::setFont(KT_Font* font)
{
    // The name is read only from a non-null font; null is a valid argument here.
    record("setFont %s", font ? font->getName() : "none");
    KT_Context::setFont(font);
}

void KT_RecordingContext::setFontSize(float size)
{
    record("setFontSize %g", d(size));
    KT_Context::setFontSize(size);
}
