#pragma once
// The ring in which the engine keeps messages for its editor: N text slots of S
// bytes, written by any thread through queue() and read by the editor's poll.
// One process-wide lock guards every ring; the poll holds it for its whole run
// (KT_InterComPollLock). A message queued on the polling thread while it holds
// the lock (a handler's reply) goes into the ring without waiting for itself
// and is read by the next poll.

#include "KT_SharedValue.h"

class KT_InterComRing {
public:
    static constexpr int kDefaultCapacity = 64;
    static constexpr int kDefaultSlotSize = 512;

    /** A ring of capacity slots of slotSize bytes, one tracked 16-byte aligned block (none when either is 0
        or less). [main] */
    KT_InterComRing(int capacity, int slotSize);
    /** Frees the slot block. [main] */
    ~KT_InterComRing();
    KT_InterComRing(const KT_InterComRing&) = delete;
    KT_InterComRing& operator=(const KT_InterComRing&) = delete;

    /** Composes a message into the next slot. [any; takes the process-wide lock unless this thread holds it
        for a poll] While capacity − 1 messages are unread the message is dropped with "Too many messages
        queued" (false); a message longer than a slot is cut to slotSize − 1 characters and logged. */
    bool queue(const char* addressees, const char* subject, const char* text);
    /** Hands out the oldest unread message (valid until its slot is written again), or null when none is
        unread. [the editor's poll, holding KT_InterComPollLock] */
    const char* pop();

    /** The number of unread messages, a float because the editor reads it as a meter value. [any] */
    float getCount() const { return KT_Shared::load(mCount); }
    /** The address of the count, the storage of the meter parameter. [any] */
    float* getCountPointer() { return &mCount; }
    int getCapacity() const { return mCapacity; }
    int getSlotSize() const { return mSlotSize; }
    /** The slot of that index (0 to capacity − 1), null outside. [tests, under the lock] */
    const char* getSlot(int index) const;

private:
    char* mSlots = nullptr;
    int mCapacity = 0;
    int mSlotSize = 0;
    int mReadIndex = 0;
    int mWriteIndex = 0;
    float mCount = 0.0f;
};

/** Holds the process-wide message lock for the editor's poll; messages queued meanwhile on the same thread
    do not wait. Not recursive: one poll per thread at a time. [main] */
class KT_InterComPollLock {
public:
    KT_InterComPollLock();
    ~KT_InterComPollLock();
    KT_InterComPollLock(const KT_InterComPollLock&) = delete;
    KT_InterComPollLock& operator=(const KT_InterComPollLock&) = delete;
};
