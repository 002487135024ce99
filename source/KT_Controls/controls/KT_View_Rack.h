#pragma once
// A rack stacks units vertically and scrolls them. A unit is a named layer of
// the rack; every child belongs to the units of its layer mask, and the rack
// shows the children of a mask of shown units one below the other, in child
// order. On every editor tick the children move towards their places (a long
// way at the approach factor, a short one at once), so changes of order,
// visibility and scrolling slide into place; a 12-pixel scroll bar shows while
// the units are taller than the rack. Units usually stand for engine modules:
// message 36 shows, hides or selects one by name, message 100 assigns a rack
// member to the unit of a name. Main thread only.

#include "KT_ViewControl.h"

class KT_View_Rack : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "Rack";
    static constexpr int kMaxUnits = 32;
    static constexpr int kNameCell = 32;
    static constexpr float kScrollBarWidth = 12;
    /** Half the scroll bar: units stand this far in from each side while they fit. */
    static constexpr float kShift = 6;
    static constexpr float kWheelStep = 30;
    static constexpr int kMessageUnitState = 36;
    static constexpr int kMessageEmbedReply = 60;
    static constexpr int kMessageSelectName = 79;
    static constexpr int kMessageAssignUnit = 100;
    enum ScrollMode : int { kScrollNone = 0, kAutoScroll = 1, kSelectedOnTop = 2 };
    enum UnitMode : int { kHide = 0, kShow = 1, kSelect = 2 };
    /** Menu ids: command 5 with the setting's number. */
    static constexpr int kMenuAutoScroll = 0x10005;
    static constexpr int kMenuSelectedOnTop = 0x20005;
    static constexpr int kMenuMovable = 0x10005;
    static constexpr int kMenuEmbed = 0x20005;
    static constexpr int kMenuHideOnInit = 0x30005;
    static constexpr int kMenuRename = 0x40005;

    KT_View_Rack(KT_ViewMan* viewMan, const KT_Rect* bounds);
    /** Binds the creator to the "Rack" row of the control-type registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    bool isNamingScope() const override { return true; }
    /** 36 show, hide or select a unit by name; 60 embed the sender; 68 redraw; 75 hide with hideOnInit;
        79 bring a named unit into view; 100 assign the sender to a unit. Then the base. [main] */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    /** A context click opens the scroll-mode menu; a click on the scroll bar while the units do not fit
        is taken. [main] */
    bool mouseDown(vec2 point, int modifiers) override;
    /** Drags the scroll bar. [main] */
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    /** Scrolls 30 pixels a step while the units do not fit. [main] */
    void mouseWheel(float amount, int modifiers) override;
    /** One layout step while visible. [main] */
    void timer() override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    /** Clips to the bounds (until drawPostOverlay), then background, border and scroll bar. [main] */
    void draw(KT_Context* context) override;
    /** In edit mode: the rack's name and current unit. [main] */
    void drawOverlay(KT_Context* context) override;
    void drawPostOverlay(KT_Context* context) override;
    /** The visible flag when the layer mask meets the layers; the children of the shown units follow it,
        the others are hidden. [main] */
    void setVisible(bool visible, int layers, bool withSiblings) override;
    /** Mask -1 gives the child a unit of its own; a child of a shown unit of a visible rack is laid out at
        once, any other is hidden. [main] */
    void addControl(KT_ViewControl* child, int layers, bool offsetByParent) override;
    /** Makes the unit current and broadcasts message 46. [main] */
    void selectLayer(int unit) override;
    /** The unit's name cell; null outside 0 to 31. */
    const char* getLayerName(int unit) override;
    /** Appends a unit (none past 32) and selects it. [main] */
    void selectNextLayer() override;
    /** The base's lines, then the unit names and the set flags. [main] */
    void outputSetup(std::FILE* file) override;
    /** "layer" (id: the unit, 0 to 31; the name cut to 31 characters), "movable", "hideOnInit" "YES",
        "allowSwapping" "NO"; the rest as the base. [main] */
    void setProperty(const char* name, int id, const char* value) override;
    /** The base's items, the selection's "embed to Layer", "rename", "movable" and "hideOnInit". [main] */
    bool performEditMenu(vec2 point, bool ownMenu) override;

    /** One layout step: every shown child one move closer to its place, visibility by overlap with the
        rack, the content height and the scroll bar. [main] */
    virtual void layoutUnits();
    /** Shows (1), hides (0) or selects (2) the first unit of that name; nothing for no such unit. [main] */
    virtual void setUnitState(const char* name, int mode);

    /** Clips the context to the bounds (the caller restores it) and draws a rack's graphic, "Background"
        fill and "Border" frame, each when set. Shared by both kinds of rack. [main] */
    static void drawRackBackground(KT_ViewControl* rack, KT_Context* context, const KT_Rect& bounds);

    /** The index of the first unit of that name, -1 when none. [main] */
    int findUnit(const char* name) const;
    /** Renames a unit (cut to 31 characters); the count grows to hold it. Ids outside 0 to 31 are
        refused. [main] */
    void setUnitName(int unit, const char* name);
    void setModuleState(const char* name, int mode) { setUnitState(name, mode); }
    uint32_t getShownUnits() const { return mShownUnits; }
    void setShownUnits(uint32_t mask) { mShownUnits = mask; }
    float getContentHeight() const { return mContentHeight; }
    float getScrollOffset() const { return mScrollOffset; }
    float getApproachFactor() const { return mApproach; }
    bool isScrollBarHidden() const { return mScrollBarHidden; }
    int getScrollMode() const { return mScrollMode; }
    void setScrollMode(int mode) { mScrollMode = mode; }
    const char* getSelectedUnitName() const { return mSelectedName; }
    bool isMovable() const { return mMovable; }
    bool isHiddenOnInit() const { return mHideOnInit; }
    bool allowsSwapping() const { return mAllowSwapping; }

private:
    /** Brings the children of the unit into view as the scroll mode says. */
    void bringIntoView(int unit);
    /** The offset cut to the range the content allows. */
    float limitOffset(float offset) const;
    /** Runs a move or visibility change with the view's redraws held inside the rack. */
    template <class F>
    void limited(F&& change);

    char mUnitNames[kMaxUnits][kNameCell] = {};
    uint32_t mShownUnits = 0xffffffffu;
    bool mMovable = false;
    bool mAllowSwapping = true;
    bool mHideOnInit = false;
    bool mScrollBarHidden = false;
    float mContentHeight = 0;
    float mScrollOffset = 0;
    float mApproach = 0.75f;
    vec2 mLastMouse { 0, 0 };
    int mScrollMode = kAutoScroll;
    // Kept whole (a unit name's 31 characters), so the deselect broadcast names the unit exactly.
    char mSelectedName[kNameCell] = {};
    bool mClipSaved = false;
};
