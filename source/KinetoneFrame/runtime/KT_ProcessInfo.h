#pragma once
// The process record: what a host wrapper tells the engine of one plug-in
// instance before every render (sample rate, tempo, transport, buffers), and
// where the engine tells its modules where they are in time. Time is counted in
// quarter notes and in blocks of 16 samples, the engine's rendering grid.

#include <cstdint>

class KT_AudioObject;
class KT_MidiEventChain;
class KT_GateEventChain;
struct KT_ModSourceInfo;

/** One modulation-matrix slot as the engine's matrix evaluation reads it; the core parameter module
    writes the first five fields. */
struct KT_MatrixSlot {
    int32_t source;
    int32_t target;
    float depth;
    int32_t viaSource;
    float via;
};

/** Plain record, zeroed when the engine block is allocated; written and read on the audio thread only
    (the sample clock also by the wrapper while no render call runs). */
struct KT_ProcessInfo {
    static constexpr int kMaxChannels = 16;
    static constexpr int kBlockSamples = 16;

    // Sample clock.
    float sampleRate;
    float sampleTime;
    double sampleRateDouble;
    double sampleTimeDouble;
    int32_t sampleRateInt;

    // Transport.
    double tempo;
    double currentQuarter;
    double lastQuarter;
    double inQuarter;
    double previousInQuarter;
    double nextQuarter;
    double blockQuarters;
    float QuartersPerBar;
    double UpBeatQuarter;
    double previousUpBeatQuarter;
    int32_t wrapperCounters[2]; // the wrappers' own, between render calls
    int32_t HostPlaying;
    uint8_t transportJumped;
    double loopStartQuarter;
    double loopEndQuarter;
    int32_t loopActive;

    // Block bookkeeping.
    int64_t renderedBlocks;
    int32_t remainingBlocks;
    uint8_t blockPending;
    int32_t blockCount;
    int32_t numSamples;

    // Bar detection.
    uint8_t barStarted;
    double barSyncQuarter;
    int64_t barSyncBlocks;
    // Tempo-synced cycles: while tempoSync is set, message 83 restarts them from the current position.
    int32_t tempoSync;
    double phaseAnchorQuarter;
    int64_t wholeCycles;

    // Engine and module data, written at engage and by the render loop.
    int32_t Version;
    float* outputs[kMaxChannels];
    float* inputs[kMaxChannels];
    float* sideChains[kMaxChannels];
    int32_t numOutputs;
    int32_t numInputs;
    int32_t numSideChains;
    float* circuitInputBlock;
    float* channelBlock;
    float* channelPositions;
    float* freeModulationSection;
    KT_AudioObject** modules;
    int32_t numModules;
    KT_MidiEventChain* midiChainHead;
    KT_GateEventChain* gateChainHead;
    int32_t numSections;
    int32_t channelCapacity;
    int32_t numModSources;
    int32_t numVoices;
    int32_t numCircuits;
    int32_t* sectionTable;
    uint8_t* voiceBlock;
    int32_t* circuitModuleTable;
    int32_t* circuitTable2;
    int32_t* voiceCircuitTable;
    int32_t* circuitTable3;
    int32_t* voiceCircuitTable2;
    // The set of modulation sources in use: source s (1 to 23) at bit s - 1, sources 24 to 46 at bit
    // s + 8. The core parameter module publishes the two halves as the meters "ModU1" and "ModU2",
    // floats in [1, 2) whose mantissa is the 23-bit mask.
    union {
        uint64_t modSourcesInUse;
        float modUsageWords[2];
    };
    int32_t simdLevel;
    int32_t vectorWidth;
    int32_t midiControlSmoothing;
    int32_t channelModes[2];
    int32_t hintInputsAboveTwo;
    int32_t hintEvenSurround;
    int32_t hintMonoOutput;
    int32_t hintMonoInput;

    // Parameter data, laid out by the core parameter module when it builds its table.
    float* parameterValues;     // the core module's value array, by global parameter index
    int32_t currentProgram;     // the MIDI program last selected
    int32_t swingBase;          // "SBase": tempo-sync index
    float swingAmount;          // "Swing"
    float swingLight;           // "SLite"
    int32_t swingTrigger;       // "STrig"
    int32_t channelLayout;      // "ChLay"
    int32_t surroundOption;     // "SurrO"
    int32_t outputChannelCount; // "ChOC"
    int32_t lfeAvailable;       // "LFE"
    int32_t centreAvailable;    // "Cen"
    int32_t monoInput;          // "MonoIn"
    uint32_t modSourceMasks[2]; // sources marked 0x1: 0 to 22 in the first, 23 to 54 at bit s - 23
    KT_ModSourceInfo* modSourceTable;
    int32_t numVCASources;
    int32_t* modSourceFirstSlots; // per source: first value slot in the modulation buffer
    int32_t* modSourceWidths;     // per source: number of value slots
    int32_t* vcaSources;          // global source numbers of the VCA sources
    KT_MatrixSlot* matrixSlots;   // the engine's modulation-matrix slots
    int32_t numMatrixSlots;

    /** Starts the bookkeeping of a host block of the given samples (blocks of 16 remaining, one pending).
        [audio] */
    void setBlockSize(unsigned samples);
    /** Opens a sub-block of the given samples: counts its 16-sample blocks, works out the quarters it
        covers and whether a bar starts in it. [audio] */
    void beginBlock(unsigned samples);
    /** Closes the sub-block: moves the position on and clears the one-sub-block flags. [audio] */
    void endBlock();
};

/** The wrapper's transport hand-over, once per host block before render: position in quarters, the start
    of its bar and the play state; keeps the up-beat at or before the position. Diagnostics go to standard
    output. [audio] */
void setCurrentQuarter(KT_ProcessInfo* info, bool playing, double in, double upBeat);
