/*
 * Forwards plug-in requests to the CLAP host through function tables that init() fetches and
 * caches as raw pointers. An extension wrapper first asks its canUse method whether the table is
 * complete, then in most cases runs a thread check, then calls the host with mHost as first
 * argument. The thread checks only produce a report, which goes to the MisuseReporter if there is
 * one and otherwise through log(). Until init() has run the cached tables are null, so extension
 * wrappers do nothing, while the requests held in the host record itself already work.
 */
#include "ClapHostProxy.h"

#include <cstdio>
#include <cstring>

namespace clap::helpers {

// Only stores the pointers and calls nothing on the host. Neither object is owned, so the host
// record and the reporter must outlive the proxy.
HostProxy::HostProxy(const clap_host_t* host, CheckingLevel level, MisuseReporter* reporter) noexcept
    : mHost(host)
    , mLevel(level)
    , mReporter(reporter)
{
}

// The cast from void* is unchecked, so T must be the table type that belongs to the id. A wrong
// pairing compiles and then calls through the wrong function pointers.
template <class T>
const T* HostProxy::lookUp(const char* id, const char* compatId) const noexcept
{
    if (!mHost || !mHost->get_extension)
        return nullptr;
    const void* table = mHost->get_extension(mHost, id);
    // The compatibility id is asked for only when the first id gave nothing, so a host that offers
    // both is used through the first one.
    if (!table && compatId)
        table = mHost->get_extension(mHost, compatId);
    return static_cast<const T*>(table);
}

void HostProxy::init() noexcept
{
    // Later calls keep the tables found the first time. The flag and the pointers are plain
    // members without synchronisation, so init() must finish before other threads use the proxy.
    if (mInitialized)
        return;
    // Set even when there is no host record. The lookups then all give null and the object counts
    // as initialized with no extensions.
    mInitialized = true;
    mLog = lookUp<clap_host_log_t>(CLAP_EXT_LOG);
    mThreadCheck = lookUp<clap_host_thread_check_t>(CLAP_EXT_THREAD_CHECK);
    mThreadPool = lookUp<clap_host_thread_pool_t>(CLAP_EXT_THREAD_POOL);
    mTimerSupport = lookUp<clap_host_timer_support_t>(CLAP_EXT_TIMER_SUPPORT);
    mPosixFdSupport = lookUp<clap_host_posix_fd_support_t>(CLAP_EXT_POSIX_FD_SUPPORT);
    mLatency = lookUp<clap_host_latency_t>(CLAP_EXT_LATENCY);
    mParams = lookUp<clap_host_params_t>(CLAP_EXT_PARAMS);
    mState = lookUp<clap_host_state_t>(CLAP_EXT_STATE);
    mVoiceInfo = lookUp<clap_host_voice_info_t>(CLAP_EXT_VOICE_INFO);
    mGui = lookUp<clap_host_gui_t>(CLAP_EXT_GUI);
    mAudioPorts = lookUp<clap_host_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
    mNotePorts = lookUp<clap_host_note_ports_t>(CLAP_EXT_NOTE_PORTS);
    mPresetLoad = lookUp<clap_host_preset_load_t>(CLAP_EXT_PRESET_LOAD, CLAP_EXT_PRESET_LOAD_COMPAT);
    mRemoteControls = lookUp<clap_host_remote_controls_t>(CLAP_EXT_REMOTE_CONTROLS, CLAP_EXT_REMOTE_CONTROLS_COMPAT);
}

const char* HostProxy::name() const noexcept { return mHost && mHost->name ? mHost->name : ""; }

const char* HostProxy::version() const noexcept { return mHost && mHost->version ? mHost->version : ""; }

clap_version_t HostProxy::clapVersion() const noexcept
{
    return mHost ? mHost->clap_version : clap_version_t { 0, 0, 0 };
}

// False before init() as well, which sends early messages to standard error.
bool HostProxy::canUseHostLog() const noexcept { return mLog && mLog->log; }
bool HostProxy::canUseThreadCheck() const noexcept
{
    return mThreadCheck && mThreadCheck->is_main_thread && mThreadCheck->is_audio_thread;
}
bool HostProxy::canUseThreadPool() const noexcept { return mThreadPool && mThreadPool->request_exec; }
bool HostProxy::canUseTimerSupport() const noexcept
{
    return mTimerSupport && mTimerSupport->register_timer && mTimerSupport->unregister_timer;
}
bool HostProxy::canUsePosixFdSupport() const noexcept
{
    return mPosixFdSupport && mPosixFdSupport->register_fd && mPosixFdSupport->modify_fd
        && mPosixFdSupport->unregister_fd;
}
bool HostProxy::canUseLatency() const noexcept { return mLatency && mLatency->changed; }
// One missing operation turns off the whole extension: with a null clear, paramsRescan() and
// paramsRequestFlush() do nothing either. The other canUse methods that test several operations
// work the same way.
bool HostProxy::canUseParams() const noexcept
{
    return mParams && mParams->rescan && mParams->clear && mParams->request_flush;
}
bool HostProxy::canUseState() const noexcept { return mState && mState->mark_dirty; }
bool HostProxy::canUseVoiceInfo() const noexcept { return mVoiceInfo && mVoiceInfo->changed; }
bool HostProxy::canUseGui() const noexcept
{
    return mGui && mGui->resize_hints_changed && mGui->request_resize && mGui->request_show && mGui->request_hide
        && mGui->closed;
}
// is_rescan_flag_supported is required here although audioPortsRescan() does not call it.
bool HostProxy::canUseAudioPorts() const noexcept
{
    return mAudioPorts && mAudioPorts->is_rescan_flag_supported && mAudioPorts->rescan;
}
bool HostProxy::canUseNotePorts() const noexcept
{
    return mNotePorts && mNotePorts->supported_dialects && mNotePorts->rescan;
}
bool HostProxy::canUsePresetLoad() const noexcept { return mPresetLoad && mPresetLoad->on_error && mPresetLoad->loaded; }
bool HostProxy::canUseRemoteControls() const noexcept
{
    return mRemoteControls && mRemoteControls->changed && mRemoteControls->suggest_page;
}

void HostProxy::log(clap_log_severity severity, const char* message) const noexcept
{
    if (!message)
        return;
    if (canUseHostLog()) {
        mLog->log(mHost, severity, message);
        return;
    }
    // The message is passed as an argument, not as the format, so a percent sign in it is printed
    // literally.
    std::fprintf(stderr, "%s\n", message);
}

// Without a usable thread check this and isAudioThread() both answer true, so a true result does
// not prove which thread is running.
bool HostProxy::isMainThread() const noexcept { return !canUseThreadCheck() || mThreadCheck->is_main_thread(mHost); }

bool HostProxy::isAudioThread() const noexcept
{
    return !canUseThreadCheck() || mThreadCheck->is_audio_thread(mHost);
}

// A reporter replaces the log: with one set, the line is not also sent to the host.
void HostProxy::report(const char* line) const noexcept
{
    if (mReporter)
        mReporter->reportMisuse(CLAP_LOG_PLUGIN_MISBEHAVING, line);
    else
        log(CLAP_LOG_PLUGIN_MISBEHAVING, line);
}

// Always returns false so that the check methods can return its result directly. With
// "latency.changed" and "main" the line reads "latency.changed called outside the main thread".
bool HostProxy::reportThread(const char* what, const char* thread) const noexcept
{
    char line[256];
    // snprintf cuts the text to 255 characters plus the terminator. The buffer lives on this stack
    // frame, so the receiver can use the pointer only during the call.
    std::snprintf(line, sizeof line, "%s called outside the %s thread", what, thread);
    report(line);
    return false;
}

bool HostProxy::checkMainThread(const char* what) const noexcept
{
    // The level is compared first, so below Maximal the host is not asked about the thread at all.
    if (mLevel < CheckingLevel::Maximal || isMainThread())
        return true;
    return reportThread(what, "main");
}

bool HostProxy::checkAudioThread(const char* what) const noexcept
{
    if (mLevel < CheckingLevel::Maximal || isAudioThread())
        return true;
    return reportThread(what, "audio");
}

// Needs only the host record, not init(), as do the two requests below.
void HostProxy::requestRestart() const noexcept
{
    if (mHost && mHost->request_restart)
        mHost->request_restart(mHost);
}

void HostProxy::requestProcess() const noexcept
{
    if (mHost && mHost->request_process)
        mHost->request_process(mHost);
}

void HostProxy::requestCallback() const noexcept
{
    if (mHost && mHost->request_callback)
        mHost->request_callback(mHost);
}

bool HostProxy::threadPoolRequestExec(uint32_t numTasks) const noexcept
{
    if (!canUseThreadPool())
        return false;
    // The result is ignored on purpose of the flow: a wrong thread is reported and the request
    // still goes out.
    checkAudioThread("thread_pool.request_exec");
    return mThreadPool->request_exec(mHost, numTasks);
}

bool HostProxy::timerSupportRegister(uint32_t periodMs, clap_id* timerId) const noexcept
{
    // A null timerId is refused before the host is called, as the host writes the new id through
    // it.
    if (!canUseTimerSupport() || !timerId)
        return false;
    checkMainThread("timer_support.register_timer");
    return mTimerSupport->register_timer(mHost, periodMs, timerId);
}

bool HostProxy::timerSupportUnregister(clap_id timerId) const noexcept
{
    if (!canUseTimerSupport())
        return false;
    checkMainThread("timer_support.unregister_timer");
    return mTimerSupport->unregister_timer(mHost, timerId);
}

bool HostProxy::posixFdSupportRegister(int fd, clap_posix_fd_flags flags) const noexcept
{
    if (!canUsePosixFdSupport())
        return false;
    checkMainThread("posix_fd_support.register_fd");
    return mPosixFdSupport->register_fd(mHost, fd, flags);
}

bool HostProxy::posixFdSupportModify(int fd, clap_posix_fd_flags flags) const noexcept
{
    if (!canUsePosixFdSupport())
        return false;
    checkMainThread("posix_fd_support.modify_fd");
    return mPosixFdSupport->modify_fd(mHost, fd, flags);
}

bool HostProxy::posixFdSupportUnregister(int fd) const noexcept
{
    if (!canUsePosixFdSupport())
        return false;
    checkMainThread("posix_fd_support.unregister_fd");
    return mPosixFdSupport->unregister_fd(mHost, fd);
}

void HostProxy::latencyChanged() const noexcept
{
    if (!canUseLatency())
        return;
    checkMainThread("latency.changed");
    mLatency->changed(mHost);
}

void HostProxy::paramsRescan(clap_param_rescan_flags flags) const noexcept
{
    if (!canUseParams())
        return;
    checkMainThread("params.rescan");
    mParams->rescan(mHost, flags);
}

void HostProxy::paramsClear(clap_id paramId, clap_param_clear_flags flags) const noexcept
{
    if (!canUseParams())
        return;
    checkMainThread("params.clear");
    mParams->clear(mHost, paramId, flags);
}

void HostProxy::paramsRequestFlush() const noexcept
{
    if (!canUseParams())
        return;
    // Asks the host directly instead of using isAudioThread(), which answers true when the host
    // cannot tell and would cause a false report on every flush. canUseThreadCheck() must come
    // first, because it guards the pointer used after it.
    if (mLevel >= CheckingLevel::Maximal && canUseThreadCheck() && mThreadCheck->is_audio_thread(mHost))
        report("params.request_flush called on the audio thread");
    mParams->request_flush(mHost);
}

void HostProxy::stateMarkDirty() const noexcept
{
    if (!canUseState())
        return;
    checkMainThread("state.mark_dirty");
    mState->mark_dirty(mHost);
}

void HostProxy::voiceInfoChanged() const noexcept
{
    if (!canUseVoiceInfo())
        return;
    checkMainThread("voice_info.changed");
    mVoiceInfo->changed(mHost);
}

void HostProxy::guiResizeHintsChanged() const noexcept
{
    if (canUseGui())
        mGui->resize_hints_changed(mHost);
}

// False means either that the extension is unusable or that the host refused; callers cannot tell
// these apart. The editor calls run no thread check.
bool HostProxy::guiRequestResize(uint32_t width, uint32_t height) const noexcept
{
    return canUseGui() && mGui->request_resize(mHost, width, height);
}

bool HostProxy::guiRequestShow() const noexcept { return canUseGui() && mGui->request_show(mHost); }

bool HostProxy::guiRequestHide() const noexcept { return canUseGui() && mGui->request_hide(mHost); }

void HostProxy::guiClosed(bool wasDestroyed) const noexcept
{
    if (canUseGui())
        mGui->closed(mHost, wasDestroyed);
}

void HostProxy::audioPortsRescan(uint32_t flags) const noexcept
{
    if (!canUseAudioPorts())
        return;
    checkMainThread("audio_ports.rescan");
    // The flags go to the host as given, without a query whether it supports them.
    mAudioPorts->rescan(mHost, flags);
}

void HostProxy::notePortsRescan(uint32_t flags) const noexcept
{
    if (!canUseNotePorts())
        return;
    checkMainThread("note_ports.rescan");
    mNotePorts->rescan(mHost, flags);
}

void HostProxy::remoteControlsChanged() const noexcept
{
    if (!canUseRemoteControls())
        return;
    checkMainThread("remote_controls.changed");
    mRemoteControls->changed(mHost);
}

void HostProxy::remoteControlsSuggestPage(clap_id pageId) const noexcept
{
    if (!canUseRemoteControls())
        return;
    checkMainThread("remote_controls.suggest_page");
    mRemoteControls->suggest_page(mHost, pageId);
}

void HostProxy::presetLoadOnError(uint32_t locationKind, const char* location, const char* loadKey, int32_t osError,
                                  const char* message) const noexcept
{
    if (!canUsePresetLoad())
        return;
    checkMainThread("preset_load.on_error");
    // The kind, texts and error code are passed on unchanged, so a null location or key reaches
    // the host as null.
    mPresetLoad->on_error(mHost, locationKind, location, loadKey, osError, message);
}

void HostProxy::presetLoadLoaded(uint32_t locationKind, const char* location, const char* loadKey) const noexcept
{
    if (!canUsePresetLoad())
        return;
    checkMainThread("preset_load.loaded");
    mPresetLoad->loaded(mHost, locationKind, location, loadKey);
}

} // namespace clap::helpers
