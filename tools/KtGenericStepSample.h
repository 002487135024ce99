#pragma once
// Step editors for the snapshot tool, the golden image test and the step
// editor's tests, over an engine with a module "Seq" whose parameters fit the
// editor's ports: step blocks of 16, 32 and 150 values and of 2 bytes, step
// counts read as table indexes (maximum 17 and 20) or plain counts (16, 32
// and 255), the step mode, the playing step, the wave switch and value.

#include "KT_AudioObject.h"
#include "KT_Colour.h"
#include "KT_HeadlessTestProduct.h"
#include "KT_RecordingContext.h"
#include "KT_ViewMan.h"
#include "KT_View_GenericStep.h"
#include "KT_View_Interface.h"
#include "KtDisplayGroup.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace KtGenericStepSample {

inline constexpr int kWidth = 284;
inline constexpr int kHeight = 156;
inline constexpr int kDataType = 2308;

class SeqModule : public KT_AudioObject {
public:
    enum : int {
        kSteps = 0, kSteps32, kBig, kTiny, kNumSteps, kTable20, kCount16, kCount32, kCount255, kStepMode, kMeter,
        kWaveMode, kWaveVal, kCount
    };
    explicit SeqModule(KT_AudioMan* owner)
        : KT_AudioObject(owner, "Seq: Step Sequencer")
    {
        add("Steps", kDataType, 0, 64, 0);
        add("Steps32", kDataType, 0, 128, 0);
        add("Big", kDataType, 0, 600, 0);
        add("Tiny", kDataType, 0, 2, 0);
        add("NumSteps", KT_parameter::kKindInteger, 0, 17, 11);
        add("Table20", KT_parameter::kKindInteger, 0, 20, 0);
        add("Count16", KT_parameter::kKindInteger, 0, 16, 16);
        add("Count32", KT_parameter::kKindInteger, 0, 32, 16);
        add("Count255", KT_parameter::kKindInteger, 0, 255, 16);
        add("StepMode", KT_parameter::kKindInteger, 0, 3, 2);
        add("Meter", KT_parameter::kKindMeter, 0, 16, 0);
        add("WaveMode", KT_parameter::kKindMeter, 0, 1, 1);
        add("WaveVal", KT_parameter::kKindMeter, -1, 1, 0);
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
        case kSteps: return steps;
        case kSteps32: return steps32;
        case kBig: return big.data();
        case kTiny: return tiny;
        default: return paramValues && i >= 0 && i < kCount ? paramValues + 4 * i : nullptr;
        }
    }

    float steps[16] {};
    float steps32[32] {};
    std::vector<unsigned char> big = std::vector<unsigned char>(600, 0);
    unsigned char tiny[2] {};

    using KT_Tree::add; // the tree's own form stays callable beside this one

private:
    void add(const char* name, int type, float min, float max, float def)
    {
        mParams.emplace_back(name, name, type, 0, min, max, def);
    }
    std::vector<KT_parameter> mParams;
};

class Engine : public KT_HeadlessTestProduct {
public:
    void createModules() override
    {
        KT_HeadlessTestProduct::createModules();
        seq = new SeqModule(this);
        addModule(seq);
    }
    SeqModule* seq = nullptr;
};

inline KT_parameter* parameter(KT_ViewMan& viewMan, const char* name)
{
    return viewMan.getViewInterface()->findParameter("Seq", name);
}

inline void bind(KT_ViewMan& viewMan, KT_ViewControl* control, int port, const char* name)
{
    if (KT_parameter* p = parameter(viewMan, name))
        control->connectParameterPort(port, p);
}

/** Sets a parameter of "Seq" as the engine would: meters are written into the module's values. */
inline void setEngine(KT_ViewMan& viewMan, Engine& engine, const char* name, float v)
{
    KT_parameter* p = parameter(viewMan, name);
    if (p->kind() == KT_parameter::kKindMeter)
        *static_cast<float*>(engine.getModule(p->moduleIndex)->getParameterPointer(p->indexInModule)) = v;
    else
        viewMan.getViewInterface()->view_setParameter(p->ParamID, &v);
}

/** A 132 x 68 editor at (x, y) over "Steps" in the step mode, with its colours. */
inline KT_View_GenericStep* editor(KT_ViewMan& viewMan, float x, float y, int mode, bool fill)
{
    using G = KT_View_GenericStep;
    auto* g = KtDisplayGroup::place<G>(viewMan, { x, y, 132, 68 });
    g->setColour(KtDisplayGroup::colour(viewMan, "gsBack", 0x202830ff), G::kBackground);
    g->setColour(KtDisplayGroup::colour(viewMan, "gsBorder", 0x8090a0ff), G::kBorder);
    g->setColour(KtDisplayGroup::colour(viewMan, "gsDot", 0xffd040ff), G::kDot);
    g->setColour(KtDisplayGroup::colour(viewMan, "gsLine", 0x40c0ffff), G::kLine);
    g->setColour(KtDisplayGroup::colour(viewMan, "gsSelect", 0xff4080ff), G::kSelectDot);
    if (fill)
        g->setColour(KtDisplayGroup::colour(viewMan, "gsFill", 0x40c0ff60), G::kFill);
    bind(viewMan, g, G::kPortSteps, "Steps");
    const float value = float(mode);
    g->setParameterValue(G::kPortStepMode, &value);
    return g;
}

/** A pattern of 16 steps: a falling saw over a slow sine. */
inline void fillSteps(Engine& engine)
{
    for (int i = 0; i < 16; ++i)
        engine.seq->steps[i] = 0.8f * std::sin(float(i) * 0.45f) - 0.05f * float(i % 4);
}

/** Stairs with a fill, lines with a fill, bars with the playing step and two selected steps, and the wave
    display's trail. */
inline void build(KT_ViewMan& viewMan, Engine& engine)
{
    using G = KT_View_GenericStep;
    fillSteps(engine);
    editor(viewMan, 6, 6, G::Stairs, true);
    editor(viewMan, 146, 6, G::Lines, true);
    G* bars = editor(viewMan, 6, 82, G::Bars, false);
    const auto set = [&](const char* name, float v) { setEngine(viewMan, engine, name, v); };
    bars->setColour(KtDisplayGroup::colour(viewMan, "gsMeter", 0xffffffff), G::kMeter);
    bind(viewMan, bars, G::kPortMeter, "Meter");
    set("Meter", 5);
    bars->timer();
    bars->selectEvery(4);
    G* wave = editor(viewMan, 146, 82, G::Bars, false);
    bind(viewMan, wave, G::kPortMeter, "Meter");
    bind(viewMan, wave, G::kPortWaveMode, "WaveMode");
    bind(viewMan, wave, G::kPortWaveVal, "WaveVal");
    // The trail: seven earlier ticks of a phase that moves right while the value swings; the paint adds the
    // newest needle.
    set("WaveMode", 0);
    KT_RecordingContext away;
    for (int t = 0; t < 8; ++t) {
        set("Meter", 0.1f + 0.1f * float(t));
        set("WaveVal", 0.9f * std::sin(float(t) * 0.7f));
        wave->timer();
        if (t < 7)
            wave->draw(&away);
    }
}

} // namespace KtGenericStepSample
