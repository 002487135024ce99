#include "PlatformRunLoop.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

namespace platform {
namespace {

// Registration bits: one per concrete mode plus one for the common set.
constexpr unsigned kDefaultBit = 1, kTrackingBit = 2, kCommonBit = 4;

unsigned bitOf(RunLoopMode mode)
{
    switch (mode) {
    case RunLoopMode::Default: return kDefaultBit;
    case RunLoopMode::EventTracking: return kTrackingBit;
    case RunLoopMode::Common: return kCommonBit;
    }
    return kDefaultBit;
}

// Whether an item registered with these bits fires while the loop runs in mode.
bool activeIn(unsigned bits, RunLoopMode mode)
{
    const unsigned concrete = mode == RunLoopMode::EventTracking ? kTrackingBit : kDefaultBit;
    return (bits & (concrete | kCommonBit)) != 0;
}

template <class T> bool holds(const std::vector<T*>& v, const T* p)
{
    return std::find(v.begin(), v.end(), p) != v.end();
}

template <class T> void erase(std::vector<T*>& v, const T* p)
{
    v.erase(std::remove(v.begin(), v.end(), p), v.end());
}

bool isMainThread()
{
    return pid_t(syscall(SYS_gettid)) == getpid();
}

} // namespace

// ---------------------------------------------------------------- timers

RunLoopTimer::RunLoopTimer(double firstFire, double interval, Callback callback, void* context) noexcept
    : mNextFire(firstFire), mInterval(interval), mCallback(callback), mContext(context)
{
}

RunLoopTimer::~RunLoopTimer()
{
    invalidate();
}

void RunLoopTimer::invalidate() noexcept
{
    mValid = false;
    if (mLoop) {
        erase(mLoop->mTimers, this);
        mLoop = nullptr;
        mModes = 0;
    }
}

void RunLoopTimer::setNextFire(double when) noexcept
{
    mNextFire = when;
}

// ---------------------------------------------------------------- sources

RunLoopSource::RunLoopSource(int fd, Callback callback, void* context, short events) noexcept
    : mFd(fd), mEvents(events), mCallback(callback), mContext(context)
{
}

RunLoopSource::~RunLoopSource()
{
    if (mLoop)
        erase(mLoop->mSources, this);
}

// ---------------------------------------------------------------- loop

RunLoop& RunLoop::main()
{
    static const std::unique_ptr<RunLoop> sMain(new RunLoop());
    return *sMain;
}

RunLoop& RunLoop::current()
{
    if (isMainThread())
        return main();
    thread_local std::unique_ptr<RunLoop> tLoop;
    if (!tLoop)
        tLoop.reset(new RunLoop());
    return *tLoop;
}

double RunLoop::now() noexcept
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

RunLoop::RunLoop()
    : mTimerFd(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK))
{
}

RunLoop::~RunLoop()
{
    for (RunLoopTimer* t : mTimers) {
        t->mLoop = nullptr;
        t->mModes = 0;
    }
    for (RunLoopSource* s : mSources) {
        s->mLoop = nullptr;
        s->mModes = 0;
    }
    if (mTimerFd >= 0)
        close(mTimerFd);
}

bool RunLoop::addTimer(RunLoopTimer& timer, RunLoopMode mode)
{
    if (!timer.mValid || (timer.mLoop && timer.mLoop != this))
        return false;
    if (!timer.mLoop) {
        mTimers.push_back(&timer);
        timer.mLoop = this;
    }
    timer.mModes |= bitOf(mode);
    return true;
}

void RunLoop::removeTimer(RunLoopTimer& timer, RunLoopMode mode) noexcept
{
    if (timer.mLoop != this)
        return;
    timer.mModes &= ~bitOf(mode);
    if (!timer.mModes) {
        erase(mTimers, &timer);
        timer.mLoop = nullptr;
    }
}

bool RunLoop::containsTimer(const RunLoopTimer& timer, RunLoopMode mode) const noexcept
{
    return timer.mLoop == this && (timer.mModes & bitOf(mode));
}

bool RunLoop::addSource(RunLoopSource& source, RunLoopMode mode)
{
    if (source.mLoop && source.mLoop != this)
        return false;
    if (!source.mLoop) {
        mSources.push_back(&source);
        source.mLoop = this;
    }
    source.mModes |= bitOf(mode);
    return true;
}

void RunLoop::removeSource(RunLoopSource& source, RunLoopMode mode) noexcept
{
    if (source.mLoop != this)
        return;
    source.mModes &= ~bitOf(mode);
    if (!source.mModes) {
        erase(mSources, &source);
        source.mLoop = nullptr;
    }
}

double RunLoop::secondsToNextTimer(RunLoopMode mode) const noexcept
{
    double next = -1;
    for (const RunLoopTimer* t : mTimers)
        if (activeIn(t->mModes, mode) && (next < 0 || t->mNextFire < next))
            next = t->mNextFire;
    return next < 0 ? -1 : std::max(0.0, next - now());
}

std::vector<int> RunLoop::sourceDescriptors(RunLoopMode mode) const
{
    std::vector<int> fds;
    for (const RunLoopSource* s : mSources)
        if (activeIn(s->mModes, mode))
            fds.push_back(s->mFd);
    return fds;
}

void RunLoop::armTimerFd(double when) noexcept
{
    if (mTimerFd < 0)
        return;
    itimerspec spec{};
    const double whole = std::floor(std::max(when, 0.0));
    spec.it_value.tv_sec = time_t(whole);
    spec.it_value.tv_nsec = long((std::max(when, 0.0) - whole) * 1e9);
    if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0)
        spec.it_value.tv_nsec = 1; // zero would disarm
    timerfd_settime(mTimerFd, TFD_TIMER_ABSTIME, &spec, nullptr);
}

int RunLoop::pump(double deadline, RunLoopMode mode, bool wait)
{
    int handled = 0;

    // Timers due now, earliest first; each fires at most once per pass, so a
    // callback slower than its interval cannot starve the loop.
    const double t = now();
    std::vector<RunLoopTimer*> due;
    for (RunLoopTimer* tm : mTimers)
        if (activeIn(tm->mModes, mode) && tm->mNextFire <= t)
            due.push_back(tm);
    std::stable_sort(due.begin(), due.end(), [](auto* a, auto* b) { return a->mNextFire < b->mNextFire; });
    for (RunLoopTimer* tm : due) {
        // An earlier callback may have removed or destroyed this one.
        if (!holds(mTimers, tm) || !activeIn(tm->mModes, mode) || tm->mNextFire > t)
            continue;
        if (tm->mInterval > 0) {
            double next = tm->mNextFire + tm->mInterval;
            if (next <= t) // skip the fires missed while the loop was not pumped
                next += std::ceil((t - next) / tm->mInterval + 1e-9) * tm->mInterval;
            tm->mNextFire = next;
        } else {
            tm->invalidate(); // one-shot timers end after their fire
        }
        const RunLoopTimer::Callback cb = tm->mCallback;
        void* ctx = tm->mContext;
        if (cb)
            cb(*tm, ctx);
        ++handled;
    }

    // Sleep until a source is ready, the next timer is due or the deadline.
    std::vector<RunLoopSource*> active;
    std::vector<pollfd> fds;
    fds.push_back({mTimerFd, POLLIN, 0});
    for (RunLoopSource* s : mSources)
        if (activeIn(s->mModes, mode)) {
            active.push_back(s);
            fds.push_back({s->mFd, s->mEvents, 0});
        }
    int timeoutMs = 0;
    if (wait && mTimerFd >= 0) {
        double wake = deadline;
        for (const RunLoopTimer* tm : mTimers)
            if (activeIn(tm->mModes, mode))
                wake = std::min(wake, tm->mNextFire);
        armTimerFd(wake);
        timeoutMs = -1;
    }
    const int n = poll(fds.data(), fds.size(), timeoutMs);
    if (n <= 0)
        return handled; // timeout, or EINTR: the caller's loop comes back
    if (fds[0].revents) {
        uint64_t expirations = 0;
        [[maybe_unused]] ssize_t r = read(mTimerFd, &expirations, sizeof expirations);
    }
    for (size_t i = 1; i < fds.size(); ++i) {
        if (!fds[i].revents)
            continue;
        RunLoopSource* s = active[i - 1];
        if (!holds(mSources, s) || !activeIn(s->mModes, mode))
            continue;
        if (s->mCallback)
            s->mCallback(*s, s->mFd, fds[i].revents, s->mContext);
        ++handled;
    }
    return handled;
}

int RunLoop::runFor(double seconds, RunLoopMode mode)
{
    const double deadline = now() + std::max(seconds, 0.0);
    int handled = 0;
    do
        handled += pump(deadline, mode, true);
    while (now() < deadline);
    return handled;
}

int RunLoop::runUntilIdle(RunLoopMode mode)
{
    int handled = 0;
    // Bounded: a source that never drains its descriptor must not hang the caller.
    for (int pass = 0; pass < 64; ++pass) {
        const int n = pump(0, mode, false);
        handled += n;
        if (!n)
            break;
    }
    return handled;
}

} // namespace platform
