#pragma once
// A small knob that, besides editing its own parameter, records into a row of
// step parameters while the engine advances through them: with Command held a
// drag sets a record value, and every editor tick writes it into the step after
// the one that the "RecStep" meter reports. A step's parameter is the
// "RecParam" parameter's id plus the step number times an id offset. Without
// Command it is a plain knob; a "Menu" parameter's entry names its label.
// Main thread only.

#include "KT_MenuPortNames.h"
#include "KT_ViewControl.h"

#include <cstdint>
#include <string>
#include <vector>

class KT_View_Rec_Knob : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "Rec_Knob";
    /** The edit menu's "Param +n" items and the context command of the Menu port. */
    static constexpr int kCommandOptions = 5;
    enum Port { kPortValue = 0, kPortMenu, kPortRecParam, kPortRecStep };
    enum Armed { kIdle = 0, kRequested = 1, kRecording = 2 };

    KT_View_Rec_Knob(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_View_Rec_Knob() override;
    /** Binds the creator to the "Rec_Knob" row of the control-type registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** Port 0: range, default and drag step; port 1: the name list and the menu minimum; then the base. */
    void connectParameterPort(int port, KT_parameter* parameter) override;
    /** Port 0: the value as it comes; port 1: the Menu entry and the label; ports 2 and 3: nothing. */
    void setParameterValue(int port, const void* value) override;
    void doubleClick(vec2 point, int modifiers) override;
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    /** While armed and visible: recording runs, into the step after the reported one. [main] */
    void timer() override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;
    /** A label child shows the current Menu entry. [main] */
    void addControl(KT_ViewControl* child, int layers, bool offsetByParent) override;
    /** The base's lines, then always the id offset line. [main] */
    void outputSetup(std::FILE* file) override;
    void setProperty(const char* name, int id, const char* value) override;
    /** The base's UI-editor items, then the "Rec Param Offset" submenu. [main] */
    bool performEditMenu(vec2 point, bool ownMenu) override;
    /** Writes the record value into the current step's parameter once per step and value. [main] */
    virtual void recordStep();

    /** The drag step of a range width; fine steps only with the parameter's flag 0x1. [any] */
    static float dragStepForWidth(float width, bool fineSteps);
    /** Where the knob draws, 0 to 1: the value, or the record value in RecParam's range while armed. */
    float drawPosition() const;

    float getKnobValue() const { return mValue; }
    float getDragStep() const { return mDragStep; }
    float getRecordValue() const { return mRecordValue; }
    int getArmed() const { return mArmed; }
    int getCurrentStep() const { return mCurrentStep; }
    int getRecParamOffset() const { return mRecParamOffset; }
    bool isMenuActive() const { return mMenu.active; }

private:
    float mMin = 0;
    float mMax = 100;
    float mDefault = 50;
    float mValue = 50;
    KT_MenuPortNames mMenu;
    float mDragStep = 1;
    float mStartValue = 0;
    vec2 mOrigin;
    int mFine = 0;
    float mRecordValue = 0;
    int mRecParamOffset = 0;
    int mCurrentStep = 0;
    int mArmed = kIdle;
    int mLastWrittenStep = -1;
    float mLastWrittenValue = 1000;
};
