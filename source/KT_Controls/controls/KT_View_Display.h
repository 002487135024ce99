#pragma once
// The parameter display ("Display"): a small text field showing an integer
// parameter's value by name, changed by its value menu, a vertical drag, the
// wheel (skipping values the parameter's value mask leaves out), clicking
// through the values ("iterate") or a double click back to the default. It may
// show the value as a graphic frame instead, follow a meter, switch the layer of
// a client pane and take a modulation source by name. Bound to a parameter
// reference (the index of another parameter, -1 for none) it assigns: a beam
// dragged onto a control takes that control's parameter, and its context menu
// lists recent and assignable parameters, unassigning and the companions of a
// modulation-matrix slot. Every edit and hover is published as display record 0.
// Main thread only.

#include "KT_FontControl.h"

#include <cstdint>
#include <string>
#include <vector>

namespace KT_Menu {
class Menu;
}
class KT_View_Pane;

class KT_View_Display : public KT_FontControl {
public:
    static constexpr const char* kTypeName = "Display";
    static constexpr int kMessageLayerSwitched = 192;
    /** setValueByIndex's index that unassigns a parameter reference. */
    static constexpr int kUnassign = 0xFFFF;
    static constexpr int kNotFound = -10000;
    /** At most this many value entries in the companion submenus together. */
    static constexpr int kMaxCompanionActions = 100;
    enum DragMode : int32_t { kDragAuto = 0, kDragForce = 1, kMenuForce = 2 };
    /** Edit-menu ids: command 5 with the setting's number; 16 attaches; menu 0's 27 applies a value. */
    static constexpr int kMenuIterate = 0x10005;
    static constexpr int kMenuInvisibleDefault = 0x20005;

    KT_View_Display(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_View_Display() override;
    /** Binds the creator to the "Display" row of the control-type registry. [main] */
    static void registerType();

    /** The font control's entries, then the display's six. [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    const char* getTypeName() const override { return kTypeName; }
    /** Port 1 (meter): its range, and the display joins the timer chain; port 0: an integer parameter's
        range, default and value names (a menu parameter or a wide modulation source forces the menu); then
        the base. [main] */
    void connectParameterPort(int port, KT_parameter* parameter) override;
    /** Port 0: stores the value and brings a client pane's layer in line. [main] */
    void setParameterValue(int port, const void* value) override;
    /** The base's operation, then display record 0 with the value's text. [main] */
    void ParameterValueSet(int port, const void* value) override;
    void doubleClick(vec2 point, int modifiers) override;
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    void mouseWheel(float amount, int modifiers) override;
    bool mouseEnter(vec2 point) override;
    /** Polls a bound meter while visible; redraws on change. [main] */
    void timer() override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    /** The base's answer, or a value name equal to the source's name. Kind 4 passes the parameter as
        &parameter->ParamID. [main] */
    bool acceptsModSource(int kind, const char* name, const int* sourceRecord) override;
    void assignModSource(int kind, const char* name, const int* sourceRecord) override;
    /** An unnamed meta source asks for the "target" port's parameter. [main] */
    KT_parameter* findMetaTargetParameter(int kind, const char* name, const int* sourceRecord) override;
    void draw(KT_Context* context) override;
    /** The assignment beam while one is dragged. [main] */
    void drawOnTop(KT_Context* context) override;
    /** The beam's area (for the on-top list). Hit tests and redraws use getPosition. */
    void getBounds(KT_Rect& out) const override;
    void copySettingsTo(KT_ViewControl* target) override;
    void outputProperties(std::FILE* file) override;
    void setProperty(const char* name, int id, const char* value) override;
    bool acceptsMidiLearnClick() override { return true; }
    bool performEditMenu(vec2 point, bool ownMenu) override;
    void addEditMenuItems(KT_Menu::Menu* menu, vec2 point, int modifiers) override;

    /** One untranslated action per offered value (not "#hidden", not masked out), the current one ticked;
        false when there is nothing to offer. [main] */
    bool addValueMenu(KT_Menu::Menu* menu);
    /** Applies a menu choice: index from the minimum for port 0 (for a parameter reference 0xFFFF
        unassigns), or index from that parameter's minimum for another parameter. [main] */
    void setValueByIndex(int index, KT_parameter* parameter);
    /** The value items (iterate or a range below 40), the MIDI and lock items; the pop-up's answer. */
    int showValueContextMenu(vec2 point, int modifiers);
    /** The position of a source among the value names (kind 0 by name, kind 4 "module:parameter"), or
        kNotFound. [main] */
    int findValueForSource(int kind, const char* name, const KT_parameter* parameter);

    // Parameter references ---------------------------------------------------------------------------------
    /** Recent parameters, assignable parameters by module group, unassign and the companions; the pop-up's
        answer. [main] */
    int performContextMenu_Parameter(vec2 point, int modifiers);
    /** The companion submenus of a modulation-matrix target; whether one was added. [main] */
    bool addModMatrixOptions(KT_Menu::Menu* menu);
    /** The integer companions of a modulation-matrix target back to their defaults. [main] */
    void resetModMatrixSlot();
    void drawBeamCrosshair(KT_Context* context, vec2 point);
    void updateBeamRect(bool includeOwnRectangle);
    /** Whether the parameter is a modulation-matrix target (a target mark and a module named "M..." or
        "X..."). [main] */
    bool isModMatrixTarget(const KT_parameter* parameter);

    /** The text drawn for the value: a value name, a reference's "module: name" or "none"; empty when there
        is none. [main] */
    std::string valueText() const;
    float getDisplayValue() const { return mValue; }
    int32_t getDragMode() const { return mDragMode; }
    bool isIterating() const { return mIterate; }
    bool isBeamActive() const { return mBeamActive; }
    using KT_ViewControl::getValueNames; // the base's forms stay callable beside this one
    const std::vector<std::string>& getValueNames() const { return mValueNames; }
    KT_View_Pane* getClientPane() const;
    void setClientPane(KT_View_Pane* pane);
    /** The control the beam would assign to; shared by all displays. */
    static KT_ViewControl* getBeamTarget() { return sBeamTarget.get(); }
    static const KT_Rect& getBeamRect() { return sBeamRect; }

private:
    bool isReference() const;
    /** The index a reference's menu entry stands for: its parameter's id. */
    void sendValue(float value);
    void publish();
    std::string referenceText(float value) const;
    void iterateStep();
    void endBeam(vec2 point);
    KT_parameter* companion(int n, const KT_parameter* target, bool& stop);

    bool mDragging = false;
    bool mIterate = false;
    bool mInvisibleDefault = false;
    bool mBeamActive = false;
    bool mValueMenuUpsideDown = false;
    bool mSortMenuAlphabetically = false;
    bool mOnlyOnOffFeedback = false;
    int32_t mDragMode = kDragAuto;
    float mMin = 0;
    float mMax = 16;
    float mDefault = 0;
    float mValue = 0;
    std::vector<std::string> mValueNames;
    float mMeterValue = 0;
    float mMeterMin = 0;
    float mMeterMax = 0;
    KT_ControlRef<KT_View_Pane> mClientPane;
    vec2 mLastMousePoint;
    vec2 mBeamStart;
    int32_t mNormedMouseTravel = 0;
    int32_t mInactiveValue = 0;
    uint8_t mHiddenOverlays[3] = {};

    static KT_ControlRef<KT_ViewControl> sBeamTarget;
    static KT_Rect sBeamRect;
};
