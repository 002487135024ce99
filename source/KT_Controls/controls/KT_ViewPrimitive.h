#pragma once
// A lit, three-dimensional-looking shape (sphere, upright cylinder or bevelled
// box) that a small ray tracer draws into the software bitmap of the pane's
// off-screen context: one ray straight down per pixel of that bitmap, each hit
// shaded with an ambient term and, per light of the context, a diffuse and a
// highlight term; other primitives of the context cast the shadows. It has no
// interaction of its own. Main thread only.

#include "KT_Context.h"
#include "KT_ViewControl.h"

class KT_ViewPrimitive : public KT_ViewControl, public KT_IContextClient {
public:
    static constexpr const char* kTypeName = "ViewPrimitive";
    static constexpr int kShapeCylinder = 1;
    static constexpr int kShapeBox = 2;
    static constexpr int kCapDish = 0;
    static constexpr int kCapRipples = 1;
    static constexpr int kCapFlat = 2;
    /** Height at which the drawing rays start. */
    static constexpr float kRayStart = 1000;

    KT_ViewPrimitive(KT_ViewMan* viewMan, const KT_Rect* bounds);
    /** Binds the creator to the "ViewPrimitive" row of the control-type registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    int getProperties(KT_View_Property* records, int capacity) override;
    /** Always 0: the port only carries a binding. [main] */
    const void* getPortValue(int port) override;
    bool mouseDown(vec2, int) override { return false; }
    void mouseDrag(vec2, int) override {}
    void mouseUp(vec2, int) override {}
    void mouseWheel(float, int) override {}
    /** The parent's rectangle: the primitive may paint (and shadow) anywhere in it. [main] */
    const KT_Rect* getPaintBounds() override;
    /** renderPrimitive. [main] */
    void draw(KT_Context* context) override;
    void boundsChanged() override {}
    bool performEditMenu(vec2 point, bool ownMenu) override;

    /** The context added the primitive to its items: preparePrimitive. [main] */
    void addedToContext() override { preparePrimitive(); }

    /** Normal of the top surface at point p, by cap style, around the top centre k. [main] */
    virtual vec3 capNormal(const vec3& k, const vec3& p) const;
    virtual bool castRayCylinder(vec3* normal, vec3& hit, float& distance, int flag, const vec3& origin,
        const vec3& direction) const;
    virtual bool castRayBox(vec3* normal, vec3& hit, float& distance, int flag, const vec3& origin,
        const vec3& direction) const;
    /** Whether the ray meets the shape; hit: where it does (or the ray's point nearest to the shape), distance:
        signed, negative when the ray passes through it. The normal is written only when asked for. [main] */
    virtual bool castRay(vec3* normal, vec3& hit, float& distance, int flag, const vec3& origin,
        const vec3& direction) const;
    /** Colour of point p with normal n seen along view, lit by the context's lights (not limited). [main] */
    virtual vec3 shade(KT_Context* context, const vec3& view, const vec3& p, const vec3& n);
    /** Ray-traces the shape into the context's software bitmap; logs "but not offscreen..." without one and
        draws nothing before it was prepared. [main] */
    virtual void renderPrimitive(KT_Context* context);
    /** Resolves colours and works out the geometry from the properties and the rectangle. [main] */
    virtual void preparePrimitive();

    bool isPrepared() const { return mPrepared; }

    float specular = 5;
    float specDepth = 0.3f;
    float ambient = 0.1f;
    float diffuse = 0.6f;
    float reflection = 0.1f;
    int32_t baseShape = kShapeCylinder;
    int32_t capStyle = kCapFlat;
    float radius = 0.5f;
    float bevel = 0;
    float extrusion = 10;
    float extent1 = 0.5f;
    float extent2 = 0.4f;
    bool parentBounds = false;
    float anisotropyDensity = 0.01f;
    float anisotropyHeight = 2;

private:
    bool castRaySphere(vec3* normal, vec3& hit, float& distance, const vec3& origin, const vec3& direction) const;

    // Prepared state.
    bool mPrepared = false;
    KT_Colour* mDiffuseColour = nullptr;
    KT_Colour* mSpecularColour = nullptr;
    KT_Colour* mAmbientColour = nullptr;
    KT_Colour* mReflectionColour = nullptr;
    float mExponent = 0;
    float mCx = 0;
    float mCy = 0;
    float mTop = 0;
    float mXMin = 0;
    float mXMax = 0;
    float mYMin = 0;
    float mYMax = 0;
    float mBevel = 0;
    float mWidth = 0;
};
