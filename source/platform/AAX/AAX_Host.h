#pragma once
// What the host offers a running instance: the controller (sample rate,
// signal latency, packets to the algorithm), MIDI nodes and the transport.

#include "AAX.h"

class AAX_ITransport {
public:
    virtual ~AAX_ITransport() = default;
    virtual AAX_Result IsTransportPlaying(bool* playing) const = 0;
    virtual AAX_Result GetCurrentTempo(double* quartersPerMinute) const = 0;
    virtual AAX_Result GetCurrentTickPosition(int64_t* ticks) const = 0;
    virtual AAX_Result GetTicksPerQuarter(uint32_t* ticks) const = 0;
    virtual AAX_Result GetCurrentNativeSampleLocation(int64_t* sample) const = 0;
    virtual AAX_Result GetBarBeatPosition(int32_t* bars, int32_t* beats, int64_t* displayTicks,
                                          int64_t sampleLocation) const = 0;
    virtual AAX_Result GetCurrentMeter(int32_t* numerator, int32_t* denominator) const = 0;
    virtual AAX_Result GetCurrentLoopPosition(bool* looping, int64_t* startTick, int64_t* endTick) const = 0;
};

class AAX_IMIDINode {
public:
    virtual ~AAX_IMIDINode() = default;
    /** The node's packet buffer (count and packets). [audio] */
    virtual AAX_CMidiStream* GetNodeBuffer() = 0;
    /** Sends one packet out of the node. [audio] */
    virtual AAX_Result PostMIDIPacket(AAX_CMidiPacket* packet) = 0;
    /** The host transport; null when the node offers none. [audio] */
    virtual AAX_ITransport* GetTransport() = 0;
};

/** The host's automation side: a control held by the user writes no automation meanwhile. */
class AAX_IAutomationDelegate {
public:
    virtual ~AAX_IAutomationDelegate() = default;
    virtual AAX_Result TouchParameter(AAX_CParamID id) = 0;
    virtual AAX_Result ReleaseParameter(AAX_CParamID id) = 0;
};

class AAX_IController {
public:
    virtual ~AAX_IController() = default;
    virtual AAX_Result GetSampleRate(float* rate) const = 0;
    virtual AAX_Result SetSignalLatency(int32_t samples) = 0;
    /** Hands a packet to a data-in port of the algorithm. [main] */
    virtual AAX_Result PostPacket(AAX_CFieldIndex field, const void* payload, uint32_t size) = 0;
    /** The host's automation delegate; null when the host records no gestures. [main] */
    virtual AAX_IAutomationDelegate* GetAutomationDelegate() const { return nullptr; }
};
