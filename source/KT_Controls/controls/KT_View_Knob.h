#pragma once
// The editor's rotary control: a continuous parameter on a 300-degree sweep
// drawn with up to three images, turned by vertical drags (fine, scaled,
// stepped, endless), by the angle in a ring around it, by the wheel and the
// keys; an optional second parameter with named values labels the knob and
// forms its value menu. As a modulation client it draws the modulated range
// as an arc. Main thread only.

#include "KT_MenuPortNames.h"
#include "KT_View_ModClient.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace KT_Menu {
class Menu;
}

class KT_View_Knob : public KT_View_ModClient {
public:
    static constexpr const char* kTypeName = "Knob";
    static constexpr int kCommandOptions = 5;
    /** The "Value To String" items of the UI editor's menu (data: the converter; none for null). */
    static constexpr int kCommandConverter = 16;
    /** The arc's point buffer. */
    static constexpr int kArcPoints = 200;

    KT_View_Knob(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_View_Knob() override;
    static KT_GuiObject* create(void* viewMan, const float* bounds);
    /** Binds the creator to the "Knob" row of the control-type registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** The modulation client's four records, then the knob's twelve. [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    /** Port 0: range, default and drag step; port 1: the name list; then the base. [main] */
    void connectParameterPort(int port, KT_parameter* parameter) override;
    /** Port 0: the value in control terms; port 1: the Menu entry and the label. [main] */
    void setParameterValue(int port, const void* value) override;
    void draw(KT_Context* context) override;
    void drawModulationRange(KT_Context* context, float depth, bool half, KT_Colour* colour,
        KT_Colour* highlightColour) override;
    bool hasRoundFocus() const override { return true; }
    /** The circular hit area of a non-zero "radialExtent" outside edit mode. [main] */
    KT_ViewControl* findControlAt(vec2 point, bool relative, KT_ViewControl* best) override;
    /** A label child shows the current Menu entry. [main] */
    void addControl(KT_ViewControl* child, int layers, bool offsetByParent) override;
    void outputSetup(std::FILE* file) override;
    void setProperty(const char* name, int id, const char* value) override;
    bool acceptsMidiLearnClick() override { return true; }
    /** Only port 0, under the base's conditions. [main] */
    void getAssignableParameters(std::vector<KT_parameter*>& list) override;

    // Pointer, wheel, keys and menus ----------------------------------------------------------------
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    void doubleClick(vec2 point, int modifiers) override;
    void mouseWheel(float amount, int modifiers) override;
    bool mouseEnter(vec2 point) override;
    void mouseExit() override {}
    void timer() override {}
    bool acceptsKeyFocus() override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    bool performEditMenu(vec2 point, bool ownMenu) override;
    /** The value at the angle of the point (the current value in the dead zone). [main] */
    float valueFromPoint(vec2 point) const;
    /** The value menu of the Menu parameter, then the MIDI-learn, lock and meta items. [main] */
    int performContextMenu_withMenuInfo(vec2 point, int modifiers, KT_parameter* menuParameter);
    /** The MIDI-learn, lock and meta items with the modulation client's menu; false without port 0. */
    int performContextMenu(vec2 point, int modifiers);

    /** The drag step of a range width. [any] */
    static float dragStepForWidth(float width);
    /** Where the value draws on the sweep, 0 to 1. [main] */
    float valuePosition() const;
    /** The angle in degrees clockwise from the sweep's start, as the pointer input reads it. [main] */
    float angleOfPoint(vec2 point) const;

    float getKnobValue() const { return mValue; }
    float getMinimum() const { return mMin; }
    float getMaximum() const { return mMax; }
    float getDragStep() const { return mDragStep; }
    bool isMenuActive() const { return mMenu.active; }
    const std::vector<std::string>& getNames() const { return mMenu.names; }
    bool isTouchSelect() const { return mTouchSelect; }
    float getQuantizeStep() const { return mQuantizeStep; }
    bool usesModulo() const { return mUseModulo; }
    float getCustomScale() const { return mCustomScale; }
    float getPointerSize() const { return mPointerSize; }
    float getPointerRadius() const { return mPointerRadius; }
    static bool isAbsoluteMode() { return sAbsoluteMode; }

private:
    int showMenuAt(vec2 point, int modifiers, std::unique_ptr<KT_Menu::Menu> menu);
    /** The quantize step a drag steps by: none in modulo mode or for a negative step. */
    float dragQuantum() const;
    void applyValue(float target) { ParameterValueSet(0, &target); }

    float mMin = 0;
    float mMax = 100;
    float mDefault = 50;
    float mValue = 50;
    KT_MenuPortNames mMenu;
    float mDragStep = 1;

    int32_t mForeGroundBlend = 0;
    int32_t mPointerBlend = 0;
    bool mPointerNeedsRotation = true;
    bool mBackgroundNeedsValue = false;
    float mCustomScale = 0;
    float mCustomSnap = 0;
    float mRadialExtent = 0;
    float mQuantizeStep = 0;
    bool mUseModulo = false;
    int32_t mMouseTravel = 0;
    float mRingRadius = 95;
    float mRingWidth = 4;
    float mPointerSize = 10;
    float mPointerRadius = 50;
    bool mTouchSelect = true;

    float mStartValue = 0;
    float mOriginY = 0;
    vec2 mLastPoint;
    bool mFine = false;
    uint8_t mSnapHold = 0;
    bool mPressed = false;

    static bool sAbsoluteMode;
};
