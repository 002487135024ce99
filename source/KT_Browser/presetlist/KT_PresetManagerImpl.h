#pragma once
// The process's preset manager once the preset browser is part of the
// plug-in: installed with KT_PresetManager::setInstance, it makes each
// module's preset list with its folders, opens one preset database per
// product and module and shares it between all editors of the process, keeps
// one file-system observer per module preset folder, and hands the editor the
// browser's preference descriptions. Main thread.

#include "KT_PresetListBase.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ModulePresetList;
class PresetFileFolder;
struct KT_ProcessDescription;

namespace KT_Presets {
class Database;
}

namespace KT_FilesystemObserver {
class Observer;
}

class KT_PresetManagerImpl : public KT_PresetManager {
public:
    /** Logs whether the SQLite log callback could be installed. [main] */
    KT_PresetManagerImpl();
    /** Tells every database it is closing, then lets go of observers and databases; a failure is logged. [main] */
    ~KT_PresetManagerImpl() override;
    KT_PresetManagerImpl(const KT_PresetManagerImpl&) = delete;
    KT_PresetManagerImpl& operator=(const KT_PresetManagerImpl&) = delete;

    /** A list with its folders; "Presets" with its shared database. flags is the list's longest file name. [main] */
    KT_PresetListBase* createModulePresetList(KT_ViewMan* viewMan, const char* moduleName, const char* shortName,
                                              int type, int flags) override;
    /** The list itself, never null. [main] */
    std::unique_ptr<ModulePresetList> makeModulePresetList(KT_ViewMan* viewMan, const std::string& moduleName,
                                                           const std::string& shortName, int type, uint64_t option);
    /** Appends the eighteen "PresetBrowser" descriptions in the order the preset list holds them. [main] */
    void appendPreferenceDescriptions(std::vector<KT_PreferenceDeclaration>& descriptions) override;

    /** The text before the first "/", or the whole name. [any] */
    static std::string baseModuleName(const std::string& moduleName);
    /** Remembers the short name of a preset-folder name; the first registration of a name wins. [main] */
    static void registerModuleShortName(const std::string& shortName, const std::string& name);
    /** The short name registered for a preset-folder name. [main] */
    static std::optional<std::string> getModuleShortName(const std::string& name);
    /** Every registered preset-folder name with its short name. [main] */
    static std::map<std::string, std::string> getModuleShortNames();

    const std::vector<std::shared_ptr<KT_Presets::Database>>& getDatabases() const { return mDatabases; }

private:
    void openDatabases(ModulePresetList& list, int type, const std::string& name, const KT_ProcessDescription& product,
                       const std::string& scriptsFolder);
    void setUpModuleFolders(ModulePresetList& list, int type, const std::string& name,
                            const KT_ProcessDescription& product);
    std::shared_ptr<KT_Presets::Database> getOrOpenDatabase(const std::string& path, ModulePresetList& list);
    void addModuleFileFolder(ModulePresetList& list, const std::string& name, const std::string& path);
    void migrateUserModuleFolder(ModulePresetList& list, const std::string& name, const KT_ProcessDescription& product,
                                 const std::string& localFolder);
    std::shared_ptr<KT_FilesystemObserver::Observer> getFilesystemObserver(const std::string& name,
                                                                           const std::string& path);

    std::vector<std::shared_ptr<KT_Presets::Database>> mDatabases;
    std::map<std::string, std::shared_ptr<KT_FilesystemObserver::Observer>> mObservers;
};
