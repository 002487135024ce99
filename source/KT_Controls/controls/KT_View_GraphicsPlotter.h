#pragma once
// Draws a small scene the engine describes in a data parameter: up to 16
// pictures from the control's 20 graphic slots, each centred at a fractional
// position of the control with its own scale and opacity, over an optional
// background colour. The engine marks the scene as changed; the view timer
// then asks for one redraw and clears the mark. Main thread only.

#include "KT_ViewControl.h"

class KT_View_GraphicsPlotter : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "GraphicsScene";
    static constexpr int kNumGraphics = 20;

    KT_View_GraphicsPlotter(KT_ViewMan* viewMan, const KT_Rect* bounds);
    /** Binds the creator to the "GraphicsScene" type (100 x 103). [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** The background, then the scene's items in order (later ones on top). [main] */
    void draw(KT_Context* context) override;
    /** A scene marked as changed: one redraw, and the mark is cleared. [main] */
    void timer() override;

private:
    /** The bound parameter's scene record; null when unbound or without data. */
    unsigned char* sceneBytes();
};
