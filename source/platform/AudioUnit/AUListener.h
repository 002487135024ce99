#pragma once
// The AudioToolbox parameter and event listeners. A change is announced from
// any thread (AUParameterSet, AUParameterListenerNotify, AUEventListenerNotify,
// a unit's property change); each listener receives it later on the run loop
// it was created for, by a timer at its notification interval. Between two
// deliveries the changes are coalesced: one value change per parameter (the
// latest value) and one change per property, in the order first announced;
// gestures are kept one by one.

#include "AudioUnitTypes.h"

namespace platform {
class RunLoop;
enum class RunLoopMode;
}

using AudioUnitEventType = UInt32;
inline constexpr AudioUnitEventType kAudioUnitEvent_ParameterValueChange = 0;
inline constexpr AudioUnitEventType kAudioUnitEvent_BeginParameterChangeGesture = 1;
inline constexpr AudioUnitEventType kAudioUnitEvent_EndParameterChangeGesture = 2;
inline constexpr AudioUnitEventType kAudioUnitEvent_PropertyChange = 3;

struct AudioUnitParameter {
    AudioUnit mAudioUnit;
    AudioUnitParameterID mParameterID;
    AudioUnitScope mScope;
    AudioUnitElement mElement;
};

struct AudioUnitProperty {
    AudioUnit mAudioUnit;
    AudioUnitPropertyID mPropertyID;
    AudioUnitScope mScope;
    AudioUnitElement mElement;
};

struct AudioUnitEvent {
    AudioUnitEventType mEventType;
    union {
        AudioUnitParameter mParameter;
        AudioUnitProperty mProperty;
    } mArgument;
};

struct AUListenerBase;
using AUParameterListenerRef = AUListenerBase*;
using AUEventListenerRef = AUListenerBase*;

using AUParameterListenerProc = void (*)(void* inUserData, void* inObject, const AudioUnitParameter* inParameter,
                                         AudioUnitParameterValue inValue);
using AUEventListenerProc = void (*)(void* inUserData, void* inObject, const AudioUnitEvent* inEvent,
                                     UInt64 inEventHostTime, AudioUnitParameterValue inParameterValue);

/** A parameter listener delivering on runLoop (null: the calling thread's loop) every interval seconds.
    [the loop's thread] */
OSStatus AUListenerCreate(AUParameterListenerProc proc, void* userData, platform::RunLoop* runLoop,
                          platform::RunLoopMode mode, Float32 notificationInterval, AUParameterListenerRef* outListener);
/** An event listener (parameter values, gestures, properties) delivering likewise. [the loop's thread] */
OSStatus AUEventListenerCreate(AUEventListenerProc proc, void* userData, platform::RunLoop* runLoop,
                               platform::RunLoopMode mode, Float32 granularity, Float32 notificationInterval,
                               AUEventListenerRef* outListener);
/** Stops the listener and frees it; nothing more is delivered. [the loop's thread] */
OSStatus AUListenerDispose(AUParameterListenerRef listener);

/** Subscribes to value changes of a parameter; object is handed back with each delivery. [any] */
OSStatus AUListenerAddParameter(AUParameterListenerRef listener, void* object, const AudioUnitParameter* parameter);
OSStatus AUListenerRemoveParameter(AUParameterListenerRef listener, void* object, const AudioUnitParameter* parameter);
/** Subscribes to one event (a parameter's value or gestures, or a property). [any] */
OSStatus AUEventListenerAddEventType(AUEventListenerRef listener, void* object, const AudioUnitEvent* event);
OSStatus AUEventListenerRemoveEventType(AUEventListenerRef listener, void* object, const AudioUnitEvent* event);

/** Sets a parameter on its unit and announces the change to every other listener. [any] */
OSStatus AUParameterSet(AUParameterListenerRef sendingListener, void* sendingObject,
                        const AudioUnitParameter* parameter, AudioUnitParameterValue value, UInt32 bufferOffset);
/** Announces that a parameter changed (its value is read from the unit). [any] */
OSStatus AUParameterListenerNotify(AUParameterListenerRef sendingListener, void* sendingObject,
                                   const AudioUnitParameter* parameter);
/** Announces an event to the listeners subscribed to it, except the sender and listeners registered
    with sendingObject. [any] */
OSStatus AUEventListenerNotify(AUEventListenerRef sendingListener, void* sendingObject, const AudioUnitEvent* event);
