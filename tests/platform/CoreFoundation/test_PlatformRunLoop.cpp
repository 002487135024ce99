#include "PlatformRunLoop.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

using platform::RunLoop;
using platform::RunLoopMode;
using platform::RunLoopSource;
using platform::RunLoopTimer;

namespace {

void count(RunLoopTimer&, void* context)
{
    ++*static_cast<int*>(context);
}

} // namespace

TEST(PlatformRunLoop, RepeatingTimerFiresOnItsInterval)
{
    int fires = 0;
    RunLoopTimer timer(RunLoop::now(), 0.05, count, &fires);
    RunLoop& loop = RunLoop::current();
    ASSERT_TRUE(loop.addTimer(timer, RunLoopMode::Common));
    loop.runFor(0.5);
    EXPECT_GE(fires, 5); // about 10; a busy machine may skip late fires
    EXPECT_LE(fires, 11);
    EXPECT_TRUE(timer.isValid());
}

TEST(PlatformRunLoop, ModesDecideWhatFires)
{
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
    EXPECT_FALSE(RunLoop::current().addTimer(timer, RunLoopMode::Default));
}

TEST(PlatformRunLoop, RemovingModesSeparately)
{
    int fires = 0;
    RunLoopTimer timer(RunLoop::now() - 1, 1.0, count, &fires);
    RunLoop& loop = RunLoop::current();
    loop.addTimer(timer, RunLoopMode::Default);
    loop.addTimer(timer, RunLoopMode::Common);
    loop.removeTimer(timer, RunLoopMode::Common);
    EXPECT_TRUE(loop.containsTimer(timer, RunLoopMode::Default));
    loop.runUntilIdle(RunLoopMode::EventTracking);
    EXPECT_EQ(fires, 0);
    loop.removeTimer(timer, RunLoopMode::Default);
    loop.runUntilIdle();
    EXPECT_EQ(fires, 0);
}

TEST(PlatformRunLoop, CallbackMayDestroyAnotherDueTimer)
{
    struct Pair {
        RunLoopTimer* other;
        int fires = 0;
    } pair{nullptr};
    auto* second = new RunLoopTimer(RunLoop::now() - 1, 0.1, count, &pair.fires);
    pair.other = second;
    RunLoopTimer first(RunLoop::now() - 2, 0.1,
                       [](RunLoopTimer&, void* ctx) {
                           auto* p = static_cast<Pair*>(ctx);
                           delete p->other;
                           p->other = nullptr;
                       },
                       &pair);
    RunLoop::current().addTimer(*second, RunLoopMode::Default);
    RunLoop::current().addTimer(first, RunLoopMode::Default);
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
                             [[maybe_unused]] auto r = read(fd, &s->byte, 1);
                         },
                         &seen);
    RunLoop& loop = RunLoop::current();
    loop.addSource(source, RunLoopMode::Common);
    EXPECT_EQ(loop.runUntilIdle(), 0);
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    EXPECT_EQ(loop.sourceDescriptors(), std::vector<int>{fds[0]});
    loop.runFor(0.01);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.byte, 'x');
    loop.removeSource(source, RunLoopMode::Common);
    EXPECT_TRUE(loop.sourceDescriptors().empty());
    close(fds[0]);
    close(fds[1]);
}

TEST(PlatformRunLoop, EachThreadHasItsOwnLoop)
{
    RunLoop* mainLoop = &RunLoop::current();
    EXPECT_EQ(mainLoop, &RunLoop::main());
    RunLoop* other = nullptr;
    int fires = 0;
    std::thread([&] {
        other = &RunLoop::current();
        RunLoopTimer timer(RunLoop::now(), 0.01, count, &fires);
        other->addTimer(timer, RunLoopMode::Default);
        // Pump until three fires or a generous deadline: a loaded machine only
        // slows this down, it must not fail it.
        const double deadline = RunLoop::now() + 20.0;
        while (fires < 3 && RunLoop::now() < deadline)
            other->runFor(0.05);
    }).join();
    EXPECT_NE(other, mainLoop);
    EXPECT_GE(fires, 3);
}

TEST(PlatformRunLoop, NextTimerTellsHostsWhenToPump)
{
    RunLoop& loop = RunLoop::current();
    EXPECT_LT(loop.secondsToNextTimer(), 0);
    int fires = 0;
    RunLoopTimer timer(RunLoop::now() + 10, 1, count, &fires);
    loop.addTimer(timer, RunLoopMode::Common);
    EXPECT_GT(loop.secondsToNextTimer(), 9);
    EXPECT_LE(loop.secondsToNextTimer(), 10);
}
