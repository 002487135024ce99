#pragma once
// The cursor editor: a list of cursor names ("CursorsListView") and the detail
// of the selected one ("CursorsDetailView"), working as a pair found by their
// names "editCursorListView" and "editCursorDetailView". The detail view
// changes the cursors of the view manager's table in place (graphic, hotspot,
// explicit size), so the next setup save writes them; it defines a cursor the
// first time a graphic is chosen for a name without one. Labels and number
// fields of the skin show the name, the graphic and the numbers. Neither view
// owns cursors or graphics. Main thread only.

#include "KT_ViewControl.h"

#include <string>
#include <vector>

class KT_Cursor;

namespace KT_Edit_Cursors {

class ListView;

class DetailView : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "CursorsDetailView";
    static constexpr float kPreviewSize = 96;
    static constexpr float kPreviewMargin = 4;

    /** Binds the type's creator to its registry row (24 x 24). [main] */
    static void registerType();

    DetailView(KT_ViewMan* viewMan, const KT_Rect* bounds);

    /** A bound number changed (110), the GUI was set up (75); then the base's handling. */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    const char* getTypeName() const override { return kTypeName; }
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    void draw(KT_Context* context) override;

    /** Shows the name and its cursor (null: the name has no definition). [main] */
    void setCursor(const std::string& name, KT_Cursor* cursor);
    /** The shown cursor's graphic; defines the cursor when the name has none. [main] */
    void setCursorGraphic(KT_Graphic* graphic);
    /** Moves the hotspot, kept within 1 to the cursor's width and height. [main] */
    void setHotspot(vec2 point);
    /** An explicit size (proportional when asked); the graphic's own size removes it. [main] */
    void resizeCursor(float width, float height);
    bool optionsMenu(vec2 point, int modifiers);

    /** The preview box: the preview square fitted to the cursor's size. [main] */
    KT_Rect previewBox() const;
    vec2 cursorToView(vec2 c) const;
    vec2 viewToCursor(vec2 p) const;
    void bindHotspotFields();
    void bindSizeFields();

    const std::string& getShownName() const { return mName; }
    KT_Cursor* getShownCursor() const { return mCursor; }
    vec2 getHotspotValue() const { return mHotspot; }

    bool showHotspot = true;
    bool scaleProportional = true;
    int32_t hotspotX = 0;
    int32_t hotspotY = 0;
    int32_t width = 0;
    int32_t height = 0;

private:
    void updateGraphicInfo();
    void updateNormalisedHotspot();
    ListView* listView();
    void redrawPair();
    /** The size the cursor is shown at: explicit, else the graphic's, else none. */
    vec2 shownSize() const;
    void loadSizeInts();

    std::string mName;
    vec2 mHotspot;
    KT_Cursor* mCursor = nullptr;
    KT_ControlRef<ListView> mListView; // a deleted partner is looked up again
    vec2 mNormalisedHotspot;
    bool mDragging = false;
};

class ListView : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "CursorsListView";
    static constexpr float kScrollbarWidth = 16;
    static constexpr float kScrollbarInset = 4;

    /** Binds the type's creator to its registry row (24 x 24). [main] */
    static void registerType();

    ListView(KT_ViewMan* viewMan, const KT_Rect* bounds);

    /** A control was created (202): the list again; then the base's handling. */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    const char* getTypeName() const override { return kTypeName; }
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    void mouseWheel(float amount, int modifiers) override;
    void draw(KT_Context* context) override;
    /** Becoming visible rebuilds the list. */
    void setVisible(bool visible, int layers, bool withSiblings) override;

    /** The used cursor names (list mode 0) or every defined cursor (1). [main] */
    void rebuildList();
    void selectRow(const std::string& name);
    bool optionsMenu(vec2 point, int modifiers, const std::string* row);
    void drawScrollbar(KT_Context* context);

    const std::vector<std::string>& getNames() const { return mNames; }
    const std::string& getSelectedName() const { return mSelected; }
    int getRowHeight() const { return mRowHeight; }
    /** Pixels of the first drawn row above the top. */
    int rowShift() const;
    int maxScroll() const;

    int scroll = 0;
    int listMode = 0;
    bool largeIcons = false;

private:
    DetailView* detailView();
    void clampScroll();
    void dragKnob(vec2 point);

    int mScrollAtDrag = 0;
    int mRowHeight = 16;
    std::vector<std::string> mNames;
    std::string mSelected;
    KT_ControlRef<DetailView> mDetailView;
    KT_Rect mKnob {};
    bool mKnobDragging = false;
    vec2 mDragStart;
};

} // namespace KT_Edit_Cursors
