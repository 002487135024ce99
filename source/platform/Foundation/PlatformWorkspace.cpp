#include "PlatformWorkspace.h"

#include "PlatformURL.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace platform {
namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Whether a program of that name can be started from PATH.
bool onPath(const std::string& program)
{
    std::stringstream dirs(environment("PATH"));
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (dir.empty())
            continue;
        const std::string candidate = dir + "/" + program;
        struct stat st {};
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

// Starts a program with an argument vector, never through a shell: no path or text can be read as shell
// syntax. The pid, or 0 when it could not be started.
pid_t start(std::vector<std::string> arguments)
{
    if (arguments.empty())
        return 0;
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return 0;
    return pid;
}

int waitFor(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Starts a program and reaps it without blocking the caller.
bool startDetached(std::vector<std::string> arguments)
{
    const pid_t pid = start(std::move(arguments));
    if (!pid)
        return false;
    std::thread([pid] { waitFor(pid); }).detach();
    return true;
}

// "xdg-open <url>"; paths travel as escaped file URLs, so no path can be read as an option.
bool startOpener(const URL& url)
{
    if (url.empty())
        return false;
    return startDetached({ "xdg-open", url.absoluteString() });
}

bool hasSessionBus()
{
    if (!environment("DBUS_SESSION_BUS_ADDRESS").empty())
        return true;
    const std::string runtime = environment("XDG_RUNTIME_DIR");
    struct stat st {};
    return !runtime.empty() && stat((runtime + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// A GVariant text literal of the string: single-quoted, with quotes and backslashes escaped.
std::string variantString(const std::string& text)
{
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "'";
}

// The words of an editor setting ("code --wait"), split at white space: the setting names a program and its
// options, it is not shell text.
std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

} // namespace

bool selectFile(const std::string& file, const std::string& rootFolder)
{
    if (rootFolder.empty())
        return false;
    const URL folder = URL::fileURLWithPath(rootFolder, true);
    if (file.empty() || !hasSessionBus() || !onPath("gdbus"))
        return startOpener(folder);
    // The file manager that offers org.freedesktop.FileManager1 selects the item in its folder's window;
    // where no one offers it (the call fails), the folder opens as before.
    const URL item = URL::fileURLWithPath(std::filesystem::absolute(file).string());
    // Appended rather than "[" + ...: GCC 12 at -O3 warns (-Wrestrict) about the insert at the front.
    std::string items = "[";
    items += variantString(item.absoluteString());
    items += "]";
    const pid_t pid = start({ "gdbus", "call", "--session", "--timeout", "5", "--dest", "org.freedesktop.FileManager1",
        "--object-path", "/org/freedesktop/FileManager1", "--method", "org.freedesktop.FileManager1.ShowItems",
        items, "''" });
    if (!pid)
        return startOpener(folder);
    std::thread([pid, folder] {
        if (waitFor(pid) != 0)
            startOpener(folder);
    }).detach();
    return true;
}

bool openURL(const URL& url)
{
    return startOpener(url);
}

bool openTextFileForEditing(const std::string& path)
{
    if (path.empty())
        return false;
    const std::string absolute = std::filesystem::absolute(path).string();
    const bool desktop = !environment("DISPLAY").empty() || !environment("WAYLAND_DISPLAY").empty();
    if (desktop && onPath("xdg-open"))
        return startOpener(URL::fileURLWithPath(absolute, false));
    std::vector<std::string> editor = words(environment("VISUAL"));
    if (editor.empty())
        editor = words(environment("EDITOR"));
    if (!desktop || editor.empty())
        return false;
    // A terminal editor needs a terminal: the desktop's terminal runs the editor's words and the path as its
    // command (the path is absolute, so it cannot read as an option).
    for (const char* terminal : { "x-terminal-emulator", "xterm" }) {
        if (!onPath(terminal))
            continue;
        std::vector<std::string> command { terminal, "-e" };
        command.insert(command.end(), editor.begin(), editor.end());
        command.push_back(absolute);
        return startDetached(std::move(command));
    }
    return false;
}

} // namespace platform
