/*
 * Runs the first init's real work and the last deinit's teardown while holding one non-recursive
 * mutex, so a concurrent caller waits until that work has finished, and neither callback may call
 * into the same counter.
 */
#include "ClapEntryInit.h"

#include <cstdio>

namespace clap::helpers {

bool EntryInitCounter::init(const char* pluginPath, InitFunction firstInit) noexcept
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mCount > 0) {
        ++mCount;
        return true;
    }
    bool done = false;
    try {
        done = firstInit && firstInit(pluginPath ? pluginPath : "");
    } catch (...) {
        std::fprintf(stderr, "clap_entry.init: exception caught\n");
    }
    // A failed or throwing firstInit leaves mCount at 0, so the next init tries it again.
    if (done)
        mCount = 1;
    return done;
}

void EntryInitCounter::deinit(DeinitFunction lastDeinit) noexcept
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mCount == 0)
        return;
    if (--mCount > 0)
        return;
    try {
        if (lastDeinit)
            lastDeinit();
    } catch (...) {
        std::fprintf(stderr, "clap_entry.deinit: exception caught\n");
    }
}

int EntryInitCounter::count() const noexcept
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mCount;
}

} // namespace clap::helpers
