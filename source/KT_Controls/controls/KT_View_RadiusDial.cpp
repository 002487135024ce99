/*
 * Edits an angle and a radius with one ball and shows two metered values with a second graphic.
 * New values reach the stored, shown ones through setParameterValue(), which the timer also calls
 * for the meters; drawing and hit testing read those stored values. place() turns angle and radius
 * into a rectangle and dragTo() does the reverse, so their zero direction and scale must change
 * together. The ranges come from connectParameterPort().
 */
#include "KT_View_RadiusDial.h"

#include "KT_BuiltinControls.h"
#include "KT_Graphic.h"
#include "KT_Menu.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int32_t kValueKinds[] = { 1, 2 };
constexpr int32_t kMeterKinds[] = { 3 };
constexpr KT_PortDescriptor kPorts[] = {
    { 0, "RadiusDial Angle", 2, kValueKinds },
    { 1, "RadiusDial Radius", 2, kValueKinds },
    { 2, "RadiusDial AngleMeter", 1, kMeterKinds },
    { 3, "RadiusDial RadiusMeter", 1, kMeterKinds },
};
constexpr char kGraphicNames[][32] = { "RadiusDialBackground", "RadiusDialBall", "RadiusDialMeter" };
constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

float distance(vec2 a, vec2 b) { return (a - b).length(); }

} // namespace

KT_View_RadiusDial::KT_View_RadiusDial(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_View_RadiusDial>;
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    d.numPorts = 4;
    d.portDescriptors = kPorts;
    d.numGraphics = 3;
    d.graphicNames = kGraphicNames;
    d.timerClient = true;
    initSlots(d);
}

void KT_View_RadiusDial::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_RadiusDial>,
        int(sizeof(KT_View_RadiusDial)), 64, 64, 0x1700, 1);
}

// The large limits are tested from the highest down and the small ones from the lowest up, or a
// wider test would take the case first. A range of 360 gives 4, 100 gives 1 and 1 gives 0.04.
float KT_View_RadiusDial::dragStepFor(float r)
{
    if (r > 320)
        return 4;
    if (r > 190)
        return 3;
    if (r > 130)
        return 2;
    if (r < 8)
        return 0.04f;
    if (r < 16)
        return 0.2f;
    if (r < 75)
        return 0.4f;
    return 1;
}

// A null parameter leaves the last known range in place and goes straight to the base.
void KT_View_RadiusDial::connectParameterPort(int port, KT_parameter* parameter)
{
    if (parameter && port == kAngle) {
        mAngleMin = parameter->min;
        mAngleMax = parameter->max;
        mAngleStep = dragStepFor(parameter->max - parameter->min);
    } else if (parameter && port == kRadius) {
        mRadiusMin = parameter->min;
        mRadiusMax = parameter->max;
    }
    KT_ViewControl::connectParameterPort(port, parameter);
}

void KT_View_RadiusDial::setParameterValue(int port, const void* value)
{
    if (value && port >= 0 && port <= kRadiusMeter) {
        const float v = *static_cast<const float*>(value);
        // Indexed by port, so the order must follow kPorts.
        float* shown[] = { &mAngle, &mRadius, &mAngleMeter, &mRadiusMeter };
        *shown[port] = v;
    }
    KT_ViewControl::setParameterValue(port, value);
}

void KT_View_RadiusDial::timer()
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!vi)
        return;
    const struct {
        int port;
        float* shown;
        float threshold;
    } meters[] = { { kAngleMeter, &mAngleMeter, 0.01f }, { kRadiusMeter, &mRadiusMeter, 1.0f } };
    for (const auto& m : meters) {
        const KT_parameter* p = mPorts[m.port].parameter;
        if (!p)
            continue;
        const float v = vi->getParameterValue(p->ParamID, false);
        // Compares with the value last shown, not last read, so a slow drift still gets through
        // once it adds up: a radius meter showing 10 ignores 10.8 and takes 11.1.
        if (std::fabs(v - *m.shown) > m.threshold)
            setParameterValue(m.port, &v);
    }
}

// With a maximum of 360, -90 becomes 270 and 800 becomes 80, while 360 itself stays 360. The final
// clamp catches rounding.
float KT_View_RadiusDial::wrapAngle(float a) const
{
    // Whole turns at once: the same result as adding or subtracting the maximum one turn at a time.
    const float max = mAngleMax;
    if (!(max > 0))
        return a;
    if (a > max)
        a -= max * std::ceil(a / max - 1);
    else if (a < 0)
        a += max * std::ceil(-a / max);
    return std::clamp(a, 0.0f, max);
}

// Angle 0 points to the upper left and grows clockwise, so a quarter of the maximum points to the
// upper right. With a width of 100, a graphic 20 wide and half the maximum radius, the ball moves
// 20 pixels from the middle. Zero maxima are refused because both are divisors.
bool KT_View_RadiusDial::place(float gw, float gh, float angle, float radius, KT_Rect& out) const
{
    if (mAngleMax == 0 || mRadiusMax == 0)
        return false;
    const KT_Rect& b = mBounds;
    const float cx = b.x + (b.w - gw) / 2, cy = b.y + (b.h - gh) / 2;
    const float d = (b.w - gw) / 2 * radius / mRadiusMax; // the width alone sets the scale
    const float a = angle / mAngleMax * kTwoPi - std::numbers::pi_v<float> / 4;
    out = { cx + std::sin(a) * d, cy - std::cos(a) * d, gw, gh };
    return true;
}

void KT_View_RadiusDial::draw(KT_Context* context)
{
    if (!context)
        return;
    if (KT_Graphic* back = mGraphics[kGraphicBackground])
        back->draw(context, mBounds, 1);
    const struct {
        KT_Graphic* graphic;
        float angle, radius;
    } placed[] = { { mGraphics[kGraphicMeter], mAngleMeter, mRadiusMeter }, { mGraphics[kGraphicBall], mAngle, mRadius } };
    for (const auto& p : placed) {
        KT_Rect r;
        if (p.graphic && place(p.graphic->getWidth(), p.graphic->getHeight(), p.angle, p.radius, r))
            p.graphic->draw(context, r, 1);
    }
}

bool KT_View_RadiusDial::mouseDown(vec2 point, int modifiers)
{
    mLastMouse = point;
    mDownPoint = point;
    if ((modifiers & kModControl) && mView) {
        KT_Menu::Menu menu(mView);
        addMIDIandLockMenuToMenu(&menu);
        addMetaAssignMenu(&menu);
        mView->showMenuAt(point, 0, std::move(menu));
        return false;
    }
    KT_Rect ball;
    KT_Graphic* g = mGraphics[kGraphicBall];
    if (g && place(g->getWidth(), g->getHeight(), mAngle, mRadius, ball) && point.x >= ball.x
        && point.x <= ball.x + ball.w && point.y >= ball.y && point.y <= ball.y + ball.h) {
        mDragMode = 1;
        mBallCentre = { ball.x + ball.w / 2, ball.y + ball.h / 2 };
        sendParameterValue(kRadius, &mRadius);
    } else {
        // A press off the ball starts a vertical drag that turns the angle alone, counted from
        // mStartAngle.
        mDragMode = 0;
        mStartAngle = mAngle;
        sendParameterValue(kAngle, &mAngle);
    }
    return true;
}

void KT_View_RadiusDial::dragTo(vec2 point)
{
    KT_Graphic* g = mGraphics[kGraphicBall];
    if (mDragMode == 1 && g) {
        // The centre follows the pointer without a limit while the radius sent is capped, so after
        // a pull past the rim the ball stays there until the pointer comes back.
        mBallCentre += point - mLastMouse;
        mLastMouse = point;
        const vec2 v = vec2 { mBounds.x + mBounds.w / 2, mBounds.y + mBounds.h / 2 } - mBallCentre;
        const float scale = (mBounds.w - g->getWidth()) / 2;
        float radius = mRadius;
        if (scale > 0 && mRadiusMax != 0)
            radius = std::min(v.length() / scale * mRadiusMax, mRadiusMax);
        // Reverses place(): a ball straight above the middle gives atan2 = 0 and so an eighth of
        // the maximum; one straight to the left gives minus an eighth, which wraps to seven
        // eighths.
        const float angle = wrapAngle(-mAngleMax * (std::atan2(v.x, v.y) / kTwoPi - 0.125f));
        ParameterValueSet(kAngle, &angle);
        ParameterValueSet(kRadius, &radius);
        return;
    }
    // Measured from the press point, so rounding does not add up over the steps. At step 4 ten
    // pixels up add 20; with a maximum of 360 a start at 350 ends at 10.
    const float angle = wrapAngle(mStartAngle + (mDownPoint.y - point.y) * 0.5f * mAngleStep);
    if (angle != mAngle)
        ParameterValueSet(kAngle, &angle);
}

void KT_View_RadiusDial::mouseDrag(vec2 point, int) { dragTo(point); }

// The release is one more drag step, so motion since the last drag event still counts.
void KT_View_RadiusDial::mouseUp(vec2 point, int) { dragTo(point); }

void KT_View_RadiusDial::doubleClick(vec2 point, int)
{
    const KT_Rect& b = mBounds;
    const float r = b.w / 2;
    const float span = mAngleMax - mAngleMin;
    const struct {
        vec2 at;
        float reach, angle, radius;
    } zones[] = {
        { { b.x, b.y }, r, mAngleMin, mRadiusMax },
        { { b.x + b.w / 2, b.y + b.h / 2 }, r / 2, mAngleMin, mRadiusMin },
        { { b.x + b.w, b.y }, r, mAngleMin + 0.25f * span, mRadiusMax },
        { { b.x + b.w, b.y + b.h }, r, mAngleMin + 0.5f * span, mRadiusMax },
        { { b.x, b.y + b.h }, r, mAngleMin + 0.75f * span, mRadiusMax },
    };
    // The first match wins, and the order matters: on a square control the centre circle slightly
    // overlaps the corner ones, so the upper left corner beats the centre and the centre beats the
    // other corners. With angles from 0 to 360 the corners give 0, 90, 180 and 270, clockwise from
    // the upper left.
    for (const auto& z : zones) {
        if (distance(point, z.at) >= z.reach)
            continue;
        if (z.radius < 0)
            return;
        // The undo calls for both ports come before either value is set.
        for (int port : { kAngle, kRadius })
            if (mPorts[port].parameter)
                addParameterUndo(port);
        ParameterValueSet(kAngle, &z.angle);
        ParameterValueSet(kRadius, &z.radius);
        return;
    }
}
