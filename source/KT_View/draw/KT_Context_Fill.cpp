// KT_Context: path filling through the scan converter.

#include "KT_Context.h"

#include "KT_DrawMath.h"
#include "KT_Log.h"
#include "KT_PathSimplify.h"
#include "KT_ScanConverter.h"

#include <cmath>

using KT_Draw::truncClamp;

// Creates the renderer on first use and keeps it for the life of the context. Filling and
// gaussianBlur() share it, including its work buffers.
KT_SoftwareRenderer& KT_Context::renderer()
{
    if (!mRenderer)
        mRenderer = std::make_unique<KT_SoftwareRenderer>();
    return *mRenderer;
}

// Reads the count without creating a renderer, so a context that has not needed one reports 0.
int KT_Context::getPaintedPixelCount()
{
    return mRenderer ? mRenderer->converter.paintedPixels : 0;
}

void KT_Context::resetPaintedPixelCount()
{
    if (mRenderer)
        mRenderer->converter.paintedPixels = 0;
}

// Loads the converter with clip, bitmap, colour and shading; fillDevicePath() relies on this
// having run first.
void KT_Context::prepareFill(KT_FillPattern* pattern)
{
    KT_ScanConverter& sc = renderer().converter;
    if (!mBitmap)
        return;
    const float s = getScale();
    const KT_Rect& c = mClipRect;
    // The clip is scaled to device pixels and kept inside the bitmap. Right and bottom round up so
    // that partly covered pixels stay in: a right edge at 30.6 gives 31.
    sc.clipLeft = std::max(0, truncClamp(static_cast<double>(c.x) * s, 0, mWidth));
    sc.clipTop = std::max(0, truncClamp(static_cast<double>(c.y) * s, 0, mHeight));
    sc.clipRight = std::min(mWidth, truncClamp(std::ceil(static_cast<double>(c.x + c.w) * s), 0, mWidth));
    sc.clipBottom = std::min(mHeight, truncClamp(std::ceil(static_cast<double>(c.y + c.h) * s), 0, mHeight));
    sc.bitmap = mBitmap;
    sc.rowBytes = mRowLength * 4;
    // The converter's colour is dereferenced just below, so the context's own colour stands in
    // when none is current.
    if (!mCurrentColour)
        setColour(&mOwnColour);
    sc.colour = mCurrentColour;
    sc.absolute = 0;
    sc.shading = KT_ScanConverter::kSolid;
    if (sc.colour->isGradient()) {
        sc.shading = KT_ScanConverter::kGradient;
        sc.gradientStart = { 0.0f, 0.0f };
        sc.gradientEnd = { 0.0f, 1.0f };
    }
    // Assigned even when null, so that a pattern from an earlier fill does not linger. A pattern
    // takes precedence over a solid colour or gradient.
    sc.colourSource = pattern;
    if (pattern) {
        sc.sourceOffset = { 0.5f - mOrigin.x, 0.5f - mOrigin.y };
        sc.shading = KT_ScanConverter::kColourSource;
    }
}

// Turns the points into device pixels, drops near duplicates, simplifies the outline and hands it
// to the converter.
void KT_Context::fillDevicePath(const vec2* points, int count, bool checkSubPaths)
{
    KT_SoftwareRenderer& r = renderer();
    std::vector<vec2>& q = r.devicePoints;
    q.clear();
    const float s = getScale();
    vec2 last = kBreakMarker;
    for (int i = 0; i < count; ++i) {
        const vec2& p = points[i];
        // Markers are copied unscaled so that isBreakMarker() still recognises them further down.
        if (isBreakMarker(p)) {
            q.push_back(p);
            last = p;
            continue;
        }
        const vec2 d { (p.x + mOrigin.x) * s, (p.y + mOrigin.y) * s };
        if (!std::isfinite(d.x) || !std::isfinite(d.y))
            continue; // outside geometry: a point that cannot be placed is left out
        const float dx = d.x - last.x;
        const float dy = d.y - last.y;
        // A point is kept if it moved more than 0.01 pixels on either axis from the last kept one,
        // so small steps add up and are not lost.
        if (dx * dx > 0.0001f || dy * dy > 0.0001f) {
            q.push_back(d);
            last = d;
        }
    }
    simplifyPolygons(q, 0, mSimplifyTolerance);
    if (checkSubPaths) {
        bool malformed = false;
        int run = 0;
        for (size_t i = 0; i <= q.size() && !malformed; ++i) {
            // Running one step past the end closes a last sub-path that has no marker. Empty runs
            // are accepted, and a malformed path is only reported, then still filled.
            if (i == q.size() || isBreakMarker(q[i])) {
                malformed = run == 1 || run == 2;
                run = 0;
            } else {
                ++run;
            }
        }
        if (malformed) {
            debugPrint("fillPath 2 hasMalFormedSubPath");
            for (const vec2& p : q)
                debugPrint("%.7f %.7f", static_cast<double>(p.x), static_cast<double>(p.y));
        }
    }
    const int n = static_cast<int>(q.size());
    // Counted before the limit check, so refused paths are included.
    mFilledPointCount += n;
    mRemovedPointCount += count - n;
    if (n > kMaxFillPoints) {
        debugPrint("fillPath: %d points, at most %d can be filled", n, kMaxFillPoints);
        return;
    }
    r.converter.scanConvert(q.data(), n);
}

void KT_Context::fillPath(const vec2* points, int count, KT_FillPattern* pattern)
{
    // Runs before the checks, so even a path that is too short updates the converter.
    prepareFill(pattern);
    if (count < 3 || !points || !mBitmap)
        return;
    fillDevicePath(points, count, false);
}

void KT_Context::fillPath(std::vector<vec2>& path)
{
    if (!mBitmap) {
        debugPrint("Context should override void KT_Context::fillPath( std::vector<vec2>&inPath )");
        return;
    }
    prepareFill(nullptr);
    if (path.size() < 3)
        return;
    fillDevicePath(path.data(), static_cast<int>(path.size()), true);
}
