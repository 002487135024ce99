#pragma once
// Work queued for the editor's main thread: a job runs at a later pass of the
// view manager's timer, outside whatever queued it (an InterCom poll, a
// message handler). A job may ask to run again, may be coalesced with newer
// jobs of its tag so only the newest request runs, and may wait for a release
// signal of its tag. Main thread only.

#include <functional>
#include <vector>

class KT_ViewMan;

namespace KT_Exec {

/** An action's answer: 0 runs it again at the next pass, any other value ends the job. */
enum Repeat : int { Again = 0, Done = 1 };

/** How a job is run at a pass. */
enum Mode : int {
    kRunNext = 0, // at the next pass
    kNewest = 1, // only the last mode 1 or 3 job of its tag present at a pass runs
    kReleased = 2, // waits until a release signal of its tag is present
    kNewestReleased = 3, // the newest rule, then waits for a release signal
    kRelease = 4, // never runs: lets the waiting jobs of its tag run at this pass
};

struct Job {
    std::function<Repeat(KT_ViewMan*)> action;
    /** Compared by identity: callers use the address of an object of their own, or null. */
    const void* tag = nullptr;
    int mode = kRunNext;
};

/** One pass over the list: the jobs present when it starts are taken out and run or dropped by their modes;
    jobs queued or put back meanwhile wait in the list for the next pass. An empty action or one that throws is
    logged and its job dropped. [main] */
void runJobs(std::vector<Job>& list, KT_ViewMan* viewMan);

/** The view manager's job list. [main] */
class JobList {
public:
    void add(Job job) { mJobs.push_back(std::move(job)); }
    void runAll(KT_ViewMan* viewMan) { runJobs(mJobs, viewMan); }
    size_t size() const { return mJobs.size(); }

private:
    std::vector<Job> mJobs;
};

} // namespace KT_Exec
