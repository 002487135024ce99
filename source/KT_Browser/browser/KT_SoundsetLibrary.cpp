/*
 * Connects sound-set installation to the preset database and the list that shows it.
 * installStarting sets the scan hold, afterInstall rescans the files the job wrote, and refresh
 * releases the hold and updates the list. mScanPending carries the hold from the first step to the
 * last.
 */
#include "KT_SoundsetLibrary.h"
#include "KT_PresetManagerImpl.h"

#include "KT_ArchiveJobs.h"
#include "KT_DisplayInfo.h"
#include "KT_FileMessages.h"
#include "KT_PresetDatabase.h"
#include "KT_View_Interface.h"
#include "KT_ViewMan.h"
#include "ModulePresetList.h"

KT_SoundsetLibrary::KT_SoundsetLibrary(ModulePresetList* list, KT_Presets::Database* database)
    : mList(list)
    , mDatabase(database)
{
}

std::shared_ptr<KT_ArchiveReceiver::PresetLibrary> KT_SoundsetLibrary::forView(KT_ViewMan* viewMan)
{
    KT_View_Interface* vi = viewMan ? viewMan->getViewInterface() : nullptr;
    auto* list = vi ? dynamic_cast<ModulePresetList*>(vi->getModulePresetList("Presets")) : nullptr;
    KT_Presets::Database* database = list ? list->getDatabase(1) : nullptr;
    // Both pointers are used untested by the other methods, so no object is made without a
    // database; a missing view, interface or list ends here too.
    if (!database)
        return nullptr;
    return std::make_shared<KT_SoundsetLibrary>(list, database);
}

void KT_SoundsetLibrary::registerWithReceiver()
{
    KT_ArchiveReceiver::setPresetLibraryFactory(&KT_SoundsetLibrary::forView);
}

bool KT_SoundsetLibrary::installStarting()
{
    // Refused while a scan runs or when the flag cannot be stored: the installation waits for another try.
    if (!mDatabase->markScanPending()) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: could not hold the preset scan for the installation");
        return false;
    }
    // Set only after the database accepted the hold, so refresh does not release one that this
    // object failed to obtain.
    mScanPending = true;
    return true;
}

void KT_SoundsetLibrary::afterInstall(KT_FileArchive::InstallThreadContext& job, KT_DisplayInfo::Progress& progress)
{
    if (job.replacedPresetFiles.empty() && job.newPresetFiles.empty())
        return;
    progress.addMessage("scanning");
    // The lambda refers to the caller's progress object, so it may be used only while this call
    // runs.
    mDatabase->rescanPresetFiles(job.replacedPresetFiles, job.newPresetFiles,
        [&progress](int total, int done) { progress.setProgress(KT_ArchiveReceiver::rescanProgress(total, done)); });
}

void KT_SoundsetLibrary::refresh(const KT_FileArchive::InstallThreadContext& job)
{
    if (mScanPending)
        mDatabase->clearScanPending();
    mScanPending = false;
    mDatabase->rebuildFolderCache();
    mList->requestPresetsUpdate();
    mList->requestPresetListUpdate();
    mList->requestContentInstalled();
    mList->updateFolderList();
    // With several titles installed, the last one ends up selected.
    if (!job.installedTitles.empty())
        mList->selectUserSubfolder(job.installedTitles.back());
}

std::map<std::string, std::string> KT_SoundsetLibrary::moduleShortNames() const
{
    return KT_PresetManagerImpl::getModuleShortNames();
}
