#pragma once
// The Audio Unit editor's bridge to its unit: everything travels as Audio Unit
// calls on the unit's handle (the private records for lists, engine-only
// values, value texts, the configuration and the state; the parameter API for
// host parameters; listeners for changes; events for edit gestures). The
// editor never uses the engine directly. KT_CocoaViewInterface is the form the
// editor view builds and owns. Main thread only.

#include "AUBase.h"
#include "AUListener.h"
#include "KT_Remote_View_Interface.h"

#include <cstdint>
#include <memory>
#include <vector>

class KT_Brindlesky_CocoaViewAUv2;

class KT_AU_View_Interface : public KT_Remote_View_Interface {
public:
    static constexpr int32_t kLiveTag = 0x61755649;

    /** A bridge to the unit (never owned); nothing is fetched until buildConnections. [main] */
    explicit KT_AU_View_Interface(AudioUnit unit);
    /** Removes what the listeners still hold, then frees the copies. [main] */
    ~KT_AU_View_Interface() override;

    /** Fetches modules and parameters and builds the tables. [main] */
    void buildConnections(KT_ViewMan* viewMan) override;
    /** The listeners on the calling thread's run loop: present preset, host parameters, engine-only values;
        the bridge is live again. [main] */
    void buildNativeConnections() override;
    /** Removes every listener; not connected, not live. [main] */
    void removeNativeConnections() override;
    bool isConnected() override { return mConnected; }
    KT_AudioMan* getAudioMan() override { return nullptr; }
    /** Nothing while not connected; data blocks and engine-only values as private properties (their change
        comes back through the property listener), host parameters through AUParameterSet. [main] */
    void view_setParameter(int id, const void* value) override;
    /** The current value (a float, or the data block), valid until the next call; null while not
        connected or for an unknown index. [main] */
    const void* getParameterValue(int id) override;
    using KT_View_Interface::getParameterValue;
    KT_ValueToString::Result getEngineValueString(int index, const KT_ValueToString::Value* value,
        int flags) override;
    KT_ValueToString::Result getEngineAlternativeValueString(int index, const KT_ValueToString::Value* value,
        int alternative, int flags) override;
    /** A gesture event of an automatable parameter through the event listener. [main] */
    void setParameterGesture(int id, bool begin) override;
    void getProcessDescription(KT_ProcessDescription& out) override;
    void nativePresetChanged(int) override {}
    /** Tells the host the editor's new preset name; the announcement that comes back is skipped. [main] */
    void nativePresetChanged(const char* name);
    /** The host's present preset goes to the "Presets" list, with the "PFile" extension when the names
        match, else "aupreset". [main] */
    void presentPresetChanged() override;
    std::vector<uint8_t> getStateInfo(const char* moduleName) override;
    /** The engine's instance flag through the unit's private property, on the calling thread. [main] */
    void setInstanceFlag(bool on) override;
    /** Loads a state; the next present-preset announcement is skipped. [main] */
    bool setStateInfo(const void* data, int size, const char* moduleName) override;
    /** The unit's class-info dictionary named after the file, as an XML property list. [main] */
    std::vector<uint8_t> getNativePatch(const char* path) override;
    /** Frees the parameter copy, the listener objects, the automatable table and the value buffer. */
    virtual void releaseParameterListeners();

    // The listeners' deliveries.
    void propertyChanged(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element);
    void parameterChanged(AudioUnitParameterID id, float value);

    int32_t liveTag() const { return mLiveTag; }
    bool isInitialized() const { return mInitialized; }
    AudioUnit unit() const { return mUnit; }

private:
    bool hasListenerObject(int index) const;
    OSStatus readProperty(AudioUnitPropertyID id, void* data, UInt32 size);
    KT_ValueToString::Result valueText(AudioUnitPropertyID record, int index, const KT_ValueToString::Value* value,
        int32_t alternativeOrUnit, int flags);

    AudioUnit mUnit;
    int32_t mLiveTag = kLiveTag;
    bool mConnected = false;
    bool mSkipNextPreset = false;
    AUEventListenerRef mEventListener = nullptr;
    AUParameterListenerRef mParameterListener = nullptr;
    std::vector<std::unique_ptr<AudioUnitParameter>> mListenerObjects;
    bool mInitialized = false;
};

/** The form the editor view makes for itself (and owns). */
class KT_CocoaViewInterface : public KT_AU_View_Interface {
public:
    KT_CocoaViewInterface(KT_Brindlesky_CocoaViewAUv2* view, AudioUnit unit);
    /** The view takes the editor's new size, its origin kept. [main] */
    void resizeHostView(float width, float height) override;
    void* getNativeView() override;
    /** Registers the editor factory hosts find by class name and, unless the editor view has a maker of
        bridges already, makes it build this bridge for the units it is given. [main] */
    static void install();

private:
    KT_Brindlesky_CocoaViewAUv2* mView;
};
