#pragma once
// How a host finds an Audio Unit's editor: the unit's CocoaUI property names a
// view bundle and a factory class. With no Objective-C runtime here, factories
// register themselves under that class name and the host makes one by name,
// then asks it for a view of the unit at a preferred size.

#include "AudioUnitTypes.h"

#include <memory>
#include <string>

namespace platform {
class HostView;
}

/** The editor factory's protocol. */
class AUCocoaUIBase {
public:
    virtual ~AUCocoaUIBase() = default;
    /** The protocol version the factory speaks (0). [main] */
    virtual unsigned interfaceVersion() = 0;
    /** A short text for the host's menus. [main] */
    virtual std::string description() = 0;
    /** A new editor view of the unit, owned by the caller (who adds it to a parent and later removes it);
        null when the factory cannot make one. [main] */
    virtual platform::HostView* uiViewForAudioUnit(AudioUnit unit, float preferredWidth, float preferredHeight) = 0;
};

using AUCocoaUIFactoryCreator = std::unique_ptr<AUCocoaUIBase> (*)();

/** Registers a factory under its class name; a later registration of the same name replaces the earlier
    one. An empty name or a null creator answers kAudio_ParamError. [any] */
OSStatus AUCocoaUIRegisterFactory(const char* className, AUCocoaUIFactoryCreator creator);
/** Forgets the factory of that name (no error when there is none). [any] */
void AUCocoaUIUnregisterFactory(const char* className);
/** A new factory of that class name; null for an unknown or null name. [any] */
std::unique_ptr<AUCocoaUIBase> AUCocoaUICreateFactory(const char* className);
