#pragma once
// The chain-of-responsibility elements through which MIDI events and gate
// events reach the modules. The audio manager and every audio module carry one
// of each; the listening modules are linked into one list headed by the audio
// manager's element, and the render loop feeds events in at the head.

#include <cstdint>

class KT_MidiEvent;

/** A gate event: eight 32-bit words; the chain hands on the first two and the third and seventh. */
struct KT_GateEvent {
    int32_t first;
    int32_t second;
    float third;
    int32_t fourth;
    int32_t fifth;
    int32_t sixth;
    float seventh;
    int32_t eighth;
};

class KT_MidiEventChain {
public:
    virtual ~KT_MidiEventChain() = default;

    /** This element's own handling of an event; the base handles nothing (false). [audio] */
    virtual bool receiveMidiEvent(KT_MidiEvent* event, int* sampleOffset);
    /** Receives the event here and then always forwards it; true when either handled it. [audio] */
    virtual bool dispatchMidiEvent(KT_MidiEvent* event, int* sampleOffset);
    /** This element's own handling of an event given as its fields; the base ignores it. [audio] */
    virtual void receiveMidiFields(int type, int id, int sampleOffset, float value1, float value2);
    /** Receives the fields here, then forwards them. [audio] */
    virtual void dispatchMidiFields(int type, int id, int sampleOffset, float value1, float value2);
    /** Dispatches the event to the next element; false when there is none. [audio] */
    virtual bool forwardMidiEvent(KT_MidiEvent* event, int* sampleOffset);
    /** Dispatches the fields to the next element, when there is one. [audio] */
    virtual void forwardMidiFields(int type, int id, int sampleOffset, float value1, float value2);

    KT_MidiEventChain* next = nullptr;
};

class KT_GateEventChain {
public:
    virtual ~KT_GateEventChain() = default;

    /** This element's own handling of a gate event; the base handles nothing (false). [audio] */
    virtual bool receiveGateEvent(KT_GateEvent* event, void* argument);
    /** When this element does not handle the event, hands its four values to receiveGateFields; then
        always forwards the event. [audio] */
    virtual void dispatchGateEvent(KT_GateEvent* event, void* argument);
    /** This element's handling of the four values; the base ignores them. [audio] */
    virtual void receiveGateFields(int32_t* first, int32_t* second, float* third, float* seventh, void* argument);
    /** Receives the four values here, then forwards them. [audio] */
    virtual void dispatchGateFields(int32_t* first, int32_t* second, float* third, float* seventh, void* argument);
    /** Dispatches the event to the next element, when there is one. [audio] */
    virtual void forwardGateEvent(KT_GateEvent* event, void* argument);
    /** Dispatches the four values to the next element, when there is one. [audio] */
    virtual void forwardGateFields(int32_t* first, int32_t* second, float* third, float* seventh, void* argument);

    KT_GateEventChain* next = nullptr;
};
