#pragma once
// The parts a table control is assembled from: columns (one cell per row),
// toolbar buttons under the rows, and the interaction each of them owns, which
// turns presses, drags and double clicks into edits of a row's data. Elements
// name colour and graphic slots; the table binds them to its combined slot
// list. Main thread only.

#include "KT_NameCell.h"
#include "KT_Rect.h"
#include "KT_Vec.h"
#include "KT_View_Property.h"

#include <memory>
#include <string>
#include <vector>

class KT_Colour;
class KT_Context;
class KT_View_AbstractTableControl;

/** A named slot an element asks its table for; the table writes the slot's combined index into *index. */
struct KT_TableSlotBinding {
    char name[32] = {};
    int* index = nullptr;
};

class KT_ViewControl_Element : public iView_PropertyInterface {
public:
    ~KT_ViewControl_Element() override = default;
    int getProperties(KT_View_Property*, int) override { return 0; }
    virtual int getNumGraphicSlots() const { return int(mGraphicSlots.size()); }
    /** Null beyond the count. */
    virtual const char* getGraphicSlotName(int i) const;
    virtual int getNumColourSlots() const { return int(mColourSlots.size()); }
    virtual const char* getColourSlotName(int i) const;
    /** Binds the element's first graphic (colour) slot of that name to the combined index; false when the
        element names no such slot. */
    bool bindGraphicSlot(const char* name, int index) { return bind(mGraphicSlots, name, index); }
    bool bindColourSlot(const char* name, int index) { return bind(mColourSlots, name, index); }

protected:
    void addGraphicSlot(const char* name, int* index);
    void addColourSlot(const char* name, int* index);

private:
    static bool bind(std::vector<KT_TableSlotBinding>& slots, const char* name, int index);
    std::vector<KT_TableSlotBinding> mColourSlots;
    std::vector<KT_TableSlotBinding> mGraphicSlots;
};

// Interactions -------------------------------------------------------------------------------------------

class AbstractTableColumnInteraction {
public:
    virtual ~AbstractTableColumnInteraction() = default;
    virtual void onAttach(KT_View_AbstractTableControl*) {}
    void attach(KT_View_AbstractTableControl* table)
    {
        mTable = table;
        onAttach(table);
    }
    virtual bool isValueMissing(int) { return false; }
    /** Stores the row, becomes active and answers onMouseDown. */
    bool mouseDown(vec2 point, int modifiers, int row)
    {
        mRow = row;
        mActive = true;
        return onMouseDown(point, modifiers, row);
    }
    virtual bool onMouseDown(vec2, int, int) { return false; }
    /** Whether the accumulated delta changed anything. */
    virtual bool onMouseDrag(vec2, vec2) { return false; }
    virtual void onMouseUp(int) {}
    void mouseUp(int modifiers)
    {
        mActive = false;
        onMouseUp(modifiers);
    }
    virtual void onDoubleClick(vec2, int) {}
    /** The release first, then onDoubleClick. */
    void doubleClick(vec2 point, int modifiers)
    {
        mouseUp(modifiers);
        onDoubleClick(point, modifiers);
    }
    virtual bool isActive() const { return mActive; }
    KT_View_AbstractTableControl* getTable() const { return mTable; }
    int getRow() const { return mRow; }
    void setActive(bool active) { mActive = active; }

protected:
    KT_View_AbstractTableControl* mTable = nullptr;
    int mRow = -1;
    bool mActive = false;
};

/** A float changed by dragging: right (horizontal) or up (vertical) raises it; sensitivity 0.25 makes 400
    pixels cover the range, modifier bit 0 (fine) a hundredth of that. */
class DragFloatValueInteraction : public AbstractTableColumnInteraction {
public:
    static constexpr int kVertical = 0;
    static constexpr int kHorizontal = 1;
    explicit DragFloatValueInteraction(int direction)
        : direction(direction)
    {
    }
    virtual float getValue(int row) = 0;
    virtual void setValue(int row, float value) = 0;
    virtual float getMin(int row) = 0;
    virtual float getMax(int row) = 0;
    virtual float getDefault(int row) = 0;
    bool onMouseDrag(vec2 point, vec2 delta) override;
    /** Back to the default, except on the new-row line while it is shown. */
    void onDoubleClick(vec2 point, int modifiers) override;
    /** Takes the drag bounds of the row and the fine flag (modifier bit 0). */
    void beginDrag(int row, int modifiers);

    float sensitivity = 0.25f;
    float dragMin = 0, dragMax = 1, dragDefault = 0, dragRange = 1;
    bool fine = false;
    int direction;
};

class IntValueInteraction : public AbstractTableColumnInteraction {
public:
    virtual int getValue(int row) = 0;
    virtual void setValue(int row, int value) = 0;
    /** The index into the column's value names. */
    virtual int getDisplayIndex(int row) = 0;
};

/** An integer changed by vertical dragging: |delta y × sensitivity| ≥ 1 moves it, upwards raises it. */
class DragIntValueInteraction : public IntValueInteraction {
public:
    bool onMouseDown(vec2, int, int) override { return true; }
    bool onMouseDrag(vec2 point, vec2 delta) override;

    float sensitivity = 1;
    int valueMin = 0;
    int valueMax = 127;
};

/** A value picked from a menu its subclass opens on the press. */
class ValueChooserMenuInteraction : public IntValueInteraction {
public:
    bool isActive() const override { return false; }
    int getDisplayIndex(int row) override { return getValue(row); }
};

/** A one-shot action in the subclass's onMouseDown. */
class AbstractTriggerColumnInteraction : public AbstractTableColumnInteraction {
public:
    bool isActive() const override { return false; }
};

/** The toolbar's Add button: shows the table's new-row line. */
class AddRowInteraction : public AbstractTriggerColumnInteraction {
public:
    bool onMouseDown(vec2 point, int modifiers, int row) override;
};

// Columns ------------------------------------------------------------------------------------------------

class AbstractTableColumn : public KT_ViewControl_Element {
public:
    /** Takes ownership of the interaction; an empty name is logged (its width property is then "width"). */
    AbstractTableColumn(const std::string& name, int alignment, int id, AbstractTableColumnInteraction* interaction);
    /** "width" + name, 10 to 350, default 100. */
    int getProperties(KT_View_Property* records, int capacity) override;
    AbstractTableColumnInteraction* getInteraction() const { return mInteraction.get(); }
    const std::string& getName() const { return mName; }
    virtual std::string getHeaderText() const { return mName; }
    int getId() const { return mId; }
    float getWidth() const { return mWidth; }
    void setWidth(float width) { mWidth = width; }
    float getX() const { return mX; }
    void setX(float x) { mX = x; }
    int getAlignment() const { return mAlignment; }
    virtual std::string getWidthPropertyName() const { return "width" + mName; }
    /** Stores the table, runs onAttach, then attaches the interaction. */
    void attach(KT_View_AbstractTableControl* table);
    virtual void onAttach(KT_View_AbstractTableControl*) {}
    virtual bool isTrigger() const { return false; }
    virtual void drawCell(KT_Context* context, int row, KT_Colour* border, KT_Colour* text, KT_Colour* background,
        float y, float rowHeight)
        = 0;
    KT_View_AbstractTableControl* getTable() const { return mTable; }

protected:
    std::string mName;
    float mWidth = 100;
    float mX = 0;
    int mId;
    int mAlignment;
    KT_View_AbstractTableControl* mTable = nullptr;
    std::unique_ptr<AbstractTableColumnInteraction> mInteraction;
    char mWidthName[32] = {};
};

/** Text of the value name the interaction's display index picks; an index outside the names shows "?". */
class GenericTableColumn_Enum : public AbstractTableColumn {
public:
    GenericTableColumn_Enum(const std::string& name, int alignment, int id, IntValueInteraction* interaction,
        const KT_NameCell* names, int count);
    void drawCell(KT_Context* context, int row, KT_Colour* border, KT_Colour* text, KT_Colour* background, float y,
        float rowHeight) override;
    /** The cell text of the row. */
    std::string cellText(int row);

private:
    const KT_NameCell* mNames;
    int mCount;
};

/** A square icon cell, as wide as a row is tall (the layout sees to that). */
class GenericTableColumn_Trigger : public AbstractTableColumn {
public:
    GenericTableColumn_Trigger(const std::string& name, int alignment, int id,
        AbstractTableColumnInteraction* interaction, const char* graphicSlot);
    bool isTrigger() const override { return true; }
    void drawCell(KT_Context* context, int row, KT_Colour* border, KT_Colour* text, KT_Colour* background, float y,
        float rowHeight) override;

protected:
    int mGraphicIndex = 0;
};

class GenericTableColumn_NoHeaderTrigger : public GenericTableColumn_Trigger {
public:
    using GenericTableColumn_Trigger::GenericTableColumn_Trigger;
    std::string getHeaderText() const override { return {}; }
};

/** A value bar with a triangular handle; bipolar (minimum below 0) bars grow from the centre. */
class GenericTableColumn_FloatValueSlider : public AbstractTableColumn {
public:
    GenericTableColumn_FloatValueSlider(const std::string& name, int alignment, int id,
        DragFloatValueInteraction* interaction);
    /** The width, then "valueBarHeightShrink" and "valueBarHeightYOffset". */
    int getProperties(KT_View_Property* records, int capacity) override;
    void drawCell(KT_Context* context, int row, KT_Colour* border, KT_Colour* text, KT_Colour* background, float y,
        float rowHeight) override;
    /** The bar rectangle for the row inside the inner rectangle (width 0 for no bar). */
    static KT_Rect barRect(float n, bool bipolar, const KT_Rect& inner, float shrink, float yOffset);

    float valueBarHeightShrink = 5;
    float valueBarHeightYOffset = 0;

private:
    int mUniImage = 0, mBiImage = 0, mHandleNeutral = 0, mHandle = 0, mMeter = 0;
};

class GenericTableColumn_FloatValueDisplay : public AbstractTableColumn {
public:
    GenericTableColumn_FloatValueDisplay(const std::string& name, int alignment, int id,
        DragFloatValueInteraction* interaction);
    void drawCell(KT_Context* context, int row, KT_Colour* border, KT_Colour* text, KT_Colour* background, float y,
        float rowHeight) override;
    /** "-" for a missing value, else the value with "%f". */
    std::string cellText(int row);
};

// Toolbar buttons -------------------------------------------------------------------------------------------

class TableToolbarButton : public KT_ViewControl_Element {
public:
    /** Takes ownership of the interaction. */
    TableToolbarButton(const std::string& label, AbstractTriggerColumnInteraction* interaction, int offsetDefaultFlag);
    /** width + label (1 to 200, default 100), offsetX + label (1 to 200, default 50 with the flag, else 0). */
    int getProperties(KT_View_Property* records, int capacity) override;
    void attach(KT_View_AbstractTableControl* table);
    virtual void onAttach(KT_View_AbstractTableControl*) {}
    /** A text cell with the label, in the inactive colours when inactive. */
    virtual void draw(KT_Context* context, bool inactive, float rowHeight);
    float getX() const { return mX; }
    float getY() const { return mY; }
    float getWidth() const { return mWidth; }
    float getHeight() const { return mHeight; }
    float getOffsetX() const { return mOffsetX; }
    const std::string& getLabel() const { return mLabel; }
    void setX(float x) { mX = x; }
    void setY(float y) { mY = y; }
    void setWidth(float w) { mWidth = w; }
    void setHeight(float h) { mHeight = h; }
    virtual std::string getWidthPropertyName() const { return "width" + mLabel; }
    virtual std::string getOffsetXPropertyName() const { return "offsetX" + mLabel; }
    AbstractTriggerColumnInteraction* getInteraction() const { return mInteraction.get(); }

protected:
    int mOffsetDefaultFlag;
    float mX = 0, mY = 0, mWidth = 100, mHeight = 100, mOffsetX = 10;
    std::string mLabel;
    std::unique_ptr<AbstractTriggerColumnInteraction> mInteraction;
    KT_View_AbstractTableControl* mTable = nullptr;
    char mWidthName[32] = {};
    char mOffsetName[32] = {};
};

/** Inactive while the table shows its new-row line. */
class TableToolbarAddRowButton : public TableToolbarButton {
public:
    using TableToolbarButton::TableToolbarButton;
    void draw(KT_Context* context, bool inactive, float rowHeight) override;
};

/** Inactive without a delete-all pane, while that pane is visible, or without rows. */
class TableToolbarDeleteAllButton : public TableToolbarButton {
public:
    using TableToolbarButton::TableToolbarButton;
    void draw(KT_Context* context, bool inactive, float rowHeight) override;
};

// Shared routines -------------------------------------------------------------------------------------------

/** A bordered cell with the text: the cell at (x, y) relative to the table's top left, one row tall; text
    moved right by half the font size when left-aligned. */
void drawTextCell(KT_View_AbstractTableControl* table, KT_Context* context, const char* text, KT_Colour* border,
    KT_Colour* textColour, KT_Colour* background, float x, float y, float width, int alignment);

/** One checkable entry per index first..last into the open menu 0, id (tag << 16) | 5, the name as text and
    data, the current one checked; nothing when first > last or the names run out. */
void addValueMenuItems(KT_View_AbstractTableControl* table, int tag, int first, int last, int current,
    const KT_NameCell* names, int count);
