/*
 * Lets the user set a row of faders with the pointer and draws their values, with one fader marked
 * as the running step. Ports run one ahead of faders: port 0 carries the step, and port i feeds
 * index i - 1 of the range and value arrays. Pointer events go through applyDragStep, which asks
 * faderAt for a fader and a fraction and sends the scaled value to ParameterValueSet. The value
 * arrays change only in setParameterValue, and drawing reads them back through cellOf and barOf.
 * The hit test and the cell layout repeat the same geometry, so they must change together.
 */
#include "KT_View_FaderBox.h"

#include "KT_BuiltinControls.h"
#include "KT_ControlHelpers.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kHiliteKinds[] = { KT_parameter::kKindMeter, KT_parameter::kKindInteger };
constexpr int32_t kValueKinds[] = { KT_parameter::kKindContinuous, KT_parameter::kKindContinuous2 };
// Seventeen entries serve the largest box. A smaller one passes mCount + 1 as the port count and
// so uses just the leading entries, which is why the step port has to stay first.
constexpr KT_PortDescriptor kPorts[] = {
    { 0, "Hilite Step", 2, kHiliteKinds },
    { 1, "Value 1", 2, kValueKinds },
    { 2, "Value 2", 2, kValueKinds },
    { 3, "Value 3", 2, kValueKinds },
    { 4, "Value 4", 2, kValueKinds },
    { 5, "Value 5", 2, kValueKinds },
    { 6, "Value 6", 2, kValueKinds },
    { 7, "Value 7", 2, kValueKinds },
    { 8, "Value 8", 2, kValueKinds },
    { 9, "Value 9", 2, kValueKinds },
    { 10, "Value 10", 2, kValueKinds },
    { 11, "Value 11", 2, kValueKinds },
    { 12, "Value 12", 2, kValueKinds },
    { 13, "Value 13", 2, kValueKinds },
    { 14, "Value 14", 2, kValueKinds },
    { 15, "Value 15", 2, kValueKinds },
    { 16, "Value 16", 2, kValueKinds },
};
constexpr char kColourNames[][32] = { "Background", "Border", "Value", "Hilite" };
constexpr char kGraphicNames[][32] = { "SliderBackground", "SliderValue", "SliderHandle" };
// These values index the slots named in kColourNames, and the next enum does the same for
// kGraphicNames, so the order of names and enumerators must match.
enum Colour { kBackground, kBorder, kValue, kHilite };
enum Graphic { kSliderBackground, kSliderValue, kSliderHandle };

} // namespace

KT_View_FaderBox::KT_View_FaderBox(KT_ViewMan* viewMan, const KT_Rect* bounds, int count)
    : KT_ViewControl(viewMan, bounds)
    , mCount(std::clamp(count, 1, kMaxFaders))
{
    if (mCount == kMaxFaders)
        mCreator = &KT_View_FaderBox::create;
    setDefaultName(kTypeName);
    // With the minimums at zero this gives an unbound fader the range 0 to 1, so dragging and
    // drawing work before a parameter is connected.
    mMaxs.fill(1);
    KT_ControlClassDescriptor d;
    d.numPorts = mCount + 1;
    d.portDescriptors = kPorts;
    d.numColours = 4;
    d.colourNames = kColourNames;
    d.numGraphics = 3;
    d.graphicNames = kGraphicNames;
    d.timerClient = true;
    initSlots(d);
}

KT_View_FaderBox::~KT_View_FaderBox() = default;

KT_GuiObject* KT_View_FaderBox::create(void* viewMan, const float* bounds)
{
    const KT_Rect rect { bounds[0], bounds[1], bounds[2], bounds[3] };
    return new KT_View_FaderBox(static_cast<KT_ViewMan*>(viewMan), &rect, kMaxFaders);
}

void KT_View_FaderBox::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &create, int(sizeof(KT_View_FaderBox)), 161, 103, 0x1700, 5);
}

// A null parameter leaves the fader's last range in place; the base is told about the connection
// either way.
void KT_View_FaderBox::connectParameterPort(int port, KT_parameter* parameter)
{
    if (port >= 1 && port <= mCount && parameter) {
        mMins[size_t(port - 1)] = parameter->min;
        mMaxs[size_t(port - 1)] = parameter->max;
        mDefaults[size_t(port - 1)] = parameter->defaultValue;
    }
    KT_ViewControl::connectParameterPort(port, parameter);
}

// Returns the address of the live array element, so a caller that keeps the pointer sees later
// changes while the control exists.
const void* KT_View_FaderBox::getPortValue(int port)
{
    if (port >= 1 && port <= mCount)
        return &mValues[size_t(port - 1)];
    return KT_ViewControl::getPortValue(port);
}

// The value is stored as it comes, without clamping to the fader's range. A null value leaves the
// fader as it was but is still passed to the base.
void KT_View_FaderBox::setParameterValue(int port, const void* value)
{
    if (port >= 1 && port <= mCount && value)
        mValues[size_t(port - 1)] = *static_cast<const float*>(value);
    KT_ViewControl::setParameterValue(port, value);
}

// Only the axis across the faders decides a hit. With a vertical box 162 wide and 16 faders, the
// inner width is 160 and a column is 10: an offset of 25 gives slot 2, whose cell ends at 29, so
// it hits, while 29.5 falls in the gap and gives -1. The fraction is left untouched on a miss.
int KT_View_FaderBox::faderAt(vec2 point, float& fraction) const
{
    const KT_Rect& b = mBounds;
    const float ix = b.x + 1, iy = b.y + 1, iw = b.w - 2, ih = b.h - 2;
    const float along = mVertical ? point.x - ix - 0.5f : point.y - iy - 0.5f;
    const float size = (mVertical ? iw : ih) / float(mCount);
    // The negated comparisons also turn away NaN, which a plain "size <= 0" would let through.
    if (!(size > 0) || !(along >= 0))
        return -1;
    const float slot = std::floor(along / size);
    // Checked while still a float, because converting a value outside the range of int is
    // undefined.
    if (!(slot < float(mCount)))
        return -1;
    const int i = int(slot);
    // The last pixel of every column (or row) is the gap before the next one.
    if (!(along < float(i) * size + size - 1))
        return -1;
    // The top of a vertical fader is 1 and its bottom 0, hence the subtraction. Clamping lets a
    // pointer dragged past either end hold the fader at its maximum or minimum.
    fraction = mVertical ? std::clamp(1 - (point.y - iy) / ih, 0.0f, 1.0f)
                         : std::clamp((point.x - ix) / iw, 0.0f, 1.0f);
    // An inner area of zero length can give 0 / 0, and clamp passes NaN through.
    if (!std::isfinite(fraction))
        fraction = 0;
    return i;
}

// The fader is looked up afresh on each call, so one drag across the box sets the faders it lands
// on in turn. A range of -12 to 12 with a fraction of 0.75 gives -12 + 24 * 0.75 = 6. An unchanged
// value is not sent again.
void KT_View_FaderBox::applyDragStep(vec2 point)
{
    float fraction = 0;
    const int i = faderAt(point, fraction);
    if (i < 0)
        return;
    const size_t k = size_t(i);
    const float value = mMins[k] + (mMaxs[k] - mMins[k]) * fraction;
    if (value != mValues[k])
        ParameterValueSet(i + 1, &value);
}

bool KT_View_FaderBox::mouseDown(vec2 point, int modifiers)
{
    if (modifiers & kModControl)
        return false;
    // A press in a gap changes nothing but is still reported as handled.
    applyDragStep(point);
    return true;
}

void KT_View_FaderBox::mouseDrag(vec2 point, int) { applyDragStep(point); }

void KT_View_FaderBox::mouseUp(vec2 point, int) { applyDragStep(point); }

// Reads the step parameter's value through the view interface by its id. If the port is unbound,
// or the value is missing or not finite, the last mark stays. With 16 faders a value of 18.7 is
// cut to 18 and marks fader 2.
void KT_View_FaderBox::timer()
{
    const KT_parameter* p = mPorts[0].parameter;
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    const auto* current = p && vi ? static_cast<const float*>(vi->getParameterValue(p->ParamID)) : nullptr;
    if (!current || !std::isfinite(*current))
        return;
    const float x = *current;
    // The remainder keeps the sign of the whole part, so a negative step marks no fader.
    const int step = int(std::fmod(std::trunc(double(x)), double(mCount)));
    if (step == mHiliteStep)
        return;
    mHiliteStep = step;
    // Port 0 matches no fader, so this goes straight to the base, with the raw value and not the
    // wrapped step.
    setParameterValue(0, &x);
}

// A step outside the box clears the mark. While port 0 has a readable value, the next timer call
// replaces this mark if its own step differs.
void KT_View_FaderBox::setHiliteStep(int step)
{
    mHiliteStep = step >= 0 && step < mCount ? step : -1;
    invalidate();
}

// Each cell is one pixel shorter than its share, which leaves the gap faderAt refuses. With an
// inner width of 160 and 16 faders, cell 2 starts 20.5 from the inner left edge and is 9 wide.
KT_Rect KT_View_FaderBox::cellOf(int i) const
{
    const KT_Rect& b = mBounds;
    const float ix = b.x + 1, iy = b.y + 1, iw = b.w - 2, ih = b.h - 2;
    if (mVertical) {
        const float cw = iw / float(mCount);
        return { ix + 0.5f + float(i) * cw, iy, cw - 1, ih };
    }
    const float rh = ih / float(mCount);
    return { ix, iy + 0.5f + float(i) * rh, iw, rh - 1 };
}

// The bar grows from the position of value zero, not from the cell's edge. For -12 to 12 in a
// height of 96, zero lies 48 above the bottom; a value of 6 gives a bar of 24 above that line and
// -6 one of 24 below it.
KT_Rect KT_View_FaderBox::barOf(int i) const
{
    const size_t k = size_t(i);
    const float range = mMaxs[k] - mMins[k];
    if (range == 0)
        return {};
    const KT_Rect cell = cellOf(i);
    const KT_Rect in { cell.x + 1, cell.y + 1, cell.w - 2, cell.h - 2 };
    const float v = mValues[k];
    if (mVertical) {
        const float z = in.y + in.h + mMins[k] * in.h / range;
        float h = std::fabs(v / range) * in.h;
        float y = v > 0 ? z - h : z;
        // A marked fader at or near zero would have no visible bar, so it is widened to one pixel
        // about its own centre.
        if (i == mHiliteStep && h < 1) {
            y -= (1 - h) / 2;
            h = 1;
        }
        return { in.x, y, in.w, h };
    }
    const float z = in.x - mMins[k] * in.w / range;
    const float w = std::fabs(v / range) * in.w;
    return { v < 0 ? z - w : z, in.y, w, in.h };
}

void KT_View_FaderBox::draw(KT_Context* context)
{
    if (!context)
        return;
    const KT_Rect& b = mBounds;
    drawPlainBox(context, b, mGraphics[kSliderBackground], mColours[kBackground], mColours[kBorder]);
    KT_Graphic* handle = mGraphics[kSliderHandle];
    for (int i = 0; i < mCount; ++i) {
        const size_t k = size_t(i);
        const float range = mMaxs[k] - mMins[k];
        // A zero-width range draws as fraction 0 instead of dividing by zero.
        const float frac = range != 0 ? (mValues[k] - mMins[k]) / range : 0.0f;
        const KT_Rect cell = cellOf(i);
        if (mGraphics[kSliderValue])
            mGraphics[kSliderValue]->drawFrame(context, cell, 0, 0, frac, 0, 1);
        if (mColours[kValue]) {
            // Without a highlight colour the marked fader keeps the value colour; without a value
            // colour no bar is drawn at all.
            const bool marked = i == mHiliteStep && mColours[kHilite];
            context->setColour(mColours[marked ? kHilite : kValue]);
            const KT_Rect bar = barOf(i);
            if (bar.w > 0 && bar.h > 0)
                context->fillRect(bar);
        }
        if (handle && handle->getWidth() > 0 && handle->getHeight() > 0) {
            if (mVertical) {
                // The handle fills the cell's width and keeps its proportions: a 20 by 10 image in
                // a cell 9 wide is 4.5 high. Its travel is shortened by that height, so fractions
                // 0 and 1 keep it inside the cell.
                const float hh = handle->getHeight() * cell.w / handle->getWidth();
                handle->drawFrame(context, { cell.x, cell.y + (1 - frac) * (cell.h - hh), cell.w, hh }, 0, 0, frac, 0, 1);
            } else {
                const float hw = handle->getWidth() * cell.h / handle->getHeight();
                handle->drawFrame(context, { cell.x + frac * (cell.w - hw), cell.y, hw, cell.h }, 0, 0, frac, 0, 1);
            }
        }
    }
}

void KT_View_FaderBox::outputSetup(std::FILE* file)
{
    KT_ViewControl::outputSetup(file);
    if (file)
        std::fprintf(file, "\nPROPERTY control='%s' name='direction' id='0' value='%s'", getName(),
            mVertical ? "vertical" : "horizontal");
}

void KT_View_FaderBox::setProperty(const char* name, int id, const char* value)
{
    if (name && std::strcmp(name, "direction") == 0) {
        // Any value other than "vertical", null included, selects the horizontal layout.
        mVertical = value && std::strcmp(value, "vertical") == 0;
        invalidate();
    }
    KT_ViewControl::setProperty(name, id, value);
}

bool KT_View_FaderBox::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    // Passing false makes the base add to the menu already begun here, which endEditMenu then
    // finishes.
    KT_ViewControl::performEditMenu(point, false);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    // The id packs the choice into the upper half and the command into the lower, here 65541;
    // handleMenuItem takes it apart the same way.
    mView->addMenuItem(0, (1 << 16) | kCommandOptions, "vertical", nullptr,
        KT_ViewMan::kFlagCheckable | (mVertical ? KT_ViewMan::kFlagChecked : 0), nullptr);
    return endEditMenu(ownMenu);
}

bool KT_View_FaderBox::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex == 0 || !item)
        return true;
    if (menuTag == kEditMenuTag && (item->id & 0xffff) == kCommandOptions) {
        if (((item->id >> 16) & 0xff) == 1) {
            mVertical = !mVertical;
            invalidate();
        }
        return true;
    }
    return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
}
