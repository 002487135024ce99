// Every test program runs with a home of its own: before anything else of the program runs, HOME and the XDG
// folder variables point into a fresh folder under TMPDIR, which goes when the program ends. A test that makes no
// home of its own then still never writes into the real user's folders or the machine's (the tests may run as
// root), and a lookup after a test's own home has ended lands here instead of making that home again.
// A program started by a test program keeps the home its parent gave it.
#include "TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* kMarker = "KT_TEST_PROCESS_HOME";

std::string* sFolder = nullptr;
pid_t sOwner = 0;

// Priority 101: before the constructors of every other object in the program, whose statics may read HOME.
__attribute__((constructor(101))) void makeProcessHome()
{
    if (std::getenv(kMarker))
        return;
    try {
        sFolder = new std::string(kt_test::makeTempFolder("kt-process-home").string());
    } catch (...) {
        return; // no temporary folder: the tests that need a home make their own and fail there
    }
    sOwner = getpid();
    const std::string& root = *sFolder;
    setenv(kMarker, root.c_str(), 1);
    std::error_code ec;
    std::filesystem::create_directory(root + "/home", ec);
    setenv("HOME", (root + "/home").c_str(), 1);
    // The user's folders follow HOME, as they do where none of these is set.
    for (const char* name : { "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_DESKTOP_DIR" })
        unsetenv(name);
    // The machine-wide data folders are written only by installs, and by a test that runs as root.
    setenv("XDG_DATA_DIRS", (root + "/usr/local/share:" + root + "/usr/share").c_str(), 1);
}

} // namespace

// The leak checker reads the tests' suppressions (tests/lsan.supp) in every test program, however it is started;
// options given in LSAN_OPTIONS are applied after these.
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" KT_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

namespace {

// A destructor function runs after every static object's destructor, so nothing the program ends with writes
// into the folder after it went. A forked child that exits normally leaves its parent's folder alone.
__attribute__((destructor(101))) void removeProcessHome()
{
    if (sFolder && getpid() == sOwner)
        kt_test::removeTree(*sFolder);
}

} // namespace
