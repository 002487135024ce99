#pragma once
// An invisible control that lights the lit shape primitives of the pane it
// sits in: a point light (size 1, hard shadows) or an area light (soft
// shadows) above the editor plane. The pane that paints through its own
// off-screen context puts it in that context's attachment list; primitives then
// ask it how strongly, and from where, it lights a point. Main thread only.

#include "KT_Context.h"
#include "KT_ViewControl.h"

class KT_ViewPrimitive;

class KT_ViewLight : public KT_ViewControl, public KT_IContextClient {
public:
    static constexpr const char* kTypeName = "ViewLight";
    /** Marks lights and primitives as effect children of a pane. */
    static constexpr int32_t kFlagLight = 0x10000;

    KT_ViewLight(KT_ViewMan* viewMan, const KT_Rect* bounds);
    /** Binds the creator to the "ViewLight" row of the control-type registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** "x", "y", "z", "brightness", "fallOff", "specularity", "softness", "size". [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    /** The parent's rectangle, so a redraw of the light repaints everything it lights. [main] */
    const KT_Rect* getPaintBounds() override;
    /** The base's editor items, under a title with the control's name when the menu is its own. [main] */
    bool performEditMenu(vec2 point, bool ownMenu) override;
    /** Draws nothing. [main] */
    void draw(KT_Context*) override {}

    /** The context attached the light: prepareLight. [main] */
    void attachedToContext() override { prepareLight(); }

    /** Lighting request of the primitive lit at point: soft unless size is 1. Writes the unit direction
        from the light to the point and the intensity; false when the point gets no light. [main] */
    virtual bool illuminate(KT_Context* context, KT_ViewPrimitive* lit, vec3& direction, float& intensity,
        float x, float y, float z);
    /** Point-light request: false (outputs untouched) when another primitive of the context stands
        between the light and the point, else the brightness. [main] */
    virtual bool illuminateHard(KT_Context* context, KT_ViewPrimitive* lit, vec3& direction, float& intensity,
        float x, float y, float z);
    /** 1 / 2^softness, as prepared. [main] */
    virtual float getSpecularScale() const { return mSpecularScale; }
    virtual float getSpecularity() const { return mSpecularity; }
    /** The resolved "Light" colour ("white" when the slot is empty); null before preparation. [main] */
    virtual KT_Colour* getLightColour() const { return mColour; }
    /** Resolves the colour and the highlight scale. [main] */
    virtual void prepareLight();

    /** The light's position now: its centre plus (x|x|, y|y|) at height z|z|. [main] */
    vec3 position() const;

    float x = 0;
    float y = 0;
    float z = 0;
    float brightness = 1;
    float fallOff = 1;
    float softness = 1;
    float size = 1;

private:
    bool litAtLight(vec3& direction, float& intensity) const;

    float mSpecularity = 1;
    float mSpecularScale = 0.5f;
    KT_Colour* mColour = nullptr;
};
