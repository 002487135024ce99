#pragma once
// What an archive job on its worker thread shares with the editor: results,
// a question handed to the GUI thread and waited for, and the end of the job.
// The editor's timer drives the GUI side (tick); closing the editor cancels
// the context, so a waiting worker is released and the job stops early.
#include "KT_FileArchive.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

class KT_ViewMan;

namespace KT_DisplayInfo {
class Progress;
}

namespace KT_FileArchive {

/** What to do with items that exist already. */
enum OverwriteMode : int { Stop = 0, Skip = 1, Delete = 2, Replace = 3, Ask = 4 };

/** Full logs every planned and executed item; Quiet only errors and summaries. */
enum Verbose : int { Full = 0, Quiet = 1 };

class ThreadContext {
public:
    enum State : int { Started = 0, Running = 1, Question = 2, Finished = 3 };
    using GuiCallback = std::function<void(KT_ViewMan*)>;

    ThreadContext() = default;
    /** Cancels the job, then joins the worker. [main] */
    virtual ~ThreadContext();
    ThreadContext(const ThreadContext&) = delete;
    ThreadContext& operator=(const ThreadContext&) = delete;

    /** What the editor does once the worker has ended. [main] */
    virtual void finalize() {}

    /** Hands the GUI thread a question and waits until it has run. [worker]
        False, the question not run, when the context is or becomes cancelled: take that as "Stop". */
    bool runOnGuiAndWait(GuiCallback callback);
    /** One tick of the editor's timer: runs a waiting question; once the job is finished joins the worker and
        finalizes (once). [main] True when the context is done and may be released. */
    bool tick(KT_ViewMan* viewMan);
    /** Releases a waiting question unanswered and asks the job to stop at its next entry. [any] */
    void cancel();
    bool isCancelled() const { return mCancelled.load(); }

    std::atomic<int> state {Started};
    std::mutex mutex;
    std::condition_variable condition;
    GuiCallback guiCallback;
    std::unique_ptr<std::thread> thread;

private:
    std::atomic<bool> mCancelled {false};
    bool mFinalized = false;
};

/** The context of the unpack and pack jobs. */
class PackThreadContext : public ThreadContext {
public:
    int overwriteMode = 0;
};

/** The context of the install job; its results are written by the worker and read in finalize. */
class InstallThreadContext : public ThreadContext {
public:
    /** Runs finalizeFunction; an empty one is logged. [main] */
    void finalize() override;
    /** Counts a failure and keeps the first text. [worker] */
    void countError(const std::string& text);

    int overwriteMode = 0;
    std::vector<std::string> replacedPresetFiles;
    std::vector<std::string> newPresetFiles;
    std::unordered_set<std::string> installedModules;
    std::vector<std::string> installedTitles;
    std::function<void()> finalizeFunction;
    ProductInfo productInfo;
    int errorCount = 0;
    std::string firstError;
    bool conflictsFound = false;
    bool backedUpModified = false; // a replaced file was moved into the backup folder
};

/** Shows a modal message box on the GUI thread and returns the untranslated label of the pressed button. */
using MessageBoxFunction = std::function<std::string(KT_ViewMan* viewMan, const std::string& message,
                                                     const std::string& informative,
                                                     const std::vector<std::string>& buttons, int style)>;
/** Sets what the jobs' questions use to ask the user: an open editor sets its dialog and an empty function
    when the last editor closes. [main] */
void setMessageBoxFunction(MessageBoxFunction function);
/** Asks through the message box function; without one (no editor open) the safe button ("Cancel", "No",
    "Stop", "Skip" or a single one; else the empty answer), logged with the question. [main] */
std::string showMessageBox(KT_ViewMan* viewMan, const std::string& message, const std::string& informative,
                           const std::vector<std::string>& buttons, int style);

/** Translates a text through the editor's locale. */
using TranslateFunction = std::function<std::string(KT_ViewMan* viewMan, const std::string& text)>;
/** Sets how the jobs' questions translate their texts before filling them in (the editor's locale). [main] */
void setTranslateFunction(TranslateFunction function);
/** The text translated; unchanged without a translate function. [main] */
std::string translate(KT_ViewMan* viewMan, const std::string& text);

/** Whatever way a job body returns, marks its progress finished and its context Finished. */
class JobEnd {
public:
    JobEnd(KT_DisplayInfo::Progress* progress, ThreadContext& context) : mProgress(progress), mContext(context) {}
    ~JobEnd();
    JobEnd(const JobEnd&) = delete;
    JobEnd& operator=(const JobEnd&) = delete;

private:
    KT_DisplayInfo::Progress* mProgress;
    ThreadContext& mContext;
};

} // namespace KT_FileArchive
