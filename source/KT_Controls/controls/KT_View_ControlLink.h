#pragma once
// A control link ("ControlLink") couples two controls of the editor, usually
// two knobs or a knob and a slider under it: the mouse, wheel, key and hover
// events over its area go to both, so one gesture moves both parameters.
// Command at the press (or "switchProportionalCtrl") makes control 1 move the
// other way; a press on one control's modulation handle reaches that control
// only; Enter copies control 1's value to control 2. The linked controls are
// held as references that read as none once that control is deleted. Main
// thread only.

#include "KT_ViewControl.h"

#include <exception>

class KT_View_ControlLink : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "ControlLink";
    static constexpr int kMessageLinkMenu = 191;
    static constexpr int kCommandLink = 16;
    static constexpr int kCommandLock = 33;
    static constexpr int kActiveTicks = 3;
    /** findModulationHandleHit's answers. */
    static constexpr int kHitControl1 = 0x100;
    static constexpr int kHitControl2 = 1;

    KT_View_ControlLink(KT_ViewMan* viewMan, const KT_Rect* bounds);
    /** Binds the creator to the "ControlLink" row of the control-type registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** "isMidiLearnable", "switchProportionalCtrl", "forwardRightClick". [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    void setParameterValue(int, const void*) override {}
    void doubleClick(vec2 point, int modifiers) override;
    /** Forwards the press to both controls but one whose handle the other's press hit; a context click
        opens the MIDI and lock menu or goes to the control under it. Whether either took it. [main] */
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    void mouseWheel(float amount, int modifiers) override;
    bool mouseEnter(vec2 point) override;
    void mouseExit() override;
    /** Typing goes to control 1 alone; Enter copies control 1's value to control 2; other keys reach
        both. [main] */
    bool handleKeyEvent(int code, int modifiers) override;
    /** Counts the active graphic down. [main] */
    void timer() override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;
    /** Nothing unless MIDI-learnable; then control 1's indicator (control 2's without control 1, the
        link's own without either). [main] */
    void drawMidiAssignIndicator(KT_Context* context) override;
    bool acceptsKeyFocus() override { return true; }
    /** The base's lines, then the linked controls' names and "isMidiLearnable" 'no'. [main] */
    void outputProperties(std::FILE* file) override;
    /** "linkedControl1" / "linkedControl2" by name from the root ("WOOOPS..." when missing),
        "isMidiLearnable" 'no'; then the base. [main] */
    void setProperty(const char* name, int id, const char* value) override;
    /** Control 1's assignable parameters, then control 2's. [main] */
    void getAssignableParameters(std::vector<KT_parameter*>& list) override;
    bool performEditMenu(vec2 point, bool ownMenu) override;
    /** The knobs' and sliders' port-0 parameters, ordered by name, as one MIDI and lock menu. [main] */
    void addMIDIandLockMenu(int menu) override;

    /** kHitControl1 when the point is on control 1's modulation handle (visible, modulated), else
        kHitControl2 for control 2's, else 0. [main] */
    int findModulationHandleHit(vec2 point);
    void setLinkedControl(int which, KT_ViewControl* control);
    KT_ViewControl* getLinkedControl(int which) const { return which == 1 ? mLinked1.get() : mLinked2.get(); }
    bool isMidiLearnable() const { return mIsMidiLearnable; }
    bool isActive() const { return mPressed || mActiveCountdown > 0; }

private:
    /** The parameters of the linked knobs and sliders, ordered for the menu. */
    std::vector<KT_parameter*> menuParameters();
    void dragBoth(vec2 point, int modifiers);
    /** dispatchMouseUp to each linked control the press reached (with onlyPressed, to those whose press is
        still open), each even when the other throws; the first throw, null when none. */
    std::exception_ptr releaseLinked(vec2 point, int modifiers, bool onlyPressed);

    KT_ControlRef<KT_ViewControl> mLinked1;
    KT_ControlRef<KT_ViewControl> mLinked2;
    vec2 mDownPoint { 0, 0 };
    vec2 mLastPoint { 0, 0 };
    bool mRightClickMode = false;
    bool mPressed = false;
    int mActiveCountdown = 0;
    int mLinkMenu1 = 0;
    int mLinkMenu2 = 0;
    bool mInverted = false;
    bool mIsMidiLearnable = true;
    bool mSwitchProportionalCtrl = false;
    bool mForwardRightClick = false;
    bool mBlock1 = false;
    bool mBlock2 = false;
};
