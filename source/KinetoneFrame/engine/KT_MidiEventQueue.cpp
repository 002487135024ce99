/*
 * Events collect in one fixed buffer while the render thread works through the other, and take
 * exchanges the two. For each block take comes first, then sortBatch, then removeDuplicateNotes,
 * whose search ends by timestamp and so needs the sorted batch; requeueLateEvents sends its events
 * through write like any other writer. The lock covers the cursor and the swap, not the batch,
 * which stays in place until the next take.
 */
#include "KT_MidiEventQueue.h"

#include "KT_Log.h"

#include <algorithm>

KT_MidiEventQueue::KT_MidiEventQueue()
    : mNextWriteBuffer(mBufferA)
    , mOtherBuffer(mBufferB)
    , mReadStart(mBufferA)
    , mReadEnd(mBufferA)
    , mWriteCursor(0)
    , mWriteEnd(kCapacity)
    , mBusy(0)
{
}

void KT_MidiEventQueue::lock()
{
    int64_t expected = 0;
    // A failed exchange stores the value it found in expected, so it is set back to 0; left at 1,
    // the next try would match a held flag and enter.
    while (!mBusy.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
        expected = 0;
}

void KT_MidiEventQueue::unlock()
{
    mBusy.store(0, std::memory_order_release);
}

bool KT_MidiEventQueue::write(const KT_MidiEvent& event)
{
    lock();
    const uint32_t slot = mWriteCursor.fetch_add(1, std::memory_order_relaxed);
    const bool stored = slot < mWriteEnd;
    if (stored)
        mOtherBuffer[slot] = event;
    // The cursor advances for a refused event too, so room tells how far past the end it ran: slot
    // 3072 gives 0, slot 3075 gives -3.
    const int32_t room = static_cast<int32_t>(mWriteEnd - slot);
    unlock();
    if (!stored) {
        // Logged outside the spin section so that other writers do not wait on the log.
        debugPrint("BAD! difference between write and after-write pointer %d", room);
        debugPrint("KT_MidiEvent( type %d, id %d, field1 %f, field2 %f, timestamp %d ) ", event.type, event.id,
                   event.field1, event.field2, event.timestamp);
    }
    return stored;
}

void KT_MidiEventQueue::take()
{
    lock();
    std::swap(mNextWriteBuffer, mOtherBuffer);
    mReadStart = mNextWriteBuffer;
    // After the swap this is the buffer just filled. Refused writes leave the cursor beyond the
    // end, so 3080 slots handed out still make a batch of 3072.
    mReadEnd = mNextWriteBuffer + std::min(mWriteCursor.load(std::memory_order_relaxed), mWriteEnd);
    mWriteEnd = kCapacity;
    mWriteCursor.store(0, std::memory_order_relaxed);
    unlock();
}

void KT_MidiEventQueue::sortBatch()
{
    const uint32_t n = batchSize();
    KT_MidiEvent* events = mReadStart;
    uint32_t i = 1;
    while (i < n && events[i - 1].timestamp <= events[i].timestamp)
        ++i;
    if (i >= n)
        return; // the usual case: hosts deliver in time order

    for (uint32_t k = 0; k < n; ++k)
        mSortKeys[k] = (uint64_t(events[k].timestamp) << 32) | k;
    std::sort(mSortKeys, mSortKeys + n);

    // Apply the order in place, one cycle of the permutation at a time; a key's low word is
    // set to its own position once its slot holds its final event.
    for (uint32_t start = 0; start < n; ++start) {
        uint32_t from = static_cast<uint32_t>(mSortKeys[start]);
        if (from == start)
            continue;
        // With sorted low words 2, 0, 1, slot 0 takes event 2, slot 2 takes event 1, and slot 1
        // gets the saved first event, which slot 0 had lost by then.
        const KT_MidiEvent first = events[start];
        uint32_t to = start;
        while (from != start) {
            events[to] = events[from];
            mSortKeys[to] = to;
            to = from;
            from = static_cast<uint32_t>(mSortKeys[to]);
        }
        events[to] = first;
        mSortKeys[to] = to;
    }
}

int KT_MidiEventQueue::removeDuplicateNotes()
{
    KT_MidiEvent* const begin = mReadStart;
    KT_MidiEvent* const end = mReadEnd;
    int removed = 0;
    int totalNoteOns = 0;
    int totalNoteOffs = 0;
    auto sameNote = [](const KT_MidiEvent& a, const KT_MidiEvent& b) {
        return a.type == KT_MidiEvent::kNote && a.id == b.id && a.field1 == b.field1;
    };

    for (KT_MidiEvent* p = begin; p != end; ++p) {
        if (p->type != KT_MidiEvent::kNote)
            continue;
        if (!(p->field2 > 0.0f)) {
            ++totalNoteOffs;
            continue;
        }
        ++totalNoteOns;

        int laterOns = 0;
        int laterOffs = 0;
        // The sum is 64 bits wide so that a timestamp near the top of the 32-bit range does not
        // wrap to a small window end.
        const uint64_t windowEnd = uint64_t(p->timestamp) + kDuplicateWindow;
        for (KT_MidiEvent* q = p + 1; q != end; ++q) {
            if (sameNote(*q, *p)) {
                if (q->field2 > 0.0f)
                    ++laterOns;
                else
                    ++laterOffs;
            }
            if (q->timestamp > windowEnd)
                break;
        }
        // A note on followed by one more on and one off is left alone. For on, on, off, off the
        // first on sees one later on and two offs, so n is 1: the second on and the first off are
        // marked, and the first on and the last off remain.
        if (laterOns < 1 || laterOffs < 2)
            continue;

        const int n = std::min(laterOns, laterOffs);
        debugPrint("Removing %d duplicate NoteOn/Offs", n);
        int onsLeft = n;
        int offsLeft = n;
        for (KT_MidiEvent* q = p + 1; q != end && (onsLeft > 0 || offsLeft > 0); ++q) {
            if (!sameNote(*q, *p))
                continue;
            if (q->field2 > 0.0f && onsLeft > 0) {
                q->type = KT_MidiEvent::kRemovedDuplicate;
                --onsLeft;
                ++removed;
            } else if (q->field2 == 0.0f && offsLeft > 0) {
                q->type = KT_MidiEvent::kRemovedDuplicate;
                --offsLeft;
                ++removed;
            }
        }
    }
    if (totalNoteOns > 16)
        debugPrint("totalNoteOns %d - totalNoteOffs %d", totalNoteOns, totalNoteOffs);
    return removed;
}

int KT_MidiEventQueue::requeueLateEvents(uint32_t rendered)
{
    int dropped = 0;
    for (KT_MidiEvent* e = mReadStart; e != mReadEnd; ++e) {
        if (e->timestamp < rendered)
            continue;
        // The copy lands in the buffer being filled, not in the batch walked here. Timestamp 70
        // with 64 samples rendered becomes 6, counted from the start of the next block.
        KT_MidiEvent late = *e;
        late.timestamp -= rendered;
        if (!write(late))
            ++dropped;
    }
    return dropped;
}
