// Inside a host the module writes nothing to standard output: its console lines go to the log. Its log keeps the
// host's standard error for warnings; the rest goes to the log file.
#include "KT_Console.h"
#include "KT_LogHost.h"

namespace {

const bool sConsoleToLog = [] {
    KT_STD::setConsoleToLog(true);
    KT_STD::setLogInsideHost(true);
    return true;
}();

} // namespace
