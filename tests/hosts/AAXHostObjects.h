/*
 * Stands in for the interfaces an AAX plug-in calls back through: answers come from public fields
 * a test sets beforehand, and calls are kept for it to check afterwards. A HostMidiNode hands out
 * its input packets and leads to whichever transport the test attached, while the controller
 * copies an accepted bypass value straight into memory the test names. The attached transport and
 * that memory are not owned here, so they must outlive their use.
 */
#pragma once
// The host side of an AAX instance for the test host: a controller that
// records latency and delivers posted packets into the algorithm context, MIDI
// nodes with a packet buffer and a record of posted packets, and a transport
// with settable answers.

#include "AAX_Host.h"

#include <cstring>
#include <vector>

class HostTransport : public AAX_ITransport {
public:
    AAX_Result IsTransportPlaying(bool* value) const override { *value = playing; return AAX_SUCCESS; }
    AAX_Result GetCurrentTempo(double* value) const override { *value = tempo; return AAX_SUCCESS; }
    AAX_Result GetCurrentTickPosition(int64_t* value) const override { *value = ticks; return AAX_SUCCESS; }
    AAX_Result GetTicksPerQuarter(uint32_t* value) const override { *value = ticksPerQuarter; return AAX_SUCCESS; }
    AAX_Result GetCurrentNativeSampleLocation(int64_t* value) const override { *value = sample; return AAX_SUCCESS; }
    // The bar is fixed at 1 and the requested position is ignored, so a test moves the playhead by
    // setting beat and displayTicks directly.
    AAX_Result GetBarBeatPosition(int32_t* bar, int32_t* beatOut, int64_t* display, int64_t) const override
    {
        *bar = 1;
        *beatOut = beat;
        *display = displayTicks;
        return AAX_SUCCESS;
    }
    AAX_Result GetCurrentMeter(int32_t* n, int32_t* d) const override
    {
        *n = numerator;
        *d = denominator;
        return AAX_SUCCESS;
    }
    AAX_Result GetCurrentLoopPosition(bool* on, int64_t* start, int64_t* end) const override
    {
        *on = looping;
        *start = loopStart;
        *end = loopEnd;
        return AAX_SUCCESS;
    }

    bool playing = false;
    double tempo = 120.0;
    int64_t ticks = 0;
    uint32_t ticksPerQuarter = 960;
    int64_t sample = 0;
    int32_t beat = 1;
    int64_t displayTicks = 0;
    int32_t numerator = 4, denominator = 4;
    bool looping = false;
    int64_t loopStart = 0, loopEnd = 0;
};

class HostMidiNode : public AAX_IMIDINode {
public:
    AAX_CMidiStream* GetNodeBuffer() override
    {
        // The stream is refilled on each call because it points into the vector's own storage.
        // Adding packets may move that storage, so a test must fill packets before the plug-in
        // asks for the buffer.
        stream.mBufferSize = uint32_t(packets.size());
        stream.mBuffer = packets.data();
        return &stream;
    }
    AAX_Result PostMIDIPacket(AAX_CMidiPacket* packet) override
    {
        posted.push_back(*packet);
        return AAX_SUCCESS;
    }
    AAX_ITransport* GetTransport() override { return transport; }

    std::vector<AAX_CMidiPacket> packets;
    std::vector<AAX_CMidiPacket> posted;
    // Not owned; while it is null, GetTransport returns null.
    AAX_ITransport* transport = nullptr;
    AAX_CMidiStream stream {};
};

class HostController : public AAX_IController {
public:
    AAX_Result GetSampleRate(float* rate) const override { *rate = sampleRate; return AAX_SUCCESS; }
    AAX_Result SetSignalLatency(int32_t samples) override
    {
        latencies.push_back(samples);
        return AAX_SUCCESS;
    }
    AAX_Result PostPacket(AAX_CFieldIndex field, const void* payload, uint32_t size) override
    {
        // Refusal comes before recording, so posts lists just the accepted packets.
        if (refusePackets) return AAX_ERROR_NULL_OBJECT;
        posts.push_back(field);
        // Packets for other fields or of other sizes are recorded but not delivered, as is a
        // bypass packet while bypassField is null.
        if (field == 0 && size == 4 && bypassField) std::memcpy(bypassField, payload, 4);
        return AAX_SUCCESS;
    }

    float sampleRate = 48000.0f;
    std::vector<int32_t> latencies;
    std::vector<AAX_CFieldIndex> posts;
    int32_t* bypassField = nullptr; // where the algorithm reads the bypass packet
    bool refusePackets = false;
};
