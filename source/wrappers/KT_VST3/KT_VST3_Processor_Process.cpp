// One host block on the audio thread: parameter changes, note events and
// transport go to the engine, the process record is pointed at the host's
// buffers, the engine renders, and the engine's meter changes go back to the
// host as output parameter changes. Nothing here allocates.
#include "KT_VST3_Processor.h"

#include "IEvents.h"
#include "IParameterChanges.h"
#include "KT_AudioMan.h"
#include "KT_Log.h"
#include "KT_ProcessInfo.h"
#include "KT_parameter.h"
#include "ProcessContext.h"
#include "YzoParameter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr int kMaxChannels = KT_ProcessInfo::kMaxChannels;

// mapBus reads the pointer array without testing it, so a bus has to pass this check before it is
// mapped.
bool hasChannels(const AudioBusBuffers& bus)
{
    return bus.channelBuffers32 != nullptr;
}

// Copies a bus's channel pointers (at most 16); a mono bus feeds both engine channels.
void mapBus(float** target, const AudioBusBuffers& bus, const AudioBus* declared)
{
    const int n = std::min<int>(bus.numChannels, kMaxChannels);
    for (int c = 0; c < n; ++c)
        target[c] = bus.channelBuffers32[c];
    // Either sign of mono is enough: one channel delivered, or a bus declared mono even if the
    // host delivers more. The second engine channel then gets the first one's pointer, not a copy
    // of its samples.
    const bool mono = bus.numChannels == 1 || (declared && declared->getArrangement() == SpeakerArr::kMono);
    if (mono && bus.numChannels >= 1)
        target[1] = target[0];
}

} // namespace

tresult KT_VST3_Processor::process(ProcessData& data)
{
    return process16742(data);
}

tresult KT_VST3_Processor::process16742(ProcessData& data)
{
    return KT_STD::answerCatchingExceptions("KT_VST3_Processor::process", kInternalError, [&] {
        // The methods called below use the engine and its process record without testing them.
        // Without either, the block is reported as done and nothing is touched.
        if (!mAudioMan || !mAudioMan->getProcessInfo())
            return kResultOk;
        processParameterChanges(data.inputParameterChanges);
        processEvents(data.inputEvents);
        // Has to run before processAudio, because it writes the block length, tempo and position
        // into the record that render works from.
        processContext(data.processContext, data.numSamples);
        processAudio(data);
        return kResultOk;
    });
}

void KT_VST3_Processor::processParameterChanges(IParameterChanges* changes)
{
    if (!changes)
        return;
    const int32 count = changes->getParameterCount();
    for (int32 i = 0; i < count; ++i) {
        IParamValueQueue* queue = changes->getParameterData(i);
        if (!queue)
            continue;
        const int32 points = queue->getPointCount();
        int32 offset = 0;
        ParamValue v = 0;
        // Only the last point of each queue is used: with points at samples 0, 64 and 200, the
        // value at 200 wins. Its offset is passed on for controllers only; engine parameters,
        // program and bypass take effect without one.
        if (points <= 0 || queue->getPoint(points - 1, offset, v) != kResultOk)
            continue;
        const ParamID id = queue->getParameterId();
        if (id < kControllerIdBase) {
            // Two numberings share the range below kControllerIdBase. Lower ids are published
            // indices; from kEngineIdBase up, the remainder is the engine's own index, so
            // kEngineIdBase + 5 means engine parameter 5. Both end in q->ParamID, which is why the
            // calls below pass false.
            const KT_parameter* q = id < kEngineIdBase ? mAudioMan->getParamInfo(int(id), true)
                                                       : mAudioMan->getParamInfo(int(id - kEngineIdBase), false);
            if (!q) {
                debugPrint("VST3 got bad parameter %d", int(id));
                continue;
            }
            const YzoParameter parameter(*q);
            mAudioMan->setParameterValue(q->ParamID, false, float(parameter.toPlain(v)));
            mEditorNotices.post(KT_EditorNoticeQueue::kParameter, q->ParamID);
        } else if (isControllerId(id)) {
            const int32 k = int32(id - kControllerIdBase);
            applyController(k, offset, v);
            // k below 16 is controller 0 on any of the 16 channels, since k / 16 is the controller
            // number.
            if (k < 16) // bank select changes the program names
                raiseRestartFlags(kParamTitlesChanged);
        } else if (id == kProgramId) {
            // Cubase is not offered the program parameter by getParameterInfo, so a change for it
            // is logged and dropped.
            if (mHostIsCubase)
                debugPrint("VST3 got bad parameter %d", int(id));
            else
                applyProgram(int32(std::floor(v * 127.0 + 0.5)), true);
        } else if (id == kBypassId) {
            // Exactly 0.5 still counts as not bypassed. The flag is kept here as well as in the
            // engine because processAudio needs it after rendering.
            mBypassed = v > 0.5;
            mAudioMan->setBypass(mBypassed);
        } else {
            debugPrint("VST3 got bad parameter %d", int(id));
        }
    }
}

void KT_VST3_Processor::processEvents(IEventList* events)
{
    if (!events)
        return;
    const int32 count = events->getEventCount();
    for (int32 i = 0; i < count; ++i) {
        Event e{};
        if (events->getEvent(i, e) != kResultOk)
            continue;
        // A negative offset would turn into a huge number in the unsigned conversion (-1 into
        // 4294967295), so it is raised to 0 first.
        const uint32_t offset = uint32_t(std::max(e.sampleOffset, 0));
        switch (e.type) {
        case Event::kNoteOnEvent:
        case Event::kNoteOffEvent: {
            // Note on and note off share one path and one message type; a velocity of 0 marks the
            // note off, so the host's release velocity is not passed on.
            const bool on = e.type == Event::kNoteOnEvent;
            const int16 channel = on ? e.noteOn.channel : e.noteOff.channel;
            const int16 pitch = on ? e.noteOn.pitch : e.noteOff.pitch;
            const float tuning = on ? e.noteOn.tuning : e.noteOff.tuning;
            float key = float(std::clamp<int>(pitch, 0, 127));
            // Tuning is in cents, so pitch 60 with tuning 50 gives key 60.5. A NaN or infinite
            // tuning would spoil the key and is ignored.
            if (std::isfinite(tuning))
                key += tuning / 100.0f;
            // A channel outside 0 to 15 falls back to channel 0, and velocity is scaled from 0..1
            // to 0..127.
            mAudioMan->addMidiEventValues(0, channel > 15 || channel < 0 ? 0 : channel, offset, key,
                on ? e.noteOn.velocity * 127.0f : 0.0f);
            break;
        }
        case Event::kPolyPressureEvent:
            mAudioMan->addMidiEventValues(6, e.polyPressure.channel, offset, float(e.polyPressure.pitch),
                e.polyPressure.pressure);
            break;
        default:
            break;
        }
    }
}

// Fills the engine's process record for this block. The bar length is counted in quarters: 6/8
// gives 6 * 4 / 8 = 3. Without a context the tempo is 120, the signature 4/4, and the transport
// counts as stopped.
void KT_VST3_Processor::processContext(const ProcessContext* context, int32 numSamples)
{
    KT_ProcessInfo* info = mAudioMan->getProcessInfo();
    info->numSamples = numSamples;
    double tempo = 120.0, position = 0.0, barPosition = 0.0;
    int32 numerator = 4, denominator = 4;
    bool playing = false;
    if (context) {
        // Each value counts only with its valid flag: what the host leaves out keeps the value it has without
        // a context.
        const uint32 state = context->state;
        if (state & ProcessContext::kTempoValid)
            tempo = context->tempo;
        if (state & ProcessContext::kTimeSigValid) {
            numerator = context->timeSigNumerator;
            denominator = context->timeSigDenominator;
        }
        if (state & ProcessContext::kProjectTimeMusicValid)
            position = context->projectTimeMusic;
        if (state & ProcessContext::kBarPositionValid)
            barPosition = context->barPositionMusic;
        playing = (state & ProcessContext::kPlaying) != 0;
        // Only a change of the playing state is passed on, so a running transport does not reset
        // the engine in every block. A block without a context leaves the remembered state alone.
        if (playing != mTransportPlaying) {
            mTransportPlaying = playing;
            mAudioMan->notifyTransportChanged();
            if (playing)
                mAudioMan->reset();
        }
    }
    // A tempo flagged as valid can still be zero, negative or NaN; the negated test catches all of
    // these.
    if (!(std::isfinite(tempo) && tempo > 0.0))
        tempo = 120.0;
    info->tempo = tempo;
    // A signature without a denominator counts as 4/4.
    info->QuartersPerBar = denominator > 0 ? float(numerator) * 4.0f / float(denominator) : 4.0f;
    setCurrentQuarter(info, playing, position, barPosition);
    info->UpBeatQuarter = barPosition;
}

void KT_VST3_Processor::processAudio(ProcessData& data)
{
    KT_ProcessInfo* info = mAudioMan->getProcessInfo();
    // The record outlives the block, so pointers from the last call must go: the host's buffers
    // may have moved, and a bus not mapped this time has to read as null.
    std::fill(std::begin(info->outputs), std::end(info->outputs), nullptr);
    std::fill(std::begin(info->inputs), std::end(info->inputs), nullptr);
    std::fill(std::begin(info->sideChains), std::end(info->sideChains), nullptr);

    // With no samples the mapping is skipped but render still runs, with null buffers, so hosts
    // can call process just to deliver parameter changes.
    if (data.numSamples > 0) {
        const bool mainUsable = data.numInputs >= 1 && data.inputs && hasChannels(data.inputs[0]);
        const bool sideUsable = data.numInputs >= 2 && data.inputs && hasChannels(data.inputs[1]);
        const bool outUsable = data.numOutputs >= 1 && data.outputs && hasChannels(data.outputs[0]);
        // Without an output there is nothing to render into, and the pending output changes wait
        // for a later block.
        if (!outUsable || data.outputs[0].numChannels <= 0)
            return;
        const KT_ProcessDescription* d = mAudioMan->getPluginConfig();
        // A bus is connected only if the engine's configuration declares it too; the second input
        // bus feeds the side chain, not further main inputs.
        if (mainUsable && d->inputBusses >= 1)
            mapBus(info->inputs, data.inputs[0], getAudioInput(0));
        if (sideUsable && d->inputBusses >= 2)
            mapBus(info->sideChains, data.inputs[1], getAudioInput(1));
        mapBus(info->outputs, data.outputs[0], getAudioOutput(0));
    }

    mAudioMan->render();

    // The bypassed engine writes nothing: a host whose outputs are not its inputs would play stale memory,
    // so the input goes through unchanged (silence where there is no input).
    if (mBypassed && data.numSamples > 0) {
        const size_t bytes = size_t(data.numSamples) * sizeof(float);
        for (int c = 0; c < kMaxChannels; ++c) {
            float* out = info->outputs[c];
            const float* in = info->inputs[c];
            // Unmapped channels are null, and a host that processes in place already has the input
            // in its output buffer.
            if (!out || out == in)
                continue;
            // memmove, because the host's input and output buffers may overlap.
            if (in)
                std::memmove(out, in, bytes);
            else
                std::memset(out, 0, bytes);
        }
    }

    emitOutputChanges(data.outputParameterChanges);
}

// Sends what parameterChanged has collected, then empties the list. The list is emptied even when
// the host passes no output queue, so old values do not pile up and block new ones.
void KT_VST3_Processor::emitOutputChanges(IParameterChanges* changes)
{
    if (changes) {
        for (int32 i = 0; i < mNumPendingChanges; ++i) {
            const PendingChange& change = mPendingChanges[i];
            const KT_parameter* q = mAudioMan->getParamInfo(change.index, false);
            if (!q || !(q->flags & KT_parameter::kAutomatable))
                continue;
            const YzoParameter parameter(*q);
            const ParamID id = parameter.getInfo().id;
            int32 queueIndex = 0;
            // The host may refuse a queue by returning null; that change is then dropped.
            if (IParamValueQueue* queue = changes->addParameterData(id, queueIndex)) {
                int32 pointIndex = 0;
                queue->addPoint(0, parameter.toNormalized(change.value), pointIndex);
            }
        }
    }
    mNumPendingChanges = 0;
}

// Stores the change in a fixed array so that no memory is requested. Once it is full, later
// changes are dropped until emitOutputChanges empties it. Repeated changes of one parameter each
// take an entry.
void KT_VST3_Processor::parameterChanged(int index, float value)
{
    if (mNumPendingChanges < kMaxPendingOutputChanges)
        mPendingChanges[mNumPendingChanges++] = {index, value};
}
