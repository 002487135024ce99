#include "KT_View_XY.h"
#include "KT_Console.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_EditorControlSetup.h"
#include "KT_Graphic.h"
#include "KT_PadDrawing.h"
#include "KT_Menu.h"
#include "KT_ProcessDescription.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kContinuous[] = { KT_parameter::kKindContinuous, KT_parameter::kKindContinuous2 };
constexpr KT_PortDescriptor kPorts[] = { { 0, "X Value", 2, kContinuous }, { 1, "Y Value", 2, kContinuous } };
constexpr char kColourNames[][32] = { "Background", "Border", "Value" };
constexpr char kGraphicNames[][32] = { "XYBackground", "XYPuck" };
constexpr const char* kWizardLabels[] = { "Filters", "FilterMod", "EnvSpeed", "EnvDyn" };

} // namespace

void KT_View_XY::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_EditorControlSetup::create<KT_View_XY>, int(sizeof(KT_View_XY)), 167,
        167, 0x1700, 1);
}

KT_View_XY::KT_View_XY(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_EditorControlSetup::create<KT_View_XY>;
    setDefaultName(kTypeName);
    initSlots(KT_PadDrawing::untimed(kPorts, kColourNames, kGraphicNames));
}

float KT_View_XY::normalised(float value, float minimum, float maximum)
{
    // A range with equal ends has no position to divide into: the handle rests at its start.
    return maximum != minimum ? (value - minimum) / (maximum - minimum) : 0.0f;
}

void KT_View_XY::connectParameterPort(int port, KT_parameter* parameter)
{
    if (parameter && port == 0) {
        mXMin = parameter->min;
        mXMax = parameter->max;
        mXDefault = parameter->defaultValue;
        int n = 0;
        if (std::sscanf(parameter->shortName, "X_%d", &n) == 1 && n != 0)
            mPadNumber = n;
    } else if (parameter && port == 1) {
        mYMin = parameter->min;
        mYMax = parameter->max;
        mYDefault = parameter->defaultValue;
    }
    KT_ViewControl::connectParameterPort(port, parameter);
}

void KT_View_XY::setParameterValue(int port, const void* value)
{
    if (value && port == 0)
        std::memcpy(&mX, value, sizeof mX);
    else if (value && port == 1)
        std::memcpy(&mY, value, sizeof mY);
    KT_ViewControl::setParameterValue(port, value);
}

void KT_View_XY::doubleClick(vec2, int)
{
    float x = mXDefault, y = mYDefault;
    ParameterValueSet(0, &x);
    ParameterValueSet(1, &y);
}

bool KT_View_XY::mouseDown(vec2 point, int modifiers)
{
    mDown = point;
    if (modifiers & kModControl) {
        if (!mView)
            return false;
        KT_Menu::Menu menu(mView);
        addMIDIandLockMenuToMenu(&menu);
        addXYWizardMenu(menu);
        return mView->showMenuAt(point, modifiers, std::move(menu)) != 0;
    }
    mouseDrag(point, modifiers);
    return true;
}

void KT_View_XY::mouseDrag(vec2 point, int)
{
    const KT_Rect& b = mBounds;
    const float tx = std::clamp((point.x - (b.x + 3)) / (b.w - 7), 0.0f, 1.0f);
    const float ty = std::clamp(1 - (point.y - (b.y + 3)) / (b.h - 7), 0.0f, 1.0f);
    float x = mXMin + tx * (mXMax - mXMin);
    float y = mYMin + ty * (mYMax - mYMin);
    if (x != mX)
        ParameterValueSet(0, &x);
    if (y != mY)
        ParameterValueSet(1, &y);
}

void KT_View_XY::mouseUp(vec2 point, int modifiers) { mouseDrag(point, modifiers); }

void KT_View_XY::draw(KT_Context* context)
{
    const KT_Rect& b = mBounds;
    KT_PadDrawing::drawBackdrop(context, b, mColours[kBackground], mColours[kBorder], mGraphics[kXYBackground]);
    const float nx = normalised(mX, mXMin, mXMax), ny = normalised(mY, mYMin, mYMax);
    if (KT_Graphic* puck = mGraphics[kXYPuck]) {
        const float w = puck->getWidth(), h = puck->getHeight();
        puck->draw(context, { b.x + nx * (b.w - w), b.y + (1 - ny) * (b.h - h), w, h }, 1);
    } else if (KT_Colour* c = mColours[kValue]) {
        context->setColour(c);
        context->strokeRect({ b.x + nx * (b.w - 7) + 0.5f, b.y + (1 - ny) * (b.h - 7) + 0.5f, 6, 6 }, 0.8f);
    }
}

void KT_View_XY::addControl(KT_ViewControl* child, int layers, bool)
{
    KT_ViewControl::addControl(child, layers, true);
}

bool KT_View_XY::offersWizard()
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!vi)
        return false;
    KT_ProcessDescription description;
    vi->getProcessDescription(description);
    return std::strcmp(description.sub, kWizardProduct) == 0;
}

void KT_View_XY::addXYWizardMenu(KT_Menu::Menu& menu)
{
    if (!offersWizard())
        return;
    menu.addSeparator();
    for (int w = 0; w < 4; ++w)
        menu.addAction(kWizardLabels[w], true, [this, w] { runXYWizard(w); });
}

void KT_View_XY::runXYWizard(int wizard)
{
    if (wizard < 0 || wizard > 3 || !offersWizard()) {
        KT_STD::consolePrintf("NO WIZARD SELECTED\n");
        return;
    }
    // The assignments themselves belong to that product's module set, which this one does not have.
    KT_STD::consolePrintf("XY Wizard: %s is not built here\n", kWizardLabels[wizard]);
}
