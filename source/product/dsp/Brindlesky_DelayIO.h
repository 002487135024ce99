#pragma once
// State of the delay's base-rate ends: the input stage (gain, bypass fade,
// routing, shelf, low-pass, meter, clip detector), the two-times resamplers
// around the oversampled core and the output stage (width, low-pass, wet/dry
// mix, output gain, meter, clip detector). One record lives in every voice of
// the delay; Brindlesky_Delay's IO operations work on it.

#include "Brindlesky_DelayMath.h"
#include "Brindlesky_ModuleSupport.h"
#include "KT_Polyphase.h"
#include "KT_Vec4.h"

#include <cstdint>

struct Brindlesky_DelayIO {
    /** Level detector: the envelope rises with attack and falls with release. */
    struct Meter {
        float envelope;
        float attack;
        float release;
    };
    /** Clip detector: the largest overshoot, held while the counter runs. */
    struct Clip {
        float peak;
        int32_t hold;
        int32_t reload;
    };
    /** The pipelined two-section low-pass: lanes 2 and 3 run the first section on the new samples, lanes 0 and 1
        the second on the first section's previous outputs. */
    struct PipelinedLowPass {
        Brindlesky_DelayMath::SVFState state;
        float previous[2];
    };

    // Resampler memories first (16-byte aligned, cleared together); two stages each leave room for a
    // four-times converter.
    KT_Polyphase::State upConditioned[2];
    KT_Polyphase::State upDry[2];
    KT_Polyphase::State downWet[2];
    KT_Polyphase::State downDry[2];

    double inputFade;
    double outputFade;
    double inputFadeCoefficient;
    double outputFadeCoefficient;
    double fadeTarget; // 1 active, 0 fading out or bypassed; set per block

    Brindlesky_DelayMath::SVFCoefficients shelf; // lanes 0 and 1 of the integrators: left and right
    float shelfM0, shelfM1, shelfM2;
    Brindlesky_DelayMath::SVFState shelfState;
    Brindlesky_DelayMath::SVFCoefficients lowPass; // shared by the input and the output low-pass
    PipelinedLowPass inputLowPass;
    PipelinedLowPass outputLowPass;

    Meter inputMeter;
    Meter outputMeter;
    Clip inputClip;
    Clip outputClip;

    Brindlesky_Ramp inputGain;
    Brindlesky_Ramp outputGain;
    Brindlesky_Ramp width;
    Brindlesky_Ramp dryGain;
    Brindlesky_Ramp wetGain;
    Brindlesky_Ramp shelfCompensation;
};
