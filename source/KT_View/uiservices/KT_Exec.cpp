/*
 * Runs queued jobs in batches, one batch per call.
 */
#include "KT_Exec.h"

namespace KT_Exec {

void JobList::runAll(KT_ViewMan* viewMan)
{
    if (mJobs.empty())
        return;
    // Swapped out first: a job may call add(), which would otherwise grow the vector being
    // iterated.
    std::vector<Job> running;
    running.swap(mJobs);
    std::vector<Job> again;
    for (Job& job : running)
        if (job.run && job.run(viewMan) == Repeat::Again)
            again.push_back(std::move(job));
    // Jobs queued meanwhile follow those that repeat.
    again.insert(again.end(), std::make_move_iterator(mJobs.begin()), std::make_move_iterator(mJobs.end()));
    mJobs.swap(again);
}

} // namespace KT_Exec
