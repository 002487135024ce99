/*
 * Draws the frequency and level grids, their labels, the curve names, the peak markers and the
 * hover callout. It works in the view's coordinates and reads fields such as pointCount,
 * curveOffset, curveScale and markFrequency, which have to be filled before it runs. A level v
 * lies (1 - offset) * H - v * scale * H below the view's top, and the curve grids and markers are
 * placed by that rule. drawGridAndLabels gives each curve a vertical band, and drawCurveGrid
 * passes its lines to drawGridLine, which cuts them to the view's outline.
 */
#include "KT_View_DataGraph.h"

#include "KT_Context.h"
#include "KT_PolygonClip.h"
#include "KT_Printf.h"
#include "KT_RectPath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Each entry is a number of lines per unit of level, densest first, so the search in drawCurveGrid
// stops at the finest grid whose lines are far enough apart.
constexpr float kPlainSteps[15] = { 100, 50, 40, 20, 10, 8, 5, 4, 2, 1, 0.5f, 0.25f, 0.2f, 0.125f, 0.1f };
constexpr float kSpectrumSteps[15] = { 48, 42, 36, 24, 18, 12, 6, 3, 2, 1, 0.5f, 0.33333334f, 0.16666667f,
    0.083333336f, 0.055555556f };

/** Halves away from zero. */
float nint(float v) { return std::round(v); }

// Moves a coordinate to the centre of a device pixel, so a thin line isn't smeared over two. At
// scale 2, 10.3 becomes 20.6, rounds to pixel 21 and comes back as 10.75.
float onDevicePixel(float v, float k) { return (std::floor(v * k + 0.5f) + 0.5f) / k; }

/** Where the horizontal line at y meets the outline's edges: the leftmost and rightmost crossing. */
bool cutToOutline(const std::vector<vec2>& outline, float y, float& left, float& right)
{
    bool any = false;
    for (size_t i = 0; i < outline.size(); ++i) {
        const vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
        if ((a.y <= y && b.y >= y) || (a.y >= y && b.y <= y)) {
            // A flat edge on the line counts with both its ends, which also avoids dividing by a
            // zero height.
            const float x = a.y == b.y ? std::min(a.x, b.x) : a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
            const float x2 = a.y == b.y ? std::max(a.x, b.x) : x;
            left = any ? std::min(left, x) : x;
            right = any ? std::max(right, x2) : x2;
            any = true;
        }
    }
    return any;
}

} // namespace

bool KT_View_DataGraph::frequencyLabel(float f, char (&text)[32])
{
    if (f > 0 && f < 1000) {
        KT_STD::sprintv(text, sizeof text, "%d", int(f));
        return true;
    }
    if (f >= 1000 && f < 20000) {
        const int k = int(f / 1000);
        // The decimal is cut, not rounded: 1250 gives k = 1 and int(12500 - 10000) / 1000 = 2, so
        // "1.2k".
        KT_STD::sprintv(text, sizeof text, "%d.%dk", k, int(10 * f - 10000 * float(k)) / 1000);
        return true;
    }
    return false;
}

void KT_View_DataGraph::drawGridAndLabels(KT_Context* context)
{
    const float X = mBounds.x, Y = mBounds.y, W = mBounds.w, H = mBounds.h, F = mFontSize;
    if (mColours[kMarks] && bound(kPortSpectrum)) {
        context->setFontSize(F);
        const float yL = H - float(int(F / 2));
        for (int i = 0; i < markCount; ++i) {
            context->setColour(mColours[kMarks]);
            char text[32];
            if (frequencyLabel(markFrequency[i], text))
                drawFrequencyLabel(context, text, float(markColumn[i]), yL);
        }
        const float step = rangeDb / 8;
        // Nine levels from +rangeDb / 2 to -rangeDb / 2 are measured so that the labels share one
        // width, though the loop below draws the top eight. A range of 48 gives +24, +18 and so on
        // down to -24.
        char texts[9][32];
        float labelWidth = 1;
        for (int k = 0; k <= 8; ++k) {
            const float L = rangeDb / 2 - float(k) * step;
            KT_STD::sprintv(texts[k], sizeof texts[k], L > 0 ? "+%d" : "%d", int(L));
            labelWidth = std::max(labelWidth, context->getTextWidth(texts[k]));
        }
        float lastBottom = 0;
        for (int k = 0; k < 8; ++k) {
            const float L = rangeDb / 2 - float(k) * step;
            // Spreads the range over H - 9 pixels. With H = 209 and a range of 48, level 24 lands
            // on Y, 0 on Y + 100 and -18 on Y + 175.
            const float y = nint(nint((H - 9) / rangeDb * rangeDb / 2) - L * (H - 9) / rangeDb + Y);
            if (mColours[kGrid])
                context->setColour(mColours[kGrid]);
            context->drawLine({ X + 2, y }, { X + W - 2, y }, 1);
            context->setColour(mColours[kMarks]);
            if (y > lastBottom) {
                const KT_Rect r { float(int(X + W)) - labelWidth - 2, y, labelWidth, F };
                context->drawText(texts[k], &r, 2, 0);
                lastBottom = float(int(y + F));
            }
        }
    }
    if (bound(kPortValue)) {
        const int curves = std::min(curveCount, kMaxCurves);
        for (int c = curves; c >= 1; --c) {
            if (pointCount[c - 1] <= 1)
                continue;
            setCurveColour(context, c);
            const float o = curveOffset[c - 1];
            // U and D bound the curve's band as fractions of the height from the bottom, halfway
            // to the nearest curve above and below: offsets of 0.25 and 0.75 meet at 0.5. Where
            // several curves share an offset, the lowest-numbered one may draw the grid, so lines
            // aren't laid over each other.
            float U = 1, D = 0;
            bool draws = true;
            for (int k = 1; k <= kMaxCurves; ++k) {
                if (k == c || pointCount[k - 1] <= 1)
                    continue;
                const float ok = curveOffset[k - 1];
                if (ok == o) {
                    draws = draws && k > c;
                    continue;
                }
                if (o < ok)
                    U = std::min(U, (o + ok) / 2);
                else
                    D = std::max(D, (o + ok) / 2);
            }
            if (draws && curveName[c - 1][0])
                drawCurveGrid(context, c - 1, U, D);
        }
    }
    if (mColours[kMarks])
        context->setColour(mColours[kMarks]);
    else
        context->setColourRGBA(1, 1, 1, 0.25f);
    if (maxFrequency > 0) {
        if (logFrequencyAxis && minFrequency > 0) {
            const float octaves = std::log2(maxFrequency / minFrequency);
            float e = 0;
            for (int i = 0; i < 50; ++i) {
                // Steps through 10, 20 ... 100, 200 ... 1000, 2000 ... 10000, 20000: the step
                // grows tenfold with each decade.
                e += e < 100 ? 10 : e < 1000 ? 100 : e < 10000 ? 1000 : 10000;
                if (e < minFrequency)
                    continue;
                if (e > maxFrequency)
                    break;
                const float x = X + W * std::log2(e / minFrequency) / octaves;
                if (x >= X + 50 && x < X + W)
                    context->drawLine({ x, Y }, { x, Y + H }, 1);
                if (x >= X && x < X + W - 100) {
                    char text[32];
                    if (e > 999)
                        KT_STD::sprintv(text, sizeof text, "%dk", int(e / 1000));
                    else
                        KT_STD::sprintv(text, sizeof text, "%d", int(e));
                    const KT_Rect r { x + 5, Y + H - 20, 100, 20 };
                    context->drawText(text, &r, 0, 1);
                }
            }
        } else if (!logFrequencyAxis) {
            // On a linear axis the two fields mean something else: maxFrequency is the line
            // spacing as a fraction of the width, and minFrequency is a shift counted in spacings.
            // With W = 400, values of 0.25 and 0.5 give lines near X + 50, X + 150 and so on.
            const float s = maxFrequency * W;
            const float k = context->getScale();
            // A spacing under a pixel would draw thousands of lines over each other; lines left of the
            // graph are skipped by whole spacings, so a wild offset from the engine costs nothing.
            const float first = X + minFrequency * s - 2 * s;
            if (s >= 1 && s < 1e6f && std::fabs(first) < 1e6f && first <= X + W) {
                const float skipped = first < X ? std::floor((X - first) / s) : 0;
                for (float x = first + skipped * s; x <= X + W; x += s) {
                    const float xp = onDevicePixel(x, k);
                    if (xp >= X)
                        context->drawLine({ xp, Y }, { xp, Y + H }, 1);
                }
            }
        }
    }
    if (graphTitle[0]) {
        context->setFontSize(12);
        context->drawText(graphTitle, &mBounds, 0, 2);
    }
}

void KT_View_DataGraph::drawFrequencyLabel(KT_Context* context, const char* text, float x, float yL)
{
    const float X = mBounds.x, Y = mBounds.y, H = mBounds.h, F = mFontSize;
    const float tw = context->getTextWidth(text);
    if (mColours[kMarks])
        context->setColour(mColours[kMarks]);
    const KT_Rect r { X + x - tw / 2, Y + yL - F + 2, tw, F };
    context->drawText(text, &r, 0, 0);
    if (mColours[kGrid])
        context->setColour(mColours[kGrid]);
    const float xl = std::floor(x + X + 0.5f) + 0.5f;
    // The line is broken in two so that it doesn't run through the text; a piece with no height
    // left is skipped.
    if (Y + yL - F > Y)
        context->drawLine({ xl, Y }, { xl, Y + yL - F }, 1);
    if (Y + H > Y + yL + F)
        context->drawLine({ xl, Y + yL + F }, { xl, Y + H }, 1);
}

void KT_View_DataGraph::drawCurveGrid(KT_Context* context, int i, float U, float D)
{
    int level = gridYLevel;
    // Spectrum curves take the whole height and the fine grid, whatever the grid level input says.
    if (hasSpectrum) {
        U = 1, D = 0, level = 3;
    }
    if (level == 0 || curveOffset[i] < 0)
        return;
    const float H = mBounds.h;
    setCurveColour(context, i + 1);
    std::vector<vec2> clip;
    if (hexagonClip > 0)
        makeHexaRectPath(clip, mBounds, hexagonClip);
    else
        makeRectPath(clip, mBounds);
    // The zero line is drawn for any grid level but 0. unit, below, is the height in pixels of a
    // level of 1.
    const float y0 = (1 - curveOffset[i]) * H;
    drawGridLine(context, y0, 0.5f, 0, U, D, clip);
    const float unit = H * curveScale[i];
    if (level == 2) {
        drawGridLine(context, y0 - unit, 0.5f, 1, U, D, clip);
        drawGridLine(context, y0 + unit, 0.5f, -1, U, D, clip);
        drawGridLine(context, y0 - 0.5f * unit, 0.25f, 0.5f, U, D, clip);
        drawGridLine(context, y0 + 0.5f * unit, 0.25f, -0.5f, U, D, clip);
    } else if (level >= 3) {
        const float* table = hasSpectrum ? kSpectrumSteps : kPlainSteps;
        float q = 0;
        for (int t = 0; t < 15 && q == 0; ++t)
            if (unit / table[t] >= 20)
                q = table[t];
        if (q == 0)
            return;
        // Lines 20 pixels apart or more: a graph holds H / 20 of them, wherever the zero line lies; the
        // steps before the first visible one are skipped.
        const float sp = unit / q;
        if (!(std::fabs(y0) < 1e6f) || !(sp < 1e6f))
            return;
        // Counts the whole steps hidden below the bottom edge. With y0 at H + 95 and a spacing of
        // 30 it is 3; the line at H + 5 is then rejected by drawGridLine, and the first one that
        // can show is at H - 25.
        const int above = y0 > H ? int(std::floor((y0 - H) / sp)) : 0;
        for (int k = std::max(above, 1); y0 - float(k) * sp > 0; ++k)
            drawGridLine(context, y0 - float(k) * sp, 0.25f, float(k) / q, U, D, clip);
        const int below = y0 < 0 ? int(std::floor(-y0 / sp)) : 0;
        for (int k = std::max(below, 1); y0 + float(k) * sp < H; ++k)
            drawGridLine(context, y0 + float(k) * sp, 0.25f, -float(k) / q, U, D, clip);
    }
}

void KT_View_DataGraph::drawGridLine(KT_Context* context, float y, float width, float v, float U, float D,
    const std::vector<vec2>& clip)
{
    const float X = mBounds.x, Y = mBounds.y, W = mBounds.w, H = mBounds.h;
    // y is relative to the view's top. A line has to stay 4 pixels inside its band, which keeps
    // the grids of neighbouring curves apart.
    if (!((1 - U) * H <= y - 4 && y + 4 <= (1 - D) * H))
        return;
    float left = X, right = X + W;
    if (!cutToOutline(clip, Y + y, left, right))
        return;
    const float yp = onDevicePixel(Y + y, context->getScale());
    if (v == 0) {
        context->drawLine({ left, yp }, { right, yp }, width);
        return;
    }
    // Leaves a gap of 40 pixels for the label on the left, in the middle or on the right. drawText
    // below gets the same number as its alignment, so the two have to match.
    switch (labelPosition) {
    case 0:
        context->drawLine({ left + 40, yp }, { right, yp }, width);
        break;
    case 1: {
        const float mid = (left + right) / 2;
        context->drawLine({ left, yp }, { mid - 20, yp }, width);
        context->drawLine({ mid + 20, yp }, { right, yp }, width);
        break;
    }
    case 2:
        context->drawLine({ left, yp }, { right - 40, yp }, width);
        break;
    default:
        break;
    }
    if (Y <= Y + y - 6 && Y + y - 6 <= Y + H) {
        char text[32];
        KT_STD::sprintv(text, sizeof text, "%f", double(v));
        context->setFontSize(mFontSize);
        const KT_Rect r { left + 8, Y + y - 6, W - 16, 12 };
        context->drawText(text, &r, labelPosition, 0);
    }
}

void KT_View_DataGraph::drawLegendAndMarkers(KT_Context* context)
{
    const float X = mBounds.x, Y = mBounds.y, W = mBounds.w, H = mBounds.h;
    if (bound(kPortValue)) {
        KT_Rect placed[kMaxCurves] = {};
        for (int i = 0; i < kMaxCurves; ++i) {
            if (pointCount[i] <= 1 || !curveName[i][0])
                continue;
            setCurveColour(context, i + 1);
            KT_Rect r { X + 20, Y + (1 - curveOffset[i]) * H - 16, W - 40, 12 };
            // Earlier names are checked in order, so curves with the same offset stack: the second
            // moves down 20, and the third is pushed by both and ends 40 lower.
            for (int e = 0; e < i; ++e) {
                const KT_Rect& o = placed[e];
                if (r.x + r.w >= o.x && o.x + o.w >= r.x && r.y + r.h >= o.y && o.y + o.h >= r.y)
                    r.y += 20;
            }
            placed[i] = r;
            context->setFontSize(mFontSize);
            context->drawText(curveName[i], &r, labelPosition, 0);
        }
    }
    if (bound(kPortMeterOn)) {
        if (mColours[kMarks])
            context->setColour(mColours[kMarks]);
        else
            context->setColourRGBA(1, 1, 1, 0.3f);
        const float x = X + W * meterOnPosition;
        context->drawLine({ x, Y }, { x, Y + H }, 1);
    }
    // Marker positions divide by the logarithm of maxFrequency / minFrequency, so both have to be
    // positive and different.
    const bool placeable = bound(kPortValue) && hasSpectrum && minFrequency > 0 && maxFrequency > minFrequency;
    for (const auto& list : markers) {
        if (list.empty())
            continue;
        context->setColourRGBA(1, 0, 1, 0.3f);
        if (!placeable)
            continue;
        for (const Marker& m : list) {
            if (m.frequency < minFrequency || m.frequency > maxFrequency)
                continue;
            const float x = X + W * std::log(m.frequency / minFrequency) / std::log(maxFrequency / minFrequency);
            const float y = Y + (1 - curveOffset[0]) * H - m.level * curveScale[0] * H;
            context->strokeCircle({ x, y }, 5, 2);
        }
    }
    if (hoverPoint.x >= 0 && hoverPoint.y >= 0) {
        calloutAnchor = hoverPoint;
        drawCallout(context);
    }
}

void KT_View_DataGraph::drawCallout(KT_Context* context)
{
    context->setFontSize(10);
    const vec2 A = calloutAnchor;
    if (A.x < 0 || A.y < 0)
        return;
    const char* lines[4];
    int n = 0;
    float lw = 0;
    for (const auto& text : hoverText)
        if (text[0]) {
            lines[n++] = text;
            lw = std::max(lw, context->getTextWidth(text));
        }
    if (n == 0)
        return;
    const vec2 C { mBounds.x + mBounds.w / 2, mBounds.y + mBounds.h / 2 };
    KT_Rect box { std::floor(C.x - lw / 2 - 10), std::floor(C.y - 6 * float(n) - 10), std::ceil(lw + 20),
        std::ceil(12 * float(n) + 20) };
    // The box is moved from the anchor towards the view's centre; an anchor exactly at the centre
    // has no direction and takes (1, 1).
    vec2 d = C - A;
    d = d.length() > 0 ? d.unit() : vec2 { 1, 1 };
    // Half the box's diagonal plus 20, so the box clears the anchor in whatever direction it
    // moves. For a 400 by 300 view at the origin, an anchor at (50, 150) and an 80 by 44 box, r is
    // about 65.7 and the box's left edge comes to 75.
    const float r = (vec2 { box.x, box.y } - C).length() + 20;
    box.x += std::floor(A.x + d.x * r - C.x);
    box.y += std::floor(A.y + d.y * r - C.y);
    context->setColourRGBA(0, 0, 0, 0.5f);
    context->fillRect(box);
    context->setColourRGBA(1, 1, 1, 0.5f);
    context->strokeRect(box, 1);
    const vec2 anchors[8] = { { box.x, box.y }, { box.x + box.w, box.y }, { box.x, box.y + box.h },
        { box.x + box.w, box.y + box.h }, { box.x + box.w / 2, box.y }, { box.x + box.w / 2, box.y + box.h },
        { box.x, box.y + box.h / 2 }, { box.x + box.w, box.y + box.h / 2 } };
    float best = 1000;
    vec2 nearest;
    for (const vec2& p : anchors)
        if ((p - A).length() < best) {
            best = (p - A).length();
            nearest = p;
        }
    if (best < 1000)
        context->drawLine(nearest, A, 1);
    for (int i = 0; i < n; ++i) {
        // The 10 pixel margin and 12 pixel line height repeat the numbers in the box size above,
        // so they have to change together.
        const KT_Rect line { box.x + 10, box.y + 10 + 12 * float(i), box.w - 20, 12 };
        context->drawText(lines[i], &line, 0, 0);
    }
    calloutBox = box;
}
