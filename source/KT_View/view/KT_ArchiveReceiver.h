#pragma once
// The drop target for sound sets dragged into the editor from outside: sound-set
// archives and folders holding a "config.json" manifest. The view manager makes
// one for a drag that carries such content. The receiver holds the archive job a
// drop starts, answers the job's questions on the editor's timer and, once the
// job has ended, has it finish on the main thread and the view manager release
// the receiver. Installing, unpacking and packing from a drop come with the
// preset browser; until then drops are refused. Main thread only.

#include "KT_DragDrop.h"
#include "KT_TimerClient.h"

#include <functional>
#include <memory>

class KT_ViewMan;
namespace KT_FileArchive {
class ThreadContext;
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
    /** The sound-set installation's file dialog. The editor draws no file dialog of its own for it yet: the
        handler set below answers (a host port, tests); without one a log line says nothing can be chosen. */
    static void installSoundsetFromFileDialog(KT_ViewMan* viewMan);
    static void setInstallSoundsetHandler(std::function<void(KT_ViewMan*)> handler);

    void dragEntered(KT_DragDrop::Session* session) override;
    /** "Not Allowed" while the view's archive job runs, "blocked during preset scan" without a ready
        preset database, "operation in progress" while this receiver's job runs; else "Not Allowed". [main] */
    KT_DragDrop::DropFeedback dragUpdated(KT_DragDrop::Session* session) override;
    void dragExited(KT_DragDrop::Session*) override { }
    /** Refused (logged) while preset access is blocked or the content is not taken. [main] */
    bool handleDrop(KT_DragDrop::Session* session) override;
    /** Answers a waiting question of the job; a finished job is joined and finalized and the view manager
        releases this receiver. Always true. [main] */
    bool tick() override;

    /** Whether the drag held sound-set archives or folders. */
    bool isRecognised() const { return mRecognised; }
    bool isFolderDrop() const { return mFolderDrop; }
    /** Takes over a started job (its worker, when there is one, already in its thread). [main] */
    void setJob(std::shared_ptr<KT_FileArchive::ThreadContext> job);
    /** Whether the job's worker has not been joined yet. [main] */
    bool isJobRunning() const;

private:
    bool mRecognised = false;
    KT_ViewMan* mViewMan;
    bool mFolderDrop = false;
    std::shared_ptr<KT_FileArchive::ThreadContext> mJob;
};
