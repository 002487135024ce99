/*
 * Supplies the preset list's virtual folders: the hideable tag parent, a folder for one tag, one
 * for untagged presets and one for duplicate names. The folders keep no rows of their own; they
 * turn the owning list's settings, such as junk shown and display root, into a KT_Presets query
 * and run it through the inherited queryPresetCount or queryPresetRows. A folder therefore has to
 * belong to a list before its content means much. Hidden flags live in the list as well, and icons
 * are loaded on first request and then kept.
 */
#include "PresetTagFolders.h"

#include "KT_PresetQueries.h"
#include "KT_Tags.h"
#include "KT_ViewMan.h"
#include "ModulePresetList.h"

namespace {

// Presets without a tag of the categories after the first; the first category's tags (10000 to 19999) do not count.
constexpr const char* kUntaggedCondition
    = "p.presetID NOT IN (SELECT DISTINCT m.presetID FROM tagMap m WHERE m.tagID > 19999 )";

} // namespace

PresetVirtualFolder::PresetVirtualFolder(std::string name, std::optional<std::string> iconName)
    : PresetFolder(std::move(name))
    , mIconName(std::move(iconName))
{
}

KT_Graphic* PresetVirtualFolder::getIcon(KT_ViewMan* viewManager, bool wanted)
{
    // The arguments count only while mIcon is null. A load that gave null is tried again at the
    // next call, a loaded icon is returned as it is.
    if (!mIcon)
        mIcon = loadFolderIcon(viewManager, wanted, mIconName.value_or(""));
    return mIcon;
}

TagsParentFolder::TagsParentFolder()
    : PresetVirtualFolder("Tags", std::string("BrowserIcon-TagsFolder"))
{
}

void TagsParentFolder::setHidden(bool hidden)
{
    // The flag is stored in the list, so without one the call is dropped and isHidden answers
    // false.
    if (ModulePresetList* list = getPresetList())
        list->setHideTagsFolder(hidden ? 1 : 0);
}

bool TagsParentFolder::isHidden() const
{
    const ModulePresetList* list = getPresetList();
    return list && list->hideTagsFolder();
}

// ---------------------------------------------------------------------------------------------------------------

PresetTagFolder::PresetTagFolder(int64_t tagID, std::string name)
    : PresetFolderWithCountInName(std::move(name))
    , mTagID(tagID)
{
}

// The choice of name affects only the text shown; the queries and the removal go by tagID.
PresetTagFolder::PresetTagFolder(const KT_Tags::Tag& tag, bool displayName)
    : PresetTagFolder(tag.tagID, displayName ? tag.getDisplayName() : tag.name)
{
}

std::string PresetTagFolder::getPresetMenuItems()
{
    const ModulePresetList* list = getPresetList();
    KT_ViewMan* viewManager = list ? list->getViewManager() : nullptr;
    // Without a list or view manager the English text is used. The tag name goes in after
    // translation, so a translation may put the placeholder elsewhere: a tag named Bass gives
    // "Remove Tag 'Bass'". A translation that lacks the placeholder is returned unchanged.
    std::string text = viewManager ? viewManager->translate("Remove Tag '{tagName}'") : "Remove Tag '{tagName}'";
    const std::string placeholder = "{tagName}";
    if (const size_t at = text.find(placeholder); at != std::string::npos)
        text.replace(at, placeholder.size(), mName);
    return text;
}

void PresetTagFolder::handlePresetMenuItem(const std::vector<const PresetListItem*>& rows)
{
    if (ModulePresetList* list = getPresetList())
        list->removeTagFromPresets(rows, mTagID, 2);
}

KT_Graphic* PresetTagFolder::getIcon(KT_ViewMan* viewManager, bool wanted)
{
    if (!mIcon)
        mIcon = loadFolderIcon(viewManager, wanted, "BrowserIcon-TagsFolder");
    return mIcon;
}

std::vector<PresetFolder*> PresetTagFolder::getShownChildren() const
{
    // The pointers are borrowed from mChildren and last only as long as those children do.
    std::vector<PresetFolder*> shown;
    for (const auto& child : mChildren)
        if (child->containsPresets())
            shown.push_back(child.get());
    return shown;
}

uint32_t PresetTagFolder::getPresetCount()
{
    const ModulePresetList* list = getPresetList();
    if (!list)
        return 0;
    return queryPresetCount(KT_Presets::presetsWithTagCountQuery(mTagID, list->showJunk(), list->getDisplayRootPath()));
}

std::vector<PresetListItem> PresetTagFolder::getPresets()
{
    const ModulePresetList* list = getPresetList();
    if (!list)
        return {};
    return queryPresetRows(KT_Presets::presetsWithTagQuery(mTagID, list->showJunk(), list->getDisplayRootPath()));
}

// ---------------------------------------------------------------------------------------------------------------

PresetUntaggedFolder::PresetUntaggedFolder()
    : PresetFolderWithCountInName("[no Tags]")
{
    mDraggable = false;
}

KT_Graphic* PresetUntaggedFolder::getIcon(KT_ViewMan* viewManager, bool wanted)
{
    if (!mIcon)
        mIcon = loadFolderIcon(viewManager, wanted, "BrowserIcon-UntaggedFolder");
    return mIcon;
}

uint32_t PresetUntaggedFolder::getPresetCount()
{
    const ModulePresetList* list = getPresetList();
    if (!list)
        return 0;
    // The condition, junk setting and root must match those in getPresets, or the number shown in
    // the folder's name would differ from its rows.
    return queryPresetCount(
        KT_Presets::presetsCountQuery({ kUntaggedCondition, {} }, list->showJunk(), list->getDisplayRootPath()));
}

std::vector<PresetListItem> PresetUntaggedFolder::getPresets()
{
    const ModulePresetList* list = getPresetList();
    if (!list)
        return {};
    return queryPresetRows(
        KT_Presets::presetsQuery({ kUntaggedCondition, {} }, list->showJunk(), list->getDisplayRootPath()));
}

// ---------------------------------------------------------------------------------------------------------------

PresetDoubleNameFolder::PresetDoubleNameFolder()
    : PresetFolderWithCountInName("Duplicate Names")
{
    mDraggable = false;
}

void PresetDoubleNameFolder::setHidden(bool hidden)
{
    if (ModulePresetList* list = getPresetList())
        list->setHideDuplicateNamesFolder(hidden ? 1 : 0);
}

bool PresetDoubleNameFolder::isHidden() const
{
    const ModulePresetList* list = getPresetList();
    return list && list->hideDuplicateNamesFolder();
}

KT_Graphic* PresetDoubleNameFolder::getIcon(KT_ViewMan* viewManager, bool wanted)
{
    if (!mIcon)
        mIcon = loadFolderIcon(viewManager, wanted, "BrowserIcon-SearchFolder");
    return mIcon;
}

std::optional<std::string> PresetDoubleNameFolder::limit() const
{
    // Both an empty root and "/" mean the whole database, so they give no limit; "/Bass" would be
    // passed on. Without a list the search is unlimited too, where the tag and untagged folders
    // answer 0 or no rows.
    const ModulePresetList* list = getPresetList();
    const std::string root = list ? list->getDisplayRootPath() : std::string();
    return root.empty() || root == "/" ? std::nullopt : std::optional<std::string>(root);
}

uint32_t PresetDoubleNameFolder::getPresetCount()
{
    return queryPresetCount(KT_Presets::doubleNamesCountQuery(limit()));
}

std::vector<PresetListItem> PresetDoubleNameFolder::getPresets()
{
    return queryPresetRows(KT_Presets::doubleNamesQuery(limit()));
}

void PresetDoubleNameFolder::handleMetaDataChanged(int kind)
{
    // Other kinds leave the count as it stands.
    if (kind == 4)
        markCountStale();
}
