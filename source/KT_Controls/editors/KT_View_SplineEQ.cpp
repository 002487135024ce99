/*
 * Keeps a small table of filter bands as the one state that drawing, mouse gestures and port
 * values share. Incoming port values and gestures change a band and ask for a redraw; gestures
 * also send the new value out through its port. Each draw recomputes the plot rectangle, then
 * every band's response curve and handle position, and finally sums the stored curves. Hit testing
 * reads the handle positions that drawing left behind, so a band can't be picked before the view
 * has been drawn. Curves are stored relative to the plot and moved to screen positions only when
 * painted.
 */
#include "KT_View_SplineEQ.h"

#include "KT_BuiltinControls.h"
#include "KT_Context.h"
#include "KT_FastMath.h"
#include "KT_Log.h"
#include "KT_NaturalSpline.h"
#include "KT_ViewMan.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <string>

namespace {

constexpr int32_t kFloatKinds[] = { KT_parameter::kKindContinuous };

// The order must match the Colour enum, because drawing picks a slot as a group's first entry plus
// the band index: the fill of band index 2 is kFill1 + 2 = 13, "Fill3".
constexpr char kColourNames[KT_View_SplineEQ::kNumColours][32] = { "Background", "Zero Line", "Mixed Curve",
    "Handle1", "Handle2", "Handle3", "Handle4", "Curve1", "Curve2", "Curve3", "Curve4", "Fill1", "Fill2", "Fill3",
    "Fill4", "HoveredHandle1", "HoveredHandle2", "HoveredHandle3", "HoveredHandle4", "HoveredCurve1",
    "HoveredCurve2", "HoveredCurve3", "HoveredCurve4", "HoveredFill1", "HoveredFill2", "HoveredFill3",
    "HoveredFill4" };
constexpr char kGraphicNames[][32] = { "Background" };

constexpr int kResponsePoints = 200; // evenly spread, plus the handle's x and the right edge

// tan for the bilinear prewarp: the rational function approximates tan(x) / x (1 at 0, a pole at pi / 2,
// a zero at pi), so it is scaled by x.
float approxTan(float x)
{
    // The argument is pi * frequency / 48000, so it stays below the pole at pi / 2 for frequencies
    // under 24 kHz; 20 kHz gives about 1.31.
    return x * 0.7197523f * (x + 3.4828176f) * (x - 3.1587996f) * (x - 16.588167f)
        / ((x + 9.960001f) * (x + 1.5766186f) * (x - 1.570797f) * (x - 5.3251066f));
}

float clampf(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

// Appends count consecutive ports and advances next, so the order of the calls fixes the port
// numbers that setParameterValue and sendValue rely on.
void addBandPorts(std::vector<KT_PortDescriptor>& table, const char* base, int& next, int count)
{
    for (int i = 1; i <= count; ++i) {
        KT_PortDescriptor d {};
        d.index = next++;
        if (count == 1)
            std::snprintf(d.name, sizeof d.name, "%s", base);
        else
            std::snprintf(d.name, sizeof d.name, "%s Band %d", base, i);
        d.numKinds = 1;
        d.kinds = kFloatKinds;
        table.push_back(d);
    }
}

void addPort(std::vector<KT_PortDescriptor>& table, const char* name, int& next)
{
    KT_PortDescriptor d {};
    d.index = next++;
    std::snprintf(d.name, sizeof d.name, "%s", name);
    d.numKinds = 1;
    d.kinds = kFloatKinds;
    table.push_back(d);
}

} // namespace

void KT_View_SplineEQ::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &create, int(sizeof(KT_View_SplineEQ)), 221, 117, 0x1700, 3);
}

KT_GuiObject* KT_View_SplineEQ::create(void* viewMan, const float* bounds)
{
    const KT_Rect rect { bounds[0], bounds[1], bounds[2], bounds[3] };
    return new KT_View_SplineEQ(static_cast<KT_ViewMan*>(viewMan), &rect);
}

KT_View_SplineEQ::KT_View_SplineEQ(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_FontControl(viewMan, bounds)
{
    mCreator = &KT_View_SplineEQ::create;
    setDefaultName("EQ_Spline_View");

    // Groups of eight give frequency ports 0 to 7, gain 8 to 15 and Q 16 to 23; global gain, morph
    // and morph gain follow as 24, 25 and 26.
    int next = 0;
    mPortDescriptors.reserve(kNumPorts);
    addBandPorts(mPortDescriptors, "Freq", next, kBandGroups);
    addBandPorts(mPortDescriptors, "Gain", next, kBandGroups);
    addBandPorts(mPortDescriptors, "Q", next, kBandGroups);
    addPort(mPortDescriptors, "Global Gain", next);
    addPort(mPortDescriptors, "Snapshot Morph", next);
    addPort(mPortDescriptors, "Morph Gain 1", next);

    // The descriptor carries bare pointers. The port table is a member and the name tables are
    // static, so what they point to outlives this constructor.
    KT_ControlClassDescriptor d;
    d.numPorts = int32_t(mPortDescriptors.size());
    d.portDescriptors = mPortDescriptors.data();
    d.numColours = kNumColours;
    d.colourNames = kColourNames;
    d.numGraphics = int32_t(std::size(kGraphicNames));
    d.graphicNames = kGraphicNames;
    initSlots(d);

    updatePlot();
    setRanges(20, 20, -12, 12, 0.1f, 12);
    const struct {
        int32_t type;
        float frequency;
    } initial[] = { { kLowShelf, 100 }, { kPeak, 500 }, { kPeak, 2000 }, { kHighShelf, 10000 } };
    for (const auto& b : initial) {
        SplineEQBand band;
        band.type = b.type;
        band.frequency = b.frequency;
        band.gain = 0;
        band.q = 1;
        // The index equals the band's place in mBands. Colours, ports and the hover test use it
        // interchangeably with the vector position, so bands must not be reordered or removed
        // without renumbering.
        band.index = int32_t(mBands.size());
        mBands.push_back(band);
    }
}

KT_View_SplineEQ::~KT_View_SplineEQ() = default;

// Only the minimum frequency is limited. The mappings divide by the differences of these pairs, so
// each maximum must differ from its minimum, and the Q curve also needs minQ < 4 < maxQ. No redraw
// is requested here.
void KT_View_SplineEQ::setRanges(float minFrequency, float maxFrequencyKHz, float minGain, float maxGain,
    float minQ, float maxQ)
{
    mMinFrequency = minFrequency > 10 ? std::min(minFrequency, 30000.0f) : 10;
    mMaxFrequency = maxFrequencyKHz * 1000;
    mMinGain = minGain;
    mMaxGain = maxGain;
    mMinQ = minQ;
    mMaxQ = maxQ;
}

// Mappings ----------------------------------------------------------------------------------------------

float KT_View_SplineEQ::pitchToHertz(float pitch)
{
    // Simplifies to 55 * 2^(pitch / 12): pitch 0 is 55 Hz, 12 is 110 Hz and 36 is 440 Hz.
    return 110 * fastExp2((pitch + 57 - 69) / 12);
}

float KT_View_SplineEQ::hertzToPitch(float hertz)
{
    // The reference is computed once, on the first call. At 440 Hz the logarithms cancel and 69 -
    // 33 leaves pitch 36, the inverse of pitchToHertz.
    static const float log2Of440 = fastLog2(440);
    return (fastLog2(hertz) - log2Of440) * 12 + 69 - 33;
}

// k makes 50 % land on Q 4 between the range's ends.
float KT_View_SplineEQ::qFromPercent(float percent) const
{
    // For Q 0.1 to 12 the ratio is 3.9 / 11.9, about 0.328, and k about 0.62. At 50 % the power 1
    // / k turns 0.5 back into 0.328, and 0.328 * 11.9 + 0.1 is Q 4. At 0 % the logarithm is minus
    // infinity and its exponential 0, which yields mMinQ.
    const float k = -std::log(2.0f) / std::log((4 - mMinQ) / (mMaxQ - mMinQ));
    return std::exp(std::log(percent * 0.01f) / k) * (mMaxQ - mMinQ) + mMinQ;
}

float KT_View_SplineEQ::percentFromQ(float q) const
{
    const float k = -std::log(2.0f) / std::log((4 - mMinQ) / (mMaxQ - mMinQ));
    // The clamp keeps the base of the power from going negative, which would give no number, and
    // holds a Q outside the range at 0 or 100 %. With the default range, Q 1 is about 20 %.
    return 100 * std::pow(clampf((q - mMinQ) / (mMaxQ - mMinQ), 0, 1), k);
}

// Equal distances are equal frequency ratios: with 20 Hz to 20 kHz, half the plot width is about
// 632 Hz, the geometric mean, not 10 kHz.
float KT_View_SplineEQ::frequencyAt(float u) const
{
    const float lo = fastLog2(mMinFrequency), hi = fastLog2(mMaxFrequency);
    return std::exp2((hi - lo) * u / mW + lo);
}

float KT_View_SplineEQ::xOfFrequency(float hertz) const
{
    // Must use the same logarithm ends as frequencyAt, or a dragged handle would be drawn away
    // from the mouse. Frequencies outside the range land on the nearest edge.
    const float lo = fastLog2(mMinFrequency), hi = fastLog2(mMaxFrequency);
    return mW * (fastLog2(clampf(hertz, mMinFrequency, mMaxFrequency)) - lo) / (hi - lo);
}

// Insets the bounds by the margin on all sides: a 416 by 216 view has a 400 by 200 plot. Mappings
// and hit tests use these cached values, so this has to run before them when the bounds change.
void KT_View_SplineEQ::updatePlot()
{
    mX0 = mBounds.x + mMargin;
    mY0 = mBounds.y + mMargin;
    mW = mBounds.w - 2 * mMargin;
    mH = mBounds.h - 2 * mMargin;
}

// Values ------------------------------------------------------------------------------------------------

const void* KT_View_SplineEQ::getPortValue(int)
{
    return nullptr;
}

void KT_View_SplineEQ::setParameterValue(int port, const void* value)
{
    // The user's gesture wins over the engine's echo and automation.
    if (mDragging || mHovering)
        return;
    // The base class gets the value first, null included; only the band update below needs
    // something to read.
    KT_ViewControl::setParameterValue(port, value);
    if (!value)
        return;
    const float v = *static_cast<const float*>(value);
    const int n = kBandGroups;
    const int bands = int(mBands.size());
    if (port >= 0 && port < n) {
        // Ports of bands without a record still reach the base class and cause a redraw, but must
        // not index mBands.
        if (port < bands) {
            mBands[size_t(port)].pitch = v;
            mBands[size_t(port)].frequency = pitchToHertz(v);
        }
    } else if (port >= 8 && port < 2 * n) {
        if (port - n < bands)
            mBands[size_t(port - n)].gain = v;
    } else if (port >= 16 && port < 3 * n) {
        if (port - 2 * n < bands)
            mBands[size_t(port - 2 * n)].q = qFromPercent(v);
    } else if (port == 3 * n) {
        // Shifts the whole picture in pixels, negative being up. With gains of -12 to 12, v = 0
        // gives -0.5 mH - 0.5 mH + mH = 0, and v = 6 gives -0.25 mH, a quarter of the plot
        // upwards. The result depends on the mH of this moment.
        mGlobalOffset = mH * -0.5f + (v - mMinGain) / (mMaxGain - mMinGain) * (0 - mH) + mH;
    } else if (port == 3 * n + 1) {
        debugPrint("MORPH: %f", double(v));
    }
    invalidate();
}

void KT_View_SplineEQ::sendValue(int port, float value)
{
    // Passes the address of this call's own copy, which is gone once the function returns.
    ParameterValueSet(port, &value);
}

// Response ----------------------------------------------------------------------------------------------

void KT_View_SplineEQ::computeBandCurve(std::vector<vec2>& out, vec2& handle, SplineEQBand band)
{
    const float gainSpan = mMaxGain - mMinGain;
    float hx = xOfFrequency(band.frequency);
    if (!(hx >= 0 && hx <= mW))
        hx = 0; // a frequency that is not a number; the sort below needs ordered positions
    const float hy = mH - (band.gain - mMinGain) / gainSpan * mH;
    handle = { mX0 + hx, mY0 + hy + mGlobalOffset };
    // Each call adds a handle, so draw empties the list first and calls this once per band in
    // mBands order; hitBand depends on handle i belonging to band i.
    mHandles.push_back(handle);

    const float pi = std::numbers::pi_v<float>;
    const float w = band.frequency / mSampleRate;
    // A is the square root of the linear gain, since gain / 40 is the exponent: 12 dB gives A
    // about 2 and A * A about 4. The formulas below reach the full gain through A * A.
    const float A = std::pow(10.0f, band.gain * 0.025f);
    float K = approxTan(pi * w);
    // The numerator is built as C times the denominator plus a band-pass part weighted by a and a
    // low-pass part weighted by B. With a = B = 0 and C = 1, as at 0 dB, both are equal and the
    // response is flat.
    float v = 0, a = 0, B = 0, C = 1;
    if (band.type == kLowShelf || band.type == kHighShelf) {
        // Maps the Q range linearly to a shelf slope of 0.1 to 2, so the division by s below can't
        // meet zero while q stays within its range.
        const float s = 0.1f + 1.9f * (band.q - mMinQ) / (mMaxQ - mMinQ);
        v = 1 / s;
        if (band.type == kLowShelf) {
            K = K / std::sqrt(A);
            a = (A - 1) / s;
            // At zero frequency the gain is C + B, here A * A; at the top it is C = 1. The high
            // shelf swaps the two: C + B = 1 at the bottom and C = A * A at the top.
            B = A * A - 1;
        } else {
            K = K * std::sqrt(A);
            a = (1 - A) * A / s;
            B = 1 - A * A;
            C = A * A;
        }
    } else {
        v = 1 / (band.q * A);
        // At the centre frequency the gain is (v + a) / v = A * A, so the peak's tip has exactly
        // the band's gain, whatever its Q.
        a = (A * A - 1) / (band.q * A);
    }
    const float K2 = K * K;
    const float a0 = K2 + v * K + 1, a1 = 2 * K2 - 2, a2 = K2 - v * K + 1;
    const float b0 = C * a0 + a * K + B * K2, b1 = C * a1 + 2 * B * K2, b2 = C * a2 + B * K2 - a * K;

    std::vector<float> positions;
    positions.reserve(kResponsePoints + 2);
    // The handle's own position is sampled too, so a narrow peak between two grid points keeps its
    // full height and the curve passes through the handle. The grid stops one step short of mW,
    // hence the extra right edge.
    positions.push_back(hx);
    positions.push_back(mW);
    for (int i = 0; i < kResponsePoints; ++i)
        positions.push_back(float(i) * mW / kResponsePoints);
    // The two extra positions were put in first, and the spline needs its points from left to
    // right.
    std::sort(positions.begin(), positions.end(), [](float l, float r) { return l < r; });

    std::vector<vec2> response;
    response.reserve(positions.size());
    for (float u : positions) {
        const float omega = 2 * pi * frequencyAt(u) / mSampleRate;
        // A point on the unit circle at the angle of this frequency; the magnitude of the transfer
        // function there is the filter's gain.
        const std::complex<float> z = std::polar(1.0f, omega);
        const std::complex<float> R = (b0 * z * z + b1 * z + b2) / (a0 * z * z + a1 * z + a2);
        const float level = 20 * std::log10(std::abs(R));
        // Levels beyond the gain range aren't limited, so a curve may leave the plot vertically.
        response.push_back({ u, mH - (level - mMinGain) / gainSpan * mH });
    }
    std::vector<KT_NaturalSpline::SplineSegment> segments;
    KT_NaturalSpline::sampleNaturalCubicSpline(segments, response, out);
    const float W = mW;
    out.erase(std::remove_if(out.begin(), out.end(), [W](const vec2& p) { return p.x < 0 || p.x > W; }), out.end());
}

// Drawing -----------------------------------------------------------------------------------------------

void KT_View_SplineEQ::draw(KT_Context* c)
{
    updatePlot();
    // Both lists are refilled by the band loop below; without clearing, old handles would be hit
    // and old curves added to the sum.
    mHandles.clear();
    mBandCurves.clear();
    for (const SplineEQBand& band : mBands)
        drawBandCurve(c, band, mHoveredBand == band.index);
    // A second pass, so that no band's fill covers another band's handle.
    for (const SplineEQBand& band : mBands) {
        const bool hovered = mHoveredBand == band.index;
        c->setColour(getColour((hovered ? kHoveredHandle1 : kHandle1) + band.index));
        drawBandHandle(c, band, hovered);
    }
    c->setColour(getColour(kZeroLine));
    const float zeroY = mY0 + mH / 2 + mGlobalOffset;
    c->drawLine({ mX0, zeroY }, { mX0 + mW, zeroY }, 2);
    // Has to come after the band loop, which stores the curves it sums.
    drawMixedCurve(c);
}

void KT_View_SplineEQ::drawBandCurve(KT_Context* c, const SplineEQBand& band, bool hovered)
{
    std::vector<vec2> points;
    vec2 handle;
    computeBandCurve(points, handle, band);
    // Stored before the shift to screen positions, because sumBandCurves measures distances from
    // the plot-relative zero line at mH / 2.
    mBandCurves.push_back(points);
    for (vec2& p : points)
        p += vec2 { mX0, mY0 + mGlobalOffset };
    const float zeroY = mY0 + mH / 2 + mGlobalOffset;
    std::vector<vec2> polygon;
    polygon.reserve(points.size() + 2);
    // Starting and ending on the zero line closes the area between it and the curve, so boosts
    // fill downwards and cuts upwards.
    polygon.push_back({ mX0, zeroY });
    polygon.insert(polygon.end(), points.begin(), points.end());
    polygon.push_back({ mX0 + mW, zeroY });
    c->setColour(getColour((hovered ? kHoveredFill1 : kFill1) + band.index));
    c->fillPath(polygon);
    c->setColour(getColour((hovered ? kHoveredCurve1 : kCurve1) + band.index));
    c->strokePath(points, false, 1);
}

void KT_View_SplineEQ::drawBandHandle(KT_Context* c, const SplineEQBand& band, bool hovered)
{
    const vec2 centre { mX0 + xOfFrequency(band.frequency),
        mY0 + mH - (band.gain - mMinGain) / (mMaxGain - mMinGain) * mH + mGlobalOffset };
    if (hovered)
        drawFrequencyLabel(c, centre, band.frequency);
    c->fillCircle(centre, mRadius - 4);
    c->strokeCircle(centre, mRadius, 2);
}

void KT_View_SplineEQ::drawFrequencyLabel(KT_Context* c, vec2 centre, float hertz)
{
    const float rounded = hertz + 0.5f;
    // Adding 0.5 before cutting the fraction rounds to the nearest hertz: 999.6 becomes 1000. A
    // value that is not a number fails the comparison and shows as 0.
    const int whole = rounded > 0 ? int(std::min(rounded, 1.0e9f)) : 0; // out-of-range values held, not undefined
    const std::string text = std::to_string(whole) + " Hz";
    // The label sits right of the handle unless less than 40 pixels remain there. It goes below a
    // handle in the lower half and above one in the upper half, then moves back if it would cross
    // an edge: with the plot's bottom at 208 and the handle on it, y1 is 213 and y becomes 193.
    const float x = mX0 + mW < centre.x + 40 ? centre.x - 20 : centre.x + 20;
    const float y1 = centre.y > mY0 + mH / 2 ? centre.y + 5 : centre.y - 20;
    float y = y1;
    if (mY0 > y1 - 10)
        y = y1 + 10;
    else if (y1 + 10 > mY0 + mH)
        y = y1 - 20;
    if (getFont())
        c->setFont(getFont());
    c->setFontSize(getFontSize());
    const KT_Rect rect { x, y, 20, 10 };
    c->drawText(text.c_str(), &rect, 1, 1);
}

// Column i of the mixed curve sums every band's distance from the zero line at its i-th stored point.
void KT_View_SplineEQ::sumBandCurves(std::vector<vec2>& out) const
{
    out.clear();
    if (!(mW > 0))
        return;
    for (int i = 0; float(i) < mW; ++i) {
        float sum = 0;
        // Adding distances adds decibels, which is how filters in series combine. With mH 240 and
        // -12 to 12 dB, two curves at 6 dB both lie at y = 60; their distances of 60 sum to 120,
        // giving y = 0, or 12 dB. Curves shorter than the plot add nothing past their end.
        for (const std::vector<vec2>& curve : mBandCurves)
            if (size_t(i) < curve.size())
                sum += mH / 2 - curve[size_t(i)].y;
        out.push_back({ float(i), mH / 2 - sum });
    }
}

void KT_View_SplineEQ::drawMixedCurve(KT_Context* c)
{
    std::vector<vec2> points;
    sumBandCurves(points);
    const float W = mW;
    points.erase(std::remove_if(points.begin(), points.end(), [W](const vec2& p) { return p.x < 0 || p.x > W; }),
        points.end());
    if (points.empty())
        return;
    for (vec2& p : points)
        p += vec2 { mX0, mY0 + mGlobalOffset };
    c->setColour(getColour(kMixedCurve));
    c->strokePath(points, false, 2);
}

// Mouse -------------------------------------------------------------------------------------------------

int KT_View_SplineEQ::hitBand(vec2 p) const
{
    for (size_t i = 0; i < mHandles.size() && i < mBands.size(); ++i) {
        const vec2 h = mHandles[i];
        if (h.x - mRadius <= p.x && p.x <= h.x + mRadius && h.y - mRadius <= p.y && p.y <= h.y + mRadius)
            return int(i);
    }
    return -1;
}

bool KT_View_SplineEQ::mouseDown(vec2 point, int)
{
    const int hit = hitBand(point);
    if (hit < 0)
        return false;
    mDraggedBand = hit;
    // From here until mouseUp, setParameterValue drops incoming values, so an echo of the sent
    // ones can't pull the handle back.
    mDragging = true;
    return true;
}

void KT_View_SplineEQ::mouseDrag(vec2 point, int)
{
    if (!mDragging || mDraggedBand < 0 || mDraggedBand >= int(mBands.size()))
        return;
    SplineEQBand& band = mBands[size_t(mDraggedBand)];
    // Clamping lets the mouse leave the plot while the handle stays on its edge.
    const float u = clampf(point.x - mX0, 0, mW);
    band.frequency = frequencyAt(u);
    // Screen y grows downwards, so the distance is taken from the bottom: the top edge gives
    // mMaxGain, the bottom mMinGain.
    band.gain = mMinGain + (mH - clampf(point.y - mY0, 0, mH)) / mH * (mMaxGain - mMinGain);
    // The port carries pitch, not hertz, so this must be updated before the value is sent.
    band.pitch = hertzToPitch(band.frequency);
    invalidate();
    sendValue(band.index, band.pitch);
    sendValue(kBandGroups + band.index, band.gain);
}

void KT_View_SplineEQ::mouseUp(vec2, int)
{
    mDragging = false;
}

void KT_View_SplineEQ::doubleClick(vec2 point, int)
{
    // Unlike hitBand this doesn't stop at the first match: overlapping handles under the mouse are
    // all reset, each sending its own gain.
    for (size_t i = 0; i < mHandles.size() && i < mBands.size(); ++i) {
        const vec2 h = mHandles[i];
        if (!(h.x - mRadius <= point.x && point.x <= h.x + mRadius && h.y - mRadius <= point.y
                && point.y <= h.y + mRadius))
            continue;
        mBands[i].gain = 0;
        invalidate();
        sendValue(kBandGroups + mBands[i].index, 0);
    }
}

void KT_View_SplineEQ::mouseWheel(float steps, int)
{
    if (mHoveredBand < 0 || mHoveredBand >= kBandGroups || mHoveredBand >= int(mBands.size()))
        return;
    SplineEQBand& band = mBands[size_t(mHoveredBand)];
    // Stepping in percent rather than in Q makes low Q values finer to set; a step of 1 is one
    // percent point, and the clamp stops at the ends of the range.
    const float percent = clampf(percentFromQ(band.q) + steps, 0, 100);
    band.qPercent = percent;
    band.q = qFromPercent(percent);
    invalidate();
    sendValue(2 * kBandGroups + mHoveredBand, percent);
}

bool KT_View_SplineEQ::mouseEnter(vec2)
{
    return true;
}

void KT_View_SplineEQ::mouseMoved(vec2 point)
{
    mHoveredBand = hitBand(point);
    // Also blocks incoming values while the mouse rests on a handle, so the band stays put under
    // it.
    mHovering = mHoveredBand >= 0;
    invalidate();
}

void KT_View_SplineEQ::mouseExit()
{
    mHovering = false;
    invalidate();
}

bool KT_View_SplineEQ::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    // The null test also protects the read of item->id below.
    if (chosenIndex == 0 || !item || menuTag == 0)
        return true;
    if (menuTag == 0x7fffffff && (item->id & 0xFFFF) == 5)
        return true;
    return KT_FontControl::handleMenuItem(point, menuTag, chosenIndex, item);
}
