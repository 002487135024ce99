/*
 * Builds a table from a list of columns and toolbar buttons, then lays it out, draws it and turns
 * mouse input into scrolling, paging, selection and cell actions. The constructor merges slot
 * names and applies property defaults; updateLayout turns the properties into positions, and draw
 * and the mouse handlers work from those. Drawing also pulls the first row back into range and
 * stores the scroll bar positions that presses are tested against, so input depends on an earlier
 * draw. Tables can be linked master to next: the root's page then decides which stretch of rows
 * each follower shows, and scrolling by single rows is off.
 */
#include "KT_View_AbstractTableControl.h"
#include "KT_Console.h"

#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_Printf.h"
#include "KT_ViewMan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The position of a name here is its slot index, so the order has to match the Colour enum:
// "TextHighLight" stands at 6, the value of kTextHighLight. The graphic names below pair with the
// Graphic enum in the same way.
constexpr const char* kTableColourNames[KT_View_AbstractTableControl::kNumTableColours] = { "Background", "Border",
    "Text", "BackgroundInactive", "BorderInactive", "TextInactive", "TextHighLight", "ScrollbarBG", "ScrollbarHandle",
    "HeaderTextColour", "currentRowBG", "currentRowText", "toolbarInactiveBG" };
constexpr const char* kTableGraphicNames[] = { "ScrollUp", "ScrollDown" };

// Cuts a long name to the size of the cell and keeps it terminated; a null name becomes an empty
// cell.
KT_NameCell cell(const char* text)
{
    KT_NameCell c {};
    std::snprintf(c.text, sizeof c.text, "%s", text ? text : "");
    return c;
}

// Exists because make takes no step; the step is set on the finished record.
KT_View_Property record(const char* name, KT_View_Property::Kind kind, void* value, float min, float max, float def,
    float step)
{
    KT_View_Property p = KT_View_Property::make(name, kind, value, min, max, def);
    p.step = step;
    return p;
}

} // namespace

// The order matters: the name lists must be complete before elements are bound to indices, and the
// base gets its slot counts from the same lists. Property defaults come last and replace the
// member initialisers.
KT_View_AbstractTableControl::KT_View_AbstractTableControl(KT_ViewMan* viewMan, const KT_Rect* bounds,
    std::vector<AbstractTableColumn*> columns, std::vector<TableToolbarButton*> buttons)
    : KT_FontControl(viewMan, bounds)
{
    for (AbstractTableColumn* c : columns)
        mColumns.emplace_back(c);
    for (TableToolbarButton* b : buttons)
        mButtons.emplace_back(b);
    // Columns first, then buttons. This order fixes which combined indices the elements' slots
    // receive.
    std::vector<KT_ViewControl_Element*> elements;
    for (auto& c : mColumns)
        elements.push_back(c.get());
    for (auto& b : mButtons)
        elements.push_back(b.get());

    // The table's own names go in first so that the enum values stay valid as indices into the
    // combined list. Element colours therefore start at 13 and element graphics at 2.
    for (const char* name : kTableColourNames)
        mColourSlotNames.push_back(cell(name));
    for (const char* name : kTableGraphicNames)
        mGraphicSlotNames.push_back(cell(name));
    // Names are appended without merging duplicates, so a name shared by the table and a column
    // takes up two cells.
    for (KT_ViewControl_Element* e : elements) {
        for (int i = 0; i < e->getNumColourSlots(); ++i)
            mColourSlotNames.push_back(cell(e->getColourSlotName(i)));
        for (int i = 0; i < e->getNumGraphicSlots(); ++i)
            mGraphicSlotNames.push_back(cell(e->getGraphicSlotName(i)));
    }
    // An element names only its own slots: bind each to the combined index of the same name (the last one
    // wins when names repeat).
    for (size_t i = 0; i < mGraphicSlotNames.size(); ++i)
        for (KT_ViewControl_Element* e : elements)
            for (int s = 0; s < e->getNumGraphicSlots(); ++s)
                if (std::strncmp(e->getGraphicSlotName(s), mGraphicSlotNames[i].text, 32) == 0
                    && !e->bindGraphicSlot(mGraphicSlotNames[i].text, int(i)))
                    debugPrint(KT_LogLevel::error, "Error: setGraphicIndex failed for: %s", mGraphicSlotNames[i].text);
    // Same scheme for colours. If the first column's first colour slot is "Text" and no other
    // element uses that name, it sits at 2 and 13; the column is bound to 2 and then to 13.
    for (size_t i = 0; i < mColourSlotNames.size(); ++i)
        for (KT_ViewControl_Element* e : elements)
            for (int s = 0; s < e->getNumColourSlots(); ++s)
                if (std::strncmp(e->getColourSlotName(s), mColourSlotNames[i].text, 32) == 0
                    && !e->bindColourSlot(mColourSlotNames[i].text, int(i)))
                    debugPrint(KT_LogLevel::error, "Error: setColourIndex failed for: %s", mColourSlotNames[i].text);
    for (auto& c : mColumns)
        c->attach(this);
    for (auto& b : mButtons)
        b->attach(this);

    KT_ControlClassDescriptor d;
    d.numColours = int32_t(mColourSlotNames.size());
    // The descriptor points straight into the vector, so a name cell has to be exactly 32 bytes
    // wide for the cast to step from one name to the next.
    d.colourNames = reinterpret_cast<const char(*)[32]>(mColourSlotNames.data());
    d.numGraphics = int32_t(mGraphicSlotNames.size());
    d.graphicNames = reinterpret_cast<const char(*)[32]>(mGraphicSlotNames.data());
    d.timerClient = true;
    initSlots(d);

    // During construction this virtual call reaches this class's version, not an override further
    // down. A subclass that adds properties has to set their defaults itself.
    KT_View_Property table[KT_View_Property::kTableSize];
    int count = getProperties(table, KT_View_Property::kTableSize);
    // The returned count is the number of properties that exist, which can exceed the number
    // written, so it is capped before the array is read.
    if (count > KT_View_Property::kTableSize) {
        debugPrint(KT_LogLevel::error, "ERROR: wow?! many properties?");
        count = KT_View_Property::kTableSize;
    }
    // Each record's value points at the live member, so writing through it sets the field. The
    // kind decides the type written: an integer property must be backed by an int32_t, as
    // mMaxDisplayedRows is.
    for (int i = 0; i < count; ++i) {
        if (table[i].kind == KT_View_Property::kInt)
            *static_cast<int32_t*>(table[i].value) = int32_t(table[i].defaultValue);
        else if (table[i].kind == KT_View_Property::kFloat)
            *static_cast<float*>(table[i].value) = table[i].defaultValue;
        else
            debugPrint(KT_LogLevel::warning, "KT_View_AbstractTableControl::KT_View_AbstractTableControl Error missing value type");
    }
}

KT_View_AbstractTableControl::~KT_View_AbstractTableControl() = default;

// Returns the full number of properties even when records is null or too small, so a caller can
// measure first. At most capacity records are meant to be filled.
int KT_View_AbstractTableControl::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    int count = KT_FontControl::getProperties(records, capacity);
    // The last four values are minimum, maximum, default and step. setProperty clamps to the first
    // two, and the minimum of 1 for maxDisplayedRows keeps a table from having no rows.
    const P own[] = {
        record("headerFontSize", P::kFloat, &mHeaderFontSize, 0, 50, 10, 1),
        record("maxDisplayedRows", P::kInt, &mMaxDisplayedRows, 1, 70, 15, 1),
        record("gapYRow", P::kFloat, &mGapYRow, 1, 50, 10, 1),
        record("gapXColumn", P::kFloat, &mGapXColumn, 1, 50, 10, 1),
        record("rowHeightFactor", P::kFloat, &mRowHeightFactor, 1, 10, 1.2f, 0.1f),
        record("headerOffsetY", P::kFloat, &mHeaderOffsetY, 0, 200, 10, 1),
        record("offsetYToolbar", P::kFloat, &mOffsetYToolbar, 0, 200, 20, 1),
        record("offsetXRowIndex", P::kFloat, &mOffsetXRowIndex, 1, 200, 10, 1),
        record("widthScrollbar", P::kFloat, &mWidthScrollbar, 1, 200, 10, 1),
        record("offsetXScrollbar", P::kFloat, &mOffsetXScrollbar, 0, 200, 0, 1),
    };
    for (const P& p : own) {
        if (records && count < capacity)
            records[count] = p;
        ++count;
    }
    // Hands an element the unused tail of the array. With capacity 20 and 14 records so far, it is
    // offered room for 6; once nothing is left it gets null and just adds to the count.
    auto addElement = [&](KT_ViewControl_Element* e) {
        const int room = records ? std::max(capacity - count, 0) : 0;
        count += e->getProperties(records && room > 0 ? records + count : nullptr, room);
    };
    for (auto& c : mColumns)
        addElement(c.get());
    for (auto& b : mButtons)
        addElement(b.get());
    return count;
}

// An index outside the slots gives null, which the scroll bar takes as no picture to draw.
KT_Graphic* KT_View_AbstractTableControl::getSlotGraphic(int index) const
{
    return index >= 0 && index < mNumGraphics ? mGraphics[index] : nullptr;
}

// Chain ------------------------------------------------------------------------------------------------------

KT_View_AbstractTableControl* KT_View_AbstractTableControl::getRootTable()
{
    // A table without a master is its own root. The step limit ends the walk even if the links
    // were ever to form a loop.
    KT_View_AbstractTableControl* t = this;
    for (int i = 0; i < kMaxChain && t->getMasterTable(); ++i)
        t = t->getMasterTable();
    return t;
}

// Counts the data rows that come before this table's first line. The root returns 0 because its
// page is already contained in mFirstRow.
int KT_View_AbstractTableControl::getChainOffset()
{
    KT_View_AbstractTableControl* m = getMasterTable();
    if (!m)
        return 0;
    int offset = 0;
    for (int i = 0; i < kMaxChain && m->getMasterTable(); ++i) {
        offset += m->mMaxDisplayedRows;
        m = m->getMasterTable();
    }
    // The loop has added the tables between this one and the root; the root adds its rows once for
    // itself and once per page turned. With a root of 15 rows, a second table of 10 and this one
    // third, the offset is 25 on page 0 and 55 on page 2.
    return offset + m->mMaxDisplayedRows * (m->mPage + 1);
}

// Sets the forward link alone; setMasterTable is the call that keeps both directions in step.
void KT_View_AbstractTableControl::setNextTable(KT_View_AbstractTableControl* table)
{
    mNextTable.reset(table);
}

bool KT_View_AbstractTableControl::setMasterTable(KT_View_AbstractTableControl* master)
{
    // Walks up from the proposed master before anything is changed, so a refused link leaves the
    // chain as it was. Passing the table itself is caught on the first pass, and a null master
    // skips the loop and detaches the table.
    for (KT_View_AbstractTableControl* t = master; t; t = t->getMasterTable())
        if (t == this) {
            debugPrint(KT_LogLevel::error, "ERROR: %s can't have %s as masterTable: the chain would close on itself", getName(),
                master->getName());
            return false;
        }
    // The old master is released only if it still points here; it may have been given another
    // follower in the meantime.
    if (KT_View_AbstractTableControl* old = getMasterTable(); old && old->getNextTable() == this)
        old->setNextTable(nullptr);
    mMasterTable.reset(master);
    if (master)
        master->setNextTable(this);
    return true;
}

int KT_View_AbstractTableControl::getNumVisibleRows()
{
    // With 40 rows, the new-row line shown, an offset of 30 and 15 lines per table, 41 - 30 gives
    // 11 visible lines. The lower bound covers a follower that starts beyond the end of the data.
    return std::clamp(getNumRows() + int(mShowNewRow) - getChainOffset(), 0, int(mMaxDisplayedRows));
}

void KT_View_AbstractTableControl::refreshFollowingTables()
{
    // Recursion comes first, so the end of the chain is refreshed before this table, which is
    // included.
    if (KT_View_AbstractTableControl* n = getNextTable())
        n->refreshFollowingTables();
    invalidate();
    updateRows();
}

void KT_View_AbstractTableControl::refreshMasterTables()
{
    // The mirror image: the root is refreshed first and this table last.
    if (KT_View_AbstractTableControl* m = getMasterTable())
        m->refreshMasterTables();
    invalidate();
    updateRows();
}

// Selects a line, or nothing for -1. The two flags let the chain keep a single selection by
// clearing the other tables.
void KT_View_AbstractTableControl::setSelectedRow(int visibleRow, bool clearMasters, bool clearFollowing)
{
    mSelectedVisibleRow = visibleRow;
    mSelectedRow = visibleRow == -1 ? -1 : visibleRow + getChainOffset() + mFirstRow;
    // Each call passes on only its own direction. If a master also cleared its followers, the
    // recursion would come straight back here.
    if (clearMasters)
        if (KT_View_AbstractTableControl* m = getMasterTable())
            m->setSelectedRow(-1, true, false);
    if (clearFollowing)
        if (KT_View_AbstractTableControl* n = getNextTable())
            n->setSelectedRow(-1, false, true);
    invalidate();
}

// Gives the zero-based number of the last page for the whole chain, whichever table is asked.
int KT_View_AbstractTableControl::getLastPage()
{
    // Masters refresh their rows first because the count below is read from the root. Called on
    // the root, this refreshes nothing.
    for (KT_View_AbstractTableControl* m = getMasterTable(); m; m = m->getMasterTable())
        m->updateRows();
    KT_View_AbstractTableControl* root = getRootTable();
    int remaining = root->getNumRows() - root->mMaxDisplayedRows;
    KT_View_AbstractTableControl* last = root;
    for (int i = 0; i < kMaxChain && last->getNextTable(); ++i) {
        last = last->getNextTable();
        remaining -= last->mMaxDisplayedRows;
    }
    // What is left are the rows that do not fit on page 0, plus the new-row line, rounded up to
    // whole pages. Two tables of 15 with 40 rows leave 10, so the last page is 1; with 30 rows it
    // is 0, or 1 once the new-row line is shown.
    const int d = remaining + int(last->mShowNewRow);
    const int perPage = std::max(int(last->mMaxDisplayedRows), 1);
    return d > 0 ? (d + perPage - 1) / perPage : 0;
}

// Paging belongs to the root, so a follower passes the request up and the root's mPage is the one
// that counts.
void KT_View_AbstractTableControl::setPage(int page)
{
    if (KT_View_AbstractTableControl* m = getMasterTable()) {
        m->setPage(page);
        return;
    }
    const int oldPage = mPage;
    // Requests beyond either end stop there, which lets the page actions step without checking.
    mPage = std::min(std::max(page, 0), getLastPage());
    mFirstRow = mMaxDisplayedRows * mPage;
    // Turning a page shifts the rows by one table, so the selection has to move to the neighbour
    // to stay on its data row.
    if (mPage != oldPage && getNextTable()) {
        for (KT_View_AbstractTableControl* t = this; t; t = t->getNextTable()) {
            if (t->mSelectedVisibleRow < 0)
                continue;
            KT_View_AbstractTableControl* to = mPage < oldPage ? t->getNextTable() : t->getMasterTable();
            if (to) {
                const int v = t->mSelectedVisibleRow;
                t->setSelectedRow(-1, false, false);
                to->setSelectedRow(v, false, false);
            }
            break;
        }
        // Followers derive their offset from the root's page and would otherwise keep showing the
        // previous stretch.
        getNextTable()->refreshFollowingTables();
    }
    invalidate();
}

int KT_View_AbstractTableControl::getPage()
{
    return getRootTable()->mPage;
}

void KT_View_AbstractTableControl::setNewRowVisible(bool show)
{
    // A full table passes the request on, so the line appears where the data ends. With 20 rows
    // and 15 per table the root forwards it, and the second table, holding 5, takes it. The last
    // table takes it even when full.
    if (KT_View_AbstractTableControl* n = getNextTable(); n && getNumRows() - getChainOffset() >= mMaxDisplayedRows) {
        n->setNewRowVisible(show);
        return;
    }
    mShowNewRow = show;
    // The flag must already be set here, because getLastPage counts the new-row line and may need
    // one more page for it.
    if (getMasterTable()) {
        setPage(getLastPage());
    } else {
        const int rows = getNumRows();
        mFirstRow = rows == 0 ? 0 : 2000;
        // Scrolls so that the end of the list is in view. With 40 rows, 15 lines and the new-row
        // line shown, the first row becomes 26 and the last line is row 40, the new one.
        mFirstRow = std::max(std::min(mFirstRow, rows - getChainOffset() - mMaxDisplayedRows + int(mShowNewRow)), 0);
    }
    invalidate();
}

void KT_View_AbstractTableControl::createPageActions()
{
    addAction(std::make_unique<KT_View_AbstractTable_PageAction>(this, "next Page", 1));
    addAction(std::make_unique<KT_View_AbstractTable_PageAction>(this, "previous Page", -1));
}

// Layout -----------------------------------------------------------------------------------------------------

void KT_View_AbstractTableControl::updateLayout()
{
    // The code below takes the last column with back(), which is undefined on an empty list.
    if (mColumns.empty()) {
        debugPrint(KT_LogLevel::error, "ERROR: %s has no columns: nothing to lay out", getName());
        return;
    }
    const float rowHeight = getRowHeight();
    float x = mOffsetXRowIndex;
    for (auto& c : mColumns) {
        // Trigger columns are kept square. The width has to be set before x is advanced, since the
        // next column starts after it.
        if (c->isTrigger())
            c->setWidth(rowHeight);
        c->setX(x);
        x += mGapXColumn + c->getWidth();
    }
    const AbstractTableColumn& last = *mColumns.back();
    mCalculatedOffsetXScrollbar = last.getX() + last.getWidth() + mGapXColumn + mOffsetXScrollbar;
    // There is one gap fewer than there are rows: 15 rows of height 12 with gaps of 10 give 180 +
    // 140 = 320.
    mRowsHeight = float(mMaxDisplayedRows) * rowHeight + float(mMaxDisplayedRows - 1) * mGapYRow;
    mRowPitch = rowHeight + mGapYRow;
    // Linked tables draw no scroll bar, so their width ends shortly after the last column.
    float width = getMasterTable() || getNextTable() ? last.getX() + last.getWidth() + 10
                                                     : mCalculatedOffsetXScrollbar + mWidthScrollbar + 5;
    float height = mHeaderOffsetY + mRowsHeight + 5;
    // The toolbar is placed on a table without a master, and it replaces the size worked out
    // above.
    if (!mButtons.empty() && !getMasterTable()) {
        float bx = mOffsetXRowIndex;
        const float by = mRowsHeight + mOffsetYToolbar;
        for (auto& b : mButtons) {
            // Offsets add up along the bar. Starting at 10 with offsets of 5 and widths of 20, the
            // buttons land at 15 and 40. Their y counts from the top of the rows, below the header
            // offset, which is also how mouseDown tests it.
            b->setX(bx + b->getOffsetX());
            bx += b->getOffsetX() + b->getWidth();
            b->setY(by);
            b->setHeight(rowHeight);
        }
        width = mCalculatedOffsetXScrollbar + mWidthScrollbar + 5;
        height = mButtons.back()->getY() + mButtons.back()->getHeight() + mHeaderOffsetY + 5;
    }
    mBounds.w = std::trunc(width);
    mBounds.h = std::trunc(height);
}

// Drawing ----------------------------------------------------------------------------------------------------

void KT_View_AbstractTableControl::resolveColours()
{
    auto slot = [this](int i) { return getSlotColour(i); };
    auto named = [this](const char* n) { return mView ? mView->findColour(n) : nullptr; };
    auto either = [](KT_Colour* a, KT_Colour* b) { return a ? a : b; };
    // A slot's own colour wins over the named fallback. Border and text must be resolved before
    // the header and current-row text, which fall back to them.
    mResolved[kResBorder] = either(slot(kBorder), named("black"));
    mResolved[kResText] = either(slot(kText), named("white"));
    // The backgrounds have no fallback and can stay null, and the cells are handed that null.
    mResolved[kResBackground] = slot(kBackground);
    mResolved[kResBorderInactive] = either(slot(kBorderInactive), named("black"));
    mResolved[kResTextInactive] = either(slot(kTextInactive), named("white"));
    mResolved[kResBackgroundInactive] = slot(kBackgroundInactive);
    mResolved[kResTextHighlight] = either(slot(kTextHighLight), named("red"));
    mResolved[kResHeaderText] = either(slot(kHeaderTextColour), mResolved[kResBorder]);
    mResolved[kResCurrentRowBG] = either(slot(kCurrentRowBG), either(slot(kBackground), named("blue")));
    mResolved[kResCurrentRowText] = either(slot(kCurrentRowText), mResolved[kResText]);
    mColoursResolved = true;
}

void KT_View_AbstractTableControl::draw(KT_Context* context)
{
    if (!context)
        return;
    if (mColumns.empty()) {
        debugPrint(KT_LogLevel::error, "ERROR: %s has no columns: nothing to draw", getName());
        return;
    }
    // The resolved colours are cached, but edit mode looks them up again for every draw so that
    // changed slots show at once.
    if (!mColoursResolved || isEditModeOn())
        resolveColours();
    // This is a latch: it stays set after the pane is hidden, until clearDeleteAllPaneShown is
    // called.
    if (KT_ViewControl* pane = getDeleteAllPane(); pane && pane->isVisible(false))
        mDeleteAllPaneShown = true;
    context->setFont(mFont);
    context->setFontSize(mFontSize);
    if (isEditModeOn())
        updateLayout();
    if (mHeaderFontSize > 0)
        drawHeader(context);
    if (getNumRows() <= 0)
        mFirstRow = 0;
    // The input handlers may step one row too far, and the row count may have shrunk; the first
    // row is brought back here, before any row is drawn. With 40 rows and 15 lines the limit is
    // 25, or 26 with the new-row line.
    const int limit = getNumRows() + int(mShowNewRow) - getChainOffset() - mMaxDisplayedRows;
    if (mFirstRow < 0 || mFirstRow > limit)
        mFirstRow = std::max(limit, 0);
    drawRows(context);
    // The toolbar belongs to the root, and the scroll bar to a table that is not linked at all.
    if (getMasterTable())
        return;
    if (!getNextTable())
        drawScrollbar(context);
    for (auto& b : mButtons)
        b->draw(context, false, getRowHeight());
}

void KT_View_AbstractTableControl::drawHeader(KT_Context* context)
{
    // The state is saved so that the header colour does not leak into the rows.
    context->saveState();
    context->setColour(mResolved[kResHeaderText]);
    context->setFontSize(mHeaderFontSize);
    for (auto& c : mColumns) {
        const KT_Rect box { mBounds.x + c->getX(), mBounds.y + 1, c->getWidth(), getRowHeight() };
        context->drawText(c->getHeaderText().c_str(), &box, c->getAlignment(), 1);
    }
    context->setFontSize(mFontSize);
    context->restoreState();
}

void KT_View_AbstractTableControl::drawRows(KT_Context* context)
{
    const int n = getNumVisibleRows();
    context->setFontSize(mFontSize);
    const int offset = getChainOffset();
    for (int i = 0; i < n; ++i) {
        const int row = offset + mFirstRow + i;
        // Kind 0 is an ordinary row, 1 the selected row and 2 the new-row line.
        int kind = row == mSelectedRow ? 1 : 0;
        // The new-row line has the index just past the data: with 20 rows it is row 20. The test
        // comes second so that it also overrides a selection on that line.
        if (row == getNumRows() && mShowNewRow)
            kind = 2;
        drawRow(context, row, kind, mHeaderOffsetY + float(i) * mRowPitch);
    }
}

void KT_View_AbstractTableControl::drawRow(KT_Context* context, int row, int kind, float y)
{
    KT_Colour* border = kind == 2 ? mResolved[kResBorderInactive] : mResolved[kResBorder];
    KT_Colour* text = kind == 1 ? mResolved[kResCurrentRowText] : kind == 2 ? mResolved[kResTextInactive]
                                                                             : mResolved[kResText];
    KT_Colour* back = kind == 1 ? mResolved[kResCurrentRowBG] : kind == 2 ? mResolved[kResBackgroundInactive]
                                                                           : mResolved[kResBackground];
    char number[16];
    // Rows count from 0 internally but are numbered from 1 on screen.
    std::snprintf(number, sizeof number, "%d", row + 1);
    // The y passed in is relative to the table. The number's box adds the table's position here,
    // while the columns receive the relative value.
    const KT_Rect box { mBounds.x, mBounds.y + y, 4 * mFontSize, getRowHeight() };
    context->setColour(mResolved[kResHeaderText]);
    context->drawText(number, &box, 2, 1);
    for (auto& c : mColumns)
        c->drawCell(context, row, border, text, back, y, getRowHeight());
}

// Also records the geometry used by presses and drags, in three different frames: mTrackTop is
// measured from the table's top, mDownButtonTop from the top of the rows, and mHandleTop is not
// relative to the table at all.
void KT_View_AbstractTableControl::drawScrollbar(KT_Context* context)
{
    const float w = mWidthScrollbar;
    const float x0 = mBounds.x + mCalculatedOffsetXScrollbar, y0 = mBounds.y + mHeaderOffsetY;
    KT_Colour* border = mResolved[kResBorder];
    const KT_Rect up { x0 + 0.5f, y0 + 0.5f, w - 1, w - 1 };
    context->setColour(border);
    context->strokeRect(up, 1);
    if (KT_Graphic* g = getSlotGraphic(kScrollUp))
        g->draw(context, up, 0);
    mTrackTop = mHeaderOffsetY + 1.2f * w;
    // Each arrow button takes a square of the bar's width plus a fifth as spacing. A bar 10 wide
    // beside rows 320 high leaves a track of 296.
    mTrackHeight = mRowsHeight - 2.4f * w;
    const KT_Rect track { x0 + 1, y0 + 1.2f * w + 1, w - 2, mRowsHeight - 2.4f * w - 2 };
    if (KT_Colour* bg = getSlotColour(kScrollbarBG)) {
        context->setColour(bg);
        context->fillRect(track);
    }
    context->setColour(border);
    context->strokeRect(track, 1);
    const KT_Rect area { track.x + 0.15f * w, track.y + 0.15f * w, track.w - 0.3f * w, track.h - 0.3f * w };
    const int rows = getNumRows() + int(mShowNewRow), maxRows = mMaxDisplayedRows;
    mHandleHeight = rows > 0 ? float(maxRows) * area.h / float(rows) : area.h;
    // Keeps the handle large enough to grab in long lists, yet no taller than its area.
    mHandleHeight = std::min(std::max(mHandleHeight, 2 * w), area.h);
    // The free height is shared among the possible first rows, so the handle touches the bottom at
    // the last one. With an area of 291, 40 rows and 15 lines, the handle is about 109 high and
    // moves about 7.3 per row. It is 0 when everything fits.
    mPixelsPerRow = rows > maxRows ? (area.h - mHandleHeight) / float(rows - maxRows) : 0;
    mHandleTop = rows > maxRows ? area.y + mPixelsPerRow * float(mFirstRow) : area.y;
    const KT_Rect handle { area.x + 0.5f, mHandleTop + 0.5f, area.w - 1, mHandleHeight - 1 };
    KT_Colour* handleColour = getSlotColour(kScrollbarHandle);
    context->setColour(handleColour ? handleColour : border);
    context->fillRect(handle);
    // Dragging relies on the other method's result, so the two calculations are compared here; a
    // change to the bar's geometry has to be made in both.
    if (rows > maxRows && std::fabs(mHandleTop - getCurrentScrolHandleOffsetY()) > 0.01f)
        debugPrint("getCurrentScrolHandleOffsetY() != scrollHandleOffsetY needs fix");
    mDownButtonTop = mRowsHeight - w;
    const KT_Rect down { x0 + 0.5f, y0 + mDownButtonTop + 0.5f, w - 1, w - 1 };
    context->setColour(border);
    context->strokeRect(down, 1);
    if (KT_Graphic* g = getSlotGraphic(kScrollDown))
        g->draw(context, down, 0);
}

// Works the position out afresh from mFirstRow, so a drag can use it before the next draw. It also
// overwrites the stored track height, handle height and pixels per row.
float KT_View_AbstractTableControl::getCurrentScrolHandleOffsetY()
{
    const float w = mWidthScrollbar;
    mTrackHeight = mRowsHeight - 2.4f * w;
    // The 2 and the 0.3 of the width are the insets that drawScrollbar applies to the track and to
    // the handle's area.
    const float areaH = mTrackHeight - 2 - 0.3f * w;
    const int rows = getNumRows() + int(mShowNewRow), maxRows = mMaxDisplayedRows;
    mHandleHeight = rows > 0 ? float(maxRows) * areaH / float(rows) : areaH;
    mHandleHeight = std::min(std::max(mHandleHeight, 2 * w), areaH);
    const float top = mBounds.y + mHeaderOffsetY + 1.2f * w + 1 + 0.15f * w;
    if (rows <= maxRows)
        return top;
    mPixelsPerRow = (areaH - mHandleHeight) / float(rows - maxRows);
    return top + mPixelsPerRow * float(mFirstRow + getChainOffset());
}

// Input --------------------------------------------------------------------------------------------------------

AbstractTableColumn* KT_View_AbstractTableControl::columnAt(float x)
{
    AbstractTableColumn* hit = nullptr;
    for (auto& c : mColumns)
        if (x >= c->getX() && x <= c->getX() + c->getWidth())
            hit = c.get();
    return hit;
}

bool KT_View_AbstractTableControl::cellAt(vec2 point, AbstractTableColumn*& column, int& visibleRow)
{
    const float v = point.y - mBounds.y - mHeaderOffsetY;
    // A pitch that is not positive is rejected here because the row is found by dividing by it.
    if (point.y - mBounds.y < mHeaderOffsetY || v > mRowsHeight + 3 || mRowPitch <= 0)
        return false;
    column = columnAt(point.x - mBounds.x);
    visibleRow = int(v / mRowPitch);
    // Columns with the ids -1 and -2 hold no pressable cells; mouseDown ignores the first and
    // treats the second as a scroll bar. The row test lets the new-row line through. The two
    // outputs mean something only when the result is true.
    return column && column->getId() != -1 && column->getId() != -2 && visibleRow < mMaxDisplayedRows
        && getAbsoluteRow(visibleRow) <= getNumRows() + int(mShowNewRow) - 1;
}

bool KT_View_AbstractTableControl::mouseDown(vec2 point, int modifiers)
{
    invalidate();
    // Starting point for the movement that handleDrag measures.
    mLastMousePos = point;
    const float v = point.y - mBounds.y - mHeaderOffsetY;
    const float x = point.x - mBounds.x;
    if (point.y - mBounds.y < mHeaderOffsetY)
        return false;
    // Below the rows lies the toolbar. A button is told the selected visible line, and the press
    // is reported as not handled either way.
    if (v > mRowsHeight + 3) {
        for (auto& b : mButtons)
            if (x >= b->getX() && x <= b->getX() + b->getWidth() && v >= b->getY() && v <= b->getY() + b->getHeight())
                b->getInteraction()->mouseDown(point, modifiers, mSelectedVisibleRow);
        return false;
    }
    AbstractTableColumn* column = columnAt(x);
    if (!column) {
        if (x >= mCalculatedOffsetXScrollbar && x <= mCalculatedOffsetXScrollbar + mWidthScrollbar)
            return scrollbarPress(point);
        return false;
    }
    if (column->getId() == -1)
        return false;
    if (column->getId() == -2)
        return scrollbarPress(point);
    const int visibleRow = mRowPitch > 0 ? int(v / mRowPitch) : 0;
    // A press on an empty line after the data leaves the selection as it is.
    if (visibleRow >= mMaxDisplayedRows || getAbsoluteRow(visibleRow) > getNumRows() + int(mShowNewRow) - 1)
        return false;
    // Selecting comes before the interaction so that its handler already finds the pressed row
    // selected, and the rest of the chain is cleared.
    setSelectedRow(visibleRow, true, true);
    AbstractTableColumnInteraction* interaction = column->getInteraction();
    return interaction && interaction->mouseDown(point, modifiers, getAbsoluteRow(visibleRow));
}

bool KT_View_AbstractTableControl::scrollbarPress(vec2 point)
{
    // Linked tables move by pages, so single-row scrolling is refused.
    if (getMasterTable() || getNextTable())
        return false;
    const float v = point.y - mBounds.y - mHeaderOffsetY;
    if (point.y - mBounds.y <= mTrackTop && mFirstRow > 0) {
        --mFirstRow;
        invalidate();
        return true;
    }
    // The arrow may go one row past the ordinary maximum, which the new-row line needs; without
    // that line, the next draw takes the step back.
    if (v >= mDownButtonTop && mFirstRow <= maxFirstRowForArrows()) {
        ++mFirstRow;
        invalidate();
        return true;
    }
    mHandleDragActive = true;
    const float handleRel = mHandleTop - (mBounds.y + mHeaderOffsetY);
    // Remembers where on the handle the press landed, so that the handle does not jump to the
    // pointer when dragging begins.
    if (v >= handleRel && v < handleRel + mHandleHeight)
        mGrabOffset = v - handleRel;
    return true;
}

void KT_View_AbstractTableControl::mouseDrag(vec2 point, int)
{
    handleDrag(point);
}

bool KT_View_AbstractTableControl::handleDrag(vec2 point)
{
    const vec2 delta { point.x - mLastMousePos.x, point.y - mLastMousePos.y };
    if (mHandleDragActive) {
        const float d = std::trunc(point.y - mBounds.y);
        if (d < mTrackTop || d > mTrackTop + mTrackHeight)
            return false;
        // The distance from the grabbed spot on the handle to the pointer; positive means the
        // pointer is further down.
        float f = d + mBounds.y - (getCurrentScrolHandleOffsetY() + mGrabOffset);
        const int before = mFirstRow;
        // Moves in whole rows while the distance exceeds one row's travel. With 7.3 per row and a
        // distance of 20, two rows are stepped and about 5.4 remains. The limits on mFirstRow also
        // end these loops when the travel per row is 0.
        while (f < -1 && std::fabs(f) > mPixelsPerRow && mFirstRow > 0) {
            --mFirstRow;
            f += mPixelsPerRow;
        }
        while (f > 1 && std::fabs(f) > mPixelsPerRow && mFirstRow <= getNumRows() - mMaxDisplayedRows) {
            ++mFirstRow;
            f -= mPixelsPerRow;
        }
        if (mFirstRow == before)
            return false;
        mLastMousePos = point;
        invalidate();
        return true;
    }
    bool changed = false;
    // The movement is measured once before the loop, so every active interaction sees the same
    // delta. The reference point moves on only when one of them accepts it, so refused movement
    // adds up.
    for (auto& c : mColumns) {
        AbstractTableColumnInteraction* interaction = c->getInteraction();
        if (interaction && interaction->isActive() && interaction->onMouseDrag(point, delta)) {
            mLastMousePos = point;
            changed = true;
        }
    }
    if (changed)
        invalidate();
    return changed;
}

void KT_View_AbstractTableControl::mouseUp(vec2, int modifiers)
{
    mHandleDragActive = false;
    // The interactions of all columns are told, since the button may be released away from the
    // column where the drag began.
    for (auto& c : mColumns)
        if (AbstractTableColumnInteraction* interaction = c->getInteraction())
            interaction->mouseUp(modifiers);
    // An edit here can change rows that linked tables show, so both directions of the chain are
    // refreshed.
    if (KT_View_AbstractTableControl* n = getNextTable())
        n->refreshFollowingTables();
    if (KT_View_AbstractTableControl* m = getMasterTable())
        m->refreshMasterTables();
}

void KT_View_AbstractTableControl::doubleClick(vec2 point, int modifiers)
{
    // A double click first acts as a press. The cell is looked up afterwards, so rows added or
    // removed by that press are taken into account.
    mouseDown(point, modifiers);
    AbstractTableColumn* column = nullptr;
    int visibleRow = 0;
    if (!cellAt(point, column, visibleRow))
        return;
    mSelectedVisibleRow = visibleRow;
    mSelectedRow = getAbsoluteRow(visibleRow);
    invalidate();
    if (AbstractTableColumnInteraction* interaction = column->getInteraction())
        interaction->doubleClick(point, modifiers);
}

void KT_View_AbstractTableControl::mouseWheel(float amount, int)
{
    if (getMasterTable() || getNextTable())
        return;
    // One row per wheel event however large the amount; smaller movements than 2 are ignored.
    if (amount >= 2 && mFirstRow > 0)
        --mFirstRow;
    else if (amount <= -2 && mFirstRow <= getNumRows() - mMaxDisplayedRows)
        ++mFirstRow;
    else
        return;
    invalidate();
}

// Setup and menus ---------------------------------------------------------------------------------------------

void KT_View_AbstractTableControl::setProperty(const char* name, int id, const char* value)
{
    KT_FontControl::setProperty(name, id, value);
    if (!name)
        return;
    const char* text = value ? value : "";
    KT_ViewControl* root = mView ? mView->getRootControl() : nullptr;
    // Controls are found by name under the root, so the named one has to exist already. An unknown
    // pane clears the reference, whereas an unknown master leaves the present link in place.
    if (std::strcmp(name, "deleteAllPane") == 0) {
        auto* pane = dynamic_cast<KT_ViewControl*>(root ? KT_GuiObject::findByName(root, text) : nullptr);
        mDeleteAllPane.reset(pane);
        if (!pane)
            KT_STD::consolePrintf("WOOOPS... %s wants deleteAllPane %s, but it doesn't exist...\n", getName(), text);
    } else if (std::strcmp(name, "masterTable") == 0) {
        auto* master
            = dynamic_cast<KT_View_AbstractTableControl*>(root ? KT_GuiObject::findByName(root, text) : nullptr);
        if (!master) {
            KT_STD::consolePrintf("WOOOPS... %s wants masterTable %s, but it doesn't exist...\n", getName(), text);
            return;
        }
        setMasterTable(master);
    } else if (std::strcmp(name, "displayTextAlignment") == 0) {
        SScanf(text, "%d", &mFontAlignment);
    } else if (std::strcmp(name, "displayTextVAlignment") == 0) {
        SScanf(text, "%d", &mFontVAlignment);
    } else if (std::strcmp(name, "displayTextVOffset") == 0) {
        SScanf(text, "%f", &mFontVOffset);
    }
    // Out-of-range setup values would break the layout (0 rows divides by zero in the paging).
    KT_View_Property table[KT_View_Property::kTableSize];
    // Every property is checked again, including those of the font control and the elements: a
    // maxDisplayedRows of 0 becomes 1 and 500 becomes 70.
    const int count = std::min(getProperties(table, KT_View_Property::kTableSize), KT_View_Property::kTableSize);
    for (int i = 0; i < count; ++i) {
        if (table[i].kind == KT_View_Property::kInt) {
            auto* v = static_cast<int32_t*>(table[i].value);
            *v = std::clamp(*v, int32_t(table[i].minimum), int32_t(table[i].maximum));
        } else if (table[i].kind == KT_View_Property::kFloat) {
            // Clamping would let a NaN through because its comparisons are false, so non-finite
            // values fall back to the default.
            auto* v = static_cast<float*>(table[i].value);
            *v = std::isfinite(*v) ? std::clamp(*v, table[i].minimum, table[i].maximum) : table[i].defaultValue;
        }
    }
    // Has to follow the clamping, since the layout reads these values.
    updateLayout();
    invalidate();
}

void KT_View_AbstractTableControl::outputProperties(std::FILE* file)
{
    KT_FontControl::outputProperties(file);
    if (!file)
        return;
    if (KT_ViewControl* pane = getDeleteAllPane())
        std::fprintf(file, "\nPROPERTY control='%s' name='deleteAllPane' id='1' value='%s'", getName(), pane->getName());
    // Writes the names that setProperty looks up again. The next link needs no line because
    // setMasterTable restores it from the master's side.
    if (KT_View_AbstractTableControl* m = getMasterTable())
        std::fprintf(file, "\nPROPERTY control='%s' name='masterTable' id='1' value='%s'", getName(), m->getName());
}

bool KT_View_AbstractTableControl::performEditMenu(vec2 point, bool ownMenu)
{
    if (!isEditModeOn())
        return false;
    // Nothing more is added when the menu could not be begun, but the call still counts as
    // handled.
    if (!beginEditMenu(point, ownMenu))
        return true;
    KT_ViewControl::performEditMenu(point, false);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    const int panes = mView->addSubMenu(0, "Attach Pane", nullptr, false);
    sendMessage(kFlagControl, kMessageAttachPane, panes, getDeleteAllPane());
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    const int masters = mView->addSubMenu(0, "Master Table", nullptr, false);
    // Asks for controls of this table's own type. The command given here is the kind that
    // handleMenuItem compares with the item's id.
    KT_TypeMenuRequest request {};
    std::snprintf(request.typeName, sizeof request.typeName, "%s", getTypeName());
    request.current = getMasterTable();
    request.command = kMenuKindTable;
    sendMessage(kFlagControl, kMessageTypeMenu, masters, &request);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    return endEditMenu(ownMenu);
}

bool KT_View_AbstractTableControl::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex == 0 || !item)
        return true;
    // The lower 16 bits of the id carry the kind and the upper ones must be 0: id 5 is a master
    // table, id 16 a pane.
    if (menuTag == kEditMenuTag && (item->id >> 16) == 0) {
        if ((item->id & 0xffff) == kMenuKindTable) {
            // The untyped pointer is read as the base object first, so that the dynamic cast can
            // check the real type and give null for any other control.
            auto* master = dynamic_cast<KT_View_AbstractTableControl*>(static_cast<KT_Object*>(item->data));
            if (master && master != this)
                setMasterTable(master);
            return true;
        }
        if ((item->id & 0xffff) == kMenuKindPane) {
            // An entry without an object clears the pane.
            mDeleteAllPane.reset(dynamic_cast<KT_ViewControl*>(static_cast<KT_Object*>(item->data)));
            return true;
        }
    }
    const bool handled = KT_FontControl::handleMenuItem(point, menuTag, chosenIndex, item);
    // The base may have changed the font, and row height and all positions depend on its size.
    if (isEditModeOn()) {
        updateLayout();
        invalidate();
    }
    return handled;
}
