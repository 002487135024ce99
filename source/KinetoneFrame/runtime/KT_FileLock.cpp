#include "KT_FileLock.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

KT_FileLock::KT_FileLock(std::string path)
    : mPath(std::move(path))
{
}

KT_FileLock::~KT_FileLock()
{
    unlock();
}

bool KT_FileLock::lock()
{
    return lockWithin(0);
}

bool KT_FileLock::lockWithin(double seconds)
{
    if (mFd >= 0)
        return false;
    int fd = open(mPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        fd = open(mPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (fchmod(fd, 0644) != 0)
        std::fprintf(stderr, "could not set privileges to file %s error %d\n", mPath.c_str(), errno);
    // flock has no timed wait: a holder in a stopped process must not stop the caller for good.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            close(fd);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    mFd = fd;
    return true;
}

void KT_FileLock::unlock() noexcept
{
    if (mFd < 0)
        return;
    // The file is kept: deleting it would let a waiter that opened the old
    // file and a newcomer that creates a new one both hold "the" lock.
    flock(mFd, LOCK_UN);
    close(mFd);
    mFd = -1;
}
