#pragma once
// An EQ module for tests of the EQ views (the product has none): module "EQMod" with, per band 1 to 4,
// "Freq Band n" (pitch -24..127), "Gain Band n" (-12..12 dB) and "Q Band n" (0..100 %), then
// "Global Gain" (-12..12) and "Snapshot Morph" (0..1), all continuous, on a headless editor. Parameters
// carry short names of at most 7 characters ("Freq 1", "Gain 1", "Q 1", "GGain", "Morph"); the fixture
// finds them by the long names above. For the generic EQ view: "EQ Mode" (integer, one value per name
// given to the module, default 1), "EQ Actions" (integer 0..3: "none", "boost", "-", "cut") and the meter "Gain band1 M" (-24..24).

#include "KT_AudioMan.h"
#include "KT_AudioObject.h"
#include "KT_Headless_ViewMan.h"
#include "KT_Headless_View_Interface.h"
#include "KT_parameter.h"
#include "LogCapture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class EQTestModule : public KT_AudioObject {
public:
    static constexpr int kUnitValueNames = 10; // the module names the values
    EQTestModule(KT_AudioMan* owner, std::vector<std::string> modeNames)
        : KT_AudioObject(owner, "EQMod: EQ Module")
        , mModeNames(std::move(modeNames))
    {
        const struct {
            const char* base;
            float min, max;
        } groups[] = { { "Freq", -24, 127 }, { "Gain", -12, 12 }, { "Q", 0, 100 } };
        for (const auto& g : groups)
            for (int b = 1; b <= 4; ++b)
                mNames.push_back(std::string(g.base) + " Band " + std::to_string(b));
        mNames.push_back("Global Gain");
        mNames.push_back("Snapshot Morph");
        for (size_t i = 0; i < mNames.size(); ++i)
            mShortNames.push_back(shortName(mNames[i]));
        for (size_t i = 0; i < mNames.size(); ++i) {
            const int group = int(i) / 4;
            const float min = group < 3 ? groups[group].min : (i == 12 ? -12.0f : 0.0f);
            const float max = group < 3 ? groups[group].max : (i == 12 ? 12.0f : 1.0f);
            mParams.emplace_back(mShortNames[i].c_str(), mNames[i].c_str(), KT_parameter::kKindContinuous, 0, min, max,
                0.0f);
        }
        kMode = int(mParams.size());
        mParams.emplace_back("Mode", "EQ Mode", KT_parameter::kKindInteger, kUnitValueNames, 0.0f,
            float(std::max<size_t>(mModeNames.size(), 1) - 1), 1.0f);
        kActions = int(mParams.size());
        mParams.emplace_back("Actions", "EQ Actions", KT_parameter::kKindInteger, kUnitValueNames, 0.0f, 3.0f, 0.0f);
        kMeter = int(mParams.size());
        mParams.emplace_back("GainM1", "Gain band1 M", KT_parameter::kKindMeter, 0, -24.0f, 24.0f, 0.0f);
        configure(0, int(mParams.size()), 0, 0, 0);
    }
    /** Writes the meter's value as the module's processing would. */
    void setMeter(float v)
    {
        if (paramValues)
            std::memcpy(paramValues + 4 * kMeter, &v, sizeof v);
    }
    /** "Freq Band 2" is "Freq 2", "Global Gain" "GGain", "Snapshot Morph" "Morph". */
    static std::string shortName(const std::string& name)
    {
        if (name == "Global Gain")
            return "GGain";
        if (name == "Snapshot Morph")
            return "Morph";
        if (name == "EQ Mode")
            return "Mode";
        if (name == "EQ Actions")
            return "Actions";
        if (name == "Gain band1 M")
            return "GainM1";
        const size_t band = name.find(" Band ");
        return band == std::string::npos ? name : name.substr(0, band) + " " + name.substr(band + 6);
    }
    int getParamStructSize() override { return 16; }
    int getParamValuesSize() override { return 4 * int(mParams.size()); }
    KT_parameter* getOwnParameterInfo(int i) override
    {
        return i >= 0 && i < int(mParams.size()) ? &mParams[size_t(i)] : nullptr;
    }
    KT_ValueToString::Result getValueString(int index, const KT_ValueToString::Value* value, int flags) override
    {
        static const std::vector<std::string> actions = { "none", "boost", "-", "cut" };
        const std::vector<std::string>* names = index == kMode ? &mModeNames : index == kActions ? &actions : nullptr;
        if (!names || !value)
            return KT_AudioObject::getValueString(index, value, flags);
        const int v = int(value->asFloat());
        return v >= 0 && v < int(names->size()) ? KT_ValueToString::Result((*names)[size_t(v)].c_str(), "")
                                                : KT_ValueToString::Result();
    }
    void* getParameterPointer(int i) override
    {
        return paramValues && i >= 0 && i < int(mParams.size()) ? paramValues + 4 * i : nullptr;
    }

private:
    int kMode = -1, kActions = -1, kMeter = -1;
    std::vector<std::string> mModeNames;
    std::vector<std::string> mNames, mShortNames;
    std::vector<KT_parameter> mParams;
};

class EQTestProduct : public KT_AudioMan {
public:
    explicit EQTestProduct(std::vector<std::string> modeNames)
        : KT_AudioMan(nullptr, 2, 0)
        , mModeNames(std::move(modeNames))
    {
        std::snprintf(description.main, sizeof description.main, "Brindlesky");
        std::snprintf(description.manufacturer, sizeof description.manufacturer, "y-zo");
    }
    void createModules() override
    {
        module = new EQTestModule(this, mModeNames);
        addModule(module);
    }
    EQTestModule* module = nullptr;

private:
    std::vector<std::string> mModeNames;
};

/** A headless editor over the EQ module. */
class EQModuleFixture {
public:
    static std::vector<std::string> standardModes()
    {
        return { "4 Peaks", "LS-Peak-Peak-HS", "LS-P-P-P-P-HS", "LP-BP-BP-HP", "4 Bandpasses", "Panned Bandpasses" };
    }
    explicit EQModuleFixture(std::vector<std::string> modeNames = standardModes())
    {
        engine = std::make_unique<EQTestProduct>(std::move(modeNames));
        engine->engage();
        viewInterface = std::make_unique<KT_Headless_View_Interface>(engine.get());
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
    }
    ~EQModuleFixture()
    {
        viewMan.reset();
        viewInterface.reset();
        engine->disengage();
    }
    KT_parameter* param(const std::string& name)
    {
        return viewInterface->findParameter("EQMod", EQTestModule::shortName(name).c_str());
    }
    /** The engine's current value of the parameter. */
    float engineValue(const std::string& name)
    {
        const KT_parameter* p = param(name);
        return p ? viewInterface->getParameterValue(p->ParamID, false) : -999.0f;
    }

    TempHome home;
    std::unique_ptr<EQTestProduct> engine;
    std::unique_ptr<KT_Headless_View_Interface> viewInterface;
    std::unique_ptr<KT_Headless_ViewMan> viewMan;
};
