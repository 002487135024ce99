#pragma once
// The voicing constants of the delay's analogue-style signal path, one record
// per colour, and the table of the five colours the Colour parameter moves
// through. Frequencies and compander times are kept as base-2 logarithms so
// that blending two colours moves them geometrically.

#include <array>

/** One colour: 39 floats. The nine frequency and time fields hold the fast log2 of hertz (of ms × 1000 for
    the two compander times); the others hold their value in the unit of the name. */
struct Brindlesky_Color {
    float compAmount_pct;
    float compAttackTime_ms;
    float compDecayTime_ms;
    float compTimeSpread_pct;
    float compThreshold_dB;
    float expThreshold_dB;
    float compKnee_dB;
    float fbComp_pct[4]; // at 1 ms, 10 ms, 100 ms and 1 s of delay
    float highPassCutoff;
    float hpResonance_pct;
    float lowPassCutoff;
    float lpTracking_pct;
    float lineResonance_pct;
    float ioLowPassCutoff;
    float ioResonance_pct;
    float lineShelf_dB;
    float shelfQ_pct;
    float fbShelfFreq;
    float inShelfCutoff;
    float inShelfQ_pct;
    float inShelfGain_dB;
    float noiseFloorSat_dB;
    float noiseFloor_dB;
    float noiseFreq;
    float noiseResonance_pct;
    float noiseModulation_pct;
    float clockNoise_pct;
    float fsNoiseFreq;
    float satLevel_dB;
    float sat2Level_dB;
    float satMix_pct;
    float sat2Mix_pct;
    float satBias;
    float drive_dB;
    float driveSpread_pct;
    float preEmphasisMix_pct;

    static constexpr int kFields = 39;

    /** Writes lower · x + upper · (1 − x) into out, field by field (out may be lower or upper). [audio] */
    static void blend(Brindlesky_Color* out, const Brindlesky_Color& lower, const Brindlesky_Color& upper, float x);
};
static_assert(sizeof(Brindlesky_Color) == Brindlesky_Color::kFields * sizeof(float));

/** The fast base-2 logarithm of the colour setters: exact at powers of two, within about 0.01 elsewhere;
    0 for v ≤ 0 or NaN. [any] */
float Brindlesky_fastLog2(float v);

/** N colours in a row; record 0 is Colour 1. Filled once by the delay module, read by its process. */
template <int N>
struct Brindlesky_ColorTable {
    using Values = std::array<float, N>;

    Brindlesky_Color colors[N];

    /** Each setter stores, for colour i, the fast log2 of value i (× 1000 for the two times). [main] */
    void setCompAttackTime_ms(Values v) { assign(&Brindlesky_Color::compAttackTime_ms, v, 1000.0f); }
    void setCompDecayTime_ms(Values v) { assign(&Brindlesky_Color::compDecayTime_ms, v, 1000.0f); }
    void setIOLPCutoff_hz(Values v) { assign(&Brindlesky_Color::ioLowPassCutoff, v, 1.0f); }
    void setInShelfCutoff_hz(Values v) { assign(&Brindlesky_Color::inShelfCutoff, v, 1.0f); }
    void setHighPassCutoff_hz(Values v) { assign(&Brindlesky_Color::highPassCutoff, v, 1.0f); }
    void setLowPassCutoff_hz(Values v) { assign(&Brindlesky_Color::lowPassCutoff, v, 1.0f); }
    void setFBShelfFreq_hz(Values v) { assign(&Brindlesky_Color::fbShelfFreq, v, 1.0f); }
    void setNoiseFreq_hz(Values v) { assign(&Brindlesky_Color::noiseFreq, v, 1.0f); }
    void setFSNoiseFreq_hz(Values v) { assign(&Brindlesky_Color::fsNoiseFreq, v, 1.0f); }

    /** The working colour at a Colour position p in [0, 1] ((Colour − 1) / 4 for five colours): the record
        itself at either end, else the blend of the two neighbouring records. [audio] */
    void select(float position, Brindlesky_Color* out) const
    {
        const float c = static_cast<float>(N - 1) * position;
        if (!(c > 0.0f)) {
            *out = colors[0];
            return;
        }
        if (c >= static_cast<float>(N - 1)) {
            *out = colors[N - 1];
            return;
        }
        const int i = static_cast<int>(c);
        Brindlesky_Color::blend(out, colors[i], colors[i + 1], static_cast<float>(i + 1) - c);
    }

private:
    void assign(float Brindlesky_Color::*field, const Values& v, float scale)
    {
        auto store = [&](Brindlesky_Color& color, int index) { color.*field = Brindlesky_fastLog2(v[index] * scale); };
        for (int i = 0; i < N; ++i)
            store(colors[i], i);
    }
};
