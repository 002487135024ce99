#pragma once
// Runs a program as a child process, its standard output and error each into a file of the caller's folder, and
// waits for it: for tests of what a program (or a plug-in inside a host's process) leaves on those streams.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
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

} // namespace kt_test
