/*
 * Stands in for the engine that the core parameter module calls back into, answering from plain
 * public fields that a test fills in. A test adds modules with their parameters and sources, calls
 * create() and then engage(), which numbers the sources, gives the core its memory and has it
 * build its table. Tree indices run through the core's own parameters first and then through the
 * modules in order, and locate() turns them back into a module and a local index. Requests that
 * change something are forwarded to the core, stored in the module, or logged for the test to
 * inspect.
 */
#pragma once
// A small engine for the core parameter module: the core module as module 0,
// then modules with hand-made parameter tables, their storage and their
// modulation sources, and a record of what the core module asked of it.

#include "KT_ParaMan.h"
#include "KT_ParaManEngine.h"
#include "KT_ProcessInfo.h"
#include "KT_parameter.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One fake module. params, storage and hasStorage run in parallel and must stay the same length,
// which holds as long as parameters are added through add().
struct TestModule {
    std::string fullName;    // "Delay: Delay"
    std::string displayName; // "Delay"
    std::vector<KT_parameter> params;
    // Pointers to these words are handed out by moduleParameterPointer(), so add all parameters
    // first: a later add() may reallocate the vector and leave those pointers dangling.
    std::vector<uint32_t> storage; // one word per parameter (int32 or float)
    std::vector<bool> hasStorage;
    std::map<int, std::vector<char>> data; // data parameters: a buffer of their capacity
    std::map<int, int> alias;              // parameter -> the parameter whose storage it reports
    int automationID = 0;
    bool inUse = true;
    bool alwaysActive = false;
    int numVoices = 1;
    int group = 0;
    int parameterBase = -1;
    int firstSource = 0;
    std::vector<KT_ModSourceRecord> sources;
    // Index and value of each set request in order of arrival; the storage words are not changed
    // by them.
    std::vector<std::pair<int, float>> setCalls;
    std::vector<KT_NameCell> valueNames;

    /** Adds a parameter with its own storage word; returns its index in the module. */
    int add(KT_parameter p, bool withStorage = true)
    {
        params.push_back(p);
        storage.push_back(0);
        // The word is added even without storage, so that indices stay aligned; the flag alone
        // makes the pointer lookup return null.
        hasStorage.push_back(withStorage);
        const int i = int(params.size()) - 1;
        // For a data parameter the maximum is its capacity in bytes, so a max of 64 gives a zeroed
        // buffer of 64 chars.
        if (p.kind() == KT_parameter::kKindData)
            data[i].assign(size_t(p.max), 0);
        return i;
    }
    float storedFloat(int i) const
    {
        float f;
        // The word is declared as an unsigned integer, so its bits are copied into the float; a
        // cast would convert the number instead.
        std::memcpy(&f, &storage[size_t(i)], 4);
        return f;
    }
    int32_t storedInt(int i) const { return int32_t(storage[size_t(i)]); }
};

inline KT_parameter makeParam(const char* shortName, const char* longName, int type, float min, float max,
                              float def, uint32_t flags = 0)
{
    KT_parameter p(shortName, longName, type, 0, min, max, def);
    p.flags = flags;
    return p;
}

class TestEngine : public KT_ParaManEngine {
public:
    KT_ProcessInfo info {};
    std::string hostName;
    std::string api = "VST3";
    int channelsPerBusMax = 2;
    bool modSources = true;
    std::map<std::string, int> preferences;
    float inputLevels[32] {};
    float outputLevels[32] {};
    std::vector<std::pair<int, int>> notifications;
    // Text log of engine operations in call order, with the argument appended where it is
    // recorded. Host notifications and message numbers have lists of their own.
    std::vector<std::string> calls;
    std::vector<int> messages;
    std::vector<std::unique_ptr<TestModule>> modules; // module index i + 1
    std::unique_ptr<KT_ParaMan> core;
    // Being a map, it keeps the address of each entry while others are added, so pointers given to
    // the core remain valid.
    std::map<std::string, float> engineStorage;
    // Raw memory owned by this engine and lent to the core by engage().
    void* block = nullptr;

    TestEngine() { info.sampleRate = 48000; }
    ~TestEngine() override
    {
        // The core goes first, because it has been handed the block that is freed next.
        core.reset();
        std::free(block);
    }

    TestModule& addModule(const std::string& fullName)
    {
        // Modules are held by pointer, so the returned reference survives later additions even
        // when the vector grows.
        modules.push_back(std::make_unique<TestModule>());
        TestModule& m = *modules.back();
        m.fullName = fullName;
        // "Delay: Delay" splits after the first colon and space into the display name "Delay"; a
        // name without that separator is used whole.
        const size_t colon = fullName.find(": ");
        m.displayName = colon == std::string::npos ? fullName : fullName.substr(colon + 2);
        return m;
    }

    KT_ParaMan& create(int x = 0, int t = 0, int c = 0)
    {
        core = std::make_unique<KT_ParaMan>(this, x, t, c);
        // Index 0 is what the lookups below treat as the core; added modules start at 1.
        core->setModuleIndex(0);
        return *core;
    }

    /** Numbers the sources, sizes and hands over the block, builds the table. */
    void engage()
    {
        // Slot 0 of the source table belongs to no module. Two modules with 2 and 3 sources start
        // at 1 and 3, and getNumModSources() then reports 6.
        int next = 1;
        for (auto& m : modules) {
            m->firstSource = next;
            next += int(m->sources.size());
        }
        const int size = core->getParamStructSize();
        // The size is rounded up because aligned_alloc expects a multiple of the alignment: 100
        // bytes become 115 / 16 * 16 = 112.
        block = std::aligned_alloc(16, size_t((size + 15) / 16 * 16));
        std::memset(block, 0, size_t(size));
        // The core gets its zeroed memory before it builds the table, so that the storage is in
        // place by then.
        core->assignParameterMemory(block);
        core->buildParameterTable(&info);
    }

    // Meaningful only once the bases have been assigned; an added module's base is -1 until
    // setModuleParameterBase() is called for it.
    int globalIndex(int module, int i) const
    {
        return module == 0 ? core->getParameterBase() + i : modules[size_t(module - 1)]->parameterBase + i;
    }
    int coreIndex(int fixedPosition) const
    {
        // The fixed parameters are the last ones of the core's own. With 40 own parameters of
        // which 10 were fixed, position 0 would be index 30.
        return core->getNumOwnParameters() - KT_CoreParams::kNumFixed + fixedPosition;
    }

    // Identity.
    const char* getHostName() override { return hostName.c_str(); }
    const char* getPluginAPI() override { return api.c_str(); }
    const char* getPluginSubName() override { return "TestSub"; }
    int getChannelsPerBusMax() override { return channelsPerBusMax; }
    bool hasModSources() override { return modSources; }
    KT_ProcessInfo* getProcessInfo() override { return &info; }
    int getNumModSources() override
    {
        // Starts at one for the slot that no module owns, matching the numbering in engage().
        int count = 1;
        for (auto& m : modules)
            count += int(m->sources.size());
        return count;
    }
    bool getPreferenceValue(const char* key, int& value) override
    {
        auto it = preferences.find(key);
        // A key the test has not set reports false and leaves the caller's value untouched.
        if (it == preferences.end())
            return false;
        value = it->second;
        return true;
    }
    void* getCoreParameterStorage(const char* shortName) override
    {
        if (std::strcmp(shortName, "ModGrps") == 0)
            return nullptr;
        // The first request for a name creates its entry as 0.0f; later requests return the same
        // address.
        return &engineStorage[shortName];
    }
    float getInputLevel(int channel) override { return inputLevels[channel]; }
    float getOutputLevel(int channel) override { return outputLevels[channel]; }

    // Engine operations.
    void notifyHost(int code, int value) override { notifications.emplace_back(code, value); }
    void setupParameters() override { calls.push_back("setupParameters"); }
    void requestModulationUpdate() override { calls.push_back("requestModulationUpdate"); }
    void removeMidiAssign(int p) override { calls.push_back("removeMidiAssign " + std::to_string(p)); }
    void setMidiLearnParameter(int p) override { calls.push_back("setMidiLearnParameter " + std::to_string(p)); }
    void addMidiLearnParameter(int p) override { calls.push_back("addMidiLearnParameter " + std::to_string(p)); }
    void clearMidiAssigns() override { calls.push_back("clearMidiAssigns"); }
    void sendMessage(int message, int value, void* data) override
    {
        messages.push_back(message);
        // Every message number is recorded, but only message 13 with value 1 is answered, by
        // filling in the source table.
        if (message != 13 || value != 1)
            return;
        // The caller's table needs room for getNumModSources() records. Each module's sources go
        // in from its firstSource, and entry 0 is left as it was.
        auto* table = static_cast<KT_ModSourceRecord*>(data);
        for (auto& m : modules) {
            for (size_t k = 0; k < m->sources.size(); ++k)
                table[size_t(m->firstSource) + k] = m->sources[k];
        }
    }

    // Tree.
    int getTreeParameterCount() override
    {
        int count = core->getNumOwnParameters();
        for (auto& m : modules)
            count += int(m->params.size());
        return count;
    }
    // Module of a global index and the index in it (core first, then the modules in order).
    int locate(int index, int& local) const
    {
        // With 10 core parameters and modules of 3 and 4, index 14 becomes 4, then 1 after the
        // first module, giving module 2, local 1. Index 17 is past the end and gives -1.
        local = index;
        if (local < core->getNumOwnParameters())
            return 0;
        local -= core->getNumOwnParameters();
        for (size_t m = 0; m < modules.size(); ++m) {
            if (local < int(modules[m]->params.size()))
                return int(m) + 1;
            local -= int(modules[m]->params.size());
        }
        return -1;
    }
    bool copyParameterInfo(int index, KT_parameter& out) override
    {
        int local = 0;
        const int module = locate(index, local);
        if (module < 0)
            return false;
        if (module == 0)
            KT_parameter::copyRecords(&out, core->getParameterInfo(local), 1);
        else
            KT_parameter::copyRecords(&out, &modules[size_t(module - 1)]->params[size_t(local)], 1);
        // Set after the copy, which would otherwise overwrite them with whatever the source record
        // holds.
        out.moduleIndex = module;
        out.indexInModule = local;
        return true;
    }
    void* findParameterPointer(int index) override
    {
        int local = 0;
        const int module = locate(index, local);
        return module < 0 ? nullptr : moduleParameterPointer(module, local);
    }

    // Modules.
    TestModule* mod(int module) const
    {
        // Null for the core as well as for unknown indices, so callers that must tell them apart
        // test for 0 first.
        return module >= 1 && module <= int(modules.size()) ? modules[size_t(module - 1)].get() : nullptr;
    }
    int getNumModules() override { return int(modules.size()) + 1; }
    bool moduleExists(int module) override { return module == 0 || mod(module); }
    const char* getModuleDisplayName(int module) override
    {
        if (module == 0)
            return "Core";
        return mod(module) ? mod(module)->displayName.c_str() : nullptr;
    }
    int getModuleGroup(int module) override { return mod(module) ? mod(module)->group : -1; }
    const char* getModuleFullName(int module) override
    {
        if (module == 0)
            return "PCore: Core";
        return mod(module) ? mod(module)->fullName.c_str() : "";
    }
    // The core and unknown indices count as in use; only an added module can be switched off.
    bool isModuleInUse(int module) override { return mod(module) ? mod(module)->inUse : true; }
    bool isModuleAlwaysActive(int module) override { return mod(module) && mod(module)->alwaysActive; }
    int getModuleAutomationID(int module) override { return mod(module) ? mod(module)->automationID : 0; }
    void setModuleParameterBase(int module, int base) override
    {
        if (module == 0)
            core->setParameterBase(base);
        else if (mod(module))
            mod(module)->parameterBase = base;
    }
    int getModuleParameterBase(int module) override
    {
        return module == 0 ? core->getParameterBase() : mod(module) ? mod(module)->parameterBase : -1;
    }
    int getModuleParameterCount(int module) override
    {
        return module == 0 ? core->getNumOwnParameters() : mod(module) ? int(mod(module)->params.size()) : 0;
    }
    int getModuleNumVoices(int module) override { return mod(module) ? mod(module)->numVoices : 1; }
    int getModuleNumModSources(int module) override { return mod(module) ? int(mod(module)->sources.size()) : 0; }
    int getModuleFirstModSource(int module) override { return mod(module) ? mod(module)->firstSource : 0; }
    // Calls for the core take effect in it, while an added module merely records the index and
    // value, so a test sees what was asked without any storage changing.
    void moduleSetParameter(int module, int i, float* value, float* extra) override
    {
        (void)extra;
        if (module == 0)
            core->setParameter(&i, value, extra);
        else if (mod(module))
            mod(module)->setCalls.emplace_back(i, *value);
    }
    void moduleSetParameterComplex(int, int, const void*, int) override { calls.push_back("setParameterComplex"); }
    void* moduleParameterPointer(int module, int i) override
    {
        if (module == 0)
            return core->getParameterPointer(i);
        TestModule* m = mod(module);
        // The alias is resolved before the checks, so range, storage flag and data buffer are
        // those of the target parameter. It is followed one step only, not along a chain.
        if (m && m->alias.count(i))
            i = m->alias[i];
        if (!m || i < 0 || i >= int(m->params.size()) || !m->hasStorage[size_t(i)])
            return nullptr;
        // Data parameters hand out their buffer; their word in storage is not used here.
        if (m->data.count(i))
            return m->data[i].data();
        return &m->storage[size_t(i)];
    }
    // One list of names serves all parameters of a module, so the parameter index is ignored. An
    // empty list gives a null pointer and a count of 0.
    int moduleValueStrings(int module, int, const KT_NameCell** names) override
    {
        TestModule* m = mod(module);
        *names = m && !m->valueNames.empty() ? m->valueNames.data() : nullptr;
        return m ? int(m->valueNames.size()) : 0;
    }
    void moduleProcessChanged(int module) override { calls.push_back("message16 " + std::to_string(module)); }
};
