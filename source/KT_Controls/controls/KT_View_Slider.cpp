/*
 * Turns presses, drags, wheel steps and menu picks on a linear track into values for port 0, and
 * paints the track, handle and bar. A press sets flags (stepping, jump, relative, fine, snapping)
 * that decide how mouseDrag reads the pointer until the next press. New values go through
 * ParameterValueSet, which clamps them and moves the attached panes before handing them to the
 * base class. The value that is drawn and dragged from, mValue, is written by setParameterValue,
 * and by draw when the meter stands in for it. Handle geometry is cached by layoutHandle, so code
 * that reads it relies on an earlier layout.
 */
#include "KT_View_Slider.h"

#include "KT_MenuPortNames.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_ValueToString.h"
#include "KT_ViewControl_Undo.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_View_Property.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kValueKinds[] = { KT_parameter::kKindContinuous, KT_parameter::kKindContinuous2,
    KT_parameter::kKindInteger };
constexpr int32_t kFeedbackKinds[] = { KT_parameter::kKindMeter };
constexpr int32_t kSnapKinds[] = { KT_parameter::kKindData };
// The position in this table is the port index used with mPorts, getPortValue and
// ParameterValueSet. The number before each kind list is the length of that list, so the two must
// change together.
constexpr KT_PortDescriptor kPorts[] = {
    { 0, "Slider Value", 3, kValueKinds },
    { 1, "Feedback", 1, kFeedbackKinds },
    { 2, "Snapping", 1, kSnapKinds },
};
constexpr char kColourNames[][32] = { "Background", "Border", "Value" };
constexpr char kGraphicNames[][32] = { "SliderBackground", "SliderValue", "SliderHandle" };
// These index the name tables above as well as mColours and mGraphics, so the order of enum and
// table has to agree.
enum Colour { kBackground, kBorder, kValue };
enum Graphic { kSliderBackground, kSliderValue, kSliderHandle };
// The position of a name is the IterativeMode value that notifyPreferenceChanged stores, so the
// order must match that enum.
constexpr char kIterativeNames[][32] = { "Off", "Only Buttons", "All" };
constexpr const char* kIterativePreference = "Iterative Mode";
// The low word is the command and the high word a value, the split that handleMenuItem undoes. The
// low word equals kCommandAttachPane, and only the high word tells the two apart.
constexpr int kConverterNone = (2 << 16) | KT_View_Slider::kCommandConverter;
constexpr int kLearn = 200;
constexpr int kUnlearn = 201;

/** The pattern 1, 2, 2.5, 5 times a power of ten, from 2 on. */
float seriesValue(int i)
{
    // The integer division i / 4 picks the decade and the remainder picks the mantissa: i = 5
    // gives 2.5 times 10, which is 25.
    constexpr float kMantissas[] = { 2, 2.5f, 5, 10 };
    return kMantissas[i % 4] * std::pow(10.0f, float(i / 4));
}
// The last entry, i = 39, is 10 times 10^9; getDragStep falls back to it when no earlier entry
// fits.
constexpr int kSeriesLength = 40;

} // namespace

// Layer selection --------------------------------------------------------------------------------

void LayerSelectionExtension::attachPane(KT_ViewControl* pane, int index)
{
    // An explicit slot replaces whatever was there, null included, and returns before the layer
    // count is renewed. While slot 0 is empty the index is ignored and the pane goes through the
    // toggle below.
    if (index >= 1 && index < kSlots && clientPanes[0]) {
        clientPanes[size_t(index)] = pane;
        return;
    }
    if (!pane) {
        clientPanes.fill(nullptr);
    } else if (auto it = std::find(clientPanes.begin(), clientPanes.end(), pane); it != clientPanes.end()) {
        *it = nullptr;
    } else if (!clientPanes[0]) {
        clientPanes[0] = pane;
    } else {
        // Slot 0 is known to be taken here, so the search starts at 1. With all eight slots in use
        // the new pane is dropped and nothing changes.
        auto free = std::find(clientPanes.begin() + 1, clientPanes.end(), nullptr);
        if (free == clientPanes.end())
            return;
        *free = pane;
    }
    updateLayerCount(true);
}

// The pane with the fewest layers sets the limit, so that one index suits them all: panes with 4
// and 6 layers give highestLayer 3. The starting value caps the result at layer 31.
void LayerSelectionExtension::updateLayerCount(bool notify)
{
    int n = 32;
    bool any = false;
    for (KT_ViewControl* pane : clientPanes)
        if (pane) {
            n = std::min(n, pane->getNumLayers());
            any = true;
        }
    // A pane without layers leaves layer 0 as the only choice.
    highestLayer = any ? std::max(n - 1, 0) : 0;
    // The current layer is only ever lowered here. When the limit rises it stays where it is until
    // the next value arrives.
    if (currentLayer > highestLayer) {
        currentLayer = highestLayer;
        if (notify)
            applyLayer();
    }
}

// Maps 0..1 onto the layers with rounding: with highestLayer 3, a fraction of 0.5 gives 1.5 and
// selects layer 2. A result that is not finite selects layer 0, since converting it to int would
// be undefined.
void LayerSelectionExtension::setLayerFromFraction(float fraction)
{
    const float layer = float(highestLayer) * fraction;
    currentLayer = std::isfinite(layer) ? int(std::round(layer)) : 0;
    applyLayer();
}

void LayerSelectionExtension::applyLayer()
{
    for (KT_ViewControl* pane : clientPanes) {
        if (!pane)
            continue;
        // Layer counts are asked for again at this point because they may differ from those
        // highestLayer was worked out from. A pane with too few layers keeps the layer it shows.
        if (currentLayer < pane->getNumLayers())
            pane->selectLayer(currentLayer);
        else
            debugPrint("LayerSelectionExtension layer > numLayers,... check your code!");
    }
}

void LayerSelectionExtension::addAttachPaneMenu(KT_ViewMan* viewMan, int flags)
{
    if (!viewMan)
        return;
    // Bit 2 of the flags puts a separator before the submenu and bit 1 one after it; the slider's
    // edit menu asks for the first only.
    if (flags & 2)
        viewMan->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    const int sub = viewMan->addSubMenu(0, "Attach Pane", 0, false);
    if (KT_ViewControl* root = viewMan->getRootControl())
        root->sendMessage(2048, KT_ViewControl::kMessageLayerMenu, sub, this);
    if (flags & 1)
        viewMan->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
}

bool LayerSelectionExtension::handleMenuItem(int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    // The whole id is compared, not just the low word: kConverterNone has the same low word but a
    // high word of 2, and has to pass through to the slider's own handling.
    if (menuTag != KT_ViewControl::kEditMenuTag || !chosenIndex || !item || item->id != kCommandAttachPane)
        return false;
    attachPane(static_cast<KT_ViewControl*>(item->data), -1);
    return true;
}

// Panes are stored by name under their slot number, in ascending order. Slot 0 therefore comes
// first, which attachPane needs before it honours the higher indices on loading.
void LayerSelectionExtension::writeProperties(std::FILE* file, const char* controlName) const
{
    if (!file)
        return;
    for (int i = 0; i < kSlots; ++i)
        if (clientPanes[size_t(i)])
            std::fprintf(file, "\nPROPERTY control='%s' name='clientpane' id='%d' value='%s'", controlName, i,
                clientPanes[size_t(i)]->getName());
}

void LayerSelectionExtension::setProperty(const char* name, int index, const char* value, KT_ViewMan* viewMan)
{
    if (!name || std::strcmp(name, "clientpane") != 0 || index < 0 || index >= kSlots || !viewMan || !value)
        return;
    KT_ViewControl* root = viewMan->getRootControl();
    // The name is looked up from the root, so a pane must already exist in the tree when its
    // property is read; otherwise the entry is dropped. If slot 0 was empty when saved, a lone
    // pane from slot 3 comes back in slot 0.
    if (auto* found = root ? dynamic_cast<KT_ViewControl*>(KT_GuiObject::findByName(root, value)) : nullptr)
        attachPane(found, index);
}

// Slider -------------------------------------------------------------------------------------------

KT_View_Slider::KT_View_Slider(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_View_ModClient(viewMan, bounds)
{
    mCreator = &KT_View_Slider::create;
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    // The descriptor itself is a local, but the tables it points to are constants with static
    // lifetime, so the pointers stay valid after the constructor returns.
    d.numPorts = 3;
    d.portDescriptors = kPorts;
    d.numColours = 3;
    d.colourNames = kColourNames;
    d.numGraphics = 3;
    d.graphicNames = kGraphicNames;
    initSlots(d);
}

// The bounds are four floats in the order x, y, width, height, and the untyped first argument must
// really be a KT_ViewMan.
KT_GuiObject* KT_View_Slider::create(void* viewMan, const float* bounds)
{
    const KT_Rect rect { bounds[0], bounds[1], bounds[2], bounds[3] };
    return new KT_View_Slider(static_cast<KT_ViewMan*>(viewMan), &rect);
}

void KT_View_Slider::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &create, int(sizeof(KT_View_Slider)), 24, 103, 0x1700, 0);
}

int KT_View_Slider::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    const KT_View_Property own[7] = {
        P::make("leftInset", P::kFloat, &mLeftInset, 0, 16, 0),
        P::make("rightInset", P::kFloat, &mRightInset, 0, 16, 0),
        P::make("topInset", P::kFloat, &mTopInset, 0, 16, 0),
        P::make("bottomInset", P::kFloat, &mBottomInset, 0, 16, 0),
        P::make("feedbackIsValue", P::kBool, &mFeedbackIsValue, 0, 1, 0),
        P::make("wantRTZ", P::kBool, &mWantRTZ, 0, 1, 0),
        P::make("enableRelative", P::kBool, &mEnableRelative, 0, 1, 1),
    };
    // The base class fills the front of the array and the slider's records follow. Records beyond
    // the capacity are left out, and the returned count covers only what was written.
    int count = KT_View_ModClient::getProperties(records, capacity);
    for (const KT_View_Property& record : own)
        if (records && count < capacity)
            records[count++] = record;
    return count;
}

void KT_View_Slider::connectParameterPort(int port, KT_parameter* parameter)
{
    // A meter is read by polling in timer(), so binding one to port 1 is what starts the timer
    // calls.
    if (port == 1 && parameter)
        setTimerClient(true);
    // Range, default and kind are taken over before the base class sees the parameter. Unbinding
    // with null leaves the last range in place, so the slider can still be laid out and drawn.
    if (port == 0 && parameter) {
        mMin = parameter->min;
        mMax = parameter->max;
        mDefault = parameter->defaultValue;
        mValueNames.clear();
        mInteger = parameter->kind() == KT_parameter::kKindInteger;
        if (mInteger)
            mValueNames = knobValueNames(mView, parameter);
    }
    KT_View_ModClient::connectParameterPort(port, parameter);
}

void KT_View_Slider::setParameterValue(int port, const void* value)
{
    if (port == 0 && value)
        mValue = *static_cast<const float*>(value);
    KT_View_ModClient::setParameterValue(port, value);
}

// The common way out for new values, so callers may pass values beyond the ends. The clamp
// requires mMin <= mMax, a condition that setRange leaves to its caller.
void KT_View_Slider::ParameterValueSet(int port, const void* value)
{
    if (port != 0 || !value) {
        KT_View_ModClient::ParameterValueSet(port, value);
        return;
    }
    const float v = std::clamp(*static_cast<const float*>(value), mMin, mMax);
    // With equal ends the clamped value equals mMin, so a divisor of 1 gives the fraction 0
    // instead of 0/0.
    const float range = mMax == mMin ? 1.0f : mMax - mMin;
    mLayers.setLayerFromFraction((v - mMin) / range);
    // The clamped copy is passed on, not the caller's value. The integer text comes last because
    // it reads mValue.
    KT_View_ModClient::ParameterValueSet(0, &v);
    if (mInteger && mPorts[0].parameter)
        showIntegerValue();
}

void KT_View_Slider::showIntegerValue()
{
    KT_parameter* p = mPorts[0].parameter;
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!p || !vi)
        return;
    std::string text;
    // Names are counted from the parameter's minimum: with a minimum of 1, value 3 uses
    // mValueNames[2]. The index stays a double until it is checked against the list, so an extreme
    // value is not cast to size_t. A converter takes precedence over names, and a plain whole
    // number is the last resort.
    const double index = std::trunc(double(mValue) - double(p->min));
    if (mPorts[0].converter)
        text = mPorts[0].converter->rawValueToString(vi, p, &mValue, 0).toString();
    else if (!mValueNames.empty() && index >= 0 && index < double(mValueNames.size()))
        text = mValueNames[size_t(index)];
    else
        text = std::to_string(int(mValue));
    publishValueDisplay(mView, p, text.c_str());
}

// The insets are taken off but the handle is not; callers that need the handle's travel subtract
// mHandleLength themselves.
float KT_View_Slider::trackLength() const
{
    const KT_Rect& b = mBounds;
    return mVertical ? b.h - mTopInset - mBottomInset : b.w - mLeftInset - mRightInset;
}

void KT_View_Slider::layoutHandle()
{
    const KT_Rect& b = mBounds;
    const KT_Rect area { b.x + mLeftInset, b.y + mTopInset, b.w - mLeftInset - mRightInset,
        b.h - mTopInset - mBottomInset };
    KT_Graphic* handle = mGraphics[kSliderHandle];
    // Without a usable graphic the whole inset area counts as the handle and its length is 0. A
    // press anywhere inside the insets then passes hitHandle, and positions map over the full
    // track.
    if (!handle || handle->getWidth() <= 0 || handle->getHeight() <= 0) {
        mHandleRect = area;
        mHandleLength = 0;
        return;
    }
    // The graphic fills the area across the track and keeps its proportions along it: a 20 by 10
    // image in a vertical area 40 wide becomes 20 high. Screen y grows downwards, hence 1 - t in
    // the vertical case.
    const float t = getNormalizedValue();
    if (mVertical) {
        mHandleLength = handle->getHeight() * area.w / handle->getWidth();
        mHandleRect = { area.x, area.y + (1 - t) * (area.h - mHandleLength), area.w, mHandleLength };
    } else {
        mHandleLength = handle->getWidth() * area.h / handle->getHeight();
        mHandleRect = { area.x + t * (area.w - mHandleLength), area.y, mHandleLength, area.h };
    }
}

bool KT_View_Slider::hitHandle(vec2 point)
{
    // The layout is renewed first because value or bounds may have changed since the last drawing.
    // This also refreshes mHandleLength for the drag that follows a press.
    layoutHandle();
    const KT_Rect& r = mHandleRect;
    return point.x >= r.x && point.x < r.x + r.w && point.y >= r.y && point.y < r.y + r.h;
}

// Places the value in the range with 0 for an empty range, turned round by mUpsideDown. The result
// is not clamped, so a value outside the range lies outside 0..1.
float KT_View_Slider::getNormalizedValue() const
{
    const float range = mMax - mMin;
    const float t = range != 0 ? (mValue - mMin) / range : 0.0f;
    return mUpsideDown ? 1 - t : t;
}

float KT_View_Slider::positionToValue(vec2 point)
{
    const KT_Rect& b = mBounds;
    const float c = mVertical ? point.y - (b.y + mTopInset) : point.x - (b.x + mLeftInset);
    const float d = trackLength();
    float e;
    if (mInteger) {
        // An integer slider divides the full track into equal zones and leaves the handle out of
        // the sum.
        e = d != 0 ? std::clamp(c / d, 0.0f, 1.0f) : 0.0f;
    } else {
        // The pointer is taken as the middle of the handle. With a track of 100 and a handle of
        // 20, position 10 gives 0, 50 gives 0.5 and 90 gives 1. If the handle fills the track
        // exactly, the length is cut by one so that the divisor is 1 and not 0.
        float g = mHandleLength;
        if (d == g)
            g = d - 1;
        e = std::clamp((c - g / 2) / (d - g), 0.0f, 1.0f);
    }
    // Up means more on a vertical track although y grows downwards. The upside-down flip is
    // applied afterwards, so the two cancel out when both hold.
    if (mVertical)
        e = 1 - e;
    if (mUpsideDown)
        e = 1 - e;
    // Adding 1 gives each whole value an equal zone: for 0..3, a fraction of 0.5 gives floor(2) =
    // 2. The far end would give 4, which the clamp brings back to 3.
    if (mInteger)
        return std::clamp(std::floor((mMax - mMin + 1) * e + mMin), mMin, mMax);
    return mMin + (mMax - mMin) * e;
}

// A step given through setRange wins; otherwise the step is a round number fitted to the handle's
// travel in pixels. It reads mHandleLength, so the handle must have been laid out.
float KT_View_Slider::getDragStep()
{
    if (mStep > 0)
        return mStep;
    const float range = mMax - mMin;
    float travel = trackLength() - mHandleLength;
    if (travel == trackLength() && mHandleLength != 0)
        travel = 1;
    if (travel <= 0)
        travel = 1;
    // The smallest series value that covers the range within one and a half travels is used. A
    // range of 1000 over 100 pixels needs at least 6.67 and gets 10.
    if (range > 1.5f * travel) {
        for (int i = 0; i < kSeriesLength; ++i)
            if (range <= 1.5f * travel * seriesValue(i))
                return seriesValue(i);
        return seriesValue(kSeriesLength - 1);
    }
    if (range > travel)
        return 1;
    // The reciprocal case for small ranges: range 1 over 100 pixels needs a divisor of at least
    // 150 and gets 200. The step is 0.005, so the full range takes 200 pixels of dragging.
    if (range < travel) {
        for (int i = 0; i < kSeriesLength; ++i)
            if (1.5f * travel / seriesValue(i) <= range)
                return 1 / seriesValue(i);
        return 1 / seriesValue(kSeriesLength - 1);
    }
    return 1;
}

// Decides whether a click advances the value instead of starting a drag. A button here is an
// integer parameter with just two values, such as 0..1; the rounding absorbs small float errors in
// the range.
bool KT_View_Slider::pressIterates() const
{
    if (!mInteger)
        return false;
    return mIterativeMode == kIterativeAll
        || (mIterativeMode == kIterativeOnlyButtons && std::floor(mMax - mMin + 0.5f) == 1);
}

std::vector<KT_SnapPoint> KT_View_Slider::readSnapPoints(const void* block, size_t size)
{
    // The block holds 16 points and then the count of those in use; a count above 16 means 16.
    std::vector<KT_SnapPoint> points;
    const auto* bytes = static_cast<const uint8_t*>(block);
    constexpr size_t kCountAt = kMaxSnapPoints * sizeof(KT_SnapPoint);
    // The count starts at byte 384, after 16 entries of 24 bytes, so a block needs at least 392
    // bytes. The fields are copied out with memcpy, which makes no demand on the block's
    // alignment.
    if (!bytes || size < kCountAt + sizeof(int64_t))
        return points;
    int64_t count = 0;
    std::memcpy(&count, bytes + kCountAt, sizeof count);
    count = std::clamp<int64_t>(count, 0, kMaxSnapPoints);
    for (int64_t i = 0; i < count; ++i) {
        KT_SnapPoint point;
        std::memcpy(&point, bytes + size_t(i) * sizeof(KT_SnapPoint), sizeof point);
        // A name may fill all 20 bytes of the block without a terminator, so the last byte is
        // forced to zero before it is used as a string.
        point.name[sizeof point.name - 1] = 0;
        points.push_back(point);
    }
    // snap() and the menu depend on this descending order. Points at the same position keep their
    // order from the block.
    std::stable_sort(points.begin(), points.end(),
        [](const KT_SnapPoint& a, const KT_SnapPoint& b) { return a.position > b.position; });
    return points;
}

void KT_View_Slider::refreshSnapPoints()
{
    KT_parameter* p = mPorts[2].parameter;
    // Without a bound parameter the points given to setSnapPoints stay in use.
    if (!p)
        return;
    const void* block = getPortValue(2);
    // For this data parameter, max serves as the block's size in bytes. A null block or a size of
    // zero empties the list.
    mSnapPoints = readSnapPoints(block, block && p->max > 0 ? size_t(p->max) : 0);
}

float KT_View_Slider::snap(float v) const
{
    const float range = mMax - mMin;
    if (range == 0)
        return v;
    const float f = (v - mMin) / range;
    const KT_SnapPoint* lower = nullptr;
    const KT_SnapPoint* upper = nullptr;
    // Because the list descends, the first point at or below f is the nearest one below; a list
    // passed to setSnapPoints has to keep that order. The upper neighbour is found by comparison.
    for (const KT_SnapPoint& p : mSnapPoints) {
        if (!lower && p.position <= f)
            lower = &p;
        if (p.position >= f && (!upper || p.position < upper->position))
            upper = &p;
    }
    // Where a neighbour is missing, the end of the range takes its place. With points at 0.75 and
    // 0.25, 0.6 goes to 0.75, while 0.9 goes to 1, being 0.1 from the end and 0.15 from the point.
    // Halfway between two points the lower one wins, and with no points the value is unchanged.
    float chosen = f;
    if (lower && upper)
        chosen = std::fabs(upper->position - f) < std::fabs(lower->position - f) ? upper->position : lower->position;
    else if (lower)
        chosen = std::fabs(lower->position - f) < std::fabs(1 - f) ? lower->position : 1.0f;
    else if (upper)
        chosen = std::fabs(upper->position - f) < std::fabs(0 - f) ? upper->position : 0.0f;
    return mMin + range * chosen;
}

bool KT_View_Slider::mouseDown(vec2 point, int modifiers)
{
    // Cleared before anything can return, since a leftover true would make mouseDrag ignore this
    // new gesture.
    mIterating = false;
    if (MC_beginDepthDrag(point, modifiers))
        return true;
    // Read before the menu is built, so that the item numbers match the list handleMenuItem will
    // index.
    refreshSnapPoints();
    mSnappingPress = !mVertical && (modifiers & kModCommand);
    if ((modifiers & kModControl) && mPorts[0].parameter && mView) {
        mView->beginMenu(this, point, 0);
        addMIDIandLockMenu(0);
        addMetaAssignMenu(0);
        if (!mSnapPoints.empty()) {
            mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
            // The list runs from the largest position down, so counting backwards shows the
            // smallest first. The high word is index + 2, which handleMenuItem subtracts again.
            for (int i = int(mSnapPoints.size()) - 1; i >= 0; --i)
                mView->addMenuItem(0, ((i + 2) << 16) | kCommandOptions,
                    (std::string("set to ") + mSnapPoints[size_t(i)].name).c_str(), nullptr, KT_ViewMan::kFlagCopyText,
                    nullptr);
        }
        if (std::unique_ptr<KT_Menu::Menu> modulation = MC_createMenu(mPorts[0].parameter))
            return mView->showMenu(std::move(*modulation), modifiers) != 0;
        return mView->popUpMenu(0, 0) != 0;
    }
    const bool feedback = mFeedbackIsValue && mPorts[1].parameter;
    // Each click goes one whole step up and wraps round: on 0..3 the value 3 becomes 4 and returns
    // to 0. The press is not taken, and mIterating keeps any drag from moving the value.
    if (pressIterates()) {
        mIterating = true;
        if (feedback)
            ParameterValueSet(0, &mFeedback);
        float v = std::floor(mValue + 1 + 0.5f);
        if (v > mMax)
            v = mMin;
        ParameterValueSet(0, &v);
        return false;
    }
    if (modifiers & kModOption) {
        const float v = toParameterValue(0, mDefault, 1);
        ParameterValueSet(0, &v);
        return false;
    }
    // When the meter stands in for the value, the gesture starts from what the meter shows.
    if (feedback)
        ParameterValueSet(0, &mFeedback);
    mRelative = false;
    mFine = false;
    if (mInteger) {
        mJump = true;
    } else {
        mJump = false;
        mFine = (modifiers & kModShift) != 0;
        const bool inHandle = hitHandle(point);
        // A vertical slider drags relatively wherever it is pressed. A horizontal one does so only
        // from its handle, with enableRelative set and no snapping, or with Shift held. Otherwise
        // a range above 3 jumps to whole values, and a smaller one follows the pointer in
        // mouseDrag's later branches.
        if (mVertical || (inHandle && mEnableRelative && !mSnappingPress) || mFine) {
            mRelative = true;
        } else if (mMax - mMin > 3) {
            debugPrint("click ain't in handle, we set a straight value");
            mJump = true;
        }
    }
    // A relative press only records its starting point, so the value stays put until the pointer
    // moves. The other modes apply the press position at once through mouseDrag.
    if (mRelative && !mInteger && !mJump) {
        mStartValue = mValue;
        mStartPoint = point;
    } else {
        mouseDrag(point, modifiers);
    }
    // The value is sent even when the press did not change it.
    const float sent = mValue;
    sendParameterValue(0, &sent);
    // Set only for presses that began a value drag, not for menus, click steps or resets;
    // mouseWheel does nothing while it is true.
    mPressed = true;
    return true;
}

// The signed distance in pixels, with up and right as positive.
float KT_View_Slider::alongTrack(vec2 from, vec2 to) const { return mVertical ? from.y - to.y : to.x - from.x; }

void KT_View_Slider::mouseDrag(vec2 point, int)
{
    if (MC_adjustMatrixParameter(point) || mIterating)
        return;
    const KT_Rect& b = mBounds;
    const float range = mMax - mMin;
    const bool snapping = mSnappingPress && !mInteger && mPorts[2].parameter;
    float v;
    if (mJump) {
        // Jump mode rounds to a whole number first, and snapping may then move the result off it.
        v = std::floor(positionToValue(point) + 0.5f);
        if (snapping)
            v = snap(v);
    } else if (mFine) {
        // Fine mode has a fixed rate of 0.01 per pixel whatever the range, so 30 pixels upwards
        // add 0.3.
        v = std::clamp(mStartValue + alongTrack(mStartPoint, point) * 0.01f, mMin, mMax);
    } else if ((mVertical ? b.h : b.w) > 100 * range) {
        // With more than 100 pixels per unit the value follows the pointer in steps of 0.01, as
        // with range 1 on a 150 pixel track. This test comes before the relative one, so it also
        // applies to relative drags on such tracks.
        v = std::floor(positionToValue(point) * 100 + 0.5f) * 0.01f;
    } else if (mRelative && !mInteger) {
        // Measured from the press and not from the last event, so rounding does not build up.
        // After overshooting an end, the pointer must come back the same distance before the value
        // moves again.
        v = mStartValue + alongTrack(mStartPoint, point) * getDragStep();
    } else {
        // One pixel of border on each side and half the handle are left out. With b.x = 0, a width
        // of 222 and a handle of 20, the travel is 200 and x = 111 gives t = 0.5. Values past the
        // ends are left to the clamp in ParameterValueSet.
        const float half = std::floor(mHandleLength / 2);
        const float t = mVertical ? 1 - (point.y - (b.y + 1 + half)) / (b.h - 2 - mHandleLength)
                                  : (point.x - (b.x + 1 + half)) / (b.w - 2 - mHandleLength);
        v = mUpsideDown ? mMax - t * range : mMin + t * range;
        if (snapping)
            v = snap(v);
        if (v == mValue)
            return;
    }
    ParameterValueSet(0, &v);
}

void KT_View_Slider::mouseUp(vec2, int)
{
    // Cleared before the depth drag is checked, so the wheel works again however the gesture ends.
    mPressed = false;
    if (MC_endDepthDrag())
        return;
    if (mWantRTZ)
        ParameterValueSet(0, &mDefault);
}

void KT_View_Slider::doubleClick(vec2 point, int modifiers)
{
    if (MC_resetDepth(point))
        return;
    // In stepping mode the second click of a quick pair counts as another step; a reset here would
    // break up fast clicking.
    if (pressIterates()) {
        mouseDown(point, modifiers);
        return;
    }
    if (!mPorts[0].parameter)
        return;
    // The undo entry is added while the slider still holds the old value.
    if (mView)
        mView->addUndo(new KT_ViewControl_ParameterUndoPort(mView, "Change Parameter", 0, this));
    ParameterValueSet(0, &mDefault);
}

void KT_View_Slider::mouseWheel(float amount, int modifiers)
{
    // A slider that returns on release ignores the wheel, which has no release to return on.
    if (MC_adjustDepthByWheel(amount, modifiers) || mWantRTZ || mView == nullptr)
        return;
    if (mPressed)
        return;
    // The pending flag lets a run of wheel steps share one undo entry until it is cleared
    // elsewhere.
    if (KT_parameter* p = mPorts[0].parameter; p && !mView->parameterGesturePending) {
        mView->addUndo(new KT_ViewControl_ParameterUndo(mView, "Change Parameter", p, this));
        mView->parameterGesturePending = true;
    }
    float a = 1;
    // Steps are 1, or 0.01 for a range of at most 1 without value names and whenever Shift is
    // held. Only the sign of the amount counts, not its size.
    if ((mMax - mMin <= 1 && mValueNames.empty()) || (modifiers & kModShift))
        a = 0.01f;
    bool up = !(amount < 0);
    if (mUpsideDown)
        up = !up;
    const float t = std::clamp(up ? mValue + a : mValue - a, mMin, mMax);
    if (t != mValue)
        ParameterValueSet(0, &t);
}

bool KT_View_Slider::mouseEnter(vec2)
{
    KT_parameter* p = mPorts[0].parameter;
    if (p && (p->flags & KT_parameter::kHidden))
        return false;
    if (mInteger) {
        showIntegerValue();
    } else {
        const float v = toParameterValue(0, mValue, 0);
        showValueHint(0, &v);
    }
    return true;
}

void KT_View_Slider::timer()
{
    KT_parameter* p = mPorts[1].parameter;
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!p || !vi || !isVisible(false))
        return;
    const float v = vi->getParameterValue(p->ParamID, false);
    // Redrawing only on a change keeps a steady meter from repainting the slider at every tick.
    if (v != mFeedback) {
        mFeedback = v;
        invalidate();
    }
}

bool KT_View_Slider::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex == 0 || !item)
        return true;
    // The pane items go first because their command number is also the converter's; asked later,
    // they would be stored as a converter.
    if (mLayers.handleMenuItem(menuTag, chosenIndex, item))
        return true;
    const int command = item->id & 0xffff;
    const int value = (item->id >> 16) & 0xff;
    if (menuTag == kEditMenuTag) {
        // Only values 1 and 2 are the direction and order switches from performEditMenu; the other
        // items of both commands carry a converter in their data.
        if (command == kCommandOptions && (value == 1 || value == 2)) {
            (value == 1 ? mVertical : mUpsideDown) ^= true;
            invalidate();
            return true;
        }
        if (command == kCommandConverter || command == kCommandOptions) {
            mPorts[0].converter = static_cast<const KT_ValueToString::Converter*>(item->data);
            invalidate();
            return true;
        }
    } else if (menuTag == 0 && command == kCommandOptions) {
        KT_parameter* p = mPorts[0].parameter;
        if (value == (kLearn & 0xff) && p && mView)
            mView->setMidiLearnParameter(p->ParamID);
        else if (value == (kUnlearn & 0xff) && p && mView)
            mView->removeMidiAssign(p->ParamID);
        else if (value >= 2 && value - 2 < int(mSnapPoints.size())) {
            const float v = mMin + (mMax - mMin) * mSnapPoints[size_t(value - 2)].position;
            ParameterValueSet(0, &v);
        }
    }
    return KT_View_ModClient::handleMenuItem(point, menuTag, chosenIndex, item);
}

void KT_View_Slider::draw(KT_Context* context)
{
    if (!context)
        return;
    if (mFeedbackIsValue)
        mValue = mFeedback;
    const KT_Rect& b = mBounds;
    if (mGraphics[kSliderBackground])
        mGraphics[kSliderBackground]->drawFrame(context, b, 0, 0, 1, 0, 1);
    if (mGraphics[kSliderHandle]) {
        layoutHandle();
        mGraphics[kSliderHandle]->drawFrame(context, mHandleRect, 0, 0, 1, 0, 1);
    }
    if (mColours[kBackground]) {
        context->setColour(mColours[kBackground]);
        context->fillRect(b);
    }
    if (mColours[kBorder]) {
        context->setColour(mColours[kBorder]);
        context->strokeRect({ b.x + 0.5f, b.y + 0.5f, b.w - 1, b.h - 1 }, 1);
    }
    const float range = mMax - mMin;
    if (mGraphics[kSliderValue])
        mGraphics[kSliderValue]->drawFrame(context, b, 0, 0, range != 0 ? (mValue - mMin) / range : 0, 0, 1);
    if (mColours[kValue]) {
        const KT_Rect in { b.x + 1, b.y + 1, b.w - 2, b.h - 2 };
        KT_parameter* meter = mPorts[1].parameter;
        const float v = meter ? mFeedback : mValue;
        const float lo = meter ? meter->min : mMin;
        const float r = meter ? meter->max - meter->min : range;
        if (r != 0) {
            context->setColour(mColours[kValue]);
            if (mVertical) {
                const float z = in.y + in.h + lo * in.h / r;
                const float length = std::fabs(v / r) * in.h;
                context->fillRect({ in.x, v > 0 ? z - length : z, in.w, length });
            } else {
                const float z = in.x - lo * in.w / r;
                const float length = std::fabs(v / r) * in.w;
                context->fillRect({ v < 0 ? z - length : z, in.y, length, in.h });
            }
        }
    }
    if ((getEditState() & kEditMode) && (mLeftInset || mTopInset || mRightInset || mBottomInset)) {
        context->setColourRGBA8(0xff880044);
        context->strokeRect({ b.x + mLeftInset + 0.5f, b.y + mTopInset + 0.5f, b.w - mLeftInset - mRightInset - 1,
                                b.h - mTopInset - mBottomInset - 1 },
            1);
    }
    MC_drawMatrixSpot(context);
}

void KT_View_Slider::drawModulationRange(KT_Context* context, float depth, bool half, KT_Colour* colour,
    KT_Colour* highlightColour)
{
    if (!context || depth == 0)
        return;
    layoutHandle();
    const KT_Rect& b = mBounds;
    const KT_Rect& h = mHandleRect;
    const vec2 c { h.x + h.w / 2, h.y + h.h / 2 };
    float endY = c.y - depth * 0.01f * (half ? 0.5f : 1.0f) * (b.h - h.h - mTopInset - mBottomInset);
    endY = std::clamp(endY, b.y + h.h / 2, std::max(b.y + h.h / 2, b.y + b.h - h.h / 2));
    const vec2 points[2] = { c, { c.x, endY } };
    context->setColour(colour);
    context->strokePath(points, 2, false, 3);
    context->setColour(highlightColour);
    context->strokePath(points, 2, false, 1.5f);
}

void KT_View_Slider::copySettingsTo(KT_ViewControl* target)
{
    KT_View_ModClient::copySettingsTo(target);
    if (auto* other = dynamic_cast<KT_View_Slider*>(target)) {
        other->mVertical = mVertical;
        other->mUpsideDown = mUpsideDown;
    }
}

void KT_View_Slider::outputSetup(std::FILE* file)
{
    KT_View_ModClient::outputSetup(file);
    if (!file)
        return;
    std::fprintf(file, "\nPROPERTY control='%s' name='direction' id='0' value='%s'", getName(),
        mVertical ? "vertical" : "horizontal");
    if (mUpsideDown)
        std::fprintf(file, "\nPROPERTY control='%s' name='order' id='0' value='upsideDown'", getName());
}

void KT_View_Slider::outputProperties(std::FILE* file)
{
    KT_View_ModClient::outputProperties(file);
    mLayers.writeProperties(file, getName());
}

void KT_View_Slider::setProperty(const char* name, int id, const char* value)
{
    const char* text = value ? value : "";
    if (name && std::strcmp(name, "direction") == 0)
        mVertical = std::strcmp(text, "vertical") == 0;
    else if (name && std::strcmp(name, "order") == 0)
        mUpsideDown = std::strcmp(text, "upsideDown") == 0;
    mLayers.setProperty(name, id, value, mView);
    KT_View_ModClient::setProperty(name, id, value);
}

void KT_View_Slider::getPreferences(std::vector<KT_PreferenceDeclaration>& declarations)
{
    KT_PreferenceDeclaration d;
    std::snprintf(d.section, sizeof d.section, "Slider");
    std::snprintf(d.name, sizeof d.name, "%s", kIterativePreference);
    std::snprintf(d.defaultValue, sizeof d.defaultValue, "Off");
    d.id = 0;
    d.scope = KT_PreferenceDeclaration::kScopeType;
    d.flag = 1;
    d.options = kIterativeNames;
    d.numOptions = 3;
    declarations.push_back(d);
}

void KT_View_Slider::notifyPreferenceChanged(const char* name, const char* value)
{
    if (!name || std::strcmp(name, kIterativePreference) != 0)
        return;
    mIterativeMode = kIterativeOff;
    for (int i = 0; i < 3; ++i)
        if (value && std::strcmp(value, kIterativeNames[i]) == 0)
            mIterativeMode = i;
}

bool KT_View_Slider::isListeningTo(const char* name) { return name && std::strcmp(name, kIterativePreference) == 0; }

bool KT_View_Slider::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    KT_View_ModClient::performEditMenu(point, false);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    mView->addMenuItem(0, (1 << 16) | kCommandOptions, "vertical", nullptr,
        KT_ViewMan::kFlagCheckable | (mVertical ? KT_ViewMan::kFlagChecked : 0), nullptr);
    mView->addMenuItem(0, (2 << 16) | kCommandOptions, "upsideDown", nullptr,
        KT_ViewMan::kFlagCheckable | (mUpsideDown ? KT_ViewMan::kFlagChecked : 0), nullptr);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    addValueToStringMenu(0, "Value To String", kConverterNone);
    mLayers.addAttachPaneMenu(mView, 2);
    return endEditMenu(ownMenu);
}
