#include "KT_EventChains.h"

bool KT_MidiEventChain::receiveMidiEvent(KT_MidiEvent*, int*)
{
    return false;
}

bool KT_MidiEventChain::dispatchMidiEvent(KT_MidiEvent* event, int* sampleOffset)
{
    // Both always run: an element that handles an event does not hide it from the rest of the chain.
    const bool handled = receiveMidiEvent(event, sampleOffset);
    const bool forwarded = forwardMidiEvent(event, sampleOffset);
    return handled || forwarded;
}

void KT_MidiEventChain::receiveMidiFields(int, int, int, float, float) { }

void KT_MidiEventChain::dispatchMidiFields(int type, int id, int sampleOffset, float value1, float value2)
{
    receiveMidiFields(type, id, sampleOffset, value1, value2);
    forwardMidiFields(type, id, sampleOffset, value1, value2);
}

bool KT_MidiEventChain::forwardMidiEvent(KT_MidiEvent* event, int* sampleOffset)
{
    return next ? next->dispatchMidiEvent(event, sampleOffset) : false;
}

void KT_MidiEventChain::forwardMidiFields(int type, int id, int sampleOffset, float value1, float value2)
{
    if (next)
        next->dispatchMidiFields(type, id, sampleOffset, value1, value2);
}

bool KT_GateEventChain::receiveGateEvent(KT_GateEvent*, void*)
{
    return false;
}

void KT_GateEventChain::dispatchGateEvent(KT_GateEvent* event, void* argument)
{
    if (!receiveGateEvent(event, argument)) {
        int32_t first = event->first;
        int32_t second = event->second;
        float third = event->third;
        float seventh = event->seventh;
        receiveGateFields(&first, &second, &third, &seventh, argument);
    }
    forwardGateEvent(event, argument);
}

void KT_GateEventChain::receiveGateFields(int32_t*, int32_t*, float*, float*, void*) { }

void KT_GateEventChain::dispatchGateFields(int32_t* first, int32_t* second, float* third, float* seventh,
                                           void* argument)
{
    receiveGateFields(first, second, third, seventh, argument);
    forwardGateFields(first, second, third, seventh, argument);
}

void KT_GateEventChain::forwardGateEvent(KT_GateEvent* event, void* argument)
{
    if (next)
        next->dispatchGateEvent(event, argument);
}

void KT_GateEventChain::forwardGateFields(int32_t* first, int32_t* second, float* third, float* seventh,
                                          void* argument)
{
    if (next)
        next->dispatchGateFields(first, second, third, seventh, argument);
}
