#pragma once
// The free-running stereo LFO "LFO": two outputs, "LFO L" and "LFO R" (−1 to
// 1, one value per 4 samples), the same sine or triangle up to half a cycle
// apart. Its frequency runs exponentially from 0.05 Hz to 20 Hz and can follow
// the envelope follower's output. No tempo sync, no retrigger.

#include "Brindlesky_ModuleSupport.h"
#include "KT_AudioObject.h"

#include <cstdint>

class Brindlesky_LFO : public KT_AudioObject {
public:
    struct Voice {
        float phase;        // cycles, [0, 1]
        float stereoOffset; // cycles, glides toward the stereo target
        uint8_t firstBlock;
        Brindlesky_Ramp rate;
        Brindlesky_Ramp stereo;
    };
    struct Values {
        float rate;
        float stereo; // degrees
        float fmod;   // percent
        int32_t wave; // 0 sine, 1 triangle
    };
    static_assert(sizeof(Voice) == 44);
    static_assert(sizeof(Values) == 16);

    /** The module "LFO: LFO" (name as given): four parameters, two sources, input source 0. [main] */
    Brindlesky_LFO(KT_AudioMan* owner, const char* name);

    int getParamStructSize() override;
    int getParamValuesSize() override;
    /** Every voice: phase, offset and ramps 0, first-block flag set. [main] */
    void resetVoices() override;
    KT_parameter* getOwnParameterInfo(int index) override;
    /** Wave: "Sine", "Triangle"; others none. [any] */
    int getValueStrings(int index, const KT_NameCell** out) override;
    void* getParameterPointer(int index) override;
    KT_ProcessFunction getProcessFunction(KT_ProcessInfo* info) override;
    /** Every voice: first-block flag set, phase 0, offset at the current Stereo (no glide). [main] [audio] */
    void init() override;
    /** Sources 0 and 1 are "LFO L" and "LFO R" (kind 1). [main] */
    void getModSourceInfo(int source, KT_ModSourceInfo* out) override;

    /** One sub-block: writes both output rows from 4 · start to 4 · (start + count) − 1. [audio] */
    static void processBlock(int* start, int* count, KT_ModuleSlot* slot, KT_ProcessInfo* info);

    /** The modulation-source row that drives "Frequency Dynamic" (the envelope follower's). */
    int32_t inputSource = 0;
    /** The only reader of the outputs, or null (the outputs are then always worked out in full). While it hears
        nothing of them and the rate and stereo phase hold still, a block advances the phase at once and fills
        the rows with the value it ends on. */
    const Brindlesky_SourceReader* reader = nullptr;
};
