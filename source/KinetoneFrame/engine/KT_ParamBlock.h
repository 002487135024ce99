#pragma once
// The core parameter module's parameter block: one contiguous memory block,
// sized by the module and handed to it by the engine, that holds the value of
// every parameter, the storage pointer each module reads, the smoothing states,
// the XY-pad targets and the host-visible index table.

#include <cstddef>
#include <cstdint>

struct KT_parameter;

/** A ramp of one smoothed parameter towards its target, one step per block. */
struct KT_SmoothState {
    int32_t parameter;
    float step;       // added per block
    int32_t stepsLeft; // -1 at rest
    float target;
};
static_assert(sizeof(KT_SmoothState) == 16);

/** One target of an XY coordinate: the parameter it moves and the amounts for either half of the pad. */
struct KT_XYTarget {
    int32_t target;      // global index, -1 for none
    float downAmount;    // used while the coordinate is negative ("MR")
    float upAmount;      // used while the coordinate is positive ("ML")
    float appliedOffset; // the offset last added to the target
};
static_assert(sizeof(KT_XYTarget) == 16);

/** The 400-byte header of the block; the arrays follow it. */
struct KT_ParamBlockHeader {
    static constexpr int kMaxTouchedTargets = 65;
    static constexpr int32_t kTouchedOffset = -3; // an XY offset was added in this block

    KT_parameter* paramsInfo;
    int32_t numParameters;
    float* values;
    void** storage;
    int32_t activeSmoothing; // -1 until the first block has been processed
    int32_t* smoothingIndex;
    int32_t* activeList;
    KT_SmoothState* smoothing;
    int32_t numCoordinates;
    int32_t targetsPerCoordinate;
    KT_XYTarget* xyTargets;
    int32_t* touched;
    int32_t* updated;
    int32_t numMeta;
    int32_t* metaList;
    int32_t* publishedIndex;
    int32_t* xyCoordinates;
    int32_t touchedTargets[kMaxTouchedTargets];
    uint8_t reapply;
};
static_assert(sizeof(KT_ParamBlockHeader) <= 400);

/** The counts that fix the block's layout. */
struct KT_ParamBlockCounts {
    int n = 0; // parameters of the whole engine
    int s = 0; // smoothed parameters
    int x = 0; // XY coordinates
    int t = 0; // targets per coordinate
    int m = 0; // parameters flagged 0x8
    int sources = 0;
};

namespace KT_ParamBlock {

inline constexpr size_t kHeaderSize = 400;

/** Bytes of a block for the counts: 400 + 28 N + 20 S + 16 X T + 4 M + 4 X + 12 sources. [any] */
size_t size(const KT_ParamBlockCounts& counts);

/** Lays the arrays out behind the header of a zeroed block of size(counts) bytes (16-byte aligned) and
    sets the header's counts and pointers; the three source arrays follow the XY coordinate list and are
    returned through the out pointers. [main] */
KT_ParamBlockHeader* layout(void* memory, const KT_ParamBlockCounts& counts, int32_t** sourceFirstSlots,
                            int32_t** sourceWidths, int32_t** vcaSources);

} // namespace KT_ParamBlock
