#pragma once
// The most heap memory in use while a piece of code runs, above what was in use when it began. Under
// AddressSanitizer (the test build) every allocation and release is seen through the sanitizer's hooks, so a
// short-lived large buffer is caught; without it glibc's mallinfo2 is read at each sample() call only.
#include "LiveHeap.h"

#include <algorithm>
#include <atomic>
#include <cstddef>

#ifdef KT_LIVE_HEAP_FROM_SANITIZER
#define KT_HEAP_PEAK_HOOKS 1
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p);
#endif

namespace kt_test {

class HeapPeak {
public:
    HeapPeak()
    {
#ifdef KT_HEAP_PEAK_HOOKS
        static const bool installed = [] {
            __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
            return true;
        }();
        (void)installed;
        mBase = current().load();
        peak().store(mBase);
#else
        mBase = inUse();
        mPeak = mBase;
#endif
    }

    /** Reads the heap now (without the sanitizer's hooks; with them every allocation is already seen). */
    void sample()
    {
#ifndef KT_HEAP_PEAK_HOOKS
        mPeak = std::max(mPeak, inUse());
#endif
    }

    /** The most bytes in use since construction, above what was in use then. */
    size_t peakAbove()
    {
        sample();
#ifdef KT_HEAP_PEAK_HOOKS
        const long long top = peak().load();
#else
        const long long top = mPeak;
#endif
        return top > mBase ? size_t(top - mBase) : 0;
    }

private:
#ifdef KT_HEAP_PEAK_HOOKS
    static std::atomic<long long>& current()
    {
        static std::atomic<long long> bytes {0};
        return bytes;
    }
    static std::atomic<long long>& peak()
    {
        static std::atomic<long long> bytes {0};
        return bytes;
    }
    static void onMalloc(const volatile void*, size_t size)
    {
        const long long now = current().fetch_add((long long)size) + (long long)size;
        long long top = peak().load();
        while (now > top && !peak().compare_exchange_weak(top, now)) {
        }
    }
    static void onFree(const volatile void* p) { current().fetch_sub((long long)__sanitizer_get_allocated_size(p)); }
#else
    static long long inUse() { return (long long)liveHeapBytes(); }
    long long mPeak = 0;
#endif
    long long mBase = 0;
};

} // namespace kt_test
