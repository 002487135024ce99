/*
 * Answers, for a point on a primitive, from which direction and how strongly the light reaches it.
 * The answer comes from casting a ray from the light towards the point and testing it against the
 * other primitives among the context's items. The colour and highlight scale are worked out in
 * prepareLight when the context attaches the light, and the getters return those stored values.
 * Position, size and brightness are read afresh on each request, so they need no new preparation.
 */
#include "KT_ViewLight.h"

#include "KT_BuiltinControls.h"
#include "KT_ControlHelpers.h"
#include "KT_Colour.h"
#include "KT_LitMath.h"
#include "KT_ViewMan.h"
#include "KT_ViewPrimitive.h"
#include "KT_View_Property.h"

#include <algorithm>
#include <cmath>

using namespace KT_Lit;

namespace {

constexpr char kColourNames[][32] = { "Light" };

} // namespace

bool KT_ViewLight::litAtLight(vec3& direction, float& intensity) const
{
    // A point at the light itself has no direction to it: it is lit straight down, unshadowed.
    direction = { 0, 0, -1 };
    intensity = brightness;
    // A light with brightness 0 reports the point as unlit, so the caller skips it.
    return intensity != 0;
}

KT_ViewLight::KT_ViewLight(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_ViewLight>;
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    d.extraFlags = kFlagLight;
    d.numColours = 1;
    d.colourNames = kColourNames;
    initSlots(d);
}

void KT_ViewLight::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_ViewLight>, int(sizeof(KT_ViewLight)), 128, 32,
        0, 6);
}

int KT_ViewLight::getProperties(KT_View_Property* records, int capacity)
{
    // The third number of each record matches the field's initial value. A changed softness shows
    // in the highlights only after prepareLight has run again.
    const KT_View_Property own[] = {
        propertyRecord("x", KT_View_Property::kFloat, &x, -100, 100, 0, 1),
        propertyRecord("y", KT_View_Property::kFloat, &y, -100, 100, 0, 1),
        propertyRecord("z", KT_View_Property::kFloat, &z, -100, 100, 0, 1),
        propertyRecord("brightness", KT_View_Property::kFloat, &brightness, 0, 100, 1, 0.01f),
        propertyRecord("fallOff", KT_View_Property::kFloat, &fallOff, 0, 1, 1, 0.01f),
        propertyRecord("specularity", KT_View_Property::kFloat, &mSpecularity, 0, 1, 1, 0.01f),
        propertyRecord("softness", KT_View_Property::kFloat, &softness, 0, 10, 1, 0.01f),
        propertyRecord("size", KT_View_Property::kFloat, &size, 1, 100, 1, 0.01f),
    };
    return copyProperties(records, capacity, own, int(std::size(own)));
}

const KT_Rect* KT_ViewLight::getPaintBounds()
{
    const KT_ViewControl* parent = parentControl();
    return parent ? parent->getPosition() : &mBounds;
}

bool KT_ViewLight::performEditMenu(vec2 point, bool ownMenu)
{
    // The base heads its own menu with the control's name.
    return KT_ViewControl::performEditMenu(point, ownMenu);
}

void KT_ViewLight::prepareLight()
{
    mColour = getColour(0);
    if (!mColour && mView)
        mColour = mView->findColour("white");
    // The scale multiplies the primitive's highlight exponent, so a softer light gives a wider
    // highlight: softness 0 gives 1, 1 gives 0.5 and 3 gives 0.125.
    mSpecularScale = 1.0f / std::pow(2.0f, softness);
}

vec3 KT_ViewLight::position() const
{
    // Multiplying by the absolute value squares the setting but keeps its sign: x = -10 moves the
    // light 100 units to the left of the centre, and x = 100 moves it 10000 to the right.
    return { mBounds.x + mBounds.w / 2 + x * std::fabs(x), mBounds.y + mBounds.h / 2 + y * std::fabs(y),
        z * std::fabs(z) };
}

bool KT_ViewLight::illuminateHard(KT_Context* context, KT_ViewPrimitive* lit, vec3& direction, float& intensity,
    float px, float py, float pz)
{
    const vec3 light = position();
    const vec3 d = sub({ px, py, pz }, light);
    const float dist2 = lengthSquared(d);
    // Written as a negated test so that a NaN distance is caught too, before the division below.
    if (!(dist2 > 0))
        return litAtLight(direction, intensity);
    const vec3 u = scale(d, 1.0f / std::sqrt(dist2));
    // Without a context there are no occluders and the point is lit. The lit primitive is skipped
    // so that it does not shadow itself.
    for (int i = 0; context && i < context->getItemCount(); ++i) {
        auto* other = dynamic_cast<KT_ViewPrimitive*>(context->getItem(i));
        if (!other || other == lit)
            continue;
        vec3 hit = light;
        float distance = 0;
        // A ray can also strike a primitive beyond the point, so the hit must be nearer the light
        // than the point is. Squared distances are enough: a hit 60 away from the light blocks a
        // point 100 away, as 3600 < 10000.
        if (other->castRay(nullptr, hit, distance, 0, light, u) && lengthSquared(sub(hit, light)) < dist2)
            return false;
    }
    direction = u;
    intensity = brightness;
    return true;
}

bool KT_ViewLight::illuminate(KT_Context* context, KT_ViewPrimitive* lit, vec3& direction, float& intensity,
    float px, float py, float pz)
{
    if (size == 1)
        return illuminateHard(context, lit, direction, intensity, px, py, pz);
    const vec3 light = position();
    const vec3 d = sub({ px, py, pz }, light);
    const float dist2 = lengthSquared(d);
    if (!(dist2 > 0))
        return litAtLight(direction, intensity);
    const vec3 u = scale(d, 1.0f / std::sqrt(dist2));
    float best2 = dist2;
    // Stands for no occluder: at size 10 it gives 1000 / 100 = 10, which is clamped to 1, full
    // brightness.
    float miss = 1000;
    for (int i = 0; context && i < context->getItemCount(); ++i) {
        auto* other = dynamic_cast<KT_ViewPrimitive*>(context->getItem(i));
        if (!other || other == lit)
            continue;
        // A primitive that answers without a point leaves the point itself, which counts as no occluder.
        vec3 hit { px, py, pz };
        float distance = miss;
        // The return value is ignored on purpose: a near miss also reports its distance and
        // closest point, and these shape the soft edge. The occluder with the smallest distance
        // wins, negative values meaning that the ray passes through it.
        other->castRay(nullptr, hit, distance, 0, light, u);
        const float hit2 = lengthSquared(sub(hit, light));
        if (hit2 < dist2 && distance < miss) {
            best2 = hit2;
            miss = distance;
        }
    }
    // The penumbra widens with the ratio of the point's distance to the occluder's.
    const float k = std::clamp(miss / (size * size) * (best2 > 0 ? dist2 / best2 : 1.0f), -1.0f, 1.0f);
    intensity = (k + 1) * brightness / 2;
    direction = normalise(u);
    return intensity != 0;
}
