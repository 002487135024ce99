#pragma once
// The C++ frame under a CLAP plug-in: it fills the clap_plugin record and the
// extension tables, checks each host call's thread and place in the life cycle,
// and forwards it to a virtual operation. Every function the host calls is a
// noexcept trampoline: an exception or a failed check never leaves the
// plug-in; it is reported to the host's log (or standard error) and, through
// onLogMessage, to the plug-in, and the host gets the interface's error value.
//
// Life cycle the frame keeps: created → initialised (init) → active (activate)
// ⇄ processing (start/stop_processing) → deactivated → destroyed. Instances
// are made with new; clap_plugin.destroy deletes them (deactivating first when
// the host forgot to).
//
// An extension is offered when its implementsX() answers true; audio-port
// activation goes with audio ports and refuses every request by default.

#include "ClapHostProxy.h"

#include <atomic>

namespace clap::helpers {

class PluginFrame : private MisuseReporter {
public:
    PluginFrame(const PluginFrame&) = delete;
    PluginFrame& operator=(const PluginFrame&) = delete;

    /** The record the host calls through; valid until clap_plugin.destroy. [any] */
    const clap_plugin_t* clapPlugin() const noexcept { return &mPlugin; }

protected:
    /** desc must outlive the instance; host may be null (every host call then reads "not supported"). */
    PluginFrame(const clap_plugin_descriptor_t* desc, const clap_host_t* host, MisbehaviourHandler handler,
                CheckingLevel level) noexcept;
    virtual ~PluginFrame();

    //------------------------------------------------------------------ operations the plug-in overrides

    virtual bool init() { return true; }
    virtual bool activate(double sampleRate, uint32_t minFrameCount, uint32_t maxFrameCount)
    {
        (void)sampleRate, (void)minFrameCount, (void)maxFrameCount;
        return true;
    }
    virtual void deactivate() {}
    virtual bool startProcessing() { return true; }
    virtual void stopProcessing() {}
    virtual clap_process_status process(const clap_process_t* process)
    {
        (void)process;
        return CLAP_PROCESS_SLEEP;
    }
    virtual void reset() {}
    virtual void onMainThread() {}
    /** The plug-in's own extension tables, asked before the frame's. */
    virtual const void* extension(const char* id)
    {
        (void)id;
        return nullptr;
    }

    virtual bool implementsLatency() const { return false; }
    virtual uint32_t latencyGet() const { return 0; }

    virtual bool implementsRender() const { return false; }
    virtual bool renderHasHardRealtimeRequirement() { return false; }
    virtual bool renderSetMode(clap_plugin_render_mode mode)
    {
        (void)mode;
        return false;
    }

    virtual bool implementsThreadPool() const { return false; }
    virtual void threadPoolExec(uint32_t taskIndex) { (void)taskIndex; }

    virtual bool implementsState() const { return false; }
    virtual bool stateSave(const clap_ostream_t* stream)
    {
        (void)stream;
        return false;
    }
    virtual bool stateLoad(const clap_istream_t* stream)
    {
        (void)stream;
        return false;
    }

    virtual bool implementsPresetLoad() const { return false; }
    virtual bool presetLoadFromLocation(uint32_t locationKind, const char* location, const char* loadKey)
    {
        (void)locationKind, (void)location, (void)loadKey;
        return false;
    }

    virtual bool implementsAudioPorts() const { return false; }
    virtual uint32_t audioPortsCount(bool isInput) const
    {
        (void)isInput;
        return 0;
    }
    virtual bool audioPortsInfo(uint32_t index, bool isInput, clap_audio_port_info_t* info) const
    {
        (void)index, (void)isInput, (void)info;
        return false;
    }
    virtual bool audioPortsActivationCanActivateWhileProcessing() const { return false; }
    virtual bool audioPortsActivationSetActive(bool isInput, uint32_t portIndex, bool isActive,
                                               uint32_t sampleSize)
    {
        (void)isInput, (void)portIndex, (void)isActive, (void)sampleSize;
        return false;
    }

    virtual bool implementsAudioPortsConfig() const { return false; }
    virtual uint32_t audioPortsConfigCount() const { return 0; }
    virtual bool audioPortsGetConfig(uint32_t index, clap_audio_ports_config_t* config) const
    {
        (void)index, (void)config;
        return false;
    }
    virtual bool audioPortsSetConfig(clap_id configId)
    {
        (void)configId;
        return false;
    }

    virtual bool implementsConfigurableAudioPorts() const { return false; }
    virtual bool configurableAudioPortsCanApplyConfiguration(const clap_audio_port_configuration_request_t* requests,
                                                             uint32_t requestCount) const
    {
        (void)requests, (void)requestCount;
        return false;
    }
    virtual bool configurableAudioPortsApplyConfiguration(const clap_audio_port_configuration_request_t* requests,
                                                          uint32_t requestCount)
    {
        (void)requests, (void)requestCount;
        return false;
    }

    virtual bool implementsParams() const { return false; }
    virtual uint32_t paramsCount() const { return 0; }
    virtual bool paramsInfo(uint32_t paramIndex, clap_param_info_t* info) const
    {
        (void)paramIndex, (void)info;
        return false;
    }
    virtual bool paramsValue(clap_id paramId, double* value)
    {
        (void)paramId, (void)value;
        return false;
    }
    virtual bool paramsValueToText(clap_id paramId, double value, char* display, uint32_t size)
    {
        (void)paramId, (void)value, (void)display, (void)size;
        return false;
    }
    virtual bool paramsTextToValue(clap_id paramId, const char* display, double* value)
    {
        (void)paramId, (void)display, (void)value;
        return false;
    }
    virtual void paramsFlush(const clap_input_events_t* in, const clap_output_events_t* out)
    {
        (void)in, (void)out;
    }
    /** Whether a parameter has this id; by default a walk over paramsInfo. */
    virtual bool isValidParamId(clap_id paramId) const;
    /** The index of the parameter with this id, −1 when none; by default a walk over paramsInfo. */
    virtual int32_t getParamIndexForParamId(clap_id paramId) const;
    /** The description of the parameter with this id; false when none. */
    virtual bool getParamInfoForParamId(clap_id paramId, clap_param_info_t* info) const;

    virtual bool implementsRemoteControls() const { return false; }
    virtual uint32_t remoteControlsCount() const { return 0; }
    virtual bool remoteControlsGet(uint32_t pageIndex, clap_remote_controls_page_t* page)
    {
        (void)pageIndex, (void)page;
        return false;
    }

    virtual bool implementsNotePorts() const { return false; }
    virtual uint32_t notePortsCount(bool isInput) const
    {
        (void)isInput;
        return 0;
    }
    virtual bool notePortsInfo(uint32_t index, bool isInput, clap_note_port_info_t* info) const
    {
        (void)index, (void)isInput, (void)info;
        return false;
    }

    virtual bool implementsTimerSupport() const { return false; }
    virtual void onTimer(clap_id timerId) { (void)timerId; }

    virtual bool implementsPosixFdSupport() const { return false; }
    virtual void onPosixFd(int fd, clap_posix_fd_flags flags) { (void)fd, (void)flags; }

    virtual bool implementsGui() const { return false; }
    virtual bool guiIsApiSupported(const char* api, bool isFloating)
    {
        (void)api, (void)isFloating;
        return false;
    }
    virtual bool guiGetPreferredApi(const char** api, bool* isFloating)
    {
        (void)api, (void)isFloating;
        return false;
    }
    virtual bool guiCreate(const char* api, bool isFloating)
    {
        (void)api, (void)isFloating;
        return false;
    }
    virtual void guiDestroy() {}
    virtual bool guiSetScale(double scale)
    {
        (void)scale;
        return false;
    }
    virtual bool guiGetSize(uint32_t* width, uint32_t* height)
    {
        (void)width, (void)height;
        return false;
    }
    virtual bool guiCanResize() const { return false; }
    virtual bool guiGetResizeHints(clap_gui_resize_hints_t* hints)
    {
        (void)hints;
        return false;
    }
    virtual bool guiAdjustSize(uint32_t* width, uint32_t* height)
    {
        (void)width, (void)height;
        return false;
    }
    virtual bool guiSetSize(uint32_t width, uint32_t height)
    {
        (void)width, (void)height;
        return false;
    }
    virtual bool guiSetParent(const clap_window_t* window)
    {
        (void)window;
        return false;
    }
    virtual bool guiSetTransient(const clap_window_t* window)
    {
        (void)window;
        return false;
    }
    virtual void guiSuggestTitle(const char* title) { (void)title; }
    virtual bool guiShow() { return false; }
    virtual bool guiHide() { return false; }

    virtual bool implementsVoiceInfo() const { return false; }
    virtual bool voiceInfoGet(clap_voice_info_t* info)
    {
        (void)info;
        return false;
    }

    /** Hears every line the frame reports (after it went to the host's log or standard error). [any] */
    virtual void onLogMessage(clap_log_severity severity, const char* message) noexcept
    {
        (void)severity, (void)message;
    }

    //------------------------------------------------------------------ what the frame offers the plug-in

    HostProxy& host() noexcept { return mHost; }
    const HostProxy& host() const noexcept { return mHost; }
    const clap_plugin_descriptor_t* descriptor() const noexcept { return mPlugin.desc; }
    CheckingLevel checkingLevel() const noexcept { return mLevel; }

    /** Sends a line to the host's log or standard error. [any] */
    void log(clap_log_severity severity, const char* message) const noexcept { mHost.log(severity, message); }
    /** Reports misuse: once per distinct text and instance, to the host's log (or standard error) and
        onLogMessage; then the misbehaviour handler acts. [any] */
    void hostMisbehaving(const char* message) noexcept { reportMisuse(CLAP_LOG_HOST_MISBEHAVING, message); }
    void pluginMisbehaving(const char* message) noexcept { reportMisuse(CLAP_LOG_PLUGIN_MISBEHAVING, message); }

    bool isInitialized() const noexcept { return mInitialized; }
    bool isActive() const noexcept { return mActive; }
    bool isProcessing() const noexcept { return mProcessing; }
    /** Whether the host created the editor and has not destroyed it. [main] */
    bool isGuiCreated() const noexcept { return mGuiCreated; }
    /** The rate of the current (or last) activation, 0 before the first. [any] */
    double sampleRate() const noexcept { return mSampleRate; }

    /** At the maximal level, reports a host call made outside the main (audio) thread; false then. [any] */
    bool checkMainThread(const char* call) noexcept;
    bool checkAudioThread(const char* call) noexcept;

private:
    void reportMisuse(clap_log_severity severity, const char* message) noexcept override;
    bool firstReportOf(const char* message) noexcept;
    void reportException(const char* call, const char* what) noexcept;
    void checkInputEvents(const clap_input_events_t* events, const char* call) noexcept;
    void checkParamInfo(const clap_param_info_t& info) noexcept;
    bool isMainThreadForFlush() const noexcept;
    /** A call-order fault, reported from the minimal checking level up. */
    void reportOrder(const char* message) noexcept;
    /** Whether the editor was created; reports the call otherwise. */
    bool guiIsCreated(const char* call) noexcept;

    void fillPluginRecord() noexcept;
    static PluginFrame* from(const clap_plugin_t* plugin, const char* call) noexcept;
    friend struct PluginFrameDispatch;

    clap_plugin_t mPlugin;
    HostProxy mHost;
    MisbehaviourHandler mHandler;
    CheckingLevel mLevel;
    bool mInitialized = false;
    bool mActive = false;
    bool mProcessing = false;
    bool mGuiCreated = false;
    bool mGuiFloating = false;
    bool mGuiParentSet = false;
    double mSampleRate = 0.0;
    std::atomic<bool> mInProcess { false };
    // Texts already reported (a hash each), so a fault repeated every block is logged once.
    static constexpr int kReportSlots = 64;
    std::atomic<uint64_t> mReported[kReportSlots] {};
};

/** The frame with its misbehaviour handler and checking level fixed at compile time. */
template <MisbehaviourHandler Handler, CheckingLevel Level>
class Plugin : public PluginFrame {
protected:
    Plugin(const clap_plugin_descriptor_t* desc, const clap_host_t* host) noexcept
        : PluginFrame(desc, host, Handler, Level)
    {
    }
};

} // namespace clap::helpers
