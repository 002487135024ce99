/*
 * Gives the job tests a recording progress sink, two bounded wait loops and a scripted message
 * box. A job's worker thread writes into the sink while the test thread reads copies from it, so
 * both sides meet at one mutex per object. tickUntilDone plays the GUI side and lets questions be
 * answered, while waitForQuestion just watches the state and leaves the question pending. Both
 * loops yield between polls and give up after their bound, so a stuck job fails a test and does
 * not hang it.
 */
#pragma once
// A progress sink that records what a job reports, safe to read while the job runs.
#include "KT_ArchiveJobs.h"
#include "KT_DisplayInfo.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

namespace archive_test {

class RecordingProgress : public KT_DisplayInfo::Progress {
public:
    void addMessage(const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Drops a text equal to the one just before it, so a job may repeat a message while it
        // works: "a", "a", "b", "a" is kept as "a", "b", "a".
        if (mMessages.empty() || mMessages.back() != text)
            mMessages.push_back(text);
    }
    void setProgress(float percent) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mValues.push_back(percent);
    }
    void setFinished() override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        ++mFinished;
    }
    void setCurrent(int step) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Shares one list with setTotal, so a test can check the order of the two kinds of call as
        // well as their numbers.
        mSteps.push_back("current " + std::to_string(step));
    }
    void setTotal(int steps) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mSteps.push_back("total " + std::to_string(steps));
    }

    std::vector<std::string> messages() const
    {
        // The copy is made before the lock is released, so the caller can walk it while the worker
        // adds more.
        std::lock_guard<std::mutex> lock(mMutex);
        return mMessages;
    }
    std::vector<float> values() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mValues;
    }
    std::vector<std::string> steps() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mSteps;
    }
    int finished() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mFinished;
    }

private:
    // Mutable because the const getters lock it too.
    mutable std::mutex mMutex;
    std::vector<std::string> mMessages;
    std::vector<float> mValues;
    std::vector<std::string> mSteps;
    int mFinished = 0;
};

/** Runs the GUI side the way the editor's timer does, until the context is done or the bound passes. */
inline bool tickUntilDone(KT_FileArchive::ThreadContext& context, std::chrono::seconds bound = std::chrono::seconds(60))
{
    const auto until = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < until) {
        if (context.tick(nullptr))
            return true;
        std::this_thread::yield();
    }
    return false;
}

/** Waits until the worker has handed over a question, or the bound passes. True when it has. */
inline bool waitForQuestion(const KT_FileArchive::ThreadContext& context, std::chrono::seconds bound = std::chrono::seconds(60))
{
    const auto until = std::chrono::steady_clock::now() + bound;
    while (context.state.load() != KT_FileArchive::ThreadContext::Question && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    // Reads the state again, because the loop also ends when the bound has passed.
    return context.state.load() == KT_FileArchive::ThreadContext::Question;
}

/** Answers every message box with the scripted answers in turn (the last one repeated) and records the questions. */
class ScriptedMessageBox {
public:
    explicit ScriptedMessageBox(std::vector<std::string> answers) : mAnswers(std::move(answers))
    {
        // The handler holds this object's address, which is why copying is deleted and the
        // destructor takes the handler out again.
        KT_FileArchive::setMessageBoxFunction([this](KT_ViewMan*, const std::string& message, const std::string& text,
                                                     const std::vector<std::string>& buttons, int) {
            std::lock_guard<std::mutex> lock(mMutex);
            std::string line = message + " | " + text + " |";
            for (const std::string& b : buttons)
                line += " " + b;
            mAsked.push_back(line);
            // The question was just added, so the count is at least 1. With two answers the third
            // question gives min(3, 2) - 1 = 1, the last answer. With no answers the index wraps
            // round, and the next line returns an empty string without using it.
            const size_t k = std::min(mAsked.size(), mAnswers.size()) - 1;
            return mAnswers.empty() ? std::string() : mAnswers[k];
        });
    }
    ~ScriptedMessageBox() { KT_FileArchive::setMessageBoxFunction({}); }
    ScriptedMessageBox(const ScriptedMessageBox&) = delete;
    ScriptedMessageBox& operator=(const ScriptedMessageBox&) = delete;

    std::vector<std::string> asked() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mAsked;
    }

private:
    mutable std::mutex mMutex;
    std::vector<std::string> mAnswers;
    std::vector<std::string> mAsked;
};

} // namespace archive_test
