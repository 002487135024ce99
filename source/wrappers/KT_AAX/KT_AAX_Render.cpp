/*
 * Renders one audio block for the plug-in instances the host lists. The mono and stereo entry
 * points choose a template variant, renderAll walks the list, and renderInstance passes on MIDI,
 * fills the engine's KT_ProcessInfo with channel pointers and transport, then renders or bypasses.
 * That record is how the block reaches the engine, so it must be complete before the engine runs.
 */
#include "KT_AAX_Render.h"

#include "KT_AudioMan.h"
#include "KT_Log.h"
#include "KT_ProcessDescription.h"
#include "KT_ProcessInfo.h"

#include <cstring>

namespace {

constexpr double kDefaultTempo = 120.0;
constexpr uint32_t kDefaultTicksPerQuarter = 192;

/** Writes the host transport into the process record. */
void readTransport(KT_ProcessInfo* info, AAX_ITransport* transport, int32_t samples)
{
    info->numSamples = samples;
    // Without a transport the song stands still: the record's own position is handed back, at 120
    // BPM and four quarters per bar.
    if (!transport) {
        info->tempo = kDefaultTempo;
        info->QuartersPerBar = 4.0f;
        setCurrentQuarter(info, false, info->inQuarter, info->UpBeatQuarter);
        return;
    }
    bool playing = false;
    transport->IsTransportPlaying(&playing);
    // The results of the transport calls are not checked, so each variable starts with a value
    // that can be used if a call leaves it alone.
    double tempo = kDefaultTempo;
    int64_t ticks = 0;
    uint32_t ticksPerQuarter = 0;
    transport->GetCurrentTempo(&tempo);
    transport->GetCurrentTickPosition(&ticks);
    transport->GetTicksPerQuarter(&ticksPerQuarter);
    // This value divides every tick position below, so it must not be 0.
    if (ticksPerQuarter == 0) ticksPerQuarter = kDefaultTicksPerQuarter;
    if (tempo < 10.0) tempo = kDefaultTempo;
    const double tpq = double(ticksPerQuarter);
    const double position = double(ticks) / tpq;

    int64_t sampleLocation = 0;
    int32_t bars = 0, beat = 0;
    int64_t displayTicks = 0;
    transport->GetCurrentNativeSampleLocation(&sampleLocation);
    transport->GetBarBeatPosition(&bars, &beat, &displayTicks, sampleLocation);
    // The host counts beats from 1; the sum below needs the first beat as 0.
    beat -= 1;

    int32_t numerator = 4, denominator = 4;
    bool looping = false;
    int64_t loopStart = 0, loopEnd = 0;
    transport->GetCurrentMeter(&numerator, &denominator);
    transport->GetCurrentLoopPosition(&looping, &loopStart, &loopEnd);
    info->loopStartQuarter = double(loopStart) / tpq;
    info->loopEndQuarter = double(loopEnd) / tpq;
    info->loopActive = looping ? 1 : 0;
    if (denominator == 0) denominator = 1;

    // Quarters since the bar began. In 6/8 at 192 ticks per quarter, beat 3 plus 96 ticks gives
    // 0.5 + 2 * 4 / 8 = 1.5. At position 10.5 the bar therefore started at 9, and a bar is 3
    // quarters long.
    const float inBar = float(double(displayTicks) / tpq) + float(beat) * 4.0f / float(denominator);
    const double barStart = position - double(inBar);
    info->tempo = tempo;
    info->QuartersPerBar = float(numerator) * 4.0f / float(denominator);
    setCurrentQuarter(info, playing, position, barStart);
}

// One instance's block; what it throws is logged and goes no further, so the host's other instances render.
template <bool kStereo>
void renderInstance(KT_AAX_AlgorithmContext* context)
try {
    const int32_t samples = context->bufferLength ? *context->bufferLength : 0;
    const bool bypassed = context->masterBypass && *context->masterBypass != 0;
    KT_AudioMan* engine = context->engine ? *context->engine : nullptr;
    float** in = context->inputs;
    float** out = context->outputs;
    KT_ProcessInfo* info = engine ? engine->getProcessInfo() : nullptr;
    if (!info || !in || !out) {
        // No engine yet (no field reset): silence rather than whatever the host's buffers held.
        for (int c = 0; out && c < (kStereo ? 2 : 1); ++c) {
            if (out[c] && samples > 0) std::memset(out[c], 0, sizeof(float) * size_t(samples));
        }
        return;
    }

    AAX_CMidiStream* midi = context->midiIn ? context->midiIn->GetNodeBuffer() : nullptr;
    // Each packet goes to the MIDI output and to the engine, in bypass too.
    for (uint32_t i = 0; midi && midi->mBuffer && i < midi->mBufferSize; ++i) {
        AAX_CMidiPacket* packet = &midi->mBuffer[i];
        if (context->midiOut) context->midiOut->PostMIDIPacket(packet);
        engine->addRawMidi(packet->mData, packet->mTimestamp);
    }

    // Clears the pointers of the previous block, so a channel not set below cannot reach an old
    // host buffer.
    for (int c = 0; c < KT_ProcessInfo::kMaxChannels; ++c) {
        info->outputs[c] = nullptr;
        info->inputs[c] = nullptr;
        info->sideChains[c] = nullptr;
    }
    info->inputs[0] = in[0];
    info->inputs[1] = kStereo ? in[1] : in[0];
    if (engine->getPluginConfig()->inputBusses >= 2 && context->sideChainIndex) {
        const int32_t index = *context->sideChainIndex;
        // Index 0 means no side chain. The one side-chain channel feeds both engine sides.
        if (index > 0 && in[index]) {
            info->sideChains[0] = in[index];
            info->sideChains[1] = in[index];
        }
    }
    info->outputs[0] = out[0];
    info->outputs[1] = kStereo ? out[1] : out[0];

    readTransport(info, context->transport ? context->transport->GetTransport() : nullptr, samples);

    if (bypassed) {
        engine->renderBypass();
    } else {
        engine->writeInputDelays();
        engine->render();
    }
} catch (...) {
    KT_STD::logCurrentException("KT_AAX render");
}

template <bool kStereo>
void renderAll(void* const instancesBegin[], const void* instancesEnd)
{
    // The end pointer lies one past the last entry; empty entries are skipped.
    for (void* const* instance = instancesBegin; static_cast<const void*>(instance) < instancesEnd; ++instance) {
        if (*instance) renderInstance<kStereo>(static_cast<KT_AAX_AlgorithmContext*>(*instance));
    }
}

} // namespace

namespace KT_AAX {

void renderAudioMono(void* const instancesBegin[], const void* instancesEnd)
{
    renderAll<false>(instancesBegin, instancesEnd);
}

void renderAudioStereo(void* const instancesBegin[], const void* instancesEnd)
{
    renderAll<true>(instancesBegin, instancesEnd);
}

} // namespace KT_AAX
