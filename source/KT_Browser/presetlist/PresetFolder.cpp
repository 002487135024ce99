/*
 * Keeps the tree of preset folders: each folder owns its children, and its path and depth follow
 * from its place below the root. Attaching a folder through addChild() sets the parent and, once
 * the chain upwards reaches a root, recomputes positions for the whole attached subtree, which
 * also marks counts shown in names as stale. Folders reach the preset list, and through it the
 * database, by asking their parents, so a detached folder finds neither and its queries come back
 * empty. Query results pass through queryPresetRows() and queryPresetCount(), which log database
 * errors instead of passing them on. The search folders at the end turn stored searches into child
 * folders, each of which builds its query from its own search item and the current display root.
 */
#include "PresetFolder.h"

#include "KT_Cocoa.h"
#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_PresetDatabase.h"
#include "KT_PresetQueries.h"
#include "KT_SearchItem.h"
#include "KT_SearchList.h"
#include "KT_SearchQueries.h"
#include "KT_Tags.h"
#include "KT_ViewMan.h"
#include "ModulePresetList.h"

#include <algorithm>
#include <atomic>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The tree path from the names up to the top; the stored paths of the ancestors are not read.
std::string computedTreePath(const PresetFolder* folder)
{
    // For "/", "Bass" and "Deep" the steps give "/", "/Bass" and "/Bass/Deep". The root's name
    // already ends in a slash, so none is added after it.
    std::string left = folder->getParent() ? computedTreePath(folder->getParent()) : std::string();
    if (!left.empty() && left.back() != '/')
        left += '/';
    return left + folder->getName();
}

} // namespace

namespace {
// Lets a reader notice a change by comparing the number with the one it saw before. Relaxed order
// is enough for the number itself, but it does not make other data written before the change
// visible to another thread.
std::atomic<uint64_t> gCountWatchGeneration { 0 };
}

uint64_t PresetFolder::countWatchGeneration() { return gCountWatchGeneration.load(std::memory_order_relaxed); }

void PresetFolder::noteCountWatchChange() { gCountWatchGeneration.fetch_add(1, std::memory_order_relaxed); }

PresetFolder::PresetFolder(std::string name)
    : mName(std::move(name))
{
}

PresetFolder::~PresetFolder() = default;

void PresetFolder::dumpTree()
{
    dump();
    for (const auto& child : mChildren)
        child->dumpTree();
}

void PresetFolder::dump()
{
    debugPrint("%d - %s", mDepth, mName.c_str());
}

// Starts at the parent, because a folder's own collapsed state hides only what is below it. The
// root is left out, so its direct children don't depend on it being expanded.
bool PresetFolder::isVisible() const
{
    for (const PresetFolder* f = mParent; f && !f->isRoot(); f = f->mParent)
        if (!f->isExpanded())
            return false;
    return !isHiddenInTree();
}

std::string PresetFolder::getRecycleMenuItemName() const
{
    // Without a list or view manager the English text is returned. Menu handling compares against
    // this result, so both sides have to get the text from here.
    const ModulePresetList* list = getPresetList();
    KT_ViewMan* viewManager = list ? list->getViewManager() : nullptr;
    return viewManager ? viewManager->translate("Move to Trash") : "Move to Trash";
}

void PresetFolder::addRecycleMenuItem(KT_Menu::Menu* menu, vecT<float>*, unsigned)
{
    // The base offers the item only as a disabled entry with an empty action; folders that can be
    // recycled override this.
    if (menu)
        menu->addAction("Move to Trash", [] {})->setEnabled(false);
}

void PresetFolder::addFolderActionFor(KT_Menu::Menu* menu, const std::string& text, bool raw, bool enabled,
                                      std::function<void(PresetFolder&)> perform) const
{
    if (!menu)
        return;
    ModulePresetList* list = getPresetList();
    const std::string treePath = getTreePath();
    // The action keeps the tree path rather than a pointer to the folder, since a rescan may
    // destroy the folder while the menu is open. It looks the folder up when chosen and does
    // nothing if the path is gone. The list is held as a plain pointer and has to outlive the
    // action.
    menu->addAction(text, raw, [list, treePath, perform] {
            PresetFolder* root = list ? list->getRootFolder() : nullptr;
            if (PresetFolder* folder = root ? root->findDBPathInPresets(treePath) : nullptr)
                perform(*folder);
        })->setEnabled(enabled);
}

// The pointers are borrowed and become invalid when the children are removed or rebuilt.
std::vector<PresetFolder*> PresetFolder::getShownChildren() const
{
    std::vector<PresetFolder*> children;
    for (const auto& child : mChildren)
        children.push_back(child.get());
    return children;
}

void PresetFolder::setParent(PresetFolder* parent)
{
    mParent = parent;
    // A detached subtree gets no positions, as they would be wrong once it is attached. With a
    // null parent, a folder that is not a root keeps its old path and depth.
    for (const PresetFolder* f = this; f; f = f->mParent)
        if (f->isRoot()) {
            updateTreePosition();
            return;
        }
}

void PresetFolder::updateTreePosition()
{
    // The path is computed from the names, so after a rename one call on the renamed folder
    // corrects everything below it. The depth has to be set before the loop, because each child
    // adds 1 to it.
    setTreePath(computedTreePath(this));
    mDepth = mParent ? mParent->mDepth + 1 : 0;
    for (const auto& child : mChildren)
        child->updateTreePosition();
}

// Walks in the order of the rows, parents before children. With A expanded and holding A1 and A2,
// followed by B, the steps are A, A1, A2, B and then null. Hidden folders are not skipped.
PresetFolder* PresetFolder::getNext(bool ignoreCollapsed) const
{
    if (!mChildren.empty() && (mExpanded || ignoreCollapsed))
        return mChildren.front().get();
    // After the last child, climbs until a folder has a sibling behind it. From A2 this goes up to
    // A and returns B.
    for (const PresetFolder* f = this; f->mParent; f = f->mParent) {
        const auto& siblings = f->mParent->mChildren;
        const auto at = std::find_if(siblings.begin(), siblings.end(), [f](const auto& c) { return c.get() == f; });
        if (at != siblings.end() && at + 1 != siblings.end())
            return (at + 1)->get();
    }
    return nullptr;
}

PresetFolder* PresetFolder::getPrevious(bool ignoreCollapsed) const
{
    if (!mParent)
        return nullptr;
    const auto& siblings = mParent->mChildren;
    const auto at = std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
    // Before the first sibling comes the parent, except for the root, which is not handed out as a
    // row: the first folder below it has no predecessor.
    if (at == siblings.begin() || at == siblings.end())
        return mParent->isRoot() ? nullptr : mParent;
    PresetFolder* f = (at - 1)->get();
    // The row above a folder is the last open one inside the previous sibling. Going back from B
    // gives A2 while A is expanded and A itself while it is collapsed.
    while (!f->mChildren.empty() && (f->mExpanded || ignoreCollapsed))
        f = f->mChildren.back().get();
    return f;
}

PresetFolder* PresetFolder::getFirstChild() const
{
    return mChildren.empty() ? nullptr : mChildren.front().get();
}

PresetFolder* PresetFolder::getLastChild() const
{
    return mChildren.empty() ? nullptr : mChildren.back().get();
}

// From a folder at depth 3, asking for depth 1 climbs two parents. A depth at or beyond its own
// returns the folder itself, and a negative one ends at the top, so the result is never null.
PresetFolder* PresetFolder::getAncestorAtDepth(int depth) const
{
    const PresetFolder* f = this;
    while (f->mParent && depth < f->mDepth)
        f = f->mParent;
    return const_cast<PresetFolder*>(f);
}

// Looks only below this folder, never at the folder itself. Names may repeat in the tree, in which
// case the first match in the order of findFolderIf() wins.
PresetFolder* PresetFolder::find(const std::string& name, bool fileFoldersOnly) const
{
    return findFolderIf([&](const PresetFolder& f) { return f.getName() == name && (!fileFoldersOnly || f.isFileFolder()); });
}

PresetFolder* PresetFolder::findDBPathInPresets(const std::string& path, bool fileFoldersOnly) const
{
    // Comparing as paths makes "/a//b" equal to "/a/b", while a trailing slash still counts as a
    // difference. The disk is not asked and links are not resolved.
    const fs::path wanted(path);
    const auto fits = [&](const PresetFolder& f) {
        return (!fileFoldersOnly || f.isFileFolder()) && fs::path(f.getTreePath()) == wanted;
    };
    // The folder itself first, so the root's own path finds the root.
    if (fits(*this))
        return const_cast<PresetFolder*>(this);
    return findFolderIf(fits);
}

PresetFolder* PresetFolder::findFSPathInPresets(const std::string& path) const
{
    const fs::path wanted(path);
    return findFolderIf([&](const PresetFolder& f) {
        // Only folders backed by a directory can match. This folder itself is not tested, unlike
        // in findDBPathInPresets().
        const auto* file = dynamic_cast<const PresetFileFolder*>(&f);
        return file && fs::path(file->getFSPath()) == wanted;
    });
}

uint32_t PresetFolder::countDescendants(bool all) const
{
    uint32_t count = 0;
    // A collapsed child counts as 1 without its contents unless all is set. With A collapsed over
    // 2 folders and B expanded over 3, the result is 5, or 7 with all. Whether this folder is
    // expanded plays no part.
    for (const auto& child : mChildren)
        count += 1 + (all || child->isExpanded() ? child->countDescendants(all) : 0);
    return count;
}

std::vector<std::string> PresetFolder::getPresetPaths()
{
    std::vector<std::string> paths;
    for (const PresetListItem& row : getPresets())
        paths.push_back(row.getPath());
    return paths;
}

ModulePresetList* PresetFolder::getPresetList() const
{
    return mParent ? mParent->getPresetList() : nullptr;
}

bool PresetFolder::containsPresets()
{
    // The base knows no presets of its own and only asks its children; folder kinds with their own
    // presets add that test.
    return std::any_of(mChildren.begin(), mChildren.end(), [](const auto& c) { return c->containsPresets(); });
}

const std::vector<std::string>& PresetFolder::getFolderMenuItemNames() const
{
    // Static, because the method returns a reference that has to stay valid after the call.
    static const std::vector<std::string> kNone;
    return kNone;
}

PresetFolder* PresetFolder::addChild(std::unique_ptr<PresetFolder> child)
{
    // The parent is set before the child enters the list, so its path, depth and, for disk
    // folders, its own scan are done by the time others can find it here. The child must not be
    // null. It goes to the end, and callers that want order sort afterwards.
    child->setParent(this);
    mChildren.push_back(std::move(child));
    return mChildren.back().get();
}

void PresetFolder::removeChild(PresetFolder* child)
{
    // Only direct children are found; for any other pointer nothing happens. After a match the
    // folder and everything below it are destroyed on return.
    const auto at = std::find_if(mChildren.begin(), mChildren.end(), [child](const auto& c) { return c.get() == child; });
    if (at == mChildren.end())
        return;
    // Taken out of the list before it is destroyed, so its destructor never sees itself among the children.
    std::unique_ptr<PresetFolder> owned = std::move(*at);
    mChildren.erase(at);
}

void PresetFolder::removeAllChildren()
{
    // The swap empties the list before the first child is destroyed, so code that runs during
    // destruction sees a folder without children.
    std::vector<std::unique_ptr<PresetFolder>> old;
    old.swap(mChildren);
}

void PresetFolder::forEachFolder(const std::function<void(PresetFolder&)>& visit)
{
    // Uses its own stack instead of recursion and starts with this folder. Children are read after
    // the visit, so the visitor may change those of the folder it was given, but it must not
    // destroy folders still waiting on the stack. Later siblings are visited first.
    std::vector<PresetFolder*> pending { this };
    while (!pending.empty()) {
        PresetFolder* f = pending.back();
        pending.pop_back();
        visit(*f);
        for (const auto& child : f->mChildren)
            pending.push_back(child.get());
    }
}

PresetFolder* PresetFolder::findFolderIf(const std::function<bool(const PresetFolder&)>& predicate) const
{
    // All direct children are tested before any of them is searched deeper, so a near match beats
    // one inside an earlier sibling. Below that the search takes one subtree at a time, so a deep
    // match under the first child comes before a shallower one under the second.
    for (const auto& child : mChildren)
        if (predicate(*child))
            return child.get();
    for (const auto& child : mChildren)
        if (PresetFolder* found = child->findFolderIf(predicate))
            return found;
    return nullptr;
}

// A folder contains itself, and null is contained in none. A caller that wants only real
// descendants has to exclude equality.
bool PresetFolder::contains(const PresetFolder* folder) const
{
    for (const PresetFolder* f = folder; f; f = f->mParent)
        if (f == this)
            return true;
    return false;
}

void PresetFolder::expandParents()
{
    for (PresetFolder* f = mParent; f; f = f->mParent)
        if (!f->isExpanded())
            f->setExpanded(true);
}

bool PresetFolder::isHiddenInTree() const
{
    for (const PresetFolder* f = this; f; f = f->mParent)
        if (f->isHidden())
            return true;
    return false;
}

KT_Graphic* PresetFolder::loadFolderIcon(KT_ViewMan* viewManager, bool wanted, const std::string& iconName)
{
    if (!wanted || !viewManager)
        return nullptr;
    // For "BrowserIcon-FileFolder" this tries "BrowserIcon-FileFolder.svg", then the ".SVG"
    // spelling, then the bare name, and takes the first the theme knows.
    for (const char* suffix : { ".svg", ".SVG", "" })
        if (KT_Graphic* icon = viewManager->findGraphicInTheme((iconName + suffix).c_str()))
            return icon;
    return nullptr;
}

void PresetFolder::sortChildrenByName()
{
    // Stable, so folders whose names compare equal keep the order in which they were added.
    std::stable_sort(mChildren.begin(), mChildren.end(), [](const auto& a, const auto& b) {
        return KT_Cocoa::localizedCompare(a->getName(), b->getName()) < 0;
    });
}

// An empty result can mean no match, no database or a failed query; only the log tells the last
// one apart.
std::vector<PresetListItem> PresetFolder::queryPresetRows(const KT_Presets::BoundQuery& query)
{
    ModulePresetList* list = getPresetList();
    KT_Presets::Database* database = list ? list->getDatabase(0) : nullptr;
    if (!database)
        return {};
    try {
        auto records = database->queryPresetsWithBindings(query.sql, query.bindings,
                                                          [](const KT_Presets::PresetRecord& a, const KT_Presets::PresetRecord& b) {
                                                              return KT_Cocoa::localizedCompare(a.name, b.name) < 0;
                                                          });
        return PresetListItem::fromRecords(records, this);
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "sqlite error:%s", e.what());
        return {};
    }
}

std::vector<PresetListItem> PresetFolder::getPresetsStep(const std::optional<KT_Presets::ListKey>& after, std::size_t)
{
    // By default the first step delivers the complete list whatever count was asked for, and each
    // later step is empty, which ends a caller's loop.
    return after ? std::vector<PresetListItem>() : getPresets();
}

uint32_t PresetFolder::queryPresetCount(const KT_Presets::BoundQuery& query)
{
    ModulePresetList* list = getPresetList();
    KT_Presets::Database* database = list ? list->getDatabase(0) : nullptr;
    if (!database)
        return 0;
    try {
        // Clamped before the conversion, since -1 would otherwise become 4294967295.
        return uint32_t(std::max<int64_t>(0, database->queryCountWithBindings(query.sql, query.bindings)));
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "sqlite error:%s", e.what());
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------------------------

std::string PresetFolderWithCountInName::getDisplayName() const
{
    // An empty cached name means it must be built again. That happens on the next request, so
    // marking many folders stale costs little.
    if (mDisplayName.empty())
        updateDisplayName();
    return mDisplayName;
}

void PresetFolderWithCountInName::updateDisplayName() const
{
    // A label "Bass" with 12 presets reads "Bass (12)", or "Bass (*)" while the count is stale.
    mDisplayName = getLabel() + (mCountStale ? std::string(" (*)") : " (" + std::to_string(mCount) + ")");
}

void PresetFolderWithCountInName::updateTreePosition()
{
    PresetFolder::updateTreePosition();
    // A count taken at the old position may not fit the new one, so it is dropped whenever the
    // folder moves or is attached.
    markCountStale();
}

void PresetFolderWithCountInName::markCountStale()
{
    // Both steps belong together: without clearing the name, the old number would stay on screen
    // although the count is marked stale.
    mDisplayName.clear();
    setCountStale();
}

bool PresetFolderWithCountInName::containsPresets()
{
    // Uses the stored count even when it is stale, so this question never starts a query.
    return mCount != 0 || PresetFolder::containsPresets();
}

void PresetFolderWithCountInName::refreshCount()
{
    mCountStale = false;
    mCount = int32_t(getPresetCount());
    // Comes last because the name is built from the flag and the count set above. A failed query
    // has returned 0 by then and is shown as "(0)".
    updateDisplayName();
}

// ---------------------------------------------------------------------------------------------------------------

PresetRootFolder::PresetRootFolder(ModulePresetList* owner)
    : PresetFolder("/")
    , mOwner(owner)
{
    // The root has no parent whose attaching would set its path, so it sets its own. Being
    // expanded from the start lets getNext() step from it into its children.
    mTreePath.assign(1, '/');
    mExpanded = true;
}

// ---------------------------------------------------------------------------------------------------------------

PresetSearchFolder::PresetSearchFolder(std::string name, std::shared_ptr<KT_Presets::SearchList> list, int kind)
    : PresetFolder(std::move(name))
    , mList(std::move(list))
    , mKind(kind)
{
    mDraggable = false;
}

PresetSearchFolder::PresetSearchFolder(std::shared_ptr<KT_Presets::SearchList> list, int kind)
    : PresetSearchFolder(list ? list->getFolderName() : std::string(), list, kind)
{
}

void PresetSearchFolder::rebuildItems()
{
    removeAllChildren();
    if (!mList)
        return;
    // Keeps the order of the search list and skips null entries. All former item folders are
    // destroyed, so pointers to them must not be kept across this call.
    for (const auto& item : mList->getItems())
        if (item)
            addChild(std::make_unique<PresetSearchItemFolder>(item));
}

void PresetSearchFolder::setHidden(bool hidden)
{
    // The setting belongs to the list, not to this object, so it outlasts a rebuilt folder. While
    // detached, the call has no effect and isHidden() reports false.
    if (ModulePresetList* list = getPresetList()) {
        if (mKind == 1)
            list->setHideSearchHistoryFolder(hidden ? 1 : 0);
        else
            list->setHideSavedSearchesFolder(hidden ? 1 : 0);
    }
}

bool PresetSearchFolder::isHidden() const
{
    const ModulePresetList* list = getPresetList();
    return list && (mKind == 1 ? list->hideSearchHistoryFolder() : list->hideSavedSearchesFolder());
}

KT_Graphic* PresetSearchFolder::getIcon(KT_ViewMan* viewManager, bool wanted)
{
    if (!wanted || (mKind != 0 && mKind != 1))
        return nullptr;
    if (!mIcon)
        mIcon = loadFolderIcon(viewManager, wanted, mKind == 1 ? "BrowserIcon-SearchFolder" : "BrowserIcon-SavedSearch");
    return mIcon;
}

uint32_t PresetSearchFolder::getPresetCount()
{
    // This is the number of searches, not of the presets they find.
    return mList ? uint32_t(mList->getItems().size()) : 0;
}

PresetSearchItemFolder::PresetSearchItemFolder(std::string name, std::shared_ptr<KT_Presets::SearchItem> item)
    : PresetFolderWithCountInName(std::move(name))
    , mLabel(item ? item->name : std::string())
    , mItem(std::move(item))
{
}

PresetSearchItemFolder::PresetSearchItemFolder(std::shared_ptr<KT_Presets::SearchItem> item)
    : PresetSearchItemFolder(std::to_string(item ? item->ID : -1), item)
{
}

int64_t PresetSearchItemFolder::getItemID() const
{
    return mItem ? mItem->ID : -1;
}

PresetSearchFolder* PresetSearchItemFolder::getSearchFolder() const
{
    return dynamic_cast<PresetSearchFolder*>(mParent);
}

const std::string& PresetSearchItemFolder::getLabel() const
{
    static const std::string kAll = "all presets";
    // A search with neither a name nor any text gets this fixed label. It is static because a
    // reference is returned.
    return mLabel.empty() ? kAll : mLabel;
}

KT_Graphic* PresetSearchItemFolder::getIcon(KT_ViewMan* viewManager, bool wanted)
{
    return mParent ? mParent->getIcon(viewManager, wanted) : nullptr;
}

bool PresetSearchItemFolder::canRename() const
{
    const PresetSearchFolder* parent = getSearchFolder();
    return parent && parent->getKind() == 0;
}

void PresetSearchItemFolder::updateTreePosition()
{
    PresetFolderWithCountInName::updateTreePosition();
    // The text of an unnamed search needs the database's tags, which can be reached only once the
    // folder is in the tree, so the label is built again after attaching.
    updateLabel();
}

void PresetSearchItemFolder::updateLabel()
{
    // A name given to the search is kept; only an unnamed one gets a label made from its criteria.
    if (mItem && mItem->name.empty()) {
        const ModulePresetList* list = getPresetList();
        KT_Presets::Database* database = list ? list->getDatabase(0) : nullptr;
        if (database)
            mLabel = mItem->toSearchText(database->getTagsDescription(), 1);
    }
    markCountStale();
}

std::optional<KT_Presets::BoundQuery> PresetSearchItemFolder::query(bool count,
                                                                    const std::optional<KT_Presets::ListStep>& step) const
{
    ModulePresetList* list = getPresetList();
    KT_Presets::Database* database = list ? list->getDatabase(0) : nullptr;
    if (!database || !mItem)
        return std::nullopt;
    const PresetFolder* root = list->getDisplayRootFolder();
    int64_t rootTag = 0;
    // The flag is needed next to the tag because 0 is a valid tag: the junk folder, mark 0,
    // returns it. Without the flag, that root would look like one without a tag.
    bool underTag = false;
    if (const std::optional<int64_t> tag = root ? root->getTagID() : std::nullopt) {
        rootTag = *tag;
        underTag = true;
    }
    const KT_Tags::Description& tags = database->getTagsDescription();
    // The step applies only to the list query; a count covers the whole result.
    return count ? KT_Presets::buildCountQuery(*mItem, tags, rootTag, underTag, list->getDisplayRootPath(),
                                               list->showJunk())
                 : KT_Presets::buildListQuery(*mItem, tags, rootTag, underTag, list->getDisplayRootPath(),
                                              list->showJunk(), step);
}

uint32_t PresetSearchItemFolder::getPresetCount()
{
    // Covers the building of the statement, which happens outside the error handling of
    // queryPresetCount().
    try {
        const auto statement = query(true);
        return statement ? queryPresetCount(*statement) : 0;
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "PresetSearch getPresetCount error:%s", e.what());
        return 0;
    }
}

std::vector<PresetListItem> PresetSearchItemFolder::getPresetsStep(const std::optional<KT_Presets::ListKey>& after,
                                                                   std::size_t count)
{
    try {
        // A search that matches much of the library fills the step from the next presets by name alone.
        const auto window = query(false, KT_Presets::ListStep { after, count, KT_Presets::listStepWindow(count) });
        if (!window)
            return {};
        std::vector<PresetListItem> rows = queryPresetRows(*window);
        // A full step from the window is used as it is. If 100 presets are wanted and the window
        // yields 40, those rows are dropped and the query below starts again from the same key
        // without a window, so nothing appears twice. A failed first query takes the same way,
        // since it returns no rows.
        if (countPresets(rows) >= count)
            return rows;
        const auto statement = query(false, KT_Presets::ListStep { after, count, 0 });
        return statement ? queryPresetRows(*statement) : std::vector<PresetListItem>();
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "PresetSearch getPresets error:%s", e.what());
        return {};
    }
}

std::vector<PresetListItem> PresetSearchItemFolder::getPresets()
{
    try {
        // No step is passed, so the whole result is loaded at once; getPresetsStep() is the way to
        // read a large search in portions.
        const auto statement = query(false);
        return statement ? queryPresetRows(*statement) : std::vector<PresetListItem>();
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "PresetSearch getPresets error:%s", e.what());
        return {};
    }
}
