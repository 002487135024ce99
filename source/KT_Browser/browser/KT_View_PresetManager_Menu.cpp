// The folder pane's context menu, its new-folder and rename dialogs, and copy
// and paste of presets with the keyboard.

#include "KT_View_PresetManager.h"

#include "KT_Clipboard.h"
#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_PresetListClipboard.h"
#include "KT_ViewMan.h"
#include "ModulePresetList.h"
#include "PresetFolder.h"

#include <fmt/format.h>

namespace {

// Builds the folder pane's context menu and carries out the commands behind it, along with copy
// and paste of the selected presets. Menu actions and dialog answers run later than the code that
// sets them up, so they hold a folder's path and look the folder up again when they run. A folder
// that has gone by then makes the command do nothing. Menu entries that need the library are
// enabled according to the state of its database and scan when the menu is built.
constexpr const char* kExpansionLevels[] = { "none", "top level only", "one down", "two down", "three down",
    "all levels" };
// The index of the last entry above. The submenu loop runs from 0 up to and including this value,
// so the two must change together.
constexpr int kAllLevels = 5;

// For "  Bass \n" the first kept character is at 2 and the last at 5, so four characters are taken
// and "Bass" remains. Blanks inside the text stay.
std::string trimmed(const std::string& text)
{
    const char* blanks = " \t\r\n\f\v";
    const size_t first = text.find_first_not_of(blanks);
    // Text made of blanks alone must end here, since substr would throw when given npos as its
    // start.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

} // namespace

// The folder may be null, as when no row was hit; the entries that need one are then disabled. The
// result tells whether showMenuAt returned something other than 0.
bool KT_View_PresetManager::performContextMenu(vec2 position, int modifiers, PresetFolder* folder)
{
    if (!list || !mView)
        return false;
    KT_Menu::Menu menu(mView);
    // The menu may outlive a rebuild of the tree: the pane only remembers which folder it is for.
    menu.setCallback([this](bool) {
        menuPath.reset();
        invalidate();
    });
    invalidate();
    menuPath = pathOf(folder);
    // The cast yields null for a null folder and for folders that are not of the file system. Both
    // leave directoryPath empty and the two Finder entries disabled.
    auto* directory = dynamic_cast<PresetFileFolder*>(folder);
    const std::optional<std::string> folderPath = pathOf(folder);
    const std::string directoryPath = directory ? directory->getFSPath() : std::string();
    ModulePresetList* owner = list;

    // A list without a database can be used at once. One with a database must have it available
    // and its scan finished.
    const bool enabled = !list->hasDatabase() || (list->getDatabase(1) && list->isScanFinished());
    // A stored search's name is a row of its own, no file: it is renamed while a scan runs too.
    const bool renamable = dynamic_cast<PresetSearchItemFolder*>(folder) ? list->canTakeMarks() : enabled;

    KT_Menu::Action* refresh = menu.addAction("Refresh", [this, owner] {
        owner->updateFolderList();
        invalidate();
    });
    refresh->setEnabled(enabled);
    if (list->consolidateLibrary()) {
        KT_Menu::Action* consolidate = menu.addAlternateAction(refresh, "Consolidate Presets", [this, owner, folderPath] {
            // The path is resolved at the moment of the click, not while the menu is built.
            if (PresetFolder* f = resolve(folderPath)) {
                owner->consolidatePresets({ f });
                invalidate();
            }
        });
        if (consolidate)
            consolidate->setEnabled(folder && enabled);
    }
    // createFolder works with a file system path, so the folder found again must still be a
    // PresetFileFolder. In the enabling test, folder comes first to keep canCreateSubfolder from
    // being called on null.
    menu.addAction("Create New...", [this, folderPath] {
            if (auto* f = dynamic_cast<PresetFileFolder*>(resolve(folderPath)))
                createFolder(f);
        })->setEnabled(folder && folder->canCreateSubfolder() && enabled);
    menu.addAction("Rename...", [this, folderPath] {
            if (PresetFolder* f = resolve(folderPath))
                renameFolder(f);
        })->setEnabled(folder && folder->canRename() && renamable);
    KT_Menu::Action* open = menu.addAction("Open in Finder", [this, directoryPath] { showFunction(directoryPath); });
    open->setEnabled(directory && enabled);
    if (KT_Menu::Action* show = menu.addAlternateAction(open, "Show in Finder", [this, directoryPath] {
            revealFunction(directoryPath);
        }))
        show->setEnabled(directory && enabled);
    menu.addSeparator();
    // The folder's menu functions receive a pointer to this copy, so whatever they do to it, the
    // menu still opens at the original position.
    vec2 point = position;
    if (folder)
        folder->addRecycleMenuItem(&menu, &point, unsigned(modifiers));
    menu.addSeparator();

    KT_Menu::Menu* levels = menu.addSubMenu("On Open Expand to", false);
    const int level = list->getFolderExpansionLevel();
    // Levels 0 to 4 map to their own entry and any other number shows as "all levels": 2 checks
    // "one down", while -1 and 9 both check the last entry.
    const int checked = level >= 0 && level <= 4 ? level : kAllLevels;
    for (int i = 0; i <= kAllLevels; ++i) {
        KT_Menu::Action* entry = levels->addAction(kExpansionLevels[i], [owner, i] { owner->setFolderExpansionLevel(i); });
        entry->setCheckable();
        entry->setChecked(i == checked);
    }

    PresetFolder* root = list->getRootFolder();
    bool virtualTopFolders = false;
    // The submenu appears as soon as one top-level child is not a PresetFileFolder. With no root
    // the flag stays false, which is why root can be used unchecked further down.
    if (root)
        for (const auto& child : root->getChildren())
            virtualTopFolders = virtualTopFolders || !dynamic_cast<PresetFileFolder*>(child.get());
    if (virtualTopFolders) {
        KT_Menu::Menu* hidden = menu.addSubMenu("Hidden Folders", false);
        for (const auto& child : root->getChildren()) {
            if (dynamic_cast<PresetFileFolder*>(child.get()))
                continue;
            // Captured by value, because the child may be gone when the entry is chosen. The
            // action flips the state found at that moment, not the one the check mark showed.
            const std::string childPath = child->getTreePath();
            KT_Menu::Action* entry = hidden->addAction(child->getName(), true, [this, childPath] {
                if (PresetFolder* f = resolve(childPath))
                    f->setHidden(!f->isHiddenInTree());
            });
            entry->setCheckable();
            entry->setChecked(child->isHiddenInTree());
        }
    }
    // The first call passes no menu and serves as a question, so the separator is added only when
    // the folder has entries to follow it.
    if (folder && folder->addFolderMenuItems(nullptr, &point, unsigned(modifiers))) {
        menu.addSeparator();
        folder->addFolderMenuItems(&menu, &point, unsigned(modifiers));
    }
    invalidate();
    return mView->showMenuAt(position, modifiers, std::move(menu)) != 0;
}

// The dialog's answer arrives later, so it keeps the file system path and searches the tree again
// instead of holding the folder pointer.
void KT_View_PresetManager::createFolder(PresetFileFolder* folder)
{
    if (!folder || !mView)
        return;
    ModulePresetList* owner = list;
    KT_ViewMan* view = mView;
    const std::string path = folder->getFSPath();
    mView->showDialog("KT_View_PresetManager.newFolder",
        [view, owner, path](const std::string& button, const KT_Dialog::Values& values) {
            (void)view;
            auto name = values.find("NameText");
            // Any button other than "Create" ends here, as does an answer without a name field or
            // a list that has no root.
            if (button != "Create" || name == values.end() || !owner || !owner->getRootFolder())
                return;
            PresetFolder* target = owner->getRootFolder()->findFSPathInPresets(path);
            if (!target) {
                debugPrint(KT_LogLevel::error, "%s", fmt::format("ERROR: Could not find folder '{}' for create folder.", path).c_str());
                return;
            }
            const std::string newName = trimmed(name->second);
            // A name of blanks alone is dropped without a message.
            if (!newName.empty())
                owner->createFolder(target, newName);
        },
        { { "NameSize", "64" } });
}

// Unlike createFolder this takes any kind of folder, so the folder is identified by tree path and
// found through findDBPathInPresets.
void KT_View_PresetManager::renameFolder(PresetFolder* folder)
{
    if (!folder || !mView)
        return;
    std::string title = mView->translate("rename {folderType}");
    const std::string placeholder = "{folderType}";
    // In "rename {folderType}" the placeholder starts at 7 and is 12 characters long, so type name
    // "Folder" gives "rename Folder". A translation without the placeholder is used as it is.
    if (const size_t at = title.find(placeholder); at != std::string::npos)
        title.replace(at, placeholder.size(), folder->getTypeName());
    ModulePresetList* owner = list;
    KT_ViewMan* view = mView;
    // The tree may be rebuilt while the dialog is up: the folder is found again by its tree path.
    const std::string treePath = folder->getTreePath();
    mView->showDialog("KT_View_PresetManager.renameFolder",
        [view, owner, treePath](const std::string& button, const KT_Dialog::Values& values) {
            auto name = values.find("NameText");
            if (button != "Rename" || name == values.end() || !owner || !owner->getRootFolder())
                return;
            PresetFolder* target = owner->getRootFolder()->findDBPathInPresets(treePath);
            if (!target) {
                debugPrint(KT_LogLevel::error, "%s", fmt::format("ERROR: Could not find folder '{}' for rename folder.", treePath).c_str());
                return;
            }
            const std::string newName = trimmed(name->second);
            // An unchanged name is passed on like any other; only a blank one is ignored.
            if (!newName.empty())
                target->rename(view, newName);
        },
        { { "TitleText", title }, { "NameText", folder->getExportName() }, { "NameSize", "64" } });
}

// Returns false when there is nothing to copy or the database is not ready, and true once the
// selection has been handed over.
bool KT_View_PresetManager::copyPresets()
{
    if (!list || !mView)
        return false;
    const std::vector<std::string> paths = list->getSelectedPresetPaths();
    if (paths.empty() || !databaseAbsentOrReady())
        return false;
    // The shared pointer keeps the session alive while its clipboard is being filled.
    std::shared_ptr<KT::Copy::Session> session = mView->createCopySession();
    KT_PresetListClipboard::copyToClipboard(*list, paths, session->getClipboard());
    return true;
}

// True means that the paste was handed to the list's selected folder, not that presets were added.
bool KT_View_PresetManager::pastePresets()
{
    if (!list || !mView || !databaseAbsentOrReady())
        return false;
    std::shared_ptr<KT::Paste::Session> session = mView->createPasteSession();
    KT_PresetListClipboard::copyFromClipboard(*list, list->getSelectedFolder(), session->getClipboard());
    return true;
}
