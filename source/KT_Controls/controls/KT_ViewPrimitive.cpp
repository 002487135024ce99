/*
 * Draws a sphere, cylinder or box into an off-screen bitmap by casting one ray straight down per
 * pixel and shading the point it meets. preparePrimitive has to run first: it stores the colours
 * and the geometry taken from the bounds, and later changes to them count only after it runs
 * again. shade asks the lights attached to the context about each point, and they in turn call
 * castRay on the other primitives to find shadows. castRay therefore serves two kinds of caller,
 * the renderer with vertical rays and the lights with slanting ones.
 */
#include "KT_ViewPrimitive.h"

#include "KT_BuiltinControls.h"
#include "KT_ControlHelpers.h"
#include "KT_Colour.h"
#include "KT_LitMath.h"
#include "KT_Log.h"
#include "KT_ViewLight.h"
#include "KT_ViewMan.h"
#include "KT_View_Property.h"

#include <algorithm>
#include <cmath>

using namespace KT_Lit;

namespace {

constexpr int32_t kValueKinds[] = { 1 };
constexpr KT_PortDescriptor kPorts[] = { { 0, "Value", 1, kValueKinds } };
constexpr char kColourNames[][32] = { "Diffuse", "Specular", "Ambient", "Reflection" };
constexpr char kGraphicNames[][32] = { "Shape", "ReflectionMap" };

// "but not offscreen..." could come on every redraw: written the first time, then once every 101.
int sNotOffscreenCountdown = 0;

struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
};

Rgba rgbaOf(const KT_Colour* c)
{
    // A missing colour counts as opaque white, so shade needs no null checks.
    if (!c)
        return {};
    return { c->getRed(), c->getGreen(), c->getBlue(), c->getAlpha() };
}

} // namespace

KT_ViewPrimitive::KT_ViewPrimitive(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_ViewPrimitive>;
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    d.extraFlags = KT_ViewLight::kFlagLight;
    d.numPorts = 1;
    d.portDescriptors = kPorts;
    d.numColours = 4;
    d.colourNames = kColourNames;
    d.numGraphics = 2;
    d.graphicNames = kGraphicNames;
    initSlots(d);
}

void KT_ViewPrimitive::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_ViewPrimitive>, int(sizeof(KT_ViewPrimitive)),
        128, 32, 0x1700, 6);
}

int KT_ViewPrimitive::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    const KT_View_Property own[] = {
        propertyRecord("specular", P::kFloat, &specular, 0, 100, 50, 1),
        propertyRecord("specDepth", P::kFloat, &specDepth, 0, 1, 0.1f, 0.01f),
        propertyRecord("ambient", P::kFloat, &ambient, 0, 1, 0.8f, 0.01f),
        propertyRecord("diffuse", P::kFloat, &diffuse, 0, 1, 0.1f, 0.01f),
        propertyRecord("reflection", P::kFloat, &reflection, 0, 1, 0, 0.01f),
        propertyRecord("baseShape", P::kInt, &baseShape, 0, 3, 0, 1),
        propertyRecord("capStyle", P::kInt, &capStyle, 0, 2, 0, 1),
        propertyRecord("radius", P::kFloat, &radius, 0.2f, 10, 1, 0.1f),
        propertyRecord("bevel", P::kFloat, &bevel, 0, 1, 0.1f, 0.01f),
        propertyRecord("extrusion", P::kFloat, &extrusion, 0, 100, 10, 1),
        propertyRecord("extent1", P::kFloat, &extent1, 0.1f, 1, 0.5f, 0.01f),
        propertyRecord("extent2", P::kFloat, &extent2, 0.1f, 1, 0.4f, 0.01f),
        propertyRecord("parent bounds", P::kBool, &parentBounds, 0, 1, 1, 1),
        propertyRecord("anisotropy_density", P::kFloat, &anisotropyDensity, 0.1f, 4, 1, 0.01f),
        propertyRecord("anisotropy_height", P::kFloat, &anisotropyHeight, 0, 2, 1, 0.01f),
    };
    return copyProperties(records, capacity, own, int(std::size(own)));
}

const void* KT_ViewPrimitive::getPortValue(int)
{
    // Static, because the caller receives a pointer that must stay valid after the return. The
    // same zero serves every port index.
    static const float zero = 0;
    return &zero;
}

const KT_Rect* KT_ViewPrimitive::getPaintBounds()
{
    const KT_ViewControl* parent = parentControl();
    return parent ? parent->getPosition() : &mBounds;
}

bool KT_ViewPrimitive::performEditMenu(vec2 point, bool ownMenu)
{
    // The base heads its own menu with the control's name.
    return KT_ViewControl::performEditMenu(point, ownMenu);
}

void KT_ViewPrimitive::preparePrimitive()
{
    // The slots are read by their position in kColourNames. An empty diffuse slot falls back to
    // the view's white, and the other three fall back to the diffuse colour, so one colour is
    // enough to tint the whole shape.
    mDiffuseColour = getColour(0);
    if (!mDiffuseColour && mView)
        mDiffuseColour = mView->findColour("white");
    mSpecularColour = getColour(1) ? getColour(1) : mDiffuseColour;
    mAmbientColour = getColour(2) ? getColour(2) : mDiffuseColour;
    mReflectionColour = getColour(3) ? getColour(3) : mDiffuseColour;
    // The exponent grows with the square of the setting: specular 50 gives 20 * 20 = 400. Higher
    // values make a smaller highlight.
    mExponent = (0.4f * specular) * (0.4f * specular);
    mWidth = mBounds.w;
    mCx = mBounds.x + mBounds.w / 2;
    mCy = mBounds.y + mBounds.h / 2;
    mTop = extrusion;
    // The extents are half sizes as fractions of the bounds. For a width of 100, extent1 0.5
    // reaches 50 to each side and fills the width, while 1 makes the box twice as wide as the
    // control.
    mXMin = mCx - extent1 * mBounds.w;
    mXMax = mCx + extent1 * mBounds.w;
    mYMin = mCy - extent2 * mBounds.h;
    mYMax = mCy + extent2 * mBounds.h;
    // A width of 100 and a bevel of 0.1 give an edge 2 units wide.
    mBevel = 0.2f * mBounds.w * bevel;
    mPrepared = true;
}

void KT_ViewPrimitive::draw(KT_Context* context) { renderPrimitive(context); }

void KT_ViewPrimitive::renderPrimitive(KT_Context* context)
{
    if (!context)
        return;
    auto* bytes = reinterpret_cast<uint8_t*>(context->getBitmap());
    if (!bytes) {
        // The countdown is shared by the primitives of the whole program, so a message from one
        // also silences the others for the next 100 calls.
        if (sNotOffscreenCountdown < 1) {
            debugPrint("but not offscreen...");
            sNotOffscreenCountdown = 100;
        } else {
            --sNotOffscreenCountdown;
        }
        return;
    }
    if (!mPrepared)
        return;
    const int width = context->getWidth();
    const int height = context->getHeight();
    const int row = context->getRowLength();
    // The origin is cut to whole pixels and turns bitmap positions into the coordinates of the
    // bounds: with an origin of 30, pixel 30 lies at x = 0.
    const int gx = int(context->getOrigin().x);
    const int gy = int(context->getOrigin().y);
    const vec3 down { 0, 0, -1 };
    for (int j = 0; j < height; ++j) {
        // The row length counts pixels of 4 bytes and may differ from the width, so the start of
        // each row is computed from it. Widening to size_t first keeps the product from
        // overflowing an int.
        uint8_t* pixel = bytes + size_t(j) * size_t(row) * 4;
        for (int i = 0; i < width; ++i, pixel += 4) {
            vec3 normal { 0, 0, 1 };
            vec3 hit;
            float distance = 0;
            // The direction is exactly (0, 0, -1), which the cylinder and box tests compare
            // against to take their short path. Pixels the ray misses keep their old contents.
            if (!castRay(&normal, hit, distance, 0, { float(i - gx), float(j - gy), kRayStart }, down))
                continue;
            const vec3 c = shade(context, down, hit, normal);
            // Source-over with coverage 1 (kept general: the old pixel keeps the weight 255 - A).
            constexpr float coverage = 1;
            // Coverage 1 gives a = 255, so the old pixel has weight 0 and (0 + 127) / 256 adds
            // nothing. A channel of 0.5 becomes 128. The channels are clamped because summed
            // lights can exceed 1, which would not fit a byte.
            const int a = int(std::clamp(255 * coverage, 0.0f, 255.0f) + 0.5f);
            const float channels[3] = { c.x, c.y, c.z };
            for (int k = 0; k < 3; ++k)
                pixel[k] = uint8_t((pixel[k] * (255 - a) + 127) / 256
                    + int(std::clamp(channels[k], 0.0f, 1.0f) * float(a) + 0.5f));
            pixel[3] = uint8_t((pixel[3] * (255 - a) + 127) / 256 + a);
        }
    }
}

// Tests a ray against the chosen shape; a baseShape that is neither cylinder nor box is treated as
// a sphere. The normal may be null, as in the lights' shadow tests. What a miss leaves in hit and
// distance depends on the shape, so callers set both beforehand. The flag has no effect on the
// result.
bool KT_ViewPrimitive::castRay(vec3* normal, vec3& hit, float& distance, int flag, const vec3& origin,
    const vec3& direction) const
{
    if (baseShape == kShapeCylinder)
        return castRayCylinder(normal, hit, distance, flag, origin, direction);
    if (baseShape == kShapeBox)
        return castRayBox(normal, hit, distance, flag, origin, direction);
    return castRaySphere(normal, hit, distance, origin, direction);
}

// Finds the point of the ray nearest the centre and compares its distance with the radius. On a
// miss that nearest point is still returned with a positive distance, which soft lights use to
// tell how narrowly the sphere was passed.
bool KT_ViewPrimitive::castRaySphere(vec3* normal, vec3& hit, float& distance, const vec3& o, const vec3& d) const
{
    const vec3 centre { mCx, mCy, mTop };
    const float r = mWidth * radius;
    const float dd = dot(d, d);
    // A direction of zero length would divide by 0, so the origin itself is then tested.
    const float t = dd > 0 ? dot(sub(centre, o), d) / dd : 0;
    const vec3 q = KT_Lit::add(o, scale(d, t));
    const float dist = std::sqrt(lengthSquared(sub(centre, q)));
    distance = dist - r;
    if (dist > r) {
        hit = q;
        return false;
    }
    // Steps back from the nearest point by half the chord to reach the near surface: with radius 5
    // and distance 3 the step is 4. This needs a direction of unit length.
    hit = sub(q, scale(d, std::sqrt(r * r - dist * dist)));
    if (normal)
        *normal = normalise(sub(hit, centre));
    return true;
}

// The cylinder stands upright on z = 0 and ends at mTop, with its radius taken from the width and
// extent2. The order of the tests matters: vertical rays first, then level ones, then the caps,
// then the side.
bool KT_ViewPrimitive::castRayCylinder(vec3* normal, vec3& hit, float& distance, int, const vec3& o,
    const vec3& d) const
{
    const float r = mWidth * extent2;
    const vec3 k { mCx, mCy, mTop };
    bool parallel = false;
    float t0 = 0;
    vec3 p0 = o;
    // Finds where the ray crosses the plane of the top. Slopes below 0.001 are treated as level so
    // that the division stays bounded; a level ray already at that height keeps its origin as the
    // crossing.
    if (std::fabs(d.z) >= 0.001f) {
        t0 = (mTop - o.z) / d.z;
        p0 = KT_Lit::add(o, scale(d, t0));
    } else if (o.z != mTop) {
        parallel = true;
    }
    const float top2 = parallel ? 0 : lengthSquared(sub(k, p0));
    if (!parallel && d.x == 0 && d.y == 0 && d.z == -1 && top2 < r * r) {
        if (normal)
            *normal = capNormal(k, p0);
        // Negative inside the rim: 30 units off the axis with radius 40 gives -10.
        distance = std::sqrt(top2) - r;
        hit = p0;
        return true;
    }
    // Closest approach of the ray to the axis line.
    const vec3 a = sub(o, k);
    const float b = dot(a, d);
    const float dd = dot(d, d);
    // This is the squared horizontal length of the direction. Near 0 the ray runs along the axis
    // and has no single closest approach, so s stays 0 and the origin's own distance from the axis
    // is used.
    const float q = dd - d.z * d.z;
    float s = 0;
    float u = a.z;
    if (q >= 0.001f) {
        s = (d.z * a.z - b) / q;
        // Height on the axis, measured from the top: 0 is the top and -mTop the base. The range
        // tests for level rays below depend on this.
        u = (dd * a.z - b * d.z) / q;
    } else if (d.z > 1) {
        u = b / d.z;
    }
    const vec3 nearest = KT_Lit::add(a, scale(d, s));
    const float dist = std::sqrt(nearest.x * nearest.x + nearest.y * nearest.y + (nearest.z - u) * (nearest.z - u));
    distance = dist - r;
    // A level ray cannot cross the caps, so it hits only if its closest approach lies between base
    // and top and within the radius. The hit is then moved back by half the chord, as for the
    // sphere.
    if (parallel) {
        hit = KT_Lit::add(o, scale(d, s));
        if (u <= 0 && mTop + u >= 0 && dist < r) {
            hit = sub(hit, scale(d, std::sqrt(r * r - dist * dist)));
            if (normal)
                *normal = normalise({ hit.x - mCx, hit.y - mCy, 0 });
            return true;
        }
        if (u <= 0 && mTop + u < 0)
            distance = std::max(-(mTop + u), dist);
        if (u > 0)
            distance = std::max(-u, dist);
        return false;
    }
    bool hasBottom = true;
    float t1 = 0;
    vec3 p1 = o;
    if (std::fabs(d.z) >= 0.001f) {
        t1 = -o.z / d.z;
        p1 = KT_Lit::add(o, scale(d, t1));
    } else if (o.z != 0) {
        hasBottom = false;
    }
    // A descending ray can enter through the top. If its closest approach to the axis comes before
    // that crossing (s < t0), it lies above the solid, so the distance is taken from the crossing
    // to the rim instead.
    if (d.z < 0 && top2 < r * r) {
        if (s < t0 && distance != 0)
            distance = std::sqrt(top2) - r;
        hit = p0;
        if (normal)
            *normal = capNormal(k, p0);
        return true;
    }
    const float bottom2 = lengthSquared(sub({ mCx, mCy, 0 }, p1));
    // The mirror case: a rising ray enters through the base, and the normal points down.
    if (d.z > 0 && hasBottom && bottom2 < r * r) {
        if (s < t1 && distance != 0)
            distance = std::sqrt(bottom2) - r;
        hit = p1;
        if (normal)
            *normal = { 0, 0, -1 };
        return true;
    }
    // Neither cap was hit, so what remains is a ray whose closest approach lies between the two
    // planes and inside the radius. Both orders are tested because t0 comes first for a descending
    // ray and t1 for a rising one.
    if (((s > t0 && s < t1) || (s > t1 && s < t0)) && distance < 0) {
        // A side hit: the ray's point nearest the axis stands for where it meets the cylinder, so that
        // shadow tests can tell whether it lies before the lit point.
        hit = KT_Lit::add(o, scale(d, s));
        if (normal)
            *normal = normalise({ hit.x - mCx, hit.y - mCy, 0 });
        return true;
    }
    // Far above the 1000 that a soft light starts from, so this miss is not taken for an occluder.
    // The hit is left as the caller set it.
    distance = 10000;
    return false;
}

bool KT_ViewPrimitive::castRayBox(vec3* normal, vec3& hit, float& distance, int, const vec3& o, const vec3& d) const
{
    // Rays straight down need only a test of the rectangle. A miss here writes neither hit nor
    // distance.
    if (d.z == -1) {
        if (!(o.x > mXMin && o.x < mXMax && o.y > mYMin && o.y < mYMax))
            return false;
        hit = { o.x, o.y, mTop };
        if (normal) {
            vec3 n = capNormal({ mCx, mCy, mTop }, hit);
            // Within the bevel the normal leans outwards, from level at the edge to upright at its
            // inner border. With b = 2 and a point 0.5 from the left edge, n.x is -0.75 and n.z is
            // 0.25. The y edges multiply n.z instead of replacing it, so both slopes combine at a
            // corner. A bevel of 0 does not divide, because e is above 0 here.
            const float b = mBevel;
            if (float e = o.x - mXMin; e < b) {
                n.x = e / b - 1;
                n.z = e / b;
            }
            if (float e = mXMax - o.x; e < b) {
                n.x = 1 - e / b;
                n.z = e / b;
            }
            if (float e = o.y - mYMin; e < b) {
                n.y = e / b - 1;
                n.z = n.z * e / b;
            }
            if (float e = mYMax - o.y; e < b) {
                n.y = 1 - e / b;
                n.z = n.z * e / b;
            }
            *normal = n.z != 1 ? normalise(n) : n;
        }
        return true;
    }
    distance = 0;
    const vec3 s = o;
    // Slanting rays are tested as a segment 4000 times the length of the direction, so a box
    // further away is not found.
    const vec3 e = KT_Lit::add(o, scale(d, 4000));
    const float lo[3] = { mXMin, mYMin, 0 };
    const float hi[3] = { mXMax, mYMax, mTop };
    const float sv[3] = { s.x, s.y, s.z };
    const float ev[3] = { e.x, e.y, e.z };
    // If both ends lie beyond the same face, the segment cannot touch the box.
    for (int axis = 0; axis < 3; ++axis)
        if ((sv[axis] < lo[axis] && ev[axis] < lo[axis]) || (sv[axis] > hi[axis] && ev[axis] > hi[axis])) {
            distance = 100;
            return false;
        }
    bool inside = true;
    for (int axis = 0; axis < 3; ++axis)
        inside = inside && sv[axis] > lo[axis] && sv[axis] < hi[axis];
    // For a ray that starts inside, the hit is the start itself and the normal is not written. A
    // soft light then sees an occluder at distance 0 and uses a ratio of 1.
    if (inside) {
        hit = s;
        distance = -100;
        return true;
    }
    // Faces in the order z, x, y: the one facing the segment's start on each axis.
    const int order[3] = { 2, 0, 1 };
    for (int axis : order) {
        const float dir = ev[axis] - sv[axis];
        const bool low = dir >= 0;
        const float plane = low ? lo[axis] : hi[axis];
        // The start and end must lie strictly on opposite sides of the plane. That also rules out
        // dir = 0 before the division below.
        if (!((sv[axis] < plane && ev[axis] > plane) || (sv[axis] > plane && ev[axis] < plane)))
            continue;
        const float t = (plane - sv[axis]) / dir;
        float at[3];
        for (int c = 0; c < 3; ++c)
            at[c] = sv[c] + (ev[c] - sv[c]) * t;
        // Set to the exact plane so that rounding in the interpolation does not move the hit off
        // the face.
        at[axis] = plane;
        bool within = true;
        for (int c = 0; c < 3; ++c)
            if (c != axis)
                within = within && at[c] > lo[c] && at[c] < hi[c];
        // The crossing lies outside the face, so another axis may still hold the entry. A box is
        // convex and has one entry point, so the first face that passes is the answer.
        if (!within)
            continue;
        hit = { at[0], at[1], at[2] };
        // A fixed value that marks a full hit, not a measured depth; misses use 100 in the same
        // way.
        distance = -100;
        if (normal) {
            vec3 n;
            (axis == 0 ? n.x : axis == 1 ? n.y : n.z) = low ? -1.0f : 1.0f;
            *normal = n;
        }
        return true;
    }
    distance = 100;
    return false;
}

// Gives the surface normal of a top at point p around the centre k. The vector a points from p
// towards the centre, which makes the dish lean inwards. Cap styles other than dish and ripples
// are flat.
vec3 KT_ViewPrimitive::capNormal(const vec3& k, const vec3& p) const
{
    const vec3 a = sub(k, p);
    if (capStyle == kCapDish) {
        const float g = mWidth * radius;
        // The dish is part of a sphere of radius g. With g = 100 and a point 60 from the centre,
        // the height is 80 and the normal leans by 0.6 against 0.8. Beyond the sphere's radius
        // there is no root, and the cap is level.
        const float rest = g * g - lengthSquared(a);
        if (rest < 0)
            return { 0, 0, 1 };
        const float z = std::sqrt(rest);
        return normalise({ a.x, a.y, z });
    }
    if (capStyle == kCapRipples) {
        const float r = std::sqrt(lengthSquared(a));
        if (r == 0)
            return { 0, 0, 1 }; // the waves' centre is level
        // The waves repeat every 2 pi / anisotropyDensity units. A larger anisotropyHeight adds
        // weight to z, so the normals stand more upright and the waves look shallower.
        const float s = std::sin(anisotropyDensity * r);
        const float c = std::cos(anisotropyDensity * r);
        return normalise({ a.x / r * s, a.y / r * s, anisotropyHeight * (1 + c) });
    }
    return { 0, 0, 1 };
}

// Starts from the ambient light and adds a diffuse and a highlight part for each light that
// reaches the point. The sum is not limited here; renderPrimitive clamps it.
vec3 KT_ViewPrimitive::shade(KT_Context* context, const vec3& view, const vec3& p, const vec3& n)
{
    const Rgba amb = rgbaOf(mAmbientColour);
    const Rgba dif = rgbaOf(mDiffuseColour);
    const Rgba spe = rgbaOf(mSpecularColour);
    vec3 acc { ambient * amb.r, ambient * amb.g, ambient * amb.b };
    // Lights come from the context's attachments, while the shapes that may block them come from
    // its items.
    for (int i = 0; context && i < context->getAttachmentCount(); ++i) {
        auto* light = dynamic_cast<KT_ViewLight*>(context->getAttachment(i));
        if (!light)
            continue;
        vec3 l;
        float intensity = 0;
        if (!light->illuminate(context, this, l, intensity, p.x, p.y, p.z))
            continue;
        // The light's direction runs towards the surface, so the sign is turned: a light straight
        // above a level top gives 1, and one behind the surface gives a negative value and no
        // diffuse part.
        const float facing = -dot(l, n);
        const float diff = diffuse * dif.a * facing;
        const Rgba lc = rgbaOf(light->getLightColour());
        const float lit = intensity * lc.a;
        if (diff > 0) {
            // The diffuse weight enters twice (in diff and again here); the looks of existing skins rely on it.
            const float w = lit * diff * diffuse;
            acc = KT_Lit::add(acc, { dif.r * lc.r * w, dif.g * lc.g * w, dif.b * lc.b * w });
        }
        // The highlight is added whether or not the diffuse term was.
        const vec3 halfway = normalise(KT_Lit::add(l, view));
        const float s = -dot(halfway, n);
        // Keeps a negative base away from pow, which would return NaN for a fractional exponent.
        if (s > 0) {
            // A specular setting of 50 with a light of softness 1 raises s to 400 * 0.5 = 200.
            const float h = std::pow(s, mExponent * light->getSpecularScale()) * lit;
            const float weighted = light->getSpecularity() * h * spe.a;
            acc = KT_Lit::add(acc, { spe.r * lc.r * weighted, spe.g * lc.g * weighted, spe.b * lc.b * weighted });
        }
    }
    return acc;
}
