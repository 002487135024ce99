/*
 * Finds the standard folders of a kind for the user, the machine or both. searchPathForDirectories
 * takes a base folder from the XDG variables or their defaults, and inDataFolder appends the part
 * that belongs to the requested kind. The user's desktop and downloads take another path, through
 * the user-dirs.dirs file. Between the helpers an empty string means "no such folder", and it ends
 * as an empty list. Nothing is cached, so a changed environment shows at the next call.
 */
#include "PlatformFolders.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

namespace platform {
namespace {

std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// The XDG variables only count when they hold an absolute path.
std::string absoluteEnv(const char* name)
{
    std::string v = env(name);
    return (!v.empty() && v[0] == '/') ? v : std::string();
}

std::string dataHome()
{
    std::string v = absoluteEnv("XDG_DATA_HOME");
    if (!v.empty())
        return v;
    const std::string home = homeFolder();
    // Without a home the result stays empty; appending anyway would give "/.local/share" at the
    // root.
    return home.empty() ? std::string() : home + "/.local/share";
}

// The absolute entries of XDG_DATA_DIRS in order; the base directory default when it names none.
std::vector<std::string> dataDirs()
{
    const std::string dirs = env("XDG_DATA_DIRS");
    std::vector<std::string> found;
    size_t start = 0;
    // "/a:b:/c" (size 7) gives "/a" from 0, drops the relative "b" from 3, gives "/c" from 5, and
    // ends with start at 8.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string entry = dirs.substr(start, end - start);
        if (!entry.empty() && entry[0] == '/')
            found.push_back(entry);
        start = end + 1;
    }
    if (found.empty())
        found = { "/usr/local/share", "/usr/share" };
    return found;
}

std::string firstDataDir()
{
    // front() needs an element, which the defaults in dataDirs guarantee.
    return dataDirs().front();
}

std::string inDataFolder(SearchPathDirectory directory, const std::string& data)
{
    if (data.empty())
        return {};
    switch (directory) {
    case SearchPathDirectory::ApplicationSupport: return data;
    case SearchPathDirectory::Library: return data + "/Library";
    case SearchPathDirectory::Documentation: return data + "/doc";
    case SearchPathDirectory::Desktop:
    case SearchPathDirectory::Downloads: break; // only users have these, and only one each
    }
    return {};
}

// One entry of user-dirs.dirs (XDG_DESKTOP_DIR="$HOME/Desktop"); the only
// expansion the format allows is a leading $HOME.
std::string userDir(const char* key, const char* fallbackName)
{
    const std::string home = homeFolder();
    if (home.empty())
        return {};
    std::string config = absoluteEnv("XDG_CONFIG_HOME");
    if (config.empty())
        config = home + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    const std::string prefix = std::string(key) + "=\"";
    while (std::getline(in, line)) {
        // The size test makes the closing quote a character of its own. A line that stops right
        // after the opening quote also ends in '"', and the length computed below would wrap
        // around.
        if (line.compare(0, prefix.size(), prefix) != 0 || line.size() < prefix.size() + 1 || line.back() != '"')
            continue;
        std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        // An entry that names the home folder itself does not count, and the search goes on with
        // the next line.
        if (!value.empty() && value[0] == '/' && value != home && value != home + "/")
            return value;
    }
    // As xdg-user-dir does: a variable of that name in the environment comes next.
    const std::string fromEnv = absoluteEnv(key);
    if (!fromEnv.empty())
        return fromEnv;
    return home + "/" + fallbackName;
}

} // namespace

std::string homeFolder()
{
    std::string home = env("HOME");
    if (!home.empty())
        return home;
    passwd pw{};
    passwd* found = nullptr;
    char buffer[4096];
    // getpwuid_r also returns 0 when the user has no entry, so found has to be tested too. pw_dir
    // points into buffer and is copied into the returned string before buffer goes away.
    if (getpwuid_r(getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

std::vector<std::string> searchPathForDirectories(SearchPathDirectory directory, SearchPathDomain domain)
{
    std::string folder;
    if (domain == SearchPathDomain::All) {
        // The user's folder comes first, so it wins in a search. Desktop and Downloads get nothing
        // from the loop below.
        std::vector<std::string> folders = searchPathForDirectories(directory, SearchPathDomain::User);
        for (const std::string& data : dataDirs())
            if (std::string f = inDataFolder(directory, data); !f.empty())
                folders.push_back(std::move(f));
        return folders;
    }
    if (domain == SearchPathDomain::User) {
        switch (directory) {
        case SearchPathDirectory::Desktop: folder = userDir("XDG_DESKTOP_DIR", "Desktop"); break;
        case SearchPathDirectory::Downloads: folder = userDir("XDG_DOWNLOAD_DIR", "Downloads"); break;
        default: folder = inDataFolder(directory, dataHome()); break;
        }
    } else if (domain == SearchPathDomain::Local) {
        // Local gives just the first machine-wide folder; Network matches no branch, so its list
        // is empty.
        folder = inDataFolder(directory, firstDataDir());
    }
    if (folder.empty())
        return {};
    return {folder};
}

} // namespace platform
