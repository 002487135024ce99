// The CLAP plug-in's life cycle: construction with its engine, start-up,
// activation with sample rate, timer and latency report, the audio-port and
// note-port model, render mode, thread pool and the log mirror.
#include "KT_CLAP_Plugin.h"

#include "KT_CLAP_EditorLoop.h"
#include "KT_CLAP_Entry.h"
#include "KT_CLAP_View_Interface.h"
#include "KT_CocoaEditorWindow.h"

#include "Brindlesky_AudioMan.h"
#include "KT_Log.h"
#include "KT_ParaMan.h"
#include "KT_PluginDefinition.h"
#include "KT_ProcessInfo.h"
#include "KT_parameter.h"

#include "PlatformRunLoop.h"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

// The row's position is the configuration's id, so reordering the rows would change which layout
// an id selects.
struct PortsConfigRow {
    const char* name;
    const char* portType;
};

// Configuration i has i + 1 channels on its main ports.
constexpr PortsConfigRow kPortsConfigs[8] = {
    { "Mono", CLAP_PORT_MONO },        { "Stereo", CLAP_PORT_STEREO }, { "LRC", CLAP_PORT_SURROUND },
    { "LRC+LFE", CLAP_PORT_SURROUND }, { "5.0", CLAP_PORT_SURROUND },  { "5.1", CLAP_PORT_SURROUND },
    { "6.0", CLAP_PORT_SURROUND },     { "7.1", CLAP_PORT_SURROUND },
};

// The channel order a surround request must follow, as a prefix.
constexpr uint8_t kSurroundOrder[8] = { CLAP_SURROUND_FL, CLAP_SURROUND_FR, CLAP_SURROUND_FC, CLAP_SURROUND_LFE,
                                        CLAP_SURROUND_BL, CLAP_SURROUND_BR, CLAP_SURROUND_SL, CLAP_SURROUND_SR };

// Every count other than one or two is called surround, so 6 channels give surround.
const char* portTypeFor(uint32_t channels)
{
    return channels == 1 ? CLAP_PORT_MONO : channels == 2 ? CLAP_PORT_STEREO : CLAP_PORT_SURROUND;
}

// Looks the definition up by the engine's plug-in ID. Null without an engine or a match, which the
// port queries answer with zero or false.
const KT_PluginDefinition* definitionOf(KT_AudioMan* engine)
{
    return engine ? findPluginDefinition(engine->getPluginID()) : nullptr;
}

// The steady clock does not jump when the system time is changed, so differences between two
// readings stay meaningful.
double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// Both hooks are shared by all instances. While null, time comes from the steady clock and the
// engine is a Brindlesky_AudioMan; the engine hook is read during construction, so it has to be
// set before that.
KT_CLAP_Plugin::Clock KT_CLAP_Plugin::sClock = nullptr;
KT_CLAP_Plugin::EngineFactory KT_CLAP_Plugin::sEngineFactory = nullptr;

void KT_CLAP_Plugin::setClock(Clock clock) noexcept { sClock = clock; }

void KT_CLAP_Plugin::setEngineFactory(EngineFactory factory) noexcept { sEngineFactory = factory; }

double KT_CLAP_Plugin::now() noexcept { return sClock ? sClock() : steadySeconds(); }

// True for the first kInitialRestoreSeconds after init took its time stamp, exclusive of the end
// itself.
bool KT_CLAP_Plugin::withinInitialRestore() const noexcept
{
    return now() - creationAbsoluteTime < kInitialRestoreSeconds;
}

// The index must lie within the descriptor list, as the entry is dereferenced without a check;
// factoryCreate passes the position it has just found there.
KT_CLAP_Plugin::KT_CLAP_Plugin(int index, const clap_host_t* clapHost)
    : Plugin(&KT_CLAP::descriptorEntry(uint32_t(index))->descriptor, clapHost)
    , definitionIndex(index)
{
    // Keys are the names under which a format wrapper introduces itself as the host, values the
    // API name the engine is told instead of "CLAP".
    wrapperHosts["Clap-As-VST3-Wrapper"] = "VST3*";
    wrapperHosts["Clap-As-AUV2-Wrapper"] = "AUv2*";
    const KT_PluginDefinition* definition = KT_CLAP::descriptorEntry(uint32_t(index))->definition;
    audioMan = sEngineFactory ? sEngineFactory(definition->pluginCode) : new Brindlesky_AudioMan(definition->pluginCode);
    audioMan->setPluginAPI("CLAP");
    const char* hostName = host().name();
    audioMan->setHostName(hostName);
    const auto wrapper = wrapperHosts.find(hostName);
    if (wrapper != wrapperHosts.end()) {
        // Replaces the "CLAP" set above, so the engine sees the format the user's host really
        // loads.
        audioMan->setPluginAPI(wrapper->second.c_str());
        debugPrint("Wrapper Version: %s", host().version());
    }
    editorNotices.open(false);
    // Room is made ahead of time, so adding up to this many entries later needs no allocation.
    pendingNoteEnds.reserve(256);
    guiHeldParameters.reserve(64);
    const KT_PluginDefinition* own = definitionOf(audioMan);
    // Configuration 1 is stereo and 0 is mono, so a product allowing two or more channels per bus
    // starts in stereo. Port queries read currentPortsConfig, which therefore needs a value before
    // the host asks.
    if (!audioPortsSetConfig(own && own->channelsPerBusMax > 1 ? 1 : 0))
        debugPrint(KT_LogLevel::error, "CLAP: Failed to set default audio port configuration!");
}

KT_CLAP_Plugin::~KT_CLAP_Plugin()
{
    // The editor and its timer work go first, then the engine forgets its way back here: nothing calls into
    // this plug-in while the engine is taken apart.
    guiDestroy();
    if (audioMan) {
        audioMan->setHostCallback(nullptr, nullptr);
        audioMan->setIdleCallback(nullptr, nullptr);
        // An exception leaving a destructor would end the process, so a failing shutdown is logged
        // and the engine is still deleted below.
        try {
            // The last living instance writes the MIDI settings, and does so before disengage
            // while the engine is still running.
            if (audioMan->getNumInstances() == 1)
                audioMan->saveMidiSettings();
            audioMan->disengage();
        } catch (...) {
            debugPrint(KT_LogLevel::error, "KT_CLAP_Plugin::~KT_CLAP_Plugin: the engine failed to shut down");
        }
        delete audioMan;
        audioMan = nullptr;
    }
}

//---------------------------------------------------------------------- reports

void KT_CLAP_Plugin::reportFailure(const char* message) noexcept { hostMisbehaving(message); }

// Just logs, and is const so that const queries could use it too; it serves hosts whose extension
// record lacks some function pointers.
void KT_CLAP_Plugin::reportPartial(const char* message) const noexcept { log(CLAP_LOG_HOST_MISBEHAVING, message); }

void KT_CLAP_Plugin::onLogMessage(clap_log_severity, const char* message) noexcept
{
    if (message)
        debugPrint("[CLAP] %s", message);
}

//---------------------------------------------------------------------- start-up

bool KT_CLAP_Plugin::init()
{
    // CLAP lets a plug-in query host extensions from init onwards, not while it is being created,
    // which is why this is not in the constructor.
    const clap_host_thread_pool_t* pool = host().hostThreadPool();
    debugPrint("CLAP host supports thread pool: %s", pool && pool->request_exec ? "yes" : "no");
    if (pool && !pool->request_exec)
        reportPartial("clap_host_thread_pool is partially implemented");
    if (pool && pool->request_exec) {
        // Set before engage so the engine can find it from the start. The host answers a request
        // by calling threadPoolExec once per task index; a negative count is sent as zero rather
        // than wrapping to a huge unsigned number.
        audioMan->threadPoolExecutor = [this](int tasks) {
            return host().threadPoolRequestExec(uint32_t(tasks < 0 ? 0 : tasks));
        };
    }
    // Parameters are looked up and changed below, so the engine is engaged first.
    audioMan->engage();
    if (KT_ParaMan* core = audioMan->getParaMan())
        core->setParameterChangeListener(this);
    if (const KT_parameter* file = audioMan->findParameter("PCore", "PFile")) {
        const auto* text = static_cast<const char*>(audioMan->getParameterValueComplex(file->ParamID));
        // The engine's own first patch name means no preset just as the placeholders do.
        if (text
            && (std::strcmp(text, "default.z2i") == 0 || std::strcmp(text, "...") == 0
                || std::strcmp(text, "initialize.z2i") == 0))
            audioMan->setParameterValueComplex(file->ParamID, "initialize", int(sizeof "initialize"));
    }
    audioMan->setRenderMode(0);
    // Installed after the patch name was replaced, so that change does not travel through
    // audioManHostCallback.
    audioMan->setHostCallback(&KT_CLAP_Plugin::audioManHostCallback, this);
    audioMan->setIdleCallback(&KT_CLAP_Plugin::onEngineIdle, this);
    debugPrint("KT_CLAP_Plugin::init with latency of %d samples", int(audioMan->getPluginConfig()->latencySamples));
    // The initial restore window is measured from here, not from construction.
    creationAbsoluteTime = now();
    int value = 0;
    // A preference that is missing or zero counts as off. The variable is cleared again before the
    // next lookup so the first result cannot carry over.
    prefixParamNamesWithModule = audioMan->getPreferenceValue("PrefixParamNamesWithModule", value) && value != 0;
    value = 0;
    shortModuleName = audioMan->getPreferenceValue("ShortModuleName", value) && value != 0;
    return true;
}

//---------------------------------------------------------------------- activation

void KT_CLAP_Plugin::setSampleRate(double rate)
{
    if (!audioMan) {
        reportFailure("KT_CLAP_Plugin::setSampleRate failed because AudioMan is NULL");
        return;
    }
    KT_ProcessInfo* info = audioMan->getProcessInfo();
    if (!info) {
        reportFailure("KT_CLAP_Plugin::setSampleRate failed because globals is NULL");
        return;
    }
    // Rate and period are kept in single and double precision, and as an integer with the fraction
    // dropped: 48000 gives a period of about 20.8 microseconds, and 44100.5 an integer rate of
    // 44100.
    info->sampleRate = float(rate);
    info->sampleTime = float(1.0 / rate);
    info->sampleRateDouble = rate;
    info->sampleTimeDouble = 1.0 / rate;
    info->sampleRateInt = int32_t(rate);
    // Comes after all rate fields are written, so whatever the reset derives from them uses the
    // new rate.
    audioMan->reset();
}

bool KT_CLAP_Plugin::activate(double sampleRate, uint32_t, uint32_t)
{
    setSampleRate(sampleRate);
    const clap_host_timer_support_t* timers = host().hostTimerSupport();
    if (timers) {
        if (timers->register_timer && timers->unregister_timer) {
            clap_id id = CLAP_INVALID_ID;
            // Asks for a call about every 33 ms, roughly 30 times a second. deactivate gives this
            // timer back if registration succeeded.
            timerRegistered = host().timerSupportRegister(33, &id);
            timerId = id;
        } else {
            reportPartial("clap_timer_support is partially implemented");
        }
    }
    const clap_host_latency_t* latency = host().hostLatency();
    // CLAP allows a latency change to be announced during activation, so one noted earlier is
    // delivered here. The mark is cleared before the call, and stays set when the host lacks the
    // function.
    if (latencyChangePending && latency) {
        if (latency->changed) {
            latencyChangePending = false;
            host().latencyChanged();
        } else {
            reportPartial("clap_host_latency is partially implemented");
        }
    }
    if (audioMan)
        audioMan->processingStarted();
    return true;
}

void KT_CLAP_Plugin::stopProcessing()
{
    // Still active: the host may flush parameters on the audio thread while its main thread loads a state,
    // so changes from every thread keep waiting for the next block (or deactivate). This thread may end and
    // its id go to another: it stops counting as the audio thread.
    if (audioMan)
        audioMan->processingPaused();
}

void KT_CLAP_Plugin::deactivate()
{
    if (audioMan)
        audioMan->processingStopped();
    // The flag makes a second call harmless, and skips the call when activation got no timer.
    if (timerRegistered) {
        host().timerSupportUnregister(timerId);
        timerRegistered = false;
    }
}

void KT_CLAP_Plugin::reset()
{
    if (!audioMan) {
        reportFailure("KT_CLAP_Plugin::reset failed because AudioMan is NULL");
        return;
    }
    audioMan->reset();
}

const void* KT_CLAP_Plugin::extension(const char* id)
{
    // Wrappers presenting the plug-in as VST 3 ask the instance for this record.
    if (std::strcmp(id, CLAP_PLUGIN_AS_VST3) == 0)
        return &KT_CLAP::kPluginAsVst3;
    return nullptr;
}

//---------------------------------------------------------------------- latency, render, pool, timer

uint32_t KT_CLAP_Plugin::latencyGet() const { return audioMan ? audioMan->getHostLatency() : 0; }

bool KT_CLAP_Plugin::renderSetMode(clap_plugin_render_mode mode)
{
    // Any other mode is refused and leaves the engine's current mode as it was.
    if (mode != CLAP_RENDER_REALTIME && mode != CLAP_RENDER_OFFLINE)
        return false;
    if (audioMan)
        audioMan->setRenderMode(mode == CLAP_RENDER_OFFLINE ? 1 : 0);
    return true;
}

// Runs on the host's pool threads, possibly several at once with different indices, as the second
// half of a request made through threadPoolExecutor.
void KT_CLAP_Plugin::threadPoolExec(uint32_t taskIndex)
{
    if (audioMan && audioMan->threadPoolTask)
        audioMan->threadPoolTask(int(taskIndex));
}

void KT_CLAP_Plugin::onTimer(clap_id id)
{
    // The editor may have a timer of its own besides the activation timer. Its tick does one pass
    // of editor work and returns, so the run loop below is not driven by it.
    if (editorLoop && editorLoop->ownsTimer(id)) {
        KT_TimerWork::runPass();
        return;
    }
    // Ignores ticks for unknown ids and any that arrive after deactivate has given the timer back.
    if (!timerRegistered || id != timerId)
        return;
    // The framework's timers and descriptor sources (the engine timer among them) live on this thread's run
    // loop, which only the host's main loop drives in a plug-in.
    platform::RunLoop::current().runUntilIdle(platform::RunLoopMode::Default);
    // An open editor wants the engine's idle step more often than the engine timer's.
    if (viewInterface)
        onEngineIdle(this);
}

//---------------------------------------------------------------------- audio ports

uint32_t KT_CLAP_Plugin::audioPortsCount(bool isInput) const
{
    const KT_PluginDefinition* definition = definitionOf(audioMan);
    if (!definition)
        return 0;
    return uint32_t(isInput ? definition->inputBusses : definition->outputBusses);
}

bool KT_CLAP_Plugin::audioPortsInfo(uint32_t index, bool isInput, clap_audio_port_info_t* info) const
{
    if (!audioMan || !info)
        return false;
    // Port and channel counts come from the configuration selected last, so a successful
    // audioPortsSetConfig changes the answers given here.
    const clap_audio_ports_config_t& config = currentPortsConfig;
    const uint32_t ports = isInput ? config.input_port_count : config.output_port_count;
    const uint32_t channels = isInput ? config.main_input_channel_count : config.main_output_channel_count;
    std::memset(info, 0, sizeof *info);
    // Zero is a valid port id, the main port's own, so the cleared record would wrongly offer
    // in-place processing; the invalid id says there is no pair.
    info->in_place_pair = CLAP_INVALID_ID;
    if (index == 0 && ports > 0) {
        info->id = 0;
        std::snprintf(info->name, sizeof info->name, "%s", isInput ? "Main Input" : "Main Output");
        info->flags = CLAP_AUDIO_PORT_IS_MAIN;
        info->channel_count = channels;
        info->port_type = portTypeFor(channels);
        return true;
    }
    // A second input exists where the product has a sidechain, and it follows the main input's
    // channel count. It carries no main flag.
    if (index == 1 && isInput && ports >= 2) {
        info->id = 1;
        std::snprintf(info->name, sizeof info->name, "%s", "Auxiliary");
        info->channel_count = channels;
        info->port_type = portTypeFor(channels);
        return true;
    }
    return false;
}

uint32_t KT_CLAP_Plugin::audioPortsConfigCount() const
{
    const KT_PluginDefinition* definition = definitionOf(audioMan);
    // One configuration per channel count up to the product's maximum: a maximum of 2 offers ids 0
    // and 1, mono and stereo.
    return definition && definition->channelsPerBusMax > 0 ? uint32_t(definition->channelsPerBusMax) : 0;
}

bool KT_CLAP_Plugin::audioPortsGetConfig(uint32_t index, clap_audio_ports_config_t* config) const
{
    const KT_PluginDefinition* definition = definitionOf(audioMan);
    if (!config || !definition || index >= audioPortsConfigCount())
        return false;
    // The name table has eight rows, so a product allowing more channels per bus gets no
    // configuration beyond 7.1.
    if (index >= 8) {
        debugPrint(KT_LogLevel::warning, "Unknown configuration!");
        return false;
    }
    std::memset(config, 0, sizeof *config);
    config->id = index;
    std::snprintf(config->name, sizeof config->name, "%s", kPortsConfigs[index].name);
    config->input_port_count = uint32_t(definition->inputBusses);
    config->output_port_count = uint32_t(definition->outputBusses);
    config->has_main_input = true;
    // Input and output always get the same width: index 5 means 6 channels on each side, named
    // "5.1".
    config->main_input_channel_count = index + 1;
    config->main_input_port_type = kPortsConfigs[index].portType;
    config->has_main_output = true;
    config->main_output_channel_count = index + 1;
    config->main_output_port_type = kPortsConfigs[index].portType;
    return true;
}

bool KT_CLAP_Plugin::audioPortsSetConfig(clap_id configId)
{
    // Filled in a local copy first, so a refused id leaves the current configuration untouched.
    clap_audio_ports_config_t config;
    std::memset(&config, 0, sizeof config);
    if (!audioPortsGetConfig(configId, &config))
        return false;
    currentPortsConfig = config;
    debugPrint("KT_CLAP_Plugin::audioPortsSetConfig set to ID %d", int(configId));
    return true;
}

bool KT_CLAP_Plugin::configurableAudioPortsCanApplyConfiguration(
    const clap_audio_port_configuration_request_t* requests, uint32_t count) const
{
    const KT_PluginDefinition* definition = definitionOf(audioMan);
    if (!definition) {
        debugPrint("KT_CLAP_Plugin::configurableAudioPortsCanApplyConfiguration: AudioMan unavailable!");
        return false;
    }
    // Applying selects the configuration by the first request's channel count: a list that names none
    // could not be applied, so the host must not be told it can.
    if (count == 0 || !requests || requests[0].channel_count == 0)
        return false;
    // Holds the last nonzero channel count. All nonzero counts must agree because one
    // configuration covers every port: 2, 0, 2 passes while 2, 1 is refused.
    uint32_t remembered = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const clap_audio_port_configuration_request_t& request = requests[i];
        const uint32_t channels = request.channel_count;
        if (channels > uint32_t(definition->channelsPerBusMax))
            return false;
        if (channels != 0 && remembered != 0 && channels != remembered)
            return false;
        // A missing type is treated as an empty string, which matches neither comparison, so the
        // request is judged by its channel count and port index alone.
        const char* type = request.port_type ? request.port_type : "";
        if (std::strcmp(type, CLAP_PORT_AMBISONIC) == 0)
            debugPrint("KT_CLAP_Plugin::configurableAudioPortsCanApplyConfiguration: Received ambisonics request. "
                       "Not supported but will continue to process.");
        if (request.is_input && request.port_index >= 2) {
            debugPrint("KT_CLAP_Plugin::configurableAudioPortsCanApplyConfiguration: Received port index %d as "
                       "input. We don't yet support more than two input ports!",
                       int(request.port_index));
            return false;
        }
        if (!request.is_input && request.port_index != 0) {
            debugPrint("KT_CLAP_Plugin::configurableAudioPortsCanApplyConfiguration: Received port index %d as "
                       "output. We don't yet support more than one output port!",
                       int(request.port_index));
            return false;
        }
        // The channel map has to match the fixed order from its start: 3 channels must be front
        // left, front right, front centre. A missing map is refused, and the limit of 8 keeps the
        // loop within kSurroundOrder.
        if (std::strcmp(type, CLAP_PORT_SURROUND) == 0 && channels != 0) {
            const auto* map = static_cast<const uint8_t*>(request.port_details);
            if (channels > 8 || !map)
                return false;
            for (uint32_t c = 0; c < channels; ++c)
                if (map[c] != kSurroundOrder[c])
                    return false;
        }
        if (channels != 0)
            remembered = channels;
    }
    return true;
}

bool KT_CLAP_Plugin::configurableAudioPortsApplyConfiguration(
    const clap_audio_port_configuration_request_t* requests, uint32_t count)
{
    // Whatever the check refuses is refused here too, with the ports left as they are.
    if (!configurableAudioPortsCanApplyConfiguration(requests, count))
        return false;
    // Configuration ids are one below the channel count, so 1 channel selects id 0 and 6 select id
    // 5. The check has ruled out zero, which would wrap round here.
    return audioPortsSetConfig(requests[0].channel_count - 1);
}

//---------------------------------------------------------------------- note ports

uint32_t KT_CLAP_Plugin::notePortsCount(bool isInput) const { return isInput ? 1 : 0; }

bool KT_CLAP_Plugin::notePortsInfo(uint32_t index, bool isInput, clap_note_port_info_t* info) const
{
    if (!info || index != 0 || !isInput)
        return false;
    std::memset(info, 0, sizeof *info);
    info->id = 0;
    // A bit mask of what the port accepts; the preferred dialect on the next line has to be one of
    // these bits.
    info->supported_dialects = CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI | CLAP_NOTE_DIALECT_MIDI_MPE;
    info->preferred_dialect = CLAP_NOTE_DIALECT_CLAP;
    std::snprintf(info->name, sizeof info->name, "%s", "MIDI Input");
    return true;
}
