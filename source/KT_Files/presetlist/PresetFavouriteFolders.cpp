#include "PresetFavouriteFolders.h"

#include "KT_FavouriteNames.h"
#include "KT_Menu.h"
#include "KT_PresetDatabase.h"
#include "KT_PresetQueries.h"
#include "KT_Tags.h"
#include "KT_ViewMan.h"
#include "ModulePresetList.h"

KT_Graphic* KT_Presets::favouriteIcon(int mark, KT_ViewMan* viewManager)
{
    return PresetFolder::loadFolderIcon(viewManager, true, favouriteIconName(mark));
}

PresetFavouriteFolder::PresetFavouriteFolder(int mark)
    : PresetFolderWithCountInName(KT_Presets::favouriteName(mark))
    , mMark(mark)
{
}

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
    if (const size_t at = text.find(placeholder); at != std::string::npos)
        text.replace(at, placeholder.size(), KT_Presets::favouriteName(mMark));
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
    if (!mIcon)
        mIcon = loadFolderIcon(viewManager, wanted, "BrowserIcon-FavFolder");
    return mIcon;
}
