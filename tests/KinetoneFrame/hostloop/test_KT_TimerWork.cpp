/*
 * Checks who runs the timers of the shared main loop: a host's run loop, a private thread or
 * nobody. The tests move a KT_TimerWork between these owners and compare owner() with the calls a
 * fake host recorded and with whether the private thread runs. The loop, the thread and the
 * private-thread switch are reached through static calls, so what one test leaves in them the next
 * one sees; the last two tests undo their changes by hand.
 */
#include "KT_MessageThread.h"
#include "KT_ModuleLock.h"
#include "KT_TimerWork.h"
#include "PlatformRunLoop.h"

#include "../runtime/LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using Owner = KT_TimerWork::Owner;

namespace {

// A host loop that records what it is asked; the test runs its passes.
class FakeHostLoop : public KT_HostLoop {
public:
    // With accepts false, attach() still records the call and its arguments but returns false,
    // which plays a host that refuses.
    explicit FakeHostLoop(bool accepts = true) : mAccepts(accepts) {}
    bool attach(int fd, double interval) override
    {
        calls.push_back("attach");
        this->fd = fd;
        this->interval = interval;
        attached = mAccepts;
        return mAccepts;
    }
    void detach() override
    {
        calls.push_back("detach");
        attached = false;
    }
    std::vector<std::string> calls;
    bool attached = false;
    int fd = -1;
    double interval = 0;

private:
    bool mAccepts;
};

// context points to an int of the test, which has to live as long as the timer can fire.
void count(platform::RunLoopTimer&, void* context)
{
    ++*static_cast<int*>(context);
}

// Throws on its first fire, as a timer of the editor or of the preset database might; counts the later ones.
void throwFirst(platform::RunLoopTimer&, void* context)
{
    // The increment comes before the throw, so the failed fire leaves the counter at 1; the second
    // fire sees 1, returns normally and leaves 2.
    if ((*static_cast<int*>(context))++ == 0)
        throw std::runtime_error("timer work failed");
}

} // namespace

TEST(KT_TimerWork, AHostLoopGetsTheLoopsDescriptorAndTheTimerInterval)
{
    FakeHostLoop host;
    {
        // The inner scope ends the instance while host is still alive, so the detach this causes
        // can be recorded and checked below.
        KT_TimerWork work;
        EXPECT_EQ(work.owner(), Owner::None);
        EXPECT_EQ(work.useHostLoop(&host), Owner::HostLoop);
        EXPECT_EQ(host.fd, KT_TimerWork::loop().descriptor());
        EXPECT_DOUBLE_EQ(host.interval, 0.05);
        EXPECT_FALSE(KT_MessageThread::isRunning()) << "no private thread beside a host loop";
        EXPECT_EQ(work.useHostLoop(&host), Owner::HostLoop) << "the same loop again changes nothing";

        // The host's callbacks run the main loop's work.
        int fires = 0;
        // Due one second ago, so the first pass finds it ready; the next fire is about nine
        // seconds away and cannot disturb the count.
        platform::RunLoopTimer timer(platform::RunLoop::now() - 1, 10.0, count, &fires);
        KT_TimerWork::loop().addTimer(timer, platform::RunLoopMode::Common);
        KT_TimerWork::runPass();
        EXPECT_EQ(fires, 1);
    }
    EXPECT_EQ(host.calls, (std::vector<std::string>{"attach", "detach"})) << "stopped with the instance";
}

TEST(KT_TimerWork, MovesBetweenTheHostLoopAndThePrivateThread)
{
    FakeHostLoop editorLoop;
    KT_TimerWork work;
    work.usePrivateThread();
    EXPECT_EQ(work.owner(), Owner::PrivateThread);
    EXPECT_TRUE(KT_MessageThread::isRunning());

    EXPECT_EQ(work.useHostLoop(&editorLoop), Owner::HostLoop);
    EXPECT_TRUE(editorLoop.attached);
    EXPECT_FALSE(KT_MessageThread::isRunning()) << "released once the host loop took the work";

    work.usePrivateThread();
    EXPECT_EQ(work.owner(), Owner::PrivateThread);
    EXPECT_FALSE(editorLoop.attached);
    EXPECT_TRUE(KT_MessageThread::isRunning());

    work.stop();
    EXPECT_EQ(work.owner(), Owner::None);
    EXPECT_FALSE(KT_MessageThread::isRunning());
}

TEST(KT_TimerWork, ARefusingHostLoopLeavesTheWorkToThePrivateThread)
{
    FakeHostLoop refusing(false);
    KT_TimerWork work;
    EXPECT_EQ(work.useHostLoop(&refusing), Owner::PrivateThread);
    EXPECT_TRUE(KT_MessageThread::isRunning());
    // A null host loop is answered like a refusal: the private thread keeps the work.
    EXPECT_EQ(work.useHostLoop(nullptr), Owner::PrivateThread);
    {
        // While this thread holds the module lock, stop() leaves the private thread running; it is
        // gone once the scope has released the lock. Joining a thread that waits for a lock the
        // joiner holds would never end.
        const KT_ModuleLock lock;
        work.stop();
        EXPECT_TRUE(KT_MessageThread::isRunning()) << "not joined under the lock";
    }
    EXPECT_FALSE(KT_MessageThread::isRunning());
}

TEST(KT_TimerWork, WithThePrivateThreadTurnedOffNobodyOwnsTheWork)
{
    KT_TimerWork::setPrivateThreadEnabled(false);
    KT_TimerWork work;
    work.usePrivateThread();
    EXPECT_EQ(work.owner(), Owner::None);
    EXPECT_FALSE(KT_MessageThread::isRunning());
    KT_TimerWork::setPrivateThreadEnabled(true);
}

// A host loop's handler runs a pass: what the work throws is logged there and goes no further into the host,
// and the next pass runs the timers the failed one did not reach.
TEST(KT_TimerWork, APassThatThrowsIsLoggedAndTheNextPassRuns)
{
    int throwing = 0, other = 0;
    // first is due earlier than later, so its throw ends the pass before later gets its turn. Its
    // 1 ms interval soon makes it due again.
    platform::RunLoopTimer first(platform::RunLoop::now() - 2, 0.001, throwFirst, &throwing);
    platform::RunLoopTimer later(platform::RunLoop::now() - 1, 10.0, count, &other);
    KT_TimerWork::loop().addTimer(first, platform::RunLoopMode::Common);
    KT_TimerWork::loop().addTimer(later, platform::RunLoopMode::Common);

    LogCapture log;
    KT_TimerWork::runPass();
    EXPECT_NE(log.take().find("KT_TimerWork::runPass: caught exception: timer work failed"), std::string::npos);
    EXPECT_EQ(throwing, 1);
    EXPECT_EQ(other, 0) << "the pass ended at the throw";
    EXPECT_FALSE(KT_ModuleLock::heldHere()) << "the module lock was let go";

    KT_TimerWork::runPass();
    EXPECT_EQ(other, 1) << "the next pass runs what was left";
    // A pass may come before first is due again, so passes repeat until its second fire.
    while (throwing < 2)
        KT_TimerWork::runPass();
    // The timers and their counters are locals, so they have to leave the shared loop before the
    // test returns.
    KT_TimerWork::loop().removeTimer(first, platform::RunLoopMode::Common);
    KT_TimerWork::loop().removeTimer(later, platform::RunLoopMode::Common);
}
