#pragma once
// The folders of the tag vocabulary: "Tags" with one virtual folder per
// category holding one folder per tag, "[no Tags]" for presets without
// category tags and "Duplicate Names" for presets whose name occurs more than
// once. Main thread.

#include "PresetFolder.h"

namespace KT_Tags {
struct Tag;
}

/** A folder standing for a group of other folders, with an optional icon. */
class PresetVirtualFolder : public PresetFolder {
public:
    PresetVirtualFolder(std::string name, std::optional<std::string> iconName);
    KT_Graphic* getIcon(KT_ViewMan* viewManager, bool wanted) override;
    std::string getTypeName() const override { return ""; }

private:
    std::optional<std::string> mIconName;
};

/** "Tags": follows the list's "Hide Tags Folder". */
class TagsParentFolder : public PresetVirtualFolder {
public:
    TagsParentFolder();
    void setHidden(bool hidden) override;
    bool isHidden() const override;
};

/** The presets carrying one tag. */
class PresetTagFolder : public PresetFolderWithCountInName {
public:
    PresetTagFolder(int64_t tagID, std::string name);
    /** Named after the tag's display name when displayName, else after its name. */
    PresetTagFolder(const KT_Tags::Tag& tag, bool displayName);
    /** "Remove Tag '{tagName}'" with the folder's name, translated. */
    std::string getPresetMenuItems() override;
    /** Takes the tag from the rows through the list. */
    void handlePresetMenuItem(const std::vector<const PresetListItem*>& rows) override;
    KT_Graphic* getIcon(KT_ViewMan* viewManager, bool wanted) override;
    /** Only the children that hold presets. */
    std::vector<PresetFolder*> getShownChildren() const override;
    uint32_t getPresetCount() override;
    std::vector<PresetListItem> getPresets() override;
    std::optional<int64_t> getTagID() const override { return mTagID; }
    std::string getTypeName() const override { return "Tag"; }
    /** Dropped presets without the tag: "Add Tag" (32), or "Change Tag To" (16) when none has it yet. */
    KT_DragDrop::DropFeedback getDropOperation(KT_DragDrop::Session& session) override;
    /** Tags the dropped presets; a change first takes every tag of the tag's category from them. */
    std::vector<std::string> handleDrop(KT_DragDrop::Session& session) override;

private:
    int64_t mTagID;
};

/** "[no Tags]": presets without tags of the categories after the first. */
class PresetUntaggedFolder : public PresetFolderWithCountInName {
public:
    PresetUntaggedFolder();
    KT_Graphic* getIcon(KT_ViewMan* viewManager, bool wanted) override;
    uint32_t getPresetCount() override;
    std::vector<PresetListItem> getPresets() override;
    std::string getTypeName() const override { return "Untagged"; }
    /** "Remove All Tags" for dropped presets carrying category tags. */
    KT_DragDrop::DropFeedback getDropOperation(KT_DragDrop::Session& session) override;
    std::vector<std::string> handleDrop(KT_DragDrop::Session& session) override;
};

/** "Duplicate Names": presets whose name occurs more than once; follows "Hide Duplicate Names Folder". */
class PresetDoubleNameFolder : public PresetFolderWithCountInName {
public:
    PresetDoubleNameFolder();
    void setHidden(bool hidden) override;
    bool isHidden() const override;
    KT_Graphic* getIcon(KT_ViewMan* viewManager, bool wanted) override;
    uint32_t getPresetCount() override;
    std::vector<PresetListItem> getPresets() override;
    /** Tags do not change names. */
    void handleTagsChanged(bool) override {}
    /** Counted again when preset names change (4). */
    void handleMetaDataChanged(int kind) override;
    std::string getTypeName() const override { return "Double Names"; }

private:
    std::optional<std::string> limit() const;
};
