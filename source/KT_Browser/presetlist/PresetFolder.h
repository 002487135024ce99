#pragma once
// The folder tree of a preset list: a root, directory folders ("Local",
// "User" and their sub-directories) and virtual folders (authors, banks,
// favourites, tags, searches...). A folder owns its children; its depth and
// tree path are computed once its parent chain reaches a root. The list keeps
// folders by tree path and resolves them again at each use. Main thread.

#include "KT_PresetQueries.h"
#include "KT_SearchQueries.h"
#include "PresetListItem.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class KT_Graphic;
class KT_ViewMan;
class ModulePresetList;
template <typename T>
struct vecT;

namespace KT_Menu {
class Menu;
}

namespace KT_Presets {
struct BoundQuery;
struct DirCache;
class SearchList;
struct SearchItem;
}

namespace KT_Clipboard {
class Clipboard;
class Item;
class Promiser;
}

namespace KT_DragDrop {
class Session;
struct DropFeedback;
}

class PresetFolder {
public:
    explicit PresetFolder(std::string name);
    virtual ~PresetFolder();
    PresetFolder(const PresetFolder&) = delete;
    PresetFolder& operator=(const PresetFolder&) = delete;

    /** The operations a drag of the folder offers: copy and the two private ones (52). */
    virtual int getDragOperationMask(int dragKind) const { (void)dragKind; return 52; }
    /** Appends one item describing the folder: dragKind 2 a promised packed folder named "<export name>.zip",
        else a promised folder under its cleaned export name with its tree path; both with the list's module
        descriptors. [main] */
    virtual void addClipboardItem(KT_Clipboard::Clipboard& clipboard, KT_Clipboard::Promiser* promiser, int dragKind);
    /** Makes the promised content of an item of this folder in the destination directory: a packed folder as
        a zip archive under a free name. Its path; empty when nothing could be made. [main] */
    virtual std::string fulfillPromise(const KT_Clipboard::Item& item, int type, const std::string& destination);
    /** Writes the folder's content at the destination: its preset files into that directory, each child into a
        directory of its cleaned export name; a file name taken there gets the next free number. Never replaces
        a file. False, logged, when something could not be written. [main] */
    virtual bool exportContent(const KT_Clipboard::Item& item, int type, const std::string& destination);
    /** What a drop of the session's items on the folder would do: the affected count, the text and the
        operation; "Not Allowed" and no operation by default. [main] */
    virtual KT_DragDrop::DropFeedback getDropOperation(KT_DragDrop::Session& session);
    /** Performs the drop: the paths it produced or changed, for the pane to select; none by default. [main] */
    virtual std::vector<std::string> handleDrop(KT_DragDrop::Session& session);
    /** The extra entry of the preset selector's options menu; empty for none. */
    virtual std::string getPresetMenuItems() { return {}; }
    virtual void handlePresetMenuItem(const std::vector<const PresetListItem*>&) {}
    /** Logs the folder, then every folder below it depth first. */
    virtual void dumpTree();
    /** One line "depth - name". */
    virtual void dump();
    virtual void setExpanded(bool expanded) { mExpanded = expanded; }
    virtual void setHidden(bool hidden) { mHidden = hidden; }
    /** Every ancestor below the root is expanded and nothing on the way up is hidden. */
    virtual bool isVisible() const;
    virtual const std::string& getName() const { return mName; }
    virtual bool isRoot() const { return false; }
    virtual std::string getDisplayName() const { return mName; }
    virtual KT_Graphic* getIcon(KT_ViewMan*, bool) { return nullptr; }
    virtual bool canRename() const { return false; }
    virtual bool canMove() const { return false; }
    virtual bool canCreateSubfolder() const { return false; }
    virtual bool canRecycle() const { return false; }
    /** "Move to Trash", translated. */
    virtual std::string getRecycleMenuItemName() const;
    /** Appends the recycle entry; the base's does nothing and is disabled. */
    virtual void addRecycleMenuItem(KT_Menu::Menu* menu, vecT<float>* position, unsigned modifiers);
    /** Appends an entry that, when chosen, finds the folder of this tree path again (the menu may outlive a
        rebuild of the tree) and runs perform on it when it is of kind F. [main] */
    template <class F>
    void addFolderAction(KT_Menu::Menu* menu, const std::string& text, bool raw, bool enabled,
                         std::function<void(F&)> perform) const
    {
        addFolderActionFor(menu, text, raw, enabled, [perform](PresetFolder& f) {
            if (auto* folder = dynamic_cast<F*>(&f))
                perform(*folder);
        });
    }
    virtual const std::string& getTreePath() const { return mTreePath; }
    virtual std::vector<PresetFolder*> getShownChildren() const;
    /** Stores the parent; once the chain reaches a root, computes the tree position of this subtree. */
    virtual void setParent(PresetFolder* parent);
    /** The next folder in display order; collapsed children are skipped unless ignoreCollapsed. Null at the end. */
    virtual PresetFolder* getNext(bool ignoreCollapsed) const;
    /** The previous folder in display order; null before the first child of the root. */
    virtual PresetFolder* getPrevious(bool ignoreCollapsed) const;
    /** Null without children. */
    virtual PresetFolder* getFirstChild() const;
    virtual PresetFolder* getLastChild() const;
    /** The ancestor at that depth, or this folder for its own depth and deeper. */
    virtual PresetFolder* getAncestorAtDepth(int depth) const;
    /** A folder of that name below this one (children first), a file folder when fileFoldersOnly. */
    virtual PresetFolder* find(const std::string& name, bool fileFoldersOnly = false) const;
    /** The folder below this one (or this one) whose tree path equals path, compared as paths. */
    virtual PresetFolder* findDBPathInPresets(const std::string& path, bool fileFoldersOnly = false) const;
    /** The file folder below this one whose directory is path. */
    virtual PresetFolder* findFSPathInPresets(const std::string& path) const;
    /** The rows below the folder with every folder open (all) or as expanded now. */
    virtual uint32_t countDescendants(bool all) const;
    virtual uint32_t getPresetCount() { return 0; }
    /** The folder's rows in its order. */
    virtual std::vector<PresetListItem> getPresets() { return {}; }
    /** Whether the list reads the rows in steps (getPresetsStep): a first screen at once, the rest on its tick. */
    virtual bool readsPresetsInSteps() const { return false; }
    /** Up to count presets of the folder's list after the key (the list's SQL order; from the start without one),
        the step's own rows in display order; fewer (or none) at the end. This base gives every row as the first
        step. */
    virtual std::vector<PresetListItem> getPresetsStep(const std::optional<KT_Presets::ListKey>& after, std::size_t count);
    virtual std::vector<std::string> getPresetPaths();
    virtual bool hasPresets() { return !getPresets().empty(); }
    /** Recomputes depth and tree path of this folder and everything below it. */
    virtual void updateTreePosition();

    // Change notifications the list passes to every folder; each kind rebuilds its own content.
    virtual void handleDatabaseReady() {}
    virtual void handleTagsChanged(bool) {}
    virtual void handleMetaDataChanged(int) {}
    virtual void handleDisplayRootChanged() {}
    virtual void handlePresetListChanged() {}
    virtual void handleSearchListChanged() {}
    virtual void handleSearchItemChanged() {}

    /** The list owning the tree; only the root knows it. Null for a detached folder or an ownerless root. */
    virtual ModulePresetList* getPresetList() const;
    /** Whether any child holds presets. */
    virtual bool containsPresets();
    virtual void rename(KT_ViewMan*, const std::string&) {}
    virtual bool addFolderMenuItems(KT_Menu::Menu*, vecT<float>*, unsigned) { return false; }
    virtual const std::vector<std::string>& getFolderMenuItemNames() const;
    virtual void handleFolderMenuItem(const std::string&, const std::vector<std::string>&) {}
    virtual bool canBeDisplayRoot() const { return false; }
    virtual const std::string& getExportName() const { return getName(); }
    virtual std::optional<int64_t> getTagID() const { return std::nullopt; }
    /** Clears the stale flag; folders showing a count recount. */
    virtual void refreshCount() { mCountStale = false; }
    virtual bool canStartDrag(int) const { return mDraggable; }
    virtual std::optional<std::string> getNewItemMenuText() const { return std::nullopt; }
    virtual std::vector<std::string> getValueNames() { return {}; }
    virtual std::string getTypeName() const = 0;
    virtual bool isHidden() const { return mHidden; }
    virtual const std::string& getLabel() const { return getName(); }
    virtual void setTreePath(const std::string& treePath)
    {
        noteCountWatchChange();
        mTreePath = treePath;
    }

    // Tree links -------------------------------------------------------------------------------------------------
    /** Attaches the child (its tree position computed when this folder hangs below a root), then appends it. */
    PresetFolder* addChild(std::unique_ptr<PresetFolder> child);
    /** Destroys a child and everything below it. */
    void removeChild(PresetFolder* child);
    void removeAllChildren();
    /** This folder, then every folder below it, each before its sub-folders; siblings last to first. The visit
        may replace the children of the folder it is given. */
    void forEachFolder(const std::function<void(PresetFolder&)>& visit);
    /** The direct children first, then each child's subtree in order; never this folder. */
    PresetFolder* findFolderIf(const std::function<bool(const PresetFolder&)>& predicate) const;
    /** This folder or one below it. */
    bool contains(const PresetFolder* folder) const;
    void expandParents();
    bool isHiddenInTree() const;
    /** The named icon (".svg", then ".SVG", then the bare name) from the view manager; null when not wanted. */
    static KT_Graphic* loadFolderIcon(KT_ViewMan* viewManager, bool wanted, const std::string& iconName);

    PresetFolder* getParent() const { return mParent; }
    int getDepth() const { return mDepth; }
    const std::vector<std::unique_ptr<PresetFolder>>& getChildren() const { return mChildren; }
    bool isExpanded() const { return mExpanded; }
    bool isShown() const { return mShown; }
    void setShown(bool shown)
    {
        if (shown != mShown)
            noteCountWatchChange();
        mShown = shown;
    }
    bool isCountStale() const { return mCountStale; }
    void setCountStale()
    {
        noteCountWatchChange();
        mCountStale = true;
    }
    /** Grows whenever a folder of any tree moves (a new tree path), becomes shown or hidden, or has its count
        made stale: while it stands still, a count refresh that found only hidden stale folders has nothing new
        to find (a folder made since is hidden until a paint shows it). [main] */
    static uint64_t countWatchGeneration();
    void setDraggable(bool draggable) { mDraggable = draggable; }
    /** A folder with a directory on disk. */
    virtual bool isFileFolder() const { return false; }
    /** A file folder whose directory is gone. */
    virtual bool isMissing() const { return false; }

protected:
    static void noteCountWatchChange();
    void addFolderActionFor(KT_Menu::Menu* menu, const std::string& text, bool raw, bool enabled,
                            std::function<void(PresetFolder&)> perform) const;
    /** Sorts the children by name the way the Finder orders names. */
    void sortChildrenByName();
    /** The rows of a preset statement on the list's database, sorted by name the way the Finder orders names;
        none without a database or when the statement fails (logged). */
    std::vector<PresetListItem> queryPresetRows(const KT_Presets::BoundQuery& query);
    /** The count of a count statement on the list's database; 0 without a database or when it fails (logged). */
    uint32_t queryPresetCount(const KT_Presets::BoundQuery& query);

    std::string mName;
    int32_t mDepth = 0;
    bool mExpanded = false;
    PresetFolder* mParent = nullptr;
    std::vector<std::unique_ptr<PresetFolder>> mChildren;
    std::string mTreePath;
    bool mShown = false;
    bool mCountStale = true;
    bool mDraggable = true;
    bool mHidden = false;
    KT_Graphic* mIcon = nullptr;
};

/** A folder whose row shows its preset count: "Pads (*)" until counted, then "Pads (12)". */
class PresetFolderWithCountInName : public PresetFolder {
public:
    using PresetFolder::PresetFolder;
    std::string getDisplayName() const override;
    bool containsPresets() override;
    void refreshCount() override;
    void updateDisplayName() const;
    int32_t getCount() const { return mCount; }
    /** The row shows " (*)" until the list's timer counts again. */
    void markCountStale();
    /** The base's steps, then the count is stale. */
    void updateTreePosition() override;
    // What the folder lists may have changed: counted again when next shown.
    void handleDatabaseReady() override { markCountStale(); }
    void handleTagsChanged(bool) override { markCountStale(); }
    void handleDisplayRootChanged() override { markCountStale(); }
    void handlePresetListChanged() override { markCountStale(); }

protected:
    mutable std::string mDisplayName;
    int32_t mCount = 0;
};

/** The root of a tree: tree path "/", depth 0, expanded; the only folder that knows its list. */
class PresetRootFolder : public PresetFolder {
public:
    explicit PresetRootFolder(ModulePresetList* owner);
    bool isRoot() const override { return true; }
    ModulePresetList* getPresetList() const override { return mOwner; }
    void updateTreePosition() override {}
    bool canBeDisplayRoot() const override { return true; }
    std::string getTypeName() const override { return ""; }

private:
    ModulePresetList* mOwner;
};

/** A folder backed by a directory on disk. */
class PresetFileFolder : public PresetFolder {
public:
    PresetFileFolder(std::string name, std::string fsPath);
    const std::string& getFSPath() const { return mFSPath; }
    bool isFileFolder() const override { return true; }
    /** Whether the directory exists; a vanished one marks the list for a folder rebuild. */
    bool directoryExists() const;
    bool isMissing() const override { return !directoryExists(); }
    /** Creates the directory with its missing parents. */
    void createDirectoryIfMissing() const;

    bool canBeDisplayRoot() const override { return true; }
    std::string getTypeName() const override { return "File Folder"; }
    /** Not at the top level and not "MIDI Programs". */
    bool canRename() const override;
    bool canMove() const override;
    bool canRecycle() const override;
    /** Down to depth 6. */
    bool canCreateSubfolder() const override;
    void rename(KT_ViewMan* viewManager, const std::string& newName) override;
    void addRecycleMenuItem(KT_Menu::Menu* menu, vecT<float>* position, unsigned modifiers) override;
    void handleFolderMenuItem(const std::string& text, const std::vector<std::string>& arguments) override;
    KT_Graphic* getIcon(KT_ViewMan* viewManager, bool wanted) override;
    bool containsPresets() override { return true; }
    /** Moves as well (54). */
    int getDragOperationMask(int) const override { return 54; }
    /** dragKind 2 as every folder; 0 and 1 the directory itself as a plain folder entry; others nothing. */
    void addClipboardItem(KT_Clipboard::Clipboard& clipboard, KT_Clipboard::Promiser* promiser, int dragKind) override;
    /** What pasting the drag here would do: unpack archives, move or copy items from elsewhere, duplicate items
        already here (with Option), labelled with the folder's export name. [main] */
    KT_DragDrop::DropFeedback getDropOperation(KT_DragDrop::Session& session) override;
    /** Copies (also unpacks) or moves the dragged items into the directory; the paths made. [main] */
    std::vector<std::string> handleDrop(KT_DragDrop::Session& session) override;

    /** Rebuilds the children from the directory. */
    virtual void scanSubfolders() = 0;
    /** A detached folder of the same kind. */
    virtual std::unique_ptr<PresetFileFolder> createSubfolder(const std::string& name, const std::string& fsPath) = 0;

protected:
    /** Whether the directory at path is this folder's or an ancestor's (a link back up the tree). */
    bool isLinkToAncestor(const std::string& path) const;
    void deleteThisFolder();

    std::string mFSPath;
};

/** A directory folder read straight from the file system: its subfolders and its files. */
class PresetFSFolder : public PresetFileFolder {
public:
    PresetFSFolder(std::string name, std::string fsPath, bool draggable = true);
    /** The base steps, then the directory's subfolders, so attaching reads the whole directory tree. */
    void updateTreePosition() override;
    std::vector<PresetListItem> getPresets() override;
    bool hasPresets() override;
    uint32_t getPresetCount() override;
    void scanSubfolders() override;
    std::unique_ptr<PresetFileFolder> createSubfolder(const std::string& name, const std::string& fsPath) override;
};

/** A directory folder of the preset database: subfolders from its folder cache (or the disk), presets from the
    database rows whose path is the folder's tree path. */
class PresetDBFolder : public PresetFileFolder {
public:
    PresetDBFolder(std::string name, std::string fsPath);
    void setTreePath(const std::string& treePath) override;
    std::vector<PresetListItem> getPresets() override;
    uint32_t getPresetCount() override;
    void scanSubfolders() override;
    std::unique_ptr<PresetFileFolder> createSubfolder(const std::string& name, const std::string& fsPath) override;
    /** Replaces the children by database folders built from the node's sub-nodes; none without a node. */
    void createChildrenFromCache(const KT_Presets::DirCache* node);
    const std::string& getDBPath() const { return getTreePath(); }

private:
    // The path is bound, never pasted into the statement: folder names come from disk and archives.
    std::string mPathCondition;
};

/** A folder holding the stored searches of one search list: kind 1 the search history, 0 the saved searches. */
class PresetSearchFolder : public PresetFolder {
public:
    PresetSearchFolder(std::string name, std::shared_ptr<KT_Presets::SearchList> list, int kind = 0);
    /** Named after the list's folder name. */
    PresetSearchFolder(std::shared_ptr<KT_Presets::SearchList> list, int kind);
    const std::shared_ptr<KT_Presets::SearchList>& getSearchList() const { return mList; }
    int getKind() const { return mKind; }
    std::string getTypeName() const override { return "Search"; }
    /** One folder per stored search, in the list's order. */
    void rebuildItems();
    void handleDatabaseReady() override { rebuildItems(); }
    void handleSearchListChanged() override { rebuildItems(); }
    /** "Hide Search History Folder" or "Hide Saved Searches Folder" of the list. */
    void setHidden(bool hidden) override;
    bool isHidden() const override;
    KT_Graphic* getIcon(KT_ViewMan* viewManager, bool wanted) override;
    /** The number of stored searches. */
    uint32_t getPresetCount() override;
    bool containsPresets() override { return getPresetCount() > 0; }
    /** The saved searches take one recent search dragged from the history: "Save Search '{searchType}'". */
    KT_DragDrop::DropFeedback getDropOperation(KT_DragDrop::Session& session) override;
    /** Saves the dragged recent search. No paths. */
    std::vector<std::string> handleDrop(KT_DragDrop::Session& session) override;

private:
    std::shared_ptr<KT_Presets::SearchList> mList;
    int mKind;
};

/** One stored search shown as a folder: its presets are the search's result below the display root. */
class PresetSearchItemFolder : public PresetFolderWithCountInName {
public:
    PresetSearchItemFolder(std::string name, std::shared_ptr<KT_Presets::SearchItem> item);
    /** Named after the item's ID. */
    explicit PresetSearchItemFolder(std::shared_ptr<KT_Presets::SearchItem> item);
    int64_t getItemID() const;
    /** The search it shows; kept while the folder lives, also when the list dropped it. */
    const std::shared_ptr<KT_Presets::SearchItem>& getItem() const { return mItem; }
    PresetSearchFolder* getSearchFolder() const;
    std::string getTypeName() const override { return "Search"; }
    bool canBeDisplayRoot() const override { return true; }
    /** The item's name, else its search text; "all presets" for an empty search. */
    const std::string& getLabel() const override;
    const std::string& getExportName() const override { return getLabel(); }
    KT_Graphic* getIcon(KT_ViewMan* viewManager, bool wanted) override;
    bool canRename() const override;
    bool containsPresets() override { return true; }
    uint32_t getPresetCount() override;
    std::vector<PresetListItem> getPresets() override;
    /** A search can match the whole library: its rows come in steps. */
    bool readsPresetsInSteps() const override { return true; }
    /** From a window of the library first (listStepWindow), else from the whole result. */
    std::vector<PresetListItem> getPresetsStep(const std::optional<KT_Presets::ListKey>& after, std::size_t count) override;
    /** "Save Search" for a recent search, "Delete" for a saved one. */
    bool addFolderMenuItems(KT_Menu::Menu* menu, vecT<float>* position, unsigned modifiers) override;
    void handleFolderMenuItem(const std::string& text, const std::vector<std::string>& arguments) override;
    /** Renames a saved search; a name that is no valid file name is refused with a message. */
    void rename(KT_ViewMan* viewManager, const std::string& newName) override;
    /** Moves the recent search into the saved searches under their lowest free ID and selects its new folder.
        This folder is destroyed on the way: nothing of it is touched afterwards. [main] */
    void handleSaveSearch();
    /** Deletes the saved search; the parent is selected while it still lists searches. This folder is destroyed
        on the way. [main] */
    void deleteSearch();
    void updateTreePosition() override;
    void handleDatabaseReady() override { updateLabel(); }
    void handleTagsChanged(bool) override { updateLabel(); }
    void handleMetaDataChanged(int) override { updateLabel(); }
    void handleDisplayRootChanged() override { updateLabel(); }
    void handlePresetListChanged() override { updateLabel(); }
    void handleSearchItemChanged() override { updateLabel(); }
    /** Takes the label from the item again and makes the count stale. */
    void updateLabel();

private:
    /** The statement of the search below the display root (with the root folder's tag); none without a database. */
    std::optional<KT_Presets::BoundQuery> query(bool count, const std::optional<KT_Presets::ListStep>& step = {}) const;

    std::string mLabel;
    std::shared_ptr<KT_Presets::SearchItem> mItem;
};
