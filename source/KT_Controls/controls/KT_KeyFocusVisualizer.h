#pragma once
// The key focus frame: a small button that switches the editor's keyboard
// control on and off, and, while it is on, four corner brackets drawn above
// everything around the control with the keyboard focus, gliding to the next
// one when the focus moves by key (jumping when a click moved it). While one
// exists, controls stop drawing their own focus highlight. Main thread only.

#include "KT_ViewControl.h"

class KT_KeyFocusVisualizer : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "KeyFocusViz";
    enum Colour { kBackgroundOff, kBackgroundOn, kBorderOff, kBorderOn, kFocusFrame };
    enum Graphic { kGraphicBackground, kGraphicForeground, kGraphicOff, kGraphicOn };

    /** Stops the controls drawing their own focus mark (for good: deleting the frame does not undo it). */
    KT_KeyFocusVisualizer(KT_ViewMan* viewMan, const KT_Rect* bounds);
    /** Leaves the view manager's overlay list. [main] */
    ~KT_KeyFocusVisualizer() override;
    /** Binds the creator to the "KeyFocusViz" row of the control-type registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** "Speed", "Excess", "Frame", "Corner", "Border". [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    /** False (a double click arrives as two clicks); logs "NO". [main] */
    bool acceptsDoubleClick() override;
    /** Toggles keyboard control; false: no drag follows. [main] */
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2, int) override {}
    void mouseUp(vec2, int) override {}
    void mouseWheel(float, int) override {}
    /** Follows the view manager's selected control and moves the frame one step. [main] */
    void timer() override;
    /** Background, border and the four graphics by keyboard control. [main] */
    void draw(KT_Context* context) override;
    /** The frame's brackets (transparent around a target that takes no key focus). [main] */
    void drawOnTop(KT_Context* context) override;
    /** The frame's rectangle, which the overlay painting reads; it also becomes the drawn rectangle. */
    void getBounds(KT_Rect& out) const override;
    /** With a target tracked and no selected control left: leaves the overlay list, forgets it. [main] */
    virtual void releaseFocusTarget();

    KT_ViewControl* getFocusTarget() const { return mTarget.get(); }
    const KT_Rect& getCurrentRect() const { return mCurrent; }
    float getProgress() const { return mProgress; }
    /** The eight bracket lines (from, to) of the frame around the current rectangle. [main] */
    void bracketLines(vec2 (&lines)[8][2]) const;

    float speed = 8;
    float excess = 5;
    float frame = 3;
    float corner = 12;
    float border = 1;

private:
    KT_ControlRef<KT_ViewControl> mTarget;
    bool mTracking = false; // a target was taken (it may have been deleted since)
    bool mTargetAcceptsFocus = false;
    KT_Rect mCurrent;
    KT_Rect mTargetRect;
    KT_Rect mStart;
    mutable KT_Rect mDrawn;
    float mProgress = 1;
};
