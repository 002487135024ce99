#pragma once
// The fuzz targets' private home folder: no input ever reaches the user's
// folders, and the log stays on standard error, which the runner closes.
#include <boost/filesystem.hpp>

#include <cstdlib>
#include <string>

namespace kt_fuzz {

/** The process's own home folder (created on first use, removed at exit; never destroyed before that). */
inline const std::string& home()
{
    static const std::string* const path = [] {
        char pattern[] = "/tmp/kt_fuzz_XXXXXX";
        const char* dir = mkdtemp(pattern);
        auto* made = new std::string(dir ? dir : "/tmp");
        setenv("HOME", made->c_str(), 1);
        setenv("XDG_DESKTOP_DIR", (*made + "/Desktop").c_str(), 1);
        setenv("XDG_DATA_HOME", (*made + "/.local/share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (*made + "/.config").c_str(), 1);
        setenv("XDG_DATA_DIRS", (*made + "/usr/local/share").c_str(), 1);
        if (dir)
            std::atexit([] {
                boost::system::error_code ec;
                boost::filesystem::remove_all(home(), ec);
            });
        return made;
    }();
    return *path;
}

} // namespace kt_fuzz
