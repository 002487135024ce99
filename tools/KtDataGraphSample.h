#pragma once
// Data graphs for the snapshot tool and the golden image tests, over an engine with a module "Graphs"
// whose synthetic blocks fit the graph's ports: an oscilloscope with glowing trails, a log-frequency
// spectrum curve drawn as a ribbon with two peak markers and its legend, a two-curve envelope, a point
// cloud, and the analyser of a spectrum record (its off-screen bitmap after a few "glow" passes).

#include "KT_AudioObject.h"
#include "KT_Context.h"
#include "KT_HeadlessTestProduct.h"
#include "KT_View_DataGraph.h"
#include "KT_View_Interface.h"
#include "KtDisplayGroup.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace KtDataGraphSample {

inline constexpr int kWidth = 420;
inline constexpr int kHeight = 296;
inline constexpr int kCurveBytes = 384 + 4 * 1024;
inline constexpr int kCloudFloats = 400;

/** An engine module of plain parameters whose data blocks the subclass keeps. */
class BlockModule : public KT_AudioObject {
public:
    using KT_AudioObject::KT_AudioObject;
    int getParamStructSize() override { return 16; }
    int getParamValuesSize() override { return 4 * int(mParams.size()); }
    KT_parameter* getOwnParameterInfo(int i) override
    {
        return i >= 0 && i < int(mParams.size()) ? &mParams[size_t(i)] : nullptr;
    }
    void* getParameterPointer(int i) override
    {
        if (void* data = block(i))
            return data;
        return paramValues && i >= 0 && i < int(mParams.size()) ? paramValues + 4 * i : nullptr;
    }
    using KT_Tree::add; // the tree's own form stays callable beside this one

protected:
    void add(const char* name, int type, float min, float max, float def, uint32_t flags = 0)
    {
        mParams.emplace_back(name, name, type, 0, min, max, def);
        mParams.back().flags = flags;
    }
    /** The data block of parameter i; null for a parameter that keeps a value. */
    virtual void* block(int i) = 0;

    std::vector<KT_parameter> mParams;
};

/** The module "Graphs": curve record, scope trace, spectrum record, point list. */
class GraphsModule : public BlockModule {
public:
    enum : int { kCurves = 0, kScope, kSpectrum, kPoints, kCount };
    explicit GraphsModule(KT_AudioMan* owner)
        : BlockModule(owner, "Graphs: Graph Sample")
    {
        add("Curves", 0x104, 0, float(kCurveBytes), 0);
        add("Scope", 0x104, 0, 512, 0);
        add("Spectrum", KT_parameter::kKindData, 0, 32840, 0);
        add("Points", 0x704, 0, float(kCloudFloats), 0);
        configure(0, kCount, 0, 0, 0);
    }

    std::vector<unsigned char> curves = std::vector<unsigned char>(kCurveBytes, 0);
    unsigned char scope[512] {};
    std::vector<unsigned char> spectrum = std::vector<unsigned char>(32840, 0);
    float cloud[kCloudFloats] {};

protected:
    void* block(int i) override
    {
        switch (i) {
        case kCurves: return curves.data();
        case kScope: return scope;
        case kSpectrum: return spectrum.data();
        case kPoints: return cloud;
        default: return nullptr;
        }
    }
};

class Engine : public KT_HeadlessTestProduct {
public:
    void createModules() override
    {
        KT_HeadlessTestProduct::createModules();
        graphs = new GraphsModule(this);
        addModule(graphs);
    }
    GraphsModule* graphs = nullptr;
};

inline void bind(KT_ViewMan& viewMan, KT_ViewControl* control, int port, const char* parameter)
{
    if (KT_parameter* p = viewMan.getViewInterface()->findParameter("Graphs", parameter))
        control->connectParameterPort(port, p);
}

template <class T>
void put(std::vector<unsigned char>& block, size_t offset, T value)
{
    std::memcpy(block.data() + offset, &value, sizeof value);
}

/** A spectrum record of 2048 samples at 48 kHz: harmonics of 440 Hz over a low floor, moved by frame. */
inline void fillSpectrum(GraphsModule& m, int frame)
{
    put<int32_t>(m.spectrum, 0, 2048);
    put<float>(m.spectrum, 4, 48000);
    for (int k = 0; k < 2048; ++k) {
        float v = 0;
        if (k < 1024) {
            v = 0.5f / (1 + 0.02f * float(k)) * (1 + 0.3f * std::sin(float(k * 7 + frame)));
            for (int h = 1; h <= 6; ++h)
                if (k == int(std::lround(440.0 * h / (48000.0 / 2048))) + frame % 2)
                    v = 2.0f / float(h);
        }
        put<float>(m.spectrum, 8 + 4 * size_t(k), v);
    }
    std::memcpy(m.spectrum.data() + 32776, "Harmonics", 10);
}

/** The analyser: port 1 bound before port 3 (the trail rules need an oscilloscope), then passes in "glow".
    The caller sets the graph mode. */
inline KT_View_DataGraph* analyser(KT_ViewMan& viewMan, Engine& engine, const KT_Rect& bounds, int passes)
{
    using G = KT_View_DataGraph;
    auto* g = KtDisplayGroup::place<G>(viewMan, bounds);
    g->setColour(KtDisplayGroup::colour(viewMan, "dgSpectrum", 0x40c0ffff), G::kValue);
    bind(viewMan, g, G::kPortScope, "Scope");
    bind(viewMan, g, G::kPortSpectrum, "Spectrum");
    for (int f = 0; f < passes; ++f) {
        fillSpectrum(*engine.graphs, f);
        g->renderOffscreen(true);
    }
    return g;
}

/** Four graphs over the engine's "Graphs" blocks, a few passes each in mode "glow". [main] */
inline void build(KT_ViewMan& viewMan, Engine& engine)
{
    using G = KT_View_DataGraph;
    GraphsModule& m = *engine.graphs;
    G::graphMode = 2;
    KT_Colour* back = KtDisplayGroup::colour(viewMan, "dgBack", 0x14181eff);
    KT_Colour* border = KtDisplayGroup::colour(viewMan, "dgBorder", 0x5a6270ff);
    KT_Colour* marks = KtDisplayGroup::colour(viewMan, "dgMarks", 0xb0b8c4ff);
    auto style = [&](G* g, uint32_t value, uint32_t value2) {
        g->setColour(back, G::kBackground);
        g->setColour(border, G::kBorder);
        g->setColour(marks, G::kMarks);
        g->setColour(KtDisplayGroup::colour(viewMan, "dgValue", value), G::kValue);
        g->setColour(KtDisplayGroup::colour(viewMan, "dgValue2", value2), G::kValue2);
        g->setProperty("FontSize", 0, "10");
    };

    // The oscilloscope: a sine drifting over four passes.
    auto* scope = KtDisplayGroup::place<G>(viewMan, { 8, 8, 200, 136 });
    style(scope, 0x60ff80ff, 0x2080ffff);
    bind(viewMan, scope, G::kPortScope, "Scope");
    for (int f = 0; f < 4; ++f) {
        for (int i = 0; i < 512; ++i)
            m.scope[i] = uint8_t(128 + 100 * std::sin(float(i) * 0.037f + float(f) * 0.4f));
        scope->renderOffscreen(true);
    }

    // A spectrum curve (style 3: log frequency, 50 Hz to 20 kHz) as a ribbon, with two markers.
    auto* spectrum = KtDisplayGroup::place<G>(viewMan, { 212, 8, 200, 136 });
    style(spectrum, 0xffb040ff, 0x2080ffff);
    spectrum->setProperty("PolygonLine", 0, "4");
    spectrum->setProperty("Line Width Graph", 0, "1.5");
    bind(viewMan, spectrum, G::kPortValue, "Curves");
    std::fill(m.curves.begin(), m.curves.end(), 0);
    const int n = 64;
    put<int32_t>(m.curves, 0, 1);
    put<int32_t>(m.curves, 4, n);
    std::memcpy(m.curves.data() + 16, "Out", 4);
    put<float>(m.curves, 144, 0.1f);
    put<float>(m.curves, 160, 0.02f);
    put<float>(m.curves, 208, 20000);
    put<float>(m.curves, 212, 50);
    put<int32_t>(m.curves, 352, 3);
    for (int s = 0; s < n; ++s) {
        const float x = float(s) / float(n - 1);
        const float v = 0.1f + 0.5f * std::exp(-(x - 0.35f) * (x - 0.35f) * 200) + 0.3f * std::exp(-(x - 0.7f) * (x - 0.7f) * 300);
        put<float>(m.curves, 384 + 4 * size_t(s), v);
    }
    for (int f = 0; f < 3; ++f)
        spectrum->renderOffscreen(true);
    const float octaves = std::log2(20000.0f / 50);
    spectrum->addMarker(0, 50 * std::exp2(0.35f * octaves), 25);
    spectrum->addMarker(0, 50 * std::exp2(0.7f * octaves), 15);

    // Two envelopes of a beating signal on their own zero lines.
    auto* path = KtDisplayGroup::place<G>(viewMan, { 8, 152, 200, 136 });
    style(path, 0x60d0ffff, 0xff7090ff);
    path->setProperty("PolygonLine", 0, "1");
    path->setProperty("xResolution", 0, "1");
    bind(viewMan, path, G::kPortValue, "Curves");
    std::fill(m.curves.begin(), m.curves.end(), 0);
    const int samples = 500;
    put<int32_t>(m.curves, 0, 2);
    put<int32_t>(m.curves, 4, samples);
    std::memcpy(m.curves.data() + 16, "Left", 5);
    std::memcpy(m.curves.data() + 48, "Right", 6);
    put<float>(m.curves, 144, 0.72f);
    put<float>(m.curves, 148, 0.28f);
    put<float>(m.curves, 160, 0.2f);
    put<float>(m.curves, 164, 0.18f);
    for (int s = 0; s < samples; ++s) {
        const float t = float(s) / float(samples);
        put<float>(m.curves, 384 + 4 * size_t(s), 0.72f + 0.2f * std::sin(t * 90) * std::sin(t * 7));
        put<float>(m.curves, 384 + 4 * size_t(samples + s), 0.28f + 0.18f * std::sin(t * 140) * std::cos(t * 5));
    }
    for (int f = 0; f < 2; ++f)
        path->renderOffscreen(true);

    // A point cloud: a Lissajous figure.
    auto* cloud = KtDisplayGroup::place<G>(viewMan, { 212, 152, 200, 136 });
    style(cloud, 0x60ff80ff, 0x2080ffff);
    bind(viewMan, cloud, G::kPortPoints, "Points");
    for (int i = 0; i < kCloudFloats / 2; ++i) {
        const float t = float(i) * 0.0314f;
        m.cloud[2 * i] = 80 * std::sin(3 * t);
        m.cloud[2 * i + 1] = 80 * std::sin(2 * t + 0.5f);
    }
    for (int f = 0; f < 2; ++f)
        cloud->renderOffscreen(true);
}

} // namespace KtDataGraphSample
