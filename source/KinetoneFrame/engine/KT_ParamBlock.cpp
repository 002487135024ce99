/*
 * Places the header and all parameter arrays in one piece of memory. The caller gets the byte
 * count from size, provides the memory and passes it to layout with the same counts, which points
 * the header and the three source lists into it.
 */
#include "KT_ParamBlock.h"

#include "KT_parameter.h"

namespace KT_ParamBlock {

size_t size(const KT_ParamBlockCounts& c)
{
    // These factors must match what layout takes. Each parameter needs 8 bytes for its storage
    // pointer and 4 in each of five arrays, hence 28; each smoothing slot needs 4 for the active
    // list and 16 for its state.
    return kHeaderSize + 28 * size_t(c.n) + 20 * size_t(c.s) + 16 * size_t(c.x) * size_t(c.t) + 4 * size_t(c.m)
        + 4 * size_t(c.x) + 12 * size_t(c.sources);
}

// The memory has to be aligned for pointers after the header too. Array contents are left
// untouched, so they need filling before use.
KT_ParamBlockHeader* layout(void* memory, const KT_ParamBlockCounts& c, int32_t** sourceFirstSlots,
                            int32_t** sourceWidths, int32_t** vcaSources)
{
    auto* header = static_cast<KT_ParamBlockHeader*>(memory);
    auto* cursor = static_cast<unsigned char*>(memory) + kHeaderSize;
    auto take = [&cursor](size_t bytes) {
        unsigned char* at = cursor;
        cursor += bytes;
        return at;
    };
    // The pointer array comes first so that it stays 8-byte aligned whatever N is; every other
    // element is 4 bytes wide.
    header->storage = reinterpret_cast<void**>(take(sizeof(void*) * c.n));
    header->values = reinterpret_cast<float*>(take(4 * size_t(c.n)));
    header->smoothingIndex = reinterpret_cast<int32_t*>(take(4 * size_t(c.n)));
    header->activeList = reinterpret_cast<int32_t*>(take(4 * size_t(c.s)));
    header->smoothing = reinterpret_cast<KT_SmoothState*>(take(sizeof(KT_SmoothState) * c.s));
    header->xyTargets = reinterpret_cast<KT_XYTarget*>(take(sizeof(KT_XYTarget) * c.x * c.t));
    header->touched = reinterpret_cast<int32_t*>(take(4 * size_t(c.n)));
    header->updated = reinterpret_cast<int32_t*>(take(4 * size_t(c.n)));
    header->metaList = reinterpret_cast<int32_t*>(take(4 * size_t(c.m)));
    header->publishedIndex = reinterpret_cast<int32_t*>(take(4 * size_t(c.n)));
    header->xyCoordinates = reinterpret_cast<int32_t*>(take(4 * size_t(c.x)));
    *sourceFirstSlots = reinterpret_cast<int32_t*>(take(4 * size_t(c.sources)));
    *sourceWidths = reinterpret_cast<int32_t*>(take(4 * size_t(c.sources)));
    *vcaSources = reinterpret_cast<int32_t*>(take(4 * size_t(c.sources)));
    header->numParameters = c.n;
    header->activeSmoothing = -1;
    header->numCoordinates = c.x;
    header->targetsPerCoordinate = c.t;
    // The list has room for c.m entries but starts out empty.
    header->numMeta = 0;
    return header;
}

} // namespace KT_ParamBlock
