#include "KT_VST_HostEdits.h"

void KT_VST_HostEdits::post(const Edit& edit)
{
    const std::lock_guard<std::mutex> lock(producerMutex);
    moveIntoRing();
    if (overflow.empty() && ring.push(edit))
        return;
    // The host reads a drag's values as a path: while they cannot reach it, only the newest of a run counts.
    if (edit.kind == kValue && !overflow.empty() && overflow.back().kind == kValue
        && overflow.back().index == edit.index)
        overflow.back().value = edit.value;
    else
        overflow.push_back(edit);
    besideRing.store(true, std::memory_order_release);
}

void KT_VST_HostEdits::retry()
{
    if (!besideRing.load(std::memory_order_acquire))
        return;
    const std::lock_guard<std::mutex> lock(producerMutex);
    moveIntoRing();
}

void KT_VST_HostEdits::moveIntoRing()
{
    while (!overflow.empty() && ring.push(overflow.front()))
        overflow.pop_front();
    besideRing.store(!overflow.empty(), std::memory_order_release);
}
