#pragma once
// The product's one audio module, "Delay: Delay": a clocked stage delay whose
// repeats pass through one of five blended colours. This holds the module
// side: its 43 parameters and 112-byte record, held MIDI notes, display data,
// meters, the colour table, the tuning client, the reaction to parameter
// changes and to the preset-revision message, and the latency it reports.
//
// The signal path runs in processBlock: block control, the base-rate input
// stage, the oversampled stage-line core and the output stage. One voice
// state holds the control fields, the IO record, the core's state and the two
// stage lines.

#include "Brindlesky_ColorTable.h"
#include "Brindlesky_DelayIO.h"
#include "Brindlesky_DelayCore.h"
#include "KT_AudioObject.h"
#include "KT_GraphicsScene.h"
#include "KT_NameCell.h"
#include "Plot_MultiGraph.h"
#include "KT_Vec4.h"

#include <atomic>
#include <cstdint>
#include <vector>

struct MTSClient;
template <typename T>
class sampleDelay;

class Brindlesky_Delay : public KT_AudioObject, public Brindlesky_SourceReader {
public:
    /** Module-local parameter indices. */
    enum Parameter {
        kSDisp, kScopeDL, kScopeDR, kScopeC, kTapSnap,
        kTimeB, kDlyRate, kNoteCtr, kTapL, kTapR, kLFOTrg, kLFODpt, kLFODyn, kRegen, kInvert, kBright, kSat,
        kColour, kFloor, kDuck, kDuckTrg, kDuckThr, kRoutIN, kRoutFB, kWidth, kMix, kInG, kOutG, kPanic,
        kFreeze, kBypass,
        kLFOMet1, kLFOMet2, kSRMet, kInMet, kOutMet, kInCMet, kOutCMet, kCompMet, kTimeMet, kTapMetL, kTapMetR,
        kHQ,
        kNumParameters
    };

    /** The parameter record the engine snapshots for every render call (28 values of 32 bits). */
    struct Values {
        float Bright;
        int32_t DuckTrg;
        int32_t Duck;
        float DuckThr;
        float Sat;
        float Colour;
        int32_t TimeB;
        float DlyRate;
        int32_t NoteCtr;
        float TapL;
        float TapR;
        float LFODpt;
        float LFODyn;
        int32_t LFOTrg;
        int32_t RoutIN;
        int32_t RoutFB;
        float Width;
        float Regen;
        int32_t Invert;
        int32_t Floor;
        float Mix;
        float InG;
        float OutG;
        int32_t spare;
        int32_t Bypass;
        int32_t Panic;
        int32_t Freeze;
        int32_t HQ;
    };
    static_assert(sizeof(Values) == 112);

    /** Bypass state of a voice. */
    static constexpr int32_t kActive = 0;
    static constexpr int32_t kBypassed = 1;
    static constexpr int32_t kFadingOut = 2;

    /** One voice's state: control fields, the base-rate stages, the core and its two stage lines. */
    struct Voice {
        Brindlesky_DelayIO io; // first: its resampler memories need 16-byte alignment
        bool resetRequest;
        int32_t bypassState;
        bool firstBlock;
        float sampleRate;
        float internalRate;
        float ringLength;
        KT_Vec4 tapSmoothing;
        float colourPosition;
        float saturation;
        // The oversampled core: its state and the two stage lines (built by resetVoices, freed by the
        // destructor).
        Brindlesky_CoreState core;
        alignas(Brindlesky_StageLine) unsigned char lineStorage[2][sizeof(Brindlesky_StageLine)];
        Brindlesky_StageLine* lines() { return reinterpret_cast<Brindlesky_StageLine*>(lineStorage); }
    };

    /** One entry of the time-base table. */
    struct TimeBase {
        const char* name;
        int32_t stages;
        float fraction; // of a whole note when synced, else seconds
        bool synced;
    };
    static constexpr int kTimeBases = 21;
    static constexpr int kHeldNoteCapacity = 128;
    static constexpr int kScopeBytes = 4208;
    static constexpr int kTapSnapBytes = 392;
    static constexpr int kMixMessage = 90;
    static constexpr int kLastMixRevision = 7615;

    // ---- Display data for the editor (Brindlesky_Delay_Display.cpp) ----
    static constexpr int kScopePoints = 512;
    /** Level history of one stage line: one graph of 512 points. */
    using Scope = Plot::StaticMultiGraph<1, kScopePoints>;
    static_assert(sizeof(Scope) == kScopeBytes);
    /** Axis configuration of the scopes. */
    using ScopeConfig = Plot::AxisConfig;
    static constexpr int kTapSnapEntries = 16;
    static constexpr int kTapSnapLabel = 16; // characters a label keeps
    /** Note-value positions for the taps, as a fraction of the delay time, with their labels. */
    struct TapSnapList {
        struct Entry {
            float position;
            char label[20];
        };
        Entry entries[kTapSnapEntries];
        uint64_t count;
    };
    static_assert(sizeof(TapSnapList) == kTapSnapBytes);
    /** One note value of the snap table: fraction of a whole note, marker graphic, label. */
    struct NoteSnap {
        float fraction;
        int32_t graphic;
        const char* label;
    };
    static constexpr int kNoteSnaps = 11;
    /** The static note-value snap table, 11 entries. [any] */
    static const NoteSnap* noteSnaps();
    /** Rebuilds the sync display's markers when the delay time in whole notes changed since the last
        request. [main] */
    void refreshSyncDisplay();
    /** Rebuilds the tap snap list from the delay time in whole notes (empty at 0). [main] */
    void refreshTapSnap();
    /** Refreshes both scope graph sets from voice 0's display histories (unchanged before the voices exist).
        [main] */
    void fillScopes();
    /** One scope from a display history: 512 points, newest first, levels from −60 to +12 dB mapped to 0..1,
        closed on the base line; colour number colour, filled, shown. [any] */
    static void fillScope(Scope& set, const Brindlesky_DisplayRing& history, int32_t colour);

    /** The module (name "Delay: Delay"): MIDI chain member, 43 parameters, colour table filled, tuning
        client registered. [main] */
    Brindlesky_Delay(KT_AudioMan* owner, const char* name);
    /** Deregisters the tuning client and frees the held-note list. [main] */
    ~Brindlesky_Delay() override;

    /** The base handling, then message 90 (end of a preset load with its revision): presets of revision
        1 to 7615 get their Mix rewritten to the current mix law, unless Mix is locked. [main] */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    int getParamStructSize() override;
    /** 112. [any] */
    int getParamValuesSize() override;
    /** Constructs every voice state and reserves the held-note list for 128 notes. [main] */
    void resetVoices() override;
    /** The description of parameter 0 to 42; null otherwise. [any] */
    KT_parameter* getOwnParameterInfo(int index) override;
    /** The value names of a parameter with a list (out set, count returned); 0 otherwise. [any] */
    int getValueStrings(int index, const KT_NameCell** out) override;
    /** The record field (5 to 30, 42), the meter float (31 to 41), null otherwise. [any] */
    void* getParameterPointer(int index) override;
    /** The data block of parameters 0 to 4, null otherwise. [main] */
    void* getParameterData(int index) override;
    /** NoteCtr resets the last note; Bypass or Panic turned on starts voice 0's fade out; HQ asks voice 0
        for a reset. [main] [audio] */
    void setParameter(const int* index, float* value, int* extra) override;
    KT_ProcessFunction getProcessFunction(KT_ProcessInfo* info) override;
    /** Resets every voice's control state from the current record; last note 60. [main] [audio] */
    void init() override;
    /** Note handling from the MIDI chain (type 0 notes; value1 key, value2 velocity). [audio] */
    void receiveMidiFields(int type, int id, int sampleOffset, float value1, float value2) override;

    /** Notes (type 0) on append to or off remove from the held-note list; other types are ignored. [audio] */
    virtual void handleNote(int type, float key, float velocity);
    /** Appends a note (a full list has its last entry replaced). [audio] Ignored before resetVoices reserved
        the list, so the audio thread never allocates. */
    void addHeldNote(int note);
    /** Recomputes the oversampling latency (0 or 3 samples) from HQ and the sample rate; returns true and
        keeps it as the module latency and reports it to the engine (setLatency) when it changed. [main] */
    bool updateLatency();
    /** Panic is an action: once its fade has ended and the memory is cleared, the switch returns to Off
        (host told). The audio thread only flags the end, the engine's timer calls this. [main] */
    void finishPanic();

    /** One sub-block of the delay: input stage, oversampled core, output stage, meters and display values.
        [audio] Allocates nothing, takes no lock. */
    static void processBlock(int* start, int* count, KT_ModuleSlot* slot, KT_ProcessInfo* info);

    // ---- Base-rate input and output stages (Brindlesky_Delay_IO.cpp) ----
    // The process calls them in this order for a block of count = 16 · step count base-rate samples (at most 64):
    // prepareIOBlock, inputStage, upsample, the oversampled core (skipped while bypassed), downsample,
    // outputStage, writeIOMeters. All run on the audio thread, allocate nothing and take no lock.

    /** Block values the IO stages take from the block preparation. */
    struct IOBlock {
        float sampleRate;
        int n;                  // oversampling factor, 1 or 2
        float clock;            // stage clock c in Hz
        float baseClock;        // base clock b in Hz
        float saturationAmount; // a = clamp(sqrt(Sat smoothed), 0, 1)
        int samples;            // base-rate samples of the block, 16 · step count
        bool jump;              // first block after construction: ramps start at their targets
    };
    /** Scratch of one block, kept on the process's stack: the interleaved pairs at the internal rate (the core
        works on `wet` in place) and the base-rate conditioned and wet signals. */
    struct IOBuffers {
        alignas(16) KT_Vec4 wet[64];
        alignas(16) KT_Vec4 dry[64];
        alignas(16) float conditionedL[64];
        alignas(16) float conditionedR[64];
        alignas(16) float wetL[64];
        alignas(16) float wetR[64];
    };

    /** Construction state of the IO record: all zero, meter coefficients 1, clip hold reloads 22050. [main] */
    static void constructIO(Brindlesky_DelayIO& io);
    /** Zeroes the integrators of the input shelf and both low-passes and the resampler memories (a reset);
        fades, meters and ramps keep their values. [audio] */
    static void clearIO(Brindlesky_DelayIO& io);
    /** Rate-dependent values of a new sample rate: meter attack 1 ms and release 500 ms, the 100 Hz fade
        coefficient, clip hold reloads of 200 ms. [audio] */
    static void setIOSampleRate(Brindlesky_DelayIO& io, float sampleRate);
    /** Block values of the IO stages from the record and the blended colour: fade target (a bypassed voice
        whose Bypass is off becomes active here), gain, mix and width targets and their ramps, shelf and
        low-pass coefficients. [audio] */
    static void prepareIOBlock(Voice& v, const Values& p, const Brindlesky_Color& colour, const IOBlock& block);
    /** Input stage over count samples: gains inL/inR in place (the dry signal), then fades, routes, shelves
        and low-passes it into conditionedL/R, running the input meter and the clip detector (driveGain and
        clipThreshold are the colour stage's block values). Non-finite input samples are taken as 0. [audio] */
    static void inputStage(Brindlesky_DelayIO& io, const Values& p, float* inL, float* inR, float* conditionedL,
                           float* conditionedR, int count, float driveGain, float clipThreshold);
    /** Interleaves the conditioned pair into buffers.wet at the internal rate (n = 2: through the two-times
        interpolator, with the gained dry pair into buffers.dry too). [audio] */
    static void upsample(Brindlesky_DelayIO& io, int n, IOBuffers& buffers, const float* dryL, const float* dryR,
                         int count);
    /** Brings buffers.wet back to the base rate into buffers.wetL/R and, for n = 2, buffers.dry into dryL/R
        (the dry signal then has passed the same filters as the wet one); n = 1 leaves dryL/R as they are.
        [audio] */
    static void downsample(Brindlesky_DelayIO& io, int n, IOBuffers& buffers, float* dryL, float* dryR, int count);
    /** Output stage over count samples: fade (ending a fade-out: reset request and the bypassed or active
        state), width, low-pass, wet/dry mix and output gain into outL/R, output meter and clip detector.
        outL/R may be dryL/R. [audio] */
    static void outputStage(Voice& v, const Values& p, const float* wetL, const float* wetR, const float* dryL,
                            const float* dryR, float* outL, float* outR, int count);
    /** Writes InMet, OutMet, InCMet, OutCMet and CompMet from the detectors; duckEnvelope is the mean of the two
        ducking envelopes of the chosen target (unused with Duck off). [audio] */
    void writeIOMeters(const Brindlesky_DelayIO& io, const Values& p, float duckEnvelope);

    /** The static time-base table. [any] */
    static const TimeBase* timeBases();
    /** Fills the colour table with the five colours. [main] */
    void fillColorTable();

    const std::vector<int32_t>& heldNotes() const { return mHeldNotes; }
    Voice* voice0() const { return reinterpret_cast<Voice*>(paramStruct); }
    /** Whether the LFO and envelope rows can reach the sound in the next block: not while LFO Depth and LFO
        Depth Dyn. are 0 and their ramps rest at 0 (the meters then show 0 too). [audio] */
    bool hearsSources() const override;
    Values* values() const { return reinterpret_cast<Values*>(paramValues); }

    KT_NameCell timeBaseNames[kTimeBases];
    MTSClient* tuningClient = nullptr;
    int32_t lastNote = 60;
    int32_t lfoSource = 0;
    int32_t envelopeSource = 0;
    float delayWholeNotes = 0.0f;
    float lastDisplayedTime = 0.0f;
    KT_GraphicsScene syncScene;
    Scope leftScope;
    Scope rightScope;
    ScopeConfig scopeConfig;
    TapSnapList tapSnap;
    Brindlesky_ColorTable<5> colorTable;
    // Meters in the order the process writes them.
    float InMet = 0, OutMet = 0, InCMet = 0, OutCMet = 0, CompMet = 0, LFOMet1 = 0, LFOMet2 = 0, SRMet = 0,
          TimeMet = 0, TapMetL = 0, TapMetR = 0;
    int32_t lastLatency = -1;
    // Set by the audio thread when a panic's fade has ended while the switch was on; taken by finishPanic.
    std::atomic<bool> panicEnded { false };

    /** What the block preparation decided for one block. */
    struct BlockPlan;
    /** Block preparation for samples base-rate samples from window step start: reset, oversampling, ring length,
        clock, colour blend, core and IO block values, ramps. [audio] */
    void prepareBlock(Voice& v, const Values& p, KT_ProcessInfo* info, int start, int samples, BlockPlan& plan);
    /** Puts the tap smoothing at the tap positions of the cached ring length. [audio] */
    static void resetTapSmoothing(Voice& v, const Values& p);

private:
    std::vector<int32_t> mHeldNotes;
    uint8_t* mLinesBuiltAt = nullptr; // the voice memory whose stage lines this module built
    int mLinesBuilt = 0;
    void buildLines();
    void releaseLines();
    void rewriteMixForRevision(int revision);
};
