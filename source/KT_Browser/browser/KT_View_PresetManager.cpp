/*
 * Shows a folder tree as scrollable rows and turns clicks, keys, messages and timer ticks into
 * calls on the bound ModulePresetList. bindList finds that list by module name through the view
 * interface, so the name has to be set and a view has to exist first. Painting also measures: draw
 * and drawScrollBar store the row counts, thumb rectangle and pixels per row that the mouse
 * handlers read afterwards. firstRow is the shared scroll position, moved by wheel, thumb,
 * selection and timer and corrected again at each paint of a non-empty list. Changes of selection
 * go to the list, and scrollToSelection then brings the selected row into view.
 */
#include "KT_View_PresetManager.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Dialog.h"
#include "KT_DialogFrontEnd.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_MacUtils.h"
#include "KT_ModuleInfo.h"
#include "KT_PresetDatabase.h"
#include "KT_View_Interface.h"
#include "KT_View_Property.h"
#include "KT_View_ScrollView.h"
#include "KT_ViewMan.h"
#include "KT_parameter.h"
#include "ModulePresetList.h"
#include "PresetFolder.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// These values index both mColours and kColourNames, so the two orders must match, and the
// constructor's numColours has to change along with them.
enum ColourSlot { kBackground, kText, kHiliteBack, kHiliteText, kScrollBorder, kScrollBar };
constexpr char kColourNames[][32] = { "PresetManagerBackground", "Text", "HiliteBack", "HiliteText", "ScrollBorder",
    "ScrollBar" };
constexpr char kGraphicNames[][32] = { "PresetManagerBackground" };
constexpr int32_t kTextKind[] = { 1540 };
constexpr KT_PortDescriptor kPorts[] = { { 0, "MPreset", 1, kTextKind } };
// The stored property value is the index into this table: textAlignment 0 is "left", 2 is "right".
// kVAlignmentNames works the same way, so its default of 1 is "center".
constexpr KT_View_Property::ItemName kAlignmentNames[] = { "left", "center", "right", "" };
constexpr KT_View_Property::ItemName kVAlignmentNames[] = { "top", "center", "bottom", "" };
// The scroll track is this wide whatever the property says.
constexpr float kTrackWidth = 11;
// The control's flag word bit of a pending re-layout.

std::vector<ModulePresetList::FolderRow> fetchRows(ModulePresetList* list)
{
    // With no list bound the caller gets an empty vector, so row loops and index checks need no
    // null test of their own.
    return list ? list->getFolderRows(false) : std::vector<ModulePresetList::FolderRow> {};
}

int indexOf(const std::vector<ModulePresetList::FolderRow>& rows, const PresetFolder* folder)
{
    // Compares folder pointers, not paths, so the rows must be freshly fetched from the same tree
    // as the folder. A folder that has no row, for instance one inside a closed parent, gives -1.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].folder == folder)
            return int(i);
    return -1;
}

bool hasChildren(const PresetFolder* folder) { return !folder->getChildren().empty(); }

/** The parameter's name without the digits and blanks that end it ("Preset 12" gives "Preset"). */
std::string shortNameOf(const char* name)
{
    // A null name is treated as empty. A name made up only of digits and blanks ends as an empty
    // string, and digits before the last other character stay: "A2 B 10" gives "A2 B".
    std::string text = name ? name : "";
    while (!text.empty() && (text.back() == ' ' || (text.back() >= '0' && text.back() <= '9')))
        text.pop_back();
    return text;
}

} // namespace

KT_View_PresetManager::KT_View_PresetManager(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    // clone and the registry can make further panes through this creator; it is the same function
    // that registerType binds to the type name.
    mCreator = &KT_BuiltinControls::create<KT_View_PresetManager>;
    std::snprintf(mName, sizeof mName, "%s", kTypeName);
    KT_ControlClassDescriptor d;
    d.numPorts = 1;
    d.portDescriptors = kPorts;
    d.numColours = 6;
    d.colourNames = kColourNames;
    d.numGraphics = 1;
    d.graphicNames = kGraphicNames;
    d.timerClient = true;
    // Has to run before mColours is read below, since it sets up the slots the descriptor asks
    // for.
    initSlots(d);
    // Text falls back to the view manager's "black" when its slot is empty. The other colours may
    // stay null, and the drawing code tests for that before it uses them.
    if (viewMan && !mColours[kText])
        mColours[kText] = viewMan->findColour("black");
    showFunction = [](const std::string& path) { return KT_MacUtils::showInFinder(path); };
    revealFunction = [](const std::string& path) { return KT_MacUtils::revealInFinder(path); };
}

KT_View_PresetManager::~KT_View_PresetManager() = default;

void KT_View_PresetManager::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_PresetManager>,
        int(sizeof(KT_View_PresetManager)), 400, 400, 0, 2);
}

int KT_View_PresetManager::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    // Each record points at the live member, followed by its lower limit, upper limit and default.
    // The lower limit of 6 for "Line Height" matters because lineHeight is a divisor in
    // recomputeVisibleRows and rowIndexAt. The defaults repeat the member initialisers in the
    // header, so change both together.
    const KT_View_Property own[8] = {
        P::make("Line Height", P::kFloat, &lineHeight, 6, 99, 16),
        P::make("Text Size", P::kFloat, &textSize, 4, 99, 11),
        P::make("Text Y Correction", P::kFloat, &textYCorrection, -40, 40, 3),
        P::make("Scrollbar Width", P::kFloat, &scrollbarWidth, 0, 99, 16),
        P::make("Row Intend per Level", P::kFloat, &rowIndent, 0, 99, 16),
        P::make("Text Distance to Icon", P::kFloat, &textDistance, 0, 99, 12),
        P::make("Text Alignment", P::kInt, &textAlignment, 0, 2, 0, kAlignmentNames),
        P::make("Text V-Alignment", P::kInt, &textVAlignment, 0, 2, 1, kVAlignmentNames),
    };
    return appendProperties(records, capacity, 0, own, 8);
}

void KT_View_PresetManager::setFinderFunctions(FinderFunction show, FinderFunction reveal)
{
    showFunction = std::move(show);
    revealFunction = std::move(reveal);
}

// ---- Binding ------------------------------------------------------------------------------------

void KT_View_PresetManager::bindList()
{
    // Without a view or its interface the list becomes null, and the pane stays blank until a
    // later bind succeeds.
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    list = vi ? dynamic_cast<ModulePresetList*>(vi->getModulePresetList(moduleName.c_str())) : nullptr;
    // Remembers that the database could not be had at bind time. The timer polls for it and tells
    // the whole control tree once it turns up.
    if (list && !list->getDatabase(0))
        databaseUnavailable = true;
}

void KT_View_PresetManager::setModuleName(const std::string& name)
{
    moduleName = name;
    if (!moduleName.empty())
        bindList();
    invalidate();
}

void KT_View_PresetManager::connectParameterPort(int port, KT_parameter* parameter)
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    // Only port 0 with a parameter and a view interface binds a list, while the base class hears
    // of each connection, including a disconnect with a null parameter.
    if (port == 0 && parameter && vi) {
        const KT_ModuleInfo* module = vi->getModuleInfo(parameter->moduleIndex);
        moduleName = module ? std::string(module->shortNames) : std::string();
        // A list that already exists for the module is logged and then reused, not created a
        // second time.
        if (vi->getModulePresetList(moduleName.c_str()))
            debugPrint(KT_LogLevel::error, "%s", fmt::format("ERROR: Module '{}' got connected again with ModulePresetList in PresetManager",
                                         moduleName).c_str());
        else if (!moduleName.empty())
            vi->createModulePresetList(moduleName.c_str(), shortNameOf(parameter->shortName).c_str(),
                                       KT_PresetListBase::kTypeModule, int(uint64_t(parameter->max)));
        // Must follow the creation above, because bindList looks the list up by name and would
        // otherwise find none.
        if (!moduleName.empty())
            bindList();
    }
    KT_ViewControl::connectParameterPort(port, parameter);
}

void KT_View_PresetManager::setVisible(bool visible, int layers, bool withSiblings)
{
    // Visibility is compared before and after the base call, since the request alone does not tell
    // whether the pane's state really changed. A repeated show or hide therefore does not rebuild
    // the folders.
    const bool before = isVisible(false);
    KT_ViewControl::setVisible(visible, layers, withSiblings);
    if (isVisible(false) == before)
        return;
    if (!moduleName.empty()) {
        if (list)
            list->handlePresetFoldersChanged(nullptr, true);
    } else {
        // A pane without a module takes this default name on its first change of visibility. The
        // name is then no longer empty, so later changes go through the rebuild branch above.
        moduleName = "Presets";
        bindList();
    }
}

bool KT_View_PresetManager::listHasDatabase() const { return list && list->hasDatabase(); }

bool KT_View_PresetManager::databaseAbsentOrReady() const
{
    return list && !list->isClipboardBlocked();
}

PresetFolder* KT_View_PresetManager::resolve(const std::optional<std::string>& path) const
{
    // An unset path, no bound list and a list without a root all end as null, the same answer as
    // for a folder that is gone. Callers have only the one case to test.
    if (!path || !list || !list->getRootFolder())
        return nullptr;
    return list->getRootFolder()->findDBPathInPresets(*path);
}

std::optional<std::string> KT_View_PresetManager::pathOf(const PresetFolder* folder)
{
    // The counterpart of resolve: a null folder becomes an unset path, which resolve turns back
    // into null.
    if (!folder)
        return std::nullopt;
    return folder->getTreePath();
}

// ---- Geometry -----------------------------------------------------------------------------------

float KT_View_PresetManager::getListWidth() const { return std::trunc(std::trunc(mBounds.w) - scrollbarWidth); }

// Counts whole rows only: a height of 166 with 16 per line gives 10, and the remaining 6 pixels
// show no row.
void KT_View_PresetManager::recomputeVisibleRows() { visibleRows = int(mBounds.h / lineHeight); }

// With firstRow 5 and 16 per line, a point 40 below the top gives 5 + 2 = 7. The result can lie
// beyond the last row, so callers check it against the rows they fetched.
int KT_View_PresetManager::rowIndexAt(float y) const { return firstRow + int((y - mBounds.y) / lineHeight); }

void KT_View_PresetManager::scrollToSelection()
{
    if (!list)
        return;
    const auto rows = fetchRows(list);
    rowCount = int(rows.size());
    const int i = indexOf(rows, list->getSelectedFolder());
    // A selection without a row, or no selection, leaves the scroll position alone.
    if (i < 0)
        return;
    // Scrolls as little as possible: a row above the window becomes the first one, a row below it
    // becomes the last, and a row already in view moves nothing.
    if (i < firstRow) {
        firstRow = i;
        return;
    }
    recomputeVisibleRows();
    // With 10 visible rows and firstRow 0, selecting row 14 gives firstRow 5, so rows 5 to 14 are
    // shown.
    if (i >= firstRow + visibleRows)
        firstRow = i - visibleRows + 1;
}

// ---- Drawing ------------------------------------------------------------------------------------

void KT_View_PresetManager::draw(KT_Context* context)
{
    // A list that has a database it cannot yet hand out paints nothing at all, not even the
    // background.
    if (!context || !list || (list->hasDatabase() && !list->getDatabase(0)))
        return;
    context->setFontSize(textSize);
    if (KT_Graphic* background = mGraphics[0])
        background->draw(context, mBounds, 1.0f);
    if (KT_Colour* background = mColours[kBackground]) {
        context->setColour(background);
        context->fillRect(mBounds);
    }
    if (mColours[kText])
        context->setColour(mColours[kText]);
    else
        context->setColourRGBA(0, 0, 0, 1);

    const float listWidth = getListWidth();
    // row.y carries textVOffset for the text. Shapes that must line up with the row itself take
    // the offset out again or add textYCorrection.
    KT_Rect row { mBounds.x, mBounds.y + textVOffset, listWidth, lineHeight };
    recomputeVisibleRows();
    const auto rows = fetchRows(list);
    PresetFolder* selected = list->getSelectedFolder();
    rowCount = int(rows.size());
    // Leaves before saveState, so there is no saved state to restore on this path.
    if (rows.empty())
        return;
    // Pulls the window back after the tree has shrunk: with 12 rows, 10 visible and firstRow 5,
    // only 7 would be filled, so firstRow becomes 2. If all rows fit it becomes 0.
    if (rowCount - firstRow < visibleRows)
        firstRow = std::max(0, rowCount - visibleRows);
    const int end = std::min(firstRow + visibleRows, rowCount);
    const bool scrolling = rowCount > visibleRows;

    context->saveState();
    KT_Rect clip = mBounds;
    if (scrolling)
        clip.w = mBounds.w - scrollbarWidth;
    context->setClipRect(clip);
    // Clears the shown mark on the whole tree first, so that after the loop only the folders
    // painted this time carry it.
    if (PresetFolder* root = list->getRootFolder())
        root->forEachFolder([](PresetFolder& f) { f.setShown(false); });

    // Resolved once before the loop, because each call searches the tree by path.
    PresetFolder* menuFolder = getMenuFolder();
    PresetFolder* dropTarget = getDropTargetFolder();
    bool anyStale = false;
    for (int i = firstRow; i < end; ++i) {
        const int depth = rows[size_t(i)].depth;
        PresetFolder* folder = rows[size_t(i)].folder;
        folder->setShown(true);
        anyStale = anyStale || folder->isCountStale();
        // Depth starts at 1 for an unindented row; depth 3 with an indent of 16 starts at 32.
        const float indent = float(depth - 1) * rowIndent;
        // With the default offsets of -2 and 3 the band begins one pixel below the row's top and
        // is 15 high, which leaves a thin gap between neighbouring highlights.
        const KT_Rect band { row.x, row.y + textYCorrection, row.w, lineHeight - 1 };
        KT_Colour* colour = mColours[kText];
        // The selection wins over the menu mark: a selected folder gets the filled band, and the
        // outline appears only when the menu belongs to another folder.
        if (folder == selected && mColours[kHiliteBack]) {
            context->setColour(mColours[kHiliteBack]);
            context->fillRect(band);
            colour = mColours[kHiliteText] ? mColours[kHiliteText] : mColours[kText];
        } else if (folder == menuFolder && mColours[kHiliteBack]) {
            context->setColour(mColours[kHiliteBack]);
            context->strokeRect(band, 2);
        }
        if (colour)
            context->setColour(colour);
        else
            context->setColourRGBA(0, 0, 0, 1);
        if (folder == dropTarget)
            context->strokeRect({ row.x + 0.5f, row.y + textYCorrection + 0.5f, row.w - 1, lineHeight - 2 }, 1);
        // Only folders with children get a triangle, pointing down when open and right when
        // closed. Its size follows lineHeight: 14 * 0.45 = 6.3 at 16 per line.
        if (hasChildren(folder)) {
            const float s = (lineHeight - 2) * 0.45f;
            const float x0 = mBounds.x + indent + 2;
            const float y0 = row.y - textVOffset + (lineHeight - s) * 0.5f;
            vec2 corners[3];
            if (folder->isExpanded()) {
                corners[0] = { x0, y0 };
                corners[1] = { x0 + s, y0 };
                corners[2] = { x0 + s / 2, y0 + s };
            } else {
                corners[0] = { x0, y0 };
                corners[1] = { x0 + s, y0 + s / 2 };
                corners[2] = { x0, y0 + s };
            }
            context->fillPath(corners, 3, nullptr);
        }
        float textStart = row.x + indent + textDistance;
        if (KT_Graphic* icon = folder->getIcon(mView, true)) {
            // Drawing the icon may change the context's colour, so the text colour is set again
            // after it.
            icon->draw(context, { textStart, row.y + textYCorrection - 0.5f, lineHeight - 2, lineHeight - 2 }, 1.0f);
            if (colour)
                context->setColour(colour);
            else
                context->setColourRGBA(0, 0, 0, 1);
            textStart += lineHeight;
        }
        const std::string name = folder->getDisplayName();
        const KT_Rect textRect { textStart, row.y, row.w, lineHeight };
        context->drawText(name.c_str(), &textRect, textAlignment, textVAlignment);
        row.y += lineHeight;
    }
    // Asks for new counts only when a painted folder has a stale one and the database grants
    // access, so folders scrolled out of sight do not trigger the work.
    if (anyStale && list->getDatabase(1))
        list->setCountRefreshState(1);
    context->restoreState();
    // Drawn after restoreState because the row clip excludes the scroll bar column.
    if (scrolling)
        drawScrollBar(context, std::trunc(std::trunc(mBounds.w) - scrollbarWidth));
}

void KT_View_PresetManager::drawScrollBar(KT_Context* context, float offset)
{
    context->saveState();
    context->setClipRect(mBounds);
    const KT_Rect track { mBounds.x + offset + 2.5f, mBounds.y + 2.5f, kTrackWidth, mBounds.h - 5 };
    if (mColours[kScrollBorder]) {
        context->setColour(mColours[kScrollBorder]);
        context->strokeRect(track, 1);
    }
    trackRect = track;
    // Called only when rowCount exceeds visibleRows, which keeps both divisions below away from
    // zero. With a track height of 161, 10 of 40 rows visible gives a thumb of 160 * 0.25 = 40 and
    // (160 - 40) / 30 = 4 pixels per row. At the last position, firstRow 30, the thumb starts 120
    // down and ends exactly at 160.
    const float fraction = float(visibleRows) / float(rowCount);
    const float h = (track.h - 1) * fraction;
    pixelsPerRow = ((track.h - 1) - h) / float(rowCount - visibleRows);
    thumbRect = { track.x + 0.5f, track.y + 0.5f + float(firstRow) * pixelsPerRow, 10, h };
    if (mColours[kScrollBar])
        ScrollBarHelper::drawThumb(context, mColours[kScrollBar], thumbRect, 1, 0);
    context->restoreState();
}

// ---- Mouse --------------------------------------------------------------------------------------

void KT_View_PresetManager::mouseWheel(float amount, int)
{
    // Fractions are cut off, so an amount of 0.6 does not scroll.
    const int delta = int(amount);
    firstRow -= delta;
    // The lower limit comes before the zero test on purpose: with 4 rows and 10 visible it yields
    // -6, which the next test turns into 0.
    if (delta < 0 && rowCount - firstRow < visibleRows)
        firstRow = rowCount - visibleRows;
    if (firstRow < 0)
        firstRow = 0;
    invalidate();
}

bool KT_View_PresetManager::mouseDown(vec2 point, int modifiers)
{
    // Each press starts without a thumb drag; scrollColumnClick switches it on again when the
    // press lands in the bar.
    scrollDragActive = false;
    if (!list)
        return false;
    if (point.x >= mBounds.x + getListWidth())
        return scrollColumnClick(point, modifiers);
    return rowClick(point, modifiers);
}

bool KT_View_PresetManager::scrollColumnClick(vec2 point, int modifiers)
{
    // When all rows fit there is no bar, so a click in this column does nothing, not even with
    // Control held.
    if (rowCount <= visibleRows)
        return false;
    if (modifiers & kModControl)
        return performContextMenu(point, modifiers, nullptr);
    const bool inThumb = point.x >= thumbRect.x && point.x < thumbRect.right() && point.y >= thumbRect.y
        && point.y < thumbRect.bottom();
    if (pixelsPerRow > 0 && inThumb) {
        dragAnchor = point;
        scrollDragActive = true;
        return true;
    }
    // A click on the track beside the thumb acts as a drag from the thumb's centre to the pointer,
    // which makes the thumb jump there. At 4 pixels per row, a click 100 below the centre scrolls
    // 25 rows, or as far as the list allows. The mouseUp call then clears the button flag that
    // mouseDrag sets.
    dragAnchor = { point.x, thumbRect.y + thumbRect.h / 2 };
    scrollDragActive = true;
    mouseDrag(point, modifiers);
    mouseUp(point, modifiers);
    return false;
}

void KT_View_PresetManager::mouseDrag(vec2 point, int)
{
    mouseButtonDown = true;
    if (!scrollDragActive || pixelsPerRow <= 0)
        return;
    // Only whole rows count. A move shorter than one row returns below without touching the
    // anchor, so small moves add up.
    int rows = int((point.y - dragAnchor.y) / pixelsPerRow);
    if (rows == 0)
        return;
    if (firstRow + rows < 0)
        rows = -firstRow;
    if (firstRow + visibleRows + rows > rowCount)
        rows = rowCount - (firstRow + visibleRows);
    firstRow += rows;
    // The anchor advances by the rows really scrolled: 10 pixels at 4 per row scroll 2 rows and
    // leave 2 pixels for the next move. At either end it stops, so the pointer has to come back to
    // the same spot on the thumb before the list scrolls the other way.
    dragAnchor.y += float(rows) * pixelsPerRow;
    invalidate();
}

void KT_View_PresetManager::mouseUp(vec2, int) { mouseButtonDown = false; }

void KT_View_PresetManager::expandFolder(PresetFolder* folder)
{
    folder->setExpanded(true);
    list->setCountRefreshState(1);
}

void KT_View_PresetManager::collapseFolder(PresetFolder* folder)
{
    folder->setExpanded(false);
    PresetFolder* selected = list->getSelectedFolder();
    // Closing a folder hides the rows below it. If the selection was inside, it moves to the
    // closed folder, so that it still has a row.
    if (!selected)
        list->setCountRefreshState(1);
    else if (folder->contains(selected))
        list->setSelectedFolder(folder, true);
}

bool KT_View_PresetManager::rowClick(vec2 point, int modifiers)
{
    recomputeVisibleRows();
    const auto rows = fetchRows(list);
    const int index = rowIndexAt(point.y);
    const bool onRow = index >= 0 && index < int(rows.size());
    PresetFolder* folder = onRow ? rows[size_t(index)].folder : nullptr;
    // Tested before the null check, so that a Control-click below the last row still opens the
    // menu, with no folder.
    if (modifiers & kModControl)
        return performContextMenu(point, modifiers, folder);
    if (!folder)
        return false;
    const float indent = float(rows[size_t(index)].depth - 1) * rowIndent;
    const float x = point.x - mBounds.x;
    // The row splits into three zones. For depth 2 with default sizes, x below 16 is ignored, 16
    // up to 28 opens or closes the folder, and from 28 on the row is selected.
    if (x < indent)
        return false;
    if (x < indent + textDistance) {
        if (!folder->isExpanded() && hasChildren(folder))
            expandFolder(folder);
        else
            collapseFolder(folder);
        invalidate();
        return false;
    }

    list->setSelectedFolder(folder, true);
    // Read back from the list instead of reusing the clicked pointer, because the list may refuse
    // the folder or rebuild its tree during the call.
    PresetFolder* selected = list->getSelectedFolder();
    if (!selected) {
        // The list refused the folder (a directory that is gone): take the first folder beside it.
        std::string path = list->getSelectedFolderPath();
        // Cuts the last part off the path: "/A/B" gives "/A", while "/A" gives "/", the root.
        const size_t slash = path.find_last_of('/');
        path = slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
        if (PresetFolder* parent = resolve(path)) {
            // A parent that has no children left is selected itself.
            PresetFolder* pick = parent->getFirstChild() ? parent->getFirstChild() : parent;
            list->setSelectedFolder(pick, true);
            selected = list->getSelectedFolder();
        }
        if (!selected)
            return false;
    }
    pressedPath = pathOf(selected);
    // The selection stands, but no drag starts while the list's database refuses this access.
    if (list->hasDatabase() && !list->getDatabase(1)) {
        invalidate();
        return false;
    }
    const bool handled = startFolderDrag(point, modifiers);
    scrollToSelection();
    invalidate();
    return handled;
}

void KT_View_PresetManager::doubleClick(vec2 point, int)
{
    if (!doubleClickEnabled || !list)
        return;
    if (point.x >= mBounds.x + std::trunc(mBounds.w) - kDoubleClickDeadZone)
        return;
    const auto rows = fetchRows(list);
    const int index = rowIndexAt(point.y);
    if (index < 0 || index >= int(rows.size()))
        return;
    const auto& row = rows[size_t(index)];
    // The limit is one indent further right than the one for selecting: 44 instead of 28 at depth
    // 2 with default sizes. Double-clicks on the triangle, and with equal indent and line height
    // on the icon, therefore do not change the display root.
    if (point.x - mBounds.x >= float(row.depth) * rowIndent + textDistance)
        list->setDisplayRootFolder(row.folder, true);
}

// ---- Keys ---------------------------------------------------------------------------------------

bool KT_View_PresetManager::moveSelection(int step)
{
    const auto rows = fetchRows(list);
    const int i = indexOf(rows, list->getSelectedFolder());
    const int target = i + step;
    // Without a selected row the arrow keys have no starting point, so nothing moves. At the first
    // and last row the selection stops instead of wrapping round, and false lets the key go on to
    // the base class.
    if (i < 0 || target < 0 || target >= int(rows.size()))
        return false;
    list->setSelectedFolder(rows[size_t(target)].folder, true);
    scrollToSelection();
    return true;
}

bool KT_View_PresetManager::handleKeyEvent(int code, int modifiers)
{
    if (!list)
        return false;
    PresetFolder* selected = list->getSelectedFolder();
    switch (code) {
    case kKeyReturn:
        if (selected) {
            if (!selected->isExpanded() && hasChildren(selected))
                expandFolder(selected);
            else
                selected->setExpanded(false);
        }
        invalidate();
        return true;
    case kKeyUp:
    case kKeyDown:
        if (moveSelection(code == kKeyUp ? -1 : 1))
            return true;
        break;
    case '+':
        if (selected && !selected->isExpanded() && hasChildren(selected))
            expandFolder(selected);
        invalidate();
        return true;
    case '-':
        if (selected && selected->isExpanded())
            selected->setExpanded(false);
        invalidate();
        return true;
    case 'C':
    case 'c':
        // The modifiers must equal Command exactly, so Command with Shift, for example, falls
        // through to the base class, as does a copy that reports failure.
        if (modifiers == kModCommand && copyPresets())
            return true;
        break;
    case 'V':
    case 'v':
        if (modifiers == kModCommand && pastePresets())
            return true;
        break;
    default:
        break;
    }
    return KT_ViewControl::handleKeyEvent(code, modifiers);
}

// ---- Messages and timer -------------------------------------------------------------------------

void KT_View_PresetManager::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    const char* text = static_cast<const char*>(data);
    // The message data is read as a module name. Null data matches no module, so the folder-up and
    // top-level messages are then dropped before they reach the base class.
    const bool forThisModule = text && moduleName == text;
    switch (message) {
    case kMessageFoldersChanged:
    case kMessageFolderSelected:
        invalidate();
        break;
    case kMessageContentInstalled:
        if (list && text && list->getModuleName() == text)
            list->handlePresetFoldersChanged(nullptr, true);
        break;
    case kMessageControlsBuilt:
        // Binds again, since a name set before the view interface was available left the pane
        // without a list.
        if (!moduleName.empty())
            bindList();
        scrollToSelection();
        break;
    case kMessageFolderUp:
        if (!forThisModule)
            return;
        if (list) {
            PresetFolder* displayRoot = list->getDisplayRootFolder();
            // Stops at the tree's root, so going up from there changes nothing.
            if (displayRoot && !displayRoot->isRoot() && displayRoot->getParent())
                list->setDisplayRootFolder(displayRoot->getParent(), true);
        }
        break;
    case kMessageTopLevel:
        if (!forThisModule)
            return;
        if (list && list->getRootFolder())
            list->setDisplayRootFolder(list->getRootFolder(), true);
        break;
    case kMessageScrollToSelection:
        if (!list)
            return;
        scrollToSelection();
        invalidate();
        break;
    case kMessageDatabaseReady:
        // Forgets the pressed folder even when no list is bound.
        pressedPath.reset();
        if (!list)
            return;
        scrollToSelection();
        invalidate();
        break;
    default:
        break;
    }
    KT_ViewControl::receiveMessage(sender, message, value, data);
}

void KT_View_PresetManager::timer()
{
    if (autoScroll != 0) {
        const auto now = clock();
        // Moves at most one row per interval, however often the timer runs. An autoScroll of 1
        // goes up, other non-zero values go down.
        if (std::chrono::duration<double>(now - stepTime).count() > kAutoScrollStep) {
            stepTime = now;
            if (autoScroll == 1) {
                if (firstRow > 0) {
                    --firstRow;
                    invalidate();
                }
            } else if (firstRow < rowCount - visibleRows) {
                ++firstRow;
                invalidate();
            } else {
                firstRow = std::max(0, rowCount - visibleRows);
            }
        }
    }
    if (databaseUnavailable && list && list->getDatabase(0)) {
        // Cleared before the messages go out, so the announcement is made once per wait. The
        // messages carry the module name as their data, which is what receiveMessage compares
        // with.
        databaseUnavailable = false;
        if (KT_ViewControl* root = mView ? mView->getRootControl() : nullptr) {
            for (int message : { kMessageFoldersChanged, kMessagePresetListChanged, kMessagePresetChanged })
                root->sendMessage(0, message, 0, moduleName.data());
        }
    } else if (list) {
        // A pending rebuild comes first; a failed update is then reported on a later tick.
        if (list->isFolderRebuildNeeded()) {
            list->updateFolderList();
        } else if (KT_Presets::Database* db = list->getDatabase(0); db && db->hasUpdateFailed()) {
            // Cleared before the box opens, so that the same failure is not reported again at the
            // next tick.
            db->clearUpdateFailed();
            KT_Dialog::showPlainMessageBox(mView, "Refresh failed", "Preset database was not updated.", KT_Dialog::kButtonOk,
                                      KT_Dialog::kStyleCritical);
        }
    }
    // Counts are not refreshed while a drag holds the button. A repaint follows only when the list
    // reports a change.
    if (list && !mouseButtonDown && list->refreshFolderCounts(isVisible(false)))
        invalidate();
}

// ---- Cloning and the skin editor --------------------------------------------------------------------

KT_ViewControl* KT_View_PresetManager::clone(bool withSiblings, KT_ViewControl* parent, float dx, float dy)
{
    KT_ViewControl* copy = KT_ViewControl::clone(withSiblings, parent, dx, dy);
    // The cast also covers a null result of the base call, which is then returned unchanged.
    if (auto* pane = dynamic_cast<KT_View_PresetManager*>(copy)) {
        pane->textSize = textSize;
        pane->textAlignment = textAlignment;
        pane->textVAlignment = textVAlignment;
        pane->textVOffset = textVOffset;
        pane->invalidate();
    }
    return copy;
}

bool KT_View_PresetManager::performEditMenu(vec2 point, bool ownMenu)
{
    // Without a menu of its own the pane reports success whatever the base class answers;
    // otherwise the base result is passed on.
    if (!ownMenu) {
        KT_ViewControl::performEditMenu(point, false);
        return true;
    }
    return KT_ViewControl::performEditMenu(point, true);
}
