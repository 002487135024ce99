#pragma once
// The meta XY pad ("MetaXY"): a horizontal drag moves up to four engine parameters (ports 0 to 3) and a
// vertical drag up to four others (ports 4 to 7), each relative to where it stood at the press; the wheel
// moves the vertical ones and a double click resets them. It draws its images and optionally a
// pan-and-width display of the targets or a grab handle with quadrant indicators, and shows each dragged
// value in the info display through the axis's converter. Targets bind by setup lines or from the other
// selected controls ("assign X/Y from selection"). Main thread.

#include "KT_ViewControl.h"

#include <array>

class KT_View_MetaXY : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "MetaXY";
    enum GraphicSlot { kBackground = 0, kActiveState, kGrabFeedback, kIndicator1 };
    enum DisplayMode { kNoDisplay = 0, kPanWidth, kGrabDisplay, kNothingExtra };

    /** Binds the creator into the control registry's "MetaXY" row. [main] */
    static void registerType();
    KT_View_MetaXY(KT_ViewMan* viewMan, const KT_Rect* bounds);

    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    int getProperties(KT_View_Property* records, int capacity) override;
    const char* getTypeName() const override { return kTypeName; }
    void connectParameterPort(int port, KT_parameter* parameter) override;
    /** Only redraws in the pan-and-width display; the pad keeps no value of its own. [main] */
    void setParameterValue(int port, const void* value) override;
    void doubleClick(vec2 point, int modifiers) override;
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    void mouseWheel(float delta, int modifiers) override;
    void timer() override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;
    void outputSetup(std::FILE* file) override;
    void setProperty(const char* name, int id, const char* value) override;
    bool performEditMenu(vec2 point, bool ownMenu) override;

    /** Binds the parameters of the other selected controls' port 0 to the free ports of the axis. [main] */
    void assignFromSelection(bool yAxis);
    /** The port's engine value in the control's linear scale; 0 for an unbound port. [main] */
    float controlValue(int port);

    float getStepX() const { return mStepX; }
    float getStepY() const { return mStepY; }
    int getDisplayMode() const { return mDisplayMode; }
    float getDisplayLineWidth() const { return mDisplayLineWidth; }
    bool isGrabbed() const { return mGrabbed; }
    float getHandleLevel() const { return mHandleLevel; }
    float getStartValue(int port) const { return mStart[size_t(port)]; }
    /** The drag steps of a parameter range: (X step, Y step). */
    static std::array<float, 2> stepsForRange(float range);

private:
    void send(int port, float value);
    void showValue(int port, float value);
    float position(int port, bool yAxis);

    std::array<float, 8> mStart {}, mMin {}, mMax {};
    float mStepX = 1, mStepY = 1;
    float mSensitivityX = 1, mSensitivityY = 1;
    bool mGrabbed = false, mFine = false, mInvert = false;
    vec2 mDown { 0, 0 }, mCurrent { 0, 0 };
    float mHandleLevel = 0;
    int32_t mDisplayMode = kNoDisplay;
    float mDisplayLineWidth = 1.5f, mDisplayPaddingSides = 0, mDisplayPaddingHigh = 0;
};
