#include "KT_Log.h"

#include "KT_DataFolders.h"
#include "KT_LogHost.h"
#include "KT_LogRestart.h"
#include "KT_NumberText.h"
#include "KT_PrintEngine.h"
#include "KT_PrintToFileOrLog.h"
#include "KT_Printf.h"
#include "PlatformClock.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <execinfo.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kMessageLimit = 100000; // more than this many accepted: drop
constexpr int kPieceSize = 512;
constexpr int kPieceBreak = 251;
constexpr const char* kDataFileName = "Brindlesky.data";
constexpr const char* kOptInFolder = "y-zo-log";
// Doubles from here on round to infinity in single precision.
constexpr double kFloatOverflow = 0x1.ffffffp127;

std::atomic<int> sMessageCount{0};
std::atomic<bool> sInsideHost{false};
// Decided when the log opens: only warnings reach standard error (inside a host, unless asked otherwise).
std::atomic<bool> sQuietStderr{false};

// The open step runs once, on the first accepted message. Later messages see
// state 2 through one atomic load; messages that arrive while another thread
// opens wait for it, and a message logged by the open step itself goes to
// standard error.
enum : int { kNotOpened, kOpening, kOpened };
std::atomic<int> sOpenState{kNotOpened};
std::atomic<std::thread::id> sOpener{};
std::FILE* sStream = nullptr;

bool acceptMessage()
{
    int n = sMessageCount.load(std::memory_order_relaxed);
    do {
        if (n > kMessageLimit)
            return false;
    } while (!sMessageCount.compare_exchange_weak(n, n + 1, std::memory_order_relaxed));
    return true;
}

std::string logFileName()
{
    const std::string data = kDataFileName;
    return data.substr(0, data.rfind('.')) + ".log";
}

// The log file the user put on the Desktop (or the Desktop folder for it), null when there is none. What the
// search found is told in notes; opened names the file opened.
std::FILE* openDesktopLog(std::string& notes, std::string& opened)
{
    // The user's Desktop (kind 11, user domain). Logging never creates it.
    const auto found = SFindProductDirectory(11, 0, nullptr, kFolderMustExist);
    if (!found || found->empty())
        return nullptr;
    const std::string desktop = found->string();
    std::string path;
    std::FILE* probe = KT_STD::openLogFile(desktop, path, false);
    notes += "checking deskTopFile at: " + path + "\n";
    if (probe) {
        std::fclose(probe);
        std::FILE* stream = std::fopen(path.c_str(), "w"); // each process starts a fresh log
        notes += "deskTopFile found at: " + path + "\n";
        if (!stream)
            notes += "deskTopFile write protected\n";
        opened = path;
        return stream;
    }
    const std::string folder = desktop + "/" + kOptInFolder;
    struct stat st{};
    if (lstat(folder.c_str(), &st) != 0)
        return nullptr;
    std::FILE* stream = KT_STD::openLogFile(folder, path, true);
    notes += "no deskTopFile found\n";
    opened = path;
    return stream;
}

// The plug-in's own log file when the user asked for none: $XDG_STATE_HOME/y-zo/Brindlesky.log (an absolute
// XDG_STATE_HOME only, else ~/.local/state), its folders made. Null without a home or where it cannot be written.
std::FILE* openStateLog(std::string& opened)
{
    std::string state;
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && xdg[0] == '/')
        state = xdg;
    else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        state = std::string(home) + "/.local/state";
    else
        return nullptr;
    std::string folder = state + "/y-zo";
    // The state folder, its parent and y-zo are made as needed: a fresh home may have none of them.
    for (const std::string& level : { state.substr(0, state.rfind('/')), state, folder })
        if (!level.empty())
            mkdir(level.c_str(), 0700);
    std::string path;
    std::FILE* stream = KT_STD::openLogFile(folder, path, true);
    opened = path;
    return stream;
}

bool wholeLogOnStderr()
{
    const char* asked = std::getenv("BRINDLESKY_LOG");
    return asked && std::strcmp(asked, "stderr") == 0;
}

std::FILE* openStep()
{
    const bool quiet = sInsideHost.load() && !wholeLogOnStderr();
    sQuietStderr.store(quiet); // before the search: what the search itself logs follows the same rule
    std::string notes, opened;
    std::FILE* stream = openDesktopLog(notes, opened);
    if (!stream && quiet)
        stream = openStateLog(opened);
    // A host's terminal is told nothing of the search; the file itself starts with its own name.
    if (!quiet)
        std::fputs(notes.c_str(), stderr);
    else if (stream)
        std::fprintf(stream, "log path:'%s'\n", opened.c_str());
    return stream;
}

std::FILE* logStream()
{
    int state = sOpenState.load(std::memory_order_acquire);
    if (state == kOpened)
        return sStream;
    if (state == kNotOpened && sOpenState.compare_exchange_strong(state, kOpening, std::memory_order_acq_rel)) {
        sOpener.store(std::this_thread::get_id());
        try {
            sStream = openStep();
        } catch (...) {
            sStream = nullptr;
        }
        sOpenState.store(kOpened, std::memory_order_release);
        return sStream;
    }
    if (sOpener.load() == std::this_thread::get_id())
        return nullptr;
    while (sOpenState.load(std::memory_order_acquire) != kOpened)
        std::this_thread::yield();
    return sStream;
}

// Collects one message in pieces on the stack and writes each piece as it
// ends (line break or 251 characters), so the message shows unbroken.
struct LogSink {
    static constexpr bool kIsLog = true;

    LogSink(std::FILE* logFile, KT_LogLevel level)
        : stream(logFile), out(logFile ? logFile : (sQuietStderr.load() ? nullptr : stderr)),
          warnings(level != KT_LogLevel::info && sQuietStderr.load() && out != stderr ? stderr : nullptr)
    {
    }

    std::FILE* stream;   // the log file, or null
    std::FILE* out;      // the log file, standard error, or null (a quiet log without a file)
    std::FILE* warnings; // standard error for a warning or an error when the log is quiet there, else null
    char piece[kPieceSize];
    int len = 0;
    bool cutAtLength = false; // the last piece written ended at the length limit

    void put(const char* text, size_t n)
    {
        if (out)
            std::fwrite(text, 1, n, out);
        if (warnings)
            std::fwrite(text, 1, n, warnings);
    }
    void putLineFeed()
    {
        if (out)
            std::fputc('\n', out);
        if (warnings)
            std::fputc('\n', warnings);
    }
    void write()
    {
        if (len > 0)
            put(piece, size_t(len));
        len = 0;
    }
    void add(char c, bool flush)
    {
        piece[len++] = c;
        if (c == '\n' || c == '\r' || len >= kPieceBreak) {
            cutAtLength = c != '\n' && c != '\r';
            write();
            if (flush && stream)
                std::fflush(stream);
        }
    }
    void formatChar(char c) { add(c, true); }
    void textChar(char c) { add(c, false); }
    void convText(const char* s, int n)
    {
        if (len + n >= kPieceSize) // keeps a run of conversions inside the piece buffer
            write();
        std::memcpy(piece + len, s, size_t(n));
        len += n;
    }
    void checkedNumber(double v, int decimals, const char* check)
    {
        if (std::isnan(v)) {
            convText("NaN", 3);
            debugPrint("test_Float NaN at check %s", check);
            return;
        }
        if (std::fabs(v) >= kFloatOverflow) {
            convText("inf", 3);
            debugPrint("test_Float infinity at check %s", check);
            return;
        }
        const float f = float(v);
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        if (((bits >> 23) & 0xffu) == 0 && (bits & 0x7fffffu) != 0)
            debugPrint("test_Float denormal at check %s", check);
        if (std::fabs(f) > 100000.0f) {
            debugPrint("test_Float BIGZAHL at %s - %s", KT_STD::DecimalText(v, 6).c_str(), check);
        }
        char t[40];
        convText(t, KT_STD::formatDouble(t, &v, decimals));
    }
    void number(double v, int decimals) { checkedNumber(v, decimals, "printfdouble"); }
    void vector(const float* v)
    {
        if (!v) {
            convText("NULL", 4);
            return;
        }
        for (int i = 0; i < 4; ++i) {
            if (i)
                convText(" ", 1);
            checkedNumber(double(v[i]), 2, "logging");
        }
    }
    void finish()
    {
        if (len > 0) {
            const bool lineFeed = piece[len - 1] != '\n';
            write();
            if (lineFeed)
                putLineFeed();
        } else if (cutAtLength) {
            putLineFeed();
        }
        if (stream)
            std::fflush(stream);
    }
};

} // namespace

namespace KT_STD {

void setLogInsideHost(bool insideHost) noexcept
{
    sInsideHost.store(insideHost);
}

void resetLogCount() noexcept
{
    sMessageCount.store(0, std::memory_order_relaxed);
}

void restartLog() noexcept
{
    if (sOpenState.load(std::memory_order_acquire) == kOpened && sStream)
        std::fclose(sStream);
    sStream = nullptr;
    sQuietStderr.store(false);
    sOpenState.store(kNotOpened, std::memory_order_release);
    resetLogCount();
}

void writeLog(const char* format, KT_PrintArgs arguments, KT_LogLevel level) noexcept
{
    if (!acceptMessage())
        return;
    std::FILE* stream = logStream();
    LogSink sink(stream, level);
    if (!format)
        return;
    // A format that asks for more (or other) arguments than it was given ends
    // the message where it stands; the fault is logged, never thrown through
    // the caller (which may be the host's audio thread).
    try {
        engine::run(sink, format, arguments);
        sink.finish();
    } catch (const char* fault) {
        sink.finish();
        debugPrint(KT_LogLevel::error, "ERROR debugPrint: %s in format \"%s\"", fault, format);
    } catch (const std::exception& e) {
        sink.finish();
        debugPrint(KT_LogLevel::error, "ERROR debugPrint: %s in format \"%s\"", e.what(), format);
    } catch (...) {
        sink.finish();
        debugPrint(KT_LogLevel::error, "ERROR debugPrint: exception in format \"%s\"", format);
    }
}

std::FILE* openLogFile(const std::string& folder, std::string& path, bool forWriting)
{
    path = folder + "/" + logFileName();
    if (!sQuietStderr.load()) // a host's terminal is not told
        std::fprintf(stderr, "log path:'%s'\n", path.c_str());
    return std::fopen(path.c_str(), forWriting ? "w" : "r");
}

void printBacktrace()
{
    void* frames[128];
    const int n = backtrace(frames, 128);
    char** lines = backtrace_symbols(frames, n);
    if (!lines)
        return;
    for (int i = 0; i < n; ++i)
        debugPrint("%s", lines[i]);
    std::free(lines);
}

const char* currentExceptionText() noexcept
{
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (const char* text) { // a failed KT_ASSERT
        return text ? text : "";
    } catch (...) {
        return "unknown exception";
    }
}

void logCurrentException(const char* where) noexcept
{
    debugPrint(KT_LogLevel::error, "%s: caught exception: %s", where ? where : "", currentExceptionText());
}

int getProcessID() { return int(getpid()); }

uint64_t absoluteTime() { return platform::absoluteTime(); }

namespace detail {

void printToFileOrLog(KT_LogLevel level, std::FILE* stream, fmt::string_view format, fmt::format_args args) noexcept
{
    try {
        if (stream) {
            fmt::vprint(stream, format, args);
            std::fputc('\n', stream);
        } else {
            const std::string text = fmt::vformat(format, args);
            debugPrint(level, "%s", text.c_str()); // percent signs in the text stay as they are
        }
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "ERROR printToFileOrLog: %s", e.what());
    }
}

} // namespace detail

} // namespace KT_STD
