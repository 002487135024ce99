#include "FFTWPlans.h"

#include <fftw3.h>

#include <climits>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace WaveFFT {
namespace {

enum class Kind { ForwardReal, BackwardReal, BackwardComplex };

// An import uses a few dozen lengths. A plan holds roughly 14 bytes per point,
// so the cache stops at 2^21 points in all (about 30 MB); beyond that a plan
// is made for its one call and destroyed, and odd lengths cannot grow the
// cache without bound.
constexpr std::size_t kMaxCachedPoints = std::size_t { 1 } << 21;

// Estimated plans never touch the arrays while planning, and unaligned plans run
// on arrays of any alignment through the new-array functions.
constexpr unsigned kPlanFlags = FFTW_ESTIMATE | FFTW_UNALIGNED;

struct PlanCache {
    std::mutex mutex;
    std::map<std::pair<Kind, int>, fftw_plan> plans;
    std::size_t points = 0; // summed lengths of the cached plans
};

// Made once and never destroyed: a transform may run on any thread until the
// process ends, and fftw_cleanup would pull the plans from under it.
PlanCache& cache()
{
    static PlanCache* const sCache = [] {
        // The threads API is set up once, before the first plan; each plan then asks for one thread, so
        // FFTW never starts workers of its own (the analysis runs on the caller's thread).
        fftw_init_threads();
        return new PlanCache;
    }();
    return *sCache;
}

fftw_complex* asFFTW(std::complex<double>* p)
{
    return reinterpret_cast<fftw_complex*>(p);
}

fftw_complex* asFFTW(const std::complex<double>* p)
{
    // Out-of-place forward and complex plans keep their input.
    return reinterpret_cast<fftw_complex*>(const_cast<std::complex<double>*>(p));
}

int checkedLength(std::size_t n)
{
    if (n == 0 || n > static_cast<std::size_t>(INT_MAX))
        throw std::length_error("FFT length out of range");
    return static_cast<int>(n);
}

// A plan for the arrays' kind and length; owned by the cache, or by the caller
// when the cache is full (then destroyed through release()).
struct PlanRef {
    fftw_plan plan = nullptr;
    bool owned = false;
    PlanRef() = default;
    PlanRef(const PlanRef&) = delete;
    PlanRef& operator=(const PlanRef&) = delete;
    ~PlanRef()
    {
        if (owned && plan) {
            std::lock_guard<std::mutex> lock(cache().mutex);
            fftw_destroy_plan(plan);
        }
    }
};

template <class MakePlan> void findPlan(PlanRef& ref, Kind kind, int n, MakePlan makePlan)
{
    PlanCache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    const auto key = std::make_pair(kind, n);
    if (auto it = c.plans.find(key); it != c.plans.end()) {
        ref.plan = it->second;
        return;
    }
    fftw_plan_with_nthreads(1);
    fftw_plan plan = makePlan();
    if (!plan)
        throw std::runtime_error("FFTW could not plan a transform");
    if (c.points + static_cast<std::size_t>(n) <= kMaxCachedPoints) {
        c.plans.emplace(key, plan);
        c.points += static_cast<std::size_t>(n);
    } else
        ref.owned = true;
    ref.plan = plan;
}

} // namespace

int threadsPerPlan()
{
    std::lock_guard<std::mutex> lock(cache().mutex);
    return fftw_planner_nthreads();
}

void forwardReal(std::size_t n, const double* in, std::complex<double>* out)
{
    const int len = checkedLength(n);
    double* input = const_cast<double*>(in);
    PlanRef ref;
    findPlan(ref, Kind::ForwardReal, len,
        [&] { return fftw_plan_dft_r2c_1d(len, input, asFFTW(out), kPlanFlags); });
    fftw_execute_dft_r2c(ref.plan, input, asFFTW(out));
}

void backwardReal(std::size_t n, std::complex<double>* in, double* out)
{
    const int len = checkedLength(n);
    PlanRef ref;
    findPlan(
        ref, Kind::BackwardReal, len, [&] { return fftw_plan_dft_c2r_1d(len, asFFTW(in), out, kPlanFlags); });
    fftw_execute_dft_c2r(ref.plan, asFFTW(in), out);
}

void backwardComplex(std::size_t n, const std::complex<double>* in, std::complex<double>* out)
{
    const int len = checkedLength(n);
    PlanRef ref;
    findPlan(ref, Kind::BackwardComplex, len,
        [&] { return fftw_plan_dft_1d(len, asFFTW(in), asFFTW(out), FFTW_BACKWARD, kPlanFlags); });
    fftw_execute_dft(ref.plan, asFFTW(in), asFFTW(out));
}

} // namespace WaveFFT
