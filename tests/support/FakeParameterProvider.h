#pragma once
// A parameter provider over hand-made module and parameter tables, for tests of
// what reads parameters by module and short name (MIDI assignments, the
// published-parameter table). Parameter i has global index i; a published
// parameter (automatable, with a published index) is found by that index too.
#include "KT_IParameterProvider.h"
#include "KT_ModuleInfo.h"
#include "KT_parameter.h"

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace kt_test {

class FakeParameterProvider : public KT_IParameterProvider {
public:
    const KT_parameter* getParamInfo(int index, bool published) override
    {
        if (onParamInfo)
            onParamInfo();
        if (published) {
            for (const auto& p : mParams)
                if (p->publishedIndex == index && index >= 0)
                    return p.get();
            return nullptr;
        }
        return index >= 0 && index < int(mParams.size()) ? mParams[size_t(index)].get() : nullptr;
    }
    int getNumParameters() override { return int(mParams.size()); }
    int getNumPublishedParameters(bool published) override
    {
        int count = 0;
        for (const auto& p : mParams)
            count += !published || p->publishedIndex >= 0;
        return count;
    }
    int getNumModules() override { return int(mModules.size()); }
    bool hasBypassParameter() override { return false; }
    float getParameterValue(int, bool) override { return 0.0f; }
    void setParameterValue(int, bool, float) override { }
    const KT_ModuleInfo* getModuleInfo(int index) override
    {
        return index >= 0 && index < int(mModules.size()) ? &mModules[size_t(index)] : nullptr;
    }
    const KT_ModuleInfo* findModuleInfo(const char* name) override
    {
        for (const KT_ModuleInfo& m : mModules)
            for (const char* n = m.shortNames; *n; n += std::strlen(n) + 1)
                if (std::strcmp(n, name) == 0)
                    return &m;
        return nullptr;
    }
    KT_ValueToString::Result getValueString(int, const KT_ValueToString::Value*, int) override { return {}; }
    KT_ValueToString::Result getParameterValueString(int, int) override { return {}; }
    KT_ValueToString::Result getParameterAlternativeValueString(int, int, int) override { return {}; }
    KT_ValueToString::Result getAlternativeValueString(int, const KT_ValueToString::Value*, int, int) override
    {
        return {};
    }

    /** Adds a module; names holds one short name or several zero-separated ones (length bytes). */
    void addModule(const char* names, size_t length, const char* display, bool aliases)
    {
        KT_ModuleInfo m {};
        std::memcpy(m.shortNames, names, length);
        std::strcpy(m.displayName, display);
        m.moduleIndex = int(mModules.size());
        m.hasAlternatives = aliases;
        mModules.push_back(m);
    }
    /** Adds a parameter of the module (not published); names as for addModule. */
    KT_parameter& addParameter(const char* names, size_t length, const char* longName, int module)
    {
        auto p = std::make_unique<KT_parameter>("x", longName, KT_parameter::kKindContinuous, 0, 0.f, 1.f, 0.f);
        std::memset(p->shortName, 0, sizeof(p->shortName));
        std::memcpy(p->shortName, names, length);
        p->hasAliases = std::memchr(names, 0, length) != nullptr;
        p->ParamID = int(mParams.size());
        p->moduleIndex = module;
        p->publishedIndex = -1;
        mParams.push_back(std::move(p));
        return *mParams.back();
    }

    std::function<void()> onParamInfo;

private:
    std::vector<KT_ModuleInfo> mModules;
    std::vector<std::unique_ptr<KT_parameter>> mParams;
};

} // namespace kt_test
