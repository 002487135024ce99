#pragma once
// Engine changes on their way to an open editor from threads that must not
// touch it (a host's audio thread, or any thread other than the editor's):
// a poster neither waits nor allocates, it leaves a small notice (a changed
// parameter's engine index, a new preset, a new program name); the editor's
// thread takes them on the engine's tick and reads values and names only
// then. Several threads may post: the producer side of the one ring is
// claimed without waiting, and a poster that finds it taken, or finds the
// ring full, asks for one full refresh instead, which the taker sees once.
// While the queue is shut (no editor open) posts are ignored.

#include "KT_SpscRing.h"

#include <atomic>
#include <cstdint>

class KT_EditorNoticeQueue {
public:
    enum Code : int32_t {
        kParameter = 1,   // value: the engine index of a changed parameter
        kPreset = 2,      // the current preset changed (program change, state load)
        kProgramName = 3, // the host named the current program
        kModuleSelection = 4, // value: the engine index of an applied edit that selects modules
    };
    struct Notice {
        int32_t code;
        int32_t value;
    };
    static constexpr uint32_t kSlots = 256;

    /** Whether posts are taken (an editor is open). Opening drops whatever waited before. [the taker] */
    void open(bool isOpen) noexcept
    {
        if (isOpen)
            drop();
        mOpen.store(isOpen, std::memory_order_release);
    }
    bool isOpen() const noexcept { return mOpen.load(std::memory_order_acquire); }

    /** Leaves a notice for the taker. [any] Never waits, allocates nothing. */
    void post(int32_t code, int32_t value = 0) noexcept
    {
        if (!isOpen())
            return;
        if (mProducer.test_and_set(std::memory_order_acquire)) {
            mRefreshAll.store(true, std::memory_order_release);
            return;
        }
        if (!mRing.push(Notice { code, value }))
            mRefreshAll.store(true, std::memory_order_release);
        mProducer.clear(std::memory_order_release);
    }
    /** Asks for one full refresh (every value changed at once). [any] */
    void postRefreshAll() noexcept
    {
        if (isOpen())
            mRefreshAll.store(true, std::memory_order_release);
    }

    /** Hands every waiting notice to onNotice (const Notice&) in order; true when a full refresh was asked
        for since the last take. [the taker, one thread] */
    template <class OnNotice>
    bool take(OnNotice&& onNotice)
    {
        Notice notice {};
        while (mRing.pop(notice))
            onNotice(notice);
        return mRefreshAll.exchange(false, std::memory_order_acq_rel);
    }
    /** Forgets whatever waits. [the taker] */
    void drop() noexcept
    {
        Notice notice {};
        while (mRing.pop(notice)) {
        }
        mRefreshAll.store(false, std::memory_order_release);
    }

private:
    KT_SpscRing<Notice, kSlots> mRing;
    std::atomic_flag mProducer = ATOMIC_FLAG_INIT;
    std::atomic<bool> mRefreshAll { false };
    std::atomic<bool> mOpen { true };
};
