/*
 * Keeps a fixed set of kPoints waves and edits them as whole points: move, copy and interpolate.
 * An edit checks its indices, writes mPoints, marks the changed points on the order strip and
 * invalidates the control. The strip is optional, so each use tests for null. The selection is
 * pushed to the strip when it changes and again when a strip is attached, which keeps the two in
 * step.
 */
#include "KT_View_Multipoint.h"

#include "KT_BuiltinControls.h"
#include "KT_View_MultiOrder.h"

#include <algorithm>
#include <cmath>

namespace {

bool inRange(int index) { return index >= 0 && index < KT_View_Multipoint::kPoints; }

} // namespace

KT_View_Multipoint::KT_View_Multipoint(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_View_Multipoint>;
    setDefaultName(kTypeName);
    initSlots({});
}

void KT_View_Multipoint::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_Multipoint>,
        int(sizeof(KT_View_Multipoint)), 200, 100, 0x1700, 3);
}

KT_View_Multipoint::Wave* KT_View_Multipoint::point(int index) { return inRange(index) ? &mPoints[size_t(index)] : nullptr; }

KT_View_MultiOrder* KT_View_Multipoint::getOrderStrip() const { return mStrip.get(); }

void KT_View_Multipoint::markOnStrip(int index)
{
    if (KT_View_MultiOrder* strip = mStrip.get())
        strip->markPoint(index);
}

void KT_View_Multipoint::selectPoint(int index)
{
    // An index out of range is clamped rather than ignored as in the editing methods, so -1
    // selects point 0.
    mSelected = std::clamp(index, 0, kPoints - 1);
    if (KT_View_MultiOrder* strip = mStrip.get())
        strip->setSelectedPoint(mSelected);
    invalidate();
}

void KT_View_Multipoint::movePoint(int from, int to)
{
    if (!inRange(from) || !inRange(to) || from == to)
        return;
    // Copied first, because the shift overwrites this slot. Moving 2 to 5 shifts points 3, 4 and 5
    // down to 2, 3 and 4; moving 5 to 2 shifts 2, 3 and 4 up, which needs copy_backward because
    // the ranges overlap.
    const Wave moved = mPoints[size_t(from)];
    if (from < to)
        std::copy(mPoints.begin() + from + 1, mPoints.begin() + to + 1, mPoints.begin() + from);
    else
        std::copy_backward(mPoints.begin() + to, mPoints.begin() + from, mPoints.begin() + from + 1);
    mPoints[size_t(to)] = moved;
    // Every point between the two indices has changed, not just the ends.
    for (int i = std::min(from, to); i <= std::max(from, to); ++i)
        markOnStrip(i);
    invalidate();
}

void KT_View_Multipoint::copyPoint(int from, int to)
{
    if (!inRange(from) || !inRange(to) || from == to)
        return;
    mPoints[size_t(to)] = mPoints[size_t(from)];
    markOnStrip(to);
    invalidate();
}

void KT_View_Multipoint::interpolatePoints(int a, int b)
{
    if (!inRange(a) || !inRange(b))
        return;
    const int lo = std::min(a, b), hi = std::max(a, b);
    // The end points stay as they are. With lo 2 and hi 6, point 3 gets a quarter of the way from
    // 2 to 6. Equal or neighbouring indices skip the loop, so the division never meets zero.
    for (int i = lo + 1; i < hi; ++i) {
        const float f = float(i - lo) / float(hi - lo);
        for (int s = 0; s < kSamples; ++s)
            mPoints[size_t(i)][size_t(s)]
                = mPoints[size_t(lo)][size_t(s)] + (mPoints[size_t(hi)][size_t(s)] - mPoints[size_t(lo)][size_t(s)]) * f;
        markOnStrip(i);
    }
    invalidate();
}

void KT_View_Multipoint::attachOrderStrip(KT_View_MultiOrder* strip)
{
    mStrip.reset(strip);
    if (strip)
        strip->setSelectedPoint(mSelected);
}

// Splits the wave into count spans and writes the sample of largest magnitude from each, with its
// sign; on a tie the earlier one stays. An index out of range fills out with zeros.
void KT_View_Multipoint::getPointSummary(int index, int count, float* out)
{
    if (!out || count <= 0)
        return;
    const Wave* wave = point(index);
    for (int k = 0; k < count; ++k) {
        float peak = 0;
        if (wave) {
            // Integer division spreads the remainder: 8 samples in 3 spans would give 0-1, 2-4 and
            // 5-7. The begin + 1 keeps a span from being empty when count exceeds kSamples.
            const int begin = k * kSamples / count, end = std::max(begin + 1, (k + 1) * kSamples / count);
            for (int s = begin; s < end && s < kSamples; ++s)
                if (std::fabs((*wave)[size_t(s)]) > std::fabs(peak))
                    peak = (*wave)[size_t(s)];
        }
        out[k] = peak;
    }
}
