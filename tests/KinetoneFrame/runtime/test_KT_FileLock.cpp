/*
 * Checks a lock built on a file, between objects in one process and between processes made with
 * fork. An object is bound to a path, takes the lock at once or within a time limit, and gives it
 * back on unlock or destruction. The file itself stays behind and says nothing about whether the
 * lock is held.
 */
#include "KT_FileLock.h"

#include "../../support/TestHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using kt_test::TestHome;

TEST(KT_FileLock, OneHolderAtATime)
{
    TestHome t;
    const std::string path = (t.root() / "db.lock").string();
    KT_FileLock first(path), second(path);
    EXPECT_TRUE(first.lock());
    EXPECT_FALSE(second.lock());
    EXPECT_FALSE(first.lock()); // already held: false, still held
    EXPECT_TRUE(first.isLocked());
    EXPECT_FALSE(second.isLocked());

    // Another process is shut out as well.
    const pid_t child = fork();
    // The child reports through its exit code, 0 meaning it was refused. It leaves with _exit so
    // that it does not run the test program's own exit handling.
    if (child == 0) {
        KT_FileLock other(path);
        _exit(other.lock() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    first.unlock();
    EXPECT_FALSE(first.isLocked());
    first.unlock(); // a second unlock does nothing
    EXPECT_TRUE(second.lock());
}

// A bounded wait: the lock is had once the other process lets go, and refused when it holds on past the time.
TEST(KT_FileLock, LockWithinWaitsForAnotherProcessToLetGo)
{
    TestHome t;
    const std::string path = (t.root() / "prefs.lock").string();
    // One pipe tells the parent that the child has the lock, the other tells the child to end.
    // Without the first, the parent could try before the lock was taken.
    int held[2], letGo[2];
    ASSERT_EQ(pipe(held), 0);
    ASSERT_EQ(pipe(letGo), 0);
    const pid_t child = fork();
    if (child == 0) {
        KT_FileLock lock(path);
        char byte = lock.lock() ? 1 : 0;
        [[maybe_unused]] ssize_t w = write(held[1], &byte, 1);
        [[maybe_unused]] ssize_t r = read(letGo[0], &byte, 1); // holds until told
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(held[0], &byte, 1), 1);
    ASSERT_EQ(byte, 1);
    KT_FileLock waiter(path);
    EXPECT_FALSE(waiter.lockWithin(0.02)) << "still held when the time ran out";
    ASSERT_EQ(write(letGo[1], &byte, 1), 1);
    // The 600 is only an upper limit; the wait ends when the child exits.
    EXPECT_TRUE(waiter.lockWithin(600)) << "had once the holder let go";
    int status = 0;
    waitpid(child, &status, 0);
    for (int fd : { held[0], held[1], letGo[0], letGo[1] })
        close(fd);
}

// If the file were removed, one process could hold the deleted file while another locked a new one
// of the same name.
TEST(KT_FileLock, UnlockKeepsTheFileSoNoTwoHoldersCanArise)
{
    TestHome t;
    const std::filesystem::path path = t.root() / "db.lock";
    {
        KT_FileLock lock(path.string());
        ASSERT_TRUE(lock.lock());
    }
    EXPECT_TRUE(std::filesystem::exists(path));
    KT_FileLock again(path.string());
    EXPECT_TRUE(again.lock());
}

TEST(KT_FileLock, StaleFileOfAnEndedProcessIsReused)
{
    TestHome t;
    const std::string path = (t.root() / "db.lock").string();
    const pid_t child = fork();
    if (child == 0) {
        KT_FileLock lock(path);
        lock.lock();
        // No destructor runs here, so the lock is released by the system as the process ends.
        _exit(0); // ends without unlocking
    }
    int status = 0;
    waitpid(child, &status, 0);
    KT_FileLock lock(path);
    EXPECT_TRUE(lock.lock());
}

TEST(KT_FileLock, PermissionsAreSetTo0644)
{
    TestHome t;
    const std::filesystem::path path = t.root() / "db.lock";
    TestHome::writeFile(path, "");
    // Starts from a narrower mode, so 0644 must come from taking the lock and not from creating
    // the file.
    chmod(path.c_str(), 0600);
    KT_FileLock lock(path.string());
    EXPECT_TRUE(lock.lock());
    struct stat st{};
    stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    // Missing parent folders are not created; locking just fails.
    KT_FileLock nowhere((t.root() / "missing/dir/x.lock").string());
    EXPECT_FALSE(nowhere.lock());
}
