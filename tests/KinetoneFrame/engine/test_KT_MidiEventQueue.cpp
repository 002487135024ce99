/*
 * Exercises the event queue between a writer and the render loop, on one thread and on two.
 * Written events collect until take() hands them over as a batch; sorting, duplicate removal and
 * the window walk then work on that batch while new writes gather for the next one. The order
 * matters: take, sort, remove duplicates, walk the windows, and finally requeue what lies beyond
 * the block. Removed notes stay in the batch with their type changed to 30, so the batch size does
 * not shrink.
 */
#include "KT_MidiEventQueue.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The channel goes in as the event's id. A velocity of 0 makes the event a note off for the
// duplicate tests.
KT_MidiEvent note(uint32_t timestamp, float key, float velocity, int channel = 0)
{
    return KT_MidiEvent::fromValues(KT_MidiEvent::kNote, channel, timestamp, key, velocity);
}

// The queue is 400 kB: keep it off the stack.
class MidiQueue : public testing::Test {
protected:
    std::unique_ptr<KT_MidiEventQueue> queue = std::make_unique<KT_MidiEventQueue>();

    std::vector<KT_MidiEvent> batch()
    {
        // Copies the batch, so the result stays usable after the next take.
        return std::vector<KT_MidiEvent>(queue->batchBegin(), queue->batchEnd());
    }
    // Queues the events, takes, sorts and removes duplicates as the render loop does.
    void takeSorted(const std::vector<KT_MidiEvent>& events)
    {
        // A failing ASSERT leaves just this helper and not the calling test, which then goes on
        // with whatever the batch holds.
        for (const KT_MidiEvent& e : events)
            ASSERT_TRUE(queue->write(e));
        queue->take();
        queue->sortBatch();
    }
};

std::string describe(const std::vector<KT_MidiEvent>& events)
{
    // Prints type:key/velocity@timestamp with the two fields cut to whole numbers. The channel is
    // left out, so events on different channels can look alike in the expected texts.
    std::string text;
    for (const KT_MidiEvent& e : events)
        text += std::to_string(e.type) + ":" + std::to_string(int(e.field1)) + "/" + std::to_string(int(e.field2))
            + "@" + std::to_string(e.timestamp) + " ";
    return text;
}

} // namespace

TEST_F(MidiQueue, TakeHandsOverWhatWasWrittenSinceThePreviousTake)
{
    EXPECT_EQ(queue->batchSize(), 0u);
    ASSERT_TRUE(queue->write(note(5, 60, 100)));
    ASSERT_TRUE(queue->write(note(1, 61, 100)));
    queue->take();
    ASSERT_EQ(queue->batchSize(), 2u);
    // Written after the take: stays out of this batch, and does not disturb it.
    ASSERT_TRUE(queue->write(note(9, 62, 100)));
    EXPECT_EQ(describe(batch()), "0:60/100@5 0:61/100@1 ");
    queue->take();
    EXPECT_EQ(describe(batch()), "0:62/100@9 ");
    queue->take();
    EXPECT_EQ(queue->batchSize(), 0u);
}

TEST_F(MidiQueue, TheEventAfterAFullBufferIsDroppedReportedAndLogged)
{
    TempHome home;
    for (uint32_t i = 0; i < KT_MidiEventQueue::kCapacity; ++i)
        ASSERT_TRUE(queue->write(note(i, 60, 100)));
    LogCapture capture;
    EXPECT_FALSE(queue->write(KT_MidiEvent::fromValues(KT_MidiEvent::kPitchBend, 2, 3072, 0.0f, 0.5f)));
    // A second refused write shows that the logged difference goes on falling, from 0 to -1, and
    // does not stay at the limit.
    EXPECT_FALSE(queue->write(note(3073, 61, 90)));
    const std::string log = capture.take();
    EXPECT_NE(log.find("BAD! difference between write and after-write pointer 0\n"
                       "KT_MidiEvent( type 4, id 2, field1 0.00, field2 0.50, timestamp 3072 ) "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("BAD! difference between write and after-write pointer -1\n"), std::string::npos) << log;

    queue->take();
    // Two writes beyond the capacity do not enlarge the batch: it ends with timestamp 3071, the
    // last event that fitted.
    ASSERT_EQ(queue->batchSize(), KT_MidiEventQueue::kCapacity);
    EXPECT_EQ(queue->batchEnd()[-1].timestamp, 3071u);
    // The next block starts with an empty buffer again.
    EXPECT_TRUE(queue->write(note(0, 60, 100)));
}

TEST_F(MidiQueue, SortIsStableOnUnsignedTimestamps)
{
    // Read as a signed number this would be the smallest 32-bit value and would sort to the front
    // instead of the end.
    const uint32_t late = 0x80000000u; // above every signed timestamp: compared unsigned
    takeSorted({ note(late, 1, 1), note(40, 2, 1), note(0, 3, 1), note(40, 4, 1), note(0, 5, 1), note(40, 6, 1),
                 note(7, 7, 1) });
    std::vector<std::pair<uint32_t, int>> order;
    for (const KT_MidiEvent& e : batch())
        order.emplace_back(e.timestamp, int(e.field1));
    EXPECT_EQ(order, (std::vector<std::pair<uint32_t, int>> {
                         { 0, 3 }, { 0, 5 }, { 7, 7 }, { 40, 2 }, { 40, 4 }, { 40, 6 }, { late, 1 } }));
}

TEST_F(MidiQueue, SortOfAFullReversedBatchKeepsEveryEventWhole)
{
    // Every timestamp appears three times; the key tells the order written.
    for (uint32_t i = 0; i < KT_MidiEventQueue::kCapacity; ++i) {
        // Timestamps fall from 1023 to 0 in groups of three: i = 0, 1, 2 give 1023, and i = 3069
        // to 3071 give 0. noteId keeps the write index, so the checks below can work out what the
        // other fields must be.
        KT_MidiEvent e = note(1023 - i / 3, float(i % 128), 1.0f, int(i % 16));
        e.noteId = int32_t(i);
        e.value = double(i);
        ASSERT_TRUE(queue->write(e));
    }
    queue->take();
    queue->sortBatch();
    const std::vector<KT_MidiEvent> sorted = batch();
    ASSERT_EQ(sorted.size(), KT_MidiEventQueue::kCapacity);
    for (size_t k = 1; k < sorted.size(); ++k) {
        const KT_MidiEvent& a = sorted[k - 1];
        const KT_MidiEvent& b = sorted[k];
        // Equal timestamps must keep rising noteIds, which makes this a check of stability as well
        // as of order.
        ASSERT_TRUE(a.timestamp < b.timestamp || (a.timestamp == b.timestamp && a.noteId < b.noteId)) << k;
    }
    // Each field is recomputed from noteId, so an event whose parts were mixed with another's
    // during the sort would be noticed. For i = 10 that is timestamp 1020, key 10, channel 10 and
    // value 10.
    for (const KT_MidiEvent& e : sorted) {
        const uint32_t i = uint32_t(e.noteId);
        ASSERT_EQ(e.timestamp, 1023 - i / 3);
        ASSERT_EQ(e.field1, float(i % 128));
        ASSERT_EQ(e.id, int(i % 16));
        ASSERT_EQ(e.value, double(i));
    }
}

TEST_F(MidiQueue, DuplicateNotesAreTakenOut)
{
    struct Case {
        const char* name;
        std::vector<KT_MidiEvent> events;
        int removed;
        const char* after;
    };
    // Notes count together when key and channel agree, and something is removed once there are at
    // least two note ons and two note offs. In the first case the ons at 0 and 10 meet the offs at
    // 20 and 30: the on at 10 and the off at 20 become type 30, leaving one pair from 0 to 30. In
    // the window case the off at 129 is the first event more than 128 after the start; it still
    // counts and brings the offs to two.
    const Case cases[] = {
        { "second note on and first note off go",
          { note(0, 60, 100), note(10, 60, 90), note(20, 60, 0), note(30, 60, 0) }, 2,
          "0:60/100@0 30:60/90@10 30:60/0@20 0:60/0@30 " },
        { "a second note on with a single note off stays",
          { note(0, 60, 100), note(10, 60, 90), note(20, 60, 0) }, 0, "0:60/100@0 0:60/90@10 0:60/0@20 " },
        { "an early note off counts like a late one",
          { note(0, 60, 100), note(10, 60, 0), note(20, 60, 90), note(30, 60, 0) }, 2,
          "0:60/100@0 30:60/0@10 30:60/90@20 0:60/0@30 " },
        { "other key and other channel do not count",
          { note(0, 60, 100), note(1, 61, 100), note(2, 60, 100, 1), note(3, 60, 0), note(4, 61, 0),
            note(5, 60, 0, 1) },
          0, "0:60/100@0 0:61/100@1 0:60/100@2 0:60/0@3 0:61/0@4 0:60/0@5 " },
        { "the window closes after the first event more than 128 samples on, which still counts",
          { note(0, 60, 100), note(10, 60, 90), note(20, 60, 0), note(129, 60, 0), note(140, 60, 0) }, 2,
          "0:60/100@0 30:60/90@10 30:60/0@20 0:60/0@129 0:60/0@140 " },
        { "beyond the window nothing is counted",
          { note(0, 60, 100), note(10, 60, 90), note(20, 60, 0), note(200, 61, 0), note(300, 60, 0) }, 0,
          "0:60/100@0 0:60/90@10 0:60/0@20 0:61/0@200 0:60/0@300 " },
        { "removal runs to the end of the batch, not only the window",
          { note(0, 60, 100), note(10, 60, 0), note(20, 60, 0), note(30, 60, 0), note(500, 60, 90),
            note(600, 60, 80) },
          2, "0:60/100@0 30:60/0@10 0:60/0@20 0:60/0@30 30:60/90@500 0:60/80@600 " },
        { "a note off with a negative velocity is counted but not removed",
          { note(0, 60, 100), note(5, 60, 90), note(6, 60, -1), note(7, 60, 0) }, 2,
          "0:60/100@0 30:60/90@5 0:60/-1@6 30:60/0@7 " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new queue for each case, so no events are carried over from the one before.
        queue = std::make_unique<KT_MidiEventQueue>();
        takeSorted(c.events);
        EXPECT_EQ(queue->removeDuplicateNotes(), c.removed);
        EXPECT_EQ(describe(batch()), c.after);
    }
}

TEST_F(MidiQueue, DuplicateRemovalLogsWhatItDoes)
{
    TempHome home;
    std::vector<KT_MidiEvent> events { note(0, 60, 100), note(1, 60, 90), note(2, 60, 0), note(3, 60, 0) };
    // These 17 notes have keys of their own, 70 to 86, so they add to the total of note ons
    // without forming duplicates.
    for (int k = 0; k < 17; ++k)
        events.push_back(note(1000 + k, float(70 + k), 100));
    takeSorted(events);
    LogCapture capture;
    queue->removeDuplicateNotes();
    const std::string log = capture.take();
    // The log counts pairs, so one note on and one note off make 1. The totals describe the batch
    // after removal: 2 + 17 - 1 = 18 note ons and 2 - 1 = 1 note off.
    EXPECT_NE(log.find("Removing 1 duplicate NoteOn/Offs\ntotalNoteOns 18 - totalNoteOffs 1\n"), std::string::npos)
        << log;
}

TEST_F(MidiQueue, WindowsHandOutOffsetsAndLateEventsComeBack)
{
    takeSorted({ note(0, 1, 1), note(63, 2, 1), note(64, 3, 1), note(100, 4, 1), note(130, 5, 1) });
    std::string seen;
    // Offsets are relative to the window start: 64 gives 0 and 100 gives 36. The event at 63 lies
    // just before the window and 130 lies beyond it.
    queue->forEachInWindow(64, 128, [&](const KT_MidiEvent& e, uint32_t offset) {
        seen += std::to_string(int(e.field1)) + "+" + std::to_string(offset) + " ";
    });
    EXPECT_EQ(seen, "3+0 4+36 ");

    // Events from 96 on are written again with 96 taken off their timestamps: 100 becomes 4 and
    // 130 becomes 34. The one at 100 returns although the window above already handed it out, so
    // the timestamp alone decides. The result is 0 here with two events requeued, so it is not
    // their number.
    EXPECT_EQ(queue->requeueLateEvents(96), 0);
    queue->take();
    EXPECT_EQ(describe(batch()), "0:4/1@4 0:5/1@34 ");
}

TEST(MidiQueueThreads, WriterAndTakerOnTwoThreadsLoseAndCorruptNothing)
{
    // Bursts smaller than a third of the capacity, and a new burst only after a take that
    // followed the previous one, so no write may fail: any loss is a fault of the queue.
    constexpr uint32_t kEvents = 60000;
    constexpr uint32_t kBurst = 1000;
    auto queue = std::make_unique<KT_MidiEventQueue>();
    std::atomic<uint32_t> takes { 0 };
    std::atomic<bool> giveUp { false };
    // A plain integer is enough: the writer thread alone changes it, and it is read after the
    // join.
    uint32_t failedWrites = 0;

    std::thread writer([&] {
        for (uint32_t i = 0; i < kEvents && !giveUp; ++i) {
            KT_MidiEvent e = KT_MidiEvent::fromValues(KT_MidiEvent::kNote, int(i % 16), i, float(i % 128), 1.0f);
            e.noteId = int32_t(i);
            e.value = double(i) * 0.5;
            if (!queue->write(e))
                ++failedWrites;
            if ((i + 1) % kBurst == 0) {
                // The count may rise for a take that began before this burst was complete, so up
                // to two bursts, 2000 events, can be waiting at once. That still fits into 3072
                // entries.
                const uint32_t seen = takes.load();
                while (takes.load() == seen && !giveUp)
                    std::this_thread::yield();
            }
        }
    });

    uint32_t expected = 0;
    uint32_t faults = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (expected < kEvents && std::chrono::steady_clock::now() < deadline) {
        queue->take();
        for (const KT_MidiEvent* e = queue->batchBegin(); e != queue->batchEnd(); ++e) {
            const uint32_t i = uint32_t(e->noteId);
            if (i != expected || e->timestamp != i || e->id != int(i % 16) || e->field1 != float(i % 128)
                || e->value != double(i) * 0.5 || e->type != KT_MidiEvent::kNote)
                ++faults;
            // Continues from the event just seen, so a single gap counts as one fault and not as a
            // fault for every later event.
            expected = i + 1;
        }
        // Raised after the batch has been read, since this is what lets the writer start its next
        // burst.
        takes.fetch_add(1);
    }
    // Releases a writer still waiting for a take after the deadline; without it the join could
    // block forever.
    giveUp = true;
    writer.join();
    EXPECT_EQ(expected, kEvents);
    EXPECT_EQ(faults, 0u);
    EXPECT_EQ(failedWrites, 0u);
}
