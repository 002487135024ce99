#include "KT_TimerWork.h"

#include "KT_MessageThread.h"
#include "KT_ModuleLock.h"
#include "PlatformRunLoop.h"

#include <atomic>

namespace {

std::atomic<bool> sPrivateThreadEnabled{true};

} // namespace

KT_TimerWork::~KT_TimerWork()
{
    stop();
}

platform::RunLoop& KT_TimerWork::loop()
{
    return platform::RunLoop::main();
}

void KT_TimerWork::setPrivateThreadEnabled(bool enabled)
{
    sPrivateThreadEnabled = enabled;
}

void KT_TimerWork::leaveCurrentOwner()
{
    if (mHostLoop) {
        mHostLoop->detach();
        mHostLoop = nullptr;
    }
    if (mRetained) {
        mRetained = false;
        KT_MessageThread::release();
    }
    mOwner = Owner::None;
}

KT_TimerWork::Owner KT_TimerWork::useHostLoop(KT_HostLoop* hostLoop)
{
    if (hostLoop && hostLoop == mHostLoop)
        return mOwner;
    if (hostLoop && hostLoop->attach(loop().descriptor(), kHostLoopInterval)) {
        // Attached first, released after: the work is never without a driver in between.
        KT_HostLoop* previous = mHostLoop;
        const bool retained = mRetained;
        mHostLoop = hostLoop;
        mRetained = false;
        mOwner = Owner::HostLoop;
        if (previous)
            previous->detach();
        if (retained)
            KT_MessageThread::release();
        return mOwner;
    }
    if (mOwner != Owner::PrivateThread)
        usePrivateThread();
    return mOwner;
}

void KT_TimerWork::usePrivateThread()
{
    if (mOwner == Owner::PrivateThread)
        return;
    const bool enabled = sPrivateThreadEnabled.load();
    if (enabled)
        KT_MessageThread::retain();
    leaveCurrentOwner();
    mRetained = enabled;
    mOwner = enabled ? Owner::PrivateThread : Owner::None;
}

void KT_TimerWork::stop()
{
    leaveCurrentOwner();
}

void KT_TimerWork::runPass()
{
    KT_ModuleLock lock;
    loop().runUntilIdle();
}
