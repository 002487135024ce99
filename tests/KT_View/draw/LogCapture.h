#pragma once
// Collects what the log writes while a test step runs. The log goes to standard
// error unless a Desktop log file exists, so HOME points at an empty temporary
// folder for the capture's lifetime.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class LogCapture {
public:
    LogCapture()
    {
        namespace fs = std::filesystem;
        if (const char* home = std::getenv("HOME"))
            mOldHome = home;
        mHome = fs::temp_directory_path() / ("kt_draw_test_" + std::to_string(::getpid()));
        fs::create_directories(mHome);
        ::setenv("HOME", mHome.c_str(), 1);
        testing::internal::CaptureStderr();
    }
    ~LogCapture()
    {
        if (!mTaken)
            testing::internal::GetCapturedStderr();
        ::setenv("HOME", mOldHome.c_str(), 1);
        std::error_code ec;
        std::filesystem::remove_all(mHome, ec);
    }
    /** Ends the capture and returns the text written since it began. */
    std::string text()
    {
        mTaken = true;
        return testing::internal::GetCapturedStderr();
    }

private:
    std::string mOldHome;
    std::filesystem::path mHome;
    bool mTaken = false;
};
