#include "ModuleEntry.h"

#include <atomic>

namespace Steinberg {

namespace {
std::atomic<int> sEntries{0};
std::atomic<void*> sHandle{nullptr};
} // namespace

bool moduleEnter(void* sharedLibraryHandle, bool (*onFirstEntry)(void* handle))
{
    if (sEntries.fetch_add(1) != 0)
        return true;
    sHandle = sharedLibraryHandle;
    if (onFirstEntry && !onFirstEntry(sharedLibraryHandle)) {
        // A refused entry leaves the module as if it had never been entered.
        sHandle = nullptr;
        sEntries = 0;
        return false;
    }
    return true;
}

bool moduleLeave(bool (*onLastExit)())
{
    int entries = sEntries.load();
    do {
        if (entries <= 0)
            return false;
    } while (!sEntries.compare_exchange_weak(entries, entries - 1));
    if (entries > 1)
        return true;
    const bool ok = onLastExit ? onLastExit() : true;
    sHandle = nullptr;
    return ok;
}

void* moduleHandle() { return sHandle.load(); }

} // namespace Steinberg
