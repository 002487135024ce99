/*
 * Shows equaliser bands as a curve with a handle for each band and one for the output, and turns
 * drags into parameter changes. mValues has two equal halves, the edited values and then the meter
 * values, each ordered as f values, gains, q values and one output gain. setParameterValue fills
 * both, timer polls the meter half, and buildCurve turns either half into points for draw.
 * mouseDown picks the handle that mouseDrag moves until mouseUp. Drawing, hit test and drag share
 * a scale of 2 pixels per unit and have to change together.
 */
#include "KT_EQBandView.h"

#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_DrawMath.h"
#include "KT_EQCurveShapes.h"
#include "KT_Graphic.h"
#include "KT_Menu.h"
#include "KT_ViewControlPort.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Ports follow the order of mValues. With 4 bands, 0 to 3 are f, 4 to 7 gain, 8 to 11 q, 12 the
// output, 13 to 25 the meter half, and 26 is the mode, kept in mMode. The copy buffer is used
// through its pointer later, so it must outlive the view and hold 3 * bands + 1 floats.
KT_EQBandView::KT_EQBandView(KT_ViewMan* viewMan, const KT_Rect* bounds, int bands, float* copyBuffer, bool checked)
    : KT_ViewControl(viewMan, bounds)
    , mValues(size_t(2 * (3 * bands + 1)), 0.0f)
    , mBands(bands)
    , mCopyBuffer(copyBuffer)
    , mChecked(checked)
{
}

// Two pixels per unit up to 24 either way, then a fixed 56: a gain of 24 gives 48, and 30 gives
// 56.
float KT_EQBandView::outputOffset(float gain) { return gain > 24 ? 56 : gain < -24 ? -56 : 2 * gain; }

// Covers the edited half only; meter and mode ports give null. The pointer leads into mValues
// itself, so later changes show through it.
const void* KT_EQBandView::getPortValue(int port)
{
    return port >= 0 && port <= 3 * mBands ? &mValues[size_t(port)] : nullptr;
}

void KT_EQBandView::setMode(float mode)
{
    // Rounded half away from zero; NaN and huge values count as a mode outside the table.
    mMode = KT_Draw::truncClamp(std::round(mode), -1000000, 1000000);
}

void KT_EQBandView::setParameterValue(int port, const void* value)
{
    const int v = 3 * mBands + 1;
    if (value && port >= 0 && port < 2 * v)
        std::memcpy(&mValues[size_t(port)], value, sizeof(float));
    else if (value && port == 2 * v) {
        float mode;
        std::memcpy(&mode, value, sizeof mode);
        setMode(mode);
    }
    // Reached in every case, also for a null value or a port this view doesn't store.
    KT_ViewControl::setParameterValue(port, value);
}

// These wrappers add the view's mChecked flag to the call, and addShape goes through them.
void KT_EQBandView::addPeak(vec2* p, int n, float f, float b, float q) { KT_EQCurveShapes::addPeak(p, n, f, b, q, mChecked); }
void KT_EQBandView::addLowShelf(vec2* p, int n, float f, float b, float q) { KT_EQCurveShapes::addLowShelf(p, n, f, b, q, mChecked); }
void KT_EQBandView::addHighShelf(vec2* p, int n, float f, float b, float q) { KT_EQCurveShapes::addHighShelf(p, n, f, b, q, mChecked); }
void KT_EQBandView::addLowPass(vec2* p, int n, float f, float b, float q) { KT_EQCurveShapes::addLowPass(p, n, f, b, q, mChecked); }
void KT_EQBandView::addHighPass(vec2* p, int n, float f, float b, float q) { KT_EQCurveShapes::addHighPass(p, n, f, b, q, mChecked); }
void KT_EQBandView::addBandPass(vec2* p, int n, float f, float b, float q) { KT_EQCurveShapes::addBandPass(p, n, f, b, q, mChecked); }

void KT_EQBandView::addShape(Shape shape, vec2* points, float f, float b, float q)
{
    switch (shape) {
    case kPeak: addPeak(points, kPoints, f, b, q); break;
    case kLowShelf: addLowShelf(points, kPoints, f, b, q); break;
    case kHighShelf: addHighShelf(points, kPoints, f, b, q); break;
    case kLowPass: addLowPass(points, kPoints, f, b, q); break;
    case kHighPass: addHighPass(points, kPoints, f, b, q); break;
    case kBandPass: addBandPass(points, kPoints, f, b, q); break;
    default: break;
    }
}

// Puts all points on a flat baseline, then passes the same array through the bands in turn, so the
// baseline has to be complete before the first band.
void KT_EQBandView::buildCurve(bool meter, std::array<vec2, kPoints>& points)
{
    const int n = mBands, base = meter ? 3 * n + 1 : 0;
    const float x = mBounds.x, y = mBounds.y, h = mBounds.h;
    const bool middle = mMode <= 1;
    // The output gain moves only the meter curve: its baseline in the EQ modes, its amounts in the filter modes.
    const float output = meter ? mValues[size_t(base + 3 * n)] : 0;
    // View y grows downwards, so an output of 6 lifts the meter curve by 12 pixels. Modes above 1
    // start 10 pixels above the bottom edge instead.
    const float y0 = middle ? y + (h - 1) / 2 - 2 * output : y + h - 10;
    for (int i = 0; i < kPoints; ++i)
        points[size_t(i)] = { x + kInset + 2 * float(i), y0 };
    const bool addsOutput = mMode >= 2 && mMode <= 4;
    for (int k = 0; k < n; ++k) {
        // In mode 2, a meter gain of 3 with an output of 6 is passed on as 2 * 9 = 18. For the
        // edited curve the output is 0 here.
        const float gain = mValues[size_t(base + n + k)] + (addsOutput ? output : 0);
        addShape(shapeFor(mMode, k), points.data(), mValues[size_t(base + k)], 2 * gain, mValues[size_t(base + 2 * n + k)]);
    }
}

void KT_EQBandView::draw(KT_Context* context)
{
    if (!context)
        return;
    const float x = mBounds.x, y = mBounds.y, w = mBounds.w, h = mBounds.h;
    context->saveState();
    context->setClipRect(mBounds);
    if (KT_Graphic* g = mGraphics[0])
        g->draw(context, mBounds, 1);
    if (KT_Colour* c = mColours[kBackground]) {
        context->setColour(c);
        context->fillRect(mBounds);
    }
    if (KT_Colour* c = mColours[kBorder]) {
        context->setColour(c);
        // The half pixel puts the centre of the 1 pixel stroke in the middle of the edge pixels,
        // inside the clip rectangle.
        context->strokeRect({ x + 0.5f, y + 0.5f, w - 1, h - 1 }, 1);
    }
    // The meter curve comes first so that the value curve lies over it. The value curve is built
    // in mCurve and outlasts the call; the meter points are local.
    for (bool meter : { true, false }) {
        KT_Colour* c = mColours[meter ? kMeter : kValue];
        if (!c)
            continue;
        std::array<vec2, kPoints> meterPoints;
        std::array<vec2, kPoints>& points = meter ? meterPoints : mCurve;
        buildCurve(meter, points);
        context->setColour(c);
        for (int i = 0; i + 1 < kPoints; ++i)
            context->drawLine(points[size_t(i)], points[size_t(i + 1)], 1);
    }
    const int n = mBands;
    for (int k = 0; k < n; ++k) {
        // Slot 0 is the background, slots 1 to n the band handles and slot n + 1 the output
        // handle. A band with f 50 and gain 6 sits 100 pixels right of the inset and 12 above the
        // middle.
        if (KT_Graphic* g = mGraphics[1 + k]) {
            const float gw = g->getWidth(), gh = g->getHeight();
            g->draw(context, { x + kInset - gw / 2 + 2 * mValues[size_t(k)], y + (h - 1) / 2 - gh / 2 - 2 * mValues[size_t(n + k)], gw, gh }, 1);
        }
    }
    if (KT_Graphic* g = mGraphics[1 + n]) {
        const float gw = g->getWidth(), gh = g->getHeight();
        g->draw(context, { x + w - gw, y + (h - 1) / 2 - gh / 2 - outputOffset(mValues[size_t(3 * n)]), gw, gh }, 1);
    }
    context->restoreState();
}

// A band equal to mBands stands for the output handle. Points on the edge count as hits, and a
// handle without a graphic can't be picked.
bool KT_EQBandView::hitsHandle(vec2 p, int band)
{
    KT_Graphic* g = mGraphics[1 + band];
    if (!g)
        return false;
    const float x = mBounds.x, y = mBounds.y, w = mBounds.w, h = mBounds.h;
    const float gw = g->getWidth(), gh = g->getHeight();
    float left, top;
    if (band < mBands) {
        left = x + kInset + 2 * mValues[size_t(band)] - gw / 2;
        top = y + h / 2 - gh / 2 - 2 * mValues[size_t(mBands + band)];
    } else {
        left = x + w - gw;
        top = y + (h - 1) / 2 - gh / 2 - outputOffset(mValues[size_t(3 * mBands)]);
    }
    return p.x >= left && p.x <= left + gw && p.y >= top && p.y <= top + gh;
}

bool KT_EQBandView::mouseDown(vec2 point, int modifiers)
{
    const int n = mBands, v = 3 * n + 1;
    // With Command held, the meter half is sent to the edited ports: with 4 bands, value 13 goes
    // to port 0 and value 25 to port 12. No handle is picked.
    if (modifiers & kModCommand) {
        for (int k = 0; k <= 3 * n; ++k) {
            const float meter = mValues[size_t(v + k)];
            ParameterValueSet(k, &meter);
        }
        return false;
    }
    mSecondary = (modifiers & kModControl) ? 1 : 0;
    mLastY = point.y;
    // The lower band wins where handles overlap; the output handle is tested last.
    for (int k = 0; k <= n; ++k) {
        if (hitsHandle(point, k)) {
            mSelected = k;
            return true;
        }
    }
    // Clears the earlier pick, so a drag that starts beside the handles changes nothing.
    mSelected = -1;
    if (!mSecondary || !mView)
        return true;
    std::unique_ptr<KT_Menu::Menu> menu = buildContextMenu();
    return mView->showMenuAt(point, 0, std::move(*menu)) != 0;
}

void KT_EQBandView::mouseDrag(vec2 p, int)
{
    const int n = mBands;
    if (mSelected < 0)
        return;
    if (mSelected == n) {
        const float dy = p.y - mLastY;
        if (dy == 0)
            return;
        mLastY = p.y;
        // Half a unit per pixel, upwards positive: 10 pixels up add 5. Moving mLastY along makes
        // each event count only its own distance.
        const float g = std::clamp(mValues[size_t(3 * n)] - 0.5f * dy, -36.0f, 36.0f);
        mValues[size_t(3 * n)] = g;
        ParameterValueSet(3 * n, &g);
        return;
    }
    const int k = mSelected;
    if (mSecondary) {
        const float dy = p.y - mLastY;
        if (dy == 0)
            return;
        mLastY = p.y;
        // With Control held at the press, the vertical distance changes q by one per pixel and
        // leaves f and gain alone.
        const float q = std::clamp(mValues[size_t(2 * n + k)] - dy, 0.0f, 100.0f);
        ParameterValueSet(2 * n + k, &q);
        return;
    }
    // Absolute, unlike the branches above: the band goes to the pointer. 60 pixels right of the
    // inset give f 30, and 20 pixels below it give gain 24 - 10 = 14.
    const float f = std::clamp((p.x - (mBounds.x + kInset)) * 0.5f, 0.0f, 100.0f);
    const float g = std::clamp(24 - (p.y - (mBounds.y + kInset)) * 0.5f, -24.0f, 24.0f);
    ParameterValueSet(k, &f);
    ParameterValueSet(n + k, &g);
}

void KT_EQBandView::mouseUp(vec2 point, int modifiers)
{
    // Takes in the final position before the pick is dropped. The relative branches add nothing if
    // the pointer hasn't moved since the last drag.
    mouseDrag(point, modifiers);
    mSelected = -1;
}

void KT_EQBandView::timer()
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    const int v = 3 * mBands + 1;
    // Runs over the meter ports only, and not at all without a view interface. Ports with no
    // parameter or no value keep what they had.
    for (int port = v; port < 2 * v && vi; ++port) {
        const KT_parameter* p = mPorts[port].parameter;
        if (const void* value = p ? vi->getParameterValue(p->ParamID) : nullptr)
            setParameterValue(port, value);
    }
}

std::unique_ptr<KT_Menu::Menu> KT_EQBandView::buildContextMenu()
{
    auto menu = std::make_unique<KT_Menu::Menu>(mView);
    const int last = 3 * mBands;
    // The actions capture this, so the view has to exist when an entry is chosen.
    menu->addAction("Copy", [this, last] {
        float* buffer = mCopyBuffer;
        for (int k = 0; k <= last; ++k)
            buffer[k] = mValues[size_t(k)];
    });
    menu->addAction("Paste", [this, last] {
        const float* buffer = mCopyBuffer;
        for (int k = 0; k <= last; ++k)
            ParameterValueSet(k, &buffer[k]);
    });
    menu->addSeparator();
    menu->addAction("Clear", [this, last] {
        for (int k = 0; k <= last; ++k) {
            const KT_parameter* p = mPorts[k].parameter;
            // Parameters of kinds above kKindContinuous2 are left as they are.
            if (p && p->kind() <= KT_parameter::kKindContinuous2) {
                const float d = p->defaultValue;
                ParameterValueSet(k, &d);
            }
        }
    });
    // The mode entries appear only when the mode port is bound to a parameter.
    if (mPorts[2 * (3 * mBands + 1)].parameter) {
        menu->addSeparator();
        addModeEntries(*menu);
    }
    return menu;
}

bool KT_EQBandView::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex == 0 || !item)
        return true;
    // Only the low 16 bits of the id are compared, so the upper bits don't matter.
    if (menuTag == kEditMenuTag && (item->id & 0xffff) == 5)
        return true;
    return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
}

bool KT_EQBandView::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    // Called with false, while begin and end get the caller's ownMenu value.
    KT_ViewControl::performEditMenu(point, false);
    return endEditMenu(ownMenu);
}
