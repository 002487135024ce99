#pragma once
// The preset folder tree of a preset list: a root, the file folders "Local"
// and "User" with their sub-directories, and virtual folders (favourites,
// tags, searches...). Folders are remembered by tree path, never by pointer,
// and resolved again at each use. This is the least tree the list needs; the
// virtual folder classes of the browser build on PresetFolder. Main thread.

#include "PresetListItem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ModulePresetList;

namespace KT_Presets {
struct DirCache;
class SearchList;
struct SearchItem;
}

class PresetFolder {
public:
    explicit PresetFolder(std::string name);
    virtual ~PresetFolder();
    PresetFolder(const PresetFolder&) = delete;
    PresetFolder& operator=(const PresetFolder&) = delete;

    const std::string& getName() const { return mName; }
    /** The parent's tree path followed by "/" and the name; "/" for the root. */
    virtual std::string getTreePath() const;
    PresetFolder* getParent() const { return mParent; }
    /** 0 for the root. */
    int getDepth() const;
    const std::vector<std::unique_ptr<PresetFolder>>& getChildren() const { return mChildren; }
    /** Appends a child it then owns; the child. */
    PresetFolder* addChild(std::unique_ptr<PresetFolder> child);
    /** Deletes a child folder and takes it out of the list. */
    void removeChild(PresetFolder* child);
    void removeAllChildren();

    bool isExpanded() const { return mExpanded; }
    void setExpanded(bool expanded) { mExpanded = expanded; }
    /** Expands every collapsed ancestor. */
    void expandParents();
    bool isShown() const { return mShown; }
    void setShown(bool shown) { mShown = shown; }
    bool isHidden() const { return mHidden; }
    void setHidden(bool hidden) { mHidden = hidden; }
    /** The folder or an ancestor is hidden. */
    bool isHiddenInTree() const;

    /** The next or previous folder in tree order, collapsed sub-trees included; null at the ends. */
    PresetFolder* getNext() const;
    PresetFolder* getPrevious() const;
    /** A folder of that name among the children, or in the whole subtree; with fileFoldersOnly only file folders. */
    PresetFolder* find(const std::string& name, bool wholeSubtree, bool fileFoldersOnly = false) const;
    /** The folder of the tree whose tree path is path (this one included); allowUp falls back to the nearest
        folder above a path that names none. */
    PresetFolder* findDBPathInPresets(const std::string& path, bool allowUp) const;
    /** The file folder showing the file-system folder path. */
    PresetFolder* findFSPathInPresets(const std::string& path) const;
    /** This folder or one below it. */
    bool contains(const PresetFolder* folder) const;
    /** This folder and every folder below it, breadth-first. */
    void forEachFolder(const std::function<void(PresetFolder&)>& visit);
    /** Direct children first, then each child's sub-tree in order. */
    PresetFolder* findFolderIf(const std::function<bool(const PresetFolder&)>& predicate) const;

    /** The folder's rows in its order. */
    virtual std::vector<PresetListItem> getPresets() { return {}; }
    virtual bool canBeDisplayRoot() const { return true; }
    virtual bool isFileFolder() const { return false; }
    /** A file folder whose directory is gone. */
    virtual bool isMissing() const { return false; }
    int64_t getCount() const { return mCount; }
    /** Recomputes the preset count and clears the stale flag. */
    virtual void refreshCount();
    bool isCountStale() const { return mCountStale; }

    // Change handlers: each folder class rebuilds its own content; the base does nothing.
    virtual void handleDatabaseReady() {}
    virtual void handleTagsChanged(bool) {}
    virtual void handleMetaDataChanged(int) {}
    virtual void handleDisplayRootChanged() {}
    virtual void handlePresetListChanged() {}
    virtual void handleSearchListChanged() {}
    virtual void handleSearchItemChanged() {}

    /** The list owning the tree (the root's owner). */
    ModulePresetList* getOwner() const;

protected:
    std::string mName;
    PresetFolder* mParent = nullptr;
    std::vector<std::unique_ptr<PresetFolder>> mChildren;
    bool mExpanded = false;
    bool mShown = true;
    bool mHidden = false;
    bool mCountStale = true;
    int64_t mCount = 0;
};

/** The root of a tree; its tree path is "/". */
class PresetRootFolder : public PresetFolder {
public:
    explicit PresetRootFolder(ModulePresetList* owner);
    std::string getTreePath() const override { return "/"; }
    ModulePresetList* getOwnerList() const { return mOwner; }

private:
    ModulePresetList* mOwner;
};

/** A folder backed by a directory on disk. */
class PresetFileFolder : public PresetFolder {
public:
    PresetFileFolder(std::string name, std::string fsPath);
    const std::string& getFSPath() const { return mFSPath; }
    bool isFileFolder() const override { return true; }
    /** Whether the directory exists (any existing kind); a missing one asks the list for a rebuild. */
    bool directoryExists() const;
    bool isMissing() const override { return !directoryExists(); }
    void createDirectoryIfMissing() const;
    /** Replaces the children by folders read from the directory on disk, sorted by name. */
    void rescanSubfolders();
    /** The files of the directory that the list's type shows, sorted by name. */
    std::vector<PresetListItem> getPresets() override;
    void refreshCount() override;

protected:
    std::string mFSPath;
};

/** A file folder without a preset database. */
class PresetFSFolder : public PresetFileFolder {
public:
    using PresetFileFolder::PresetFileFolder;
};

/** A file folder of the preset database: its tree path is its database path, its rows the database's. */
class PresetDBFolder : public PresetFileFolder {
public:
    PresetDBFolder(std::string name, std::string fsPath, std::string dbPath);
    std::string getTreePath() const override { return mDBPath; }
    const std::string& getDBPath() const { return mDBPath; }
    /** Replaces the children by database folders built from the node's sub-entries. */
    void createChildrenFromCache(const KT_Presets::DirCache& node);
    /** The presets of this database folder (not below it), sorted by name; junk hidden unless shown. */
    std::vector<PresetListItem> getPresets() override;

private:
    std::string mDBPath;
};

/** A folder holding the stored searches of one search list. */
class PresetSearchFolder : public PresetFolder {
public:
    PresetSearchFolder(std::string name, std::shared_ptr<KT_Presets::SearchList> list);
    const std::shared_ptr<KT_Presets::SearchList>& getSearchList() const { return mList; }

private:
    std::shared_ptr<KT_Presets::SearchList> mList;
};

/** One stored search shown as a folder. */
class PresetSearchItemFolder : public PresetFolder {
public:
    PresetSearchItemFolder(std::string name, std::shared_ptr<KT_Presets::SearchItem> item);
    int64_t getItemID() const;
    /** The search it shows; kept while the folder lives, also when the list dropped it. */
    const std::shared_ptr<KT_Presets::SearchItem>& getItem() const { return mItem; }
    PresetSearchFolder* getSearchFolder() const;

private:
    std::shared_ptr<KT_Presets::SearchItem> mItem;
};
