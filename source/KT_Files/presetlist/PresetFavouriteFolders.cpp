/*
 * Shows the presets carrying one favourite mark as a folder and lets drops set that mark. Contents
 * are not stored: markTag turns the mark into a database tag, and the count and the rows are
 * queried from it on request. The owning ModulePresetList supplies the database, the display root,
 * some hidden states and the marking itself, so without a list a folder is empty and refuses
 * drops. getDropOperation only describes what a drop would do, and handleDrop carries it out.
 */
#include "PresetFavouriteFolders.h"

#include "KT_Clipboard.h"
#include "KT_DragDrop.h"
#include "KT_FavouriteNames.h"
#include "KT_Menu.h"
#include "KT_PresetDatabase.h"
#include "KT_PresetQueries.h"
#include "KT_Tags.h"
#include "KT_ViewMan.h"
#include "ModulePresetList.h"
#include "PresetFolderClipboard.h"

#include <filesystem>

KT_Graphic* KT_Presets::favouriteIcon(int mark, KT_ViewMan* viewManager)
{
    return PresetFolder::loadFolderIcon(viewManager, true, favouriteIconName(mark));
}

PresetFavouriteFolder::PresetFavouriteFolder(int mark)
    : PresetFolderWithCountInName(KT_Presets::favouriteName(mark))
    , mMark(mark)
{
}

// Mark 0 keeps its hidden state in the list's junk setting, the other marks in the folder itself.
// Without a list, hiding mark 0 has no effect and isHidden reports false.
void PresetFavouriteFolder::setHidden(bool hidden)
{
    if (mMark != 0) {
        PresetFolderWithCountInName::setHidden(hidden);
        return;
    }
    if (ModulePresetList* list = getPresetList())
        list->setHideJunkFolder(hidden ? 1 : 0);
}

bool PresetFavouriteFolder::isHidden() const
{
    if (mMark != 0)
        return PresetFolderWithCountInName::isHidden();
    const ModulePresetList* list = getPresetList();
    return list && list->hideJunkFolder();
}

KT_Graphic* PresetFavouriteFolder::getIcon(KT_ViewMan* viewManager, bool)
{
    // The mark's icon is drawn whether or not folder icons are wanted.
    if (!mIcon)
        mIcon = KT_Presets::favouriteIcon(mMark, viewManager);
    return mIcon;
}

std::string PresetFavouriteFolder::getRecycleMenuItemName() const
{
    const ModulePresetList* list = getPresetList();
    KT_ViewMan* viewManager = list ? list->getViewManager() : nullptr;
    std::string text = viewManager ? viewManager->translate("Remove All {FavouriteType} Marks")
                                   : "Remove All {FavouriteType} Marks";
    const std::string placeholder = "{FavouriteType}";
    // A translation has to keep the placeholder word for word, otherwise the mark's name does not
    // appear.
    if (const size_t at = text.find(placeholder); at != std::string::npos)
        text.replace(at, placeholder.size(), KT_Presets::favouriteName(mMark));
    // handleFolderMenuItem recognises the item by this exact text, so the name must have been
    // built before a choice can match.
    mRecycleText = text;
    return text;
}

void PresetFavouriteFolder::addRecycleMenuItem(KT_Menu::Menu* menu, vecT<float>*, unsigned)
{
    addFolderAction<PresetFavouriteFolder>(menu, getRecycleMenuItemName(), true, getPresetList() != nullptr,
                                           [](PresetFavouriteFolder& f) { f.removeMarks(); });
}

void PresetFavouriteFolder::handleFolderMenuItem(const std::string& text, const std::vector<std::string>&)
{
    if (!mRecycleText.empty() && text == mRecycleText)
        removeMarks();
}

void PresetFavouriteFolder::removeMarks()
{
    if (ModulePresetList* list = getPresetList())
        list->setFavouriteMarkForFiles(getPresetPaths(), -1);
}

std::optional<int64_t> PresetFavouriteFolder::markTag() const
{
    ModulePresetList* list = getPresetList();
    KT_Presets::Database* database = list ? list->getDatabase(0) : nullptr;
    // The test for a negative mark must come before the conversion to size_t below, which would
    // turn -1 into a huge index.
    if (!database || mMark < 0)
        return std::nullopt;
    const int64_t tag = database->getTagsDescription().getFavouriteTagID(size_t(mMark));
    return tag < 0 ? std::nullopt : std::optional<int64_t>(tag);
}

uint32_t PresetFavouriteFolder::getPresetCount()
{
    const std::optional<int64_t> tag = markTag();
    if (!tag)
        return 0;
    // A tag exists only if there is a list, so the list needs no second check here or in
    // getPresets. Both queries take the same tag, flag and root path; change them together, or the
    // count no longer fits the rows.
    return queryPresetCount(KT_Presets::presetsWithTagCountQuery(*tag, true, getPresetList()->getDisplayRootPath()));
}

std::vector<PresetListItem> PresetFavouriteFolder::getPresets()
{
    const std::optional<int64_t> tag = markTag();
    if (!tag)
        return {};
    return queryPresetRows(KT_Presets::presetsWithTagQuery(*tag, true, getPresetList()->getDisplayRootPath()));
}


// ---------------------------------------------------------------------------------------------------------------

PresetFavouriteParentFolder::PresetFavouriteParentFolder()
    : PresetFolder("Favourites")
{
}

void PresetFavouriteParentFolder::setHidden(bool hidden)
{
    if (ModulePresetList* list = getPresetList())
        list->setHideFavouritesFolder(hidden ? 1 : 0);
}

bool PresetFavouriteParentFolder::isHidden() const
{
    const ModulePresetList* list = getPresetList();
    return list && list->hideFavouritesFolder();
}

KT_Graphic* PresetFavouriteParentFolder::getIcon(KT_ViewMan* viewManager, bool wanted)
{
    // Once loaded, the icon is returned whatever wanted says.
    if (!mIcon)
        mIcon = loadFolderIcon(viewManager, wanted, "BrowserIcon-FavFolder");
    return mIcon;
}

// ---------------------------------------------------------------------------------------------------------------
// Drops

namespace {

bool carriesFavouritesFile(KT_DragDrop::Session& session)
{
    return !session.getClipboard().findEntries({ KT_Clipboard::kFileKind, { KT_Clipboard::kFavourites }, std::nullopt }).empty();
}

bool isNoResourceFork(const std::string& path)
{
    // Names starting with "._" are the companion files macOS writes beside the real ones: "._Lead"
    // is refused, "My._Lead" passes because only the start is tested.
    return std::filesystem::path(path).filename().string().rfind("._", 0) != 0;
}

} // namespace

// Returning feedback with no operation selected means the drop is not accepted. handleDrop repeats
// the first two refusals, so keep them in step.
KT_DragDrop::DropFeedback PresetFavouriteFolder::getDropOperation(KT_DragDrop::Session& session)
{
    KT_DragDrop::DropFeedback feedback;
    ModulePresetList* list = getPresetList();
    if (!list || carriesFavouritesFile(session))
        return feedback;
    std::vector<KT_Clipboard::Type> types;
    for (int type : list->getAcceptedClipboardTypes())
        types.push_back(KT_Clipboard::Type(type));
    types.push_back(KT_Clipboard::kFolder);
    const auto pairs = session.getClipboard().findEntries({ std::nullopt, types, std::nullopt });
    int count = 0;
    for (const auto& [item, entry] : pairs) {
        // A promised folder has no path yet and is looked up among the list's own folders; one
        // that is not found does not count.
        if (entry->type == KT_Clipboard::kFolder && entry->promised) {
            PresetFolder* folder = PresetFolderClipboard::findPromisedFolder(*item, *list);
            if (!folder)
                continue;
            ++count;
            const auto* other = dynamic_cast<const PresetFavouriteFolder*>(folder);
            // Only a single dragged favourite folder other than this one is offered as a merge.
            // Several items, or the folder dropped on itself, get the marking text below.
            if (pairs.size() == 1 && other && other != this) {
                feedback.validItems = count;
                session.selectOperation(feedback, KT_DragDrop::kOperationPrivateA, false);
                feedback.text = list->fillText("Merge {favouriteTypeSource} With {favouriteTypeDestination}",
                                               { { "favouriteTypeSource", KT_Presets::favouriteName(other->getMark()) },
                                                 { "favouriteTypeDestination", KT_Presets::favouriteName(mMark) } });
                return feedback;
            }
            continue;
        }
        // The pointer form of boost::get gives null for a value of another type instead of
        // throwing, so such entries are simply not counted.
        const KT_Clipboard::Path* path = entry->promised ? nullptr : boost::get<KT_Clipboard::Path>(&entry->value);
        if (path && list->isPresetInTree(path->string(), isNoResourceFork))
            ++count;
    }
    if (count > 0) {
        feedback.validItems = count;
        session.selectOperation(feedback, KT_DragDrop::kOperationPrivateA, false);
        feedback.text = list->fillText("Mark As {favouriteType}", {});
        // The mark's name travels beside the text here, while the merge text above gets its names
        // filled in directly.
        feedback.argument = KT_Presets::favouriteName(mMark);
        feedback.argumentName = "favouriteType";
    }
    return feedback;
}

std::vector<std::string> PresetFavouriteFolder::handleDrop(KT_DragDrop::Session& session)
{
    ModulePresetList* list = getPresetList();
    if (!list || carriesFavouritesFile(session))
        return {};
    // Merging and marking end in the same step: the collected presets get this folder's mark. With
    // no paths the list is not called and the empty result is returned.
    const std::vector<std::string> paths = PresetFolderClipboard::collectDroppedPresetPaths(session, *list, true);
    if (!paths.empty())
        list->setFavouriteMarkForFiles(paths, mMark);
    return paths;
}
