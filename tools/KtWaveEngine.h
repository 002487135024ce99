#pragma once
// A test engine with a module "Wave" for the wave and envelope editors: the multipoint editor's curve block
// ("Curve", kind 516, 8196 bytes), its drawn values ("Tables", kind 1028, 8192 bytes), the wave selector
// ("Select", 0 ... 15), the mode ("Mode", 0 ... 3) and a segment envelope block ("SegEnv", 904 bytes).

#include "KT_AudioObject.h"
#include "KT_HeadlessTestProduct.h"
#include "KT_parameter.h"

#include <vector>

namespace KtWaveEngine {

inline constexpr int kCurveBytes = 8196;
inline constexpr int kTableBytes = 8192;
inline constexpr int kEnvelopeBytes = 904;

class WaveModule : public KT_AudioObject {
public:
    enum : int { kCurve = 0, kTables, kSelect, kMode, kSegEnv, kCount };

    explicit WaveModule(KT_AudioMan* owner)
        : KT_AudioObject(owner, "Wave: Wave Module")
    {
        mParams.emplace_back("Curve", "Curve", 516, 0, 0, float(kCurveBytes), 0);
        mParams.emplace_back("Tables", "Tables", 1028, 0, 0, float(kTableBytes), 0);
        mParams.emplace_back("Select", "Select", KT_parameter::kKindContinuous, 0, 0, 15, 0);
        mParams.emplace_back("Mode", "Mode", KT_parameter::kKindInteger, 0, 0, 3, 0);
        mParams.emplace_back("SegEnv", "SegEnv", KT_parameter::kKindData, 0, 0, float(kEnvelopeBytes), 0);
        configure(0, kCount, 0, 0, 0);
    }
    int getParamStructSize() override { return 16; }
    int getParamValuesSize() override { return 4 * kCount; }
    KT_parameter* getOwnParameterInfo(int i) override
    {
        return i >= 0 && i < int(mParams.size()) ? &mParams[size_t(i)] : nullptr;
    }
    void* getParameterPointer(int i) override
    {
        switch (i) {
        case kCurve: return curves;
        case kTables: return values;
        case kSegEnv: return envelope;
        default: return paramValues && i >= 0 && i < kCount ? paramValues + 4 * i : nullptr;
        }
    }

    alignas(8) unsigned char curves[kCurveBytes] {};
    alignas(8) unsigned char values[kTableBytes] {};
    alignas(8) unsigned char envelope[kEnvelopeBytes] {};

private:
    std::vector<KT_parameter> mParams;
};

class Engine : public KT_HeadlessTestProduct {
public:
    void createModules() override
    {
        KT_HeadlessTestProduct::createModules();
        wave = new WaveModule(this);
        addModule(wave);
    }
    WaveModule* wave = nullptr;
};

} // namespace KtWaveEngine
