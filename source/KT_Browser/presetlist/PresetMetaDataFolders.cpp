/*
 * Fills the author and bank branches of the folder tree from the database and turns drops on them
 * into value changes. A parent folder queries the distinct values of its column and keeps one
 * child per value plus a placeholder; a child lists and counts its presets with a bound condition
 * on that column. Changes go through the ModulePresetList, whose notifications lead back to
 * rebuildChildren(), so a child may be replaced while its own call is running. During a drag
 * getDropOperation() produces the feedback text, and handleDrop() then collects the paths again.
 * The bank parent also carries a suggested name from the first step to the second.
 */
#include "PresetMetaDataFolders.h"

#include "KT_Clipboard.h"
#include "KT_Dialog.h"
#include "KT_DialogFrontEnd.h"
#include "KT_DragDrop.h"
#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_PresetDatabase.h"
#include "KT_PresetFormats.h"
#include "KT_PresetQueries.h"
#include "KT_ViewMan.h"
#include "ModulePresetList.h"
#include "PresetFolderClipboard.h"

#include <algorithm>

namespace {

// These numbers index the name table in typeName() and are passed to the list as the field to
// change, so they have to stay in step with both.
constexpr int kAuthor = 1;
constexpr int kBank = 7;

const char* column(int metaDataType)
{
    // The "p." prefix relies on the queries naming the presets table "p", as rebuildChildren()
    // does. Any type other than the bank falls back to the author column.
    return metaDataType == kBank ? "p.bank" : "p.author";
}

std::string translated(const ModulePresetList* list, const char* text)
{
    // Without a list or a view manager the text comes back untranslated.
    KT_ViewMan* viewManager = list ? list->getViewManager() : nullptr;
    return viewManager ? viewManager->translate(text) : text;
}

} // namespace

bool isValidMetaDataName(const std::string& name, KT_ViewMan* viewManager)
{
    // An empty name passes, since just the two separators are looked for.
    if (name.find_first_of("/\\") == std::string::npos)
        return true;
    KT_Dialog::showPlainMessageBox(viewManager, "Invalid Characters", "Name can't include / or \\ characters.", KT_Dialog::kButtonOk,
                              KT_Dialog::kStyleInformational);
    return false;
}

// ---------------------------------------------------------------------------------------------------------------

PresetMetaDataFolder::PresetMetaDataFolder(const std::string& value, std::string condition,
                                           std::vector<std::string> conditionValues, int metaDataType)
    : PresetFolderWithCountInName(folderName(value, metaDataType))
    , mCondition(std::move(condition))
    , mConditionValues(std::move(conditionValues))
    , mMetaDataType(metaDataType)
{
}

std::string PresetMetaDataFolder::typeName(int metaDataType)
{
    static const char* const kNames[] = { "", "Author", "Description", "Usage", "Name", "Path", "Tag", "Bank" };
    // The range is tested before the table is read; entry 0 merely fills the slot so that the type
    // can serve as the index.
    return metaDataType >= 1 && metaDataType <= 7 ? kNames[metaDataType] : "";
}

std::string PresetMetaDataFolder::folderName(const std::string& value, int metaDataType)
{
    // isPlaceholder() recognises the placeholder by comparing names with this result, and
    // rebuildChildren() finds existing folders by it, so names must be formed here and nowhere
    // else.
    if (!value.empty())
        return value;
    return metaDataType == kBank ? "[no Bank]" : "[no Author]";
}

KT_Graphic* PresetMetaDataFolder::getIcon(KT_ViewMan* viewManager, bool wanted)
{
    // The placeholder loads an icon of its own once and keeps it. Folders with a real value use
    // their parent's icon and have none without a parent.
    if (isPlaceholder()) {
        if (!mIcon)
            mIcon = loadFolderIcon(viewManager, wanted, "BrowserIcon-UntaggedFolder");
        return mIcon;
    }
    return mParent ? mParent->getIcon(viewManager, wanted) : nullptr;
}

std::string PresetMetaDataFolder::getRecycleMenuItemName() const
{
    // The translated text is also the key by which handleFolderMenuItem() recognises the command,
    // so the menu and the handler both have to take it from here.
    if (mMetaDataType == kBank)
        return translated(getPresetList(), "Remove Presets from Bank");
    if (mMetaDataType == kAuthor)
        return translated(getPresetList(), "Remove Author from Presets");
    return "";
}

void PresetMetaDataFolder::addRecycleMenuItem(KT_Menu::Menu* menu, vecT<float>*, unsigned)
{
    // The enabled state is worked out while the menu is built; the callback asks canRecycle()
    // again when the action runs.
    addFolderAction<PresetMetaDataFolder>(menu, getRecycleMenuItemName(), true, getPresetList() && canRecycle(),
                                          [](PresetMetaDataFolder& f) {
                                              if (f.canRecycle())
                                                  f.clearValue();
                                          });
}

void PresetMetaDataFolder::handleFolderMenuItem(const std::string& text, const std::vector<std::string>&)
{
    if (canRecycle() && getPresetList() && text == getRecycleMenuItemName())
        clearValue();
}

void PresetMetaDataFolder::clearValue()
{
    // Removing a value means writing the empty string, the value the placeholder folder is bound
    // to.
    if (ModulePresetList* list = getPresetList())
        list->setMetaDataForFiles(getPresetPaths(), mMetaDataType, "");
}

uint32_t PresetMetaDataFolder::getPresetCount()
{
    const ModulePresetList* list = getPresetList();
    if (!list)
        return 0;
    // Uses the same condition, junk setting and display root as getPresets(). Change the two
    // together, or the count in the folder's name will disagree with the rows listed.
    return queryPresetCount(
        KT_Presets::presetsCountQuery({ mCondition, mConditionValues }, list->showJunk(), list->getDisplayRootPath()));
}

std::vector<PresetListItem> PresetMetaDataFolder::getPresets()
{
    const ModulePresetList* list = getPresetList();
    if (!list)
        return {};
    return queryPresetRows(
        KT_Presets::presetsQuery({ mCondition, mConditionValues }, list->showJunk(), list->getDisplayRootPath()));
}

void PresetMetaDataFolder::rename(KT_ViewMan* viewManager, const std::string& newName)
{
    if (!isValidMetaDataName(newName, viewManager))
        return;
    // mName stands in for the stored value. That holds for real values only: the placeholder's
    // name is a label, which is why canRename() excludes it.
    if (ModulePresetList* list = getPresetList())
        list->renameMetaDataValue(mMetaDataType, mName, newName);
}


// ---------------------------------------------------------------------------------------------------------------

PresetMetaDataParentFolder::PresetMetaDataParentFolder(std::string name, int metaDataType)
    : PresetFolder(std::move(name))
    , mMetaDataType(metaDataType)
{
    mDraggable = false;
}

void PresetMetaDataParentFolder::rebuildChildren()
{
    ModulePresetList* list = getPresetList();
    KT_Presets::Database* database = list ? list->getDatabase(0) : nullptr;
    // Without a database the children stay as they are, because mChildren is not touched until the
    // query has succeeded.
    if (!database)
        return;
    // The display root limits the values; it is bound, and matched as a folder (its own path or below it), so
    // "/Local/Pads" takes neither "/Local/PadsOld" nor reads "*" or "[" in a folder name as a pattern.
    const std::string field = column(mMetaDataType);
    // A column name cannot be bound as a parameter, so it is joined into the text; it is one of
    // the two fixed strings of column(). The comparison with '' leaves out empty and NULL fields,
    // and the empty value is added by hand further down.
    KT_Presets::BoundQuery query { "SELECT DISTINCT " + field + " FROM presets p WHERE " + field + " <> '' AND ", {} };
    KT_Presets::append(query, KT_Presets::folderPathCondition(list->getDisplayRootPath(), "p.path"));
    query.sql += " ORDER BY " + field + " COLLATE NOCASE;";
    std::vector<std::string> values;
    try {
        values = database->queryStringsWithBindings(query.sql, query.bindings);
    } catch (const std::exception& e) {
        // A failed query is logged and the previous children are kept rather than emptying the
        // branch.
        debugPrint(KT_LogLevel::error, "sqlite error:%s", e.what());
        return;
    }
    // The empty value stands for the placeholder folder. Added after the sorted query result, it
    // comes last, and it is there even when the query returned nothing.
    values.emplace_back();

    std::vector<std::unique_ptr<PresetFolder>> old;
    // The old children are parked here and the surviving ones moved back in the new order. With
    // old A, B, [no Author] and values A, C and empty, A and the placeholder keep their objects, C
    // is created and B is destroyed on return. Pointers to a folder whose value has vanished are
    // then invalid.
    old.swap(mChildren);
    const std::string condition = field + "=?";
    for (const std::string& value : values) {
        const std::string name = PresetMetaDataFolder::folderName(value, mMetaDataType);
        // Entries already moved back are null in the old list, so the pointer is tested before the
        // name is read.
        const auto kept = std::find_if(old.begin(), old.end(), [&](const auto& f) { return f && f->getName() == name; });
        if (kept != old.end()) {
            mChildren.push_back(std::move(*kept));
            continue;
        }
        // The value is bound to the "=?" condition. For the placeholder the bound value is the
        // empty string, not the label it shows.
        auto folder = std::make_unique<PresetMetaDataFolder>(value, condition, std::vector<std::string> { value },
                                                             mMetaDataType);
        folder->setParent(this);
        mChildren.push_back(std::move(folder));
    }
}

void PresetMetaDataParentFolder::setHidden(bool hidden)
{
    ModulePresetList* list = getPresetList();
    if (!list)
        return;
    if (mMetaDataType == kBank)
        list->setHideBankFolder(hidden ? 1 : 0);
    else
        list->setHideAuthorFolder(hidden ? 1 : 0);
}

bool PresetMetaDataParentFolder::isHidden() const
{
    const ModulePresetList* list = getPresetList();
    if (!list)
        return false;
    return mMetaDataType == kBank ? list->hideBankFolder() : list->hideAuthorFolder();
}

KT_Graphic* PresetMetaDataParentFolder::getIcon(KT_ViewMan* viewManager, bool wanted)
{
    if (!mIcon)
        mIcon = loadFolderIcon(viewManager, wanted,
                               mMetaDataType == kBank ? "BrowserIcon-BankFolder" : "BrowserIcon-AuthorFolder");
    return mIcon;
}

void PresetMetaDataParentFolder::updateTreePosition()
{
    PresetFolder::updateTreePosition();
    rebuildChildren();
}

void PresetMetaDataParentFolder::handleDisplayRootChanged()
{
    // Both the count and the set of values are limited to the display root, so a new root outdates
    // both.
    setCountStale();
    rebuildChildren();
}

void PresetMetaDataParentFolder::handleMetaDataChanged(int type)
{
    // A change to another field cannot alter this parent's values. After an author change the list
    // also passes the author on to the audio side; a bank change has no such step.
    if (type != mMetaDataType)
        return;
    rebuildChildren();
    if (mMetaDataType == kAuthor)
        if (ModulePresetList* list = getPresetList())
            list->sendAuthorToAudioMan();
}

void PresetMetaDataParentFolder::handleFolderMenuItem(const std::string& text, const std::vector<std::string>& arguments)
{
    ModulePresetList* list = getPresetList();
    // The name is checked last, so the message box appears just for this menu entry with exactly
    // one argument. The presets that get the value are those kept by the last handleDrop(), read
    // through getValueNames().
    if (!list || text != getNewItemMenuText() || arguments.size() != 1
        || !isValidMetaDataName(arguments.front(), list->getViewManager()))
        return;
    list->assignNewMetaDataValue(mMetaDataType, getValueNames(), arguments.front(), true, true);
}

std::optional<std::string> PresetMetaDataParentFolder::getNewItemMenuText() const
{
    return std::string(mMetaDataType == kBank ? "New Bank..." : "New Author...");
}

PresetAuthorParentFolder::PresetAuthorParentFolder(std::string name)
    : PresetMetaDataParentFolder(std::move(name), kAuthor)
{
}

PresetBankParentFolder::PresetBankParentFolder(std::string name)
    : PresetMetaDataParentFolder(std::move(name), kBank)
{
}

// ---------------------------------------------------------------------------------------------------------------
// Drops on a value folder

namespace {

using DroppedEntry = std::pair<const KT_Clipboard::Item*, const KT_Clipboard::Item::Entry*>;

/** The file entries of the list's preset type (a patch list's presets are ".z2i" files) or of folders. */
std::vector<DroppedEntry> droppedEntries(KT_DragDrop::Session& session, const ModulePresetList& list)
{
    int type = 0;
    try {
        // A list that throws here has no clipboard type to match, so no entry is accepted and the
        // drop has nothing to act on.
        type = list.getClipboardType();
    } catch (const std::exception&) {
        return {};
    }
    if (type == KT_Clipboard::kPatch)
        type = KT_Clipboard::kZ2IPreset;
    const KT_Clipboard::Query query { KT_Clipboard::kFileKind,
                                      { KT_Clipboard::Type(type), KT_Clipboard::kFolder }, std::nullopt };
    return session.getClipboard().findEntries(query);
}

const KT_Clipboard::Path* entryPath(const KT_Clipboard::Item::Entry& entry)
{
    // The pointer form of boost::get returns null for another alternative instead of throwing. A
    // promised entry is excluded first, so callers have to deal with promised folders before
    // asking for a path.
    return entry.promised ? nullptr : boost::get<KT_Clipboard::Path>(&entry.value);
}

bool isPresetFile(const std::string& path)
{
    return KT_Presets::isPresetFileToScan(path);
}

} // namespace

KT_DragDrop::DropFeedback PresetMetaDataFolder::getDropOperation(KT_DragDrop::Session& session)
{
    KT_DragDrop::DropFeedback feedback;
    const ModulePresetList* list = getPresetList();
    if (!list)
        return feedback;
    const std::vector<DroppedEntry> entries = droppedEntries(session, *list);
    int sum = 0;
    std::string mergeSource;
    for (const auto& [item, entry] : entries) {
        // A promised folder is a folder of the browser tree, looked up through the item; one that
        // cannot be found is skipped.
        if (entry->type == KT_Clipboard::kFolder && entry->promised) {
            PresetFolder* folder = PresetFolderClipboard::findPromisedFolder(*item, *list);
            if (!folder)
                continue;
            ++sum;
            const auto* value = dynamic_cast<const PresetMetaDataFolder*>(folder);
            // The merge wording needs a single dragged entry that is a folder of this same field.
            // With more entries the text speaks of a change instead.
            if (value && value->getMetaDataType() == mMetaDataType && entries.size() == 1)
                mergeSource = folder->getName();
        } else if (const KT_Clipboard::Path* path = entryPath(*entry)) {
            // A directory just has to be known to the tree, while a file must also be compatible
            // with the list. Each accepted entry counts as one, however many presets a directory
            // holds.
            if (entry->type == KT_Clipboard::kFolder) {
                if (list->isPresetInTree(path->string(), isPresetFile))
                    ++sum;
            } else if (item->checkCompatibility(*list) == 0 && list->isPresetInTree(path->string(), isPresetFile)) {
                ++sum;
            }
        }
    }
    // With nothing acceptable the feedback goes back without a selected operation.
    if (sum == 0)
        return feedback;
    feedback.validItems = sum;
    session.selectOperation(feedback, KT_DragDrop::kOperationPrivateA, false);
    const std::string type = typeName(mMetaDataType);
    // Dragging the bank folder "Pads" onto "Strings" gives "Merge Bank 'Pads' with 'Strings'";
    // dragging a preset there gives "Change Bank to Strings".
    feedback.text = mergeSource.empty()
        ? list->fillText("Change {metaDataTypeSource} to {metaDataTypeDestination}",
                         { { "metaDataTypeSource", type }, { "metaDataTypeDestination", getName() } })
        : list->fillText("Merge {metaDataType} '{folderSource}' with '{folderDestination}'",
                         { { "metaDataType", type }, { "folderSource", mergeSource }, { "folderDestination", getName() } });
    return feedback;
}

std::vector<std::string> PresetMetaDataFolder::handleDrop(KT_DragDrop::Session& session)
{
    ModulePresetList* list = getPresetList();
    if (!list)
        return {};
    std::vector<std::string> paths;
    bool merge = false;
    // The filters match those of getDropOperation(), so what was announced is what is collected;
    // keep them alike. A promised folder is expanded into the paths of its presets, whereas a
    // directory is handed on as a single path.
    for (const auto& [item, entry] : droppedEntries(session, *list)) {
        if (entry->type == KT_Clipboard::kFolder && entry->promised) {
            const auto* value = dynamic_cast<const PresetMetaDataFolder*>(PresetFolderClipboard::findPromisedFolder(*item, *list));
            // This flag decides only whether this folder is selected afterwards. One folder of the
            // same field is enough, even among other entries.
            if (value && value->getMetaDataType() == mMetaDataType)
                merge = true;
            const std::vector<std::string> promised = PresetFolderClipboard::collectPromisedFolderPresetPaths(*item, *list);
            paths.insert(paths.end(), promised.begin(), promised.end());
        } else if (const KT_Clipboard::Path* path = entryPath(*entry)) {
            if (entry->type == KT_Clipboard::kFolder) {
                if (list->isPresetInTree(path->string(), isPresetFile))
                    paths.push_back(path->string());
            } else if (item->checkCompatibility(*list) == 0 && list->isPresetInTree(path->string(), isPresetFile)) {
                paths.push_back(path->string());
            }
        }
    }
    if (paths.empty())
        return paths;
    // The placeholder's name is a label and must not be written into presets, so the empty string
    // is used in its place.
    const std::string value = isPlaceholder() ? std::string() : getName();
    // The selection is taken before the call: the change notification rebuilds the value folders.
    const std::string treePath = getTreePath();
    // The folder to select is searched again by its tree path, and only after a successful
    // assignment. From this call on just local variables are used, because the folder objects may
    // have been rebuilt.
    if (list->assignNewMetaDataValue(mMetaDataType, paths, value, true, false) && merge)
        if (PresetFolder* target = list->getRootFolder() ? list->getRootFolder()->findDBPathInPresets(treePath) : nullptr)
            list->setSelectedFolder(target, true);
    return paths;
}

// ---------------------------------------------------------------------------------------------------------------
// Drops on a parent: a new value for the dropped presets

std::pair<const char*, std::map<std::string, std::string>> PresetMetaDataParentFolder::newValueDialog() const
{
    return { "KT_PresetFolder.newAuthor", { { "NameSize", "256" } } };
}

std::pair<const char*, std::map<std::string, std::string>> PresetBankParentFolder::newValueDialog() const
{
    // The suggestion comes from the last getDropOperation() call, so it is empty unless drag
    // feedback found a name first. The dialog returns the entered name under the same "NameText"
    // key.
    return { "KT_PresetFolder.newBank", { { "NameText", mSuggestedBankName }, { "NameSize", "64" } } };
}

std::vector<std::string> PresetMetaDataParentFolder::handleDrop(KT_DragDrop::Session& session)
{
    // Cleared before the early return, so a drop that fails leaves no paths of an earlier one for
    // the new-value menu entry.
    mDroppedPaths.clear();
    ModulePresetList* list = getPresetList();
    if (!list)
        return {};
    mDroppedPaths = PresetFolderClipboard::collectDroppedPresetPaths(session, *list, false);
    if (!mDroppedPaths.empty()) {
        const auto [dialog, parameters] = newValueDialog();
        // The dialog may close after this folder is rebuilt: the callback keeps what it needs.
        const int type = mMetaDataType;
        // Without a view manager no dialog opens, but the paths remain in mDroppedPaths. The
        // callback holds the list as a plain pointer, so the list has to outlive the dialog.
        if (KT_ViewMan* viewMan = list->getViewManager())
            viewMan->showDialog(dialog,
            [list, type, paths = mDroppedPaths](const std::string& button, const KT_Dialog::Values& values) {
                const auto name = values.find("NameText");
                // Any other button, or an answer without a name, changes nothing.
                if (button == "Create" && name != values.end())
                    list->assignNewMetaDataValue(type, paths, name->second, true, true);
            },
            parameters);
    }
    return mDroppedPaths;
}

PresetFolder* PresetMetaDataParentFolder::draggedBrowserFolder(const KT_Clipboard::Item& item) const
{
    const ModulePresetList* list = getPresetList();
    PresetFolder* folder = list ? PresetFolderClipboard::findPromisedFolder(item, *list) : nullptr;
    // A direct child of this parent is refused, but a folder from elsewhere is accepted: a bank
    // folder may be dropped on the author parent to give its presets an author.
    return folder && folder->getParent() != this ? folder : nullptr;
}

namespace {

constexpr const char* kFolderEmpty = "Folder empty - Nothing to Do";

/** A dragged directory the tree knows that holds a preset file at some depth. */
bool isDirectoryWithPresets(const ModulePresetList& list, const std::string& directory)
{
    // The tree is asked first, so a directory it does not know is never searched on disk.
    return list.isPresetInTree(directory, isPresetFile)
        && ModulePresetList::directoryContainsMatchingFile(directory, isPresetFile);
}

} // namespace

KT_DragDrop::DropFeedback PresetMetaDataParentFolder::getDropOperation(KT_DragDrop::Session& session)
{
    KT_DragDrop::DropFeedback feedback;
    const ModulePresetList* list = getPresetList();
    if (!list)
        return feedback;
    const KT_Clipboard::Clipboard& clipboard = session.getClipboard();
    const auto folders = clipboard.findEntries({ KT_Clipboard::kFileKind, { KT_Clipboard::kFolder }, std::nullopt });
    // Counts add up over calls: three preset files give one call with 3, two folders give two
    // calls with 1 each. The count is raised before selectOperation() receives the feedback.
    const auto accept = [&](const char* text, int count = 1) {
        feedback.validItems += count;
        session.selectOperation(feedback, KT_DragDrop::kOperationPrivateA, false);
        feedback.text = list->fillText(text, {});
    };
    if (folders.empty()) {
        std::vector<std::string> paths;
        for (const KT_Clipboard::Path& path : clipboard.getPresetPaths(*list))
            paths.push_back(path.string());
        // Files count only when the tree knows them; if none is known, the feedback stays without
        // an operation.
        if (const int n = list->countPresetsInTree(paths, isPresetFile); n > 0)
            accept("Assign New Author to Presets", n);
        return feedback;
    }
    // Presets dragged along with folders are not looked at: the folders' content is what gets the author.
    for (const auto& [item, entry] : folders) {
        if (entry->promised) {
            if (PresetFolder* folder = draggedBrowserFolder(*item)) {
                if (folder->getPresetCount() < 1)
                    feedback.text = kFolderEmpty;
                else
                    accept("Assign New Author to Folder Content");
            }
        } else if (const KT_Clipboard::Path* path = entryPath(*entry)) {
            if (isDirectoryWithPresets(*list, path->string()))
                accept("Assign New Author to Folder Content");
            // The message is set only while nothing has been accepted, so an empty directory after
            // a usable one does not replace its text.
            if (feedback.validItems == 0)
                feedback.text = kFolderEmpty;
        }
    }
    return feedback;
}

KT_DragDrop::DropFeedback PresetBankParentFolder::getDropOperation(KT_DragDrop::Session& session)
{
    KT_DragDrop::DropFeedback feedback;
    // Cleared at the start of each feedback call, before any early return, so a name from an
    // earlier drag cannot reach the dialog.
    mSuggestedBankName.clear();
    const ModulePresetList* list = getPresetList();
    if (!list)
        return feedback;
    const std::vector<DroppedEntry> entries = droppedEntries(session, *list);
    bool folders = false;
    bool presets = false;
    // The first accepted entry, in clipboard order, names the bank; later ones leave it alone.
    const auto suggest = [&](const std::string& name) {
        if (mSuggestedBankName.empty())
            mSuggestedBankName = name;
    };
    for (const auto& [item, entry] : entries) {
        const KT_Clipboard::Path* path = entryPath(*entry);
        if (entry->type == KT_Clipboard::kFolder && entry->promised) {
            if (PresetFolder* folder = draggedBrowserFolder(*item)) {
                if (folder->getPresetCount() < 1) {
                    feedback.text = kFolderEmpty;
                } else {
                    ++feedback.validItems;
                    folders = true;
                    // An empty folder never gets this far, so it neither counts nor suggests a
                    // name.
                    suggest(folder->getExportName());
                }
            }
        } else if (entry->type == KT_Clipboard::kFolder && path) {
            if (isDirectoryWithPresets(*list, path->string())) {
                ++feedback.validItems;
                folders = true;
                suggest(path->filename().string());
            }
            if (feedback.validItems == 0)
                feedback.text = kFolderEmpty;
        } else if (path && item->checkCompatibility(*list) == 0 && list->isPresetInTree(path->string(), isPresetFile)) {
            ++feedback.validItems;
            presets = true;
            // A lone "/Pads/Warm.fxp" suggests "Warm"; together with other entries it suggests
            // "Pads", its directory. The test looks at all dragged entries, including ones that
            // were not accepted.
            suggest(entries.size() == 1 ? path->stem().string() : path->parent_path().filename().string());
        }
    }
    // The wording is chosen after the loop because it depends on the mix and not on the order of
    // the entries. With neither kind accepted there is no operation, and the feedback keeps the
    // empty-folder message if one was set.
    const char* text = folders && presets ? "Create New Bank with Presets & Folder Contents"
        : presets                         ? "Create New Bank with Presets"
        : folders                         ? "Create New Bank with Folder Content"
                                          : nullptr;
    if (text) {
        session.selectOperation(feedback, KT_DragDrop::kOperationPrivateA, false);
        feedback.text = list->fillText(text, {});
    }
    return feedback;
}
