/*
 * Checks a ring of fixed-size message slots that is filled by queue and emptied by pop while a
 * KT_InterComPollLock is held. The thread holding that lock may still queue, whereas other threads
 * have to wait until it is released. The tests cover order, the full and the empty ring,
 * wrap-around, cutting to the slot size, and one writer thread against one polling thread.
 */
#include "KT_InterComRing.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

TEST(InterComRing, FirstMessageLandsInSlotOneAndPopsOnce)
{
    KT_InterComRing ring(64, 512);
    EXPECT_TRUE(ring.queue("ViewMan", "COM_WARNING_DIALOG", "hi"));
    EXPECT_STREQ(ring.getSlot(1), "\\@ViewMan\\#COM_WARNING_DIALOG\\+hi");
    EXPECT_EQ(ring.getCount(), 1.0f);
    KT_InterComPollLock poll;
    EXPECT_STREQ(ring.pop(), "\\@ViewMan\\#COM_WARNING_DIALOG\\+hi");
    EXPECT_EQ(ring.getCount(), 0.0f);
    EXPECT_EQ(ring.pop(), nullptr);
    EXPECT_EQ(ring.getCount(), 0.0f);
}

TEST(InterComRing, FullRingRefusesTheNewMessageAndKeepsTheOlderOnes)
{
    TempHome home;
    KT_InterComRing ring(64, 512);
    // A ring of 64 slots holds 63 waiting messages; the next one is refused and nothing already
    // queued is overwritten.
    for (int i = 0; i < 63; ++i)
        ASSERT_TRUE(ring.queue("ViewMan", "S", std::to_string(i).c_str()));
    EXPECT_EQ(ring.getCount(), 63.0f);

    LogCapture log;
    EXPECT_FALSE(ring.queue("ViewMan", "S", "late"));
    EXPECT_NE(log.take().find("Too many messages queued"), std::string::npos);
    EXPECT_EQ(ring.getCount(), 63.0f);

    KT_InterComPollLock poll;
    for (int i = 0; i < 63; ++i)
        ASSERT_EQ(ring.pop(), "\\@ViewMan\\#S\\+" + std::to_string(i)) << i;
    EXPECT_EQ(ring.pop(), nullptr);
}

TEST(InterComRing, WrapsAroundAfterPolls)
{
    KT_InterComRing ring(4, 32);
    KT_InterComPollLock poll; // the poll thread's own queue calls do not wait for the lock
    // Ten rounds of two messages pass the end of the four slots several times, while at most two
    // are waiting, below the limit of three.
    for (int round = 0; round < 10; ++round) {
        ASSERT_TRUE(ring.queue("A", "s", std::to_string(round).c_str()));
        ASSERT_TRUE(ring.queue("A", "s", "x"));
        ASSERT_EQ(ring.pop(), "\\@A\\#s\\+" + std::to_string(round));
        ASSERT_STREQ(ring.pop(), "\\@A\\#s\\+x");
    }
}

TEST(InterComRing, LongMessageIsCutToTheSlot)
{
    TempHome home;
    KT_InterComRing ring(64, 32);
    LogCapture log;
    EXPECT_TRUE(ring.queue("ViewMan", "S", std::string(100, 't').c_str()));
    EXPECT_NE(log.take().find("InterCom message cut to 31 characters"), std::string::npos);
    // A slot of 32 bytes leaves 31 characters beside the terminator. The message is still queued,
    // only shortened.
    EXPECT_EQ(std::string(ring.getSlot(1)).size(), 31u);
}

TEST(InterComRing, ReplyQueuedDuringThePollDoesNotDeadlockAndWaitsForTheNextPoll)
{
    KT_InterComRing ring(64, 512);
    ring.queue("MidiLearnPane", "ask", "");
    {
        KT_InterComPollLock poll;
        // The count is taken once before the loop. Popping until the ring is empty would never end
        // here, because each pop is answered with a new message.
        const int unread = int(ring.getCount());
        for (int i = 0; i < unread; ++i) {
            ASSERT_NE(ring.pop(), nullptr);
            EXPECT_TRUE(ring.queue("Preferences", "reply", "")); // a handler answering on the poll thread
        }
        EXPECT_EQ(ring.getCount(), 1.0f);
    }
    KT_InterComPollLock poll;
    EXPECT_STREQ(ring.pop(), "\\@Preferences\\#reply\\+");
}

TEST(InterComRing, OtherThreadsWaitForThePollAndLoseNothing)
{
    KT_InterComRing ring(64, 64);
    std::atomic<int> queued { 0 };
    std::atomic<bool> stop { false };
    std::thread writer([&] {
        for (int i = 0; i < 2000 && !stop; ++i) {
            // A false result means the ring is full for now, so the same number is tried again
            // until the reader has made room.
            while (!ring.queue("ViewMan", "n", std::to_string(i).c_str()) && !stop)
                std::this_thread::yield();
            ++queued;
        }
    });
    int expected = 0;
    while (expected < 2000) {
        // Taken anew on each pass, so the writer gets a chance to queue between two polls.
        KT_InterComPollLock poll;
        const int unread = int(ring.getCount());
        for (int i = 0; i < unread; ++i) {
            const char* m = ring.pop();
            ASSERT_NE(m, nullptr);
            // Comparing with the running number catches a lost, a repeated and a misplaced message
            // alike.
            ASSERT_EQ(std::string(m), "\\@ViewMan\\#n\\+" + std::to_string(expected));
            ++expected;
        }
    }
    stop = true;
    // The reader can pop the last message before the writer has counted it, so the counter is read
    // only after the join.
    writer.join();
    EXPECT_EQ(queued.load(), 2000);
}
