/*
 * Registers one object with the host's Linux run loop as both timer and descriptor handler, and
 * turns each callback into a pass of the timer work. Attaching first drops earlier registrations,
 * then insists on the timer but can do without the descriptor. Two flags record what the host
 * accepted, so detaching, which the destructor also does, unregisters just that.
 */
#include "KT_VST3_HostRunLoop.h"

#include "KT_Log.h"

#include <cmath>

using namespace Steinberg;

KT_VST3_HostRunLoop::KT_VST3_HostRunLoop(Linux::IRunLoop* runLoop)
    : mRunLoop(runLoop)
{
}

KT_VST3_HostRunLoop::~KT_VST3_HostRunLoop()
{
    detach();
}

bool KT_VST3_HostRunLoop::attach(int fd, double intervalSeconds)
{
    if (!mRunLoop)
        return false;
    detach();
    // Rounds to the nearest millisecond where a plain cast would cut: 0.0167 s becomes 17 ms, not
    // 16.
    const auto ms = Linux::TimerInterval(std::lround(intervalSeconds * 1000.0));
    mTimerRegistered = mRunLoop->registerTimer(this, ms) == kResultOk;
    if (!mTimerRegistered) {
        debugPrint(KT_LogLevel::error, "KT_VST3_HostRunLoop: the host's run loop refused a timer");
        return false;
    }
    // Without the descriptor the timer alone still runs the work, only file events wait for its next pass.
    mHandlerRegistered = fd >= 0 && mRunLoop->registerEventHandler(this, fd) == kResultOk;
    if (!mHandlerRegistered)
        debugPrint(KT_LogLevel::error, "KT_VST3_HostRunLoop: the host's run loop refused the event handler");
    return true;
}

void KT_VST3_HostRunLoop::detach()
{
    if (!mRunLoop)
        return;
    if (mHandlerRegistered)
        mRunLoop->unregisterEventHandler(this);
    if (mTimerRegistered)
        mRunLoop->unregisterTimer(this);
    mHandlerRegistered = mTimerRegistered = false;
}

void KT_VST3_HostRunLoop::onFDIsSet(Linux::FileDescriptor)
{
    KT_TimerWork::runPass();
}

void KT_VST3_HostRunLoop::onTimer()
{
    KT_TimerWork::runPass();
}

tresult KT_VST3_HostRunLoop::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    // The handler interfaces are tried first; other ids fall through to FObject.
    if (queryAs<Linux::IEventHandler>(this, iid, obj) || queryAs<Linux::ITimerHandler>(this, iid, obj))
        return kResultOk;
    return FObject::queryInterface(iid, obj);
}
