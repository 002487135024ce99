#include "KT_ArchiveJobs.h"

#include "KT_DisplayInfo.h"
#include "KT_FileMessages.h"
#include "KT_MessageBox.h"

namespace KT_FileArchive {

ThreadContext::~ThreadContext()
{
    cancel();
    if (thread && thread->joinable())
        thread->join();
}

bool ThreadContext::runOnGuiAndWait(GuiCallback callback)
{
    std::unique_lock<std::mutex> lock(mutex);
    if (mCancelled.load())
        return false;
    guiCallback = std::move(callback);
    state = Question;
    condition.wait(lock, [this] { return state.load() == Running || mCancelled.load(); });
    if (state.load() == Running)
        return true;
    // Cancelled before the GUI came to it: the question is withdrawn.
    guiCallback = nullptr;
    state = Running;
    return false;
}

bool ThreadContext::tick(KT_ViewMan* viewMan)
{
    const int now = state.load();
    if (now == Question) {
        std::lock_guard<std::mutex> lock(mutex);
        if (state.load() == Question && !mCancelled.load()) {
            try {
                if (guiCallback)
                    guiCallback(viewMan);
            } catch (const std::exception& e) {
                KT_STD::logMessage(KT_LogLevel::error, "ERROR: archive job question failed - {}", e.what());
            } catch (...) {
                KT_STD::logMessage(KT_LogLevel::error, "ERROR: archive job question failed.");
            }
            state = Running;
            condition.notify_one();
        }
        return false;
    }
    if (now != Finished)
        return false;
    if (thread && thread->joinable())
        thread->join();
    if (!mFinalized) {
        mFinalized = true;
        finalize();
    }
    return true;
}

void ThreadContext::cancel()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        mCancelled = true;
    }
    condition.notify_all();
}

void InstallThreadContext::finalize()
{
    if (!finalizeFunction) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: install job finished without a finalize function.");
        return;
    }
    finalizeFunction();
}

void InstallThreadContext::countError(const std::string& text)
{
    ++errorCount;
    if (firstError.empty())
        firstError = text;
}

namespace {
MessageBoxFunction& messageBox()
{
    static MessageBoxFunction function;
    return function;
}
} // namespace

void setMessageBoxFunction(MessageBoxFunction function)
{
    messageBox() = std::move(function);
}

std::string showMessageBox(KT_ViewMan* viewMan, const std::string& message, const std::string& informative,
                           const std::vector<std::string>& buttons, int style)
{
    if (!messageBox()) {
        // No editor open: the safe answer, never the destructive one.
        KT_Dialog::Alert alert {message, informative, buttons, style, 0, {}};
        const int safe = KT_Dialog::safeAnswer(alert);
        const std::string answer = safe >= 0 ? buttons[size_t(safe)] : std::string();
        KT_STD::logMessage("message box '{}': no editor open to ask '{}'; answered '{}'", message, informative, answer);
        return answer;
    }
    return messageBox()(viewMan, message, informative, buttons, style);
}

namespace {
TranslateFunction& translator()
{
    static TranslateFunction function;
    return function;
}
} // namespace

void setTranslateFunction(TranslateFunction function)
{
    translator() = std::move(function);
}

std::string translate(KT_ViewMan* viewMan, const std::string& text)
{
    return translator() ? translator()(viewMan, text) : text;
}

JobEnd::~JobEnd()
{
    if (mProgress)
        mProgress->setFinished();
    mContext.state = ThreadContext::Finished;
}

} // namespace KT_FileArchive
