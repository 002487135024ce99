#pragma once
// Captures what the framework log writes. HOME and XDG_CONFIG_HOME point at a
// fresh empty folder first, so the log finds no Desktop log file and writes to
// standard error, and the real home folder is never touched.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class LogCapture {
public:
    LogCapture()
    {
        char pattern[] = "/tmp/kt_dsp_test_XXXXXX";
        const char* dir = mkdtemp(pattern);
        if (dir) {
            mHome = dir;
            setenv("HOME", dir, 1);
            setenv("XDG_CONFIG_HOME", dir, 1);
        }
        testing::internal::CaptureStderr();
    }
    ~LogCapture()
    {
        if (!mTaken)
            testing::internal::GetCapturedStderr();
        std::error_code ignored;
        if (!mHome.empty())
            std::filesystem::remove_all(mHome, ignored);
    }
    /** Ends the capture and returns what was written. */
    std::string take()
    {
        mTaken = true;
        return testing::internal::GetCapturedStderr();
    }

private:
    std::string mHome;
    bool mTaken = false;
};
