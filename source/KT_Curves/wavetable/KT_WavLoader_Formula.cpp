// Wave, Spectrum and Phase: a formula evaluated per sample or per spectrum bin
// of every frame of a range, blended into the target table.
#include "KT_FFT.h"
#include "KT_Formula.h"
#include "KT_Log.h"
#include "KT_UnorderedSpline.h"
#include "KT_WavLoader.h"
#include "KT_WavLoaderPrivate.h"
#include "KT_math.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A formula closure receives a single context pointer, so this pairs the loader with the table to
// read.
struct TableContext {
    KT_WavLoader* loader;
    int code;
};

double envClosure(void* c, double t) { return static_cast<KT_WavLoader*>(c)->envelopeValue(t); }
// The three filter closures differ only in the kind they pass: 0 low, 1 band, 2 high.
double lowpassClosure(void* c, double in, double cutoff, double res)
{
    return static_cast<KT_WavLoader*>(c)->filter(0, in, cutoff, res);
}
double bandpassClosure(void* c, double in, double cutoff, double res)
{
    return static_cast<KT_WavLoader*>(c)->filter(1, in, cutoff, res);
}
double highpassClosure(void* c, double in, double cutoff, double res)
{
    return static_cast<KT_WavLoader*>(c)->filter(2, in, cutoff, res);
}
double sampleClosure(void* c, double frame, double index)
{
    auto* t = static_cast<TableContext*>(c);
    return t->loader->tableSample(t->code, frame, index);
}
double linearClosure(void* c, double frame, double position)
{
    auto* t = static_cast<TableContext*>(c);
    return t->loader->tableSampleLinear(t->code, frame, position);
}
// The first formula argument is accepted but ignored; the second is the position on the curve.
double curveClosure(void* c, double, double x) { return static_cast<KT_WavLoader*>(c)->curveValue(x); }

// Releases the compiled formula on every way out of generateFrames, including the early error
// returns.
struct FormulaHolder {
    KT_Formula::Node* node = nullptr;
    ~FormulaHolder() { KT_Formula::release(node); }
};

} // namespace

double KT_WavLoader::tableSample(int code, double frame, double index) const
{
    const float* t = table(code);
    // Written as negated ranges so that NaN fails too, and done before the casts, because
    // converting a negative or huge double to size_t is undefined. Index 2047.9 still reads sample
    // 2047.
    if (!t || !(frame >= 0 && frame < frameCapacity) || !(index >= 0 && index < kFrameSize))
        return 0;
    return t[size_t(frame) * kFrameSize + size_t(index)];
}

// Only the position is interpolated; the frame is truncated. The neighbour of sample 2047 counts
// as 0, so position 2047.5 gives half of that sample.
double KT_WavLoader::tableSampleLinear(int code, double frame, double position) const
{
    if (!std::isfinite(position) || std::fabs(position) > 1e9)
        return 0;
    const double i = std::trunc(position);
    const double a = tableSample(code, frame, i);
    const double b = tableSample(code, frame, i + 1);
    return a + (b - a) * (position - i);
}

// Walks the eight segments, taking each passed length off `t`. With times 0.25 and 0.5 and levels
// 0, 1 and 0.5, t = 0.5 lies 0.25 into the second segment, so x is 0.5 and the linear result 0.75.
// Past the last segment the final level holds.
double KT_WavLoader::envelopeValue(double t) const
{
    if (t < 0)
        return envelopeLevels[0];
    for (int i = 1; i <= 8; ++i) {
        const double length = envelopeTimes[i - 1];
        // A segment without length is a jump: the next one starts at this segment's end level.
        // Skipping it also avoids a division by zero.
        if (length <= 0)
            continue;
        if (t >= length) {
            t -= length;
            continue;
        }
        const double a = envelopeLevels[i - 1];
        const double d = envelopeLevels[i] - a;
        if (d == 0)
            return a;
        const double x = t / length;
        // The logarithmic and exponential shapes work on the size of the change, and the sign
        // mirrors them for falling segments. Both give exactly 0 at x = 0 and the full change at x
        // = 1. For a rise of 3 at x = 0.5, the logarithmic one has gained sqrt(4) - 1 = 1.
        const double sign = d < 0 ? -1.0 : 1.0;
        switch (envelopeCurve) {
        case EnvQuadric: return a + (1 - (1 - x) * (1 - x)) * d;
        case EnvLogarithmic: return a + sign * (std::pow(std::fabs(d) + 1, x) - 1);
        case EnvExponential: {
            const double e = M_E;
            const double w = std::log((std::exp(std::fabs(d) + 1) - e) * x + e);
            return a + sign * (w - 1);
        }
        default: return a + x * d;
        }
    }
    return envelopeLevels[8];
}

double KT_WavLoader::curveValue(double x) const
{
    if (curves.size() != 1)
        return 0;
    return curves[0]->evaluate(true, float(x));
}

// Slots are handed out by call order, and generateFrames restarts the count before each
// evaluation. The nth filter call of a formula thus finds its own state from the previous sample,
// as long as the calls come in the same order.
double KT_WavLoader::filter(int kind, double in, double c, double r)
{
    if (mFiltersUsed >= kFilterSlots)
        return 0;
    FilterSlot& s = mFilters[mFiltersUsed++];
    // Cutoff 0 to 1 maps to 20 to 120 before the offset. With the offset of 12 set by
    // generateFrames, `f` stays at or below 1.32, short of the zero of the divisor below at about
    // 1.526.
    const double note = std::min(120.0, std::max(20.0, 100 * c + 20)) + s.pitchOffset;
    const double f = note * 0.01;
    s.g = (0.8280682254 * f + f * f + 0.2399075636) * (0.2226353671 * f + f * f + 0.671130368) * 0.04281190807
        / ((f - 1.52631795) * (f - 6.812407585) * (f * f - 2.694492594 * f + 2.276450852));
    // Damping, the inverse of resonance: r = 0 gives about 1.41, r = 1 about 0.093. Squaring makes
    // the sign of `r` irrelevant.
    s.k = 1 / std::max(0.707, 10 * r * r + 0.707);
    s.a1 = 1 / (1 + s.g * (s.g + s.k));
    s.a2 = s.g * s.a1;
    s.a3 = s.g * s.a2;
    const double h = in - s.ic2;
    const double bp = s.a1 * s.ic1 + s.a2 * h;
    const double lp = s.ic2 + s.a2 * s.ic1 + s.a3 * h;
    // Both outputs must be computed before this point, as they need the old state.
    s.ic1 = 2 * bp - s.ic1;
    s.ic2 = 2 * lp - s.ic2;
    switch (kind) {
    case 0: return lp;
    case 1: return bp;
    default: return in - s.k * bp - lp;
    }
}

// Compiles the formula once, then evaluates it for each sample or bin of each frame and blends the
// finished frame into the target. Filter state and the previous results `value` and `yz` are
// cleared per command, not per frame, so they carry over from one frame to the next.
int KT_WavLoader::generateFrames(int mode)
{
    for (FilterSlot& s : mFilters)
        s = FilterSlot { 0, 0, 0, 0, 0, 0, 0, 44100, 1.0 / 44100, 12 };
    mFiltersUsed = 0;

    Variables& v = mVars;
    // The bindings hold raw pointers to these entries and to `mVars`, so both must stay in place
    // until the last evaluation.
    TableContext contexts[3] = { { this, Aux1 }, { this, Aux2 }, { this, Main } };
    using namespace KT_Formula;
    // "x" and "y" are second names for the variables behind "input" and "value". The number added
    // to Closure0 is the closure's argument count without the context pointer and must match its
    // signature.
    const Binding bindings[] = {
        bindVariable("phase", &v.phase),
        bindVariable("table", &v.table),
        bindVariable("input", &v.input),
        bindVariable("x", &v.input),
        bindVariable("value", &v.value),
        bindVariable("y", &v.value),
        bindVariable("yz", &v.yz),
        bindVariable("index", &v.index),
        bindVariable("frame", &v.frame),
        bindVariable("aux1", &v.aux1),
        bindVariable("aux2", &v.aux2),
        bindVariable("main", &v.main),
        bindVariable("rand", &v.rand),
        bindVariable("randf", &v.randf),
        bindVariable("rands", &v.rands),
        bindFunction("env", &envClosure, Closure0 + 1, this),
        bindFunction("lowpass", &lowpassClosure, Closure0 + 3, this),
        bindFunction("bandpass", &bandpassClosure, Closure0 + 3, this),
        bindFunction("highpass", &highpassClosure, Closure0 + 3, this),
        bindFunction("aux1_fi", &sampleClosure, Closure0 + 2, &contexts[0]),
        bindFunction("aux2_fi", &sampleClosure, Closure0 + 2, &contexts[1]),
        bindFunction("main_fi", &sampleClosure, Closure0 + 2, &contexts[2]),
        bindFunction("aux1_fp", &linearClosure, Closure0 + 2, &contexts[0]),
        bindFunction("aux2_fp", &linearClosure, Closure0 + 2, &contexts[1]),
        bindFunction("main_fp", &linearClosure, Closure0 + 2, &contexts[2]),
        bindFunction("curve", &curveClosure, Closure0 + 2, this),
    };
    // Guards the literal 26 passed to compile; adding a binding means changing both.
    static_assert(sizeof(bindings) / sizeof(bindings[0]) == 26);

    FormulaHolder formula;
    int errorPosition = 0;
    formula.node = compile(mFormula ? mFormula : "", bindings, 26, &errorPosition);
    if (!formula.node) {
        debugPrint(KT_LogLevel::warning, "parse error while compiling at %d", errorPosition);
        return 9;
    }

    // A range may run downwards: start 5 and end 2 visit 5, 4, 3, 2. `table` follows the order of
    // visits, here 0, 0.25, 0.5, 0.75, and never reaches 1.
    const int step = endFrame >= startFrame ? 1 : -1;
    const int n = std::abs(endFrame - startFrame) + 1;
    int first = 0;
    int count = kFrameSize;
    if (mode != ModeWave) {
        lowestBin = std::clamp(lowestBin, 0, kBins - 1);
        // Phase mode works one slot further on (see `worked`), so its highest bin is 1022: 1024 +
        // 1022 + 1 = 2047 is the last element of the frame.
        highestBin = std::clamp(highestBin, 0, mode == ModePhase ? kBins - 2 : kBins - 1);
        if (highestBin < lowestBin) {
            debugPrint(KT_LogLevel::error, "Error: highestBin %d < lowestBin %d", highestBin, lowestBin);
            return 9;
        }
        first = lowestBin;
        count = highestBin - lowestBin + 1;
    }

    v = Variables {};
    float* target = table(targetTable);
    const float* tables[3] = { aux1Table, aux2Table, mainTable };
    Scratch& s = *mScratch;
    for (int k = 0; k < n; ++k) {
        const int f = startFrame + k * step;
        float* frame = target + size_t(f) * kFrameSize;
        if (mode != ModeWave) {
            // Turns the frame into polar form in place: magnitudes in the first half, phases in
            // the second. Blending then acts on those values, and the frame is converted back
            // after it.
            mFft->FFT(11, frame, s.spectrum);
            KT_math::spectrum_magnitude_phase(s.magnitudes, s.phases, s.spectrum, kFrameSize);
            std::memcpy(frame, s.magnitudes, sizeof(float) * kBins);
            std::memcpy(frame + kBins, s.phases, sizeof(float) * kBins);
        }
        float* worked = mode == ModeWave ? frame : mode == ModeSpectrum ? frame + first : frame + kBins + first + 1;
        v.table = double(k) / double(n);
        v.frame = f;
        v.randf = frameRandom[std::clamp(f, 0, kMaxFrames - 1)];
        const size_t frameBase = size_t(f) * kFrameSize;
        // `phase` follows the step, not the index, so it rises even when the direction is
        // backward. `input` reads the frame as it was, since results are held back until the frame
        // is complete. Each call draws a random number, and restarting the filter count here keeps
        // every filter call on its slot.
        auto setVariables = [&](int i, int index) {
            v.phase = double(i) / double(count);
            v.input = worked[index - first];
            v.index = index;
            v.aux1 = tables[0][frameBase + size_t(index)];
            v.aux2 = tables[1][frameBase + size_t(index)];
            v.main = tables[2][frameBase + size_t(index)];
            v.rand = nextRandom();
            v.rands = sampleRandom[index];
            mFiltersUsed = 0;
        };
        // Backward mirrors the range: first 1 and count 4 give 4, 3, 2, 1.
        auto indexOf = [&](int i) { return direction == Backward ? first + count - 1 - i : first + i; };
        // A wave frame is run through once with the results dropped, so filters and feedback have
        // settled and the kept pass starts from the state at the end of a cycle.
        if (mode == ModeWave) {
            for (int i = 0; i < count; ++i) {
                setVariables(i, indexOf(i));
                const double r = evaluate(formula.node);
                v.yz = v.value;
                v.value = r;
            }
        }
        for (int i = 0; i < count; ++i) {
            const int index = indexOf(i);
            setVariables(i, index);
            double r = evaluate(formula.node);
            // Both tests must precede the clamp, which would turn infinity into 16 and let NaN
            // through.
            if (std::isnan(r))
                return 10;
            if (std::isinf(r))
                return 11;
            r = std::clamp(r, -16.0, 16.0);
            // Stored by index, not by step, so results line up with `worked` in either direction.
            s.results[index - first] = float(r);
            v.yz = v.value;
            v.value = r;
        }
        blendSamples(worked, s.results, count, blendMode);
        if (mode != ModeWave) {
            KT_math::spectrum_from_polar(s.spectrum, frame, frame + kBins, kFrameSize);
            mFft->IFFT(11, s.spectrum, frame);
        }
    }
    return 0;
}
