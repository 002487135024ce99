#include "PlatformFFT.h"

#include <fftw3.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace platform {
namespace {

constexpr int kOrderCount = kRealFFTMaxOrder + 1;

struct Plans {
    fftwf_plan forward[kOrderCount] = {};
    fftwf_plan inverse[kOrderCount] = {};
};

// Plans live for the whole process: callers on any thread may be running a
// transform at any time, and FFTW's executors only read a plan.
Plans sPlans;
std::atomic<bool> sPlanned { false };
// FFTW's planner is not thread-safe: every plan is made under this mutex.
std::mutex sPlanMutex;

bool aligned(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p) % kRealFFTAlignment == 0;
}

bool usable(int order, const void* in, const void* out)
{
    return order >= kRealFFTMinOrder && order <= kRealFFTMaxOrder && in != out && aligned(in) && aligned(out)
        && sPlanned.load(std::memory_order_acquire);
}

} // namespace

void realFFTSetup()
{
    if (sPlanned.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(sPlanMutex);
    if (sPlanned.load(std::memory_order_relaxed))
        return;
    const int maxSize = 1 << kRealFFTMaxOrder;
    // fftwf_malloc aligns to FFTW's SIMD alignment, which divides
    // kRealFFTAlignment, so callers' buffers match what the plans expect.
    float* real = fftwf_alloc_real(maxSize);
    fftwf_complex* complex = fftwf_alloc_complex(maxSize / 2 + 1);
    if (real && complex) {
        for (int order = kRealFFTMinOrder; order <= kRealFFTMaxOrder; ++order) {
            const int n = 1 << order;
            // Estimated plans: measuring every size would cost seconds at the
            // first instance, and estimated plans are fast enough at these sizes.
            sPlans.forward[order] = fftwf_plan_dft_r2c_1d(n, real, complex, FFTW_ESTIMATE);
            sPlans.inverse[order] = fftwf_plan_dft_c2r_1d(n, complex, real, FFTW_ESTIMATE);
        }
    }
    fftwf_free(real);
    fftwf_free(complex);
    sPlanned.store(true, std::memory_order_release);
}

bool realFFTForward(int order, const float* in, float* out)
{
    if (!usable(order, in, out) || !sPlans.forward[order])
        return false;
    // The out-of-place forward plan keeps its input.
    fftwf_execute_dft_r2c(sPlans.forward[order], const_cast<float*>(in), reinterpret_cast<fftwf_complex*>(out));
    return true;
}

bool realFFTInverse(int order, float* in, float* out)
{
    if (!usable(order, in, out) || !sPlans.inverse[order])
        return false;
    fftwf_execute_dft_c2r(sPlans.inverse[order], reinterpret_cast<fftwf_complex*>(in), out);
    return true;
}

} // namespace platform
