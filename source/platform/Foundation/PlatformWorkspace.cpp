#include "PlatformWorkspace.h"

#include "PlatformURL.h"

#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace platform {
namespace {

// Starts "xdg-open <url>" without a shell; paths travel as escaped file URLs,
// so no path can be read as an option or as shell syntax.
bool startOpener(const URL& url)
{
    if (url.empty())
        return false;
    std::string program = "xdg-open";
    std::string argument = url.absoluteString();
    std::vector<char*> argv{program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    // Reap the opener without blocking the caller.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

} // namespace

bool selectFile(const std::string& file, const std::string& rootFolder)
{
    (void)file;
    if (rootFolder.empty())
        return false;
    return startOpener(URL::fileURLWithPath(rootFolder, true));
}

bool openURL(const URL& url)
{
    return startOpener(url);
}

} // namespace platform
