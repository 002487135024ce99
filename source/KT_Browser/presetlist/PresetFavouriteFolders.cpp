/*
 * Shows presets by favourite mark, one folder per mark under a common parent, and turns drops and
 * drags into changes of marks or into favourites files. Rows and counts come from tag queries
 * against the database, which is reached through the owning ModulePresetList on each call. During
 * a drag getDropOperation only describes what would happen; handleDrop then examines the session
 * again and acts. Dragging out works the other way: addClipboardItem promises a file, and
 * exportContent writes it when it is asked for.
 */
#include "PresetFavouriteFolders.h"

#include "KT_Clipboard.h"
#include "KT_ArchiveJobs.h"
#include "KT_Dialog.h"
#include "KT_DialogFrontEnd.h"
#include "KT_DragDrop.h"
#include "KT_FavouriteNames.h"
#include "KT_FavouritesFile.h"
#include "KT_FileMessages.h"
#include "KT_Menu.h"
#include "KT_PresetDatabase.h"
#include "KT_PresetQueries.h"
#include "KT_Tags.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "ModulePresetList.h"
#include "PresetFolderClipboard.h"
#include "PresetFolderPacking.h"

#include <cstring>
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

// Mark 0 keeps its hidden state as a setting of the list, the other marks in the base class. Both
// accessors must make the same split. Without a list, setting does nothing for mark 0 and isHidden
// gives false.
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

// Besides building the text it stores it in mRecycleText, which handleFolderMenuItem needs to
// recognise the chosen entry.
std::string PresetFavouriteFolder::getRecycleMenuItemName() const
{
    const ModulePresetList* list = getPresetList();
    KT_ViewMan* viewManager = list ? list->getViewManager() : nullptr;
    std::string text = viewManager ? viewManager->translate("Remove All {FavouriteType} Marks")
                                   : "Remove All {FavouriteType} Marks";
    // Filled in after the translation, so a translation may put the mark's name anywhere. One
    // without the placeholder is shown unchanged.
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
    // The entry is known only by its text, so it must equal the one last built. The test for empty
    // keeps an empty text from matching before any menu was made.
    if (!mRecycleText.empty() && text == mRecycleText)
        removeMarks();
}

void PresetFavouriteFolder::removeMarks()
{
    // A mark of -1 stands for no mark, so the files lose theirs.
    if (ModulePresetList* list = getPresetList())
        list->setFavouriteMarkForFiles(getPresetPaths(), -1);
}

// Gives the database tag that stands for this mark, or nothing without a list or database, for a
// negative mark, or when the database answers with a negative ID. Since a tag implies a list,
// callers may use getPresetList() unchecked once they have one.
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
    // Restricted to the same tag and display root as the query in getPresets, so that the number
    // and the rows describe the same set.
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

// Like mark 0, the parent folder has no hidden state of its own: it lives in the list's settings,
// and without a list the folder counts as visible.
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

// ---------------------------------------------------------------------------------------------------------------
// Drops

namespace {

// Refuses the "._" companion files that macOS writes beside real ones. Searching from position 0
// only matches the start of the name: "._Bass.fxp" is refused, "Bass._x" is not.
bool isNoResourceFork(const std::string& path)
{
    return std::filesystem::path(path).filename().string().rfind("._", 0) != 0;
}

/** The drag's first item holding a favourites file; null when there is none. The session's clipboard is its own,
    so the item may remember the file a promise made. */
KT_Clipboard::Item* favouritesItem(KT_DragDrop::Session& session)
{
    const KT_Clipboard::Item* item
        = session.getClipboard().findItem({ KT_Clipboard::kFileKind, { KT_Clipboard::kFavourites }, std::nullopt });
    return const_cast<KT_Clipboard::Item*>(item);
}

/** The favourites file of the item and its header; the header carries an error when there is no file or it
    cannot be read (logged). */
std::pair<std::string, KT_Presets::FavouritesFileHeader> readDroppedFavourites(KT_Clipboard::Item& item)
{
    const std::string path = PresetFolderClipboard::getPromisedFavouritesFile(item);
    KT_Presets::FavouritesFileHeader header;
    if (path.empty())
        header.error = "no file";
    else
        header = KT_Presets::readFavouritesFileHeader(path);
    if (header.error)
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: Can't read Favourites file '{}' - {}", path, *header.error);
    return { path, std::move(header) };
}

// A file with the marks {2} gives 2; one with {1, 2} or with none gives nothing.
std::optional<int> onlyMark(const KT_Presets::FavouritesFileHeader& header)
{
    return header.marks.size() == 1 ? std::optional<int>(header.marks.front()) : std::nullopt;
}

/** What importing the item's favourites file would do: on a mark folder (target) a file of one mark, on the
    parent any file but a junk-only one. An unreadable file offers nothing. */
KT_DragDrop::DropFeedback favouritesImportFeedback(KT_DragDrop::Session& session, KT_Clipboard::Item& item,
                                                   std::optional<int> target, const ModulePresetList& list)
{
    KT_DragDrop::DropFeedback feedback;
    const auto [path, header] = readDroppedFavourites(item);
    if (header.error)
        return feedback;
    const std::optional<int> mark = onlyMark(header);
    // On a mark folder the file must hold exactly one mark, as there is just one target to map it
    // to.
    if (target) {
        if (!mark)
            return feedback;
        feedback.validItems = 1;
        session.selectOperation(feedback, KT_DragDrop::kOperationGeneric, false);
        if (*mark == *target) {
            feedback.text = list.fillText("Import {archive}", {});
            feedback.argumentName = "archive";
        } else {
            // The target's placeholder is left open in the text and handed over separately as
            // argument and argumentName. Dragging a file of mark 3 onto mark 5 fills in the name
            // of 3 here and passes the name of 5 below.
            feedback.text = list.fillText("Import {favouriteTypeFrom} to {favouriteTypeTo}",
                                          { { "favouriteTypeFrom", KT_Presets::favouriteName(*mark) } });
            feedback.argumentName = "favouriteTypeTo";
        }
        feedback.argument = KT_Presets::favouriteName(*target);
        return feedback;
    }
    // A file of several marks has no single mark and compares unequal to 0, so it passes even if
    // mark 0 is among them.
    if (mark == 0)
        return feedback;
    feedback.validItems = 1;
    session.selectOperation(feedback, KT_DragDrop::kOperationGeneric, false);
    feedback.text = list.fillText("Import Favourites", {});
    return feedback;
}

/** Imports the item's favourites file into the target mark (a mark folder) or by the file's own marks (the
    parent). Marks in use (ask above 0) make it ask whether to replace or merge them; "Replace All" is offered
    on the parent while marks other than the file's one are in use. */
void importFavouritesFromDrop(KT_Clipboard::Item& item, std::optional<int> target, ModulePresetList& list, int ask,
                              const std::vector<int>& marksInUse)
{
    // The file is read again at the drop; nothing is carried over from the feedback. A file that
    // can't be read gets a message box here, whereas during the drag it simply offers nothing.
    const auto [path, header] = readDroppedFavourites(item);
    if (header.error) {
        KT_Dialog::showPlainMessageBox(list.getViewManager(), list.fillText("Import Favourites", {}), list.fillText("Can't import Favourites file", {}),
                                  KT_Dialog::kButtonOk, KT_Dialog::kStyleInformational);
        return;
    }
    const std::optional<int> mark = onlyMark(header);
    if (target && !mark)
        return;
    const std::optional<int> source = mark;
    // Serves both as the button's label and as the answer to compare with, so the two must stay
    // the same string.
    std::string replace = "Replace";
    std::string title;
    std::vector<std::string> buttons;
    if (target) {
        title = *mark == *target
            ? list.fillText("Import {favouriteType}", { { "favouriteType", KT_Presets::favouriteName(*mark) } })
            : list.fillText("Import {favouriteTypeFrom} to {favouriteTypeTo}",
                            { { "favouriteTypeFrom", KT_Presets::favouriteName(*mark) },
                              { "favouriteTypeTo", KT_Presets::favouriteName(*target) } });
        buttons = { replace, "Merge", "Stop" };
    } else if (mark) {
        replace = list.fillText("Replace Fav {id}", { { "id", std::to_string(*mark) } });
        title = list.fillText("Import {favouriteType}", { { "favouriteType", KT_Presets::favouriteName(*mark) } });
        buttons = { replace, "Merge", "Stop" };
        // For a file of mark 2 with only mark 2 in use, both kinds of replacement would come to
        // the same, so the extra button is left out. With {2, 5} in use it is put in front.
        if (marksInUse != std::vector<int> { *mark })
            buttons.insert(buttons.begin(), "Replace All");
    } else {
        title = list.fillText("Import all Favourites", {});
        buttons = { replace, "Merge", "Stop" };
    }
    // No old marks to lose, so the import runs without a question and without replacing.
    if (ask == 0) {
        list.importFavourites(path, false, source, target);
        return;
    }
    const std::string answer = KT_FileArchive::showMessageBox(list.getViewManager(), title,
                                                              "What to do with old Favourites?", buttons, 2);
    // For a file of mark 2 dropped on the parent, "Replace All" passes source 2 and no target,
    // while the plain replacement passes 2 as both. Any other answer, such as "Stop", imports
    // nothing.
    if (answer == "Replace All" && buttons.front() == "Replace All")
        list.importFavourites(path, true, source, std::nullopt);
    else if (answer == replace)
        list.importFavourites(path, true, source, target ? target : source);
    else if (answer == "Merge")
        list.importFavourites(path, false, source, target);
}

} // namespace

// A favourites file takes precedence over everything else in the drag. Otherwise the promised
// folders and the files lying in the tree are counted, and a count of 0 returns the empty
// feedback.
KT_DragDrop::DropFeedback PresetFavouriteFolder::getDropOperation(KT_DragDrop::Session& session)
{
    KT_DragDrop::DropFeedback feedback;
    ModulePresetList* list = getPresetList();
    if (!list)
        return feedback;
    if (KT_Clipboard::Item* item = favouritesItem(session))
        return favouritesImportFeedback(session, *item, mMark, *list);
    std::vector<KT_Clipboard::Type> types;
    for (int type : list->getAcceptedClipboardTypes())
        types.push_back(KT_Clipboard::Type(type));
    types.push_back(KT_Clipboard::kFolder);
    const auto pairs = session.getClipboard().findEntries({ std::nullopt, types, std::nullopt });
    int count = 0;
    for (const auto& [item, entry] : pairs) {
        // A promised folder has no path yet, so it is resolved to a folder of this list; one that
        // can't be resolved is not counted.
        if (entry->type == KT_Clipboard::kFolder && entry->promised) {
            PresetFolder* folder = PresetFolderClipboard::findPromisedFolder(*item, *list);
            if (!folder)
                continue;
            ++count;
            const auto* other = dynamic_cast<const PresetFavouriteFolder*>(folder);
            // Only a drag of exactly one entry, another mark's folder, is shown as a merge.
            // Together with other entries that folder is merely counted and the text becomes "Mark
            // As".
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
        // The pointer form of boost::get gives null when the value holds another type, where the
        // reference form would throw. Other promised entries are not counted.
        const KT_Clipboard::Path* path = entry->promised ? nullptr : boost::get<KT_Clipboard::Path>(&entry->value);
        if (path && list->isPresetInTree(path->string(), isNoResourceFork))
            ++count;
    }
    if (count > 0) {
        feedback.validItems = count;
        session.selectOperation(feedback, KT_DragDrop::kOperationPrivateA, false);
        feedback.text = list->fillText("Mark As {favouriteType}", {});
        feedback.argument = KT_Presets::favouriteName(mMark);
        feedback.argumentName = "favouriteType";
    }
    return feedback;
}

// Returns the paths that were given the mark. An import returns an empty list although it may have
// changed marks.
std::vector<std::string> PresetFavouriteFolder::handleDrop(KT_DragDrop::Session& session)
{
    ModulePresetList* list = getPresetList();
    if (!list)
        return {};
    if (KT_Clipboard::Item* item = favouritesItem(session)) {
        // This folder's own count decides whether to ask. The marks in use matter only for a drop
        // on the parent, so none are passed.
        importFavouritesFromDrop(*item, mMark, *list, getCount(), {});
        return {};
    }
    const std::vector<std::string> paths = PresetFolderClipboard::collectDroppedPresetPaths(session, *list, true);
    if (!paths.empty())
        list->setFavouriteMarkForFiles(paths, mMark);
    return paths;
}

// The parent stands for no single mark, so it accepts favourites files only; loose presets and
// folders get the empty feedback.
KT_DragDrop::DropFeedback PresetFavouriteParentFolder::getDropOperation(KT_DragDrop::Session& session)
{
    ModulePresetList* list = getPresetList();
    KT_Clipboard::Item* item = list ? favouritesItem(session) : nullptr;
    return item ? favouritesImportFeedback(session, *item, std::nullopt, *list) : KT_DragDrop::DropFeedback {};
}

std::vector<std::string> PresetFavouriteParentFolder::handleDrop(KT_DragDrop::Session& session)
{
    ModulePresetList* list = getPresetList();
    KT_Clipboard::Item* item = list ? favouritesItem(session) : nullptr;
    if (!item)
        return {};
    // The shown counts decide, as the user sees them: a mark not counted yet is taken as unused.
    int ask = 0;
    std::vector<int> marksInUse;
    // Adds up the counts and notes the marks behind them: mark 1 with 4 presets and mark 3 with 2
    // give an ask of 6 and the marks {1, 3}.
    for (const auto& child : getChildren())
        if (const auto* mark = dynamic_cast<const PresetFavouriteFolder*>(child.get()); mark && mark->getCount() != 0) {
            ask += mark->getCount();
            marksInUse.push_back(mark->getMark());
        }
    importFavouritesFromDrop(*item, std::nullopt, *list, ask, marksInUse);
    return {};
}

// ---------------------------------------------------------------------------------------------------------------
// Drags: favourites files

namespace {

// Nothing is written here. The item carries a promise and a name for the drop, and the file comes
// into being when exportContent is called.
void addFavouritesFileItem(KT_Clipboard::Clipboard& clipboard, KT_Clipboard::Promiser* promiser, const PresetFolder& folder)
{
    KT_Clipboard::Item item;
    item.addPromise(promiser, KT_Clipboard::kFileKind, KT_Clipboard::kFavourites);
    item.setUserData(KT_Clipboard::kUD_DropName, PresetFolderPacking::cleanName(folder.getExportName()) + ".yzo-fav");
    if (const ModulePresetList* list = folder.getPresetList())
        item.addModuleInfo(*list);
    clipboard.addItem(std::move(item));
}

/** Writes the favourites file of the mark (every mark without one) for this product; false, logged by the
    database, when it could not be written, or said in a box when the database is not opened yet. */
bool writeFavouritesFile(const PresetFolder& folder, const std::string& destination, std::optional<int> mark)
{
    ModulePresetList* list = folder.getPresetList();
    // The file is made of the last rows a scan stored: it is written while a scan runs too.
    KT_Presets::Database* database = list ? list->databaseForMarks("Exporting Favourites failed!") : nullptr;
    KT_ViewMan* viewManager = list ? list->getViewManager() : nullptr;
    KT_View_Interface* vi = viewManager ? viewManager->getViewInterface() : nullptr;
    // Both are needed: the database writes the file, and the view supplies the product description
    // that goes into it.
    if (!database || !vi)
        return false;
    // The same description an import checks the file against.
    KT_ProcessDescription description {};
    vi->getProcessDescription(description);
    // The fields are arrays of fixed size, and strnlen keeps the read inside them even if one is
    // filled to the end without a terminator.
    const auto text = [](const char* field, size_t size) { return std::string(field, strnlen(field, size)); };
    // The database's result converts to true on failure, hence the negation.
    return !database->writeFavouritesFile(destination, text(description.manufacturer, sizeof description.manufacturer),
                                          text(description.main, sizeof description.main),
                                          text(description.sub, sizeof description.sub), mark);
}

} // namespace

// Kind 1 drags the favourites file; kinds 0 and 2 are left to the base class, and any other adds
// nothing. exportContent later tells the two apart by the type asked for.
void PresetFavouriteFolder::addClipboardItem(KT_Clipboard::Clipboard& clipboard, KT_Clipboard::Promiser* promiser,
                                             int dragKind)
{
    if (dragKind == 1)
        addFavouritesFileItem(clipboard, promiser, *this);
    else if (dragKind == 0 || dragKind == 2)
        PresetFolderWithCountInName::addClipboardItem(clipboard, promiser, dragKind);
}

bool PresetFavouriteFolder::exportContent(const KT_Clipboard::Item& item, int type, const std::string& destination)
{
    if (type == KT_Clipboard::kFavourites)
        return writeFavouritesFile(*this, destination, mMark);
    if (type == KT_Clipboard::kFolder)
        return PresetFolderWithCountInName::exportContent(item, type, destination);
    return false;
}

// Differs from the mark folders in kind 0, for which the parent adds nothing.
void PresetFavouriteParentFolder::addClipboardItem(KT_Clipboard::Clipboard& clipboard, KT_Clipboard::Promiser* promiser,
                                                   int dragKind)
{
    if (dragKind == 1)
        addFavouritesFileItem(clipboard, promiser, *this);
    else if (dragKind == 2)
        PresetFolder::addClipboardItem(clipboard, promiser, dragKind);
}

bool PresetFavouriteParentFolder::exportContent(const KT_Clipboard::Item&, int type, const std::string& destination)
{
    // Without a mark, the favourites of every mark go into the one file.
    return type == KT_Clipboard::kFavourites && writeFavouritesFile(*this, destination, std::nullopt);
}
