#pragma once
// A polar control: a ball on a round face whose direction around the centre
// is one parameter (the angle, clockwise from the upper left) and whose
// distance from the centre another (the radius). Dragging the ball sets both,
// dragging elsewhere turns the angle, double clicks in the corners and the
// centre jump to fixed positions; a meter graphic shows two read-only
// parameters the same way. Main thread only.

#include "KT_ViewControl.h"

class KT_View_RadiusDial : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "RadiusDial";
    enum Port { kAngle, kRadius, kAngleMeter, kRadiusMeter };
    enum Graphic { kGraphicBackground, kGraphicBall, kGraphicMeter };

    KT_View_RadiusDial(KT_ViewMan* viewMan, const KT_Rect* bounds);
    /** Binds the creator to the "RadiusDial" row of the control-type registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** Angle and radius ports take their parameter's range (the angle also its drag step). [main] */
    void connectParameterPort(int port, KT_parameter* parameter) override;
    void setParameterValue(int port, const void* value) override;
    /** The fixed positions of the corner and centre zones. [main] */
    void doubleClick(vec2 point, int modifiers) override;
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    /** One more drag step at the release point. [main] */
    void mouseUp(vec2 point, int modifiers) override;
    /** Follows the meter parameters. [main] */
    void timer() override;
    void draw(KT_Context* context) override;

    /** The drag step for an angle range: coarser for wide ranges, finer for narrow ones. [any] */
    static float dragStepFor(float range);
    /** The rectangle of a graphic of that size placed by the value pair; false when the maxima give no
        placement (angle maximum or radius maximum 0). [main] */
    bool place(float width, float height, float angle, float radius, KT_Rect& out) const;
    /** The angle wrapped into 0 ... maximum (both ends included); unchanged for a maximum of 0 or less. */
    float wrapAngle(float angle) const;

    float getAngle() const { return mAngle; }
    float getRadius() const { return mRadius; }
    float getAngleMeter() const { return mAngleMeter; }
    float getAngleStep() const { return mAngleStep; }
    int getDragMode() const { return mDragMode; }

private:
    void dragTo(vec2 point);

    float mAngleMin = 0;
    float mAngleMax = 100;
    float mRadiusMin = 0;
    float mRadiusMax = 100;
    float mAngle = 50;
    float mRadius = 50;
    float mAngleMeter = 0;
    float mRadiusMeter = 0;
    int mDragMode = 0;
    float mStartAngle = 0;
    vec2 mDownPoint;
    vec2 mLastMouse;
    vec2 mBallCentre;
    float mAngleStep = 1;
};
