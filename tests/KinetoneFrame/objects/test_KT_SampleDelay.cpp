/*
 * Checks a delay ring whose storage size is fixed at construction while its mask and its length
 * can be changed afterwards. Writes advance one position and reads count back from it, both
 * wrapped by the mask, so most cases set a mask, write a numbered sequence and compare reads or
 * raw storage with values worked out by hand. The storage tests compare a process-wide count of
 * tracked allocations with the value taken at their start. Log output is captured around calls
 * that are expected to complain, and around some that must stay silent.
 */
#include "KT_MemoryRecord.h"
#include "KT_SampleDelay.h"
#include "KT_Vec4.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

bool allZero(const float* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i] != 0.0f)
            return false;
    return true;
}

// A ring of size elements whose element k of history holds float(k + 1), newest last.
void fill(sampleDelay<float>& ring, int count)
{
    // Values restart at 1 on every call but the ring carries on from its current position, so a
    // second fill overwrites the oldest elements first.
    for (int k = 0; k < count; ++k)
        ring.write(float(k + 1));
}

} // namespace

TEST(KT_SampleDelay, ConstructionGivesAZeroedAlignedTrackedRing)
{
    TempHome home;
    // The count is shared by the whole process, so the test compares against this starting value
    // and not against zero.
    const int before = KT_MemoryRecord::counts().tracked;
    {
        for (int32_t size : { 1, 8, 1024, 4096 }) {
            SCOPED_TRACE(size);
            sampleDelay<float> ring(size);
            EXPECT_EQ(ring.size(), size);
            EXPECT_EQ(ring.mask(), size - 1);
            EXPECT_EQ(ring.length(), size - 1);
            EXPECT_EQ(ring.writePosition(), 0);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(ring.buffer()) % 16, 0u);
            EXPECT_TRUE(allZero(ring.buffer(), size));
            EXPECT_EQ(KT_MemoryRecord::counts().tracked, before + 1);
        }
        // The rings of the loop are gone by now, so this one again brings the count to just one
        // above the start. Each element has four float lanes, which is why 4 << 20 floats are
        // checked.
        sampleDelay<KT_Vec4> stages(1 << 20);
        EXPECT_EQ(stages.mask(), 1048575);
        EXPECT_TRUE(allZero(reinterpret_cast<const float*>(stages.buffer()), 4 << 20));
        EXPECT_EQ(KT_MemoryRecord::counts().tracked, before + 1);
    }
    EXPECT_EQ(KT_MemoryRecord::counts().tracked, before);
}

TEST(KT_SampleDelay, SizeThatIsNotAPowerOfTwoFailsTheAssertionAndLeavesNothing)
{
    TempHome home;
    const int before = KT_MemoryRecord::counts().tracked;
    LogCapture capture;
    // Zero needs its own refusal, because a bare n & (n - 1) test would let it pass.
    for (int32_t size : { 0, -8, 1000 })
        EXPECT_ANY_THROW(sampleDelay<float> ring(size)) << size;
    EXPECT_NE(capture.take().find("power of two"), std::string::npos);
    // A constructor that throws gets no destructor call, so a record left behind here would stay
    // for good.
    EXPECT_EQ(KT_MemoryRecord::counts().tracked, before);
}

TEST(KT_SampleDelay, MovedRingKeepsItsStorageAndFreesItOnce)
{
    TempHome home;
    const int before = KT_MemoryRecord::counts().tracked;
    {
        sampleDelay<float> a(8);
        a.write(3.0f);
        sampleDelay<float> b(std::move(a));
        EXPECT_EQ(b.read(0), 3.0f);
        // The source has to give up its pointer, since both rings are destroyed at the end of this
        // block and the storage may be released only once.
        EXPECT_EQ(a.buffer(), nullptr);
    }
    EXPECT_EQ(KT_MemoryRecord::counts().tracked, before);
}

TEST(KT_SampleDelay, ResizeSetsTheMaskAboveTheLengthOrRefusesIt)
{
    constexpr int32_t kEarlier = 8191; // the mask before each case, so refusals show that they keep it
    struct Case {
        int32_t len, mask;
        const char* log;
    };
    // The accepted mask is the smallest 2^k - 1 that is not below the length: 1000 and 1023 give
    // 1023, while 1024 needs 2047. 524288 gives 1048575, the largest mask the storage allows.
    // 1048576 would need 2097151 and is refused with a log line; zero and negative lengths leave
    // the mask alone silently.
    const Case cases[] = {
        { 1, 1, "" },
        { 0, kEarlier, "" },
        { -5, kEarlier, "" },
        { 1000, 1023, "" },
        { 1023, 1023, "" },
        { 1024, 2047, "" },
        { 524287, 524287, "" },
        { 524288, 1048575, "" },
        { 1048576, kEarlier, "newmask 2097151 - 1048576" },
        { 2147483647, kEarlier, "newmask 2147483647 - 1048576" },
    };
    TempHome home;
    sampleDelay<KT_Vec4> ring(1 << 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.len);
        // Puts a known mask in place before each case: 4096 is above 4095, so the next mask, 8191,
        // is chosen.
        ring.resize(4096);
        ASSERT_EQ(ring.mask(), kEarlier);
        LogCapture capture;
        ring.resize(c.len);
        const std::string log = capture.take();
        EXPECT_EQ(ring.mask(), c.mask);
        // Resizing moves the mask only; the storage keeps its size whatever the outcome.
        EXPECT_EQ(ring.size(), 1 << 20);
        if (*c.log)
            EXPECT_NE(log.find(c.log), std::string::npos) << log;
        else
            EXPECT_EQ(log, "");
    }
}

// A one-element ring: mask 1 would index past its storage, so it is refused like any mask beyond the storage.
TEST(KT_SampleDelay, ResizeNeverGivesAMaskBeyondTheStorage)
{
    TempHome home;
    sampleDelay<float> ring(1);
    LogCapture capture;
    ring.resize(1);
    EXPECT_NE(capture.take().find("newmask 1 - 1"), std::string::npos);
    EXPECT_EQ(ring.mask(), 0);
}

TEST(KT_SampleDelay, SetAcceptsUpToTheMaskAndClampsBeyond)
{
    TempHome home;
    sampleDelay<float> ring(4096);
    {
        LogCapture capture;
        ring.set(4095);
        ring.set(0);
        EXPECT_EQ(capture.take(), "");
        EXPECT_EQ(ring.length(), 0);
    }
    ring.set(4095);
    EXPECT_EQ(ring.length(), 4095);
    ring.resize(1000); // mask 1023
    LogCapture capture;
    // The limit follows the current mask and not the storage: 1024 would fit in 4096 elements but
    // is cut to 1023.
    ring.set(1024);
    EXPECT_NE(capture.take().find("ALERT! sampleDelay::set(): inLen (1024) >= mask (1023)"), std::string::npos);
    EXPECT_EQ(ring.length(), 1023);
}

TEST(KT_SampleDelay, WritesWrapAndReadsCountBackFromTheNewest)
{
    sampleDelay<float> ring(8);
    fill(ring, 8);
    EXPECT_EQ(ring.writePosition(), 0); // exactly size writes bring it back
    fill(ring, 3);                       // history now 4 5 6 7 8 1 2 3
    EXPECT_EQ(ring.writePosition(), 3);
    // Storage is now 1 2 3 4 5 6 7 8 with the next write at 3. Distance 0 reads element 2, and
    // distance 3 reads (2 - 3) & 7 = 7, which holds the 8 of the first fill.
    const float expected[] = { 3, 2, 1, 8, 7, 6, 5, 4 };
    for (int d = 0; d < 8; ++d)
        EXPECT_EQ(ring.read(d), expected[d]) << d;
    // every distance is masked: out-of-range ones stay inside the storage
    EXPECT_EQ(ring.read(8), ring.read(0));
    // Both -1 and 2147483647 have their low three bits set, so masking with 7 turns each into
    // distance 7.
    EXPECT_EQ(ring.read(-1), ring.read(7));
    EXPECT_EQ(ring.read(2147483647), ring.read(7));
}

TEST(KT_SampleDelay, LoweredMaskUsesOnlyTheFirstElementsAndClearZeroesThemAll)
{
    sampleDelay<float> ring(16);
    fill(ring, 16);
    ring.resize(5); // mask 7
    ring.set(4);
    // Sixteen writes left the position at 0, so these twenty go round elements 0 to 7 two and a
    // half times. The last value is -20, and the oldest one still held is -13, from k = 12.
    for (int k = 0; k < 20; ++k)
        ring.write(-1.0f - float(k));
    const float* b = ring.buffer();
    for (int i = 8; i < 16; ++i)
        EXPECT_EQ(b[i], float(i + 1)) << "element " << i << " is outside the mask";
    EXPECT_EQ(ring.read(0), -20.0f);
    EXPECT_EQ(ring.read(7), -13.0f);
    const int32_t position = ring.writePosition();
    ring.clear();
    // Clearing covers the whole storage, including elements 8 to 15 that the lowered mask no
    // longer reaches, but keeps position, length and mask.
    EXPECT_TRUE(allZero(b, 16));
    EXPECT_EQ(ring.writePosition(), position);
    EXPECT_EQ(ring.length(), 4);
    EXPECT_EQ(ring.mask(), 7);
}

TEST(KT_SampleDelay, WritingSeveralEqualsSingleWrites)
{
    for (int32_t mask : { 15, 7 }) {
        // Starting from position 5, the counts cover an empty write, writes that fit before the
        // end, writes that wrap, and 40 values, which lap the ring more than once under either
        // mask.
        for (int n : { 0, 1, 5, 8, 13, 40 }) {
            SCOPED_TRACE(testing::Message() << "mask " << mask << " n " << n);
            sampleDelay<float> one(16), many(16);
            one.resize(mask);
            many.resize(mask);
            // 8 and 4 are the smallest lengths that give masks 15 and 7, so this second resize
            // leaves the mask as it was.
            one.resize(mask == 15 ? 8 : 4);
            many.resize(mask == 15 ? 8 : 4);
            fill(one, 5);
            fill(many, 5);
            std::vector<float> values(n);
            for (int k = 0; k < n; ++k)
                values[k] = 100.0f + float(k);
            for (float v : values)
                one.write(v);
            many.write(values.data(), n);
            EXPECT_EQ(one.writePosition(), many.writePosition());
            // Compares all 16 elements, so with mask 7 a block write that spilled into the upper
            // half would show up too.
            EXPECT_EQ(std::memcmp(one.buffer(), many.buffer(), sizeof(float) * 16), 0);
        }
    }
}

TEST(KT_SampleDelay, FractionalReadsInterpolateLinearlyLaneByLane)
{
    sampleDelay<float> ring(8);
    ring.write(2.0f);
    ring.write(10.0f);
    EXPECT_EQ(ring.read(0.0), 10.0f);
    // The fraction weights the older neighbour: 0.75 of the newest 10 plus 0.25 of the previous 2
    // gives 8.
    EXPECT_EQ(ring.read(0.25), 0.75f * 10.0f + 0.25f * 2.0f);
    EXPECT_EQ(ring.read(0.25f), 8.0f);
    EXPECT_EQ(ring.read(1.0), 2.0f);
    EXPECT_EQ(ring.read(1.5f), 1.0f); // halfway to the zero before the first write

    sampleDelay<KT_Vec4> lanes(8);
    lanes.write(KT_vec4(0.0f, 1.0f, -4.0f, 100.0f));
    lanes.write(KT_vec4(4.0f, 1.0f, 4.0f, 0.0f));
    lanes.write(KT_vec4(8.0f, 3.0f, 0.0f, 5.0f));
    const KT_Vec4 newest = lanes.read(0);
    EXPECT_EQ(newest[1], 3.0f);
    const KT_Vec4 v = lanes.read(1.75);
    // Distance 1.75 takes 0.25 of the second write and 0.75 of the first. Lane 2 is 0.25 * 4 +
    // 0.75 * -4 = -2, and lane 3 is 0.25 * 0 + 0.75 * 100 = 75.
    const float expected[4] = { 1.0f, 1.0f, -2.0f, 75.0f };
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_FLOAT_EQ(v[lane], expected[lane]) << lane;
    const KT_Vec4 w = lanes.read(0.5f);
    EXPECT_EQ(w[0], 6.0f);
    EXPECT_EQ(w[3], 2.5f);
}
