#pragma once
// The meta range ("MetaRange"): one meta slot of the core module, an XY source driving a target parameter
// with an "Upper" depth (right or top end of the axis) and a "Lower" depth (left or bottom end). A strip
// whose centre is depth zero: a triangle at the top marks Upper, one at the bottom Lower, a sliding
// graphic the target's value and a line where the source puts the target now. The triangles drag the
// depths, the graphic drags the target; double clicks cycle defaults and the full ranges; in edit mode a
// double click asks for the slot's number. Main thread.

#include "KT_ViewControl.h"

class KT_View_MetaRange : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "MetaRange";
    enum Port { kUpper = 0, kLower, kParam };
    enum Part { kNone = -1, kUpperTriangle = 0, kLowerTriangle, kTargetGraphic };
    enum Colour { kBackground = 0, kBorder, kValue, kMetaLine };
    enum Graphic { kRangeBackground = 0, kRangeUpper, kRangeLower, kUniPolar, kBiPolar };
    /** The in-place text input's end (value 0: taken). */
    static constexpr int kMessageTextInput = 68;

    /** Binds the creator into the control registry's "MetaRange" row. [main] */
    static void registerType();
    KT_View_MetaRange(KT_ViewMan* viewMan, const KT_Rect* bounds);

    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    const char* getTypeName() const override { return kTypeName; }
    /** Port 0 also finds the XY source from its name "ML<source><slot>". [main] */
    void connectParameterPort(int port, KT_parameter* parameter) override;
    /** Port 2 (the target's index) sets both depth ranges to the target's width, in this control and, through
        the view interface, in the engine's depth parameters. [main] */
    void setParameterValue(int port, const void* value) override;
    void doubleClick(vec2 point, int modifiers) override;
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2, int) override {}
    bool mouseEnter(vec2 point) override;
    void mouseMoved(vec2 point) override;
    void mouseExit() override;
    void timer() override;
    void draw(KT_Context* context) override;
    void addControl(KT_ViewControl* child, int layers, bool offsetByParent) override;

    /** The part under the point (Part). [main] */
    int hitTest(vec2 point);
    /** The shared double-click counter (all meta ranges step the same cycle). */
    static int getDoubleClickCounter() { return sDoubleClickCounter; }
    static void setDoubleClickCounter(int counter) { sDoubleClickCounter = counter; }

    float getUpper() const { return mUpper; }
    float getLower() const { return mLower; }
    float getUpperMin() const { return mUpperMin; }
    float getUpperMax() const { return mUpperMax; }
    float getLowerMin() const { return mLowerMin; }
    float getLowerMax() const { return mLowerMax; }
    bool isBipolar() const { return mBipolar; }
    const KT_parameter* getTarget() const { return mTarget; }
    const KT_parameter* getSource() const { return mSource; }
    int getHoveredPart() const { return mHovered; }

private:
    float depthX(float value, float minimum, float maximum) const;
    /** The sliding graphic's rectangle; false without a target or graphic. */
    bool targetRect(KT_Rect& out);
    float readValue(const KT_parameter* p);
    void sendTarget(float value);
    void resetRanges();

    static inline int sDoubleClickCounter = 0;
    static inline char sTextInput[32] = {};

    float mUpperMin = -100, mUpperMax = 100, mUpperDefault = 0, mUpper = 0;
    float mLowerMin = -100, mLowerMax = 100, mLowerDefault = 0, mLower = 0;
    int32_t mDragPart = kNone;
    const KT_parameter* mSource = nullptr;
    float mSourceValue = 0;
    const KT_parameter* mTarget = nullptr;
    float mTargetValue = 0;
    float mTargetStart = 0;
    bool mBipolar = false;
    bool mFine = false;
    float mDragStart = 0, mDragMin = 0, mDragMax = 0;
    vec2 mDown { 0, 0 };
    int32_t mHovered = kNone;
};
