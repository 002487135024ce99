#include "KT_MessageThread.h"
#include "KT_ModuleLock.h"
#include "KT_TimerWork.h"
#include "PlatformRunLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Owner = KT_TimerWork::Owner;

namespace {

// A host loop that records what it is asked; the test runs its passes.
class FakeHostLoop : public KT_HostLoop {
public:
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

void count(platform::RunLoopTimer&, void* context)
{
    ++*static_cast<int*>(context);
}

} // namespace

TEST(KT_TimerWork, AHostLoopGetsTheLoopsDescriptorAndTheTimerInterval)
{
    FakeHostLoop host;
    {
        KT_TimerWork work;
        EXPECT_EQ(work.owner(), Owner::None);
        EXPECT_EQ(work.useHostLoop(&host), Owner::HostLoop);
        EXPECT_EQ(host.fd, KT_TimerWork::loop().descriptor());
        EXPECT_DOUBLE_EQ(host.interval, 0.05);
        EXPECT_FALSE(KT_MessageThread::isRunning()) << "no private thread beside a host loop";
        EXPECT_EQ(work.useHostLoop(&host), Owner::HostLoop) << "the same loop again changes nothing";

        // The host's callbacks run the main loop's work.
        int fires = 0;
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
    EXPECT_EQ(work.useHostLoop(nullptr), Owner::PrivateThread);
    {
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
