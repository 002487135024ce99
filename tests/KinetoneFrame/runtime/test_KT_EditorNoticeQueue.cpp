/*
 * Exercises a queue that carries notices, a code with a value, from posting threads to one reader
 * that empties it through a callback. Beside the notices runs one refresh request, which stands in
 * for notices that did not fit and is handed over by the same take. The queue can be shut, and
 * opening it discards what was waiting.
 */
#include "KT_EditorNoticeQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using Notice = KT_EditorNoticeQueue::Notice;

// Empties the queue into a list in order of arrival. The refresh request comes back through the
// reference, overwriting what the caller had there.
std::vector<std::pair<int32_t, int32_t>> takeAll(KT_EditorNoticeQueue& queue, bool& refresh)
{
    std::vector<std::pair<int32_t, int32_t>> out;
    refresh = queue.take([&](const Notice& n) { out.emplace_back(n.code, n.value); });
    return out;
}

} // namespace

TEST(EditorNoticeQueue, NoticesArriveInOrderOnlyWhileOpenAndOpeningForgetsTheOld)
{
    KT_EditorNoticeQueue queue;
    queue.open(false);
    queue.post(KT_EditorNoticeQueue::kParameter, 3);
    queue.postRefreshAll();
    bool refresh = true;
    EXPECT_TRUE(takeAll(queue, refresh).empty());
    EXPECT_FALSE(refresh) << "nothing is taken while shut";

    queue.open(true);
    queue.post(KT_EditorNoticeQueue::kParameter, 3);
    queue.post(KT_EditorNoticeQueue::kPreset);
    queue.post(KT_EditorNoticeQueue::kParameter, 9);
    // A notice posted without a value arrives with 0.
    const std::vector<std::pair<int32_t, int32_t>> expected = { { KT_EditorNoticeQueue::kParameter, 3 },
        { KT_EditorNoticeQueue::kPreset, 0 }, { KT_EditorNoticeQueue::kParameter, 9 } };
    EXPECT_EQ(takeAll(queue, refresh), expected);
    EXPECT_FALSE(refresh);

    queue.post(KT_EditorNoticeQueue::kParameter, 1);
    queue.postRefreshAll();
    queue.open(true);
    EXPECT_TRUE(takeAll(queue, refresh).empty()) << "a new editor starts from its own values";
    EXPECT_FALSE(refresh);
}

TEST(EditorNoticeQueue, AFullQueueBecomesOneFullRefresh)
{
    KT_EditorNoticeQueue queue;
    for (int i = 0; i < int(KT_EditorNoticeQueue::kSlots) + 10; ++i)
        queue.post(KT_EditorNoticeQueue::kParameter, i);
    bool refresh = false;
    // One slot stays unused, so kSlots - 1 notices fit. Of the kSlots + 10 posted, the last 11 are
    // dropped and leave a single refresh request.
    EXPECT_EQ(takeAll(queue, refresh).size(), KT_EditorNoticeQueue::kSlots - 1);
    EXPECT_TRUE(refresh);
    EXPECT_TRUE(takeAll(queue, refresh).empty());
    EXPECT_FALSE(refresh) << "the refresh is seen once";
}

// Four threads post 20000 notices each while the main thread reads. Fewer than 80000 may arrive,
// but only if a refresh was requested at some point.
TEST(EditorNoticeQueue, ConcurrentPostersLoseNothingWithoutARefresh)
{
    KT_EditorNoticeQueue queue;
    constexpr int kThreads = 4;
    constexpr int kEach = 20000;
    std::atomic<int> running { kThreads };
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                queue.post(KT_EditorNoticeQueue::kParameter, t);
            --running;
        });
    std::vector<int> seen(kThreads, 0);
    bool refreshed = false;
    auto drain = [&] {
        // The request is cleared by the take that reports it, so the results are gathered with |=
        // and a later false cannot erase it.
        refreshed |= queue.take([&](const Notice& n) {
            ASSERT_EQ(n.code, KT_EditorNoticeQueue::kParameter);
            ASSERT_GE(n.value, 0);
            ASSERT_LT(n.value, kThreads);
            ++seen[size_t(n.value)];
        });
    };
    while (running.load() > 0)
        drain();
    for (std::thread& t : posters)
        t.join();
    // Notices posted after the loop's last pass are still waiting; once the threads are joined,
    // this pass gets them all.
    drain();
    int total = 0;
    for (int count : seen)
        total += count;
    EXPECT_LE(total, kThreads * kEach);
    if (total < kThreads * kEach) {
        EXPECT_TRUE(refreshed) << "a notice was lost without asking for a refresh";
    }
}
