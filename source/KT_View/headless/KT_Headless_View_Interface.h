#pragma once
// The view interface of an editor whose engine lives in the same process and
// whose host is a recording: for tests, tools and the snapshot renderer. Values
// go to the engine directly; automation, gestures, host resizes and program
// changes are recorded.

#include "KT_View_Interface.h"

#include <utility>
#include <vector>

class KT_Headless_View_Interface : public KT_View_Interface {
public:
    struct Automation {
        int index;
        float normalized;
    };
    struct Gesture {
        int id;
        bool begin;
    };

    /** Over an engaged engine (not owned). [main] */
    explicit KT_Headless_View_Interface(KT_AudioMan* engine);

    KT_AudioMan* getAudioMan() override { return mEngine; }
    /** Copies the engine's module records (in use), counts the automatable parameters, builds the base's
        tables and the automation table (automation index: the published index). [main] */
    void buildConnections(KT_ViewMan* viewMan) override;
    /** Sends the value to the engine (data blocks whole) and, for automatable parameters, to the recorded
        host automation; then the editor's own road. [main] */
    void view_setParameter(int id, const void* value) override;
    const void* getParameterValue(int id) override;
    using KT_View_Interface::getParameterValue;
    KT_ValueToString::Result getEngineValueString(int index, const KT_ValueToString::Value* value,
        int flags) override;
    KT_ValueToString::Result getEngineAlternativeValueString(int index, const KT_ValueToString::Value* value,
        int alternative, int flags) override;
    void setParameterGesture(int id, bool begin) override;
    /** Copies the engine's description. [main] */
    void getProcessDescription(KT_ProcessDescription& out) override;
    void resizeHostView(float width, float height) override;
    void* getNativeView() override { return nullptr; }
    void nativePresetChanged(int preset) override;
    bool setStateInfo(const void* data, int size, const char* moduleName) override;
    std::vector<uint8_t> getNativePatch(const char* name) override;

    std::vector<Automation> automation;
    std::vector<Gesture> gestures;
    std::vector<std::pair<float, float>> resizes;
    std::vector<int> presetChanges;

private:
    KT_AudioMan* mEngine = nullptr;
    float mValue = 0;
};
