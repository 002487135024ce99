#pragma once
// The oversampled core of the delay: two clocked stage lines (left, right) and
// the colour stages around them. A line samples its input at the ticks of a
// modulated clock into a ring of stages, one stage per tick, and is read back
// between ticks at the internal rate. Each stage element carries, beside the
// audio, the drive, compander amount and expander threshold in force when the
// sample entered, so the decoding at the line's end and at the taps undoes
// exactly what was applied on the way in.
//
// The core runs on four-lane vectors: (left line end, right line end, left
// input, right input) for the filters around the line, and one vector per
// stage element.

#include "Brindlesky_ColorTable.h"
#include "Brindlesky_DelayMath.h"
#include "Brindlesky_ModuleSupport.h"
#include "KT_SampleDelay.h"
#include "KT_Vec4.h"

#include <array>
#include <atomic>
#include <cstdint>

// The hot loops are built twice, for x86-64-v3 and the baseline, picked when the module loads. Under
// ThreadSanitizer the picking code would run before the sanitizer's runtime, so those builds keep one; so do
// clang builds, since clang 14 names a multi-versioned function's dispatcher apart from the function and calls
// from other files would not link.
#if defined(__SANITIZE_THREAD__) || defined(__clang__)
#define BRINDLESKY_CPU_CLONES
#else
#define BRINDLESKY_CPU_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#endif

/** The level history a scope shows: the audio thread appends, the editor reads it newest first while the
    audio thread goes on. Each element and the write position are relaxed atomics, so the editor reads
    whole values, at worst a block old; nothing else is ordered by them. */
class Brindlesky_DisplayRing {
public:
    static constexpr int32_t kSize = 1024;

    /** Appends one level. [audio] */
    void write(float x)
    {
        const int32_t p = mWritePos.load(std::memory_order_relaxed);
        mValues[size_t(p)].store(x, std::memory_order_relaxed);
        mWritePos.store((p + 1) & (kSize - 1), std::memory_order_relaxed);
    }
    /** The level d writes back (0 the newest); any d stays inside the ring. [any] */
    float read(int32_t d) const
    {
        const int32_t p = mWritePos.load(std::memory_order_relaxed);
        return mValues[size_t((p + kSize - 1 - d) & (kSize - 1))].load(std::memory_order_relaxed);
    }
    /** Zeroes every level; the position stays. [audio] */
    void clear()
    {
        for (std::atomic<float>& v : mValues)
            v.store(0.0f, std::memory_order_relaxed);
    }
    int32_t writePosition() const { return mWritePos.load(std::memory_order_relaxed); }

private:
    std::array<std::atomic<float>, kSize> mValues {};
    std::atomic<int32_t> mWritePos { 0 };
};

/** One channel's stage line: tick-interpolation history, stage ring, phases and display history. */
struct Brindlesky_StageLine {
    static constexpr int32_t kHistorySize = 8;
    static constexpr int32_t kRingSize = 1 << 20;
    static constexpr int32_t kDisplaySize = Brindlesky_DisplayRing::kSize;

    sampleDelay<KT_Vec4> inputHistory { kHistorySize };
    sampleDelay<KT_Vec4> stageRing { kRingSize };
    double tickPhase = 0.0;
    double displayPhase = 0.0;
    Brindlesky_DisplayRing displayHistory;

    /** Allocates the three rings (history length 4). [main] Out of memory is the tracked allocator's failure. */
    Brindlesky_StageLine() { inputHistory.set(4); }

    /** Zeroes every allocated element of the three rings; phases stay. [audio] */
    void clear()
    {
        inputHistory.clear();
        stageRing.clear();
        displayHistory.clear();
    }

    /** Lowers or raises the stage ring to l stages; stages newly exposed by a longer line read silence. [audio] */
    void setLength(int32_t l, int32_t oldLength);
};

/** Envelope pair of a level detector, one attack and one release coefficient per lane. */
struct Brindlesky_Detector {
    KT_Vec4 attack;
    KT_Vec4 release;

    /** e follows x: attack where x >= e, release otherwise. [audio] */
    void follow(KT_Vec4& e, KT_Vec4 x) const { e += (x - e) * (x >= e ? attack : release); }
};

/** Per-block values of the colour stages, from the blended colour and the saturation amount. */
struct Brindlesky_ColourBlock {
    float a;             // saturation amount, sqrt of smoothed Sat
    float drivePrime;    // dB of drive added to the levels
    float noiseLevel;    // stage noise level
    float hiss;          // input hiss level
    float noiseFollow;   // share of the stage noise that follows the signal
    float clockNoise;    // clock-noise amount
    float mix1, mix2;    // saturator mixes
    float bias;          // saturator bias
    float preEmphasis;   // filtered share of the line input
    float limiterGain;   // feedback limiter pre-gain
    float lowPass;       // line low-pass cutoff (Hz)
    float highPass;      // feedback high-pass cutoff (Hz)
    float tracking;      // share of the low-pass cutoff that follows the clock
    float resonance;     // line low-pass resonance after the delay-time limit
    float brightHP;      // octaves the high-pass may rise at full brightness
    float brightLP;      // octaves the low-pass may fall at no brightness
    float highPassK;     // feedback high-pass damping
    float shelfP;        // line shelf: p = 10^(depth / 40)
    float shelfK;        // line shelf damping
    float shelfFreq;     // line shelf frequency (Hz)
    float clipThreshold; // input clip detector threshold
    float displayScale;  // 1 / gain of drive', undoing the drive for the display level
    // Ramp targets.
    float compAmount, compThreshold, expThreshold, knee, sat1, sat2, drive, shelfGain;
};

/** Oversampled control ramps of the core. */
struct Brindlesky_CoreRamps {
    Brindlesky_Ramp regen, clock, lfoDepth, lfoDyn, tapL, tapR, bright, duckThreshold;
    Brindlesky_Ramp drive, shelfGain, sat1, sat2, compThreshold, expThreshold, knee, compAmount;
};

/** Everything the core keeps between blocks for one voice. */
struct Brindlesky_CoreState {
    Brindlesky_CoreRamps ramps;
    Brindlesky_ColourBlock colour;

    // Modulation (LFO left, LFO right, envelope, 0).
    KT_Vec4 modCurrent;
    KT_Vec4 modSlope;
    KT_Vec4 modSmoothed;
    KT_Vec4 lfoDisplay;
    KT_Vec4 matrix; // smoothed feedback routing (LL, LR, RL, RR)
    KT_Vec4 matrixTarget;
    double freeze;

    // Envelopes: compressor, line-end and tap expanders, display level (lanes 0, 1); ducking and limiter
    // (feedback lanes 0, 1, output lanes 2, 3); 50 Hz smoother.
    KT_Vec4 compEnv, lineExpEnv, tapExpEnv, displayEnv, duckEnv, smooth50;
    Brindlesky_Detector compressor, lineExpander, tapExpander, display, duck;

    // Filters at the internal rate.
    Brindlesky_DelayMath::SVFCoefficients lineShelf, lineLowPass, feedbackHighPass, stageNoise, clockNoise;
    Brindlesky_DelayMath::SVFState lineShelfState, lineLowPassState, feedbackHighPassState, stageNoiseState,
        clockNoiseState;

    // One-pole coefficients at the internal rate.
    float modCoefficient;     // 100 Hz
    float displayCoefficient; // 1 Hz, LFO display
    float tenHzCoefficient;   // tap smoothing and feedback matrix
    float smooth50Coefficient;
    double freezeCoefficient;

    uint32_t noise[2]; // per-voice generator (step word, output word)

    /** What the colour and detector values were last prepared from; most blocks repeat it. */
    struct PreparedFrom {
        Brindlesky_Color colour;
        float amount;
        float rate;
        float nominalTime;
        int32_t floor;
        int32_t duck;
    };
    PreparedFrom preparedFrom;
    bool prepared; // preparedFrom holds the values of the last preparation
};

/** Per-block inputs of the core. */
struct Brindlesky_CoreBlock {
    int n;               // oversampling factor
    int samples;         // oversampled samples in the block
    int offset;          // oversampled samples of the window before the block (0 unless a window runs in parts)
    float rate;          // internal rate R
    int32_t length;      // stages L
    float nominalTime;   // t0, seconds
    float lfoScale;      // s
    int32_t lfoTarget;   // 0 Rate, 1 Rate +, 2 Tap Pos, 3 Amp
    int32_t freeze;      // 0 or 1
    bool duckOn;
    int32_t duckTarget;  // 0 feedback, 1 output
    const float* lfoLeft;  // modulation rows of the window (one value per 4 input samples), or null
    const float* lfoRight;
    const float* envelope;
};

/** Meter values the core leaves at the end of a block. */
struct Brindlesky_CoreMeters {
    float lfo1;
    float lfo2;
};

namespace Brindlesky_DelayCore {

/** Zeroes filter, envelope and smoothing states and sets detector coefficients to 1. [main] [audio] */
void construct(Brindlesky_CoreState& s);

/** Clears what a reset clears: filter integrators, envelopes, the 50 Hz, matrix and modulation smoothing. [audio] */
void clearFilters(Brindlesky_CoreState& s);

/** Per-block colour values from colour c, saturation amount a, internal rate R, nominal delay t0 and
    the Floor switch. [audio] */
void prepareColour(Brindlesky_CoreState& s, const Brindlesky_Color& c, float a, float rate, float t0, int32_t floor);

/** Aims the colour stages' ramps (drive, shelf gain, both saturator levels, compander and expander thresholds,
    knee, compander amount) at the values prepareColour left, over steps samples (0: jump). [audio] */
void aimColourRamps(Brindlesky_CoreState& s, int steps);

/** Detector coefficients for the compander (from c and a) and the ducking speed Duck at R. [audio] */
void prepareDetectors(Brindlesky_CoreState& s, const Brindlesky_Color& c, float a, float rate, int32_t duck);

/** Runs the core over b.samples interleaved stereo pairs (left, right, left, right …), replacing each input pair
    by the wet pair; tapSmoothing holds the smoothed tap positions (lanes 0, 1). [audio] Allocates nothing. */
void run(Brindlesky_CoreState& s, Brindlesky_StageLine* lines, KT_Vec4& tapSmoothing, float* pairs,
         const Brindlesky_CoreBlock& b, Brindlesky_CoreMeters& meters);

} // namespace Brindlesky_DelayCore
