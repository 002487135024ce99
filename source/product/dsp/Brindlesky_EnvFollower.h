#pragma once
// The level follower "ENV": follows the level of the stereo signal entering
// the effect and publishes it as the modulation source "Env" (0 at −60 dB or
// less, 1 at full scale, one value per 4 samples), rising fast and falling
// slowly. It also keeps a smoothed level in dB as a meter. It has no audio
// output.

#include "KT_AudioObject.h"

class Brindlesky_EnvFollower : public KT_AudioObject {
public:
    /** One voice's state. */
    struct Voice {
        float level;   // dB above −60, 0 to 60
        float attack;
        float release;
        float attackFlag;
        float meterCoefficient;
        float meterLevel; // smoothed level in dB (level − 60)
    };
    /** The parameter record. */
    struct Values {
        float amplitude; // percent; a sign inverts the measured polarity
    };
    static_assert(sizeof(Voice) == 24);
    static_assert(sizeof(Values) == 4);

    /** The module "ENV: ENV" (name as given): two parameters, two audio channels, one source. [main] */
    Brindlesky_EnvFollower(KT_AudioMan* owner, const char* name);

    int getParamStructSize() override;
    int getParamValuesSize() override;
    /** Every voice: level 0, both coefficients 1, flag 0, meter coefficient and level 0. [main] */
    void resetVoices() override;
    KT_parameter* getOwnParameterInfo(int index) override;
    int getValueStrings(int index, const KT_NameCell** out) override;
    /** 0: Ampl in the record; 1: the meter value; else null. [any] */
    void* getParameterPointer(int index) override;
    KT_ProcessFunction getProcessFunction(KT_ProcessInfo* info) override;
    /** Every voice: level and meter level 0. [main] [audio] */
    void init() override;
    /** Source 0 is "Env" (kind 0x90000); others "%s %d" (kind 0xA0000). [main] */
    void getModSourceInfo(int source, KT_ModSourceInfo* out) override;

    /** One sub-block: writes the follower's row of the modulation buffer from 4 · start to 4 · (start +
        count) − 1. [audio] */
    static void processBlock(int* start, int* count, KT_ModuleSlot* slot, KT_ProcessInfo* info);

    float meterValue = 0.0f;

private:
    template <class F>
    void forEachVoice(F f);
};
