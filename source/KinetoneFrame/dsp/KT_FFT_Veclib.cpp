// The transforms of KT_FFT over the platform's real FFT.
#include "KT_FFT.h"

#include "KT_Log.h"
#include "PlatformFFT.h"

#include <cstdint>
#include <cstring>

static_assert(KT_FFT::kMinOrder == platform::kRealFFTMinOrder && KT_FFT::kMaxOrder == platform::kRealFFTMaxOrder);

void KT_FFT::FFT(int32_t order, const float* input, float* output)
{
    KT_ASSERT((reinterpret_cast<uintptr_t>(input) & 15) == 0 && "KT_AudioMan::FFT(): inSample must be sse aligned!");
    if (order < kMinOrder || order > kMaxOrder)
        return;
    const int n = 1 << order;
    const int h = n / 2;
    // The whole input goes to scratch before anything is written, so input and
    // output may be the same array.
    std::memcpy(mScratchReal, input, sizeof(float) * n);
    if (!platform::realFFTForward(order, mScratchReal, mScratchComplex))
        return;
    const float* x = mScratchComplex; // X_k: x[2k] real, x[2k + 1] imaginary
    const float scale = 2.0f / float(n);
    output[0] = x[0] * scale;
    output[h] = -x[2 * h] * scale;
    for (int k = 1; k < h; ++k) {
        output[k] = x[2 * k] * scale;
        output[h + k] = -x[2 * k + 1] * scale;
    }
}

void KT_FFT::IFFT(int32_t order, const float* spectrum, float* output)
{
    if (order < kMinOrder || order > kMaxOrder)
        return;
    const int n = 1 << order;
    const int h = n / 2;
    // X_k = N/2 * (s[k] - i s[h + k]); the unnormalised inverse adds a factor N,
    // so each bin is loaded with half its packed value.
    float* x = mScratchComplex;
    x[0] = 0.5f * spectrum[0];
    x[1] = 0.0f;
    x[2 * h] = -0.5f * spectrum[h];
    x[2 * h + 1] = 0.0f;
    for (int k = 1; k < h; ++k) {
        x[2 * k] = 0.5f * spectrum[k];
        x[2 * k + 1] = -0.5f * spectrum[h + k];
    }
    if (!platform::realFFTInverse(order, mScratchComplex, mScratchReal))
        return;
    std::memcpy(output, mScratchReal, sizeof(float) * n);
}
