#pragma once
// A grid of small cells that another control owns and fills (colour swatches,
// tools): the palette asks its client for the items and group names, lays them
// out in groups under headings, draws them with icon, label and value,
// animates their movement and fading on the view timer and reports every use
// back to the client. Items can be dragged out onto controls that take them.
// In edit mode its menu hides groups, customises items, attaches clients and
// moves a group into an empty palette (a satellite). Main thread only.

#include "KT_PaletteClient.h"
#include "KT_ViewControl.h"

#include <memory>
#include <string>
#include <vector>

class PaletteSatellite;

/** The occupancy of one group's cells while a layout places them. */
class PaletteGrid {
public:
    explicit PaletteGrid(int columns)
        : mColumns(columns < 1 ? 1 : columns)
    {
    }
    /** Places a cell of the spans (the column span cut to the columns), rows grouped in blocks of the
        block height: first the rest of column 0's block, then holes to the right, then the first free
        place row by row. The place as (column, row). [main] */
    void placeCell(int columnSpan, int rowSpan, int blockHeight, int& column, int& row);
    /** The first row whose column-0 cell is free. */
    int firstFreeRow();
    /** The first free column of row 0; the column count when none is. */
    int firstFreeColumnOfRowZero();
    int columns() const { return mColumns; }

private:
    int& cell(int column, int row);
    bool fits(int column, int row, int columnSpan, int rowSpan);
    void take(int column, int row, int columnSpan, int rowSpan);

    int mColumns;
    std::vector<int> mCells;
};

class KT_View_Palette : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "Palette";
    static constexpr int kNumClients = 8;
    static constexpr int kNumProperties = 19;
    static constexpr int kZOrder = 101;
    static constexpr int kContextClick = 2;
    // Colour slots.
    enum { kColourBackground = 0, kColourBorder, kColourHeaderBack, kColourCellBack, kColourCellBackSelect,
        kColourHeaderText, kColourCellText, kColourCellTextSelect, kNumColourSlots };
    // Graphic slots (only the background and the arrow are drawn).
    enum { kGraphicBackground = 0, kGraphicArrowDown = 10, kNumGraphicSlots = 11 };
    // Edit-menu commands: command 5 with these values, command 16 for a client.
    static constexpr int kCommandSetting = 5;
    static constexpr int kCommandClient = 16;
    enum { kSettingShowGroup = 1, kSettingLabel, kSettingAlign, kSettingColumns, kSettingRows, kSettingSatellite };

    KT_View_Palette(KT_ViewMan* viewMan, const KT_Rect* bounds);
    /** Detaches the clients, destroys the satellites (they leave their target palettes). [main] */
    ~KT_View_Palette() override;
    /** Binds the creator to the "Palette" row of the control-type registry. [main] */
    static void registerType();

    // Control base ------------------------------------------------------------------------------
    int getProperties(KT_View_Property* records, int capacity) override;
    const char* getTypeName() const override { return kTypeName; }
    bool acceptsDoubleClick() override { return false; }
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    void mouseWheel(float amount, int modifiers) override;
    bool mouseEnter(vec2 point) override;
    void mouseMoved(vec2 point) override;
    void mouseExit() override;
    bool handleKeyEvent(int code, int modifiers) override;
    /** Fades, hover phases and positions one step towards their targets; redraws when one moved. */
    void timer() override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;
    /** The dragged item in the drag rectangle. [main] */
    void drawOnTop(KT_Context* context) override;
    int getZOrder() const override { return kZOrder; }
    /** The drag rectangle: the on-top list asks for the area to draw over. [main] */
    void getBounds(KT_Rect& out) const override { out = mDragRect; }
    /** The client, satellite and customisation lines after the base's lines. [main] */
    void outputProperties(std::FILE* file) override;
    void setProperty(const char* name, int id, const char* value) override;
    bool performEditMenu(vec2 point, bool ownMenu) override;

    // Palette -----------------------------------------------------------------------------------
    /** Builds the item list from client 0: a head per group name, then the client's items. [main] */
    void setupItems();
    /** Every item's target rectangle; builds or refreshes the items first. [main] */
    void updateLayout();
    /** Attaches the client to the first free slot (laying out and redrawing) or detaches it from every
        slot; a client leaving slot 0 takes its items with it. [main] */
    void attachClient(iPaletteClient* client, bool attach);
    /** The visible members of the stack holding the item at the index, in list order. [main] */
    std::vector<int> getStackMembers(int index) const;
    /** Makes the item its stack's shown member and reports it (1 when a member was selected). [main] */
    void selectStackItem(PaletteItem* item, bool flag);
    /** The stack's pop-up: the available members and separators. [main] */
    int openStackPopUp(int index, vec2 point, int modifiers, bool flag);
    /** The choice item's pop-up, its value checked. [main] */
    int openItemMenu(int index, vec2 point, int modifiers);
    /** Shows the group in the empty target palette; refused for a group already shown elsewhere. [main] */
    void addSatellite(int group, KT_View_Palette* target);

    iPaletteClient* getClient(int slot) const { return slot >= 0 && slot < kNumClients ? mClients[slot] : nullptr; }
    const std::vector<PaletteItem*>& getItems() const { return mItems; }
    const std::vector<std::unique_ptr<PaletteSatellite>>& getSatellites() const { return mSatellites; }
    /** The item at the index of the item list; null outside. */
    PaletteItem* itemAt(int index) const;
    /** The index of the first hit item at the point, -1 when none. [main] */
    int hitTest(vec2 point) const;
    uint32_t getVisibleGroups() const { return mVisibleGroups; }
    void setVisibleGroups(uint32_t mask) { mVisibleGroups = mask; }
    PaletteItem* getHoveredItem() const { return mHovered; }
    int getPressedId() const { return mPressedId; }
    const KT_Rect& getDragRect() const { return mDragRect; }
    bool isOverlayShown() const { return mOverlayShown; }
    const char* getGraphicsPrefix() const { return mGraphicsPrefix; }

private:
    struct Customisation {
        int32_t id = 0;
        int32_t columnSpan = 0;
        int32_t rowSpan = 0;
        int32_t labelPosition = 0;
        int32_t valueAlignment = 0;
    };
    Customisation& customisationFor(int id);
    const Customisation* findCustomisation(int id) const;
    static void applyCustomisation(PaletteItem& item, const Customisation& c);
    /** Empties the item list and everything that points into it. */
    void forgetItems();
    /** Whether the view manager still stands (its tree is not being torn down). */
    bool viewAlive() const;
    std::vector<int> countGroupItems();
    bool validGroup(const PaletteItem& item) const;
    void drawHead(KT_Context* context, PaletteItem& item);
    void drawCell(KT_Context* context, PaletteItem& item);
    /** Sets the colour of the slot, full or faded; false when the slot is empty. */
    bool setSlotColour(KT_Context* context, int slot, float fade);
    void findIcon(PaletteItem& item);
    KT_Rect arrowSquare(const PaletteItem& item) const;
    /** A drag out: the drop target under the point, logged as "Yo...", "Nay..." or "Nope...". */
    iInternalPaletteDrag* dropTargetAt(vec2 point, bool& accepts);
    void dragOut(vec2 point);
    void dropOut(vec2 point);
    void showDisplayHint(const PaletteItem& item);
    /** The palettes of the tree, not disposed, that show no items. */
    std::vector<KT_View_Palette*> findEmptyPalettes();
    bool isClient(iPaletteClient* client) const;

    friend class PaletteSatellite;

    bool mLayoutValid = false;
    KT_Rect mLaidOutBounds;
    bool mVertical = true;
    bool mShowHeadings = true;
    float mHeadingHeight = 20;
    float mHeadingFontSize = 12;
    float mMenuFontSize = 10;
    float mLabelFontSize = 8;
    float mLabelInsetX = 4;
    float mLabelInsetY = 4;
    float mIntegerFontSize = 12;
    float mIntegerLabelOffset = 10;
    int32_t mDefaultSpanX = 1;
    int32_t mDefaultSpanY = 1;
    float mCellWidth = 20;
    float mCellHeight = 20;
    float mArrowSize = 10;
    float mMarginX = 2;
    float mMarginY = 1;
    float mUnselectedIconAlpha = 50;
    char mGraphicsPrefix[32] = "Palette_";
    iPaletteClient* mClients[kNumClients] = {};
    std::vector<std::unique_ptr<PaletteSatellite>> mSatellites;
    std::vector<PaletteItem*> mItems;
    PaletteItem* mHovered = nullptr;
    int mPressedIndex = -1;
    vec2 mMouseDown;
    bool mHandlerTracking = false;
    bool mDraggingOut = false;
    bool mOverlayShown = false;
    int mPressedId = -1;
    KT_Rect mDragRect;
    std::deque<PaletteItem> mGroupHeads;
    int mGroupToMove = -1;
    uint32_t mVisibleGroups = 0xFFFFFFFFu;
    std::vector<Customisation> mCustomisations;
    bool mCustomisationsPending = false;
};

/** Shows one group of a source palette in an empty target palette and forwards its clicks to the
    source's client. Owned by the source palette. */
class PaletteSatellite : public iPaletteClient {
public:
    PaletteSatellite() = default;
    /** Never written as a "client" line. */
    bool isPaletteEnabled() override { return false; }
    /** The source client refreshes; the copies take the states of the source items with their ids. */
    void setupPaletteItems() override;
    /** To the source client; then the target is laid out again. */
    void paletteItemClicked(int id, int value, int modifiers) override;
    /** Copies the group's items (as group 0) and its name, then attaches to the target. [main] */
    virtual void attachGroup(KT_View_Palette* source, int group, const char* name, KT_View_Palette* target);
    /** The source's client left: the copies (which borrow its choice names, icons and handlers) are
        dropped and the target shows an empty group. [main] */
    void dropCopies();

    KT_View_Palette* getSource() const { return mSource; }
    int getGroup() const { return mGroup; }
    const char* getGroupName() const { return mGroupName; }

private:
    KT_View_Palette* mSource = nullptr;
    int mGroup = 0;
    char mGroupName[32] = {};
};
