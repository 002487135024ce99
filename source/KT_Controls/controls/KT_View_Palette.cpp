/*
 * Shows items borrowed from attached clients as a grid of cells under group headings, and saves
 * and restores that setup as script properties. The client in slot 0 supplies the items;
 * updateLayout gives each placed item a target position, timer moves and fades items towards their
 * targets, and draw paints them wherever they currently are. PaletteGrid keeps track of the
 * occupied cells of one group during a layout pass. A PaletteSatellite copies one group of a
 * source palette, acts as a client of another palette and passes clicks back. Since item pointers
 * refer to client records, detaching the client has to empty the list.
 */
#include "KT_View_Palette.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_FontControl.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_ViewMan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A label wider than its cell is drawn smaller, down to this share of the set size (and never under 6
// points), and elided with "…" when even that is too wide; neighbouring cells never overlap.
constexpr float kSmallestLabelShare = 0.75f;

// Leaves the context at the font size it settled on, so the caller must draw the returned text
// before anything else changes the size. With fontSize 12 the floor is 9, so 12, 11, 10 and 9 are
// tried; with fontSize 6 the floor is also 6 and the text can only be elided.
std::string fitLabel(KT_Context* context, const char* label, float fontSize, float width)
{
    // The limit counts bytes, and strnlen also stops the read there if no terminator comes
    // earlier.
    const std::string text(label, strnlen(label, 30));
    const float smallest = std::max(6.0f, fontSize * kSmallestLabelShare);
    float size = fontSize;
    context->setFontSize(size);
    while (size - 1 >= smallest && context->getTextWidth(text) > width)
        context->setFontSize(size -= 1);
    return context->elideEnd(text, std::max(0.0f, width));
}

constexpr char kColourNames[][32] = { "Background", "Border", "HeaderBack", "CellBack", "CellBackSelect",
    "HeaderText", "CellText", "CellTextSelect" };
constexpr char kGraphicNames[][32] = { "PaletteBackground", "GroupLeft", "GroupMiddle", "GroupRight", "CellLeft",
    "CellMiddle", "CellRight", "CellSelectLeft", "CellSelectMiddl", "CellSelectRight", "ArrowDown" };

// Zero means that no span was set. It fails this test, as does a number above 8, and updateLayout
// then uses the default span.
bool validSpan(int32_t span)
{
    return span >= 1 && span <= 8;
}

/** The number of names before the empty one. */
int countChoices(const PaletteItem::Name* choices)
{
    // The list must end with an empty name, because nothing else stops the count. A null list
    // counts as 0, so drawCell's range check on the value also keeps it from reading a null list.
    int n = 0;
    while (choices && choices[n][0])
        ++n;
    return n;
}

} // namespace

// Grid -------------------------------------------------------------------------------------------

int& PaletteGrid::cell(int column, int row)
{
    // Cells are stored row by row: with 4 columns, column 1 of row 2 is index 9. The column is not
    // checked here, and one past the edge would land in the next row, so callers stay below
    // mColumns. Asking about a row not seen before adds it as free, which gives the grid no lower
    // limit. That growth may move the storage, so the reference should not be kept across calls.
    const size_t index = size_t(column) + size_t(row) * size_t(mColumns);
    if (index >= mCells.size())
        mCells.resize(index + 1, 0);
    return mCells[index];
}

// The right edge is tested first, before any cell is looked up. Rows need no such test because the
// grid grows downwards.
bool PaletteGrid::fits(int column, int row, int columnSpan, int rowSpan)
{
    if (column + columnSpan > mColumns)
        return false;
    for (int r = row; r < row + rowSpan; ++r)
        for (int c = column; c < column + columnSpan; ++c)
            if (cell(c, r))
                return false;
    return true;
}

void PaletteGrid::take(int column, int row, int columnSpan, int rowSpan)
{
    for (int r = row; r < row + rowSpan; ++r)
        for (int c = column; c < column + columnSpan; ++c)
            cell(c, r) = 1;
}

// Looks at column 0 only. It ends because rows beyond the stored ones read as free. updateLayout
// also takes the result as the number of rows in the group.
int PaletteGrid::firstFreeRow()
{
    int row = 0;
    while (cell(0, row))
        ++row;
    return row;
}

// A completely filled row 0 gives mColumns. updateLayout uses the result as the group's width in
// columns.
int PaletteGrid::firstFreeColumnOfRowZero()
{
    for (int c = 0; c < mColumns; ++c)
        if (!cell(c, 0))
            return c;
    return mColumns;
}

// Finds a place for one cell, marks it as taken and returns it through column and row. With a
// block height of 2 and three columns, single cells go to (0,0), (0,1), (1,0), (1,1), (2,0) as
// column and row, so each block fills downwards before moving right. With a block height of 1 they
// simply run along the row. The grid needs at least one column, or the clamp below has no valid
// range.
void PaletteGrid::placeCell(int columnSpan, int rowSpan, int blockHeight, int& column, int& row)
{
    const int cs = std::clamp(columnSpan, 1, mColumns);
    const int rs = std::max(rowSpan, 1);
    const int block = std::max(blockHeight, 1);
    // Column 0 sets the pace: it decides how many rows are open, and the search further down fills
    // the columns to its right within those rows.
    const int R = firstFreeRow();
    // The rest of the row block that column 0 has reached comes first.
    if (R % block != 0 && R % block + rs <= block) {
        column = 0, row = R;
        take(column, row, cs, rs);
        return;
    }
    // Column 0 stands on a block boundary here, so the gaps to its right are filled before a new
    // row is opened. The column is the outer loop, which makes cells stack downwards first. R must
    // exceed rs, so a cell as tall as all the open rows goes to the row by row search instead.
    if (R > rs && cs < mColumns) {
        for (int j = 1; j <= mColumns - cs; ++j) {
            for (int s = 0; s <= R - rs; ++s) {
                if (fits(j, s, cs, rs)) {
                    column = j, row = s;
                    take(column, row, cs, rs);
                    return;
                }
            }
        }
    }
    // Needs no end condition: cs is at most mColumns, so the first untouched rows accept the cell
    // at the latest.
    for (int r = 0;; ++r) {
        for (int c = 0; c <= mColumns - cs; ++c) {
            if (fits(c, r, cs, rs)) {
                column = c, row = r;
                take(column, row, cs, rs);
                return;
            }
        }
    }
}

// Palette ----------------------------------------------------------------------------------------

KT_View_Palette::KT_View_Palette(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    // The slot counts passed below have to agree with the lengths of the two name tables.
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    d.numColours = kNumColourSlots;
    d.colourNames = kColourNames;
    d.numGraphics = kNumGraphicSlots;
    d.graphicNames = kGraphicNames;
    d.timerClient = true;
    initSlots(d);
}

// The clients outlive this call or are destroyed on their own, so their links back to the palette
// are cut first. The item list holds borrowed pointers, and clearing it frees no client record.
KT_View_Palette::~KT_View_Palette()
{
    for (iPaletteClient*& client : mClients) {
        if (!client)
            continue;
        debugPrint("disConnect!");
        // A client that has since moved to another palette keeps that newer link.
        if (client->mPalette == this) {
            debugPrint("Palette %s -> NULL", getName());
            client->mPalette = nullptr;
        }
        client = nullptr;
    }
    // Each satellite leaves its target palette, which forgets the copies it showed.
    mSatellites.clear();
    mItems.clear();
    mHovered = nullptr;
    if (mOverlayShown && viewAlive())
        mView->removeOnTop(this);
}

void KT_View_Palette::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_Palette>, int(sizeof(KT_View_Palette)),
        24, 103, 0x1700, 1);
}

// Fills at most capacity records and returns how many were written, which is 0 for a null array.
// The records carry the addresses of the members, so the palette has to outlive them.
int KT_View_Palette::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    P prefix = P::make("GraphicsPrefix", P::kText, mGraphicsPrefix, 0, 32, 32);
    // Gives the real size of the text buffer, so that the limit follows the member if its length
    // changes.
    prefix.capacity = int32_t(sizeof mGraphicsPrefix);
    P spanX = P::make("Default Cell Span X", P::kInt, &mDefaultSpanX, 1, 8, 1);
    P spanY = P::make("Default Cell Span Y", P::kInt, &mDefaultSpanY, 1, 8, 1);
    P marginX = P::make("Margin X", P::kFloat, &mMarginX, 0, 5, 2);
    marginX.step = 0.1f;
    P marginY = P::make("Margin Y", P::kFloat, &mMarginY, 0, 5, 1);
    marginY.step = 0.1f;
    // The array length and the number of entries have to change together: a surplus entry does not
    // compile, while a missing one leaves a default record at the end.
    const P own[kNumProperties] = {
        P::make("Vertical", P::kBool, &mVertical, 0, 1, 1),
        P::make("Show Headings", P::kBool, &mShowHeadings, 0, 1, 1),
        P::make("Heading Height", P::kFloat, &mHeadingHeight, 10, 30, 20),
        P::make("Heading Font Size", P::kFloat, &mHeadingFontSize, 6, 20, 12),
        P::make("Menu Font Size", P::kFloat, &mMenuFontSize, 6, 20, 10),
        P::make("Label Font Size", P::kFloat, &mLabelFontSize, 6, 20, 8),
        P::make("Label Inset X", P::kFloat, &mLabelInsetX, 0, 20, 4),
        P::make("Label Inset Y", P::kFloat, &mLabelInsetY, 0, 20, 4),
        P::make("Integer Font Size", P::kFloat, &mIntegerFontSize, 6, 20, 12),
        P::make("Integer Label Offset", P::kFloat, &mIntegerLabelOffset, 0, 20, 10),
        spanX,
        spanY,
        P::make("Cell Width", P::kFloat, &mCellWidth, 10, 50, 20),
        P::make("Cell Height", P::kFloat, &mCellHeight, 10, 50, 20),
        P::make("Arrow Size", P::kFloat, &mArrowSize, 5, 50, 10),
        marginX,
        marginY,
        P::make("Unselected Icon Alpha", P::kFloat, &mUnselectedIconAlpha, 0, 100, 50),
        prefix,
    };
    int count = 0;
    for (const P& record : own)
        if (records && count < capacity)
            records[count++] = record;
    return count;
}

// Any index outside the list gives null, including the -1 that stands for no pressed item.
PaletteItem* KT_View_Palette::itemAt(int index) const
{
    return index >= 0 && index < int(mItems.size()) ? mItems[size_t(index)] : nullptr;
}

// Null is refused first, because empty slots hold null and the search would otherwise report it as
// attached.
bool KT_View_Palette::isClient(iPaletteClient* client) const
{
    return client && std::find(std::begin(mClients), std::end(mClients), client) != std::end(mClients);
}

// Drops every pointer into the client's records together with the hover, press and drag state that
// refers to them. It looks at no item, so it may run after the records have gone, as in
// PaletteSatellite::dropCopies. Clearing mLayoutValid makes the next draw lay out again.
void KT_View_Palette::forgetItems()
{
    mItems.clear();
    mGroupHeads.clear();
    mHovered = nullptr;
    mPressedIndex = -1;
    mPressedId = -1;
    mHandlerTracking = false;
    mDraggingOut = false;
    // The overlay has to leave the view before the flag is reset, since the flag is the only
    // record here that it is still shown.
    if (mOverlayShown && viewAlive()) {
        mView->removeOnTop(this);
        mView->invalidateRect(mDragRect);
    }
    mOverlayShown = false;
    mLayoutValid = false;
}

// Asked before calls into the view during detaching and teardown, when the view may be missing or
// already on its way out.
bool KT_View_Palette::viewAlive() const
{
    return mView && !mView->isBeingDeleted();
}

// Detaches the client from any slot it holds and, if attach is set, puts it into the first free
// one. Attaching twice therefore leaves one entry, not two. A null client is ignored, and with all
// slots taken the call ends without linking the client. Only slot 0 supplies items, so a client
// that lands in a later slot adds no cells.
void KT_View_Palette::attachClient(iPaletteClient* client, bool attach)
{
    if (!client)
        return;
    for (int k = 0; k < kNumClients; ++k) {
        if (mClients[k] != client)
            continue;
        debugPrint("disConnect!");
        if (client->mPalette == this) {
            debugPrint("Palette %s -> NULL", getName());
            client->mPalette = nullptr;
        }
        mClients[k] = nullptr;
        // The item list points into the records of the client in slot 0: they go with it, and the next
        // client 0 builds the list anew. Satellite copies borrow the same client's choice names, icons
        // and handlers, so they go too.
        if (k == 0) {
            forgetItems();
            for (const auto& satellite : mSatellites)
                satellite->dropCopies();
            if (viewAlive())
                invalidate();
        }
    }
    if (!attach)
        return;
    int slot = 0;
    while (slot < kNumClients && mClients[slot])
        ++slot;
    if (slot == kNumClients)
        return;
    client->setPalette(this, true);
    mClients[slot] = client;
    updateLayout();
    invalidate();
}

// Finds the settings for an item id or starts a new entry with all four values at 0, meaning
// unset. The reference is good only until another entry is added.
KT_View_Palette::Customisation& KT_View_Palette::customisationFor(int id)
{
    for (Customisation& c : mCustomisations)
        if (c.id == id)
            return c;
    mCustomisations.push_back(Customisation { id, 0, 0, 0, 0 });
    return mCustomisations.back();
}

// Unlike customisationFor this adds nothing, so an item without settings gives null and keeps the
// values its client set.
const KT_View_Palette::Customisation* KT_View_Palette::findCustomisation(int id) const
{
    for (const Customisation& c : mCustomisations)
        if (c.id == id)
            return &c;
    return nullptr;
}

// Copies all four values, zeros included. If the script set only a column span for an id, the
// item's row span becomes 0 and the layout uses the default.
void KT_View_Palette::applyCustomisation(PaletteItem& item, const Customisation& c)
{
    item.columnSpan = c.columnSpan;
    item.rowSpan = c.rowSpan;
    item.labelPosition = c.labelPosition;
    item.valueAlignment = c.valueAlignment;
}

// Rebuilds the item list from client 0, headings first and in group order. updateLayout depends on
// that order: it opens one grid for each heading, so grid number g belongs to group g only while
// the headings lead the list.
void KT_View_Palette::setupItems()
{
    iPaletteClient* client = mClients[0];
    mItems.clear();
    mGroupHeads.clear();
    mHovered = nullptr;
    mPressedIndex = -1;
    if (!client)
        return;
    // Headings are made from the group names, and an item's group number is an index into this
    // list.
    const std::vector<std::string> names = client->getPaletteGroupNames();
    for (size_t i = 0; i < names.size(); ++i) {
        debugPrint("creating GroupHeadItem %s", names[i].c_str());
        PaletteItem& head = mGroupHeads.emplace_back();
        head.id = 0;
        head.group = int32_t(i);
        head.setLabel(names[i].c_str());
        head.type = PaletteItem::kGroupHead;
        // Starts at the end of the hover animation, so timer has nothing to advance for a heading.
        head.hoverPhase = 1;
    }
    // A second loop takes the addresses once the last heading has been added, so that growth of
    // the list cannot move a heading away from its pointer. Headings start hidden until
    // updateLayout finds a cell to show below them.
    for (PaletteItem& head : mGroupHeads) {
        head.visible = false;
        head.available = true;
        head.selected = false;
        mItems.push_back(&head);
    }
    // The pointers refer to the client's own records, so the client must not move or remove them
    // while the list is in use.
    for (PaletteItem& item : client->getPaletteItems()) {
        if (const Customisation* c = findCustomisation(item.id))
            applyCustomisation(item, *c);
        mItems.push_back(&item);
    }
    debugPrint("KT_View_Palette::setupItems() %d items in %d groups", int(mItems.size()), int(mGroupHeads.size()));
}

// Has to hold before a group number is used as an index into the counts, grids or headings.
bool KT_View_Palette::validGroup(const PaletteItem& item) const
{
    return item.group >= 0 && item.group < int32_t(mGroupHeads.size());
}

// Counts the cells to show in each group, with a stack counting once through its head. A group
// that is switched off gets 0, which hides its heading and gives it no room in the layout.
std::vector<int> KT_View_Palette::countGroupItems()
{
    std::vector<int> counts(mGroupHeads.size(), 0);
    for (const PaletteItem* item : mItems) {
        if (!validGroup(*item)) {
            debugPrint("%s : g < 0 || g >= counts.size() - %d", item->label, item->group);
            continue;
        }
        // The mask has 32 bits, so group numbers 32 apart share one: group 33 follows the bit of
        // group 1.
        if ((mVisibleGroups & (1u << (uint32_t(item->group) % 32u))) && item->type != PaletteItem::kGroupHead
            && item->visible && (!item->stackMember || item->stackHead))
            ++counts[size_t(item->group)];
    }
    return counts;
}

// A stack is an unbroken run in the item list: its head, then members that are not heads. If 4 is
// a head, 5 and 6 are members and 7 is the next head, asking for 5 walks back to 4 and on to 6.
// Hidden members are left out of the result, and an index outside the list gives an empty one.
std::vector<int> KT_View_Palette::getStackMembers(int index) const
{
    std::vector<int> members;
    const int n = int(mItems.size());
    if (index < 0 || index >= n)
        return members;
    const auto continues = [&](int i) { return mItems[size_t(i)]->stackMember && !mItems[size_t(i)]->stackHead; };
    int first = index;
    while (first > 0 && continues(first))
        --first;
    int last = index;
    while (last + 1 < n && continues(last + 1))
        ++last;
    for (int i = first; i <= last; ++i)
        if (mItems[size_t(i)]->visible)
            members.push_back(i);
    return members;
}

// Computes sizes and target positions in three steps: cells are placed inside their own group, the
// groups are arranged in rows, and group positions become view positions. Outside edit mode it
// leaves the approach to the targets to timer. Without a client in slot 0 nothing is laid out.
void KT_View_Palette::updateLayout()
{
    iPaletteClient* client = mClients[0];
    if (client) {
        // An empty list is built anew, while an existing one only has the client refresh its
        // records in place, which keeps the pointers valid.
        if (mItems.empty())
            setupItems();
        else
            client->setupPaletteItems();
        // setupItems already applies settings to the cells it adds; this covers settings that
        // arrived later. They stay pending while there are no items to receive them.
        if (mCustomisationsPending && !mItems.empty()) {
            for (const Customisation& c : mCustomisations)
                debugPrint("Customisation ID %d", c.id);
            for (PaletteItem* item : mItems) {
                if (const Customisation* c = findCustomisation(item->id)) {
                    debugPrint("customising %s to %d %d", item->label, c->columnSpan, c->rowSpan);
                    applyCustomisation(*item, *c);
                }
            }
            mCustomisationsPending = false;
        }
        const std::vector<int> counts = countGroupItems();
        const float x0 = mBounds.x, y0 = mBounds.y, w = mBounds.w, h = mBounds.h;
        const float maxX = x0 + w - mCellWidth;
        const float maxY = y0 + h - mCellHeight;
        const float pitchX = mCellWidth + mMarginX;
        const float pitchY = mCellHeight + mMarginY;
        // With a cell width of 20, a margin of 2 and a view width of 200 this is 198 / 22 = 9
        // columns. A view that is too narrow still gets one, which PaletteGrid needs.
        const int columns = std::max(1, int(std::floor((w - mMarginX) / pitchX)));
        const float headerOffset = mShowHeadings ? mHeadingHeight + mMarginY : 0;
        std::vector<PaletteGrid> grids;
        for (size_t i = 0; i < mItems.size(); ++i) {
            PaletteItem& item = *mItems[i];
            // Pulls the current position back inside the view, for example after the palette has
            // shrunk. draw skips items that stick out, so one left outside would stay unseen until
            // it had moved back in.
            item.x = item.x <= x0 ? x0 : std::min(item.x, maxX);
            item.y = item.y <= y0 ? y0 : std::min(item.y, maxY);
            if (!validGroup(item))
                continue;
            if (item.type == PaletteItem::kGroupHead) {
                grids.emplace_back(columns);
                item.width = pitchX * float(columns);
                item.height = mHeadingHeight;
                item.targetX = item.targetY = 0;
                item.visible = item.available = counts[size_t(item.group)] > 0;
                continue;
            }
            // The other members of a stack take no cell of their own; they receive the place of
            // the shown member below.
            if (item.inStack() && !item.shownInStack)
                continue;
            const int cs = validSpan(item.columnSpan) ? item.columnSpan : mDefaultSpanX;
            const int rs = validSpan(item.rowSpan) ? item.rowSpan : mDefaultSpanY;
            if (item.visible && size_t(item.group) < grids.size()) {
                PaletteGrid& grid = grids[size_t(item.group)];
                int column = 0, row = 0;
                grid.placeCell(cs, rs, mDefaultSpanY, column, row);
                // Repeats the clamp made in placeCell, so that a span wider than the grid gets the
                // width it really occupies.
                const int span = std::min(cs, grid.columns());
                // A wider cell also covers the margins it spans: two columns of 20 with a margin
                // of 2 give 2 * 22 - 2 = 42.
                item.width = float(span) * pitchX - mMarginX;
                item.height = float(rs) * pitchY - mMarginY;
                // Still relative to the group's corner, because the group's own position is known
                // only after all cells have been placed.
                item.targetX = float(column) * pitchX;
                item.targetY = float(row) * pitchY + headerOffset;
            }
            if (item.inStack()) {
                for (int m : getStackMembers(int(i))) {
                    PaletteItem& member = *mItems[size_t(m)];
                    member.targetX = item.targetX;
                    member.targetY = item.targetY;
                    member.width = item.width;
                    member.height = item.height;
                }
            }
        }
        // Flow the groups left to right, starting a new row where one does not fit.
        std::vector<vec2> offsets(grids.size());
        // Suppose w is 200 and the groups are 132, 88 and 66 wide. The first goes to x 0. The
        // second would end at 220, so it starts a new row at x 0, and the third follows it at 88
        // and ends at 154.
        float runX = 0, rowY = 0, rowHeight = 0;
        bool someFits = false;
        for (size_t g = 0; g < grids.size() && g < counts.size(); ++g) {
            const int rows = grids[g].firstFreeRow();
            const int cols = grids[g].firstFreeColumnOfRowZero();
            const float groupWidth = pitchX * float(cols);
            const float groupHeight = pitchY * float(rows) + headerOffset;
            const float right = runX + groupWidth;
            // Empty groups neither wrap nor advance the run. If the very first shown group is too
            // wide, rowHeight is still 0 and it stays on the top row.
            if (counts[g] > 0 && right > w) {
                rowY += rowHeight;
                rowHeight = groupHeight;
                offsets[g] = { 0, rowY };
            } else {
                offsets[g] = { runX, rowY };
            }
            if (counts[g] > 0) {
                runX = offsets[g].x + groupWidth;
                if (right <= w) {
                    rowHeight = std::max(rowHeight, groupHeight);
                    someFits = true;
                }
            }
        }
        // Each heading reaches to the next heading on its row, or to the right edge.
        if (someFits) {
            // Walks backwards so that next is the nearest shown group to the right. In the example
            // above the third heading gets 200 - 88 = 112, the second 88, and the first, alone on
            // its row, the full 200.
            int next = -1;
            for (int g = int(grids.size()) - 1; g >= 0; --g) {
                if (size_t(g) >= mGroupHeads.size() || counts[size_t(g)] == 0 || !mGroupHeads[size_t(g)].visible)
                    continue;
                // An exact comparison is enough, because groups on one row received the very same
                // rowY value.
                const bool sameRow = next >= 0 && offsets[size_t(next)].y == offsets[size_t(g)].y;
                mGroupHeads[size_t(g)].width = (sameRow ? offsets[size_t(next)].x : w) - offsets[size_t(g)].x;
                next = g;
            }
        }
        for (PaletteItem* item : mItems) {
            if (!validGroup(*item))
                continue;
            const size_t g = size_t(item->group);
            // Items without a place keep their x and head for the bottom edge, where timer fades
            // them out.
            if (g >= offsets.size() || counts[g] == 0 || !item->visible) {
                item->targetX = item->x;
                item->targetY = maxY;
            } else {
                // Turns group positions into view positions. The offset is added once per item,
                // including stack members that were given the same relative target as the shown
                // one.
                item->targetX += x0 + offsets[g].x;
                item->targetY += y0 + offsets[g].y;
            }
        }
    }
    // While editing, items jump to their targets at once instead of gliding there.
    if (isEditModeOn()) {
        for (PaletteItem* item : mItems) {
            item->x = item->targetX;
            item->y = item->targetY;
        }
    }
}

// Advances fading, hover and movement by one step for each item. It asks for a redraw only if
// something changed, so a palette at rest causes no drawing.
void KT_View_Palette::timer()
{
    bool changed = false;
    for (PaletteItem* item : mItems) {
        float target = 0;
        // A cell of a hidden group is parked at the bottom edge by the layout and fades out there with the
        // group, though the cell itself stays visible for when the group is shown again.
        const bool groupShown = item->type == PaletteItem::kGroupHead
            || (validGroup(*item) && (mVisibleGroups & (1u << (uint32_t(item->group) % 32u))));
        if (item->visible && groupShown) {
            // Items that are shown but unavailable settle at a quarter of full strength.
            target = item->available ? 1.0f : 0.25f;
            if (item->hoverPhase < 1) {
                item->hoverPhase = std::min(1.0f, item->hoverPhase + 0.04f);
                changed = true;
            }
        }
        // Appearing takes about 20 steps from 0 to 1 and disappearing about 10. The min and max
        // stop the value exactly at the target, so it cannot swing around it.
        if (item->fade < target) {
            item->fade = std::min(target, item->fade + 0.05f);
            changed = true;
        } else if (item->fade > target) {
            item->fade = std::max(target, item->fade - 0.1f);
            changed = true;
        }
        // An item that is fully faded out does not move; it sets off from its old place once it
        // starts to appear.
        if (item->fade > 0 && (item->x != item->targetX || item->y != item->targetY)) {
            float dx = item->targetX - item->x, dy = item->targetY - item->y;
            // Covers a quarter of the remaining way while more than 1 is left, then the whole
            // rest. A distance of 8 becomes 6, then 4.5, and so on; without the last jump the item
            // would only creep closer.
            if (std::sqrt(dx * dx + dy * dy) > 1) {
                dx *= 0.25f;
                dy *= 0.25f;
            }
            item->x += dx;
            item->y += dy;
            changed = true;
        }
    }
    if (changed)
        invalidate();
}

// Drawing ----------------------------------------------------------------------------------------

bool KT_View_Palette::setSlotColour(KT_Context* context, int slot, float fade)
{
    KT_Colour* colour = mColours[slot];
    if (!colour)
        return false;
    if (fade >= 1)
        context->setColour(colour);
    else
        context->setColourAt(colour, 0, fade);
    return true;
}

void KT_View_Palette::draw(KT_Context* context)
{
    if (!context)
        return;
    // Layout is done here on demand, so code that changes settings only has to set a flag. In edit
    // mode it runs with every drawing.
    if (mCustomisationsPending || !mLayoutValid || isEditModeOn() || !(mBounds == mLaidOutBounds)) {
        updateLayout();
        mLayoutValid = true;
        mLaidOutBounds = mBounds;
    }
    if (mGraphics[kGraphicBackground])
        mGraphics[kGraphicBackground]->draw(context, mBounds, 1);
    if (mColours[kColourBackground]) {
        context->setColour(mColours[kColourBackground]);
        context->fillRect(mBounds);
    }
    if (mColours[kColourBorder]) {
        context->setColour(mColours[kColourBorder]);
        // The inset of half a unit keeps the whole 1 wide line inside the bounds.
        context->strokeRect({ mBounds.x + 0.5f, mBounds.y + 0.5f, mBounds.w - 1, mBounds.h - 1 }, 1);
    }
    // Labels use the skin's first font: the palette has no font setting of its own.
    if (KT_Font* font = KT_FontControl::getFontList())
        context->setFont(font);
    for (PaletteItem* item : mItems) {
        if (item->fade <= 0 || !validGroup(*item))
            continue;
        // An item that crosses the edge is left out entirely rather than cut off, so it appears
        // only when its whole rectangle is inside.
        if (item->x < mBounds.x || item->y < mBounds.y || item->x + item->width > mBounds.x + mBounds.w
            || item->y + item->height > mBounds.y + mBounds.h)
            continue;
        if (item->type == PaletteItem::kGroupHead)
            drawHead(context, *item);
        else
            drawCell(context, *item);
    }
}

void KT_View_Palette::drawHead(KT_Context* context, PaletteItem& item)
{
    // An unset alignment of 0 is treated like 1 for a heading, whereas drawCell treats 0 like 2.
    const int alignment = item.valueAlignment == 0 || item.valueAlignment == 1 ? 0 : item.valueAlignment == 3 ? 2 : 1;
    const KT_Rect rect { item.x, item.y, item.width, item.height };
    if (setSlotColour(context, kColourHeaderBack, item.fade))
        context->fillRect(rect);
    // A skin without a header text colour gets the cell text colour instead.
    if (!setSlotColour(context, kColourHeaderText, item.fade))
        setSlotColour(context, kColourCellText, item.fade);
    context->setFontSize(mHeadingFontSize);
    // At most 30 characters of the name, elided to the heading's width.
    const KT_Rect textRect { item.x + mLabelInsetX, item.y, item.width - 2 * mLabelInsetX, item.height };
    const std::string text = context->elideEnd(std::string(item.label, strnlen(item.label, 30)), textRect.w);
    context->drawText(text.c_str(), &textRect, alignment, 1);
}

// The square sits in the lower right corner: a cell 20 wide with an arrow size of 10 has it from x
// + 10 to the right edge.
KT_Rect KT_View_Palette::arrowSquare(const PaletteItem& item) const
{
    return { item.x + item.width - mArrowSize, item.y + item.height - mArrowSize, mArrowSize, mArrowSize };
}

// Looks for the prefix and label with ".svg" and then without, and keeps a hit in the item so that
// later drawings skip the search. A miss is not remembered and is tried again with the next
// drawing. Names too long for the buffer are cut short.
void KT_View_Palette::findIcon(PaletteItem& item)
{
    if (item.icon || !mView)
        return;
    char name[96];
    std::snprintf(name, sizeof name, "%s%s.svg", mGraphicsPrefix, item.label);
    item.icon = mView->findGraphicInTheme(name);
    if (!item.icon) {
        std::snprintf(name, sizeof name, "%s%s", mGraphicsPrefix, item.label);
        item.icon = mView->findGraphicInTheme(name);
    }
}

// Paints the back, the icon, the label, the value and the stack arrow in that order, so each lies
// over the ones before. In a stack only the shown member is painted, since the others have the
// same rectangle.
void KT_View_Palette::drawCell(KT_Context* context, PaletteItem& item)
{
    if (item.inStack() && !item.shownInStack)
        return;
    const int alignment = item.valueAlignment == 1 ? 0 : item.valueAlignment == 3 ? 2 : 1;
    const KT_Rect rect { item.x, item.y, item.width, item.height };
    // Compares ids and not list positions, and a negative mPressedId means that nothing is
    // pressed.
    const bool pressed = mPressedId >= 0 && item.id == mPressedId;
    if ((pressed || (item.type == PaletteItem::kSelectableToggle && item.selected)) && mColours[kColourCellBackSelect])
        context->setColour(mColours[kColourCellBackSelect]);
    else
        setSlotColour(context, kColourCellBack, item.fade);
    context->fillRect(rect);

    bool finished = false;
    findIcon(item);
    if (item.icon) {
        float value = item.hoverPhase;
        // A choice picks the icon's frame by its value: value 1 with min 0 and max 4 gives 0.25.
        // Equal limits give 0 instead of a division by zero. Other types use the hover animation.
        if (item.type == PaletteItem::kChoice)
            value = item.max != item.min ? float(item.value) / float(item.max - item.min) : 0;
        const float opacity = item.selected ? 1.0f : mUnselectedIconAlpha * 0.01f;
        item.icon->drawFrame(context, rect, 0, 0, value, 0, opacity);
        // With no label position set, the icon stands alone. An integer is the exception, since
        // its number still has to be readable.
        finished = item.labelPosition == 0 && item.type != PaletteItem::kInteger;
    }
    if (!finished) {
        const KT_Rect textRect { item.x + mLabelInsetX, item.y + mLabelInsetY, item.width - 2 * mLabelInsetX,
            item.height - 2 * mLabelInsetY };
        // The comma expression sets the colour and yields true, so the fallback colours below are
        // tried only when the selected text colour was not applied.
        if (!((item.selected || pressed) && mColours[kColourCellTextSelect]
                && (context->setColour(mColours[kColourCellTextSelect]), true))) {
            if (!setSlotColour(context, kColourHeaderText, item.fade))
                setSlotColour(context, kColourCellText, item.fade);
        }
        const bool valued = item.type == PaletteItem::kChoice || item.type == PaletteItem::kInteger;
        // With no label position set, a choice or integer shows just its value, and other types
        // show their label.
        const bool labelled = (item.labelPosition >= 1 && item.labelPosition <= 3) || (item.labelPosition == 0 && !valued);
        // fitLabel also sets the font size used by the drawText calls below, so nothing that
        // changes the size may come between them.
        const std::string label = labelled ? fitLabel(context, item.label, mLabelFontSize, textRect.w) : std::string();
        float offset = 0;
        switch (item.labelPosition) {
        case 0:
            if (!valued)
                context->drawText(label.c_str(), &textRect, alignment, 1);
            break;
        case 1:
            context->drawText(label.c_str(), &textRect, alignment, 0);
            // Moves the value down to make room for the label; position 3 moves it up by the same
            // amount.
            offset = mIntegerLabelOffset;
            break;
        case 2: context->drawText(label.c_str(), &textRect, alignment, 1); break;
        case 3:
            context->drawText(label.c_str(), &textRect, alignment, 2);
            offset = -mIntegerLabelOffset;
            break;
        default: break;
        }
        if (valued) {
            char text[32] = {};
            float size = mIntegerFontSize;
            if (item.type == PaletteItem::kChoice) {
                // A value outside the list leaves the text empty. The buffer starts as zeros and
                // takes at most 30 bytes, so it stays terminated.
                if (item.value >= 0 && item.value < countChoices(item.choices))
                    std::memcpy(text, item.choices[item.value], strnlen(item.choices[item.value], 30));
                size = mMenuFontSize;
            } else {
                std::snprintf(text, sizeof text, "%d", item.value);
            }
            const KT_Rect valueRect { textRect.x, textRect.y + offset, textRect.w, textRect.h };
            context->drawText(fitLabel(context, text, size, valueRect.w).c_str(), &valueRect, alignment, 1);
        }
    }
    if (item.inStack()) {
        const KT_Rect square = arrowSquare(item);
        // Without an arrow graphic, a square in the background colour marks the stack.
        if (mGraphics[kGraphicArrowDown]) {
            mGraphics[kGraphicArrowDown]->draw(context, square, 1);
        } else if (mColours[kColourBackground]) {
            context->setColour(mColours[kColourBackground]);
            context->fillRect(square);
            context->strokeRect({ square.x + 1, square.y + 1, square.w - 2, square.h - 2 }, 1);
        }
    }
}

// Setup script -----------------------------------------------------------------------------------

void KT_View_Palette::outputProperties(std::FILE* file)
{
    KT_ViewControl::outputProperties(file);
    if (!file)
        return;
    const char* name = getName();
    for (int k = 0; k < kNumClients; ++k) {
        iPaletteClient* client = mClients[k];
        auto* control = dynamic_cast<KT_ViewControl*>(client);
        // A client is referred to by its control name, so one that is not a view control cannot be
        // written.
        if (!client || !control || !client->isPaletteEnabled())
            continue;
        debugPrint("Name %d %s", k, control->getName());
        std::fprintf(file, "\nPROPERTY control='%s' name='client' id='%d' value='%s'", name, k, control->getName());
    }
    for (const auto& satellite : mSatellites) {
        if (KT_View_Palette* target = satellite->getPalette())
            std::fprintf(file, "\nPROPERTY control='%s' name='satellite' id='%d' value='%s'", name,
                satellite->getGroup(), target->getName());
    }
    for (const PaletteItem* item : mItems) {
        // Zero means unset and is not written, so such an item follows the defaults again after
        // loading.
        if (item->columnSpan)
            std::fprintf(file, "\nPROPERTY control='%s' name='column' id='%d' value='%s'", name, item->id,
                PaletteItem::dimensionName(item->columnSpan));
        if (item->rowSpan)
            std::fprintf(file, "\nPROPERTY control='%s' name='row' id='%d' value='%s'", name, item->id,
                PaletteItem::dimensionName(item->rowSpan));
        if (item->labelPosition)
            std::fprintf(file, "\nPROPERTY control='%s' name='showLabel' id='%d' value='%s'", name, item->id,
                PaletteItem::labelPositionName(item->labelPosition));
        if (item->valueAlignment)
            std::fprintf(file, "\nPROPERTY control='%s' name='valueAlign' id='%d' value='%s'", name, item->id,
                PaletteItem::valueAlignmentName(item->valueAlignment));
    }
}

// Item settings are stored by id and marked as pending, so they may arrive before the items exist;
// the next layout applies them. Text that does not parse gives a negative number and changes
// nothing.
void KT_View_Palette::setProperty(const char* name, int id, const char* value)
{
    if (!name || !value) {
        KT_ViewControl::setProperty(name, id, value);
        return;
    }
    // Without a view there is no tree to search, and the client and satellite properties then go
    // on to the base class like a name that was not found.
    KT_Tree* root = mView ? mView->getRootControl() : nullptr;
    if (std::strcmp(name, "client") == 0) {
        if (KT_GuiObject* found = root ? KT_GuiObject::findByName(root, value) : nullptr) {
            // The id is not used here: the client gets the first free slot, so the order of the
            // script lines decides which one becomes client 0.
            if (auto* client = dynamic_cast<iPaletteClient*>(found))
                attachClient(client, true);
            else
                debugPrint("NULL -> iPaletteClient* client = dynamic_cast<iPaletteClient*>( inClient );");
            return;
        }
    } else if (std::strcmp(name, "satellite") == 0) {
        if (KT_GuiObject* found = root ? KT_GuiObject::findByName(root, value) : nullptr) {
            if (auto* target = dynamic_cast<KT_View_Palette*>(found))
                addSatellite(id, target);
            else if (dynamic_cast<KT_ViewControl*>(found))
                debugPrint("NULL -> KT_View_Palette* satellite = dynamic_cast<KT_View_Palette*>( inSatellite )");
            return;
        }
    } else if (std::strcmp(name, "column") == 0 || std::strcmp(name, "row") == 0) {
        const int32_t dimension = PaletteItem::parseDimension(value);
        const bool row = name[0] == 'r';
        if (row) {
            if (dimension >= 0)
                debugPrint("PaletteItem::Dimension %d %s", id, value);
            else
                debugPrint("%s not a PaletteItem::Dimension", value);
        }
        if (dimension >= 0) {
            Customisation& c = customisationFor(id);
            (row ? c.rowSpan : c.columnSpan) = dimension;
            mCustomisationsPending = true;
        }
    } else if (std::strcmp(name, "showLabel") == 0) {
        const int32_t position = PaletteItem::parseLabelPosition(value);
        if (position >= 0) {
            customisationFor(id).labelPosition = position;
            mCustomisationsPending = true;
        }
    } else if (std::strcmp(name, "valueAlign") == 0) {
        const int32_t alignment = PaletteItem::parseValueAlignment(value);
        if (alignment >= 0) {
            customisationFor(id).valueAlignment = alignment;
            mCustomisationsPending = true;
        }
    }
    KT_ViewControl::setProperty(name, id, value);
}

// Satellites -------------------------------------------------------------------------------------

void KT_View_Palette::addSatellite(int group, KT_View_Palette* target)
{
    for (const auto& satellite : mSatellites) {
        if (satellite->getGroup() == group) {
            debugPrint("Group already satellited");
            return;
        }
    }
    if (group < 0 || group >= int(mGroupHeads.size()) || !target)
        return;
    // The target palette keeps a plain pointer to the satellite, so each one is allocated
    // separately and stays in place when the list grows.
    auto& satellite = mSatellites.emplace_back(std::make_unique<PaletteSatellite>());
    satellite->attachGroup(this, group, mGroupHeads[size_t(group)].label, target);
}

// Copies the group's cells first and attaches last, because attaching makes the target lay out and
// take pointers to these copies.
void PaletteSatellite::attachGroup(KT_View_Palette* source, int group, const char* name, KT_View_Palette* target)
{
    mSource = source;
    mGroup = group;
    std::strncpy(mGroupName, name ? name : "", sizeof mGroupName - 1);
    if (source) {
        for (const PaletteItem* item : source->getItems()) {
            if (item->group != group || item->type == PaletteItem::kGroupHead)
                continue;
            PaletteItem& copy = mPaletteItems.emplace_back(*item);
            // The satellite offers a single group, so each copy belongs to group 0 whatever its
            // number in the source.
            copy.group = 0;
        }
    }
    mPaletteGroupNames.emplace_back(mGroupName);
    if (target)
        target->attachClient(this, true);
}

// Called when the source loses its client 0. The target's item list may point into the copies, so
// it is emptied straight after them and before any layout can follow those pointers.
void PaletteSatellite::dropCopies()
{
    mPaletteItems.clear();
    if (mPalette && mPalette->isClient(this)) {
        mPalette->forgetItems();
        if (mPalette->viewAlive()) {
            mPalette->updateLayout();
            mPalette->invalidate();
        }
    }
}

// Has the source's client refresh its records, then carries visible, available and selected over
// to the copy with the same id. Headings are skipped because their id of 0 could match a cell.
void PaletteSatellite::setupPaletteItems()
{
    if (!mSource)
        return;
    if (iPaletteClient* client = mSource->getClient(0))
        client->setupPaletteItems();
    for (PaletteItem& copy : mPaletteItems) {
        for (const PaletteItem* item : mSource->getItems()) {
            if (item->type != PaletteItem::kGroupHead && item->id == copy.id) {
                copy.visible = item->visible;
                copy.available = item->available;
                copy.selected = item->selected;
                break;
            }
        }
    }
}

// Hands the click to the client that owns the original item. The layout that follows calls
// setupPaletteItems when this satellite is the target's client 0, so a changed selection reaches
// the copies before the redraw.
void PaletteSatellite::paletteItemClicked(int id, int value, int modifiers)
{
    if (mSource)
        if (iPaletteClient* client = mSource->getClient(0))
            client->paletteItemClicked(id, value, modifiers);
    if (mPalette) {
        mPalette->updateLayout();
        mPalette->invalidate();
    }
}
