#pragma once
// The log inside a host. The host's terminal is not the plug-in's: once the
// plug-in module says it is inside a host, only warnings (messages whose first
// word is ERROR, ALERT, WARNING or FATAL, in any case, or that start "Assert
// failed") go to standard error, and the whole log goes to the Desktop file or
// folder the user made for it (KT_Log.h) or, when there is neither, to
// $XDG_STATE_HOME/y-zo/Brindlesky.log (~/.local/state/y-zo). The environment
// variable BRINDLESKY_LOG=stderr keeps the whole log on standard error, as
// outside a host.
#include <cstddef>

namespace KT_STD {

/** The plug-in module's log (true): warnings alone on standard error, the rest in the log file. Set before the
    first message; the log decides where it goes when it opens. [any] */
void setLogInsideHost(bool insideHost) noexcept;

/** Whether the message starting with text (n characters) is a warning or worse: its first word, in any case, is
    ERROR, ALERT, WARNING or FATAL, or it starts "Assert failed". [any] */
bool isWarningMessage(const char* text, size_t n) noexcept;

} // namespace KT_STD
