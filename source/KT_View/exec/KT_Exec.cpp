/*
 * Runs one timer pass over the queued jobs. A first scan counts the coalescing jobs and collects
 * the release signals per tag, then each job is run, dropped or put back for the next pass.
 */
#include "KT_Exec.h"

#include "KT_Log.h"

#include <exception>
#include <unordered_map>
#include <unordered_set>

namespace KT_Exec {

namespace {

void run(Job& job, std::vector<Job>& list, KT_ViewMan* viewMan)
{
    if (!job.action) {
        debugPrint(KT_LogLevel::error, "ERROR: a queued job without an action (mode %d) was dropped", job.mode);
        return;
    }
    Repeat result = Done;
    try {
        result = job.action(viewMan);
    } catch (const std::exception& e) {
        // An action must not end the editor's timer: the job is dropped.
        debugPrint(KT_LogLevel::error, "ERROR: a queued job failed and was dropped: %s", e.what());
        return;
    } catch (...) {
        debugPrint(KT_LogLevel::error, "ERROR: a queued job failed and was dropped");
        return;
    }
    // The job keeps its mode and tag, so one that waits for a release needs a new signal before it
    // runs again.
    if (result == Again)
        list.push_back(std::move(job));
}

} // namespace

void runJobs(std::vector<Job>& list, KT_ViewMan* viewMan)
{
    if (list.empty())
        return;
    std::unordered_map<const void*, int> newestCount;
    std::unordered_set<const void*> released;
    // Scanned before anything runs, so a release signal also frees jobs queued ahead of it. Null
    // counts as a tag like any other.
    for (const Job& job : list) {
        if (job.mode == kNewest || job.mode == kNewestReleased)
            ++newestCount[job.tag];
        else if (job.mode == kRelease)
            released.insert(job.tag);
    }
    // Actions may add to the list while they run; looping over a separate vector keeps those
    // additions from invalidating the iteration.
    std::vector<Job> taken;
    taken.swap(list);
    for (Job& job : taken) {
        switch (job.mode) {
        case kRunNext:
            run(job, list, viewMan);
            break;
        case kNewest:
            // The count is the number of such jobs still to come, this one included. With three of
            // one tag it goes 3, 2, 1: the first two are dropped and the third runs.
            if (newestCount[job.tag] == 1)
                run(job, list, viewMan);
            else
                --newestCount[job.tag];
            break;
        case kReleased:
            if (released.count(job.tag))
                run(job, list, viewMan);
            else
                list.push_back(std::move(job));
            break;
        case kNewestReleased:
            if (newestCount[job.tag] != 1)
                --newestCount[job.tag];
            else if (released.count(job.tag))
                run(job, list, viewMan);
            else
                list.push_back(std::move(job));
            break;
        default: // release signals and unknown modes
            break;
        }
    }
}

} // namespace KT_Exec
