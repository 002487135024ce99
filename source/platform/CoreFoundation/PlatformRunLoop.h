#pragma once
// Stand-in for CoreFoundation's run loop: one loop per thread (the main
// thread's loop is the main loop), repeating timers and file-descriptor
// sources, each registered for a mode. Nothing runs by itself: one thread at a
// time drives a loop (a host's main-thread timer and fd callbacks, a private
// message thread, or runFor / runUntilIdle in tools and tests). Timers and
// sources may be added and removed from any thread. Under it: poll(), a
// timerfd, an eventfd for wake-ups and one epoll set a host loop can watch.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

class RunLoop;

/** The modes a loop runs in. Common is the set {Default, EventTracking}: an
 *  item added for Common fires in both; an item added for Default fires only
 *  while the loop runs in Default. */
enum class RunLoopMode { Default, EventTracking, Common };

/** A timer: first fire time (seconds on the monotonic clock, see RunLoop::now),
 *  an interval (repeats when > 0) and a context handed to its callback. */
class RunLoopTimer {
public:
    using Callback = void (*)(RunLoopTimer& timer, void* context);

    /** Makes a timer; it fires only once added to a loop. [any] */
    RunLoopTimer(double firstFire, double interval, Callback callback, void* context) noexcept;
    /** Removes the timer from its loop, waiting out a pass of that loop in flight on another thread. [any] */
    ~RunLoopTimer();
    RunLoopTimer(const RunLoopTimer&) = delete;
    RunLoopTimer& operator=(const RunLoopTimer&) = delete;

    /** Stops the timer for good and removes it from its loop (as the destructor). [any] */
    void invalidate() noexcept;
    bool isValid() const noexcept { return mValid.load(); }
    /** The next fire time. [any] */
    double nextFire() const noexcept;
    /** Moves the next fire time. [any] */
    void setNextFire(double when) noexcept;
    double interval() const noexcept { return mInterval; }
    void* context() const noexcept { return mContext; }

private:
    friend class RunLoop;
    double mNextFire;
    const double mInterval;
    const Callback mCallback;
    void* const mContext;
    std::atomic<bool> mValid{true};
    std::atomic<RunLoop*> mLoop{nullptr};
    unsigned mModes = 0; // under the loop's list lock
};

/** A file-descriptor source: the callback runs when the descriptor is ready
 *  for the events asked for (poll bits, POLLIN by default). */
class RunLoopSource {
public:
    using Callback = void (*)(RunLoopSource& source, int fd, short revents, void* context);

    /** Makes a source for an open descriptor it does not own. [any] */
    RunLoopSource(int fd, Callback callback, void* context, short events = 0x001 /*POLLIN*/) noexcept;
    /** Removes the source from its loop, waiting out a pass of that loop in flight on another thread. [any] */
    ~RunLoopSource();
    RunLoopSource(const RunLoopSource&) = delete;
    RunLoopSource& operator=(const RunLoopSource&) = delete;

    int fd() const noexcept { return mFd; }
    void* context() const noexcept { return mContext; }

private:
    friend class RunLoop;
    const int mFd;
    const short mEvents;
    const Callback mCallback;
    void* const mContext;
    std::atomic<RunLoop*> mLoop{nullptr};
    unsigned mModes = 0; // under the loop's list lock
};

/** A callback run before each wait of runFor in the modes it was added for (an observer of the
 *  before-waiting activity that repeats). Added, removed and run on the loop's driving thread. */
class RunLoopObserver {
public:
    explicit RunLoopObserver(std::function<void()> callback) : mCallback(std::move(callback)) {}
    ~RunLoopObserver() { invalidate(); }
    RunLoopObserver(const RunLoopObserver&) = delete;
    RunLoopObserver& operator=(const RunLoopObserver&) = delete;
    /** Leaves its loop for good. [the driver] */
    void invalidate() noexcept;
    bool isValid() const noexcept { return mValid; }

private:
    friend class RunLoop;
    std::function<void()> mCallback;
    RunLoop* mLoop = nullptr;
    unsigned mModes = 0;
    bool mValid = true;
};

class RunLoop {
public:
    /** The calling thread's loop, made on first use; on the main thread the main loop. [any] */
    static RunLoop& current();
    /** The main thread's loop. [any] */
    static RunLoop& main();
    /** The main loop's owner: a copy keeps the loop alive past the static destructors of a process that ends,
        for a thread that may still use it then. [any] */
    static const std::shared_ptr<RunLoop>& sharedMain();
    /** Seconds on the monotonic clock, the time base of timers. [any] */
    static double now() noexcept;

    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    /** Adds a timer for a mode (again for another mode adds that mode); a timer lives in one loop at a time;
        wakes a driver sleeping on the loop. [any] False when the timer is invalid or in another loop. */
    bool addTimer(RunLoopTimer& timer, RunLoopMode mode);
    /** Removes a timer from a mode; from the loop once no mode is left. Waits out a pass in flight on
        another thread, so the callback does not run once this returns. [any] */
    void removeTimer(RunLoopTimer& timer, RunLoopMode mode) noexcept;
    /** Adds a descriptor source for a mode; wakes a sleeping driver. [any] False when it is in another loop. */
    bool addSource(RunLoopSource& source, RunLoopMode mode);
    /** Removes a source from a mode, as removeTimer. [any] */
    void removeSource(RunLoopSource& source, RunLoopMode mode) noexcept;
    /** [any] */
    bool containsTimer(const RunLoopTimer& timer, RunLoopMode mode) const noexcept;

    /** Runs the loop in a mode for the given time, sleeping while nothing is due; returns the callbacks made.
        [the driver, or any thread while no thread drives the loop] Returns 0 at once when another thread
        drives it. */
    int runFor(double seconds, RunLoopMode mode = RunLoopMode::Default);
    /** Adds an observer for a mode (again for another mode adds that mode). [the driver] False when it is
        invalid or in another loop. */
    bool addObserver(RunLoopObserver& observer, RunLoopMode mode);
    /** Removes an observer from a mode; from the loop once no mode is left. [the driver] */
    void removeObserver(RunLoopObserver& observer, RunLoopMode mode) noexcept;
    /** Makes the innermost runFor return after its current pass (a nested loop ends early). [any] */
    void stop() noexcept;

    /** Runs every due timer and ready source without sleeping until none is left; returns the callbacks
        made. [as runFor] */
    int runUntilIdle(RunLoopMode mode = RunLoopMode::Default);

    /** Makes the calling thread the loop's driver until it releases the role: passes from other threads
        then do nothing. [any] False when another thread drives the loop. */
    bool claimDriver() noexcept;
    /** Gives the role up, so another thread may claim it (hand-over). [the driver] Nothing from others. */
    void releaseDriver() noexcept;
    /** Whether the calling thread drives the loop. [any] */
    bool isDriver() const noexcept;

    /** The lock every pass holds while it runs callbacks (recursive). Hold it to keep passes out; removals
        take it to wait out a pass in flight. [any] */
    std::recursive_mutex& passLock() noexcept { return mPassLock; }

    /** One descriptor (an epoll set of the timer, the sources and the wake-up) that becomes readable when a
        timer of the default mode is due, a source is ready or the loop's lists changed: a host loop watches
        it and then runs runUntilIdle. [any] -1 when the system gave none. */
    int descriptor() const noexcept { return mEpollFd; }
    /** Makes the descriptor readable, so a driver sleeping on it comes round. [any] */
    void wakeUp() noexcept;

    /** Seconds until the next timer of the mode is due (0 when overdue, negative when there is none), for
        hosts that drive the loop from their own timer. [any] */
    double secondsToNextTimer(RunLoopMode mode = RunLoopMode::Default) const noexcept;
    /** The descriptors of the mode's sources, for hosts that watch them in their own loop. [any] */
    std::vector<int> sourceDescriptors(RunLoopMode mode = RunLoopMode::Default) const;

private:
    friend class RunLoopTimer;
    friend class RunLoopSource;
    RunLoop();
    int runPass(RunLoopMode mode);
    void sleepUntil(double deadline, RunLoopMode mode);
    void runObservers(RunLoopMode mode);
    void drainWakeUps() noexcept;
    void rearmLocked() noexcept;
    void detachTimer(RunLoopTimer& timer) noexcept;
    void detachSource(RunLoopSource& source) noexcept;
    void watchFdLocked(int fd) noexcept;
    void unwatchFdLocked(int fd) noexcept;

    mutable std::mutex mListLock;    // the lists, item modes and fire times; never held across a callback
    std::recursive_mutex mPassLock;  // held by a pass while it runs callbacks
    std::atomic<uint64_t> mDriver{0}; // thread id of the driver, 0 when none
    std::vector<RunLoopTimer*> mTimers;
    std::vector<RunLoopSource*> mSources;
    std::vector<RunLoopObserver*> mObservers;
    std::atomic<bool> mStopRequested{false};
    int mTimerFd = -1;
    int mWakeFd = -1;
    int mEpollFd = -1;
};

} // namespace platform
