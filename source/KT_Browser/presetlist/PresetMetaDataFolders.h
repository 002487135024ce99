#pragma once
// The "Author" and "Bank" folders of the preset browser: one folder per
// distinct value in the preset database (below the display root) and one for
// the presets without a value. They list and count their presets by a bound
// value, and rename or clear a value in every preset through the list.
// Main thread.

#include "PresetFolder.h"

#include <map>

/** One value of one meta-data field; the placeholder folder ("[no Author]", "[no Bank]") holds the empty value. */
class PresetMetaDataFolder : public PresetFolderWithCountInName {
public:
    PresetMetaDataFolder(const std::string& value, std::string condition, std::vector<std::string> conditionValues,
                         int metaDataType);
    /** The text of a field: 1 "Author", 2 "Description", 3 "Usage", 4 "Name", 5 "Path", 6 "Tag", 7 "Bank", else "". */
    static std::string typeName(int metaDataType);
    /** The name a value folder gets: the value, or the field's placeholder for the empty value. */
    static std::string folderName(const std::string& value, int metaDataType);

    KT_Graphic* getIcon(KT_ViewMan* viewManager, bool wanted) override;
    bool canRename() const override { return !isPlaceholder(); }
    bool canRecycle() const override { return !isPlaceholder(); }
    /** "Remove Presets from Bank" or "Remove Author from Presets", translated. */
    std::string getRecycleMenuItemName() const override;
    void addRecycleMenuItem(KT_Menu::Menu* menu, vecT<float>* position, unsigned modifiers) override;
    void handleFolderMenuItem(const std::string& text, const std::vector<std::string>& arguments) override;
    uint32_t getPresetCount() override;
    std::vector<PresetListItem> getPresets() override;
    /** Renames the value in every preset that carries it; a name with "/" or "\" is refused with a message. */
    void rename(KT_ViewMan* viewManager, const std::string& newName) override;
    std::string getTypeName() const override { return typeName(mMetaDataType); }
    /** Presets, directories of the tree and browser folders dropped here take this value: "Merge ..." for one
        folder of the same field, else "Change ... to ...". */
    KT_DragDrop::DropFeedback getDropOperation(KT_DragDrop::Session& session) override;
    /** Gives the dropped presets this value (none for the placeholder); a merged folder of the same field
        selects this one. */
    std::vector<std::string> handleDrop(KT_DragDrop::Session& session) override;

    int getMetaDataType() const { return mMetaDataType; }
    bool isPlaceholder() const { return mName == folderName("", mMetaDataType); }

private:
    void clearValue();

    std::string mCondition;
    std::vector<std::string> mConditionValues;
    int mMetaDataType;
};

/** The parent of the value folders of one field ("Author" 1 or "Bank" 7). */
class PresetMetaDataParentFolder : public PresetFolder {
public:
    PresetMetaDataParentFolder(std::string name, int metaDataType);
    /** Rebuilds the value folders from the database, keeping the folders of values still present. */
    void rebuildChildren();

    void setHidden(bool hidden) override;
    bool isHidden() const override;
    KT_Graphic* getIcon(KT_ViewMan* viewManager, bool wanted) override;
    void updateTreePosition() override;
    void handleDatabaseReady() override { rebuildChildren(); }
    void handleDisplayRootChanged() override;
    void handlePresetListChanged() override { rebuildChildren(); }
    void handleMetaDataChanged(int type) override;
    bool containsPresets() override { return true; }
    /** The new-value entry: assigns the entered name to the presets of the last drop. */
    void handleFolderMenuItem(const std::string& text, const std::vector<std::string>& arguments) override;
    std::optional<std::string> getNewItemMenuText() const override;
    std::vector<std::string> getValueNames() override { return mDroppedPaths; }
    std::string getTypeName() const override { return PresetMetaDataFolder::typeName(mMetaDataType); }
    int getMetaDataType() const { return mMetaDataType; }
    /** Keeps the dropped presets the tree knows and asks for the new value in the field's dialog; "Create"
        gives them the entered value. The kept paths. */
    std::vector<std::string> handleDrop(KT_DragDrop::Session& session) override;
    /** Dropped presets the tree knows: "Assign New Author to Presets"; when the drag holds folders only their
        content counts: "Assign New Author to Folder Content", or "Folder empty - Nothing to Do". The parent's
        own value folders are not taken. */
    KT_DragDrop::DropFeedback getDropOperation(KT_DragDrop::Session& session) override;

protected:
    /** The folder of this tree an item dragged from the folder pane stands for, unless it is one of this
        parent's own value folders. */
    PresetFolder* draggedBrowserFolder(const KT_Clipboard::Item& item) const;

    /** The dialog asking for a new value, and its parameters. */
    virtual std::pair<const char*, std::map<std::string, std::string>> newValueDialog() const;

    int mMetaDataType;
    std::vector<std::string> mDroppedPaths;
};

class PresetAuthorParentFolder : public PresetMetaDataParentFolder {
public:
    explicit PresetAuthorParentFolder(std::string name);
};

class PresetBankParentFolder : public PresetMetaDataParentFolder {
public:
    explicit PresetBankParentFolder(std::string name);
    const std::string& getSuggestedBankName() const { return mSuggestedBankName; }
    /** Dropped presets and folder contents: "Create New Bank with ..."; the first of them suggests the new
        bank's name (a single preset its name, presets their directory's, a folder its own). */
    KT_DragDrop::DropFeedback getDropOperation(KT_DragDrop::Session& session) override;

protected:
    std::pair<const char*, std::map<std::string, std::string>> newValueDialog() const override;

private:
    std::string mSuggestedBankName;
};

/** False, after the "Invalid Characters" message, for a name holding "/" or "\". [main] */
bool isValidMetaDataName(const std::string& name, KT_ViewMan* viewManager);
