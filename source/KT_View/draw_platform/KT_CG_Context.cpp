/*
 * Carries out the KT_Context drawing operations on a cg::Port, flipping y on the way. For plain
 * paths mBitmap makes the choice: a context with its own pixels hands them to the KT_Context base,
 * while gradient strokes, text and images go through mPort in either case. The port comes from
 * outside through beginDrawing or setCGContextRef, or it wraps the bitmap and is owned by
 * mOwnedPort. Colour, origin, clip and saved state go to both the base and the port, so that the
 * two stay in step. The path methods share the point buffer mPoints, whose contents last only
 * until the next use.
 */
#include "KT_CG_Context.h"

#include "KT_CG_Graphic.h"
#include "KT_Font.h"
#include "KT_Log.h"

#include <cmath>
#include <cstdio>

namespace {
// Shared by all contexts and held as a bare pointer, so the colour space has to outlive its use
// here. Null selects device RGB.
const cg::ColorSpace* sScreenColourSpace = nullptr;

// Called through font->releaseFunction, which setFont installs together with the heap-allocated
// cg::FontRef that this cast and delete expect. Clearing the pointer lets a later setFont load the
// file again.
void releasePlatformFont(KT_Font* font)
{
    delete static_cast<cg::FontRef*>(font->platformFont);
    font->platformFont = nullptr;
}

// Decodes UTF-8 strictly (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(const char* text)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    while (*s) {
        unsigned c = *s++;
        int more = 0;
        unsigned value = 0;
        if (c < 0x80)
            continue;
        if ((c & 0xE0) == 0xC0)
            more = 1, value = c & 0x1F;
        else if ((c & 0xF0) == 0xE0)
            more = 2, value = c & 0x0F;
        else if ((c & 0xF8) == 0xF0)
            more = 3, value = c & 0x07;
        else
            return false;
        for (int i = 0; i < more; ++i, ++s) {
            // The terminating zero is not a continuation byte either, so a sequence cut short at
            // the end of the text fails here before the loop can read past it.
            if ((*s & 0xC0) != 0x80)
                return false;
            // Six bits are added per byte: C3 A9 starts with 3, and (3 << 6) | 0x29 gives 0xE9.
            value = (value << 6) | (*s & 0x3F);
        }
        // Indexed by the number of continuation bytes, this holds the smallest value that needs
        // that many. C0 AF decodes to 0x2F, which is below 0x80 and therefore refused as overlong.
        static const unsigned kMinimum[4] = { 0, 0x80, 0x800, 0x10000 };
        if (value < kMinimum[more] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
    }
    return true;
}
} // namespace

KT_CG_Context::KT_CG_Context(AcquireCallback acquire, ReleaseCallback release, void* userData)
    : mAcquire(acquire)
    , mRelease(release)
    , mUserData(userData)
{
}

KT_CG_Context::KT_CG_Context(int width, int height)
{
    mFlipHeight = static_cast<float>(height);
    setSize(width, height);
    KT_Context::setOrigin(0, 0);
    mShadowOn = false;
}

KT_CG_Context::~KT_CG_Context()
{
    mOwnedPort.reset(); // before the base frees the memory under it
}

void KT_CG_Context::setScreenColourSpace(const cg::ColorSpace* space)
{
    sScreenColourSpace = space;
}

const cg::ColorSpace* KT_CG_Context::screenColourSpace()
{
    return sScreenColourSpace ? sScreenColourSpace : cg::ColorSpace::deviceRGB();
}

// The port works on the caller's pixels without owning them, so they must outlive it. Null is
// returned when there is no memory or the port reports itself invalid; setSize then leaves the
// context without a port.
std::unique_ptr<cg::Port> KT_CG_Context::MyCreateBitmapContext(int width, int height, uint32_t* pixels)
{
    const cg::ColorSpace* space = screenColourSpace();
    KT_CG_Graphic::logColourSpaceName(space, "MyCreateBitmapContext");
    if (!pixels) {
        std::fprintf(stderr, "Memory not allocated!\n");
        return nullptr;
    }
    auto port = std::make_unique<cg::CairoPort>(reinterpret_cast<uint8_t*>(pixels), width, height, space);
    if (!port->isValid()) {
        std::fprintf(stderr, "Context not created!\n");
        return nullptr;
    }
    return port;
}

void KT_CG_Context::beginDrawing()
{
    if (!mAcquire)
        return;
    // When acquire returns null, the port from before stays in use.
    if (cg::Port* port = mAcquire(this, mUserData))
        mPort = port;
}

void KT_CG_Context::endDrawing()
{
    if (mRelease)
        mRelease(mPort, mUserData);
    else if (mPort)
        mPort->saveGState();
}

// The port is borrowed and has to stay alive while it is set here. flipHeight must match the
// height of the port's drawing area, since toCGPoint and toCGRect subtract from it. A null port is
// stored too, and port drawing then does nothing.
void KT_CG_Context::setCGContextRef(cg::Port* port, float flipHeight, float deviceScale)
{
    mPort = port;
    mFlipHeight = flipHeight;
    mDeviceScale = deviceScale;
    if (!port)
        debugPrint("NULL - setCGContextRef");
}

void KT_CG_Context::setSize(int width, int height)
{
    const uint32_t* oldBitmap = mBitmap;
    const bool sizeChanged = width != mWidth || height != mHeight;
    // The port has to go before the base call, which may replace the pixels it draws into. A port
    // that came from outside is only forgotten, not deleted.
    if (sizeChanged && mBitmap && mPort) {
        if (mPort == mOwnedPort.get())
            mOwnedPort.reset();
        mPort = nullptr;
    }
    KT_Context::setSize(width, height);
    if (mBitmap && (sizeChanged || mBitmap != oldBitmap)) {
        mOwnedPort = MyCreateBitmapContext(width, height, mBitmap);
        mPort = mOwnedPort.get();
        // A new port has no translation yet, so mOrigin is zeroed to make setOrigin apply the
        // whole earlier origin. For (10, 20) the port moves by (10, -20); without the reset the
        // difference would be zero.
        const vec2 previous = mOrigin;
        mOrigin = { 0, 0 };
        setOrigin(previous.x, previous.y);
    }
    mFlipHeight = static_cast<float>(height);
}

void KT_CG_Context::setOrigin(float x, float y)
{
    // Translations add up on the port, so only the change is applied: going from (10, 10) to (15,
    // 30) moves it by (5, -20). This has to come before the base call, while mOrigin is still the
    // old origin.
    if (mPort)
        mPort->translateCTM(x - mOrigin.x, -(y - mOrigin.y));
    KT_Context::setOrigin(x, y);
}

void KT_CG_Context::setColourRGBA(float r, float g, float b, float a)
{
    KT_Context::setColourRGBA(r, g, b, a);
    if (mPort) {
        // Stroke and fill share one current colour here, so both are set and later calls need not
        // know which was used last.
        mPort->setStrokeRGBA(r, g, b, a);
        mPort->setFillRGBA(r, g, b, a);
    }
}

cg::BlendMode KT_CG_Context::platformBlendMode(int mode)
{
    switch (mode) {
    case 2: return cg::BlendMode::Multiply;
    case 3: return cg::BlendMode::Screen;
    case 4: return cg::BlendMode::Overlay;
    case 5: return cg::BlendMode::Darken;
    case 6: return cg::BlendMode::Lighten;
    case 7: return cg::BlendMode::ColorDodge;
    case 8: return cg::BlendMode::ColorBurn;
    case 9: return cg::BlendMode::Difference;
    case 10: return cg::BlendMode::Color;
    default: return cg::BlendMode::Normal; // 0 selected, 1 normal, 11 alpha, 12 erase and the rest
    }
}

void KT_CG_Context::applyBlendMode(int mode)
{
    if (mPort)
        mPort->setBlendMode(platformBlendMode(mode));
}

// Scales, shifts by the offset and flips y. With flip height 100, scale 2 and no offset, (10, 20)
// becomes (20, 60).
cg::Point KT_CG_Context::toCGPoint(const vec2& p)
{
    const float s = getScale();
    return { p.x * s + mOffset.x, mFlipHeight - mOffset.y - s * p.y };
}

cg::Rect KT_CG_Context::toCGRect(const KT_Rect& r)
{
    // The flip turns the edge at r.y + r.h into the rectangle's lowest y: with flip height 100,
    // scale 1 and no offset, y 20 and height 40 give 40. At scale 1 the values pass unrounded; at
    // other scales position and size are each rounded to whole units, so 20.6 becomes 21.
    const float s = getScale();
    if (s == 1.0f)
        return { mOffset.x + r.x, mFlipHeight - mOffset.y - (r.y + r.h), r.w, r.h };
    const float x = mOffset.x + r.x * s;
    const float y = mFlipHeight - mOffset.y - (r.y + r.h) * s;
    const float w = r.w * s;
    const float h = r.h * s;
    return { double(int(x + 0.5f)), double(int(y + 0.5f)), double(int(w + 0.5f)), double(int(h + 0.5f)) };
}

// Splits the points at break markers and hands each run to the port as a sub-path of its own. With
// stroke set, a run is stroked as soon as it ends; otherwise the runs gather in one path that the
// caller fills in a single step. Leading, trailing or doubled markers yield no empty run. The port
// must not be null.
void KT_CG_Context::addRuns(const vec2* points, int count, bool close, bool stroke)
{
    int used = 0;
    bool runStarted = false; // part of the current run already handed over (runs longer than the buffer)
    auto flush = [&](bool endOfRun) {
        if (used > 0) {
            if (!runStarted)
                mPort->addLines(mPoints.data(), used);
            else
                for (int i = 0; i < used; ++i)
                    mPort->lineTo(mPoints[i].x, mPoints[i].y);
            runStarted = true;
            used = 0;
        }
        if (endOfRun && runStarted) {
            if (close)
                mPort->closePath();
            if (stroke)
                mPort->strokePath();
            runStarted = false;
        }
    };
    for (int i = 0; i < count; ++i) {
        if (isBreakMarker(points[i])) {
            flush(true);
            continue;
        }
        // A full buffer is passed on without ending the run. The rest of that run then continues
        // with lineTo, so a long run stays one connected sub-path and is closed only at its true
        // end.
        if (used == kPointBufferSize)
            flush(false);
        mPoints[used++] = toCGPoint(points[i]);
    }
    flush(true);
}

void KT_CG_Context::fillPath(const vec2* points, int count, KT_FillPattern* pattern)
{
    if (mBitmap) {
        // The qualified name selects the base's software drawing; an unqualified call would come
        // straight back to this method.
        KT_Context::fillPath(points, count, pattern);
        return;
    }
    if (!mPort) {
        debugPrint("NULL - fillPath");
        return;
    }
    // Saving first confines the blend mode to this fill, as restoreGState brings the earlier one
    // back.
    mPort->saveGState();
    applyBlendMode(mBlendMode);
    mPort->beginPath();
    addRuns(points, count, true, false);
    if (mCurrentColour && mCurrentColour->isGradient())
        fillPathGradient(nullptr);
    else
        mPort->fillPath();
    mPort->restoreGState();
}

void KT_CG_Context::fillPath(std::vector<vec2>& path)
{
    // Fewer than three points enclose no area. Break markers count towards the size.
    if (path.size() < 3)
        return;
    if (mBitmap) {
        KT_Context::fillPath(path);
        return;
    }
    fillPath(path.data(), static_cast<int>(path.size()), nullptr);
}

void KT_CG_Context::strokePath(const vec2* points, int count, bool closed, float width)
{
    applyBlendMode(mBlendMode);
    if (mCurrentColour && mCurrentColour->isGradient()) {
        strokeOutline(points, count, closed, mCurrentColour, width);
        return; // gradient strokes go through the port also on off-screen contexts
    }
    if (mBitmap) {
        KT_Context::strokePath(points, count, closed, width);
        return;
    }
    if (!mPort) {
        debugPrint("NULL - strokePath");
        return;
    }
    mPort->setLineJoin(cg::LineJoin::Miter);
    mPort->setLineWidth(getScale() * width);
    mPort->setMiterLimit(3);
    addRuns(points, count, closed, true);
}

void KT_CG_Context::strokeOutline(const vec2* points, int count, bool closed, KT_Colour* colour, float width)
{
    if (!mPort) {
        debugPrint("NULL - strokePath");
        return;
    }
    mPort->saveGState();
    int used = 0;
    for (int i = 0; i < count && used < kPointBufferSize; ++i)
        mPoints[used++] = toCGPoint(points[i]);
    mPort->beginPath();
    mPort->addLines(mPoints.data(), used);
    if (closed)
        mPort->closePath();
    mPort->setLineWidth(getScale() * width);
    // The stroke's outline becomes the path itself, which lets fillPathGradient treat it like any
    // filled shape. The line width has to be set before this, as it shapes the outline.
    mPort->replacePathWithStrokedPath();
    fillPathGradient(colour);
    mPort->restoreGState();
}

void KT_CG_Context::drawLine(const vec2& from, const vec2& to, float width)
{
    if (mBitmap) {
        KT_Context::drawLine(from, to, width);
        return;
    }
    if (!mPort) {
        debugPrint("NULL - drawLine");
        return;
    }
    applyBlendMode(mBlendMode);
    mPoints[0] = toCGPoint(from);
    mPoints[1] = toCGPoint(to);
    mPort->setLineWidth(getScale() * width);
    mPort->addLines(mPoints.data(), 2);
    mPort->strokePath();
}

void KT_CG_Context::strokeRect(const KT_Rect& r, float width)
{
    if (!mPort && !mBitmap) {
        debugPrint("NULL - strokeRect");
        return;
    }
    const vec2 corners[4] = { { r.x, r.y }, { r.x, r.y + r.h }, { r.x + r.w, r.y + r.h }, { r.x + r.w, r.y } };
    strokePath(corners, 4, true, width);
}

void KT_CG_Context::fillRect(const KT_Rect& r)
{
    if (!mPort && !mBitmap) {
        debugPrint("NULL - fillRect");
        return;
    }
    applyBlendMode(mBlendMode);
    // Gradients need a path to clip to, and bitmap contexts draw in the base, so both cases go
    // through fillPath with the four corners.
    if ((mCurrentColour && mCurrentColour->isGradient()) || mBitmap) {
        std::vector<vec2> corners { { r.x, r.y }, { r.x, r.y + r.h }, { r.x + r.w, r.y + r.h }, { r.x + r.w, r.y } };
        fillPath(corners);
        return;
    }
    mPort->fillRect(toCGRect(r));
}

void KT_CG_Context::fillArc(const vec2& c, float innerRadius, float outerRadius, float startDegrees, float endDegrees)
{
    if (mBitmap) {
        KT_Context::fillArc(c, innerRadius, outerRadius, startDegrees, endDegrees);
        return;
    }
    if (!mPort) {
        debugPrint("NULL - fillArc");
        return;
    }
    mPort->beginPath();
    // Angles start at the top and turn clockwise on screen: at 90 degrees, sin is 1 and cos is 0,
    // which puts the point to the right of the centre. Negative angles gain one full turn, so -90
    // becomes 270. Equal angles draw nothing.
    float a = startDegrees * 0.017453292f;
    float b = endDegrees * 0.017453292f;
    if (a < 0)
        a += 6.2831855f;
    if (b < 0)
        b += 6.2831855f;
    if (a == b)
        return;
    auto at = [&](float angle, float radius) {
        return toCGPoint({ c.x + radius * std::sin(angle), c.y - radius * std::cos(angle) });
    };
    const float s = getScale();
    const cg::Point centre = toCGPoint(c);
    const double halfPi = 3.14159265358979 / 2;
    mPoints[0] = at(a, innerRadius);
    mPoints[1] = at(a, outerRadius);
    mPort->addLines(mPoints.data(), 2);
    // The port measures from +x in the opposite sense, hence halfPi - a: a start of 90 degrees
    // becomes port angle 0. The inner arc runs back from b to a, so the outline encloses only the
    // band between the radii. With an inner radius of 0 both edges meet in the centre and no
    // second arc is needed.
    mPort->addArc(centre.x, centre.y, s * outerRadius, halfPi - a, halfPi - b, true);
    mPoints[0] = at(b, outerRadius);
    mPoints[1] = at(b, innerRadius);
    mPort->addLines(mPoints.data(), 2);
    if (innerRadius > 0)
        mPort->addArc(centre.x, centre.y, s * innerRadius, halfPi - b, halfPi - a, false);
    applyBlendMode(mBlendMode);
    mPort->fillPath();
}

// Leaves the finished path on the port for the caller to stroke or fill. Segments that do not join
// are bridged: if one ends at (4, 0) and the next starts at (5, 0), a line covers the gap. A
// marker segment ends the sub-path, and the segment after it begins with a move.
void KT_CG_Context::buildPath(const KT_SegmentArray& segments, bool closed)
{
    if (!mPort)
        return;
    const float s = getScale();
    const float h = mFlipHeight;
    auto device = [&](const vec2& p) { return cg::Point { p.x * s, h - p.y * s }; };
    mPort->beginPath();
    bool needMove = true;
    // The marker value stands for "no sub-path open", since no drawn segment starts there.
    vec2 subPathStart = kBreakMarker;
    vec2 previousEnd = kBreakMarker;
    auto closeSubPath = [&] {
        if (previousEnd != subPathStart) {
            const cg::Point p = device(subPathStart);
            mPort->lineTo(p.x, p.y);
        }
        mPort->closePath();
    };
    for (const KT_CubicSegment& segment : segments) {
        if (segment.isMarker()) {
            if (closed && !needMove)
                closeSubPath();
            needMove = true;
            subPathStart = previousEnd = kBreakMarker;
            continue;
        }
        if (needMove) {
            const cg::Point p = device(segment.p0);
            mPort->moveTo(p.x, p.y);
            subPathStart = segment.p0;
            needMove = false;
        } else if (segment.p0 != previousEnd) {
            const cg::Point p = device(segment.p0);
            mPort->lineTo(p.x, p.y);
        }
        const cg::Point c1 = device(segment.c1), c2 = device(segment.c2), end = device(segment.p3);
        mPort->curveTo(c1.x, c1.y, c2.x, c2.y, end.x, end.y);
        previousEnd = segment.p3;
    }
    // previousEnd is still the marker when the array is empty or ends in a marker segment. In the
    // latter case the last sub-path was closed inside the loop, so nothing is left to close.
    if (closed && !isBreakMarker(previousEnd))
        closeSubPath();
}

void KT_CG_Context::strokeCurrentPath(KT_SegmentArray& path, bool closed, float width)
{
    if (mBitmap) {
        KT_Context::strokeCurrentPath(path, closed, width);
        return;
    }
    if (!mPort)
        return;
    buildPath(path, closed);
    mPort->setMiterLimit(width);
    mPort->setLineWidth(getScale() * width);
    mPort->strokePath();
}

void KT_CG_Context::fillCurrentPath(KT_SegmentArray& path)
{
    if (mBitmap) {
        KT_Context::fillCurrentPath(path);
        return;
    }
    if (!mPort)
        return;
    mPort->saveGState();
    applyBlendMode(mBlendMode);
    // Filling closes every sub-path, whatever the caller's path looks like at its ends.
    buildPath(path, true);
    if (mCurrentColour && mCurrentColour->isGradient())
        fillPathGradient(mCurrentColour);
    else
        mPort->fillPath();
    mPort->restoreGState();
}

// Fills the port's current path with the colour's gradient; a null colour means the current one.
// The inner save and restore keep the clip from affecting later drawing.
void KT_CG_Context::fillPathGradient(KT_Colour* colour)
{
    if (!colour)
        colour = mCurrentColour;
    if (!colour || !mPort)
        return;
    mPort->saveGState();
    // The box has to be read before clip, which uses up the current path.
    const cg::Rect box = mPort->pathBoundingBox();
    std::array<cg::GradientStop, 32> stops;
    // The stop array holds 32 entries, so further elements are ignored. A null element ends the
    // list early, and used then counts the stops really filled.
    const int n = std::min(colour->getNumElements(), 32);
    int used = 0;
    for (int i = 0; i < n; ++i) {
        const KT_Colour* element = colour->getElement(i);
        if (!element)
            break;
        stops[used++] = { element->red, element->green, element->blue, element->alpha, element->getLocation() };
    }
    mPort->clip();
    // The gradient runs from the largest port y to the smallest, so the first element colours the
    // top of the shape and the last one the bottom.
    mPort->drawLinearGradient(stops.data(), used, { box.x, box.y + box.h }, { box.x, box.y });
    mPort->restoreGState();
}

void KT_CG_Context::setShadow(bool on)
{
    // Repeated calls with the same value must not reach the port, because switching on saves its
    // state and switching off restores it. Colours, clips or translations set on the port in
    // between are lost at that restore, and saveState and restoreState calls made in between have
    // to balance.
    if (on == mShadowOn)
        return;
    if (mPort) {
        if (on) {
            static const double kShadowColour[4] = { 0, 0, 0, 0.75 };
            mPort->saveGState();
            mPort->setShadow(3, -3, 3, kShadowColour, screenColourSpace());
        } else {
            mPort->restoreGState();
        }
    }
    mShadowOn = on;
}

void KT_CG_Context::setClipRect(const KT_Rect& rect)
{
    KT_Context::setClipRect(rect);
    if (!mPort) {
        debugPrint("NULL - setClipRect");
        return;
    }
    mPort->clipToRect(toCGRect(rect));
}

// Base and port are saved together and restored together, so each call needs its matching
// restoreState, nested in the right order.
void KT_CG_Context::saveState()
{
    KT_Context::saveState();
    if (!mPort) {
        debugPrint("NULL - saveState");
        return;
    }
    mPort->saveGState();
}

void KT_CG_Context::restoreState()
{
    KT_Context::restoreState();
    if (!mPort) {
        debugPrint("NULL - restoreState");
        return;
    }
    mPort->restoreGState();
}

void KT_CG_Context::setFont(KT_Font* font)
{
    // The font is stored even if loading fails below; createCTFont then falls back to
    // LucidaGrande. A font that already has its platform font is not loaded again.
    mFont = font;
    if (!font || font->platformFont)
        return;
    cg::FontRef loaded = cg::Font::createFromFile(font->filePath);
    if (!loaded) {
        debugPrint(KT_LogLevel::error, "ERROR: FontProvider == NULL");
        return;
    }
    // The reference sits on the heap because platformFont is an untyped pointer. From here on the
    // KT_Font holds it, and the release function must be set with it, as it knows the real type.
    font->platformFont = new cg::FontRef(std::move(loaded));
    font->releaseFunction = releasePlatformFont;
}

void KT_CG_Context::setFontSize(float size)
{
    KT_Context::setFontSize(size);
    if (!mPort) {
        debugPrint("NULL - setFontSize");
        return;
    }
    mPort->setFontSize(getScale() * size);
}

// Builds the font anew for each call at the current scaled size, so a change of size or scale
// needs no cache to be reset. The result is null only when the fallback fails as well.
std::shared_ptr<cg::TextFont> KT_CG_Context::createCTFont()
{
    const double size = getScaledFontSize();
    if (mFont) {
        std::shared_ptr<cg::TextFont> font;
        if (mFont->platformFont)
            font = cg::TextFont::create(*static_cast<cg::FontRef*>(mFont->platformFont), size);
        if (font)
            return font;
        debugPrint(KT_LogLevel::error, "failed to create CT front '%s'", mFont->getName());
    }
    std::shared_ptr<cg::TextFont> fallback = cg::TextFont::createWithName("LucidaGrande", size);
    if (!fallback)
        debugPrint(KT_LogLevel::error, "failed to create CT front LucidaGrande");
    return fallback;
}

// Null or empty text gives null quietly; a missing font or colour and malformed UTF-8 give null
// with a warning. drawText then draws nothing and getTextWidth returns 0.
std::shared_ptr<cg::TextLine> KT_CG_Context::createCTLine(
    const char* text, const std::shared_ptr<cg::TextFont>& font, const double* colour)
{
    if (!text || !*text)
        return nullptr;
    if (!font) {
        debugPrint(KT_LogLevel::warning, "createCTLine:could not create CFString because of font missing");
        return nullptr;
    }
    if (!colour) {
        debugPrint(KT_LogLevel::warning, "createCTLine:could not create CFString because of colour missing");
        return nullptr;
    }
    if (!isValidUtf8(text)) {
        debugPrint(KT_LogLevel::warning, "createCTLine:could not create CFString from cstring '%s'", text);
        return nullptr;
    }
    std::shared_ptr<cg::TextLine> line = cg::TextLine::create(text, font, colour);
    if (!line)
        debugPrint(KT_LogLevel::warning, "createCTLine:could not create CFAttributedStringRef from cstring '%s'", text);
    return line;
}

void KT_CG_Context::textColour(double rgba[4])
{
    const KT_Colour& c = mCurrentColour ? *mCurrentColour : mOwnColour;
    rgba[0] = c.red, rgba[1] = c.green, rgba[2] = c.blue, rgba[3] = c.alpha;
}

void KT_CG_Context::drawText(const char* text, const KT_Rect* rect, int alignment, int verticalAlignment)
{
    if (!mPort || !rect)
        return;
    // Antialiasing and blend mode are changed for this text only; the restore at the end runs even
    // when no line could be made.
    mPort->saveGState();
    mPort->setShouldAntialias(mTextAntialiasing);
    applyBlendMode(mBlendMode);
    mPort->setTextMatrixIdentity();
    std::shared_ptr<cg::TextFont> font = createCTFont();
    double colour[4];
    textColour(colour);
    if (std::shared_ptr<cg::TextLine> line = createCTLine(text, font, colour)) {
        const cg::Rect r = toCGRect(*rect);
        const float size = getScaledFontSize();
        // Values other than 1 and 2 count as 0, which means left and top.
        const int h = alignment == 1 || alignment == 2 ? alignment : 0;
        const int v = verticalAlignment == 1 || verticalAlignment == 2 ? verticalAlignment : 0;
        double ascent = 0, descent = 0;
        const double width = line->typographicBounds(&ascent, &descent);
        // y is the baseline and grows upwards. For a rectangle at y 100 with height 40 and size
        // 12, top gives 128 and middle gives 114, while bottom lifts the baseline by the descent
        // so that letters reaching below it stay inside.
        double x = r.x, y = r.y + r.h - size;
        if (v == 1)
            y = r.y + (r.h - size) * 0.5;
        else if (v == 2)
            y = r.y + descent;
        // Rounding keeps the shift whole: a text 40.6 wide in a width of 100 moves by 29.7,
        // rounded to 30. Right alignment uses the floored width and moves it by 60.
        if (h == 1)
            x = r.x + std::round((static_cast<float>(r.w) - static_cast<float>(width)) * 0.5f);
        else if (h == 2)
            x = r.x + r.w - std::floor(width);
        mPort->setTextPosition(x, y);
        mPort->drawTextLine(*line);
    }
    mPort->restoreGState();
}

// Works without a port. The font has the scaled size, so the width includes the current scale. The
// colour has no bearing on the result but is required by createCTLine.
float KT_CG_Context::getTextWidth(const char* text)
{
    std::shared_ptr<cg::TextFont> font = createCTFont();
    double colour[4];
    textColour(colour);
    std::shared_ptr<cg::TextLine> line = createCTLine(text, font, colour);
    return line ? static_cast<float>(line->typographicBounds(nullptr, nullptr)) : 0.0f;
}

void KT_CG_Context::drawCGImage(const cg::Image* image, const KT_Rect& rect)
{
    if (!mPort) {
        debugPrint("NULL - drawCGImage");
        return;
    }
    applyBlendMode(mBlendMode);
    if (image)
        mPort->drawImage(*image, toCGRect(rect));
}

void KT_CG_Context::drawCGImage(const cg::Image* image, const KT_Rect& rect, float angleDegrees, float alpha)
{
    if (!mPort) {
        debugPrint("NULL - drawCGImage");
        return;
    }
    applyBlendMode(mBlendMode);
    const cg::Rect r = toCGRect(rect);
    mPort->saveGState();
    // The origin moves to the rectangle's centre before the rotation, and the image is then drawn
    // from minus half its size, so it turns about its own middle. The restore undoes translation,
    // rotation and alpha.
    mPort->translateCTM(r.x + r.w * 0.5, r.y + r.h * 0.5);
    mPort->rotateCTM(angleDegrees * 3.1415927f / 180.0f);
    mPort->setAlpha(alpha);
    if (image)
        mPort->drawImage(*image, { -r.w / 2, -r.h / 2, r.w, r.h });
    mPort->restoreGState();
}

// Copies this off-screen context into target, so this side must have a bitmap. A target with
// pixels of its own is served by the base; a target that only has a port receives a snapshot of
// this port as an image.
void KT_CG_Context::drawContext(KT_Context* target, const KT_Rect* rect, int blendMode)
{
    if (!mBitmap || !target || !rect)
        return;
    if (target->getBitmap()) {
        KT_Context::drawContext(target, rect, blendMode);
        return;
    }
    auto* platformTarget = dynamic_cast<KT_CG_Context*>(target);
    if (!platformTarget || !mPort)
        return;
    applyBlendMode(blendMode);
    // The reference keeps the snapshot alive until the target has drawn it.
    cg::ImageRef snapshot = mPort->createImageSnapshot();
    platformTarget->drawCGImage(snapshot.get(), *rect);
}
