#pragma once
// The framework's console lines: the few messages that go to standard output
// rather than the log. Inside a plug-in module they go to the log instead: a
// host may read the plug-in's standard output (a scanner talks to its parent
// over it), so a plug-in writes nothing there. Tools and tests print as is.

namespace KT_STD {

/** From now on console lines go to the log (true) or to standard output. The plug-in module sets it when it
    is loaded. [any] */
void setConsoleToLog(bool toLog) noexcept;
/** [any] */
bool consoleGoesToLog() noexcept;
/** printf to standard output, or one log message of the text without its trailing line feed. [any] */
void consolePrintf(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));
/** puts: the text and a line feed, or one log message of the text. [any] */
void consolePuts(const char* text) noexcept;
/** Flushes standard output; nothing while the lines go to the log. [any] */
void consoleFlush() noexcept;

} // namespace KT_STD
