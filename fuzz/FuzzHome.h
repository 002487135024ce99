#pragma once
// The fuzz targets' private home folder: no input ever reaches the user's
// folders, and the log stays on standard error, which the runner closes.
#include "../tests/support/TempFolder.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace kt_fuzz {

/** The process's own home folder, under TMPDIR (created on first use, removed at exit; never destroyed before
    that). */
inline const std::string& home()
{
    static const std::string* const path = [] {
        std::string made;
        try {
            made = kt_test::makeTempFolder("kt_fuzz").string();
        } catch (const std::exception&) {
        }
        auto* kept = new std::string(made.empty() ? kt_test::tempBase().string() : made);
        setenv("HOME", kept->c_str(), 1);
        setenv("XDG_DESKTOP_DIR", (*kept + "/Desktop").c_str(), 1);
        setenv("XDG_DATA_HOME", (*kept + "/.local/share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (*kept + "/.config").c_str(), 1);
        setenv("XDG_DATA_DIRS", (*kept + "/usr/local/share").c_str(), 1);
        if (!made.empty()) {
            static const pid_t owner = getpid();
            std::atexit([] {
                if (getpid() == owner)
                    kt_test::removeTree(home());
            });
        }
        return kept;
    }();
    return *path;
}

} // namespace kt_fuzz
