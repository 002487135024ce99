/*
 * Keeps the graph's picture in step with the engine's data blocks. connectParameterPort turns the
 * kind of source into graphType. On each visible tick, timer copies the control inputs, works
 * through a frame divider and a redraw count, then either has renderOffscreen rebuild the picture
 * or just invalidates the view so that paint draws the curves directly. boundsChanged sets
 * needsRecalc, which lets the following ticks redraw without waiting for new data. graphMode and
 * the preference declaration are shared by all graphs in the process, while the counters belong to
 * each graph.
 */
#include "KT_View_DataGraph.h"

#include "KT_BuiltinControls.h"
#include "KT_Context.h"
#include "KT_Log.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_View_Property.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

int KT_View_DataGraph::graphMode = 2;
// A name's position is its mode number, and the empty cell ends the search in readGraphMode. The
// preference offers the first three or five names, so "fire" and "wind" have to stay behind
// "glow".
const char KT_View_DataGraph::graphModeNames[6][32] = { "eco", "fast", "glow", "fire", "wind", "" };

namespace {

constexpr int32_t kCurveKinds[] = { 0x104 };
constexpr int32_t kMeterKinds[] = { KT_parameter::kKindMeter };
constexpr int32_t kDataKinds[] = { KT_parameter::kKindData };
constexpr int32_t kFloatKinds[] = { KT_parameter::kKindContinuous };
constexpr int32_t kPointKinds[] = { 0x704 };
constexpr int32_t kIntKinds[] = { KT_parameter::kKindInteger };
constexpr int32_t kTextKinds[] = { 0x604 };

constexpr KT_PortDescriptor kPorts[] = {
    { 0, "DataGraph Value", 1, kCurveKinds },
    { 1, "Oscilloscope", 1, kCurveKinds },
    { 2, "DoUpdate", 1, kMeterKinds },
    { 3, "Plain Spectrum", 1, kDataKinds },
    { 4, "Blur", 1, kFloatKinds },
    { 5, "Meter Value (On)", 1, kMeterKinds },
    { 6, "Points", 1, kPointKinds },
    { 7, "Meter Value (Off)", 1, kMeterKinds },
    { 8, "ScopeSource1", 1, kIntKinds },
    { 9, "ScopeSource2", 1, kIntKinds },
    { 10, "ScopeSource3", 1, kIntKinds },
    { 11, "ScopeSource4", 1, kIntKinds },
    { 12, "Wheel", 1, kFloatKinds },
    { 13, "Grid Y Level", 1, kIntKinds },
    { 14, "Sample Path", 1, kTextKinds },
};
constexpr char kColourNames[][32] = { "Background", "Border", "Value", "Value2", "Marks", "Grid", "Value3", "Value4" };
constexpr char kGraphicNames[][32] = { "DataGraphBackground", "DataGraphAlphaMask" };

constexpr const char* kPreferenceGroup = "DataGraph";
constexpr const char* kPreferenceKey = "Graph Mode";

// One "Graph Mode" declaration for every data graph; the graph that makes it decides its choices.
KT_PreferenceDeclaration sModeDeclaration;
bool sModeDeclarationMade = false;
int sLivingGraphs = 0;

} // namespace

KT_View_DataGraph::KT_View_DataGraph(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_FontControl(viewMan, bounds)
    , spectrumLevel(kSpectrumColumns, 0.0f)
    , spectrumPeak(kSpectrumColumns, 0.0f)
    , spectrumPeakAge(kSpectrumColumns, 0)
    , points(kMaxPoints)
    , mSpectrumWork(kSpectrumFloats, 0.0f)
{
    ++sLivingGraphs;
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    d.numPorts = kNumPorts;
    d.portDescriptors = kPorts;
    d.numColours = 8;
    d.colourNames = kColourNames;
    d.numGraphics = 2;
    d.graphicNames = kGraphicNames;
    d.timerClient = true;
    initSlots(d);
    pointCount[0] = 0;

    const char* product = mView ? mView->getPluginInfo().main : "";
    for (const char* name : { "Corvane", "Drumvane", "DrumVane", "CorvaneSE" })
        if (std::strcmp(product, name) == 0)
            siblingColourStyle = 1;
    // There is no off-screen context yet, so this call fills levelToY and sets needsRecalc without
    // starting a render pass.
    boundsChanged();
    std::fill(spectrumLevel.begin(), spectrumLevel.end(), 0.0f);
    std::fill(spectrumPeak.begin(), spectrumPeak.end(), 0.0f);
    std::fill(spectrumPeakAge.begin(), spectrumPeakAge.end(), 0);
    for (auto& list : curvePoints)
        list.clear();
}

KT_View_DataGraph::~KT_View_DataGraph()
{
    if (scopeSourceNames)
        KT_View_Interface::freeValueNameList(scopeSourceNames);
    // When the last graph goes, the declaration is dropped, so the next graph asked for it decides
    // the default and the number of choices afresh.
    if (--sLivingGraphs == 0)
        sModeDeclarationMade = false;
}

void KT_View_DataGraph::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_DataGraph>,
        int(sizeof(KT_View_DataGraph)), 128, 128, 0x1700, 1);
}

int KT_View_DataGraph::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    int count = KT_FontControl::getProperties(records, capacity);
    auto make = [](const char* name, P::Kind kind, void* value, float min, float max, float def, float step) {
        P p = P::make(name, kind, value, min, max, def);
        p.step = step;
        return p;
    };
    const P own[] = {
        make("min dB", P::kFloat, &minDb, -100, 10, -24, 1),
        make("range dB", P::kFloat, &rangeDb, 6, 120, 48, 1),
        make("Line Width Graph", P::kFloat, &lineWidthGraph, 0.5f, 5, 1, 0.1f),
        make("Line Width Normal", P::kFloat, &lineWidthNormal, 0.5f, 5, 1, 0.1f),
        make("Line Width Thick", P::kFloat, &lineWidthThick, 0.5f, 5, 1, 0.1f),
        make("Redraws before Standby", P::kInt, &redrawsBeforeStandby, 1, 100, 5, 0.1f),
        make("PolygonLine", P::kInt, &polygonLine, 0, 5, 0, 1),
        make("OffsetFunction", P::kInt, &offsetFunction, 0, 5, 0, 1),
        make("OffsetFunctionDepth", P::kFloat, &offsetFunctionDepth, 0, 100, 0, 1),
        make("Poly Xoff", P::kFloat, &polyXoff, -10, 10, 0, 0.05f),
        make("Poly Yoff", P::kFloat, &polyYoff, 0.5f, 10, 1, 0.05f),
        make("AverageFactor", P::kFloat, &averageFactor, 1, 20, 7, 0.1f),
        make("xResolution", P::kFloat, &xResolution, 0.1f, 1, 0.1f, 0.1f),
        make("Label Position", P::kInt, &labelPosition, 0, 2, 0, 1),
        make("hexagonClip", P::kFloat, &hexagonClip, 0, 50, 0, 0.1f),
        make("Glow Function", P::kInt, &glowFunction, 0, 1, 0, 1),
        make("Screen", P::kInt, &screen, 0, 1, 0, 1),
        make("Point Threshold", P::kFloat, &pointThreshold, 1, 50, 10, 0.1f),
        make("Point Radius", P::kFloat, &pointRadius, 1, 10, 2.5f, 0.1f),
    };
    for (const P& record : own)
        if (records && count < capacity)
            records[count++] = record;
    return count;
}

bool KT_View_DataGraph::bound(int port) { return getParamInfo(port) != nullptr; }

const void* KT_View_DataGraph::portData(int port)
{
    KT_parameter* p = getParamInfo(port);
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    return p && vi ? vi->getParameterValue(p->ParamID) : nullptr;
}

float KT_View_DataGraph::portFloat(int port)
{
    // The pointer form is overwritten by the next call for numeric kinds: copied at once.
    const void* value = portData(port);
    float v = 0;
    if (value)
        std::memcpy(&v, value, sizeof v);
    return v;
}

const void* KT_View_DataGraph::getPortValue(int)
{
    mZeroSlot = 0;
    return &mZeroSlot;
}

void KT_View_DataGraph::connectParameterPort(int port, KT_parameter* parameter)
{
    if (!parameter) {
        bool any = false;
        for (int p : { kPortValue, kPortScope, kPortSpectrum, kPortPoints })
            any = any || (p != port && bound(p));
        if (!any)
            graphType = GraphType_NoGraph;
        KT_FontControl::connectParameterPort(port, parameter);
        return;
    }
    if (port == kPortSpectrum) {
        // The parameter's maximum carries the block size. A refused block returns before the base
        // class call, so graphType keeps its value, and the first curve is emptied.
        if (parameter->max != float(kSpectrumBytes)) {
            debugPrint(KT_LogLevel::warning, "KT_View_DataGraph::connectParameterPort %s Param 3 / %s is wrong type", getName(),
                parameter->longName);
            pointCount[0] = 0;
            return;
        }
        graphType = GraphType_AnalyserSpectrum2048;
    }
    // Whichever of the four scope source ports connects first supplies the name list; the null
    // test keeps a later one from replacing it and leaking the first.
    if (port >= kPortScopeSource1 && port < kPortScopeSource1 + 4 && !scopeSourceNames && mView
        && mView->getViewInterface())
        scopeSourceNames = mView->getViewInterface()->createValueNameList(parameter);
    if (port == kPortPoints)
        graphType = GraphType_PointCloud;
    else if (port == kPortScope)
        graphType = GraphType_ScopeMinMax;
    else if (port == kPortValue)
        graphType = GraphType_HorizontalPath;
    KT_FontControl::connectParameterPort(port, parameter);
}

void KT_View_DataGraph::boundsChanged()
{
    KT_FontControl::boundsChanged();
    needsRecalc = true;
    // Level 0 maps to the bottom edge and 255 to the top, relative to the view. With h = 510 the
    // step is 2, so level 100 gives y = 310.
    const float h = mBounds.h, u = h / 255.0f;
    float y = h;
    for (float& entry : levelToY) {
        entry = y;
        y -= u;
    }
    if (offscreen) {
        const float s = mView ? mView->getGuiScale() : 1.0f;
        offscreen->setSize(int(mBounds.w * s), int(mBounds.h * s));
        offscreen->setScale(s, float(int(mBounds.w * s)), float(int(mBounds.h * s)));
        // In "eco" and "fast" a bound curve port is drawn at paint time and needs no picture;
        // timer makes the same choice.
        if (graphMode > 1 || !bound(kPortValue))
            guarded([&] { renderOffscreen(true); });
    }
    invalidate();
}

void KT_View_DataGraph::timer()
{
    if (!isVisible(false))
        return;
    // Counts down the ticks since the last redraw. A redraw sets 120, and the 120th tick after it
    // finds 1 and forces another, so the picture is refreshed even when no input changes. The
    // initial 0 forces one on the first visible tick.
    const int w = idleWatchdog;
    idleWatchdog = w - 1;
    bool force = w < 2;
    if (w > 121)
        idleWatchdog = 120;

    if (bound(kPortBlur))
        blurAmount = portFloat(kPortBlur);
    if (bound(kPortGridYLevel))
        gridYLevel = int(portFloat(kPortGridYLevel));
    for (auto [port, position] : { std::pair { kPortMeterOn, &meterOnPosition }, std::pair { kPortMeterOff, &meterOffPosition } }) {
        KT_parameter* p = getParamInfo(port);
        if (!p)
            continue;
        const float value = portFloat(port);
        // Scales the meter to 0..1 across the width: with a range of -60 to 0, a value of -15
        // gives 0.75. Equal limits would divide by zero, so they give 0.
        const float v = p->min == p->max ? 0.0f : std::clamp((value - p->min) / (p->max - p->min), 0.0f, 1.0f);
        if (std::fabs(*position - v) > 0.00001f) {
            *position = v;
            force = true;
        }
    }

    const bool eco = graphMode == 0;
    bool update = false;
    int d = frameDivider;
    // Returns true on ticks that may redraw. In "eco" the divider is reloaded with 2, so a tick
    // that finds 2 leaves 1 and waits, and the next one redraws; in the other modes it is reloaded
    // with 1 and the next tick passes at once. d keeps what is left of the wait.
    auto dividerStep = [&] {
        const int d0 = frameDivider;
        frameDivider = d0 - 1;
        if (d0 > 1) {
            d = d0 - 1;
            return false;
        }
        frameDivider = eco ? 2 : 1;
        burstActive = false;
        return true;
    };
    if (bound(kPortDoUpdate)) {
        const float v = portFloat(kPortDoUpdate);
        // A changed value or a pending recalculation refills the burst. With redrawsBeforeStandby
        // = 5 and a divider of 1, one change gives five redraws on consecutive ticks before
        // standby.
        if (v != lastDoUpdate || needsRecalc)
            redrawsLeft = eco ? 1 : redrawsBeforeStandby;
        lastDoUpdate = v;
        if (redrawsLeft > 0) {
            burstActive = true;
            --redrawsLeft;
            update = dividerStep();
        } else if (burstActive) {
            // The count can run out on a tick the divider held back: in "eco" it is 1, and a
            // divider of 2 uses it up without drawing. burstActive carries that redraw over to the
            // next tick.
            update = dividerStep();
        }
    } else {
        // Without a "DoUpdate" input the graph runs freely at the divider's rate, and needsRecalc
        // skips the wait.
        const int d0 = frameDivider;
        frameDivider = d0 - 1;
        if (d0 >= 2 && !needsRecalc) {
            d = d0 - 1;
        } else {
            frameDivider = eco ? 2 : 1;
            update = true;
        }
    }
    if (!update) {
        if (d >= 3)
            frameDivider = 2;
        update = force;
    }
    if (update) {
        if (!(graphMode <= 1 && bound(kPortValue)))
            guarded([&] { renderOffscreen(true); });
        invalidate();
        idleWatchdog = 120;
    }
    pruneMarkers();
}

void KT_View_DataGraph::getPreferences(std::vector<KT_PreferenceDeclaration>& declarations)
{
    // The first graph asked fills the shared declaration, and later graphs hand out the same one
    // whatever their own ports are. The scope port has to be bound by then for "fire" and "wind"
    // to be offered.
    if (!sModeDeclarationMade) {
        KT_PreferenceDeclaration& d = sModeDeclaration;
        d = {};
        std::snprintf(d.section, sizeof d.section, "%s", kPreferenceGroup);
        std::snprintf(d.name, sizeof d.name, "%s", kPreferenceKey);
        const char* product = mView ? mView->getPluginInfo().main : "";
        const bool fast = std::strcmp(product, "Tundrel3") == 0 || std::strcmp(product, "Tundrelette3") == 0;
        std::snprintf(d.defaultValue, sizeof d.defaultValue, "%s", fast ? "fast" : "glow");
        d.scope = KT_PreferenceDeclaration::kScopeType;
        d.flag = 1;
        d.options = graphModeNames;
        d.numOptions = bound(kPortScope) ? 5 : 3;
        sModeDeclarationMade = true;
    }
    declarations.push_back(sModeDeclaration);
}

void KT_View_DataGraph::notifyPreferenceChanged(const char* name, const char* value)
{
    (void)value;
    debugPrint("notifyPreferenceChanged %s %s, %s", getName(), kPreferenceGroup, name ? name : "");
    readGraphMode();
}

// A missing or unknown text leaves the mode alone. graphMode is shared, so a graph whose
// glowFunction is 1 turns "glow" into 11 for all of them; 11 still passes the graphMode > 1 test
// for the trail modes.
void KT_View_DataGraph::readGraphMode()
{
    const char* text = mView ? mView->getPreference(kPreferenceGroup, kPreferenceKey, 0) : nullptr;
    if (!text)
        return;
    for (int i = 0; graphModeNames[i][0]; ++i) {
        if (std::strcmp(text, graphModeNames[i]) != 0)
            continue;
        graphMode = (i == 2 && glowFunction > 0) ? 10 + glowFunction : i;
        return;
    }
}
