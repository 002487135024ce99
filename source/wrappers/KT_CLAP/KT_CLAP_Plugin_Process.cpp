// The CLAP plug-in's audio thread: the process record filled from the host's
// block, the host's input events pulled by the engine window by window, the
// host's transport, and the plug-in's own events (engine parameter changes,
// note ends, editor edits) written back to the host.
#include "KT_CLAP_Plugin.h"

#include "KT_AudioMan.h"
#include "KT_CLAP_View_Interface.h"
#include "KT_Log.h"
#include "KT_MidiEvent.h"
#include "KT_ModuleLock.h"
#include "KT_ParameterBounds.h"
#include "KT_PluginDefinition.h"
#include "KT_ProcessInfo.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

constexpr double kNoTransportTempo = 110.0;
constexpr float kNoTransportQuartersPerBar = 4.0f;

bool push(const clap_output_events_t* out, const clap_event_header_t& header)
{
    return out && out->try_push && out->try_push(out, &header);
}

// The host block's channel pointers: at most wanted (and 16), never more than the buffer has.
void takeChannels(float** to, const clap_audio_buffer_t* buffer, uint32_t wanted)
{
    uint32_t count = 0;
    if (buffer && buffer->data32)
        count = std::min({ wanted, buffer->channel_count, uint32_t(KT_ProcessInfo::kMaxChannels) });
    for (uint32_t c = 0; c < uint32_t(KT_ProcessInfo::kMaxChannels); ++c)
        to[c] = c < count ? buffer->data32[c] : nullptr;
}

KT_MidiEvent noteEvent(int32_t type, int channel, int key, int noteId, uint32_t offset, double value)
{
    KT_MidiEvent event;
    event.type = type;
    event.id = channel;
    event.field1 = float(key);
    event.field2 = float(value);
    event.timestamp = offset;
    event.key = key;
    event.channel = channel;
    event.noteId = noteId;
    event.controller = -1;
    event.value = value;
    return event;
}

// The smallest record of each core event type, so a short event is never read past its end.
uint32_t recordSize(uint16_t type)
{
    switch (type) {
    case CLAP_EVENT_NOTE_ON:
    case CLAP_EVENT_NOTE_OFF:
    case CLAP_EVENT_NOTE_CHOKE:
    case CLAP_EVENT_NOTE_END: return sizeof(clap_event_note_t);
    case CLAP_EVENT_NOTE_EXPRESSION: return sizeof(clap_event_note_expression_t);
    case CLAP_EVENT_PARAM_VALUE: return sizeof(clap_event_param_value_t);
    case CLAP_EVENT_PARAM_MOD: return sizeof(clap_event_param_mod_t);
    case CLAP_EVENT_PARAM_GESTURE_BEGIN:
    case CLAP_EVENT_PARAM_GESTURE_END: return sizeof(clap_event_param_gesture_t);
    case CLAP_EVENT_TRANSPORT: return sizeof(clap_event_transport_t);
    case CLAP_EVENT_MIDI: return sizeof(clap_event_midi_t);
    case CLAP_EVENT_MIDI_SYSEX: return sizeof(clap_event_midi_sysex_t);
    case CLAP_EVENT_MIDI2: return sizeof(clap_event_midi2_t);
    default: return sizeof(clap_event_header_t);
    }
}

bool validChannelAndKey(int channel, int key) { return channel >= 0 && channel < 16 && key >= 0 && key < 128; }

// Sequences of editor values wrap around: a is later than b within half the range.
bool later(uint32_t a, uint32_t b) { return int32_t(a - b) > 0; }

} // namespace

//---------------------------------------------------------------------- one block

clap_process_status KT_CLAP_Plugin::process(const clap_process_t* block)
{
    if (!audioMan) {
        if (!loggedNoEngine) {
            loggedNoEngine = true;
            reportFailure("KT_CLAP_Plugin::process failed because AudioMan is NULL");
        }
        return CLAP_PROCESS_ERROR;
    }
    currentOutEvents = block->out_events;
    currentEventTime = 0;
    KT_ProcessInfo* info = audioMan->getProcessInfo();
    if (!info) {
        if (!loggedNoProcessRecord) {
            loggedNoProcessRecord = true;
            reportFailure("KT_CLAP_Plugin::process failed because globals is NULL");
        }
        currentOutEvents = nullptr;
        return CLAP_PROCESS_ERROR;
    }
    // The block's transport is a whole record whatever its header holds (some hosts leave the header zero);
    // only a transport event inside the event list is measured by its header.
    if (block->transport) {
        handleClapTimingEvent(*block->transport);
    } else {
        info->tempo = kNoTransportTempo;
        info->QuartersPerBar = kNoTransportQuartersPerBar;
    }
    if (checkAudioThread("flushGuiEvents"))
        flushGuiEvents(block->out_events, currentEventTime);
    drainAudioThreadMessages();

    eventQueue.inEvents = block->in_events;
    eventQueue.outEvents = block->out_events;
    eventQueue.nextIndex = 0;
    eventQueue.plugin = this;
    eventQueue.audioMan = audioMan;
    eventQueue.eventLatency = audioMan->getMidiInputDelay();
    eventQueue.blockLength = int32_t(block->frames_count);
    audioMan->setMidiOutput(&eventQueue);

    const uint32_t frames = block->frames_count;
    if (frames == 0) {
        audioMan->setMidiOutput(nullptr);
        currentOutEvents = nullptr;
        return CLAP_PROCESS_CONTINUE;
    }
    info->numSamples = int32_t(frames);

    const bool hasInputs = block->audio_inputs && block->audio_inputs_count > 0;
    takeChannels(info->inputs, hasInputs ? &block->audio_inputs[0] : nullptr,
                 currentPortsConfig.main_input_channel_count);
    const bool sideChain = hasInputs && block->audio_inputs_count >= 2 && currentPortsConfig.input_port_count >= 2;
    // The side-chain port reports the main input's channel count, so as many channels are taken from it.
    takeChannels(info->sideChains, sideChain ? &block->audio_inputs[1] : nullptr,
                 currentPortsConfig.main_input_channel_count);
    const bool hasOutputs = block->audio_outputs && block->audio_outputs_count > 0;
    takeChannels(info->outputs, hasOutputs ? &block->audio_outputs[0] : nullptr,
                 currentPortsConfig.main_output_channel_count);

    audioMan->render();
    audioMan->setMidiOutput(nullptr);

    currentEventTime = frames - 1;
    for (const uint32_t entry : pendingNoteEnds) {
        clap_event_note_t end {};
        end.header = { sizeof end, frames - 1, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_NOTE_END, 0 };
        end.note_id = -1;
        end.port_index = 0;
        end.channel = int16_t(entry >> 16);
        end.key = int16_t(entry & 0x7F);
        end.velocity = 0.0;
        push(block->out_events, end.header);
    }
    pendingNoteEnds.clear();
    currentOutEvents = nullptr;
    return CLAP_PROCESS_CONTINUE;
}

void KT_CLAP_Plugin::parameterChanged(int index, float)
{
    const KT_parameter* p = audioMan && index >= 0 && index < audioMan->getNumParameters(false)
        ? audioMan->getParamInfo(index, false)
        : nullptr;
    if (p && p->publishedIndex >= 0)
        outputValuesChanged.store(true, std::memory_order_relaxed);
}

void KT_CLAP_Plugin::pushParameterValue(const KT_parameter& parameter, float value, uint32_t time, uint32_t flags)
{
    clap_event_param_value_t event {};
    event.header = { sizeof event, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, flags };
    event.param_id = clap_id(parameter.publishedIndex);
    event.cookie = nullptr;
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = double(value);
    push(currentOutEvents, event.header);
}

//---------------------------------------------------------------------- transport

void KT_CLAP_Plugin::handleClapTimingEvent(const clap_event_transport_t& transport)
{
    if (!audioMan) {
        reportFailure("KT_CLAP_Plugin::handleClapTimingEvent failed because AudioMan is NULL");
        return;
    }
    KT_ProcessInfo* info = audioMan->getProcessInfo();
    if (!info) {
        reportFailure("KT_CLAP_Plugin::handleClapTimingEvent failed because globals is NULL");
        return;
    }
    const bool playing = (transport.flags & CLAP_TRANSPORT_IS_PLAYING) != 0;
    if (playing != hostPlaying) {
        hostPlaying = playing;
        audioMan->notifyTransportChanged();
        if (playing)
            audioMan->reset();
    }
    // Each value counts only with its flag; what the host does not give stays as without a transport.
    const bool hasTempo = (transport.flags & CLAP_TRANSPORT_HAS_TEMPO) && std::isfinite(transport.tempo)
        && transport.tempo > 0.0;
    info->tempo = hasTempo ? transport.tempo : kNoTransportTempo;
    // A denominator of 0 gives no bar length; the engine reads 0 quarters per bar as 4.
    if (transport.flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE)
        info->QuartersPerBar = transport.tsig_denom != 0
            ? float(transport.tsig_num) * 4.0f / float(transport.tsig_denom)
            : 0.0f;
    else
        info->QuartersPerBar = kNoTransportQuartersPerBar;
    const bool beats = (transport.flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) != 0;
    constexpr double kFactor = double(CLAP_BEATTIME_FACTOR);
    // Without a beats timeline the position stays at the start, but the play state is still the host's. The
    // engine counts in quarters only: the seconds timeline has nothing it reads.
    if (beats)
        setCurrentQuarter(info, playing, double(transport.song_pos_beats) / kFactor,
                          double(transport.bar_start) / kFactor);
    else
        setCurrentQuarter(info, playing, 0.0, 0.0);
    if (beats && (transport.flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE)) {
        info->loopStartQuarter = double(transport.loop_start_beats) / kFactor;
        info->loopEndQuarter = double(transport.loop_end_beats) / kFactor;
        info->loopActive = 1;
    } else {
        info->loopActive = 0;
    }
}

//---------------------------------------------------------------------- input events

void KT_CLAP_Plugin::KT_CLAP_EventQueue::dispatchEvents(uint32_t start, uint32_t end)
{
    if (!inEvents || !inEvents->size || !inEvents->get || !plugin)
        return;
    const int64_t latency = eventLatency;
    const int64_t windowStart = int64_t(start) >= latency ? int64_t(start) - latency : 0;
    const int64_t base = (end == 0 && int64_t(start) < latency) ? 0 : int64_t(start) - latency;
    int64_t windowEnd;
    if (end != 0) {
        if (latency > int64_t(end))
            return;
        windowEnd = int64_t(end) - latency;
    } else {
        windowEnd = blockLength;
    }
    const uint32_t count = inEvents->size(inEvents);
    while (nextIndex < count) {
        const clap_event_header_t* event = inEvents->get(inEvents, nextIndex);
        if (event && int64_t(event->time) >= windowEnd)
            break;
        const uint32_t index = nextIndex++;
        if (!event)
            continue;
        if (int64_t(event->time) < windowStart)
            debugPrint("KT_CLAP_Plugin::KT_CLAP_EventQueue: out of order event %d - %d", int(index), int(event->time));
        if (event->space_id != CLAP_CORE_EVENT_SPACE_ID)
            continue;
        plugin->handleInputEvent(event, outEvents, base);
    }
}

void KT_CLAP_Plugin::handleInputEvent(const clap_event_header_t* event, const clap_output_events_t* out, int64_t base)
{
    if (event->size < recordSize(event->type))
        return;
    const uint32_t offset = uint32_t(std::max<int64_t>(int64_t(event->time) - base, 0));
    currentEventTime = event->time;
    switch (event->type) {
    case CLAP_EVENT_NOTE_ON:
    case CLAP_EVENT_NOTE_OFF: {
        const auto* note = reinterpret_cast<const clap_event_note_t*>(event);
        if (validChannelAndKey(note->channel, note->key)) {
            // A note-on of velocity 0 is a real note: it sounds at the softest velocity.
            const float velocity = event->type == CLAP_EVENT_NOTE_ON
                ? float(std::clamp(std::isfinite(note->velocity) ? note->velocity * 127.0 : 1.0, 1.0, 127.0))
                : 0.0f;
            audioMan->addMidiEventValues(KT_MidiEvent::kNote, note->channel, offset, float(note->key), velocity);
        }
        push(out, *event);
        break;
    }
    case CLAP_EVENT_NOTE_CHOKE: {
        const auto* note = reinterpret_cast<const clap_event_note_t*>(event);
        debugPrint("Choke %M", int(note->key));
        push(out, *event);
        if (validChannelAndKey(note->channel, note->key)) {
            const KT_MidiEvent choke = noteEvent(2, note->channel, note->key, note->note_id, offset, note->velocity);
            audioMan->addMidiEvent(&choke, &offset);
        }
        break;
    }
    case CLAP_EVENT_NOTE_EXPRESSION: {
        const auto* expression = reinterpret_cast<const clap_event_note_expression_t*>(event);
        push(out, *event);
        static constexpr int32_t kTypes[6] = { KT_MidiEvent::kNoteVolume,     KT_MidiEvent::kNotePan,
                                               KT_MidiEvent::kNoteTuning,     25,
                                               KT_MidiEvent::kNoteExpression, KT_MidiEvent::kNoteBrightness };
        const int id = expression->expression_id;
        if (id >= 0 && id <= 5) {
            if (id == CLAP_NOTE_EXPRESSION_BRIGHTNESS && (expression->value > 1.0 || expression->value < 0.0))
                debugPrint("CLAP_NOTE_EXPRESSION_BRIGHTNESS > 1.0 or < 0.0: %f", expression->value);
            const KT_MidiEvent midi = noteEvent(kTypes[id], expression->channel, expression->key, expression->note_id,
                                                offset, expression->value);
            audioMan->addMidiEvent(&midi, &offset);
        } else if (id == CLAP_NOTE_EXPRESSION_PRESSURE) {
            audioMan->addMidiEventValues(KT_MidiEvent::kPressure, expression->channel, offset, float(expression->key),
                                         float(expression->value));
        }
        break;
    }
    case CLAP_EVENT_PARAM_VALUE:
        applyParameterValueEvent(*reinterpret_cast<const clap_event_param_value_t*>(event));
        break;
    case CLAP_EVENT_PARAM_MOD: {
        const auto* mod = reinterpret_cast<const clap_event_param_mod_t*>(event);
        const KT_parameter* p = publishedParameter(mod->param_id);
        if (!p)
            reportFailure("host automating unknown parameter");
        else if (std::isfinite(mod->amount))
            audioMan->setParameterModulation(p->ParamID, 0, mod->channel, mod->key, 0, float(mod->amount));
        break;
    }
    case CLAP_EVENT_TRANSPORT:
        handleClapTimingEvent(*reinterpret_cast<const clap_event_transport_t*>(event));
        break;
    case CLAP_EVENT_MIDI: {
        const auto* midi = reinterpret_cast<const clap_event_midi_t*>(event);
        push(out, *event);
        const uint8_t status = midi->data[0];
        const int channel = status & 0x0F;
        const uint8_t data1 = midi->data[1] & 0x7F;
        const uint8_t data2 = midi->data[2] & 0x7F;
        switch (status & 0xF0) {
        case 0x90:
            audioMan->addMidiEventValues(KT_MidiEvent::kNote, channel, offset, float(data1), float(data2));
            break;
        case 0x80:
            audioMan->addMidiEventValues(KT_MidiEvent::kNote, channel, offset, float(data1), 0.0f);
            break;
        case 0xA0:
            audioMan->addMidiEventValues(KT_MidiEvent::kPressure, channel, offset, float(data1), float(data2) / 127.0f);
            break;
        case 0xB0: audioMan->midiLearn(channel, data1, data2, offset); break;
        case 0xC0:
            // A program the plug-in takes is the user's choice of sound: the project is marked once, from the
            // host's main thread (its callback, or else the next idle step), never from here.
            if (audioMan->setMidiProgram(data1)) {
                hostStateDirtyPending = true;
                host().requestCallback();
            }
            editorNotices.post(KT_EditorNoticeQueue::kPreset);
            break;
        case 0xD0:
        case 0xE0: {
            const uint8_t bytes[3] = { status, data1, data2 };
            audioMan->addRawMidi(bytes, offset);
            break;
        }
        default: break; // system messages and stray data bytes
        }
        break;
    }
    case CLAP_EVENT_MIDI_SYSEX:
    case CLAP_EVENT_MIDI2: push(out, *event); break;
    default: break; // note ends, gestures and unknown types
    }
}

const KT_parameter* KT_CLAP_Plugin::publishedParameter(clap_id paramId) const
{
    // Checked here, so an unknown id from the host costs no alert with a call stack on the audio thread.
    if (!audioMan || paramId >= uint32_t(audioMan->getNumParameters(true)))
        return nullptr;
    return audioMan->getParamInfo(int(paramId), true);
}

double KT_CLAP_Plugin::hostValue(int index, bool published) const
{
    const KT_ParameterBounds bounds = KT_ParameterBounds::load(*audioMan->getParamInfo(index, published));
    const float current = audioMan->getParameterValue(index, published);
    return double(bounds.max >= bounds.min ? std::clamp(current, bounds.min, bounds.max) : current);
}

void KT_CLAP_Plugin::applyParameterValueEvent(const clap_event_param_value_t& event)
{
    const KT_parameter* p = publishedParameter(event.param_id);
    if (!p) {
        reportFailure("host automating unknown parameter");
        return;
    }
    if (std::find(guiHeldParameters.begin(), guiHeldParameters.end(), event.param_id) != guiHeldParameters.end())
        return; // the editor's gesture wins
    audioMan->setParameterValue(p->ParamID, false, float(event.value));
    editorNotices.post(KT_EditorNoticeQueue::kParameter, p->ParamID);
}

//---------------------------------------------------------------------- editor events

bool KT_CLAP_Plugin::pushGuiEvent(const GuiParameterEvent& event) noexcept
{
    GuiParameterEvent queued = event;
    if (queued.hasValue)
        queued.sequence = guiValuesQueued + 1;
    if (!guiEventRing.push(queued))
        return false;
    if (!queued.hasValue)
        return true;
    guiValuesQueued = queued.sequence;
    // What the audio thread has applied needs no settling any more.
    const uint32_t claimed = guiValuesClaimed.load(std::memory_order_acquire);
    GuiValueOnItsWay* const first = guiValuesOnTheirWay.data();
    GuiValueOnItsWay* last = std::remove_if(first, first + guiValuesOnTheirWayCount,
        [&](const GuiValueOnItsWay& v) { return !later(v.sequence, claimed); });
    guiValuesOnTheirWayCount = size_t(last - first);
    GuiValueOnItsWay* const same = std::find_if(
        first, last, [&](const GuiValueOnItsWay& v) { return v.parameterIndex == queued.parameterIndex; });
    if (same != last) {
        same->value = queued.value;
        same->sequence = queued.sequence;
    } else if (guiValuesOnTheirWayCount < guiValuesOnTheirWay.size()) {
        *last = { queued.parameterIndex, queued.value, queued.sequence };
        ++guiValuesOnTheirWayCount;
    } else {
        // Cannot happen while every entry stands for an event in the ring; should it, the value must still
        // not be claimed unrecorded: everything queued, this value included, is settled now.
        settleQueuedGuiEdits();
        applyGuiValue(queued.parameterIndex, queued.value);
    }
    return true;
}

bool KT_CLAP_Plugin::claimGuiValue(uint32_t sequence) noexcept
{
    // Sequentially consistent with guiValueApplying, so a settle that claims after this sees the flag.
    uint32_t claimed = guiValuesClaimed.load();
    while (later(sequence, claimed)) {
        if (guiValuesClaimed.compare_exchange_weak(claimed, sequence))
            return true;
    }
    return false;
}

void KT_CLAP_Plugin::applyGuiValue(int32_t parameterIndex, float value)
{
    if (!audioMan || parameterIndex < 0 || parameterIndex >= audioMan->getNumParameters(false))
        return;
    audioMan->setParameterValue(parameterIndex, false, value);
    const KT_parameter* p = audioMan->getParamInfo(parameterIndex, false);
    if (p && KT_View_Interface::selectsModules(*p))
        editorNotices.post(KT_EditorNoticeQueue::kModuleSelection, p->ParamID);
}

bool KT_CLAP_Plugin::takeGuiValue(const GuiParameterEvent& event) noexcept
{
    guiValueApplying.store(true);
    bool ready = true;
    if (claimGuiValue(event.sequence))
        audioMan->setParameterValue(event.parameterIndex, false, event.value);
    else
        ready = !later(event.sequence, guiValuesSettled.load(std::memory_order_acquire));
    guiValueApplying.store(false, std::memory_order_release);
    return ready;
}

void KT_CLAP_Plugin::settleQueuedGuiEdits()
{
    // Claim every value queued so far; those the audio thread had not claimed are applied here, in the
    // order of the engine's other threads, and the audio thread skips them when it gets to them.
    uint32_t before = guiValuesClaimed.load();
    while (later(guiValuesQueued, before) && !guiValuesClaimed.compare_exchange_weak(before, guiValuesQueued)) {
    }
    // A value the audio thread claimed before us may still be on its way into the engine: it must land
    // before ours, or the older edit would stand. The wait is one parameter set at most.
    while (guiValueApplying.load())
        std::this_thread::yield();
    for (size_t i = 0; i < guiValuesOnTheirWayCount; ++i)
        if (later(guiValuesOnTheirWay[i].sequence, before))
            applyGuiValue(guiValuesOnTheirWay[i].parameterIndex, guiValuesOnTheirWay[i].value);
    guiValuesOnTheirWayCount = 0;
    // From here the engine holds these values (or what replaced them since): their events may go out.
    guiValuesSettled.store(guiValuesQueued, std::memory_order_release);
    // A flush that met one of them meanwhile stopped there and left it, and all behind it, in the ring: the host
    // is asked for another, or it hears of them only at the next block or edit (an inactive plug-in: maybe
    // never). This thread queued them, so a ring that looks empty here is empty.
    if (later(guiValuesQueued, before) && guiEventRing.size() > 0 && host().canUseParams())
        host().paramsRequestFlush();
}

void KT_CLAP_Plugin::settleGuiEdits()
{
    // The audio thread never settles: it applies the ring's events itself.
    if (!audioMan || (host().canUseThreadCheck() && host().isAudioThread()))
        return;
    const KT_ModuleLock lock; // the editor may run on the module's own thread
    if (guiEventSource)
        guiEventSource->sendHeldEvents();
    settleQueuedGuiEdits();
}

void KT_CLAP_Plugin::flushGuiEvents(const clap_output_events_t* out, uint32_t time)
{
    GuiParameterEvent slot;
    while (guiEventRing.peek(slot)) {
        // A value a settle is still putting into the engine waits, with everything after it, for the next
        // flush or block: only then does the engine hold what the host is to hear.
        if (audioMan && slot.hasValue && !takeGuiValue(slot))
            break;
        guiEventRing.pop(slot);
        if (!audioMan)
            continue;
        const KT_parameter* p = slot.parameterIndex >= 0 && slot.parameterIndex < audioMan->getNumParameters(false)
            ? audioMan->getParamInfo(slot.parameterIndex, false)
            : nullptr;
        // The editor's module flags follow the engine's usage words, which change only now.
        if (p && slot.eventType == CLAP_EVENT_PARAM_VALUE && KT_View_Interface::selectsModules(*p))
            editorNotices.post(KT_EditorNoticeQueue::kModuleSelection, p->ParamID);
        if (!p || !(p->loadFlags() & KT_parameter::kAutomatable) || p->publishedIndex < 0)
            continue;
        const clap_id hostId = clap_id(p->publishedIndex);
        if (slot.eventType == CLAP_EVENT_PARAM_GESTURE_BEGIN || slot.eventType == CLAP_EVENT_PARAM_GESTURE_END) {
            clap_event_param_gesture_t gesture {};
            gesture.header = { sizeof gesture, time, CLAP_CORE_EVENT_SPACE_ID, uint16_t(slot.eventType),
                               slot.eventFlags };
            gesture.param_id = hostId;
            push(out, gesture.header);
        } else if (slot.eventType == CLAP_EVENT_PARAM_VALUE) {
            if (!slot.hasValue)
                debugPrint("CLAP: No value given for CLAP_EVENT_PARAM_VALUE!");
            // The host hears what the engine holds now, as params.get_value answers it: the edit, or what
            // replaced it after a settle (a state or preset loaded over it), never a value the engine no
            // longer has.
            clap_event_param_value_t value {};
            value.header = { sizeof value, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE,
                             slot.eventFlags };
            value.param_id = hostId;
            value.note_id = -1;
            value.port_index = -1;
            value.channel = -1;
            value.key = -1;
            value.value = hostValue(slot.parameterIndex, false);
            push(out, value.header);
        } else {
            debugPrint("CLAP: Unhandled event type in output queue!");
        }
        const auto held = std::find(guiHeldParameters.begin(), guiHeldParameters.end(), hostId);
        if (slot.eventType == CLAP_EVENT_PARAM_GESTURE_BEGIN) {
            if (held != guiHeldParameters.end())
                debugPrint("GUI is already holding param %d, won't readd!", int(hostId));
            else
                guiHeldParameters.push_back(hostId);
        } else if (slot.eventType == CLAP_EVENT_PARAM_GESTURE_END) {
            if (held == guiHeldParameters.end())
                debugPrint(KT_LogLevel::warning, "GUI wasn't holding param %d anymore, so cannot drop!", int(hostId));
            else
                guiHeldParameters.erase(held);
        }
    }
}

void KT_CLAP_Plugin::paramsFlush(const clap_input_events_t* in, const clap_output_events_t* out)
{
    if (!audioMan) {
        reportFailure("KT_CLAP_Plugin::paramsFlush failed because AudioMan is NULL");
        return;
    }
    if (out) {
        // The editor's ring has one consumer: the audio thread while the plug-in is active, the main thread
        // (where hosts flush an inactive plug-in, and no block can run) while it is not; the two never empty
        // it at once. A flush on the main thread of an active plug-in (against the rules) settles the edits
        // instead and leaves their events to the next block.
        const bool canCheck = host().canUseThreadCheck();
        if (!canCheck || host().isAudioThread() || (!isActive() && host().isMainThread()))
            flushGuiEvents(out, 0);
        else
            settleGuiEdits();
    }
    if (in && in->size && in->get) {
        const uint32_t count = in->size(in);
        for (uint32_t i = 0; i < count; ++i) {
            const clap_event_header_t* event = in->get(in, i);
            if (event && event->space_id == CLAP_CORE_EVENT_SPACE_ID && event->type == CLAP_EVENT_PARAM_VALUE
                && event->size >= sizeof(clap_event_param_value_t))
                applyParameterValueEvent(*reinterpret_cast<const clap_event_param_value_t*>(event));
        }
    }
}
