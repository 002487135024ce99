#pragma once
// The engine of one plug-in instance: what the audio modules ask of their owner
// (parameter records and values by engine-wide index, the module table, the
// process record, the random generator of the parameter randomiser), its
// identity (plug-in code, instance record, host and API names, description),
// its engine properties and preferences, its messages, and its link back to the
// wrapper: the host callback and the engine timer that ticks every 0.05 s on the
// run loop of the thread that engaged it. Engage builds the module tree (the
// core parameter module "PCore" first, the message module "iCom", the product's
// modules), numbers it, lays out the one block of render memory and starts the
// timer. The parameter operations go to PCore's table and answer neutrally (no
// parameter, no module) before engage has built it.

#include "KT_EventChains.h"
#include "KT_IParameterProvider.h"
#include "KT_Object.h"
#include "KT_ParaManEngine.h"
#include "KT_MultiChannelRenderer.h"
#include "KT_ProcessDescription.h"
#include "KT_RawMidi.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

class AudioPrefEnum;
class KT_AudioObject;
class KT_CircuitObject;
class KT_ControllerLayoutPage;
class KT_InterComObject;
class KT_MainLoopCircuit;
class KT_MidiEvent;
class KT_MidiEventQueue;
class iKT_ExternalEventQueue;
template <typename T>
class sampleDelay;
class KT_ObjectHost;
class KT_ParaMan;
class KT_StopWatch;
struct KT_InstanceRec;
struct KT_MidiProgram;
struct MidiAssignPage;
struct KT_ModuleInfo;
struct KT_ProcessInfo;
struct KT_parameter;
namespace platform {
class RunLoop;
class RunLoopTimer;
}

/** The wrapper's hook: (code, value, user pointer). */
using KT_HostCallback = void (*)(int32_t code, int32_t value, void* user);
using KT_IdleCallback = void (*)(void* user);

/** Host callback codes. */
namespace KT_HostCode {
inline constexpr int kPageChanged = 0;
inline constexpr int kParameterChanged = 1;
inline constexpr int kAllParametersChanged = 2;
inline constexpr int kLatencyChanged = 3;
/** An NKS light value (0..100) for all keys. */
inline constexpr int kNksLightValue = 4;
/** The NKS controller assignments changed (or an NKS host check). */
inline constexpr int kNksAssignmentsChanged = 5;
/** The key-state parameter holds new bits. */
inline constexpr int kKeyStatesChanged = 7;
inline constexpr int kMidiAssignChanged = 8;
inline constexpr int kTimerTick = 11;
inline constexpr int kTitlesChanged = 12;
} // namespace KT_HostCode

/** Short controller names: a text for a text. */
using KT_NameMap = std::map<std::string, std::string>;
/** A name table handed through the engine (takeNameTable). */
using KT_NameTable = std::unordered_map<std::string, std::string>;
/** Per module display name: its label (the first module with that display name). */
using KT_ModuleNameLists = std::map<std::string, std::string>;
/** Per (module display name, parameter name): the module's short name for the parameter. */
using KT_ModuleNameMaps = std::map<std::pair<std::string, std::string>, std::string>;

class KT_AudioMan : public KT_Object,
                    public KT_MidiEventChain,
                    public KT_GateEventChain,
                    public KT_IParameterProvider,
                    public KT_ParaManEngine,
                    public KT_RawMidiTarget {
public:
    // Engine states.
    static constexpr int kStateConstructed = 0;
    static constexpr int kStateEngaging = 1;
    static constexpr int kStateEngaged = 2;
    // Latency report mask bits: when idle runs.
    static constexpr int kReportEveryTick = 1;
    static constexpr int kReportEvery20thTick = 2;
    static constexpr int kReportAfterReset = 8;
    static constexpr int kReportAfterTransport = 16;
    static constexpr int kNumEngineProperties = 12;
    static constexpr int kNameSize = 128;
    static constexpr double kTimerInterval = 0.05;
    // Engine properties with actions.
    static constexpr int kPropertyEditorEnable = 0;
    static constexpr int kPropertyBaseLatency = 1;
    static constexpr int kPropertyListParameters = 2;
    static constexpr int kPropertyMidiSmoothing = 4;

    /** A bare engine for test doubles of the module tree: no object host, no report; class flags 1. [main] */
    KT_AudioMan();
    /** An engine registered in host; with a null host it logs the host and system report and creates its own
        object host ("AudioHost", 256 objects). [main] */
    KT_AudioMan(KT_ObjectHost* host, int channelCapacity, int voices);
    /** Disengages when not yet closing, releases the instance's share of its record and deletes its own
        object host. [the engaging thread] */
    ~KT_AudioMan() override;

    KT_AudioMan(const KT_AudioMan&) = delete;
    KT_AudioMan& operator=(const KT_AudioMan&) = delete;

    const char* getName() const override;

    /** Handles messages 8 (InterCom subjects for "AudioMan"), 25, 33, 66, 83, 192 and 198, then passes every
        message to the object base. [the sender's thread] */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;

    // Lifecycle and host link ---------------------------------------------------------------------------

    /** Marks the engine closing, removes the engine timer (waiting out a timer pass in flight on the thread
        that drives its loop) and clears the host callback; idempotent. [main] */
    virtual void disengage();
    /** The run loop engage puts the engine timer on; null (the default) is the engaging thread's own loop.
        [main, before engage] */
    void setTimerRunLoop(platform::RunLoop* loop) { timerLoop = loop; }
    /** Stores the wrapper's callback and its user pointer (null clears). [main] */
    virtual void setHostCallback(KT_HostCallback callback, void* user);
    /** Stores the idle callback called at the end of every timer tick. [main] */
    virtual void setIdleCallback(KT_IdleCallback callback, void* user);
    /** Calls the host callback with (code, value, user) when one is set and the engine is engaged; else
        nothing. [any] */
    virtual void notifyHost(int code, int value);
    /** Hook receiving the text of message 198; empty in the base. [main] */
    virtual void setPluginInitState(const char* text);
    /** Stores the latency the modules report and adds the 16-sample base buffer while engine property 1 is
        set; a new total is reported by the next idle. [main] */
    virtual void setLatency(int samples);
    /** The latency the host is told, in samples: the modules' latency plus 16 from the block that switches
        the base latency buffer on (the process description's latencySamples, the host's notification and
        the preference follow on the timer). [any] */
    uint32_t getHostLatency() const noexcept;
    /** The main circuit's latency in samples; 0 without one. [main] */
    virtual int getLatency();
    /** Reports a pending latency change (code 3) when the report mask is not 0. [main] */
    virtual void idle();
    /** Hook for the product's housekeeping with the milliseconds since the previous tick; empty. [main] */
    virtual void handleIdleTime(float milliseconds);
    /** The engine timer's body: idle by the report mask, the alert for a render running over 2 s (once per
        process), idle time, latency, the preference changes owed while another process held the file
        (KT_Preferences::storeOwed), the idle and host callbacks (code 11 only with a non-null user
        pointer). The tick is skipped when the timer work is running on another thread (the first block of
        an offline render ticks too). [the engaging thread] */
    void timerTick();
    /** The state: 0 constructed, 1 engaging, 2 engaged. [any] */
    int getEngineState() const { return engineState; }
    /** The moments at which idle reports (bits 1, 2, 8, 16). [any] */
    int getLatencyReportMask() const { return reportMask; }
    /** The host's transport changed: the next tick reports latency for mask 16. [any] */
    void notifyTransportChanged() { transportChanged = true; }

    /** Set by a wrapper whose host offers a thread pool: asks the host to run that many pool tasks now and
        answers whether it did. [audio, inside render] Empty without a host pool. */
    std::function<bool(int taskCount)> threadPoolExecutor;
    /** Set by the engine when it has work for the host's pool: runs one task. [the host's pool threads] */
    std::function<void(int taskIndex)> threadPoolTask;

    // Identity -----------------------------------------------------------------------------------------

    /** The description of the running plug-in. [any] */
    virtual KT_ProcessDescription* getPluginConfig() { return &description; }
    /** Takes the instance record of the code (counting this instance) and copies the definition record's
        channel fields into the description; an unknown code logs "ALERT! No plug-in definition for Plug-In
        ID %X". [main] */
    virtual void setPluginID(int32_t code);
    virtual int32_t getPluginID() { return pluginCode; }
    /** The record shared by the instances of this code; null without one. [main] */
    virtual KT_InstanceRec* getInstanceRecord();
    /** The live instances of this code; 0 without a record. [main] */
    virtual int getNumInstances();
    /** Stores at most 127 characters; "Cubase" and "Nuendo" set report mask 24, "Bitwig Studio" clears the
        not-Bitwig flag. [main] */
    virtual void setHostName(const char* name);
    const char* getHostName() override { return hostName; }
    /** Stores at most 127 characters of the plug-in API name. [main] */
    virtual void setPluginAPI(const char* name);
    const char* getPluginAPI() override { return pluginAPI; }
    bool isNotBitwig() const { return notBitwig; }

    // Properties and preferences ---------------------------------------------------------------------

    /** Runs the property's action (0 editor enable, 1 base latency, 2 parameter listing, 4 MIDI smoothing) and
        stores the value; an index outside 0-11 is refused. [main] */
    virtual void setEngineProperty(int index, int value);
    /** The stored value; 0 for an index outside 0-11. [any] */
    virtual int getEngineProperty(int index);
    /** Applies a preference value (a member name); a preference with an engine property sets it. An unknown
        name or value is logged. [main] */
    virtual void setPreference(const char* name, const char* value);
    /** The current member of the preference, or null (logged without preferences). [main] */
    virtual AudioPrefEnum* getPreference(const char* name);
    /** Hook after a preference changed; empty. [main] */
    virtual void preferenceChanged(AudioPrefEnum* preference);
    /** For the first engine of its code builds the published-parameter table and reads the MIDI assignments;
        then applies every stored preference to the engine, hands the table to the core module and reloads the
        state. [main] What is missing (record, table, files) is logged and skipped. */
    virtual void loadPreferences();
    /** Writes the current state text and reads it straight back as an initial restore. [main] */
    virtual void reloadState();
    /** Hook for messages 33 (with their data) and 66 (without); empty. [main] */
    virtual void handleModuleMessage(void* data);

    // State information and preset name ---------------------------------------------------------------

    /** The whole state as preset text (header, when given, as its first line); length receives its size.
        The text is the calling thread's own copy, valid until that thread's next state request. [main]
        [any but audio] Throws std::runtime_error before engage (no core module). */
    virtual const char* getStateInfo(int& length, bool flag, const char* header);
    /** The program a state text's own view holds: its preset file name as getPresetFileName gives it, its
        preset name as getPresetName gives it, and the program changes applied before the view (as
        settledPresetName counts them). */
    struct ViewedProgram {
        std::string presetFileName;
        std::string presetName;
        uint64_t programChanges = 0;
    };
    /** Makes a host state's first line from the program the text's view holds. */
    using ProgramLine = std::function<std::string(const ViewedProgram& program)>;
    /** getStateInfo with a first line made by programLine from the program the text's own view holds, so that
        the line names the program whose values follow, whatever program changes meanwhile. [any but audio] */
    const char* getStateInfo(int& length, bool flag, const ProgramLine& programLine);
    /** getStateInfo without a first line, with the program the text's own view holds in viewed (for a
        format that keeps the program's name beside the text). [any but audio] */
    const char* getStateInfo(int& length, bool flag, ViewedProgram& viewed);
    /** The preset saver's instance flag ("Do Not Save Instance"), set straight in the engine: while the
        calling thread holds it (on counts up, off down), every state text that thread takes leaves out the
        parameters that belong to the instance (flag 0x8000), as "0Instnc" does; state texts other threads
        take meanwhile (a host's project save) still hold them. No parameter changes, so neither the host nor
        the editor hears of it. An off without an on is logged and ignored. [main] [any but audio] */
    void setInstanceFlag(bool on);
    /** Whether the calling thread holds the instance flag. [any but audio] */
    bool holdsInstanceFlag();
    /** Writes the state (flag 1) into the engine's state cache for a following fetchStateInfo; its length.
        [main] [any but audio] A cache not fetched since the last preparation is logged and replaced. */
    virtual int prepareStateInfo(const char* header);
    /** The cached state and its length, or null with length 0 (logged) when nothing was prepared; the block
        stays valid until the next preparation. [main] [any but audio] */
    virtual const char* fetchStateInfo(int& length);
    /** Loads a state text of length bytes (zero-terminated on a copy; a negative length loads nothing);
        initialRestore marks a host's first restore of a project. The render loop mutes meanwhile and fades
        in afterwards. [main] [any but audio] Overlaps with rendering are logged; bad text is logged by the
        reader and loses nothing already stored. Whether it loaded: a text that could not be read whole for
        want of memory (or whose reading threw) is logged, answers false and leaves the instance as it was;
        damage alone answers true. */
    virtual bool setStateInfo(const void* bytes, int length, bool initialRestore);
    /** Loads a host's saved state as setStateInfo does, whole or not at all: parameters the state does not
        name keep their values, and a state that does not read whole and valid is logged and leaves every
        parameter as it was. [main] [any but audio] Whether it loaded. */
    virtual bool restoreHostState(const void* bytes, int length, bool initialRestore);
    /** Obsolete: logs "Call to deprecated method KT_AudioMan::importStateInfo()". [any] */
    virtual void importStateInfo(const void* any);
    /** The preset's name without its preset extension, "initialize" for none, cut to size - 1 characters
        and always terminated. [main] Without "PFile" nothing is written. */
    virtual void getPresetName(char* buffer, int size);
    /** Stores the name (cut to the capacity of "PFile", its preset extension removed). [main] */
    virtual void setPresetName(const char* name);
    /** The preset's folder, cut to size - 1 characters and terminated. [main] Without "PFold" nothing is
        written. */
    virtual void getPresetFolder(char* buffer, int size);
    /** The preset's file name with its extension; "initialize" for none. [main] */
    std::string getPresetFileName();
    /** The preset's name as getPresetName gives it (uncut), read as one view beside MIDI program changes on
        the audio thread, and in programChanges the number of program changes applied before it (it counts
        up with each one, on any thread). None while a program change is being applied and cannot be waited
        for (it may be the calling thread's own): programChanges then counts it too; ask again later. [any but
        audio] */
    std::optional<std::string> settledPresetName(uint64_t& programChanges);
    /** Stores the file name as it is (cut to the capacity of "PFile"). [main] */
    void setPresetFileName(const std::string& name);

    // Preset files and MIDI programs ---------------------------------------------------------------------

    /** Loads a preset file into the engine: ".z2i" whole, ".fxp" after its 60-byte header, ".nksf"/".nksfx"
        their plug-in chunk, ".aupreset" the "KT_STATE" data of its XML property list. [main] False, logged,
        for any other extension and for a file that cannot be read, is too short for its header or holds no
        state, and when setStateInfo answers false; the engine's state is then unchanged. */
    virtual bool loadPreset(const std::string& path);
    /** Writes the MIDI assignments and announces them, and writes "Midi.Bank.Cache.txt". [main] Blocks on
        file writes: never on the audio thread (MIDI learn asks the engine timer to do it). */
    virtual void saveMidiSettings();
    /** The next engine timer tick saves the MIDI settings. [any] */
    void requestMidiSettingsSave() { mMidiSettingsDirty.store(true); }
    /** Builds the program list of the instance record from the "MIDI Programs" folder (loading every preset
        once), switches the record to it, then frees the old one; the engine's state is restored afterwards.
        [main, before rendering starts] */
    virtual void createMidiPrograms();
    /** Appends the programs of one bank: the ".z2i" and ".fxp" files among paths, numbered in order.
        [main] A file that fails to load takes its number but adds no program. */
    virtual void createMidiBank(const std::vector<std::string>& paths, int bank, std::vector<KT_MidiProgram>& programs);
    /** The MIDI assignment file of the product; empty without the maker's folder. [any] */
    std::string getMidiAssignPath();

    // Messages and render mode ------------------------------------------------------------------------

    /** Queues a message for the editor in the InterCom module; logged without one. [any] */
    virtual void messageToInterCom(const char* addressees, const char* subject, const char* text);
    KT_InterComObject* getInterCom() { return interCom; }
    /** Stores a changed mode, logs it and sends message 111 with it to all objects. [main] */
    virtual void setRenderMode(int mode);
    virtual int getRenderMode() { return renderMode; }

    /** Hook: a circuit's routing parameter changed. [main] [audio] Empty in the base. */
    virtual void circuitRoutingChanged(KT_CircuitObject* circuit, int routing, int value);

    // Module tree and engage -------------------------------------------------------------------------

    /** Adds a module to the main circuit (created with the engine's channel capacity on the first call) and
        registers it with the engine's object host; the tree owns it from then on. [main] */
    virtual void addModule(KT_AudioObject* module);
    /** Builds the engine: PCore, "iCom", the product's modules, the numbering, the render block, the
        parameter table, the preferences and the engine timer; then checks the tree (logged only). Runs once,
        on the thread whose run loop is to carry the timer. [main] */
    virtual void engage();
    /** Hook: the product creates its modules with addModule; the base only logs. [main] */
    virtual void createModules();
    /** Hook: called by PCore once its table is built, for the attribute operations; empty. [main] */
    void setupParameters() override;
    /** Hook: called by engage after the tree is initialised; empty. [main] */
    virtual void initModules();
    /** Hook: appends the product's controller pages for a plug-in API, each with room for maxPerPage
        parameters; empty in the base. [main] */
    virtual void createControllerLayout(int apiCode, int maxPerPage, std::vector<KT_ControllerLayoutPage>& pages);

    /** A stand-alone host's parameter source; when set before engage the "StdAlne" module gets it. [main] */
    virtual void setStandAloneSource(void* source);
    /** The two sizing values PCore is constructed with (0 unless set before engage). [main] */
    virtual void setCoreSizes(int first, int second);
    /** The next render starts by clearing the controller modulation sources (message 32). [any] */
    virtual void requestModulationClear();
    /** The module that receives MIDI programs and bank presets (PCore until changed). [main] */
    virtual void setPresetTarget(KT_AudioObject* module);
    virtual KT_AudioObject* getPresetTarget() { return mPresetTarget; }
    /** The core parameter module; null before engage. [any] */
    virtual KT_ParaMan* getParaMan() { return mParaMan; }
    /** Modulation-source slots after engage, slot 0 "none" included. [any] */
    int getNumModSources() override { return mNumModSourceSlots; }
    /** The process record (null before engage). [any] */
    virtual KT_ProcessInfo* getProcessInfo();
    /** The main circuit; null before the first addModule. [any] */
    KT_AudioObject* getMainCircuit() { return mainCircuit; }
    KT_StopWatch* getStopWatch() { return mStopWatch; }

    // Short controller names (the NKS export and the editor build controller labels from them) ----------

    /** The engine's own name map; empty in the base. [main] */
    virtual KT_NameMap getNameMap();
    /** The engine's own name list; empty in the base. [main] */
    virtual std::vector<std::string> getNameList();
    /** Every module's label under its display name; the first module with a display name wins. [main] */
    virtual KT_ModuleNameLists getModuleNameLists();
    /** A name of at most 8 characters for a module's parameter: the module's own short name for it, else the
        parameter's long name when that is short enough, else the given name. [main] An unknown module (or
        a long name that is too long) is logged and gives the given name. */
    virtual std::string getParamStr8(const char* moduleName, const char* parameterName);
    /** Every module's short parameter names under (its display name, parameter name). [main] */
    virtual KT_ModuleNameMaps getModuleNameMaps();
    /** Gives back the table it is handed. [any] */
    virtual KT_NameTable takeNameTable(KT_NameTable table);

    // Parameter operations -----------------------------------------------------------------------------

    /** The description of an engine parameter (internal index, or published index when published is
        set); null with an alert and a call stack for an unknown index. [any] */
    KT_parameter* getParamInfo(int index, bool published = false) override;
    /** The number of published parameters, or of all; 0 before engage. [any] */
    virtual int getNumParameters(bool published);
    int getNumParameters() override;
    int getNumPublishedParameters(bool published) override { return getNumParameters(published); }
    /** The published index of an internal index (-1 when unpublished or before engage). [any] */
    virtual int getPublishedIndex(int internalIndex);
    /** The internal index of a published index; -1 before engage or out of range. [any] */
    virtual int getInternalIndex(int publishedIndex);
    /** Sets an engine parameter: NaN refused, clamped, integer kinds rounded; an unchanged value makes no
        call to PCore. Never calls the host. [main] [audio] An unknown index is logged and changes nothing. */
    void setParameterValue(int index, bool published, float value) override;
    /** minimum + (maximum - minimum) * x, then setParameterValue. [main] [audio] */
    virtual void setParameterValueNormalized(int index, bool published, float x);
    /** Hook for per-note host modulation; empty in the base. [audio] */
    virtual void setParameterModulation(int index, int noteId, int channel, int key, int sampleOffset,
                                        float amount);
    /** The current value (a smoothed parameter's target); 0 with an alert for an unknown index. [any] */
    float getParameterValue(int index, bool published) override;
    /** The data of a data parameter (kind 4); null otherwise or, logged, for an unknown index. [main] */
    virtual const void* getParameterValueComplex(int index);
    /** Hands a data block to PCore; the next block rebuilds the module lists. [main] An unknown index is
        logged and changes nothing. */
    virtual void setParameterValueComplex(int index, const void* data, int length);
    /** Value names of a parameter (internal index) as 32-byte cells; the count, 0 when none. [main] */
    virtual int getValueStrings(int index, const KT_NameCell** names);
    /** The record of the module's parameter with that short name (or alias); null when none, logged when
        the module exists. [main] */
    virtual KT_parameter* findParameter(const char* moduleName, const char* parameterName);
    virtual KT_parameter* findParameter(int moduleIndex, const char* parameterName);
    /** The first parameter of any module with that short name; null without a message. [main] */
    virtual KT_parameter* findParameterByName(const char* parameterName);
    /** The internal index of the parameter with that index within the module of that number; -1 when there
        is none. [any] */
    virtual int findParameterIndex(int moduleIndex, int indexInModule);
    /** findParameter's internal index; -1, logged, when it finds nothing. [main] */
    virtual int getParameterID(const char* moduleName, const char* parameterName);
    /** The index of the first module whose short name or alias equals the name; -1 when none. [any] */
    virtual int findModuleIndex(const char* name);
    int getNumModules() override;
    /** The module's full name; null for an unknown index. [any] */
    virtual const char* getModuleName(int moduleIndex);
    KT_ModuleInfo* getModuleInfo(int moduleIndex) override;
    /** The record whose short name or one of whose aliases equals the name; null when none. [any] */
    KT_ModuleInfo* findModuleInfo(const char* name) override;
    /** The record whose display name equals the name; null when none. [any] */
    virtual KT_ModuleInfo* findModuleInfoByFullName(const char* name);
    /** The module with that module index; null when there is none. [any] */
    virtual KT_AudioObject* getModule(int index);
    /** The module named by its full name or short name (or alias); null when none. [main] */
    virtual KT_AudioObject* findModule(const char* name);
    /** The modulation source of that name (or of its built-in alias); 0 when none. [main] */
    virtual int getModSourceIndex(const char* name);
    /** Marks automatable, learnable continuous parameters host-modulatable (and per-voice with withVoices).
        [main] */
    virtual void markHostModulatableParameters(bool withVoices);
    /** The internal index last set through setParameterValue (-1 before). [any] */
    int getLastTouchedParameter() const { return mLastTouched.load(std::memory_order_relaxed); }
    /** The engine has no bypass parameter of its own. [any] */
    bool hasBypassParameter() override { return false; }

    // Value text: parameter values as display text and typed text back as values ---------------------

    /** The value names of a parameter, its index mapped when published is set; the count, 0 without
        PCore or names. [any] */
    int getValueStrings(int index, const KT_NameCell** names, bool published);
    /** The value name of the current value, or "n/a" when it has none. [any] */
    virtual const char* getParameterValueListEntry(int index, bool published);
    /** The texts of the current value (integer kinds made whole); the empty result for no record or a
        data parameter. [any] */
    KT_ValueToString::Result getParameterValueString(int index, int flags) override;
    /** The texts of the given value: the value name or the owning module for parameters with names (unit
        code 10), else the converter of the unit code; the empty result for no record. [any] */
    KT_ValueToString::Result getValueString(int index, const KT_ValueToString::Value* value, int flags) override;
    /** The current value in an alternative representation; a data parameter shows its text. The empty
        result for no record. [any] */
    KT_ValueToString::Result getParameterAlternativeValueString(int index, int alternative, int flags) override;
    /** The given value in an alternative representation, formatted by the owning module; the empty result
        unless the alternative is one of the record's. [any] */
    KT_ValueToString::Result getAlternativeValueString(int index, const KT_ValueToString::Value* value,
                                                       int alternative, int flags) override;
    /** The minimum plus the position of the value name equal to the text (case-sensitive); 0, logged, when
        the parameter has no names or none matches, 0 without PCore. [main] */
    virtual int getValueForValueString(int index, const char* text, bool published);
    /** The value typed text gives (a number, "+"/"-" or a value name for integers), clamped to the range
        and mapped to 0..1 when normalized; none for text that is not a number, for unknown parameters
        and for kinds without typed values. [main] */
    virtual std::optional<float> getValueForText(int index, std::string_view text, bool published, bool normalized);
    /** The host's display text of the current value: in the smallest alternative when the preference
        "Convert Units" is on and the parameter has alternatives. [any] */
    KT_ValueToString::Result getDisplayString(int index, int flags);
    /** The same for a given value. [any] */
    KT_ValueToString::Result getDisplayStringForValue(int index, const KT_ValueToString::Value* value, int flags);

    // Attribute operations for the product's setupParameters; a parameter not found is logged.
    virtual void makeParameterPresetOnly(const char* module, const char* parameter);
    virtual void hideParameter(const char* module, const char* parameter);
    virtual void hideParameterFromHostModulation(const char* module, const char* parameter);
    virtual void hideParameterFromMIDILearn(const char* module, const char* parameter);
    virtual void makeParameterInternal(const char* module, const char* parameter, bool keepMidiLearn);
    virtual void makeParameterInternal(const char* module, const char* parameter);
    virtual void hideModuleParameters(const char* module);
    virtual void setParameterAutomationID(const char* module, const char* parameter, int id);
    virtual void setParameterRange(const char* module, const char* parameter, float min, float max, float def);
    virtual void setParameterRange(const char* module, const char* parameter, float min, float max);
    /** Stores a new minimum, maximum and default into the record of the parameter with that internal id,
        each field with one atomic store, so threads clamping against the record meanwhile read whole
        values (never a half-written float); false (logged) for an unknown id. [any] */
    virtual bool setParameterRangeById(int id, float min, float max, float def);
    virtual void makeAutomatable(const char* module, const char* parameter, int id);
    virtual void makeNotAutomatable(const char* module, const char* parameter);
    virtual void setDefaultModulation(const char* module, const char* parameter, const char* source);
    virtual void increaseMaxValue(const char* module, const char* parameter, int n);
    virtual void setParameterDefault(KT_AudioObject* module, const char* parameter, float value);
    virtual void setParameterDefault(const char* module, const char* parameter, float value);
    /** The third form of setParameterDefault, which sets the parameter's maximum (not its default); it has
        a name of its own because its arguments are those of the second form. [main] */
    virtual void setParameterDefaultAsMaximum(const char* module, const char* parameter, float value);

    // What the core parameter module asks of its engine ------------------------------------------------

    const char* getPluginSubName() override { return description.sub; }
    int getChannelsPerBusMax() override { return int(description.channelsPerBusMax); }
    bool hasModSources() override { return description.hasModSources; }
    bool getPreferenceValue(const char* key, int& value) override;
    void* getCoreParameterStorage(const char* shortName) override;
    float getInputLevel(int channel) override;
    float getOutputLevel(int channel) override;
    void requestModulationUpdate() override;
    // MIDI learn, assignments and controller pages ------------------------------------------------------

    /** Removes the parameter's MIDI assignments and saves the MIDI settings. [main] */
    void removeMidiAssign(int parameter) override;
    /** The one parameter the next controller message is learned for; a negative one learns nothing. [main] */
    void setMidiLearnParameter(int parameter) override;
    /** One more parameter for the next controller message (at most 8; negative ones are ignored). [main] */
    void addMidiLearnParameter(int parameter) override;
    /** Learns nothing. [main] */
    void clearMidiLearn() { setMidiLearnParameter(-1); }
    /** Removes every MIDI assignment and saves the MIDI settings. [main] */
    void clearMidiAssigns() override;
    /** The current controller page; -1 before any. [any] */
    int getPage() const { return mPage; }
    /** Makes a page current: "PAGE" follows and the host hears of both (codes 1 and 0); the current page
        again does nothing. [any] */
    void setPage(int page);
    /** The first page record with that number; null, logged, when there is none. [any] */
    MidiAssignPage* findMidiAssignPage(int page);

    /** One step of the engine's random generator, mapped to [low, high). [main] [audio] */
    float randomInRange(float low, float high);

    // MIDI -------------------------------------------------------------------------------------------------

    /** Installs (or with null removes) the host's event source pulled per window while rendering; not owned.
        [main] */
    virtual void setMidiOutput(iKT_ExternalEventQueue* queue);
    /** Validates and queues an event: type 9 sets its parameter at once, types outside the queue's set are
        refused (false), an event no module listens to is accepted and dropped. [any] False also when the
        queue is full and the event was dropped (logged). */
    virtual bool addMidiEvent(const KT_MidiEvent* event, const uint32_t* timestamp);
    /** Decodes one raw channel message (notes, pressure, bend, controllers, program changes); the bytes
        it takes (3, 2) or 0. [any] */
    virtual int addRawMidi(const uint8_t* bytes, uint32_t timestamp);
    /** Builds an event from its values and queues it with addMidiEvent. [any] */
    bool addMidiEventValues(int type, int id, uint32_t timestamp, float field1, float field2) override;
    /** Hands one event to the modules now; a timestamp outside the sub-block is logged and played at 0.
        [audio] */
    virtual void processMidiEvent(const KT_MidiEvent* event, uint32_t timestamp);
    /** A control change: the module events of the controller, learning for the armed parameters (a 14-bit
        pair within 10 ms of render time), then every matching assignment moves its parameter or the page.
        [audio] Takes the assignment map's lock only while learning (briefly, never blocking: a busy map
        keeps the targets armed for the next message); file writes go to the engine timer. */
    void midiLearn(int channel, int controller, int value, uint32_t timestamp) override;
    /** Switches to the program of the current bank and tells the host that every value changed. [any] */
    void midiProgramChange(int program) override;
    /** Applies the program of the current bank with that number (its name copied to name, at most 63
        characters, when given) and restarts the preset fade; false, changing nothing, when there is none.
        [any] Allocates nothing and never waits; a program list being rebuilt meanwhile is freed only after
        this returns. While a save reads its view (KT_ParaMan::tryParameterChunk) the program stays owed and
        the next block applies it. One program is owed at most: a later program change takes its place, and a
        load or state restore drops it, so what is owed never undoes what came after it. */
    virtual bool setMidiProgram(int program, char* name = nullptr);
    /** Applies the owed program, unless a save still reads or a later action took its place. Never waits. [any;
        the audio thread at each block, and processingStopped] */
    void applyOwedProgram();
    /** Whether a program change waits to be applied. [any] */
    bool programOwed() const { return mOwedProgram.load(std::memory_order_acquire) != 0; }
    /** The bank the next program change chooses from (the last bank select). [any] */
    int getMidiBank() const { return mMidiBank; }
    /** 16 times the process record's block count: the length of the sub-block being rendered. [audio] */
    virtual int getNumSamplesInNextRenderBlock();
    /** The offset added to events queued from outside a render call. [any] */
    virtual int getMidiInputDelay();
    /** Dispatches the batch's events of [start, end) and pulls the host source's. [audio] */
    void dispatchEventsInWindow(uint32_t start, uint32_t end);
    /** Re-queues the events at or after the rendered count and ends the host block for the host source.
        [audio] */
    void requeueLateEvents(uint32_t rendered);
    /** The engine's chain entry queues what is sent into it. [any] */
    bool receiveMidiEvent(KT_MidiEvent* event, int* sampleOffset) override;
    void receiveMidiFields(int type, int id, int sampleOffset, float value1, float value2) override;

    // Rendering --------------------------------------------------------------------------------------------

    /** Renders the host block the process record describes. [audio] Allocates nothing, takes no lock but the
        MIDI take, runs with flush-to-zero and denormals-are-zero. */
    virtual void render();
    /** The general path: up to 16 channels with the block's routing; direct renders without the latency
        buffer (a block that is a multiple of 16). [audio] */
    virtual void renderIncompleteChunk(bool direct);
    /** The second render entry: chunks with a fixed 16-sample latency into the renderer's buses. [audio] */
    virtual void renderMultiChannel();
    virtual KT_MultiChannelRenderer* getMultiChannelRenderer() { return &mMultiChannel; }
    /** Fills the routing (input and output maps, pass-through, channel positions, layout code) and the
        multichannel hints from the process record's channel pointers. [audio] */
    void handleMultichannelSettings(float* const* inputs, float* const* outputs);
    /** Mutes after a state load, resets the engine once, then fades in. [audio] */
    void applyPresetFade(int samples);
    /** Level and peak per channel of the inputs (phase 0) or outputs (1) and the four meter values. [audio] */
    void updateMeters(int phase, int channels, int samples);
    /** Level of input or output channel 0 to 15 (-1: no buffer). [any] */
    float getInputMeter(int channel) { return getInputLevel(channel); }
    float getOutputMeter(int channel) { return getOutputLevel(channel); }
    /** True while the preset fade runs its reset. [audio] */
    virtual bool isPresetFadeResetting() { return mPresetFadeResetting; }
    /** The next block refreshes the parameter tables. [any] */
    virtual void requestParameterRefresh() { mParameterRefreshRequested = true; }
    /** The host activated or resumed the engine and will process: parameter changes from any thread wait
        for the next block from now on. [main, while no render runs] */
    virtual void processingStarted();
    /** The host stopped processing (it may start again later): parameter changes from any thread apply
        directly again, and those still waiting for the audio thread are applied now. [main, while no render
        runs] */
    virtual void processingStopped();
    /** The host stopped calling render but stays active and may start again on another thread: the thread
        that rendered no longer counts as the audio thread (nor does a later one the system gives its id);
        parameter changes from any thread wait for the next block. Nothing changes while processing was not
        running (an inactive instance). [audio, while no render runs] */
    virtual void processingPaused();
    /** The next block rebuilds the module lists. [audio] */
    virtual void refreshParameterTables();
    /** Marks the start and end of a state load (the render loop logs a render that interrupts one, and the
        preset fade mutes until the load is over). [main] */
    void beginStateLoad();
    void endStateLoad();
    int getPresetFadeStage() const { return mPresetFadeStage; }
    /** The routing of the last block on the general path. [audio] */
    float getLayoutCode() const { return mLayoutCode; }
    const int* getInputMap() const { return mInputMap; }
    const int* getOutputMap() const { return mOutputMap; }
    const int* getPassThrough() const { return mPassThrough; }
    int getCarryCount() const { return mCarry; }
    int getHeldInputCount() const { return mHeldInput; }

    // Reset, bypass, registry ------------------------------------------------------------------------------

    /** Forgets the running audio state (at most once between two blocks) and initialises the tree. [main]
        [audio] */
    virtual void reset();
    /** A host bypass: render takes and drops the MIDI batch and writes no output. [main] [audio] */
    void setBypass(bool bypassed);
    /** Whether the host's bypass is on. [any] */
    bool isHostBypassed() const { return mHostBypass; }

    /** Keeps an auxiliary object (deleted with the engine); nothing when all 16 places are taken. [main] */
    virtual void registerObject(KT_Object* object);
    /** The first kept object with that name; null when none. [main] */
    virtual KT_Object* findRegisteredObject(const char* name);
    /** Creates the 16 bypass delay lines of 4096 samples. [main] */
    void createInputDelays();
    /** Appends the block's input to the bypass delay lines. [audio] */
    void writeInputDelays();
    /** Passes every input to its output delayed by exactly the reported latency. [audio] */
    void renderBypass();

protected:
    /** Creates the engine timer on the calling thread's run loop (common modes), first fire now. [main] */
    void startEngineTimer();
    void printHostReport();
    void handleInterCom(KT_InterComObject* sender);
    /** Prints the published parameters with their modules to standard output (engine property 2). [main] */
    void printParameterList();
    /** Logs repeated parameter names and parameter storage outside its module's block. [main] */
    void validateTree(KT_AudioObject* module);
    /** The render block sized for the numbered tree, zeroed and carved into the process record's regions. */
    void allocateEngineBlock();
    /** The record the index names, the published index mapped; null (logged with the caller's text) when
        the index is out of range. */
    KT_parameter* checkedParameter(int index, bool published, const char* alert);
    KT_parameter* attributeTarget(const char* module, const char* parameter, const char* alert);
    /** The stereo path of render with the latency buffer. [audio] */
    void renderStereo(int samples);
    /** A load, restore or program block begins or ends applying values: the output is muted from the first
        begin until the last end, which starts the fade. [any] */
    void beginMute();
    void endMute();
    /** The fade stage the render loop goes by: 0 while any load or program block still applies values. */
    int fadeStage() const;
    /** Fades the circuit's input of one sub-block as the output will be faded: silence while muted, the
        fade-in's ramp after. block holds channels of 64 samples; start is the sub-block's first sample of
        the n the host block renders. [audio] */
    void fadeCircuitInput(float* block, int channels, int start, int len, int n, int stage) const;
    /** The main circuit's slot record for this block. [audio] */
    KT_ModuleSlot mainSlot();
    /** Rebuilds the active-module lists when the countdown has run out (not while a state loads). [audio] */
    void rebuildModuleListsIfDue(KT_ModuleSlot& slot);
    /** Stops the stop watch and hands its load to PCore, polls the meters. [audio] */
    void finishBlock(int samples, int channels, uint32_t rendered);
    // The work buffer's regions: 16 samples per channel of output hold, side-chain delay, input delay.
    float* outputHold(int channel);
    float* sideChainDelay(int channel);
    float* inputDelay(int channel);

    KT_ProcessInfo* processInfo = nullptr;
    KT_ProcessDescription description;
    KT_AudioObject* mainCircuit = nullptr;
    KT_InterComObject* interCom = nullptr;
    KT_ObjectHost* ownHost = nullptr;
    int channelCapacity = 2;
    int numVoices = 0;
    int32_t pluginCode = -1;
    char hostName[kNameSize] = "unknown";
    char pluginAPI[kNameSize] = "unknown";
    bool notBitwig = true;
    // Written by the editor's and the host's threads, read by the render loop.
    std::atomic<int> engineProperties[kNumEngineProperties] {};
    int renderMode = -1;
    int moduleCount = 0;

    KT_ParaMan* mParaMan = nullptr;
    KT_AudioObject* mPresetTarget = nullptr;
    KT_StopWatch* mStopWatch = nullptr;
    void* mStandAloneSource = nullptr;
    int mCoreSizes[2] = { 0, 0 };
    KT_ModuleInfo* mModuleInfos = nullptr; // moduleCount records, filled by message 10
    KT_AudioObject** mModuleTable = nullptr;
    int mNumModSourceSlots = 0;
    int mNumSections = 0;
    int mNumCircuits = 0;
    void* mBlockRaw = nullptr;
    float* mWorkBuffer = nullptr;
    // Any thread that sets a parameter writes it: last writer wins, a stale index is harmless.
    std::atomic<int> mLastTouched { -1 };
    int mModuleListCountdown = 0; // samples until the render loop rebuilds the active-module lists [audio]
    // Other threads ask for the rebuild here; the render loop takes the request at its next block.
    std::atomic<bool> mModuleListRebuildRequested { false };
    bool mModulationClearRequested = false;

    // Core parameters whose storage the engine keeps.
    float mMidiActivity = 0.0f;
    float mChannelMeter = 0.0f;
    float mMeterDb[4] = { -100.0f, -100.0f, -100.0f, -100.0f }; // input VU, input peak, output VU, peak
    char mModuleGroups[512] {};
    int32_t mEditorSize[2] = { 2048, 1024 };
    static constexpr int kMeterChannels = 16;
    static constexpr int kMaxChannels = 16;
    static constexpr int kMaxRegistered = 16;

    // MIDI.
    std::unique_ptr<KT_MidiEventQueue> mMidiQueue;
    iKT_ExternalEventQueue* mExternalQueue = nullptr;

    // Render state.
    KT_MainLoopCircuit* mMainLoop = nullptr;
    std::atomic<bool> mRendering { false };
    std::atomic<bool> mStateLoading { false };
    bool mFirstRender = true;
    bool mBypass = false;
    bool mHostBypass = false;
    int mResetCounter = 0;
    std::atomic<bool> mParameterRefreshRequested { false };
    int mCarry = 0;
    int mHeldInput = 16;
    float mOutputLevel = 0.0f;
    int64_t mRenderedTotal = 0;
    // Written by state loading on a host thread and by the render loop: atomics, so the overlap the
    // loading flags detect is at least a well-defined one.
    std::atomic<int> mPresetFadeStage { 4 };
    std::atomic<float> mFadeGain { 1.0f };
    // Loads, restores and program blocks applying values now: while any does, the fade stays at its mute.
    std::atomic<int> mMutes { 0 };
    bool mTailCaptured = false;
    bool mPresetFadeResetting = false;
    float mTail[kMaxChannels] {};
    float mLastOutput[kMaxChannels] {};
    // Routing of the general path, rebuilt every block.
    int mInputMap[kMaxChannels] {};
    int mOutputMap[kMaxChannels] {};
    int mPassThrough[kMaxChannels] {};
    float mChannelPositions[kMaxChannels] {};
    float mLayoutCode = 0.0f;
    int mPassRingIndex = 0;
    KT_MultiChannelRenderer mMultiChannel;
    sampleDelay<float>* mInputDelays[kMaxChannels] {};
    KT_Object* mRegistered[kMaxRegistered] {};
    float mInputLevels[kMeterChannels] {};
    float mInputPeaks[kMeterChannels] {};
    float mOutputLevels[kMeterChannels] {};
    float mOutputPeaks[kMeterChannels] {};

    int engineState = kStateConstructed;
    bool closing = false;
    platform::RunLoopTimer* engineTimer = nullptr;
    platform::RunLoop* timerLoop = nullptr;
    uint64_t lastTickNs = 0;
    int tickCountdown = 0;
    int reportMask = kReportEveryTick;
    bool latencyPending = false;
    std::atomic<bool> resetHappened { false };
    // The block size that made the render switch the base latency buffer on, for the timer work to follow
    // up (preference, latency, editor notice); 0 when nothing waits.
    std::atomic<int> mBaseLatencySwitchedAt { 0 };
    /** What follows a render's switch of the base latency buffer, when one waits: the preference, the
        description's latency with its report, the log line and the editor's notice. [main] */
    void followBaseLatencySwitch();
    std::atomic<bool> transportChanged { false };
    int latencySeen = 0;
    // The modules' latency as last stored (written on the main thread, read by getHostLatency anywhere).
    std::atomic<int> latencySet { 0 };
    KT_HostCallback hostCallback = nullptr;
    void* hostUser = nullptr;
    KT_IdleCallback idleCallback = nullptr;
    void* idleUser = nullptr;

    // State requests of different threads (host, editor bridge) take turns; rendering takes no part.
    std::recursive_mutex mStateMutex;
    char* mStateCache = nullptr; // tracked, 16-byte aligned, length + 1 bytes
    int mStateCacheLength = 0;
    int mStateCachePhase = 0; // 0 empty or handed out, 1 prepared
    // The threads holding the instance flag (setInstanceFlag) with their counts.
    std::mutex mInstanceFlagMutex;
    std::vector<std::pair<std::thread::id, int>> mInstanceFlagHolders;
    int mMidiBank = 0;
    // The program change a save held back (its bank in the high half, its program + 1 in the low half), or 0.
    // Any thread may owe one, replace it with a later one or drop it; it is applied only by a block that takes
    // it after beginning (KT_ParaMan::tryParameterChunk), so a later action either drops it first or comes after.
    std::atomic<uint64_t> mOwedProgram { 0 };
    template <class Claim>
    bool applyProgram(KT_ParaMan& target, const KT_MidiProgram& program, const Claim& claim);
    const char* stateInfo(int& length, bool flag,
                          const std::function<std::optional<std::string>(std::string_view, uint64_t)>& leading);

    // MIDI learn.
    void findLearnParameters();
    void applyAssignments(int channel, int controller, int value);
    double learnClock() const;
    static constexpr int kMaxLearnTargets = 8;
    int mPage = -1;
    int mLearnTargets[kMaxLearnTargets] = { -1, -1, -1, -1, -1, -1, -1, -1 };
    int mLearnCount = 0;
    double mLastLearnTime = -1.0;
    uint8_t mLastLearned[20] {}; // the last assignment record learned
    // Internal indices of "MidiL", "MidiT", "PAGE", "CtrlA", "CtrlB" (-1 when missing), found at engage.
    int mLearnMode = -1, mLearnType = -1, mPageParameter = -1, mControlA = -1, mControlB = -1;
    std::atomic<bool> mMidiSettingsDirty { false };

private:
    /** setStateInfo and restoreHostState: the text read as a preset (whole false) or as a host state. */
    bool loadStateText(const void* bytes, int length, bool initialRestore, bool whole);
    // The timer's work runs on one thread at a time: a tick that finds it running elsewhere is skipped.
    // The render's tick (audio thread) leaves out what belongs to the main thread: the MIDI settings file
    // and the wrappers' idle and timer callbacks, which they get at their next main-thread tick.
    void runTimerWork(bool onMainThread);
    std::atomic<bool> mTimerWorkRunning { false };

    uint32_t randomZ = 5687865;
    uint32_t randomW = 65107134;
};
