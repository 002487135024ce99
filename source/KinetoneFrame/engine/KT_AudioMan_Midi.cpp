// The engine's side of the MIDI event queue: validating and queueing events
// from any thread, raw MIDI, the per-window dispatch to the modules' chain and
// the re-queueing of events that lie beyond the rendered stretch.
#include "KT_AudioMan.h"

#include "KT_Log.h"
#include "KT_MidiEvent.h"
#include "KT_MidiEventQueue.h"
#include "KT_ParaMan.h"
#include "KT_ProcessInfo.h"
#include "iKT_ExternalEventQueue.h"

void KT_AudioMan::setMidiOutput(iKT_ExternalEventQueue* queue)
{
    // Setting a queue also changes addMidiEvent: with one, events of the current window are played
    // at once; without one, they are queued with the input delay added.
    mExternalQueue = queue;
}

bool KT_AudioMan::addMidiEvent(const KT_MidiEvent* event, const uint32_t* timestamp)
{
    // False means that the event was refused or could not be queued.
    if (!event || event->type < 0 || event->type > KT_MidiEvent::kNoteBrightness)
        return false;
    if (event->type == KT_MidiEvent::kParameterChange) {
        // Parameter changes take effect at once; their timestamp isn't used and they never enter
        // the queue.
        if (mParaMan)
            mParaMan->setParameterValue(event->id, false, event->field1, processInfo ? processInfo->sampleRate : 0.0f);
        return true;
    }
    if (!KT_MidiEvent::isQueuedType(event->type))
        return false;
    // With an empty chain the event is dropped but reported as accepted.
    if (!KT_MidiEventChain::next)
        return true; // no module listens
    KT_MidiEvent copy = *event;
    if (!mExternalQueue) {
        copy.timestamp += uint32_t(getMidiInputDelay());
        return mMidiQueue->write(copy);
    }
    // The host's own events arrive while their block renders: those of the sub-block play now.
    const uint32_t current = uint32_t(getNumSamplesInNextRenderBlock());
    if ((timestamp ? *timestamp : event->timestamp) < current) {
        processMidiEvent(event, event->timestamp);
        return true;
    }
    // Makes the time relative to the end of the current window: with 2 blocks, 32 samples, a
    // timestamp of 40 becomes 8.
    copy.timestamp -= current;
    return mMidiQueue->write(copy);
}

int KT_AudioMan::addRawMidi(const uint8_t* bytes, uint32_t timestamp)
{
    return bytes ? KT_addRawMidi(bytes, timestamp, *this) : 0;
}

bool KT_AudioMan::addMidiEventValues(int type, int id, uint32_t timestamp, float field1, float field2)
{
    const KT_MidiEvent event = KT_MidiEvent::fromValues(type, id, timestamp, field1, field2);
    // The event and the separate timestamp hold the same value, so both tests of time in
    // addMidiEvent agree.
    return addMidiEvent(&event, &timestamp);
}

bool KT_AudioMan::receiveMidiEvent(KT_MidiEvent* event, int* sampleOffset)
{
    // A given offset wins over the event's own timestamp. A null event gets 0 here and is then
    // refused by addMidiEvent.
    const uint32_t timestamp = sampleOffset ? uint32_t(*sampleOffset) : (event ? event->timestamp : 0);
    return addMidiEvent(event, &timestamp);
}

void KT_AudioMan::receiveMidiFields(int type, int id, int sampleOffset, float value1, float value2)
{
    addMidiEventValues(type, id, uint32_t(sampleOffset), value1, value2);
}

void KT_AudioMan::processMidiEvent(const KT_MidiEvent* event, uint32_t timestamp)
{
    KT_MidiEventChain* link = KT_MidiEventChain::next;
    if (!event || !link)
        return;
    // Catches negative offsets turned into unsigned ones: -1 arrives as 4294967295 and is played
    // at the start of the window.
    if (timestamp > 1000000) {
        debugPrint("timeStamp > 1000000");
        timestamp = 0;
    }
    // A late timestamp is moved to the start instead of losing the event. With no blocks set the
    // window is 0, so every timestamp ends up here.
    if (timestamp >= uint32_t(getNumSamplesInNextRenderBlock())) {
        debugPrint("timeStamp >= getNumSamplesInNextRenderBlock()");
        timestamp = 0;
    }
    KT_MidiEvent copy = *event;
    int offset = int(timestamp);
    // The fields are sent one by one only if the chain didn't take the event as a whole.
    if (!link->dispatchMidiEvent(&copy, &offset))
        link->dispatchMidiFields(copy.type, copy.id, int(timestamp), copy.field1, copy.field2);
}

void KT_AudioMan::midiProgramChange(int program)
{
    if (setMidiProgram(program))
        notifyHost(KT_HostCode::kAllParametersChanged, 0);
}

int KT_AudioMan::getNumSamplesInNextRenderBlock()
{
    // A block is 16 samples, so 4 blocks give 64; the result is 0 without process info.
    return processInfo ? 16 * processInfo->blockCount : 0;
}

int KT_AudioMan::getMidiInputDelay()
{
    if (engineProperties[6] != 0)
        return 0;
    // With a base latency the delay shrinks as samples are carried over: a carry of 5 gives 18.
    return engineProperties[kPropertyBaseLatency] != 0 ? 23 - mCarry : 7;
}

void KT_AudioMan::dispatchEventsInWindow(uint32_t start, uint32_t end)
{
    // The engine's own events go first, then the external queue gets the same window. The chain is
    // tested again for each event.
    mMidiQueue->forEachInWindow(start, end, [this](const KT_MidiEvent& event, uint32_t offset) {
        if (KT_MidiEventChain::next)
            processMidiEvent(&event, offset);
    });
    if (mExternalQueue)
        mExternalQueue->dispatchEvents(start, end);
}

void KT_AudioMan::requeueLateEvents(uint32_t rendered)
{
    mMidiQueue->requeueLateEvents(rendered);
    // The window is now 0 samples long, so until blockCount is set again addMidiEvent queues
    // events with their timestamps unshifted.
    if (processInfo)
        processInfo->blockCount = 0;
    if (mExternalQueue)
        mExternalQueue->dispatchEvents(rendered, 0);
}
