/*
 * Checks a 2x and 4x half-band interpolator and decimator against coefficients and a transfer
 * function written out here. High-rate stereo travels as vectors of two consecutive samples, left
 * and right of the even one, then left and right of the odd one, and helpers convert between that
 * layout and plain channels. Filter memory lives in State objects passed from call to call, so the
 * order of calls on a State is part of what is tested. The first tests compare single samples; the
 * spectrum fixture measures gain, image, alias and delay once the filters have settled.
 */
#include "KT_Polyphase.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

using KT_Polyphase::State;

namespace {

constexpr double kPi = std::numbers::pi;

// The filters' coefficients, path A then path B, as an independent reference.
struct CoefficientSet {
    // Path a filters the even high-rate samples, path b the odd ones, which is why b carries the
    // extra one-sample delay in response().
    std::vector<double> a, b;
};
const CoefficientSet kShort { { 0.120732121, 0.663202047 }, { 0.390362173, 0.890786827 } };
const CoefficientSet kSteep { { 0.0366815031, 0.274631768, 0.561098993, 0.769741833, 0.89226079, 0.962094545 },
                              { 0.136547625, 0.423138618, 0.677540064, 0.839889646, 0.931541979, 0.987816393 } };
const CoefficientSet kAlternative {
    { 0.0167746674, 0.139021486, 0.332501113, 0.537661076, 0.721418381, 0.882185817 },
    { 0.0650131926, 0.230941296, 0.436494231, 0.632960975, 0.803780854, 0.959968746 }
};

// Half-band response at the high rate: 0.5 (A(z^2) + z^-1 B(z^2)), w in radians per high-rate sample.
std::complex<double> response(const CoefficientSet& set, double w)
{
    // This is z^-2, one base-rate delay. Each factor below is an allpass of magnitude 1, so the
    // filtering comes from the phase between the paths: at w = 0 both are 1 and the result is 1,
    // at w = pi the delay turns b negative and the result is 0.
    const std::complex<double> z2 = std::exp(std::complex<double>(0.0, -2.0 * w));
    std::complex<double> a = 1.0, b = 1.0;
    for (double c : set.a)
        a *= (c + z2) / (1.0 + c * z2);
    for (double c : set.b)
        b *= (c + z2) / (1.0 + c * z2);
    return 0.5 * (a + b * std::exp(std::complex<double>(0.0, -w)));
}

// Amplitude and phase of the component at w (an exact bin of the window).
std::complex<double> component(const std::vector<float>& x, size_t from, size_t n, double w)
{
    // The exponent counts from the start of the window, so phases are relative to from and compare
    // only between signals measured from the same place. Off an exact bin the mirrored half of a
    // real sine would no longer cancel and would leak into the sum.
    std::complex<double> sum = 0.0;
    for (size_t i = 0; i < n; ++i)
        sum += double(x[from + i]) * std::exp(std::complex<double>(0.0, -w * double(i)));
    // A real sine of amplitude 0.5 puts only half of it at +w, so the factor 2 / n brings the
    // magnitude back to 0.5.
    return sum * (2.0 / double(n));
}

double dB(double v)
{
    return 20.0 * std::log10(v);
}

double product(const std::vector<double>& c)
{
    // Starting from 1 leaves an empty list neutral. The short set's path A gives 0.120732121 *
    // 0.663202047, about 0.0801.
    double p = 1.0;
    for (double v : c)
        p *= v;
    return p;
}

// Left channel of an interleaved buffer as a plain high-rate sequence.
std::vector<float> leftHighRate(const std::vector<KT_Vec4>& buffer)
{
    std::vector<float> out;
    for (const KT_Vec4& v : buffer) {
        // Lanes 0 and 2 are the left channel at two successive times, so n vectors give 2n
        // samples.
        out.push_back(v[0]);
        out.push_back(v[2]);
    }
    return out;
}

std::vector<KT_Vec4> interleave(const std::vector<float>& left, const std::vector<float>& right)
{
    std::vector<KT_Vec4> out;
    // Samples are taken in pairs, so a last unpaired one is dropped; right must be at least as
    // long as left.
    for (size_t i = 0; i + 1 < left.size(); i += 2)
        out.push_back(KT_vec4(left[i], right[i], left[i + 1], right[i + 1]));
    return out;
}

std::vector<float> randomSignal(size_t n, unsigned seed)
{
    // A fixed seed repeats the signal on each run, and callers use different seeds for left and
    // right so that swapped channels would show.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (float& v : x)
        v = value(random);
    return x;
}

bool sameBits(const KT_Vec4& a, const KT_Vec4& b)
{
    // Stricter than ==, since it tells 0.0 from -0.0.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST(KT_Polyphase, SilenceFromAZeroStateIsExactlyZero)
{
    for (bool alternative : { false, true }) {
        State s1, s2;
        std::vector<float> zeros(64, 0.0f), left(32, 1.0f), right(32, 1.0f);
        // Filled with ones so that a vector the interpolators failed to write would fail the
        // check. The 2x call fills 64 vectors from 64 samples, the 4x call the other 64 from 32.
        std::vector<KT_Vec4> buffer(128, KT_vec4(1.0f));
        KT_Polyphase::interpolate2x(buffer.data(), zeros.data(), zeros.data(), 64, s1, alternative);
        KT_Polyphase::interpolate4x(buffer.data() + 64, zeros.data(), zeros.data(), 32, s1, s2, alternative);
        for (const KT_Vec4& v : buffer)
            ASSERT_TRUE(v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f && v[3] == 0.0f);
        KT_Polyphase::decimate2x(left.data(), right.data(), buffer.data(), 32, s1, alternative);
        for (int i = 0; i < 32; ++i)
            ASSERT_TRUE(left[i] == 0.0f && right[i] == 0.0f);
        left.assign(32, 1.0f);
        KT_Polyphase::decimate4x(left.data(), right.data(), buffer.data(), 32, s1, s2, alternative);
        for (int i = 0; i < 32; ++i)
            ASSERT_TRUE(left[i] == 0.0f && right[i] == 0.0f);
    }
}

TEST(KT_Polyphase, ConstantSettlesToItselfThroughEveryOperation)
{
    // The slowest section has c = 0.987816393 and its start-up error shrinks by that factor per
    // sample, to about 1e-22 after 4096, far below the tolerance.
    const int n = 4096; // the steep sets' last poles sit close to the unit circle
    for (bool alternative : { false, true }) {
        SCOPED_TRACE(alternative ? "alternative set" : "product sets");
        std::vector<float> left(n, 0.75f), right(n, -0.5f), outL(n), outR(n);
        // Going up by four makes four samples per channel from each input, which is two vectors,
        // hence 2 * n.
        std::vector<KT_Vec4> buffer(2 * n);
        State up, up2, down, down2;
        KT_Polyphase::interpolate2x(buffer.data(), left.data(), right.data(), n, up, alternative);
        // Lane 0 is left on the even path and lane 3 right on the odd path, so two checks cover
        // both paths and both channels. The 4x checks take the other two lanes.
        EXPECT_NEAR(buffer[n - 1][0], 0.75f, 1e-5);
        EXPECT_NEAR(buffer[n - 1][3], -0.5f, 1e-5);
        KT_Polyphase::interpolate4x(buffer.data(), left.data(), right.data(), n, up, up2, alternative);
        EXPECT_NEAR(buffer[2 * n - 1][2], 0.75f, 1e-5);
        EXPECT_NEAR(buffer[2 * n - 1][1], -0.5f, 1e-5);
        buffer.assign(2 * n, KT_vec4(0.75f, -0.5f, 0.75f, -0.5f));
        KT_Polyphase::decimate2x(outL.data(), outR.data(), buffer.data(), n, down, alternative);
        EXPECT_NEAR(outL[n - 1], 0.75f, 1e-5);
        EXPECT_NEAR(outR[n - 1], -0.5f, 1e-5);
        // Written afresh so that the result does not depend on what decimate2x left in the buffer.
        buffer.assign(2 * n, KT_vec4(0.75f, -0.5f, 0.75f, -0.5f));
        // down comes settled from the 2x call, but the final stage here works on sums that are not
        // yet halved, so its memory is at the wrong scale and has to settle again within the n
        // samples.
        KT_Polyphase::decimate4x(outL.data(), outR.data(), buffer.data(), n, down, down2, alternative);
        EXPECT_NEAR(outL[n - 1], 0.75f, 1e-5);
        EXPECT_NEAR(outR[n - 1], -0.5f, 1e-5);
    }
}

// From a zeroed state every section passes c times its first input, so the first output of each path is the
// product of its coefficients; this pins which set each direction and flag uses.
TEST(KT_Polyphase, FirstOutputIsTheProductOfThePathCoefficients)
{
    struct Case {
        bool alternative;
        const CoefficientSet* up;
        const CoefficientSet* down;
    };
    // Without the flag the two directions use different sets, short going up and steep going down;
    // with it, both use the same one.
    const Case cases[] = { { false, &kShort, &kSteep }, { true, &kAlternative, &kAlternative } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alternative);
        State up;
        KT_Vec4 buffer[1];
        // Different sizes and signs make a swapped channel or lane visible.
        const float l = 0.8f, r = -0.3f;
        KT_Polyphase::interpolate2x(buffer, &l, &r, 1, up, c.alternative);
        // The interpolator has no factor of 0.5: the short set gives about 0.0801 * 0.8 = 0.064 on
        // the even path and 0.3477 * 0.8 = 0.278 on the odd one.
        EXPECT_FLOAT_EQ(buffer[0][0], float(product(c.up->a) * l));
        EXPECT_FLOAT_EQ(buffer[0][1], float(product(c.up->a) * r));
        EXPECT_FLOAT_EQ(buffer[0][2], float(product(c.up->b) * l));
        EXPECT_FLOAT_EQ(buffer[0][3], float(product(c.up->b) * r));
        // Float multiplication is not associative, so the brackets matter: the first section's
        // product is rounded before the second section multiplies it.
        if (!c.alternative) {
            // exactly the single-precision products, section by section
            EXPECT_EQ(buffer[0][0], 0.663202047f * (0.120732121f * l));
            EXPECT_EQ(buffer[0][2], 0.890786827f * (0.390362173f * l));
        }

        // decimate2x: an even sample alone gives 0.5 A at once; an odd one gives 0.5 B one output later
        State down;
        // The decimator asserts 16-byte alignment, so local buffers ask for it.
        alignas(16) KT_Vec4 pulses[3] = { KT_vec4(l, r, 0.0f, 0.0f), KT_vec4(0.0f), KT_vec4(0.0f) };
        float outL[3], outR[3];
        KT_Polyphase::decimate2x(outL, outR, pulses, 3, down, c.alternative);
        EXPECT_FLOAT_EQ(outL[0], float(0.5 * product(c.down->a) * l));
        EXPECT_FLOAT_EQ(outR[0], float(0.5 * product(c.down->a) * r));
        State odd;
        alignas(16) KT_Vec4 oddPulse[3] = { KT_vec4(0.0f, 0.0f, l, r), KT_vec4(0.0f), KT_vec4(0.0f) };
        // Output m combines even sample m with odd sample m - 1 because of the z^-1 in front of
        // path B. The pulse in vector 0 therefore leaves output 0 at exactly zero and appears in
        // output 1, for the steep set as 0.5 * 0.03026 * 0.8, about 0.0121.
        KT_Polyphase::decimate2x(outL, outR, oddPulse, 3, odd, c.alternative);
        EXPECT_EQ(outL[0], 0.0f);
        EXPECT_EQ(outR[0], 0.0f);
        EXPECT_FLOAT_EQ(outL[1], float(0.5 * product(c.down->b) * l));
        EXPECT_FLOAT_EQ(outR[1], float(0.5 * product(c.down->b) * r));
    }
}

TEST(KT_Polyphase, MisalignedBufferFailsTheDecimatorAssertionAndWritesNothing)
{
    // Nine vectors of room let eight start one float late, 4 bytes off a 16-byte boundary, and
    // still end inside the array.
    alignas(16) float storage[4 * 9] = {};
    KT_Vec4* misaligned = reinterpret_cast<KT_Vec4*>(storage + 1);
    float left[8], right[8];
    std::fill(left, left + 8, 42.0f);
    std::fill(right, right + 8, 42.0f);
    State state;
    // A recognisable value, so that the checks at the end can tell an untouched state from one
    // that was cleared or advanced.
    state.section[0].output = KT_vec4(7.0f);
    TempHome home;
    LogCapture capture;
    // The alignment check has to come before the first write. Both the outputs, preset to 42, and
    // the filter memory must come through the throw unchanged, or a caller that catches it would
    // carry on from a half-processed block.
    EXPECT_ANY_THROW(KT_Polyphase::decimate2x(left, right, misaligned, 8, state, false));
    EXPECT_NE(capture.take().find("bad memory alignment"), std::string::npos);
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(left[i] == 42.0f && right[i] == 42.0f);
    EXPECT_EQ(state.section[0].output[0], 7.0f);
    EXPECT_EQ(state.section[0].input[0], 0.0f);
}

TEST(KT_Polyphase, CountsOfZeroOrLessDoNothing)
{
    State s1, s2;
    KT_Vec4 buffer[2] = { KT_vec4(5.0f), KT_vec4(5.0f) };
    float left[2] = { 5.0f, 5.0f }, right[2] = { 5.0f, 5.0f };
    // The count is signed, and -1 must be treated as empty rather than wrap to a huge length.
    for (int32_t count : { 0, -1 }) {
        KT_Polyphase::interpolate2x(buffer, left, right, count, s1, false);
        KT_Polyphase::interpolate4x(buffer, left, right, count, s1, s2, false);
        KT_Polyphase::decimate2x(left, right, buffer, count, s1, false);
        KT_Polyphase::decimate4x(left, right, buffer, count, s1, s2, false);
    }
    EXPECT_EQ(buffer[0][0], 5.0f);
    EXPECT_EQ(left[0], 5.0f);
    // The samples offered were all 5, so a zero here shows that none of them entered the filter.
    EXPECT_EQ(s1.section[0].input[0], 0.0f);
}

// The vector loops (counts in fours) and the remainder loops must give the same samples.
TEST(KT_Polyphase, ChunkedCountsGiveTheSameSamplesAsWholeBlocks)
{
    const int n = 64;
    // Lengths 1 and 3 reach only the remainder loop, 4 only the vector loop, and 13 runs three
    // groups of four and one sample more. The sum must stay equal to n: a smaller one would read
    // past this array, a larger one would run past the buffers.
    const int chunks[] = { 1, 3, 5, 7, 13, 4, 31 }; // sums to 64
    const std::vector<float> left = randomSignal(n, 1), right = randomSignal(n, 2);
    const std::vector<float> high = randomSignal(8 * n, 3);
    for (bool alternative : { false, true }) {
        SCOPED_TRACE(alternative);
        // interpolate2x and interpolate4x
        State w1, w2, c1, c2;
        std::vector<KT_Vec4> whole(2 * n), chunked(2 * n);
        KT_Polyphase::interpolate4x(whole.data(), left.data(), right.data(), n, w1, w2, alternative);
        for (int at = 0, k = 0; at < n; at += chunks[k++])
            KT_Polyphase::interpolate4x(chunked.data() + 2 * at, left.data() + at, right.data() + at, chunks[k], c1,
                                        c2, alternative);
        for (int i = 0; i < 2 * n; ++i)
            ASSERT_TRUE(sameBits(whole[i], chunked[i])) << "4x vector " << i;
        // The states carry on from the 4x calls, so this also compares the memory those calls left
        // behind: a difference in w1 and c1 would surface here.
        KT_Polyphase::interpolate2x(whole.data(), left.data(), right.data(), n, w1, alternative);
        for (int at = 0, k = 0; at < n; at += chunks[k++])
            KT_Polyphase::interpolate2x(chunked.data() + at, left.data() + at, right.data() + at, chunks[k], c1,
                                        alternative);
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(sameBits(whole[i], chunked[i])) << "2x vector " << i;

        // decimate2x and decimate4x
        std::vector<float> wl(n), wr(n), cl(n), cr(n);
        // Two copies of the input, because decimating consumes the buffer it is given.
        std::vector<KT_Vec4> a(2 * n), b(2 * n);
        for (int i = 0; i < 2 * n; ++i)
            a[i] = b[i] = KT_vec4(high[4 * i], high[4 * i + 1], high[4 * i + 2], high[4 * i + 3]);
        State d1, d2, e1, e2;
        KT_Polyphase::decimate4x(wl.data(), wr.data(), a.data(), n, d1, d2, alternative);
        for (int at = 0, k = 0; at < n; at += chunks[k++])
            KT_Polyphase::decimate4x(cl.data() + at, cr.data() + at, b.data() + 2 * at, chunks[k], e1, e2,
                                     alternative);
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(wl[i] == cl[i] && wr[i] == cr[i]) << "4x sample " << i;
        // The buffers are refilled, in reversed lane order so that the 2x run sees other data than
        // the 4x run did.
        for (int i = 0; i < n; ++i)
            a[i] = b[i] = KT_vec4(high[4 * i + 3], high[4 * i + 2], high[4 * i + 1], high[4 * i]);
        KT_Polyphase::decimate2x(wl.data(), wr.data(), a.data(), n, d1, alternative);
        for (int at = 0, k = 0; at < n; at += chunks[k++])
            KT_Polyphase::decimate2x(cl.data() + at, cr.data() + at, b.data() + at, chunks[k], e1, alternative);
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(wl[i] == cl[i] && wr[i] == cr[i]) << "2x sample " << i;
    }
}

// Four times is two two-times stages: the first stage of interpolate4x is the stream's interpolate2x, the final
// stage of decimate4x its decimate2x (the halvings commute exactly, being powers of two).
TEST(KT_Polyphase, FourTimesIsTwoTwoTimesStagesSharingTheBaseRateState)
{
    const int n = 48;
    const std::vector<float> left = randomSignal(n, 4), right = randomSignal(n, 5);
    for (bool alternative : { false, true }) {
        SCOPED_TRACE(alternative);
        State first, second, refFirst, refSecond;
        // a 2x call first, so the 4x call continues the shared base-rate memory
        std::vector<KT_Vec4> warm(n), four(2 * n), stage1(n), stage2(2 * n);
        // Left and right are swapped here so that the memory left behind belongs to another signal
        // than the one tested. The reference state gets the same call to share that history.
        KT_Polyphase::interpolate2x(warm.data(), right.data(), left.data(), n, first, alternative);
        KT_Polyphase::interpolate2x(warm.data(), right.data(), left.data(), n, refFirst, alternative);
        KT_Polyphase::interpolate4x(four.data(), left.data(), right.data(), n, first, second, alternative);

        KT_Polyphase::interpolate2x(stage1.data(), left.data(), right.data(), n, refFirst, alternative);
        std::vector<float> midL, midR;
        // Unpacks the first stage into one sequence per channel at twice the rate, the form in
        // which the second stage takes its input.
        for (const KT_Vec4& v : stage1) {
            midL.insert(midL.end(), { v[0], v[2] });
            midR.insert(midR.end(), { v[1], v[3] });
        }
        KT_Polyphase::interpolate2x(stage2.data(), midL.data(), midR.data(), 2 * n, refSecond, alternative);
        for (int i = 0; i < 2 * n; ++i)
            ASSERT_TRUE(sameBits(four[i], stage2[i])) << "vector " << i;

        // Decimation, starting from a state that a 2x call left behind. The final stage of decimate4x runs on
        // unhalved first-stage sums, so the two-stage reference, which halves in between, gets that memory halved.
        const std::vector<float> high = randomSignal(8 * n, 6);
        std::vector<KT_Vec4> in4(2 * n), ref(2 * n);
        for (int i = 0; i < 2 * n; ++i)
            in4[i] = ref[i] = KT_vec4(high[4 * i], high[4 * i + 1], high[4 * i + 2], high[4 * i + 3]);
        // The base-rate state comes first in the arguments of decimate4x although that stage runs
        // last; the second state serves the stage at the higher rate.
        State fin, firstDown, refFin, refFirstDown;
        std::vector<float> outL(2 * n), outR(2 * n), refL(2 * n), refR(2 * n);
        std::vector<KT_Vec4> pre(in4.begin(), in4.begin() + n), preRef = pre;
        // A first-stage sum of 1.5 enters the final stage as 1.5 in decimate4x but as 0.75 in the
        // reference, so the memory in refFin must be exactly half of that in fin for the outputs
        // to agree bit for bit.
        for (KT_Vec4& v : preRef)
            v *= 0.5f;
        KT_Polyphase::decimate2x(outL.data(), outR.data(), pre.data(), n, fin, alternative);
        KT_Polyphase::decimate2x(refL.data(), refR.data(), preRef.data(), n, refFin, alternative);

        KT_Polyphase::decimate4x(outL.data(), outR.data(), in4.data(), n, fin, firstDown, alternative);
        KT_Polyphase::decimate2x(refL.data(), refR.data(), ref.data(), 2 * n, refFirstDown, alternative);
        // The 2n samples per channel are paired into n vectors again. They are copied, so the next
        // call can write its output over refL and refR.
        std::vector<KT_Vec4> mid = interleave(refL, refR);
        KT_Polyphase::decimate2x(refL.data(), refR.data(), mid.data(), n, refFin, alternative);
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(outL[i] == refL[i] && outR[i] == refR[i]) << "sample " << i;
    }
}

// Measures settled sines with component(). The window of 4800 samples at 48 kHz spaces the bins 10
// Hz apart, and twice as many at 96 kHz do the same, so test frequencies must be multiples of 10
// Hz.
class KT_PolyphaseSpectrum : public testing::Test {
protected:
    static constexpr double kRate = 48000.0;
    static constexpr int kWindow = 4800;  // base-rate samples measured
    // 0.987816393 to the power 2048 is about 1e-11, so the start-up of the slowest section lies
    // far below the -100 dB limit of the alias check.
    static constexpr int kSettle = 2048;  // base-rate samples before measuring
    static constexpr int kBlock = 64;     // the engine's largest block
    // 6848 samples are exactly 107 blocks of 64. up() and down() pass full blocks only, so a total
    // that is no multiple of kBlock would make them run past the vectors.
    static constexpr int kTotal = kSettle + kWindow;

    static std::vector<float> sine(int n, double w, double amplitude)
    {
        std::vector<float> x(n);
        for (int i = 0; i < n; ++i)
            x[i] = float(amplitude * std::sin(w * i));
        return x;
    }

    // The base-rate signal up by two, in engine-sized blocks.
    static std::vector<KT_Vec4> up(const std::vector<float>& x, State& state)
    {
        // One vector holds two high-rate samples per channel, so the count of vectors equals the
        // count of input samples. The same signal feeds both channels.
        std::vector<KT_Vec4> out(x.size());
        for (size_t at = 0; at < x.size(); at += kBlock)
            KT_Polyphase::interpolate2x(out.data() + at, x.data() + at, x.data() + at, kBlock, state, false);
        return out;
    }

    // The high-rate signal down by two, in engine-sized blocks (the buffer is consumed).
    static std::vector<float> down(std::vector<KT_Vec4> buffer, State& state)
    {
        std::vector<float> left(buffer.size()), right(buffer.size());
        for (size_t at = 0; at < buffer.size(); at += kBlock)
            KT_Polyphase::decimate2x(left.data() + at, right.data() + at, buffer.data() + at, kBlock, state, false);
        // Both channels were given the same input, so they must match exactly, and returning one
        // is enough.
        EXPECT_EQ(left, right);
        return left;
    }
};

TEST_F(KT_PolyphaseSpectrum, InterpolatorPassesALowSineAndLeavesItsImageAsTheShortSetDoes)
{
    const double w = 2.0 * kPi * 1000.0 / kRate; // base rate
    State state;
    const std::vector<float> high = leftHighRate(up(sine(kTotal, w, 0.5), state));
    const double wanted = std::abs(component(high, 2 * kSettle, 2 * kWindow, w / 2));
    // The 1 kHz sine has its image at 48 - 1 = 47 kHz at the high rate, which is pi - w / 2.
    const double image = std::abs(component(high, 2 * kSettle, 2 * kWindow, kPi - w / 2));
    EXPECT_NEAR(wanted, 0.5 * std::abs(response(kShort, w / 2)), 1e-4);
    const double expectedImage = dB(std::abs(response(kShort, kPi - w / 2)));
    EXPECT_NEAR(dB(image / wanted), expectedImage, 1.0);
    // A fixed limit beside the computed one, so that a mistake in the reference formula cannot
    // lower the bar unnoticed.
    EXPECT_LT(dB(image / wanted), -55.0);
}

TEST_F(KT_PolyphaseSpectrum, DecimatorPassesALowSineAndRemovesWhatWouldAliasAsTheSteepSetDoes)
{
    // high rate 96 kHz: 1 kHz passes, 30 kHz would fold to 18 kHz
    const double wLow = 2.0 * kPi * 1000.0 / (2 * kRate);
    const double wHigh = 2.0 * kPi * 30000.0 / (2 * kRate);
    for (double w : { wLow, wHigh }) {
        const std::vector<float> x = sine(2 * kTotal, w, 0.5);
        std::vector<KT_Vec4> buffer(kTotal);
        for (int i = 0; i < kTotal; ++i)
            buffer[i] = KT_vec4(x[2 * i], x[2 * i], x[2 * i + 1], x[2 * i + 1]);
        State state;
        const std::vector<float> out = down(buffer, state);
        // Above a quarter of the high rate the tone folds: 30 kHz is 0.625 pi, which gives 2 *
        // 0.375 pi = 0.75 pi, or 18 kHz at the base rate.
        const double baseW = w < kPi / 2 ? 2 * w : 2 * (kPi - w);
        const double level = std::abs(component(out, kSettle, kWindow, baseW)) / 0.5;
        if (w == wLow) {
            EXPECT_NEAR(level, std::abs(response(kSteep, w)), 1e-4);
        } else {
            // First the coefficients themselves must promise this rejection, then the measured
            // output must reach it.
            EXPECT_LT(dB(std::abs(response(kSteep, w))), -100.0);
            EXPECT_LT(dB(level), -100.0) << "alias at " << dB(level) << " dB";
        }
    }
}

// The product's pair (short set up, steep set down) returns a low sine at unity gain, about 3 base-rate samples
// late: the latency the delay reports for its oversampled mode.
TEST_F(KT_PolyphaseSpectrum, UpThenDownReturnsALowSineThreeSamplesLate)
{
    for (double hz : { 200.0, 1000.0, 3000.0 }) {
        SCOPED_TRACE(hz);
        const double w = 2.0 * kPi * hz / kRate;
        State upState, downState;
        const std::vector<float> out = down(up(sine(kTotal, w, 0.5), upState), downState);
        // Measured over the same window as the output, so that the phase at the window's start
        // cancels in got / in.
        const std::complex<double> in = component(sine(kTotal, w, 0.5), kSettle, kWindow, w);
        const std::complex<double> got = component(out, kSettle, kWindow, w);
        const std::complex<double> expected = response(kShort, w / 2) * response(kSteep, w / 2);
        EXPECT_NEAR(std::abs(got) / std::abs(in), std::abs(expected), 1e-4);
        // Turns phase lag into base-rate samples, which holds while the lag stays below pi. At
        // 3000 Hz w is about 0.393, so three samples are 1.18 radians and the wrap would come at
        // eight.
        const double delay = -std::arg(got / in) / w;
        EXPECT_NEAR(delay, -std::arg(expected) / w, 0.01);
        EXPECT_NEAR(delay, 3.0, 0.1);
    }
}
