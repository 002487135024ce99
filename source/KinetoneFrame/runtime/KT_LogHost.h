#pragma once
// The log inside a host. The host's terminal is not the plug-in's: once the
// plug-in module says it is inside a host, only messages written at the
// warning or error level (KT_LogLevel) go to standard error, and the whole log
// goes to the Desktop file or folder the user made for it (KT_Log.h) or, when
// there is neither, to $XDG_STATE_HOME/y-zo/Brindlesky.log
// (~/.local/state/y-zo). The environment variable BRINDLESKY_LOG=stderr keeps
// the whole log on standard error, as outside a host.
namespace KT_STD {

/** The plug-in module's log (true): warnings and errors alone on standard error, the rest in the log file. Set before the
    first message; the log decides where it goes when it opens. [any] */
void setLogInsideHost(bool insideHost) noexcept;

} // namespace KT_STD
