/*
 * Doubles or quadruples the sample rate of a stereo signal, and brings it back down, with two
 * parallel chains of first-order allpass sections, A and B. One vector holds two successive
 * high-rate stereo samples, the earlier in lanes 0 and 1 (path A), the later in lanes 2 and 3
 * (path B). Interpolation feeds one input sample to both paths; decimation sums A with the delayed
 * B. Filter memory lives in the caller's State records, which are loaded and saved around a call
 * so that consecutive blocks join up.
 */
#include "KT_Polyphase.h"

#include "KT_Log.h"

#include <cstdint>

using KT_Polyphase::State;

namespace {

// Per section (A, A, B, B): lanes 0 and 1 run path A, lanes 2 and 3 path B.
#define KT_PP_SECTION(a, b) KT_Vec4 { a, a, b, b }

// Two sections per path, used for interpolation unless the alternative set is chosen; decimation
// uses six either way. Each coefficient lies between 0 and 1, which keeps the recursion in run
// stable.
const KT_Vec4 kShortSet[2] = {
    KT_PP_SECTION(0.120732121f, 0.390362173f),
    KT_PP_SECTION(0.663202047f, 0.890786827f),
};

const KT_Vec4 kSteepSet[6] = {
    KT_PP_SECTION(0.0366815031f, 0.136547625f), KT_PP_SECTION(0.274631768f, 0.423138618f),
    KT_PP_SECTION(0.561098993f, 0.677540064f),  KT_PP_SECTION(0.769741833f, 0.839889646f),
    KT_PP_SECTION(0.89226079f, 0.931541979f),   KT_PP_SECTION(0.962094545f, 0.987816393f),
};

const KT_Vec4 kAlternativeSet[6] = {
    KT_PP_SECTION(0.0167746674f, 0.0650131926f), KT_PP_SECTION(0.139021486f, 0.230941296f),
    KT_PP_SECTION(0.332501113f, 0.436494231f),   KT_PP_SECTION(0.537661076f, 0.632960975f),
    KT_PP_SECTION(0.721418381f, 0.803780854f),   KT_PP_SECTION(0.882185817f, 0.959968746f),
};

#undef KT_PP_SECTION

// The sections of one stage with their memory held in locals for the length of
// a call, so the recursion stays in registers instead of going through the
// caller's record (which the compiler must assume may alias the buffer).
template <int N>
class Chain {
public:
    // Reads the first N sections of the record, so the short set leaves the later ones untouched.
    // The caller must call save at the end, or the next block starts from old memory.
    Chain(const KT_Vec4* coefficients, const State& state)
    {
        for (int k = 0; k < N; ++k) {
            mC[k] = coefficients[k];
            mX[k] = state.section[k].input;
            mY[k] = state.section[k].output;
        }
    }

    void save(State& state) const
    {
        for (int k = 0; k < N; ++k) {
            state.section[k].input = mX[k];
            state.section[k].output = mY[k];
        }
    }

    KT_Vec4 run(KT_Vec4 v)
    {
        for (int k = 0; k < N; ++k) {
            // Allpass step y = c * (v - y1) + x1, with x1 and y1 the section's previous input and
            // output. For c = 0.5, cleared memory and a constant input of 1, y runs 0.5, 1.25,
            // 0.875 and settles at 1, so each path passes a steady level unchanged.
            const KT_Vec4 y = mC[k] * (v - mY[k]) + mX[k];
            mX[k] = v;
            mY[k] = y;
            v = y;
        }
        return v;
    }

    // One decimating step: A of the even sample plus B of the previous odd
    // sample, in lanes 0 and 1.
    KT_Vec4 runDecimating(KT_Vec4 v)
    {
        // Must be read before run, which overwrites this last section's output with the current
        // one.
        const KT_Vec4 previous = mY[N - 1];
        return run(v) + __builtin_shufflevector(previous, previous, 2, 3, 2, 3);
    }

private:
    KT_Vec4 mC[N], mX[N], mY[N];
};

// (l, r, l, r) for input samples i .. i + 3.
inline void loadPairs(const float* left, const float* right, int32_t i, KT_Vec4 (&v)[4])
{
    const KT_Vec4 l = KT_loadUnaligned(left + i);
    const KT_Vec4 r = KT_loadUnaligned(right + i);
    // Indices 0 to 3 pick from l and 4 to 7 from r, so both paths receive the same stereo sample.
    v[0] = __builtin_shufflevector(l, r, 0, 4, 0, 4);
    v[1] = __builtin_shufflevector(l, r, 1, 5, 1, 5);
    v[2] = __builtin_shufflevector(l, r, 2, 6, 2, 6);
    v[3] = __builtin_shufflevector(l, r, 3, 7, 3, 7);
}

// Lanes 0 and 1 of four vectors, scaled, to left[j .. j + 3] and right[j .. j + 3].
inline void storeLanes01(float* left, float* right, int32_t j, const KT_Vec4 (&s)[4], float scale)
{
    // s01 becomes l0 r0 l1 r1 and s23 becomes l2 r2 l3 r3; the even positions then form the left
    // output and the odd ones the right.
    const KT_Vec4 s01 = __builtin_shufflevector(s[0], s[1], 0, 1, 4, 5);
    const KT_Vec4 s23 = __builtin_shufflevector(s[2], s[3], 0, 1, 4, 5);
    KT_storeUnaligned(left + j, __builtin_shufflevector(s01, s23, 0, 2, 4, 6) * scale);
    KT_storeUnaligned(right + j, __builtin_shufflevector(s01, s23, 1, 3, 5, 7) * scale);
}

template <int N>
void interpolate(KT_Vec4* buffer, const float* left, const float* right, int32_t count, State& state,
                 const KT_Vec4* coefficients)
{
    Chain<N> chain(coefficients, state);
    int32_t i = 0;
    // Whole groups of four are loaded together because loadPairs reads four floats per channel;
    // the loop below takes the rest. A count of 6 runs one group and two single samples.
    for (; i + 4 <= count; i += 4) {
        KT_Vec4 v[4];
        loadPairs(left, right, i, v);
        for (int k = 0; k < 4; ++k)
            buffer[i + k] = chain.run(v[k]);
    }
    for (; i < count; ++i)
        buffer[i] = chain.run(KT_Vec4 { left[i], right[i], left[i], right[i] });
    chain.save(state);
}

// Both stages in one pass: every first-stage output vector (two high-rate
// samples) becomes two second-stage input vectors, each sample duplicated into
// both lane pairs.
template <int N>
void interpolateTwice(KT_Vec4* buffer, const float* left, const float* right, int32_t count, State& firstStage,
                      State& secondStage, const KT_Vec4* coefficients)
{
    Chain<N> first(coefficients, firstStage);
    Chain<N> second(coefficients, secondStage);
    auto emit = [&](int32_t i, KT_Vec4 in) {
        // The lower lanes of s are the earlier sample and must go through the second stage first,
        // since its memory depends on the order. Input i fills vectors 2i and 2i + 1, so the
        // buffer needs 2 * count vectors.
        const KT_Vec4 s = first.run(in);
        buffer[2 * i] = second.run(__builtin_shufflevector(s, s, 0, 1, 0, 1));
        buffer[2 * i + 1] = second.run(__builtin_shufflevector(s, s, 2, 3, 2, 3));
    };
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        KT_Vec4 v[4];
        loadPairs(left, right, i, v);
        for (int k = 0; k < 4; ++k)
            emit(i + k, v[k]);
    }
    for (; i < count; ++i)
        emit(i, KT_Vec4 { left[i], right[i], left[i], right[i] });
    first.save(firstStage);
    second.save(secondStage);
}

template <int N>
void decimateToOutputs(float* left, float* right, const KT_Vec4* buffer, int32_t count, State& state,
                       const KT_Vec4* coefficients, float scale)
{
    Chain<N> chain(coefficients, state);
    int32_t j = 0;
    for (; j + 4 <= count; j += 4) {
        KT_Vec4 s[4];
        for (int k = 0; k < 4; ++k)
            s[k] = chain.runDecimating(buffer[j + k]);
        storeLanes01(left, right, j, s, scale);
    }
    for (; j < count; ++j) {
        const KT_Vec4 s = chain.runDecimating(buffer[j]);
        // The sum sits in lanes 0 and 1; the upper lanes hold no output.
        left[j] = s[0] * scale;
        right[j] = s[1] * scale;
    }
    chain.save(state);
}

template <int N>
void decimateInPlace(KT_Vec4* buffer, int32_t count, State& state, const KT_Vec4* coefficients)
{
    Chain<N> chain(coefficients, state);
    // Each slot is read before it is overwritten, and the delayed B value comes from the chain's
    // own memory, so input and output can share the buffer.
    for (int32_t j = 0; j < count; ++j)
        buffer[j] = chain.runDecimating(buffer[j]);
    chain.save(state);
}

const KT_Vec4* decimationSet(bool alternative)
{
    return alternative ? kAlternativeSet : kSteepSet;
}

} // namespace

void KT_Polyphase::interpolate2x(KT_Vec4* buffer, const float* left, const float* right, int32_t count, State& state,
                                 bool alternative)
{
    // An empty block returns early and leaves the filter memory as it was.
    if (count <= 0)
        return;
    // The memory in state belongs to the set that produced it, so a continuous stream needs the
    // same choice from call to call.
    if (alternative)
        interpolate<6>(buffer, left, right, count, state, kAlternativeSet);
    else
        interpolate<2>(buffer, left, right, count, state, kShortSet);
}

void KT_Polyphase::interpolate4x(KT_Vec4* buffer, const float* left, const float* right, int32_t count,
                                 State& firstStage, State& secondStage, bool alternative)
{
    if (count <= 0)
        return;
    if (alternative)
        interpolateTwice<6>(buffer, left, right, count, firstStage, secondStage, kAlternativeSet);
    else
        interpolateTwice<2>(buffer, left, right, count, firstStage, secondStage, kShortSet);
}

void KT_Polyphase::decimate2x(float* left, float* right, KT_Vec4* buffer, int32_t count, State& state,
                              bool alternative)
{
    if (count <= 0)
        return;
    KT_ASSERT((reinterpret_cast<uintptr_t>(buffer) & 15) == 0 && "bad memory alignment");
    // Two paths of unit gain at a steady level add up to 2, and 0.5 restores the level.
    decimateToOutputs<6>(left, right, buffer, count, state, decimationSet(alternative), 0.5f);
}

void KT_Polyphase::decimate4x(float* left, float* right, KT_Vec4* buffer, int32_t count, State& finalStage,
                              State& firstStage, bool alternative)
{
    if (count <= 0)
        return;
    const KT_Vec4* coefficients = decimationSet(alternative);
    // First stage unscaled; both halvings are applied once at the end.
    decimateInPlace<6>(buffer, 2 * count, firstStage, coefficients);
    // Packs two first-stage results into one vector for the final stage. Going upward is safe in
    // place because slots 2j and 2j + 1 are not below j, so nothing unread is overwritten. With
    // count 1, two vectors (four samples) become two samples here and one output below.
    for (int32_t j = 0; j < count; ++j)
        buffer[j] = __builtin_shufflevector(buffer[2 * j], buffer[2 * j + 1], 0, 1, 4, 5);
    decimateToOutputs<6>(left, right, buffer, count, finalStage, coefficients, 0.25f);
}
