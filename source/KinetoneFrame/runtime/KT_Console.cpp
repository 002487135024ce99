/*
 * Sends console lines to standard output or to the log, as one shared atomic flag says at the
 * moment of the call.
 */
#include "KT_Console.h"

#include "KT_Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

std::atomic<bool> sToLog { false };

// Room for 1023 characters and the terminator; only text bound for the log is cut to this.
constexpr size_t kLineSize = 1024;

// One log message of a line without its trailing line feeds; a longer text is cut. Allocates nothing.
void logLine(const char* text) noexcept
{
    char line[kLineSize];
    size_t n = strnlen(text, kLineSize - 1);
    std::memcpy(line, text, n);
    // A text of nothing but line ends shrinks to n = 0, and no message is logged.
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
        --n;
    line[n] = '\0';
    const char* message = line;
    if (n > 0)
        debugPrint("%s", message);
}

} // namespace

namespace KT_STD {

void setConsoleToLog(bool toLog) noexcept
{
    sToLog = toLog;
}

bool consoleGoesToLog() noexcept
{
    return sToLog.load();
}

void consolePrintf(const char* format, ...) noexcept
{
    va_list args;
    // The argument list can be walked only once, so each branch formats once and ends the list
    // itself.
    va_start(args, format);
    if (!sToLog.load()) {
        std::vprintf(format, args);
        va_end(args);
        return;
    }
    char line[kLineSize];
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    logLine(line);
}

void consolePuts(const char* text) noexcept
{
    if (!text)
        return;
    if (sToLog.load())
        logLine(text);
    else
        std::puts(text);
}

void consoleFlush() noexcept
{
    if (!sToLog.load())
        std::fflush(stdout);
}

} // namespace KT_STD
