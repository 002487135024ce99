#include "KT_ModuleLock.h"

#include "KT_MessageThread.h"
#include "PlatformRunLoop.h"

namespace {

// How deep the calling thread holds the lock; a stop of the message thread must not join while it is held.
thread_local int tDepth = 0;

} // namespace

KT_ModuleLock::KT_ModuleLock()
{
    platform::RunLoop::main().passLock().lock();
    ++tDepth;
}

KT_ModuleLock::~KT_ModuleLock()
{
    --tDepth;
    platform::RunLoop::main().passLock().unlock();
    if (tDepth == 0)
        KT_MessageThread::finishPendingStop();
}

bool KT_ModuleLock::heldHere() noexcept
{
    return tDepth > 0;
}
