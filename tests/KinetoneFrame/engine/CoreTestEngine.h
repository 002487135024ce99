#pragma once
// A small engine for the core parameter module: the core module as module 0,
// then modules with hand-made parameter tables, their storage and their
// modulation sources, all in one module tree registered with the engine's
// object host, and a record of what the core module asked of the engine.

#include "KT_AudioMan.h"
#include "KT_AudioObject.h"
#include "KT_ModuleSlot.h"
#include "KT_ObjectHost.h"
#include "KT_ParaMan.h"
#include "KT_ParaManEngine.h"
#include "KT_PresetAdapter.h"
#include "KT_ProcessDescription.h"
#include "KT_ProcessInfo.h"
#include "KT_parameter.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CoreTestEngine;

/** A module of the test engine; its parameters live in one storage word each (int32 or float). */
class CoreTestModule : public KT_AudioObject {
public:
    CoreTestModule(KT_AudioMan* owner, const std::string& name)
        : KT_AudioObject(owner, name.c_str())
    {
    }

    std::vector<KT_parameter> params;
    std::vector<uint32_t> storage;
    std::vector<bool> hasStorage;
    std::map<int, std::vector<char>> data; // data parameters: a buffer of their capacity
    std::map<int, int> alias;              // parameter -> the parameter whose storage it reports
    int automationID = 0;
    bool inUse = true;
    bool alwaysActive = false;
    int voices = 1;
    int group = 0;
    std::vector<KT_ModSourceInfo> sources;
    std::vector<std::pair<int, float>> setCalls;
    int lastExtra = 0;
    std::vector<KT_NameCell> valueNames;
    std::vector<std::string>* calls = nullptr;

    /** Adds a parameter with its own storage word; returns its index in the module. */
    using KT_Tree::add; // the tree's own form stays callable beside this one
    int add(KT_parameter p, bool withStorage = true)
    {
        params.push_back(p);
        storage.push_back(0);
        hasStorage.push_back(withStorage);
        const int i = int(params.size()) - 1;
        if (p.kind() == KT_parameter::kKindData)
            data[i].assign(size_t(p.max), 0);
        return i;
    }
    float storedFloat(int i) const
    {
        float f;
        std::memcpy(&f, &storage[size_t(i)], 4);
        return f;
    }
    int32_t storedInt(int i) const { return int32_t(storage[size_t(i)]); }

    /** Declares the counts and settings made so far to the base. */
    void settle()
    {
        configure(0, int(params.size()), 1, int(sources.size()), 0);
        setRevision(automationID);
        setAlwaysActive(alwaysActive);
        numVoices = voices;
        setCircuitIndex(group, false, false);
    }

    int getParamStructSize() override { return 0; }
    int getParamValuesSize() override { return 0; }
    KT_parameter* getOwnParameterInfo(int i) override
    {
        return i >= 0 && i < int(params.size()) ? &params[size_t(i)] : nullptr;
    }
    void* getParameterPointer(int i) override
    {
        if (alias.count(i))
            i = alias[i];
        if (i < 0 || i >= int(params.size()) || !hasStorage[size_t(i)])
            return nullptr;
        if (data.count(i))
            return data[i].data();
        return &storage[size_t(i)];
    }
    /** Runs as a change reaches the module, before it is recorded: a test stops the applying thread there. */
    std::function<void(int indexInModule)> onSet;

    void setParameter(const int* i, float* value, int* extra) override
    {
        if (onSet)
            onSet(*i);
        setCalls.emplace_back(*i, *value);
        lastExtra = *extra;
    }
    void setParameterComplex(int, const void*, int) override
    {
        if (calls)
            calls->push_back("setParameterComplex");
    }
    int getValueStrings(int, const KT_NameCell** names) override
    {
        *names = valueNames.empty() ? nullptr : valueNames.data();
        return int(valueNames.size());
    }
    void getModSourceInfo(int source, KT_ModSourceInfo* out) override { *out = sources[size_t(source)]; }
    /** Runs as the core module asks whether this module is active (once per view a save takes of the engine). */
    std::function<void()> onActiveAsked;
    bool isActiveInCircuit(int) override
    {
        if (onActiveAsked)
            onActiveAsked();
        return inUse;
    }
    std::string pasteName; // a further name the module accepts for a module paste
    bool matchesName(const char* text) override
    {
        return KT_AudioObject::matchesName(text) || (!pasteName.empty() && text && pasteName == text);
    }
};

inline KT_parameter makeParam(const char* shortName, const char* longName, int type, float min, float max,
                              float def, uint32_t flags = 0)
{
    KT_parameter p(shortName, longName, type, 0, min, max, def);
    p.flags = flags;
    return p;
}

class CoreTestEngine : public KT_AudioMan {
public:
    using KT_AudioMan::addModule;
    KT_ObjectHost objects { 32 };
    KT_ProcessInfo info {};
    std::string hostName;
    std::string api = "VST3";
    int channelsPerBusMax = 2;
    bool modSources = true;
    std::map<std::string, int> preferences;
    float inputLevels[32] {};
    float outputLevels[32] {};
    std::vector<std::pair<int, int>> notifications;
    std::vector<std::string> calls;
    std::vector<int> messages;          // messages the modules broadcast
    int stateLoadValue = -1;            // value of the last state-load message (the revision read at its end)
    std::vector<CoreTestModule*> modules;   // module index i + 1; owned by the tree once engaged
    std::unique_ptr<KT_ParaMan> core;   // the first module of the tree: deleting it deletes the others
    std::vector<KT_AudioObject*> table; // module index -> module
    std::map<std::string, float> engineStorage;
    void* block = nullptr;
    bool linked = false;

    std::map<std::string, KT_PresetAdapter*> adapters;
    std::string featureText; // the engine's automatic feature tags, none when empty

    CoreTestEngine()
    {
        std::strcpy(getPluginConfig()->sub, "Brindlesky");
        info.sampleRate = 48000;
        processInfo = &info;
        setHost(&objects);
    }
    ~CoreTestEngine() override
    {
        if (!linked) {
            for (CoreTestModule* m : modules)
                delete m;
        }
        core.reset();
        setHost(nullptr);
        std::free(block);
    }

    CoreTestModule& addModule(const std::string& fullName)
    {
        modules.push_back(new CoreTestModule(this, fullName));
        modules.back()->calls = &calls;
        return *modules.back();
    }

    KT_ParaMan& create(int x = 0, int t = 0, int c = 0)
    {
        core = std::make_unique<KT_ParaMan>(this, x, t, c);
        core->setHost(&objects);
        return *core;
    }

    /** Links the modules behind the core module and numbers them and their sources. */
    void link()
    {
        if (linked)
            return;
        for (CoreTestModule* m : modules) {
            m->settle();
            core->addSibling(m);
        }
        linked = true;
        int index = 0;
        sendMessage(0, KT_AudioObject::kMessageModuleIndex, 0, &index);
        table.assign(size_t(index), nullptr);
        sendMessage(0, KT_AudioObject::kMessageModuleTable, 0, table.data());
        info.modules = table.data();
        info.numModules = index;
        // Sources are numbered by hand: the base caps the slots it marks at 46, the tests go beyond.
        int next = 1;
        for (CoreTestModule* m : modules) {
            m->firstModSource = next;
            next += int(m->sources.size());
        }
    }

    /** Links the modules, hands out the state memory and builds the table. */
    void engage() override
    {
        link();
        const int size = KT_AudioObject::computeParamStructSizes(core.get());
        block = std::aligned_alloc(16, size_t((size + 15) / 16 * 16));
        std::memset(block, 0, size_t(size));
        uint8_t* state = static_cast<uint8_t*>(block);
        uint8_t* values = state;
        core->assignParameterMemory(&state, &values, &info);
        messages.clear();
        core->buildParameterTable(&info);
    }

    /** Runs the core module's process function for one block. */
    void runBlock()
    {
        KT_ModuleSlot slot {};
        slot.paramStruct = core->paramStruct;
        slot.module = core.get();
        int start = 0, count = 1;
        core->getProcessFunction(&info)(&start, &count, &slot, &info);
    }

    int globalIndex(int module, int i) const
    {
        return module == 0 ? core->getParameterBase() + i : modules[size_t(module - 1)]->getParameterBase() + i;
    }
    int coreIndex(int fixedPosition) const
    {
        return core->getNumOwnParameters() - KT_CoreParams::kNumFixed + fixedPosition;
    }

    // Owner services.
    void notifyHost(int code, int value) override { notifications.emplace_back(code, value); }
    KT_AudioObject* getModule(int index) override
    {
        return index >= 0 && index < int(table.size()) ? table[size_t(index)] : nullptr;
    }
    /** Runs as a module's broadcast reaches the engine, before it is recorded. */
    std::function<void(int message, int value)> onMessage;

    void receiveMessage(KT_Object* sender, int message, int value, void* data) override
    {
        if (onMessage)
            onMessage(message, value);
        messages.push_back(message);
        if (message == KT_ParaMan::kMessageStateLoad)
            stateLoadValue = value;
        KT_AudioMan::receiveMessage(sender, message, value, data);
    }

    // Identity.
    const char* getHostName() override { return hostName.c_str(); }
    const char* getPluginAPI() override { return api.c_str(); }
    const char* getPluginSubName() override { return "TestSub"; }
    int getChannelsPerBusMax() override { return channelsPerBusMax; }
    bool hasModSources() override { return modSources; }
    int getNumModSources() override
    {
        int count = 1;
        for (CoreTestModule* m : modules)
            count += int(m->sources.size());
        return count;
    }
    bool getPreferenceValue(const char* key, int& value) override
    {
        auto it = preferences.find(key);
        if (it == preferences.end())
            return false;
        value = it->second;
        return true;
    }
    void* getCoreParameterStorage(const char* shortName) override
    {
        if (std::strcmp(shortName, "ModGrps") == 0)
            return nullptr;
        return &engineStorage[shortName];
    }
    float getInputLevel(int channel) override { return inputLevels[channel]; }
    float getOutputLevel(int channel) override { return outputLevels[channel]; }

    // Engine operations.
    void setupParameters() override { calls.push_back("setupParameters"); }
    void requestModulationUpdate() override { calls.push_back("requestModulationUpdate"); }
    void removeMidiAssign(int p) override { calls.push_back("removeMidiAssign " + std::to_string(p)); }
    void setMidiLearnParameter(int p) override { calls.push_back("setMidiLearnParameter " + std::to_string(p)); }
    void addMidiLearnParameter(int p) override { calls.push_back("addMidiLearnParameter " + std::to_string(p)); }
    void clearMidiAssigns() override { calls.push_back("clearMidiAssigns"); }
    std::string getAutomaticFeatureText() override { return featureText; }
    KT_PresetAdapter* findPresetAdapter(const char* name) override
    {
        auto it = adapters.find(name);
        return it == adapters.end() ? nullptr : it->second;
    }
};
