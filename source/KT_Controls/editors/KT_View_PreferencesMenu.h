#pragma once
// The preferences menu: the user preferences of the editor's preference store shown as a scrolling pane
// of collapsible groups, one row per preference with its name and a value cell; a click on the value
// cell pops up the preference's choices and a choice is stored through the view manager. Which
// preferences appear, under which group and name, and which are hidden, the setup script decides with
// "AddToGroup", "PreferenceDisplayName", "ValueDisplayName" and the two ignore lists; the groups are built
// afresh from the store each time the menu is shown. Showing the menu hides the overlay panes; hiding it
// shows them again. Main thread only.

#include "KT_FontControl.h"
#include "KT_Rect.h"

#include <cstdint>
#include <string>
#include <vector>

struct KT_PreferenceEntry;
class KT_Colour;

class KT_View_PreferencesMenu : public KT_FontControl {
public:
    static constexpr const char* kTypeName = "PreferencesMenu";
    /** Message that makes the menu redraw. */
    static constexpr int kMessageRedraw = 'D';
    /** Posted (flag 2048) after a wire look preference changed. */
    static constexpr int kMessageWireLook = 102;
    /** Command and item id of a choice in a value's option menu. */
    static constexpr int kCommandChoose = 5;
    static constexpr int kChooseItemId = 0x10000 | kCommandChoose;
    /** Longest part of a setup value (names, values, display texts); longer parts are cut. */
    static constexpr size_t kPartLength = 30;
    /** Longest group or member name. */
    static constexpr size_t kNameLength = 31;
    /** The engine header this product is built with; only a "Vessa_AudioMan.h" engine shows "Auto Tag
        Features". */
    static constexpr const char* kEngineHeaderName = "Brindlesky_AudioMan.h";
    enum ColourSlot {
        kBackground = 0,
        kBorder,
        kText,
        kBackgroundScrollPane,
        kBorderScrollPane,
        kScrollbarBG,
        kScrollbarHandle,
        kHeaderTextColour,
        kHeaderColour,
        kPropertyNameColour,
    };
    enum GraphicSlot { kScrollUp = 0, kScrollDown, kExpand };

    /** A group of rows: its name, the preference types (sections) it takes and the entries it shows. */
    class PreferencesMenuGroup {
    public:
        explicit PreferencesMenuGroup(const std::string& name);
        /** Appends a member type (cut to 31 characters); the same name twice is kept twice. */
        void addMember(const std::string& name);
        /** How many of the members are exactly the type name. */
        int countMember(const char* type) const;

        std::string name;
        std::vector<std::string> members;
        /** Borrowed from the preference store. */
        std::vector<KT_PreferenceEntry*> entries;
        bool expanded = true;
        /** The expand button of the last drawing (editor coordinates); all zero until drawn with buttons. */
        KT_Rect hitRect {};
    };
    struct PreferenceDisplayName {
        std::string name, display;
    };
    struct ValueDisplayName {
        std::string name, value, display;
    };
    /** One value cell of the last drawing, in control coordinates, and the entry it edits. */
    struct HitCell {
        KT_Rect rect;
        KT_PreferenceEntry* entry;
    };

    KT_View_PreferencesMenu(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_View_PreferencesMenu() override;
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** 'D' redraws; the rest goes to the base. [main] */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    /** The font control's records, then the menu's 22 look records. [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    void doubleClick(vec2 point, int modifiers) override { mouseDown(point, modifiers); }
    /** A value cell opens its option menu; in the list a group's expand button flips it; in the scroll-bar
        column the buttons scroll and the track starts a drag (true). [main] */
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    /** Scrolls by the whole part of amount x scrollSpeed; steps of -1 to 1 do nothing. [main] */
    void mouseWheel(float amount, int modifiers) override;
    void timer() override {}
    /** A choice of a value's option menu is stored (special preferences act first); other items go to the
        font control. Whether the item was used. [main] */
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;
    /** Showing collects the groups and lays out; showing or hiding hides or restores the overlay panes. */
    void setVisible(bool visible, int layers, bool withSiblings) override;
    /** Only the display text size. [main] */
    void copySettingsTo(KT_ViewControl* target) override;
    /** The font control's lines, the six integer lines, the six float lines whose start differs from the
        table's default, then the grouping, naming and ignore lines. [main] */
    void outputProperties(std::FILE* file) override;
    /** The look values (a value that is not a finite number in range of its kind is refused with a log line),
        the grouping, naming and ignore lines, else the font control's. [main] */
    void setProperty(const char* name, int id, const char* value) override;

    virtual void refresh() { invalidate(); }
    /** Whether the text begins with one of the ignore texts (an empty ignore text hides everything). */
    virtual bool isInGroupIgnoreList(const char* text) const;
    virtual bool isInPreferenceIgnoreList(const char* text) const;
    virtual void setPreferenceDisplayName(const std::string& name, const std::string& display);
    virtual void setValueDisplayName(const std::string& name, const std::string& value, const std::string& display);

    /** Rebuilds the groups from the definitions and the store (run each time the menu is shown). [main] */
    void collectPreferences();
    /** Appends the text unless an equal text is in the list. */
    static void addUnique(std::vector<std::string>& list, const std::string& text);
    /** Width, list pane and the shared row pitch from the look values. [main] */
    void updateLayout();
    /** The option as the menu shows it for the preference: "All" records, then the preference's own. */
    std::string shownValue(const char* property, const char* option) const;
    /** The content height H of the groups as they are. */
    double contentHeight() const;
    /** The visible height V (the list pane's). */
    double visibleHeight() const { return mPane.h; }

    const std::vector<PreferencesMenuGroup>& getGroupDefinitions() const { return mDefinitions; }
    std::vector<PreferencesMenuGroup>& getGroups() { return mGroups; }
    const std::vector<PreferenceDisplayName>& getPreferenceDisplayNames() const { return mPreferenceNames; }
    const std::vector<ValueDisplayName>& getValueDisplayNames() const { return mValueNames; }
    const std::vector<std::string>& getGroupIgnoreList() const { return mGroupIgnore; }
    const std::vector<std::string>& getPreferenceIgnoreList() const { return mPreferenceIgnore; }
    const std::vector<HitCell>& getHitCells() const { return mHitCells; }
    const KT_Rect& getListPane() const { return mPane; }
    float getScrollOffset() const { return mOffset; }
    void setScrollOffset(float offset) { mOffset = offset; }
    KT_PreferenceEntry* getCurrentEntry() const { return mCurrentEntry; }
    bool isDragging() const { return mDragging; }
    float getScrollSpeed() const { return mScrollSpeed; }
    int getNameTextAlignment() const { return mNameTextAlignment; }
    float getDisplayTextSize() const { return mDisplayTextSize; }
    /** The values every preferences menu shares. */
    static float getHeaderHeight() { return sHeaderHeight; }
    static float getGapYRow() { return sGapYRow; }
    static float getRowPitch() { return sRowPitch; }

private:
    struct Colours {
        KT_Colour* border = nullptr;
        KT_Colour* text = nullptr;
        KT_Colour* background = nullptr;
        KT_Colour* headerText = nullptr;
        KT_Colour* headerFill = nullptr;
        KT_Colour* nameText = nullptr;
    };
    struct ScrollBarGeometry {
        float trackTop = 0, trackLength = 0, thumbTop = 0, thumbLength = 0, downTop = 0;
    };

    void resolveColours();
    void clampOffset();
    bool setLookValue(const char* name, const char* value);
    bool setGroupingLine(const char* name, const char* value);
    void drawGroupHeader(KT_Context* context, PreferencesMenuGroup& group, float x, float y, float w, float h);
    void drawValueCell(KT_Context* context, const std::string& text, float x, float y, float w);
    void drawScrollBar(KT_Context* context, float x, float y);
    void openOptionMenu(vec2 local, KT_PreferenceEntry* entry);
    void choose(const char* text);
    /** The part of the scroll-bar column under a press; whether it starts a drag. */
    bool pressScrollBar(float localY);
    float rowHeight() const { return mFontSize * mRowHeightFactor; }

    // Look values.
    float mHeaderWidth = 200;
    float mHeaderFontSize = 10;
    int32_t mPadding = 1;
    int32_t mHeaderTextVOffset = 0;
    int32_t mNameTextAlignment = 0;
    int32_t mHeaderTextAlignment = 0;
    int32_t mValueTextAlignment = 0;
    float mRowHeightFactor = 1.2f;
    float mPropertyNameOffsetX = 10;
    float mValueWidth = 100;
    float mPropertyNameWidth = 100;
    float mScrollbarOffsetX = 0;
    float mScrollbarWidth = 15;
    float mExpandButtonSizeFactor = 1.0f;
    float mScrollSpeed = 10;
    bool mShowExpandButtons = false;
    float mUnderscoreLength = 0;
    float mUnderscoreWidth = 2;
    float mUnderscoreOffsetY = 0;
    float mDisplayTextSize = 9;
    static float sHeaderHeight;
    static float sGapYRow;
    static float sGapXColumn;
    static float sRowPitch;

    // Derived state.
    KT_Rect mPane {};
    float mLaidOutHeight = 0;
    float mOffset = 0;
    ScrollBarGeometry mBar;
    bool mDragging = false;
    float mGrabOffset = 0;
    KT_PreferenceEntry* mCurrentEntry = nullptr;
    std::vector<HitCell> mHitCells;
    Colours mColours;
    uint8_t mOverlayMemory[3] = {};

    // Entry model.
    std::vector<PreferencesMenuGroup> mDefinitions;
    std::vector<PreferencesMenuGroup> mGroups;
    std::vector<PreferenceDisplayName> mPreferenceNames;
    std::vector<ValueDisplayName> mValueNames;
    std::vector<std::string> mGroupIgnore;
    std::vector<std::string> mPreferenceIgnore;
};
