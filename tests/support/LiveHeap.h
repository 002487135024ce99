#pragma once
// The bytes the process holds in live heap allocations: what a test of
// growth over repeated work measures (not the resident size, which the
// allocator's caches and the sanitizers' quarantine blur).
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define KT_LIVE_HEAP_FROM_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KT_LIVE_HEAP_FROM_SANITIZER 1
#endif
#endif

#ifdef KT_LIVE_HEAP_FROM_SANITIZER
// The sanitizer's runtime answers for the allocator it replaces (its header does not come with every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace kt_test {

inline size_t liveHeapBytes()
{
#ifdef KT_LIVE_HEAP_FROM_SANITIZER
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

} // namespace kt_test
