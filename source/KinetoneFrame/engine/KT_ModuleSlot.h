#pragma once
// The slot record with which a circuit runs one module (or one instance of a
// module that runs once per channel group): everything a sub-block needs, so
// the render path makes no virtual call for modules with their own process
// function. The render loop builds one of the same form for the main circuit.

#include "KT_AudioObject.h"

#include <cstdint>

struct KT_ModuleSlot {
    static constexpr int32_t kStateActive = 0x1; // bit 0 of `state`: the module's Active switch
    static constexpr int32_t kStateAfterReset = 3;
    static constexpr float kFadeTime = 0.1854f; // seconds of a bypass crossfade

    void* paramStruct;       // the module's state block for this slot's instance
    void* paramValues;       // its parameter values (a private copy while it runs modulated)
    KT_AudioObject* module;
    KT_ProcessFunction processFunction; // null when the module has none
    uint8_t inputChannel;    // channel numbers in the process record's circuit input block
    uint8_t outputChannel;
    uint8_t modulationVoice;
    int32_t state;
    bool fading;
    float fadeTime;
    float fadePosition;      // 0: the module's output, 1: the input passed through
    bool fadeTowardBypass;
    uint64_t switchTime;     // the process record's renderedBlocks when the switch changed

    /** The slot with which the render loop runs a root circuit: voice 0's state, its values, its process
        function, the state after a reset. [audio] */
    static KT_ModuleSlot forRoot(KT_AudioObject* circuit, KT_ProcessInfo* info)
    {
        KT_ModuleSlot slot {};
        slot.paramStruct = circuit->getParamStruct(0);
        slot.paramValues = circuit->getParameterValues();
        slot.module = circuit;
        slot.processFunction = circuit->getProcessFunction(info);
        slot.state = kStateAfterReset;
        slot.fadeTime = kFadeTime;
        return slot;
    }
};
