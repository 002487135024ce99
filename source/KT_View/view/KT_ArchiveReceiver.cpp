/*
 * Takes sound-set archives and folders dropped on the editor, or one archive chosen in a file
 * dialog, and turns them into a background job. Entering a drag loads and checks the items once
 * and stores the verdict and a name; hovering and dropping rely on that stored state. A drop
 * installs, or with shift unpacks archives or packs folders, on a worker thread whose context is
 * kept in mJob. tick() then polls the job and, when it is done, has the view manager release the
 * receiver. An optional preset library, made by a registered factory, is told before an install
 * starts and after it ends.
 */
#include "KT_ArchiveReceiver.h"

#include "KT_Log.h"

#include "KT_ArchiveJobs.h"
#include "KT_ConstantTables.h"
#include "KT_DataFolders.h"
#include "KT_DialogAlerts.h"
#include "KT_DisplayInfo.h"
#include "KT_FileArchive.h"
#include "KT_FileArchive_Install.h"
#include "KT_FileArchive_Jobs.h"
#include "KT_FileArchive_Unpack.h"
#include "KT_FileArchive_Verify.h"
#include "KT_FileMessages.h"
#include "KT_HiddenEditors.h"
#include "KT_MacUtils.h"
#include "KT_ViewControl.h"
#include "KT_ViewMan.h"

#include <boost/filesystem/operations.hpp>
#include <fmt/format.h>
#include <system_error>

namespace fs = boost::filesystem;

namespace {

constexpr int kMessageProgress = 63;         // the info displays' "show this job's progress"
constexpr int kMessageContentInstalled = 74; // a module's presets were written by an install
constexpr int kContentInstalledMask = 2048;

std::string joined(const std::vector<std::string>& list)
{
    // The separator is added once there is text, so "A" and "B" give "A, B" and an empty list
    // gives an empty string.
    std::string text;
    for (const std::string& item : list)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}

/** The translated text with its named arguments filled in; a translation that is no valid format falls back to
    the text itself. */
template <class... Args>
std::string formatTranslated(KT_ViewMan* viewMan, const char* text, const Args&... args)
{
    // The translation is tried first, then the given text. Should both fail to format, the text is
    // returned with its placeholders unfilled, so a bad translation never throws into the caller.
    for (const std::string& form : { viewMan->translate(text), std::string(text) }) {
        try {
            return fmt::format(fmt::runtime(form), args...);
        } catch (const fmt::format_error&) {
        }
    }
    return text;
}

std::vector<KT_Clipboard::Path> plainPaths(const KT_Clipboard::Clipboard& clipboard, std::vector<KT_Clipboard::Type> types)
{
    return clipboard.getPaths({ KT_Clipboard::kFileKind, std::move(types), false });
}

std::vector<KT_Clipboard::Path> plainFiles(const KT_Clipboard::Clipboard& clipboard, KT_Clipboard::Type type)
{
    return clipboard.getPaths({ KT_Clipboard::kFileKind, { type }, false });
}

} // namespace

namespace {

KT_ArchiveReceiver::PresetLibraryFactory& presetLibraryFactory()
{
    // A local static is built on the first call, so a factory can be registered during static
    // initialisation whatever the order of the source files.
    static KT_ArchiveReceiver::PresetLibraryFactory factory;
    return factory;
}

} // namespace

KT_ArchiveReceiver::KT_ArchiveReceiver(KT_ViewMan* viewMan)
    : mViewMan(viewMan)
{
    mViewMan->addTimerClient(this);
}

KT_ArchiveReceiver::~KT_ArchiveReceiver()
{
    // Unregistered first, before the wait below, so the view manager keeps no pointer to a
    // receiver that is going away.
    mViewMan->removeTimerClient(this);
    if (!mJob)
        return;
    // The worker may hold the context too: join it here, so the last release never joins from the worker.
    mJob->cancel();
    // Waits until the worker has reacted to the cancel. The join is required: destroying a
    // std::thread that is still joinable terminates the process.
    if (mJob->thread && mJob->thread->joinable())
        mJob->thread->join();
}

// A quick test that loads no archive. One sound-set file is enough whatever else is dragged;
// without one there must be folders, and each needs a config file. Whether the content suits this
// product is left to dragEntered().
bool KT_ArchiveReceiver::canAccept(KT_DragDrop::Session* session)
{
    if (!session)
        return false;
    const KT_Clipboard::Clipboard& clipboard = session->getClipboard();
    if (clipboard.findItem({ KT_Clipboard::kFileKind, { KT_Clipboard::kSoundset }, std::nullopt }))
        return true;
    const std::vector<KT_Clipboard::Path> folders = plainFiles(clipboard, KT_Clipboard::kFolder);
    if (folders.empty())
        return false;
    for (const KT_Clipboard::Path& folder : folders) {
        try {
            if (!boost::filesystem::is_directory(folder) || !KT_FileArchive::hasConfigFile(folder.string()))
                return false;
        } catch (const boost::filesystem::filesystem_error& e) {
            // A folder that cannot be read counts as not acceptable, so the exception does not
            // reach the drag code.
            KT_STD::logMessage(KT_LogLevel::error, "ERROR: could not look into '{}' - {}", folder.string(), e.what());
            return false;
        }
    }
    return true;
}

// Does the expensive loading once per entry and leaves the result in mRecognised, mIncompatible,
// mFolderDrop and mName. Archives win over folders: in a mixed drag only the archives are checked
// here and mFolderDrop stays false.
void KT_ArchiveReceiver::dragEntered(KT_DragDrop::Session* session)
{
    mFolderDrop = false;
    const KT_Clipboard::Clipboard& clipboard = session->getClipboard();
    const std::vector<KT_Clipboard::Path> archives = plainFiles(clipboard, KT_Clipboard::kSoundset);
    if (!archives.empty()) {
        mIncompatible = !checkArchives(archives);
        mRecognised = true;
        return;
    }
    const std::vector<KT_Clipboard::Path> folders = plainFiles(clipboard, KT_Clipboard::kFolder);
    if (!folders.empty()) {
        mIncompatible = !checkFolders(folders);
        mRecognised = true;
        mFolderDrop = true;
    }
}

// The first reason to refuse decides the text, so the order of the tests matters. The plain
// returns hand back the default feedback, "Not Allowed" with no operation. The session may be
// null; the text is still chosen then, but no operation is.
KT_DragDrop::DropFeedback KT_ArchiveReceiver::dragUpdated(KT_DragDrop::Session* session)
{
    KT_DragDrop::DropFeedback feedback;
    if (mViewMan->isArchiveJobRunning())
        return feedback;
    if (mViewMan->isPresetDatabaseUnavailable()) {
        feedback.text = "blocked during preset scan";
        return feedback;
    }
    if (isJobRunning()) {
        feedback.text = "operation in progress";
        if (session)
            session->selectOperation(feedback, KT_DragDrop::kOperationNone, false);
        return feedback;
    }
    if (!mRecognised)
        return feedback;
    // Fills the '%1' of the texts below. It is set before the compatibility test because the
    // refusal names the sound set too.
    feedback.argument = mName;
    if (mIncompatible) {
        feedback.text = "'%1' not compatible";
        feedback.operation = KT_DragDrop::kOperationNone;
        return feedback;
    }
    // Read on each update, so pressing or releasing shift during the drag changes the offered
    // action. handleDrop() reads the flag again, and the state at the drop is what counts.
    const bool shift = session && (session->getModifierFlags() & KT_DragDrop::kModifierShift) != 0;
    feedback.text = !shift ? "install '%1'" : mFolderDrop ? "pack '%1'" : "unpack '%1'";
    if (session)
        session->selectOperation(feedback,
            KT_DragDrop::kOperationGeneric | KT_DragDrop::kOperationMove | KT_DragDrop::kOperationCopy, true);
    return feedback;
}

// True means that a worker was started, not that its work succeeded; the outcome arrives later
// through tick(). The call depends on dragEntered() having stored its verdict and repeats none of
// the checks.
bool KT_ArchiveReceiver::handleDrop(KT_DragDrop::Session* session)
{
    if (mViewMan->isPresetAccessBlocked()) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: on drop blocked.");
        return false;
    }
    if (!mRecognised || mIncompatible || !session) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: on drop archive rejected.");
        return false;
    }
    const KT_Clipboard::Clipboard& clipboard = session->getClipboard();
    const bool shift = (session->getModifierFlags() & KT_DragDrop::kModifierShift) != 0;
    try {
        if (!shift) {
            const std::vector<KT_Clipboard::Path> paths =
                plainPaths(clipboard, { KT_Clipboard::kFolder, KT_Clipboard::kSoundset });
            // Without shift, folders and archives go into the same install job. An empty list
            // starts nothing and refuses the drop.
            return !paths.empty() && install(paths, KT_FileArchive::Quiet);
        }
        if (!mFolderDrop) {
            const std::vector<KT_Clipboard::Path> paths = plainFiles(clipboard, KT_Clipboard::kSoundset);
            if (paths.empty()) {
                KT_STD::logMessage(KT_LogLevel::error, "ERROR[unpack]: no archive in clipboard.");
                return false;
            }
            // Shared between the worker, which receives it as an argument, and this receiver,
            // which keeps it in mJob to poll and cancel it.
            auto job = std::make_shared<KT_FileArchive::PackThreadContext>();
            job->overwriteMode = KT_FileArchive::Ask;
            std::shared_ptr<KT_DisplayInfo::Progress> progress = announceProgress();
            job->thread = std::make_unique<std::thread>(
                KT_FileArchive::startUnpackThread(paths, std::nullopt, KT_FileArchive::Quiet, progress, job));
            // Stored only once the thread exists, so a context whose thread failed to start never
            // reaches tick().
            mJob = std::move(job);
            return true;
        }
        const std::vector<KT_Clipboard::Path> paths = plainFiles(clipboard, KT_Clipboard::kFolder);
        if (paths.empty()) {
            KT_STD::logMessage(KT_LogLevel::error, "ERROR[pack]: no folders in clipboard.");
            return false;
        }
        auto job = std::make_shared<KT_FileArchive::VerifyThreadContext>();
        job->overwriteMode = KT_FileArchive::Ask;
        job->viewMan = mViewMan;
        job->productInfo.assign(mViewMan->getPluginInfo());
        job->verifyOnly = 0; // pack what passes; reports open only when they hold findings
        // The module presets are judged by the short names the preset manager knows now (a copy: the job
        // reads it on its worker).
        if (const auto& factory = presetLibraryFactory())
            if (const std::shared_ptr<PresetLibrary> library = factory(mViewMan))
                job->services.moduleShortName = [names = library->moduleShortNames()](const std::string& folder) {
                    const auto found = names.find(folder);
                    return found == names.end() ? std::nullopt : std::optional<std::string>(found->second);
                };
        // Announced before the thread starts, so the displays are told of the progress object
        // before the worker has begun.
        std::shared_ptr<KT_DisplayInfo::Progress> progress = announceProgress();
        job->thread = std::make_unique<std::thread>(
            KT_FileArchive::startVerifyThread(KT_FileArchive::SoundSet, paths, KT_FileArchive::Quiet, progress, job));
        mJob = std::move(job);
        return true;
    } catch (const std::system_error& e) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: could not start the sound-set job - {}", e.what());
        // std::thread throws system_error when the system cannot give it a thread. With no job
        // left, the receiver reports none running.
        mJob.reset();
        return false;
    }
}

// Stops at the first archive that fails. As checkReader() takes the name before judging, a refusal
// for incompatibility shows the offending archive: with A, B and C where B does not fit, mName is
// B. If all pass, it is the last one's name.
bool KT_ArchiveReceiver::checkArchives(const std::vector<boost::filesystem::path>& paths)
{
    for (const fs::path& path : paths)
        if (!checkReader(path, false))
            return false;
    return true;
}

bool KT_ArchiveReceiver::checkFolders(const std::vector<boost::filesystem::path>& paths)
{
    for (const fs::path& path : paths) {
        bool hasConfig = false;
        try {
            hasConfig = KT_FileArchive::hasConfigFile(path);
        } catch (const fs::filesystem_error& e) {
            // The error is only logged here; hasConfig stays false, so the folder is then refused
            // as not being an archive.
            KT_STD::logMessage(KT_LogLevel::error, "ERROR: could not look into '{}' - {}", path.string(), e.what());
        }
        if (!hasConfig) {
            KT_STD::logMessage(KT_LogLevel::error, "ERROR: path '{}' is not an archive.", path.string());
            return false;
        }
        if (!checkReader(path, true))
            return false;
    }
    return true;
}

// The folder flag changes only the wording of the log; both kinds pass the same three steps of
// finding a reader, loading and judging. A path that fails before the name is taken leaves mName
// as it was.
bool KT_ArchiveReceiver::checkReader(const boost::filesystem::path& path, bool folder)
{
    const std::string text = path.string();
    std::unique_ptr<KT_FileArchive::Reader> reader = KT_FileArchive::createReader(path);
    if (!reader) {
        if (folder)
            KT_STD::logMessage(KT_LogLevel::error, "ERROR: could not create reader for archive '{}'.", text);
        else
            KT_STD::logMessage(KT_LogLevel::error, "ERROR: no reader for path '{}'", text);
        return false;
    }
    if (!reader->load(path)) {
        if (folder)
            KT_STD::logMessage(KT_LogLevel::error, "ERROR: could not load archive '{}'.", text);
        else
            KT_STD::logMessage(KT_LogLevel::error, "ERROR: reader could not open path '{}'", text);
        return false;
    }
    // Must follow load(), which supplies the manifest values, and precede the judgement, so that a
    // refused archive can be named.
    takeName(*reader);
    if (!isCompatible(*reader)) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: archive '{}' does not conform to plugin.", text);
        return false;
    }
    return true;
}

void KT_ArchiveReceiver::takeName(const KT_FileArchive::Reader& reader)
{
    const std::string* title = reader.userValue<std::string>(kManifestKeyTitle);
    // Without a title the file name serves, less its extension: "Pads.yzo-soundset" becomes
    // "Pads".
    mName = title ? *title : reader.getPath().stem().string();
}

// Compares the manifest with the running plugin: main product, then minimum version, then
// sub-products. The first test that fails logs its reason and ends the check, so the log holds one
// cause for each refused archive.
bool KT_ArchiveReceiver::isCompatible(const KT_FileArchive::Reader& reader)
{
    const KT_ProcessDescription& product = mViewMan->getPluginInfo();
    // The length is bounded by the field's size, so a name that fills the field without a closing
    // zero is not read past its end.
    const std::string mainName(product.main, strnlen(product.main, sizeof product.main));
    const std::string subName(product.sub, strnlen(product.sub, sizeof product.sub));
    const std::string* title = reader.userValue<std::string>(kManifestKeyTitle);
    const std::string soundset = title ? *title : reader.getPath().stem().string();

    bool exact = true;
    const std::string* mainProduct = reader.userValue<std::string>(kManifestKeyMainProduct);
    // userValue() also returns null for a value of another type, so that case is treated like a
    // missing key. Only a previews archive for this sub-product may pass without the key, and it
    // skips the version and sub-product tests.
    if (!mainProduct) {
        if (KT_FileArchive::isNksPreviewsArchiveFor(reader, subName))
            return true;
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: soundset '{}' hasn't required key '{}'.", soundset, kManifestKeyMainProduct);
        return false;
    }
    if (*mainProduct != mainName) {
        // The one pairing of different main products that is let through. Clearing exact selects
        // the stricter sub-product rule at the end; the version test still applies.
        if (mainName == "TundrelHZ" && *mainProduct == "Tundrel2") {
            KT_STD::logMessage("NOTE: found TundrelHZ compatible soundset");
            exact = false;
        } else {
            KT_STD::logMessage(KT_LogLevel::error, "ERROR: soundset '{}' product {} not compatible with product {}.", soundset,
                *mainProduct, mainName);
            return false;
        }
    }
    // The minimum is optional: an absent key, or a value that is not a uint32_t, sets no limit. An
    // equal version passes, so a required 5 refuses 4 and accepts 5.
    if (const uint32_t* required = reader.userValue<uint32_t>(kManifestKeyMinProductVersion);
        required && product.Version < *required) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: product version {} is smaller than required value {} in soundset '{}' key '{}'.",
            product.Version, *required, soundset, kManifestKeyMinProductVersion);
        return false;
    }
    // Looked up by hand instead of through userValue(), so that a missing key and a value of the
    // wrong type are logged as different errors.
    const auto found = reader.userData.find(kManifestKeySubProduct);
    if (found == reader.userData.end()) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: soundset '{}' hasn't required key '{}'.", soundset, kManifestKeySubProduct);
        return false;
    }
    std::vector<std::string> subProducts;
    try {
        subProducts = boost::any_cast<std::vector<std::string>>(found->second);
    } catch (const boost::bad_any_cast& e) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: soundset '{}' produced error {}", soundset, e.what());
        return false;
    }
    if (exact) {
        // One match is enough: a set listing "A" and "B" suits a plugin whose sub-product is
        // either.
        for (const std::string& sub : subProducts)
            if (sub == subName)
                return true;
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: subproduct {} not compatible with soundset '{}' subproducts '{}'.", subName,
            soundset, joined(subProducts));
        return false;
    }
    // The whole list must equal this single entry. A set that names a second sub-product beside it
    // is refused, as is an empty list.
    if (subProducts == std::vector<std::string> { "Tundrel2" })
        return true;
    KT_STD::logMessage(KT_LogLevel::error, "ERROR: can only install Tundrel2 only soundsets in TundrelHZ. Soundset '{}' has subproduts '{}'.",
        soundset, joined(subProducts));
    return false;
}

// The factory is shared by all receivers and is called anew for each job that needs it. While it
// is empty, installs run without a preset library.
void KT_ArchiveReceiver::setPresetLibraryFactory(PresetLibraryFactory factory)
{
    presetLibraryFactory() = std::move(factory);
}

float KT_ArchiveReceiver::rescanProgress(int total, int done)
{
    // Nothing to scan counts as complete, which also avoids dividing by zero. For example, 2 done
    // of 8 give 25.
    return total == 0 ? 100.0f : 100.0f * float(done) / float(total);
}

std::shared_ptr<KT_DisplayInfo::Progress> KT_ArchiveReceiver::announceProgress()
{
    auto progress = std::make_shared<KT_DisplayInfo::Progress>();
    // The message carries the address of this local shared pointer, so a handler must copy the
    // pointer while it handles the message. Without a root control the progress still exists for
    // the worker, just unannounced.
    if (KT_ViewControl* root = mViewMan->getRootControl())
        root->sendMessage(0, kMessageProgress, 0, &progress);
    return progress;
}

// Starts an installation and returns whether its worker runs. After installStarting() has agreed,
// each way out must lead to refresh(): a failed start calls it below, a finished job through
// completeInstall().
bool KT_ArchiveReceiver::install(const std::vector<boost::filesystem::path>& paths, KT_FileArchive::Verbose verbose)
{
    auto job = std::make_shared<KT_FileArchive::InstallThreadContext>();
    job->overwriteMode = KT_FileArchive::Replace; // the worker backs up files the user had modified
    std::shared_ptr<PresetLibrary> library = presetLibraryFactory() ? presetLibraryFactory()(mViewMan) : nullptr;
    // A refusal ends the attempt before any progress is announced or a thread is made.
    if (library && !library->installStarting())
        return false;
    // The job owns its completion: hold it weakly there, so the job does not keep itself alive.
    std::weak_ptr<KT_FileArchive::InstallThreadContext> weakJob = job;
    // Holds this as a plain pointer, so it may run only while the receiver exists. The library is
    // held by shared pointer and so lasts as long as the function does.
    job->finalizeFunction = [this, weakJob, library] {
        if (std::shared_ptr<KT_FileArchive::InstallThreadContext> finished = weakJob.lock())
            completeInstall(*finished, library.get());
    };
    std::shared_ptr<KT_DisplayInfo::Progress> progress = announceProgress();
    job->productInfo.assign(mViewMan->getPluginInfo());
    KT_FileArchive::InstallCompletion afterInstall;
    // Left empty without a library; the install then has no extra step of this kind.
    if (library)
        afterInstall = [library](KT_FileArchive::InstallThreadContext* finished, KT_DisplayInfo::Progress* p) {
            library->afterInstall(*finished, *p);
        };
    try {
        job->thread = std::make_unique<std::thread>(
            KT_FileArchive::startInstallThread(paths, verbose, progress, job, std::move(afterInstall)));
    } catch (const std::system_error& e) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: could not start the sound-set installation - {}", e.what());
        if (library)
            library->refresh(*job); // nothing was written: the held scan is released
        return false;
    }
    mJob = std::move(job);
    return true;
}

// Reports the outcome first, then refreshes the library, then notifies the controls. Errors do not
// cut this short: modules that were installed before or despite an error are still announced.
void KT_ArchiveReceiver::completeInstall(KT_FileArchive::InstallThreadContext& job, PresetLibrary* library)
{
    if (job.errorCount > 0) {
        const std::string text = formatTranslated(mViewMan, "{ErrorCount} errors during install, first error: {SystemMessage}",
            fmt::arg("ErrorCount", job.errorCount), fmt::arg("SystemMessage", job.firstError));
        KT_FileArchive::showMessageBox(mViewMan, "Error During Installation!", text, { "OK" }, 0);
    }
    if (job.backedUpModified) {
        const std::string answer = KT_FileArchive::showMessageBox(mViewMan, "Installation completed",
            "Some modified files were found and have been backed up", { "OK", "Show Backups..." }, 1);
        // The answer is the label of the pressed button, so this text must stay identical to the
        // one in the list above.
        if (answer == "Show Backups...") {
            // If no backup folder is found, the button does nothing further.
            if (const std::optional<fs::path> backups = SFindProductDirectory(19, 1, &mViewMan->getPluginInfo(), 0))
                KT_MacUtils::revealInFinder(backups->string());
        }
    }
    // Also needed after errors, because it ends the hold on the scan. It comes before the messages
    // so that the controls hear of new content only after the library was refreshed.
    if (library)
        library->refresh(job);
    // One message goes out per module. The text belongs to the job's list: the cast only fits the
    // parameter type, and handlers must neither write to it nor keep the pointer.
    if (KT_ViewControl* root = mViewMan->getRootControl())
        for (const std::string& module : job.installedModules)
            root->sendMessage(kContentInstalledMask, kMessageContentInstalled, 0, const_cast<char*>(module.c_str()));
}

bool KT_ArchiveReceiver::tick()
{
    // The job's questions and its report wait for a hidden editor to be shown again: a box drawn over it
    // would wait unseen, its nested loop inside the host's callback.
    if (KT_HiddenEditors::isHidden(mViewMan))
        return true;
    if (mJob && mJob->tick(mViewMan)) {
        // Cleared first, so the destructor, which runs inside the release below, finds no job and
        // returns without cancelling or joining.
        mJob.reset();
        mViewMan->releaseDropReceiver(); // deletes this receiver
    }
    // No member may be used from here on, as the receiver may already be deleted.
    return true;
}

// Starts nothing itself; the job handed over is polled from the next tick() on.
void KT_ArchiveReceiver::setJob(std::shared_ptr<KT_FileArchive::ThreadContext> job)
{
    mJob = std::move(job);
}

bool KT_ArchiveReceiver::isJobRunning() const
{
    // A thread stays joinable until it is joined, even after its function has returned. The job
    // therefore counts as running until its end has been dealt with, not merely until the worker
    // is through.
    return mJob && mJob->thread && mJob->thread->joinable();
}

namespace {

std::function<void(KT_ViewMan*)>& installSoundsetHandler()
{
    static std::function<void(KT_ViewMan*)> handler;
    return handler;
}

} // namespace

void KT_ArchiveReceiver::installSoundsetFromFileDialog(KT_ViewMan* viewMan)
{
    if (!viewMan)
        return;
    // A registered handler replaces the whole flow, including the test for blocked preset access
    // below.
    if (installSoundsetHandler()) {
        installSoundsetHandler()(viewMan);
        return;
    }
    // An install needs the preset database and must not disturb a job that runs: refuse before choosing.
    if (viewMan->isPresetAccessBlocked()) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: soundset installation blocked.");
        KT_FileArchive::showMessageBox(viewMan, "Error During Installation!",
            viewMan->translate("A soundset can not be installed while the presets are scanned or another soundset job runs."),
            { "OK" }, 2);
        return;
    }
    // A missing folder is no error; the dialog is merely given no folder to start in.
    const std::optional<fs::path> downloads = SFindDirectory(13, 0, std::string(), std::string(), std::string(),
        kFolderMustExist);
    const std::optional<std::filesystem::path> chosen = KT_Dialog::showOpenFileDialog(viewMan, "Select yzo Soundset",
        KT_Dialog::FileFilter { "yzo Soundset", { ".yzo-soundset" } },
        downloads ? std::optional<std::filesystem::path>(downloads->string()) : std::nullopt);
    if (!chosen)
        return;
    // The dialog returns a std::filesystem path while the archive code takes boost paths, so it
    // crosses over as a string.
    const fs::path archive(chosen->string());
    // The chosen file is taken as a drag of that one archive would be: the receiver checks it on entering.
    KT_DragDrop::Session session;
    KT_Clipboard::Item item;
    item.addFile(archive, KT_Clipboard::kSoundset);
    session.getClipboard().addItem(item);
    // The session is a local object, so nothing may hold on to its address after this function
    // returns.
    viewMan->prepareDropReceiver(&session);
    // The cast gives null when there is no receiver or it is of another kind; both cases end in
    // the message below.
    auto* receiver = dynamic_cast<KT_ArchiveReceiver*>(viewMan->getDropReceiver());
    if (receiver && receiver->isRecognised() && !receiver->isIncompatible()) {
        receiver->install({ archive }, KT_FileArchive::Quiet);
        return;
    }
    // A refused receiver has no job whose end would make tick() release it, so it is released
    // here.
    viewMan->releaseDropReceiver();
    // Choosing "Pads.yzo-soundset" gives "Soundarchive 'Pads' not compatible".
    const std::string text = formatTranslated(viewMan, "Soundarchive '{archive}' not compatible",
        fmt::arg("archive", archive.stem().string()));
    KT_FileArchive::showMessageBox(viewMan, "Error During Installation!", text, { "OK" }, 2);
}

// An empty handler brings the file dialog back.
void KT_ArchiveReceiver::setInstallSoundsetHandler(std::function<void(KT_ViewMan*)> handler)
{
    installSoundsetHandler() = std::move(handler);
}
