/*
 * Shows a module's preset rows in columns, scrolls them by wheel, track or thumb, and finds the
 * row under a point. Binding through the port or through a saver sets listName and presetList, and
 * messages later retry a missing list or bring the current preset into view. Drawing writes
 * visibleRows, columnLength, scrollStep and the two bar rectangles, which hit tests and drags
 * read, so these answer for the last drawn state. firstVisible counts lines in the vertical layout
 * but columns in the horizontal one, so a change of layout must set it anew.
 */
#include "KT_View_PresetSelector.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_MacUtils.h"
#include "KT_PresetDatabase.h"
#include "KT_PresetListClipboard.h"
#include "KT_View_IPreferenceListener.h"
#include "KT_View_Interface.h"
#include "KT_View_Property.h"
#include "KT_View_ScrollView.h"
#include "KT_ViewMan.h"
#include "KT_parameter.h"
#include "ModulePresetList.h"
#include "PresetFavouriteFolders.h"
#include "PresetFolder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The values index mColours and kColourNames alike, so a new colour must go to the same place in
// both: kFavText is 6 and kColourNames[6] is "FavText". kNumColours stays last because it is the
// count given to initSlots().
enum ColourSlot {
    kBackground,
    kText,
    kHiliteBack,
    kHiliteText,
    kScrollBorder,
    kScrollBar,
    kFavText,
    kFavHiliteText,
    kFavBack,
    kFavHiliteBack,
    kJunkText,
    kJunkHiliteText,
    kJunkBack,
    kJunkHiliteBack,
    kNumColours
};
constexpr char kColourNames[][32] = { "PresetSelectorBackground", "Text", "HiliteBack", "HiliteText", "ScrollBorder",
    "ScrollBar", "FavText", "FavHiliteText", "FavBack", "FavHiliteBack", "JunkText", "JunkHiliteText", "JunkBack",
    "JunkHiliteBack" };
// The number of names must agree with numGraphics in the constructor. Slot 0 is the one draw()
// paints as background.
constexpr char kGraphicNames[][32] = { "PresetSelectorBackground", "unused", "unused", "unused", "unused", "unused",
    "unused", "unused", "unused", "unused" };
// The module-preset parameter kind of the control base's port table.
constexpr int32_t kModulePresetKind[] = { 1540 };
constexpr KT_PortDescriptor kPorts[] = { { 0, "MPreset", 1, kModulePresetKind } };
constexpr KT_View_Property::ItemName kScrollTypeNames[] = { "vertical", "horizontal", "auto", "" };
constexpr KT_View_Property::ItemName kAlignmentNames[] = { "left", "center", "right", "" };
constexpr KT_View_Property::ItemName kVAlignmentNames[] = { "top", "center", "bottom", "" };
constexpr char kScrollDirectionNames[][32] = { "standard", "inverted" };

// Rounds up, so 7 rows in 3 columns need (7 + 2) / 3 = 3 lines. A divisor of zero or less gives 0
// instead of a division by zero, which covers a column count of 0.
int ceilDiv(int a, int b) { return b > 0 ? (a + b - 1) / b : 0; }

// All four edges count as inside, so a point on the border between two touching rectangles lies in
// both.
bool contains(const KT_Rect& r, vec2 p) { return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h; }

/** The parameter's short name without the white space that ends it (a byte of 0x80 or above ends the
    trimming: it belongs to a character). */
std::string trimmedShortName(const char* name)
{
    std::string text = name ? name : "";
    // strchr also finds the terminating NUL of its search string, hence the separate test for that
    // byte. A text of white space only ends up empty.
    while (!text.empty() && std::strchr(" \t\n\v\f\r", text.back()) && text.back() != '\0')
        text.pop_back();
    return text;
}

} // namespace

KT_View_PresetSelector::KT_View_PresetSelector(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_View_PresetSelectorBase(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_View_PresetSelector>;
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    d.numPorts = 1;
    d.portDescriptors = kPorts;
    d.numColours = kNumColours;
    d.colourNames = kColourNames;
    d.numGraphics = 10;
    d.graphicNames = kGraphicNames;
    // Sets up the slots from the descriptor, so it has to run before mColours is read or given its
    // default below.
    initSlots(d);
    if (viewMan && !mColours[kText])
        mColours[kText] = viewMan->findColour("black");
    setResizeTypeH(0);
    setResizeTypeV(0);
    setWeightH(100);
    setWeightV(100);
    // The desktop and clipboard actions are held as replaceable functions, and these are their
    // initial values. The clipboard ones take the list by reference, so a caller needs a bound
    // list first.
    revealFunction = [](const std::string& path) { return KT_MacUtils::revealInFinder(path); };
    clipboardFunctions.copy = [](ModulePresetList& list, const std::vector<std::string>& paths,
                                  KT_Clipboard::Clipboard& clipboard) {
        KT_PresetListClipboard::copyToClipboard(list, paths, clipboard);
    };
    clipboardFunctions.paste = [](ModulePresetList& list, PresetFolder* folder, const KT_Clipboard::Clipboard& clipboard) {
        KT_PresetListClipboard::copyFromClipboard(list, folder, clipboard);
    };
    clipboardFunctions.pasteInfo = [](ModulePresetList& list, PresetFolder* folder, const KT_Clipboard::Clipboard& clipboard) {
        return KT_PresetListClipboard::pasteOperations(list, folder, clipboard);
    };
}

KT_View_PresetSelector::~KT_View_PresetSelector() = default;

void KT_View_PresetSelector::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_PresetSelector>,
        int(sizeof(KT_View_PresetSelector)), 400, 400, 0, 2);
}

int KT_View_PresetSelector::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    // The records carry the addresses of the live fields, so an edit through a record changes the
    // field itself. The array size and the count in the call below must change together.
    const KT_View_Property own[7] = {
        P::make("Columns", P::kInt, &columns, 1, 10, 1),
        P::make("ScrollType", P::kInt, &scrollType, 0, 2, 0, kScrollTypeNames),
        P::make("Line Height", P::kFloat, &lineHeight, 4, 99, 16),
        P::make("Font Size", P::kFloat, &fontSize, 4, 99, 11),
        P::make("Text V-Offset", P::kFloat, &textVOffset, -40, 40, -2),
        P::make("Label Text Alignment", P::kInt, &labelAlignment, 0, 2, 0, kAlignmentNames),
        P::make("Label Text V-Alignment", P::kInt, &labelVAlignment, 0, 2, 1, kVAlignmentNames),
    };
    return appendProperties(records, capacity, 0, own, 7);
}

void KT_View_PresetSelector::deriveLayout()
{
    // Auto means vertical for exactly one column and horizontal for any other count. This has to
    // be called after each change of scrollType or, in auto mode, of columns, because the other
    // methods read only horizontalLayout.
    horizontalLayout = scrollType == kScrollHorizontal || (scrollType == kScrollAuto && columns != 1) ? 1 : 0;
}

void KT_View_PresetSelector::setProperty(const char* name, int id, const char* value)
{
    KT_View_PresetSelectorBase::setProperty(name, id, value);
    if (!name || !value)
        return;
    if (std::strcmp(name, "Columns") == 0) {
        // Starts from the present value and is stored only after a successful parse, so a text
        // such as "abc" leaves the columns alone. No range is applied here, which is why the
        // layout code guards against zero columns.
        int n = columns;
        if (std::sscanf(value, "%d", &n) == 1)
            columns = n;
        if (scrollType == kScrollAuto)
            deriveLayout();
    } else if (std::strcmp(name, "ScrollType") == 0) {
        // An unknown word matches no branch and keeps the previous scroll type.
        if (std::strcmp(value, "horizontal") == 0)
            scrollType = kScrollHorizontal;
        else if (std::strcmp(value, "vertical") == 0)
            scrollType = kScrollVertical;
        else if (std::strcmp(value, "auto") == 0)
            scrollType = kScrollAuto;
        deriveLayout();
    }
}

KT_ViewControl* KT_View_PresetSelector::clone(bool withSiblings, KT_ViewControl* parent, float dx, float dy)
{
    KT_ViewControl* copy = KT_View_PresetSelectorBase::clone(withSiblings, parent, dx, dy);
    // The fields are copied only if the base really produced a selector. Any other result, null
    // included, is returned as it came.
    if (auto* selector = dynamic_cast<KT_View_PresetSelector*>(copy)) {
        selector->fontSize = fontSize;
        selector->labelAlignment = labelAlignment;
        selector->labelVAlignment = labelVAlignment;
        selector->textVOffset = textVOffset;
        selector->invalidate();
    }
    return copy;
}

void KT_View_PresetSelector::getPreferences(std::vector<KT_PreferenceDeclaration>& declarations)
{
    // The scroll direction matters only to the horizontal layout, so a vertical selector declares
    // no preference. isListeningTo() applies the same condition.
    if (!horizontalLayout)
        return;
    KT_PreferenceDeclaration d;
    std::snprintf(d.section, sizeof d.section, "%s", "All");
    std::snprintf(d.name, sizeof d.name, "%s", "Scroll Horizontal");
    std::snprintf(d.defaultValue, sizeof d.defaultValue, "%s", "standard");
    d.scope = KT_PreferenceDeclaration::kScopeAll;
    d.options = kScrollDirectionNames;
    d.numOptions = 2;
    declarations.push_back(d);
}

bool KT_View_PresetSelector::isListeningTo(const char* name)
{
    return horizontalLayout && name && std::strcmp(name, "Scroll Horizontal") == 0;
}

void KT_View_PresetSelector::notifyPreferenceChanged(const char* name, const char*)
{
    if (isListeningTo(name))
        invalidate();
}

// ---- Binding ------------------------------------------------------------------------------------

void KT_View_PresetSelector::lookUpList()
{
    // A list already held is kept, so repeated messages cost nothing. Only bindModule() and
    // connectParameterPort() exchange a held list for another.
    if (presetList)
        return;
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    presetList = vi ? dynamic_cast<ModulePresetList*>(vi->getModulePresetList(listName.c_str())) : nullptr;
}

void KT_View_PresetSelector::bindModule(const std::string& name, KT_ViewControl* saverControl,
                                        std::function<bool(const std::string&)> sendName)
{
    // The name is kept even if no list is found now, so that lookUpList() can try again on a later
    // message. Unlike there, the old list is dropped at once and cannot be shown under the new
    // name.
    listName = name;
    saver = saverControl;
    saverText = std::move(sendName);
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    presetList = vi ? dynamic_cast<ModulePresetList*>(vi->getModulePresetList(listName.c_str())) : nullptr;
    invalidate();
}

void KT_View_PresetSelector::connectParameterPort(int port, KT_parameter* parameter)
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (port == 0 && parameter && vi) {
        listName = parameter->longName;
        // The list is requested first and then fetched by name. The cast leaves presetList null if
        // the interface holds another kind of list, and the drawing and hit test code treats that
        // as unbound.
        vi->createModulePresetList(listName.c_str(), trimmedShortName(parameter->shortName).c_str(),
                                   KT_PresetListBase::kTypeModule, int(uint64_t(parameter->max)));
        presetList = dynamic_cast<ModulePresetList*>(vi->getModulePresetList(listName.c_str()));
    }
    KT_View_PresetSelectorBase::connectParameterPort(port, parameter);
}

bool KT_View_PresetSelector::databaseUnusable() const
{
    // True only for a list that has a database which cannot be had at the moment. A list without a
    // database is not affected, and draw() uses the difference to choose its notice.
    return presetList && presetList->hasDatabase() && !presetList->getDatabase(0);
}

bool KT_View_PresetSelector::databaseAbsentOrReady() const
{
    return presetList && !presetList->isClipboardBlocked();
}

int KT_View_PresetSelector::rowCount() const { return presetList ? int(presetList->getRows().size()) : 0; }

// ---- Layout -------------------------------------------------------------------------------------

void KT_View_PresetSelector::setColumns(int n)
{
    if (n == columns)
        return;
    columns = n;
    invalidate();
    if (scrollType != kScrollAuto)
        return;
    // The layout can flip only in auto mode, for instance when going from 1 to 2 columns.
    // firstVisible then changes from lines to columns, so its old value means nothing and the
    // current preset is brought into view to set a new one.
    const int before = horizontalLayout;
    deriveLayout();
    if (horizontalLayout != before)
        makeCurrentPresetVisible();
}

float KT_View_PresetSelector::verticalColumnWidth() const
{
    // The strip for the scroll bar is taken off whether or not a bar is shown, so the columns keep
    // their width when the bar comes and goes. With a strip of 15, a width of 415.7 leaves 400 and
    // three columns get 133 each.
    return columns > 0 ? std::trunc((std::trunc(mBounds.w) - scrollStripWidth) / float(columns)) : 0;
}

// Rows run down a column before the next one starts, and a column is at least as long as the view.
// With 2 columns and 20 visible rows, 30 presets fill 20 and 10 lines, while 50 presets need 25
// lines each and scroll.
int KT_View_PresetSelector::verticalColumnLength(int n) const { return std::max(ceilDiv(n, columns), visibleRows); }

void KT_View_PresetSelector::recomputeVisibleRows()
{
    // A control too low for one line keeps the earlier row count, so later divisions by
    // visibleRows do not meet a fresh zero.
    int rows = int(mBounds.h / lineHeight);
    if (rows == 0)
        return;
    // Gives up one line to the horizontal scroll bar, by the rule drawHorizontal() also uses. With
    // 10 lines and 3 columns, 31 presets leave 9 lines and 30 keep all 10. Auto mode reserves the
    // line in either case, so both places must be changed together.
    if (scrollType == kScrollHorizontal && columns * rows < rowCount())
        --rows;
    else if (scrollType == kScrollAuto)
        --rows;
    visibleRows = rows;
}

void KT_View_PresetSelector::clampFirstVisible()
{
    const int n = rowCount();
    if (horizontalLayout) {
        if (visibleRows <= 0)
            return;
        // Fifty presets in lines of 9 make 6 columns, so with 3 shown firstVisible may reach 3. If
        // everything fits, the view returns to the first column.
        if (columns * visibleRows < n) {
            const int total = ceilDiv(n, visibleRows);
            if (firstVisible + columns > total)
                firstVisible = std::max(0, total - columns);
        } else {
            firstVisible = 0;
        }
    } else {
        const int length = verticalColumnLength(n);
        if (length - firstVisible < visibleRows)
            firstVisible = std::max(0, length - visibleRows);
    }
}

void KT_View_PresetSelector::revealIndex(int i)
{
    if (visibleRows > 0) {
        if (horizontalLayout) {
            // A row outside the shown columns brings its own column to the left edge. That may run
            // past the last full page, which the next drawing corrects.
            if (i < firstVisible * visibleRows || i >= (firstVisible + columns) * visibleRows)
                firstVisible = i / visibleRows;
        } else {
            const int length = verticalColumnLength(rowCount());
            const int r = length > 0 ? i % length : 0;
            if (r >= firstVisible + visibleRows)
                firstVisible = r - visibleRows + 1;
            if (r < firstVisible)
                firstVisible = r;
        }
    }
    invalidate();
}

void KT_View_PresetSelector::revealRow(std::pair<const PresetListItem*, int> found)
{
    if (!presetList)
        return;
    // A current preset that is not among the rows leaves the scroll position alone. It is logged
    // and the view is still redrawn, since other contents may have changed.
    if (!found.first) {
        debugPrint(KT_LogLevel::warning, "makeCurrentPresetVisible failed. name: %s%s (%s:%d)", presetList->getCurrentPresetName().c_str(),
                   presetList->getCurrentExtension().c_str(), __FILE__, __LINE__);
        invalidate();
        return;
    }
    revealIndex(found.second);
}

void KT_View_PresetSelector::makeCurrentPresetVisible()
{
    if (presetList)
        revealRow(presetList->findCurrentPresetItem());
}

void KT_View_PresetSelector::makePresetVisible(const std::string& path)
{
    if (presetList)
        revealRow(presetList->findPresetItemByFileName(path));
}

bool KT_View_PresetSelector::isAnyPresetVisible(const std::vector<std::string>& paths) const
{
    if (!presetList)
        return false;
    // Before the first layout pass nothing is shown.
    if (horizontalLayout ? visibleRows <= 0 : columnLength <= 0)
        return false;
    // Paths without a row are passed over, and one shown row is enough. The bounds are those of
    // the last drawing, so a scroll not yet drawn is judged with the new firstVisible but the old
    // row counts.
    for (const std::string& path : paths) {
        const auto [row, i] = presetList->findPresetItemByFileName(path);
        if (!row)
            continue;
        if (horizontalLayout) {
            if (firstVisible * visibleRows <= i && i < (firstVisible + columns) * visibleRows)
                return true;
        } else {
            const int r = i % columnLength;
            if (firstVisible <= r && r < firstVisible + visibleRows)
                return true;
        }
    }
    return false;
}

// Reverses the cell order used in drawing. The result points into the list's rows, so it must be
// used before the list is rebuilt. Points beside the columns or behind the last preset give null.
const PresetListItem* KT_View_PresetSelector::itemAt(vec2 point) const
{
    if (!presetList)
        return nullptr;
    const auto& rows = presetList->getRows();
    const int n = int(rows.size());
    const float X = mBounds.x, Y = mBounds.y, W = mBounds.w;
    if (point.y < Y || lineHeight <= 0)
        return nullptr;
    const int line = int((point.y - Y) / lineHeight);
    int index = -1;
    if (horizontalLayout) {
        if (W <= 0 || point.x < X || line >= visibleRows)
            return nullptr;
        const int column = int(float(columns) * (point.x - X) / W + float(firstVisible));
        index = column * visibleRows + line;
    } else {
        const float colWidth = verticalColumnWidth();
        if (n == 0 || colWidth <= 0 || point.x < X || point.x >= X + float(columns) * colWidth)
            return nullptr;
        const int column = int((point.x - X) / colWidth);
        const int shownLine = line + firstVisible;
        if (shownLine >= columnLength)
            return nullptr;
        index = column * columnLength + shownLine;
    }
    return index >= 0 && index < n ? &rows[size_t(index)] : nullptr;
}

// ---- Drawing ------------------------------------------------------------------------------------

void KT_View_PresetSelector::draw(KT_Context* context)
{
    if (!context || !presetList)
        return;
    context->setFontSize(fontSize);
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
    const char* notice = nullptr;
    // An unavailable database is tested first, because its list may be empty for that reason alone
    // and "folder empty" would mislead. Either notice replaces the rows and the scroll bar.
    if (databaseUnusable())
        notice = "updating database...";
    else if (presetList->getRows().empty())
        notice = "folder empty";
    if (notice) {
        const std::string text = translate(notice);
        context->drawText(text.c_str(), &mBounds, 1, 1);
        return;
    }
    const int n = rowCount();
    if (horizontalLayout)
        drawHorizontal(context, n);
    else
        drawVertical(context, n);
}

void KT_View_PresetSelector::drawVertical(KT_Context* context, int n)
{
    const float X = mBounds.x, Y = mBounds.y, H = mBounds.h;
    const float colWidth = verticalColumnWidth();
    // Stored for the hit test, the reveal methods and the drag. The row count must be set before
    // the column length, which depends on it, and both before firstVisible is clamped.
    visibleRows = int(H / lineHeight);
    columnLength = verticalColumnLength(n);
    if (columnLength - firstVisible < visibleRows)
        firstVisible = std::max(0, columnLength - visibleRows);
    const auto& rows = presetList->getRows();
    for (int i = 0; i < n && columnLength > 0; ++i) {
        const int c = i / columnLength;
        const int r = i % columnLength;
        const float y = Y + textVOffset + float(r - firstVisible) * lineHeight;
        // Skips rows outside the view. The margin of 8 lets a row start slightly above the top
        // edge, as a negative text offset makes the first one do, and drops a row that starts
        // within the last 8 units.
        if (y > Y - 8 && y < Y + H - 8)
            drawCell(context, rows[size_t(i)], { X + float(c) * colWidth, y, colWidth, lineHeight }, true);
    }
    if (columnLength > visibleRows) {
        const KT_Rect track { X + float(columns) * colWidth + 2.5f, Y + 2.5f, 11, H - 5 };
        // With 20 of 100 lines shown and a track height of 315, the thumb is 0.2 * 314 = 62.8
        // high. The remaining 251.2 is spread over the 80 possible scroll positions, which makes a
        // step of 3.14 per line.
        const float thumbHeight = float(visibleRows) / float(columnLength) * (track.h - 1);
        scrollStep = (track.h - 1 - thumbHeight) / float(columnLength - visibleRows);
        const KT_Rect thumb { track.x + 0.5f, track.y + 0.5f + float(firstVisible) * scrollStep, 10, thumbHeight };
        drawScrollBar(context, track, thumb, false);
    } else {
        // A step of 0 and rectangles of width 0 mark the bar as absent. isInTrack(),
        // scrollTrackClick() and mouseDrag() test these values, so a bar that is gone no longer
        // reacts.
        scrollStep = 0;
        trackRect.w = 0;
        thumbRect.w = 0;
    }
}

void KT_View_PresetSelector::drawHorizontal(KT_Context* context, int n)
{
    const float X = mBounds.x, Y = mBounds.y, W = mBounds.w, H = mBounds.h;
    int rows = int(H / lineHeight);
    // Too little height for one line falls back to the last usable row count. If there never was
    // one, the test below ends the drawing before anything is divided by it.
    if (rows == 0) {
        rows = visibleRows;
    } else {
        if (scrollType == kScrollHorizontal && columns * rows < n)
            --rows;
        else if (scrollType == kScrollAuto)
            --rows;
        visibleRows = rows;
    }
    if (rows <= 0 || columns <= 0)
        return;
    int totalColumns = 1;
    if (columns * rows < n) {
        totalColumns = ceilDiv(n, rows);
        if (firstVisible + columns > totalColumns)
            firstVisible = totalColumns - columns;
    } else {
        firstVisible = 0;
    }
    // Catches the case where fewer columns exist than are shown, in which the subtraction above
    // goes below zero.
    firstVisible = std::max(0, firstVisible);
    columnLength = rows;
    // With 50 presets, 9 rows and 3 columns scrolled to column 3, drawing starts at index 27. The
    // limit is then min(27, 23) = 23, so the loop ends with the last preset at index 49.
    const int start = firstVisible * rows;
    const int count = std::min(columns * rows, n - start);
    const float colWidth = float(int(std::trunc(W)) / columns);
    const auto& list = presetList->getRows();
    for (int k = 0; k < count; ++k) {
        const KT_Rect cell { X + float(k / rows) * colWidth, Y + textVOffset + float(k % rows) * lineHeight, colWidth,
            lineHeight };
        // Each cell is clipped to its column here, so drawCell() is told not to set a clip of its
        // own. The saved state must be restored before the next cell, whose clip lies elsewhere.
        context->saveState();
        context->setClipRect({ cell.x, cell.y, colWidth, H });
        drawCell(context, list[size_t(start + k)], cell, false);
        context->restoreState();
    }
    if (columns * rows < n) {
        const KT_Rect track { X + 0.5f, Y + H - 12 + 0.5f, W - 1, 11 };
        // One step stands for one column. A width of 402 gives 400 usable units, so 8 columns make
        // steps of 50 and a thumb of 150 for 3 shown columns.
        scrollStep = (track.w - 1) / float(totalColumns);
        const KT_Rect thumb { track.x + 0.5f + float(firstVisible) * scrollStep, track.y + 0.5f,
            float(columns) * scrollStep, 10 };
        drawScrollBar(context, track, thumb, true);
    } else {
        scrollStep = 0;
        trackRect.w = 0;
        thumbRect.w = 0;
    }
}

void KT_View_PresetSelector::drawScrollBar(KT_Context* context, const KT_Rect& track, const KT_Rect& thumb, bool horizontal)
{
    if (mColours[kScrollBorder])
        context->setColour(mColours[kScrollBorder]);
    context->strokeRect(track, 1);
    if (mColours[kScrollBar])
        ScrollBarHelper::drawThumb(context, mColours[kScrollBar], thumb, 1, horizontal ? 1 : 0);
    // Remembered even if the bar colours are missing, because the mouse methods work from these
    // rectangles and not from what was painted.
    trackRect = track;
    thumbRect = thumb;
}

void KT_View_PresetSelector::drawCell(KT_Context* context, const PresetListItem& row, const KT_Rect& cell, bool clipText)
{
    // A mark of 0 is junk, 1 and above are favourites, and -1 means no mark. Selection takes
    // precedence for the bar, and each special colour that is not set gives way to a more general
    // one.
    const int mark = row.getFavouriteMark();
    const bool selected = presetList->isPresetSelected(&row);
    const bool favourite = mark >= 1;
    const bool junk = mark == 0;
    KT_Colour* bar = nullptr;
    if (selected) {
        if (junk && mColours[kJunkHiliteBack])
            bar = mColours[kJunkHiliteBack];
        else if (favourite && mColours[kFavHiliteBack])
            bar = mColours[kFavHiliteBack];
        else
            bar = mColours[kHiliteBack];
    }
    // Also reached by a selected row if no highlight colour is set, which then keeps at least its
    // favourite or junk background.
    if (!bar) {
        if (favourite && mColours[kFavBack])
            bar = mColours[kFavBack];
        else if (junk && mColours[kJunkBack])
            bar = mColours[kJunkBack];
    }
    const KT_Rect band { cell.x, cell.y + 3, cell.w, lineHeight - 2 };
    if (bar) {
        context->setColour(bar);
        context->fillRect(band);
    }
    // The row whose path is in menuRowPath gets an outline instead of a filled bar, so it can be
    // told from the selected rows. A selected row needs no outline.
    if (!selected && !menuRowPath.empty() && row.getPath() == menuRowPath && mColours[kHiliteBack]) {
        context->setColour(mColours[kHiliteBack]);
        context->strokeRect(band, 2);
    }
    KT_Colour* text = mColours[kText];
    if (selected) {
        if (mColours[kHiliteText])
            text = mColours[kHiliteText];
        if (favourite && mColours[kFavHiliteText])
            text = mColours[kFavHiliteText];
        else if (junk && mColours[kJunkHiliteText])
            text = mColours[kJunkHiliteText];
    } else if (favourite && mColours[kFavText]) {
        text = mColours[kFavText];
    } else if (junk && mColours[kJunkText]) {
        text = mColours[kJunkText];
    }
    if (text)
        context->setColour(text);
    else
        context->setColourRGBA(0, 0, 0, 1);
    // The first lineHeight units of the cell are left free for the mark icon, with or without a
    // mark, so that the names line up.
    const KT_Rect textRect { cell.x + lineHeight, cell.y, cell.w - lineHeight, lineHeight };
    if (clipText) {
        context->saveState();
        context->setClipRect(textRect);
    }
    // A name wider than its cell ends in an ellipsis rather than being cut mid-letter by the clip.
    const std::string name = context->elideEnd(row.getDisplayName(), textRect.w - 2);
    context->drawText(name.c_str(), &textRect, labelAlignment, labelVAlignment);
    if (clipText)
        context->restoreState();
    // The icons are loaded on kMessageControlsBuilt, so a mark may be beyond the icons held or
    // have a null one. Such a row is drawn without an icon.
    if (mark != -1 && mark >= 0 && size_t(mark) < markIcons.size() && markIcons[size_t(mark)])
        markIcons[size_t(mark)]->draw(context, { cell.x, cell.y + 3, lineHeight - 2, lineHeight - 2 }, 1.0f);
}

// ---- Scrolling ----------------------------------------------------------------------------------

void KT_View_PresetSelector::mouseWheel(float amount, int)
{
    // Fractions are cut off, so an amount between -1 and 1 does not scroll. Positive amounts move
    // toward the start in the vertical layout and toward the end in the horizontal one, unless the
    // preference reverses the latter.
    int steps = int(amount);
    if (horizontalLayout) {
        const char* direction = mView ? mView->getPreference("All", "Scroll Horizontal", 0) : nullptr;
        if (direction && std::strcmp(direction, "inverted") == 0)
            steps = -steps;
        firstVisible += steps;
    } else {
        firstVisible -= steps;
    }
    // Only the lower bound is enforced here. The next drawing pulls firstVisible back from beyond
    // the end, where the column counts are worked out anyway.
    if (firstVisible < 0)
        firstVisible = 0;
    invalidate();
}

bool KT_View_PresetSelector::isInTrack(vec2 point) const { return trackRect.w > 0 && contains(trackRect, point); }

// Returns true only when the thumb was caught and a drag begins. A click beside it scrolls and
// returns false, as does a click while no bar is shown.
bool KT_View_PresetSelector::scrollTrackClick(vec2 point)
{
    if (scrollStep <= 0)
        return false;
    if (contains(thumbRect, point)) {
        thumbDragAnchor = point;
        thumbDragState = 1;
        return true;
    }
    if (horizontalLayout) {
        if (point.x < thumbRect.x)
            firstVisible = std::max(0, firstVisible - 1);
        else
            firstVisible += 1;
    } else {
        // The thumb height divided by the step comes to about the number of visible rows, so a
        // click pages by roughly one screen. In the figures used for drawing, 62.8 / 3.14 is 20.
        // The horizontal layout moves by one column instead.
        const int page = int(thumbRect.h / scrollStep);
        if (point.y < thumbRect.y)
            firstVisible = std::max(0, firstVisible - page);
        else
            firstVisible += page;
    }
    invalidate();
    return false;
}

void KT_View_PresetSelector::mouseDrag(vec2 point, int)
{
    // A drag that did not begin on the thumb is turned into the ignored state at its first
    // movement, so crossing the thumb later does not catch it.
    if (thumbDragState == 0) {
        thumbDragState = -1;
        return;
    }
    if (thumbDragState != 1)
        return;
    // The bar went away under the pointer (the list shrank): the drag has nothing left to move.
    if (scrollStep <= 0) {
        thumbDragState = -1;
        return;
    }
    if (horizontalLayout) {
        const int k = int((point.x - thumbDragAnchor.x) / scrollStep);
        if (k == 0)
            return;
        firstVisible = std::max(0, firstVisible + k);
        thumbDragAnchor.x += float(k) * scrollStep;
    } else {
        // Only whole steps move the view. The anchor advances by the distance actually used, so
        // the remainder counts toward the next call: with a step of 3.14, a movement of 8 scrolls
        // 2 lines and leaves 1.72.
        const int k = int((point.y - thumbDragAnchor.y) / scrollStep);
        if (k == 0)
            return;
        // Limits the movement to the first line and the last full page. As the anchor follows the
        // limited value, a pointer dragged past the end must come back to the thumb before the
        // view moves again.
        int d = std::max(k, -firstVisible);
        const int limit = ceilDiv(rowCount(), columns);
        if (visibleRows + firstVisible + d > limit)
            d = limit - firstVisible - visibleRows;
        firstVisible += d;
        thumbDragAnchor.y += float(d) * scrollStep;
    }
    invalidate();
}

void KT_View_PresetSelector::mouseUp(vec2, int) { invalidate(); }

void KT_View_PresetSelector::doubleClick(vec2 point, int modifiers)
{
    // The second press of a quick pair arrives as a double click. Passing it on as a normal press
    // lets rapid clicks in the track scroll each time, while the thumb is left out.
    if (scrollStep > 0 && isInTrack(point) && !contains(thumbRect, point))
        mouseDown(point, modifiers);
}

// ---- Messages -----------------------------------------------------------------------------------

void KT_View_PresetSelector::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    switch (message) {
    case kMessagePageShown: {
        bool fromAncestor = false;
        // Walks up all parents, because the page that was shown may be any ancestor. A message
        // from an unrelated page ends here and does not reach the base.
        for (KT_ViewControl* p = parentControl(); p; p = p->parentControl())
            fromAncestor = fromAncestor || p == sender;
        if (!fromAncestor)
            return;
        if (value != shownPage) {
            lookUpList();
            shownPage = value;
        }
        break;
    }
    case kMessagePresetChanged:
    case kMessagePresetListChanged:
        // The data is read as the name of a list, so messages for other modules' lists fall
        // through to the base. A match is dealt with completely here and returns.
        if (presetList && data && listName == static_cast<const char*>(data)) {
            // A nonzero value asks for the current preset to be scrolled into view. Zero keeps the
            // position the user chose and only pulls it back if the list became shorter.
            if (value != 0) {
                makeCurrentPresetVisible();
            } else {
                clampFirstVisible();
                invalidate();
            }
            return;
        }
        break;
    case kMessageFoldersChanged:
    case kMessageDatabaseState:
        invalidate();
        break;
    case kMessageControlsBuilt:
        lookUpList();
        if (presetList) {
            const int count = presetList->getFavouriteTagCount();
            // Cleared first, so a repeated message does not append a second set. The position in
            // the vector is the mark value, which drawCell() uses as its index.
            markIcons.clear();
            for (int mark = 0; mark < count; ++mark)
                markIcons.push_back(KT_Presets::favouriteIcon(mark, mView));
        }
        invalidate();
        break;
    case kMessageSelectionChanged:
        // Here the data is compared as a pointer to the list and not read as a name. Only a single
        // selected preset moves the view, so extending a selection does not make the list jump.
        if (presetList && data == static_cast<void*>(presetList) && presetList->getSelectedPresetPaths().size() == 1)
            makeCurrentPresetVisible();
        break;
    default:
        break;
    }
    KT_View_PresetSelectorBase::receiveMessage(sender, message, value, data);
}
