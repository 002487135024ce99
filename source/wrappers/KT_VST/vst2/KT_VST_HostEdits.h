#pragma once
// The editor's edits (a gesture's begin, its values, its end) on their way to
// a host that takes them only on its processing thread: kept in the order the
// editor made them, handed over through a ring the processing thread empties
// without waiting or allocating. What finds the ring full (a host that does
// not process for a while) waits beside it on the editor's side, one value per
// parameter in a row, and moves in as room comes.

#include "KT_SpscRing.h"
#include "VST2Types.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

class KT_VST_HostEdits {
public:
    enum Kind : uint8_t { kBegin, kValue, kEnd };
    struct Edit {
        Kind kind = kValue;
        VstInt32 index = 0; // the host's parameter index
        float value = 0.0f; // 0..1, for kValue
        bool operator==(const Edit&) const = default;
    };
    static constexpr uint32_t kSlots = 512;

    /** Whether an edit still waits for the processing thread. [any; a snapshot while it runs] */
    bool waiting() const noexcept { return besideRing.load(std::memory_order_acquire) || !ring.isEmpty(); }
    /** Queues the edit behind every one that waits. [not the processing thread] */
    void post(const Edit& edit);
    /** Moves what waits beside the ring into it, as far as there is room. [not the processing thread] */
    void retry();
    /** Hands every edit in the ring, oldest first, to send. [the processing thread] Allocates nothing, never
        waits. */
    template <class Send> void deliver(Send&& send) noexcept
    {
        Edit edit;
        while (ring.pop(edit))
            send(edit);
    }

private:
    /** With producerMutex held. */
    void moveIntoRing();

    KT_SpscRing<Edit, kSlots> ring;
    // The ring takes one producer at a time: posts and retries come from the host's non-processing threads.
    std::mutex producerMutex;
    std::deque<Edit> overflow;
    std::atomic<bool> besideRing { false };
};
