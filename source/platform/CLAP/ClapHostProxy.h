#pragma once
// The plug-in's view of its CLAP host: the host record, the host extension
// tables looked up once at plug-in init, and checked calls into them. A call
// into an extension the host lacks (or whose operation is null) does nothing
// and answers false; a call from the wrong thread is reported (at the maximal
// checking level) and still made.

#include "ClapChecking.h"

namespace clap::helpers {

class HostProxy {
public:
    /** Keeps the host record (may be null: every call then answers "not supported"). [main] */
    HostProxy(const clap_host_t* host, CheckingLevel level, MisuseReporter* reporter) noexcept;

    /** Looks up every host extension this layer knows, stable ids before compatibility ids. [main] Called
        by the plug-in frame at the start of clap_plugin.init; before it every extension reads as absent. */
    void init() noexcept;
    bool isInitialized() const noexcept { return mInitialized; }

    const clap_host_t* clapHost() const noexcept { return mHost; }
    /** The host's name and version texts, "" when missing. [any] */
    const char* name() const noexcept;
    const char* version() const noexcept;
    /** The host's CLAP version, {0, 0, 0} without a host record. [any] */
    clap_version_t clapVersion() const noexcept;

    // The host's extension tables, null when it does not offer them. [any]
    const clap_host_log_t* hostLog() const noexcept { return mLog; }
    const clap_host_thread_check_t* hostThreadCheck() const noexcept { return mThreadCheck; }
    const clap_host_thread_pool_t* hostThreadPool() const noexcept { return mThreadPool; }
    const clap_host_timer_support_t* hostTimerSupport() const noexcept { return mTimerSupport; }
    const clap_host_posix_fd_support_t* hostPosixFdSupport() const noexcept { return mPosixFdSupport; }
    const clap_host_latency_t* hostLatency() const noexcept { return mLatency; }
    const clap_host_params_t* hostParams() const noexcept { return mParams; }
    const clap_host_state_t* hostState() const noexcept { return mState; }
    const clap_host_voice_info_t* hostVoiceInfo() const noexcept { return mVoiceInfo; }
    const clap_host_gui_t* hostGui() const noexcept { return mGui; }
    const clap_host_audio_ports_t* hostAudioPorts() const noexcept { return mAudioPorts; }
    const clap_host_note_ports_t* hostNotePorts() const noexcept { return mNotePorts; }
    const clap_host_preset_load_t* hostPresetLoad() const noexcept { return mPresetLoad; }
    const clap_host_remote_controls_t* hostRemoteControls() const noexcept { return mRemoteControls; }

    // Whether the extension exists with every operation this layer calls. [any]
    bool canUseHostLog() const noexcept;
    bool canUseThreadCheck() const noexcept;
    bool canUseThreadPool() const noexcept;
    bool canUseTimerSupport() const noexcept;
    bool canUsePosixFdSupport() const noexcept;
    bool canUseLatency() const noexcept;
    bool canUseParams() const noexcept;
    bool canUseState() const noexcept;
    bool canUseVoiceInfo() const noexcept;
    bool canUseGui() const noexcept;
    bool canUseAudioPorts() const noexcept;
    bool canUseNotePorts() const noexcept;
    bool canUsePresetLoad() const noexcept;
    bool canUseRemoteControls() const noexcept;

    /** Sends the line to the host's log, or to standard error when the host has none. [any] */
    void log(clap_log_severity severity, const char* message) const noexcept;

    /** Whether this is the host's main (audio) thread; true when the host cannot tell. [any] */
    bool isMainThread() const noexcept;
    bool isAudioThread() const noexcept;
    /** Reports "<what> called outside the main (audio) thread" when the host can tell and it is so, at the
        maximal checking level. [any] Returns false exactly when it reported. */
    bool checkMainThread(const char* what) const noexcept;
    bool checkAudioThread(const char* what) const noexcept;

    // clap_host requests. [any]
    void requestRestart() const noexcept;
    void requestProcess() const noexcept;
    void requestCallback() const noexcept;

    /** Asks the host to run numTasks pool tasks now. [audio, inside process] False: refused or unsupported. */
    bool threadPoolRequestExec(uint32_t numTasks) const noexcept;
    /** Registers a repeating main-thread timer; the id goes to timerId. [main] */
    bool timerSupportRegister(uint32_t periodMs, clap_id* timerId) const noexcept;
    bool timerSupportUnregister(clap_id timerId) const noexcept;
    /** Registers, changes and removes a file descriptor watched by the host's main loop. [main] */
    bool posixFdSupportRegister(int fd, clap_posix_fd_flags flags) const noexcept;
    bool posixFdSupportModify(int fd, clap_posix_fd_flags flags) const noexcept;
    bool posixFdSupportUnregister(int fd) const noexcept;
    /** Tells the host the latency changed. [main, inside activate] */
    void latencyChanged() const noexcept;
    /** Parameter rescans and clears [main]; a flush request [any but audio]. */
    void paramsRescan(clap_param_rescan_flags flags) const noexcept;
    void paramsClear(clap_id paramId, clap_param_clear_flags flags) const noexcept;
    void paramsRequestFlush() const noexcept;
    /** Marks the host's project as changed. [main] */
    void stateMarkDirty() const noexcept;
    /** Tells the host the voice counts changed. [main] */
    void voiceInfoChanged() const noexcept;
    /** Editor requests. [any] */
    void guiResizeHintsChanged() const noexcept;
    bool guiRequestResize(uint32_t width, uint32_t height) const noexcept;
    bool guiRequestShow() const noexcept;
    bool guiRequestHide() const noexcept;
    void guiClosed(bool wasDestroyed) const noexcept;
    /** Port rescans. [main] */
    void audioPortsRescan(uint32_t flags) const noexcept;
    void notePortsRescan(uint32_t flags) const noexcept;
    /** Remote-control page notices. [main] */
    void remoteControlsChanged() const noexcept;
    void remoteControlsSuggestPage(clap_id pageId) const noexcept;
    /** Preset-load outcomes. [main] */
    void presetLoadOnError(uint32_t locationKind, const char* location, const char* loadKey, int32_t osError,
                           const char* message) const noexcept;
    void presetLoadLoaded(uint32_t locationKind, const char* location, const char* loadKey) const noexcept;

private:
    void report(const char* line) const noexcept;
    bool reportThread(const char* what, const char* thread) const noexcept;
    template <class T>
    const T* lookUp(const char* id, const char* compatId = nullptr) const noexcept;

    const clap_host_t* mHost;
    CheckingLevel mLevel;
    MisuseReporter* mReporter;
    bool mInitialized = false;

    const clap_host_log_t* mLog = nullptr;
    const clap_host_thread_check_t* mThreadCheck = nullptr;
    const clap_host_thread_pool_t* mThreadPool = nullptr;
    const clap_host_timer_support_t* mTimerSupport = nullptr;
    const clap_host_posix_fd_support_t* mPosixFdSupport = nullptr;
    const clap_host_latency_t* mLatency = nullptr;
    const clap_host_params_t* mParams = nullptr;
    const clap_host_state_t* mState = nullptr;
    const clap_host_voice_info_t* mVoiceInfo = nullptr;
    const clap_host_gui_t* mGui = nullptr;
    const clap_host_audio_ports_t* mAudioPorts = nullptr;
    const clap_host_note_ports_t* mNotePorts = nullptr;
    const clap_host_preset_load_t* mPresetLoad = nullptr;
    const clap_host_remote_controls_t* mRemoteControls = nullptr;
};

} // namespace clap::helpers
