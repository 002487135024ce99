// Folders that stand for directories on disk: the file-system kind reads its
// subfolders and files from the disk, the database kind its subfolders from
// the folder cache (or the disk) and its presets from the preset database.

#include "PresetFolder.h"

#include "KT_Clipboard.h"
#include "KT_Cocoa.h"
#include "KT_DragDrop.h"
#include "KT_DirCache.h"
#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_PresetDatabase.h"
#include "KT_PresetFormats.h"
#include "KT_PresetQueries.h"
#include "ModulePresetList.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Goes by the name on screen, not the path. Two rows whose names compare equal have no fixed
// order, because the caller uses std::sort, which is not stable.
bool byDisplayName(const PresetListItem& a, const PresetListItem& b)
{
    return KT_Cocoa::localizedCompare(a.getDisplayName(), b.getDisplayName()) < 0;
}

// Resolves links and dot parts, which needs a path that exists. A failure gives an empty string,
// never an exception, so callers have to test for empty before they compare two results.
std::string canonical(const std::string& path)
{
    std::error_code error;
    const fs::path resolved = fs::canonical(path, error);
    return error ? std::string() : resolved.string();
}

// The directory entries that a folder of the list type shows as rows.
std::vector<fs::path> presetFiles(const std::string& directory, int listType, bool firstOnly)
{
    // The error code forms are used so that a missing or unreadable directory simply ends the
    // loop. The caller then gets the files collected up to that point.
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        const std::string path = it->path().string();
        // The type test follows links, so a link to a regular file passes, while a directory with
        // a preset extension does not. An entry whose type can't be read counts as no file and is
        // skipped.
        if (!it->is_regular_file(typeError) || !KT_Presets::isNotResourceForkFile(path)
            || !KT_Presets::isPresetExtensionForListType(listType, path))
            continue;
        files.push_back(it->path());
        // One match is enough for a caller that only asks whether there are files at all, which
        // saves reading the rest of a large directory.
        if (firstOnly)
            break;
    }
    return files;
}

} // namespace

PresetFileFolder::PresetFileFolder(std::string name, std::string fsPath)
    : PresetFolder(std::move(name))
    , mFSPath(std::move(fsPath))
{
}

// Inside a tree the list answers. A folder without a list asks the disk itself, with errors kept
// in a code, so the can... methods that start here don't throw on a bad path.
bool PresetFileFolder::directoryExists() const
{
    if (ModulePresetList* list = getPresetList())
        return list->checkDirectoryExists(mFSPath);
    std::error_code error;
    return fs::exists(fs::status(mFSPath, error));
}

// Creates missing parent directories too, and an existing directory is no error. A failure is only
// logged, so a caller that depends on the directory has to ask directoryExists() afterwards.
void PresetFileFolder::createDirectoryIfMissing() const
{
    std::error_code error;
    fs::create_directories(mFSPath, error);
    if (error)
        debugPrint(KT_LogLevel::warning, "Warning: Can't create directory: %s error: %s\n", mFSPath.c_str(), error.message().c_str());
}

// Direct children of the root keep their names, and so does a folder called "MIDI Programs" at
// whatever depth it sits. A folder without a parent can't be renamed either.
bool PresetFileFolder::canRename() const
{
    return directoryExists() && mParent && !mParent->isRoot() && mName != "MIDI Programs";
}

// With the root at depth 0, its direct children have depth 1 and stay where they are; a folder
// inside one of them has depth 2 and may move. canRecycle() draws the same line.
bool PresetFileFolder::canMove() const
{
    return directoryExists() && mDepth > 1;
}

bool PresetFileFolder::canRecycle() const
{
    return directoryExists() && mDepth > 1;
}

// The limit applies to the parent: a folder at depth 5 may get a child at depth 6, which then
// refuses children of its own. The scans don't ask this, so deeper directories on disk still
// appear.
bool PresetFileFolder::canCreateSubfolder() const
{
    return directoryExists() && mDepth < 6;
}

// Neither the name nor the directory is touched here; the list carries out the rename. Without a
// list the call does nothing.
void PresetFileFolder::rename(KT_ViewMan*, const std::string& newName)
{
    if (ModulePresetList* list = getPresetList())
        list->renameFolder(this, newName);
}

void PresetFileFolder::deleteThisFolder()
{
    if (ModulePresetList* list = getPresetList())
        list->deleteFolder(this, false);
}

// The item stays in the menu when recycling is impossible, but disabled. That state is decided
// while the menu is being built.
void PresetFileFolder::addRecycleMenuItem(KT_Menu::Menu* menu, vecT<float>*, unsigned)
{
    addFolderAction<PresetFileFolder>(menu, "Move to Trash", false, getPresetList() && canRecycle(),
                                      [](PresetFileFolder& f) { f.deleteThisFolder(); });
}

void PresetFileFolder::handleFolderMenuItem(const std::string& text, const std::vector<std::string>&)
{
    // The text is compared with the translated item name, so it has to come from
    // getRecycleMenuItemName(). The conditions are tested again because the directory may have
    // gone since the menu was built.
    if (text == getRecycleMenuItemName() && getPresetList() && canRecycle())
        deleteThisFolder();
}

KT_Graphic* PresetFileFolder::getIcon(KT_ViewMan* viewManager, bool wanted)
{
    // Only a found icon is kept. After a null result the next call searches again, so a first call
    // with wanted false or without a view manager does no lasting harm.
    if (!mIcon)
        mIcon = loadFolderIcon(viewManager, wanted, "BrowserIcon-FileFolder");
    return mIcon;
}

// Keeps the scans finite. If /A/B holds a link to /A, the link resolves to /A, which is the path
// of a folder above, and following it would list A inside itself without end. Links to directories
// elsewhere pass. The test climbs the parent pointers, so a folder has to be attached to its
// parent before it is scanned.
bool PresetFileFolder::isLinkToAncestor(const std::string& path) const
{
    const std::string target = canonical(path);
    // Without this test, an unresolvable path would equal an ancestor that can't be resolved
    // either, since both give an empty string.
    if (target.empty())
        return false;
    for (const PresetFolder* f = this; f; f = f->getParent())
        if (const auto* file = dynamic_cast<const PresetFileFolder*>(f))
            if (canonical(file->getFSPath()) == target)
                return true;
    return false;
}

// ---------------------------------------------------------------------------------------------------------------

PresetFSFolder::PresetFSFolder(std::string name, std::string fsPath, bool draggable)
    : PresetFileFolder(std::move(name), std::move(fsPath))
{
    mDraggable = draggable;
}

// Attaching the folder to a tree with a root ends up here and reads the disk. Each child found is
// attached in turn and scans itself the same way, so one call loads the whole directory tree
// below.
void PresetFSFolder::updateTreePosition()
{
    // The scan replaces the children, so repositioning the old ones first would only read their directories twice.
    const PresetFolder* parent = mParent;
    // Builds on the stored path of the parent, which must therefore be up to date. Below "/" a
    // folder "Bass" becomes "/Bass", and "Deep" inside it becomes "/Bass/Deep".
    std::string left = parent ? parent->getTreePath() : std::string();
    if (!left.empty() && left.back() != '/')
        left += '/';
    setTreePath(left + mName);
    mDepth = parent ? parent->getDepth() + 1 : 0;
    // Has to come last, because the new children derive their path and depth from the values set
    // just above.
    scanSubfolders();
}

std::vector<PresetListItem> PresetFSFolder::getPresets()
{
    std::vector<PresetListItem> rows;
    if (!directoryExists())
        return rows;
    const ModulePresetList* list = getPresetList();
    // Numbers are given in directory order before the sort, so they tell the rows of one call
    // apart but say nothing about their position in the list.
    int64_t number = 0;
    for (const fs::path& file : presetFiles(mFSPath, list ? list->getListType() : 0, false))
        rows.emplace_back(number++, file.string(), getTreePath(), this);
    std::sort(rows.begin(), rows.end(), byDisplayName);
    return rows;
}

bool PresetFSFolder::hasPresets()
{
    const ModulePresetList* list = getPresetList();
    return directoryExists() && !presetFiles(mFSPath, list ? list->getListType() : 0, true).empty();
}

// Needs no directory test of its own: presetFiles() returns nothing for a missing directory, which
// makes the count 0.
uint32_t PresetFSFolder::getPresetCount()
{
    const ModulePresetList* list = getPresetList();
    return uint32_t(presetFiles(mFSPath, list ? list->getListType() : 0, false).size());
}

// Destroys the old child folders first, so pointers to them or to anything below them are invalid
// after this call.
void PresetFSFolder::scanSubfolders()
{
    removeAllChildren();
    std::error_code error;
    for (fs::directory_iterator it(mFSPath, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        // is_directory follows links, so linked directories become folders as well. That is why
        // the ancestor test has to come next.
        if (!it->is_directory(typeError))
            continue;
        const std::string path = it->path().string();
        if (isLinkToAncestor(path)) {
            debugPrint(KT_LogLevel::warning, "Warning: skipping linked folder %s: it leads back to a folder above it\n", path.c_str());
            continue;
        }
        addChild(std::make_unique<PresetFSFolder>(it->path().filename().string(), path, true));
    }
    sortChildrenByName();
}

// Only builds the object, which the caller owns. Nothing is created on disk and nothing is added
// to the children.
std::unique_ptr<PresetFileFolder> PresetFSFolder::createSubfolder(const std::string& name, const std::string& fsPath)
{
    return std::make_unique<PresetFSFolder>(name, fsPath, true);
}

// ---------------------------------------------------------------------------------------------------------------

PresetDBFolder::PresetDBFolder(std::string name, std::string fsPath)
    : PresetFileFolder(std::move(name), std::move(fsPath))
{
}

void PresetDBFolder::setTreePath(const std::string& treePath)
{
    PresetFileFolder::setTreePath(treePath);
    // The path is bound as a value when the query runs, so quotes in folder names need no
    // escaping. Equality selects presets directly in this folder, not those in subfolders. Until a
    // tree path is set the condition is empty, which the query methods below take as "nothing to
    // ask".
    mPathCondition = "p.path = ?";
}

std::vector<PresetListItem> PresetDBFolder::getPresets()
{
    ModulePresetList* list = getPresetList();
    // The directory is checked as well, so a folder that has vanished from disk lists nothing even
    // while the database still has rows for its path.
    if (!list || mPathCondition.empty() || !list->getDatabase(0) || !directoryExists())
        return {};
    return queryPresetRows(KT_Presets::presetsQuery({ mPathCondition, { getTreePath() } }, list->showJunk(), std::nullopt));
}

// The number comes from the database alone, without a look at the disk. A missing database is
// handled in queryPresetCount(), which then returns 0.
uint32_t PresetDBFolder::getPresetCount()
{
    ModulePresetList* list = getPresetList();
    if (!list || mPathCondition.empty())
        return 0;
    return queryPresetCount(
        KT_Presets::presetsCountQuery({ mPathCondition, { getTreePath() } }, list->showJunk(), std::nullopt));
}

void PresetDBFolder::scanSubfolders()
{
    removeAllChildren();
    // The throwing iterator is used here, so an error ends the loop with a log line. Children
    // added before the error stay.
    try {
        for (fs::directory_iterator it(mFSPath), end; it != end; ++it) {
            if (!it->is_directory())
                continue;
            const std::string path = it->path().string();
            if (isLinkToAncestor(path)) {
                debugPrint(KT_LogLevel::warning, "Warning: skipping linked folder %s: it leads back to a folder above it\n", path.c_str());
                continue;
            }
            addChild(std::make_unique<PresetDBFolder>(it->path().filename().string(), path));
        }
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::warning, "Warning: Can't access directory: %s error: %s\n", mFSPath.c_str(), e.what());
    }
    sortChildrenByName();
    // The cast holds because the children were cleared above and only PresetDBFolder objects were
    // added since. They already have their parent here, which the link test in their own scan
    // needs.
    for (const auto& child : mChildren)
        static_cast<PresetDBFolder&>(*child).scanSubfolders();
}

std::unique_ptr<PresetFileFolder> PresetDBFolder::createSubfolder(const std::string& name, const std::string& fsPath)
{
    return std::make_unique<PresetDBFolder>(name, fsPath);
}

void PresetDBFolder::createChildrenFromCache(const KT_Presets::DirCache* node)
{
    removeAllChildren();
    if (!node)
        return;
    for (const KT_Presets::DirCache& entry : node->children) {
        auto child = std::make_unique<PresetDBFolder>(fs::path(entry.fsPath).filename().string(), entry.fsPath);
        // The subtree is completed while the child is still detached, when addChild() computes no
        // positions. Attaching it to a folder in the tree then sets the paths and depths of the
        // whole subtree in one pass.
        child->createChildrenFromCache(&entry);
        addChild(std::move(child));
    }
    sortChildrenByName();
}

// ---------------------------------------------------------------------------------------------------------------
// Drops on a directory: the list's paste analysis decides what may happen

KT_DragDrop::DropFeedback PresetFileFolder::getDropOperation(KT_DragDrop::Session& session)
{
    using namespace KT_DragDrop;
    DropFeedback feedback;
    ModulePresetList* list = getPresetList();
    if (!list)
        return feedback;
    const ModulePresetList::ClipboardPasteInfo info = list->getClipboardPasteInfo(this, session.getClipboard());
    if (info.operations == 0)
        return feedback;
    // An operation has to be permitted by the drag source and by the paste analysis; either one
    // alone is not enough.
    const int allowed = session.getClipboard().getOperations();
    const bool copyAllowed = (allowed & info.operations & kOperationCopy) != 0;
    const bool moveAllowed = (allowed & info.operations & kOperationMove) != 0;
    const bool copyModifier = (session.getModifierFlags() & kModifierOption) != 0;
    const int items = int(info.itemCount);
    int offered = kOperationNone;
    bool duplicate = false;
    // The cases are tried in order and the first that fits all items wins. A mixed drag falls
    // through to the last branch.
    if (info.packedFolderCount == info.itemCount) {
        offered = kOperationGeneric;
    } else if (info.destinationFolderCount == info.itemCount) {
        if (copyModifier)
            offered = kOperationCopy;
    } else if (info.alreadyInFolderCount == info.itemCount) {
        // Moving items into the folder they are already in would change nothing, so only a copy
        // with Option held is offered, shown as "Duplicate".
        if (copyAllowed && copyModifier) {
            offered = kOperationCopy;
            feedback.validItems = items;
            duplicate = true;
        }
    } else {
        // Move is the default and Option turns it into a copy where that is permitted. With 5
        // items of which 2 are already here, a move reports 3 valid items and a copy all 5. This
        // branch and the next never both run.
        if (moveAllowed && !(copyModifier && copyAllowed)) {
            const int64_t newItems = info.itemCount - info.alreadyInFolderCount;
            feedback.validItems = int(newItems);
            // No move is offered when the new items are as many as the packed folders. With 3
            // items, 1 already here and 2 packed, the valid count is 2 but the offer stays empty.
            if (newItems != info.packedFolderCount)
                offered = kOperationMove | (copyAllowed ? kOperationCopy : kOperationNone);
        }
        if (copyAllowed && (copyModifier || !moveAllowed)) {
            if (items > 0)
                offered |= kOperationCopy;
            feedback.validItems = items;
        }
    }
    const int operation = session.selectOperation(feedback, offered, info.sameVolumeCount == info.itemCount);
    // The text follows the operation that was selected, not the ones offered. When none was
    // selected it stays null and the feedback goes back without text.
    const char* text = nullptr;
    if (operation == kOperationGeneric)
        text = "Unpack Into {folder}";
    else if (operation == kOperationMove)
        text = "Move To {folder}";
    else if (operation == kOperationCopy && duplicate)
        text = "Duplicate";
    else if (operation == kOperationCopy)
        text = info.packedFolderCount > 0 ? "Copy And Unpack To {folder}" : "Copy To {folder}";
    if (!text)
        return feedback;
    feedback.text = list->fillText(text, {});
    // "Duplicate" has no placeholder, so only the other texts pass the folder name along as their
    // argument.
    if (!duplicate) {
        feedback.argument = getExportName();
        feedback.argumentName = "folder";
    }
    return feedback;
}

std::vector<std::string> PresetFileFolder::handleDrop(KT_DragDrop::Session& session)
{
    ModulePresetList* list = getPresetList();
    if (!list)
        return {};
    // Carries out the operation held by the session. Unpacking (generic) goes through the same
    // call as a copy; for other values nothing happens and no paths are returned.
    switch (session.getOperation()) {
    case KT_DragDrop::kOperationCopy:
    case KT_DragDrop::kOperationGeneric:
        return list->copyFromClipboard(this, session.getClipboard());
    case KT_DragDrop::kOperationMove:
        return list->moveFromClipboard(this, session.getClipboard());
    default:
        return {};
    }
}
