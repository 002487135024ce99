#pragma once
// Test helpers: a temporary HOME (so the log never touches the real Desktop) and the
// text the log writes to standard error while a capture is running.

// The fake hosts load the plug-in module, whose log is its own: they capture its text without restarting it.
#if __has_include("KT_LogRestart.h")
#include "KT_LogRestart.h"
#define KT_LOG_CAPTURE_RESTARTS_LOG 1
#endif

#include "../../support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// A plug-in module inside a host keeps all but its warnings off standard error; the tests that read its log there
// ask for the whole log, before any module is loaded.
inline const bool kModuleLogOnStderr = setenv("BRINDLESKY_LOG", "stderr", 1) == 0;

class TempHome {
public:
    TempHome()
        : mFolder("kt_home")
        , mPath(mFolder.string())
    {
        mEnvironment.set("HOME", mPath);
        mEnvironment.set("XDG_DESKTOP_DIR", mPath + "/Desktop");
        // The data folders too, so nothing reaches the real user's or the machine's folders.
        mEnvironment.set("XDG_DATA_HOME", mPath + "/.local/share");
        mEnvironment.set("XDG_CONFIG_HOME", mPath + "/.config");
        mEnvironment.set("XDG_DATA_DIRS", mPath + "/usr/local/share");
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;
    const std::string& path() const { return mPath; }

private:
    kt_test::TempFolder mFolder;
    std::string mPath;
    // Put back before the folder goes: a later lookup must not make the removed folders again.
    kt_test::EnvironmentChange mEnvironment;
};

/** Captures what the log writes to standard error between construction and take(). The log's message count
    starts again: the earlier tests of a whole test program may have used up its cap. */
class LogCapture {
public:
    LogCapture()
    {
#ifdef KT_LOG_CAPTURE_RESTARTS_LOG
        KT_STD::resetLogCount();
#endif
        testing::internal::CaptureStderr();
    }
    ~LogCapture()
    {
        if (!mTaken)
            testing::internal::GetCapturedStderr();
    }
    std::string take()
    {
        mTaken = true;
        return testing::internal::GetCapturedStderr();
    }

private:
    bool mTaken = false;
};
