#pragma once
// The host's Linux run loop as the timer work's host loop: one timer at the
// engine timer's interval and one event handler for the main run loop's
// descriptor, both running a pass of the timer work; unregistered through the
// kept reference.
#include "FObject.h"
#include "IPlugView.h"
#include "KT_TimerWork.h"

class KT_VST3_HostRunLoop : public Steinberg::FObject,
                            public Steinberg::Linux::IEventHandler,
                            public Steinberg::Linux::ITimerHandler,
                            public KT_HostLoop {
public:
    /** Keeps a reference to the host's loop. [main] */
    explicit KT_VST3_HostRunLoop(Steinberg::Linux::IRunLoop* runLoop);
    ~KT_VST3_HostRunLoop() override;

    /** Registers the timer (refused: nothing stays registered) and the descriptor's handler. [main] */
    bool attach(int fd, double intervalSeconds) override;
    /** Unregisters both. [main] */
    void detach() override;

    /** A pass of the timer work. [the host's loop thread] */
    void onFDIsSet(Steinberg::Linux::FileDescriptor fd) override;
    /** A pass of the timer work. [the host's loop thread] */
    void onTimer() override;

    Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override;
    VST3_REFCOUNT_METHODS(Steinberg::FObject)

private:
    Steinberg::IPtr<Steinberg::Linux::IRunLoop> mRunLoop;
    bool mTimerRegistered = false;
    bool mHandlerRegistered = false;
};
