#pragma once
// Image filters: invisible controls that a skin places inside a pane which
// renders off screen. When the pane paints, each filter rewrites in place the
// pixels the pane has drawn before it, then paints as any control (normally
// nothing). The standard filter adjusts brightness and contrast, gamma, blur,
// noise, hue, saturation and value, lays a colour over the picture and fades
// it; the bump filter lights the picture as a relief of its alpha; the shadow
// filter adds a directional highlight and shade and a soft drop shadow; the
// noise filter fills the picture with fractal Perlin noise. Their settings are
// property records (setup-script PROPERTY lines). Main thread only.

#include "KT_ViewControl.h"

#include <cstdint>

/** What the four filters share: the control flags, the gate and the choice of the bitmap to work on. */
class KT_View_GraphicFilter : public KT_ViewControl {
public:
    /** The control flag panes read to count effect children (it also colours the edit frame). */
    static constexpr int32_t kFlagImageFilter = 0x8000;

protected:
    /** A filter named "<type> <id>" with the colour slots given and no graphic slots. [main] */
    KT_View_GraphicFilter(KT_ViewMan* viewMan, const KT_Rect* bounds, const char* typeName, int numColours,
        const char (*colourNames)[32]);
    /** Whether the filter works in this paint: visible, out of edit mode, and the rectangle meeting the
        region (touching edges count). [main] */
    bool passesGate(const KT_Rect& rect, const KT_Rect& region) const;
    /** The painted context when its bitmap has the parent's width and height, else the parent's off-screen
        context; null without either. [main] */
    KT_Context* chooseTarget(KT_Context* painted);
    /** The parent's off-screen context; null without a parent or context. [main] */
    KT_Context* parentOffScreenContext();
    /** The parent's bounds; the own bounds without a parent. [main] */
    const KT_Rect* parentBoundsOrOwn();
    /** Binds a filter's creator to its registry row (128 x 32, no label, menu group 6). [main] */
    static void bindFilterType(const char* typeName, KT_ControlCreator creator, int instanceSize);
    /** A property record with its step. [any] */
    static KT_View_Property record(const char* name, KT_View_Property::Kind kind, void* value, float minimum,
        float maximum, float defaultValue, float step, const KT_View_Property::ItemName* items = nullptr);
    /** Copies the class's records into the caller's table; how many fitted. [any] */
    static int copyRecords(KT_View_Property* records, int capacity, const KT_View_Property* own, int count);
};

/** "StandardFilter": brightness and contrast, gamma, blur, noise, hue/saturation/value, a colour overlay
    with a blend mode and a fade, each step only when its setting asks for a change. */
class KT_View_StandardFilter : public KT_View_GraphicFilter {
public:
    static constexpr const char* kTypeName = "StandardFilter";

    KT_View_StandardFilter(KT_ViewMan* viewMan, const KT_Rect* bounds);
    static KT_GuiObject* create(void* viewMan, const float* bounds);
    /** Binds the creator to the "StandardFilter" row of the control-type registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** "alpha", "brightness", "contrast", "gamma", "noise", "gauss", "hue", "saturation", "value",
        "Colour BlendMode". [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    /** The parent's bounds; the own bounds without a parent. [main] */
    const KT_Rect* getPaintBounds() override { return parentBoundsOrOwn(); }
    /** Filters the target bitmap (logging "Standard on NULL" when the target has none), then paints as the
        base. [main] */
    void paintTree(KT_Context* context, const KT_Rect& clip, bool drawSelf, bool drawOverlays,
        bool withSiblings) override;

    float brightness = 0; // -1 ... 1
    float contrast = 0;   // -1 ... 1
    float gamma = 1;      // 0 ... 2
    float noise = 0;      // 0 ... 1
    float gauss = 1;      // blur radius in pixels; blurs only above 1
    float hue = 0;        // shift in turns
    float saturation = 0; // added to each pixel's saturation
    float value = 0;      // added to each pixel's value
    float alpha = 1;      // final fade
    int32_t blendMode = 4; // of the overlay ("overlay")

private:
    void filter(KT_Context* target);
};

/** "BumpFilter": lights the picture of its parent's off-screen bitmap as a relief of its alpha. */
class KT_View_BumpFilter : public KT_View_GraphicFilter {
public:
    static constexpr const char* kTypeName = "BumpFilter";

    KT_View_BumpFilter(KT_ViewMan* viewMan, const KT_Rect* bounds);
    static KT_GuiObject* create(void* viewMan, const float* bounds);
    /** Binds the creator to the "BumpFilter" row of the control-type registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** "highLight", "shade". [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    const KT_Rect* getPaintBounds() override { return parentBoundsOrOwn(); }
    /** Lights the parent's off-screen bitmap ("Bump on NULL" when it has no bitmap), then paints as the
        base. [main] */
    void paintTree(KT_Context* context, const KT_Rect& clip, bool drawSelf, bool drawOverlays,
        bool withSiblings) override;
    /** The relief lighting on the whole bitmap of the context; nothing without one. [main] */
    virtual void bump(KT_Context* context);

    float highLight = 1;
    float shade = 1;
};

/** "Shadow": a directional highlight and shade inside the picture's shapes and a soft black drop shadow
    under them, from the bitmap's alpha through a mask of its own. */
class KT_View_Shadow : public KT_View_GraphicFilter {
public:
    static constexpr const char* kTypeName = "Shadow";

    KT_View_Shadow(KT_ViewMan* viewMan, const KT_Rect* bounds);
    /** Frees the mask. [main] */
    ~KT_View_Shadow() override;
    static KT_GuiObject* create(void* viewMan, const float* bounds);
    /** Binds the creator to the "Shadow" row of the control-type registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** "angle", "distance", "blur", "alpha", "inside", "ParentBounds", "highLight", "shade", "depth",
        "softness". [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    /** The parent's bounds with parentBounds set and a parent; else the own bounds. [main] */
    const KT_Rect* getPaintBounds() override;
    /** Shadows the target bitmap when the parent's bounds meet the region, then paints as the base. [main] */
    void paintTree(KT_Context* context, const KT_Rect& clip, bool drawSelf, bool drawOverlays,
        bool withSiblings) override;
    /** The mask := the context's alpha, climbing from the edges that face the light of direction turn (in
        turns, 0 from below). [main] */
    virtual void prepareLightMask(KT_Context* context, float turn);
    /** Smooths the mask, scaling by gain in each of its four walks. [main] */
    virtual void blurMask(float k, float gain);
    /** The highlight, shade and drop-shadow passes on the context's bitmap; logs and does nothing without
        one, or when no mask can be had. [main] */
    virtual void paintShadow(KT_Context* context);

    int32_t getMaskWidth() const { return maskWidth; }
    int32_t getMaskHeight() const { return maskHeight; }

    float angle = 45;      // light direction in degrees
    float distance = 3;    // drop-shadow offset in pixels
    float blur = 0.5f;     // drop-shadow softness, 0 ... 1
    float alpha = 0.8f;    // drop-shadow opacity; 0 switches it off
    bool inside = false;   // stored and written; draws nothing differently
    bool parentBounds = true;
    float highLight = 0;   // only the whole part counts
    float shade = 0;       // only the whole part counts
    float depth = 0;       // how far the light mask reaches into the shapes, 0 ... 1
    float softness = 0;    // how slowly it falls behind a peak, 0 ... 1

private:
    bool fitMask(int width, int height);

    int32_t maskWidth = 0;
    int32_t maskHeight = 0;
    uint8_t* mask = nullptr; // maskWidth x maskHeight, tracked memory
};

/** "PNoise": fills the picture of its parent's off-screen bitmap with fractal Perlin noise, grey or through
    its "NoiseGradient" colour, keeping the picture's alpha. */
class KT_View_PNoise : public KT_View_GraphicFilter {
public:
    static constexpr const char* kTypeName = "PNoise";

    KT_View_PNoise(KT_ViewMan* viewMan, const KT_Rect* bounds);
    static KT_GuiObject* create(void* viewMan, const float* bounds);
    /** Binds the creator to the "PNoise" row of the control-type registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** "Octaves", "Alpha", "Beta", "zoomX", "zoomY", "ParentBounds". [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    /** The parent's bounds with parentBounds set and a parent; else the own bounds. [main] */
    const KT_Rect* getPaintBounds() override;
    /** Fills the parent's off-screen bitmap ("Perlin on NULL" when it has none), then paints as the base. */
    void paintTree(KT_Context* context, const KT_Rect& clip, bool drawSelf, bool drawOverlays,
        bool withSiblings) override;

    int32_t octaves = 8;
    float noiseAlpha = 2;
    bool parentBounds = true;
    float beta = 2;
    float zoomX = 1;
    float zoomY = 1;
};
