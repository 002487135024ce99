#include "KT_ArchiveReceiver.h"

#include "KT_Log.h"

#include "KT_ArchiveJobs.h"
#include "KT_FileArchive.h"
#include "KT_FileMessages.h"
#include "KT_ViewMan.h"

#include <boost/filesystem/operations.hpp>

namespace {

std::vector<KT_Clipboard::Path> plainFiles(const KT_Clipboard::Clipboard& clipboard, KT_Clipboard::Type type)
{
    return clipboard.getPaths({ KT_Clipboard::kFileKind, { type }, false });
}

} // namespace

KT_ArchiveReceiver::KT_ArchiveReceiver(KT_ViewMan* viewMan)
    : mViewMan(viewMan)
{
    mViewMan->addTimerClient(this);
}

KT_ArchiveReceiver::~KT_ArchiveReceiver()
{
    mViewMan->removeTimerClient(this);
    if (!mJob)
        return;
    // The worker may hold the context too: join it here, so the last release never joins from the worker.
    mJob->cancel();
    if (mJob->thread && mJob->thread->joinable())
        mJob->thread->join();
}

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
            KT_STD::logMessage("ERROR: could not look into '{}' - {}", folder.string(), e.what());
            return false;
        }
    }
    return true;
}

void KT_ArchiveReceiver::dragEntered(KT_DragDrop::Session* session)
{
    mFolderDrop = false;
    const KT_Clipboard::Clipboard& clipboard = session->getClipboard();
    if (!plainFiles(clipboard, KT_Clipboard::kSoundset).empty()) {
        mRecognised = true;
    } else if (!plainFiles(clipboard, KT_Clipboard::kFolder).empty()) {
        mRecognised = true;
        mFolderDrop = true;
    }
}

KT_DragDrop::DropFeedback KT_ArchiveReceiver::dragUpdated(KT_DragDrop::Session*)
{
    KT_DragDrop::DropFeedback feedback;
    if (mViewMan->isArchiveJobRunning())
        return feedback;
    if (mViewMan->isPresetDatabaseUnavailable())
        feedback.text = "blocked during preset scan";
    else if (isJobRunning())
        feedback.text = "operation in progress";
    return feedback;
}

bool KT_ArchiveReceiver::handleDrop(KT_DragDrop::Session*)
{
    if (mViewMan->isPresetAccessBlocked()) {
        KT_STD::logMessage("ERROR: on drop blocked.");
        return false;
    }
    if (!mRecognised) {
        KT_STD::logMessage("ERROR: on drop archive rejected.");
        return false;
    }
    KT_STD::logMessage("ERROR: installing, unpacking and packing dropped sound sets is not available.");
    return false;
}

bool KT_ArchiveReceiver::tick()
{
    if (mJob && mJob->tick(mViewMan)) {
        mJob.reset();
        mViewMan->releaseDropReceiver(); // deletes this receiver
    }
    return true;
}

void KT_ArchiveReceiver::setJob(std::shared_ptr<KT_FileArchive::ThreadContext> job)
{
    mJob = std::move(job);
}

bool KT_ArchiveReceiver::isJobRunning() const
{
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
    if (installSoundsetHandler())
        installSoundsetHandler()(viewMan);
    else
        debugPrint("installSoundsetFromFileDialog: no sound-set file dialog here, nothing chosen");
}

void KT_ArchiveReceiver::setInstallSoundsetHandler(std::function<void(KT_ViewMan*)> handler)
{
    installSoundsetHandler() = std::move(handler);
}
