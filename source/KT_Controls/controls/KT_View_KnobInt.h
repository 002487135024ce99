#pragma once
// The rotary switch: a stepped knob for an integer parameter (a mode, a shape,
// a type) drawn with the knob's three images at the value's frame position,
// turned in whole steps by a vertical drag with a fixed number of pixels per
// step, stepped by the wheel, reset by a double click or an Option-click, and
// offering its named values as a pop-up menu. Every value it sets is published
// as the editor's value display. A second port names the parameter that a meta
// source assigned to the switch should control. Main thread only.

#include "KT_ViewControl.h"

#include <cstdint>
#include <string>
#include <vector>

namespace KT_Menu {
class Menu;
}

class KT_View_KnobInt : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "Rotary Switch";
    static constexpr int kMessageLinkMenu = 191;
    static constexpr int kCommandLink = 16;
    /** The value menu is offered up to this range width (41 values would be one too many). */
    static constexpr int kMaxMenuWidth = 39;

    KT_View_KnobInt(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_View_KnobInt() override;
    /** Binds the creator to the "Rotary Switch" row of the control-type registry. [main] */
    static void registerType();

    /** Message 191 lists the switch in a link menu; the rest goes to the base. [main] */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    int getProperties(KT_View_Property* records, int capacity) override;
    const char* getTypeName() const override { return kTypeName; }
    /** Port 0 with an integer parameter: the integer range, default and name list; then the base. [main] */
    void connectParameterPort(int port, KT_parameter* parameter) override;
    /** Port 0: the rounded value in control terms; other ports are ignored entirely. [main] */
    void setParameterValue(int port, const void* value) override;
    /** The base's operation, then the value display. [main] */
    void ParameterValueSet(int port, const void* value) override;
    void doubleClick(vec2 point, int modifiers) override;
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    void mouseWheel(float amount, int modifiers) override;
    bool mouseEnter(vec2 point) override;
    /** The "Mod Target" parameter for an unnamed meta source (kind 1). [main] */
    KT_parameter* findMetaTargetParameter(int kind, const char* name, const int* sourceRecord) override;
    void draw(KT_Context* context) override;
    bool hasRoundFocus() const override { return true; }
    /** A label child shows the current value's name. [main] */
    void addControl(KT_ViewControl* child, int layers, bool offsetByParent) override;
    /** The base's lines, then always the four step and angle lines. [main] */
    void outputSetup(std::FILE* file) override;
    void setProperty(const char* name, int id, const char* value) override;
    bool acceptsMidiLearnClick() override { return true; }
    /** The base's UI-editor items under a title item; none of its own. [main] */
    bool performEditMenu(vec2 point, bool ownMenu) override;

    /** The value menu, then the MIDI-learn and lock items; the menu's answer. [main] */
    int performContextMenu(vec2 point, int modifiers);
    /** One action per named value (not "#hidden"), the current one ticked unless the parameter's top flag
        bit is set; true whenever port 0 is bound. [main] */
    bool addValueMenu(KT_Menu::Menu* menu);
    /** Fills and commits display record 0 with the parameter's module, name and the value's name. [main] */
    void publishDisplayRecord();

    int getSwitchValue() const { return mValue; }
    int getMinimum() const { return mMin; }
    int getMaximum() const { return mMax; }
    int getDefault() const { return mDefault; }
    const std::vector<std::string>& getNames() const { return mNames; }
    /** Pixels of vertical drag per value step. [main] */
    float pixelsPerStep() const;
    /** The frame position of the value between the two angle values, 0 to 1. [main] */
    float framePosition() const;

private:
    int width() const { return mMax - mMin; }
    void send(float target);
    float dragTarget() const;

    int mMin = 0;
    int mMax = 100;
    int mDefault = 50;
    int mValue = 0;
    std::vector<std::string> mNames;
    vec2 mOrigin;
    vec2 mLastPoint;
    int mStartValue = 0;
    bool mPressed = false;

    int32_t mForeGroundBlend = 0;
    int32_t mPointerBlend = 0;
    int32_t mConstSteps = 1;
    int32_t mStepSize = 40;
    float mAngleValue1 = 0;
    float mAngleValueN = 100;
};
