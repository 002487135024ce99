/*
 * Manages the memory behind the transforms: one aligned scratch block split into a real and a
 * complex part, and two zeroed work buffers lent to callers. The object owns all of it until
 * destruction, so pointers from getWorkBuffers expire with it.
 */
#include "KT_FFT.h"

#include "KT_MemoryRecord.h"
#include "PlatformFFT.h"

#include <cstring>
#include <new>

namespace {

constexpr const char* kSourceName = "source/KinetoneFrame/KT_FFT";
constexpr int kMaxSize = 1 << KT_FFT::kMaxOrder;
// Both scratch arrays in one block on the transforms' alignment; the complex
// one holds kMaxSize / 2 + 1 values and starts a whole alignment step on.
constexpr int kComplexScratchSize = kMaxSize + 16;
// 16384 + 16400 = 32784 floats at order 14; the complex part needs 16386 of its 16400.
constexpr int kScratchFloats = kMaxSize + kComplexScratchSize;
constexpr std::align_val_t kScratchAlignment { platform::kRealFFTAlignment };

float* allocWorkBuffer(int line)
{
    constexpr size_t bytes = sizeof(float) * KT_FFT::kWorkBufferSize;
    void* block = KT_STD::trackedAlloc(bytes, 16, kSourceName, line);
    std::memset(block, 0, bytes);
    return static_cast<float*>(block);
}

} // namespace

KT_FFT::KT_FFT()
    : mFlags {}
{
    platform::realFFTSetup();
    mScratchReal = static_cast<float*>(::operator new[](sizeof(float) * kScratchFloats, kScratchAlignment));
    mScratchComplex = mScratchReal + kMaxSize;
    mWorkBuffer1 = nullptr;
    // A throwing constructor gets no destructor call, so the handler frees what was already
    // allocated. The null set above tells it whether the first work buffer exists.
    try {
        mWorkBuffer1 = allocWorkBuffer(23);
        mWorkBuffer2 = allocWorkBuffer(24);
    } catch (...) {
        if (mWorkBuffer1)
            KT_STD::trackedFree(mWorkBuffer1, kSourceName, 37);
        ::operator delete[](mScratchReal, kScratchAlignment);
        throw;
    }
}

KT_FFT::~KT_FFT()
{
    KT_STD::trackedFree(mWorkBuffer1, kSourceName, 37);
    KT_STD::trackedFree(mWorkBuffer2, kSourceName, 41);
    ::operator delete[](mScratchReal, kScratchAlignment);
}

void KT_FFT::getWorkBuffers(float*& first, float*& second, float*& secondUpper) const
{
    first = mWorkBuffer1;
    second = mWorkBuffer2;
    secondUpper = mWorkBuffer2 + kWorkBufferSize / 2;
}
