#pragma once
// What a sound-set install does to the preset library: the "Presets" list's
// database holds its scan while the files are written, rescans the new and
// replaced preset files on the install's worker, and the list is refreshed and
// shows the installed folder under "User" once the job has ended.

#include "KT_ArchiveReceiver.h"

class ModulePresetList;
namespace KT_Presets {
class Database;
}

class KT_SoundsetLibrary : public KT_ArchiveReceiver::PresetLibrary {
public:
    /** Over the list and its database (neither owned; both outlive the install's receiver). */
    KT_SoundsetLibrary(ModulePresetList* list, KT_Presets::Database* database);

    /** The view's "Presets" list with its ready database; none without them. [main] */
    static std::shared_ptr<KT_ArchiveReceiver::PresetLibrary> forView(KT_ViewMan* viewMan);
    /** Makes installs from drops and the file dialog reach the preset library. [main] */
    static void registerWithReceiver();

    bool installStarting() override;
    void afterInstall(KT_FileArchive::InstallThreadContext& job, KT_DisplayInfo::Progress& progress) override;
    void refresh(const KT_FileArchive::InstallThreadContext& job) override;
    /** The preset manager's table of module short names. [main] */
    std::map<std::string, std::string> moduleShortNames() const override;

private:
    ModulePresetList* mList;
    KT_Presets::Database* mDatabase;
    bool mScanPending = false;
};
