#pragma once
// One CLAP plug-in instance: it owns one product engine, answers the host's
// CLAP calls on the checked frame clap::helpers::Plugin, fills the engine's
// process record from every host block and lets the engine pull the block's
// host events window by window through its event queue. Engine messages reach
// the thread their handling needs through two lock-free rings; editor edits
// reach the audio thread through a third. A state saved, a value read or a
// state loaded on the main thread first settles the edits still on their way:
// their values reach the engine through its set path for other threads, and
// the audio thread then only reports them to the host, with the value the
// engine holds by then (a load that followed the settle stands).
//
// Threads: construction, init, activation, ports, parameters' descriptions,
// state and timers on the host's main thread; process, reset and the engine's
// render-time callbacks on the audio thread.

#include "ClapPlugin.h"
#include "KT_EditorNoticeQueue.h"
#include "KT_ParameterChangeListener.h"
#include "KT_SpscRing.h"
#include "KT_TimerWork.h"
#include "iKT_ExternalEventQueue.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class KT_AudioMan;
class KT_Brindlesky_CocoaViewAUv2;
class KT_CLAP_EditorLoop;
class KT_CLAP_View_Interface;
class KT_CocoaEditorWindow;
struct KT_parameter;

class KT_CLAP_Plugin : public clap::helpers::Plugin<clap::helpers::MisbehaviourHandler::Ignore,
                                                    clap::helpers::CheckingLevel::Maximal>,
                       public KT_ParameterChangeListener {
public:
    /** The clock the initial-restore window is measured with: seconds, any origin. */
    using Clock = double (*)();

    /** An instance of descriptor entry definitionIndex for host: engine created and named, default ports
        selected. [main] Throws when the engine cannot be made. */
    KT_CLAP_Plugin(int definitionIndex, const clap_host_t* host);
    ~KT_CLAP_Plugin() override;

    /** Replaces the clock for every instance (null: the steady clock). [main] For tests. */
    static void setClock(Clock clock) noexcept;
    /** Makes the engine of a new instance for a plug-in code. */
    using EngineFactory = KT_AudioMan* (*)(int32_t pluginCode);
    /** Replaces the engine factory for instances made from now on (null: the product's engine). [main] For
        tests that watch what reaches the engine. */
    static void setEngineFactory(EngineFactory factory) noexcept;
    /** Seconds within which, after init, a state load is the initial restore and engine parameter changes
        stay away from the host. */
    static constexpr double kInitialRestoreSeconds = 1.5;

    /** The engine; null only if construction failed. [any] */
    KT_AudioMan* getAudioMan() const noexcept { return audioMan; }
    /** The audio-ports configuration in force. [main] */
    const clap_audio_ports_config_t& getCurrentPortsConfig() const noexcept { return currentPortsConfig; }

    /** Writes the rate into the engine's process record and resets the engine. [main] */
    void setSampleRate(double rate);
    /** Applies one host parameter-value event unless the editor holds the parameter. [audio] [main] */
    void applyParameterValueEvent(const clap_event_param_value_t& event);
    /** Takes the host's transport into the process record: each value only with its flag, the rest as
        without a transport (110 BPM, 4 quarters per bar, position 0). [audio] */
    void handleClapTimingEvent(const clap_event_transport_t& transport);
    /** Empties the editor ring into the host's output list (events at the time given) and the engine; a value
        event carries the value the engine holds as it goes out. A value a settle is still applying stops the
        emptying until the next call. [audio] [main while not processing] */
    void flushGuiEvents(const clap_output_events_t* out, uint32_t time);
    /** Handles one host input event; its sample offset for the engine is its time − base. [audio] */
    void handleInputEvent(const clap_event_header_t* event, const clap_output_events_t* out, int64_t base);

    /** The engine's host callback: routes a message to the thread its handling needs. [any] */
    static void audioManHostCallback(int32_t code, int32_t value, void* plugin);
    /** The engine's idle callback: drains the main-thread ring and reports voice counts. [main] */
    static void onEngineIdle(void* plugin);

    // KT_ParameterChangeListener: a meter changed during render. A meter the host sees (a published one) is an
    // output of the plug-in, not an edit: hosts take every value event for the user's edit and mark their
    // project changed, so the host re-reads it through a values rescan on the next idle step instead. [audio]
    void parameterChanged(int index, float value) override;

    /** One editor event for the audio thread: the view interface is the producer. */
    struct GuiParameterEvent {
        int32_t parameterIndex = -1;
        float value = 0.0f;
        bool hasValue = false;
        uint32_t eventFlags = 0;
        int32_t eventType = 0; // CLAP_EVENT_PARAM_VALUE, _GESTURE_BEGIN or _GESTURE_END
        uint32_t sequence = 0; // value events: their place in the order queued (set by pushGuiEvent)
    };
    /** Queues an editor event; false when the ring is full. [main, or the thread driving the editor, under
        the module lock] */
    bool pushGuiEvent(const GuiParameterEvent& event) noexcept;
    /** The editor's values still on their way (held back for the end of the view's tick or waiting in the
        ring) reach the engine now, through its set path for threads other than the audio thread, so a state
        saved, a value read or a state loaded afterwards takes them; the audio thread then leaves those values
        alone and only reports them to the host, with what the engine holds when it does. [main, or the thread
        driving the editor; nothing on the audio thread] */
    void settleGuiEdits();
    /** Editor events waiting for the audio thread. [any; a snapshot] */
    uint32_t guiEventsWaiting() const noexcept { return guiEventRing.size(); }

    /** The open editor's view interface, view and window; null while there is no editor. [main] */
    KT_CLAP_View_Interface* getViewInterface() const noexcept { return viewInterface.get(); }
    KT_Brindlesky_CocoaViewAUv2* editorView() const noexcept;
    KT_CocoaEditorWindow* getEditorWindow() const noexcept { return editorWindow.get(); }
    /** Engine changes waiting for the open editor (open while one exists). */
    KT_EditorNoticeQueue& getEditorNotices() noexcept { return editorNotices; }

    /** An engine message on its way to another thread. */
    struct HostMessage {
        int32_t code;
        int32_t value;
        KT_CLAP_Plugin* plugin;
    };

    /** How the engine's host events enter a render: pulled window by window. */
    class KT_CLAP_EventQueue : public iKT_ExternalEventQueue {
    public:
        void dispatchEvents(uint32_t start, uint32_t end) override;

        const clap_input_events_t* inEvents = nullptr;
        const clap_output_events_t* outEvents = nullptr;
        uint32_t nextIndex = 0;
        KT_CLAP_Plugin* plugin = nullptr;
        KT_AudioMan* audioMan = nullptr;
        int32_t eventLatency = 0;
        int32_t blockLength = 0;
    };

protected:
    bool init() override;
    bool activate(double sampleRate, uint32_t minFrameCount, uint32_t maxFrameCount) override;
    void deactivate() override;
    bool startProcessing() override { return true; }
    /** Still active: parameter changes from every thread keep waiting for the next block, and this thread
        no longer counts as the audio thread. [audio] */
    void stopProcessing() override;
    clap_process_status process(const clap_process_t* process) override;
    void reset() override;
    const void* extension(const char* id) override;

    bool implementsLatency() const override { return true; }
    uint32_t latencyGet() const override;
    bool implementsRender() const override { return true; }
    bool renderHasHardRealtimeRequirement() override { return false; }
    bool renderSetMode(clap_plugin_render_mode mode) override;
    bool implementsThreadPool() const override { return true; }
    void threadPoolExec(uint32_t taskIndex) override;

    bool implementsState() const override { return true; }
    bool stateSave(const clap_ostream_t* stream) override;
    bool stateLoad(const clap_istream_t* stream) override;
    bool implementsPresetLoad() const override { return true; }
    bool presetLoadFromLocation(uint32_t locationKind, const char* location, const char* loadKey) override;

    bool implementsAudioPorts() const override { return true; }
    uint32_t audioPortsCount(bool isInput) const override;
    bool audioPortsInfo(uint32_t index, bool isInput, clap_audio_port_info_t* info) const override;
    bool implementsAudioPortsConfig() const override { return true; }
    uint32_t audioPortsConfigCount() const override;
    bool audioPortsGetConfig(uint32_t index, clap_audio_ports_config_t* config) const override;
    bool audioPortsSetConfig(clap_id configId) override;
    bool implementsConfigurableAudioPorts() const override { return true; }
    bool configurableAudioPortsCanApplyConfiguration(const clap_audio_port_configuration_request_t* requests,
                                                     uint32_t requestCount) const override;
    bool configurableAudioPortsApplyConfiguration(const clap_audio_port_configuration_request_t* requests,
                                                  uint32_t requestCount) override;

    bool implementsParams() const override { return true; }
    uint32_t paramsCount() const override;
    bool paramsInfo(uint32_t paramIndex, clap_param_info_t* info) const override;
    bool paramsValue(clap_id paramId, double* value) override;
    bool paramsValueToText(clap_id paramId, double value, char* display, uint32_t size) override;
    bool paramsTextToValue(clap_id paramId, const char* display, double* value) override;
    void paramsFlush(const clap_input_events_t* in, const clap_output_events_t* out) override;
    bool isValidParamId(clap_id paramId) const override;
    int32_t getParamIndexForParamId(clap_id paramId) const override;
    bool getParamInfoForParamId(clap_id paramId, clap_param_info_t* info) const override;

    bool implementsRemoteControls() const override { return true; }
    uint32_t remoteControlsCount() const override;
    bool remoteControlsGet(uint32_t pageIndex, clap_remote_controls_page_t* page) override;

    bool implementsNotePorts() const override { return true; }
    uint32_t notePortsCount(bool isInput) const override;
    bool notePortsInfo(uint32_t index, bool isInput, clap_note_port_info_t* info) const override;

    bool implementsTimerSupport() const override { return true; }
    void onTimer(clap_id timerId) override;
    bool implementsPosixFdSupport() const override { return true; }
    void onPosixFd(int fd, clap_posix_fd_flags flags) override;

    // The editor (KT_CLAP_Plugin_Gui.cpp): embedded in the host's X11 window only, sized by its skin.
    bool implementsGui() const override { return true; }
    bool guiIsApiSupported(const char* api, bool isFloating) override;
    bool guiGetPreferredApi(const char**, bool*) override { return false; }
    bool guiCreate(const char* api, bool isFloating) override;
    void guiDestroy() override;
    bool guiSetScale(double) override { return false; }
    bool guiGetSize(uint32_t* width, uint32_t* height) override;
    bool guiCanResize() const override { return false; }
    /** The editor has a fixed size: no resizing either way, its aspect kept. [main] */
    bool guiGetResizeHints(clap_gui_resize_hints_t* hints) override;
    bool guiAdjustSize(uint32_t* width, uint32_t* height) override { return guiGetSize(width, height); }
    bool guiSetSize(uint32_t width, uint32_t height) override;
    bool guiSetParent(const clap_window_t* window) override;
    /** The window stays where it is; while hidden nothing waits for the user over it (questions and reports
        wait until it is shown again). [main] */
    bool guiShow() override;
    bool guiHide() override;

    bool implementsVoiceInfo() const override { return false; }

    void onLogMessage(clap_log_severity severity, const char* message) noexcept override;

private:
    // The editor's bridge asks the host for flushes, resizes and rescans through the frame.
    friend class KT_CLAP_View_Interface;

    static double now() noexcept;
    /** A host-misbehaving report that is also mirrored to the framework log. */
    void reportFailure(const char* message) noexcept;
    /** A missing host operation: the host's log (or standard error) only. */
    void reportPartial(const char* message) const noexcept;
    const KT_parameter* publishedParameter(clap_id paramId) const;
    /** The value the host is told for a parameter (params.get_value and the editor's value events): what the
        engine holds, inside the parameter's bounds, read atomically (the editor may move them meanwhile).
        [any] Allocates nothing. */
    double hostValue(int index, bool published) const;
    void handleMainThreadMessage(const HostMessage& message);
    void handleAudioThreadMessage(const HostMessage& message);
    void pushParameterValue(const KT_parameter& parameter, float value, uint32_t time, uint32_t flags);
    void drainMainThreadMessages();
    /** Runs a load the host asked for (its state, a preset from its browser): what the engine tells the host of
        it on this thread (value changes, "values changed" and "titles changed") is not passed on, since hosts
        take value events, and some hosts rescans, for the user's changes. With rescanAfter a loaded preset is
        followed by one values rescan (the host learns the values from it); the host re-reads a state it loaded
        itself. [main] */
    bool loadForHost(const std::function<bool()>& load, bool rescanAfter);
    void drainAudioThreadMessages();
    /** The host's state.mark_dirty where it offers it: at once on the main thread; from another thread (the
        module's own, driving an editor whose host lends it no loop) through the host's main-thread callback,
        or else the main thread's next idle step. */
    void markHostStateDirty();
    /** The host's main-thread callback: a dirty mark asked for on another thread. [main] */
    void onMainThread() override;
    bool withinInitialRestore() const noexcept;
    /** The ring's values queued so far are settled: those the audio thread has not taken yet are applied
        here. [the producer's thread, under the module lock] */
    void settleQueuedGuiEdits();
    /** One editor value to the engine off the audio thread. */
    void applyGuiValue(int32_t parameterIndex, float value);
    /** Whether the audio thread applies the value event of this sequence itself (false: settled already). */
    bool claimGuiValue(uint32_t sequence) noexcept;
    /** The engine's side of a value event the consumer is about to send: applied here unless a settle took
        it; false while the settle that took it is still applying it (the event must wait). [the consumer] */
    bool takeGuiValue(const GuiParameterEvent& event) noexcept;

    KT_AudioMan* audioMan = nullptr;
    // The editor: its view interface outlives the window (the view manager uses it while torn down).
    std::unique_ptr<KT_CLAP_View_Interface> viewInterface;
    std::unique_ptr<KT_CocoaEditorWindow> editorWindow;
    std::unique_ptr<KT_CLAP_EditorLoop> editorLoop;
    KT_TimerWork editorWork;
    // Engine changes for the open editor from the audio thread and host calls, taken on the engine's idle step.
    KT_EditorNoticeQueue editorNotices;
    bool timerRegistered = false;
    clap_id timerId = CLAP_INVALID_ID;
    clap_audio_ports_config_t currentPortsConfig {};
    uint32_t currentEventTime = 0;
    std::vector<uint32_t> pendingNoteEnds;
    const clap_output_events_t* currentOutEvents = nullptr;
    int32_t reportedVoiceCount = -1;
    int32_t currentVoiceCount = 16;
    int32_t voiceCapacity = 16;
    std::map<std::string, std::string> wrapperHosts;
    double creationAbsoluteTime = 0.0;
    KT_SpscRing<GuiParameterEvent, 256> guiEventRing;
    // The editor bridge whose held-back events a settle sends first (it registers itself while it lives).
    KT_CLAP_View_Interface* guiEventSource = nullptr;
    // The ring's value events on the producer's side: the last value of each parameter queued and not yet
    // known to be applied, and the sequence of the last one queued. guiValuesClaimed is the last sequence
    // whose engine value is taken care of, advanced by the audio thread (event by event) or by a settle
    // (everything queued) with a compare-and-swap, so each value is applied by exactly one of them; a settle
    // publishes guiValuesSettled once its values are in the engine. One thread empties the ring: the audio
    // thread while the plug-in is active, the main thread while it is not.
    struct GuiValueOnItsWay {
        int32_t parameterIndex;
        float value;
        uint32_t sequence;
    };
    // Each entry stands for a value event still in the ring (the consumer claims an event before taking it
    // out), so the ring's capacity bounds them: recording a value never allocates and never fails.
    std::array<GuiValueOnItsWay, decltype(guiEventRing)::kCapacity> guiValuesOnTheirWay {};
    size_t guiValuesOnTheirWayCount = 0;
    uint32_t guiValuesQueued = 0;
    std::atomic<uint32_t> guiValuesClaimed { 0 };
    std::atomic<uint32_t> guiValuesSettled { 0 };
    // Set by the audio thread around claiming and applying one value, so a settle waits for a value claimed
    // before it to land first.
    std::atomic<bool> guiValueApplying { false };
    KT_SpscRing<HostMessage, 4096> mainThreadMessages;
    KT_SpscRing<HostMessage, 4096> audioThreadMessages;
    std::atomic<bool> hostStateDirtyPending { false };
    // The thread running a load the host asked for (loadForHost), or none. An instance member, not a
    // thread-local: the audio thread reads it at every notice, and a module opened with dlopen makes its
    // thread-local block on a thread's first use, with an allocation.
    std::atomic<std::thread::id> hostLoadThread {};
    // A published meter changed during render: the next idle step asks the host to re-read the values.
    std::atomic<bool> outputValuesChanged { false };
    bool hostPlaying = false;
    bool loggedNoEngine = false;
    bool loggedNoProcessRecord = false;
    std::vector<clap_id> guiHeldParameters;
    bool latencyChangePending = false;
    bool prefixParamNamesWithModule = false;
    bool shortModuleName = false;
    KT_CLAP_EventQueue eventQueue;
    int definitionIndex = 0;

    static Clock sClock;
    static EngineFactory sEngineFactory;
};
