// Editing stored searches from the folder tree: saving a recent search, deleting or renaming a saved one, and
// dropping a recent search on the saved searches. Each change makes the search folders rebuild their children,
// which destroys the folder that started it: its work is done from copies held on the stack.

#include "PresetFolder.h"

#include "KT_Clipboard.h"
#include "KT_Dialog.h"
#include "KT_DialogFrontEnd.h"
#include "KT_DragDrop.h"
#include "KT_Menu.h"
#include "KT_PresetDatabase.h"
#include "KT_SearchItem.h"
#include "KT_SearchList.h"
#include "KT_ViewMan.h"
#include "ModulePresetList.h"
#include "PresetFolderClipboard.h"

namespace {

constexpr int kHistory = 1;
const char* const kSaveTitle = "Saving search failed!";
const char* const kDeleteTitle = "Deleting search failed!";
const char* const kRenameTitle = "Renaming folder failed!";

std::string translated(const ModulePresetList* list, const char* text)
{
    KT_ViewMan* viewManager = list ? list->getViewManager() : nullptr;
    return viewManager ? viewManager->translate(text) : text;
}

} // namespace

bool PresetSearchItemFolder::addFolderMenuItems(KT_Menu::Menu* menu, vecT<float>*, unsigned)
{
    if (!menu)
        return true;
    const PresetSearchFolder* parent = getSearchFolder();
    const bool recent = parent && parent->getKind() == kHistory;
    const ModulePresetList* list = getPresetList();
    addFolderAction<PresetSearchItemFolder>(menu, translated(list, recent ? "Save Search" : "Delete"), true, true,
                                            [recent](PresetSearchItemFolder& f) {
                                                if (recent)
                                                    f.handleSaveSearch();
                                                else
                                                    f.deleteSearch();
                                            });
    return true;
}

void PresetSearchItemFolder::handleFolderMenuItem(const std::string& text, const std::vector<std::string>&)
{
    if (text == "Save Search")
        handleSaveSearch();
    else if (text == "Delete")
        deleteSearch();
}

// The stored searches touch no preset file and no row a scan writes: like favourite marks, they are changed while
// a scan runs, and a change the library does not take is said.

void PresetSearchItemFolder::handleSaveSearch()
{
    ModulePresetList* list = getPresetList();
    KT_Presets::Database* db = list && mItem ? list->databaseForMarks(kSaveTitle) : nullptr;
    if (!db)
        return;
    const std::shared_ptr<KT_Presets::SearchItem> item = mItem;
    PresetFolder* root = getAncestorAtDepth(0);
    const std::shared_ptr<KT_Presets::SearchHistory> history = db->getSearchHistory();
    const std::shared_ptr<KT_Presets::SavedSearches> saved = db->getSavedSearches();
    if (!history || !saved)
        return;
    const int64_t recentID = item->ID;
    if (!history->removeItem(recentID)) {
        list->showLibraryBusy(kSaveTitle);
        return;
    }
    item->ID = saved->nextFreeID();
    if (!saved->insertItem(item)) {
        // Back among the recent searches, so the search is not lost.
        item->ID = recentID;
        history->insertItem(item);
        list->showLibraryBusy(kSaveTitle);
        return;
    }
    db->notifySearchListChanged();
    // This folder is gone now.
    PresetFolder* moved = root->findFolderIf([&item](const PresetFolder& f) {
        const auto* search = dynamic_cast<const PresetSearchItemFolder*>(&f);
        return search && search->getItem() == item;
    });
    if (moved)
        list->setSelectedFolder(moved, true);
}

void PresetSearchItemFolder::deleteSearch()
{
    ModulePresetList* list = getPresetList();
    PresetSearchFolder* parent = getSearchFolder();
    if (!list || !mItem || !parent || !parent->getSearchList())
        return;
    KT_Presets::Database* db = list->databaseForMarks(kDeleteTitle);
    if (!db)
        return;
    if (!parent->getSearchList()->removeItem(mItem->ID)) {
        list->showLibraryBusy(kDeleteTitle);
        return;
    }
    db->notifySearchListChanged();
    // This folder is gone now; its parent stays.
    if (!parent->getChildren().empty())
        list->setSelectedFolder(parent, true);
}

void PresetSearchItemFolder::rename(KT_ViewMan* viewManager, const std::string& newName)
{
    ModulePresetList* list = getPresetList();
    PresetSearchFolder* parent = getSearchFolder();
    if (!list || !mItem || !parent || !parent->getSearchList() || !canRename())
        return;
    KT_Presets::Database* db = list->databaseForMarks(kRenameTitle);
    if (!db)
        return;
    const bool renamed = parent->getSearchList()->renameItem(
        [viewManager](const std::string& title, const std::string& text, int buttons, int style) {
            KT_Dialog::showPlainMessageBox(viewManager, title, text, buttons, style);
        },
        mItem, newName,
        [viewManager](const std::string& text) { return viewManager ? viewManager->translate(text.c_str()) : text; });
    if (!renamed)
        list->showLibraryBusy(kRenameTitle);
    db->notifySearchListChanged();
}

namespace {

/** The recent search a drag carries: its folder when it is the clipboard's only folder entry. */
PresetSearchItemFolder* draggedRecentSearch(KT_DragDrop::Session& session, const ModulePresetList& list, bool onlyOne)
{
    const auto folders = session.getClipboard().findEntries({ std::nullopt, { KT_Clipboard::kFolder }, std::nullopt });
    if (folders.empty() || (onlyOne && folders.size() != 1) || !folders.front().second->promised)
        return nullptr;
    auto* search = dynamic_cast<PresetSearchItemFolder*>(PresetFolderClipboard::findPromisedFolder(*folders.front().first, list));
    const PresetSearchFolder* parent = search ? search->getSearchFolder() : nullptr;
    return parent && parent->getKind() == kHistory ? search : nullptr;
}

} // namespace

KT_DragDrop::DropFeedback PresetSearchFolder::getDropOperation(KT_DragDrop::Session& session)
{
    KT_DragDrop::DropFeedback feedback;
    const ModulePresetList* list = getPresetList();
    if (mKind == kHistory || !list)
        return feedback;
    if (PresetSearchItemFolder* search = draggedRecentSearch(session, *list, true)) {
        feedback.validItems = 1;
        session.selectOperation(feedback, KT_DragDrop::kOperationPrivateA, false);
        feedback.text = translated(list, "Save Search '{searchType}'");
        feedback.argument = search->getExportName();
        feedback.argumentName = "searchType";
    }
    return feedback;
}

std::vector<std::string> PresetSearchFolder::handleDrop(KT_DragDrop::Session& session)
{
    const ModulePresetList* list = getPresetList();
    if (mKind != kHistory && list)
        if (PresetSearchItemFolder* search = draggedRecentSearch(session, *list, false))
            search->handleSaveSearch();
    return {};
}
