/*
 * Puts tagged jobs in a list, runs passes over it with KT_Exec::runJobs, and checks which jobs
 * ran, in what order, and what stays queued. The mode decides a job's fate: 0 runs at the next
 * pass, 1 runs if it is the newest of its tag, 2 waits for a signal of its tag, 3 combines both,
 * and 4 is the signal itself. The fixture owns the list and the record of names, which the jobs
 * write to as they run.
 */
#include "KT_Exec.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using KT_Exec::Job;

namespace {

// Tags are told apart by address, so two objects of equal value still make two tags.
const int kTagA = 0;
const int kTagB = 0;

class Jobs : public testing::Test {
protected:
    /** A job that records its name when it runs and answers the given result. */
    Job job(std::string name, const void* tag, int mode, KT_Exec::Repeat result = KT_Exec::Done)
    {
        return { [this, name, result](KT_ViewMan*) {
                    ran.push_back(name);
                    return result;
                },
            tag, mode };
    }
    // Clears the record first, so the result holds the names of this pass alone.
    std::vector<std::string> pass()
    {
        ran.clear();
        KT_Exec::runJobs(list, nullptr);
        return ran;
    }

    std::vector<Job> list;
    std::vector<std::string> ran;
};

using Names = std::vector<std::string>;

} // namespace

TEST_F(Jobs, NewestOfATagRunsAloneInListOrder)
{
    list.push_back(job("a1", &kTagA, 1));
    list.push_back(job("b", &kTagB, 1));
    list.push_back(job("a2", &kTagA, 1));
    list.push_back(job("now", nullptr, 0));
    list.push_back(job("a3", &kTagA, 1));
    // a3 is the newest of its tag, so a1 and a2 are dropped without running.
    EXPECT_EQ(pass(), (Names { "b", "now", "a3" }));
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(pass().empty()); // an empty list does nothing
}

TEST_F(Jobs, ReleasedJobsWaitForTheSignalOfTheirTag)
{
    list.push_back(job("waits", &kTagA, 2));
    list.push_back(job("other signal", &kTagB, 4));
    EXPECT_TRUE(pass().empty());
    EXPECT_TRUE(pass().empty());
    // The signal for the other tag is used up though nothing waited for it; the one entry left is
    // "waits".
    ASSERT_EQ(list.size(), 1u);
    // The signal may come after the job in the list: the count is taken before anything runs.
    list.push_back(job("signal", &kTagA, 4));
    EXPECT_EQ(pass(), (Names { "waits" }));
    EXPECT_TRUE(list.empty()); // the signal is dropped at its pass
}

TEST_F(Jobs, NewestAndReleasedKeepsOnlyTheNewestWaiting)
{
    list.push_back(job("old", &kTagA, 3));
    list.push_back(job("newer", &kTagA, 1));
    list.push_back(job("newest", &kTagA, 3));
    EXPECT_TRUE(pass().empty()); // old and newer dropped, newest waits
    ASSERT_EQ(list.size(), 1u);
    list.push_back(job("signal", &kTagA, 4));
    EXPECT_EQ(pass(), (Names { "newest" }));
    EXPECT_TRUE(list.empty());
}

TEST_F(Jobs, JobsQueuedOrPutBackDuringAPassRunAtTheNextOne)
{
    // This job appends to the list while the pass is running over it, so runJobs must cope with
    // the list growing under it.
    list.push_back({ [this](KT_ViewMan*) {
                        ran.push_back("outer");
                        list.push_back(job("inner", nullptr, 0));
                        return KT_Exec::Done;
                    },
        nullptr, 0 });
    list.push_back(job("again", nullptr, 0, KT_Exec::Again));
    EXPECT_EQ(pass(), (Names { "outer", "again" }));
    // A job put back goes behind those queued during the pass, hence "inner" before "again".
    EXPECT_EQ(pass(), (Names { "inner", "again" }));
    EXPECT_EQ(pass(), (Names { "again" }));
}

TEST_F(Jobs, ARepeatingNewestJobYieldsToANewerOne)
{
    list.push_back(job("polling", &kTagA, 1, KT_Exec::Again));
    EXPECT_EQ(pass(), (Names { "polling" }));
    // "polling" was put back ahead of this one with the same tag, so it is now the older and is
    // dropped without another run.
    list.push_back(job("newer", &kTagA, 1));
    EXPECT_EQ(pass(), (Names { "newer" }));
    EXPECT_TRUE(list.empty());
}

TEST_F(Jobs, BrokenJobsAreLoggedAndDroppedWhileTheOthersRun)
{
    list.push_back({ nullptr, nullptr, 0 });
    list.push_back({ [](KT_ViewMan*) -> KT_Exec::Repeat { throw std::runtime_error("disk gone"); }, nullptr, 0 });
    list.push_back(job("unknown mode", nullptr, 7));
    list.push_back(job("fine", nullptr, 0));
    LogCapture capture;
    EXPECT_EQ(pass(), (Names { "fine" }));
    const std::string log = capture.take();
    EXPECT_NE(log.find("without an action"), std::string::npos) << log;
    EXPECT_NE(log.find("disk gone"), std::string::npos) << log;
    EXPECT_TRUE(list.empty());
}
