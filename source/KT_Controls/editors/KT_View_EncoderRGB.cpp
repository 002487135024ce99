/*
 * Turns wheel steps into a wrapped position and clicks into button values of 1 and 0, and paints a
 * light in a colour read from three meters. Colour arrives by two paths, setParameterValue and the
 * polling in timer, which both write mColour. timer also ends a plain press by calling mouseUp, so
 * mouseDown, mouseUp and timer share mPressed, mLatched and mReleaseCountdown.
 */
#include "KT_View_EncoderRGB.h"

#include "KT_BuiltinControls.h"
#include "KT_Context.h"
#include "KT_EditorControlSetup.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_View_Property.h"
#include "KT_parameter.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kIntegerKind[] = { 0 };
constexpr int32_t kMeterKind[] = { 3 };
// Row order must follow the Port enum, whose values index mPorts and, less kRed, mColour.
constexpr KT_PortDescriptor kPorts[] = {
    { 0, "EncoderRGB Position", 1, kIntegerKind },
    { 1, "EncoderRGB R", 1, kMeterKind },
    { 2, "EncoderRGB G", 1, kMeterKind },
    { 3, "EncoderRGB B", 1, kMeterKind },
    { 4, "EncoderRGB Button", 1, kIntegerKind },
};
constexpr char kGraphicNames[][32] = { "EncoderRGBBackground" };

float readFloat(const void* value)
{
    // The value comes untyped, so its bytes are copied instead of dereferencing a cast pointer;
    // null reads as 0.
    float v = 0;
    if (value)
        std::memcpy(&v, value, sizeof v);
    return v;
}

} // namespace

KT_View_EncoderRGB::KT_View_EncoderRGB(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setDefaultName(kTypeName);
    mCreator = &KT_EditorControlSetup::create<KT_View_EncoderRGB>;
    KT_ControlClassDescriptor d;
    // The counts are written by hand and must equal the lengths of the two tables.
    d.numPorts = 5;
    d.portDescriptors = kPorts;
    d.numGraphics = 1;
    d.graphicNames = kGraphicNames;
    d.timerClient = true;
    initSlots(d);
}

void KT_View_EncoderRGB::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_EditorControlSetup::create<KT_View_EncoderRGB>,
        int(sizeof(KT_View_EncoderRGB)), 64, 64, 0x1700, 1);
}

int KT_View_EncoderRGB::getProperties(KT_View_Property* records, int capacity)
{
    // Returns the number of records written, so a null array or no room gives 0. The record is
    // made from the address of mPadMode.
    if (!records || capacity < 1)
        return 0;
    records[0] = KT_View_Property::make("Pad Mode", KT_View_Property::kBool, &mPadMode, 0, 1, 0);
    return 1;
}

void KT_View_EncoderRGB::setParameterValue(int port, const void* value)
{
    // A null value keeps the stored state, yet the base class is still told.
    if (value) {
        const float v = readFloat(value);
        if (port == kPosition)
            mPosition = static_cast<int>(std::floor(v + 0.5f));
        else if (port >= kRed && port <= kBlue)
            mColour[port - kRed] = v;
    }
    KT_ViewControl::setParameterValue(port, value);
}

bool KT_View_EncoderRGB::acceptsDoubleClick()
{
    debugPrint("NO");
    return false;
}

bool KT_View_EncoderRGB::mouseDown(vec2, int modifiers)
{
    // This click only drops the latch. mPressed stays set and the button stays at 1 until the
    // following mouseUp, no longer held back by the latch, sends 0.
    if (mLatched) {
        mLatched = false;
        return true;
    }
    mPressed = true;
    // A latched press starts no countdown; a plain one does, so it gets released even if no
    // mouse-up arrives.
    if (modifiers & 2)
        mLatched = true;
    else
        mReleaseCountdown = kReleaseTicks;
    const float one = 1;
    ParameterValueSet(kButton, &one);
    invalidate();
    return mLatched;
}

void KT_View_EncoderRGB::mouseUp(vec2, int)
{
    if (mLatched)
        return;
    mPressed = false;
    const float zero = 0;
    ParameterValueSet(kButton, &zero);
    invalidate();
}

void KT_View_EncoderRGB::mouseWheel(float amount, int)
{
    const int d = static_cast<int>(amount);
    // % keeps the sign of a negative sum, hence the second step: from 0 one step down gives -1,
    // then 23. A position set to 30 outside the range comes back as 7 after one step up.
    mPosition = ((mPosition + d) % kDetents + kDetents) % kDetents;
    debugPrint("KT_View_EncoderRGB::mouseWheel %f", double(mPosition));
    const float position = static_cast<float>(mPosition);
    ParameterValueSet(kPosition, &position);
    invalidate();
}

void KT_View_EncoderRGB::timer()
{
    // Set to 3, the count reaches 0 on the third tick and releases once; the test for 0 keeps it
    // from running below.
    if (mReleaseCountdown != 0 && --mReleaseCountdown == 0)
        mouseUp({}, 0);
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    bool changed = false;
    for (int port = kRed; port <= kBlue; ++port) {
        const KT_parameter* p = mPorts[port].parameter;
        const void* value = p && vi ? vi->getParameterValue(p->ParamID) : nullptr;
        // Without a view, a bound parameter or a value, the last colour stays.
        if (!value)
            continue;
        const float v = readFloat(value);
        float& stored = mColour[port - kRed];
        if (!(v == stored)) {
            stored = v;
            changed = true;
        }
    }
    // One repaint covers all three components, and none happens while the meters stand still.
    if (changed)
        invalidate();
}

void KT_View_EncoderRGB::draw(KT_Context* context)
{
    const KT_Rect& b = mBounds;
    if (KT_Graphic* graphic = getGraphic(0))
        graphic->draw(context, b, 1);
    const float r = mColour[0], g = mColour[1], bl = mColour[2];
    if (mPadMode) {
        // A pressed pad covers the whole bounds, graphic included, at full opacity.
        if (mPressed) {
            context->setColourRGBA(r, g, bl, 1);
            context->fillRect(b);
            return;
        }
        const KT_Rect r2 { b.x + 2, b.y + 2, b.w - 4, b.h - 4 };
        context->setColourRGBA(r, g, bl, 1);
        context->strokeRect(r2, 4);
        context->setColourRGBA(r, g, bl, 0.3f);
        context->fillRect(r2);
        // This second translucent fill overlaps the first, so the middle looks stronger than the
        // rim.
        context->fillRect({ b.x + 4, b.y + 4, b.w - 8, b.h - 8 });
        return;
    }
    // Only the width sets the size. At width 64 the radius is 28.8; the ring is drawn at 25.8 with
    // width 6, so a stroke centred on its path ends where the pressed disc does.
    const float radius = 0.45f * b.w;
    const vec2 centre { b.x + b.w / 2, b.y + b.h / 2 };
    context->setColourRGBA(r, g, bl, 1);
    if (mPressed)
        context->fillCircle(centre, radius);
    else
        context->strokeCircle(centre, radius - 3, 6);
}
