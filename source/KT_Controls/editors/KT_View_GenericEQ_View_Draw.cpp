// Drawing of the generic EQ view: band curves built from the skin's multi-frame SVG shapes (analytic
// shapes where a family has none), the summed and meter curves, the handles and the output-gain triangle.

#include "KT_View_GenericEQ_View.h"
#include "KT_View_GenericEQ_ShapeSet.h"

#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_MultiFrameGraphic.h"
#include "KT_PathSimplify.h"
#include "KT_SvgCurves.h"
#include "KT_UnorderedSpline.h"
#include "KT_UnorderedSpline_Morphing.h"
#include "KT_View_SVG.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

constexpr int kBlendNormal = 1;
constexpr float kPi = std::numbers::pi_v<float>;

// Colour slots.
enum { kBackground = 0, kBorder = 1, kValue = 2, kMeter = 3, kHandle1 = 4, kHandleOutline = 12, kHandleText = 13,
    // Fill and outline slots are addressed as first slot plus band. Eight bands exactly fill the
    // gap from 14 to 21 before the outlines begin at 22, so raising kMaxBands would make the
    // groups overlap.
    kFill1 = 14, kOutline1 = 22, kNeutralLine = 30, kGainHandle = 31 };

// How a band type uses a shape set: whether the curve is mirrored left to right, whether its
// height follows the gain, and, for types whose height doesn't, the fixed depth in reference
// units.
struct TypeShape {
    int set;
    bool mirrored;
    bool gainType;
    float depth;
};
// Indexed by BandType code, so the order must follow that enum. Low shelf and high shelf share one
// set, as do low pass and high pass, the low-side type being the mirrored one.
constexpr TypeShape kTypeShapes[] = {
    { KT_View_GenericEQ_View::kPeaking, false, true, 0 },
    { KT_View_GenericEQ_View::kBandpass, false, false, 120 },
    { KT_View_GenericEQ_View::kShelving, true, true, 0 },
    { KT_View_GenericEQ_View::kHighpass, true, false, 240 },
    { KT_View_GenericEQ_View::kShelving, false, true, 0 },
    { KT_View_GenericEQ_View::kHighpass, false, false, 240 },
};

// These types close their outline far below the view instead of on the centre line.
bool isPassType(int type)
{
    return type == KT_View_GenericEQ_View::kBandPass || type == KT_View_GenericEQ_View::kLowPass
        || type == KT_View_GenericEQ_View::kHighPass;
}

// The raised-sine ease (sin(r) + 1) / 2 through the odd polynomial of sin.
float ease(float r)
{
    // Rises from 0 at r = -pi/2 through 0.5 at r = 0 to about 1 at r = pi/2. The polynomial
    // follows the sine near that range and drifts away beyond it.
    const float r2 = r * r;
    const float s = r * (1 + r2 * (-0.16666667f + r2 * (0.008333334f + r2 * (-0.0001984127f + r2 * 2.7557319e-6f))));
    return (s + 1) * 0.5f;
}

// Cubic from a (slope ma) to b (slope mb) over the segment parameter t in 0..1.
float hermite(float a, float ma, float b, float mb, float t)
{
    // Gives a at t = 0 and b at t = 1. With both slopes zero, going from 0 to -48 passes -24 at t
    // = 0.5.
    const float t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * a + (t3 - 2 * t2 + t) * ma + (-2 * t3 + 3 * t2) * b + (t3 - t2) * mb;
}

// Adds the cubic over the points from..to (exclusive) to their y, times sy; index maps through at() so that
// the mirrored shapes share the rule.
template <typename At>
void addCubic(At at, int count, int from, int to, float a, float ma, float b, float mb, float sy)
{
    // The length is taken before clipping, so a segment that starts left of the buffer keeps its
    // shape: from -10 to 10, index 0 is drawn with t = 0.5.
    const int length = to - from;
    for (int i = std::max(from, 0); i < std::min(to, count); ++i)
        at(i).y += hermite(a, ma, b, mb, length > 0 ? float(i - from) / float(length) : 0.0f) * sy;
}

// A whole-number index from a float, held inside what an int can take (NaN gives 0).
int toIndex(float v)
{
    return v > -1.0e9f ? int(std::min(v, 1.0e9f)) : 0;
}

} // namespace

void KT_View_GenericEQ_View::initDrawing()
{
    // From here on the shape sets and the working curve are non-null, which getShapeCount,
    // makeSpline and getWorkingCurve rely on without checking. The constructor must therefore call
    // this before any of them can run.
    for (auto& set : mShapeSets)
        set = std::make_unique<ShapeSet>();
    mWorkingCurve = std::make_unique<UnoSpline::Array>();
    for (vec2& box : mHandleBoxes)
        box = { 10, 10 };
}

// Defined here because the unique_ptr members need the complete ShapeSet and UnoSpline::Array
// types, which the header just declares.
KT_View_GenericEQ_View::~KT_View_GenericEQ_View() = default;

int KT_View_GenericEQ_View::getShapeCount(int set) const
{
    return set >= 0 && set < kNumShapeSets ? int(mShapeSets[set]->curves.size()) : 0;
}

// Shapes ------------------------------------------------------------------------------------------------

void KT_View_GenericEQ_View::loadFilterShapes()
{
    // Works in three stages: collect the usable curves, derive their levels, then measure their
    // bounds. All four sets are emptied first, even if one family prompted the call, so the level
    // lists stay in step with the curves and nothing is appended twice.
    for (auto& set : mShapeSets)
        *set = ShapeSet {};
    for (int s = 0; s < kNumShapeSets; ++s) {
        // Graphic slot 0 is the background, hence the offset of one. A slot with another kind of
        // graphic, or none, leaves its set empty, and the band is then drawn analytically.
        auto* graphic = dynamic_cast<KT_MultiFrameGraphic*>(getGraphic(s + 1));
        if (!graphic)
            continue;
        ShapeSet& set = *mShapeSets[s];
        for (int j = 0; j < graphic->getFrameCount(); ++j) {
            const auto* svg = dynamic_cast<const KT_View_SVG*>(graphic->getFrame(j));
            if (!svg) {
                debugPrint("not a SVG: %s frame %d", graphic->getName(), j);
                continue;
            }
            UnoSpline::Array curve = UnoSpline::fromSvgImage(*svg);
            // The normalisation below reads the first three points and the middle one.
            if (curve.numPoints < 3 || curve.numPoints > UnoSpline::Array::kCapacity - 2) {
                debugPrint("not a usable curve: %s frame %d (%d points)", graphic->getName(), j, curve.numPoints);
                continue;
            }
            float largest = curve.Points[0].x;
            for (int i = 1; i < curve.numPoints; ++i)
                largest = std::max(largest, curve.Points[i].x);
            // Half the shape's width, measured from its first point. A shape from x = 0 to 40 gets
            // 20 added at both ends and runs from -20 to 60, twice its former width; makeSpline
            // counts on this when it stretches the result to 400 units.
            const float hw = (largest - curve.Points[0].x) / 2;
            // Flat run-outs half the shape's width on either side, so that the placed curve covers the span.
            UnoSpline::Point last = curve.Points[curve.numPoints - 1];
            last.x += hw;
            curve.insertPoint(last, -1);
            // The high-pass shape gets its extra width by moving the existing first point
            // outwards, so its run-in stays part of the sloping first segment rather than becoming
            // a flat piece.
            if (s == kHighpass) {
                curve.Points[0].x -= hw;
            } else {
                UnoSpline::Point first = curve.Points[0];
                first.x -= hw;
                curve.insertPoint(first, -1);
            }
            curve.sanitize();
            // Clean-up may merge points: the levels below read the first three, the middle and the last two.
            if (curve.numPoints < 4) {
                debugPrint("not a usable curve: %s frame %d (%d points)", graphic->getName(), j, curve.numPoints);
                continue;
            }
            // Skipped frames leave no gap. If the second of three frames is rejected, the set
            // holds two curves and the Q range is spread over those two.
            set.curves.push_back(curve);
        }
    }

    // For a peak, the level at rest is that of the first point and the extreme that of the middle
    // point, so the middle point of the graphic's curve has to be its tip.
    ShapeSet& peaking = *mShapeSets[kPeaking];
    for (const UnoSpline::Array& c : peaking.curves) {
        peaking.reference.push_back(c.Points[0].y);
        peaking.peak.push_back(c.Points[c.numPoints / 2].y);
    }
    // A shelf ends on its plateau, so its extreme level is read from the last point instead.
    ShapeSet& shelving = *mShapeSets[kShelving];
    for (const UnoSpline::Array& c : shelving.curves) {
        shelving.reference.push_back(c.Points[0].y);
        shelving.peak.push_back(c.Points[c.numPoints - 1].y);
    }
    // Band-pass and high-pass frames all take the stop-band slope of their first frame.
    for (int s : { int(kBandpass), int(kHighpass) }) {
        ShapeSet& set = *mShapeSets[s];
        if (set.curves.empty())
            continue;
        // Has to be a copy: the loop below also rewrites curve 0, while the later frames still
        // need its values from before that. At least four points are present, since shorter curves
        // were rejected above.
        UnoSpline::Array first = set.curves[0];
        const int n = first.numPoints;
        first.Points[1].OV = { 0, 0 };
        const UnoSpline::Point p0 = first.Points[0], p1 = first.Points[1], p2 = first.Points[2];
        const float xq = (p1.x + p2.x) / 2;
        const float yq = first.evaluate(true, xq);
        // If the second and third points share an x, the slope can't be formed; zero is used to
        // avoid dividing by zero.
        const float slope = xq != p1.x ? (yq - p1.y) / (xq - p1.x) : 0.0f;
        const float y0 = xq != p1.x ? (p1.y - yq) * (xq - p0.x) / (xq - p1.x) : p1.y;
        for (UnoSpline::Array& c : set.curves) {
            // The middle index comes from the first frame and is capped for shorter frames: with
            // 12 points in the first and 5 in this one, min(6, 4) reads point 4.
            const int middle = std::min(n / 2, c.numPoints - 1);
            if (s == kBandpass) {
                set.reference.push_back(slope * (c.Points[middle].x - p1.x));
                set.peak.push_back(first.Points[n / 2].y);
                c.Points[0].x = p0.x;
                c.Points[0].y = y0;
                c.Points[1] = first.Points[1];
                // A frame with fewer points than the first may not have this index, so the write
                // is skipped for it.
                if (n - 2 < c.numPoints) {
                    c.Points[n - 2] = first.Points[n - 2];
                    c.Points[n - 2].IV = { 1, 1 };
                }
                c.Points[c.numPoints - 1].x = first.Points[n - 1].x;
                c.Points[c.numPoints - 1].y = y0;
            } else {
                set.reference.push_back(c.Points[c.numPoints - 1].y);
                set.peak.push_back(c.Points[middle].y);
                c.Points[0].x = p0.x;
                c.Points[0].y = y0;
                c.Points[0].OV = { 0, 0 };
                c.Points[1].IV = { 0, 0 };
            }
        }
    }
    // The bounds come last because the step above moved points of the band-pass and high-pass
    // curves.
    for (auto& set : mShapeSets)
        for (const UnoSpline::Array& c : set->curves) {
            const KT_Rect b = c.getSelectionBounds();
            set->top.push_back(b.y);
            set->bottom.push_back(b.y + b.h);
        }
}

bool KT_View_GenericEQ_View::makeSpline(int band, bool meter)
{
    // A band outside the array becomes type -1, so it's reported below instead of being used as an
    // index.
    const int type = band >= 0 && band < kMaxBands ? mBandTypes[band] : -1;
    if (type < 0 || type > 5) {
        debugPrint(KT_LogLevel::warning, "ALERT! No source for Filtertype in KT_View_GenericEQ_View::makeSpline - band: %d, filterTypes: %d",
            band, type);
        return false;
    }
    const TypeShape& shape = kTypeShapes[type];
    // An empty family is looked for again every time: the skin may supply its graphic later.
    if (mShapeSets[shape.set]->curves.empty())
        loadFilterShapes();
    // Fetched after the possible reload, so the frame count reflects what was just read.
    const ShapeSet& set = *mShapeSets[shape.set];
    const int frames = int(set.curves.size());
    if (frames == 0)
        return false;

    const float f = meter ? mFrequencyM[band] : mFrequency[band];
    const float g = meter ? mGainM[band] : mGain[band];
    const float q = meter ? mQM[band] : mQ[band];
    // A Q outside 0..100 is held to the first or last frame.
    float position = q * float(frames - 1) / 100;
    // The comparison also turns NaN into 0. At the last frame lo and hi are the same and a is 0,
    // so no frame past the end is read; a set with a single frame works the same way.
    position = position > 0 ? std::min(position, float(frames - 1)) : 0.0f;
    const int lo = int(position);
    const int hi = position < float(frames - 1) ? int(position + 1) : lo;
    const float a = position - float(lo);

    UnoSpline::Array& curve = *mWorkingCurve;
    {
        // The morph logic gets a raw pointer while this unique_ptr keeps ownership. Declaring data
        // before logic means it is destroyed after it.
        auto data = std::make_unique<UnoSpline::UNO_MorphLogic::morphData>();
        UnoSpline::PointByPoint_Morph logic;
        data->setCurves(set.curves[size_t(lo)], set.curves[size_t(hi)]);
        logic.setMorphData(data.get());
        logic.prepare();
        logic.morph(curve, a);
    }
    // The mirror, bounds, flip and fit calls below act on the curve's selection, so it is reset
    // before they run.
    curve.selectionFirst = 0;
    curve.selectionLast = -1;
    if (shape.mirrored)
        curve.mirrorSelectionX();

    // The levels are blended with the same weight as the curve: extremes of 10 and 20 with a = 0.2
    // give 12. Without this the scaled curve would miss the gain between frames.
    const float ref = set.reference[size_t(lo)] + a * (set.reference[size_t(hi)] - set.reference[size_t(lo)]);
    const float pk = set.peak[size_t(lo)] + a * (set.peak[size_t(hi)] - set.peak[size_t(lo)]);
    const KT_Rect box = curve.getSelectionBounds();
    const float top = box.y, bottom = box.y + box.h;

    const float sx = mScaleX, sy = mScaleY;
    const float x0 = mBounds.x + mMargin * sx;
    const float c = centreLevel();
    // Puts the middle of the 400-unit shape at x0 + 2 * f * sx, the same x as the handle. At f = 0
    // the shape starts 200 units before the span and at f = 100 it starts right at x0, so the
    // 200-unit span stays covered over the whole range.
    const float left = x0 + 2 * (f - 100) * sx, width = 400 * sx;
    float targetTop = 0, height = 0;
    // A boost is flipped to rise from the centre line, at two units per dB. For a shape without
    // overshoot, 6 dB at scale 1 gives p = 12: a height of 12 with the top at c - 12. A gain of 0
    // gives a flat line on the centre.
    if (shape.gainType && g >= 0) {
        curve.flipSelectionY();
        const float p = 2 * g * sy;
        height = box.h * p / (pk - ref);
        // Moves the box up for the part of the shape that overshoots its extreme level, so the
        // extreme, not the overshoot, meets the gain.
        targetTop = c - p - p * ((bottom - ref) / (pk - ref) - 1);
    } else if (shape.gainType) {
        const float p = -2 * g * sy;
        const float s = (bottom - ref) / (pk - ref);
        height = p * s * s;
        targetTop = c - (p * s * s - p * s);
    } else {
        curve.flipSelectionY();
        // Pass types have a fixed depth, and the gain merely shifts them. The lower edge lands
        // depth below the gain level: for a band pass at 0 dB and scale 1 that is c + 120, outside
        // a view 117 high.
        const float depth = shape.depth * sy;
        height = box.h * depth / (ref - top);
        targetTop = c - 2 * g * sy - height + depth;
    }
    // A shape whose levels coincide cannot be scaled to a gain.
    if (!std::isfinite(height) || !std::isfinite(targetTop) || !std::isfinite(left)) {
        debugPrint("can't scale shape of band %d (reference %f, peak %f)", band, double(ref), double(pk));
        return false;
    }
    curve.fitSelectionToRect({ left, targetTop, width, height });
    curve.sortPoints(1);
    // Comes last because the crop range is in view coordinates, which the points have only after
    // the fit.
    curve.cropToRange(x0, x0 + 200 * sx);
    return true;
}

bool KT_View_GenericEQ_View::selectOutlineColour(KT_Context* context, int band)
{
    // Without a colour nothing on the context is changed, and the callers skip the stroke.
    KT_Colour* colour = getColour(kOutline1 + band);
    if (!colour)
        return false;
    context->setBlendMode(kBlendNormal);
    if (band == mSelectedBand) {
        context->setColour(colour);
        return true;
    }
    // Unselected bands fade by their brightness; black has none to divide by and stays opaque.
    const float brightness = 0.299f * colour->red + 0.587f * colour->green + 0.114f * colour->blue;
    // With BandOutlineAlpha at 0.5 and an opaque colour, white (brightness 1) gets 0.5, while a
    // brightness of 0.25 gives 2 and is held to 1. Dark outlines thus fade less than bright ones.
    const float alpha = brightness > 0 ? colour->alpha * mBandOutlineAlpha / brightness : 1.0f;
    context->setColourRGBA(colour->red, colour->green, colour->blue, std::clamp(alpha, 0.0f, 1.0f));
    return true;
}

bool KT_View_GenericEQ_View::splineBand(KT_Context* context, int band, int pointCount, bool meter)
{
    if (!makeSpline(band, meter))
        return false;
    const UnoSpline::Array& curve = *mWorkingCurve;
    const float sx = mScaleX;
    const float x0 = mBounds.x + mMargin * sx, xe = x0 + 200 * sx;
    const float c = centreLevel();
    // The size check keeps a caller that asks for more points than the last draw prepared from
    // writing past the vector; the sum is then left alone.
    if (pointCount > 1 && !mSeparateBands && int(mCurvePoints.size()) >= pointCount) {
        for (int i = 0; i + 1 < pointCount; ++i) {
            const float xs = x0 + float(i) * (200 * sx) / float(pointCount - 1);
            // Curve heights are absolute, so the centre level is taken off and just the deviation
            // is summed: bands at c - 12 and c - 6 lift a point by 18. Sample i goes to point i +
            // 1, and point 0 repeats point 1 afterwards.
            mCurvePoints[size_t(i) + 1].y += curve.evaluate(true, xs) - c;
        }
        mCurvePoints[0].y = mCurvePoints[1].y;
    }
    // In a summed layout the meter pass needs nothing but the sum, which draw strokes once after
    // the last band.
    if (meter && !mSeparateBands)
        return true;

    // The level on which the outline is closed. For pass types it lies 400 reference units below
    // the centre, well outside a view 117 units high.
    const float base = isPassType(mBandTypes[band]) ? c + 400 * mScaleY : c;
    mOutline.clear();
    if (curve.numPoints > 0) {
        const UnoSpline::Point& first = curve.Points[0];
        // The outline runs from the base up to the curve, along it, and back down to the base,
        // which gives the fill a closed area. The vertical pieces are left out where the curve
        // already meets the base.
        if (first.y != base) {
            const float vx = std::min(first.x, x0);
            mOutline.push_back(makeStraightSegment({ vx, base }, { vx, first.y }));
        }
        // Bridges the gap with a level line if the curve starts to the right of the span; the
        // matching case at the end is handled further down.
        if (first.x > x0) {
            debugPrint("Spline over-trimmed at start");
            mOutline.push_back(makeStraightSegment({ x0, first.y }, first.position()));
        }
        for (int i = 0; i + 1 < curve.numPoints; ++i) {
            vec2 s[4];
            UnoSpline::segmentControlPoints(curve.Points[i], curve.Points[i + 1], s);
            mOutline.push_back({ s[0], s[1], s[2], s[3] });
        }
        const UnoSpline::Point& last = curve.Points[curve.numPoints - 1];
        if (last.x < xe) {
            debugPrint("Spline under-trimmed at end");
            mOutline.push_back(makeStraightSegment(last.position(), { xe, last.y }));
        }
        if (last.y != base) {
            const float vx = std::max(last.x, xe);
            mOutline.push_back(makeStraightSegment({ vx, last.y }, { vx, base }));
        }
    }
    // Still true with nothing to draw: false is reserved for a band without a usable shape, which
    // makes draw turn to the analytic drawing.
    if (mOutline.empty())
        return true;
    // Uses the colour that draw has already set for the meters, so nothing on this path may change
    // it.
    if (meter) {
        context->strokeCurrentPath(mOutline, false, mBandOutlineWidth);
        return true;
    }
    // The fill goes first so that the outline lies on top of it. A missing fill colour skips just
    // the fill.
    if (KT_Colour* fill = getColour(kFill1 + band)) {
        context->setBlendMode(kBlendNormal);
        context->setColour(fill);
        context->fillCurrentPath(mOutline);
    }
    if (selectOutlineColour(context, band))
        context->strokeCurrentPath(mOutline, false, mBandOutlineWidth);
    return true;
}

// Fallback ----------------------------------------------------------------------------------------------

void KT_View_GenericEQ_View::drawBandFallback(KT_Context* context, int band, vec2* buffer, int n,
    const KT_Rect& bounds, int left, int base)
{
    // The first and last entries of the buffer are the ends on the baseline, so at least one curve
    // point must fit between them.
    if (n < 3)
        return;
    const int count = n - 2;
    const float x0 = bounds.x + mMargin * mScaleX;
    buffer[0] = { x0, float(base) };
    buffer[n - 1] = { float(left - 2), float(base) };
    for (int i = 1; i <= count; ++i)
        buffer[i].y = 0;
    // The shapes work on y offsets by point index, starting after the baseline point. The gain is
    // doubled for two units per dB; the vertical scale is applied inside the shape methods.
    addShapeForType(buffer + 1, count, mBandTypes[band], mFrequencyM[band] * mScaleX, 2 * mGainM[band], mQM[band]);
    if (!mSeparateBands)
        for (int i = 0; i < count && size_t(i) < mCurvePoints.size(); ++i)
            mCurvePoints[size_t(i)].y += buffer[i + 1].y;
    // Turns the offsets into positions two pixels apart. With position 50 at scale 1 the shape is
    // centred on index 50 and so lands at x0 + 100, where a handle at frequency 50 is drawn.
    for (int i = 1; i <= count; ++i)
        buffer[i] = { x0 + 2 * float(i - 1), float(base) + buffer[i].y };

    if (KT_Colour* fill = getColour(kFill1 + band)) {
        context->setBlendMode(kBlendNormal);
        context->setColour(fill);
        context->fillPath(buffer, n, nullptr);
    }
    if (!selectOutlineColour(context, band))
        return;
    // With BandOutlineCompleteEQ set, the selected band is stroked over its full width, flat parts
    // included.
    if (band == mSelectedBand && mBandOutlineCompleteEQ) {
        context->strokePath(buffer + 1, count, false, mBandOutlineWidth);
        return;
    }
    // Only the part that leaves the baseline.
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (std::fabs(buffer[i].y - float(base)) > 0.3f) {
            start = i;
            break;
        }
    if (start < 0)
        return;
    int end = count;
    // The last buffer entry lies on the baseline, so a curve that stays raised up to the right
    // edge still finds an end there.
    for (int i = start + 1; i < n; ++i)
        if (std::fabs(buffer[i].y - float(base)) < 0.3f) {
            end = i;
            break;
        }
    const int from = std::min(start + 1, n - 1);
    // Both indexes are included: a curve leaving the line at 40 and returning at 90 is stroked
    // from 41 to 90, which is 50 points. Fewer than two points make no line.
    if (end - from + 1 >= 2)
        context->strokePath(buffer + from, end - from + 1, false, mBandOutlineWidth);
}

void KT_View_GenericEQ_View::addPeakShape(vec2* points, int count, float position, float gain, float q)
{
    const int i0 = toIndex(position);
    // The narrowing factor runs from 1 at Q 0 to 7 at Q 100. For 301 points at scale 1 that means
    // 50 points on either side of the peak at Q 0 and 7 at Q 100.
    const float k = 0.06f * q + 1;
    const float step = 0.02f * k / mScaleX;
    // The ease is a polynomial sine, good only while u stays within 0..1: each side of the peak is held to
    // the 1 / step points over which u runs through that range (beyond, the polynomial shoots off).
    const int half = std::min(toIndex(0.5f * float(count) / k), toIndex(1 / step));
    const float amount = gain * mScaleY;
    float u = 1;
    // Walks outwards from the peak, u falling from 1 (full height) towards 0. The centre point
    // belongs to this loop and is excluded from the left one, so it isn't added twice. Subtracting
    // raises the curve, since y grows downwards.
    for (int i = i0; i < i0 + half && i < count; ++i, u -= step)
        if (i >= 0)
            points[i].y -= ease(kPi * u * u - kPi / 2) * amount;
    int from = i0 - half;
    u = 0;
    if (from < 0) {
        // A left flank that begins before the buffer is entered part-way up: with half = 50, i0 =
        // 20 and a step of 0.02, index 0 starts at u = 30 * 0.02 = 0.6.
        u = float(half - i0) * step;
        from = 0;
    }
    for (int i = from; i < i0 && i < count; ++i, u += step)
        points[i].y -= ease(kPi * u * u - kPi / 2) * amount;
}

namespace {

// The shelf rule on points seen through at(): flat to flatEnd, then the eased transition of length t.
template <typename At>
void addShelf(At at, int count, int flatEnd, int t, float amount)
{
    for (int i = 0; i < std::min(flatEnd, count); ++i)
        at(i).y -= amount;
    float u = 1;
    // At u = 1 the ease is at full height and joins the flat part without a jump; towards u = 0 it
    // dies out. The loop also steps through indexes outside the buffer, so that u is right when it
    // enters, and just the write is guarded.
    for (int i = flatEnd; i < flatEnd + t; ++i, u -= 1.0f / float(t))
        if (i >= 0 && i < count)
            at(i).y -= ease((u * u + 2 * u) * kPi / 3 - kPi / 2) * amount;
}

template <typename At>
void addLowPass(At at, int count, float position, float gain, float q, float sy)
{
    const float qn = q / 100;
    const float b = -(gain + 48);
    // The level at the cut-off point. With a gain of 0 the plateau is raised by 48 and this point
    // by 42 at Q 0 but by 66 at Q 100, which forms the resonance hump.
    const float c = 6 + b - 24 * qn * qn;
    // Q narrows the transition from both sides. For 301 points and position 100 it spans 9 to 190
    // at Q 0 and 35 to 164 at Q 100.
    const int a1 = toIndex(position + 0.26f * q - 0.3f * float(count));
    const int mid = toIndex(position);
    const int a2 = toIndex(position + 0.3f * float(count) - 0.26f * q);
    for (int i = 0; i < std::min(a1, count); ++i)
        at(i).y += b * sy;
    // Both pieces take the same level and slope value at mid, so they meet there. The second ends
    // at offset 0 with slope 0, and the points from a2 on keep what they had.
    addCubic(at, count, a1, mid, b, 0, c, -b / 2, sy);
    addCubic(at, count, mid, a2, c, -b / 2, 0, 0, sy);
}

} // namespace

void KT_View_GenericEQ_View::addLowShelfShape(vec2* points, int count, float position, float gain, float q)
{
    const float qn = q / 100;
    // Falls from 1 at Q 0 to 1/6 at Q 100. For 301 points the transition shrinks from 245 to 45
    // points.
    const float k = 1 / (5 * qn * qn + 1);
    addShelf([points](int i) -> vec2& { return points[i]; }, count,
        toIndex(position - 5 - 0.15f * float(count) * k), toIndex(0.8f * float(count) * k + 5), gain * mScaleY);
}

void KT_View_GenericEQ_View::addHighShelfShape(vec2* points, int count, float position, float gain, float q)
{
    const float qn = q / 100;
    const float k = 1 / (5 * qn * qn + 1);
    const int flatStart = toIndex(position + 5 + 0.15f * float(count) * k);
    // Seen through the reversed index, the shelf's flat part lies at the right end. With 301
    // points and flatStart at 200, the 101 flat points are indexes 300 down to 200.
    addShelf([points, count](int i) -> vec2& { return points[count - 1 - i]; }, count, count - flatStart,
        toIndex(0.8f * float(count) * k + 5), gain * mScaleY);
}

void KT_View_GenericEQ_View::addLowPassShape(vec2* points, int count, float position, float gain, float q)
{
    addLowPass([points](int i) -> vec2& { return points[i]; }, count, position, gain, q, mScaleY);
}

void KT_View_GenericEQ_View::addHighPassShape(vec2* points, int count, float position, float gain, float q)
{
    // The position must be mirrored along with the index: position 100 of 301 points becomes 200,
    // which the reversed access maps back to index 100.
    addLowPass([points, count](int i) -> vec2& { return points[count - 1 - i]; }, count,
        float(count - 1) - position, gain, q, mScaleY);
}

void KT_View_GenericEQ_View::addBandPassShape(vec2* points, int count, float position, float gain, float q)
{
    const float qn = q / 100;
    // The top of the band, raised by 48 at Q 0 and gain 0, and by 72 at Q 100. Both cubics have
    // slope 0 there and at their outer ends, and points outside a1 to a2 are left alone.
    const float b = -24 * qn * qn - (gain + 48);
    const int a1 = toIndex(position + 0.24f * q - 0.3f * float(count));
    const int mid = toIndex(position);
    const int a2 = toIndex(position + 0.3f * float(count) - 0.24f * q);
    auto at = [points](int i) -> vec2& { return points[i]; };
    addCubic(at, count, a1, mid, 0, 0, b, 0, mScaleY);
    addCubic(at, count, mid, a2, b, 0, 0, 0, mScaleY);
}

void KT_View_GenericEQ_View::addShapeForType(vec2* points, int count, int type, float position, float gain, float q)
{
    switch (type) {
    case kPeak: addPeakShape(points, count, position, gain, q); break;
    case kBandPass: addBandPassShape(points, count, position, gain, q); break;
    case kLowShelf: addLowShelfShape(points, count, position, gain, q); break;
    case kLowPass: addLowPassShape(points, count, position, gain, q); break;
    case kHighShelf: addHighShelfShape(points, count, position, gain, q); break;
    case kHighPass: addHighPassShape(points, count, position, gain, q); break;
    default: break;
    }
}

// Paint -------------------------------------------------------------------------------------------------

void KT_View_GenericEQ_View::strokeCurvePoints(KT_Context* context)
{
    // Simplifying works on a copy because mCurvePoints must keep its length: draw compares that
    // length with the wanted count and would otherwise rebuild its buffers on the next call.
    std::vector<vec2> points(mCurvePoints);
    simplifyPath(points, 0, 0.1f);
    context->strokePath(points, false, mMeterLineWidth);
}

void KT_View_GenericEQ_View::drawBandHandle(KT_Context* context, int band, float levelOffset)
{
    const KT_Rect& r = mBounds;
    const float sx = mScaleX, sy = mScaleY;
    const float hw = mHandleBoxes[band].x, hh = mHandleBoxes[band].y;
    // Uses the same rule as makeSpline, two units per frequency step and per dB, so the handle
    // sits on its curve. Frequency 50 and 6 dB at scale 1 give 110 from the left edge with the
    // default margin, and 12 above the centre.
    const vec2 centre { r.x + mMargin * sx + 2 * mFrequency[band] * sx, r.y + levelOffset - 2 * mGain[band] * sy };
    KT_Colour* body = getColour(kHandle1 + band);
    if (body)
        context->setColour(body);
    else
        context->setColourRGBA(1, 1, 1, 1);
    // The size is scaled by the vertical factor alone, which keeps the handle round when the view
    // is stretched unevenly.
    context->fillCircle(centre, hw * 0.5f * sy);
    // Without a colour of its own the handle is a plain white disc, with no outline, highlight or
    // number.
    if (!body)
        return;
    if (KT_Colour* outline = getColour(kHandleOutline)) {
        const float inactive = band == mSelectedBand ? 1.0f : mHandleInactiveAlpha;
        context->setColourRGBA(outline->red, outline->green, outline->blue, outline->alpha * inactive);
        context->strokeCircle(centre, 0.45f * hw * sy + 0.025f * sy, 0.05f * sy);
    }
    if (mHandleHighlightAlpha != 0) {
        context->setColourRGBA(1, 1, 1, mHandleHighlightAlpha);
        const float shift = 0.2f * hw * sy;
        context->fillCircle({ centre.x - shift, centre.y - shift }, 0.2f * hw * sy);
    }
    if (KT_Colour* text = getColour(kHandleText)) {
        if (getFont())
            context->setFont(getFont());
        context->setFontSize(getFontSize());
        context->setColour(text);
        char number[12];
        std::snprintf(number, sizeof number, "%d", band + 1);
        const float bw = 1.15f * hw * sx, bh = 1.15f * hh * sy;
        const float hitY = r.y + r.h / 2 - 2 * mGain[band] * sy;
        const KT_Rect box { centre.x - bw / 2, hitY - bh / 2 + getFontVOffset(), bw, bh };
        context->drawText(number, &box, getFontAlignment(), getFontVAlignment());
    }
}

void KT_View_GenericEQ_View::drawGainHandle(KT_Context* context, float levelOffset)
{
    if (KT_Colour* colour = getColour(kGainHandle))
        context->setColour(colour);
    else
        context->setColourRGBA(1, 1, 1, 1);
    const KT_Rect& r = mBounds;
    const float sx = mScaleX, sy = mScaleY;
    // Drawn within the ±24 dB the view shows, however far the gain was dragged.
    const float g = std::clamp(mOutputGain, -24.0f, 24.0f);
    // A triangle pointing left. With the default margin of 10 its 20-unit box is centred on the
    // right edge of the view and on the gain level, so the clip set in draw cuts off its right
    // half.
    const vec2 unit[3] = { { 0, 0.5f }, { 1, 0 }, { 1, 1 } };
    vec2 triangle[3];
    for (int i = 0; i < 3; ++i)
        triangle[i] = { r.x + r.w + mMargin * sx - 20 * sx + unit[i].x * 20 * sx,
            r.y + levelOffset + mMargin * sy - 20 * sy + unit[i].y * 20 * sy - 2 * g * sy };
    context->fillPath(triangle, 3, nullptr);
}

// Paints from back to front: background, band curves, summed curve, meter curves, handles. The
// band pass and the meter pass share mCurvePoints, and the saved context state must be restored at
// the end, so an early return in between would leave the clip in place.
void KT_View_GenericEQ_View::draw(KT_Context* context)
{
    // The layouts come from the mode parameter's value names once one is bound.
    if (!mConfigurationsBuilt)
        buildFilterConfigurations();
    const KT_Rect r = mBounds;
    const float sx = mScaleX;
    context->saveState();
    context->setClipRect(r);

    if (KT_Graphic* background = getGraphic(0))
        background->draw(context, r, 0);
    if (KT_Colour* colour = getColour(kBackground)) {
        context->setColour(colour);
        context->fillRect(r);
    }
    if (KT_Colour* colour = getColour(kBorder)) {
        context->setColour(colour);
        context->strokeRect({ r.x + 0.5f, r.y + 0.5f, r.w - 1, r.h - 1 }, 1);
    }

    // One point per reference step, scaled with the width: 301 at scale 1 and 602 at scale 2. At
    // least two are kept because splineBand divides by the count less one.
    const int n = std::max(toIndex(float(mCurveResolution) * sx), 2);
    // A changed HandleSize reaches the handle boxes when the point count changes or while the view
    // is in edit mode.
    if (int(mCurvePoints.size()) != n) {
        mCurvePoints.assign(size_t(n), { 0, 0 });
        mFallbackPoints.assign(size_t(n) + 2, { 0, 0 });
        for (vec2& box : mHandleBoxes)
            box = { mHandleSize, mHandleSize };
    } else if (getEditState() & kEditMode) {
        for (vec2& box : mHandleBoxes)
            box = { mHandleSize, mHandleSize };
    }

    const float x0 = r.x + mMargin * sx;
    const float dx = (r.w - 2 * mMargin * sx) / float(n + 1);
    // Modes above 1 rest their curves 10 pixels above the lower edge, the others on the centre: in
    // a view 117 high that is 107 or 58 from the top.
    const float yb = mCurrentMode > 1 ? r.y + r.h - 10 : r.y + (r.h - 1) * 0.5f;
    auto resetCurve = [&] {
        for (int i = 0; i < n; ++i)
            mCurvePoints[size_t(i)] = { x0 + float(i) * dx, yb };
    };
    auto drawBand = [&](int band) {
        if (splineBand(context, band, n, false))
            return;
        debugPrint("can't spline band %d for %d points", band, n);
        // The fallback buffer is two entries longer than the curve, for the baseline points at its
        // ends.
        drawBandFallback(context, band, mFallbackPoints.data(), n + 2, r, int(x0), int(yb));
    };

    // Without a value colour this whole pass is skipped, including band fills, outlines and the
    // neutral line.
    if (KT_Colour* value = getColour(kValue)) {
        resetCurve();
        for (int band = 0; band < mBandCount; ++band)
            if (band != mSelectedBand)
                drawBand(band);
        // Drawn after the others so that its fill and outline lie on top. The range is checked
        // because the selection can be -1 or lie beyond the bands of a smaller layout.
        if (mSelectedBand >= 0 && mSelectedBand < mBandCount)
            drawBand(mSelectedBand);
        if (KT_Colour* neutral = getColour(kNeutralLine)) {
            context->setColour(neutral);
            context->drawLine({ x0, yb }, { x0 + float(2 * mCurveResolution - 1) * sx, yb }, mNeutralLineWidth);
        }
        if (!mSeparateBands) {
            // Set again here because drawing the bands has changed the current colour.
            context->setColour(value);
            strokeCurvePoints(context);
        }
    }

    if (KT_Colour* meter = getColour(kMeter)) {
        context->setColour(meter);
        // Clears the sum of the band pass, which the meter values would otherwise be added to.
        if (!mSeparateBands)
            resetCurve();
        for (int band = 0; band < mBandCount; ++band) {
            if (splineBand(context, band, n, true))
                continue;
            debugPrint("can't meter spline band %d for %d points", band, n);
            addShapeForType(mCurvePoints.data(), n, mBandTypes[band], mFrequencyM[band] * sx, 2 * mGainM[band],
                mQM[band]);
        }
        if (!mSeparateBands)
            strokeCurvePoints(context);
    }

    // Handles come after the curves so they stay visible on top, and they show the set values, not
    // the metered ones.
    for (int band = 0; band < mBandCount; ++band)
        drawBandHandle(context, band, (r.h - 1) * 0.5f);
    drawGainHandle(context, (r.h - 1) * 0.5f);
    context->restoreState();
}
