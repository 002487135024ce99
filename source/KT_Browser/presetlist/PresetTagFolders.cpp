/*
 * Fills the tag branch of the folder tree, where a folder is a database query rather than a place
 * on disk. The tag and untagged folders pass the list's junk setting and display root to both
 * their count query and their row query, so the number in the name and the rows shown follow the
 * same limits. Drops run in two passes: getDropOperation works out which presets would change and
 * selects an operation, then handleDrop collects the paths again and has the list change the tags.
 * Hidden states live in the ModulePresetList, not in the folders.
 */
#include "PresetTagFolders.h"

#include "KT_DragDrop.h"
#include "KT_PresetDatabase.h"
#include "KT_PresetFormats.h"
#include "KT_PresetQueries.h"
#include "KT_Tags.h"
#include "KT_ViewMan.h"
#include "ModulePresetList.h"
#include "PresetFolderClipboard.h"

#include <cstdint>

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
    // The icon is loaded on first use and kept in mIcon, so a later call with another view manager
    // or flag gets the same one. As long as mIcon is null, each call tries again.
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
    // The flag is stored in the list alone, so the call has no effect on a folder that is not
    // attached to one.
    if (ModulePresetList* list = getPresetList())
        list->setHideTagsFolder(hidden ? 1 : 0);
}

bool TagsParentFolder::isHidden() const
{
    const ModulePresetList* list = getPresetList();
    // Without a list the folder counts as shown.
    return list && list->hideTagsFolder();
}

// ---------------------------------------------------------------------------------------------------------------

PresetTagFolder::PresetTagFolder(int64_t tagID, std::string name)
    : PresetFolderWithCountInName(std::move(name))
    , mTagID(tagID)
{
}

PresetTagFolder::PresetTagFolder(const KT_Tags::Tag& tag, bool displayName)
    : PresetTagFolder(tag.tagID, displayName ? tag.getDisplayName() : tag.name)
{
}

std::string PresetTagFolder::getPresetMenuItems()
{
    const ModulePresetList* list = getPresetList();
    KT_ViewMan* viewManager = list ? list->getViewManager() : nullptr;
    // The placeholder is filled after translating, so a translation may put the name anywhere in
    // the sentence. For a folder named Bass the English text becomes "Remove Tag 'Bass'". A
    // translation without the placeholder is returned as it is, and only the first occurrence is
    // replaced.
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
    // The pointers are borrowed from mChildren and hold only as long as those children exist.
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
    // Keep these arguments the same as in getPresets, or the count in the folder's name no longer
    // matches its rows.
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
    // The condition compares tag IDs with 19999: a preset whose only tag is 15000 is still counted
    // here, one with tag 20000 is not.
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
    const ModulePresetList* list = getPresetList();
    const std::string root = list ? list->getDisplayRootPath() : std::string();
    // An empty root and "/" both mean no limit. The count and the rows share this method and so
    // cover the same part of the library. Without a list the queries still run, unlimited, whereas
    // the tag folders then answer zero or no rows.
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
    // The count is only marked stale here; no query runs in this call.
    if (kind == 4)
        markCountStale();
}

// ---------------------------------------------------------------------------------------------------------------
// Drops

namespace {

// A null list gives no paths. The drop methods rely on this: once they have returned on empty
// paths, they use the list without another null check.
std::vector<std::string> droppedPresets(KT_DragDrop::Session& session, const ModulePresetList* list)
{
    return list ? PresetFolderClipboard::collectDroppedPresetPaths(session, *list, false) : std::vector<std::string>();
}

} // namespace

KT_DragDrop::DropFeedback PresetTagFolder::getDropOperation(KT_DragDrop::Session& session)
{
    KT_DragDrop::DropFeedback feedback;
    ModulePresetList* list = getPresetList();
    const std::vector<std::string> paths = droppedPresets(session, list);
    if (paths.empty())
        return feedback;
    const int n = int(paths.size());
    const int tagged = list->countFilesWithTag(paths, mTagID);
    // When every dropped preset has the tag already, operation 0 is selected and validItems is not
    // set, but the feedback still carries a text that tells the user why nothing will happen.
    if (n == tagged) {
        session.selectOperation(feedback, 0, false);
        feedback.text = list->fillText(n == 1 ? "Preset has already Tag {tagName}" : "Presets have already Tag {tagName}", {});
        feedback.argument = getExportName();
        feedback.argumentName = "tagName";
        return feedback;
    }
    // With 5 presets dropped and 2 of them tagged, validItems is 3 and only adding is offered.
    // With none tagged, both adding and changing are offered.
    feedback.validItems = n - tagged;
    const int offered = tagged != 0 ? KT_DragDrop::kOperationPrivateB
                                    : KT_DragDrop::kOperationPrivateA | KT_DragDrop::kOperationPrivateB;
    // Adding is the default; the Option key asks for the change.
    const int chosen = session.selectOperation(feedback, offered, true);
    // Any other answer leaves the feedback without a text.
    if (chosen == KT_DragDrop::kOperationPrivateB || chosen == KT_DragDrop::kOperationPrivateA) {
        feedback.text = list->fillText(chosen == KT_DragDrop::kOperationPrivateB ? "Add Tag {tagName}" : "Change Tag To {tagName}", {});
        feedback.argument = getName();
        feedback.argumentName = "tagName";
    }
    return feedback;
}

std::vector<std::string> PresetTagFolder::handleDrop(KT_DragDrop::Session& session)
{
    ModulePresetList* list = getPresetList();
    const std::vector<std::string> paths = droppedPresets(session, list);
    if (paths.empty())
        return paths;
    const KT_Tags::Description* tags = list->getTagsDescription();
    // The removal must come before the new tag is added: mTagID lies within the range removed, so
    // the other order would take the new tag away again. If no group is found for the tag, the
    // change comes down to a plain add.
    if (session.getOperation() == KT_DragDrop::kOperationPrivateA && tags) {
        // A change: every tag of the category goes first, of all sibling sub-categories for a sub-category.
        if (const KT_Tags::TagGroup* group = tags->findGroupForTag(mTagID)) {
            int64_t first = group->minTagID;
            int64_t last = group->maxTagID;
            if (group->isSubGroup())
                if (const KT_Tags::TagGroup* parent = tags->findGroup(group->parentID)) {
                    const std::vector<const KT_Tags::TagGroup*> siblings = tags->getSubGroups(*parent);
                    if (!siblings.empty()) {
                        // The range runs from the first sibling's lowest ID to the last sibling's
                        // highest, which relies on getSubGroups answering in ascending ID order.
                        // Siblings holding 20100 to 20199 and 20200 to 20299, for instance, give
                        // 20100 to 20299. If the parent is not found or has no sub-groups, the
                        // group's own range stands.
                        first = siblings.front()->minTagID;
                        last = siblings.back()->maxTagID;
                    }
                }
            if (first <= last)
                list->removeTagRangeFromFiles(paths, first, last, 0);
        }
    }
    // All paths are passed on, including those of presets that had the tag before the drop.
    list->addTagToPresets(paths, mTagID);
    return paths;
}

KT_DragDrop::DropFeedback PresetUntaggedFolder::getDropOperation(KT_DragDrop::Session& session)
{
    KT_DragDrop::DropFeedback feedback;
    ModulePresetList* list = getPresetList();
    const std::vector<std::string> paths = droppedPresets(session, list);
    // A drop in which no file passes isPresetFileToScan is turned down before the database is
    // asked for.
    if (paths.empty() || list->countPresetsInTree(paths, KT_Presets::isPresetFileToScan) == 0)
        return feedback;
    KT_Presets::Database* db = list->getDatabase(0);
    if (!db)
        return feedback;
    int withTags = 0;
    // Paths the database does not know are skipped. With 4 presets dropped, one unknown and one
    // without category tags, validItems becomes 2.
    for (const std::string& path : paths)
        if (const std::optional<int64_t> id = db->findPresetIDForFile(path); id && db->countCategoryTags(*id) > 0)
            ++withTags;
    if (withTags == 0)
        return feedback;
    feedback.validItems = withTags;
    session.selectOperation(feedback, KT_DragDrop::kOperationPrivateA, false);
    feedback.text = list->fillText("Remove All Tags", {});
    return feedback;
}

std::vector<std::string> PresetUntaggedFolder::handleDrop(KT_DragDrop::Session& session)
{
    ModulePresetList* list = getPresetList();
    const std::vector<std::string> paths = droppedPresets(session, list);
    // The range is open at the top and starts at 10000, so it also takes the first category's
    // tags, which do not keep a preset out of this folder. Tags below 10000 stay. The call gets
    // every dropped path, not just those counted for the feedback.
    if (!paths.empty())
        list->removeTagRangeFromFiles(paths, 10000, INT64_MAX, 2);
    return paths;
}
