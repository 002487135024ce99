/*
 * Runs timers, descriptor sources and observers for a thread, either by sleeping in poll or with
 * an outside driver waiting on the loop's descriptors. runFor and runUntilIdle first take the
 * driver role, then make passes; a pass fires due timers, then ready sources, and runFor calls
 * observers just before it sleeps. mPassLock is held for a whole pass, callbacks included, while
 * mListLock guards the lists and registrations for short stretches and is released before a
 * callback. Where both are needed, mPassLock comes first. Items are held by plain pointer, so
 * timers and sources detach themselves when destroyed.
 */
#include "PlatformRunLoop.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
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
    // A running mode other than EventTracking counts as Default, so running in Common fires
    // default and common items but not those registered for tracking alone.
    const unsigned concrete = mode == RunLoopMode::EventTracking ? kTrackingBit : kDefaultBit;
    return (bits & (concrete | kCommonBit)) != 0;
}

// Compares addresses without following p, so it may be asked about an item that has since been
// destroyed.
template <class T> bool holds(const std::vector<T*>& v, const T* p)
{
    return std::find(v.begin(), v.end(), p) != v.end();
}

template <class T> void erase(std::vector<T*>& v, const T* p)
{
    v.erase(std::remove(v.begin(), v.end(), p), v.end());
}

// Cached per thread to save a system call on each use. Thread ids are not zero, which leaves 0
// free to mean that nobody drives the loop.
uint64_t thisThread() noexcept
{
    thread_local const uint64_t tid = uint64_t(syscall(SYS_gettid));
    return tid;
}

bool isMainThread()
{
    // On Linux the first thread of a process has a thread id equal to the process id.
    return pid_t(thisThread()) == getpid();
}

// One 8-byte read resets the counter of an eventfd or timerfd, however many events it has
// gathered. Both descriptors are non-blocking, so reading an idle one returns at once.
void drain(int fd) noexcept
{
    if (fd < 0)
        return;
    uint64_t count = 0;
    [[maybe_unused]] ssize_t r = read(fd, &count, sizeof count);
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
    // Cleared before detaching, so that addTimer refuses the timer from here on.
    mValid = false;
    if (RunLoop* loop = mLoop.load())
        loop->detachTimer(*this);
}

double RunLoopTimer::nextFire() const noexcept
{
    if (RunLoop* loop = mLoop.load()) {
        // A pass moves mNextFire forward under this lock, so a registered timer must be read under
        // it too.
        std::lock_guard<std::mutex> lock(loop->mListLock);
        return mNextFire;
    }
    return mNextFire;
}

void RunLoopTimer::setNextFire(double when) noexcept
{
    if (RunLoop* loop = mLoop.load()) {
        {
            std::lock_guard<std::mutex> lock(loop->mListLock);
            mNextFire = when;
            loop->rearmLocked();
        }
        // A loop asleep in sleepUntil worked out its wake time from the old value; waking it makes
        // it compute the time again.
        loop->wakeUp();
        return;
    }
    mNextFire = when;
}

// ---------------------------------------------------------------- sources

RunLoopSource::RunLoopSource(int fd, Callback callback, void* context, short events) noexcept
    : mFd(fd), mEvents(events), mCallback(callback), mContext(context)
{
}

RunLoopSource::~RunLoopSource()
{
    if (RunLoop* loop = mLoop.load())
        loop->detachSource(*this);
}

// ---------------------------------------------------------------- loop

RunLoop& RunLoop::main()
{
    return *sharedMain();
}

const std::shared_ptr<RunLoop>& RunLoop::sharedMain()
{
    static const std::shared_ptr<RunLoop> sMain(new RunLoop());
    return sMain;
}

// Each thread other than the main one gets its own loop on first use. It is destroyed when the
// thread ends, so a reference to it must not be kept longer than that.
RunLoop& RunLoop::current()
{
    if (isMainThread())
        return main();
    thread_local std::unique_ptr<RunLoop> tLoop;
    if (!tLoop)
        tLoop.reset(new RunLoop());
    return *tLoop;
}

// Fire times and deadlines are seconds on this monotonic clock. The timer descriptor uses the same
// clock, so they can be handed to it as absolute times, and changes to the wall clock do not move
// them.
double RunLoop::now() noexcept
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

RunLoop::RunLoop()
    : mTimerFd(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK))
    , mWakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    , mEpollFd(epoll_create1(EPOLL_CLOEXEC))
{
    // Both of the loop's own descriptors join the epoll set, so a wake-up or a due timer makes
    // that set readable just as a source does. One that could not be created is left out.
    for (int fd : {mTimerFd, mWakeFd}) {
        if (fd < 0 || mEpollFd < 0)
            continue;
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = fd;
        epoll_ctl(mEpollFd, EPOLL_CTL_ADD, fd, &ev);
    }
}

RunLoop::~RunLoop()
{
    {
        // Items may outlive the loop. Clearing their back pointers keeps their destructors from
        // calling into a loop that is gone.
        std::lock_guard<std::mutex> lock(mListLock);
        for (RunLoopTimer* t : mTimers) {
            t->mLoop = nullptr;
            t->mModes = 0;
        }
        for (RunLoopSource* s : mSources) {
            s->mLoop = nullptr;
            s->mModes = 0;
        }
        for (RunLoopObserver* o : mObservers) {
            o->mLoop = nullptr;
            o->mModes = 0;
        }
    }
    for (int fd : {mEpollFd, mTimerFd, mWakeFd})
        if (fd >= 0)
            close(fd);
}

// The eventfd keeps its count until drained, so a wake-up sent just before the loop goes to sleep
// is not lost, and several in a row merge into one.
void RunLoop::wakeUp() noexcept
{
    if (mWakeFd < 0)
        return;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t r = write(mWakeFd, &one, sizeof one);
}

bool RunLoop::addTimer(RunLoopTimer& timer, RunLoopMode mode)
{
    {
        std::lock_guard<std::mutex> lock(mListLock);
        RunLoop* owner = timer.mLoop.load();
        // A timer belongs to at most one loop. Adding it again to the same loop only adds a mode
        // bit, so it is listed once.
        if (!timer.mValid || (owner && owner != this))
            return false;
        if (!owner) {
            mTimers.push_back(&timer);
            timer.mLoop = this;
        }
        timer.mModes |= bitOf(mode);
        rearmLocked();
    }
    wakeUp();
    return true;
}

void RunLoop::removeTimer(RunLoopTimer& timer, RunLoopMode mode) noexcept
{
    std::lock_guard<std::recursive_mutex> pass(mPassLock);
    std::lock_guard<std::mutex> lock(mListLock);
    if (timer.mLoop.load() != this)
        return;
    // Example: a timer added for Default and Common has bits 1 | 4 = 5. Removing Default leaves 4,
    // so it still fires in default mode, and it leaves the list only when no bit remains.
    timer.mModes &= ~bitOf(mode);
    if (!timer.mModes) {
        erase(mTimers, &timer);
        timer.mLoop = nullptr;
    }
    rearmLocked();
}

void RunLoop::detachTimer(RunLoopTimer& timer) noexcept
{
    // Another thread waits here until a running pass has ended. On the thread running the pass the
    // recursive lock is simply entered again, so a callback can detach timers.
    std::lock_guard<std::recursive_mutex> pass(mPassLock);
    std::lock_guard<std::mutex> lock(mListLock);
    if (timer.mLoop.load() != this)
        return;
    erase(mTimers, &timer);
    timer.mLoop = nullptr;
    timer.mModes = 0;
    rearmLocked();
}

bool RunLoop::containsTimer(const RunLoopTimer& timer, RunLoopMode mode) const noexcept
{
    std::lock_guard<std::mutex> lock(mListLock);
    return timer.mLoop.load() == this && (timer.mModes & bitOf(mode));
}

bool RunLoop::addSource(RunLoopSource& source, RunLoopMode mode)
{
    {
        std::lock_guard<std::mutex> lock(mListLock);
        RunLoop* owner = source.mLoop.load();
        if (owner && owner != this)
            return false;
        if (!owner) {
            // Must come before the push_back: watchFdLocked skips a descriptor that a listed
            // source already has, and would otherwise find this very source and not register it.
            watchFdLocked(source.mFd);
            mSources.push_back(&source);
            source.mLoop = this;
        }
        source.mModes |= bitOf(mode);
    }
    wakeUp();
    return true;
}

void RunLoop::removeSource(RunLoopSource& source, RunLoopMode mode) noexcept
{
    std::lock_guard<std::recursive_mutex> pass(mPassLock);
    std::lock_guard<std::mutex> lock(mListLock);
    if (source.mLoop.load() != this)
        return;
    source.mModes &= ~bitOf(mode);
    if (!source.mModes) {
        erase(mSources, &source);
        source.mLoop = nullptr;
        // Must come after the erase, for the mirror reason: a source still in the list would count
        // as another user and keep its descriptor in the epoll set.
        unwatchFdLocked(source.mFd);
    }
}

void RunLoop::detachSource(RunLoopSource& source) noexcept
{
    std::lock_guard<std::recursive_mutex> pass(mPassLock);
    std::lock_guard<std::mutex> lock(mListLock);
    if (source.mLoop.load() != this)
        return;
    erase(mSources, &source);
    source.mLoop = nullptr;
    source.mModes = 0;
    unwatchFdLocked(source.mFd);
}

void RunLoop::watchFdLocked(int fd) noexcept
{
    if (mEpollFd < 0 || fd < 0)
        return;
    for (const RunLoopSource* s : mSources)
        if (s->mFd == fd)
            return; // already in the set for another source
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLPRI;
    ev.data.fd = fd;
    epoll_ctl(mEpollFd, EPOLL_CTL_ADD, fd, &ev);
}

void RunLoop::unwatchFdLocked(int fd) noexcept
{
    if (mEpollFd < 0 || fd < 0)
        return;
    for (const RunLoopSource* s : mSources)
        if (s->mFd == fd)
            return; // still watched for another source
    epoll_ctl(mEpollFd, EPOLL_CTL_DEL, fd, nullptr); // a descriptor closed meanwhile has left the set already
}

bool RunLoop::claimDriver() noexcept
{
    uint64_t none = 0;
    // When the exchange fails, none receives the current driver's id, so the second test lets a
    // thread that already drives the loop succeed again.
    return mDriver.compare_exchange_strong(none, thisThread()) || none == thisThread();
}

void RunLoop::releaseDriver() noexcept
{
    // Only the thread that holds the role can clear it; for others the exchange fails and nothing
    // changes.
    uint64_t me = thisThread();
    mDriver.compare_exchange_strong(me, 0);
}

bool RunLoop::isDriver() const noexcept
{
    return mDriver.load() == thisThread();
}

// Returns -1 when no timer is active in the mode, and 0 when one is already overdue.
double RunLoop::secondsToNextTimer(RunLoopMode mode) const noexcept
{
    double next = -1;
    {
        std::lock_guard<std::mutex> lock(mListLock);
        for (const RunLoopTimer* t : mTimers)
            if (activeIn(t->mModes, mode) && (next < 0 || t->mNextFire < next))
                next = t->mNextFire;
    }
    return next < 0 ? -1 : std::max(0.0, next - now());
}

std::vector<int> RunLoop::sourceDescriptors(RunLoopMode mode) const
{
    std::vector<int> fds;
    std::lock_guard<std::mutex> lock(mListLock);
    for (const RunLoopSource* s : mSources)
        if (activeIn(s->mModes, mode))
            fds.push_back(s->mFd);
    return fds;
}

void RunLoop::rearmLocked() noexcept
{
    // The descriptor follows the default mode: the one drivers that sleep on it run.
    if (mTimerFd < 0)
        return;
    double next = -1;
    for (const RunLoopTimer* t : mTimers)
        if (activeIn(t->mModes, RunLoopMode::Default) && (next < 0 || t->mNextFire < next))
            next = t->mNextFire;
    // Left all zero when no timer is active, which disarms the descriptor.
    itimerspec spec{};
    if (next >= 0) {
        const double whole = std::floor(next);
        spec.it_value.tv_sec = time_t(whole);
        // Example: 12.25 becomes 12 s and 250000000 ns.
        spec.it_value.tv_nsec = long((next - whole) * 1e9);
        if (spec.it_value.tv_sec <= 0 && spec.it_value.tv_nsec == 0)
            spec.it_value.tv_nsec = 1; // zero would disarm; an overdue time fires at once
    }
    timerfd_settime(mTimerFd, TFD_TIMER_ABSTIME, &spec, nullptr);
}

void RunLoop::drainWakeUps() noexcept
{
    drain(mWakeFd);
    drain(mTimerFd);
}

int RunLoop::runPass(RunLoopMode mode)
{
    std::lock_guard<std::recursive_mutex> pass(mPassLock);
    // Drained before the lists are looked at, not after. A wake-up that arrives during the pass
    // then stays pending and cuts the next sleep short.
    drainWakeUps();
    // The timer descriptor is armed again however the pass ends: a callback that throws must not leave a
    // driver asleep on the loop's descriptor while timers are due.
    struct Rearm {
        RunLoop& loop;
        ~Rearm()
        {
            // Callbacks run without the list lock, so it is free here even when one of them
            // throws. The caller of rearmLocked has to hold it.
            std::lock_guard<std::mutex> lock(loop.mListLock);
            loop.rearmLocked();
        }
    } rearm{*this};
    int handled = 0;

    // Timers due now, earliest first; each fires at most once per pass, so a
    // callback slower than its interval cannot starve the loop.
    const double t = now();
    std::vector<RunLoopTimer*> due;
    {
        std::lock_guard<std::mutex> lock(mListLock);
        for (RunLoopTimer* tm : mTimers)
            if (activeIn(tm->mModes, mode) && tm->mNextFire <= t)
                due.push_back(tm);
        // Stable, so timers due at the same moment fire in the order they were added.
        std::stable_sort(due.begin(), due.end(), [](auto* a, auto* b) { return a->mNextFire < b->mNextFire; });
    }
    for (RunLoopTimer* tm : due) {
        RunLoopTimer::Callback cb = nullptr;
        void* ctx = nullptr;
        {
            // The membership test has to come first, since tm may point to a destroyed timer and
            // the other tests read it. The time is tested again because an earlier callback may
            // have postponed this timer.
            std::lock_guard<std::mutex> lock(mListLock);
            // An earlier callback may have removed or destroyed this one.
            if (!holds(mTimers, tm) || !activeIn(tm->mModes, mode) || tm->mNextFire > t)
                continue;
            if (tm->mInterval > 0) {
                // Example with interval 1, due at 10: at t = 13.5, next is 11, and ceil(2.5) = 3
                // steps bring it to 14, still on the original grid. At t = 13 exactly, the tiny
                // addend turns 2 steps into 3, so the result is 14 and not a time that is already
                // due.
                double next = tm->mNextFire + tm->mInterval;
                if (next <= t) // skip the fires missed while the loop was not pumped
                    next += std::ceil((t - next) / tm->mInterval + 1e-9) * tm->mInterval;
                tm->mNextFire = next;
            } else { // one-shot timers end after their fire
                // Ended before its callback runs, so the loop no longer knows the timer by then,
                // and addTimer will not take it back.
                tm->mValid = false;
                erase(mTimers, tm);
                tm->mLoop = nullptr;
                tm->mModes = 0;
            }
            // Copied out so that the callback can run unlocked. Nothing reads tm after the call,
            // so the callback may destroy its own timer.
            cb = tm->mCallback;
            ctx = tm->mContext;
        }
        if (cb)
            cb(*tm, ctx);
        ++handled;
    }

    // Sources ready now.
    std::vector<RunLoopSource*> active;
    // Runs parallel to active: entry i of one belongs to entry i of the other. It is built after
    // the timers have fired, so sources they added or removed are taken into account.
    std::vector<pollfd> fds;
    {
        std::lock_guard<std::mutex> lock(mListLock);
        for (RunLoopSource* s : mSources)
            if (activeIn(s->mModes, mode)) {
                active.push_back(s);
                fds.push_back({s->mFd, s->mEvents, 0});
            }
    }
    // With a timeout of 0 the poll only looks, so a pass does not wait for input.
    if (!fds.empty() && poll(fds.data(), fds.size(), 0) > 0) {
        for (size_t i = 0; i < fds.size(); ++i) {
            // poll also reports errors and hang-ups that were not asked for, so a callback must
            // expect bits outside its source's mEvents.
            if (!fds[i].revents)
                continue;
            RunLoopSource* s = active[i];
            RunLoopSource::Callback cb = nullptr;
            void* ctx = nullptr;
            {
                // An earlier callback may have removed or destroyed this source, so it is looked
                // up again before it is read.
                std::lock_guard<std::mutex> lock(mListLock);
                if (!holds(mSources, s) || !activeIn(s->mModes, mode))
                    continue;
                cb = s->mCallback;
                ctx = s->mContext;
            }
            if (cb)
                cb(*s, fds[i].fd, fds[i].revents, ctx);
            ++handled;
        }
    }
    return handled;
}

void RunLoop::sleepUntil(double deadline, RunLoopMode mode)
{
    // Sleeps without the pass lock, so other threads may remove items meanwhile.
    double wake = deadline;
    std::vector<pollfd> fds;
    // The list is a snapshot. Adding an item or moving a fire time writes to this descriptor,
    // which ends the poll so that the next round sees the change.
    fds.push_back({mWakeFd, POLLIN, 0});
    {
        std::lock_guard<std::mutex> lock(mListLock);
        for (const RunLoopTimer* tm : mTimers)
            if (activeIn(tm->mModes, mode))
                wake = std::min(wake, tm->mNextFire);
        for (const RunLoopSource* s : mSources)
            if (activeIn(s->mModes, mode))
                fds.push_back({s->mFd, s->mEvents, 0});
    }
    const double seconds = wake - now();
    if (seconds <= 0)
        return;
    // Rounded up, since 0.4 ms cut down to 0 would make the caller spin until the time came. The
    // cap of one hour keeps the value within int; runFor just goes round again after it.
    const int timeoutMs = int(std::min(std::ceil(seconds * 1000.0), 3600000.0));
    poll(fds.data(), fds.size(), timeoutMs); // EINTR and timeouts alike bring the caller round
}

namespace {

// The driver role for one call: the caller's own, or taken for the call when nobody drives the loop.
class DriverTurn {
public:
    // A nested run inside a callback finds its thread already driving and does not release the
    // role at its end. Otherwise another thread could become driver while the outer run is still
    // going.
    DriverTurn(RunLoop& loop) : mLoop(loop)
    {
        if (loop.isDriver())
            mOk = true;
        else
            mOk = mReleases = loop.claimDriver();
    }
    ~DriverTurn()
    {
        if (mReleases)
            mLoop.releaseDriver();
    }
    explicit operator bool() const { return mOk; }

private:
    RunLoop& mLoop;
    bool mOk = false;
    bool mReleases = false;
};

} // namespace

// Returns 0 without a pass when another thread drives the loop. Otherwise at least one pass is
// made, even for zero or negative seconds.
int RunLoop::runFor(double seconds, RunLoopMode mode)
{
    DriverTurn turn(*this);
    if (!turn)
        return 0;
    const double deadline = now() + std::max(seconds, 0.0);
    int handled = 0;
    // Drops a stop() left over from before the run; only requests made from here on count.
    mStopRequested = false;
    for (;;) {
        handled += runPass(mode);
        if (mStopRequested.exchange(false) || now() >= deadline)
            break;
        runObservers(mode);
        // An observer may have asked to stop. Testing again here ends the run without sleeping
        // first.
        if (mStopRequested.exchange(false))
            break;
        sleepUntil(deadline, mode);
    }
    return handled;
}

void RunLoop::stop() noexcept
{
    // Set before the wake-up, so that the loop finds the request when it comes round.
    mStopRequested = true;
    wakeUp();
}

bool RunLoop::addObserver(RunLoopObserver& observer, RunLoopMode mode)
{
    std::lock_guard<std::mutex> lock(mListLock);
    if (!observer.mValid || (observer.mLoop && observer.mLoop != this))
        return false;
    if (!observer.mLoop) {
        mObservers.push_back(&observer);
        observer.mLoop = this;
    }
    // Like timers and sources, an observer is listed once and collects one bit per mode.
    observer.mModes |= bitOf(mode);
    return true;
}

void RunLoop::removeObserver(RunLoopObserver& observer, RunLoopMode mode) noexcept
{
    std::lock_guard<std::mutex> lock(mListLock);
    if (observer.mLoop != this)
        return;
    observer.mModes &= ~bitOf(mode);
    if (!observer.mModes) {
        erase(mObservers, &observer);
        observer.mLoop = nullptr;
    }
}

void RunLoop::runObservers(RunLoopMode mode)
{
    std::vector<RunLoopObserver*> active;
    {
        std::lock_guard<std::mutex> lock(mListLock);
        for (RunLoopObserver* o : mObservers)
            if (activeIn(o->mModes, mode))
                active.push_back(o);
    }
    for (RunLoopObserver* o : active) {
        std::function<void()> callback;
        {
            // An earlier observer may have removed this one.
            std::lock_guard<std::mutex> lock(mListLock);
            if (!holds(mObservers, o) || !activeIn(o->mModes, mode))
                continue;
            // The function is copied under the lock and called outside it, so a callback may add
            // or remove observers, itself included, while the copy being run stays alive.
            callback = o->mCallback;
        }
        if (callback)
            callback();
    }
}

void RunLoopObserver::invalidate() noexcept
{
    mValid = false;
    if (mLoop) {
        // Kept in a local because removeObserver clears mLoop once the last bit is gone. The
        // remaining calls then find that the observer is no longer theirs and return.
        RunLoop* loop = mLoop;
        loop->removeObserver(*this, RunLoopMode::Default);
        loop->removeObserver(*this, RunLoopMode::EventTracking);
        loop->removeObserver(*this, RunLoopMode::Common);
    }
}

// Makes passes until one handles nothing, without sleeping and without calling observers. The
// result is the total number of timers and sources handled; it is 0 too when another thread drives
// the loop.
int RunLoop::runUntilIdle(RunLoopMode mode)
{
    DriverTurn turn(*this);
    if (!turn)
        return 0;
    int handled = 0;
    // Bounded: a source that never drains its descriptor must not hang the caller.
    for (int pass = 0; pass < 64; ++pass) {
        const int n = runPass(mode);
        handled += n;
        if (!n)
            break;
    }
    return handled;
}

} // namespace platform
