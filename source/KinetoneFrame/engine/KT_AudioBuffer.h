#pragma once
// A multi-channel float buffer in one aligned block: a table of channel
// pointers at the start, then each channel's samples at a 16-byte boundary.

#include <cstdint>

class KT_AudioBuffer {
public:
    /** Allocates the block for channels of samples each (not cleared); no block and an empty table for 0
        or fewer channels. [main] Throws the "Out of Memory?" assertion text when memory runs out. */
    KT_AudioBuffer(uint64_t samplesPerChannel, int channels, int flag);
    /** Frees the block. [main] */
    ~KT_AudioBuffer();

    KT_AudioBuffer(const KT_AudioBuffer&) = delete;
    KT_AudioBuffer& operator=(const KT_AudioBuffer&) = delete;
    /** Takes the other buffer's block, sizes and flag, leaving it empty. [main] */
    KT_AudioBuffer(KT_AudioBuffer&& other) noexcept;
    /** Frees this buffer's block, then takes the other's block, sizes and flag, leaving it empty. [main] */
    KT_AudioBuffer& operator=(KT_AudioBuffer&& other) noexcept;

    uint64_t getNumSamples() const { return mSamples; }
    int getNumChannels() const { return mChannels; }
    int getFlag() const { return mFlag; }
    void setFlag(int flag) { mFlag = flag; }
    /** The channel pointer table (one pointer per channel), null without a block. [any] */
    float** getChannels() const { return mChannelTable; }
    /** The samples of channel index (0 <= index < channels). [any] */
    float* getChannel(int index) const { return mChannelTable[index]; }
    /** The start of the block, null without one. [any] */
    void* getBlock() const { return mBlock; }

    /** Byte offset of a channel's samples from the start of the block. [any] */
    static uint64_t channelOffset(uint64_t samplesPerChannel, int channels, int index);

private:
    void release();

    uint64_t mSamples = 0;
    int32_t mChannels = 0;
    int32_t mFlag = 0;
    void* mBlock = nullptr;
    float** mChannelTable = nullptr;
};
