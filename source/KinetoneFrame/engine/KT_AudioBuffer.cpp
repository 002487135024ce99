/*
 * Keeps a table of channel pointers and all channels' samples in one tracked allocation, so a
 * single free releases everything. The static offset calculation defines the layout for both the
 * total size and each table entry. Moves hand over the block without copying samples; the table
 * stays valid because the block itself does not move.
 */
#include "KT_AudioBuffer.h"

#include "KT_Log.h"
#include "KT_MemoryRecord.h"

#include <cstddef>
#include <limits>

namespace {

constexpr uint64_t kAlign = 16;

// The mask works because kAlign is a power of two: 17 becomes 32, while 0 and 16 stay as they are.
uint64_t roundUp(uint64_t bytes)
{
    return (bytes + kAlign - 1) & ~(kAlign - 1);
}

uint64_t channelStride(uint64_t samplesPerChannel)
{
    return roundUp(samplesPerChannel * sizeof(float));
}

} // namespace

// With 8-byte pointers, 3 channels of 101 samples need a 24-byte table rounded to 32 and a stride
// of 404 rounded to 416, so channel 2 starts at 32 + 832 = 864. An index equal to channels gives
// the end of the block, 1280, which the constructor uses as the total size.
uint64_t KT_AudioBuffer::channelOffset(uint64_t samplesPerChannel, int channels, int index)
{
    const uint64_t tableBytes = static_cast<uint64_t>(channels) * sizeof(float*);
    return roundUp(tableBytes) + static_cast<uint64_t>(index) * channelStride(samplesPerChannel);
}

KT_AudioBuffer::KT_AudioBuffer(uint64_t samplesPerChannel, int channels, int flag)
    : mSamples(samplesPerChannel)
    , mChannels(channels > 0 ? channels : 0)
    , mFlag(flag)
{
    if (mChannels == 0) {
        mBlock = KT_STD::trackedAlloc(0, kAlign, __FILE__, __LINE__); // null, and logged as a zero size
        return;
    }
    // A size the address space cannot hold is treated as running out of memory, not wrapped around.
    constexpr uint64_t kMaxBytes = std::numeric_limits<size_t>::max() / 2;
    // Dividing the limit instead of multiplying the sizes keeps the test itself from overflowing.
    const bool fits = samplesPerChannel <= kMaxBytes / sizeof(float) / static_cast<uint64_t>(mChannels);
    KT_ASSERT(fits && "Out of Memory?");
    const uint64_t total = channelOffset(samplesPerChannel, mChannels, mChannels);
    auto* bytes = static_cast<unsigned char*>(KT_STD::trackedAlloc(static_cast<size_t>(total), kAlign, __FILE__, __LINE__));
    mBlock = bytes;
    mChannelTable = reinterpret_cast<float**>(bytes);
    if (!bytes)
        return;
    for (int i = 0; i < mChannels; ++i)
        mChannelTable[i] = reinterpret_cast<float*>(bytes + channelOffset(samplesPerChannel, mChannels, i));
}

KT_AudioBuffer::~KT_AudioBuffer()
{
    release();
}

// Clearing both pointers makes a second call harmless, and the table pointer must go too because
// it points into the freed block.
void KT_AudioBuffer::release()
{
    if (mBlock)
        KT_STD::trackedFree(mBlock, __FILE__, __LINE__);
    mBlock = nullptr;
    mChannelTable = nullptr;
}

KT_AudioBuffer::KT_AudioBuffer(KT_AudioBuffer&& other) noexcept
    : mSamples(other.mSamples)
    , mChannels(other.mChannels)
    , mFlag(other.mFlag)
    , mBlock(other.mBlock)
    , mChannelTable(other.mChannelTable)
{
    // The source must give up the block, or its destructor would free it a second time.
    other.mSamples = 0;
    other.mChannels = 0;
    other.mBlock = nullptr;
    other.mChannelTable = nullptr;
}

KT_AudioBuffer& KT_AudioBuffer::operator=(KT_AudioBuffer&& other) noexcept
{
    // Without this test a self-move would free the very block it is about to take.
    if (this == &other)
        return *this;
    release();
    mSamples = other.mSamples;
    mChannels = other.mChannels;
    mFlag = other.mFlag;
    mBlock = other.mBlock;
    mChannelTable = other.mChannelTable;
    other.mSamples = 0;
    other.mChannels = 0;
    other.mBlock = nullptr;
    other.mChannelTable = nullptr;
    return *this;
}
