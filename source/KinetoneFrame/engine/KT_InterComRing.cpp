#include "KT_InterComRing.h"

#include "KT_InterComMessage.h"
#include "KT_Log.h"
#include "KT_MemoryRecord.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// Constructed on first use, before any engine queues, and never destroyed, so a ring freed late in program
// unload still finds it.
std::mutex& interComMutex()
{
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

// The thread holding the lock for a poll; its own queue() calls take the lock as already held.
std::atomic<std::thread::id> sPollThread {};

} // namespace

KT_InterComRing::KT_InterComRing(int capacity, int slotSize)
{
    interComMutex();
    if (capacity > 0 && slotSize > 0) {
        mSlots = static_cast<char*>(KT_STD::trackedAlloc(size_t(capacity) * size_t(slotSize), 16, __FILE__, __LINE__));
        std::memset(mSlots, 0, size_t(capacity) * size_t(slotSize));
        mCapacity = capacity;
        mSlotSize = slotSize;
    }
}

KT_InterComRing::~KT_InterComRing()
{
    if (mSlots)
        KT_STD::trackedFree(mSlots, __FILE__, __LINE__);
}

bool KT_InterComRing::queue(const char* addressees, const char* subject, const char* text)
{
    std::unique_lock<std::mutex> lock(interComMutex(), std::defer_lock);
    if (sPollThread.load(std::memory_order_relaxed) != std::this_thread::get_id())
        lock.lock();

    if (!mSlots)
        return false;
    // A full ring refuses the new message: overwriting a slot would lose or reorder an unread one.
    if (mCount >= float(mCapacity - 1)) {
        debugPrint(KT_LogLevel::warning, "Too many messages queued");
        return false;
    }
    mWriteIndex = (mWriteIndex + 1) % mCapacity;
    char* slot = mSlots + size_t(mWriteIndex) * size_t(mSlotSize);
    const int written = formatInterComMessage(slot, mSlotSize, addressees, subject, text);
    if (written == mSlotSize - 1) {
        // It may have fitted exactly; compare with the full length to tell.
        const size_t full = 6 + (addressees ? std::strlen(addressees) : 0) + (subject ? std::strlen(subject) : 0)
                            + (text ? std::strlen(text) : 0);
        if (full > size_t(written))
            debugPrint(KT_LogLevel::warning, "InterCom message cut to %d characters: %s", written, subject ? subject : "");
    }
    // The count is a meter the audio thread polls: stored whole (writers hold the lock).
    KT_Shared::store(mCount, mCount + 1.0f);
    return true;
}

const char* KT_InterComRing::pop()
{
    if (!mSlots || mCount <= 0.5f)
        return nullptr;
    mReadIndex = (mReadIndex + 1) % mCapacity;
    KT_Shared::store(mCount, mCount - 1.0f < 0.0f ? 0.0f : mCount - 1.0f);
    return mSlots + size_t(mReadIndex) * size_t(mSlotSize);
}

const char* KT_InterComRing::getSlot(int index) const
{
    if (!mSlots || index < 0 || index >= mCapacity)
        return nullptr;
    return mSlots + size_t(index) * size_t(mSlotSize);
}

KT_InterComPollLock::KT_InterComPollLock()
{
    interComMutex().lock();
    sPollThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

KT_InterComPollLock::~KT_InterComPollLock()
{
    sPollThread.store(std::thread::id {}, std::memory_order_relaxed);
    interComMutex().unlock();
}
