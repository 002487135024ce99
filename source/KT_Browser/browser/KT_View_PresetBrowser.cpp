/*
 * Binds the browser's child controls to the "Presets" list and keeps columns, labels, buttons and
 * the search in step with it. connectChildren finds the children by name, on a message or at the
 * latest in the first draw, and a skin may lack some, so their pointers are tested before use.
 * updateLayout decides the column spans, and the next draw places them. Text input, tag filter and
 * folder selection meet in currentSearch, an item shared with the search history; searchAdopted
 * marks one picked from the list, and newSearchDepth keeps a search from being cleared while it is
 * being made.
 */
#include "KT_View_PresetBrowser.h"

#include "KT_BrowserSearch.h"
#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_FourCC.h"
#include "KT_Graphic.h"
#include "KT_Layout.h"
#include "KT_Menu.h"
#include "KT_PresetDatabase.h"
#include "KT_SearchItem.h"
#include "KT_SearchList.h"
#include "KT_StateButton.h"
#include "KT_Tags.h"
#include "KT_View_Button.h"
#include "KT_View_Interface.h"
#include "KT_View_Label.h"
#include "KT_View_PresetInspector.h"
#include "KT_View_PresetManager.h"
#include "KT_View_PresetSelector.h"
#include "KT_View_PresetTagger.h"
#include "KT_View_Property.h"
#include "KT_ViewMan.h"
#include "ModulePresetList.h"
#include "PresetFolder.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The order is the slot order of mColours: draw uses 0 and 1, and connectChildren takes 2 to 5 for
// the idle indicator and 6 to 9 for the scanning one. Moving a name changes what its colour
// paints.
constexpr char kColourNames[][32] = { "Background", "Border", "Scan Off:Background", "Scan Off:Frame",
    "Scan Off:Text", "Scan Off:Progress", "Scan On :Background", "Scan On :Frame", "Scan On :Text",
    "Scan On :Progress" };
constexpr char kGraphicNames[][32] = { "Background" };
constexpr const char* kPresets = "Presets";

template <class C>
C* findChild(KT_ViewControl* start, const char* name)
{
    // The cast gives null both for a missing child and for one of another type, so a skin that
    // reuses a name for a different control is treated as not having it.
    return dynamic_cast<C*>(start->findByName(name));
}

} // namespace

KT_View_PresetBrowser::KT_View_PresetBrowser(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_View_PresetBrowser>;
    std::snprintf(mName, sizeof mName, "%s", kTypeName);
    KT_ControlClassDescriptor d;
    d.numColours = 10;
    d.colourNames = kColourNames;
    d.numGraphics = 1;
    d.graphicNames = kGraphicNames;
    d.timerClient = true;
    initSlots(d);
}

KT_View_PresetBrowser::~KT_View_PresetBrowser() = default;

void KT_View_PresetBrowser::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_PresetBrowser>,
        int(sizeof(KT_View_PresetBrowser)), 200, 100, 0, 2);
    KT_View_PresetManager::registerType();
    KT_View_TagFilter::registerType();
    KT_View_PresetTagger::registerType();
    KT_View_PresetSelector::registerType();
    KT_View_PresetInspector::registerType();
}

int KT_View_PresetBrowser::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    // Each record carries the address of the member it describes, so the records are tied to this
    // control's lifetime.
    const KT_View_Property own[4] = {
        P::make("columns", P::kInt, &columns, 0, 99, 1),
        P::make("spacing", P::kFloat, &spacing, 0, 99, 0),
        P::make("margin H", P::kFloat, &marginH, 0, 99, 0),
        P::make("margin V", P::kFloat, &marginV, 0, 99, 0),
    };
    // A short array gets the first records only: with capacity 2 the caller receives "columns" and
    // "spacing", and 2 is returned.
    const int n = std::min(capacity, 4);
    for (int i = 0; i < n; ++i)
        records[i] = own[i];
    return n;
}

// Looked up anew on each call instead of being kept, so no stale pointer remains when the view's
// interface changes. Null without a view, without an interface, or when the list is of another
// type; callers must test it.
ModulePresetList* KT_View_PresetBrowser::list() const
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    return vi ? dynamic_cast<ModulePresetList*>(vi->getModulePresetList(kPresets)) : nullptr;
}

// ---- Children -----------------------------------------------------------------------------------

void KT_View_PresetBrowser::connectChildren()
{
    // Set first, so draw does not start the lookup again. A kMessageControlsBuilt message still
    // runs it again and replaces all the pointers.
    connected = true;
    managerStack = findChild<KT_Layout::Stack>(this, "_PresetManagerStack");
    selectorStack = findChild<KT_Layout::Stack>(this, "_PresetSelectorStack");
    inspectorStack = findChild<KT_Layout::Stack>(this, "_PresetInspectorStack");
    managerFrameStack = findChild<KT_Layout::Stack>(this, "_PresetManagerFrameStack");
    tagFilterFrameStack = findChild<KT_Layout::Stack>(this, "_TagFilterFrameStack");
    displayRootStack = findChild<KT_Layout::Stack>(this, "_DisplayRootStack");
    directoryButton = findChild<KT_View_Button>(this, "_DirectoryButton");
    searchButton = findChild<KT_View_Button>(this, "_SearchButton");
    viewMenuButtonPS = findChild<KT_View_Button>(this, "_ViewMenuButtonPS");
    viewMenuButtonPI = findChild<KT_View_Button>(this, "_ViewMenuButtonPI");
    managerView = findChild<KT_View_PresetManager>(this, "_PresetManagerView");
    const char* filterPrefix = "_TagFilterView";
    // Matched by prefix, so a name with something appended, such as "_TagFilterView2", is found as
    // well.
    tagFilter = dynamic_cast<KT_View_TagFilter*>(findByNamePrefix(filterPrefix, std::strlen(filterPrefix)));
    selectorView = findChild<KT_View_PresetSelector>(this, "_PresetSelectorView");
    inspectorView = findChild<KT_View_PresetInspector>(this, "_PresetInspectorView");
    showEmptyFoldersButton = findChild<KT_View_Button>(this, "_ShowEmptyFoldersButton");
    showJunkButton = findChild<KT_View_Button>(this, "_ShowJunkButton");
    showTagInspectorButton = findChild<KT_View_Button>(this, "_ShowTagInspectorButton");
    restoreButton = findChild<KT_View_Button>(this, "_RestoreButton");
    restoreLabel = findChild<KT_View_Label>(this, "_RestoreLabel");
    folderUpButton = findChild<KT_View_Button>(this, "_FolderUpButton");
    clearFolderButton = findChild<KT_View_Button>(this, "_ClearFolderButton");
    displayPathLabel = findChild<KT_View_Label>(this, "_DisplayPathLabel");
    searchField = findChild<KT_View_TextInput>(this, "_SearchTextInput");
    indicator = findChild<KT_StateButton::Control>(this, "_DatabaseUpdateIndicator");

    if (directoryButton)
        directoryButton->setButtonAction(fourCC("pbSD"), "DIRECTORY", false);
    if (searchButton)
        searchButton->setButtonAction(fourCC("pbSS"), "SEARCH", false);
    if (restoreButton)
        restoreButton->setButtonAction(fourCC("resP"), "RESTORE", false);
    for (KT_View_Button* button : { viewMenuButtonPS, viewMenuButtonPI })
        if (button)
            button->setMenuDelegate(this);
    if (managerView) {
        managerView->setModuleName(kPresets);
        managerView->doubleClickEnabled = true;
        managerView->setResizeTypeV(KT_Layout::ResizePolicy::kFlexible);
    }
    if (tagFilter)
        tagFilter->delegate = this;
    ModulePresetList* presets = list();
    if (searchField) {
        searchField->delegate = this;
        // Typing needs the search history, which lives in the database; without one the field
        // starts disabled, and setIndicator enables it when the database reports ready.
        searchField->setEnabled(presets && presets->getDatabase(0));
    }
    if (indicator) {
        indicator->progressDelegate = this;
        indicator->setNumStates(2);
        // Slots 0 and 1 belong to the browser itself, hence the offset of 2. State 1, slot 3 reads
        // 2 + 4 + 3 = 9, the last colour.
        for (int state = 0; state < 2; ++state)
            for (int slot = 0; slot < 4; ++slot)
                indicator->setStateColour(state, slot, mColours[2 + state * 4 + slot]);
        // Comes after the indicator has its delegate, states and colours, so a replayed state
        // meets a finished control.
        if (presets)
            presets->replayDatabaseState();
    }
    updateTagInspectorButton();
    updateLayout();
    updateJunkButton();
    updateDisplayPath();
    updateRestoreLabel();
}

// ---- Columns ------------------------------------------------------------------------------------

void KT_View_PresetBrowser::updateLayout()
{
    // Rebuilt from scratch in left-to-right order: manager, selector, inspector. layoutColumns
    // places the stacks in just this order.
    columnEntries.clear();
    ModulePresetList* presets = list();
    const bool inspectorShown = presets && presets->showPresetInspector();
    const int inspectorSpan = inspectorShown ? 1 : 0;
    // A skin with too few columns for a selector gets none rather than a negative width.
    const int selectorSpan = std::max(0, columns - 1 - inspectorSpan);
    if (searchButton)
        searchButton->setState(searchMode ? KT_View_Button::kOnValue : KT_View_Button::kOff);
    if (directoryButton)
        directoryButton->setState(directoryMode ? KT_View_Button::kOnValue : KT_View_Button::kOff);
    if (tagFilterFrameStack)
        tagFilterFrameStack->setActive(searchMode);
    if (managerFrameStack)
        managerFrameStack->setActive(directoryMode);
    if (managerStack)
        columnEntries.push_back({ 1, managerStack });
    if (selectorStack)
        columnEntries.push_back({ selectorSpan, selectorStack });
    // Added even with span 0, because layoutColumns needs the entry to switch the hidden stack
    // off.
    if (inspectorStack)
        columnEntries.push_back({ inspectorSpan, inspectorStack });
    if (selectorView)
        selectorView->setColumns(selectorSpan);
    updateViewMenuButtons(inspectorShown);
    // Nothing is placed here; the spans take effect when draw next runs layoutColumns.
    layoutDirty = true;
    invalidate();
}

void KT_View_PresetBrowser::updateViewMenuButtons(bool inspectorShown)
{
    // The two buttons stand in for each other, one per inspector state. If a skin has only one, it
    // is left alone, since hiding it would leave no way to the menu.
    if (!viewMenuButtonPS || !viewMenuButtonPI)
        return;
    viewMenuButtonPS->setVisible(!inspectorShown, -1, false);
    viewMenuButtonPI->setVisible(inspectorShown, -1, false);
}

void KT_View_PresetBrowser::layoutColumns()
{
    // The height between the vertical margins is rounded to whole rows of rowGrid, up or down, so
    // the columns can end slightly above or below the control's inner edge.
    const float height = std::round((mBounds.h - 2 * marginV) / rowGrid) * rowGrid + 2 * marginV;
    int sum = 0;
    for (const ColumnEntry& e : columnEntries)
        sum += e.span;
    layoutDirty = false;
    if (columnEntries.empty() || sum == 0)
        return;
    // The width of one column once the margins and the gaps between all columns are taken off. For
    // width 430, marginH 5, spacing 10 and spans 1, 2, 1: 430 - (30 + 10) = 390, and 390 / 4 =
    // 97.5.
    const float unit = (mBounds.w - (float(sum - 1) * spacing + 2 * marginH)) / float(sum);
    float x = mBounds.x + marginH;
    for (const ColumnEntry& e : columnEntries) {
        // A hidden column takes neither width nor spacing, so the next stack moves up to its
        // place.
        if (e.span == 0) {
            e.stack->setActive(false);
            continue;
        }
        e.stack->setActive(true);
        e.stack->setNeedsLayout();
        // A wide column also covers the gaps it spans. With a unit of 97.5 and spacing 10, span 1
        // gives 97 and span 2 gives floor(10 + 195) = 205. Rounding down keeps the row from
        // running past the right margin.
        const float w = std::floor(float(e.span - 1) * spacing + float(e.span) * unit);
        KT_Layout::Base::place(e.stack, x, mBounds.y + marginV, w, height - 2 * marginV);
        x += w + spacing;
    }
}

void KT_View_PresetBrowser::draw(KT_Context* context)
{
    // Covers a view that is drawn before kMessageControlsBuilt has arrived.
    if (!connected)
        connectChildren();
    if (layoutDirty)
        layoutColumns();
    // Tested only after connecting and layout, so a call without a context still brings the
    // children into place.
    if (!context)
        return;
    if (mGraphics[0])
        mGraphics[0]->draw(context, mBounds, 1.0f);
    if (mColours[0]) {
        context->setColour(mColours[0]);
        context->fillRect(mBounds);
    }
    if (mColours[1]) {
        context->setColour(mColours[1]);
        context->strokeRect(mBounds, 2);
    }
}

// ---- Modes and searches -------------------------------------------------------------------------

void KT_View_PresetBrowser::markManagerStack()
{
    if (managerStack)
        managerStack->setNeedsLayout();
}

void KT_View_PresetBrowser::enterDirectoryMode()
{
    // Both flags change before updateLayout, which reads them to set the buttons and to switch the
    // two frame stacks.
    directoryMode = true;
    searchMode = false;
    updateLayout();
    markManagerStack();
    updateSearchText();
}

void KT_View_PresetBrowser::enterSearchMode()
{
    // Search mode needs a search to edit, so an empty one limited to the display root is made. It
    // comes before the mode switch; a search already under way is kept.
    if (!currentSearch)
        startNewSearch("", {}, {}, searchPath());
    directoryMode = false;
    searchMode = true;
    updateLayout();
    markManagerStack();
    updateSearchText();
}

std::optional<std::string> KT_View_PresetBrowser::searchPath() const
{
    ModulePresetList* presets = list();
    if (!presets)
        return std::nullopt;
    const std::string& path = presets->getDisplayRootPath();
    // The whole library needs no path limit. Any other root is passed with a star appended:
    // "/Pads" gives "/Pads*".
    if (path == "/")
        return std::nullopt;
    return path + "*";
}

void KT_View_PresetBrowser::startNewSearch(const std::string& text, const std::vector<int64_t>& tags,
    const std::vector<int64_t>& categories, const std::optional<std::string>& path)
{
    // Selecting the new search's folder reports leaving the old one (116, 117) at once: those must not clear
    // the search being made.
    ++newSearchDepth;
    // The destructor lowers the count on every way out, including the early return below and an
    // exception. A count left raised would make clearCurrentSearch do nothing from then on.
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave { newSearchDepth };
    ModulePresetList* presets = list();
    KT_Presets::Database* db = presets ? presets->getDatabase(0) : nullptr;
    if (!db || !db->getSearchHistory())
        return;
    // text may refer to the searchString of the present currentSearch, as tagFilterChanged passes
    // it. The assignment can free that item, so text must not be read after this line.
    currentSearch = db->getSearchHistory()->addSearch(text, tags, categories, path);
    // The selection may report back to adoptSelectedSearch at once. It finds the folder's item
    // equal to currentSearch and returns, so currentSearch has to be assigned first and the new
    // search is not marked as adopted.
    KT_BrowserSearch::selectSearchFolder(*presets, currentSearch.get());
}

void KT_View_PresetBrowser::updateSearchText()
{
    ModulePresetList* presets = list();
    // Without a current search the field keeps its text; emptying it is left to
    // clearCurrentSearch.
    if (!searchField || !currentSearch || !presets)
        return;
    const KT_Tags::Description* tags = presets->getTagsDescription();
    if (!tags)
        return;
    searchField->setText(currentSearch->toSearchText(*tags, searchMode ? 0 : 1));
}

void KT_View_PresetBrowser::textInputDelegate_textEnded(KT_View_TextInput* control, const std::string& text, bool ended)
{
    textInputChanged(control, text, ended);
}

void KT_View_PresetBrowser::textInputChanged(KT_ViewControl* control, const std::string& text, bool ended)
{
    if (!control || control != searchField)
        return;
    ModulePresetList* presets = list();
    // The filter's selection counts only in search mode, where its frame is shown. In directory
    // mode an edit to an existing search passes empty tags and categories.
    const bool withFilter = tagFilter && searchMode;
    const std::vector<int64_t> tags = withFilter ? tagFilter->getSelectedTags() : std::vector<int64_t> {};
    const std::vector<int64_t> categories = withFilter ? tagFilter->getSelectedCategories() : std::vector<int64_t> {};
    // A search picked from the list stays as it was in the history: the first edit branches off
    // into a new one. With the flag cleared, later edits change that new search in place.
    if (currentSearch && searchAdopted) {
        searchAdopted = false;
        startNewSearch(text, tags, categories, searchPath());
    } else if (currentSearch) {
        KT_Presets::Database* db = presets ? presets->getDatabase(0) : nullptr;
        if (db && db->getSearchHistory()) {
            db->getSearchHistory()->updateSearch(currentSearch, text, tags, categories);
            presets->refreshPresetList(true);
        }
    } else if (tagFilter) {
        // Finishing an edit is no reason by itself to open a search. Without one, it takes either
        // typing still in progress or a tag or category selected in the filter.
        const bool nothingSelected = tagFilter->getSelectedTags().empty() && tagFilter->getSelectedCategories().empty();
        if (ended && nothingSelected)
            return;
        startNewSearch(text, tagFilter->getSelectedTags(), tagFilter->getSelectedCategories(), searchPath());
    } else {
        if (ended)
            return;
        startNewSearch(text, {}, {}, searchPath());
    }
    // Field and filter are both set from the search item, so they show what it holds and not
    // merely what was typed. currentSearch can still be null here when there was no database to
    // add it to.
    updateSearchText();
    if (tagFilter && currentSearch)
        tagFilter->setFilterTags(currentSearch->tagsIncluded, currentSearch->allInGroup);
}

void KT_View_PresetBrowser::tagFilterChanged(const std::vector<int64_t>& tags, const std::vector<int64_t>& categories)
{
    ModulePresetList* presets = list();
    if (!currentSearch) {
        startNewSearch("", tags, categories, searchPath());
        return;
    }
    // As with typed text, an adopted search is not altered: its text is carried into a new search
    // with the changed tags.
    if (searchAdopted) {
        searchAdopted = false;
        startNewSearch(currentSearch->searchString, tags, categories, searchPath());
        return;
    }
    KT_Presets::Database* db = presets ? presets->getDatabase(0) : nullptr;
    if (!db || !db->getSearchHistory())
        return;
    // The item is shared with the search history, so it is changed directly and updateItem then
    // tells the history. The list is refreshed last, to show the new result.
    currentSearch->tagsIncluded = tags;
    currentSearch->allInGroup = categories;
    db->getSearchHistory()->updateItem(currentSearch);
    presets->refreshPresetList(true);
}

void KT_View_PresetBrowser::clearCurrentSearch()
{
    // startNewSearch is selecting its folder, and the report of leaving the old one must not wipe
    // the search just assigned.
    if (newSearchDepth > 0)
        return;
    ModulePresetList* presets = list();
    KT_Presets::Database* db = presets ? presets->getDatabase(0) : nullptr;
    // Needs the ID, so it runs before the reset. Without a database only the browser's own state
    // is cleared.
    if (currentSearch && db && db->getSearchHistory())
        db->getSearchHistory()->removeDuplicatesOf(currentSearch->ID);
    currentSearch.reset();
    if (tagFilter)
        tagFilter->clearFilterTags();
    if (searchField)
        searchField->clearText();
}

void KT_View_PresetBrowser::adoptSelectedSearch(const char* text)
{
    // Leaving the previous search comes first, whatever was selected; a plain folder therefore
    // ends with no current search.
    clearCurrentSearch();
    ModulePresetList* presets = list();
    if (!presets || !text || presets->getModuleName() != text)
        return;
    auto* folder = dynamic_cast<PresetSearchItemFolder*>(presets->getSelectedFolder());
    // The second test matters while startNewSearch runs: clearing was held back, so currentSearch
    // is still the very item whose folder got selected. Otherwise currentSearch is null by now,
    // and a folder without an item stops here.
    if (!folder || folder->getItem() == currentSearch)
        return;
    const std::shared_ptr<KT_Presets::SearchItem>& item = folder->getItem();
    if (!item)
        return;
    if (tagFilter) {
        if (const KT_Tags::Description* tags = presets->getTagsDescription()) {
            const KT_Tags::TagGroup* group = nullptr;
            // The first category decides which group to show, and the first tag does so only when
            // there are no categories. Further entries are not looked at.
            if (!item->allInGroup.empty())
                group = tags->findGroup(item->allInGroup.front());
            else if (!item->tagsIncluded.empty())
                group = tags->findGroupForTag(item->tagsIncluded.front());
            // Only a subgroup needs its category brought up, and this is done before the filter
            // receives the tags.
            if (group && group->isSubGroup())
                sendMessage(0, kMessageShowCategory, int(group->tagGroupID),
                            const_cast<char*>(presets->getModuleName().c_str()));
        }
        tagFilter->setFilterTags(item->tagsIncluded, item->allInGroup);
    }
    currentSearch = item;
    // Makes the next edit in textInputChanged or tagFilterChanged start a new search instead of
    // rewriting this one.
    searchAdopted = true;
    updateSearchText();
}

// ---- Labels, buttons, indicator ---------------------------------------------------------------------

void KT_View_PresetBrowser::updateDisplayPath()
{
    ModulePresetList* presets = list();
    if (!presets)
        return;
    if (displayRootStack) {
        // The path row appears only while the list is narrowed to a folder below its root.
        // Comparing with the present state avoids a new layout on every list message.
        const bool active = presets->getRootFolder() != presets->getDisplayRootFolder();
        if (active != displayRootStack->isActive()) {
            displayRootStack->setActive(active);
            markManagerStack();
            invalidate();
        }
    }
    if (displayPathLabel)
        displayPathLabel->setText(presets->getDisplayRootPath().c_str());
}

void KT_View_PresetBrowser::updateJunkButton()
{
    ModulePresetList* presets = list();
    if (showJunkButton && presets)
        showJunkButton->setState(presets->showJunk() ? KT_View_Button::kOff : KT_View_Button::kOnValue);
}

void KT_View_PresetBrowser::updateTagInspectorButton()
{
    ModulePresetList* presets = list();
    if (showTagInspectorButton && presets)
        showTagInspectorButton->setState(presets->showTagInspector() ? KT_View_Button::kOnValue : KT_View_Button::kOff);
}

void KT_View_PresetBrowser::updateRestoreLabel()
{
    ModulePresetList* presets = list();
    // Without a loaded snapshot the label keeps its last text.
    if (restoreLabel && presets && presets->getLoadedSnapshot())
        restoreLabel->setText(presets->getLoadedSnapshot()->name.c_str());
}

void KT_View_PresetBrowser::setIndicator(const char* text, int state, bool searchEnabled)
{
    // The field is handled apart from the indicator, so searching is still blocked during a scan
    // in a skin that has no indicator.
    if (searchField)
        searchField->setEnabled(searchEnabled);
    if (indicator) {
        indicator->text = text;
        indicator->setState(state);
        indicator->invalidate();
    }
}

float KT_View_PresetBrowser::getProgress(KT_ViewControl*)
{
    ModulePresetList* presets = list();
    if (!presets)
        return 0;
    KT_Presets::Database* db = presets->getDatabase(0);
    // No database counts as finished, while no list at all counts as not begun.
    return db ? db->getScanProgress() : 1;
}

void KT_View_PresetBrowser::timer()
{
    if (!indicator)
        return;
    // Progress is compared in whole pixels of the bar, so the timer repaints only when something
    // visible moves: at width 200, 0.501 and 0.504 both give 100.
    const float value = std::floor(getProgress(indicator) * indicator->getPosition()->w);
    if (value != lastProgress) {
        lastProgress = value;
        indicator->invalidate();
    }
}

// ---- Messages -----------------------------------------------------------------------------------

void KT_View_PresetBrowser::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    // The data is text only for some messages. The pointer is read just in the cases that expect a
    // module name; other cases must not touch it.
    const char* text = static_cast<const char*>(data);
    ModulePresetList* presets = list();
    switch (message) {
    case kMessageVisibilityChanged:
        updateViewMenuButtons(presets && presets->showPresetInspector());
        updateSearchText();
        break;
    case kMessagePresetChanged:
        updateRestoreLabel();
        break;
    case kMessagePresetListChanged:
    case kMessageFoldersChanged:
        updateDisplayPath();
        updateJunkButton();
        break;
    case kMessageControlsBuilt:
        connectChildren();
        break;
    case kMessageRestore:
        if (presets && presets->hasPresetSnapshot())
            presets->restorePresetSnapshot();
        break;
    case kMessageSearchListsChanged:
        // Another module's list can send this too, so the name is compared. The current search is
        // dropped only when the history no longer holds its ID.
        if (presets && text && presets->getModuleName() == text && currentSearch) {
            KT_Presets::Database* db = presets->getDatabase(0);
            if (db && db->getSearchHistory() && !db->getSearchHistory()->findItem(currentSearch->ID))
                clearCurrentSearch();
        }
        break;
    case kMessageLeaveSearch:
        clearCurrentSearch();
        break;
    case kMessageFolderSelected:
        adoptSelectedSearch(text);
        break;
    case kMessageTagInspectorToggled:
        updateTagInspectorButton();
        break;
    case kMessageDatabaseReady:
        setIndicator("ready", 0, true);
        break;
    case kMessageDatabaseBusy:
        setIndicator(value == 2 ? "wait" : "scan", 1, false);
        break;
    case kMessageScanNeeded:
        setIndicator("refresh", 1, false);
        break;
    case kMessageDirectoryMode:
        enterDirectoryMode();
        break;
    case kMessageSearchMode:
        enterSearchMode();
        break;
    case kMessageSearchModeFresh:
        enterSearchMode();
        // enterSearchMode may have kept an adopted search. Clearing the flag lets the next edit
        // change that search in place instead of branching off.
        searchAdopted = false;
        break;
    case kMessageTaggerShown:
        saveSuspended = value != 0;
        if (presets)
            presets->setSkipSaveRedirects(saveSuspended);
        break;
    default:
        break;
    }
    // The cases leave with break, not return, so the base class receives every message.
    KT_ViewControl::receiveMessage(sender, message, value, data);
}

void KT_View_PresetBrowser::setVisible(bool visible, int layers, bool withSiblings)
{
    // Visibility is read before and after the base call, because a request need not change it.
    // Showing an already visible browser must not renew the preset record, nor may a repeated hide
    // discard a snapshot again.
    const bool before = isVisible(false);
    KT_ViewControl::setVisible(visible, layers, withSiblings);
    const bool after = isVisible(false);
    if (before == after)
        return;
    ModulePresetList* presets = list();
    if (!presets)
        return;
    if (after) {
        presets->updateCurrentPresetRecord();
        updateRestoreLabel();
    } else {
        presets->discardPresetSnapshot();
    }
}

// ---- Menus and clicks ---------------------------------------------------------------------------

bool KT_View_PresetBrowser::mouseDown(vec2 point, int modifiers)
{
    ModulePresetList* presets = list();
    if (!displayPathLabel || !presets)
        return false;
    const KT_Rect* r = displayPathLabel->getPosition();
    const bool inside = point.x >= r->x && point.x <= r->right() && point.y >= r->y && point.y <= r->bottom();
    if (!inside)
        return false;
    // A Control-click opens the path menu and leaves the selection alone. Every path through this
    // method returns false, even when it has acted on the click.
    if (modifiers & kModControl) {
        performPathMenu(point, modifiers);
        return false;
    }
    PresetFolder* displayRoot = presets->getDisplayRootFolder();
    // Skipped when the display root is already selected, so a second click sends no new selection.
    if (displayRoot && displayRoot != presets->getSelectedFolder())
        presets->setSelectedFolder(displayRoot, true);
    return false;
}

void KT_View_PresetBrowser::performPathMenu(vec2 position, int modifiers)
{
    ModulePresetList* presets = list();
    if (!presets || !mView)
        return;
    KT_Menu::Menu menu(mView);
    std::string path = presets->getDisplayRootPath();
    // Offers the display root and each folder above it, deepest first. "/Bank/Pads" gives "Pads",
    // "Bank" and "/"; a path without any slash gives a single entry.
    while (!path.empty()) {
        const size_t slash = path.find_last_of('/');
        const std::string component = slash == std::string::npos ? path
            : path.size() == 1                                      ? std::string("/")
                                                                    : path.substr(slash + 1);
        // The path is captured by value, because the loop shortens it before an action can run.
        menu.addAction(component, true, [presets, path] { presets->setDisplayRootFolderByPath(path, true); });
        if (path == "/" || slash == std::string::npos)
            break;
        // A slash at position 0 means the parent is the root. An ordinary cut would leave an empty
        // string there and the menu would lack its "/" entry.
        path = slash == 0 ? std::string("/") : path.substr(0, slash);
    }
    mView->showMenuAt(position, modifiers, std::move(menu));
}

int KT_View_PresetBrowser::menuDelegate_performMenu(KT_ViewControl*, vec2 point, int modifiers)
{
    ModulePresetList* presets = list();
    if (!presets || !mView)
        return 1;
    KT_Menu::Menu menu(mView);
    KT_Menu::Action* info = menu.addAction("Show Preset Info", [this, presets] {
        presets->toggleShowPresetInspector();
        updateLayout();
    });
    info->setCheckable();
    info->setChecked(presets->showPresetInspector());
    // The favourites count as a category, as for the list's own "ShowTagInspector".
    const KT_Tags::Description* tags = presets->getDatabase(0) ? presets->getTagsDescription() : nullptr;
    if (tags && tags->groups.size() >= 2) {
        KT_Menu::Action* tagInfo = menu.addAction("Show Tags In Preset Info", [this, presets] {
            presets->toggleShowTagInspector();
            updateLayout();
        });
        tagInfo->setCheckable();
        tagInfo->setChecked(presets->showTagInspector());
        // Tags are shown inside the preset info, so this entry is greyed out while the info is
        // hidden.
        tagInfo->setEnabled(presets->showPresetInspector());
    }
    const int result = mView->showMenuAt(point, modifiers, std::move(menu));
    // The low byte of the menu's result moves to bits 8 to 15 and bit 0 is set: a result of 3
    // returns 0x301. Without a list or view the plain 1 is returned.
    return (result & 0xff) << 8 | 1;
}

bool KT_View_PresetBrowser::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    // Passing false makes the base add its entries to the menu already begun here; endEditMenu
    // then closes it according to the caller's ownMenu.
    KT_ViewControl::performEditMenu(point, false);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    return endEditMenu(ownMenu);
}
