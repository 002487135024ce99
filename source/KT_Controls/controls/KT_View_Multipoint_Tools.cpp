// The multipoint editor's menus, tools, waveset buffer, wave operations and previews.

#include "KT_View_Multipoint.h"
#include "KT_Console.h"

#include "KT_View_MultiOrder.h"
#include "KT_View_MultipointShape.h"
#include "KT_ViewControlPort.h"
#include "KT_ViewMan.h"
#include "KT_parameter.h"
#include "KT_DrawMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Turns right-click choices and order-strip requests into edits of the curve and drawn-value
// blocks, and renders waves into sample buffers. A menu is built with packed ids, the chosen id
// comes back through handleMenuItem, and runCommand picks the edit. Edits change the local block
// first and then send that whole block. Opening the point menu stores the hit point or the click
// position, which the later command reads, so the menu must come before remove or insert. The
// wave-set copy and the preview samples are static, so all editors share them.
constexpr int kMenuCommand = 5;
// The value sits above bit 16 and the command below it: value 35 gives 0x230005. handleMenuItem
// unpacks only eight bits of the value, so values must stay within 0 to 255.
constexpr int itemId(int value) { return (value << 16) | kMenuCommand; }

// One copy of a whole wave set, shared by every editor of the process.
struct WavesetBuffer {
    MultipointCurves curves {};
    MultipointWaveValues values {};
    // Tells whether the two blocks above hold a copy. Clearing the buffer only lowers this flag
    // and leaves the data in place.
    bool filled = false;
};

WavesetBuffer& waveset()
{
    static WavesetBuffer buffer;
    return buffer;
}

// The storage is static, so a returned pointer outlives the call, but the next rendering by any
// editor overwrites the samples.
float* previewBuffer()
{
    static float buffer[KT_View_Multipoint::kPreviewSamples];
    return buffer;
}

} // namespace

bool KT_View_Multipoint::hasWavesetCopy() { return waveset().filled; }
void KT_View_Multipoint::clearWavesetCopy() { waveset().filled = false; }

void KT_View_Multipoint::setCurrentWave(int wave)
{
    mCurrentWave = std::clamp(wave, 0, kWaves - 1);
    // A pinned editor changes its wave only locally. When following, the parameter's minimum is
    // added because the port expects the parameter's own range: with a minimum of 1, wave 3 is
    // sent as 4.
    if (mWaveSource == kFollowSelect && mPorts[kSelectPort].parameter) {
        const float v = float(mCurrentWave) + mPorts[kSelectPort].parameter->min;
        ParameterValueSet(kSelectPort, &v);
    }
    invalidate();
}

void KT_View_Multipoint::setOrderStrip(KT_View_MultiOrder* strip)
{
    // The reference is set before the strip is called, so the strip is already attached when it
    // receives the current wave.
    mStrip.reset(strip);
    if (strip)
        strip->setSelectedPoint(mCurrentWave);
}

// Menus ----------------------------------------------------------------------------------------------

bool KT_View_Multipoint::showPointMenu(vec2 point, int hit)
{
    KT_ViewMan* v = mView;
    if (!v)
        return false;
    const int n = mCurves.pointCount;
    auto separator = [v] { v->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr); };
    v->beginMenu(this, point, 0);
    // Remove is offered on a point while more than 4 exist, insert on empty space while fewer than
    // 32 exist. With exactly 4 points, a click on a point gets neither entry.
    if (hit >= 0 && n > 4) {
        mMenuPoint = hit;
        v->addMenuItem(0, itemId(kRemovePoint), "remove point", nullptr, 0, nullptr);
        separator();
    } else if (hit < 0 && n < kMaxPoints) {
        const KT_Rect r = plotRect();
        // Normalises the click for insertPoint: x runs 0 to 1 across the plot, y runs -1 at the
        // top to 1 at the bottom. A click in the centre gives (0.5, 0).
        mMenuPosition = { (point.x - r.x) / r.w, ((point.y - r.y) / r.h) * 2 - 1 };
        v->addMenuItem(0, itemId(kInsertPoint), "insert point", nullptr, 0, nullptr);
        separator();
    }
    // The labels must match what the tools do: applyTension treats an empty selection as every
    // point, and lineUp flattens the wave when fewer than 3 are selected.
    const bool none = mSelectedCount == 0;
    v->addMenuItem(0, itemId(kSmooth), none ? "all smooth" : "smooth selected", nullptr, 0, nullptr);
    v->addMenuItem(0, itemId(kLinear), none ? "all linear" : "linear selected", nullptr, 0, nullptr);
    v->addMenuItem(0, itemId(kPeaks), none ? "all peaks" : "peaks selected", nullptr, 0, nullptr);
    separator();
    v->addMenuItem(0, itemId(kDistribute), "distribute all", nullptr, 0, nullptr);
    v->addMenuItem(0, itemId(kLineUp), mSelectedCount >= 3 ? "line up selected" : "clear", nullptr, 0, nullptr);
    separator();
    v->addMenuItem(0, itemId(kCopyWaveset), "copy waveset", nullptr, 0, nullptr);
    if (hasWavesetCopy())
        v->addMenuItem(0, itemId(kPasteWaveset), "paste waveset", nullptr, 0, nullptr);
    separator();
    addMIDIandLockMenu(0);
    return v->popUpMenu(0, 0) != 0;
}

bool KT_View_Multipoint::showValuesMenu(vec2 point)
{
    KT_ViewMan* v = mView;
    if (!v)
        return false;
    v->beginMenu(this, point, 0);
    v->addMenuItem(0, itemId(kBlur), "blur", nullptr, 0, nullptr);
    v->addMenuItem(0, itemId(kSharpen), "sharpen", nullptr, 0, nullptr);
    v->addMenuItem(0, itemId(kMaximize), "maximize", nullptr, 0, nullptr);
    v->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    v->addMenuItem(0, itemId(kCopyWaveset), "copy waveset", nullptr, 0, nullptr);
    if (hasWavesetCopy())
        v->addMenuItem(0, itemId(kPasteWaveset), "paste waveset", nullptr, 0, nullptr);
    return v->popUpMenu(0, 0) != 0;
}

bool KT_View_Multipoint::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    // A dismissed menu counts as handled, and nothing is changed.
    if (chosenIndex == 0 || !item)
        return true;
    if (menuTag == 0 && (item->id & 0xffff) == kMenuCommand) {
        const int value = (item->id >> 16) & 0xff;
        runCommand(value);
        // Values 0 to 16 choose the wave source. They are applied here first and then also passed
        // to the base class; the editing commands stop here.
        if (value <= kFollowSelect)
            KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
        return true;
    }
    return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
}

void KT_View_Multipoint::runCommand(int value)
{
    switch (value) {
    case kCopyWaveset:
        waveset().curves = mCurves;
        waveset().values = mValues;
        waveset().filled = true;
        return;
    case kPasteWaveset:
        if (!hasWavesetCopy())
            return;
        // Both blocks are replaced whatever the mode, including the point count. The selection is
        // dropped afterwards because its flags are indices into the old points.
        mCurves = waveset().curves;
        mValues = waveset().values;
        sendCurves();
        sendValues();
        clearSelection();
        return;
    case kInsertPoint:
        insertPoint(mMenuPosition.x, mMenuPosition.y);
        return;
    case kRemovePoint:
        removePoint(mMenuPoint);
        return;
    case kSmooth:
        // A tension of 1/3 gives the Catmull-Rom slopes, 0 a straight line and -1 a pointed peak;
        // see segmentCurve.
        applyTension(1.0f / 3);
        return;
    case kLinear:
        applyTension(0);
        return;
    case kPeaks:
        applyTension(-1);
        return;
    case kDistribute:
        distribute();
        return;
    case kLineUp:
        lineUp();
        return;
    case kBlur:
        // The weights are for each neighbour and for the value itself. Their sum need not be 1,
        // since filterValues restores the peak afterwards.
        filterValues(0.25f, 0.5f);
        return;
    case kSharpen:
        filterValues(-0.1f, 0.8f);
        return;
    case kMaximize:
        maximize();
        return;
    default:
        break;
    }
    if (value >= 0 && value < kFollowSelect) {
        mWaveSource = value;
        mCurrentWave = value;
        invalidate();
    } else if (value == kFollowSelect) {
        mWaveSource = kFollowSelect;
        // Adds almost a half away from zero so that truncation rounds to the nearest wave:
        // position 6.7 becomes about 7.2 and selects wave 7. The clamp then keeps the result
        // within 0 to 15.
        const float p = mWavePosition + (mWavePosition < 0 ? -0.49999997f : 0.49999997f);
        mCurrentWave = std::clamp(KT_Draw::truncClamp(p, -1, 16), 0, kWaves - 1);
        invalidate();
    }
}

// Points --------------------------------------------------------------------------------------------

float KT_View_Multipoint::segmentValueAt(float x, int a, int b, int wave) const
{
    // Blending a wave with itself at fraction 0 yields an unchanged copy with the end point
    // appended, so b may be the point count.
    const KT_MultipointShape::Wave w = KT_MultipointShape::blend(mCurves, wave, wave, 0, mMode == 1, 0);
    const float xa = w.x[a], xb = w.x[b];
    // Two points at the same x would divide by zero, so the middle of the segment is used.
    const float t = xa == xb ? 0.5f : (x - xa) / (xb - xa);
    // Point 0 has no left neighbour: in a cycle the last point stands in, in mode 1 the point
    // itself.
    const float prev = a > 0 ? w.y[a - 1] : mMode == 1 || w.n < 1 ? w.y[a] : w.y[w.n - 1];
    const float next = b < w.n ? w.y[b + 1] : w.endNext;
    return KT_MultipointShape::segmentCurve(w.y[a], w.y[b], prev, next, w.outTension[a], w.inTension[b], t);
}

// Appends the point in the last slot of each wave, then swaps it left until the x values are in
// order. With x at 0, 0.25, 0.5, 0.75, inserting 0.6 starts at index 4 and settles at 3. The
// current wave takes the given y. The other waves read theirs from their curve between the new
// neighbours, here points 2 and 4 at t = 0.4, to stay close to their old shape.
void KT_View_Multipoint::insertPoint(float x, float y)
{
    const int m = mCurves.pointCount;
    if (m < 0 || m >= kMaxPoints)
        return;
    for (int i = 0; i < m; ++i)
        mSelection[size_t(i)] = 0;
    mSelection[size_t(m)] = 1;
    mSelectedCount = 1;
    // Raised before the loop because segmentValueAt takes its end point and neighbours from the
    // new count.
    mCurves.pointCount = m + 1;
    if (x > 1)
        x = 0.999f;
    else if (x < 0)
        x = 0.001f;
    for (int w = 0; w < kWaves; ++w) {
        mCurves.x[w][m] = x;
        mCurves.y[w][m] = y;
        mCurves.inTension[w][m] = 0;
        mCurves.outTension[w][m] = 0;
        int j = m;
        bool stopped = false;
        while (j >= 1 && mCurves.x[w][j] < mCurves.x[w][j - 1]) {
            // Point 0 must remain the first point, so the new one never moves below index 1. It
            // then keeps the given y in every wave.
            if (j == 1) {
                stopped = true;
                break;
            }
            // The selection flags are shared by all waves, so they move only with the current
            // wave; otherwise they would be swapped once per wave.
            swapPoints(w, j - 1, j, w == mCurrentWave);
            --j;
        }
        if (w != mCurrentWave && !stopped && m >= 1)
            mCurves.y[w][j] = segmentValueAt(x, j - 1, j + 1 <= m + 1 ? j + 1 : m + 1, w);
    }
    sendCurves();
    markAll();
}

void KT_View_Multipoint::removePoint(int r)
{
    const int n = mCurves.pointCount;
    if (r < 0 || r > n || n <= 4)
        return;
    // Deselected first, so that no set flag travels to the discarded slot and the count stays
    // right.
    if (mSelection[size_t(r)]) {
        mSelection[size_t(r)] = 0;
        --mSelectedCount;
    }
    for (int w = 0; w < kWaves; ++w) {
        // Swaps the point step by step to the last slot, which the smaller count then cuts off.
        // Removing 1 of 5 swaps 1-2, 2-3 and 3-4.
        for (int i = r; i < n - 1; ++i)
            swapPoints(w, i, i + 1, w == mCurrentWave);
        markOnStrip(w);
    }
    mCurves.pointCount = n - 1;
    sendCurves();
}

void KT_View_Multipoint::applyTension(float tension)
{
    const int w = mCurrentWave;
    for (int p = 0; p < kMaxPoints; ++p)
        if (mSelectedCount == 0 || mSelection[size_t(p)]) {
            mCurves.inTension[w][p] = tension;
            mCurves.outTension[w][p] = tension;
        }
    sendCurves();
}

void KT_View_Multipoint::distribute()
{
    const int n = mCurves.pointCount;
    if (n >= 2) {
        // Divides by n, not n - 1, because the end point already occupies x = 1. Four points land
        // at 0.25, 0.5 and 0.75, while point 0 keeps its x.
        const float step = 1.0f / float(n);
        float x = 0;
        for (int p = 1; p < n; ++p) {
            x += step;
            mCurves.x[mCurrentWave][p] = x;
        }
    }
    sendCurves();
}

void KT_View_Multipoint::lineUp()
{
    const int n = mCurves.pointCount;
    float* x = mCurves.x[mCurrentWave];
    float* y = mCurves.y[mCurrentWave];
    if (mSelectedCount < 3) {
        for (int p = 1; p < n; ++p)
            y[p] = y[0];
        sendCurves();
        return;
    }
    int first = 0;
    while (first < n && !mSelection[size_t(first)])
        ++first;
    if (first >= n) {
        KT_STD::consolePrintf("damn, havn't found selected start...\n");
        return;
    }
    int last = -1;
    for (int p = first; p < n; ++p)
        if (mSelection[size_t(p)])
            last = p;
    if (last < 0) {
        KT_STD::consolePrintf("damn, havn't found selected end...\n");
        return;
    }
    // With point 0 in the selection dy stays 0, so the selected points take its height. Otherwise
    // they go onto the line from first to last: for x 0.2, 0.4, 0.6 with ends at -1 and 0, the
    // middle one gets -0.5.
    float dy = 0, dx = 1;
    if (first != 0) {
        dy = y[last] - y[first];
        dx = x[last] - x[first];
        if (dx == 0)
            dx = 1e-9f;
    }
    for (int p = first + 1; p < n; ++p)
        if (mSelection[size_t(p)])
            y[p] = std::clamp(y[first] + (x[p] - x[first]) * dy / dx, -1.0f, 1.0f);
    sendCurves();
}

// Drawn values ----------------------------------------------------------------------------------------

void KT_View_Multipoint::filterValues(float side, float middle)
{
    float* v = mValues.values[mCurrentWave];
    float peakBefore = 0;
    for (int i = 0; i < kValues; ++i)
        peakBefore = std::max(peakBefore, std::fabs(v[i]));
    // The first pass needs a scratch array, since writing in place would feed filtered neighbours
    // into the next value.
    float t[kValues];
    // Adding kValues keeps the remainder non-negative: index -1 reads value 127, and 128 reads
    // value 0.
    auto at = [](const float* a, int i) { return a[(i + kValues) % kValues]; };
    for (int i = 0; i < kValues; ++i)
        t[i] = side * at(v, i + 1) + middle * v[i] + side * at(v, i - 1);
    float peakAfter = 0;
    for (int i = 0; i < kValues; ++i) {
        v[i] = side * at(t, i + 1) + middle * t[i] + side * at(t, i - 1);
        peakAfter = std::max(peakAfter, std::fabs(v[i]));
    }
    // An all-zero wave has no peak to divide by and stays zero.
    if (peakAfter > 0)
        for (int i = 0; i < kValues; ++i)
            v[i] *= peakBefore / peakAfter;
    sendValues();
}

void KT_View_Multipoint::maximize()
{
    float* v = mValues.values[mCurrentWave];
    // Both limits start at 0, so the range always includes it. Limits of 0.5 and -0.25 have their
    // centre at 0.125 and are stretched to 1 and -1.
    float hi = 0, lo = 0;
    for (int i = 0; i < kValues; ++i) {
        hi = std::max(hi, v[i]);
        lo = std::min(lo, v[i]);
    }
    if (hi - lo > 0)
        for (int i = 0; i < kValues; ++i)
            v[i] = (v[i] - (hi + lo) / 2) * 2 / (hi - lo);
    sendValues();
}

// Wave operations -----------------------------------------------------------------------------------

namespace {

// The four arrays of a curve block as one list, so a wave moves as one.
template <class F>
void forEachCurveArray(MultipointCurves& c, F f)
{
    // The point count is left out because all waves share it.
    f(c.x);
    f(c.y);
    f(c.inTension);
    f(c.outTension);
}

template <class Row>
void moveRow(Row* rows, int from, int to)
{
    // The moved row is saved first because the shift overwrites its slot. Moving 2 to 5 shifts
    // rows 3 to 5 down to 2 to 4, then writes the saved row to 5. The ranges overlap, hence
    // memmove.
    Row saved;
    std::memcpy(saved, rows[from], sizeof saved);
    if (from < to)
        std::memmove(rows[from], rows[from + 1], sizeof(Row) * size_t(to - from));
    else if (to < from)
        std::memmove(rows[to + 1], rows[to], sizeof(Row) * size_t(from - to));
    std::memcpy(rows[to], saved, sizeof saved);
}

template <class Row>
void interpolateRows(Row* rows, int lo, int hi)
{
    const int count = int(sizeof(Row) / sizeof(float));
    float g = 0;
    for (int w = lo + 1; w < hi; ++w) {
        // The weight grows by equal steps: between rows 2 and 6, rows 3, 4 and 5 get 0.25, 0.5 and
        // 0.75 of row 6.
        g += 1.0f / float(hi - lo);
        for (int k = 0; k < count; ++k)
            rows[w][k] = rows[lo][k] + (rows[hi][k] - rows[lo][k]) * g;
    }
}

bool waveIndex(int w) { return w >= 0 && w < KT_View_Multipoint::kWaves; }

} // namespace

void KT_View_Multipoint::moveWave(int from, int to)
{
    if (!waveIndex(from) || !waveIndex(to))
        return;
    if (mMode == 2) {
        moveRow(mValues.values, from, to);
        sendValues();
    } else {
        forEachCurveArray(mCurves, [&](auto& rows) { moveRow(rows, from, to); });
        sendCurves();
    }
    // Every wave between the two indices has shifted, so each one is marked, not just the two
    // ends.
    for (int w = std::min(from, to); w <= std::max(from, to); ++w)
        markOnStrip(w);
}

void KT_View_Multipoint::copyWave(int from, int to)
{
    // Equal indices must be excluded, as memcpy does not allow source and target to overlap.
    if (!waveIndex(from) || !waveIndex(to) || from == to)
        return;
    if (mMode == 2) {
        if (from < to)
            std::memcpy(mValues.values[to], mValues.values[from], sizeof mValues.values[0]);
        sendValues();
    } else {
        forEachCurveArray(mCurves, [&](auto& rows) { std::memcpy(rows[to], rows[from], sizeof rows[0]); });
        sendCurves();
    }
    markOnStrip(to);
}

void KT_View_Multipoint::interpolateWaves(int a, int b)
{
    if (!waveIndex(a) || !waveIndex(b))
        return;
    const int lo = std::min(a, b), hi = std::max(a, b);
    // Adjacent or equal waves have none between them, so nothing is sent.
    if (hi - lo < 2)
        return;
    if (mMode == 2) {
        interpolateRows(mValues.values, lo, hi);
        sendValues();
    } else {
        // The x values are blended too. Two ascending lists blend into an ascending one, so the
        // points stay in order.
        forEachCurveArray(mCurves, [&](auto& rows) { interpolateRows(rows, lo, hi); });
        sendCurves();
    }
    for (int w = lo + 1; w < hi; ++w)
        markOnStrip(w);
}

// Previews ----------------------------------------------------------------------------------------------

void KT_View_Multipoint::renderWave(int wave)
{
    float* out = previewBuffer();
    wave = std::clamp(wave, 0, kWaves - 1);
    if (mMode == 2) {
        float u = 0;
        for (int k = 0; k < kPreviewSamples; ++k) {
            // Stretches the drawn values over 256 samples without blending: sample 128 reads value
            // 63.
            const int i = KT_Draw::truncClamp(u * 127, 0, 128);
            out[k] = i > 127 ? mValues.values[wave][0] : mValues.values[wave][i];
            u += 1.0f / 256;
        }
        return;
    }
    const KT_MultipointShape::Wave w = KT_MultipointShape::blend(mCurves, wave, wave, 0, mMode == 1);
    if (w.n < 1)
        return;
    int s = 0;
    for (int i = 0; i < w.n; ++i) {
        // Each segment fills the samples up to its right point, and the last one runs to the end
        // of the buffer. Points at 0.25 and 0.5 give samples 64 to 127, with t rising by 1/64.
        // Segments narrower than a sample may get none.
        const int e = i == w.n - 1 ? kPreviewSamples : KT_Draw::truncClamp(w.x[i + 1] * 256, 0, kPreviewSamples);
        if (e > s) {
            float t = 0;
            for (int k = s; k < e; ++k) {
                // Point heights grow downwards, so the sign is flipped to make up positive.
                out[k] = -KT_MultipointShape::segmentY(w, i, t);
                t += 1.0f / float(e - s);
            }
        }
        s = e;
    }
}

const float* KT_View_Multipoint::getWavePreview(int wave, int count)
{
    renderWave(wave);
    float* buffer = previewBuffer();
    count = std::clamp(count, 1, kPreviewSamples);
    int s = 0;
    float a = 0;
    for (int j = 0; j < count; ++j) {
        // Spans may be fractional: a count of 100 advances by 2.56, giving samples 0-1, 2-4, 5-6
        // and so on.
        a += 256.0f / float(count);
        const int e = std::min(int(a), kPreviewSamples);
        float peak = 0;
        for (int k = s; k < e; ++k)
            if (std::fabs(buffer[k]) > std::fabs(peak))
                peak = buffer[k];
        // Reduces in place: with at most 256 spans, the write index never passes the samples still
        // to be read.
        buffer[j] = peak;
        s = std::max(s, e);
    }
    return buffer;
}
