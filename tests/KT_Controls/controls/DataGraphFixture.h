/*
 * Puts a data graph on top of an engine whose data blocks a test can write byte by byte. SetUp
 * stacks the engine, the presets interface, the view manager and the presets list, then makes a
 * root control; graph() hangs a GraphProbe under that root. A test fills the buffers of
 * GraphModule through data(), curveRecord() or put(), sets plain parameters with setValue(), and
 * binds ports to the parameters that gp() looks up by name. The enum of GraphModule ties all of
 * this together, since its numbers index the parameters, the buffers and the name table alike.
 */
#pragma once
// A headless editor over the test engine with one more module, "Graph", whose
// parameters fit every port of the data graph (and a few that do not), and a
// data graph whose inner state the tests read. Blocks are filled by hand.

#include "KT_AudioObject.h"
#include "KtDataGraphSample.h"
#include "PresetsFixture.h"
#include "KT_View_DataGraph.h"

#include "ViewFixture.h"

#include <cstring>
#include <string>
#include <vector>

/** The module "Graph": curve record, scope trace, spectra, point lists, meters, scope sources, path text. */
class GraphModule : public KtDataGraphSample::BlockModule {
public:
    // The order is a contract: the add calls of the constructor and the names in graphParamName
    // follow it entry by entry, and block() switches on it. A parameter inserted in just one of
    // these places shifts every later index, so Wheel, at 13, would then resolve to a neighbour.
    enum : int {
        kCurves = 0, kScope, kDoUpdate, kSpectrum, kShortSpectrum, kBlur, kMeterOn, kPoints, kMeterOff,
        kSrc1, kSrc2, kSrc3, kSrc4, kWheel, kGridY, kPath, kFlatMeter, kCloud, kCount
    };
    // A header of 384 bytes and room for 16384 floats, 65920 bytes in all. Curves times samples
    // must therefore stay within 16384, for example 8 curves of 2048 samples.
    static constexpr int kCurveBytes = 384 + 4 * 16384;
    static constexpr int kPathBytes = 1024;

    explicit GraphModule(KT_AudioMan* owner)
        : BlockModule(owner, "Graph: Graph Module")
    {
        add("Curves", 0x104, 0, float(kCurveBytes), 0);
        add("Scope", 0x104, 0, 512, 0);
        add("DoUpd", KT_parameter::kKindMeter, 0, 1, 0);
        add("Spectrum", KT_parameter::kKindData, 0, 32840, 0);
        add("Short", KT_parameter::kKindData, 0, 32768, 0);
        add("Blur", KT_parameter::kKindContinuous, 0, 100, 100);
        add("MeterOn", KT_parameter::kKindMeter, 0, 2, 0);
        add("Points", 0x704, 0, 7, 0);
        add("MeterOff", KT_parameter::kKindMeter, 0, 1, 0);
        // Adds four parameters in a row, which take the indices 9 to 12, so kSrc1 + i addresses
        // the i-th of them.
        for (const char* name : { "Src1", "Src2", "Src3", "Src4" })
            add(name, KT_parameter::kKindInteger, 0, 5, 0, 0x10000);
        add("Wheel", KT_parameter::kKindContinuous, 0, 3, 2);
        add("GridY", KT_parameter::kKindInteger, 0, 5, 1);
        add("Path", 0x604, 0, float(kPathBytes), 0);
        add("Flat", KT_parameter::kKindMeter, 0.5f, 0.5f, 0.5f);
        add("Cloud", 0x704, 0, 2048, 0);
        // Comes after the last add because it passes the size of mParams, which is complete only
        // then.
        configure(0, int(mParams.size()), 0, 0, 0);
    }

    std::vector<unsigned char> curves = std::vector<unsigned char>(kCurveBytes, 0);
    unsigned char scope[512] {};
    std::vector<unsigned char> spectrum = std::vector<unsigned char>(32840, 0);
    float points[8] {};
    float cloud[2048] {};
    char path[kPathBytes] {};

protected:
    // Hands out the module's own memory, so what a test writes there is what a reader of the block
    // sees, without a copy. Spectrum and Short return the same buffer: filling one fills the
    // other. Parameters without a buffer, such as the meters, give null.
    void* block(int i) override
    {
        switch (i) {
        case kCurves: return curves.data();
        case kScope: return scope;
        case kSpectrum:
        case kShortSpectrum: return spectrum.data();
        case kPoints: return points;
        case kPath: return path;
        case kCloud: return cloud;
        default: return nullptr;
        }
    }
};

class GraphEngine : public KT_HeadlessTestProduct {
public:
    void createModules() override
    {
        // The modules of the base engine are created first, so Graph comes after them. The pointer
        // graph is null until this has run, and data() relies on it.
        KT_HeadlessTestProduct::createModules();
        graph = new GraphModule(this);
        addModule(graph);
    }
    GraphModule* graph = nullptr;
};

/** How often the text holds what. */
inline size_t occurrences(const std::string& text, const std::string& what)
{
    size_t n = 0;
    // Moves on by one character after a match, not by the length of what, so overlapping matches
    // count too: "aaa" holds "aa" twice.
    for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; ++at)
        ++n;
    return n;
}

/** A data graph whose state the tests read and set. */
class GraphProbe : public KT_View_DataGraph {
public:
    using KT_View_DataGraph::KT_View_DataGraph;
    using KT_View_DataGraph::blurAmount;
    using KT_View_DataGraph::curveCount;
    using KT_View_DataGraph::curveName;
    using KT_View_DataGraph::curveOffset;
    using KT_View_DataGraph::curvePoints;
    using KT_View_DataGraph::curveScale;
    using KT_View_DataGraph::frequencyAt;
    using KT_View_DataGraph::graphType;
    using KT_View_DataGraph::hasSpectrum;
    using KT_View_DataGraph::hoverCurve;
    using KT_View_DataGraph::hoverPoint;
    using KT_View_DataGraph::hoverText;
    using KT_View_DataGraph::logFrequencyAxis;
    using KT_View_DataGraph::markColumn;
    using KT_View_DataGraph::markCount;
    using KT_View_DataGraph::markFrequency;
    using KT_View_DataGraph::markers;
    using KT_View_DataGraph::maxAnalyserFrequency;
    using KT_View_DataGraph::maxFrequency;
    using KT_View_DataGraph::meterOffIndex;
    using KT_View_DataGraph::meterOnIndex;
    using KT_View_DataGraph::meterOnPosition;
    using KT_View_DataGraph::minFrequency;
    using KT_View_DataGraph::needsRecalc;
    using KT_View_DataGraph::offscreen;
    using KT_View_DataGraph::pathStart;
    using KT_View_DataGraph::pointCount;
    using KT_View_DataGraph::points;
    using KT_View_DataGraph::renderMode;
    using KT_View_DataGraph::renderStrokedPaths;
    using KT_View_DataGraph::spectrumLevel;
    using KT_View_DataGraph::spectrumPeak;
    using KT_View_DataGraph::centreText;
    using KT_View_DataGraph::calloutBox;
    using KT_View_DataGraph::graphTitle;
    using KT_View_DataGraph::gridYLevel;
};

class DataGraphFixture : public ViewFixture {
protected:
    void SetUp() override
    {
        // The mode is static and outlives a test, so it is set here and again in TearDown;
        // otherwise a test that changes it would alter the next one.
        KT_View_DataGraph::graphMode = 2;
        auto owned = std::make_unique<GraphEngine>();
        // The typed pointer is taken before the move, which leaves owned empty. The same is done
        // for the interface below.
        graphEngine = owned.get();
        engine = std::move(owned);
        engine->engage();
        auto vi = std::make_unique<PresetsInterface>(engine.get());
        presetsInterface = vi.get();
        viewInterface = std::move(vi);
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
        presets = std::make_unique<PresetsList>(viewMan.get());
        // The list needs the view manager and the manager needs the interface, so the interface
        // can learn of the list only at this point.
        presetsInterface->presets = presets.get();
        root = make({ 0, 0, 1200, 900 });
    }
    void TearDown() override
    {
        KT_View_DataGraph::graphMode = 2;
        // The view manager goes first, while the list that the interface points at still exists;
        // the base class clears up the rest.
        viewMan.reset();
        presets.reset();
        ViewFixture::TearDown();
    }
    // The probe is visible and out of edit mode but has no port bound yet; the test connects those
    // it needs.
    GraphProbe* graph(const KT_Rect& bounds)
    {
        auto* g = new GraphProbe(viewMan.get(), &bounds);
        root->addControl(g, -1, false);
        g->setVisible(true, -1, false);
        g->setEditState(0);
        return g;
    }
    KT_parameter* gp(int index) { return viewInterface->findParameter("Graph", graphParamName(index)); }
    static const char* graphParamName(int index)
    {
        static const char* names[] = { "Curves", "Scope", "DoUpd", "Spectrum", "Short", "Blur", "MeterOn",
            "Points", "MeterOff", "Src1", "Src2", "Src3", "Src4", "Wheel", "GridY", "Path", "Flat", "Cloud" };
        // There is no range check: index must lie between 0 and kCount - 1.
        return names[index];
    }
    /** The engine's value; meters, which only the engine writes, straight into their slot. */
    void setValue(int index, float v)
    {
        // The two ways address the parameter differently: the module takes its own index, the
        // engine the ParamID.
        if (gp(index)->kind() == KT_parameter::kKindMeter)
            std::memcpy(data().getParameterPointer(index), &v, sizeof v);
        else
            engine->setParameterValue(gp(index)->ParamID, false, v);
    }
    float value(int index) { return engine->getParameterValue(gp(index)->ParamID, false); }
    GraphModule& data() { return *graphEngine->graph; }

    /** A curve record of c curves of n samples each, filled by f(curve, sample). */
    template <class F>
    void curveRecord(int c, int n, F&& f, int style0 = 0)
    {
        auto& b = data().curves;
        // Clears the whole block, so nothing of a longer earlier record remains. Values written
        // with put() are lost as well, so put() belongs after this call.
        std::fill(b.begin(), b.end(), 0);
        std::memcpy(b.data(), &c, 4);
        std::memcpy(b.data() + 4, &n, 4);
        std::memcpy(b.data() + 352, &style0, 4);
        for (int k = 0; k < c; ++k)
            for (int s = 0; s < n; ++s) {
                const float v = f(k, s);
                // Samples lie curve after curve behind the header. With n = 100, sample 5 of curve
                // 1 is float 105 and starts at byte 384 + 420 = 804.
                std::memcpy(b.data() + 384 + 4 * (size_t(k) * size_t(n) + size_t(s)), &v, 4);
            }
    }
    template <class T>
    void put(size_t offset, T v)
    {
        // The offset counts bytes from the start of the record, header included, and offset plus
        // the size of T must stay within kCurveBytes.
        std::memcpy(data().curves.data() + offset, &v, sizeof v);
    }

    // Both raw pointers only look into objects that engine and viewInterface own, so they are
    // invalid once those are reset.
    GraphEngine* graphEngine = nullptr;
    PresetsInterface* presetsInterface = nullptr;
    std::unique_ptr<PresetsList> presets;
    TestControl* root = nullptr;
};
