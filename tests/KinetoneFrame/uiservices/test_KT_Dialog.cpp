#include "KT_Dialog.h"

#include "LogCapture.h"
#include "PlatformRunLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void countFire(platform::RunLoopTimer&, void* context) { ++*static_cast<int*>(context); }

} // namespace

TEST(KT_Dialog, AnOpenMessageBoxRunsTheLoopInTheTrackingMode)
{
    using platform::RunLoop;
    using platform::RunLoopMode;
    using platform::RunLoopTimer;
    int viewFires = 0, engineFires = 0;
    RunLoopTimer viewTimer(RunLoop::now(), 0.002, countFire, &viewFires);
    RunLoopTimer engineTimer(RunLoop::now(), 0.002, countFire, &engineFires);
    RunLoop& loop = RunLoop::current();
    ASSERT_TRUE(loop.addTimer(viewTimer, RunLoopMode::Default));
    ASSERT_TRUE(loop.addTimer(engineTimer, RunLoopMode::Common));

    // Answered when it opens: no pass of the loop runs.
    int asked = 0;
    KT_Dialog::setAnswerer([&](const std::string&, const std::string&, int, int) {
        ++asked;
        return 2;
    });
    EXPECT_EQ(KT_Dialog::showMessageBox("T", "x", 3, KT_Dialog::kStyleInformational), 2);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(engineFires, 0);
    EXPECT_FALSE(KT_Dialog::isMessageBoxOpen());

    // Held open until the engine's timer has fired three times; the view timer waits meanwhile.
    bool wasOpen = false;
    KT_Dialog::setAnswerer([&](const std::string&, const std::string&, int, int) {
        wasOpen = wasOpen || KT_Dialog::isMessageBoxOpen();
        return engineFires >= 3 ? 1 : 0;
    });
    EXPECT_EQ(KT_Dialog::showMessageBox("T", "x", 3, KT_Dialog::kStyleCritical), 1);
    EXPECT_TRUE(wasOpen);
    EXPECT_FALSE(KT_Dialog::isMessageBoxOpen());
    EXPECT_GE(engineFires, 3);
    EXPECT_EQ(viewFires, 0);

    // Once the box is gone the default mode runs the view timer again.
    for (int i = 0; i < 500 && viewFires == 0; ++i)
        loop.runFor(0.01, RunLoopMode::Default);
    EXPECT_GT(viewFires, 0);
    KT_Dialog::setAnswerer(nullptr);
    loop.removeTimer(viewTimer, RunLoopMode::Default);
    loop.removeTimer(engineTimer, RunLoopMode::Common);
}
