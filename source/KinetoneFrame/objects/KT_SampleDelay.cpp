#include "KT_SampleDelay.h"

#include "KT_Log.h"
#include "KT_MemoryRecord.h"

#include <bit>

namespace {
constexpr const char* kSourceName = "source/ObjectLibrary/KT_SampleDelay";
}

void* KT_SampleDelayStorage::allocate(int32_t size, int32_t elementBytes)
{
    KT_ASSERT(size > 0 && std::has_single_bit(uint32_t(size)) && "sampleDelay size must be a power of two");
    const size_t alignment = elementBytes > 16 ? size_t(elementBytes) : 16;
    // The tracked allocator hands out zeroed blocks: the new ring is silent.
    return KT_STD::trackedAlloc(size_t(size) * size_t(elementBytes), alignment, kSourceName, 57);
}

void KT_SampleDelayStorage::release(void* buffer)
{
    KT_STD::trackedFree(buffer, kSourceName, 224);
}

int32_t KT_SampleDelayStorage::resizedMask(int32_t len, int32_t size, int32_t mask)
{
    if (len < 1)
        return mask;
    // At most 2^31 - 1, so it fits.
    const int32_t newmask = int32_t((int64_t(1) << std::bit_width(uint32_t(len))) - 1);
    // A mask equal to the size would already index one element past the storage.
    if (newmask > size - 1) {
        debugPrint("newmask %d - %d", newmask, size);
        return mask;
    }
    return newmask;
}

int32_t KT_SampleDelayStorage::clampedLength(int32_t len, int32_t mask)
{
    if (len > mask) {
        debugPrint(KT_LogLevel::warning, "ALERT! sampleDelay::set(): inLen (%d) >= mask (%d)", len, mask);
        return mask;
    }
    return len;
}
