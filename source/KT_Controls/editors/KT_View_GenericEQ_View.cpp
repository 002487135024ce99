/*
 * Holds the values of an EQ view's bands and turns a mode number into a band layout. Values come
 * in through setParameterValue; timer polls the engine's reported values and feeds them through
 * the same method. The mode port leads on to setMode, which needs the layouts that
 * buildFilterConfigurations makes from the mode parameter's value names. Until that parameter and
 * a view interface exist, the mode waits in mPendingMode and the six-band layout stays in force.
 * Changes of the bounds end in updateScale, whose two factors carry the drawing's reference units
 * over to the actual size.
 */
#include "KT_View_GenericEQ_View.h"
#include "KT_View_GenericEQ_ShapeSet.h"

#include "KT_BuiltinControls.h"
#include "KT_DisplayRecord.h"
#include "KT_FastMath.h"
#include "KT_Log.h"
#include "KT_NumberText.h"
#include "KT_ValueToString.h"
#include "KT_ViewControlPort.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_View_Property.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// The port descriptors keep a pointer to one of these arrays, not a copy, so they must have static
// storage.
constexpr int32_t kFloatKinds[] = { KT_parameter::kKindContinuous };
constexpr int32_t kMeterKinds[] = { KT_parameter::kKindMeter };
constexpr int32_t kIntKinds[] = { KT_parameter::kKindInteger };

// A name's position here is the colour slot number the drawing code asks for: "EQ_Fill1" stands at
// 14 and "EQ_Outline1" at 22. Inserting a name in the middle shifts the later slots.
constexpr char kColourNames[][32] = { "Background", "Border", "Value", "Meter", "EQ_Handle1", "EQ_Handle2",
    "EQ_Handle3", "EQ_Handle4", "EQ_Handle5", "EQ_Handle6", "EQ_Handle7", "EQ_Handle8", "EQ_HandleOutline",
    "EQ_HandleText", "EQ_Fill1", "EQ_Fill2", "EQ_Fill3", "EQ_Fill4", "EQ_Fill5", "EQ_Fill6", "EQ_Fill7", "EQ_Fill8",
    "EQ_Outline1", "EQ_Outline2", "EQ_Outline3", "EQ_Outline4", "EQ_Outline5", "EQ_Outline6", "EQ_Outline7",
    "EQ_Outline8", "EQ_NeutralLine", "GainHanlde" };
// Slot 0 is the background; the four shape graphics follow in the order of ShapeSetIndex, so shape
// set s is read from slot s + 1.
constexpr char kGraphicNames[][32] = { "Background", "Peaking (SVG-Anim)", "Shelving (SVG-Anim)",
    "Bandpass (SVG-Anim)", "Highpass (SVG-Anim)" };

// BandType codes: a low shelf, four peaks and a high shelf. The array's length is also the
// fallback's band count.
constexpr int kFallbackTypes[] = { 2, 0, 0, 0, 0, 4 };

// The types array has room for four codes. A layout of six bands leaves it empty and takes its
// codes from kFallbackTypes instead.
struct ModeLayout {
    const char* name;
    int count;
    int types[4];
    bool separate;
    bool formant;
};
constexpr ModeLayout kModeLayouts[] = {
    { "4 Peaks", 4, { 0, 0, 0, 0 }, false, false },
    { "LS-Peak-Peak-HS", 4, { 2, 0, 0, 4 }, false, false },
    { "LS-P-P-P-P-HS", 6, {}, false, false }, // the six-band layout of the fallback
    { "LP-BP-BP-HP", 4, { 3, 1, 1, 5 }, true, false },
    { "4 Bandpasses", 4, { 1, 1, 1, 1 }, true, true },
    { "Panned Bandpasses", 4, { 1, 1, 1, 1 }, true, true },
};

KT_PortDescriptor port(int index, const char* name, const int32_t* kinds)
{
    KT_PortDescriptor d {};
    d.index = index;
    std::snprintf(d.name, sizeof d.name, "%s", name);
    d.numKinds = 1;
    d.kinds = kinds;
    return d;
}

} // namespace

// Copies count codes from types, so the caller's array must hold at least that many; it may go
// away afterwards.
KT_View_GenericEQ_View::FilterConfiguration::FilterConfiguration(int id_, const int* types, int count, bool separate)
    : id(id_)
    , bandTypes(types, types + count)
    , bandCount(count)
    , separateBands(separate)
{
}

void KT_View_GenericEQ_View::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &create, int(sizeof(KT_View_GenericEQ_View)), kReferenceWidth,
        kReferenceHeight, 0x1700, 3);
}

KT_GuiObject* KT_View_GenericEQ_View::create(void* viewMan, const float* bounds)
{
    const KT_Rect rect { bounds[0], bounds[1], bounds[2], bounds[3] };
    return new KT_View_GenericEQ_View(static_cast<KT_ViewMan*>(viewMan), &rect);
}

KT_View_GenericEQ_View::KT_View_GenericEQ_View(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_FontControl(viewMan, bounds)
{
    mCreator = &KT_View_GenericEQ_View::create;
    setDefaultName("EQ_Generic_View");
    // Spreads the start positions as 100, 50, 33.3 and so on for bands 1, 2, 3. Band 0 is left at
    // 0, which also keeps the division away from zero.
    for (int b = 1; b < kMaxBands; ++b)
        mFrequency[b] = mFrequencyM[b] = 100.0f / float(b);
    // Gives the view a usable layout at once, since the mode parameter may not be bound yet.
    applyFallbackLayout();
    initDrawing();

    // Ports 0 to 24 carry the bands and the output gain, 25 to 49 the same as the engine reports them.
    mPortDescriptors.reserve(kNumPorts);
    // A port's index is the size of the list when it is added, so the order of these loops must
    // match the Port enum. "Gain band1" is the ninth entry and gets index 8, which is kGain; the
    // second pass starts at 25, which is kFreqM.
    const char* bases[] = { "Freq", "Gain", "Q" };
    for (int pass = 0; pass < 2; ++pass) {
        const int32_t* kinds = pass == 0 ? kFloatKinds : kMeterKinds;
        const char* suffix = pass == 0 ? "" : " M";
        for (const char* base : bases)
            for (int b = 1; b <= kMaxBands; ++b) {
                char name[32];
                std::snprintf(name, sizeof name, "%s band%d%s", base, b, suffix);
                mPortDescriptors.push_back(port(int(mPortDescriptors.size()), name, kinds));
            }
        mPortDescriptors.push_back(port(int(mPortDescriptors.size()), pass == 0 ? "Output Gain" : "Output Gain M", kinds));
    }
    mPortDescriptors.push_back(port(kMode, "EQ Mode", kIntKinds));
    mPortDescriptors.push_back(port(kActions, "EQ Actions", kIntKinds));

    KT_ControlClassDescriptor d;
    d.numPorts = int32_t(mPortDescriptors.size());
    // The pointer is taken after the last push_back, so no later growth of the vector can move the
    // records it refers to.
    d.portDescriptors = mPortDescriptors.data();
    d.numColours = int32_t(std::size(kColourNames));
    d.colourNames = kColourNames;
    d.numGraphics = int32_t(std::size(kGraphicNames));
    d.graphicNames = kGraphicNames;
    d.timerClient = true;
    initSlots(d);
    updateScale();
}


int KT_View_GenericEQ_View::getProperties(KT_View_Property* records, int capacity)
{
    const int n = KT_FontControl::getProperties(records, capacity);
    // The eight records are written together or not at all: with room for n + 7 the call leaves
    // the tail untouched and returns n.
    if (!records || capacity < n + 8)
        return n;
    using P = KT_View_Property;
    auto property = [](const char* name, P::Kind kind, void* value, float min, float max, float def, float step) {
        P p = P::make(name, kind, value, min, max, def);
        p.step = step;
        return p;
    };
    KT_View_Property* r = records + n;
    r[0] = property("MeterLineWidth", P::kFloat, &mMeterLineWidth, 0.01f, 10, 0.1f, 0.01f);
    r[1] = property("NeutralLineWidth", P::kFloat, &mNeutralLineWidth, 0.01f, 10, 0.1f, 0.01f);
    r[2] = property("HandleSize", P::kFloat, &mHandleSize, 5, 20, 10, 0.1f);
    r[3] = property("BandOutlineWidth", P::kFloat, &mBandOutlineWidth, 0.01f, 10, 0.1f, 0.01f);
    r[4] = property("HandleInactiveAlpha", P::kFloat, &mHandleInactiveAlpha, 0, 1, 0.5f, 0.01f);
    r[5] = property("BandOutlineAlpha", P::kFloat, &mBandOutlineAlpha, 0, 1, 0.5f, 0.01f);
    r[6] = property("HandleHighlightAlpha", P::kFloat, &mHandleHighlightAlpha, 0, 0.3f, 0.1f, 0.01f);
    r[7] = property("BandOutlineCompleteEQ", P::kBool, &mBandOutlineCompleteEQ, 0, 1, 0, 1);
    return n + 8;
}

// Values ------------------------------------------------------------------------------------------------

const void* KT_View_GenericEQ_View::getPortValue(int port)
{
    if (port >= kFreq && port < kGain)
        return &mFrequency[port - kFreq];
    if (port >= kGain && port < kQ)
        return &mGain[port - kGain];
    if (port >= kQ && port < kOutputGain)
        return &mQ[port - kQ];
    if (port == kOutputGain)
        return &mOutputGain;
    return nullptr;
}

void KT_View_GenericEQ_View::setParameterValue(int port, const void* value)
{
    KT_ViewControl::setParameterValue(port, value);
    if (!value || port < 0 || port >= kNumPorts)
        return;
    // The value is read as a float whatever the kind of the port, so integer ports such as the
    // mode must be passed a float too.
    float v = *static_cast<const float*>(value);
    const KT_parameter* p = getParamInfo(port);
    if (p && p->kind() == KT_parameter::kKindMeter)
        v = std::clamp(v, p->min, p->max);
    // The tests rely on the Port values ascending, each branch taking what the earlier ones left.
    // Port 20 fails the first two tests, passes the one for kOutputGain and lands in mQ[4]. The
    // actions port matches none and stores nothing.
    if (port < kGain)
        mFrequency[port - kFreq] = v;
    else if (port < kQ)
        mGain[port - kGain] = v;
    else if (port < kOutputGain)
        mQ[port - kQ] = v;
    else if (port == kOutputGain)
        mOutputGain = v;
    else if (port < kGainM)
        mFrequencyM[port - kFreqM] = v;
    else if (port < kQM)
        mGainM[port - kGainM] = v;
    else if (port < kOutputGainM)
        mQM[port - kQM] = v;
    else if (port == kOutputGainM)
        mOutputGainM = v;
    else if (port == kMode)
        setMode(int(std::floor(v + 0.5f)));
}

void KT_View_GenericEQ_View::timer()
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!vi)
        return;
    for (int port = kFreqM; port < kOutputGainM; ++port) {
        const KT_parameter* p = getParamInfo(port);
        if (!p)
            continue;
        const float v = vi->getParameterValue(p->ParamID, false);
        // Going through setParameterValue gives the polled values the same clamp as those set from
        // outside. A port without a parameter was skipped above and keeps its last value.
        setParameterValue(port, &v);
    }
}

// Modes -------------------------------------------------------------------------------------------------

void KT_View_GenericEQ_View::applyFallbackLayout()
{
    mBandCount = int(std::size(kFallbackTypes));
    std::copy(std::begin(kFallbackTypes), std::end(kFallbackTypes), mBandTypes);
    mSeparateBands = false;
}

void KT_View_GenericEQ_View::setMode(int mode)
{
    // The first call re-enters itself: setMode(3) notes 3 as pending, and a successful build calls
    // setMode(3) to apply it. Back here, the outer call finds 3 already current and returns. If
    // the build can't run yet, the pending mode stays for a later attempt.
    if (!mConfigurationsBuilt) {
        mPendingMode = mode;
        buildFilterConfigurations();
        if (!mConfigurationsBuilt)
            return;
    }
    mPendingMode = -1;
    if (mode == mCurrentMode)
        return;
    const FilterConfiguration* found = nullptr;
    for (const auto& c : mConfigurations)
        if (c->id == mode)
            found = c.get(); // a later registration of the same id wins
    if (found) {
        mBandCount = found->bandCount;
        std::copy(found->bandTypes.begin(), found->bandTypes.end(), mBandTypes);
        mSeparateBands = found->separateBands;
    } else {
        debugPrint("no matching filter configuration found for mode: %d. will use 6 band as fallback", mode);
        applyFallbackLayout();
    }
    // The mode is recorded even when the fallback was used, so repeating an unknown mode returns
    // early and doesn't log again.
    mCurrentMode = mode;
}

void KT_View_GenericEQ_View::buildFilterConfigurations()
{
    const KT_parameter* p = getParamInfo(kMode);
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!p || !vi) {
        debugPrint("no ports yet?");
        return;
    }
    // Stands for "no default": it rounds to floor(-0.6) = -1, the initial mCurrentMode, so setMode
    // returns without touching the fallback layout.
    float defaultValue = -1.1f;
    if (p->kind() == KT_parameter::kKindInteger) {
        // Every value of the parameter is listed, however many it has.
        const int count = int(p->max - p->min) + 1;
        for (int i = 0; i < count; ++i) {
            const float v = p->min + float(i);
            const KT_ValueToString::Value value = KT_ValueToString::Value::fromFloat(v);
            const KT_ValueToString::Result text = vi->getValueString(p->ParamID, &value, 0);
            addFilterConfigurationForName(int(v), std::string(text.value).substr(0, 31));
        }
        defaultValue = p->defaultValue;
    }
    // Must be set before the setMode calls below, which would otherwise start another build and
    // recurse without end.
    mConfigurationsBuilt = true;
    // The parameter's default applies when no mode has been chosen and none is waiting; a waiting
    // mode takes precedence.
    if (mCurrentMode < 0 && mPendingMode < 0)
        setMode(int(std::floor(defaultValue + 0.5f)));
    if (mPendingMode >= 0)
        setMode(mPendingMode);
}

void KT_View_GenericEQ_View::addFilterConfigurationForName(int id, const std::string& name)
{
    debugPrint("addFilterConfigurationForName is called with id %d and string %s", id, name.c_str());
    const ModeLayout* layout = nullptr;
    for (const ModeLayout& l : kModeLayouts)
        if (name == l.name) {
            layout = &l;
            break;
        }
    // The comparison is exact, including case and spaces. A name that fails it leaves its id
    // unregistered, and setMode answers that id with the fallback.
    if (!layout) {
        debugPrint(KT_LogLevel::error, "Error: no configuration found for mode: %s.", name.c_str());
        return;
    }
    const int* types = layout->count == 6 ? kFallbackTypes : layout->types;
    mConfigurations.push_back(std::make_unique<FilterConfiguration>(id, types, layout->count, layout->separate));
    if (layout->formant)
        mHasFormantLayout = true;
    debugPrint("adding configuration for id %d, %s", id, name.c_str());
}

// Read-out, menus, geometry -----------------------------------------------------------------------------

float KT_View_GenericEQ_View::positionToHertz(float position)
{
    // Positions count semitones, so 12 steps double the frequency: position 0 is 55 Hz, 12 is 110
    // Hz and 36 is 440 Hz.
    return 110 * std::exp2((position + 57 - 69) / 12);
}

float KT_View_GenericEQ_View::hertzToPosition(float hertz)
{
    static const float log2Of440 = fastLog2(440);
    // The inverse of positionToHertz, anchored at 440 Hz = position 36; 880 Hz gives 48. The hertz
    // value must be above zero for the logarithm.
    return 36 + 12 * (fastLog2(hertz) - log2Of440);
}

void KT_View_GenericEQ_View::showBandValue(int band)
{
    KT_DisplayRecord* record = mView ? mView->getDisplayRecord(0) : nullptr;
    if (!record || band < 0 || band >= kMaxBands)
        return;
    char text[32];
    std::snprintf(text, sizeof text, "Band %d", mSelectedBand + 1);
    record->setName(text);
    // The hertz through the same cubic 2^x the engine uses, truncated.
    // A frequency value far outside 0..100 is held to a count an int can take (NaN reads 0).
    const float exact = fastExp2((mFrequency[band] + 57 - 69) / 12) * 110;
    const int hertz = exact > 0 ? int(std::min(exact, 1.0e9f)) : 0;
    std::string value(KT_STD::DecimalText(mGain[band], 2).view());
    // The unit is chosen after truncation, so 999.9 Hz counts as 999 and stays in hertz, while
    // 1760 is shown as 1.76 kHz.
    if (hertz > 999)
        value.append(" dB @ ").append(KT_STD::DecimalText(float(hertz) * 0.001f, 2).view()).append(" kHz");
    else
        value.append(" dB @ ").append(std::to_string(hertz)).append(" Hz");
    record->setValue(value.c_str());
    mView->commitDisplayRecord(0, 1);
}

bool KT_View_GenericEQ_View::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex == 0 || !item)
        return true;
    // The low 16 bits carry the command, so the higher bits of the id don't affect the match.
    if (menuTag == kEditMenuTag && (item->id & 0xFFFF) == 5)
        return true;
    return KT_FontControl::handleMenuItem(point, menuTag, chosenIndex, item);
}

void KT_View_GenericEQ_View::updateScale()
{
    // A view 442 wide has a horizontal factor of 2. The two axes scale independently.
    mScaleX = mBounds.w / kReferenceWidth;
    mScaleY = mBounds.h / kReferenceHeight;
}

void KT_View_GenericEQ_View::changeBounds(bool withSelected, float left, float top, float right, float bottom)
{
    // The base call comes first because updateScale reads the bounds it has just changed.
    KT_FontControl::changeBounds(withSelected, left, top, right, bottom);
    updateScale();
}

void KT_View_GenericEQ_View::scaleBy(bool withSiblings, bool withSelected, float sx, float sy)
{
    KT_FontControl::scaleBy(withSiblings, withSelected, sx, sy);
    updateScale();
}
