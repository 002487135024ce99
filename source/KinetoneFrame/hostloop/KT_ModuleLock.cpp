#include "KT_ModuleLock.h"

#include "KT_MessageThread.h"
#include "PlatformRunLoop.h"

#include <utility>
#include <vector>

namespace {

// How deep the calling thread holds the lock; a stop of the message thread must not join while it is held.
thread_local int tDepth = 0;
// Work waiting for the calling thread's outermost hold to end.
thread_local std::vector<std::function<void()>> tAfterRelease;

void runAfterRelease()
{
    // Work may take the lock again and queue more; each batch is taken out before it runs.
    while (!tAfterRelease.empty()) {
        std::vector<std::function<void()>> batch;
        batch.swap(tAfterRelease);
        for (auto& work : batch)
            work();
    }
}

} // namespace

KT_ModuleLock::KT_ModuleLock()
    : KT_ModuleLock(platform::RunLoop::main())
{
}

KT_ModuleLock::KT_ModuleLock(platform::RunLoop& mainLoop)
    : mLock(mainLoop.passLock())
{
    mLock.lock();
    ++tDepth;
}

KT_ModuleLock::~KT_ModuleLock()
{
    --tDepth;
    mLock.unlock();
    if (tDepth == 0) {
        runAfterRelease();
        KT_MessageThread::finishPendingStop();
    }
}

bool KT_ModuleLock::heldHere() noexcept
{
    return tDepth > 0;
}

void KT_ModuleLock::afterRelease(std::function<void()> work)
{
    if (!work)
        return;
    if (tDepth > 0) {
        tAfterRelease.push_back(std::move(work));
        return;
    }
    work();
}

void KT_ModuleLock::prepareThisThread()
{
    static_cast<void>(tAfterRelease.size());
}
