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
    const KT_Rect* parentBounds();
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
    const KT_Rect* getPaintBounds() override { return parentBounds(); }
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
    const KT_Rect* getPaintBounds() override { return parentBounds(); }
    /** Lights the parent's off-screen bitmap ("Bump on NULL" when it has no bitmap), then paints as the
        base. [main] */
    void paintTree(KT_Context* context, const KT_Rect& clip, bool drawSelf, bool drawOverlays,
        bool withSiblings) override;
    /** The relief lighting on the whole bitmap of the context; nothing without one. [main] */
    virtual void bump(KT_Context* context);

    float highLight = 1;
    float shade = 1;
};
