// The list's lifecycle, database access, clipboard types, timer and backups.

#include "ModulePresetList.h"

#include "KT_ClipboardTypes.h"
#include "KT_FavouritesFile.h"
#include "KT_Log.h"
#include "KT_PresetModuleNames.h"
#include "KT_Tags.h"
#include "KT_ViewControl.h"
#include "KT_ViewMan.h"
#include "KT_View_IPreferenceListener.h"
#include "PreferencesSyncedValue.h"
#include "PresetFolder.h"

#include <fmt/format.h>

#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

/** Hands the database the view manager's timer. */
class ModulePresetList::TimerHost : public KT_Presets::DatabaseTimerHost {
public:
    // The view manager may be null; adding and removing clients then does nothing.
    explicit TimerHost(KT_ViewMan* viewManager)
        : mViewManager(viewManager)
    {
    }
    void addTimerClient(KT_TimerClient* client) override
    {
        if (mViewManager)
            mViewManager->addTimerClient(client);
    }
    void removeTimerClient(KT_TimerClient* client) override
    {
        if (mViewManager)
            mViewManager->removeTimerClient(client);
    }

private:
    // Not owned; it has to outlive this host.
    KT_ViewMan* mViewManager;
};

ModulePresetList::ModulePresetList(KT_ViewMan* viewManager_, const std::string& moduleName_,
                                   const std::string& shortName_, int listType_)
    : moduleName(moduleName_)
    , shortName(shortName_)
    , displayModuleName(KT_Parser::presetModuleName(moduleName_))
    , displayShortName(KT_Parser::presetModuleName(shortName_))
    , listType(listType_)
    , viewManager(viewManager_)
    , timerHost(std::make_unique<TimerHost>(viewManager_))
{
    // Favourites files dropped on the browser are told apart by their header.
    KT_Presets::registerFavouritesFileType();
    // From here on the view manager calls tick; the destructor takes the list out again.
    if (viewManager)
        viewManager->addTimerClient(this);
    // Definitions and preferences are paired by index, so their order must match the preference
    // constants, and there must be at least kPreferenceCount of them.
    const auto& definitions = preferenceDefinitions();
    for (int i = 0; i < kPreferenceCount; ++i) {
        PreferencesSyncedValue<bool>::Callback onChange;
        // The junk setting changes what the list shows and needs a reaction; the other preferences
        // get an empty callback.
        if (i == kShowJunk)
            onChange = [this](bool value) { handleShowJunkChanged(value); };
        preferences[size_t(i)] = std::make_unique<PreferencesSyncedValue<bool>>(viewManager, &definitions[size_t(i)],
                                                                              std::move(onChange));
    }
}

// Leaves the timer, database and observer first, since the latter two are shared and can live on
// with a pointer to this list.
ModulePresetList::~ModulePresetList()
{
    if (viewManager)
        viewManager->removeTimerClient(this);
    if (database)
        database->removeDelegate(this);
    if (filesystemObserver)
        filesystemObserver->removeListener(this);
    // Released by hand in reverse order while the other members still exist, because the junk
    // callback captures this list.
    for (int i = kPreferenceCount - 1; i >= 0; --i)
        preferences[size_t(i)].reset();
}

// Leaves the old database before joining the new one, so the list is a delegate of one database at
// most. Null just detaches it.
void ModulePresetList::setDatabase(std::shared_ptr<KT_Presets::Database> database_)
{
    if (database)
        database->removeDelegate(this);
    database = std::move(database_);
    if (database)
        database->addDelegate(this);
}

// Same pattern as setDatabase: the listener is taken off the old observer before the pointer to it
// is given up.
void ModulePresetList::setFilesystemObserver(std::shared_ptr<KT_FilesystemObserver::Observer> observer)
{
    if (filesystemObserver)
        filesystemObserver->removeListener(this);
    filesystemObserver = std::move(observer);
    if (filesystemObserver)
        filesystemObserver->addListener(this);
}

// Hands out the database only in a state that suits the access. In state 3, access 0 gets it and
// access 1 gets null; in state 6 both get it. Other access values give null, so callers must
// always test the result.
KT_Presets::Database* ModulePresetList::getDatabase(int access) const
{
    if (!database)
        return nullptr;
    const int state = database->getState();
    if (access == 1)
        return state == 6 ? database.get() : nullptr;
    if (access == 0)
        return state == 2 || state == 3 || state == 6 ? database.get() : nullptr;
    return nullptr;
}

KT_Presets::DatabaseTimerHost* ModulePresetList::getTimerHost()
{
    return timerHost.get();
}

int ModulePresetList::getClipboardType() const
{
    switch (listType) {
    case 0:
        return KT_Clipboard::kPatch;
    case 2:
        return KT_Clipboard::kModulePreset;
    case 4:
        return KT_Clipboard::kTune;
    default:
        // List types other than 0, 2 and 4 have no clipboard form, so asking for one is a
        // programming error and throws.
        throw std::runtime_error("unsupported type");
    }
}

const KT_ProcessDescription* ModulePresetList::getProcessDescription() const
{
    const KT_ViewMan* viewMan = getViewManager();
    return viewMan ? &viewMan->getPluginInfo() : nullptr;
}

std::vector<int> ModulePresetList::getAcceptedClipboardTypes() const
{
    // A patch list also takes the subtypes of a patch; other lists accept just their own type, and
    // an unsupported one throws here as well.
    if (listType == 0) {
        std::vector<int> types;
        for (KT_Clipboard::Type t : KT_Clipboard::getSubTypes(KT_Clipboard::kPatch, false))
            types.push_back(t);
        return types;
    }
    return { getClipboardType() };
}

std::optional<int64_t> ModulePresetList::getCurrentPresetID() const
{
    // The number means something only while the flag is set, so no special ID is needed for
    // "none".
    return currentPresetIDValid ? std::optional<int64_t>(currentPresetID) : std::nullopt;
}

bool ModulePresetList::tick()
{
    // A pending preset change is dealt with before rows are filled, so the rows filled in the same
    // tick come after it.
    consumePendingPresetChange();
    fillRowsOnTick();
    return true;
}

int ModulePresetList::getFavouriteTagCount() const
{
    if (!database)
        return 0;
    const auto& groups = database->getTagsDescription().groups;
    // Counts the first group's tags including mark 0, so 11 means junk and ten numbered
    // favourites.
    return groups.empty() ? 0 : int(groups.front()->tags.size());
}

// Without a view manager or root control the message is dropped silently.
void ModulePresetList::postMessage(int message, int value, void* pointer)
{
    if (!viewManager)
        return;
    if (KT_ViewControl* root = viewManager->getRootControl())
        root->sendMessage(0, message, value, pointer);
}

KT_View_Interface* ModulePresetList::viewInterface() const
{
    return viewManager ? viewManager->getViewInterface() : nullptr;
}

// Renames the file to a free backup name. An empty result means success; otherwise it holds the
// error text, which is also logged.
std::optional<std::string> moveToBackup(const std::string& path)
{
    try {
        int i = 0;
        // Tries ".bak", then ".bak1", and stops at the first free name: with only ".bak" present,
        // i ends at 1 and the file becomes ".bak1".
        for (; i < 2; ++i) {
            const fs::path candidate = path + ".bak" + (i ? std::to_string(i) : std::string());
            if (!fs::exists(candidate))
                break;
        }
        // Both names are taken. The old backups are removed, and numbering starts again at ".bak";
        // removing a name that does not exist is no error.
        if (i == 2) {
            for (const char* suffix : { ".bak", ".bak1", ".bak2" })
                fs::remove(path + suffix);
            i = 0;
        }
        fs::rename(path, path + ".bak" + (i ? std::to_string(i) : std::string()));
        return std::nullopt;
    } catch (const fs::filesystem_error& e) {
        debugPrint(KT_LogLevel::error, "%s", fmt::format("ERROR: [moveToBackup()] - {}", e.what()).c_str());
        return std::string(e.what());
    }
}
