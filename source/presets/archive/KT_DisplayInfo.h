#pragma once
// The progress of a background job: the job writes it on its worker thread and
// the editor's info display reads it once per tick on the main thread. Numbers
// are atomics; the latest message is copied under a small lock of its own.
// Subclasses (test sinks, the null sink) may take the writes over.

#include <atomic>
#include <mutex>
#include <string>

namespace KT_DisplayInfo {

class Progress {
public:
    virtual ~Progress() = default;
    /** The text becomes the latest message. [any] */
    virtual void addMessage(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mMessageMutex);
        mMessage = text;
    }
    /** The progress value in percent. [any] */
    virtual void setProgress(float percent) { mPercent.store(percent, std::memory_order_relaxed); }
    /** Marks the job finished. [any] */
    virtual void setFinished() { mFinished.store(true, std::memory_order_release); }
    /** The current step, from 1; 0 clears it. [any] */
    virtual void setCurrent(int step) { mItemNumber.store(step, std::memory_order_relaxed); }
    /** The number of steps; 0 clears it. [any] */
    virtual void setTotal(int steps) { mItemCount.store(steps, std::memory_order_relaxed); }

    /** A copy of the latest message. [any] */
    std::string getMessage() const
    {
        std::lock_guard<std::mutex> lock(mMessageMutex);
        return mMessage;
    }
    float getProgress() const { return mPercent.load(std::memory_order_relaxed); }
    bool isFinished() const { return mFinished.load(std::memory_order_acquire); }
    int getItemNumber() const { return mItemNumber.load(std::memory_order_relaxed); }
    int getItemCount() const { return mItemCount.load(std::memory_order_relaxed); }

private:
    mutable std::mutex mMessageMutex;
    std::string mMessage;
    std::atomic<float> mPercent { 0 };
    std::atomic<bool> mFinished { false };
    std::atomic<int> mItemNumber { 0 };
    std::atomic<int> mItemCount { 0 };
};

/** A sink that keeps nothing, for jobs started without one. */
class NullProgress : public Progress {
public:
    void addMessage(const std::string&) override {}
    void setProgress(float) override {}
    void setFinished() override {}
    void setCurrent(int) override {}
    void setTotal(int) override {}
};

} // namespace KT_DisplayInfo
