#pragma once
// The editor's one bridge to the engine and the host: controls reach their
// parameters through it, every value a control sends goes through it to the
// engine and the host's automation, and every value changed outside the editor
// comes back through it to each control that shows that parameter (at most 16
// ports per parameter). One per open editor; each host format derives its own
// subclass. Main thread only.

#include "KT_IParameterProvider.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class KT_AudioMan;
class KT_ModMatrix;
class KT_ViewControl;
class KT_PresetListBase;
class KT_ViewMan;
struct KT_ModuleInfo;
struct KT_PortDescriptor;
struct KT_ProcessDescription;
struct KT_ViewControlPort;
struct KT_parameter;

class KT_View_Interface : public KT_IParameterProvider {
public:
    static constexpr int kSlotsPerParameter = 16;
    static constexpr uint32_t kModuleInUse = 0x100;

    KT_View_Interface();
    /** Frees the tables. [main] */
    ~KT_View_Interface() override;
    KT_View_Interface(const KT_View_Interface&) = delete;
    KT_View_Interface& operator=(const KT_View_Interface&) = delete;

    // Parameter provider ----------------------------------------------------------------------------
    /** The engine's record through getAudioMan; null without an engine. [main] */
    const KT_parameter* getParamInfo(int index, bool published) override;
    int getNumParameters() override;
    int getNumPublishedParameters(bool published) override;
    int getNumModules() override;
    /** The module-table record with that module index; null when none. [main] */
    const KT_ModuleInfo* getModuleInfo(int moduleIndex) override;
    /** The module-table record one of whose short names equals the name; null when none. [main] */
    const KT_ModuleInfo* findModuleInfo(const char* name) override;
    bool hasBypassParameter() override { return false; }
    /** The value behind the pointer form; 0 when that is null. [main] */
    float getParameterValue(int index, bool published) override;
    /** Does nothing: the editor sets values through view_setParameter. [main] */
    void setParameterValue(int index, bool published, float value) override;
    KT_ValueToString::Result getParameterValueString(int index, int flags) override;
    /** Data blocks: empty; unit code 10: the engine's text; else the converter of the unit. [main] */
    KT_ValueToString::Result getValueString(int index, const KT_ValueToString::Value* value, int flags) override;
    KT_ValueToString::Result getParameterAlternativeValueString(int index, int alternative, int flags) override;
    KT_ValueToString::Result getAlternativeValueString(int index, const KT_ValueToString::Value* value,
        int alternative, int flags) override;

    // Host view -------------------------------------------------------------------------------------
    /** Resizes the host's window to the editor size; nothing here. [main] */
    virtual void resizeHostView(float width, float height);
    /** The view manager is tearing itself down. [main] */
    virtual void viewManClosing();
    virtual void buildNativeConnections();
    virtual void removeNativeConnections();
    virtual bool isConnected() { return true; }
    /** Stores the view manager, allocates the connection table (16 slots per parameter), finds each module's
        first parameter, the meta-target count and the "PCore" ids of ModU1, ModU2, LED, PAGE, PagesOn. */
    virtual void buildConnections(KT_ViewMan* viewMan);
    KT_ViewMan* getViewMan() const { return mViewMan; }
    /** The engine when it lives in the same process; null here. [main] */
    virtual KT_AudioMan* getAudioMan() { return nullptr; }
    /** The module whose long name equals the name cut at its first "/"; null when none. [main] */
    virtual const KT_ModuleInfo* findModule(const char* name);
    /** Per-module counts of the non-internal parameters of the kinds; the total. [main] */
    virtual int countParametersByKind(std::vector<int>& perModule, const std::vector<int>& kinds);
    virtual KT_ModuleInfo* setModuleFlagByName(const char* shortName, bool on);
    virtual KT_ModuleInfo* setModuleFlag(const char* longName, bool on);
    virtual bool isModuleFlagSet(const char* shortName);
    virtual void connectAll() { connectModuleParameters(-1); }
    /** Pushes the engine's current values into every connected control (all modules for -1). [main] */
    virtual void connectModuleParameters(int module);
    /** The editor sets a value: every connected control shows it and the primary one shows the hint;
        host subclasses send it to the engine and the host first. [main] */
    virtual void view_setParameter(int id, const void* value);
    /** A value changed outside the editor (id, or automation index): every connected control shows it;
        "LED" and "PAGE" reach the view manager. [main] */
    virtual void extern_setParameter(int id, const void* value, bool isAutomationIndex);
    virtual bool hostParameterRequest(int index, int request);
    /** Pointer to the current value (a float, or the data block of kind 4), valid until the next call;
        null here. [main] */
    virtual const void* getParameterValue(int id);
    virtual KT_ValueToString::Result getEngineValueString(int index, const KT_ValueToString::Value* value,
        int flags) = 0;
    virtual KT_ValueToString::Result getEngineAlternativeValueString(int index,
        const KT_ValueToString::Value* value, int alternative, int flags) = 0;
    /** Tells the host an edit begins or ends (automatable parameters only); nothing here. [main] */
    virtual void setParameterGesture(int id, bool begin);
    /** Moves the port into a free slot of the parameter (out of its old one first); false and a log line
        when all 16 are taken; connect false only takes it out. [main] */
    virtual bool connect(KT_ViewControlPort* port, int id, bool connect);
    /** The parameter of the module (by any of its names) with that name (any of its names); null. [main] */
    virtual KT_parameter* findParameter(const char* moduleName, const char* parameterName);
    virtual void checkAutomatableParameters();
    virtual bool hasConnectedControl(int id);
    /** True for a parameter whose change can change which modules show: a selector of the parameter's
        record alone (an integer modulation source, flag 0x40) or one of the two usage words. [main] */
    virtual bool affectsModulationDisplay(const KT_parameter* parameter);
    /** The record-only half of affectsModulationDisplay, for callers off the editor's thread. [any] */
    static bool selectsModules(const KT_parameter& parameter);
    virtual void getProcessDescription(KT_ProcessDescription& out);
    virtual void* getNativeView() = 0;
    /** Shows the page through the "PAGE" parameter. [main] */
    virtual void selectPage(int page);
    virtual void nativePresetChanged(int preset) = 0;
    /** The engine's state; for a per-module preset list with the module selected through "SelMod" while
        it is read. Empty without an engine. [main] */
    virtual std::vector<uint8_t> getStateInfo(const char* moduleName);
    /** Loads a state chosen in a preset list into the engine, for a per-module list with the module selected.
        [main] Whether the engine loaded it: one that refused it (memory ran out) holds what it held. */
    virtual bool setStateInfo(const void* data, int size, const char* moduleName) = 0;
    virtual const std::string& getPatchExtension() const { return mPatchExtension; }
    virtual void moduleSelected(const char* name, int64_t value);
    virtual std::vector<uint8_t> getNativePatch(const char* name) = 0;
    virtual void setPatchFormat(int format) { mPatchFormat = format; }
    virtual int getPatchFormat() const { return mPatchFormat; }
    /** Whether the host can take NKS preset files (the VST 2 and VST 3 editors); false here. [main] */
    virtual bool canSaveNKS() const { return false; }
    virtual bool queryHostCapability() { return false; }
    /** End of every editor tick; nothing here. [main] */
    virtual void idleTick();
    virtual void externSetPresetName(const char* name);

    // InterCom messages (KT_View_Interface_Messages.cpp) -------------------------------------------
    /** Sends "\@addressee\#subject\+text" through "iCom" "iMSG", cut to the parameter's size; a subject or
        addressee above 32 characters refuses the message with a log line (the subject is checked first). */
    virtual void sendInterComMessage(const char* addressee, const char* subject, const char* text);
    /** Delivers every queued engine message under the process-wide message lock: class names by broadcast
        (message 8), "ViewMan" to the view manager alone, other names to the control of that name. [main] */
    virtual void pollInterComMessages();
    /** The subject and text of the message being delivered; null between deliveries. [main] */
    const char* getMessageSubject() const { return mMessageSubject; }
    const char* getMessageText() const { return mMessageText; }

    // Meta (XY-pad) targets -------------------------------------------------------------------------
    /** Restarts the meta-name iterator; the number of pad-axis parameters. [main] */
    virtual int resetMetaIterator();
    virtual int getNumMetaTargets() { return mMetaTargetSlots; }
    /** The long name of the next pad-axis parameter after the iterator (wrapping once), which the iterator
        moves to; "NoMeta" when there is none. [main] */
    virtual const char* getNextMetaName();
    /** The target id held by slot (both 0-based) of the axis; -1 when there is no such slot. [main] */
    virtual int getMetaTarget(int axis, int slot);
    /** Assigns the target to the slot (-1: the lowest free one, or unassigns it from the slot that holds
        it), shows the hint and resets the slot's two ranges; a full axis changes nothing. [main] */
    virtual void assignMetaTarget(int axis, int target, int slot);
    /** Gives the parameter with that id a new minimum, maximum and default: the engine stores them so that
        its threads clamping against them meanwhile stay safe; false without an engine or for an unknown
        id. [main] */
    virtual bool setParameterRange(int id, float min, float max, float def);
    /** Sets or clears the parameter's lock flag and tells the engine ("PCore,GC1"); nothing when the flag
        already says so. [main] */
    virtual void lockParameter(KT_parameter* parameter, bool lock);

    // Modulation sources ----------------------------------------------------------------------------
    using NameCell = char[32];
    /** One 32-byte value text per whole step from minimum to maximum, then an empty cell; tracked, the
        caller frees it with freeValueNameList. [main] */
    virtual NameCell* createValueNameList(const KT_parameter* parameter);
    static void freeValueNameList(NameCell* list);
    /** Makes the source selector's value names the modulation source list (a second call replaces it with a
        warning). [main] */
    virtual void createModulatorList(const KT_parameter* parameter);
    const NameCell* getModSourceNames() const { return mModSourceNames; }
    int getModSourceCount() const { return mModSourceCount; }
    /** The record's index when given and below the source count, else the name's position; -1. [main] */
    virtual int findModSourceIndex(const char* name, const int* sourceRecord);
    /** Applies the "ModU1" and "ModU2" usage words to the sources (only changed bits unless all): module
        flags and message 36 per source, then message 204. [main] */
    virtual void updateModulationSourceUsage(bool all);
    /** The modulation-matrix description, made on first use and kept. [main] */
    virtual KT_ModMatrix* getModulationMatrix();
    /** Refreshes the display of modulation activity (all of it when forced); nothing here. [main] */
    virtual void updateModulatorActivity(bool) {}

    // Module preset lists, presets, state (KT_View_Interface_Presets.cpp) ------------------------
    /** Has the preset manager make a list for this interface's view manager and keeps it. [main] */
    virtual void createModulePresetList(const char* moduleName, const char* shortName, int type, int flags);
    /** The kept list of exactly that module name; null for an empty name or none. [main] */
    virtual KT_PresetListBase* getModulePresetList(const char* moduleName);
    /** Deletes every kept list, last first. [main] */
    virtual void releaseModulePresetLists();
    /** Deletes, last first, the kept lists made for that view manager: they hold it, so they go before it
        does, whatever its owner released. [main] */
    void releaseModulePresetListsOf(const KT_ViewMan* viewMan);
    /** Refreshes from the database every kept list whose preset module short name equals the name. */
    virtual void refreshModulePresetLists(const char* name);
    /** The kept "Tuning" list's module name, else a new tuning list bound to the parameter; "not
        applicable" when none can be made. [main] */
    virtual std::string attachTuningPresetList(KT_parameter* parameter);
    /** When the "Presets" list shows "..." (no preset of its own), hands the stored preset name to the list
        to apply. [main] */
    virtual void presentPresetChanged();
    /** Hands the MIDI-learn context and the controller to the view manager. [main] */
    virtual void midiLearnChanged(int controller);
    /** The rack-device XML patch of the tremolo table; empty (logged) when a row's parameter is missing. */
    virtual std::vector<uint8_t> exportJukeboxPatch();
    /** The "PCore" "PFile" text, at most size - 1 characters, without its extension unless kept; the
        buffer is unchanged without that parameter. [main] */
    static void getPresetnameFromState(KT_ViewMan* viewMan, char* buffer, int size, bool keepExtension);

    // Non-virtual -----------------------------------------------------------------------------------
    /** The (control, port descriptor) pairs connected to the parameter, in slot order. [main] */
    std::vector<std::pair<KT_ViewControl*, const KT_PortDescriptor*>> getConnectedControls(int id,
        bool isAutomationIndex);
    /** Sends the text as the parameter's zero-filled data block, cut to its size less one. [main] */
    void setStringParameter(const KT_parameter* parameter, const std::string& text);
    void setStringParameterById(int id, const std::string& text);
    void setStringParameterByName(const char* moduleName, const char* parameterName, const std::string& text);
    /** The "LED" and "PAGE" steps of extern_setParameter alone. [main] */
    void touchSelectPage(int id, const float* value);
    /** Holds (on) or lets go of (off) the engine's instance flag for the state texts this thread takes
        meanwhile (KT_AudioMan::setInstanceFlag): set straight in the engine, never through a parameter, so the
        host hears nothing of it and its own state saves keep the instance's parameters. Nothing without an
        engine. [main] */
    virtual void setInstanceFlag(bool on);
    int getSelectedModuleIndex() const { return mSelectedModuleIndex; }
    const std::string& getSelectedModuleName() const { return mSelectedModuleName; }
    int getNumAutomatable() const { return mNumAutomatable; }
    int getMetaTargetSlotCount() const { return mMetaTargetSlots; }

protected:
    /** The parameter id of an id or automation index; -1 (logged) when it cannot be resolved. */
    int getParameterIdSafe(int id, bool isAutomationIndex);
    /** Allocates the module table for count records (tracked). */
    void allocateModuleTable(int count);
    /** Allocates the automation table for mNumAutomatable entries (tracked), all -1. */
    void allocateAutomationTable();
    /** Sets or clears the in-use bit of a record of the module table. */
    KT_ModuleInfo* setInUse(const KT_ModuleInfo* module, bool on);
    void lookUpAndLog(const char* name, int& id, const char* logFormat);
    /** For a per-module preset list of the name, selects its module through "PCore" "SelMod" (the misses
        printed when logged); false, nothing done, for any other list or none. [main] */
    bool selectStateModule(const char* moduleName, bool logged);
    /** Sets "PCore" "SelMod" back to 0. [main] */
    void resetStateModule();

    KT_ViewMan* mViewMan = nullptr;
    KT_ViewControlPort** mConnections = nullptr;
    int mNumConnectionParameters = 0;
    int64_t mMidiLearnContext[2] = {};
    int mModuleCount = 0;
    KT_ModuleInfo* mModules = nullptr;
    std::vector<uint32_t> mModuleFlags; // per module-table record; bit 0x100: in use
    int* mFirstParameter = nullptr;
    int mSelectedModuleIndex = -1;
    std::string mSelectedModuleName;
    int64_t mSelectedModuleValue = 0;
    int mPatchFormat = 1;
    std::string mPatchExtension = "z2i";
    int mMetaParameterCount = 0;
    int mMetaTargetSlots = 0;
    int mModU1Id = -1;
    int mModU2Id = -1;
    uint32_t mPreviousUsage[2] = { 0x8fffffff, 0x8fffffff };
    int mNumAutomatable = 0;
    int* mAutomationTable = nullptr;
    int mLedId = -1;
    // InterCom delivery, meta iterator, modulation sources, preset lists.
    const char* mMessageSubject = nullptr;
    const char* mMessageText = nullptr;
    int mMetaIterator = -1;
    NameCell* mModSourceNames = nullptr;
    int mModSourceCount = 0;
    std::unique_ptr<KT_ModMatrix> mModMatrix;
    struct KeptPresetList {
        KT_PresetListBase* list;
        const KT_ViewMan* viewMan; // the view manager it was made for
    };
    std::vector<KeptPresetList> mPresetLists;
    int mPageId = -1;
    int mPagesOnId = -1;
};
