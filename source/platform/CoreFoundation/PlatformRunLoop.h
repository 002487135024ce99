#pragma once
// Stand-in for CoreFoundation's run loop: one loop per thread (the main
// thread's loop is the main loop), repeating timers and file-descriptor
// sources, each registered for a mode. Nothing runs by itself: the thread
// that owns a loop pumps it (a host's main-thread timer and fd callbacks, or
// runFor / runUntilIdle in tools and tests). Under it: poll() and a timerfd.
#include <cstdint>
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
    /** Removes the timer from its loop. [owning thread of that loop] */
    ~RunLoopTimer();
    RunLoopTimer(const RunLoopTimer&) = delete;
    RunLoopTimer& operator=(const RunLoopTimer&) = delete;

    /** Stops the timer for good and removes it from its loop. [owning thread] */
    void invalidate() noexcept;
    bool isValid() const noexcept { return mValid; }
    double nextFire() const noexcept { return mNextFire; }
    /** Moves the next fire time. [owning thread] */
    void setNextFire(double when) noexcept;
    double interval() const noexcept { return mInterval; }
    void* context() const noexcept { return mContext; }

private:
    friend class RunLoop;
    double mNextFire;
    double mInterval;
    Callback mCallback;
    void* mContext;
    bool mValid = true;
    RunLoop* mLoop = nullptr;
    unsigned mModes = 0;
};

/** A file-descriptor source: the callback runs when the descriptor is ready
 *  for the events asked for (poll bits, POLLIN by default). */
class RunLoopSource {
public:
    using Callback = void (*)(RunLoopSource& source, int fd, short revents, void* context);

    /** Makes a source for an open descriptor it does not own. [any] */
    RunLoopSource(int fd, Callback callback, void* context, short events = 0x001 /*POLLIN*/) noexcept;
    /** Removes the source from its loop. [owning thread of that loop] */
    ~RunLoopSource();
    RunLoopSource(const RunLoopSource&) = delete;
    RunLoopSource& operator=(const RunLoopSource&) = delete;

    int fd() const noexcept { return mFd; }
    void* context() const noexcept { return mContext; }

private:
    friend class RunLoop;
    int mFd;
    short mEvents;
    Callback mCallback;
    void* mContext;
    RunLoop* mLoop = nullptr;
    unsigned mModes = 0;
};

class RunLoop {
public:
    /** The calling thread's loop, made on first use; on the main thread the main loop. [any] */
    static RunLoop& current();
    /** The main thread's loop. [any] Only its owning thread may pump it or add to it. */
    static RunLoop& main();
    /** Seconds on the monotonic clock, the time base of timers. [any] */
    static double now() noexcept;

    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    /** Adds a timer for a mode (again for another mode adds that mode); a timer lives in one loop at a time. [owning thread] False when the timer is invalid or in another loop. */
    bool addTimer(RunLoopTimer& timer, RunLoopMode mode);
    /** Removes a timer from a mode; from the loop once no mode is left. [owning thread] */
    void removeTimer(RunLoopTimer& timer, RunLoopMode mode) noexcept;
    /** Adds a descriptor source for a mode. [owning thread] False when it is in another loop. */
    bool addSource(RunLoopSource& source, RunLoopMode mode);
    /** Removes a source from a mode; from the loop once no mode is left. [owning thread] */
    void removeSource(RunLoopSource& source, RunLoopMode mode) noexcept;
    bool containsTimer(const RunLoopTimer& timer, RunLoopMode mode) const noexcept;

    /** Runs the loop in a mode for the given time, sleeping while nothing is due; returns the callbacks made. [owning thread] */
    int runFor(double seconds, RunLoopMode mode = RunLoopMode::Default);
    /** Runs every due timer and ready source without sleeping until none is left; returns the callbacks made. [owning thread] */
    int runUntilIdle(RunLoopMode mode = RunLoopMode::Default);

    /** Seconds until the next timer of the mode is due (0 when overdue, negative when there is none), for hosts that drive the loop from their own timer. [owning thread] */
    double secondsToNextTimer(RunLoopMode mode = RunLoopMode::Default) const noexcept;
    /** The descriptors of the mode's sources, for hosts that watch them in their own loop. [owning thread] */
    std::vector<int> sourceDescriptors(RunLoopMode mode = RunLoopMode::Default) const;

private:
    friend class RunLoopTimer;
    friend class RunLoopSource;
    RunLoop();
    int pump(double deadline, RunLoopMode mode, bool wait);
    bool fireOneTimer(RunLoopMode mode);
    void armTimerFd(double when) noexcept;

    std::vector<RunLoopTimer*> mTimers;
    std::vector<RunLoopSource*> mSources;
    int mTimerFd = -1;
};

} // namespace platform
