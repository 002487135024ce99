#pragma once
// A progress sink that records what a job reports, safe to read while the job runs.
#include "KT_DisplayInfo.h"

#include <mutex>
#include <string>
#include <vector>

namespace archive_test {

class RecordingProgress : public KT_DisplayInfo::Progress {
public:
    void addMessage(const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mMessages.empty() || mMessages.back() != text)
            mMessages.push_back(text);
    }
    void setProgress(float percent) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mValues.push_back(percent);
    }
    void setFinished() override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        ++mFinished;
    }
    void setCurrent(int step) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mSteps.push_back("current " + std::to_string(step));
    }
    void setTotal(int steps) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mSteps.push_back("total " + std::to_string(steps));
    }

    std::vector<std::string> messages() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mMessages;
    }
    std::vector<float> values() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mValues;
    }
    std::vector<std::string> steps() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mSteps;
    }
    int finished() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mFinished;
    }

private:
    mutable std::mutex mMutex;
    std::vector<std::string> mMessages;
    std::vector<float> mValues;
    std::vector<std::string> mSteps;
    int mFinished = 0;
};

} // namespace archive_test
