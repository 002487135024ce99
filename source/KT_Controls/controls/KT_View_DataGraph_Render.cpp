/*
 * Draws a data graph either straight into the caller's context or by way of an offscreen bitmap
 * that keeps earlier pictures as fading trails. renderOffscreen recomputes the path, ages the old
 * bitmap by a rule chosen from graphMode, adds the new curve and applies an optional alpha mask;
 * draw then composes background, border, grid, curve and legend. The direct way is taken for
 * graphMode up to 1 with the value port bound, and there draw computes the path itself. Both ways
 * share points, pathStart and pointCount, which calculatePath must have filled before a render
 * method reads them.
 */
#include "KT_View_DataGraph.h"

#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_PathSimplify.h"
#include "KT_PolygonClip.h"
#include "KT_RectPath.h"
#include "KT_ViewMan.h"

#include <algorithm>
#include <cstring>

namespace {

// The trail rules, one small kernel each: every output channel is a product of the pixel's alpha (or of
// its own channel) shifted down, so the loops stay branch-free.
struct Standard {
    // Multipliers out of 256 for alpha and for the second byte. They must not exceed 256, or a
    // product shifted down by 8 would spill into the neighbouring channel.
    uint32_t fa, fg;
    uint32_t operator()(uint32_t p) const
    {
        // With fa 225, an alpha of 255 gives v = 57375: the lowest byte and alpha become 224, the
        // third byte 57375 >> 11 = 28. The next pass takes alpha 224 down to 196, so a trail dies
        // away geometrically.
        const uint32_t v = (p >> 24) * fa, g = ((p >> 8) & 0xff) * fg;
        return (v >> 8) | ((g >> 8) << 8) | ((v >> 11) << 16) | ((v >> 8) << 24);
    }
};
// Builds the whole pixel from alpha, so the old colour has no influence. With fa 220, alpha 255
// gives 56100, hence 219 for the second and alpha bytes and 109 for the other two.
struct Alternative {
    uint32_t fa;
    uint32_t operator()(uint32_t p) const
    {
        const uint32_t v = (p >> 24) * fa;
        return (v >> 9) | ((v >> 8) << 8) | ((v >> 9) << 16) | ((v >> 8) << 24);
    }
};
struct Wind {
    uint32_t operator()(uint32_t p) const
    {
        return (((p & 0xff) * 230) >> 8) | (((((p >> 8) & 0xff) * 200) >> 8) << 8) | ((((p >> 24) * 230) >> 8) << 24);
    }
};

template <class Rule>
void applyInPlace(uint32_t* pixels, int width, int height, int rowLength, Rule rule)
{
    for (int y = 0; y < height; ++y) {
        uint32_t* row = pixels + size_t(y) * size_t(rowLength);
        for (int x = 0; x < width; ++x)
            row[x] = rule(row[x]);
    }
}

/** "wind": the picture drifts two pixels right and two up per pass. */
template <class Rule>
void drift(uint32_t* pixels, int width, int height, int rowLength, Rule rule)
{
    // The pixel at (x, y) comes from (x - 2, y + 2), so columns are done from right to left:
    // column x - 2 is still unaged when it is read. Going left to right would move and fade the
    // same pixel repeatedly in one pass.
    if (width >= 3 && height >= 3) {
        for (int x = width - 2; x >= 2; --x)
            for (int y = 0; y <= height - 3; ++y)
                pixels[size_t(y) * size_t(rowLength) + size_t(x)]
                    = rule(pixels[size_t(y + 2) * size_t(rowLength) + size_t(x - 2)]);
        // Columns 0 and 1 have no source two to their left and are blanked. This waits until the
        // shift is done, since columns 2 and 3 read from them and row height - 3 reads the bottom
        // row.
        for (int y = 0; y <= height - 3; ++y)
            pixels[size_t(y) * size_t(rowLength) + 1] = 0;
    }
    std::fill_n(pixels + size_t(height - 1) * size_t(rowLength), width, 0u);
    for (int y = 0; y < height; ++y)
        pixels[size_t(y) * size_t(rowLength)] = 0;
}

// Alpha is full because the Alternative rule derives the whole trail from it; with alpha 0 a
// plotted point would vanish at the next pass.
constexpr uint32_t kPlotPixel = 100u | (255u << 8) | (100u << 16) | (255u << 24);

} // namespace

// Ages the bitmap in place by one pass. Mode 12 and up ignores colourStyle, mode 4 moves the
// picture as it fades, and the other modes fade on the spot, mode 3 a little more slowly: in the
// Standard rule alpha 255 drops to 229 with factor 230, but to 224 with 225.
void KT_View_DataGraph::applyTrailRule(uint32_t* pixels, int width, int height, int rowLength, int mode,
    int colourStyle)
{
    if (!pixels || width <= 0 || height <= 0)
        return;
    if (mode >= 12)
        applyInPlace(pixels, width, height, rowLength, Standard { 225, 170 });
    else if (mode == 4 && colourStyle == 1)
        drift(pixels, width, height, rowLength, Alternative { 220 });
    else if (mode == 4)
        drift(pixels, width, height, rowLength, Wind {});
    else if (colourStyle == 1)
        applyInPlace(pixels, width, height, rowLength, Alternative { mode == 3 ? 240u : 220u });
    else
        applyInPlace(pixels, width, height, rowLength, mode == 3 ? Standard { 230, 180 } : Standard { 225, 160 });
}

void KT_View_DataGraph::plotPoints(uint32_t* pixels, int width, int height, int rowLength, const vec2* points,
    int count)
{
    if (!pixels)
        return;
    for (int i = 0; i < count; ++i) {
        // Coordinates are cut toward zero, so x = 7.9 lands in column 7. Points outside the bitmap
        // are dropped and the rest overwrite the pixel without blending.
        const int x = int(points[i].x), y = int(points[i].y);
        if (x >= 0 && y >= 0 && x < rowLength && x < width && y < height)
            pixels[size_t(y) * size_t(rowLength) + size_t(x)] = kPlotPixel;
    }
}

// Brings the offscreen bitmap up to date for draw; with recalculate false the previous picture
// stays. The order matters: path first, then the ageing of the old bitmap, then the new curve,
// then the mask. Drawing before the ageing would dim the new curve at once.
void KT_View_DataGraph::renderOffscreen(bool recalculate)
{
    if (!recalculate)
        return;
    for (int& count : pointCount)
        count = 0;
    calculatePath();
    // Without points the old picture is left alone and needsRecalc stays raised.
    if (std::all_of(std::begin(pointCount), std::end(pointCount), [](int c) { return c <= 0; })) {
        needsRecalc = true;
        return;
    }
    needsRecalc = false;
    const float s = mView ? mView->getGuiScale() : 1.0f;
    if (!offscreen && mView) {
        // The view manager's contexts come sized in pixels of the current GUI scale.
        offscreen.reset(mView->createContext({ mBounds.x, mBounds.y, mBounds.w, mBounds.h }));
        if (offscreen) {
            // Pixel sizes are cut to whole numbers: a width of 101 at scale 1.25 gives 126 pixels.
            // setScale gets the same cut sizes so that the two agree.
            offscreen->setSize(int(mBounds.w * s), int(mBounds.h * s));
            offscreen->setScale(s, float(int(mBounds.w * s)), float(int(mBounds.h * s)));
            offscreen->clearBitmap();
        }
    }
    if (!offscreen)
        return;
    KT_Context* c = offscreen.get();
    c->setClipRectRaw({ 0, 0, mBounds.w, mBounds.h });
    readGraphMode();

    uint32_t* pixels = c->getBitmap();
    const int bw = c->getBitmapWidth(), bh = c->getBitmapHeight(), row = c->getBitmapRowLength();
    const bool scope = bound(kPortScope);
    if (graphMode <= 1) {
        c->clearBitmap();
    } else if (graphMode == 11) {
        // blurAmount sets how much of the old picture survives. At 50, k is 0.5 and D is 191, so a
        // byte of 200 becomes 149. At 100, k is 0 and the picture stays without fading.
        const float b = blurAmount;
        if (b == 0) {
            c->clearBitmap();
        } else {
            const float k = 1 - 0.01f * b;
            if (k > 0 && pixels) {
                const uint32_t D = uint32_t((1 - k * k) * 255);
                auto* bytes = reinterpret_cast<uint8_t*>(pixels);
                const size_t n = size_t(row) * size_t(bh) * 4;
                for (size_t i = 0; i < n; ++i)
                    bytes[i] = uint8_t((bytes[i] * D) >> 8);
            }
        }
    } else if (graphMode >= 12) {
        applyTrailRule(pixels, bw, bh, row, graphMode, siblingColourStyle);
        c->smearEdges(0.1f, 0.1f, 0.1f, 0.1f, 0.2f, 0.2f, 0.8f, 0.8f);
    } else if (!scope) {
        // Without the scope port, modes 2 to 10 share this general fade. With it, modes 2 to 4
        // have their own rule and 5 to 10 leave the old picture unaged.
        c->fadeBitmap(0.75f);
        c->smearBitmap(0.5f, 0.5f, 0.5f, 0.5f);
    } else if (graphMode >= 2 && graphMode <= 4) {
        applyTrailRule(pixels, bw, bh, row, graphMode, siblingColourStyle);
        if (graphMode == 2)
            c->smearEdges(0.2f, 0.2f, 0.8f, 0.8f, 0.2f, 0.2f, 0.1f, 0.1f);
        else if (graphMode == 3)
            c->smearEdges(0.1f, 0.1f, 0.2f, 0.2f, 0.2f, 0.2f, 0.8f, 0.8f);
        else
            c->smearBitmap(0.4f, 0.4f, 0.4f, 0.4f);
    }

    c->setOrigin(0, 0);
    if (mColours[kValue])
        c->setColour(mColours[kValue]);
    if (renderMode == 1) {
        renderStrokedPaths(c);
    } else if (renderMode == 2) {
        renderFilledPaths(c);
    } else {
        plotPoints(c->getBitmap(), bw, bh, row, points.data(), pointCount[0]);
    }

    KT_Graphic* mask = mGraphics[1];
    if (!mask)
        return;
    const int mw = alphaMaskContext ? alphaMaskContext->getBitmapWidth() : 0;
    const int mh = alphaMaskContext ? alphaMaskContext->getBitmapHeight() : 0;
    // The mask is drawn once and kept; a different graphic or bitmap size causes a rebuild. If no
    // context could be made, mw is 0 and differs from a real bitmap width, so the next pass tries
    // again.
    if (mask != alphaMaskSource || mw != c->getBitmapWidth() || mh != c->getBitmapHeight()) {
        alphaMaskContext.reset();
        debugPrint("setting up alphaMask");
        alphaMaskContext.reset(mView->createContext({ 0, 0, float(c->getBitmapWidth()) / s, float(c->getBitmapHeight()) / s }));
        if (alphaMaskContext) {
            alphaMaskContext->setSize(c->getBitmapWidth(), c->getBitmapHeight());
            mask->draw(alphaMaskContext.get(), { 0, 0, float(c->getBitmapWidth()) / s, float(c->getBitmapHeight()) / s }, 1);
        }
        alphaMaskSource = mask;
    }
    if (alphaMaskContext)
        c->maskWithAlpha(alphaMaskContext.get(), false, 1);
}

// curve counts from 1. A number outside 1 to 4, or an empty colour slot, leaves the context's
// current colour in force.
void KT_View_DataGraph::setCurveColour(KT_Context* context, int curve)
{
    static constexpr int kSlots[] = { kValue, kValue2, kValue3, kValue4 };
    if (curve >= 1 && curve <= 4 && mColours[kSlots[curve - 1]])
        context->setColour(mColours[kSlots[curve - 1]]);
}

void KT_View_DataGraph::renderStrokedPaths(KT_Context* context)
{
    // Splits the first curve at the two meter indices. With 100 points, off at 20 and on at 60,
    // points 0 to 20 are thin, 20 to 59 have the full width and 59 to 99 are thin again; the
    // shared end points keep the line free of gaps. If the range is empty, the whole curve is
    // drawn in the second colour.
    if (mColours[kValue2] && bound(kPortMeterOn)) {
        const int P = pointCount[0];
        int a = std::max(meterOffIndex, 0), b = std::max(meterOnIndex, 0);
        a = std::min(a, b);
        if (b >= P)
            b = P - 1;
        const vec2* p = points.data();
        if (a >= b) {
            a = b = 0;
        } else if (a > 0) {
            context->setColour(mColours[kValue2]);
            context->strokePath(p, a + 1, false, 1);
            if (mColours[kValue])
                context->setColour(mColours[kValue]);
            context->strokePath(p + a, b - a, false, lineWidthGraph);
        } else {
            context->strokePath(p, b, false, lineWidthGraph);
        }
        meterOffIndex = a;
        meterOnIndex = b;
        if (b < P - 2) {
            context->setColour(mColours[kValue2]);
            if (b > 0)
                context->strokePath(p + b - 1, P - b + 1, false, 1);
            else
                context->strokePath(p, P, false, lineWidthGraph);
        }
        return;
    }
    needsRecalc = true;
    // Going from the highest curve down paints curve 1 last, on top of the others. needsRecalc
    // stays raised unless at least one curve has two points to join.
    for (int c = std::min(curveCount, kMaxCurves); c >= 1; --c) {
        setCurveColour(context, c);
        if (pointCount[c - 1] > 1) {
            needsRecalc = false;
            context->strokePath(points.data() + pathStart[c - 1], pointCount[c - 1], false, lineWidthGraph);
        }
    }
}

void KT_View_DataGraph::renderFilledPaths(KT_Context* context)
{
    if (screen)
        context->setBlendMode(3);
    needsRecalc = true;
    const bool direct = graphMode <= 1 && bound(kPortValue);
    const KT_Rect& r = mBounds;
    std::vector<vec2> polygon, outline, clipped;
    for (int c = std::min(curveCount, kMaxCurves); c >= 1; --c) {
        const std::vector<vec2>& raw = curvePoints[c - 1];
        if (direct && raw.size() >= 3) {
            setCurveColour(context, c);
            // Weakens the area under the curve by blurAmount as a percentage. The second
            // setCurveColour below puts the curve's own colour back before the curve itself is
            // filled.
            if (KT_Colour* current = context->getCurrentColour())
                context->setColourRGBA(current->getRed(), current->getGreen(), current->getBlue(), current->getAlpha() * blurAmount / 100);
            polygon = raw;
            // Closes the area along a base line. With r.y = 10, r.h = 200 and an offset of 0.5 the
            // line lies at y = 110; on a log frequency axis it lies 5 below the bottom edge.
            const float level = logFrequencyAxis ? r.y + r.h + 5 : r.y + r.h - r.h * curveOffset[c - 1];
            polygon.push_back({ r.x + r.w, level });
            polygon.push_back({ r.x, level });
            context->fillPath(polygon);
        }
        setCurveColour(context, c);
        if (pointCount[c - 1] > 1) {
            needsRecalc = false;
            const int start = pathStart[c - 1];
            if (direct) {
                outline.clear();
                if (hexagonClip > 0)
                    makeHexaRectPath(outline, r, hexagonClip);
                else
                    makeRectPath(outline, r);
                polygon.clear();
                // The run ends at the break marker, not at pointCount, so the curve has to be
                // followed by one; kMaxPoints is the backstop.
                for (int i = start; i < kMaxPoints && !isBreakMarker(points[size_t(i)]); ++i)
                    polygon.push_back(points[size_t(i)]);
                if (!polygon.empty())
                    polygon.push_back(polygon.front());
                simplifyPath(polygon, 0, graphMode == 0 ? 0.5f : 0.2f);
                clipped.clear();
                if (clipPathToPolygon(polygon, outline, clipped))
                    context->fillPath(clipped);
            } else {
                const int kept = optimizePath(points.data() + start, pointCount[c - 1], 0.3f, 0.005f);
                context->fillPath(points.data() + start, kept, nullptr);
            }
        }
        // Dots appear when samples lie far enough apart: 30 samples over a width of 300 give a
        // spacing of 10 to compare with pointThreshold. An empty curve gets a huge spacing but has
        // no dots to draw.
        const float spacing = raw.empty() ? 1e30f : r.w / float(raw.size());
        if (spacing > pointThreshold)
            for (const vec2& p : raw)
                context->fillCircle(p, pointRadius);
    }
    if (screen)
        context->setBlendMode(1);
}

void KT_View_DataGraph::draw(KT_Context* context)
{
    if (!context)
        return;
    guarded([&] {
        context->setFont(mFont);
        context->setFontSize(mFontSize);
        if (mColours[kBackground]) {
            context->setColour(mColours[kBackground]);
            context->fillRect(mBounds);
        }
        if (mGraphics[0])
            mGraphics[0]->draw(context, mBounds, 1);
        const bool direct = graphMode <= 1 && bound(kPortValue);
        KT_Context* target = context;
        KT_Rect rect = mBounds;
        // In the offscreen modes the border goes into the bitmap, whose origin is the control's
        // own corner, so the rectangle starts at 0, 0 instead of at mBounds.
        if (offscreen && (graphMode > 1 || !bound(kPortValue))) {
            target = offscreen.get();
            rect = { 0, 0, mBounds.w, mBounds.h };
        }
        if (mColours[kBorder]) {
            target->setColour(mColours[kBorder]);
            target->strokeRect({ rect.x + 0.5f, rect.y + 0.5f, rect.w - 1, rect.h - 1 }, 1);
        }
        if (direct)
            calculatePath();
        drawGridAndLabels(context);
        if (direct) {
            // The clip is confined to the curve: restoreState lifts it before the legend and
            // markers are drawn.
            context->saveState();
            context->setClipRect(mBounds);
            if (mColours[kValue])
                context->setColour(mColours[kValue]);
            if (renderMode == 1)
                renderStrokedPaths(context);
            else if (renderMode == 2)
                renderFilledPaths(context);
            context->restoreState();
        } else if (offscreen) {
            offscreen->drawContext(context, &mBounds, 0);
        }
        drawLegendAndMarkers(context);
        if ((mEditState & kEditMode) && hexagonClip > 0) {
            debugPrint("if ( editMode & KT_EditMode_enabled && hexagonClip > 0.f )");
            std::vector<vec2> outline;
            makeHexaRectPath(outline, mBounds, hexagonClip);
            if (!outline.empty()) {
                context->setColourRGBA8(0xcc00ccaa);
                context->strokePath(outline, true, 2);
            }
            debugPrint("numPoints %d", int(outline.size()));
        }
        // buildSpectrumPath copies this text from the spectrum record and empties it when there is
        // no record.
        if (centreText[0]) {
            context->setColourRGBA8(0xcc00ccaa);
            context->setFontSize(20);
            context->drawText(centreText, &mBounds, 1, 1);
        }
    });
}
