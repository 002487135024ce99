#pragma once
// The engine's double-buffered MIDI event queue. Any thread may write at any
// time; the render loop takes the whole batch once per host block, orders it
// by time, takes out duplicated notes, hands each window's events to the
// modules and puts the events beyond the rendered stretch back. Writers and
// the take serialise on a compare-and-swap spin flag; the batch itself belongs
// to the render thread and is read without a lock.

#include "KT_MidiEvent.h"

#include <atomic>
#include <cstdint>

class KT_MidiEventQueue {
public:
    /** Events one buffer holds: the most that can be written between two takes. */
    static constexpr uint32_t kCapacity = 3072;
    /** A note on's duplicates are looked for among the events up to this many samples after it. */
    static constexpr uint32_t kDuplicateWindow = 128;

    KT_MidiEventQueue();
    KT_MidiEventQueue(const KT_MidiEventQueue&) = delete;
    KT_MidiEventQueue& operator=(const KT_MidiEventQueue&) = delete;

    /** Copies the event's data fields into the next free slot of the write buffer. [any] Allocates nothing.
        Returns false when the buffer is full: the event is dropped and logged, and every later write fails
        until the next take. */
    bool write(const KT_MidiEvent& event);

    /** Makes everything written since the previous take the batch, and the previous batch's buffer the
        write buffer. [audio] Spins while a writer holds the queue. */
    void take();

    /** Orders the batch by timestamp (unsigned, ascending); equal timestamps keep their written order.
        [audio] Allocates nothing. */
    void sortBatch();

    /** On the sorted batch, turns the repeated note ons and note offs that follow a note on of the same key
        and channel into type 30 (removed duplicates). [audio] Returns the number of events taken out. */
    int removeDuplicateNotes();

    /** Calls action(event, timestamp - start) for each batch event, in order, with start <= timestamp < end.
        [audio] */
    template <class Action>
    void forEachInWindow(uint32_t start, uint32_t end, Action&& action)
    {
        for (KT_MidiEvent* e = mReadStart; e != mReadEnd; ++e) {
            if (e->timestamp >= start && e->timestamp < end)
                action(*e, e->timestamp - start);
        }
    }

    /** Writes every batch event whose timestamp is at least rendered back into the queue with that many
        samples taken off its timestamp. [audio] Returns the number of events that did not fit (dropped,
        logged). */
    int requeueLateEvents(uint32_t rendered);

    /** The batch of the last take. [audio] */
    KT_MidiEvent* batchBegin() { return mReadStart; }
    KT_MidiEvent* batchEnd() { return mReadEnd; }
    uint32_t batchSize() const { return static_cast<uint32_t>(mReadEnd - mReadStart); }

private:
    void lock();
    void unlock();

    KT_MidiEvent mBufferA[kCapacity];
    KT_MidiEvent mBufferB[kCapacity];
    KT_MidiEvent* mNextWriteBuffer; // the batch's buffer: written after the next take
    KT_MidiEvent* mOtherBuffer; // the buffer writers fill now
    KT_MidiEvent* mReadStart;
    KT_MidiEvent* mReadEnd;
    // Slots handed out in mOtherBuffer; runs past kCapacity once writes fail, until the next take.
    std::atomic<uint32_t> mWriteCursor;
    uint32_t mWriteEnd;
    std::atomic<int64_t> mBusy;
    // Sort keys (timestamp in the high word, batch position in the low word), so that ordering plain
    // integers is a stable sort of the events; kept here so the render thread allocates nothing.
    uint64_t mSortKeys[kCapacity];
};
