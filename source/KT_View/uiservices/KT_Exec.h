#pragma once
// Work queued for the editor's main thread: a job runs on the next GUI tick,
// outside whatever queued it (an InterCom poll, a message handler), and runs
// again on later ticks while it asks to. Main thread only.

#include <functional>
#include <vector>

class KT_ViewMan;

namespace KT_Exec {

enum class Repeat { Done, Again };

struct Job {
    std::function<Repeat(KT_ViewMan*)> run;
    const void* owner = nullptr;
    int mode = 0; // 0: runs on every tick
};

class JobList {
public:
    void add(Job job) { mJobs.push_back(std::move(job)); }
    /** Runs the jobs queued before this call, in order; those answering Again stay for the next call, jobs
        they queue wait for it too. [main] */
    void runAll(KT_ViewMan* viewMan);
    size_t size() const { return mJobs.size(); }

private:
    std::vector<Job> mJobs;
};

} // namespace KT_Exec
