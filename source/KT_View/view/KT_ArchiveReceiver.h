#pragma once
// The drop target for sound sets dragged into the editor from outside: sound-set
// archives and folders holding a "config.json" manifest. The view manager makes
// one for a drag that carries such content. The receiver holds the archive job a
// drop starts, answers the job's questions on the editor's timer and, once the
// job has ended, has it finish on the main thread and the view manager release
// the receiver. A plain drop installs, Shift unpacks an archive or verifies and
// packs a folder. The preset library an install writes into (database rescan,
// list refresh) is supplied by the preset browser. Main thread only.

#include "KT_DragDrop.h"
#include "KT_TimerClient.h"

#include "KT_ArchiveJobs.h"

#include <boost/filesystem/path.hpp>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class KT_ViewMan;
namespace KT_FileArchive {
class InstallThreadContext;
class Reader;
}
namespace KT_DisplayInfo {
class Progress;
}

class KT_ArchiveReceiver : public KT_DragDrop::Receiver, public KT_TimerClient {
public:
    /** A receiver ticked by the view manager's timer. [main] */
    explicit KT_ArchiveReceiver(KT_ViewMan* viewMan);
    /** Leaves the timer; a running job is cancelled (a waiting question counts as "Stop") and its worker
        joined here. [main] */
    ~KT_ArchiveReceiver() override;
    KT_ArchiveReceiver(const KT_ArchiveReceiver&) = delete;
    KT_ArchiveReceiver& operator=(const KT_ArchiveReceiver&) = delete;

    /** Whether the drag carries a sound-set archive (promised or not), or only plain folders that each hold
        a "config.json". [main] */
    static bool canAccept(KT_DragDrop::Session* session);
    /** The sound-set installation's file dialog: a chosen ".yzo-soundset" that fits is installed by a new
        receiver, which becomes the view's; one that does not fit is reported. Refused with a message while
        preset access is blocked. A handler set below takes its place (a host's own dialog). [main] */
    static void installSoundsetFromFileDialog(KT_ViewMan* viewMan);
    static void setInstallSoundsetHandler(std::function<void(KT_ViewMan*)> handler);

    /** The preset library an install writes into: the "Presets" list and its database. */
    class PresetLibrary {
    public:
        virtual ~PresetLibrary() = default;
        /** The job is about to start: the database's scan is held. [main] False (logged) when it cannot be. */
        virtual bool installStarting() = 0;
        /** The sound sets' files are in place: the database rescans the new and replaced preset files. [worker] */
        virtual void afterInstall(KT_FileArchive::InstallThreadContext& job, KT_DisplayInfo::Progress& progress) = 0;
        /** The job has ended: the database and the list are refreshed and the last installed title's folder
            under "User" is selected. [main] */
        virtual void refresh(const KT_FileArchive::InstallThreadContext& job) = 0;
        /** The module short names of the preset folders the preset manager knows (folder name to short
            name), for verifying sound sets before packing. [main] */
        virtual std::map<std::string, std::string> moduleShortNames() const { return {}; }
    };
    using PresetLibraryFactory = std::function<std::shared_ptr<PresetLibrary>(KT_ViewMan*)>;
    /** How installs reach the preset library (the preset browser sets it); without one, or when it gives
        none, an install only writes the files. [main] */
    static void setPresetLibraryFactory(PresetLibraryFactory factory);
    /** The rescan's progress for a callback's (total, done): 100 for a total of 0. [any] */
    static float rescanProgress(int total, int done);

    void dragEntered(KT_DragDrop::Session* session) override;
    /** In order: unchanged ("Not Allowed") while the view's archive job runs, "blocked during preset scan"
        without a ready preset database, "operation in progress" while this receiver's job runs, "Not Allowed"
        for content not recognised, "'%1' not compatible"; else "install '%1'" (Shift: "unpack '%1'", or
        "pack '%1'" for folders) with move as the default operation. [main] */
    KT_DragDrop::DropFeedback dragUpdated(KT_DragDrop::Session* session) override;
    void dragExited(KT_DragDrop::Session*) override { }
    /** Refused (logged) while preset access is blocked or the content is not taken; else starts the install,
        unpack (Shift, archives) or verify-and-pack (Shift, folders) job. [main] */
    bool handleDrop(KT_DragDrop::Session* session) override;
    /** Answers a waiting question of the job; a finished job is joined and finalized and the view manager
        releases this receiver. Always true. [main] */
    bool tick() override;

    /** Starts an install job over the paths (archives or sound-set folders). [main] False when no worker
        could start (logged). */
    bool install(const std::vector<boost::filesystem::path>& paths, KT_FileArchive::Verbose verbose);

    /** Each archive has a reader, loads and fits this product; the first failure is logged and ends it. The
        name becomes the last archive's. An empty list passes. [main] */
    bool checkArchives(const std::vector<boost::filesystem::path>& paths);
    /** The same for sound-set folders, each of which must hold a "config.json". [main] */
    bool checkFolders(const std::vector<boost::filesystem::path>& paths);
    /** One archive or sound-set folder: has a reader, loads (its name is taken) and fits this product; a
        failure is logged in the words of its kind of drop. [main] */
    bool checkReader(const boost::filesystem::path& path, bool folder);
    /** Whether the loaded archive's manifest fits the running product (main and sub-product, minimum
        version); a refusal is logged. [main] */
    bool isCompatible(const KT_FileArchive::Reader& reader);

    /** Whether the drag held sound-set archives or folders. */
    bool isRecognised() const { return mRecognised; }
    bool isIncompatible() const { return mIncompatible; }
    /** The display name of the archive or folder examined last. */
    const std::string& getName() const { return mName; }
    bool isFolderDrop() const { return mFolderDrop; }
    /** Takes over a started job (its worker, when there is one, already in its thread). [main] */
    void setJob(std::shared_ptr<KT_FileArchive::ThreadContext> job);
    /** Whether the job's worker has not been joined yet. [main] */
    bool isJobRunning() const;
    const std::shared_ptr<KT_FileArchive::ThreadContext>& getJob() const { return mJob; }

private:
    void takeName(const KT_FileArchive::Reader& reader);
    /** A new progress shared with the worker; the view's displays are told of it. */
    std::shared_ptr<KT_DisplayInfo::Progress> announceProgress();
    /** The install job's end on the main thread: reports, refresh, selection. */
    void completeInstall(KT_FileArchive::InstallThreadContext& job, PresetLibrary* library);

    bool mIncompatible = false;
    bool mRecognised = false;
    KT_ViewMan* mViewMan;
    std::string mName;
    bool mFolderDrop = false;
    std::shared_ptr<KT_FileArchive::ThreadContext> mJob;
};
