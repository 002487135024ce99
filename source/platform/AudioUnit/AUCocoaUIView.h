#pragma once
// How a host finds an Audio Unit's editor: the unit's CocoaUI property names a
// view bundle and a factory class. With no Objective-C runtime here, factories
// register themselves under that class name and the host makes one by name,
// then asks it for a view of the unit at a preferred size.

#include "AudioUnitTypes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class HostView;
}

/** An editor view a factory made: the host adds it to its parent (addSubview:, which makes the editor's
    native connections as it enters the window) and removes it before destroying it. */
class AUCocoaUIView {
public:
    virtual ~AUCocoaUIView() = default;
    /** The view's platform view: its frame and window. [main] */
    virtual platform::HostView& platformView() = 0;
    /** Enters the parent (an X11 window id, 0 for a window of its own); false when it cannot. [main] */
    virtual bool addToParent(uint64_t parentWindow) = 0;
    /** Leaves the parent. [main] */
    virtual void removeFromSuperview() = 0;
};

/** The editor factory's protocol. */
class AUCocoaUIBase {
public:
    virtual ~AUCocoaUIBase() = default;
    /** The protocol version the factory speaks (0). [main] */
    virtual unsigned interfaceVersion() = 0;
    /** A short text for the host's menus. [main] */
    virtual std::string description() = 0;
    /** A new editor view of the unit, owned by the caller; null when the factory cannot make one. [main] */
    virtual std::unique_ptr<AUCocoaUIView> uiViewForAudioUnit(AudioUnit unit, float preferredWidth,
                                                              float preferredHeight) = 0;
};

using AUCocoaUIFactoryCreator = std::unique_ptr<AUCocoaUIBase> (*)();

/** Registers a factory under its class name; a later registration of the same name replaces the earlier
    one. An empty name or a null creator answers kAudio_ParamError. [any] */
OSStatus AUCocoaUIRegisterFactory(const char* className, AUCocoaUIFactoryCreator creator);
/** Forgets the factory of that name (no error when there is none). [any] */
void AUCocoaUIUnregisterFactory(const char* className);
/** A new factory of that class name; null for an unknown or null name. [any] */
std::unique_ptr<AUCocoaUIBase> AUCocoaUICreateFactory(const char* className);
