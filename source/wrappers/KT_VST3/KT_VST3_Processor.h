#pragma once
// The VST 3 face of one plug-in instance: a single object that is both the
// audio processor and the edit controller. It owns the instance's engine from
// initialize to terminate and reaches it only through KT_AudioMan's
// operations; it declares the buses, numbers the engine's parameters for the
// host (published list, MIDI controllers, bypass, program change), feeds the
// engine the host's blocks, saves and restores its state text, answers the
// unit, program and MIDI-mapping questions and the NKS interfaces, and sends
// the engine's restart requests to the host on the engine's 50 ms tick.
//
// No exception leaves an entry the host calls: what one throws is logged once
// and answered with the format's failure (kInternalError; kResultFalse where
// the entry refuses with it: buses, NKS metadata; 0, null or the unknown
// identifier's value where the entry answers a count, a view or a value).
//
// Parameter identifiers (n = number of published parameters):
//   0 .. 99999                 published parameter by its position (listed at 0 .. n-1)
//   100000 + engine index      any engine parameter (process only, not listed)
//   200000 + 16 c + ch         MIDI controller c (0..127) on channel ch (listed at n + id - 200000)
//   202048 + ch, 202064 + ch   channel pressure, pitch bend
//   400000                     host bypass (process only)
//   400001                     MIDI program change (listed at n + 2080; absent under Cubase)

#include "AudioEffect.h"
#include "FUID.h"
#include "IEditController.h"
#include "IUnitInfo.h"
#include "KT_EditorNoticeQueue.h"
#include "KT_ParameterChangeListener.h"
#include "KT_TimerWork.h"
#include "NKS.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

class KT_AudioMan;
class KT_VST3_HostRunLoop;
class KT_VST3_ViewInterface;
struct KT_parameter;

namespace nks::metadata::v1 {
struct Metadata;
}

class KT_VST3_Processor : public Steinberg::Vst::AudioEffect,
                          public Steinberg::Vst::IEditController,
                          public Steinberg::Vst::IMidiMapping,
                          public Steinberg::Vst::IUnitInfo,
                          public nks::INKS1Plugin,
                          public nks::INKSMetadataPlugin,
                          public KT_ParameterChangeListener {
public:
    using tresult = Steinberg::tresult;
    using int32 = Steinberg::int32;
    using uint32 = Steinberg::uint32;
    using ParamID = Steinberg::Vst::ParamID;
    using ParamValue = Steinberg::Vst::ParamValue;

    // Parameter identifier ranges.
    static constexpr ParamID kEngineIdBase = 100000;
    static constexpr ParamID kControllerIdBase = 200000;
    static constexpr int32 kNumControllerParams = 2080;
    static constexpr int32 kPressureOffset = 2048; // controller block index of channel pressure
    static constexpr int32 kPitchBendOffset = 2064;
    static constexpr ParamID kBypassId = 400000;
    static constexpr ParamID kProgramId = 400001;
    static constexpr int32 kMaxPendingOutputChanges = 1024;

    /** A component for the plug-in's four-character code; no engine exists until initialize. [main] */
    explicit KT_VST3_Processor(uint32 pluginCode);
    ~KT_VST3_Processor() override;

    /** The class identifier of a plug-in code: three fixed words of the maker, then the code. [any] */
    static Steinberg::FUID makeClassUID(uint32 pluginCode);

    /** Where the state text begins in a blob a host handed back (the envelope's VST 3 search). [main] */
    static size_t findStateStart(const void* data, size_t length, bool initialRestore);

    // IPluginBase (one override serves the component and the controller) ------------------------------
    /** Creates and engages the engine, reads the host's name, declares the buses. [main] A failing base
        initialisation is answered unchanged; an engine that cannot be made, or any other throw, gives
        kInternalError and leaves the component uninitialised. */
    tresult initialize(Steinberg::FUnknown* context) override;
    /** Disengages and deletes the engine (saving the MIDI settings when it is the last instance). [main] */
    tresult terminate() override;

    // IConnectionPoint (hosts connect the component face and then the controller face, the same object) ----
    /** Keeps the host's peer; the same peer again is accepted. [main] kInvalidArgument for null, kResultFalse
        for a second, different peer. */
    tresult connect(Steinberg::Vst::IConnectionPoint* other) override;
    /** Forgets the peer; disconnecting when already disconnected is accepted. [main] */
    tresult disconnect(Steinberg::Vst::IConnectionPoint* other) override;

    // IComponent / IEditController state ---------------------------------------------------------------
    /** Writes "#pgm=" + the preset file name, a line feed and the engine's state text. [main]
        kInvalidArgument without a stream or engine. */
    tresult getState(Steinberg::IBStream* state) override;
    /** Reads a state blob and hands its text to the engine. [main] 0 bytes: kResultOk, nothing loaded;
        1 to 8 bytes: kInvalidArgument; stream failures: kInternalError or the read's result; a state the
        engine refuses: kResultFalse; a load that throws: kInternalError, not counted as loaded. */
    tresult setState(Steinberg::IBStream* state) override;

    // IAudioProcessor ----------------------------------------------------------------------------------
    /** Applies arrangements whose counts match the engine's bus counts and channel limits. [main] */
    tresult setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs, int32 numIns,
        Steinberg::Vst::SpeakerArrangement* outputs, int32 numOuts) override;
    /** The engine's latency. [main] */
    uint32 getLatencySamples() override;
    /** Sample rate and render mode to the engine, then a reset; 64-bit samples are refused. Settles who runs
        the timer work when the component handler has not. [main] */
    tresult setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    /** The base's activation; settles who runs the timer work when the component handler has not. [main] */
    tresult setActive(Steinberg::TBool state) override;
    /** Processing off while still active: the thread that processed stops counting as the audio thread. */
    tresult setProcessing(Steinberg::TBool state) override;
    /** One host block: parameter changes, events, transport, render, meter changes out. [audio]
        Always kResultOk. */
    tresult process(Steinberg::Vst::ProcessData& data) override;
    /** The body of process, also exported from the module under this name. [audio] Always kResultOk. */
    tresult process16742(Steinberg::Vst::ProcessData& data);
    /** 0: no tail. [main] */
    uint32 getTailSamples() override { return 0; }

    // IEditController ----------------------------------------------------------------------------------
    /** Nothing to read: processor and controller are one object. [main] */
    tresult setComponentState(Steinberg::IBStream*) override { return Steinberg::kResultOk; }
    /** n + 2080 (+ 1 unless the host is Cubase). [main] */
    int32 getParameterCount() override;
    /** The description of the parameter listed at index; kInvalidArgument outside. [main] */
    tresult getParameterInfo(int32 paramIndex, Steinberg::Vst::ParameterInfo& info) override;
    /** The display text of a normalized value; kInvalidArgument for an unknown engine identifier. [main] */
    tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, Steinberg::Vst::String128 string) override;
    /** The normalized value a text stands for; v untouched when the text is not understood. [main] */
    tresult getParamValueByString(ParamID id, Steinberg::TChar* string, ParamValue& valueNormalized) override;
    /** [main] An identifier that names nothing gives the value unchanged. */
    ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) override;
    /** [main] An identifier that names nothing gives the value unchanged (clamped to 0..1). */
    ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) override;
    /** The current normalized value; 0 for an identifier that names nothing. [main] */
    ParamValue getParamNormalized(ParamID id) override;
    /** Sets a value from the host (program, controller or engine parameter). [main]
        kInvalidArgument for an unknown engine identifier. */
    tresult setParamNormalized(ParamID id, ParamValue value) override;
    /** Keeps a reference to the host's handler (null allowed); a handler offering the host's run loop gets
        the timer work, else the host context's loop or the module's private thread. [main] */
    tresult setComponentHandler(Steinberg::Vst::IComponentHandler* handler) override;
    /** The component's one editor view for "editor" or "Editor" (made on the first call, then the same object
        with one more reference); null for any other name. [main] */
    Steinberg::IPlugView* createView(Steinberg::FIDString name) override;

    // IMidiMapping ---------------------------------------------------------------------------------------
    /** 200000 + 16 × controller + channel for every bus, channel and controller; kResultOk. [main] */
    tresult getMidiControllerAssignment(int32 busIndex, Steinberg::int16 channel,
        Steinberg::Vst::CtrlNumber midiControllerNumber, ParamID& id) override;

    // IUnitInfo -----------------------------------------------------------------------------------------
    /** One unit per engine module under the root unit. [main] */
    int32 getUnitCount() override;
    /** [main] kInvalidArgument for an index without a module. */
    tresult getUnitInfo(int32 unitIndex, Steinberg::Vst::UnitInfo& info) override;
    /** 1 (0 under Cubase). [main] */
    int32 getProgramListCount() override;
    /** The list "program" of 128 programs. [main] kNotImplemented under Cubase, kInvalidArgument for another index. */
    tresult getProgramListInfo(int32 listIndex, Steinberg::Vst::ProgramListInfo& info) override;
    /** The MIDI program's name in the current bank, else "Program %d". [main] kNotImplemented under Cubase. */
    tresult getProgramName(Steinberg::Vst::ProgramListID listId, int32 programIndex,
        Steinberg::Vst::String128 name) override;
    tresult getProgramInfo(Steinberg::Vst::ProgramListID, int32, Steinberg::CString,
        Steinberg::Vst::String128) override
    {
        return Steinberg::kNotImplemented;
    }
    tresult hasProgramPitchNames(Steinberg::Vst::ProgramListID, int32) override { return Steinberg::kNotImplemented; }
    tresult getProgramPitchName(Steinberg::Vst::ProgramListID, int32, Steinberg::int16,
        Steinberg::Vst::String128) override
    {
        return Steinberg::kNotImplemented;
    }
    Steinberg::Vst::UnitID getSelectedUnit() override { return 0; }
    /** kResultOk for the root unit, kInvalidArgument otherwise. [main] */
    tresult selectUnit(Steinberg::Vst::UnitID unitId) override;
    /** The root unit. [main] */
    tresult getUnitByBus(Steinberg::Vst::MediaType, Steinberg::Vst::BusDirection, int32, int32,
        Steinberg::Vst::UnitID& unitId) override;
    tresult setUnitProgramData(int32, int32, Steinberg::IBStream*) override { return Steinberg::kNotImplemented; }

    // NKS -------------------------------------------------------------------------------------------------
    /** Answers the NKS property reads and descriptions; write requests go to handleNKSNotification. [main] */
    Steinberg::int64 query(uint32 selector, Steinberg::uint64 size, void* data) override;
    /** Writes the parameter metadata (MessagePack) to the stream. [main] kResultFalse without a stream or
        engine, or when the record cannot be encoded. */
    tresult writeMetadata(Steinberg::IBStream* stream) override;
    /** A host's property write: 13 view mode, 32 NKS version (printed only). [main] 1 when handled. */
    Steinberg::int64 handleNKSNotification(uint32 property, void* data, Steinberg::uint64 size);

    // KT_ParameterChangeListener ------------------------------------------------------------------------
    /** Queues a meter change for the host (dropped beyond 1024 pending). [audio] */
    void parameterChanged(int index, float value) override;

    // FUnknown ---------------------------------------------------------------------------------------------
    /** Answers every face of the object; anything else goes to the base. [any] */
    tresult queryInterface(const Steinberg::TUID iid, void** obj) override;
    VST3_REFCOUNT_METHODS(Steinberg::Vst::AudioEffect)
    VST3_OBJECT(KT_VST3_Processor, Steinberg::Vst::AudioEffect)

    /** The engine, null outside initialize and terminate. [main] */
    KT_AudioMan* getAudioMan() const { return mAudioMan; }
    /** Whether initialize found the host to be Cubase. [any] */
    bool isHostCubase() const { return mHostIsCubase; }
    /** The restart flags waiting for the next engine tick. [any] */
    uint32 getPendingRestartFlags() const { return mPendingRestartFlags.load(); }
    /** The time the engine was made, in wall-clock seconds. [any] */
    int64_t getCreationTime() const { return mCreationTime; }
    /** Who runs the timer work (engine ticks, restart flags): the host's loop or the private thread. [main] */
    KT_TimerWork::Owner getTimerOwner() const { return mTimerWork.owner(); }
    /** The host's component handler, or null. [main] */
    Steinberg::Vst::IComponentHandler* getComponentHandler() const { return mComponentHandler.get(); }
    /** Marks the host's project changed: the handler's setDirty(true), where it is a second-version one. [main] */
    static void markDirty(Steinberg::Vst::IComponentHandler* handler);
    /** Engine changes for the open editor, taken on the engine's tick (open while the view is attached). */
    KT_EditorNoticeQueue& editorNotices() { return mEditorNotices; }
    /** An open editor's host loop runs the timer work (interval in seconds); false when the host refuses.
        [main] */
    bool editorTakesTimerWork(KT_HostLoop* editorLoop, double interval);
    /** The editor closed: the timer work goes back where it ran before. [main] */
    void editorGivesTimerWorkBack();
    /** The metadata record built by the last writeMetadata, or null. [main] */
    const nks::metadata::v1::Metadata* getLastMetadata() const { return mMetadata.get(); }

    /** The wall clock the initial-restore rule reads (seconds); tests replace it. */
    using Clock = int64_t (*)();
    static void setClock(Clock clock);

protected:
    /** Makes the instance's engine for the plug-in code (not yet engaged). [main] May throw. */
    virtual KT_AudioMan* createAudioMan(uint32 pluginCode) = 0;

private:
    struct PendingChange {
        int32 index;
        float value;
    };

    static void hostCallback(int32_t code, int32_t value, void* user);
    void onHostCallback(int32_t code, int32_t value);
    void createEngine();
    void destroyEngine();
    void readHostName(Steinberg::FUnknown* context);
    void declareBuses();
    void askForNKSHost();
    /** Gives the timer work to the host's run loop (the handler's, else the context's); without one, and
        when settle is set, to the private thread. */
    void chooseTimerOwner(bool settle);
    /** Stops the timer work and deletes the engine. [under the module lock] */
    void shutDown();
    void raiseRestartFlags(uint32 flags) { mPendingRestartFlags.fetch_or(flags); }
    /** Sends the pending restart flags, and the project's dirty mark a program change left, to the component
        handler without the module lock: at once when this thread holds none, else once its outermost hold
        ends. [main] */
    void sendPendingRestart();
    bool isInitialRestore() const;
    static int64_t sClockNow();
    /** The host's UTF-16 text (at most 128 units) as UTF-8 of at most maxBytes whole characters; an unpaired
        surrogate becomes '?'. [any] Allocates. */
    static std::string hostText(const Steinberg::char16* text, size_t maxBytes);

    // Parameters.
    const KT_parameter* engineRecord(ParamID id) const;
    bool isProgramId(ParamID id) const { return id == kProgramId && !mHostIsCubase; }
    static bool isControllerId(ParamID id) { return id >= kControllerIdBase && id < kControllerIdBase + kNumControllerParams; }
    void engineParameterChanged(int32 index);
    void applyController(int32 k, int32 sampleOffset, ParamValue v);
    void applyProgram(int32 program, bool fromProcess);

    // Processing.
    void processParameterChanges(Steinberg::Vst::IParameterChanges* changes);
    void processEvents(Steinberg::Vst::IEventList* events);
    void processContext(const Steinberg::Vst::ProcessContext* context, int32 numSamples);
    void processAudio(Steinberg::Vst::ProcessData& data);
    void emitOutputChanges(Steinberg::Vst::IParameterChanges* changes);

    // NKS metadata.
    void buildNKSDescriptiveInfo(nks::metadata::v1::Metadata& metadata);
    void buildNKSNavigation(nks::metadata::v1::Metadata& metadata);

    std::map<std::string, std::string> waveNameMap;
    std::map<std::string, std::string> filterNameMap;
    Steinberg::IPtr<nks::INKSHost> mNKSHost;
    KT_AudioMan* mAudioMan = nullptr;
    int32 mProcessMode = -1;
    uint32 mPluginCode = 0;
    int64_t mCreationTime = 0;
    PendingChange mPendingChanges[kMaxPendingOutputChanges] = {};
    int32 mNumPendingChanges = 0;
    Steinberg::IPtr<Steinberg::Vst::IComponentHandler> mComponentHandler;
    bool mTransportPlaying = false;
    int32 mCurrentProgram = 0;
    uint8_t mControllerValues[kNumControllerParams] = {};
    std::atomic<uint32> mPendingRestartFlags{0};
    // A MIDI program change taken in process, marked once with the next restart.
    std::atomic<bool> mProgramChangeToMark{false};
    // This instance for a restart sent after the module lock is let go; emptied (under the lock) when it ends.
    std::shared_ptr<KT_VST3_Processor*> mRestartTarget = std::make_shared<KT_VST3_Processor*>(this);
    bool mRestartQueued = false; // [under the module lock]
    KT_EditorNoticeQueue mEditorNotices;
    bool mPrefixParamNames = false;
    bool mShortModuleNames = false;
    bool mHostIsCubase = false;
    bool mLatencyReported = false;
    bool mBypassed = false;
    bool mInEngineChange = false;
    std::unique_ptr<nks::metadata::v1::Metadata> mMetadata;
    std::vector<uint8_t> mLastLoadedState; // the bytes setState loaded last
    std::vector<char> mStateAfterLoad;     // the engine's state right after that load
    KT_TimerWork mTimerWork;
    Steinberg::IPtr<KT_VST3_HostRunLoop> mHostRunLoop;
    KT_VST3_ViewInterface* mView = nullptr; // the component's reference
};
