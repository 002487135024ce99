#pragma once
// Stereo sample-rate converters by two and by four from polyphase half-band IIR
// filters: two parallel chains (paths A and B) of first-order allpass sections
// at the low rate, y[n] = c (x[n] - y[n-1]) + x[n-1].
//
// Interleaved buffer: 16-byte aligned four-lane vectors (l0, r0, l1, r1), two
// consecutive stereo samples of the high rate each, so n vectors hold 2n
// samples. Counts are base-rate stereo samples.
//
// Coefficient sets: with `alternative` off, interpolation uses the short set
// (two sections per path) and decimation the steep set (six per path); with it
// on both use the alternative set (six per path).
#include "KT_Vec4.h"

#include <cstdint>

namespace KT_Polyphase {

constexpr int kMaxSections = 6;

/** Memory of one two-times stage of one stream, owned by the caller; zeroed is the reset state. Lanes 0 and 1 are
 * path A for left and right, lanes 2 and 3 path B. */
struct State {
    struct Section {
        KT_Vec4 input;  // previous input vector
        KT_Vec4 output; // previous output vector
    };
    Section section[kMaxSections] = {};
};

/** Upsamples count stereo samples by two into count vectors of buffer. [audio, any] Never fails; count <= 0 does
 * nothing. */
void interpolate2x(KT_Vec4* buffer, const float* left, const float* right, int32_t count, State& state,
                   bool alternative);

/** Upsamples count stereo samples by four into 2 * count vectors of buffer (which must hold them); firstStage is the
 * stream's two-times interpolator state. [audio, any] Never fails; count <= 0 does nothing. */
void interpolate4x(KT_Vec4* buffer, const float* left, const float* right, int32_t count, State& firstStage,
                   State& secondStage, bool alternative);

/** Downsamples count vectors (2 * count samples) of buffer by two into count samples per channel; the buffer's
 * contents are consumed. [audio, any] A buffer not 16-byte aligned fails the framework assertion before anything is
 * written; count <= 0 does nothing. */
void decimate2x(float* left, float* right, KT_Vec4* buffer, int32_t count, State& state, bool alternative);

/** Downsamples 2 * count vectors (4 * count samples) of buffer by four into count samples per channel; finalStage is
 * the stream's two-times decimator state, so switching factors keeps its memory. The buffer is consumed.
 * [audio, any] Never fails; count <= 0 does nothing. */
void decimate4x(float* left, float* right, KT_Vec4* buffer, int32_t count, State& finalStage, State& firstStage,
                bool alternative);

} // namespace KT_Polyphase
