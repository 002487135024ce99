#include "KT_Log.h"

#include "KT_DataFolders.h"
#include "KT_LogRestart.h"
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

std::FILE* openStep()
{
    // The user's Desktop (kind 11, user domain). Logging never creates it.
    const auto found = SFindProductDirectory(11, 0, nullptr, kFolderMustExist);
    if (!found || found->empty())
        return nullptr;
    const std::string desktop = found->string();
    std::string path;
    std::FILE* probe = KT_STD::openLogFile(desktop, path, false);
    std::fprintf(stderr, "checking deskTopFile at: %s\n", path.c_str());
    if (probe) {
        std::fclose(probe);
        std::FILE* stream = std::fopen(path.c_str(), "w"); // each process starts a fresh log
        std::fprintf(stderr, "deskTopFile found at: %s\n", path.c_str());
        if (!stream)
            std::fprintf(stderr, "deskTopFile write protected\n");
        return stream;
    }
    const std::string folder = desktop + "/" + kOptInFolder;
    struct stat st{};
    if (lstat(folder.c_str(), &st) != 0)
        return nullptr;
    std::FILE* stream = KT_STD::openLogFile(folder, path, true);
    std::fprintf(stderr, "no deskTopFile found\n");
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

    explicit LogSink(std::FILE* logFile) : stream(logFile), out(logFile ? logFile : stderr) {}

    std::FILE* stream; // the log file, or null
    std::FILE* out;    // the log file or standard error
    char piece[kPieceSize];
    int len = 0;
    bool cutAtLength = false; // the last piece written ended at the length limit

    void write()
    {
        if (len > 0)
            std::fwrite(piece, 1, size_t(len), out);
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
            char text[128];
            std::snprintf(text, sizeof text, "%f - %s", v, check);
            debugPrint("test_Float BIGZAHL at %s", text);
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
                std::fputc('\n', out);
        } else if (cutAtLength) {
            std::fputc('\n', out);
        }
        if (stream)
            std::fflush(stream);
    }
};

} // namespace

namespace KT_STD {

void resetLogCount() noexcept
{
    sMessageCount.store(0, std::memory_order_relaxed);
}

void restartLog() noexcept
{
    if (sOpenState.load(std::memory_order_acquire) == kOpened && sStream)
        std::fclose(sStream);
    sStream = nullptr;
    sOpenState.store(kNotOpened, std::memory_order_release);
    resetLogCount();
}

void writeLog(const char* format, KT_PrintArgs arguments) noexcept
{
    if (!acceptMessage())
        return;
    std::FILE* stream = logStream();
    LogSink sink(stream);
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
        debugPrint("ERROR debugPrint: %s in format \"%s\"", fault, format);
    } catch (const std::exception& e) {
        sink.finish();
        debugPrint("ERROR debugPrint: %s in format \"%s\"", e.what(), format);
    } catch (...) {
        sink.finish();
        debugPrint("ERROR debugPrint: exception in format \"%s\"", format);
    }
}

std::FILE* openLogFile(const std::string& folder, std::string& path, bool forWriting)
{
    path = folder + "/" + logFileName();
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

int getProcessID() { return int(getpid()); }

uint64_t absoluteTime() { return platform::absoluteTime(); }

namespace detail {

void printToFileOrLog(std::FILE* stream, fmt::string_view format, fmt::format_args args) noexcept
{
    try {
        if (stream) {
            fmt::vprint(stream, format, args);
            std::fputc('\n', stream);
        } else {
            const std::string text = fmt::vformat(format, args);
            debugPrint("%s", text.c_str()); // percent signs in the text stay as they are
        }
    } catch (const std::exception& e) {
        debugPrint("ERROR printToFileOrLog: %s", e.what());
    }
}

} // namespace detail

} // namespace KT_STD
