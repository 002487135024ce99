// Inside a host the module writes nothing to standard output: its console lines go to the log.
#include "KT_Console.h"

namespace {

const bool sConsoleToLog = [] {
    KT_STD::setConsoleToLog(true);
    return true;
}();

} // namespace
