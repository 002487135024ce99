/*
 * Implements the table's cells, toolbar buttons and drag edits. The table attaches each element,
 * which hands the table on to the interaction it owns; drawing reads mTable without a check, so
 * attaching must come first. Slots are registered by name with a pointer to an index member, bind
 * fills that index in, and drawing uses it to fetch the graphic or colour from the table. Presses
 * set the interaction's row, drags then read and write that row's value, and the columns read the
 * same interaction again when they paint. Text cells and toolbar buttons all end in drawTextCell.
 */
#include "KT_TableElements.h"

#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_NumberText.h"
#include "KT_ViewMan.h"
#include "KT_View_AbstractTableControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Keeps at most 30 bytes of the text, which with the terminator fits the 32-byte buffer. Longer
// names are cut silently, so property names that differ only after byte 30 come out equal.
void copyName(char (&out)[32], const std::string& text)
{
    std::snprintf(out, sizeof out, "%.30s", text.c_str());
}

KT_View_Property floatRecord(const char* name, float* value, float min, float max, float def, float step)
{
    KT_View_Property p = KT_View_Property::make(name, KT_View_Property::kFloat, value, min, max, def);
    p.step = step;
    return p;
}

// Counts the record even when it is not stored, so a call with null records still learns how many
// there are. With capacity 1, the slider column stores its width record alone and returns 3.
int append(KT_View_Property* records, int capacity, int count, const KT_View_Property& record)
{
    if (records && count < capacity)
        records[count] = record;
    return count + 1;
}

} // namespace

// Element slots ------------------------------------------------------------------------------------------

const char* KT_ViewControl_Element::getGraphicSlotName(int i) const
{
    // The sign is tested before the cast to size_t, which would turn a negative index into a huge
    // one.
    return i >= 0 && i < int(mGraphicSlots.size()) ? mGraphicSlots[size_t(i)].name : nullptr;
}

const char* KT_ViewControl_Element::getColourSlotName(int i) const
{
    return i >= 0 && i < int(mColourSlots.size()) ? mColourSlots[size_t(i)].name : nullptr;
}

void KT_ViewControl_Element::addGraphicSlot(const char* name, int* index)
{
    // The name is cut to 31 characters, while bind compares up to 32, so a longer name would no
    // longer match its full spelling. The index pointer is kept as given and must stay valid as
    // long as the binding; the columns here pass their own members.
    KT_TableSlotBinding b;
    std::snprintf(b.name, sizeof b.name, "%s", name);
    b.index = index;
    mGraphicSlots.push_back(b);
}

void KT_ViewControl_Element::addColourSlot(const char* name, int* index)
{
    KT_TableSlotBinding b;
    std::snprintf(b.name, sizeof b.name, "%s", name);
    b.index = index;
    mColourSlots.push_back(b);
}

// The first slot with the name wins; a second slot of the same name in the same element keeps its
// old index.
bool KT_ViewControl_Element::bind(std::vector<KT_TableSlotBinding>& slots, const char* name, int index)
{
    for (KT_TableSlotBinding& b : slots)
        if (std::strncmp(b.name, name, sizeof b.name) == 0) {
            // A slot registered without an index pointer has nowhere to store the result and is
            // reported like an unknown name.
            if (!b.index)
                return false;
            *b.index = index;
            return true;
        }
    return false;
}

// Interactions -------------------------------------------------------------------------------------------

void DragFloatValueInteraction::beginDrag(int row, int modifiers)
{
    // The bounds are read once per drag, and onMouseDrag and onDoubleClick use these copies rather
    // than asking again. Without this call they would work with the previous drag's row, or with
    // the initial range 0 to 1. The row to edit is not set here; it comes from mouseDown.
    dragMin = getMin(row);
    dragMax = getMax(row);
    dragDefault = getDefault(row);
    dragRange = dragMax - dragMin;
    fine = (modifiers & 1) != 0;
}

bool DragFloatValueInteraction::onMouseDrag(vec2, vec2 delta)
{
    // Positive amounts lower the value, because the change is subtracted below. Moving right gives
    // a positive delta.x and moving up a negative delta.y, so both end in a negative amount and
    // raise it. An unknown direction leaves 0, which the threshold below rejects.
    float amount = 0;
    if (direction == kHorizontal)
        amount = -delta.x;
    else if (direction == kVertical)
        amount = delta.y;
    else
        debugPrint("DragFloatValueInteraction::onMouseDrag: you forgot something here");
    if (std::fabs(amount) < 0.2f)
        return false;
    // For a range of 1 and sensitivity 0.25 the step is 0.0025 per pixel, so 10 pixels to the
    // right add 0.025, or 0.00025 in fine mode.
    const float step = dragRange / 100 * sensitivity;
    const float change = fine ? amount * step * 0.01f : amount * step;
    const float current = getValue(mRow);
    // std::clamp requires dragMin not to exceed dragMax, so getMin and getMax must return an
    // ordered pair.
    const float next = std::clamp(current - change, dragMin, dragMax);
    // Catches a drag pushing against a bound, and a change too small to alter the float, so
    // setValue runs for real changes only.
    if (next == current)
        return false;
    setValue(mRow, next);
    return true;
}

void DragFloatValueInteraction::onDoubleClick(vec2, int)
{
    // The new-row line counts as a row index only while it is shown, hence both tests.
    if (mTable && mTable->isNewRowVisible() && mTable->isNewRowIndex(mRow))
        return;
    setValue(mRow, dragDefault);
}

bool DragIntValueInteraction::onMouseDrag(vec2, vec2 delta)
{
    // Only delta.y counts. With sensitivity 0.5 it takes 2 pixels to reach the threshold of 1
    // below.
    const float x = delta.y * sensitivity;
    if (std::fabs(x) < 1)
        return false;
    const int current = getValue(mRow);
    // The fraction is dropped towards zero in both directions: from 64, an x of -2.7 gives 66 and
    // an x of 2.7 gives 62. The result stops at the limits, so 126 with an x of -5 becomes 127.
    const int next = std::clamp(int(float(current) - std::trunc(x)), valueMin, valueMax);
    if (next == current)
        return false;
    setValue(mRow, next);
    return true;
}

// Columns ------------------------------------------------------------------------------------------------

AbstractTableColumn::AbstractTableColumn(const std::string& name, int alignment, int id,
    AbstractTableColumnInteraction* interaction)
    : mName(name)
    , mId(id)
    , mAlignment(alignment)
    , mInteraction(interaction)
{
    // Two nameless columns that keep the default getWidthPropertyName would both offer a property
    // called "width".
    if (name.empty())
        debugPrint("if you want to define a column without header/headline. you should override getWidthPropertyName "
                   "as the name is defining the with propertys name.");
}

int AbstractTableColumn::getProperties(KT_View_Property* records, int capacity)
{
    // getWidthPropertyName returns a temporary string, so its characters are copied into a member
    // that lives as long as the column before the record is given the name.
    copyName(mWidthName, getWidthPropertyName());
    return append(records, capacity, 0, floatRecord(mWidthName, &mWidth, 10, 350, 100, 1));
}

// The table is stored before onAttach so that an override can already use it, and the interaction
// follows last. A column may have no interaction.
void AbstractTableColumn::attach(KT_View_AbstractTableControl* table)
{
    mTable = table;
    onAttach(table);
    if (mInteraction)
        mInteraction->attach(table);
}

// The names are kept by pointer, not copied, so the array must outlive the column and hold at
// least count cells.
GenericTableColumn_Enum::GenericTableColumn_Enum(const std::string& name, int alignment, int id,
    IntValueInteraction* interaction, const KT_NameCell* names, int count)
    : AbstractTableColumn(name, alignment, id, interaction)
    , mNames(names)
    , mCount(count)
{
}

std::string GenericTableColumn_Enum::cellText(int row)
{
    // The cast is sound because the constructor accepts nothing but an IntValueInteraction. A null
    // one yields index -1 and so "?".
    auto* interaction = static_cast<IntValueInteraction*>(mInteraction.get());
    const int index = interaction ? interaction->getDisplayIndex(row) : -1;
    // Values come from files users edit: an index outside the names must not be read.
    if (!mNames || index < 0 || index >= mCount)
        return "?";
    // The length is bounded by the field's size, so a name that fills it without a terminator is
    // still read within bounds.
    return std::string(mNames[index].text, strnlen(mNames[index].text, sizeof mNames[index].text));
}

void GenericTableColumn_Enum::drawCell(KT_Context* context, int row, KT_Colour* border, KT_Colour* text,
    KT_Colour* background, float y, float)
{
    // The row height parameter goes unused because drawTextCell asks the table for it. The string
    // from cellText lives until this call returns.
    drawTextCell(mTable, context, cellText(row).c_str(), border, text, background, mX, y, mWidth, mAlignment);
}

GenericTableColumn_Trigger::GenericTableColumn_Trigger(const std::string& name, int alignment, int id,
    AbstractTableColumnInteraction* interaction, const char* graphicSlot)
    : AbstractTableColumn(name, alignment, id, interaction)
{
    addGraphicSlot(graphicSlot, &mGraphicIndex);
}

void GenericTableColumn_Trigger::drawCell(KT_Context* context, int, KT_Colour* border, KT_Colour*, KT_Colour*,
    float y, float)
{
    const KT_Rect* p = mTable->getPosition();
    // Uses the width for both sides, so the cell is square whatever the row height. The half-pixel
    // inset puts a centred 1-pixel line on whole pixels: a cell at 10 with width 20 runs from 10.5
    // to 29.5, and its line covers 10 to 30.
    const KT_Rect cell { p->x + mX + 0.5f, p->y + y + 0.5f, mWidth - 1, mWidth - 1 };
    context->setColour(border);
    context->strokeRect(cell, 1);
    // Without a graphic in the slot only the frame is drawn.
    if (KT_Graphic* g = mTable->getSlotGraphic(mGraphicIndex))
        g->draw(context, cell, 0);
}

GenericTableColumn_FloatValueSlider::GenericTableColumn_FloatValueSlider(const std::string& name, int alignment,
    int id, DragFloatValueInteraction* interaction)
    : AbstractTableColumn(name, alignment, id, interaction)
{
    addGraphicSlot("backGroundImageUni", &mUniImage);
    addGraphicSlot("backGroundImageBi", &mBiImage);
    addColourSlot("SliderHandleNeutral", &mHandleNeutral);
    addColourSlot("SliderHandle", &mHandle);
    addColourSlot("ValueMeter", &mMeter);
}

int GenericTableColumn_FloatValueSlider::getProperties(KT_View_Property* records, int capacity)
{
    int count = AbstractTableColumn::getProperties(records, capacity);
    count = append(records, capacity, count,
        floatRecord("valueBarHeightShrink", &valueBarHeightShrink, 0, 20, 5, 0.1f));
    return append(records, capacity, count,
        floatRecord("valueBarHeightYOffset", &valueBarHeightYOffset, -10, 10, 0, 0.1f));
}

// n is the value's position from 0 to 1. For an inner rectangle at x 0 and 100 wide, 0.25 gives a
// unipolar bar from 0 to 25, but a bipolar one from 25 to the centre at 50; 0.75 gives a bipolar
// bar from 50 to 75, and 0.5 gives width 0.
KT_Rect GenericTableColumn_FloatValueSlider::barRect(float n, bool bipolar, const KT_Rect& inner, float shrink,
    float yOffset)
{
    float x = inner.x, w = n * inner.w;
    if (bipolar) {
        if (n <= 0.5f) {
            x = inner.x + n * inner.w;
            w = (0.5f - n) * inner.w;
        } else {
            x = inner.x + 0.5f * inner.w;
            w = (n - 0.5f) * inner.w;
        }
    }
    // The shrink is taken off at the top and again at the bottom: with shrink 5, an inner height
    // of 19 leaves a bar 8 tall. The offset then moves the bar without resizing it.
    const float s = shrink + 0.5f;
    return { x, inner.y + s + yOffset, w, inner.h - 2 * s };
}

void GenericTableColumn_FloatValueSlider::drawCell(KT_Context* context, int row, KT_Colour* border, KT_Colour* text,
    KT_Colour* background, float y, float rowHeight)
{
    auto* interaction = static_cast<DragFloatValueInteraction*>(mInteraction.get());
    // These getters run before isValueMissing is asked, so an interaction must be able to answer
    // them for a row without a value too.
    const float value = interaction->getValue(row), def = interaction->getDefault(row);
    const float min = interaction->getMin(row), max = interaction->getMax(row);
    const bool bipolar = min < 0;
    // A bipolar range is treated as symmetric around 0 and scaled by max alone: with -24 to 24, a
    // value of 12 gives 0.75. A unipolar 45 in 20 to 120 gives 0.25. The zero tests avoid dividing
    // by an empty range, and the clamp below holds values outside the range at the ends.
    float n = bipolar ? (max != 0 ? value / max * 0.5f + 0.5f : 0.5f) : (max != min ? (value - min) / (max - min) : 0);
    n = std::clamp(n, 0.0f, 1.0f);
    KT_Colour* handleColour = mTable->getSlotColour(mHandle);
    // Half the handle's width. The inner rectangle is inset by it on both sides, so the triangle
    // stays inside the cell at n 0 and 1; without a handle colour the bar uses the full width.
    const float h = handleColour ? 3.5f : 0;
    const KT_Rect* p = mTable->getPosition();
    const KT_Rect cell { p->x + mX + 0.5f, p->y + y + 0.5f, mWidth - 1, rowHeight - 1 };
    if (background) {
        context->setColour(background);
        context->fillRect(cell);
    }
    context->setColour(border);
    context->strokeRect(cell, 1.2f);
    const KT_Rect inner { cell.x + h, cell.y, cell.w - 2 * h, cell.h };
    if (KT_Graphic* g = mTable->getSlotGraphic(bipolar ? mBiImage : mUniImage))
        g->draw(context, inner, 0);
    // The dash replaces the bar and the handle, hence the early return.
    if (interaction->isValueMissing(row)) {
        drawTextCell(mTable, context, "-", border, text, background, mX, y, mWidth, mAlignment);
        return;
    }
    const KT_Rect bar = barRect(n, bipolar, inner, valueBarHeightShrink, valueBarHeightYOffset);
    if (KT_Colour* meter = mTable->getSlotColour(mMeter); meter && bar.w > 0) {
        context->setColour(meter);
        context->fillRect(bar);
    }
    if (handleColour) {
        const float cx = inner.x + n * inner.w;
        // The triangle hangs from the cell's top edge, with its tip at mid-height marking the
        // value.
        std::vector<vec2> triangle { { cx - h, inner.y }, { cx, inner.y + 0.5f * inner.h }, { cx + h, inner.y } };
        KT_Colour* neutral = mTable->getSlotColour(mHandleNeutral);
        // The neutral colour marks a value exactly equal to the default; without that colour the
        // normal handle colour is used.
        context->setColour(value == def && neutral ? neutral : handleColour);
        context->fillPath(triangle);
    }
}

GenericTableColumn_FloatValueDisplay::GenericTableColumn_FloatValueDisplay(const std::string& name, int alignment,
    int id, DragFloatValueInteraction* interaction)
    : AbstractTableColumn(name, alignment, id, interaction)
{
}

std::string GenericTableColumn_FloatValueDisplay::cellText(int row)
{
    auto* interaction = static_cast<DragFloatValueInteraction*>(mInteraction.get());
    if (interaction->isValueMissing(row))
        return "-";
    char text[64];
    std::snprintf(text, sizeof text, "%s", KT_STD::DecimalText(interaction->getValue(row), 6).c_str());
    return text;
}

void GenericTableColumn_FloatValueDisplay::drawCell(KT_Context* context, int row, KT_Colour* border, KT_Colour* text,
    KT_Colour* background, float y, float)
{
    drawTextCell(mTable, context, cellText(row).c_str(), border, text, background, mX, y, mWidth, mAlignment);
}

// Toolbar buttons ----------------------------------------------------------------------------------------------

TableToolbarButton::TableToolbarButton(const std::string& label, AbstractTriggerColumnInteraction* interaction,
    int offsetDefaultFlag)
    : mOffsetDefaultFlag(offsetDefaultFlag)
    , mLabel(label)
    , mInteraction(interaction)
{
}

int TableToolbarButton::getProperties(KT_View_Property* records, int capacity)
{
    // Each name has its own buffer, because both records are handed out together and a shared one
    // would leave them with the same name.
    copyName(mWidthName, getWidthPropertyName());
    copyName(mOffsetName, getOffsetXPropertyName());
    int count = append(records, capacity, 0, floatRecord(mWidthName, &mWidth, 1, 200, 100, 1));
    return append(records, capacity, count,
        floatRecord(mOffsetName, &mOffsetX, 1, 200, mOffsetDefaultFlag ? 50.0f : 0.0f, 1));
}

void TableToolbarButton::attach(KT_View_AbstractTableControl* table)
{
    mTable = table;
    onAttach(table);
    if (mInteraction)
        mInteraction->attach(table);
}

void TableToolbarButton::draw(KT_Context* context, bool inactive, float)
{
    using T = KT_View_AbstractTableControl;
    // The inactive flag selects the three colours and nothing else; it does not block presses
    // here.
    KT_Colour* border = mTable->resolved(inactive ? T::kResBorderInactive : T::kResBorder);
    KT_Colour* text = mTable->resolved(inactive ? T::kResTextInactive : T::kResText);
    KT_Colour* back = mTable->resolved(inactive ? T::kResBackgroundInactive : T::kResBackground);
    drawTextCell(mTable, context, mLabel.c_str(), border, text, back, mX, mY + mTable->getHeaderOffsetY(), mWidth, 1);
}

void TableToolbarAddRowButton::draw(KT_Context* context, bool inactive, float rowHeight)
{
    // The caller's flag is kept and can only be added to, so a button already inactive stays so.
    TableToolbarButton::draw(context, inactive || mTable->isNewRowVisible(), rowHeight);
}

void TableToolbarDeleteAllButton::draw(KT_Context* context, bool inactive, float rowHeight)
{
    KT_ViewControl* pane = mTable->getDeleteAllPane();
    // The null test must come first, since the pane is used right after it.
    const bool off = !pane || pane->isVisible(false) || mTable->getNumRows() == 0;
    TableToolbarButton::draw(context, inactive || off, rowHeight);
}

// Shared routines ---------------------------------------------------------------------------------------------

void drawTextCell(KT_View_AbstractTableControl* table, KT_Context* context, const char* text, KT_Colour* border,
    KT_Colour* textColour, KT_Colour* background, float x, float y, float width, int alignment)
{
    const KT_Rect* p = table->getPosition();
    const float rowHeight = table->getRowHeight();
    const float fontSize = table->getFontSize();
    const KT_Rect cell { p->x + x + 0.5f, p->y + y + 0.5f, width - 1, rowHeight - 1 };
    if (background) {
        context->setColour(background);
        // The fill is inset by one pixel on each side so it does not run under the border line. A
        // null background skips it and leaves what was painted before visible.
        context->fillRect({ p->x + x + 1, p->y + y + 1, width - 2, rowHeight - 2 });
    }
    context->setColour(border);
    context->strokeRect(cell, 1);
    // The box is sized by the font, not by the row, and the table's vertical offset places it in
    // the cell.
    KT_Rect box { p->x + x, p->y + y + table->getFontVOffset(), width, 1.1f * fontSize };
    if (alignment == 0)
        box.x += 0.5f * fontSize;
    // Set only now because the border needed the context's colour first.
    context->setColour(textColour);
    context->setFont(table->getFont());
    context->setFontSize(fontSize);
    context->drawText(text, &box, alignment, table->getFontVAlignment());
}

void addValueMenuItems(KT_View_AbstractTableControl* table, int tag, int first, int last, int current,
    const KT_NameCell* names, int count)
{
    // A missing table, view manager or name array adds no entries.
    KT_ViewMan* viewMan = table ? table->getViewManager() : nullptr;
    if (!viewMan || !names)
        return;
    // Limits the range to the names that exist: first -1 and last 200 with 128 names add 0 to 127.
    // All entries share one id, for tag 3 that is 196613, so the name passed as data is what tells
    // them apart. The check mark compares the value itself, not the position in the menu, so a
    // current value outside the range checks nothing.
    for (int i = std::max(first, 0); i <= last && i < count; ++i)
        viewMan->addMenuItem(0, (tag << 16) | 5, names[i].text, nullptr,
            KT_ViewMan::kFlagCheckable | (i == current ? KT_ViewMan::kFlagChecked : 0),
            const_cast<char*>(names[i].text));
}

bool AddRowInteraction::onMouseDown(vec2, int, int)
{
    // TableToolbarAddRowButton reads the same state when drawing, so the button turns inactive
    // once the line is shown. Needs an attached table.
    mTable->setNewRowVisible(true);
    return false;
}
