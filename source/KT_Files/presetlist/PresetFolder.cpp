/*
 * Keeps the preset folder tree in order and produces the rows each folder shows. A parent owns its
 * children, while each child holds a plain mParent pointer set by addChild; paths, depth, hidden
 * state and the owning list are all found by climbing it. File folders read their rows from a
 * directory, and database folders ask the database of the list that getOwner reaches through the
 * root. A folder therefore has to hang under a PresetRootFolder before its rows can follow that
 * list's type and junk setting.
 */
#include "PresetFolder.h"

#include "KT_DirCache.h"
#include "KT_PresetDatabase.h"
#include "KT_PresetFormats.h"
#include "KT_PresetQueries.h"
#include "KT_SearchItem.h"
#include "ModulePresetList.h"

#include <algorithm>
#include <deque>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

bool byName(const PresetListItem& a, const PresetListItem& b)
{
    // The extension breaks ties, so two files with the same stem keep a fixed order even though
    // std::sort is not stable.
    return a.getName() != b.getName() ? a.getName() < b.getName() : a.getExtension() < b.getExtension();
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Rows

PresetListItem::PresetListItem(int64_t presetID, std::string name, std::string extension, std::string fsPath,
                               std::string dbPath, int favourite)
    : mPresetID(presetID)
    , mName(std::move(name))
    , mExtension(std::move(extension))
    , mFSPath(std::move(fsPath))
    , mDBPath(std::move(dbPath))
    , mFavourite(favourite)
{
}

PresetListItem::PresetListItem(const KT_Presets::PresetRecord& record)
    : PresetListItem(record.presetID, record.name, record.extension, record.fsPath, record.dbPath, record.favourite)
{
}

std::string PresetListItem::getPath() const
{
    return (fs::path(mFSPath) / (mName + mExtension)).string();
}

// ---------------------------------------------------------------------------------------------------------------
// The tree

PresetFolder::PresetFolder(std::string name)
    : mName(std::move(name))
{
}

PresetFolder::~PresetFolder() = default;

std::string PresetFolder::getTreePath() const
{
    // A folder without a parent answers "/" whatever its name, so the path of a detached folder
    // means nothing until addChild ran. Testing for "/" below avoids a double slash: "User" under
    // the root gives "/User", and "Bass" below that gives "/User/Bass".
    if (!mParent)
        return "/";
    const std::string parent = mParent->getTreePath();
    return parent == "/" ? "/" + mName : parent + "/" + mName;
}

int PresetFolder::getDepth() const
{
    int depth = 0;
    for (const PresetFolder* f = mParent; f; f = f->mParent)
        ++depth;
    return depth;
}

// The child must not be null. The returned pointer is borrowed and dies when the child is removed
// or this folder is destroyed.
PresetFolder* PresetFolder::addChild(std::unique_ptr<PresetFolder> child)
{
    child->mParent = this;
    mChildren.push_back(std::move(child));
    return mChildren.back().get();
}

void PresetFolder::removeChild(PresetFolder* child)
{
    // Compares addresses, so a pointer that is no direct child changes nothing. After a match,
    // child and everything below it are gone and must not be used again.
    mChildren.erase(std::remove_if(mChildren.begin(), mChildren.end(), [child](const auto& c) { return c.get() == child; }),
                    mChildren.end());
}

void PresetFolder::removeAllChildren()
{
    mChildren.clear();
}

void PresetFolder::expandParents()
{
    for (PresetFolder* f = mParent; f; f = f->mParent)
        f->mExpanded = true;
}

bool PresetFolder::isHiddenInTree() const
{
    for (const PresetFolder* f = this; f; f = f->mParent)
        if (f->mHidden)
            return true;
    return false;
}

// Walks parent before children: for a root with A (holding A1, A2) and B the order is root, A, A1,
// A2, B. From A2 there is no later sibling, so the loop climbs to A and answers B; from B it
// reaches the root and answers null.
PresetFolder* PresetFolder::getNext() const
{
    if (!mChildren.empty())
        return mChildren.front().get();
    for (const PresetFolder* f = this; f->mParent; f = f->mParent) {
        const auto& siblings = f->mParent->mChildren;
        const auto at = std::find_if(siblings.begin(), siblings.end(), [f](const auto& c) { return c.get() == f; });
        if (at != siblings.end() && at + 1 != siblings.end())
            return (at + 1)->get();
    }
    return nullptr;
}

// The exact reverse of getNext: a first child answers its parent, otherwise the last, deepest
// folder of the sibling before it. In the tree root, A (A1, A2), B, the folder before B is A2, not
// A.
PresetFolder* PresetFolder::getPrevious() const
{
    if (!mParent)
        return nullptr;
    const auto& siblings = mParent->mChildren;
    const auto at = std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
    if (at == siblings.begin() || at == siblings.end())
        return mParent;
    PresetFolder* f = (at - 1)->get();
    while (!f->mChildren.empty())
        f = f->mChildren.back().get();
    return f;
}

PresetFolder* PresetFolder::find(const std::string& name, bool wholeSubtree, bool fileFoldersOnly) const
{
    const auto fits = [&](const PresetFolder& f) { return f.mName == name && (!fileFoldersOnly || f.isFileFolder()); };
    if (!wholeSubtree) {
        for (const auto& c : mChildren)
            if (fits(*c))
                return c.get();
        return nullptr;
    }
    return findFolderIf(fits);
}

// Keeps the longest tree path that is a whole-component prefix of path. For "/User/Bass/Deep" with
// allowUp, "/User/Bass" (10 characters) beats "/User" (5), while "/User/Ba" is refused because the
// character after it is "s" and not "/".
PresetFolder* PresetFolder::findDBPathInPresets(const std::string& path, bool allowUp) const
{
    PresetFolder* best = nullptr;
    size_t bestLength = 0;
    const_cast<PresetFolder*>(this)->forEachFolder([&](PresetFolder& f) {
        // forEachFolder can't be stopped early, so once the exact folder is found the remaining
        // visits do nothing. This also keeps the first of several folders with the same path.
        if (best && best->getTreePath() == path)
            return;
        const std::string tree = f.getTreePath();
        if (tree == path) {
            best = &f;
            bestLength = tree.size();
        } else if (allowUp && tree.size() > bestLength && path.rfind(tree, 0) == 0
                   && (tree == "/" || path[tree.size()] == '/')) {
            best = &f;
            bestLength = tree.size();
        }
    });
    return best;
}

PresetFolder* PresetFolder::findFSPathInPresets(const std::string& path) const
{
    return findFolderIf([&](const PresetFolder& f) {
        // isFileFolder has to be tested first, as it is what makes the static_cast valid. Paths
        // are compared by component without touching the disk, so a doubled slash makes no
        // difference but a symbolic link is not resolved.
        return f.isFileFolder() && fs::path(static_cast<const PresetFileFolder&>(f).getFSPath()) == fs::path(path);
    });
}

bool PresetFolder::contains(const PresetFolder* folder) const
{
    for (const PresetFolder* f = folder; f; f = f->mParent)
        if (f == this)
            return true;
    return false;
}

void PresetFolder::forEachFolder(const std::function<void(PresetFolder&)>& visit)
{
    std::deque<PresetFolder*> queue { this };
    while (!queue.empty()) {
        PresetFolder* f = queue.front();
        queue.pop_front();
        visit(*f);
        for (const auto& c : f->mChildren)
            queue.push_back(c.get());
    }
}

// The folder it is called on is never tested itself, unlike in forEachFolder.
PresetFolder* PresetFolder::findFolderIf(const std::function<bool(const PresetFolder&)>& predicate) const
{
    for (const auto& c : mChildren)
        if (predicate(*c))
            return c.get();
    for (const auto& c : mChildren)
        if (PresetFolder* found = c->findFolderIf(predicate))
            return found;
    return nullptr;
}

void PresetFolder::refreshCount()
{
    // getPresets is virtual, so this costs a full directory read or database query for the folder.
    mCount = int64_t(getPresets().size());
    mCountStale = false;
}

ModulePresetList* PresetFolder::getOwner() const
{
    const PresetFolder* root = this;
    while (root->mParent)
        root = root->mParent;
    // A detached subtree ends in some other folder class, which gives null here, so callers must
    // be ready to work without a list.
    const auto* owner = dynamic_cast<const PresetRootFolder*>(root);
    return owner ? owner->getOwnerList() : nullptr;
}

PresetRootFolder::PresetRootFolder(ModulePresetList* owner)
    : PresetFolder("")
    , mOwner(owner)
{
}

// ---------------------------------------------------------------------------------------------------------------
// File folders

PresetFileFolder::PresetFileFolder(std::string name, std::string fsPath)
    : PresetFolder(std::move(name))
    , mFSPath(std::move(fsPath))
{
}

bool PresetFileFolder::directoryExists() const
{
    if (ModulePresetList* list = getOwner())
        return list->checkDirectoryExists(mFSPath);
    std::error_code error;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // existing.
    return fs::exists(fs::symlink_status(mFSPath, error));
}

void PresetFileFolder::createDirectoryIfMissing() const
{
    std::error_code error;
    fs::create_directories(mFSPath, error);
}

void PresetFileFolder::rescanSubfolders()
{
    // Destroys the whole subtree first, so folder pointers into it are invalid after a rescan,
    // even for directories that are still there.
    removeAllChildren();
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(mFSPath, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        const std::string name = it->path().filename().string();
        if (!name.empty() && name[0] != '.' && it->is_directory(typeError))
            names.push_back(name);
    }
    // Directory iteration has no defined order, so the names are collected and sorted before any
    // child is made.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        auto child = std::make_unique<PresetFSFolder>(name, (fs::path(mFSPath) / name).string());
        child->rescanSubfolders();
        addChild(std::move(child));
    }
}

std::vector<PresetListItem> PresetFileFolder::getPresets()
{
    std::vector<PresetListItem> rows;
    if (!directoryExists())
        return rows;
    const ModulePresetList* list = getOwner();
    // Without an owning list the files are filtered as for list type 0.
    const int listType = list ? list->getListType() : 0;
    std::error_code error;
    for (fs::directory_iterator it(mFSPath, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        const fs::path& path = it->path();
        if (!it->is_regular_file(typeError) || !KT_Presets::isNotResourceForkFile(path.string())
            || !KT_Presets::isPresetExtensionForListType(listType, path.string()))
            continue;
        // The ID is 0 because these rows come from disk, not from a database record. Only the last
        // extension is split off, so "Bass.v2.abc" becomes "Bass.v2" and ".abc", which getPath
        // joins again.
        rows.emplace_back(0, path.stem().string(), path.extension().string(), mFSPath, getTreePath());
    }
    std::sort(rows.begin(), rows.end(), byName);
    return rows;
}

void PresetFileFolder::refreshCount()
{
    PresetFolder::refreshCount();
}

PresetDBFolder::PresetDBFolder(std::string name, std::string fsPath, std::string dbPath)
    : PresetFileFolder(std::move(name), std::move(fsPath))
    , mDBPath(std::move(dbPath))
{
}

void PresetDBFolder::createChildrenFromCache(const KT_Presets::DirCache& node)
{
    removeAllChildren();
    for (const KT_Presets::DirCache& entry : node.children) {
        // The name is only the last component, "Bass" for "/User/Bass"; the full database path is
        // passed on separately because it serves as the child's tree path.
        const std::string name = fs::path(entry.dbPath).filename().string();
        auto child = std::make_unique<PresetDBFolder>(name, entry.fsPath, entry.dbPath);
        child->createChildrenFromCache(entry);
        addChild(std::move(child));
    }
}

std::vector<PresetListItem> PresetDBFolder::getPresets()
{
    ModulePresetList* list = getOwner();
    KT_Presets::Database* database = list ? list->getDatabase(0) : nullptr;
    // Without a list or database the rows come from the directory instead, and then carry no
    // database ID.
    if (!database)
        return PresetFileFolder::getPresets();
    // Matches the path exactly, which keeps presets of sub-folders out. The path is bound rather
    // than pasted into the SQL, so quotes in folder names do no harm.
    KT_Presets::BoundQuery condition { "p.path = ?", { mDBPath } };
    const KT_Presets::BoundQuery query = KT_Presets::presetsQuery(condition, list->showJunk(), std::nullopt);
    std::vector<PresetListItem> rows;
    try {
        for (const auto& record : database->queryPresetsWithBindings(query.sql, query.bindings))
            if (KT_Presets::isPresetExtensionForListType(list->getListType(), record->extension))
                rows.emplace_back(*record);
    } catch (const std::exception&) {
        // A folder whose rows cannot be read shows none; the database logged the failure.
    }
    std::sort(rows.begin(), rows.end(), byName);
    return rows;
}

// ---------------------------------------------------------------------------------------------------------------
// Searches

PresetSearchFolder::PresetSearchFolder(std::string name, std::shared_ptr<KT_Presets::SearchList> list)
    : PresetFolder(std::move(name))
    , mList(std::move(list))
{
}

PresetSearchItemFolder::PresetSearchItemFolder(std::string name, std::shared_ptr<KT_Presets::SearchItem> item)
    : PresetFolder(std::move(name))
    , mItem(std::move(item))
{
}

int64_t PresetSearchItemFolder::getItemID() const
{
    return mItem ? mItem->ID : -1;
}

PresetSearchFolder* PresetSearchItemFolder::getSearchFolder() const
{
    // Null when the item is detached or its parent is another kind of folder.
    return dynamic_cast<PresetSearchFolder*>(mParent);
}
