#pragma once
// The editor bridge of the VST 2, VST 3 and CLAP editors, whose engine lives in the same
// instance: it keeps copies of the engine's module and parameter records and
// the published-index table (rebuilt at every connection), answers values and
// texts from the engine, and writes the current state as a program file.
// Subclasses supply the engine and carry edits to their host. Main thread.

#include "KT_View_Interface.h"
#include "KT_parameter.h"

#include <cstdint>
#include <string>
#include <vector>

class KT_EditorNoticeQueue;

class KT_Base_View_Interface : public KT_View_Interface {
public:
    static constexpr int32_t kInterfaceMarker = 0x61755649; // 'auVI'

    KT_Base_View_Interface();
    ~KT_Base_View_Interface() override;

    /** The copied record; null before the first connection, for an index outside the copy, and for a
        published index without a parameter. [main] */
    const KT_parameter* getParamInfo(int index, bool published) override;
    int getNumParameters() override { return int(mParamTable.size()); }
    /** Copies the engine's modules (all in use) and parameters, builds the connection tables, the
        published-index table (unset entries -1) and the modulation-source names. [main] */
    void buildConnections(KT_ViewMan* viewMan) override;
    /** Type 4: the engine's data block; else the engine's value (a scratch copy valid until the next call),
        0 for a negative index. [main] */
    const void* getParameterValue(int id) override;
    using KT_View_Interface::getParameterValue;
    KT_ValueToString::Result getEngineValueString(int index, const KT_ValueToString::Value* value,
        int flags) override;
    KT_ValueToString::Result getEngineAlternativeValueString(int index, const KT_ValueToString::Value* value,
        int alternative, int flags) override;
    void getProcessDescription(KT_ProcessDescription& out) override;
    /** The program file of the engine's state named after the "Presets" list's preset; empty without a
        state. [main] */
    std::vector<uint8_t> getNativePatch(const char* name) override;
    bool queryHostCapability() override { return true; }

    int32_t getInterfaceMarker() const { return mInterfaceMarker; }

    /** Shows what the engine's notices tell, values and names read now: each changed parameter on its
        controls, a new preset's name, the program name the host set; a full refresh shows every value and
        the preset name; an applied selector edit refreshes the modules in use. [main, on the engine's tick] */
    void applyEngineNotices(KT_EditorNoticeQueue& queue);
    /** Every control shows its parameter's current value (meters, hidden and internal parameters
        excepted). [main] */
    void refreshAllControls();

protected:
    /** The program name the host gave last, for a program-name notice; "" when the format keeps none. */
    virtual std::string hostProgramName() { return {}; }
    /** The current "PCore" "PFile" text ("" without it). [main] */
    std::string presetFileText();
    /** The "Presets" list's current preset name ("" without the list). [main] */
    std::string currentPresetName();
    /** Hands an edit to the engine: a data block whole, a number as a float (copied into number). The record
        of a number edit; null for a data block, an unknown id or without an engine. [main] */
    const KT_parameter* applyToEngine(int id, const void* value, float& number);
    /** Hands the "PCore" "PFile" text to the "Presets" list split as the VST 3 and CLAP editors split it
        (the extension with its dot, only when 3 or more characters follow it); nothing without either. */
    void presentPresetFileWithDot();
    /** Loads a state chosen in a preset list into the engine, the module of a per-module list selected
        around it, and marks the host's project changed; false (nothing loaded) without an engine or
        data, and when the engine refused it. [main] */
    bool loadStateForModule(const void* data, int size, const char* moduleName);
    /** Tells the host that the instance's state no longer matches what its project holds, so that its save
        saves it: some hosts learn of a change only this way (parameter edits alone leave their project
        unmodified). Nothing where the format or host has no such call. [main] */
    virtual void markHostStateDirty() {}
    /** An edit of the parameter in the editor reached the engine: for a parameter the host knows (an
        automatable one) and for the preset's name its project is marked changed; the editor's own
        bookkeeping (the count of editors opened, the page shown, a refresh request) leaves it as it is.
        [main] */
    void editorEdited(int id);
    /** For a per-module preset list, selects (true) the module through "PCore" "SelMod" or back to 0. [main] */
    void selectModuleForState(const char* moduleName, bool select);

    int32_t mInterfaceMarker = kInterfaceMarker;
    std::vector<KT_parameter> mParamTable;
    float mValueScratch = 0;
};
