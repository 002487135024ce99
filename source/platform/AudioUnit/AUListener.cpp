/*
 * Carries parameter and property changes from whichever thread announces them to listeners called
 * from a run loop timer. A notify call finds the matching subscriptions and queues an entry in
 * each listener concerned; that listener's timer later empties the queue and makes the callbacks.
 * The parameter calls wrap their argument in a value-change event and share the event calls' path.
 * sListenersLock guards the list of live listeners and mLock the lists inside one; where both are
 * held, sListenersLock is taken first.
 */
#include "AUListener.h"

#include "AudioComponent.h"
#include "PlatformRunLoop.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace {

struct Subscription {
    void* object;
    AudioUnitEvent event;
};

// One callback still owed. The event is a copy, so the announcer's own may be gone by the time the
// timer fires.
struct Pending {
    void* object;
    AudioUnitEvent event;
    AudioUnitParameterValue value;
};

// mEventType tells which member of mArgument holds data, so a property event is never compared
// with a parameter event: the type test comes first and fails. Two parameter events of different
// types can match here, which is why the callers test the type as well.
bool sameTarget(const AudioUnitEvent& a, const AudioUnitEvent& b)
{
    if (a.mEventType == kAudioUnitEvent_PropertyChange || b.mEventType == kAudioUnitEvent_PropertyChange) {
        const AudioUnitProperty& p = a.mArgument.mProperty;
        const AudioUnitProperty& q = b.mArgument.mProperty;
        return a.mEventType == b.mEventType && p.mAudioUnit == q.mAudioUnit && p.mPropertyID == q.mPropertyID
            && p.mScope == q.mScope && p.mElement == q.mElement;
    }
    const AudioUnitParameter& p = a.mArgument.mParameter;
    const AudioUnitParameter& q = b.mArgument.mParameter;
    return p.mAudioUnit == q.mAudioUnit && p.mParameterID == q.mParameterID && p.mScope == q.mScope
        && p.mElement == q.mElement;
}

} // namespace

struct AUListenerBase {
    // The create functions set just one of the two procs, and deliver goes by which one is set.
    AUParameterListenerProc mParameterProc = nullptr;
    AUEventListenerProc mEventProc = nullptr;
    void* mUserData = nullptr;
    std::unique_ptr<platform::RunLoopTimer> mTimer;
    std::mutex mLock; // guards the two lists: announcements come from any thread
    std::vector<Subscription> mSubscriptions;
    std::vector<Pending> mPending;

    // Folds repeats together: if 0.2, 0.5 and 0.7 are announced for one parameter before the timer
    // fires, the object gets one call with 0.7. Event types other than value and property changes
    // are appended each time, so none of them is merged away.
    void post(void* object, const AudioUnitEvent& event, AudioUnitParameterValue value)
    {
        std::lock_guard<std::mutex> guard(mLock);
        const bool coalesce = event.mEventType == kAudioUnitEvent_ParameterValueChange
            || event.mEventType == kAudioUnitEvent_PropertyChange;
        if (coalesce) {
            for (Pending& p : mPending) {
                if (p.object == object && p.event.mEventType == event.mEventType && sameTarget(p.event, event)) {
                    p.value = value;
                    return;
                }
            }
        }
        mPending.push_back({ object, event, value });
    }

    void deliver()
    {
        // Emptied by swap so that callbacks run with mLock free: they may subscribe, unsubscribe
        // or notify, and a std::mutex cannot be locked again by the thread that holds it. What
        // they post waits for the next firing.
        std::vector<Pending> due;
        {
            std::lock_guard<std::mutex> guard(mLock);
            due.swap(mPending);
        }
        for (const Pending& p : due) {
            if (mEventProc)
                mEventProc(mUserData, p.object, &p.event, 0, p.value);
            else if (mParameterProc)
                mParameterProc(mUserData, p.object, &p.event.mArgument.mParameter, p.value);
        }
    }

    static void onTimer(platform::RunLoopTimer&, void* self) { static_cast<AUListenerBase*>(self)->deliver(); }
};

namespace {

std::mutex sListenersLock;
std::vector<AUListenerBase*>& listeners()
{
    static std::vector<AUListenerBase*> all;
    return all;
}

// Takes ownership of the listener: it is deleted when there is nowhere to return it, and otherwise
// lives until AUListenerDispose. A null runLoop means RunLoop::current().
OSStatus create(AUListenerBase* listener, platform::RunLoop* runLoop, platform::RunLoopMode mode, Float32 interval,
                AUListenerBase** out)
{
    if (!out) {
        delete listener;
        return kAudio_ParamError;
    }
    platform::RunLoop& loop = runLoop ? *runLoop : platform::RunLoop::current();
    // Zero, negative and NaN intervals fail the comparison and become 0.001, so the timer always
    // has a positive period.
    const double every = interval > 0.001f ? interval : 0.001;
    listener->mTimer = std::make_unique<platform::RunLoopTimer>(platform::RunLoop::now() + every, every,
                                                                &AUListenerBase::onTimer, listener);
    loop.addTimer(*listener->mTimer, mode);
    {
        std::lock_guard<std::mutex> guard(sListenersLock);
        listeners().push_back(listener);
    }
    *out = listener;
    return noErr;
}

bool subscribedTo(const Subscription& s, const AudioUnitEvent& event)
{
    if (!sameTarget(s.event, event))
        return false;
    if (event.mEventType == kAudioUnitEvent_PropertyChange)
        return s.event.mEventType == kAudioUnitEvent_PropertyChange;
    // A parameter listener (subscribed as value change) hears values; an event listener hears the
    // event types it asked for.
    return s.event.mEventType == event.mEventType;
}

} // namespace

OSStatus AUListenerCreate(AUParameterListenerProc proc, void* userData, platform::RunLoop* runLoop,
                          platform::RunLoopMode mode, Float32 notificationInterval, AUParameterListenerRef* outListener)
{
    if (!proc)
        return kAudio_ParamError;
    auto* listener = new AUListenerBase();
    listener->mParameterProc = proc;
    listener->mUserData = userData;
    return create(listener, runLoop, mode, notificationInterval, outListener);
}

OSStatus AUEventListenerCreate(AUEventListenerProc proc, void* userData, platform::RunLoop* runLoop,
                               platform::RunLoopMode mode, Float32, Float32 notificationInterval,
                               AUEventListenerRef* outListener)
{
    if (!proc)
        return kAudio_ParamError;
    auto* listener = new AUListenerBase();
    listener->mEventProc = proc;
    listener->mUserData = userData;
    return create(listener, runLoop, mode, notificationInterval, outListener);
}

OSStatus AUListenerDispose(AUParameterListenerRef listener)
{
    if (!listener)
        return kAudio_ParamError;
    {
        // Unlisted under the lock before deletion: a notify in progress holds the same lock, so it
        // finishes with the listener still alive, and later ones no longer find it.
        std::lock_guard<std::mutex> guard(sListenersLock);
        std::erase(listeners(), listener);
    }
    delete listener;
    return noErr;
}

OSStatus AUEventListenerAddEventType(AUEventListenerRef listener, void* object, const AudioUnitEvent* event)
{
    if (!listener || !event)
        return kAudio_ParamError;
    std::lock_guard<std::mutex> guard(listener->mLock);
    // Duplicates are kept. One removal erases them all, and a value change still reaches the
    // object once per firing because post folds the copies.
    listener->mSubscriptions.push_back({ object, *event });
    return noErr;
}

OSStatus AUEventListenerRemoveEventType(AUEventListenerRef listener, void* object, const AudioUnitEvent* event)
{
    if (!listener || !event)
        return kAudio_ParamError;
    std::lock_guard<std::mutex> guard(listener->mLock);
    std::erase_if(listener->mSubscriptions, [&](const Subscription& s) {
        return s.object == object && s.event.mEventType == event->mEventType && sameTarget(s.event, *event);
    });
    // What waits for the next delivery was meant for the removed subscription: a listener that
    // unsubscribes before its object goes away must not be called for it afterwards.
    std::erase_if(listener->mPending, [&](const Pending& p) {
        return p.object == object && p.event.mEventType == event->mEventType && sameTarget(p.event, *event);
    });
    return noErr;
}

OSStatus AUListenerAddParameter(AUParameterListenerRef listener, void* object, const AudioUnitParameter* parameter)
{
    if (!parameter)
        return kAudio_ParamError;
    AudioUnitEvent event {};
    event.mEventType = kAudioUnitEvent_ParameterValueChange;
    event.mArgument.mParameter = *parameter;
    return AUEventListenerAddEventType(listener, object, &event);
}

OSStatus AUListenerRemoveParameter(AUParameterListenerRef listener, void* object, const AudioUnitParameter* parameter)
{
    if (!parameter)
        return kAudio_ParamError;
    AudioUnitEvent event {};
    event.mEventType = kAudioUnitEvent_ParameterValueChange;
    event.mArgument.mParameter = *parameter;
    return AUEventListenerRemoveEventType(listener, object, &event);
}

OSStatus AUEventListenerNotify(AUEventListenerRef sendingListener, void* sendingObject, const AudioUnitEvent* event)
{
    if (!event)
        return kAudio_ParamError;
    // Events other than a value change are sent with 0. The unit is asked before sListenersLock is
    // taken, so no unit code runs while this call holds it.
    AudioUnitParameterValue value = 0.0f;
    if (event->mEventType == kAudioUnitEvent_ParameterValueChange) {
        const AudioUnitParameter& p = event->mArgument.mParameter;
        AudioUnitGetParameter(p.mAudioUnit, p.mParameterID, p.mScope, p.mElement, &value);
    }
    std::lock_guard<std::mutex> guard(sListenersLock);
    for (AUListenerBase* listener : listeners()) {
        // Skips the sending listener with all its objects; sendingObject then filters by object in
        // the remaining ones, and null filters nothing.
        if (listener == sendingListener)
            continue;
        // Collected first, posted after: post locks mLock itself, so calling it inside the block
        // below would lock the same mutex twice.
        std::vector<void*> objects;
        {
            std::lock_guard<std::mutex> subscriptionGuard(listener->mLock);
            for (const Subscription& s : listener->mSubscriptions)
                if (subscribedTo(s, *event) && (sendingObject == nullptr || s.object != sendingObject))
                    objects.push_back(s.object);
        }
        for (void* object : objects)
            listener->post(object, *event, value);
    }
    return noErr;
}

OSStatus AUParameterListenerNotify(AUParameterListenerRef sendingListener, void* sendingObject,
                                   const AudioUnitParameter* parameter)
{
    if (!parameter)
        return kAudio_ParamError;
    AudioUnitEvent event {};
    event.mEventType = kAudioUnitEvent_ParameterValueChange;
    event.mArgument.mParameter = *parameter;
    return AUEventListenerNotify(sendingListener, sendingObject, &event);
}

OSStatus AUParameterSet(AUParameterListenerRef sendingListener, void* sendingObject,
                        const AudioUnitParameter* parameter, AudioUnitParameterValue value, UInt32 bufferOffset)
{
    if (!parameter)
        return kAudio_ParamError;
    const OSStatus result = AudioUnitSetParameter(parameter->mAudioUnit, parameter->mParameterID, parameter->mScope,
                                                  parameter->mElement, value, bufferOffset);
    if (result != noErr)
        return result;
    // Reached only once the unit has accepted the value. Listeners get the value read back from
    // the unit in AUEventListenerNotify, not the one passed in here.
    return AUParameterListenerNotify(sendingListener, sendingObject, parameter);
}
