// The preset selector's mouse and keys: loading, the selection rules, arrow
// keys, copy and paste, the options menu with its rename dialog, and the
// column entries of the skin editor's menu.

#include "KT_View_PresetSelector.h"

#include "KT_Dialog.h"
#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_PresetDatabase.h"
#include "KT_Text.h"
#include "KT_Unicode.h"
#include "KT_ValueToString.h"
#include "KT_View_Interface.h"
#include "KT_ViewMan.h"
#include "KT_parameter.h"
#include "ModulePresetList.h"
#include "PresetFolder.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

namespace {

/** The rows of the paths that the list still shows, in the order of the paths. */
std::vector<const PresetListItem*> rowsOf(const ModulePresetList& list, const std::vector<std::string>& paths)
{
    // Paths that are no longer listed are dropped, so the result can be shorter than paths or
    // empty. The pointers hold only until the list rebuilds its rows; callers use them at once and
    // do not store them.
    std::vector<const PresetListItem*> rows;
    for (const std::string& path : paths)
        if (const PresetListItem* row = list.findPresetItemByPath(path))
            rows.push_back(row);
    return rows;
}

} // namespace

// ---- Mouse ----------------------------------------------------------------------------------------

void KT_View_PresetSelector::loadRow(const PresetListItem& row)
{
    // The name is copied first because loading may rebuild the rows and leave the reference
    // dangling.
    const std::string name = row.getName();
    presetList->loadPreset(row);
    invalidate();
    if (saverText) {
        // The text is cut to one less than the longest name: a limit of 32 leaves 31. The test for
        // more than 1 keeps an unsigned 0 from wrapping round and a limit of 1 from leaving
        // nothing.
        const uint64_t size = presetList->getMaxNameLength();
        saverText(size > 1 ? KT_STD::truncateUTF8String(name, size_t(size - 1)) : name);
    }
}

void KT_View_PresetSelector::updateSaver()
{
    // This takes the name from the list after the load, for the key paths where the list itself
    // picks the preset and there is no row at hand.
    if (saverText && presetList)
        saverText(presetList->getCurrentPresetName());
}

bool KT_View_PresetSelector::mouseDown(vec2 point, int modifiers)
{
    if (!presetList || databaseUnusable())
        return false;
    thumbDragState = 0;
    if (isInTrack(point))
        return scrollTrackClick(point);
    const PresetListItem* row = itemAt(point);
    // Control opens the menu before the selection is touched, and also on empty space, where row
    // is null.
    if (modifiers & kModControl)
        return optionsMenu(point, modifiers, row) != 0;
    // A press outside the rows clears the selection and starts no drag.
    if (!row) {
        presetList->clearPresetSelection(true);
        invalidate();
        return false;
    }
    // Rows are looked up again after each call that may rebuild them.
    const std::string path = row->getPath();
    // Other modifier bits are masked out, so they do not affect which selection rule applies.
    const int m = modifiers & (kModShift | kModCommand);
    // Pressing a row inside a multiple selection leaves it as it is, so that all of it can be
    // dragged; loading the row would come in the way. Shift with Command follows the same rule
    // because writeItems uses that pair for the archive.
    if (m == 0 || m == (kModShift | kModCommand)) {
        if (presetList->isPresetSelected(row) && presetList->getSelectedPresetPaths().size() > 1)
            invalidate();
        else
            loadRow(*row);
    } else if (m == kModCommand) {
        // Command toggles one row and loads nothing.
        if (presetList->isPresetSelected(row))
            presetList->removeFromPresetSelection(row, true);
        else
            presetList->addToPresetSelection(row, true);
        invalidate();
    } else {
        shiftClick(*row);
    }
    // The row is found again by its path, as the calls above may have moved it. A Command click
    // that has just deselected the row fails this test and begins no drag.
    const PresetListItem* now = presetList->findPresetItemByPath(path);
    if (now && presetList->isPresetSelected(now) && databaseAbsentOrReady()) {
        // writeItems reads these modifiers, so they must be stored before the session begins.
        dragModifiers = modifiers;
        if (mView)
            mView->beginDragSession(this, point);
        return true;
    }
    return false;
}

// Extends or shortens the selection without loading. With no current preset in the list the row is
// simply added; a selected row becomes the end of the selection; any other row is joined to the
// current one by a range. The row must be an element of the list's own rows, since its address is
// compared and subtracted.
bool KT_View_PresetSelector::shiftClick(const PresetListItem& row)
{
    const auto& rows = presetList->getRows();
    const auto [current, currentIndex] = presetList->findCurrentPresetItem();
    if (!current) {
        presetList->addToPresetSelection(&row, false);
    } else if (presetList->isPresetSelected(&row)) {
        // Rows are dropped from the end of the selection order until the clicked one is last. With
        // A, B, C and D selected in that order, a click on B drops D and then C.
        for (const PresetListItem* last = presetList->getLastSelectedPresetItem(); last && last != &row;
             last = presetList->getLastSelectedPresetItem())
            presetList->removeFromPresetSelection(last, false);
    } else {
        const int clicked = int(&row - rows.data());
        // The walk goes from the current preset towards the click: from 5 to 2 it visits 5, 4, 3
        // and 2. If both are the same row, it visits that one and stops.
        const int step = clicked >= currentIndex ? 1 : -1;
        for (int i = currentIndex;; i += step) {
            const PresetListItem* r = &rows[size_t(i)];
            // A row that is already selected is taken out and put back, so that the selection
            // order follows the walk and the clicked row comes last. Later Shift clicks depend on
            // this order.
            if (presetList->isPresetSelected(r))
                presetList->removeFromPresetSelection(r, false);
            presetList->addToPresetSelection(r, false);
            if (i == clicked)
                break;
        }
    }
    // The steps above pass false and the change is announced once here. A notification inside the
    // loops could rebuild the rows while their addresses are in use.
    presetList->notifySelectionChanged();
    invalidate();
    return true;
}

// ---- Keys -------------------------------------------------------------------------------------------

bool KT_View_PresetSelector::stepColumn(int direction)
{
    if (columns < 2 || visibleRows <= 0)
        return false;
    const auto [current, i] = presetList->findCurrentPresetItem();
    if (!current)
        return false;
    // The target is the same line in the next column: with 10 visible rows, index 13 goes to 23 or
    // 3. When no row is there, nothing is loaded and the key counts as unused.
    const int j = i + direction * visibleRows;
    if (j < 0 || j >= rowCount())
        return false;
    presetList->loadPreset(presetList->getRows()[size_t(j)]);
    // A step crosses one column, so the view scrolls by at most one. With 10 rows and firstVisible
    // at 1, the view starts at index 10, and a target of 3 scrolls it back to 0. With 3 columns it
    // ends before 40, so a target of 40 scrolls it on.
    if (visibleRows * firstVisible > j)
        --firstVisible;
    else if ((columns + firstVisible) * visibleRows <= j)
        ++firstVisible;
    invalidate();
    updateSaver();
    return true;
}

bool KT_View_PresetSelector::copySelection(const std::vector<std::string>& paths)
{
    // The result tells whether the command could be taken up, not whether anything was copied: it
    // is true even when no copy function is set.
    if (paths.empty() || !databaseAbsentOrReady() || !mView)
        return false;
    std::shared_ptr<KT::Copy::Session> session = mView->createCopySession();
    if (clipboardFunctions.copy)
        clipboardFunctions.copy(*presetList, paths, session->getClipboard());
    return true;
}

bool KT_View_PresetSelector::pasteInto(PresetFolder* folder)
{
    if (!databaseAbsentOrReady() || !mView)
        return false;
    // The session is held in a local so that its clipboard lives through the call to the paste
    // function.
    std::shared_ptr<KT::Paste::Session> session = mView->createPasteSession();
    if (clipboardFunctions.paste)
        clipboardFunctions.paste(*presetList, folder, session->getClipboard());
    return true;
}

bool KT_View_PresetSelector::handleKeyEvent(int code, int modifiers)
{
    if (!presetList || databaseUnusable())
        return false;
    // The current preset may be missing from the list, for instance when another folder is shown.
    // The arrow keys then have no row to start from.
    const bool currentListed = presetList->findCurrentPresetItem().first != nullptr;
    switch (code) {
    case kKeyLeft:
    case kKeyRight:
        if (currentListed && stepColumn(code == kKeyLeft ? -1 : 1))
            return true;
        break;
    case kKeyUp:
    case kKeyDown:
        if (currentListed) {
            if (code == kKeyUp)
                presetList->loadPreviousPreset();
            else
                presetList->loadNextPreset();
            // The load may have changed the rows, so the visible rows are recomputed before the
            // view scrolls to the preset.
            recomputeVisibleRows();
            makeCurrentPresetVisible();
            updateSaver();
            return true;
        }
        // Without a listed current preset, Down starts at the first row, while Up is left
        // unhandled.
        if (code == kKeyDown && !presetList->getRows().empty()) {
            loadRow(presetList->getRows().front());
            makeCurrentPresetVisible();
            return true;
        }
        break;
    case 'C':
    case 'c':
        // The comparison is exact: Command together with another modifier is not taken as copy.
        if (modifiers == kModCommand && copySelection(presetList->getSelectedPresetPaths()))
            return true;
        break;
    case 'V':
    case 'v':
        if (modifiers == kModCommand && pasteInto(presetList->getSelectedFolder()))
            return true;
        break;
    default:
        break;
    }
    return false;
}

void KT_View_PresetSelector::showCurrentPresetFolder()
{
    if (!presetList)
        return;
    PresetFolder* folder = presetList->getCurrentPresetFolder();
    if (!folder)
        return;
    // The folder must be selected first, because the two calls after it work on the rows that the
    // folder brings.
    presetList->setSelectedFolder(folder, true);
    recomputeVisibleRows();
    makeCurrentPresetVisible();
    invalidate();
    if (KT_ViewControl* root = mView ? mView->getRootControl() : nullptr)
        root->sendMessage(0, kMessageShowFolder, 0, this);
}

// ---- Options menu -----------------------------------------------------------------------------------

int KT_View_PresetSelector::optionsMenu(vec2 point, int modifiers, const PresetListItem* row)
{
    if (!presetList || !mView)
        return 0;
    ModulePresetList* list = presetList;
    // The path of the clicked row is kept while the menu is open, and the view is painted with it
    // before the menu appears. The menu's callback and handleMenuItem clear it again.
    menuRowPath = row ? row->getPath() : std::string();
    mView->paint(&mBounds);

    // The list rebuilds its rows at any notification: the targets are kept as paths and found again.
    std::vector<std::string> targets;
    // On a selected row the menu acts on the whole selection, on an unselected row on that one
    // alone, and on empty space on nothing. The selection itself stays unchanged.
    if (row && list->isPresetSelected(row)) {
        for (const PresetListItem* selected : list->getSelectedPresetItems())
            targets.push_back(selected->getPath());
    } else if (row) {
        targets.push_back(row->getPath());
    }
    const std::string rowPath = menuRowPath;
    const std::string rowExtension = row ? row->getExtension() : std::string();
    // In marks, 0 is junk, numbers from 1 are favourites and -1 is none; -1 also stands for a
    // click outside the rows.
    const int mark = row ? row->getFavouriteMark() : -1;
    const bool editable = row && databaseAbsentOrReady() && list->isScanFinished();
    // Marks touch no file: they are taken while a scan runs.
    const bool markable = row && list->canTakeMarks();
    const bool hasDatabase = list->hasDatabase();
    const size_t selectedCount = list->getSelectedPresetPaths().size();
    const size_t n = list->getRows().size();
    auto icon = [this](int m) { return m >= 0 && size_t(m) < markIcons.size() ? markIcons[size_t(m)] : nullptr; };

    KT_Menu::Menu menu(mView);
    menu.setCallback([this](bool) {
        menuRowPath.clear();
        invalidate();
    });
    if (hasDatabase) {
        const int count = list->getFavouriteTagCount();
        // The loop starts at 1 because junk has its own entry below: a count of 4 gives favourites
        // 1 to 3.
        for (int i = 1; i < count; ++i) {
            const bool marked = mark == i;
            const std::string text = list->fillText(marked ? "Unmark as Favourite {index}" : "Mark as Favourite {index}",
                                                    { { "index", std::to_string(i) } });
            // The clicked row decides for all targets. If it has mark 2, the entry for 2 takes the
            // marks off every target, even those with a different mark.
            menu.addAction(text, true, icon(i), [list, targets, marked, i] {
                    list->setFavouriteMarks(rowsOf(*list, targets), marked ? -1 : i);
                })->setEnabled(markable);
        }
        menu.addSeparator();
        const bool junk = mark == 0;
        menu.addAction(junk ? "Unmark as Junk" : "Mark as Junk", icon(0), [list, targets, junk] {
                list->setFavouriteMarks(rowsOf(*list, targets), junk ? -1 : 0);
            })->setEnabled(markable);
        menu.addSeparator();
        KT_Menu::Action* showJunk = menu.addAction("Show Junk", [list] { list->toggleShowJunk(); });
        showJunk->setChecked(list->showJunk());
        menu.addSeparator();
        PresetFolder* folder = list->getSelectedFolder();
        const std::string folderText = folder ? folder->getPresetMenuItems() : std::string();
        if (!folderText.empty()) {
            // The folder is asked for again when the entry is chosen, as the one used for the text
            // may no longer be selected or exist.
            menu.addAction(folderText, true, [list, targets] {
                    if (PresetFolder* f = list->getSelectedFolder())
                        f->handlePresetMenuItem(rowsOf(*list, targets));
                })->setEnabled(editable);
            menu.addSeparator();
        }
    }
    menu.addAction("Select All", [this, list] {
            list->selectAllPresets(true);
            invalidate();
        })->setEnabled(selectedCount != n);
    // An empty list has 0 of 0 rows selected and so disables this entry.
    menu.addAction("Deselect", [this, list] {
            list->clearPresetSelection(true);
            invalidate();
        })->setEnabled(selectedCount > 0);
    menu.addSeparator();
    // Renaming concerns the clicked row alone, even when the other entries act on several targets.
    menu.addAction("Rename...", [this, list, rowPath] {
            if (const PresetListItem* r = list->findPresetItemByPath(rowPath))
                handleMenuRename(*r);
        })->setEnabled(editable);
    // These pointers serve only to pick the label, before anything can rebuild the rows. The
    // action itself finds the rows again from the paths.
    const std::vector<const PresetListItem*> targetRows = rowsOf(*list, targets);
    const bool inPlace = list->areAllInUserFolder(targetRows);
    menu.addAction(inPlace ? "Duplicate" : "Copy to User Folder", [list, targets] {
            list->duplicatePreset(rowsOf(*list, targets));
        })->setEnabled(editable);
    std::string revealPath = rowPath;
    // On empty space a single selected preset stands in for the missing row.
    if (!row && selectedCount == 1)
        revealPath = list->getSelectedPresetPaths().front();
    KT_Menu::Action* reveal = menu.addAction("Show in Finder", [this, revealPath] {
        if (revealFunction)
            revealFunction(revealPath);
    });
    reveal->setEnabled(!revealPath.empty());
    const bool fileFolderSelected = dynamic_cast<PresetFileFolder*>(list->getSelectedFolder()) != nullptr;
    if (KT_Menu::Action* browse = menu.addAlternateAction(reveal, "Show in Browser", [this] { showCurrentPresetFolder(); }))
        browse->setEnabled(!fileFolderSelected && selectedCount == 1);
    KT_View_Interface* vi = mView->getViewInterface();
    const KT_parameter* formatParameter = vi ? vi->findParameter("PCore", "PForm") : nullptr;
    if (listName == "Presets" && formatParameter) {
        const KT_ValueToString::Value value = KT_ValueToString::Value::fromFloat(float(vi->getPatchFormat()));
        const std::string format = vi->getValueString(formatParameter->ParamID, &value, 0).getValue();
        // The leading dot is removed so that ".z2i" compares equal to "z2i".
        const std::string extension = rowExtension.empty() || rowExtension[0] != '.' ? rowExtension : rowExtension.substr(1);
        menu.addAction(list->fillText("Convert to {format}", { { "format", format } }), true, [list, targets] {
                // For the format "native" the clicked row must be a z2i file; its extension speaks
                // for all targets. Other formats need only an editable row.
                list->convertPresets(rowsOf(*list, targets));
            })->setEnabled(editable && (format != "native" || extension == "z2i"));
    }
    menu.addSeparator();
    menu.addAction("Copy", [this, targets] { copySelection(targets); })
        ->setEnabled(!targets.empty() && databaseAbsentOrReady());
    PresetFolder* pasteFolder = list->getSelectedFolder();
    // The folder is kept as a tree path and looked up from the root when Paste is chosen. If it is
    // gone by then, nothing is pasted.
    const std::string pasteFolderPath = pasteFolder ? pasteFolder->getTreePath() : std::string();
    int pasteOperations = 0;
    if (clipboardFunctions.pasteInfo) {
        std::shared_ptr<KT::Paste::Session> session = mView->createPasteSession();
        pasteOperations = clipboardFunctions.pasteInfo(*list, pasteFolder, session->getClipboard());
    }
    menu.addAction("Paste", [this, list, pasteFolderPath] {
            PresetFolder* root = list->getRootFolder();
            if (PresetFolder* f = root && !pasteFolderPath.empty() ? root->findDBPathInPresets(pasteFolderPath) : nullptr)
                pasteInto(f);
        })->setEnabled((pasteOperations & (KT_Clipboard::kOperationGeneric | KT_Clipboard::kOperationCopy)) != 0);
    menu.addSeparator();
    menu.addAction("Move to Trash", [list, targets] { list->trashPresets(rowsOf(*list, targets)); })->setEnabled(editable);
    return mView->showMenuAt(point, modifiers, std::move(menu));
}

void KT_View_PresetSelector::handleMenuRename(const PresetListItem& row)
{
    if (!presetList || !mView)
        return;
    // Both are read before the dialog opens, as the row reference may be stale when the answer
    // comes.
    const bool wasSelected = presetList->isPresetSelected(&row);
    const std::string path = row.getPath();
    ModulePresetList* list = presetList;
    mView->showDialog("KT_View_PresetSelector.rename",
        [this, list, path, wasSelected](const std::string& button, const KT_Dialog::Values& values) {
            if (button != "Rename")
                return;
            // The preset can disappear while the dialog is open; the answer is then ignored.
            const PresetListItem* target = list->findPresetItemByPath(path);
            const auto name = values.find("NameText");
            if (!target || name == values.end())
                return;
            // A blank or unchanged name ends the dialog without touching the file.
            if (KT_STD::isBlank(name->second) || name->second == target->getName())
                return;
            debugPrint("%s", fmt::format("renaming preset '{}' to '{}'", target->getDisplayName(), name->second).c_str());
            list->renamePreset(*target, name->second);
            invalidate();
            // The view follows the renamed preset only if it was selected and the selector still
            // shows the same list.
            if (wasSelected && list == presetList)
                makeCurrentPresetVisible();
        },
        { { "NameText", row.getName() }, { "NameSize", std::to_string(presetList->getMaxNameLength()) } });
}

// ---- The skin editor's menu ----------------------------------------------------------------------------

bool KT_View_PresetSelector::performEditMenu(vec2 point, bool ownMenu)
{
    // When the menu cannot be begun, the click still counts as handled and no entries are added.
    if (!beginEditMenu(point, ownMenu))
        return true;
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    static const char* const kColumnTexts[] = { "1 Column", "2 Cols", "3 Cols", "4 Cols" };
    // The id packs the column count into the upper 16 bits and the command into the lower ones, so
    // 3 columns become (3 << 16) | kCommandColumns. handleMenuItem takes it apart the same way.
    for (int count = 1; count <= 4; ++count)
        mView->addMenuItem(0, (count << 16) | kCommandColumns, kColumnTexts[count - 1], nullptr,
            KT_ViewMan::kFlagCheckable | (count == columns ? KT_ViewMan::kFlagChecked : 0), nullptr);
    // The base class gets false because this method begins and ends the menu itself.
    KT_View_PresetSelectorBase::performEditMenu(point, false);
    return endEditMenu(ownMenu);
}

bool KT_View_PresetSelector::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    // This comes before the test for a choice, so that the row mark also goes when the menu is
    // closed without one.
    if (!menuRowPath.empty()) {
        menuRowPath.clear();
        invalidate();
    }
    if (chosenIndex == 0 || !item)
        return true;
    const int count = item->id >> 16;
    // The command is compared in the lower 16 bits, and the range check keeps foreign ids from
    // setting a column count that the menu does not offer.
    if (menuTag == kEditorMenu && (item->id & 0xffff) == kCommandColumns && count >= 1 && count <= 4) {
        columns = count;
        // Only the automatic scroll type derives its layout anew from the column count.
        if (scrollType == kScrollAuto)
            deriveLayout();
        invalidate();
        KT_View_PresetSelectorBase::handleMenuItem(point, menuTag, chosenIndex, item);
        return true;
    }
    return KT_View_PresetSelectorBase::handleMenuItem(point, menuTag, chosenIndex, item);
}
