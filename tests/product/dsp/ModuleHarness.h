#pragma once
// Runs one product module as the engine would: numbered, given memory and a
// process record, reset and initialised, then called per sub-block through its
// process function with its slot record. HOME and the data folders point into a
// temporary folder first, so nothing the module or the log does reaches the real
// user's Desktop or data folders.

#include "EngineFixtures.h"
#include "LogCapture.h"

#include <cstring>

template <class Module>
struct ModuleHarness {
    TempHome home;
    TestProcess process;
    TestEngine engine { process.info.get() };
    TreeMemory memory;
    Module* module;
    KT_ModuleSlot slot {};

    explicit ModuleHarness(const char* name, float sampleRate = 48000.0f)
        : module(new Module(&engine, name))
    {
        process.info->sampleRate = sampleRate;
        process.info->sampleTime = 1.0f / sampleRate;
        process.info->sampleRateDouble = sampleRate;
        engine.root = module;
        int sources = 0;
        module->receiveMessage(nullptr, KT_AudioObject::kMessageModSourceSlots, 0, &sources);
        memory.engage(module, process.info.get());
        // Default values into the record, as the core module does when it builds the parameter table.
        for (int i = 0; i < module->numParameters; ++i) {
            const KT_parameter* p = module->getOwnParameterInfo(i);
            void* at = module->getParameterPointer(i);
            if (!p || !at || p->kind() == KT_parameter::kKindMeter)
                continue;
            if (p->kind() == KT_parameter::kKindInteger)
                *static_cast<int32_t*>(at) = static_cast<int32_t>(p->defaultValue);
            else
                *static_cast<float*>(at) = p->defaultValue;
        }
        module->resetVoices();
        module->init();
        slot.paramStruct = module->paramStruct;
        slot.paramValues = module->paramValues;
        slot.module = module;
        slot.processFunction = module->getProcessFunction(process.info.get());
    }
    ~ModuleHarness() { delete module; }

    template <class V>
    V* values() { return reinterpret_cast<V*>(module->paramValues); }

    /** Fills both input sections with a constant. */
    void setInput(float left, float right)
    {
        for (int i = 0; i < 64; ++i) {
            process.circuit[i] = left;
            process.circuit[64 + i] = right;
        }
    }
    void run(int start, int count)
    {
        int s = start;
        int c = count;
        slot.processFunction(&s, &c, &slot, process.info.get());
    }
    /** Runs whole 64-sample sub-blocks. */
    void runBlocks(int blocks)
    {
        for (int b = 0; b < blocks; ++b)
            run(0, 4);
    }
    float* row(int source) { return process.modulation + 16 * source; }
};
