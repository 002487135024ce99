// Construction, teardown, identity, bus negotiation, the lifecycle calls and
// the engine's host callback of the VST 2 effect.
#include "KT_VST_base.h"
#include "KT_Console.h"

#include "Brindlesky_AudioMan.h"
#include "Brindlesky_EditorControls.h"
#include "KT_Base_View_Interface.h"
#include "KT_AudioMan.h"
#include "KT_Log.h"
#include "KT_MacUtils.h"
#include "KT_ModuleLock.h"
#include "KT_PluginDefinition.h"
#include "KT_ProcessInfo.h"
#include "KT_parameter.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

KT_VST_Clock gClock = nullptr;
KT_VST_EngineFactory gEngineFactory = nullptr;

constexpr const char* kAntiCollideName = "BrindleskyANTICOLLIDE";

KT_AudioMan* makeProductEngine(int32_t pluginCode)
{
    return new Brindlesky_AudioMan(pluginCode);
}

// The host's name, asked once per process when the host gives no product string.
const std::string& processName()
{
    static const std::string name = KT_MacUtils::getProcessName();
    return name;
}

} // namespace

void KT_VST_base::setClock(KT_VST_Clock clock) { gClock = clock; }

void KT_VST_base::setEngineFactory(KT_VST_EngineFactory factory) { gEngineFactory = factory; }

double KT_VST_base::now()
{
    if (gClock)
        return gClock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int32_t KT_VST_base::chooseUniqueID(const KT_PluginDefinition* table, int count, bool& isInstrument)
{
    isInstrument = false;
    if (!table || count < 1)
        return 0;
    isInstrument = table[0].type == KT_PluginDefinition::kInstrument;
    const int32_t id = table[0].pluginCode;
    if (id == 0 || std::strcmp(table[0].name ? table[0].name : "", kAntiCollideName) == 0)
        return id;
    for (int i = 1; i < count && table[i].pluginCode != 0; ++i) {
        if (table[i].name && std::strcmp(table[i].name, kAntiCollideName) == 0) {
            isInstrument = table[i].type == KT_PluginDefinition::kInstrument;
            return table[i].pluginCode;
        }
    }
    return id;
}

VstInt32 KT_VST_base::arrangementTypeFor(int channels)
{
    static constexpr VstInt32 kTypes[] = { kSpeakerArrMono, kSpeakerArrStereo, kSpeakerArr30Music,
                                           kSpeakerArr40Music, kSpeakerArr50, kSpeakerArr51,
                                           kSpeakerArr70Music, kSpeakerArr71Music, kSpeakerArr81Music,
                                           kSpeakerArr81Music };
    return channels >= 1 && channels <= 10 ? kTypes[channels - 1] : kSpeakerArrUserDefined;
}

KT_VST_base::KT_VST_base(audioMasterCallback audioMaster) : AudioEffectX(audioMaster, 1, 1)
{
    debugPrint("preset=%s", programName);
    editorNotices.open(false);

    // Brindlesky's table must be in place before the ID is chosen from it.
    Brindlesky_registerDefinitions();
    Brindlesky_registerEditorControls();
    const int32_t id = chooseUniqueID(getPluginDefinitions(), kMaxPluginDefinitions, isInstrument);
    debugPrint("Setting plugin's unique ID to %d", id);
    setUniqueID(id);

    try {
        start(id);
    } catch (...) {
        // The destructor does not run for a half-built effect: free what it would.
        deallocateArrangement(&plugInput);
        deallocateArrangement(&plugOutput);
        throw;
    }
}

void KT_VST_base::start(int32_t id)
{
    engine.reset(gEngineFactory ? gEngineFactory(id) : makeProductEngine(id));

    // The host writes at most 64 bytes; the rest of the engine-sized buffer keeps it terminated.
    char hostName[KT_AudioMan::kNameSize] = {};
    if (getHostProductString(hostName) && hostName[0]) {
        hostName[sizeof hostName - 1] = 0;
        engine->setHostName(hostName);
    } else {
        engine->setHostName(processName().c_str());
    }
    engine->setPluginAPI("VST2");
    // A VST 2 host lends no loop while no editor is open: the module's private thread runs the engine timer.
    engine->setTimerRunLoop(&KT_TimerWork::loop());
    engine->engage();

    KT_ProcessDescription* description = engine->getPluginConfig();
    if (isInstrument && std::strcmp(engine->getHostName(), "Digital Performer") == 0) {
        debugPrint("fix for Digital Performer VST2 (no inputs)");
        description->inputBusses = 0;
    }
    setNumParams(engine->getNumParameters(true));
    // Scanners read the version from the effect record as often as they ask effGetVendorVersion.
    if (description->Version != 0)
        setVersion(VstInt32(description->Version));

    if (audioMaster) {
        debugPrint("ProcessDescription->inputBusses = %d", int(description->inputBusses));
        const int perBus = int(description->channelsPerBusMax);
        const int inputs = perBus * int(description->inputBusses);
        KT_STD::consolePrintf("setNumInputs ( %d );\n", inputs);
        setNumInputs(inputs);
        const int outputs = perBus * int(description->outputBusses);
        KT_STD::consolePrintf("setNumOutputs ( %d );\n", outputs);
        setNumOutputs(outputs);
        if (description->inputBusses != 0) {
            KT_STD::consolePrintf("allocateArrangement ( &plugInput, %d );\n", inputs);
            allocateArrangement(&plugInput, inputs);
        }
        KT_STD::consolePrintf("allocateArrangement ( &plugOutput, %d );\n", outputs);
        allocateArrangement(&plugOutput, outputs);
        if (perBus == 1 || perBus == 2 || perBus == 6 || perBus == 8) {
            if (plugInput)
                plugInput->type = arrangementTypeFor(perBus);
            if (plugOutput)
                plugOutput->type = arrangementTypeFor(perBus);
        } else {
            debugPrint(KT_LogLevel::warning, "WRONG NUMBER OF CHANNELS - FLEASE PIX!");
        }
        surroundAware = false;
        canProcessReplacing(true);
        debugPrint("LATENCY %s:%d", description->sub, int(description->latencySamples));
        setInitialDelay(VstInt32(description->latencySamples));
        isSynth(isInstrument);
        noTail(false);
        programsAreChunks(true);
    }
    suspend();
    creationTime = now();
    engine->setHostCallback(&KT_VST_base::hostCallbackEntry, this);
    // A product without a key-pressure parameter is normal: looked up without a warning either way.
    const KT_parameter* keys = engine->findParameter("VCC", "KeyP");
    if (!keys || keys->ParamID <= 0)
        keys = engine->findParameter("MIDI", "KeyP");
    keysParameterId = keys ? keys->ParamID : -1;
    timerWork.usePrivateThread();
}

KT_VST_base::~KT_VST_base()
{
    {
        const KT_ModuleLock lock;
        try {
            debugPrint("KT_VST_base::~KT_VST_base ()");
            setEditor(nullptr);
            // Nothing may call into this effect while the engine goes: the timer work stops and the engine
            // forgets its way back here before it is taken apart.
            timerWork.stop();
            if (engine) {
                engine->setHostCallback(nullptr, nullptr);
                if (engine->getNumInstances() == 1)
                    engine->saveMidiSettings();
                engine->disengage();
                engine.reset();
            }
        } catch (...) {
            debugPrint(KT_LogLevel::error, "KT_VST_base::~KT_VST_base: the engine failed while closing");
        }
        deallocateArrangement(&plugInput);
        deallocateArrangement(&plugOutput);
        debugPrint("done KT_VST_base::~KT_VST_base () %s", "Brindlesky");
    } // a stop of the private thread is joined here, with the lock let go
}

void KT_VST_base::close()
{
    // Under the module lock (the dispatcher holds it), which the engine's timer callbacks hold too: the one in
    // flight has ended, and once unhooked none can come while the derived destructors run before ours.
    timerWork.stop();
    if (engine)
        engine->setHostCallback(nullptr, nullptr);
    AudioEffectX::close();
}

VstIntPtr KT_VST_base::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    switch (opcode) {
    case effProcessEvents:
    case effStartProcess:
    case effStopProcess:
        // Hosts send these from their audio thread too; they only queue events and set flags.
        return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    default:
        break;
    }
    VstIntPtr answer = 0;
    {
        const KT_ModuleLock lock;
        answer = AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    }
    // After effClose the host expects no more calls (and the effect is gone).
    if (opcode == effClose)
        return answer;
    // The host's own call, with nothing of ours running around it, on a thread where it takes these marks (its
    // GUI side, never its audio thread).
    if (!KT_ModuleLock::heldHere() && mayMarkHostHere())
        sendOwedMarks();
    // Editor edits the ring had no room for move in as the processing thread empties it (never from that thread:
    // they wait under a lock).
    if (std::this_thread::get_id() != processingThread.load(std::memory_order_relaxed))
        hostEdits.retry();
    return answer;
}

bool KT_VST_base::hostTakesEditsHere() const
{
    // The process's first thread is the host's main thread wherever the instance was made.
    return std::this_thread::get_id() == makingThread || ::gettid() == ::getpid();
}

void KT_VST_base::editorSetParameter(VstInt32 index, float value)
{
    setParameter(index, value);
    editToHost({ KT_VST_HostEdits::kValue, index, value });
}

void KT_VST_base::editToHost(const KT_VST_HostEdits::Edit& edit)
{
    if (hostEdits.waiting() || !hostTakesEditsHere())
        hostEdits.post(edit);
    else
        sendEdit(edit);
}

void KT_VST_base::sendEdit(const KT_VST_HostEdits::Edit& edit)
{
    switch (edit.kind) {
    case KT_VST_HostEdits::kBegin:
        beginEdit(edit.index);
        break;
    case KT_VST_HostEdits::kValue:
        callHost(audioMasterAutomate, edit.index, 0, nullptr, edit.value);
        break;
    case KT_VST_HostEdits::kEnd:
        endEdit(edit.index);
        break;
    }
}

bool KT_VST_base::mayMarkHostHere() const
{
    const std::thread::id here = std::this_thread::get_id();
    return here != processingThread.load(std::memory_order_relaxed) || here == makingThread;
}

void KT_VST_base::sendOwedMarks()
{
    uint32_t marks = owedHostMarks.exchange(0, std::memory_order_acq_rel);
    if (marks & kMarkProgramRenamed) {
        bool renamed = false;
        {
            std::lock_guard<std::mutex> lock(mNameMutex);
            renamed = followEngine();
        }
        // Only a name the host and the editor have not seen yet is news to them.
        if (renamed) {
            editorNotices.post(KT_EditorNoticeQueue::kProgramName);
            marks |= kMarkUpdateDisplay;
        }
    }
    if (marks & kMarkIOChanged)
        ioChanged();
    if (marks & kMarkUpdateDisplay)
        updateDisplay();
}

void KT_VST_base::hostCallbackEntry(int32_t code, int32_t value, void* user)
{
    if (user)
        static_cast<KT_VST_base*>(user)->audioManHostCallback(code, value);
}

void KT_VST_base::audioManHostCallback(int32_t code, int32_t value)
{
    if (!engine)
        return;
    KT_ProcessDescription* description = engine->getPluginConfig();
    switch (code) {
    case KT_HostCode::kLatencyChanged:
        debugPrint("%s VST telling %s about %d samples latency", description->sub, engine->getHostName(),
                   int(description->latencySamples));
        // The record holds the new delay at once; the host hears of it inside its next call off the audio thread.
        setInitialDelay(VstInt32(description->latencySamples));
        oweHost(kMarkIOChanged);
        break;
    case KT_HostCode::kAllParametersChanged:
        // Sent from the thread that renamed the engine's preset, often inside a program change's value block
        // (on the host's audio thread among others), where the name cannot be read: the program's name is the
        // engine's again from now on, and the next host call off the audio thread compares it.
        mEngineRenames.fetch_add(1, std::memory_order_acq_rel);
        oweHost(kMarkProgramRenamed);
        break;
    case KT_HostCode::kParameterChanged: {
        const KT_parameter* p = engine->getParamInfo(value, false);
        if (p && p->kind() == KT_parameter::kKindData)
            editorNotices.post(KT_EditorNoticeQueue::kParameter, value);
        if (!p || p->kind() == KT_parameter::kKindData)
            break;
        const float plain = engine->getParameterValue(value, false);
        const VstInt32 index = (p->loadFlags() & KT_parameter::kAutomatable) && p->publishedIndex >= 0
            ? p->publishedIndex
            : value + kAllParametersBase;
        float normalised = 0.0f;
        if (p->max != p->min)
            normalised = std::fmin(1.0f, std::fmax(0.0f, (plain - p->min) / (p->max - p->min)));
        // Written back to the engine (and an open editor) only: the host hears of it through its own reads.
        setParameter(index, normalised);
        break;
    }
    case KT_HostCode::kTimerTick:
        if (openEditorView)
            openEditorView->applyEngineNotices(editorNotices);
        break;
    default:
        break;
    }
}

void KT_VST_base::suspend()
{
    debugPrint("KT_VST_base::suspend ()");
    if (engine)
        engine->processingStopped();
    renderModeCheckPending = 1;
    debugPrint("done KT_VST_base::suspend ()");
}

void KT_VST_base::resume()
{
    AudioEffectX::resume();
    debugPrint("KT_VST_base::resume ()");
    if (engine) {
        engine->reset();
        // Hosts automate from their audio thread and restore chunks on the main thread, even before the
        // first block: from here on both hand their changes to the blocks.
        engine->processingStarted();
    }
    renderModeCheckPending = 1;
    debugPrint("done KT_VST_base::resume ()");
}

VstInt32 KT_VST_base::startProcess()
{
    renderModeCheckPending = 1;
    return 1;
}

VstInt32 KT_VST_base::stopProcess()
{
    renderModeCheckPending = 1;
    return 1;
}

void KT_VST_base::setSampleRate(float rate)
{
    AudioEffectX::setSampleRate(rate);
    if (!engine)
        return;
    if (!(rate > 0.0f) || !std::isfinite(rate)) {
        debugPrint(KT_LogLevel::warning, "KT_VST_base::setSampleRate: refusing sample rate %f", double(rate));
        return;
    }
    if (KT_ProcessInfo* info = engine->getProcessInfo()) {
        info->sampleRateDouble = double(rate);
        info->sampleRate = rate;
        info->sampleTimeDouble = 1.0 / double(rate);
        info->sampleTime = 1.0f / rate;
        info->sampleRateInt = int32_t(rate);
    }
    engine->reset();
}

void KT_VST_base::allocateTyped(VstSpeakerArrangement** arrangement, int channels, bool logWrongCount)
{
    allocateArrangement(arrangement, channels);
    const VstInt32 type = arrangementTypeFor(channels);
    if (type == kSpeakerArrUserDefined && logWrongCount)
        debugPrint(KT_LogLevel::warning, "WRONG NUMBER OF CHANNELS - FLEASE PIX!");
    if (*arrangement && type != kSpeakerArrUserDefined)
        (*arrangement)->type = type;
}

bool KT_VST_base::setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output)
{
    if (!engine)
        return true;
    if (!input || !output)
        return false;
    surroundAware = true;
    const KT_ProcessDescription* description = engine->getPluginConfig();
    const int perBus = int(description->channelsPerBusMax);
    const uint32_t maxIn = description->channelsPerBusMax * description->inputBusses;
    debugPrint("KT_VST_base::setSpeakerArrangement, pluginInput->numChannels = %d, "
               "ProcessDescription->channelsPerBus * ProcessDescription->inputBusses = %d",
               input->numChannels, int(maxIn));
    bool inputAccepted = uint32_t(input->numChannels) <= maxIn && matchArrangement(&plugInput, input);
    if (!inputAccepted)
        allocateTyped(&plugInput, perBus, false);
    bool accepted = false;
    if (output->numChannels > perBus || !matchArrangement(&plugOutput, output))
        allocateTyped(&plugOutput, perBus, false);
    else
        accepted = inputAccepted;
    debugPrint("resulting in SpeakerArrangement plugInput->numChannels %d - plugOutput->numChannels %d",
               plugInput ? plugInput->numChannels : 0, plugOutput ? plugOutput->numChannels : 0);
    return accepted;
}

bool KT_VST_base::getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output)
{
    *input = plugInput;
    *output = plugOutput;
    surroundAware = true;
    return true;
}

void KT_VST_base::inputConnected(VstInt32 index, bool state) { debugPrint("inputConnected %d %d", index, int(state)); }

bool KT_VST_base::getEffectName(char* name)
{
    vst2CopyText(name, engine ? engine->getPluginConfig()->sub : "empty fx", kVstMaxEffectNameLen);
    return true;
}

bool KT_VST_base::getProductString(char* text)
{
    vst2CopyText(text, engine ? engine->getPluginConfig()->name : "empty fx", kVstMaxProductStrLen);
    return true;
}

bool KT_VST_base::getVendorString(char* text)
{
    if (!engine) {
        vst2CopyText(text, "y-zo fx", kVstMaxVendorStrLen);
        return true;
    }
    debugPrint("KT_VST_base::getVendorString (char* text)");
    vst2CopyText(text, engine->getPluginConfig()->manufacturer, kVstMaxVendorStrLen);
    debugPrint("/ KT_VST_base::getVendorString (char* text)");
    return true;
}

VstInt32 KT_VST_base::getVendorVersion() { return engine ? VstInt32(engine->getPluginConfig()->Version) : 0; }

VstPlugCategory KT_VST_base::getPlugCategory() { return isInstrument ? kPlugCategSynth : kPlugCategEffect; }

VstInt32 KT_VST_base::canDo(char* text)
{
    static constexpr const char* kYes[] = { "receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo",
                                            "2in2out", "plugAsChannelInsert", "plugAsSend" };
    for (const char* yes : kYes) {
        if (std::strcmp(text, yes) == 0)
            return 1;
    }
    return 0;
}
