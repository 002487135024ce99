// The saver's module mode: binding a module's preset-name parameter, the click
// that attaches the browser to the module, the module menu, the module
// settings clipboard shared by the savers of every instance of the process,
// saving, revealing and loading module presets, and texts sent to a port.

#include "KT_View_PresetSaver.h"

#include "KT_DataFolders.h"
#include "KT_Dialog.h"
#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_ModuleInfo.h"
#include "KT_PresetModuleNames.h"
#include "KT_ProcessDescription.h"
#include "KT_Unicode.h"
#include "KT_ViewControl_Undo.h"
#include "KT_View_Interface.h"
#include "KT_View_Label.h"
#include "KT_View_PresetManager.h"
#include "KT_View_PresetSelector.h"
#include "KT_ViewMan.h"
#include "KT_parameter.h"
#include "ModulePresetList.h"
#include "PresetListItem.h"

#include <filesystem>
#include <mutex>

namespace {

// The first call creates the mutex, and the language guarantees that threads arriving together get
// the same finished object. It therefore exists before any saver needs it, whatever order other
// globals are set up in.
std::mutex& clipboardMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Hands out the shared content by reference without locking, so a caller must hold
// clipboardMutex() for as long as it uses the reference. The content stays empty until the first
// store.
std::optional<ModuleSettingsClipboard::Content>& clipboardContent()
{
    static std::optional<ModuleSettingsClipboard::Content> content;
    return content;
}

/** The name cell as text: at most its size, up to its first NUL. */
template <size_t N>
std::string cellText(const char (&cell)[N])
{
    // strnlen stops at the cell's end, so a name that fills all N bytes without a NUL is still
    // read within its bounds.
    return std::string(cell, strnlen(cell, N));
}

/** The named control below the root; null when none. */
template <class T>
T* findUnderRoot(KT_ViewMan* view, const char* name)
{
    // A missing view or root gives null, and so does a control that bears the name but has another
    // type, because the cast fails. Callers therefore test one pointer for all these cases.
    KT_ViewControl* root = view ? view->getRootControl() : nullptr;
    return root ? dynamic_cast<T*>(KT_GuiObject::findByName(root, name)) : nullptr;
}

bool existsOnDisk(const std::string& path)
{
    std::error_code ec;
    // The error_code overload reports a failed lookup as false instead of throwing, and an empty
    // path is not looked up at all.
    return !path.empty() && std::filesystem::exists(path, ec);
}

} // namespace

// Module settings clipboard --------------------------------------------------------------------------

void ModuleSettingsClipboard::store(Content content)
{
    // The record is replaced whole under the lock, so a reader in another editor gets the old
    // content or the new one, not one module's name with another's state.
    std::lock_guard<std::mutex> lock(clipboardMutex());
    clipboardContent() = std::move(content);
}

std::optional<ModuleSettingsClipboard::Content> ModuleSettingsClipboard::load()
{
    // The returned copy is complete before the guard releases the mutex, so the caller can work on
    // it without a lock.
    std::lock_guard<std::mutex> lock(clipboardMutex());
    return clipboardContent();
}

bool ModuleSettingsClipboard::holdsModule(const std::string& presetFolderName)
{
    // Compares in place, so asking does not copy the state bytes. The answer can be outdated as
    // soon as it is returned, which is why paste() checks the module again on its own copy.
    std::lock_guard<std::mutex> lock(clipboardMutex());
    return clipboardContent() && clipboardContent()->module == presetFolderName;
}

void ModuleSettingsClipboard::clear()
{
    std::lock_guard<std::mutex> lock(clipboardMutex());
    clipboardContent().reset();
}

// Binding --------------------------------------------------------------------------------------------

void KT_View_PresetSaver::connectParameterPort(int port, KT_parameter* parameter)
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    // Only port 0 with a parameter changes the module names. Other ports, a null parameter or a
    // view without an interface go straight to the base call at the end, so unbinding the port
    // leaves moduleName as it was.
    if (port == kPortPreset && parameter && vi) {
        const std::string longName = cellText(parameter->longName);
        if (longName == "Tuning") {
            // A parameter called "Tuning" does not carry the name of its list: the interface
            // returns that name and it becomes moduleName. moduleClick() relies on this when it
            // replaces "Tuning" with moduleName.
            moduleName = vi->attachTuningPresetList(parameter);
            if (ModulePresetList* list = findList(moduleName))
                moduleShortName = list->getShortName();
            const KT_ModuleInfo* info = vi->getModuleInfo(parameter->moduleIndex);
            const std::string shortName = info ? cellText(info->shortNames) : std::string();
            if (KT_parameter* table = vi->findParameter(shortName.c_str(), "MTunT")) {
                // Re-enters this method with the lockable port, which fails the port test above
                // and so reaches only the base. The recursion ends there.
                connectParameterPort(kPortLockable, table);
                connectParameter("Lockable", shortName.c_str(), "MTunT", nullptr);
            } else {
                debugPrint("NO TUNINGTBALE FOUND - %s", shortName.c_str());
            }
        } else {
            moduleName = longName;
            moduleShortName = cellText(parameter->shortName);
            if (!vi->getModulePresetList(moduleName.c_str()))
                vi->createModulePresetList(moduleName.c_str(), moduleShortName.c_str(), 2,
                    int(static_cast<unsigned>(parameter->max)));
            if (auto* label = findUnderRoot<KT_View_Label>(mView, "_PresetType"))
                label->setText(moduleName.c_str());
        }
    }
    KT_ViewControl::connectParameterPort(port, parameter);
}

// The click ------------------------------------------------------------------------------------------

int KT_View_PresetSaver::moduleClick(vec2 point, int modifiers)
{
    // The preset port must hold a parameter when this is called, since its name is read straight
    // away.
    KT_parameter* parameter = mPorts[kPortPreset].parameter;
    std::string name = cellText(parameter->longName);
    if (name == "Tuning" && moduleName != kPatchList)
        name = moduleName;
    auto* folders = findUnderRoot<KT_View_PresetManager>(mView, "_PresetFolders");
    // Control asks for the menu. The menu is also the fallback when the layout has no folder tree
    // to attach or when openBrowserOption is off, so a click still does something there.
    if ((modifiers & kModControl) || !folders || !openBrowserOption)
        return moduleOptionsMenu(point, modifiers);
    folders->setModuleName(name);
    bool wasLinked = false;
    if (auto* selector = findUnderRoot<KT_View_PresetSelector>(mView, "_ModulePresets")) {
        // Must be asked before setModule(), which is given this saver. Asked afterwards, the
        // answer could no longer tell a first click from a repeated one.
        wasLinked = selector->getSaver() == this;
        selector->setModule(name, this);
    }
    if (auto* label = findUnderRoot<KT_View_Label>(mView, "_PresetType"))
        label->setText(moduleName.c_str());
    if (KT_ViewControl* pane = clientPane.get()) {
        // A hidden pane is shown. A visible one is hidden only if the selector already belonged to
        // this saver, so clicking a second saver switches the browser over and keeps the pane
        // open, and clicking that saver again closes it.
        if (!pane->isVisible(true))
            pane->setVisible(true, -1, false);
        else if (wasLinked)
            pane->setVisible(false, -1, false);
    }
    return 0;
}

// The module menu ------------------------------------------------------------------------------------

int KT_View_PresetSaver::moduleOptionsMenu(vec2 point, int modifiers)
{
    if (!mView)
        return 0;
    KT_Menu::Menu menu(mView);
    // The actions capture this reference instead of the bare pointer and test it when they run, so
    // an item chosen after the reference has gone null does nothing.
    KT_ControlRef<KT_View_PresetSaver> self(this);
    if (canCopyPaste) {
        menu.addAction("Copy", [self] {
            if (KT_View_PresetSaver* saver = self.get())
                saver->copy();
        });
        // The enabled state is fixed while the menu is built. The clipboard may change before the
        // item is chosen, and paste() then tests the module once more.
        menu.addAction("Paste", [self] {
            if (KT_View_PresetSaver* saver = self.get())
                saver->paste();
        })->setEnabled(canPaste());
    }
    KT_parameter* parameter = mPorts[kPortPreset].parameter;
    const std::string longName = parameter ? cellText(parameter->longName) : std::string();
    if (parameter && moduleName != kPatchList && longName != "Tuning" && canSave) {
        std::string text = translate("Save {name} settings");
        const std::string placeholder = "{name}";
        // The search resumes behind the inserted name, so a module name that itself contains
        // "{name}" cannot make the loop run forever. With "Filter" the text becomes "Save Filter
        // settings".
        for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + longName.size()))
            text.replace(at, placeholder.size(), longName);
        menu.addAction(text, true, [self] {
            if (KT_View_PresetSaver* saver = self.get())
                saver->saveModule();
        });
    }
    if (!moduleName.empty())
        menu.addAction("Show in Finder", [self] {
            if (KT_View_PresetSaver* saver = self.get())
                saver->showInFinder();
        });
    if (ModulePresetList* list = findList(moduleName)) {
        // Refreshed before the rows are read, so the emptiness test and the items below work on
        // the same, current rows. Without rows the separator is left out too.
        list->refreshPresetList(true);
        if (!list->getRows().empty()) {
            menu.addSeparator();
            // A row is found again by its file when chosen: the list may have been rebuilt meanwhile.
            for (const PresetListItem& row : list->getRows()) {
                const std::string path = row.getPath();
                menu.addAction(row.getDisplayName(), true, [self, path] {
                    KT_View_PresetSaver* saver = self.get();
                    ModulePresetList* held = saver ? saver->findList(saver->moduleName) : nullptr;
                    if (const PresetListItem* chosen = held ? held->findPresetItemByPath(path) : nullptr)
                        saver->loadModulePreset(*chosen);
                });
            }
        }
    }
    if (mPorts[kPortLockable].parameter) {
        menu.addSeparator();
        addMIDIandLockMenuToMenu(&menu);
    }
    return mView->showMenuAt(point, modifiers, std::move(menu));
}

// Module settings ------------------------------------------------------------------------------------

void KT_View_PresetSaver::copy()
{
    debugPrint("void KT_View_PresetSaver::copy()");
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!vi)
        return;
    // The module is stored in preset-folder form because canPaste() and paste() compare in that
    // form, while the state is requested under the plain moduleName. Without an interface the
    // earlier content stays.
    ModuleSettingsClipboard::store(
        { KT_Parser::presetModuleName(moduleName), displayedName, vi->getStateInfo(moduleName.c_str()) });
}

bool KT_View_PresetSaver::canPaste() const
{
    return ModuleSettingsClipboard::holdsModule(KT_Parser::presetModuleName(moduleName));
}

void KT_View_PresetSaver::paste()
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    // Read once: another instance's editor may copy meanwhile.
    std::optional<ModuleSettingsClipboard::Content> content = ModuleSettingsClipboard::load();
    if (!vi || !content || content->module != KT_Parser::presetModuleName(moduleName))
        return;
    // The undo step has to come before setStateInfo(), or it would record the settings already
    // pasted. The name is sent after the state, so it is the pasted name that remains.
    mView->addUndo(new KT_ViewControl_StateUndo(mView, "preset", nullptr));
    vi->setStateInfo(content->state.data(), int(content->state.size()), moduleName.c_str());
    if (mPorts[kPortPreset].parameter)
        ParameterValueSet(kPortPreset, content->presetName.c_str());
    vi->connectAll();
}

void KT_View_PresetSaver::saveModule()
{
    KT_parameter* parameter = mPorts[kPortPreset].parameter;
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!parameter || !vi)
        return;
    const std::string listName = cellText(parameter->longName);
    ModulePresetList* list = findList(listName);
    if (!list)
        return;
    const auto* current = static_cast<const char*>(vi->getParameterValue(parameter->ParamID));
    const std::string proposal = list->proposeSaveName(true, current ? current : "");
    list->setNameParameter(parameter->ParamID);
    KT_ViewMan* view = mView;
    mView->showDialog("KT_View_PresetSaver.saveModule",
        [view, vi, list, listName](const std::string& button, const KT_Dialog::Values& values) {
            const std::string key = std::string("Name") + "Text";
            // The list is looked up again by name and compared with the captured one, so an answer
            // that arrives after the list was replaced saves nothing.
            if (button != "Save" || values.count(key) != 1 || !view || view->getViewInterface() != vi
                || dynamic_cast<ModulePresetList*>(vi->getModulePresetList(listName.c_str())) != list)
                return;
            // Cleaning comes before both tests, so they judge the name that will be used. A name
            // of blanks becomes empty and ends quietly, while "a/b" is refused.
            const std::string name = cleanDialogName(values.at(key));
            if (name.empty() || refuseUnsafeName(*list, name))
                return;
            list->saveModulePreset(name);
        },
        { { "TitleText", list->fillText("{moduleName} settings", { { "moduleName", list->getModuleName() } }) },
            { "NameText", proposal }, { "NameSize", std::to_string(list->getMaxNameLength()) } });
}

void KT_View_PresetSaver::showInFinder()
{
    if (moduleName.empty())
        return;
    if (ModulePresetList* list = findList(moduleName); list && !displayedName.empty()) {
        std::string path;
        // The loop does not stop at a match, so of several rows with the displayed name the last
        // one gives the path. No match leaves the path empty, and the module's folder is tried
        // instead.
        for (const PresetListItem& row : list->getRows())
            if (row.getName() == displayedName)
                path = row.getPath();
        if (existsOnDisk(path)) {
            revealFunction(path);
            return;
        }
    }
    if (!mView)
        return;
    const KT_ProcessDescription& product = mView->getPluginInfo();
    const auto folder = SFindModuleDirectory(1, KT_DataFolders::nameCell(product.manufacturer),
        KT_DataFolders::nameCell(product.main), KT_DataFolders::nameCell(product.sub),
        KT_Parser::presetModuleName(moduleName), 0);
    if (folder && existsOnDisk(folder->string()))
        revealFunction(folder->string());
}

bool KT_View_PresetSaver::loadModulePreset(const PresetListItem& row)
{
    ModulePresetList* list = findList(moduleName);
    if (!list || !mView)
        return false;
    // Copied before loading, since the row may lie in the list that loadPreset() works on and the
    // name is still needed for the port afterwards.
    const std::string name = row.getName();
    mView->addUndo(new KT_ViewControl_StateUndo(mView, "preset", nullptr));
    list->loadPreset(row);
    return setPortText(kPortPreset, name);
}

bool KT_View_PresetSaver::setPortText(int port, const std::string& text)
{
    KT_ViewControlPort* record = port >= 0 && port < mNumPorts ? &mPorts[port] : nullptr;
    if (!record || !record->parameter)
        return false;
    // A maximum of 64 passes a text of 63 bytes unchanged and sends one of 64 or more through the
    // truncation. A negative maximum counts as 0 and gives an empty text.
    const auto size = static_cast<size_t>(std::max(0.0f, record->parameter->max));
    // Cut at a whole character so the parameter never holds half of one; no room leaves it empty.
    std::string sent = size == 0 ? std::string() : text.size() < size ? text : KT_STD::truncateUTF8String(text, size);
    sent.reserve(size);
    ParameterValueSet(port, sent.c_str());
    return true;
}
