/*
 * Describes the running process, the system and the user's language from /proc, the os-release
 * files, uname and the locale variables. The functions share no state and read their sources anew
 * at each call.
 */
#include "PlatformProcessInfo.h"

#include <cstdlib>
#include <fstream>
#include <sys/utsname.h>

namespace platform {

std::string processName()
{
    std::ifstream in("/proc/self/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

std::string operatingSystemVersionString()
{
    std::string pretty;
    // The second file is read only when the first yields no name.
    for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) {
            if (line.compare(0, 12, "PRETTY_NAME=") != 0)
                continue;
            pretty = line.substr(12);
            // The size test keeps a lone quote from counting as both the opening and the closing
            // one.
            if (pretty.size() >= 2 && (pretty.front() == '"' || pretty.front() == '\'') && pretty.back() == pretty.front())
                pretty = pretty.substr(1, pretty.size() - 2);
            break;
        }
        if (!pretty.empty())
            break;
    }
    utsname u{};
    const bool haveUname = uname(&u) == 0;
    if (pretty.empty())
        pretty = haveUname ? u.sysname : "Linux";
    if (haveUname)
        pretty += std::string(" (") + u.release + ")";
    return pretty;
}

std::string currentLanguageCode()
{
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        // An empty variable counts as unset, so an empty LC_ALL does not hide LANG.
        if (!v || !*v)
            continue;
        std::string locale(v);
        if (locale == "C" || locale == "POSIX" || locale.compare(0, 2, "C.") == 0)
            return "en";
        // "sr@latin" is cut at 2 and gives "sr"; "fr" has no separator, and npos keeps it whole.
        const size_t cut = locale.find_first_of("_.@");
        return locale.substr(0, cut);
    }
    return {};
}

} // namespace platform
