#include "KT_MessageThread.h"
#include "KT_TimerWork.h"
#include "PlatformRunLoop.h"

#include <chrono>
#include <thread>
#include <unistd.h>

namespace {

int sPassBegun = -1;

void slowPass(platform::RunLoopTimer&, void*)
{
    const char begun = 1;
    [[maybe_unused]] ssize_t r = write(sPassBegun, &begun, 1);
    std::this_thread::sleep_for(std::chrono::seconds(1));
}

} // namespace

// An instance that needs the message thread. Its first pass writes a byte to the descriptor as it begins and lasts
// about a second.
extern "C" __attribute__((visibility("default"))) void kt_openWithASlowFirstPass(int passBegun)
{
    sPassBegun = passBegun;
    // Due before the thread starts, so that the thread's first pass runs it; never destroyed, as the instance is
    // never closed.
    static platform::RunLoopTimer* const slow = new platform::RunLoopTimer(platform::RunLoop::now(), 0, slowPass,
                                                                           nullptr);
    KT_TimerWork::loop().addTimer(*slow, platform::RunLoopMode::Default);
    KT_MessageThread::retain();
}
