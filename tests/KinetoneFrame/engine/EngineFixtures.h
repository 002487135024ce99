#pragma once
// Test helpers for the module tree: a module with a configurable parameter table and memory sizes, an
// engine that answers parameter queries from the tree it is given, and a zeroed process record.

#include "KT_AudioMan.h"
#include "KT_AudioObject.h"
#include "KT_ModuleSlot.h"
#include "KT_ProcessInfo.h"
#include "KT_parameter.h"

#include <cstring>
#include <map>
#include <memory>
#include <vector>

/** A module with params float parameters stored in its values block (continuous, 0 to 1). */
class TestModule : public KT_AudioObject {
public:
    TestModule(KT_AudioMan* owner, const char* name, int params = 0, int kindBits = 0, int channels = 2,
               int sources = 0, int sections = 0)
        : KT_AudioObject(owner, name)
    {
        configure(kindBits, params, channels, sources, sections);
        for (int i = 0; i < params; ++i) {
            char shortName[16];
            std::snprintf(shortName, sizeof shortName, "p%d", i);
            infos.emplace_back(shortName, shortName, KT_parameter::kKindContinuous, 0, 0.0f, 1.0f, 0.5f);
        }
        valuesSize = 4 * params;
    }
    int getParamStructSize() override { return structSize; }
    int getParamValuesSize() override { return valuesSize; }
    KT_parameter* getOwnParameterInfo(int index) override
    {
        return index >= 0 && index < static_cast<int>(infos.size()) ? &infos[index] : nullptr;
    }
    void* getParameterPointer(int index) override
    {
        if (!paramValues || index < 0 || index >= numParameters)
            return nullptr;
        return paramValues + 4 * index;
    }
    void process(int* start, int* count, KT_ModuleSlot* slot, KT_ProcessInfo* info) override
    {
        ++processCalls;
        lastValues = static_cast<float*>(slot->paramValues);
        if (onProcess)
            onProcess(*start, *count, slot, info);
    }
    void init() override { ++initCalls; }
    void resetState(KT_ProcessInfo*) override { ++resets; }

    std::vector<KT_parameter> infos;
    int structSize = 16;
    int valuesSize = 0;
    int processCalls = 0;
    int initCalls = 0;
    int resets = 0;
    float* lastValues = nullptr;
    void (*onProcess)(int start, int count, KT_ModuleSlot* slot, KT_ProcessInfo* info) = nullptr;
};

/** A zeroed process record with room for the circuit input block, the channel block, the modulation
    buffer and its table of current values. */
struct TestProcess {
    static constexpr int kChannels = 8;
    static constexpr int kSections = 16;

    TestProcess()
        : info(std::make_unique<KT_ProcessInfo>())
    {
        std::memset(info.get(), 0, sizeof(KT_ProcessInfo));
        info->sampleRate = 48000.0f;
        info->sampleTime = 1.0f / 48000.0f;
        info->sampleRateDouble = 48000.0;
        info->circuitInputBlock = circuit;
        info->channelBlock = dry;
        info->freeModulationSection = modulation;
        info->sectionTable = reinterpret_cast<int32_t*>(current);
        info->numSections = kSections;
        info->channelCapacity = kChannels;
    }
    std::unique_ptr<KT_ProcessInfo> info;
    alignas(16) float circuit[64 * kChannels] {};
    alignas(16) float dry[64 * kChannels] {};
    alignas(16) float modulation[16 * kSections] {};
    float current[kSections] {};
};

/** An engine that answers parameter queries from a hand-made tree, with values in the modules' blocks. */
class TestEngine : public KT_AudioMan {
public:
    explicit TestEngine(KT_ProcessInfo* info = nullptr) { processInfo = info; }
    /** The tree's description with its module index and index within the module, as the engine's table
        holds it. */
    KT_parameter* getParamInfo(int index, bool) override
    {
        if (!root || !root->getParameterInfo(index))
            return nullptr;
        auto& copy = table[index];
        if (!copy)
            copy = std::make_unique<KT_parameter>("", "", 0, 0, 0.0f, 0.0f, 0.0f);
        root->copyParameterInfo(index, copy.get());
        copy->ParamID = index;
        return copy.get();
    }
    int findParameterIndex(int moduleIndex, int indexInModule) override
    {
        KT_AudioObject* module = root ? root->findByIndex(moduleIndex) : nullptr;
        return module && indexInModule < module->numParameters ? module->parameterBase + indexInModule : -1;
    }
    void setParameterValue(int index, bool, float value) override
    {
        if (float* storage = root ? static_cast<float*>(root->findParameterPointer(index)) : nullptr)
            *storage = value;
        sets.push_back(index);
    }
    float getParameterValue(int index, bool) override
    {
        const float* storage = root ? static_cast<float*>(root->findParameterPointer(index)) : nullptr;
        return storage ? *storage : 0.0f;
    }
    void notifyHost(int code, int value) override { notices.push_back({ code, value }); }
    KT_AudioObject* getModule(int index) override { return root ? root->findByIndex(index) : nullptr; }

    KT_AudioObject* root = nullptr;
    std::map<int, std::unique_ptr<KT_parameter>> table;
    std::vector<int> sets;
    std::vector<std::pair<int, int>> notices;
};

/** Numbers the tree as engage does (module indices, circuit numbers, parameter bases), sizes and hands out
    its memory, with blocks kept by the caller. */
struct TreeMemory {
    std::vector<uint8_t> state;
    std::vector<uint8_t> values;

    void engage(KT_AudioObject* root, KT_ProcessInfo* info)
    {
        int moduleCounter = 0;
        int circuitCounter = 0;
        number(root, moduleCounter, circuitCounter);
        int base = 0;
        setBases(root, base);
        state.assign(KT_AudioObject::computeParamStructSizes(root) + 16, 0);
        values.assign(KT_AudioObject::computeParamValuesSizes(root) + 16, 0);
        uint8_t* s = align(state.data());
        uint8_t* v = align(values.data());
        root->assignParameterMemory(&s, &v, info);
    }

private:
    static uint8_t* align(uint8_t* p)
    {
        return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + 15) & ~uintptr_t(15));
    }
    static void number(KT_AudioObject* node, int& modules, int& circuits)
    {
        for (; node; node = node->getNextModule()) {
            node->receiveMessage(nullptr, KT_AudioObject::kMessageCircuitIndex, 0, &circuits);
            node->receiveMessage(nullptr, KT_AudioObject::kMessageModuleIndex, 0, &modules);
            number(node->getFirstChildModule(), modules, circuits);
        }
    }
    static void setBases(KT_AudioObject* node, int& base)
    {
        for (; node; node = node->getNextModule()) {
            node->setParameterBase(base);
            base += node->numParameters;
            setBases(node->getFirstChildModule(), base);
        }
    }
};

/** The root circuit's slot record as the render loop builds it. */
inline KT_ModuleSlot rootSlot(KT_AudioObject* circuit, KT_ProcessInfo* info)
{
    return KT_ModuleSlot::forRoot(circuit, info);
}
