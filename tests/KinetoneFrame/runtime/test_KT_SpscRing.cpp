#include "KT_SpscRing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <thread>

namespace {

struct Message {
    int32_t code;
    int32_t value;
    const void* target;
};

TEST(KT_SpscRing, HoldsCapacityMinusOneAndKeepsOrderAcrossTheWrap)
{
    KT_SpscRing<int, 4> ring;
    int out = -1;
    EXPECT_TRUE(ring.isEmpty());
    EXPECT_FALSE(ring.pop(out));
    EXPECT_FALSE(ring.peek(out));
    EXPECT_EQ(out, -1);

    // Several laps, so that both indices wrap and the full test meets every slot position.
    int next = 0;
    int expected = 0;
    for (int lap = 0; lap < 5; ++lap) {
        while (ring.push(next))
            ++next;
        EXPECT_EQ(ring.size(), 3u);
        EXPECT_FALSE(ring.push(999)); // full: the entry is refused, nothing is overwritten
        // A peek copies the oldest entry and leaves it waiting: the ring stays full and pop returns it.
        ASSERT_TRUE(ring.peek(out));
        EXPECT_EQ(out, expected);
        EXPECT_FALSE(ring.push(999));
        ASSERT_TRUE(ring.pop(out));
        EXPECT_EQ(out, expected++);
        ASSERT_TRUE(ring.pop(out));
        EXPECT_EQ(out, expected++);
        EXPECT_EQ(ring.size(), 1u);
    }
    while (ring.pop(out))
        EXPECT_EQ(out, expected++);
    EXPECT_EQ(expected, next);
    EXPECT_TRUE(ring.isEmpty());
}

TEST(KT_SpscRing, A4096SlotRingTakes4095Entries)
{
    auto ring = std::make_unique<KT_SpscRing<Message, 4096>>();
    for (int i = 0; i < 4095; ++i)
        ASSERT_TRUE(ring->push({ 2, i, nullptr })) << i;
    EXPECT_FALSE(ring->push({ 3, 0, nullptr }));
    Message m {};
    ASSERT_TRUE(ring->pop(m));
    EXPECT_EQ(m.value, 0);
    EXPECT_TRUE(ring->push({ 3, 4095, nullptr }));
}

// One producer and one consumer hammer the ring; every entry must arrive once, whole and in order. A tiny
// ring keeps both sides at the full and empty edges most of the time; the 4096-slot ring is the one the
// plug-in uses.
template <uint32_t N>
void runTwoThreadStress(int count)
{
    auto ring = std::make_unique<KT_SpscRing<Message, N>>();
    const void* target = ring.get();
    std::thread producer([&] {
        for (int i = 0; i < count;) {
            if (ring->push({ i, ~i, target }))
                ++i;
            else
                std::this_thread::yield();
        }
    });
    int expected = 0;
    int torn = 0;
    int outOfOrder = 0;
    while (expected < count) {
        Message m {};
        if (!ring->pop(m)) {
            std::this_thread::yield();
            continue;
        }
        if (m.value != ~m.code || m.target != target)
            ++torn;
        if (m.code != expected)
            ++outOfOrder;
        expected = m.code + 1;
    }
    producer.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_TRUE(ring->isEmpty());
}

TEST(KT_SpscRing, TwoThreadStressOnATinyRing) { runTwoThreadStress<2>(50000); }

TEST(KT_SpscRing, TwoThreadStressOnThePluginsRing) { runTwoThreadStress<4096>(1000000); }

} // namespace
