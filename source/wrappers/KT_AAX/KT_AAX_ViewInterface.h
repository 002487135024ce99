#pragma once
// The AAX editor's bridge to its effect: records, values of engine-only
// parameters, value texts, the configuration and the state come as custom
// data of the effect parameters (same process); host parameters go through
// the AAX parameter calls (normalised values, touch and release); the editor
// size and modifier-clicks go to the host's view container. It registers
// itself with the effect, which then tells it of engine-side changes (on the
// main thread), and, after a process check, runs the view manager with the
// engine's address. Main thread only.

#include "KT_AAX_ViewLink.h"
#include "KT_Remote_View_Interface.h"

#include <cstdint>
#include <vector>

class AAX_CEffectParameters;
class AAX_IViewContainer;
class KT_AAX_EffectGUI_Cocoa;

class KT_AAX_ViewInterface : public KT_Remote_View_Interface, public KT_AAX_ViewLink {
public:
    /** The bridge for the effect (not owned) inside the editor container (not owned; null: no host view
        container is asked for). Nothing is fetched until buildConnections. [main] */
    KT_AAX_ViewInterface(AAX_CEffectParameters* effect, KT_AAX_EffectGUI_Cocoa* container);
    /** Unregisters from the effect and frees the copies. [main] */
    ~KT_AAX_ViewInterface() override;

    /** The host's view container is asked for the size (vert = height, horz = width). [main] */
    void resizeHostView(float width, float height) override;
    /** Fetches modules and parameters, builds the tables, registers with the effect and, in the effect's
        own process, keeps the engine's address. [main] */
    void buildConnections(KT_ViewMan* viewMan) override;
    /** Unregisters from the effect and frees the parameter copy, the automatable table and the value
        buffer. [main] */
    void removeNativeConnections() override;
    KT_AudioMan* getAudioMan() override { return mEngine; }
    /** Data blocks and engine-only values as custom data, host parameters normalised; then the controls. */
    void view_setParameter(int id, const void* value) override;
    /** A Control+Option+Command click (exactly those) goes to the host's view container, whatever it
        answers; other clicks stay with the control. [main] */
    bool hostParameterRequest(int index, int request) override;
    /** The current value (a float, or the data block), valid until the next call; null for an unknown
        index. [main] */
    const void* getParameterValue(int id) override;
    using KT_View_Interface::getParameterValue;
    KT_ValueToString::Result getEngineValueString(int index, const KT_ValueToString::Value* value,
        int flags) override;
    KT_ValueToString::Result getEngineAlternativeValueString(int index, const KT_ValueToString::Value* value,
        int alternative, int flags) override;
    /** Touch (begin) or release (end) of an automatable parameter. [main] */
    void setParameterGesture(int id, bool begin) override;
    void getProcessDescription(KT_ProcessDescription& out) override;
    void* getNativeView() override { return nullptr; }
    void nativePresetChanged(int) override { presentPresetChanged(); }
    /** The engine's preset file ("PCore" "PFile") goes to the "Presets" list, split at its last dot. */
    void presentPresetChanged() override;
    std::vector<uint8_t> getStateInfo(const char* moduleName) override;
    /** Loads the state, then every shown parameter's controls read the new value. [main] */
    bool setStateInfo(const void* data, int size, const char* moduleName) override;
    std::vector<uint8_t> getNativePatch(const char*) override { return {}; }

    // What the effect calls on the registered editor (on the main thread).
    using KT_View_Interface::extern_setParameter;
    void extern_setParameter(int index, float value, bool published) override;

    bool isRegistered() const { return mRegistered; }

private:
    AAX_IViewContainer* hostContainer() const;
    /** Writes the k_ViewInterface record: this bridge, or none. */
    void registerWithEffect(bool on);
    /** The effect's custom-data read into the buffer; false on an error. */
    bool readData(uint32_t id, void* data, uint32_t size) const;
    /** The size the effect announces for a record; -1 on an error. */
    int64_t propertySize(uint32_t id) const;
    KT_ValueToString::Result valueText(uint32_t record, int index, const KT_ValueToString::Value* value,
        int alternative, int flags);

    AAX_CEffectParameters* mEffect;
    KT_AAX_EffectGUI_Cocoa* mContainer;
    KT_AudioMan* mEngine = nullptr;
    mutable int32_t mLastResult = 0; // of the last custom-data read, for the error lines
    bool mRegistered = false;
};
