#pragma once
// A test's stand-in for a host's thread: one worker that runs the tasks it is given, one at a time.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace kt_test {

/** A thread that runs one task at a time, always the same thread: a test's stand-in for a host's audio thread. */
class WorkerThread {
public:
    WorkerThread()
        : mThread([this] { loop(); })
    {
    }
    ~WorkerThread()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStop = true;
        }
        mWake.notify_all();
        mThread.join();
    }
    /** Runs task on the worker and waits for it. */
    void run(const std::function<void()>& task)
    {
        start(task);
        wait();
    }
    /** Hands task (copied) to the worker and returns at once. */
    void start(std::function<void()> task)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mOwned = std::move(task);
        mTask = &mOwned;
        mDone = false;
        mWake.notify_all();
    }
    /** Whether the last task handed over has finished. */
    bool done()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mDone;
    }
    void wait()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mWake.wait(lock, [this] { return mDone; });
    }
    std::thread::id id() const { return mThread.get_id(); }

private:
    void loop()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        for (;;) {
            mWake.wait(lock, [this] { return mStop || mTask; });
            if (mStop)
                return;
            const std::function<void()>* task = mTask;
            lock.unlock();
            (*task)();
            lock.lock();
            mTask = nullptr;
            mDone = true;
            mWake.notify_all();
        }
    }
    std::mutex mMutex;
    std::condition_variable mWake;
    std::function<void()> mOwned;
    const std::function<void()>* mTask = nullptr;
    bool mDone = true;
    bool mStop = false;
    std::thread mThread;
};

} // namespace kt_test
