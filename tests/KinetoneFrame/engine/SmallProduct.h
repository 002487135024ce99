#pragma once
// A small product on the real engine: its definition record ('yVrn', "Brindlesky" by "y-zo"), the
// product constructor's identity, and a module set of a gain stage (a level, an integer mode with value
// names, a text parameter), an envelope source "ADSR1" and a module answering to two alternative names.

#include "KT_AudioMan.h"
#include "KT_AudioObject.h"
#include "KT_FourCC.h"
#include "KT_ModuleSlot.h"
#include "KT_NameCell.h"
#include "KT_PluginDefinition.h"
#include "KT_ProcessInfo.h"
#include "KT_parameter.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

/** What a host callback received, in order. */
struct HostCalls {
    std::vector<std::pair<int, int>> list;
    int count(int code) const
    {
        int n = 0;
        for (auto& c : list)
            n += c.first == code;
        return n;
    }
};

/** A host callback recording into the HostCalls its user pointer names. */
inline void recordHostCall(int32_t code, int32_t value, void* user)
{
    static_cast<HostCalls*>(user)->list.push_back({ code, value });
}

inline constexpr int32_t kSmallProductCode = fourCC("yVrn");

inline void defineSmallProduct(int type = KT_PluginDefinition::kDelay)
{
    KT_PluginDefinition d;
    d.type = type;
    d.pluginCode = kSmallProductCode;
    d.name = "Brindlesky";
    d.makerName = "y-zo";
    d.inputBusses = 1;
    d.channelsPerBusMax = 2;
    d.channelsPerBusMin = 2;
    d.outputBusses = 1;
    setPluginDefinition(0, d);
}

/** "Gain: Gain": out = in x Level on its two channels; Mode (integer 0..3, value names), Text (data). */
class GainModule : public KT_AudioObject {
public:
    static constexpr int kLevel = 0, kMode = 1, kText = 2;

    GainModule(KT_AudioMan* owner, const char* name = "Gain: Gain")
        : KT_AudioObject(owner, name)
    {
        constexpr uint32_t kPublic = KT_parameter::kAutomatable | KT_parameter::kMidiLearnable;
        mParams.emplace_back("Level", "Level", KT_parameter::kKindContinuous, 0, 0.0f, 2.0f, 1.0f);
        mParams.back().flags = kPublic;
        mParams.emplace_back("Mode", "Mode", KT_parameter::kKindInteger, 0, 0.0f, 3.0f, 0.0f);
        mParams.back().flags = kPublic;
        mParams.emplace_back("Text", "Text", KT_parameter::kTypeTextBlock, 0, 0.0f, 32.0f, 0.0f);
        for (const char* n : { "Off", "Low", "Mid", "High" }) {
            KT_NameCell cell {};
            std::snprintf(cell.text, sizeof cell.text, "%s", n);
            mNames.push_back(cell);
        }
        configure(0, int(mParams.size()), 2, 0, 0);
    }
    int getParamStructSize() override { return 16; }
    int getParamValuesSize() override { return 16; }
    KT_parameter* getOwnParameterInfo(int i) override
    {
        return i >= 0 && i < int(mParams.size()) ? &mParams[size_t(i)] : nullptr;
    }
    void* getParameterPointer(int i) override
    {
        if (i == kText)
            return mText;
        return paramValues && i >= 0 && i < kText ? paramValues + 4 * i : nullptr;
    }
    int getValueStrings(int i, const KT_NameCell** out) override
    {
        *out = i == kMode ? mNames.data() : nullptr;
        return i == kMode ? int(mNames.size()) : 0;
    }
    KT_ProcessFunction getProcessFunction(KT_ProcessInfo*) override { return &processGain; }
    // Asked at every try of a save's view, among other times: a test's way into the middle of a save.
    bool isActiveInCircuit(int moduleIndex) override
    {
        if (onActiveAsked)
            onActiveAsked();
        return KT_AudioObject::isActiveInCircuit(moduleIndex);
    }

    static void processGain(int* start, int* count, KT_ModuleSlot* slot, KT_ProcessInfo* info)
    {
        const float level = static_cast<const float*>(slot->paramValues)[kLevel];
        for (int c = 0; c < 2; ++c) {
            const float* in = info->circuitInputBlock + 64 * (slot->inputChannel + c) + 16 * *start;
            float* out = info->circuitInputBlock + 64 * (slot->outputChannel + c) + 16 * *start;
            for (int i = 0; i < 16 * *count; ++i)
                out[i] = in[i] * level;
        }
    }

    char mText[33] {};
    std::function<void()> onActiveAsked;

private:
    std::vector<KT_parameter> mParams;
    std::vector<KT_NameCell> mNames;
};

/** A module without parameters and with one modulation source named after its display name. */
class SourceModule : public KT_AudioObject {
public:
    SourceModule(KT_AudioMan* owner, const char* name)
        : KT_AudioObject(owner, name)
    {
        configure(0, 0, 1, 1, 1);
    }
    int getParamStructSize() override { return 0; }
    int getParamValuesSize() override { return 0; }
};

/** A module that answers to "Alt" and "Other". */
class AliasModule : public SourceModule {
public:
    explicit AliasModule(KT_AudioMan* owner)
        : SourceModule(owner, "Alt: Aliased")
    {
        configure(0, 0, 1, 0, 0);
        numModSources = 0;
        std::memset(shortNames, 0, sizeof shortNames);
        std::memcpy(shortNames, "Alt\0Other\0", 10);
        hasAlternatives = true;
    }
};

class SmallProduct : public KT_AudioMan {
public:
    explicit SmallProduct(int32_t code = kSmallProductCode)
        : KT_AudioMan(nullptr, 2, 0)
    {
        setPluginID(code);
        std::snprintf(description.main, sizeof description.main, "Brindlesky");
        std::snprintf(description.manufacturer, sizeof description.manufacturer, "y-zo");
        if (code == kSmallProductCode) {
            std::snprintf(description.name, sizeof description.name, "Brindlesky %d.%d.%d", 1, 0, 2);
            std::snprintf(description.sub, sizeof description.sub, "Brindlesky");
            description.editorEnabled = false;
            description.Version = 0x10002;
        }
    }
    void createModules() override
    {
        gain = new GainModule(this);
        addModule(gain);
        addModule(new SourceModule(this, "Env: ADSR1"));
        addModule(new AliasModule(this));
        order.push_back("createModules");
    }
    void setupParameters() override
    {
        order.push_back("setupParameters");
        if (onSetup)
            onSetup(*this);
    }
    void initModules() override { order.push_back("initModules"); }

    int param(const char* module, const char* name) { return getParameterID(module, name); }

    GainModule* gain = nullptr;
    std::vector<std::string> order;
    void (*onSetup)(SmallProduct&) = nullptr;
};
