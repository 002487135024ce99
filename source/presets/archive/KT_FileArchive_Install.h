#pragma once
// Installing sound sets: planning where every entry goes and what exists
// there, executing a plan under an overwrite mode, and the install job that
// does both for a list of archives on a worker thread.
#include "KT_ArchiveJobs.h"

#include <boost/filesystem/path.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace KT_FileArchive {

class FolderMap;

struct InstallItem {
    std::string sourceName;
    std::string destinationRoot;
    std::string relativePath; // "" for the destination root itself
    bool isDirectory = false;
    bool exists = false;
    bool identical = false;
};

struct InstallPlan {
    int conflicts = 0;
    int toWrite = 0;
    int refused = 0; // entries whose names may not be written (logged)
    std::vector<InstallItem> items;
};

using InstallCompletion = std::function<void(InstallThreadContext*, KT_DisplayInfo::Progress*)>;

/** True for entries an installation leaves out: JSON files, hidden components, "__MACOSX". [any] */
bool isIgnoredEntry(const std::string& name);

/** Plans one loaded archive against the destination folders; adds module names under "Modules". [worker] */
InstallPlan planInstall(const Reader& reader, Verbose verbose, const FolderMap& map, uint64_t started, uint64_t finished,
                        std::unordered_set<std::string>& installedModules, bool nksGate);

/** Carries out one plan; failures are counted in the context, the job goes on; a cancelled context stops at the next item. [worker] */
void executeInstall(const InstallPlan& plan, const std::optional<boost::filesystem::path>& backupFolder, Reader& reader,
                    int overwriteMode, Verbose verbose, InstallThreadContext& context, KT_DisplayInfo::Progress& progress);

/** A new dated folder "Y…M…D…h…m…s…-word-title" in backups (" 2", " 3"… when taken). [worker] None when it cannot be made. */
std::optional<boost::filesystem::path> makeBackupFolder(const boost::filesystem::path& backups, const std::string& word,
                                                        const std::string& title);

/** Starts installFromPaths on a new thread, which the caller stores in the context. [main] Throws std::system_error when no thread can start. */
std::thread startInstallThread(const std::vector<boost::filesystem::path>& paths, Verbose verbose,
                               std::shared_ptr<KT_DisplayInfo::Progress> progress,
                               std::shared_ptr<InstallThreadContext> context, InstallCompletion completion);

/** Loads every archive (none is installed when one fails) and installs them. [worker] Never throws; always ends Finished. */
bool installFromPaths(const std::vector<boost::filesystem::path>& paths, Verbose verbose,
                      std::shared_ptr<KT_DisplayInfo::Progress> progress, std::shared_ptr<InstallThreadContext> context,
                      InstallCompletion completion);

/** Installs loaded archives: plans all, asks once about conflicts under Ask, executes, writes install records. [worker]
    True when it ran to its summary, false when stopped. Never throws; always ends Finished. */
bool installJob(std::vector<std::unique_ptr<Reader>> readers, Verbose verbose, std::shared_ptr<KT_DisplayInfo::Progress> progress,
                std::shared_ptr<InstallThreadContext> context, InstallCompletion completion);

} // namespace KT_FileArchive
