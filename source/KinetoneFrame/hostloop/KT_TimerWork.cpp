#include "KT_TimerWork.h"

#include "KT_Log.h"
#include "KT_MessageThread.h"
#include "KT_ModuleLock.h"
#include "PlatformRunLoop.h"

#include <atomic>

namespace {

std::atomic<bool> sPrivateThreadEnabled{true};
std::atomic<int> sOpenEditors{0};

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
    if (mEditorLoop) {
        // While an editor's loop runs the work, the new loop is only kept for when the editor closes.
        if (hostLoop) {
            leaveCurrentOwner();
            mHostLoop = hostLoop;
            mOwner = Owner::HostLoop;
        }
        return mOwner;
    }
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
    leaveEditorLoop();
    leaveCurrentOwner();
}

int KT_TimerWork::openEditors()
{
    return sOpenEditors.load();
}

bool KT_TimerWork::useEditorLoop(KT_HostLoop* editorLoop, double intervalSeconds)
{
    if (!editorLoop || mEditorLoop)
        return editorLoop && editorLoop == mEditorLoop;
    if (!editorLoop->attach(loop().descriptor(), intervalSeconds))
        return false;
    // The editor's loop is registered before anything else lets go, so the work always has a driver.
    mEditorLoop = editorLoop;
    if (sOpenEditors.fetch_add(1) == 0)
        KT_MessageThread::setPaused(true);
    if (mHostLoop)
        mHostLoop->detach();
    return true;
}

void KT_TimerWork::useEditorIdle()
{
    if (mEditorLoop || mEditorIdle)
        return;
    mEditorIdle = true;
    KT_MessageThread::pauseUntil(platform::RunLoop::now() + kIdleLapse);
}

void KT_TimerWork::editorIdle()
{
    KT_MessageThread::pauseUntil(platform::RunLoop::now() + kIdleLapse);
    runPass();
}

void KT_TimerWork::leaveEditorLoop()
{
    if (mEditorIdle) {
        mEditorIdle = false;
        KT_MessageThread::pauseUntil(0);
        return;
    }
    if (!mEditorLoop)
        return;
    KT_HostLoop* editorLoop = mEditorLoop;
    mEditorLoop = nullptr;
    if (mHostLoop && !mHostLoop->attach(loop().descriptor(), kHostLoopInterval)) {
        // The host took its loop back meanwhile: the private thread carries the work from now on.
        mHostLoop = nullptr;
        mOwner = Owner::None;
        usePrivateThread();
    }
    if (sOpenEditors.fetch_sub(1) == 1)
        KT_MessageThread::setPaused(false);
    editorLoop->detach();
}

void KT_TimerWork::runPass() noexcept
{
    // The host's loop calls in here: what the work throws is logged and stops at this pass; the next pass
    // runs the timers and sources it did not reach.
    KT_STD::runCatchingExceptions("KT_TimerWork::runPass", [] {
        KT_ModuleLock lock;
        loop().runUntilIdle();
    });
}
