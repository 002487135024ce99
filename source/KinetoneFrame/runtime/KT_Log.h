#pragma once
// The framework's one diagnostic channel. Messages are formatted by the
// framework's own printf engine and written as plain text (no prefix, no time
// stamp) to "Brindlesky.log" on the Desktop when the user has put that file
// there, or inside a Desktop folder "y-zo-log" when that exists, else to
// standard error. The first 100,001 messages of a process are written.
#include "KT_PrintArgs.h"

#include <cstdint>
#include <cstdio>
#include <string>

/** How much a message matters, chosen where it is written. Inside a host (KT_LogHost.h) only warnings and
    errors reach standard error; outside one, and in the log file, every message does alike. */
enum class KT_LogLevel {
    info,    // what the code did, and conditions that are normal (a first run: nothing stored yet)
    warning, // something unexpected the code works round
    error,   // a failure: something asked for was not done
};

namespace KT_STD {

/** Counts, opens the log on the first message and writes one message. [any] Never throws: a format
    that does not fit its arguments is written as far as it goes, followed by an "ERROR debugPrint" line. */
void writeLog(const char* format, KT_PrintArgs arguments, KT_LogLevel level = KT_LogLevel::info) noexcept;

/** Forms folder/"Brindlesky.log" into path, reports it on standard error and opens it ("w" when forWriting,
    else "r"). [main] Returns null when the file cannot be opened. */
std::FILE* openLogFile(const std::string& folder, std::string& path, bool forWriting);

/** Logs the current call stack (at most 128 frames), one message per frame. [any] Logs nothing when the
    stack cannot be symbolised. */
void printBacktrace();

/** The text of the exception being handled: what() of a std::exception, a thrown C string (a failed
    KT_ASSERT) as it stands, else "unknown exception". [any] Only inside a catch block; the text lives as long
    as the exception. */
const char* currentExceptionText() noexcept;

/** Logs "<where>: caught exception: <text>" as an error, for the exception being handled. [any] Only inside a
    catch block. Never throws. */
void logCurrentException(const char* where) noexcept;

/** Runs work on the calling thread and answers what it returns; whatever it throws (a thrown C string as much
    as a std::exception) is logged once (logCurrentException) and answered with failure instead. For every entry
    point a host calls that answers something. [any] The catch allocates nothing and takes no lock (as
    debugPrint), so audio-thread entries use it too. */
template <class Result, class Work>
Result answerCatchingExceptions(const char* where, Result failure, Work&& work) noexcept
{
    try {
        return work();
    } catch (...) {
        logCurrentException(where);
        return failure;
    }
}

/** Runs work on the calling thread; whatever it throws is logged (logCurrentException) and goes no further.
    For every place where a host's thread or a thread of ours calls into the framework. [any] False when
    something was thrown. */
template <class Work>
bool runCatchingExceptions(const char* where, Work&& work) noexcept
{
    return answerCatchingExceptions(where, false, [&work] {
        work();
        return true;
    });
}

/** The process id. [any] */
int getProcessID();

/** The host clock in ticks (nanoseconds here; convert with platform::timebase). [any] */
uint64_t absoluteTime();

} // namespace KT_STD

/** Logs one printf-style message through the framework's format engine, at the info level. [any] Never throws;
    takes no lock and allocates nothing after the first message (a %S argument excepted). */
template <class... A>
void debugPrint(const char* format, const A&... args) noexcept
{
    KT_PrintArgs list;
    KT_STD::detail::fillPrintArgs(list, args...);
    KT_STD::writeLog(format, list);
}

/** As above, at the given level. [any] */
template <class... A>
void debugPrint(KT_LogLevel level, const char* format, const A&... args) noexcept
{
    KT_PrintArgs list;
    KT_STD::detail::fillPrintArgs(list, args...);
    KT_STD::writeLog(format, list, level);
}

/** Logs "Assert failed at <file> line <n>: \"<cond>\"" and throws that text (const char*). */
#define KT_ASSERT(cond)                                                                          \
    do {                                                                                         \
        if (!(cond)) {                                                                           \
            static const char* const ktAssertText_ =                                             \
                "Assert failed at " __FILE__ " line " KT_ASSERT_STR(__LINE__) ": \"" #cond "\""; \
            debugPrint(KT_LogLevel::error, "%s", ktAssertText_);                                 \
            throw ktAssertText_;                                                                 \
        }                                                                                        \
    } while (0)
#define KT_ASSERT_STR2(x) #x
#define KT_ASSERT_STR(x) KT_ASSERT_STR2(x)
