#pragma once
// What threads the process has, by name, as the kernel lists them; and a wait
// on a condition with a generous bound, for work another thread does.
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace kt_test {

/** Threads of this process whose name is name. */
inline int threadsNamed(const std::string& name)
{
    int count = 0;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name)
            ++count;
    }
    return count;
}

/** The system call the first thread named name waits in, as the kernel numbers it; -1 while it runs, or when there
    is no such thread. */
inline long systemCallOfThreadNamed(const std::string& name)
{
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::string line, call;
        if (!std::getline(comm, line) || line != name)
            continue;
        std::ifstream syscall(task.path() / "syscall");
        long number = -1;
        if (syscall >> call)
            std::from_chars(call.data(), call.data() + call.size(), number);
        return number;
    }
    return -1;
}

/** Waits until condition() holds, at most seconds; true when it came. */
template <class F> bool eventually(F condition, double seconds = 60.0)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

/** The private message thread's name in the plug-in module. */
inline const std::string kMessageThreadName = "KT_MessageLoop";

} // namespace kt_test
