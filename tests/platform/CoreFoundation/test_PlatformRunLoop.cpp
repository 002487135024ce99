/*
 * Exercises timers, descriptor sources and observers on platform::RunLoop, first on the calling
 * thread and then with a second thread as the loop's driver. Callbacks report through counters or
 * small structs passed as the context pointer, and the tests compare these with what a pump
 * returned. The loops outlive a single test, so timers and sources have to be gone from them by
 * its end, by explicit removal or by destruction. Waits have generous deadlines that end early on
 * success, so a slow machine delays a test without failing it.
 */
#include "PlatformRunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <poll.h>
#include <thread>
#include <unistd.h>

using platform::RunLoop;
using platform::RunLoopMode;
using platform::RunLoopSource;
using platform::RunLoopTimer;

namespace {

// The context is a plain int, so this suits only callbacks that run on the thread reading the
// counter, or on one joined before the read.
void count(RunLoopTimer&, void* context)
{
    ++*static_cast<int*>(context);
}

} // namespace

TEST(PlatformRunLoop, RepeatingTimerFiresOnItsInterval)
{
    int fires = 0;
    const double start = RunLoop::now();
    RunLoopTimer timer(start, 0.05, count, &fires);
    RunLoop& loop = RunLoop::current();
    ASSERT_TRUE(loop.addTimer(timer, RunLoopMode::Common));
    // A busy machine makes the fires late or skips them, never early: pump until five have come, then no
    // more may have come than the time passed allows (one at the start, one per interval after it).
    const double deadline = start + 60;
    while (fires < 5 && RunLoop::now() < deadline)
        loop.runFor(0.05);
    const double elapsed = RunLoop::now() - start;
    EXPECT_GE(fires, 5);
    // With 0.26 s elapsed, 0.26 / 0.05 truncates to 5, so at most 6 fires are allowed.
    EXPECT_LE(fires, 1 + int(elapsed / 0.05)) << "after " << elapsed << " s";
    EXPECT_TRUE(timer.isValid());
}

TEST(PlatformRunLoop, ModesDecideWhatFires)
{
    // Common covers both Default and EventTracking, while a timer added to one of those two stays
    // silent when the other runs.
    struct Case {
        RunLoopMode added, running;
        bool fires;
    } cases[] = {
        {RunLoopMode::Default, RunLoopMode::Default, true},
        {RunLoopMode::Common, RunLoopMode::Default, true},
        {RunLoopMode::Common, RunLoopMode::EventTracking, true},
        {RunLoopMode::Default, RunLoopMode::EventTracking, false},
        {RunLoopMode::EventTracking, RunLoopMode::Default, false},
    };
    for (const Case& c : cases) {
        int fires = 0;
        // A fire time one second back makes the timer due at once, so one pass decides the case
        // without sleeping. Interval 0 makes it one-shot, which limits the count to 0 or 1.
        // Leaving the scope destroys the timer, so one that did not fire cannot leak into the next
        // case.
        RunLoopTimer timer(RunLoop::now() - 1, 0, count, &fires);
        RunLoop::current().addTimer(timer, c.added);
        RunLoop::current().runUntilIdle(c.running);
        EXPECT_EQ(fires, c.fires ? 1 : 0) << int(c.added) << " " << int(c.running);
    }
}

TEST(PlatformRunLoop, OneShotTimerEndsAfterItsFire)
{
    int fires = 0;
    RunLoopTimer timer(RunLoop::now(), 0, count, &fires);
    RunLoop::current().addTimer(timer, RunLoopMode::Default);
    RunLoop::current().runFor(0.05);
    EXPECT_EQ(fires, 1);
    EXPECT_FALSE(timer.isValid());
    EXPECT_FALSE(RunLoop::current().containsTimer(timer, RunLoopMode::Default));
    // A spent one-shot timer is invalid for good: adding it again is refused and does not rearm
    // it.
    EXPECT_FALSE(RunLoop::current().addTimer(timer, RunLoopMode::Default));
}

TEST(PlatformRunLoop, RemovingModesSeparately)
{
    int fires = 0;
    RunLoopTimer timer(RunLoop::now() - 1, 1.0, count, &fires);
    RunLoop& loop = RunLoop::current();
    loop.addTimer(timer, RunLoopMode::Default);
    // The same timer is registered twice, and each registration is removed on its own. Dropping
    // Common has to leave Default in place.
    loop.addTimer(timer, RunLoopMode::Common);
    loop.removeTimer(timer, RunLoopMode::Common);
    EXPECT_TRUE(loop.containsTimer(timer, RunLoopMode::Default));
    // The timer is overdue, so it would fire here if its Common registration were still there;
    // Default alone does not cover EventTracking.
    loop.runUntilIdle(RunLoopMode::EventTracking);
    EXPECT_EQ(fires, 0);
    loop.removeTimer(timer, RunLoopMode::Default);
    loop.runUntilIdle();
    EXPECT_EQ(fires, 0);
}

// Both timers are due in the same pass, and the callback of the earlier one deletes the later one.
// The loop therefore cannot keep using a list of due timers gathered before the callbacks ran
// without checking that each still exists.
TEST(PlatformRunLoop, CallbackMayDestroyAnotherDueTimer)
{
    struct Pair {
        RunLoopTimer* other;
        int fires = 0;
    } pair{nullptr};
    auto* second = new RunLoopTimer(RunLoop::now() - 1, 0.1, count, &pair.fires);
    pair.other = second;
    // Due two seconds ago against one second for the other, so it runs first although it is added
    // last. In the opposite order pair.fires would become 1.
    RunLoopTimer first(RunLoop::now() - 2, 0.1,
                       [](RunLoopTimer&, void* ctx) {
                           auto* p = static_cast<Pair*>(ctx);
                           delete p->other;
                           p->other = nullptr;
                       },
                       &pair);
    RunLoop::current().addTimer(*second, RunLoopMode::Default);
    RunLoop::current().addTimer(first, RunLoopMode::Default);
    // The result 1 also shows that missed intervals are not replayed: two seconds late at 0.1 s
    // would otherwise mean about twenty fires.
    EXPECT_EQ(RunLoop::current().runUntilIdle(), 1);
    EXPECT_EQ(pair.fires, 0);
}

TEST(PlatformRunLoop, DescriptorSourceRunsWhenReadable)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    struct Seen {
        int calls = 0;
        char byte = 0;
    } seen;
    RunLoopSource source(fds[0],
                         [](RunLoopSource&, int fd, short, void* ctx) {
                             auto* s = static_cast<Seen*>(ctx);
                             ++s->calls;
                             // Taking the byte empties the pipe, so the descriptor stops being
                             // readable and the source is called just once.
                             [[maybe_unused]] auto r = read(fd, &s->byte, 1);
                         },
                         &seen);
    RunLoop& loop = RunLoop::current();
    loop.addSource(source, RunLoopMode::Common);
    // The pipe is still empty, so a registered source alone gives the pass nothing to run.
    EXPECT_EQ(loop.runUntilIdle(), 0);
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    EXPECT_EQ(loop.sourceDescriptors(), std::vector<int>{fds[0]});
    loop.runFor(0.01);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.byte, 'x');
    // The source leaves the loop before its descriptor is closed, so the loop never watches a
    // closed or reused number.
    loop.removeSource(source, RunLoopMode::Common);
    EXPECT_TRUE(loop.sourceDescriptors().empty());
    close(fds[0]);
    close(fds[1]);
}

TEST(PlatformRunLoop, EachThreadHasItsOwnLoop)
{
    RunLoop* mainLoop = &RunLoop::current();
    // Holds because the tests run on the main thread; the later tests that use RunLoop::main()
    // directly rely on that too.
    EXPECT_EQ(mainLoop, &RunLoop::main());
    RunLoop* other = nullptr;
    int fires = 0;
    std::thread([&] {
        other = &RunLoop::current();
        // The timer lives inside the thread function, so it is destroyed on the thread whose loop
        // holds it, before that thread ends.
        RunLoopTimer timer(RunLoop::now(), 0.01, count, &fires);
        other->addTimer(timer, RunLoopMode::Default);
        // Pump until three fires or a generous deadline: a loaded machine only
        // slows this down, it must not fail it.
        const double deadline = RunLoop::now() + 20.0;
        while (fires < 3 && RunLoop::now() < deadline)
            other->runFor(0.05);
    }).join();
    // Only the addresses are compared; the other thread has ended, so its loop is not used any
    // more.
    EXPECT_NE(other, mainLoop);
    EXPECT_GE(fires, 3);
}

TEST(PlatformRunLoop, NextTimerTellsHostsWhenToPump)
{
    RunLoop& loop = RunLoop::current();
    // A negative result means that no timer is waiting, which holds only if earlier tests left
    // none in this loop.
    EXPECT_LT(loop.secondsToNextTimer(), 0);
    int fires = 0;
    RunLoopTimer timer(RunLoop::now() + 10, 1, count, &fires);
    loop.addTimer(timer, RunLoopMode::Common);
    // The value is the time left, not the interval: just under 10 s here, shrinking as the clock
    // runs. The loop is never pumped, so the callback does not run.
    EXPECT_GT(loop.secondsToNextTimer(), 9);
    EXPECT_LE(loop.secondsToNextTimer(), 10);
}

// ---------------------------------------------------------------- threads

namespace {

// Waits for a condition with a generous bound; true when it came.
template <class F> bool eventually(F condition, double seconds = 60.0)
{
    const double deadline = RunLoop::now() + seconds;
    // The condition is tested before the clock, so one that already holds returns true without
    // sleeping. Nothing pumps a loop here, so the condition has to be made true by another thread.
    while (!condition()) {
        if (RunLoop::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A timeout of 0 only looks at the present state; a positive one is an upper bound, since poll
// returns as soon as the descriptor is ready. A timeout (0) and an error (-1) both give false.
bool readable(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, timeoutMs) == 1;
}

// A thread that drives a loop of its own, sleeping on the loop's descriptor as a host loop would.
class Driver {
public:
    Driver()
        : mThread([this] {
            mLoop = &RunLoop::current();
            // The role is claimed on the thread that will pump, and before mReady is set, so
            // nobody can use the loop through this object while it has no driver.
            mLoop->claimDriver();
            // Setting the atomic last publishes mLoop: the constructor waits for it, so loop() can
            // read the plain pointer from the creating thread afterwards.
            mReady = true;
            while (!mStop) {
                // New timers and due ones wake this wait early. The 20 ms limit is there for
                // mStop, which does not signal the descriptor, so shutdown takes at most about one
                // such wait plus a pass.
                readable(mLoop->descriptor(), 20);
                mLoop->runUntilIdle();
            }
            mLoop->releaseDriver();
        })
    {
        eventually([this] { return mReady.load(); });
    }
    ~Driver()
    {
        // The flag has to be set before the join, or the thread would never leave its loop.
        // Because the driver pumps until then, objects on its loop should be destroyed first; the
        // tests get this by declaring the Driver before them.
        mStop = true;
        mThread.join();
    }
    RunLoop& loop() { return *mLoop; }

private:
    std::atomic<bool> mReady{false}, mStop{false};
    RunLoop* mLoop = nullptr;
    // Declared last because members are initialised in declaration order: the thread starts at
    // once and uses the flags and mLoop, which have to exist by then.
    std::thread mThread;
};

// The atomic counterpart of count, for counters that one thread increments while another reads
// them.
void countAtomic(RunLoopTimer&, void* context)
{
    ++*static_cast<std::atomic<int>*>(context);
}

} // namespace

TEST(PlatformRunLoopThreads, TimersAddedFromAnotherThreadRunOnTheDriver)
{
    Driver driver;
    struct Seen {
        std::atomic<int> fires{0};
        std::atomic<bool> onDriver{true};
        RunLoop* loop = nullptr;
    } seen;
    // Filled in before the timer is added, because the callback may run on the driver immediately
    // after that.
    seen.loop = &driver.loop();
    RunLoopTimer timer(RunLoop::now(), 0.01,
                       [](RunLoopTimer&, void* ctx) {
                           auto* s = static_cast<Seen*>(ctx);
                           // The flag starts true and is only ever cleared, so a single fire on a
                           // wrong thread is remembered.
                           if (!s->loop->isDriver())
                               s->onDriver = false;
                           // Counted last, so once the test sees three fires, the onDriver results
                           // of those three are visible too.
                           ++s->fires;
                       },
                       &seen);
    ASSERT_TRUE(driver.loop().addTimer(timer, RunLoopMode::Common));
    EXPECT_TRUE(eventually([&] { return seen.fires.load() >= 3; }));
    EXPECT_TRUE(seen.onDriver);
    driver.loop().removeTimer(timer, RunLoopMode::Common);
    // Reading the count once is enough, because a returned removeTimer guarantees that no callback
    // is running or will start.
    const int after = seen.fires;
    EXPECT_FALSE(driver.loop().containsTimer(timer, RunLoopMode::Common));
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // only shows that nothing more fires
    EXPECT_EQ(seen.fires, after) << "no fire once removeTimer has returned";
}

TEST(PlatformRunLoopThreads, RemovalWaitsOutACallbackInFlight)
{
    Driver driver;
    struct Slow {
        std::atomic<bool> inside{false}, release{false}, finished{false};
    } slow;
    RunLoopTimer timer(RunLoop::now(), 0.01,
                       [](RunLoopTimer&, void* ctx) {
                           auto* s = static_cast<Slow*>(ctx);
                           // The callback announces itself and then stays inside until told to
                           // leave, which gives the test a window in which a removal must block.
                           s->inside = true;
                           while (!s->release)
                               std::this_thread::yield();
                           // The last statement of the callback, so finding it set after the join
                           // proves that the removal waited for the end and not just for the
                           // start.
                           s->finished = true;
                       },
                       &slow);
    driver.loop().addTimer(timer, RunLoopMode::Default);
    // Without this wait the removal could come before the first fire and would have nothing to
    // wait for.
    ASSERT_TRUE(eventually([&] { return slow.inside.load(); }));
    std::atomic<bool> removed{false};
    std::thread remover([&] {
        driver.loop().removeTimer(timer, RunLoopMode::Default);
        removed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the remover is blocked meanwhile
    EXPECT_FALSE(removed);
    // This has to precede the join: the remover waits for the callback, and the callback waits for
    // this flag.
    slow.release = true;
    remover.join();
    EXPECT_TRUE(slow.finished) << "removeTimer returned while the callback was still running";
}

TEST(PlatformRunLoopThreads, OnlyTheDriverPumps)
{
    RunLoop& loop = RunLoop::main();
    std::atomic<int> fires{0};
    // Already due, so any pump that is allowed to work would fire it. The zeros below therefore
    // come from the missing driver role, not from an idle loop.
    RunLoopTimer timer(RunLoop::now() - 1, 0.5, countAtomic, &fires);
    loop.addTimer(timer, RunLoopMode::Default);

    std::atomic<bool> claimed{false}, handBack{false};
    std::thread other([&] {
        claimed = loop.claimDriver();
        // The other thread holds the role without pumping, so no fire can come from its side
        // either.
        eventually([&] { return handBack.load(); });
        loop.releaseDriver();
    });
    ASSERT_TRUE(eventually([&] { return claimed.load(); }));
    EXPECT_FALSE(loop.isDriver());
    EXPECT_FALSE(loop.claimDriver()) << "the role is held by the other thread";
    EXPECT_EQ(loop.runUntilIdle(), 0);
    EXPECT_EQ(loop.runFor(0.01), 0);
    EXPECT_EQ(fires, 0);
    handBack = true;
    other.join();

    // Handed back: this thread may claim it, or pump without claiming.
    EXPECT_EQ(loop.runUntilIdle(), 1);
    EXPECT_EQ(fires, 1);
    ASSERT_TRUE(loop.claimDriver());
    EXPECT_TRUE(loop.isDriver());
    EXPECT_TRUE(loop.claimDriver()) << "claiming again is harmless";
    // Claims do not nest: the role was claimed twice, and this one release gives it up.
    loop.releaseDriver();
    EXPECT_FALSE(loop.isDriver());
}

TEST(PlatformRunLoopThreads, DescriptorTellsAHostLoopWhenToRun)
{
    RunLoop& loop = RunLoop::main();
    const int fd = loop.descriptor();
    ASSERT_GE(fd, 0);
    // Drains wake-ups that earlier tests may have left, so the check below starts from a quiet
    // descriptor.
    loop.runUntilIdle();
    EXPECT_FALSE(readable(fd, 0)) << "nothing due, nothing changed";

    // A timer far away: adding it wakes the driver, and once that is drained nothing is due.
    constexpr double kHour = 3600.0;
    std::atomic<int> fires{0};
    // The interval is an hour as well, so after the timer has been moved and has fired once, its
    // next fire is far away again and the descriptor goes quiet.
    RunLoopTimer timer(RunLoop::now() + kHour, kHour, countAtomic, &fires);
    loop.addTimer(timer, RunLoopMode::Default);
    EXPECT_TRUE(readable(fd, 0)) << "an added timer wakes the driver";
    loop.runUntilIdle();
    EXPECT_EQ(fires, 0);
    EXPECT_FALSE(readable(fd, 0)) << "the timer is an hour away";

    // A timer coming due makes it readable by itself. A pass in a mode the timer is not in drains the
    // wake-up of the move without running the timer, however late this thread gets to it; so what makes
    // the descriptor readable next can only be the timer coming due.
    timer.setNextFire(RunLoop::now() + 0.02);
    loop.runUntilIdle(RunLoopMode::EventTracking);
    EXPECT_EQ(fires, 0);
    // The 20 s is only a limit; the wait normally ends about 0.02 s after the timer was moved.
    EXPECT_TRUE(readable(fd, 20000));
    loop.runUntilIdle();
    EXPECT_EQ(fires, 1);
    EXPECT_FALSE(readable(fd, 0)) << "the next fire is an hour away";

    // A ready source makes it readable too.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int calls = 0;
    RunLoopSource source(fds[0],
                         [](RunLoopSource&, int f, short, void* ctx) {
                             char byte;
                             // If the byte stayed in the pipe, the source would remain ready and
                             // the descriptor would still be readable after the pass.
                             [[maybe_unused]] auto r = read(f, &byte, 1);
                             ++*static_cast<int*>(ctx);
                         },
                         &calls);
    loop.addSource(source, RunLoopMode::Default);
    // Adding the source wakes the driver, as adding a timer does; this pass drains that wake-up
    // while the pipe is still empty.
    loop.runUntilIdle();
    EXPECT_FALSE(readable(fd, 0));
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    EXPECT_TRUE(readable(fd, 20000));
    loop.runUntilIdle();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(readable(fd, 0));
    loop.removeSource(source, RunLoopMode::Default);
    // The pipe is readable again but no longer watched. No pass has run since the removal, so this
    // also shows that removing a source does not itself leave a wake-up pending.
    ASSERT_EQ(write(fds[1], "y", 1), 1);
    EXPECT_FALSE(readable(fd, 0)) << "a removed source leaves the set";
    close(fds[0]);
    close(fds[1]);
}

// Four threads each create, add and destroy 200 timers, 800 in all, against a pumping driver. The
// fires are not checked, because a timer may be destroyed before the driver reaches it; what
// counts is that no timer is used after its destruction and none stays registered.
TEST(PlatformRunLoopThreads, ManyThreadsAddAndRemoveWhileTheDriverRuns)
{
    Driver driver;
    std::atomic<int> fires{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                auto timer = std::make_unique<RunLoopTimer>(RunLoop::now(), 0.001, countAtomic, &fires);
                driver.loop().addTimer(*timer, i % 2 ? RunLoopMode::Common : RunLoopMode::Default);
                // Yielding on every third round varies the timing: some timers die right after
                // being added, others get a chance to be picked up first.
                if (i % 3 == 0)
                    std::this_thread::yield();
                timer.reset(); // the destructor removes it, waiting out a pass that may be running it
            }
        });
    for (std::thread& w : workers)
        w.join();
    EXPECT_LT(driver.loop().secondsToNextTimer(), 0) << "no timer left behind";
}

TEST(PlatformRunLoop, ObserversRunBeforeEachWaitOfTheirModesAndStopEndsANestedRun)
{
    RunLoop& loop = RunLoop::current();
    int defaultFires = 0;
    int trackingFires = 0;
    // A view timer in Default pauses while a menu tracks in EventTracking.
    RunLoopTimer view(RunLoop::now(), 0.01, count, &defaultFires);
    RunLoopTimer tracking(RunLoop::now(), 0.01, count, &trackingFires);
    ASSERT_TRUE(loop.addTimer(view, RunLoopMode::Default));
    ASSERT_TRUE(loop.addTimer(tracking, RunLoopMode::EventTracking));

    int commonRuns = 0;
    int defaultOnlyRuns = 0;
    int firesAtFirstStop = -1;
    // Registered for Common, so it runs in both modes. It ends the tracking run from inside by
    // calling stop once three fires have come.
    platform::RunLoopObserver common([&] {
        ++commonRuns;
        if (trackingFires >= 3) {
            // Only the first stop is recorded, so a further pass with another fire would leave
            // trackingFires above this value.
            if (firesAtFirstStop < 0)
                firesAtFirstStop = trackingFires;
            loop.stop();
        }
    });
    platform::RunLoopObserver defaultOnly([&] { ++defaultOnlyRuns; });
    ASSERT_TRUE(loop.addObserver(common, RunLoopMode::Common));
    ASSERT_TRUE(loop.addObserver(defaultOnly, RunLoopMode::Default));

    // The 60 s is only a bound in case the stop never comes.
    loop.runFor(60.0, RunLoopMode::EventTracking); // ended by the observer's stop
    EXPECT_GE(trackingFires, 3);
    EXPECT_EQ(trackingFires, firesAtFirstStop) << "the run ends at the stop, with no pass after it";
    EXPECT_EQ(defaultFires, 0) << "the Default timer pauses while tracking";
    EXPECT_GE(commonRuns, 3) << "before each wait";
    EXPECT_EQ(defaultOnlyRuns, 0);

    common.invalidate();
    EXPECT_FALSE(loop.addObserver(common, RunLoopMode::Common)) << "invalid for good";
    // A pass that overruns a short run's end leaves the observers for the next one: pump until both came.
    const double deadline = RunLoop::now() + 60;
    while ((defaultFires == 0 || defaultOnlyRuns == 0) && RunLoop::now() < deadline)
        loop.runFor(0.03, RunLoopMode::Default);
    EXPECT_GT(defaultFires, 0);
    EXPECT_GT(defaultOnlyRuns, 0);
    const int afterInvalidate = commonRuns;
    // Removal applies to the named mode, whereas invalidate above ends an observer entirely.
    loop.removeObserver(defaultOnly, RunLoopMode::Default);
    const int before = defaultOnlyRuns;
    // This run gives both observers a chance to show up again, one after removal and one after
    // invalidation; neither count may move.
    loop.runFor(0.03, RunLoopMode::Default);
    EXPECT_EQ(defaultOnlyRuns, before);
    EXPECT_EQ(commonRuns, afterInvalidate);
    loop.removeTimer(view, RunLoopMode::Default);
    loop.removeTimer(tracking, RunLoopMode::EventTracking);
}
