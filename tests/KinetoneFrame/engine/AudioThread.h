#pragma once
// A test's stand-in for a host's audio thread: one worker thread that runs what it is given, always on the same
// thread, and waits for the next job.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// One worker thread that runs what it is given and waits for the next job: the engine's audio thread.
class AudioThread {
public:
    AudioThread()
        : worker([this] { loop(); })
    {
    }
    ~AudioThread()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            quit = true;
        }
        wake.notify_all();
        worker.join();
    }
    /** Runs job on the worker and returns once it has run. */
    void run(std::function<void()> job)
    {
        std::unique_lock<std::mutex> lock(mutex);
        pending = std::move(job);
        wake.notify_all();
        wake.wait(lock, [this] { return !pending; });
    }

private:
    void loop()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return quit || pending; });
            if (quit)
                return;
            pending();
            pending = nullptr;
            wake.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::function<void()> pending;
    bool quit = false;
    std::thread worker;
};
