#pragma once
// The plug-in module's one recursive lock. Every pass of the timer work holds
// it (it is the main run loop's pass lock), and so do the VST wrappers'
// non-audio entry points, so the host's calls and the engine's timer work never
// touch an instance's state at once. The audio thread never takes it; the
// private message thread sleeps without it.

#include <functional>
#include <mutex>

namespace platform {
class RunLoop;
}

class KT_ModuleLock {
public:
    /** Takes the lock (recursively). [any but the audio thread] */
    KT_ModuleLock();
    /** As above, through the main loop the caller keeps a share of (RunLoop::sharedMain), not its static owner:
        for a thread that may still wait for the lock while a process that ends destroys that owner. */
    explicit KT_ModuleLock(platform::RunLoop& mainLoop);
    /** Lets go; when this thread's outermost hold ends, a stop of the message thread that waited for it is
        carried out. [the taking thread] */
    ~KT_ModuleLock();
    KT_ModuleLock(const KT_ModuleLock&) = delete;
    KT_ModuleLock& operator=(const KT_ModuleLock&) = delete;

    /** Whether the calling thread holds the lock through a KT_ModuleLock. [any] */
    static bool heldHere() noexcept;

    /** Runs work on the calling thread once its outermost hold ends (before a waiting stop of the message
        thread), or at once when it holds none: for calls out to a host that may wait for another thread which
        itself needs the lock. [any but the audio thread] */
    static void afterRelease(std::function<void()> work);
    /** Makes the calling thread's share of the lock's state now rather than when its first hold ends: that state
        has a destructor, whose registration with the C library takes the loader's lock and from then on keeps the
        module mapped until the thread ends. [a thread of the module's own, as it starts] */
    static void prepareThisThread();

private:
    // Let go of as taken: a thread left waiting for it at exit gets it after the main loop's static owner is gone.
    std::recursive_mutex& mLock;
};
