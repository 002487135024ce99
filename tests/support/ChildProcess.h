#pragma once
// Runs a program as a child process, its standard output and error each into a file of the caller's folder, and
// waits for it: for tests of what a program (or a plug-in inside a host's process) leaves on those streams.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace kt_test {

struct ChildResult {
    int status = -1; // the exit code; -1 when the program could not start or did not exit normally
    std::string out, err;
};

inline std::string readWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/** Runs arguments[0] with the arguments in the environment given (this process's when empty); its output goes
    to folder/child.out and child.err. */
inline ChildResult runChild(std::vector<std::string> arguments, const std::filesystem::path& folder,
                            std::vector<std::string> environment = {})
{
    std::vector<char*> argv, envp;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::filesystem::path out = folder / "child.out", err = folder / "child.err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ChildResult result;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment.empty() ? environ : envp.data()) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            result.status = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = readWholeFile(out);
    result.err = readWholeFile(err);
    return result;
}

/** How a forked child that ran body ended, and what it wrote to its standard error. */
struct ChildEnd {
    bool ended = false; // false: killed after a minute
    int status = 0;     // as waitpid gives it
    std::string log;
};

/** Forks, runs body in the child with its standard error into a file of the given folder, and waits for the child
    to end (a minute at most). Body ends the child; if it returns, the child ends with status 9. */
inline ChildEnd runInAChild(const std::function<void()>& body, const std::filesystem::path& folder)
{
    const std::string logPath = (folder / "child.log").string();
    const pid_t child = fork();
    if (child < 0)
        return {};
    if (child == 0) {
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (log < 0 || dup2(log, STDERR_FILENO) < 0)
            _exit(2);
        body();
        _exit(9);
    }
    ChildEnd end;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!(end.ended = waitpid(child, &end.status, WNOHANG) == child) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (!end.ended) {
        kill(child, SIGKILL);
        waitpid(child, &end.status, 0);
    }
    end.log = readWholeFile(logPath);
    return end;
}

/** The child ended by itself with status 0. */
inline void expectExitedWithZero(const ChildEnd& end)
{
    ASSERT_TRUE(end.ended) << "the process did not end; its log:\n" << end.log;
    ASSERT_TRUE(WIFEXITED(end.status)) << end.log;
    EXPECT_EQ(WEXITSTATUS(end.status), 0) << end.log;
}

/** The process's data size in bytes, as the kernel holds it against RLIMIT_DATA (0 when unknown). */
inline size_t dataSize()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmData:", 0) != 0)
            continue;
        const size_t digits = line.find_first_of("0123456789");
        size_t kilobytes = 0;
        if (digits != std::string::npos)
            std::from_chars(line.data() + digits, line.data() + line.size(), kilobytes);
        return kilobytes * 1024;
    }
    return 0;
}

/** Limits the data size of this process (a child's: what it takes stays taken) to what it uses and room bytes
    more; false when it cannot. Blocks earlier work gave back to the heap would serve allocations without the
    process growing: they are taken first, a block at a time, until one more makes the process grow. */
inline bool limitDataSize(size_t room)
{
    const size_t start = dataSize();
    for (int taken = 0; start > 0 && dataSize() == start && taken < 512; ++taken)
        if (!std::malloc(size_t(1) << 20))
            break;
    const size_t used = dataSize();
    rlimit limit {};
    if (used == 0 || getrlimit(RLIMIT_DATA, &limit) != 0 || limit.rlim_max < used + room)
        return false;
    limit.rlim_cur = used + room;
    return setrlimit(RLIMIT_DATA, &limit) == 0;
}

} // namespace kt_test
