#include "KT_UnorderedSplineEditor.h"

#include "KT_BuiltinControls.h"
#include "KT_Log.h"
#include "KT_ModuleInfo.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_View_Property.h"
#include "KT_View_SVG.h"
#include "KT_parameter.h"
#include "UNO_ToolCode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace UnoSpline;

namespace {

constexpr int32_t kDescriptorKinds[] = { 0x4 };
constexpr int32_t kPositionKinds[] = { 0xA04 };
constexpr int32_t kCurveKinds[] = { 0x204 };
constexpr int32_t kSwitchKinds[] = { 0 };
constexpr KT_PortDescriptor kPorts[] = {
    { 0, "Module Descriptor", 1, kDescriptorKinds },
    { 1, "Curve Positions", 1, kPositionKinds },
    { 2, "Pre Listen Curve", 1, kCurveKinds },
    { 3, "Edit Curve", 1, kCurveKinds },
    { 4, "Morph Target Curve", 1, kCurveKinds },
    { 5, "Guide Curve 1", 1, kCurveKinds },
    { 6, "Guide Curve 2", 1, kCurveKinds },
    { 7, "Guide Curve 3", 1, kCurveKinds },
    { 8, "Pre Listen Switch", 1, kSwitchKinds },
};
constexpr char kColourNames[][32] = {
    "Background", "Border", "Grid", "Loop", "Dot", "DotSelect", "DotShadow", "Line", "LineSelect",
    "LineHilite", "LineShadow", "Knots", "MorphVectors", "SelectRect", "ToolTipText", "ToolTipBG",
    "GuideCurve1", "GuideCurve2", "GuideCurve3", "GridThick", "GridLabel", "GridBand", "RegionBack",
    "RegionSelect", "RegionLine", "X_Meter",
};
constexpr char kGraphicNames[][32] = { "ShapeEditor BG (tut nix)", "SplineEditor BG (tut nix)",
                                       "MorphEditor BG (tut nix)", "LoopHandle L", "LoopHandle R" };
static_assert(sizeof kColourNames / sizeof kColourNames[0] == KT_UnorderedSplineEditor::kNumColours);

Point makePoint(float x, float y, vec2 iv, vec2 ov, uint16_t flags)
{
    Point p;
    p.x = x, p.y = y, p.IV = iv, p.OV = ov, p.flags = flags;
    return p;
}

Array defaultEditCurve()
{
    Array a;
    a.numPoints = 3;
    a.Points[0] = makePoint(0, 0, { 0.1f, 0.7f }, { 0.5f, 0.5f }, PointFlag_First);
    a.Points[1] = makePoint(0, 1, { 0.5f, 0.5f }, { 0.5f, 0.5f }, 0);
    a.Points[2] = makePoint(1, 0, { 0.5f, 0.5f }, { 0.1f, 0.7f }, PointFlag_Last);
    return a;
}

Array defaultMorphTarget()
{
    Array a;
    const float table[7][6] = {
        { 0, 0, 0.1f, 0.7f, 0.41f, 0.41f },      { 0.13f, 0.26f, 0.73f, 0.73f, 0.41f, 0.41f },
        { 0.33f, 0.67f, 0.64f, 0.64f, 0.26f, 0.26f }, { 0.5f, 1, 0.56f, 0.56f, 0.41f, 0.41f },
        { 0.64f, 0.73f, 0.73f, 0.73f, 0.4f, 0.4f },  { 0.83f, 0.35f, 0.65f, 0.65f, 0.25f, 0.25f },
        { 1, 0, 0.56f, 0.56f, 0.1f, 0.7f },
    };
    a.numPoints = 7;
    for (int i = 0; i < 7; ++i) {
        const uint16_t flags = i == 0 ? PointFlag_First : i == 6 ? PointFlag_Last : 0;
        a.Points[i] = makePoint(table[i][0], table[i][1], { table[i][2], table[i][3] }, { table[i][4], table[i][5] },
                                flags);
    }
    a.sortPoints(0);
    return a;
}

/** A descriptor name field as text: the field must hold a NUL (an 8-byte field holds up to 7 characters). */
bool fieldText(const char* field, size_t size, char (&out)[33])
{
    const size_t n = strnlen(field, size);
    out[0] = 0;
    if (n == size || n == 0 || n >= sizeof out)
        return false;
    std::memcpy(out, field, n);
    out[n] = 0;
    return true;
}

void logMissing(const char (&module)[8], const char (&name)[8])
{
    char m[33], n[33];
    fieldText(module, sizeof module, m);
    fieldText(name, sizeof name, n);
    debugPrint("ParamInfo == nullptr %s %s", m, n);
}

} // namespace

KT_UnorderedSplineEditor::KT_UnorderedSplineEditor(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
    , editController(viewMan)
    , shapesController(viewMan)
    , morphController(viewMan)
{
    mCreator = &KT_BuiltinControls::create<KT_UnorderedSplineEditor>;
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    d.numPorts = kNumPorts;
    d.portDescriptors = kPorts;
    d.numColours = kNumColours;
    d.colourNames = kColourNames;
    d.numGraphics = kNumGraphics;
    d.graphicNames = kGraphicNames;
    d.timerClient = true;
    initSlots(d);
    setTimerClient(true);

    positions[0] = { 0.0f, CurvePosition::kActive };
    positions[1] = { 1.0f, CurvePosition::kActive };
    mPositionsBlock.assign(sizeof positions, 0);
    editCurve = defaultEditCurve();
    morphTarget = defaultMorphTarget();
    for (Array& guide : guideCurves)
        guide = editCurve;
    // The snapshots start empty, so the first icon check draws the guides' icons.
    for (Array& snapshot : guideSnapshots)
        snapshot.numPoints = 0;
    for (Array& guide : guideCurves)
        guides.push_back(&guide);
    for (int g = 0; g < 3; ++g)
        editController.guides[g] = guides[size_t(g)];

    sharedTools.pointTool.moveMode = 1;
    sharedTools.selectionRectangle.horizontal = 1;
    normalGrid.divisionsX = 4, normalGrid.divisionsY = 4;
    logGrid.divisionsX = 4, logGrid.divisionsY = 4;
    normalGrid.divisionsX = 16;
    logGrid.divisionsY = 4;
    for (UNO_Curve_BaseController* c :
         { static_cast<UNO_Curve_BaseController*>(&editController), static_cast<UNO_Curve_BaseController*>(&shapesController),
           static_cast<UNO_Curve_BaseController*>(&morphController) }) {
        c->sharedTools = &sharedTools;
        c->setGrid(&normalGrid);
    }
    currentController = &editController;
    attachCurrent();
    cursorName = KT_Cursor::defaultName();
    buildPaletteItems();
    handleToolCode(ToolCode::GX, 16);
    handleToolCode(ToolCode::GY, 4);
}

KT_UnorderedSplineEditor::~KT_UnorderedSplineEditor()
{
    for (PaletteItem& item : mPaletteItems)
        item.icon = nullptr;
    for (KT_View_SVG* view : iconViews)
        delete view;
    iconViews.clear();
}

void KT_UnorderedSplineEditor::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_UnorderedSplineEditor>,
                             int(sizeof(KT_UnorderedSplineEditor)), kDefaultWidth, kDefaultHeight,
                             0x1100, 3);
}

int KT_UnorderedSplineEditor::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    auto f = [](const char* name, float* v, float lo, float hi, float def, float step) {
        P p = P::make(name, P::kFloat, v, lo, hi, def);
        p.step = step;
        return p;
    };
    float* d = drawProperties;
    const P own[] = {
        f("Left Inset", &insets[0], 0, 50, 10, 1),
        f("Top Inset", &insets[1], 0, 50, 10, 1),
        f("Right Inset", &insets[2], 0, 50, 10, 1),
        f("Bottom Inset", &insets[3], 0, 50, 10, 1),
        f("Curve Separation", &d[0], 0, 50, 10, 1),
        f("Line Width", &d[1], 1, 5, 2, 0.1f),
        f("Dot Radius", &d[2], 2, 6, 3, 0.1f),
        f("Grid X Label Size", &d[3], 6, 12, 8, 1),
        f("Grid X Label X", &d[4], -50, 50, 4, 1),
        f("Grid X Label Y", &d[5], -25, 1000, 90, 1),
        P::make("Grid X Label Alignment", P::kInt, &labelAlignment, 0, 1, 0),
        f("Grid X Line Overflow", &d[7], -25, 25, 0, 1),
        f("Grid Band Top", &d[8], 0, 25, 0, 0.1f),
        f("Grid Band Bottom", &d[9], 0, 25, 0, 0.1f),
        f("Region Size", &d[10], 0, 25, 0, 0.1f),
        f("Region Offset", &d[11], 0, 5, 0, 0.1f),
        f("Region Handle Width", &d[12], 0, 24, 12, 0.1f),
        f("Region Handle Spread", &d[13], 0, 12, 6, 0.1f),
        f("Mouse Travel", &mouseTravel, 50, 500, 200, 10),
    };
    int count = 0;
    for (const P& record : own) {
        if (records && count < capacity)
            records[count] = record;
        ++count;
    }
    return records ? std::min(count, capacity) : count;
}

// --- ports ---

void KT_UnorderedSplineEditor::connectParameterPort(int port, KT_parameter* parameter)
{
    if (parameter && (port == kPortEditCurve || port == kPortMorphTarget))
        return;
    if (port == kPortPositions && parameter) {
        const double bytes = std::isfinite(parameter->max) ? std::clamp(double(parameter->max), 0.0, 1.0e6) : 0.0;
        const size_t size = size_t(bytes);
        // The tables hold 32 slots; a larger block is kept whole and sent back whole.
        numPositions = int(std::min<size_t>(size / sizeof(CurvePosition), kMaxPositions));
        mPositionsBlock.assign(std::max(size, sizeof positions), 0);
    }
    KT_ViewControl::connectParameterPort(port, parameter);
}

void KT_UnorderedSplineEditor::setParameterValue(int port, const void* value)
{
    if (!value)
        return;
    uint32_t tag = 0;
    std::memcpy(&tag, value, sizeof tag);
    switch (port) {
    case kPortDescriptor:
        if (tag != CurveModuleDescriptor::kTag) {
            debugPrint("KT_UnorderedSplineEditor::setParameterValue Port %d is not an ModuleDescriptor", 0);
            return;
        }
        if (value != &moduleDescriptor)
            std::memcpy(static_cast<void*>(&moduleDescriptor), value, sizeof moduleDescriptor);
        handleToolCode(ToolCode::GX, moduleDescriptor.toolSettings[2]);
        return;
    case kPortPositions: {
        // Our own send comes back through the base: nothing new then.
        if (value == mPositionsBlock.data())
            return;
        const auto* entries = static_cast<const uint8_t*>(value);
        int selected = 0;
        for (int i = 0; i < numPositions; ++i) {
            std::memcpy(static_cast<void*>(&positions[i]), entries + size_t(i) * sizeof(CurvePosition),
                        sizeof(CurvePosition));
            if (positions[i].flags & CurvePosition::kSelected) {
                if (selected++ > 0)
                    debugPrint("case SplinePort_Positions: EditSelected != -1");
            }
        }
        positionsChanged = true;
        return;
    }
    case kPortListenCurve:
        if (tag != Array::kTag)
            debugPrint("KT_UnorderedSplineEditor::setParameterValue Port %d is not an Unordered Spline", 2);
        return;
    case kPortEditCurve:
    case kPortMorphTarget:
    case kPortGuide1:
    case kPortGuide2:
    case kPortGuide3: {
        Array* curve = port == kPortEditCurve     ? &editCurve
                       : port == kPortMorphTarget ? &morphTarget
                                                  : &guideCurves[port - kPortGuide1];
        if (tag != Array::kTag) {
            if (port == kPortEditCurve)
                debugPrint("KT_UnorderedSplineEditor::setParameterValue Port %d is not an Unordered Spline %X vs %X",
                           port, tag, Array::kTag);
            else
                debugPrint("KT_UnorderedSplineEditor::setParameterValue Port %d is not an Unordered Spline", port);
            return;
        }
        if (value == curve)
            return;
        if (!Array::acceptsBlock(value, Array::kByteSize))
            return;
        std::memcpy(static_cast<void*>(curve), value, sizeof(Array));
        if (port == kPortEditCurve)
            normalGrid.simpleNumbers = !curve->isEnvelope();
        invalidate();
        return;
    }
    case kPortListenSwitch: {
        float v = 0;
        std::memcpy(&v, value, sizeof v);
        listenOn = std::isfinite(v) && std::floor(v + 0.5f) > 0;
        invalidate();
        return;
    }
    default:
        return;
    }
}

// --- modules and binding ---

void KT_UnorderedSplineEditor::findCompatibleModules()
{
    if (!compatibleModules.empty())
        return;
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!vi)
        return;
    const int count = vi->getNumParameters();
    for (int i = 0; i < count; ++i) {
        const KT_parameter* p = vi->getParamInfo(i, false);
        if (!p || (p->type & 0xff) != KT_parameter::kKindData || std::strncmp(p->shortName, "CurveMD", sizeof p->shortName) != 0)
            continue;
        const KT_ModuleInfo* module = vi->getModuleInfo(p->moduleIndex);
        if (!module)
            continue;
        char name[sizeof module->displayName + 1] = {};
        std::memcpy(name, module->displayName, strnlen(module->displayName, sizeof module->displayName));
        debugPrint("CompatibleModule: %s", name);
        compatibleModules.push_back(module);
    }
}

bool KT_UnorderedSplineEditor::performEditMenu(vec2 point, bool ownMenu)
{
    if (!mView)
        return KT_ViewControl::performEditMenu(point, false);
    if (ownMenu) {
        mView->beginMenu(this, point, kEditMenuId);
        mView->addMenuItem(0, 0, getName(), nullptr, 0, nullptr);
    }
    KT_ViewControl::performEditMenu(point, false);
    findCompatibleModules();
    if (!compatibleModules.empty()) {
        mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
        for (const KT_ModuleInfo* module : compatibleModules) {
            char name[sizeof module->displayName + 1] = {};
            std::memcpy(name, module->displayName, strnlen(module->displayName, sizeof module->displayName));
            mView->addMenuItem(0, kDataItem, name, nullptr, KT_ViewMan::kFlagCopyText,
                               const_cast<KT_ModuleInfo*>(module));
        }
    }
    if (!ownMenu)
        return true;
    return mView->popUpMenu(0, 0) != 0;
}

bool KT_UnorderedSplineEditor::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex == 0 || !item)
        return true;
    if (item->id == kDataItem && item->data) {
        if (menuTag == 0) {
            handleToolCode(int(reinterpret_cast<intptr_t>(item->data)), 1);
            return true;
        }
        if (menuTag == kEditMenuId) {
            debugPrint("Assigning a compatible Module to SplineEditor");
            // Only a module of our own list is taken: the entry's data is not trusted beyond that.
            const auto* module = static_cast<const KT_ModuleInfo*>(item->data);
            findCompatibleModules();
            if (std::find(compatibleModules.begin(), compatibleModules.end(), module) == compatibleModules.end())
                return true;
            KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
            char name[sizeof module->shortNames + 1] = {};
            std::memcpy(name, module->shortNames, strnlen(module->shortNames, sizeof module->shortNames));
            if (KT_parameter* descriptor = vi ? vi->findParameter(name, "CurveMD") : nullptr) {
                connectParameterPort(kPortDescriptor, descriptor);
                if (editCurveIndex > 0)
                    selectEditCurve(0, false);
                else
                    bindCurvePorts();
            }
            return true;
        }
    }
    return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
}

KT_parameter* KT_UnorderedSplineEditor::findDescriptorParameter(const char* module, size_t moduleSize,
                                                                const char* name, size_t nameSize) const
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    char m[33], n[33];
    if (!vi || !fieldText(module, moduleSize, m) || !fieldText(name, nameSize, n))
        return nullptr;
    return vi->findParameter(m, n);
}

KT_parameter* KT_UnorderedSplineEditor::findCurveParameter(int slot) const
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    char module[9], name[32];
    if (!vi || slot < 0 || !curveModuleName(moduleDescriptor, module) || !curveParameterName(moduleDescriptor, slot + 1, name))
        return nullptr;
    return vi->findParameter(module, name);
}

void KT_UnorderedSplineEditor::connectIfDifferent(int port, KT_parameter* parameter)
{
    if (parameter && parameter != getParamInfo(port))
        KT_ViewControl::connectParameterPort(port, parameter);
}

void KT_UnorderedSplineEditor::bindCurvePorts()
{
    const CurveModuleDescriptor& d = moduleDescriptor;
    if (editCurveIndex < 0 || editCurveIndex >= d.numCurves)
        return;
    if (KT_parameter* p = findDescriptorParameter(d.moduleName, sizeof d.moduleName, d.positionsName, sizeof d.positionsName)) {
        if (p != getParamInfo(kPortPositions))
            connectParameterPort(kPortPositions, p); // sets numPositions from the block's size
    }
    connectIfDifferent(kPortEditCurve, findCurveParameter(editCurveIndex));
    const int next = nextActiveCurve(editCurveIndex);
    if (next >= 0)
        connectIfDifferent(kPortMorphTarget, findCurveParameter(next));
    connectIfDifferent(kPortListenCurve,
                       findDescriptorParameter(d.moduleName, sizeof d.moduleName, d.preListenName, sizeof d.preListenName));
    KT_parameter* listenSwitch = findDescriptorParameter(d.flagModuleName, sizeof d.flagModuleName, d.flagParameterName,
                                                         sizeof d.flagParameterName);
    if (listenSwitch)
        connectIfDifferent(kPortListenSwitch, listenSwitch);
    else
        logMissing(d.flagModuleName, d.flagParameterName);
    for (int g = 0; g < 3; ++g) {
        KT_parameter* guide = findDescriptorParameter(d.guideNames[0], sizeof d.guideNames[0], d.guideNames[g + 1],
                                                      sizeof d.guideNames[g + 1]);
        if (guide)
            connectIfDifferent(kPortGuide1 + g, guide);
        else if (g == 0)
            logMissing(d.guideNames[0], d.guideNames[1]);
    }
}

std::vector<int> KT_UnorderedSplineEditor::activeCurveIndices() const
{
    std::vector<int> out;
    for (int i = 0; i < numPositions && i < kMaxPositions; ++i)
        if (positions[i].flags & CurvePosition::kActive)
            out.push_back(i);
    return out;
}

int KT_UnorderedSplineEditor::nextActiveCurve(int k) const
{
    const std::vector<int> L = activeCurveIndices();
    const auto it = std::find(L.begin(), L.end(), k);
    return it == L.end() || it + 1 == L.end() ? -1 : *(it + 1);
}

int KT_UnorderedSplineEditor::previousActiveCurve(int k) const
{
    const std::vector<int> L = activeCurveIndices();
    const auto it = std::find(L.begin(), L.end(), k);
    return it == L.end() || it == L.begin() ? -1 : *(it - 1);
}

void KT_UnorderedSplineEditor::sendPositions()
{
    if (mPositionsBlock.size() < sizeof positions)
        mPositionsBlock.resize(sizeof positions, 0);
    std::memcpy(mPositionsBlock.data(), static_cast<const void*>(positions), size_t(numPositions) * sizeof(CurvePosition));
    ParameterValueSet(kPortPositions, mPositionsBlock.data());
}

void KT_UnorderedSplineEditor::selectEditCurve(int index, bool notify)
{
    if (index == editCurveIndex && nextActiveCurve(index) == morphTargetIndex) {
        if (!getParamInfo(kPortEditCurve) && getParamInfo(kPortPositions))
            bindCurvePorts();
        return;
    }
    editCurveIndex = index;
    morphTargetIndex = nextActiveCurve(index);
    const bool inRange = index >= 0 && index < kMaxPositions;
    if (!inRange || !(positions[index].flags & CurvePosition::kActive))
        debugPrint("Positions[ editCurveIndex ].state == 0");
    for (int i = 0; i < numPositions; ++i) {
        if (i == index)
            positions[i].flags |= CurvePosition::kSelected;
        else
            positions[i].flags &= ~CurvePosition::kSelected;
    }
    bindCurvePorts();
    if (notify)
        sendPositions();
    if (morphTargetIndex < 0 && currentController == &morphController)
        handleToolCode(ToolCode::Edit, 1);
    invalidate();
}

void KT_UnorderedSplineEditor::sendCurves()
{
    if (!currentController)
        return;
    if (Array* audible = currentController->getCurrentAudibleCurve())
        ParameterValueSet(kPortListenCurve, audible);
    else
        debugPrint("currentController->getCurrentAudibleCurve() == nullptr");
    if (moduleDescriptor.curveKind == 0) {
        if (editCurve.isEnvelope()) {
            editCurve.curveFlags &= ~uint32_t(CurveFlag_Envelope);
            debugPrint("editCurve is envelope but should be waveform");
        }
        if (morphTarget.isEnvelope()) {
            morphTarget.curveFlags &= ~uint32_t(CurveFlag_Envelope);
            debugPrint("morphTarget is envelope but should be waveform");
        }
    } else if (moduleDescriptor.curveKind == 1) {
        if (!editCurve.isEnvelope()) {
            editCurve.curveFlags |= CurveFlag_Envelope;
            debugPrint("editCurve is waveform but should be envelope");
        }
        if (!morphTarget.isEnvelope()) {
            morphTarget.curveFlags |= CurveFlag_Envelope;
            debugPrint("morphTarget is waveform but should be envelope");
        }
    }
    ParameterValueSet(kPortEditCurve, &editCurve);
    ParameterValueSet(kPortMorphTarget, &morphTarget);
    const int guide = currentController->getGuideIndex();
    if (guide >= 0 && guide < 3)
        ParameterValueSet(kPortGuide1 + guide, &guideCurves[guide]);
}

void KT_UnorderedSplineEditor::timer()
{
    if (positionsChanged) {
        positionsChanged = false;
        int index = 0;
        for (int i = 0; i < numPositions; ++i) {
            if (positions[i].flags & CurvePosition::kSelected) {
                index = i;
                break;
            }
        }
        selectEditCurve(index, false);
        refreshPalette();
        invalidate();
        sendCurves();
    }
    const int before = iconCountdown--;
    if (before < 1) {
        iconCountdown = 10;
        if (!dragging)
            updateIcons();
    }
}

void KT_UnorderedSplineEditor::setCurves(const std::vector<Array>& curves, bool)
{
    const int m = std::min<int>(numPositions, int(curves.size()));
    for (int i = 0; i < numPositions; ++i) {
        if (i < m) {
            positions[i].flags |= CurvePosition::kActive;
            // One slot has no span to spread over: it sits at 0.
            positions[i].position = m > 1 ? float(i) * 100.0f / float(m - 1) : 0.0f;
        } else {
            positions[i].flags &= ~CurvePosition::kActive;
        }
    }
    for (int i = 0; i < m; ++i) {
        selectEditCurve(i, true);
        editCurve = curves[size_t(i)];
        ParameterValueSet(kPortEditCurve, &editCurve);
    }
    selectEditCurve(0, true);
}

KT_Rect KT_UnorderedSplineEditor::plotRect() const
{
    return { mBounds.x + insets[0], mBounds.y + insets[1], mBounds.w - insets[0] - insets[2],
             mBounds.h - insets[1] - insets[3] };
}

void KT_UnorderedSplineEditor::setVisibleRange(float from, float to)
{
    visibleFrom = from;
    visibleTo = to;
    invalidate();
}

std::vector<std::string> KT_UnorderedSplineEditor::getCursorNames()
{
    return { "UnoSplineWave.Arrow",        "UnoSplineWave.ArrowSelect",    "UnoSplineWave.ArrowHSelect",
             "UnoSplineWave.Curve_L",      "UnoSplineWave.Curve_Lpointy",  "UnoSplineWave.Curve_Lsharp",
             "UnoSplineWave.Curve_S",      "UnoSplineWave.Curve_Ssharp",   "UnoSplineWave.Shape",
             "UnoSplineWave.GridStep",     "UnoSplineWave.GridMoveY",      "UnoSplineWave.AddPoints",
             "UnoSplineWave.SplitPoints",  "UnoSplineWave.Paint",          "UnoSplineWave.Scale",
             "UnoSplineWave.Multiply",     "UnoSplineWave.WarpLinear",     "UnoSplineWave.WarpExpo",
             "UnoSplineWave.WarpCubic",    "UnoSplineWave.Rotate",         "UnoSplineWave.HandleRotate",
             "UnoSplineWave.CutSegment",   "UnoSplineWave.ExpoForm",       "UnoSplineWave.MorphVector",
             "UnoSplineWave.MoveRegionLeft", "UnoSplineWave.MoveRegionRight" };
}
