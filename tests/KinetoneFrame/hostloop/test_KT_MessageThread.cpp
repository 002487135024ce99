#include "KT_MessageThread.h"
#include "KT_ModuleLock.h"
#include "KT_TimerWork.h"
#include "PlatformRunLoop.h"

#include "../../hosts/ThreadCensus.h"
#include "../../support/ChildProcess.h"
#include "../../support/TempFolder.h"
#include "../runtime/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <pthread.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using kt_test::eventually;
using kt_test::threadsNamed;
using platform::RunLoop;
using platform::RunLoopMode;
using platform::RunLoopTimer;

namespace {

std::string threadName()
{
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

// What a timer on the main loop saw when it fired.
struct Seen {
    std::atomic<int> fires{0};
    std::atomic<bool> onMessageThread{true};
    std::atomic<bool> underLock{true};
};

void record(RunLoopTimer&, void* context)
{
    auto* seen = static_cast<Seen*>(context);
    if (!KT_MessageThread::isMessageThread() || threadName() != KT_MessageThread::kName)
        seen->onMessageThread = false;
    if (!KT_ModuleLock::heldHere())
        seen->underLock = false;
    ++seen->fires;
}

} // namespace

TEST(KT_MessageThread, NameFitsTheKernelLimit)
{
    EXPECT_LE(std::string(KT_MessageThread::kName).size(), 15u);
}

TEST(KT_MessageThread, RunsTheMainLoopUnderTheModuleLockWhileAnInstanceNeedsIt)
{
    EXPECT_FALSE(KT_MessageThread::isRunning());
    KT_MessageThread::retain();
    KT_MessageThread::retain();
    EXPECT_TRUE(KT_MessageThread::isRunning());
    EXPECT_EQ(KT_MessageThread::users(), 2);
    EXPECT_TRUE(eventually([] { return threadsNamed(KT_MessageThread::kName) == 1; }));

    Seen seen;
    {
        // Added from this thread while the message thread drives the loop.
        RunLoopTimer timer(RunLoop::now(), 0.01, record, &seen);
        KT_TimerWork::loop().addTimer(timer, RunLoopMode::Common);
        EXPECT_TRUE(eventually([&] { return seen.fires.load() >= 3; }));
        EXPECT_EQ(RunLoop::main().runUntilIdle(), 0) << "another thread drives the main loop";
    } // removed: waits out a pass in flight
    EXPECT_TRUE(seen.onMessageThread);
    EXPECT_TRUE(seen.underLock) << "each pass holds the module lock";

    KT_MessageThread::release();
    EXPECT_TRUE(KT_MessageThread::isRunning()) << "one instance still needs it";
    KT_MessageThread::release();
    EXPECT_FALSE(KT_MessageThread::isRunning());
    EXPECT_EQ(threadsNamed(KT_MessageThread::kName), 0) << "joined before release returned";
    KT_MessageThread::release(); // one too many is ignored
    EXPECT_EQ(KT_MessageThread::users(), 0);
}

TEST(KT_MessageThread, TheLastReleaseUnderTheLockJoinsWhenTheLockIsLetGo)
{
    KT_MessageThread::retain();
    Seen seen;
    RunLoopTimer timer(RunLoop::now(), 0.005, record, &seen);
    KT_TimerWork::loop().addTimer(timer, RunLoopMode::Default);
    ASSERT_TRUE(eventually([&] { return seen.fires.load() >= 1; }));
    {
        const KT_ModuleLock outer;
        {
            const KT_ModuleLock inner; // recursive
            KT_MessageThread::release();
        }
        // Joining here would wait for a pass that waits for this lock.
        EXPECT_TRUE(KT_MessageThread::isRunning());
    }
    EXPECT_FALSE(KT_MessageThread::isRunning());
    EXPECT_EQ(threadsNamed(KT_MessageThread::kName), 0);

    // A retain before the lock is let go keeps the thread.
    KT_MessageThread::retain();
    {
        const KT_ModuleLock lock;
        KT_MessageThread::release();
        KT_MessageThread::retain();
    }
    EXPECT_TRUE(KT_MessageThread::isRunning());
    KT_MessageThread::release();
    EXPECT_FALSE(KT_MessageThread::isRunning());
}

TEST(KT_MessageThread, ReleasedFromItsOwnThreadItEndsWithoutJoiningItself)
{
    KT_MessageThread::retain();
    std::atomic<bool> released{false};
    RunLoopTimer timer(RunLoop::now(), 0,
                       [](RunLoopTimer&, void* ctx) {
                           KT_MessageThread::release();
                           static_cast<std::atomic<bool>*>(ctx)->store(true);
                       },
                       &released);
    KT_TimerWork::loop().addTimer(timer, RunLoopMode::Default);
    ASSERT_TRUE(eventually([&] { return released.load(); }));
    EXPECT_TRUE(eventually([] { return threadsNamed(KT_MessageThread::kName) == 0; }));
    EXPECT_FALSE(KT_MessageThread::isRunning());
    // A later instance starts a new one.
    KT_MessageThread::retain();
    EXPECT_TRUE(eventually([] { return threadsNamed(KT_MessageThread::kName) == 1; }));
    KT_MessageThread::release();
    EXPECT_EQ(threadsNamed(KT_MessageThread::kName), 0);
}

TEST(KT_MessageThread, RetainsAndReleasesFromSeveralThreadsLeaveNoThread)
{
    std::vector<std::thread> hosts;
    for (int h = 0; h < 3; ++h)
        hosts.emplace_back([h] {
            for (int i = 0; i < 30; ++i) {
                KT_MessageThread::retain();
                if ((i + h) % 4 == 0) {
                    const KT_ModuleLock lock;
                    KT_MessageThread::release();
                } else {
                    KT_MessageThread::release();
                }
            }
        });
    for (std::thread& t : hosts)
        t.join();
    EXPECT_EQ(KT_MessageThread::users(), 0);
    EXPECT_FALSE(KT_MessageThread::isRunning());
    EXPECT_EQ(threadsNamed(KT_MessageThread::kName), 0);
}

TEST(KT_MessageThread, PausedItLetsAnotherThreadDriveTheLoop)
{
    KT_MessageThread::retain();
    Seen seen;
    RunLoopTimer timer(RunLoop::now(), 0.005, record, &seen);
    KT_TimerWork::loop().addTimer(timer, RunLoopMode::Default);
    ASSERT_TRUE(eventually([&] { return seen.fires.load() >= 1; }));

    KT_MessageThread::setPaused(true);
    ASSERT_TRUE(eventually([] { return RunLoop::main().claimDriver(); })) << "the thread hands the role over";
    const int before = seen.fires;
    seen.onMessageThread = true;
    EXPECT_TRUE(eventually([&] { return RunLoop::main().runFor(0.01) > 0; }));
    EXPECT_GT(seen.fires.load(), before);
    EXPECT_FALSE(seen.onMessageThread) << "fired on this thread meanwhile";
    RunLoop::main().releaseDriver();

    KT_MessageThread::setPaused(false);
    seen.onMessageThread = true;
    const int handedBack = seen.fires;
    EXPECT_TRUE(eventually([&] { return seen.fires.load() > handedBack + 2; }));
    KT_MessageThread::release();
    EXPECT_EQ(threadsNamed(KT_MessageThread::kName), 0);
}

TEST(KT_ModuleLock, WorkAfterReleaseRunsWhenTheOutermostHoldEndsOrAtOnce)
{
    std::vector<std::string> order;
    KT_ModuleLock::afterRelease([&] { order.push_back("no hold: at once"); });
    {
        const KT_ModuleLock outer;
        {
            const KT_ModuleLock inner;
            KT_ModuleLock::afterRelease([&] {
                order.push_back(std::string("first, lock held: ") + (KT_ModuleLock::heldHere() ? "yes" : "no"));
                // Work that takes the lock again and queues more: that runs when this hold ends.
                const KT_ModuleLock again;
                KT_ModuleLock::afterRelease([&] { order.push_back("queued by the first"); });
            });
        }
        order.push_back("inner hold ended");
        KT_ModuleLock::afterRelease([&] { order.push_back("second"); });
    }
    EXPECT_EQ(order, (std::vector<std::string> { "no hold: at once", "inner hold ended", "first, lock held: no",
                                                 "queued by the first", "second" }));
}

// What a pass on the private thread throws is logged; the thread lives on and runs the next pass.
TEST(KT_MessageThread, APassThatThrowsIsLoggedAndTheThreadGoesOn)
{
    LogCapture log;
    KT_MessageThread::retain();
    std::atomic<int> fires{0};
    {
        RunLoopTimer timer(RunLoop::now(), 0.005,
                           [](RunLoopTimer&, void* context) {
                               if (static_cast<std::atomic<int>*>(context)->fetch_add(1) == 0)
                                   throw std::runtime_error("work failed on the message thread");
                           },
                           &fires);
        KT_TimerWork::loop().addTimer(timer, RunLoopMode::Default);
        EXPECT_TRUE(eventually([&] { return fires.load() >= 3; }));
    }
    EXPECT_TRUE(KT_MessageThread::isRunning());
    KT_MessageThread::release();
    EXPECT_FALSE(KT_MessageThread::isRunning());
    EXPECT_NE(log.take().find("KT_MessageLoop: caught exception: work failed on the message thread"), std::string::npos);
}

namespace {

// What keeps the message thread from ending when the process exits.
enum class Holdup {
    none,                     // it sleeps: the stop wakes it and it ends
    anotherThreadHoldsTheLock, // a host thread stuck inside a call; the thread's next pass waits for the lock
    theExitingThreadHoldsIt,   // exit called inside a call that holds the lock
    theExitingThreadLetsGo,    // as above, and a handler that exit runs after the stop lets go of the lock
    aPassDoesNotReturn,        // a callback of the thread's pass waits for something that never comes
    aPassIsSlow,               // a callback of the thread's pass takes seconds (a write behind another's file lock)
};

struct ExitCase {
    const char* name;
    Holdup holdup;
    std::vector<const char*> logged; // what the stop at exit (and the slow pass) writes
};

std::ostream& operator<<(std::ostream& out, const ExitCase& c)
{
    return out << c.name;
}

// Whether the message thread sleeps in a futex: past its wait for work, that is a wait for the module lock.
bool messageThreadWaitsOnALock()
{
    return kt_test::systemCallOfThreadNamed(KT_MessageThread::kName) == SYS_futex;
}

[[noreturn]] void waitForever()
{
    for (;;)
        pause();
}

// One write a line, unbuffered: a child ends through _exit, or exit with other threads still writing.
void say(std::string_view line)
{
    [[maybe_unused]] ssize_t r = write(STDERR_FILENO, line.data(), line.size());
}

// Held by the exiting thread until the process ends; or, when asked, let go by a handler registered before any test
// starts the thread, so that exit runs it after the stop. That handler then waits until the thread has ended or has
// run a pass, so a thread that wrongly begins one is seen to.
KT_ModuleLock* exitingHold = nullptr;
bool letGoAtExit = false;
std::atomic<bool> aPassRanAfterTheStop{false};
[[maybe_unused]] const bool letGoRegistered = std::atexit([] {
    if (!letGoAtExit)
        return;
    delete exitingHold;
    eventually([] { return aPassRanAfterTheStop.load() || threadsNamed(KT_MessageThread::kName) == 0; });
}) == 0;

// Statics of the kind a pass uses: one made before any test starts the thread (a preference store, say), one that
// the pass itself makes, long after (the faces text drawing loads). Exit must stop the thread before it destroys
// either: while a slow pass still runs only if the stop did not wait for it.
std::atomic<bool> staticDestroyed{false}; // trivially destructible: still readable while exit destroys the rest
struct StaticAPassUses {
    ~StaticAPassUses() { staticDestroyed = true; }
} staticAPassUses;

void slowPass(RunLoopTimer&, void* inPass)
{
    static const StaticAPassUses madeByThePass;
    static_cast<std::atomic<bool>*>(inPass)->store(true);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    if (staticDestroyed) {
        say("the slow pass met a destroyed static\n");
        _exit(7);
    }
    say("the slow pass met its static alive\n");
}

// In the forked child: the message thread runs as an open instance runs it, is held up as the case says, and the
// process exits. Exit codes other than 0 name a set-up that failed.
[[noreturn]] void exitWithTheThreadRunning(Holdup holdup)
{
    {
        // The exiting thread has called in, as a host's thread that made an instance has.
        const KT_ModuleLock call;
        KT_MessageThread::retain();
    }
    if (!eventually([] { return threadsNamed(KT_MessageThread::kName) == 1; }))
        _exit(3);
    // Kept through static pointers and never destroyed: a destructor run by exit before the stop would remove a
    // timer (waiting for the pass) or let go of the lock.
    static std::atomic<bool> held{false}, inPass{false};
    static RunLoopTimer* const due = new RunLoopTimer(RunLoop::now(), 0,
                                                      [](RunLoopTimer&, void*) {
                                                          say("a pass ran after the stop\n");
                                                          aPassRanAfterTheStop = true;
                                                      },
                                                      nullptr);
    static RunLoopTimer* const stuck = new RunLoopTimer(RunLoop::now(), 0,
                                                        [](RunLoopTimer&, void*) {
                                                            inPass = true;
                                                            waitForever();
                                                        },
                                                        nullptr);
    static RunLoopTimer* const slow = new RunLoopTimer(RunLoop::now(), 0, slowPass, &inPass);
    switch (holdup) {
    case Holdup::none:
        break;
    case Holdup::anotherThreadHoldsTheLock:
        std::thread([] {
            const KT_ModuleLock lock;
            held = true;
            waitForever();
        }).detach();
        if (!eventually([] { return held.load(); }))
            _exit(4);
        break;
    case Holdup::theExitingThreadHoldsIt:
        exitingHold = new KT_ModuleLock();
        break;
    case Holdup::theExitingThreadLetsGo:
        exitingHold = new KT_ModuleLock();
        letGoAtExit = true;
        break;
    case Holdup::aPassDoesNotReturn:
        KT_TimerWork::loop().addTimer(*stuck, RunLoopMode::Default);
        if (!eventually([] { return inPass.load(); }))
            _exit(5);
        break;
    case Holdup::aPassIsSlow:
        KT_TimerWork::loop().addTimer(*slow, RunLoopMode::Default);
        if (!eventually([] { return inPass.load(); }))
            _exit(5);
        break;
    }
    if (holdup == Holdup::anotherThreadHoldsTheLock || holdup == Holdup::theExitingThreadHoldsIt
        || holdup == Holdup::theExitingThreadLetsGo) {
        // Work is due: the thread wakes and its pass waits for the lock.
        KT_TimerWork::loop().addTimer(*due, RunLoopMode::Default);
        if (!eventually(messageThreadWaitsOnALock))
            _exit(6);
    }
    std::exit(0);
}

class KT_MessageThreadAtExit : public testing::TestWithParam<ExitCase> {};

} // namespace

// A process that exits with an instance open (a scanner whose watchdog calls exit, say) stops the message thread
// first. It joins a sleeping thread and one whose pass ends, however slow, before exit destroys what the pass uses;
// it leaves at once a thread that waits for the module lock (it runs nothing more), and a pass that does not return
// after a bound, and says which; the process ends either way.
TEST_P(KT_MessageThreadAtExit, TheProcessEnds)
{
    ASSERT_FALSE(KT_MessageThread::isRunning());
    const kt_test::TempFolder folder("kt-exit");
    const kt_test::ChildEnd end
        = kt_test::runInAChild([] { exitWithTheThreadRunning(GetParam().holdup); }, folder.path());
    kt_test::expectExitedWithZero(end);
    for (const char* line : GetParam().logged)
        EXPECT_NE(end.log.find(line), std::string::npos) << line << "\nis not in the log:\n" << end.log;
    EXPECT_EQ(end.log.find("a pass ran after the stop"), std::string::npos) << end.log;
}

INSTANTIATE_TEST_SUITE_P(
    Holdups, KT_MessageThreadAtExit,
    testing::Values(ExitCase{"Nobody", Holdup::none, {"KT_MessageThread: stopped and joined at exit"}},
                    // Neither spends the bound: the thread has begun no pass.
                    ExitCase{"AnotherThreadHoldsTheLock", Holdup::anotherThreadHoldsTheLock,
                             {"KT_MessageThread: left at exit at once: it waits for the module lock"}},
                    ExitCase{"TheExitingThreadHoldsTheLock", Holdup::theExitingThreadHoldsIt,
                             {"KT_MessageThread: left at exit at once: it waits for the module lock"}},
                    // The thread gets the lock after the stop: it runs no pass, though work is due.
                    ExitCase{"TheLockIsLetGoAfterTheStop", Holdup::theExitingThreadLetsGo,
                             {"KT_MessageThread: left at exit at once: it waits for the module lock"}},
                    ExitCase{"APassDoesNotReturn", Holdup::aPassDoesNotReturn,
                             {"KT_MessageThread: left at exit after"}},
                    ExitCase{"APassIsSlow", Holdup::aPassIsSlow,
                             {"the slow pass met its static alive", "KT_MessageThread: stopped and joined at exit"}}),
    [](const testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

// A host that unloads the module while the message thread runs its first pass, an instance still open: the unload
// returns and the process ends well.
TEST(KT_MessageThreadAtUnload, AnUnloadDuringTheFirstPassReturns)
{
    const kt_test::TempFolder folder("kt-unload");
    const kt_test::ChildEnd end = kt_test::runInAChild([] {
        void* module = dlopen(KT_MESSAGE_THREAD_MODULE, RTLD_NOW | RTLD_LOCAL);
        int passBegun[2];
        if (!module || pipe(passBegun) != 0)
            _exit(2);
        const auto openInstance = reinterpret_cast<void (*)(int)>(dlsym(module, "kt_openWithASlowFirstPass"));
        if (!openInstance)
            _exit(3);
        openInstance(passBegun[1]);
        char byte = 0;
        if (read(passBegun[0], &byte, 1) != 1)
            _exit(4);
        dlclose(module);
        say("dlclose returned\n");
        std::exit(0);
    }, folder.path());
    kt_test::expectExitedWithZero(end);
    EXPECT_NE(end.log.find("dlclose returned"), std::string::npos) << end.log;
    EXPECT_NE(end.log.find("KT_MessageThread: stopped and joined at exit"), std::string::npos) << end.log;
}
