#pragma once
// The editor's generic table: rows of a subclass's data in columns, one row
// per line with its number at the left, a header of column titles, a scroll
// bar at the right and an optional toolbar under the rows. It lays out, draws,
// scrolls, pages, selects, shows a new-row line while the user adds an entry,
// and chains tables of one type (master -> next) that show consecutive
// stretches of one row list. Main thread only.

#include "KT_FontControl.h"
#include "KT_TableElements.h"
#include "View_ButtonAction.h"

#include <memory>
#include <vector>

class KT_View_AbstractTableControl : public KT_FontControl, public View_AbstractButtonActionProvider {
public:
    static constexpr int kNumTableColours = 13;
    enum Colour : int {
        kBackground = 0, kBorder, kText, kBackgroundInactive, kBorderInactive, kTextInactive, kTextHighLight,
        kScrollbarBG, kScrollbarHandle, kHeaderTextColour, kCurrentRowBG, kCurrentRowText, kToolbarInactiveBG
    };
    enum Graphic : int { kScrollUp = 0, kScrollDown };
    static constexpr int kMenuKindTable = 5;
    static constexpr int kMenuKindPane = 16;
    static constexpr int kMessageAttachPane = 51;
    static constexpr int kMaxChain = 64;

    /** Takes ownership of the columns and buttons, binds their slots, applies every property's default. */
    KT_View_AbstractTableControl(KT_ViewMan* viewMan, const KT_Rect* bounds,
        std::vector<AbstractTableColumn*> columns, std::vector<TableToolbarButton*> buttons);
    ~KT_View_AbstractTableControl() override;

    virtual int getNumRows() = 0;
    virtual void updateRows() = 0;

    // Control ----------------------------------------------------------------------------------------------
    /** The font control's four, the table's ten, then every element's. */
    int getProperties(KT_View_Property* records, int capacity) override;
    View_AbstractButtonActionProvider* getButtonActionProvider() override { return this; }
    const char* getProviderName() override { return getName(); }
    const char* getProviderType() override { return getTypeName(); }
    void doubleClick(vec2 point, int modifiers) override;
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    void mouseWheel(float amount, int modifiers) override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;
    void propertyChanged(const char*) override {}
    void outputProperties(std::FILE* file) override;
    void setProperty(const char* name, int id, const char* value) override;
    bool performEditMenu(vec2 point, bool ownMenu) override;

    // Table ------------------------------------------------------------------------------------------------
    /** Handle dragging or the active interactions; whether anything changed. */
    virtual bool handleDrag(vec2 point);
    /** The "next Page" and "previous Page" actions. */
    void createPageActions();
    KT_ViewControl* getDeleteAllPane() const { return mDeleteAllPane.get(); }
    bool isDeleteAllPaneShown() const { return mDeleteAllPaneShown; }
    void clearDeleteAllPaneShown() { mDeleteAllPaneShown = false; }
    virtual void setNextTable(KT_View_AbstractTableControl* table);
    void linkNextTable(KT_View_AbstractTableControl* table) { mNextTable.reset(table); }
    /** Links this table after the master; a link that would close a cycle (itself included) is refused with
        a log line. Whether linked. */
    bool setMasterTable(KT_View_AbstractTableControl* master);
    virtual void setNewRowVisible(bool show);
    void setSelectedRow(int visibleRow, bool clearMasters, bool clearFollowing);
    void setPage(int page);
    int getPage();
    bool isNewRowVisible() const { return mShowNewRow; }
    bool isNewRowIndex(int row) { return row == getNumRows(); }
    virtual void drawRows(KT_Context* context);
    virtual void drawRow(KT_Context* context, int row, int kind, float y);
    int getAbsoluteRow(int visibleRow) { return visibleRow + mFirstRow + getChainOffset(); }
    int getNumVisibleRows();
    void refreshFollowingTables();
    void refreshMasterTables();
    int getLastPage();
    void updateLayout();
    int getChainOffset();
    /** The scroll handle's top as the draw computes it from firstRow. */
    float getCurrentScrolHandleOffsetY();

    KT_View_AbstractTableControl* getMasterTable() const { return mMasterTable.get(); }
    KT_View_AbstractTableControl* getNextTable() const { return mNextTable.get(); }
    KT_View_AbstractTableControl* getRootTable();
    const std::vector<std::unique_ptr<AbstractTableColumn>>& getColumns() const { return mColumns; }
    const std::vector<std::unique_ptr<TableToolbarButton>>& getToolbarButtons() const { return mButtons; }
    int getFirstRow() const { return mFirstRow; }
    void setFirstRow(int row) { mFirstRow = row; }
    int getSelectedRow() const { return mSelectedRow; }
    int getSelectedVisibleRow() const { return mSelectedVisibleRow; }
    int getMaxDisplayedRows() const { return mMaxDisplayedRows; }
    float getRowHeight() const { return mFontSize * mRowHeightFactor; }
    float getRowPitch() const { return mRowPitch; }
    float getRowsHeight() const { return mRowsHeight; }
    float getHeaderOffsetY() const { return mHeaderOffsetY; }
    float getScrollbarX() const { return mCalculatedOffsetXScrollbar; }
    float getScrollbarWidth() const { return mWidthScrollbar; }
    float getHandleHeight() const { return mHandleHeight; }
    float getHandleTop() const { return mHandleTop; }
    float getTrackTop() const { return mTrackTop; }
    bool isHandleDragActive() const { return mHandleDragActive; }
    /** Resolved colours (after the first draw). */
    KT_Colour* resolved(int which) const { return mResolved[which]; }
    enum Resolved : int {
        kResBorder = 0, kResBorderInactive, kResBackground, kResBackgroundInactive, kResText, kResTextInactive,
        kResTextHighlight, kResHeaderText, kResCurrentRowBG, kResCurrentRowText, kResCount
    };
    KT_Colour* getSlotColour(int index) const { return index >= 0 && index < mNumColours ? mColours[index] : nullptr; }
    KT_Graphic* getSlotGraphic(int index) const;
    void resolveColours();

protected:
    /** The scroll bar part of a press: arrows step, elsewhere handle dragging starts. */
    bool scrollbarPress(vec2 point);
    void drawScrollbar(KT_Context* context);
    void drawHeader(KT_Context* context);
    /** The hit column at the x relative to the table: the last whose span holds it; null when none. */
    AbstractTableColumn* columnAt(float x);
    /** Whether the point lies on a pressable cell; its column and visible row then. */
    bool cellAt(vec2 point, AbstractTableColumn*& column, int& visibleRow);
    int maxFirstRowForArrows() { return std::max(getNumRows() - mMaxDisplayedRows, 0); }

    bool mShowNewRow = false;
    KT_Colour* mResolved[kResCount] = {};
    int mFirstRow = 0;
    float mHeaderOffsetY = 10, mHeaderFontSize = 10;
    float mDownButtonTop = 10, mHandleTop = 10, mTrackTop = 10, mTrackHeight = 10, mHandleHeight = 10,
          mRowsHeight = 10, mGrabOffset = 10;
    float mOffsetYToolbar = 20, mOffsetXRowIndex = 10, mWidthScrollbar = 10, mOffsetXScrollbar = 0,
          mCalculatedOffsetXScrollbar = 10;
    int32_t mMaxDisplayedRows = 15;
    float mGapXColumn = 10, mGapYRow = 10, mRowPitch = 10, mPixelsPerRow = 10;
    bool mHandleDragActive = false;
    vec2 mLastMousePos;
    bool mColoursResolved = false;
    KT_ControlRef<KT_ViewControl> mDeleteAllPane;
    bool mDeleteAllPaneShown = false;
    std::vector<AbstractTableColumn*> mElementsColumns;
    std::vector<std::unique_ptr<AbstractTableColumn>> mColumns;
    std::vector<std::unique_ptr<TableToolbarButton>> mButtons;
    float mRowHeightFactor = 1.2f;
    std::vector<KT_NameCell> mColourSlotNames;
    std::vector<KT_NameCell> mGraphicSlotNames;
    KT_ControlRef<KT_View_AbstractTableControl> mMasterTable;
    KT_ControlRef<KT_View_AbstractTableControl> mNextTable;
    int mPage = 0;
    int mSelectedVisibleRow = -1;
    int mSelectedRow = -1;
};

/** "next Page" / "previous Page": one page on or back. */
class KT_View_AbstractTable_PageAction : public View_ButtonAction {
public:
    KT_View_AbstractTable_PageAction(KT_View_AbstractTableControl* table, const char* name, int step)
        : View_ButtonAction(table, name, false)
        , mTable(table)
        , mStep(step)
    {
    }
    void perform() override { mTable->setPage(mTable->getPage() + mStep); }

private:
    KT_View_AbstractTableControl* mTable;
    int mStep;
};
