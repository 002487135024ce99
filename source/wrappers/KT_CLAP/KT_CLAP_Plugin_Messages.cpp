// The engine's messages to its host, routed to the thread their handling
// needs: parameter changes, note ends and voice counts on the audio thread,
// rescans and restart requests on the main thread (as are the dirty marks
// the editor asks for). A message that arrives on the other thread waits in
// that thread's ring. Hosts take a parameter value event for the user's edit
// (some mark their project changed for each, and for a rescan while they load
// their own state), so what the host loaded is not echoed back to it, and what
// the plug-in only measures reaches it as a values rescan.
#include "KT_CLAP_Plugin.h"

#include "KT_AudioMan.h"
#include "KT_CLAP_View_Interface.h"
#include "KT_Log.h"
#include "KT_MessageThread.h"
#include "KT_ProcessDescription.h"
#include "KT_parameter.h"

#include <atomic>
#include <thread>

namespace {

enum class MessageThread { None, Main, Audio, Unknown };

MessageThread threadOf(int32_t code)
{
    switch (code) {
    case 1:
    case 8:
    case 9:
    case 10: return MessageThread::Audio;
    case 2:
    case 3:
    case 4:
    case 5:
    case 12: return MessageThread::Main;
    case 7:
    case 11: return MessageThread::None;
    default: return MessageThread::Unknown;
    }
}

static_assert(std::atomic<std::thread::id>::is_always_lock_free, "read on the audio thread");

} // namespace

bool KT_CLAP_Plugin::loadForHost(const std::function<bool()>& load, bool rescanAfter)
{
    struct Scope {
        std::atomic<std::thread::id>& loading;
        const std::thread::id outer;
        explicit Scope(std::atomic<std::thread::id>& loading)
            : loading(loading)
            , outer(loading.exchange(std::this_thread::get_id()))
        {
        }
        ~Scope() { loading.store(outer); }
    };
    bool loaded = false;
    {
        const Scope scope(hostLoadThread);
        loaded = load();
    }
    if (loaded && rescanAfter && host().canUseParams())
        host().paramsRescan(CLAP_PARAM_RESCAN_VALUES);
    return loaded;
}

void KT_CLAP_Plugin::audioManHostCallback(int32_t code, int32_t value, void* user)
{
    auto* self = static_cast<KT_CLAP_Plugin*>(user);
    if (!self || !self->audioMan)
        return;
    const MessageThread thread = threadOf(code);
    if (thread == MessageThread::None)
        return;
    // What a load the host asked for changes: the host knows it loaded (the load posts the editor's refresh
    // itself). Some hosts mark their project changed for a rescan during their own state load.
    if (self->hostLoadThread.load(std::memory_order_relaxed) == std::this_thread::get_id()
        && (code == KT_HostCode::kParameterChanged || code == KT_HostCode::kAllParametersChanged || code == KT_HostCode::kTitlesChanged))
        return;
    bool onMain = true;
    bool onAudio = true;
    if (self->host().canUseThreadCheck()) {
        onMain = self->host().isMainThread();
        onAudio = self->host().isAudioThread();
    } else {
        // The thread check is an extension a host may leave out: its absence is no fault of anyone's.
        debugPrint("KT_CLAP_Plugin::audioManHostCallback: Cannot use thread checks!");
    }
    if (thread == MessageThread::Unknown) {
        debugPrint(KT_LogLevel::warning, "Detecting thread for host callback message failed! Message type was %d", int(code));
        return;
    }
    const HostMessage message { code, value, self };
    if (thread == MessageThread::Main) {
        if (onMain)
            self->handleMainThreadMessage(message);
        else if (!self->mainThreadMessages.push(message))
            debugPrint(KT_LogLevel::warning, "CLAP: Host Callback couldn't be enqueued and will be dropped!");
    } else {
        if (onAudio)
            self->handleAudioThreadMessage(message);
        else if (!self->audioThreadMessages.push(message))
            debugPrint(KT_LogLevel::warning, "CLAP: Host Callback couldn't be enqueued and will be dropped!");
    }
}

void KT_CLAP_Plugin::handleMainThreadMessage(const HostMessage& message)
{
    if (!checkMainThread("audioManHostCallback") || !audioMan)
        return;
    switch (message.code) {
    case 2:
    case 12:
        // A rescan only: the engine sends these for the editor's bookkeeping as well (those of a load the host
        // asked for never get here), and a host marks its project changed on a dirty mark. What the user changes
        // marks it where the change is made (markHostStateDirty).
        if (host().canUseParams())
            host().paramsRescan(message.code == 2 ? CLAP_PARAM_RESCAN_VALUES : CLAP_PARAM_RESCAN_TEXT);
        else
            reportPartial("clap_host_params is partially implemented");
        break;
    case 3: {
        const KT_ProcessDescription* description = audioMan->getPluginConfig();
        debugPrint("CLAP %s asks for restart in order to notify about latency change to %d samples", description->name,
                   int(description->latencySamples));
        latencyChangePending = true;
        host().requestRestart();
        break;
    }
    default: break; // 4 and 5 are meant for VST 3 hosts
    }
}

void KT_CLAP_Plugin::handleAudioThreadMessage(const HostMessage& message)
{
    if (!checkAudioThread("audioManHostCallback") || !audioMan)
        return;
    switch (message.code) {
    case 1: {
        const int index = message.value;
        if (index < 0 || index >= audioMan->getNumParameters(false))
            return;
        const KT_parameter* p = audioMan->getParamInfo(index, false);
        if (p)
            editorNotices.post(KT_EditorNoticeQueue::kParameter, index);
        if (!p || p->kind() == KT_parameter::kKindData)
            return; // data blocks only concern the editor
        const float value = audioMan->getParameterValue(index, false);
        if (withinInitialRestore())
            return;
        if ((p->loadFlags() & KT_parameter::kAutomatable) && p->publishedIndex >= 0 && currentOutEvents)
            pushParameterValue(*p, value, currentEventTime, CLAP_EVENT_DONT_RECORD);
        break;
    }
    case 8: break;
    case 9: {
        const uint32_t value = uint32_t(message.value);
        pendingNoteEnds.push_back((value >> 16) * 65536u + (value & 0x7F));
        break;
    }
    case 10:
        voiceCapacity = message.value >> 16;
        currentVoiceCount = message.value & 0x7F;
        break;
    default: debugPrint("Unhandled host message for audio thread received!"); break;
    }
}

void KT_CLAP_Plugin::drainMainThreadMessages()
{
    HostMessage message;
    while (mainThreadMessages.pop(message))
        handleMainThreadMessage(message);
}

void KT_CLAP_Plugin::markHostStateDirty()
{
    const bool offMain
        = KT_MessageThread::isMessageThread() || (host().canUseThreadCheck() && !host().isMainThread());
    if (offMain) {
        hostStateDirtyPending = true;
        host().requestCallback();
        return;
    }
    if (const clap_host_state_t* state = host().hostState()) {
        if (state->mark_dirty)
            host().stateMarkDirty();
        else
            reportPartial("clap_host_state is partially implemented");
    }
}

void KT_CLAP_Plugin::onMainThread()
{
    if (hostStateDirtyPending.exchange(false))
        markHostStateDirty();
}

void KT_CLAP_Plugin::drainAudioThreadMessages()
{
    HostMessage message;
    while (audioThreadMessages.pop(message))
        handleAudioThreadMessage(message);
}

void KT_CLAP_Plugin::onEngineIdle(void* user)
{
    auto* self = static_cast<KT_CLAP_Plugin*>(user);
    if (!self || !self->audioMan)
        return;
    // The editor hears of engine changes on the thread that drives its loop.
    if (self->viewInterface)
        self->viewInterface->applyEngineNotices(self->editorNotices);
    // The module's own thread carries the main loop for an editor whose host lends it neither a descriptor
    // watch nor a timer; what the idle step tells the host must come from the host's main thread, so it waits.
    if (KT_MessageThread::isMessageThread() || !self->checkMainThread("onEngineIdle"))
        return;
    self->drainMainThreadMessages();
    if (self->outputValuesChanged.exchange(false, std::memory_order_relaxed) && self->host().canUseParams())
        self->host().paramsRescan(CLAP_PARAM_RESCAN_VALUES);
    if (self->hostStateDirtyPending.exchange(false))
        self->markHostStateDirty();
    if (self->currentVoiceCount != self->reportedVoiceCount) {
        self->reportedVoiceCount = self->currentVoiceCount;
        if (const clap_host_voice_info_t* voiceInfo = self->host().hostVoiceInfo()) {
            if (voiceInfo->changed)
                self->host().voiceInfoChanged();
            else
                self->reportPartial("clap_host_voice_info is partially implemented");
        }
    }
}
