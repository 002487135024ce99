#include "KT_ModuleLock.h"

#include "KT_MessageThread.h"
#include "PlatformRunLoop.h"

#include <utility>
#include <vector>

namespace {

// How deep the calling thread holds the lock; a stop of the message thread must not join while it is held.
thread_local int tDepth = 0;
// Work waiting for the calling thread's outermost hold to end. Made at the thread's first hold; the C library ends
// it at the thread's end and, on a thread that calls exit, before any exit handler: the message thread's stop is
// registered once more then, after every static the module made, so that exit stops the thread before it destroys
// any of them, however late a pass made one.
struct AfterRelease {
    std::vector<std::function<void()>> work;
    ~AfterRelease() { KT_MessageThread::registerStopAtExit(); }
};
thread_local AfterRelease tAfterRelease;

void makeThreadState()
{
    static_cast<void>(tAfterRelease.work.size());
}

void runAfterRelease()
{
    // Work may take the lock again and queue more; each batch is taken out before it runs.
    while (!tAfterRelease.work.empty()) {
        std::vector<std::function<void()>> batch;
        batch.swap(tAfterRelease.work);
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
    makeThreadState();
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
        tAfterRelease.work.push_back(std::move(work));
        return;
    }
    work();
}

void KT_ModuleLock::prepareThisThread()
{
    makeThreadState();
}
