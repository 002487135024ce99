#pragma once
// The preset browser's tag filter: the tag categories of the preset database
// ("Categories", "Features", "Character", "Favourites") as headed, collapsible
// sections of toggle buttons. It keeps the chosen tags and the chosen
// sub-categories of "Categories" (a sub-category standing for any of its
// tags), shows the tags of one open sub-category, and tells its delegate, the
// browser, after every click that can change the two lists. The browser sets
// or clears both lists from outside without being told back. The content is
// built from the "Presets" list's tag description and scrolls vertically under
// a scroll bar. It never writes to the database. Main thread only.

#include "KT_Layout.h"
#include "KT_LayoutClient.h"
#include "KT_ScrollBarHelper.h"
#include "KT_ViewControl.h"
#include "KT_ViewDelegates.h"

#include <cstdint>
#include <optional>
#include <vector>

class KT_View_Header;
namespace KT_StateButton {
class Control;
}
namespace KT_Tags {
class Description;
class TagGroup;
}

class KT_TagFilterDelegate {
public:
    /** The user changed the filter: the chosen tag IDs and sub-category IDs. [main] */
    virtual void tagFilterChanged(const std::vector<int64_t>& tags, const std::vector<int64_t>& categories) = 0;

protected:
    ~KT_TagFilterDelegate() = default;
};

class KT_View_TagFilter : public KT_ViewControl,
                          public KT_Layout::ResizeSetable,
                          public KT_View_MouseDelegate,
                          public KT_View_MenuDelegate,
                          public KT_View_KeyDelegate,
                          public KT_EnflateListener,
                          public KT_LayoutClient {
public:
    static constexpr const char* kTypeName = "TagFilter";
    static constexpr int kMessageRefresh = 46;
    static constexpr int kMessageRelayout = 75;
    /** Message 197: the sub-category whose tagGroupID is the value becomes the open one. */
    static constexpr int kMessageShowCategory = 197;
    static constexpr float kScrollBarWidth = 16;
    static constexpr int kNumProperties = 14;

    /** What a button of the pane stands for (its user data "Type"). */
    enum ItemType : int { Tag = 0, SubGroup = 1, SubGroupTag = 2, SelectedCategoryTag = 3, DeleteTag = 4 };

    // Colour slots.
    enum Colour : int {
        kBackground = 0,
        kFrame,
        kHeaderBackground,
        kHeaderText,
        kHeaderFrame,
        kHeaderLine,
        kTagSeparatorLine,
        kTagBackgroundOff,
        kTagFrameOff,
        kTagTextOff,
        kTagBackgroundOn,
        kTagFrameOn,
        kTagTextOn,
        kTagBackgroundDelete,
        kTagFrameDelete,
        kTagTextDelete,
        kScrollbarBackground,
        kScrollbarFrame,
        kScrollbarHandle,
        kTagBackgroundOffAlt,
        kCategoryBackgroundOffVS,
        kCategoryFrameVS,
        kCategoryTextOn,
        kCategoryBackgroundOnVS,
        kNumColours
    };
    // Graphic slots.
    enum Graphic : int {
        kGraphicBackground = 0,
        kGraphicTagBackgroundOff,
        kGraphicTagBackgroundOn,
        kGraphicTagDelete,
        kGraphicTriangleOpen,
        kGraphicTriangleClosed,
        kNumGraphics
    };

    /** An empty pane with the look defaults and all three requests set; a layout client of the view
        manager. [main] */
    KT_View_TagFilter(KT_ViewMan* viewMan, const KT_Rect* bounds);
    /** Leaves the view manager's layout clients; the control tree deletes the content. [main] */
    ~KT_View_TagFilter() override;
    /** Binds the creator of the "TagFilter" row of the registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** 46 refreshes, 75 lays out and rebuilds (or asks for a rebuild), 197 opens a sub-category; every
        message then goes to the base. [main] */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    /** Being shown again brings the buttons up to date with the lists. [main] */
    void setVisible(bool visible, int layers, bool withSiblings) override;

    // Called by the browser --------------------------------------------------------------------------
    /** Copies both lists, updates the buttons and redraws; the delegate is not called. [main] */
    void setFilterTags(const std::vector<int64_t>& tags, const std::vector<int64_t>& categories);
    /** Empties both lists, closes the open sub-category, updates the buttons and redraws; the delegate is
        not called. [main] */
    void clearFilterTags();

    const std::vector<int64_t>& getSelectedTags() const { return chosenTags; }
    const std::vector<int64_t>& getSelectedCategories() const { return chosenSubGroups; }
    const std::optional<int64_t>& getOpenSubGroup() const { return openSubGroup; }

    KT_TagFilterDelegate* delegate = nullptr;

    // Delegates of its own buttons and headers -------------------------------------------------------
    bool mouseDelegate_doubleClick(KT_ViewControl*, vec2, int) override { return false; }
    /** A click on one of the pane's buttons, by its "Type"; false in every case. [main] */
    bool mouseDelegate_mouseDown(KT_ViewControl* control, vec2 point, int modifiers) override;
    bool mouseDelegate_mouseDrag(KT_ViewControl*, vec2) override { return false; }
    bool mouseDelegate_mouseUp(KT_ViewControl*, vec2) override { return false; }
    /** No menu: a context click goes on to the mouse delegate. [main] */
    int menuDelegate_performMenu(KT_ViewControl*, vec2, int) override { return 0; }
    /** Headers: "-" collapses, "+" expands, Return toggles (all three used). Buttons: Return clicks. [main] */
    bool keyDelegate_handleKeyEvent(KT_ViewControl* control, int key, int modifiers) override;
    /** Hides the content of every collapsed header, shows the others, lays out at once and redraws. */
    void enflateStateChanged(KT_View_Header* header) override;
    /** The deferred work before each repaint: refresh, sub-category row, rebuild. [main] */
    void layout() override;

    // Look and scrolling (KT_View_TagFilter_Look.cpp) --------------------------------------------------
    /** The fourteen look records, then the four resize records. [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    /** The background graphic and colour inside the content rectangle, then the scroll bar. [main] */
    void draw(KT_Context* context) override;
    /** Lays the content out first when it is marked; children clipped to the pane. [main] */
    void paintTree(KT_Context* context, const KT_Rect& clip, bool drawSelf, bool drawOverlays,
        bool withSiblings) override;
    /** The scroll bar's click; whether the bar took it. [main] */
    bool mouseDown(vec2 point, int modifiers) override;
    void doubleClick(vec2 point, int modifiers) override { mouseDown(point, modifiers); }
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    /** Scrolls by the delta in steps and moves the content without rebuilding it. [main] */
    void mouseWheel(float amount, int modifiers) override;
    /** The pane's buttons are not offered. */
    void collectVisibleControls(std::vector<KT_ViewControl*>&, int) override {}
    /** The pane's name, the UI editor's items and a separator. [main] */
    bool performEditMenu(vec2 point, bool ownMenu) override;
    /** Index 0 does nothing; the "attach client pane" entry (tag 16) only logs; others go to the base. */
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;

    // Look settings ("layout line height" ... "header line size").
    float layoutLineHeight = 16;
    float tagItemSpacing = 4;
    float tagItemHeight = 14;
    float tagTextMarginH = 2;
    float tagTextMarginV = 2;
    float tagFontSize = 9;
    float tagFontVOffset = -2;
    float tagSeparatorLineSize = 1;
    int32_t tagSeparatorLineAlign = 0;
    int32_t headerAlignment = 0;
    int32_t headerTrianglePosition = 0;
    float headerFontSize = 10;
    float headerFontVOffset = -2;
    float headerLineSize = 1;

    KT_Layout::Stack* getContentStack() const { return contentStack; }
    const KT_Rect& getContentRect() const { return contentRect; }
    ScrollBarHelper& getScrollBar() { return scrollBar; }
    /** The row of that name ("Categories", "SubCategories", "SelectedCategoryTags", "Features", ...). */
    KT_Layout::LineFlow* getRow(const char* name) const;

    /** Builds the sections anew from the "Presets" list's tag description; nothing (false) without one. [main] */
    bool rebuildContent();
    /** Brings every button's state up to date with the lists. [main] */
    void updateButtons();

    // Style operations for the content.
    void styleHeader(KT_View_Header* header);
    void styleButton(KT_StateButton::Control* button, bool fiveStates, bool keyable);
    KT_StateButton::Control* makeDeleteButton(int64_t tagID);

private:
    const KT_Tags::Description* description() const;
    KT_View_Header* makeHeader(const KT_Tags::TagGroup& category);
    /** The vertical stack under a "Categories" header, sized to its rows. */
    KT_Layout::Stack* makeSectionStack(KT_View_Header* header);
    KT_Layout::LineFlow* makeLineFlow(const char* name, bool pairs);
    KT_Layout::Spacer* makeSeparator();
    KT_StateButton::Control* makeButton(ItemType type, const char* label, int64_t id);
    void buildPlainSection(const KT_Tags::Description& tags, const KT_Tags::TagGroup& category, int nameMode);
    void buildGroupedCategories(const KT_Tags::Description& tags, const KT_Tags::TagGroup& categories);
    void buildFlatCategories(const KT_Tags::Description& tags, const KT_Tags::TagGroup& categories);

    /** The geometry of the content rectangle and the bar; force recomputes it without comparing. */
    void updateGeometry(bool force);
    /** Content size to the scroll bar; the content stack moved to the scroll position. */
    void followScroll();
    void markContent();
    void layoutContentNow();
    void updateSubGroupStates();
    void updateSubGroupTagStates();
    void updateCategoryActiveTagsButtons();
    void rebuildSubGroupRow();
    void updateRowVisibility();
    void requestRefresh(bool subGroupRow);

    bool isChosenTag(int64_t tag) const;
    bool isChosenSubGroup(int64_t group) const;
    bool hasChosenTagIn(const KT_Tags::TagGroup& group) const;
    static void insertSorted(std::vector<int64_t>& list, int64_t id);
    static bool removeFrom(std::vector<int64_t>& list, int64_t id);
    /** Types 2 and 4: the open sub-category goes back into the list when its last chosen tag went. */
    void reinsertOpenSubGroup(int64_t removedTag);
    void tellDelegate();

    void clickTag(KT_StateButton::Control* button);
    void clickSubGroup(KT_StateButton::Control* button, int modifiers);
    void clickSubGroupTag(KT_StateButton::Control* button);
    void clickDeleteTag(KT_StateButton::Control* button);

    std::vector<int64_t> chosenTags;
    std::vector<int64_t> chosenSubGroups;
    std::optional<int64_t> openSubGroup;

    bool refreshRequest = true;
    bool rebuildRequest = true;
    bool subGroupRowRequest = true;

    KT_Layout::Stack* contentStack = nullptr;
    KT_Layout::LineFlow* groupedRow = nullptr;
    KT_Layout::LineFlow* subGroupRow = nullptr;
    KT_Layout::LineFlow* selectedTagsRow = nullptr;
    KT_Layout::LineFlow* flatRow = nullptr;
    std::vector<KT_Layout::LineFlow*> plainRows;
    KT_Layout::Spacer* subGroupSeparator = nullptr;
    KT_Layout::Spacer* selectedTagsSeparator = nullptr;

    KT_Rect contentRect {};
    ScrollBarHelper scrollBar { ScrollBarHelper::kVertical, ScrollBarHelper::kIfRequired,
        ScrollBarHelper::kNextToView, ScrollBarHelper::kRounded };
};
