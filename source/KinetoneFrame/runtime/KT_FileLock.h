#pragma once
// An advisory lock on a separate lock file, taken without waiting or within a
// bounded wait: only one holder at a time in any process of the machine (and
// among objects of one process). The object has no mutex; its owner
// serialises the calls.
#include <string>

class KT_FileLock {
public:
    /** A lock on the given lock-file path; not held yet. [any] */
    explicit KT_FileLock(std::string path);
    /** Releases the lock when held. */
    virtual ~KT_FileLock();
    KT_FileLock(const KT_FileLock&) = delete;
    KT_FileLock& operator=(const KT_FileLock&) = delete;

    /** Takes the lock without waiting; true when this object now holds it. [any] False, changing nothing, when already held here, held elsewhere or the file cannot be opened. */
    bool lock();
    /** Takes the lock, trying again after short pauses while another holder has it, for at most the given
        seconds. [any] False as lock() is, or when the time ran out. */
    bool lockWithin(double seconds);
    /** True while this object holds the lock. [any] */
    bool isLocked() const noexcept { return mFd >= 0; }
    /** Releases the lock; the lock file stays for the next holder. [any] Nothing happens when not held. */
    void unlock() noexcept;

private:
    std::string mPath;
    int mFd = -1;
};
