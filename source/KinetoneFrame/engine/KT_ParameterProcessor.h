#pragma once
// A module that changes parameter values of other modules just before they
// render and puts the unmodulated values back afterwards. It owns up to four
// slots, each naming one engine parameter (its target). The circuits ask the
// processors to refresh their slots when they rebuild their active lists, let
// the processors that target a module modulate its values before it renders,
// and have them restore the values after it rendered.

#include "KT_AudioObject.h"

#include <cstdint>

class KT_ParameterProcessor;

/** One slot of a processor; also a link in the list of slots that target one module. */
struct KT_ProcessorSlot {
    KT_ParameterProcessor* owner;
    int slotIndex;
    KT_AudioObject* targetModule; // holds one use of it
    int parameterId;
    const KT_parameter* parameter;
    KT_ProcessorSlot* nextLink;
    KT_ProcessorSlot* previousLink;
};

class KT_ParameterProcessor : public KT_AudioObject {
public:
    static constexpr int kMaxSlots = 4;
    static constexpr int kValuesBytes = 128;
    static constexpr int kSlotIdWord = 4; // words 4 to 7 of the values block: the slots' parameter ids
    static constexpr int kMaxLinks = 31;
    static constexpr int kMaxDepth = 3;

    /** A processor chained after previous (when that one has no successor yet). [main] */
    KT_ParameterProcessor(KT_AudioMan* owner, const char* name, KT_ParameterProcessor* previous);
    /** Releases the slots' targets. [main] */
    ~KT_ParameterProcessor() override;
    /** Lets go of every slot's target (its use of the module) and forgets it; the slots keep their
        parameter ids. The engine's teardown calls it before any module is deleted. [main] */
    void releaseTargets();

    int getParamStructSize() override;
    int getParamValuesSize() override;
    /** None: a processor renders no audio. [main] */
    KT_ProcessFunction getProcessFunction(KT_ProcessInfo* info) override;
    /** Joins the chain of processors and announces the processors once (message 28). [main] [audio] */
    void init() override;

    /** Refreshes every slot and registers it with its target for the rebuild's generation. [audio] */
    virtual void updateModulation(KT_ProcessInfo* info);
    /** Points a slot at an engine parameter; false (logged for a wrong parameter) when it gets no target.
        [audio] */
    virtual bool setSlotSource(KT_AudioMan* engine, int parameterId, int slot);
    /** The engine parameter the processor drives (−1 for none). [any] */
    virtual int getTargetParameter() = 0;
    virtual int getNumSlots() = 0;
    /** The amount to add to the target value. [audio] */
    virtual float getModulation(KT_AudioObject* module, int voice, int slot, int position, KT_ProcessInfo* info,
                                float* value, void* ownValues)
        = 0;
    /** Writes the modulated target value into values (a NaN result is logged and the value kept). [audio] */
    virtual bool performSlot(KT_AudioObject* module, int voice, int slot, int position, KT_ProcessInfo* info,
                             void* values, void* ownValues);
    /** Modulates the processor's own parameters (bounded depth), then performs the link's slot. [audio] */
    virtual bool modulateLink(KT_ProcessorSlot* link, int voice, int position, KT_ProcessInfo* info, void* values,
                              int depth);
    /** Puts back what the slots wrote into module. [audio] */
    virtual void restoreValues(KT_AudioObject* module);

    KT_ParameterProcessor* nextProcessor = nullptr;
    KT_ParameterProcessor* previousProcessor = nullptr;
    float savedValue[kMaxSlots] {};
    float* writtenAt[kMaxSlots] {};
    bool announced = false;
    KT_ProcessorSlot slots[kMaxSlots];
};
