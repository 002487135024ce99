/*
 * Installs sound-set archives into the product's folders in two passes. The first pass maps the
 * listed entries of every reader to destinations and sorts them into new, identical, conflicting
 * and refused, without writing any archive content. One decision about conflicts then covers the
 * whole job, and the second pass carries out the plans archive by archive, moving or deleting old
 * files before extracting new ones. The shared context carries the overwrite mode, cancellation,
 * errors and result lists between the job and its owner. An archive that runs through without a
 * cancel gets a record with its start and end time, which lets a later plan recognise untouched
 * files without reading them.
 */
#include "KT_FileArchive_Install.h"
#include "KT_DataFolders.h"
#include "KT_DisplayInfo.h"
#include "KT_FileMessages.h"
#include "KT_FileNames.h"
#include "KT_FileView.h"
#include "KT_FilesystemSupport.h"
#include "KT_FolderMap.h"
#include "KT_InstallRecord.h"
#include "KT_ThreadName.h"

#include <boost/filesystem/operations.hpp>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>

namespace fs = boost::filesystem;

namespace KT_FileArchive {
namespace {

std::string firstComponent(const std::string& name)
{
    // Without a slash, find gives npos and the whole name is returned, so a top-level file is its
    // own first component. "Presets/Bass/a" gives "Presets", and a name starting with '/' gives an
    // empty text.
    return name.substr(0, name.find('/'));
}

bool existsAt(const fs::path& path)
{
    // symlink_status looks at the link itself, so a dangling link still counts as existing and
    // gets the same treatment as an old file. An error while asking counts as not existing.
    boost::system::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_not_found && !ec;
}

fs::path destinationOf(const InstallItem& item)
{
    // Rebuilds the target from the two parts stored in the plan. An empty relative path means that
    // the entry maps to the destination root itself.
    const fs::path root(item.destinationRoot);
    return item.relativePath.empty() ? root : root / item.relativePath;
}

// Makes sure a folder exists with all its parents. Empty, or the system's reason.
std::string createFolders(const fs::path& folder)
{
    boost::system::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        return ec.message();
    // A clear error code is not enough here: the path must really be a folder afterwards, or the
    // caller would go on to write below something that cannot hold files.
    if (!fs::is_directory(folder, ec))
        return std::strerror(ENOTDIR);
    return {};
}

void fixParentPermissions(const fs::path& path)
{
    // Looks only at the direct parent. A bare name has an empty parent path and a missing parent
    // has no permissions to change, so both are passed over.
    const fs::path parent = path.parent_path();
    if (!parent.empty() && existsAt(parent))
        KT_FilesystemSupport::fixPermissions(parent);
}

// Deletes the existing file, or moves it into the backup folder at its archive path. Empty, or why it failed.
std::string setAside(const fs::path& dest, int overwriteMode, const std::optional<fs::path>& backupFolder,
                     const std::string& sourceName, bool full)
{
    // Any mode other than Delete needs a backupFolder that is set, because it is dereferenced
    // below without a test. The caller leaves its switch before this call when Replace has no
    // backup folder.
    if (overwriteMode == Delete) {
        if (full)
            KT_STD::logMessage("deleting file {}.", dest);
        // The file is renamed first and removed second, so the destination name is free as soon as
        // the move succeeds. A remove that finds nothing returns false and is reported as a
        // failure too.
        fs::path doomed = dest;
        doomed += "_delete";
        boost::system::error_code ec;
        if (!KT_FilesystemSupport::move(dest, doomed) || !fs::remove(doomed, ec) || ec)
            return fmt::format("Could not delete the old file '{}'.", dest);
        return {};
    }
    // The archive path is kept below the backup folder, so equal file names from different folders
    // do not collide: "Presets/A/x" and "Presets/B/x" stay apart. The folders in between have to
    // be made before the move.
    const fs::path backup = *backupFolder / sourceName;
    if (full)
        KT_STD::logMessage("moving old file {} to {}.", dest, backup);
    std::string error = createFolders(backup.parent_path());
    if (error.empty() && !KT_FilesystemSupport::move(dest, backup))
        error = "the file could not be moved";
    return error.empty() ? error : fmt::format("Could not move the old file '{}' to '{}': {}", dest, backup, error);
}

} // namespace

// Filters by name alone, before any mapping. The extension test is case-sensitive and also drops
// the manifest "config.json". "__MACOSX" counts only as the top-level component, while a component
// starting with a dot is dropped at any depth.
bool isIgnoredEntry(const std::string& name)
{
    return fs::path(name).extension() == ".json" || hasHiddenComponent(name) || firstComponent(name) == "__MACOSX";
}

// Decides for each entry whether and where it goes, without writing to the destinations. Entries
// that are filtered, unmapped, refused or already present as folders get no item; identical files
// do get one, so that they still take part in the progress. With two new files, three identical
// and one different, the plan has six items, toWrite 3 and conflicts 1.
InstallPlan planInstall(const Reader& reader, Verbose verbose, const FolderMap& map, uint64_t started, uint64_t finished,
                        std::unordered_set<std::string>& installedModules, bool nksGate)
{
    const std::vector<std::string> subProducts = subProductsOf(reader);
    const bool full = verbose == Full;
    InstallPlan plan;
    for (const Entry& entry : reader.getEntries()) {
        if (isIgnoredEntry(entry.name)) {
            if (full)
                KT_STD::logMessage("note: skipping {} by name filter.", entry.name);
            continue;
        }
        const std::string ext = fs::path(entry.name).extension().string();
        // These two kinds are left out without a log line, even when verbose is Full.
        if (ext == ".plist" || ext == ".xml")
            continue;
        const auto mapped = mapEntry(map, entry.name, subProducts, nksGate);
        // An entry that the folder map has no place for is dropped silently and is not counted as
        // refused.
        if (!mapped)
            continue;
        InstallItem item;
        item.sourceName = entry.name;
        item.destinationRoot = mapped->first;
        item.relativePath = mapped->second;
        item.isDirectory = entry.isFolder();
        fs::path dest(item.destinationRoot);
        // The mapped relative path is checked rather than the archive name, since it is what gets
        // joined to the root. A link entry is sent through the check even with an empty relative
        // path, because safeDestination refuses links. Another entry with an empty relative path
        // stands for the root and needs no check.
        if (!item.relativePath.empty() || entry.kind == Entry::Kind::Link) {
            Entry below = entry;
            below.name = item.relativePath;
            const std::optional<fs::path> safe = safeDestination(item.destinationRoot, below);
            if (!safe) {
                ++plan.refused;
                continue;
            }
            dest = *safe;
        }
        // Noted before the comparison with the disk, so a module whose files are all present
        // already is still reported. Refused entries never get this far.
        if (firstComponent(entry.name) == "Modules" && !item.relativePath.empty())
            installedModules.insert(firstComponent(item.relativePath));
        item.exists = existsAt(dest);
        if (item.isDirectory) {
            if (item.exists) {
                if (full)
                    KT_STD::logMessage("nothing to do for {} - directory already exists.", dest);
                continue;
            }
            if (full)
                KT_STD::logMessage("marking directory {} for creation.", dest);
            plan.items.push_back(item);
            continue;
        }
        if (!item.exists) {
            ++plan.toWrite;
        } else {
            // The cheap test comes first: a modification time inside the last install's window
            // spares reading the file. With a window of 1000 to 1010, a file modified at 1005 is
            // taken as identical, while one from 1020 is compared by checksum. The test for
            // negative times keeps them from being cast to huge unsigned values.
            boost::system::error_code ec;
            const std::time_t modified = fs::last_write_time(dest, ec);
            if (!ec && modified >= 0 && uint64_t(modified) >= started && uint64_t(modified) <= finished) {
                item.identical = true; // the last installation wrote it and nobody touched it since
            } else {
                // Without a checksum recorded for the entry the contents cannot be compared, so
                // the file counts as a conflict.
                KT_FileView::FileMap file(dest);
                item.identical = entry.hasCrc && entry.crc == KT_FileView::crc32(file);
            }
            if (!item.identical) {
                // A conflict is also counted in toWrite, so toWrite is 0 only when no file is new
                // or different, whatever the user later chooses.
                ++plan.conflicts;
                ++plan.toWrite;
            }
        }
        if (full)
            KT_STD::logMessage("marking file {} to install{}", dest,
                               !item.exists          ? "."
                               : item.identical      ? ", file already exists, but is identical."
                                                     : ", file already exists.");
        plan.items.push_back(item);
    }
    return plan;
}

namespace {

// The progress, in percent, while item i of n is part done: from the value after the item before (i - 1) / (n - 1)
// to the value after this one, i / (n - 1); a single item goes from 0 to 100.
float progressWithin(size_t i, size_t n, double part)
{
    // A single item would make the divisor n - 1 zero, so it is scaled on its own.
    if (n < 2)
        return float(part * 100.0);
    // With five items, item 2 at half gives (1 + 0.5) / 4, or 37.5 percent, and item 4 when done
    // gives 100. Item 0 has no step before it, so it stays at 0 throughout when there is more than
    // one item.
    const double before = i == 0 ? 0.0 : double(i - 1);
    return float((before + (double(i) - before) * part) / double(n - 1) * 100.0);
}

} // namespace

// Carries out one plan in order. A failed item is counted in the context and the loop goes on with
// the next; only a cancel ends it early. The plan must come from the same reader, because entries
// are extracted by their archive name.
void executeInstall(const InstallPlan& plan, const std::optional<fs::path>& backupFolder, Reader& reader, int overwriteMode,
                    Verbose verbose, InstallThreadContext& context, KT_DisplayInfo::Progress& progress)
{
    const bool full = verbose == Full;
    const size_t n = plan.items.size();
    for (size_t i = 0; i < n; ++i) {
        if (context.isCancelled())
            return;
        const InstallItem& item = plan.items[i];
        const fs::path dest = destinationOf(item);
        const bool isPreset = firstComponent(item.sourceName) == "Presets";
        // Identical files are passed over whatever the overwrite mode is, so they are neither
        // backed up nor listed as replaced.
        if (item.identical) {
            if (full)
                KT_STD::logMessage("skipping identical file {}.", item.sourceName);
        } else if (item.isDirectory) {
            // Asked again because an earlier item may have created this folder since the plan was
            // made, for example as the parent of a file.
            if (!existsAt(dest)) {
                fixParentPermissions(dest);
                if (const std::string error = createFolders(dest); !error.empty()) {
                    context.countError(error);
                    KT_STD::logMessage(KT_LogLevel::error, "Error: Could not create directory at '{}', error: '{}'.", dest, error);
                }
            }
        } else {
            bool write = true;
            if (item.exists) {
                // Reached only for files the plan counted as conflicts. The caller has settled Ask
                // and Stop by then, so the default branch catches a mode that is none of the three
                // handled here.
                switch (overwriteMode) {
                case Skip:
                    if (full)
                        KT_STD::logMessage("skipping file {}.", item.sourceName);
                    write = false;
                    break;
                case Delete:
                case Replace: {
                    if (overwriteMode == Replace && !backupFolder)
                        break; // the extraction below fails on the existing file and is counted
                    if (const std::string error = setAside(dest, overwriteMode, backupFolder, item.sourceName, full);
                        !error.empty()) {
                        context.countError(error);
                        KT_STD::logMessage(KT_LogLevel::error, "Error: {}", error);
                        write = false;
                    } else {
                        if (overwriteMode == Replace)
                            context.backedUpModified = true;
                        if (isPreset)
                            context.replacedPresetFiles.push_back(dest.string());
                    }
                    break;
                }
                default:
                    context.countError("ERROR: overwrite mode invalid.");
                    KT_STD::logMessage(KT_LogLevel::error, "ERROR: overwrite mode invalid.");
                    write = false;
                }
            } else if (isPreset) {
                context.newPresetFiles.push_back(dest.string());
            }
            if (write) {
                const fs::path parent = dest.parent_path();
                // An archive may list a file without listing its folder, so the parent is created
                // when it is missing.
                if (const std::string error = existsAt(parent) ? std::string() : createFolders(parent); !error.empty()) {
                    const std::string text = fmt::format(
                        "Destination parent directory '{}' could not be created. Could not copy '{}', error: '{}'", parent,
                        item.sourceName, error);
                    context.countError(text);
                    KT_STD::logMessage(KT_LogLevel::error, "Error: {}", text);
                } else {
                    fixParentPermissions(dest);
                    // A large entry moves the progress on between its pieces; a cancel stops it there.
                    auto onPiece = [&](uint64_t done, uint64_t total) {
                        // The last piece is left to the update at the end of the loop. The
                        // comparison also keeps an entry of size 0 from dividing by zero.
                        if (done < total)
                            progress.setProgress(progressWithin(i, n, double(done) / double(total)));
                        return !context.isCancelled();
                    };
                    // An extract stopped by a cancel also returns false, but it is not an error
                    // and is not counted.
                    if (!reader.extract(item.sourceName, dest, onPiece) && !context.isCancelled())
                        context.countError(reader.lastError);
                }
            }
        }
        // Runs for skipped and failed items as well, so the value reaches 100 percent whatever
        // happened to the single items.
        progress.setProgress(progressWithin(i, n, 1.0));
    }
}

// Creates a fresh folder named from the local time, the word and the title. Nothing is returned
// when the title leaves no usable file name, when the folder cannot be made or when a call throws,
// so the caller has a single case to handle.
std::optional<fs::path> makeBackupFolder(const fs::path& backups, const std::string& word, const std::string& title)
{
    const std::optional<std::string> safeTitle = titleAsFileName(title);
    if (!safeTitle)
        return std::nullopt;
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, hence the additions: a tm_mon of 2 with a
    // tm_mday of 5 gives "M3D5". Numbers are not padded with zeros.
    std::string name = fmt::format("Y{}M{}D{}h{}m{}s{}-{}-{}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                   local.tm_hour, local.tm_min, local.tm_sec, word, *safeTitle);
    try {
        fs::path folder = backups / name;
        // Two backups of the same title within one second would get the same name, so a free
        // variant is looked for instead of mixing their files.
        if (existsAt(folder))
            folder = KT_STD::nextFreeName(backups.string(), name, SIZE_MAX, std::string(), ' ', 2);
        if (folder.empty() || !createFolders(folder).empty())
            return std::nullopt;
        return folder;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::thread startInstallThread(const std::vector<fs::path>& paths, Verbose verbose,
                               std::shared_ptr<KT_DisplayInfo::Progress> progress,
                               std::shared_ptr<InstallThreadContext> context, InstallCompletion completion)
{
    // std::thread stores its own copies of the paths and pointers, so the caller's arguments may
    // go away. The caller must join or detach the returned thread before destroying it.
    return std::thread(installFromPaths, paths, verbose, std::move(progress), std::move(context), std::move(completion));
}

bool installFromPaths(const std::vector<fs::path>& paths, Verbose verbose, std::shared_ptr<KT_DisplayInfo::Progress> progress,
                      std::shared_ptr<InstallThreadContext> context, InstallCompletion completion)
{
    // All archives are loaded before any is installed, so one that cannot be read ends the job
    // with nothing written.
    std::vector<std::unique_ptr<Reader>> readers;
    try {
        for (const fs::path& path : paths) {
            std::unique_ptr<Reader> reader = createReader(path);
            if (!reader) {
                KT_STD::logMessage(KT_LogLevel::error, "ERROR: install failed, archive path '{}' has no reader.", path);
                // installJob, which otherwise holds the JobEnd, is not reached on this path, so
                // each early return builds its own.
                JobEnd end(progress.get(), *context);
                return false;
            }
            if (!reader->load(path)) {
                KT_STD::logMessage(KT_LogLevel::error, "ERROR: install failed to load archive at path '{}'.", path);
                JobEnd end(progress.get(), *context);
                return false;
            }
            readers.push_back(std::move(reader));
        }
    } catch (const std::exception& e) {
        // Caught here because an exception leaving a std::thread's function would terminate the
        // program.
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: install failed while loading archives - {}", e.what());
        context->countError(e.what());
        JobEnd end(progress.get(), *context);
        return false;
    }
    return installJob(std::move(readers), verbose, std::move(progress), std::move(context), std::move(completion));
}

namespace {

void askToReplace(InstallThreadContext& context, int conflicts, int items)
{
    // The context is captured by reference, which works because this thread waits for the answer
    // before going on. Any answer other than "Replace" or "Skip" becomes Stop.
    auto question = [&context, conflicts, items](KT_ViewMan* viewMan) {
        const std::string answer =
            showMessageBox(viewMan, "Items already exist in the location. Do you want to replace them?",
                           "Replaced files will lose all user defined edits and tags.", {"Replace", "Skip", "Stop"}, 2);
        if (answer == "Replace") {
            KT_STD::logMessage("installing soundset overwriting {} of {} files.", conflicts, items);
            context.overwriteMode = Replace;
        } else if (answer == "Skip") {
            KT_STD::logMessage("installing soundset skipping {} of {} files, that already exist.", conflicts, items);
            context.overwriteMode = Skip;
        } else {
            KT_STD::logMessage("installing soundset aborted by user. {} of {} files already exist.", conflicts, items);
            context.overwriteMode = Stop;
        }
    };
    if (!context.runOnGuiAndWait(question)) {
        KT_STD::logMessage("installing soundset aborted, the question was withdrawn. {} of {} files already exist.",
                           conflicts, items);
        // After this function the mode is Replace, Skip or Stop, so a question nobody answered
        // cannot leave it at Ask.
        context.overwriteMode = Stop;
    }
}

std::pair<uint64_t, uint64_t> previousWindow(const ProductInfo& product, const std::string& title)
{
    try {
        return installDates(readInstallRecord(product.manufacturer, product.mainProduct, title));
    } catch (const std::exception& e) {
        // A damaged record does not stop the install. The window falls back to zeros, and existing
        // files are then normally judged by their checksum.
        KT_STD::logMessage(KT_LogLevel::warning, "Warning: install record of '{}' is damaged and taken as none - {}", title, e.what());
        return {0, 0};
    }
}

template <class T> T manifestValue(const Reader& reader, const char* key)
{
    // A missing value becomes the type's default, so an absent number is 0.
    const T* value = reader.userValue<T>(key);
    return value ? *value : T();
}

bool installBody(std::vector<std::unique_ptr<Reader>>& readers, Verbose verbose, KT_DisplayInfo::Progress& progress,
                 InstallThreadContext& context, const InstallCompletion& completion)
{
    progress.addMessage("preparing installation");
    const ProductInfo& product = context.productInfo;
    // plans and titles run parallel to readers, and the second loop uses one index for all three.
    std::vector<InstallPlan> plans;
    std::vector<std::string> titles;
    int conflicts = 0, toWrite = 0, items = 0;
    for (auto& reader : readers) {
        const std::vector<std::string> subProducts = subProductsOf(*reader);
        const FolderMap map(product.manufacturer, product.mainProduct, subProducts);
        const bool nks = installsNksContent(*reader, map, subProducts);
        const std::string title = reader->getTitle();
        const auto [started, finished] = previousWindow(product, title);
        plans.push_back(planInstall(*reader, verbose, map, started, finished, context.installedModules, nks));
        const InstallPlan& plan = plans.back();
        // Each refused entry is counted as an error of its own, while the rest of the archive is
        // still installed.
        for (int k = 0; k < plan.refused; ++k)
            context.countError(fmt::format("An entry of '{}' has a name that may not be written.", title));
        conflicts += plan.conflicts;
        toWrite += plan.toWrite;
        items += int(plan.items.size());
        titles.push_back(title);
        context.installedTitles.push_back(title);
    }
    // Without conflicts the mode may stay at Ask, since it is only looked at for existing files
    // that differ.
    if (conflicts != 0) {
        context.conflictsFound = true;
        if (context.overwriteMode == Ask)
            askToReplace(context, conflicts, items);
    }
    // Leaves before any file has been written; neither the completion nor an install record
    // follows.
    if (context.overwriteMode == Stop || context.isCancelled())
        return false;

    const std::optional<fs::path> backups =
        SFindDirectory(19, 1, product.manufacturer, product.mainProduct, product.subProduct, kFolderCreate);
    progress.setTotal(int(readers.size()));
    bool stopped = false;
    for (size_t k = 0; k < readers.size() && !stopped; ++k) {
        // Taken before the first file is written and paired with the end time below, so the
        // recorded window encloses the extraction.
        const uint64_t start = uint64_t(std::time(nullptr));
        progress.setCurrent(int(k + 1));
        progress.addMessage(fmt::format("installing '{}'", titles[k]));
        std::optional<fs::path> backup;
        if (backups && conflicts != 0 && context.overwriteMode == Replace) {
            backup = makeBackupFolder(*backups, "install", titles[k]);
            // The install goes on without a backup folder. New files are still written, while
            // conflicting ones fail one by one and keep their old content.
            if (!backup)
                context.countError(fmt::format("Could not make a backup folder for '{}' in '{}'.", titles[k], *backups));
        }
        executeInstall(plans[k], backup, *readers[k], context.overwriteMode, verbose, context, progress);
        if (context.isCancelled()) {
            stopped = true; // an archive left half-done gets no record, so the next install compares every file
            break;
        }
        const uint64_t end = uint64_t(std::time(nullptr));
        writeInstallRecord(product.manufacturer, product.mainProduct, product.subProduct,
                           int(manifestValue<uint32_t>(*readers[k], "min_product_version")), titles[k],
                           manifestValue<int>(*readers[k], "revision"), {start, end});
        progress.addMessage(fmt::format("'{}' installed", titles[k]));
    }
    progress.setTotal(0);
    progress.setCurrent(0);
    // Runs on this thread, before the final message, and also after a cancel during the second
    // pass.
    if (completion)
        completion(&context, &progress);
    if (stopped || context.overwriteMode == Stop)
        progress.addMessage("soundset installation aborted");
    else if (items == 0 && conflicts == 0 && toWrite == 0)
        progress.addMessage("could not install soundset");
    else if (toWrite == 0)
        progress.addMessage("soundset already installed");
    else
        progress.addMessage("soundsets installed");
    // True means that the job ran to its end. Errors of single files do not change it and are
    // found in the context.
    return !stopped;
}

} // namespace

bool installJob(std::vector<std::unique_ptr<Reader>> readers, Verbose verbose, std::shared_ptr<KT_DisplayInfo::Progress> progress,
                std::shared_ptr<InstallThreadContext> context, InstallCompletion completion)
{
    KT_STD::setThreadName("com.y-zo.install-soundarchive");
    // Declared outside the try, so it is destroyed only after a catch block has counted its error.
    JobEnd end(progress.get(), *context);
    try {
        // Stands in for a missing progress, so the body can take a reference and needs no null
        // tests.
        KT_DisplayInfo::NullProgress none;
        return installBody(readers, verbose, progress ? *progress : none, *context, completion);
    } catch (const std::exception& e) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: install failed - {}", e.what());
        context->countError(e.what());
    } catch (...) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: install failed.");
        context->countError("install failed");
    }
    return false;
}

} // namespace KT_FileArchive
