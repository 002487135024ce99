/*
 * Checks the layout and the ownership of a buffer that keeps its channel pointer table and its
 * samples in one block. The block starts with the table, and each channel follows at the next
 * 16-byte boundary. The expected offsets are compared with the real pointers and with the static
 * channelOffset, so the two calculations cannot drift apart. The remaining tests cover a channel
 * count of zero or less, a size that cannot be allocated, and moves that hand the block on.
 */
#include "KT_AudioBuffer.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

// Distance in bytes from the start of the block to a channel. It needs a buffer that has a block
// and a valid channel index.
uint64_t offsetOf(const KT_AudioBuffer& buffer, int channel)
{
    return static_cast<uint64_t>(reinterpret_cast<const unsigned char*>(buffer.getChannel(channel))
                                 - static_cast<const unsigned char*>(buffer.getBlock()));
}

} // namespace

TEST(AudioBuffer, ChannelsStartAtSixteenByteBoundariesAfterTheTable)
{
    struct Case {
        uint64_t samples;
        int channels;
        std::vector<uint64_t> offsets;
    };
    // With 1 sample and 4 channels, four 8-byte pointers fill bytes 0-31, so channel 0 starts at
    // 32 and the 4-byte channels step by 16. With 0 samples both channels share offset 16.
    const Case cases[] = {
        { 5, 3, { 32, 64, 96 } }, // table in bytes 0-23, 20-byte channels rounded to 32
        { 4, 2, { 16, 32 } },
        { 64, 1, { 16 } },
        { 1, 4, { 32, 48, 64, 80 } },
        { 0, 2, { 16, 16 } },
    };
    for (const Case& c : cases) {
        KT_AudioBuffer buffer(c.samples, c.channels, 7);
        ASSERT_NE(buffer.getBlock(), nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.getBlock()) % 16, 0u);
        EXPECT_EQ(static_cast<void*>(buffer.getChannels()), buffer.getBlock());
        EXPECT_EQ(buffer.getNumSamples(), c.samples);
        EXPECT_EQ(buffer.getNumChannels(), c.channels);
        EXPECT_EQ(buffer.getFlag(), 7);
        for (int i = 0; i < c.channels; ++i) {
            EXPECT_EQ(offsetOf(buffer, i), c.offsets[i]) << c.samples << "x" << c.channels << " ch " << i;
            EXPECT_EQ(KT_AudioBuffer::channelOffset(c.samples, c.channels, i), c.offsets[i]);
        }
        // Every sample of every channel is writable (the sanitiser checks the bounds).
        for (int i = 0; i < c.channels; ++i) {
            for (uint64_t s = 0; s < c.samples; ++s)
                buffer.getChannel(i)[s] = static_cast<float>(i);
        }
        // Read back after all channels are written: if two overlapped, a later channel would have
        // overwritten the end of an earlier one. The test for samples > 0 keeps c.samples - 1 from
        // wrapping around.
        for (int i = 0; i < c.channels && c.samples > 0; ++i)
            EXPECT_EQ(buffer.getChannel(i)[c.samples - 1], static_cast<float>(i));
    }
}

TEST(AudioBuffer, NoChannelsMeansNoBlock)
{
    TempHome home;
    for (int channels : { 0, -3 }) {
        LogCapture capture;
        KT_AudioBuffer buffer(128, channels, 0);
        EXPECT_NE(capture.take().find("Allocating 0 bytes"), std::string::npos);
        EXPECT_EQ(buffer.getBlock(), nullptr);
        EXPECT_EQ(buffer.getChannels(), nullptr);
        EXPECT_EQ(buffer.getNumChannels(), 0);
    }
}

TEST(AudioBuffer, ImpossibleSizeFailsAsOutOfMemory)
{
    TempHome home;
    LogCapture capture;
    // The byte count for this many floats in four channels does not fit in 64 bits. The exception
    // is a plain const char*, so a handler for std::exception would not catch it.
    EXPECT_THROW(KT_AudioBuffer(UINT64_MAX / 2, 4, 0), const char*);
    EXPECT_NE(capture.take().find("Out of Memory?"), std::string::npos);
}

TEST(AudioBuffer, MoveAssignmentTakesTheBlockAndEmptiesTheSource)
{
    KT_AudioBuffer source(5, 3, 9);
    void* block = source.getBlock();
    source.getChannel(2)[4] = 0.25f;
    // The target already owns a block of another shape, so the assignment has to replace its size,
    // channel count and flag as well as the pointer.
    KT_AudioBuffer target(100, 2, 1);

    target = std::move(source);
    EXPECT_EQ(target.getBlock(), block);
    EXPECT_EQ(target.getNumSamples(), 5u);
    EXPECT_EQ(target.getNumChannels(), 3);
    EXPECT_EQ(target.getFlag(), 9);
    EXPECT_EQ(target.getChannel(2)[4], 0.25f);
    EXPECT_EQ(source.getBlock(), nullptr);
    EXPECT_EQ(source.getNumSamples(), 0u);
    EXPECT_EQ(source.getNumChannels(), 0);

    KT_AudioBuffer constructed(std::move(target));
    EXPECT_EQ(constructed.getBlock(), block);
    EXPECT_EQ(target.getBlock(), nullptr);
}
