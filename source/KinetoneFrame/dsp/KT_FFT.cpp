#include "KT_FFT.h"

#include "PlatformFFT.h"

#include <cstring>
#include <new>

namespace {

constexpr int kMaxSize = 1 << KT_FFT::kMaxOrder;
// Work buffers and scratch share one block; every part starts on the
// transforms' alignment since all sizes are multiples of 16 floats.
constexpr int kComplexScratchSize = kMaxSize + 16;
constexpr int kBlockFloats = 2 * KT_FFT::kWorkBufferSize + kMaxSize + kComplexScratchSize;
constexpr std::align_val_t kBlockAlignment { platform::kRealFFTAlignment };

} // namespace

KT_FFT::KT_FFT()
    : mFlags {}
{
    platform::realFFTSetup();
    void* block = ::operator new[](sizeof(float) * kBlockFloats, kBlockAlignment);
    std::memset(block, 0, sizeof(float) * kBlockFloats);
    mWorkBuffer1 = static_cast<float*>(block);
    mWorkBuffer2 = mWorkBuffer1 + kWorkBufferSize;
    mScratchReal = mWorkBuffer2 + kWorkBufferSize;
    mScratchComplex = mScratchReal + kMaxSize;
}

KT_FFT::~KT_FFT()
{
    ::operator delete[](mWorkBuffer1, kBlockAlignment);
}

void KT_FFT::getWorkBuffers(float*& first, float*& second, float*& secondUpper) const
{
    first = mWorkBuffer1;
    second = mWorkBuffer2;
    secondUpper = mWorkBuffer2 + kWorkBufferSize / 2;
}
