#pragma once
// The native render procedures and the algorithm context they read: ten
// pointer-sized fields per instance, laid out as the effect description
// declares them.

#include "AAX_Host.h"

#include <cstdint>

class KT_AudioMan;

struct KT_AAX_AlgorithmContext {
    int32_t* masterBypass;      // 0: non-zero = bypassed, posted by GenerateCoefficients
    AAX_IMIDINode* midiIn;      // 1
    AAX_IMIDINode* midiOut;     // 2
    AAX_IMIDINode* transport;   // 3
    KT_AudioMan** engine;       // 4: private data, written by ResetFieldData
    float** inputs;             // 5
    float** outputs;            // 6
    int32_t* bufferLength;      // 7
    void* meters;               // 8: not read
    int32_t* sideChainIndex;    // 9: only with a side chain
};
static_assert(sizeof(KT_AAX_AlgorithmContext) == 10 * sizeof(void*));

namespace KT_AAX {
/** Renders each instance of the block: host input 0 feeds both engine inputs, engine outputs 0 and 1 go
    to host output 0. [audio] Allocates nothing, takes no lock; what an instance's block throws is logged and the
    other instances render. */
void renderAudioMono(void* const instancesBegin[], const void* instancesEnd);
/** Renders each instance of the block with two channels. [audio] As renderAudioMono. */
void renderAudioStereo(void* const instancesBegin[], const void* instancesEnd);
} // namespace KT_AAX
