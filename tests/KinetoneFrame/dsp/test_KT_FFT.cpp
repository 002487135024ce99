/*
 * Checks a transform of real samples and its inverse against results that can be worked out by
 * hand. For n = 1 << order samples, the lower half of the spectrum holds sine parts and the upper
 * half cosine parts, so a unit sine at bin b shows sin(phase) at b and cos(phase) at n / 2 + b.
 * Fixture tests use one transform object each, while the memory and thread tests make their own to
 * watch construction and destruction.
 */
#include "AlignedFloats.h"
#include "KT_FFT.h"
#include "KT_MemoryRecord.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

class KT_FFTTest : public testing::Test {
protected:
    KT_FFT mFFT;
};

// A whole number of cycles fits into the n samples, so the signal falls into a single bin and the
// other elements should be zero.
void fillSine(float* x, int n, int bin, double amplitude, double phase)
{
    for (int i = 0; i < n; ++i)
        x[i] = float(amplitude * std::sin(2.0 * kPi * bin * i / n + phase));
}

} // namespace

TEST_F(KT_FFTTest, SineAtBinGivesSinAndCosOfItsPhase)
{
    struct Case {
        int order, bin;
        double phase;
    };
    // The bins stay between 1 and n / 2 - 1; elements 0 and n / 2 follow rules of their own,
    // tested separately below.
    const Case cases[] = {
        { 3, 1, 0.0 }, { 3, 3, 1.0 }, { 5, 7, -2.5 }, { 8, 100, kPi / 2 }, { 11, 1, 0.3 }, { 11, 300, -0.7 },
        { 11, 1023, 2.0 }, { 12, 2000, 1.2 }, { 13, 17, -1.9 }, { 14, 8191, 0.4 }, { 14, 4096, 3.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "order " << c.order << " bin " << c.bin << " phase " << c.phase);
        const int n = 1 << c.order;
        const int h = n / 2;
        AlignedFloats x(n), s(n);
        fillSine(x.data(), n, c.bin, 1.0, c.phase);
        mFFT.FFT(c.order, x.data(), s.data());
        for (int k = 0; k < n; ++k) {
            // For order 3, bin 3 and phase 1.0, n is 8 and h is 4: element 3 should be sin(1) =
            // 0.841, element 7 cos(1) = 0.540, and the rest 0.
            const double expected = k == c.bin ? std::sin(c.phase) : k == h + c.bin ? std::cos(c.phase) : 0.0;
            ASSERT_NEAR(s[k], expected, 2e-5) << "element " << k;
        }
    }
}

TEST_F(KT_FFTTest, ConstantGivesTwiceItsValueAtElementZero)
{
    for (float c : { 0.25f, -1.5f }) {
        const int n = 1 << 11;
        AlignedFloats x(n), s(n);
        x.fill(c);
        mFFT.FFT(11, x.data(), s.data());
        // A constant is scaled by two, unlike a sine: 0.25 gives 0.5 and -1.5 gives -3.
        EXPECT_NEAR(s[0], 2.0f * c, 1e-5);
        for (int k = 1; k < n; ++k)
            ASSERT_NEAR(s[k], 0.0f, 1e-5) << "element " << k;
    }
}

TEST_F(KT_FFTTest, NyquistValueIsNegatedAtElementHalf)
{
    const int n = 64;
    AlignedFloats x(n), s(n);
    for (int i = 0; i < n; ++i)
        x[i] = (i % 2 == 0) ? 0.5f : -0.5f;
    mFFT.FFT(6, x.data(), s.data());
    // Samples alternating between 0.5 and -0.5 give -2 * 0.5 = -1 at element 32. These checks come
    // before the inverse, which overwrites the spectrum in place.
    EXPECT_NEAR(s[n / 2], -1.0f, 1e-6);
    EXPECT_NEAR(s[0], 0.0f, 1e-6);
    // and the inverse brings it back
    mFFT.IFFT(6, s.data(), s.data());
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR(s[i], x[i], 1e-6);
}

TEST_F(KT_FFTTest, InverseRestoresInputForEveryOrderInPlaceOrNot)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int order = KT_FFT::kMinOrder; order <= KT_FFT::kMaxOrder; ++order) {
        SCOPED_TRACE(testing::Message() << "order " << order);
        const int n = 1 << order;
        AlignedFloats x(n), s(n), y(n), inPlace(n);
        for (int i = 0; i < n; ++i)
            inPlace[i] = x[i] = value(random);
        mFFT.FFT(order, x.data(), s.data());
        mFFT.IFFT(order, s.data(), y.data());
        mFFT.FFT(order, inPlace.data(), inPlace.data());
        // In-place results must equal the separate-buffer ones exactly, and are compared before
        // the inverse below overwrites them. Only the round trip gets a tolerance for rounding.
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(inPlace[i], s[i]) << "in-place spectrum element " << i;
        mFFT.IFFT(order, inPlace.data(), inPlace.data());
        for (int i = 0; i < n; ++i) {
            ASSERT_NEAR(y[i], x[i], 1e-5) << "sample " << i;
            ASSERT_EQ(inPlace[i], y[i]) << "in-place sample " << i;
        }
    }
}

TEST_F(KT_FFTTest, UnservedOrdersWriteNothing)
{
    const int n = 1 << 15;
    AlignedFloats x(n), out(n);
    for (int i = 0; i < n; ++i)
        x[i] = float(i % 7);
    // Orders 2 and 15 lie just outside the served range of 3 to 14. The buffers hold 1 << 15
    // values, enough for order 15 if it were wrongly processed, and the 42 in each output element
    // reveals a write.
    for (int order : { 15, 2, 0, -1, 31 }) {
        SCOPED_TRACE(testing::Message() << "order " << order);
        out.fill(42.0f);
        mFFT.FFT(order, x.data(), out.data());
        mFFT.IFFT(order, x.data(), out.data());
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(out[i], 42.0f) << "element " << i;
    }
}

TEST_F(KT_FFTTest, MisalignedInputFailsTheAssertion)
{
    // The four spare floats leave room to shift the 2048 samples by 16 bytes further down.
    AlignedFloats x(2048 + 4), out(2048);
    out.fill(42.0f);
    TempHome home;
    LogCapture capture;
    EXPECT_ANY_THROW(mFFT.FFT(11, x.data() + 1, out.data()));
    EXPECT_NE(capture.take().find("inSample must be sse aligned!"), std::string::npos);
    EXPECT_EQ(out[0], 42.0f);
    // 16-byte aligned but not on the transforms' own alignment still works
    fillSine(x.data(), 1 << 11, 5, 1.0, 0.0);
    // Copying from the end keeps the overlapping move correct; going forward, x[4] would be
    // overwritten before it was read.
    for (int i = 2047; i >= 0; --i)
        x[i + 4] = x[i];
    mFFT.FFT(11, x.data() + 4, out.data());
    EXPECT_NEAR(out[1024 + 5], 1.0f, 1e-5);
}

TEST_F(KT_FFTTest, WorkBuffersAreSeparateAlignedAndSized)
{
    float *first = nullptr, *second = nullptr, *upper = nullptr;
    mFFT.getWorkBuffers(first, second, upper);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(second) % 16, 0u);
    // The third pointer is no buffer of its own but the upper half of the second, where a
    // full-size spectrum has its cosine parts.
    EXPECT_EQ(upper, second + KT_FFT::kWorkBufferSize / 2);
    EXPECT_TRUE(first + KT_FFT::kWorkBufferSize <= second || second + KT_FFT::kWorkBufferSize <= first);
    for (int i = 0; i < KT_FFT::kWorkBufferSize; ++i)
        ASSERT_TRUE(first[i] == 0.0f && second[i] == 0.0f);
    // callers may transform in the work buffers themselves
    fillSine(first, KT_FFT::kWorkBufferSize, 9, 0.5, 0.0);
    mFFT.FFT(11, first, second);
    EXPECT_NEAR(second[1024 + 9], 0.5f, 1e-5);
    // The OR is zero only if all three flags are zero.
    EXPECT_EQ(mFFT.mFlags[0] | mFFT.mFlags[1] | mFFT.mFlags[2], 0);
}

TEST(KT_FFTMemory, WorkBuffersAreTrackedAndReturned)
{
    const int before = KT_MemoryRecord::counts().tracked;
    {
        KT_FFT fft;
        // Each object adds two tracked blocks. Counting relative to the earlier value ignores
        // whatever was tracked before, and the inner scope destroys the object before the last
        // check.
        EXPECT_EQ(KT_MemoryRecord::counts().tracked, before + 2);
    }
    EXPECT_EQ(KT_MemoryRecord::counts().tracked, before);
}

TEST(KT_FFTThreads, ObjectsMadeAndUsedOnManyThreadsAtOnceAgree)
{
    constexpr int kThreads = 8;
    constexpr int kOrder = 10;
    constexpr int n = 1 << kOrder;
    std::vector<std::vector<float>> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread has its own transform and writes only its own slot of a vector sized
        // beforehand, so no lock is needed. The index is captured by value because the loop
        // changes it.
        threads.emplace_back([&results, t] {
            KT_FFT fft;
            AlignedFloats x(n);
            fillSine(x.data(), n, 3, 1.0, 0.5);
            for (int round = 0; round < 50; ++round) {
                fft.FFT(kOrder, x.data(), x.data());
                fft.IFFT(kOrder, x.data(), x.data());
            }
            fft.FFT(kOrder, x.data(), x.data());
            results[t].assign(x.data(), x.data() + n);
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_NEAR(results[t][3], std::sin(0.5), 1e-4);
        // Every thread runs the same steps on the same input, so the results must match exactly;
        // the looser check above allows for rounding built up over 50 round trips.
        EXPECT_EQ(results[t], results[0]);
    }
}
