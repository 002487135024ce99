#include "KT_EngineMemory.h"

#include "KT_Log.h"

#include <cstdlib>

namespace {
constexpr size_t kAlignment = 16;
}

void* engineAlloc(size_t size, const char*, int)
{
    if (size == 0)
        return nullptr;
    const size_t rounded = (size + kAlignment - 1) & ~(kAlignment - 1);
    void* block = rounded >= size ? std::aligned_alloc(kAlignment, rounded) : nullptr;
    KT_ASSERT(block && "Out of Memory?");
    return block;
}

void engineFree(void* block, const char*, int)
{
    std::free(block);
}
