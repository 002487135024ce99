// The audio-thread side of the VST 2 effect: buffers and transport into the
// engine's process record, the render call, and the block's MIDI.
#include "KT_VST_base.h"

#include "KT_AudioMan.h"
#include "KT_Log.h"
#include "KT_ProcessInfo.h"

#include <atomic>
#include <cmath>

namespace {

static_assert(std::atomic<std::thread::id>::is_always_lock_free, "the processing thread is noted without a lock");

// Shared by every instance of the process; they only limit logging.
std::atomic<bool> gArrangementLogged { false };
std::atomic<bool> gProcessLogged { false };

constexpr VstInt32 kTimeRequest = kVstTransportPlaying | kVstTransportCycleActive | kVstPpqPosValid | kVstTempoValid
    | kVstBarsValid | kVstCyclePosValid | kVstTimeSigValid | kVstClockValid;
constexpr double kDefaultTempo = 120.0;

} // namespace

void KT_VST_base::processReplacing16742(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    noteProcessingThread();
    hostEdits.deliver([this](const KT_VST_HostEdits::Edit& edit) { sendEdit(edit); });
    if (sampleFrames < 1 || !engine)
        return;
    KT_ProcessInfo* info = engine->getProcessInfo();
    if (!info)
        return;

    if (renderModeCheckPending.load(std::memory_order_relaxed) || engine->getRenderMode() == 1) {
        const VstInt32 level = getCurrentProcessLevel();
        int mode = -1;
        if (level == kVstProcessLevelOffline)
            mode = 1;
        else if (level >= kVstProcessLevelUser && level <= kVstProcessLevelPrefetch)
            mode = 0;
        engine->setRenderMode(mode);
        renderModeCheckPending.store(0, std::memory_order_relaxed);
    }

    const KT_ProcessDescription* description = engine->getPluginConfig();
    int inputBusses = 0;
    if (!isInstrument && plugInput) {
        const uint32_t perBus = description->channelsPerBusMax ? description->channelsPerBusMax : 1;
        inputBusses = int(uint32_t(plugInput->numChannels) / perBus);
        if (inputBusses == 0)
            inputBusses = 1;
    }
    if (!surroundAware)
        mapPlainStereo(inputs, outputs, inputBusses);
    else
        mapByArrangement(inputs, outputs, inputBusses);

    readTransport(sampleFrames);
    engine->render();
}

void KT_VST_base::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    processReplacing16742(inputs, outputs, sampleFrames);
}

void KT_VST_base::process(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    if (!gProcessLogged.exchange(true))
        debugPrint("VST2.4 doesn't support process() anymore!");
    processReplacing(inputs, outputs, sampleFrames);
}

// The host's channel pointers: as many as the record announces, and none when it passes no array.
static float* hostChannel(float** channels, int index, int count)
{
    return channels && index < count ? channels[index] : nullptr;
}

void KT_VST_base::mapPlainStereo(float** inputs, float** outputs, int inputBusses)
{
    KT_ProcessInfo* info = engine->getProcessInfo();
    const int numIn = cEffect.numInputs;
    const int numOut = cEffect.numOutputs;
    info->sideChains[0] = info->sideChains[1] = nullptr;
    if (inputBusses >= 1) {
        info->inputs[0] = hostChannel(inputs, 0, numIn);
        info->inputs[1] = hostChannel(inputs, 1, numIn);
        if (inputBusses > 1 && hostChannel(inputs, 2, numIn)) {
            info->sideChains[0] = hostChannel(inputs, 2, numIn);
            info->sideChains[1] = hostChannel(inputs, 3, numIn);
        }
    } else {
        info->inputs[0] = info->inputs[1] = nullptr;
    }
    info->outputs[0] = hostChannel(outputs, 0, numOut);
    info->outputs[1] = hostChannel(outputs, 1, numOut);
}

void KT_VST_base::mapByArrangement(float** inputs, float** outputs, int inputBusses)
{
    KT_ProcessInfo* info = engine->getProcessInfo();
    const bool firstTime = !gArrangementLogged.load(std::memory_order_relaxed);
    const int inChannels = plugInput ? plugInput->numChannels : 0;
    const int outChannels = plugOutput ? plugOutput->numChannels : 0;
    if (firstTime) {
        debugPrint("SurroundAware! numInputBusses = %d", inputBusses);
        debugPrint("plugOutput->numChannels = %d", outChannels);
        if (inputBusses == 0) {
            debugPrint(KT_LogLevel::error, "ERROR?: SurroundAware but busses == 0? not sure we cover that case at the moment?");
        } else {
            debugPrint("VST2ProcessReplacing(): numInputBusses = %d, numChannels = %d", inputBusses, inChannels);
            if (inputBusses == 2 && inChannels == 4)
                debugPrint("yo, stereo input + stereo sidechain");
            else if (inputBusses == 1 && inChannels == 2)
                debugPrint("hm, stereo input.. and nothing else.. thanks host.");
        }
        gArrangementLogged.store(true, std::memory_order_relaxed);
    }

    const int numIn = cEffect.numInputs;
    if (inputBusses == 0) {
        info->inputs[0] = info->inputs[1] = nullptr;
    } else {
        const int perBus = inChannels / inputBusses;
        for (int i = 0; i < KT_ProcessInfo::kMaxChannels; ++i) {
            info->inputs[i] = nullptr;
            info->sideChains[i] = nullptr;
            if (i < perBus)
                info->inputs[i] = hostChannel(inputs, i, numIn);
            else if (i < inChannels)
                info->sideChains[i - perBus] = hostChannel(inputs, i, numIn);
        }
        // A mono main input and a mono side-chain both reach the stereo engine.
        if (inputBusses == 2 && inChannels == 2) {
            info->inputs[1] = info->inputs[0];
            info->sideChains[1] = info->sideChains[0];
        }
    }

    const int numOut = cEffect.numOutputs;
    for (int i = 0; i < KT_ProcessInfo::kMaxChannels; ++i)
        info->outputs[i] = i < outChannels ? hostChannel(outputs, i, numOut) : nullptr;
    if (outChannels == 1)
        info->outputs[1] = info->outputs[0];
}

void KT_VST_base::readTransport(VstInt32 sampleFrames)
{
    KT_ProcessInfo* info = engine->getProcessInfo();
    double quartersPerBar = 4.0;
    double tempo = kDefaultTempo;
    double position = 0.0;
    double barStart = 0.0;
    bool playing = false;
    if (const VstTimeInfo* time = getTimeInfo(kTimeRequest)) {
        // Each value counts only with its valid flag: what the host leaves out keeps the value it has without
        // time information.
        const VstInt32 flags = time->flags;
        const bool cycle = (flags & kVstCyclePosValid) != 0;
        if (cycle) {
            info->loopStartQuarter = time->cycleStartPos;
            info->loopEndQuarter = time->cycleEndPos;
        }
        info->loopActive = cycle && (flags & kVstTransportCycleActive) ? 1 : 0;
        if (flags & kVstTransportChanged)
            engine->notifyTransportChanged();
        // A host without a time signature sends zeros: a bar then stays four quarters long.
        if ((flags & kVstTimeSigValid) && time->timeSigNumerator > 0 && time->timeSigDenominator > 0)
            quartersPerBar = double(time->timeSigNumerator) * 4.0 / double(time->timeSigDenominator);
        if ((flags & kVstTempoValid) && std::isfinite(time->tempo) && time->tempo > 0.0)
            tempo = time->tempo;
        if (flags & kVstPpqPosValid)
            position = time->ppqPos;
        if (flags & kVstBarsValid)
            barStart = time->barStartPos;
        playing = (flags & kVstTransportPlaying) != 0;
    }
    info->QuartersPerBar = float(quartersPerBar);
    info->numSamples = sampleFrames;
    info->tempo = tempo;
    setCurrentQuarter(info, playing, position, barStart);
    info->UpBeatQuarter = barStart;
}

VstInt32 KT_VST_base::processEvents(VstEvents* events)
{
    noteProcessingThread();
    if (!events || !engine)
        return 1;
    for (VstInt32 i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = events->events[i];
        if (!event || event->type != kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        const auto* bytes = reinterpret_cast<const uint8_t*>(midi->midiData);
        // An offset before the block plays at its start.
        const uint32_t time = midi->deltaFrames > 0 ? uint32_t(midi->deltaFrames) : 0u;
        // A program change also renames this effect's program (the name follows the engine's preset from its
        // block on); every other channel message is the engine's. Hosts take audioMasterUpdateDisplay as a
        // changed project and do not expect it from their audio thread: it is owed, and sent inside the host's
        // next call from another thread.
        if ((bytes[0] & 0xF0) == 0xC0) {
            if (engine->setMidiProgram(bytes[1] & 0x7F)) {
                oweHost(kMarkUpdateDisplay);
                editorNotices.post(KT_EditorNoticeQueue::kPreset);
            }
        } else {
            engine->addRawMidi(bytes, time);
        }
    }
    return 1;
}
