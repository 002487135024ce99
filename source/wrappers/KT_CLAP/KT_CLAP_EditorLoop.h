#pragma once
// The host's main loop as the CLAP editor's loop: the host watches the main
// run loop's descriptor when it can, else calls a timer of its own at the
// editor's interval; the plug-in's callbacks then run one pass of the timer
// work. Registered from guiCreate to guiDestroy. Main thread.
#include "ClapHostProxy.h"
#include "KT_TimerWork.h"

#include <algorithm>
#include <cmath>

class KT_CLAP_EditorLoop : public KT_HostLoop {
public:
    explicit KT_CLAP_EditorLoop(clap::helpers::HostProxy& host)
        : mHost(host)
    {
    }
    bool attach(int fd, double intervalSeconds) override
    {
        if (fd >= 0 && mHost.canUsePosixFdSupport() && mHost.posixFdSupportRegister(fd, CLAP_POSIX_FD_READ)) {
            mFd = fd;
            return true;
        }
        clap_id id = CLAP_INVALID_ID;
        const auto periodMs = uint32_t(std::max(1L, std::lround(intervalSeconds * 1000.0)));
        if (mHost.canUseTimerSupport() && mHost.timerSupportRegister(periodMs, &id)) {
            mTimer = id;
            return true;
        }
        return false;
    }
    void detach() override
    {
        if (mFd >= 0)
            mHost.posixFdSupportUnregister(mFd);
        if (mTimer != CLAP_INVALID_ID)
            mHost.timerSupportUnregister(mTimer);
        mFd = -1;
        mTimer = CLAP_INVALID_ID;
    }
    bool owns(int fd) const { return mFd >= 0 && fd == mFd; }
    bool ownsTimer(clap_id id) const { return mTimer != CLAP_INVALID_ID && id == mTimer; }

private:
    clap::helpers::HostProxy& mHost;
    int mFd = -1;
    clap_id mTimer = CLAP_INVALID_ID;
};

