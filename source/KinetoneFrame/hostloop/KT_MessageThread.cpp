#include "KT_MessageThread.h"

#include "KT_Log.h"
#include "KT_ModuleLock.h"
#include "PlatformRunLoop.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace {

// One thread's controls: a later thread gets its own, so a thread that is still ending never reads a
// newer thread's stop flag.
struct Control {
    std::atomic<bool> stop{false};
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

    // Set by the thread as the last thing it does, so a stop can wait for it with a bound.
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
        // Stopped at exit already (stopAtExit); a thread still here is one that could not be joined.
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

void run(std::shared_ptr<Control> control)
{
    pthread_setname_np(pthread_self(), KT_MessageThread::kName);
    // A share of the main loop: a thread left at exit still waits for its lock while the static owner goes.
    const std::shared_ptr<platform::RunLoop> mainLoop = platform::RunLoop::sharedMain();
    platform::RunLoop& loop = *mainLoop;
    State& s = state();
    tOnMessageThread = true;
    bool driving = false;
    while (!control->stop.load()) {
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
        if (control->stop.load() || !driving || s.isPaused())
            continue;
        // Each pass holds the module lock, the sleep above does not; what a pass throws is logged and the
        // thread goes on with the next one.
        KT_STD::runCatchingExceptions(KT_MessageThread::kName, [&loop, &control] {
            KT_ModuleLock lock;
            // A stop that came while the pass waited for the lock runs no pass: at exit, what it would touch is
            // being destroyed.
            if (!control->stop.load())
                loop.runUntilIdle();
        });
    }
    if (driving)
        loop.releaseDriver();
    control->markEnded();
}

// A thread told to end, taken out of the state so that a later retain starts a new one. [under the state's mutex]
struct Ending {
    std::thread thread;
    std::shared_ptr<Control> control;
};

Ending stopLocked(State& s)
{
    s.control->stop = true;
    s.control->wake();
    return Ending{std::move(s.thread), std::move(s.control)};
}

// How long the stop at exit waits for the thread. A sleeping thread ends at once and a pass takes milliseconds;
// a thread still running after this waits for something that may never come.
constexpr std::chrono::seconds kExitWait{2};

// A process that ends (exit) or unloads the module with an instance still open destroys the objects the thread's
// passes use, the main run loop among them. Registered after them, this stops the thread first. It waits a bounded
// time: a pass that waits for the module lock while another thread holds it (a host thread stuck inside a call, or
// the exiting thread itself) or a pass that does not return would keep the process from ending. Such a thread is
// left where it waits, and the process ends with it. At an unload such a thread is one of the module's threads still
// running its code (with the host thread that holds the lock): nothing done here could keep that code mapped (the
// loader unmaps a module whose unload has begun even when it is opened again from a destructor).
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
    if (ending.control->waitEnded(kExitWait)) {
        ending.thread.join();
        debugPrint("KT_MessageThread: stopped and joined at exit");
        return;
    }
    debugPrint(KT_LogLevel::warning,
               "KT_MessageThread: left at exit: it did not end within %d s of the stop (its pass waits for the "
               "module lock another thread holds, or does not return)",
               int(kExitWait.count()));
    ending.thread.detach();
}

} // namespace

void KT_MessageThread::retain()
{
    State& s = state();
    // What the thread's passes use, made before the stop at exit is registered so that it goes after that stop.
    platform::RunLoop::main();
    static const bool stopRegistered = std::atexit(stopAtExit) == 0;
    if (!stopRegistered)
        debugPrint(KT_LogLevel::warning, "KT_MessageThread: no stop at exit could be registered");
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.users++ > 0)
        return;
    s.stopPending = false;
    if (s.thread.joinable())
        return; // a stop was still waiting for the module lock: the thread carries on
    s.control = std::make_shared<Control>();
    s.thread = std::thread(run, s.control);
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
