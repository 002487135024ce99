#pragma once
// A curve module for tests of the curve-set views (the product has none): module
// "CurveMD" with the module descriptor "Desc" (a data block of 188 bytes), the
// positions block "Pos" (kind 0xA04; 8 slots of 8 bytes, one per curve, unless told otherwise),
// eight curves "Curve1" ... "Curve8" (kind 0x204, one curve record each) and the
// morph position "Morph" (0..100), on a headless editor.

#include "KT_AudioMan.h"
#include "KT_AudioObject.h"
#include "KT_Headless_ViewMan.h"
#include "KT_Headless_View_Interface.h"
#include "KT_UnorderedSpline.h"
#include "KT_parameter.h"
#include "LogCapture.h"
#include "UNO_CurveModule.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

class CurveTestModule : public KT_AudioObject {
public:
    static constexpr int kCurves = 8;
    enum : int { kDesc = 0, kPos, kMorph, kCurve1, kCount = kCurve1 + kCurves };

    CurveTestModule(KT_AudioMan* owner, int positionBytes, const char* descriptorName = "Desc")
        : KT_AudioObject(owner, "CurveMD: Curve Module")
        , mPositions(size_t(positionBytes), 0)
    {
        mParams.emplace_back(descriptorName, descriptorName, 4, 0, 0.0f, float(sizeof(UnoSpline::CurveModuleDescriptor)), 0.0f);
        mParams.emplace_back("Pos", "Pos", 0xA04, 0, 0.0f, float(positionBytes), 0.0f);
        mParams.emplace_back("Morph", "Morph", KT_parameter::kKindContinuous, 0, 0.0f, 100.0f, 0.0f);
        for (int i = 1; i <= kCurves; ++i) {
            const std::string name = "Curve" + std::to_string(i);
            mNames.push_back(name);
        }
        for (const std::string& name : mNames)
            mParams.emplace_back(name.c_str(), name.c_str(), 0x204, 0, 0.0f, float(UnoSpline::Array::kByteSize), 0.0f);
        std::snprintf(mDescriptor.moduleName, sizeof mDescriptor.moduleName, "%s", "CurveMD");
        std::snprintf(mDescriptor.curveNameFormat, sizeof mDescriptor.curveNameFormat, "%s", "Curve%d");
        configure(0, int(mParams.size()), 0, 0, 0);
    }
    int getParamStructSize() override { return 16; }
    int getParamValuesSize() override { return 4 * kCount; }
    KT_parameter* getOwnParameterInfo(int i) override
    {
        return i >= 0 && i < int(mParams.size()) ? &mParams[size_t(i)] : nullptr;
    }
    void* getParameterPointer(int i) override
    {
        if (i == kDesc)
            return &mDescriptor;
        if (i == kPos)
            return mPositions.data();
        if (i >= kCurve1 && i < kCount)
            return &mCurves[i - kCurve1];
        return paramValues && i >= 0 && i < kCount ? paramValues + 4 * i : nullptr;
    }

    UnoSpline::CurveModuleDescriptor mDescriptor;
    std::vector<uint8_t> mPositions;
    UnoSpline::Array mCurves[kCurves];

private:
    std::vector<std::string> mNames;
    std::vector<KT_parameter> mParams;
};

class CurveTestProduct : public KT_AudioMan {
public:
    explicit CurveTestProduct(int positionBytes = 8 * CurveTestModule::kCurves, const char* descriptorName = "Desc")
        : KT_AudioMan(nullptr, 2, 0)
        , mPositionBytes(positionBytes)
        , mDescriptorName(descriptorName)
    {
        std::snprintf(description.main, sizeof description.main, "Brindlesky");
        std::snprintf(description.manufacturer, sizeof description.manufacturer, "y-zo");
    }
    void createModules() override
    {
        module = new CurveTestModule(this, mPositionBytes, mDescriptorName);
        addModule(module);
    }
    CurveTestModule* module = nullptr;

private:
    int mPositionBytes;
    const char* mDescriptorName;
};

/** A headless editor over the curve module; positionBytes sizes the positions block, descriptorName names the
    descriptor parameter (the curve editor looks for modules by the name "CurveMD"). */
class CurveModuleFixture {
public:
    explicit CurveModuleFixture(int positionBytes = 8 * CurveTestModule::kCurves, const char* descriptorName = "Desc")
    {
        engine = std::make_unique<CurveTestProduct>(positionBytes, descriptorName);
        engine->engage();
        viewInterface = std::make_unique<KT_Headless_View_Interface>(engine.get());
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
    }
    ~CurveModuleFixture()
    {
        viewMan.reset();
        viewInterface.reset();
        engine->disengage();
    }
    KT_parameter* param(const char* name) { return viewInterface->findParameter("CurveMD", name); }
    CurveTestModule& module() { return *engine->module; }

    TempHome home;
    std::unique_ptr<CurveTestProduct> engine;
    std::unique_ptr<KT_Headless_View_Interface> viewInterface;
    std::unique_ptr<KT_Headless_ViewMan> viewMan;
};
