#include "KT_MessageThread.h"

#include "KT_Log.h"
#include "KT_ModuleLock.h"
#include "PlatformRunLoop.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace {

// One thread's controls: a later thread gets its own, so a thread that is still ending never reads a
// newer thread's stop.
struct Control {
    // Where the thread is. The thread moves itself on by compare-exchange and a stop swaps in `stopped`, so a stop
    // that saw the thread waiting for the module lock and the thread beginning a pass exclude each other.
    enum class Phase { sleeping, waitingForLock, inPass, stopped };
    std::atomic<Phase> phase{Phase::sleeping};
    int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ~Control()
    {
        if (wakeFd >= 0)
            close(wakeFd);
    }
    void wake() const
    {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t r = write(wakeFd, &one, sizeof one);
    }
    bool stopped() const { return phase.load() == Phase::stopped; }
    // The thread's own move; false once it is stopped.
    bool move(Phase from, Phase to) { return phase.compare_exchange_strong(from, to); }
    // Stops the thread and wakes it; returns where it was.
    Phase stop()
    {
        const Phase was = phase.exchange(Phase::stopped);
        wake();
        return was;
    }

    // Set by the thread as the last thing it does, so a stop can wait for a pass with a bound.
    void markEnded()
    {
        {
            std::lock_guard<std::mutex> lock(endMutex);
            ended = true;
        }
        endedChanged.notify_all();
    }
    bool waitEnded(std::chrono::seconds bound)
    {
        std::unique_lock<std::mutex> lock(endMutex);
        return endedChanged.wait_for(lock, bound, [this] { return ended; });
    }

private:
    std::mutex endMutex;
    std::condition_variable endedChanged;
    bool ended = false;
};

struct State {
    // Start and stop; never held while taking the module lock, and the thread itself never takes it.
    std::mutex mutex;
    int users = 0;
    std::thread thread;
    std::shared_ptr<Control> control;
    std::atomic<bool> stopPending{false};
    std::atomic<bool> paused{false};
    std::atomic<double> pausedUntil{0.0}; // on the run loop's clock; 0: no timed pause

    bool isPaused() const { return paused.load() || platform::RunLoop::now() < pausedUntil.load(); }

    ~State()
    {
        // Stopped at exit already (stopAtExit); a thread still here is the one that called exit.
        if (thread.joinable())
            thread.detach();
    }
};

State& state()
{
    static State s;
    return s;
}

// Set on every message thread, also one that is ending while a newer one starts.
thread_local bool tOnMessageThread = false;

void drain(int fd)
{
    uint64_t count = 0;
    [[maybe_unused]] ssize_t r = read(fd, &count, sizeof count);
}

void run(std::shared_ptr<Control> control, std::shared_ptr<platform::RunLoop> mainLoop, std::promise<void> ready)
{
    using Phase = Control::Phase;
    pthread_setname_np(pthread_self(), KT_MessageThread::kName);
    // Its own share of the main loop: a thread left at exit waits for the loop's pass lock while the static owner
    // goes.
    platform::RunLoop& loop = *mainLoop;
    State& s = state();
    tOnMessageThread = true;
    // Made before any pass and before retain returns, so no unload can be under way: registering its destructor
    // takes the loader's lock, which an unload holds while it stops this thread. Once registered, that destructor
    // keeps the module mapped until the thread ends, so an unload leaves a running thread alone.
    KT_ModuleLock::prepareThisThread();
    ready.set_value();
    bool driving = false;
    while (!control->stopped()) {
        if (s.isPaused()) {
            if (driving) {
                loop.releaseDriver();
                driving = false;
            }
        } else if (!driving) {
            driving = loop.claimDriver();
        }
        // While another thread drives the loop, only look again now and then.
        pollfd fds[2] = {{control->wakeFd, POLLIN, 0}, {loop.descriptor(), POLLIN, 0}};
        poll(fds, driving ? 2 : 1, driving ? -1 : 50);
        if (fds[0].revents)
            drain(control->wakeFd);
        if (!driving || s.isPaused())
            continue;
        if (!control->move(Phase::sleeping, Phase::waitingForLock))
            break;
        // Each pass holds the module lock, the sleep above does not; what a pass throws is logged and the
        // thread goes on with the next one.
        KT_STD::runCatchingExceptions(KT_MessageThread::kName, [&loop, &control] {
            const KT_ModuleLock lock(loop);
            // A stop that came while the thread waited for the lock left it there: it runs no pass and touches
            // no static of the module, which exit may have destroyed by now.
            if (control->move(Phase::waitingForLock, Phase::inPass))
                loop.runUntilIdle();
        });
        control->move(Phase::inPass, Phase::sleeping);
    }
    if (driving)
        loop.releaseDriver();
    control->markEnded();
}

// A thread told to end, taken out of the state so that a later retain starts a new one, and where it was when told.
// [under the state's mutex]
struct Ending {
    std::thread thread;
    std::shared_ptr<Control> control;
    Control::Phase was = Control::Phase::stopped;
};

Ending stopLocked(State& s)
{
    const Control::Phase was = s.control->stop();
    return Ending{std::move(s.thread), std::move(s.control), was};
}

// How long the stop at exit waits for a pass in flight: far beyond a slow one (a preference write behind another
// process's file lock on a slow disk), so that only a pass that does not return is left.
constexpr std::chrono::seconds kPassBound{20};

// A process that ends (exit) with an instance still open destroys the objects the thread's passes use, the main run
// loop among them. Registered after them (registerStop), this stops the thread first, and our code never runs under
// what exit destroyed, nor does exit wait for the module lock: a thread that waits for that lock (a host thread
// stuck inside a call holds it, or the exiting thread) has begun no pass and begins none now, so it is left
// at once; a sleeping thread ends at once and a running pass is waited for, and the thread is joined. Only a pass
// that does not return within the bound is left. An unload finds no thread here: a running thread keeps the module
// mapped (run), so the unload leaves both in place and this runs when the process ends.
void stopAtExit()
{
    State& s = state();
    Ending ending;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.thread.joinable() || s.thread.get_id() == std::this_thread::get_id())
            return;
        ending = stopLocked(s);
    }
    if (ending.was == Control::Phase::waitingForLock) {
        debugPrint(KT_LogLevel::warning,
                   "KT_MessageThread: left at exit at once: it waits for the module lock and runs nothing after the "
                   "stop");
        ending.thread.detach();
    } else if (ending.control->waitEnded(kPassBound)) {
        ending.thread.join();
        debugPrint("KT_MessageThread: stopped and joined at exit");
    } else {
        debugPrint(KT_LogLevel::warning, "KT_MessageThread: left at exit after %d s: its pass does not return",
                   int(kPassBound.count()));
        ending.thread.detach();
    }
}

void registerStop()
{
    if (std::atexit(stopAtExit) != 0)
        debugPrint(KT_LogLevel::warning, "KT_MessageThread: no stop at exit could be registered");
}

} // namespace

void KT_MessageThread::retain()
{
    State& s = state();
    // What the thread's passes use, made before the stop at exit is registered so that it goes after that stop. A
    // thread that calls exit and has held the module lock registers the stop once more as exit begins
    // (registerStopAtExit), after what passes made later; this one serves an exit from any other thread.
    platform::RunLoop::main();
    static std::once_flag stopRegistered;
    std::call_once(stopRegistered, registerStop);
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.users++ > 0)
        return;
    s.stopPending = false;
    if (s.thread.joinable())
        return; // a stop was still waiting for the module lock: the thread carries on
    s.control = std::make_shared<Control>();
    std::promise<void> ready;
    std::future<void> readied = ready.get_future();
    s.thread = std::thread(run, s.control, platform::RunLoop::sharedMain(), std::move(ready));
    readied.wait();
}

void KT_MessageThread::release()
{
    State& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.users == 0 || --s.users > 0)
            return;
        s.stopPending = true;
    }
    if (isMessageThread())
        stopFromItself();
    else if (!KT_ModuleLock::heldHere())
        finishPendingStop();
}

void KT_MessageThread::stopFromItself()
{
    // The last instance went away inside a call the thread made to the host: it cannot wait for itself.
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // An older thread that is still ending leaves the stop to the next host thread that lets go of the lock.
    if (!s.stopPending.load() || s.users > 0 || !s.thread.joinable()
        || s.thread.get_id() != std::this_thread::get_id())
        return;
    s.stopPending = false;
    debugPrint("KT_MessageThread: stopped from its own thread; it ends after this pass");
    stopLocked(s).thread.detach();
}

void KT_MessageThread::finishPendingStop()
{
    // Not on the message thread, nor reading the state there: a thread left at exit gets here after it is gone.
    if (tOnMessageThread)
        return;
    State& s = state();
    if (!s.stopPending.load())
        return;
    Ending ending;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.stopPending.load() || s.users > 0 || !s.thread.joinable())
            return;
        s.stopPending = false;
        ending = stopLocked(s);
    }
    // Joined without the start mutex: the ending thread may wait for the module lock, held by a host thread
    // that is starting a new thread meanwhile.
    ending.thread.join();
}

void KT_MessageThread::registerStopAtExit()
{
    if (!tOnMessageThread && isRunning())
        registerStop();
}

bool KT_MessageThread::isRunning()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.thread.joinable();
}

bool KT_MessageThread::isMessageThread()
{
    return tOnMessageThread;
}

int KT_MessageThread::users()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.users;
}

void KT_MessageThread::pauseUntil(double deadline)
{
    State& s = state();
    const double previous = s.pausedUntil.exchange(deadline);
    // A thread that took the loop back after a lapse sleeps on it: it is woken to let go again.
    if (deadline > platform::RunLoop::now() && previous <= platform::RunLoop::now()) {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.control)
            s.control->wake();
    }
}

void KT_MessageThread::setPaused(bool paused)
{
    State& s = state();
    s.paused = paused;
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.control)
        s.control->wake();
    platform::RunLoop::main().wakeUp();
}
