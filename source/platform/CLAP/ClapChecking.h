#pragma once
// How the CLAP helper layer treats misuse it detects, and the interface through
// which it reports it.

#include "ClapExtensions.h"

namespace clap::helpers {

/** What happens after a detected misuse has been reported. */
enum class MisbehaviourHandler {
    Ignore = 0, // report and carry on with the safe answer: what a plug-in in a user's host does
    Terminate = 1, // report, then abort the process: for hunting host or plug-in faults during development
};

/** How much the helpers check. Whatever the level, a call that would leave the plug-in in an unsafe state
    (process before activate, a second activate, destroy while active) is refused or put right. */
enum class CheckingLevel {
    None = 0, // refuse unsafe calls silently
    Minimal = 1, // also report call-order faults
    Maximal = 2, // also report wrong threads (through the host's thread check), unknown parameter ids in host
                 // events and implausible parameter descriptions of our own
};

/** Receives the helpers' misuse reports. */
class MisuseReporter {
public:
    /** Reports one misuse (severity CLAP_LOG_HOST_MISBEHAVING or CLAP_LOG_PLUGIN_MISBEHAVING). [any] Never
        throws. */
    virtual void reportMisuse(clap_log_severity severity, const char* message) noexcept = 0;

protected:
    ~MisuseReporter() = default;
};

} // namespace clap::helpers
