#include "KT_Printf.h"
#include "KT_Console.h"

#include "KT_Log.h"
#include "KT_PrintEngine.h"
#include "PlatformURL.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>

// ---------------------------------------------------------------- the list

namespace {

using Kind = KT_PrintArgs::Kind;

bool isNullInt(Kind k, uint64_t w) { return k == Kind::Int && w == 0; }

double wordAsDouble(uint64_t w)
{
    double d;
    std::memcpy(&d, &w, sizeof d);
    return d;
}

} // namespace

KT_PrintArgs::Kind KT_PrintArgs::nextKind(const char* exhausted) const
{
    if (readPos >= count)
        throw exhausted;
    return kinds[readPos];
}

int KT_PrintArgs::getNextInt()
{
    const Kind k = nextKind("Error in getNextInt");
    const uint64_t w = slots[readPos];
    if (k == Kind::Untyped || k == Kind::Int) {
        ++readPos;
        return int(uint32_t(w)); // the low half, as a 32-bit int
    }
    if (k != Kind::Double)
        throw "Error in getNextInt";
    ++readPos;
    const double d = wordAsDouble(w);
    if (std::isnan(d))
        return 0;
    if (d >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (d <= -2147483648.0)
        return std::numeric_limits<int>::min();
    return int(d);
}

double KT_PrintArgs::getNextDouble()
{
    const Kind k = nextKind("Error in getNextDouble");
    const uint64_t w = slots[readPos];
    if (k == Kind::Untyped || k == Kind::Double) {
        ++readPos;
        return wordAsDouble(w);
    }
    if (k != Kind::Int)
        throw "Error in getNextDouble";
    ++readPos;
    return double(int64_t(w));
}

void* KT_PrintArgs::getNextPtr()
{
    const Kind k = nextKind("Error in getNextPtr");
    const uint64_t w = slots[readPos];
    if (k == Kind::Int || k == Kind::Double || k == Kind::Size) {
        if (!isNullInt(k, w))
            throw "Error in getNextPtr";
        ++readPos;
        return nullptr;
    }
    readPos += (k == Kind::SizedChars) ? 2 : 1;
    return reinterpret_cast<void*>(uintptr_t(w));
}

void* KT_PrintArgs::getNextPtr(Kind wanted)
{
    const Kind k = nextKind("Error in getNextPtr");
    const bool fits = k == wanted || k == Kind::Untyped || k == Kind::Null || isNullInt(k, slots[readPos])
                      || (wanted == Kind::Chars && k == Kind::SizedChars);
    if (!fits)
        throw "Error in getNextPtr";
    return getNextPtr();
}

char* KT_PrintArgs::getNextTextTarget(size_t& capacity)
{
    capacity = 0;
    const Kind k = nextKind("Error in getNextPtr");
    if (k == Kind::SizedChars) {
        if (readPos + 1 >= count || kinds[readPos + 1] != Kind::Size)
            throw "Error in getNextPtr";
        char* p = reinterpret_cast<char*>(uintptr_t(slots[readPos]));
        capacity = size_t(slots[readPos + 1]);
        readPos += 2;
        return p;
    }
    if (k == Kind::Chars)
        throw "SScanf %s needs a sized target (a char array or KT_ScanText)";
    return static_cast<char*>(getNextPtr(Kind::Untyped));
}

// ---------------------------------------------------------------- pieces of the engine

namespace KT_STD::engine {

namespace {

int writeDigits(char* out, uint32_t v, uint32_t base, const char* digits)
{
    char rev[32];
    int n = 0;
    do { // backwards into a small buffer, then copied
        rev[n++] = digits[v % base];
        v /= base;
    } while (v);
    for (int i = 0; i < n; ++i)
        out[i] = rev[n - 1 - i];
    return n;
}

} // namespace

int writeUnsigned(char* out, uint32_t v) { return writeDigits(out, v, 10u, "0123456789"); }

int writeSigned(char* out, int32_t v)
{
    if (v >= 0)
        return writeUnsigned(out, uint32_t(v));
    out[0] = '-';
    return 1 + writeUnsigned(out + 1, 0u - uint32_t(v)); // unsigned: INT_MIN has no positive int
}

int writeHex(char* out, uint32_t v, bool upper)
{
    return writeDigits(out, v, 16u, upper ? "0123456789ABCDEF" : "0123456789abcdef");
}

int writeNote(char* out, int note, bool lower)
{
    static const char* const kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    if (note < 0) {
        std::memcpy(out, lower ? "n/a-1" : "N/A-1", 5);
        return 5;
    }
    const char* name = kNames[note % 12];
    const int n = name[1] ? 2 : 1;
    std::memcpy(out, name, size_t(n));
    return n + writeSigned(out + n, note / 12);
}

Precision parsePrecision(const char* p)
{
    if (*p == 'f') // "%.f": two decimals, as plain %f
        return {true, 2, p + 1};
    const bool negative = *p == '-';
    if (negative)
        ++p;
    const char* digits = p;
    int value = 0;
    while (*p >= '0' && *p <= '9') {
        if (value < 1000)
            value = value * 10 + (*p - '0');
        ++p;
    }
    if (!negative && p == digits)
        return {false, 0, p};
    if (*p != 'f')
        return {false, 0, p};
    if (negative && value != 0)
        return {false, 0, p + 1};
    return {true, negative ? 0 : (value > kMaxDecimals ? kMaxDecimals : value), p + 1};
}

void reportFormatMismatch() { KT_STD::consolePuts("format mismatch error"); }

} // namespace KT_STD::engine

// ---------------------------------------------------------------- public operations

namespace KT_STD {

void collectPrintArgs(KT_PrintArgs& out, const char* f, va_list args, bool scanMode)
{
    out.readPos = 0;
    out.count = 0;
    if (!f)
        return;
    while (out.count < KT_PrintArgs::kMaxArgs) {
        const char c = *f++;
        if (!c)
            break;
        if (c != '%')
            continue;
        const char k = *f;
        switch (k) {
        case '%':
            ++f;
            break;
        case 'c':
        case 'd':
        case 'u':
        case 'x':
        case 'X':
        case 'm':
        case 'M':
            if (scanMode)
                out.addUntyped(uint64_t(reinterpret_cast<uintptr_t>(va_arg(args, void*))));
            else
                out.addUntyped(uint64_t(uint32_t(va_arg(args, int))));
            ++f;
            break;
        case 'f':
        case '.': {
            if (k == '.') {
                const engine::Precision p = engine::parsePrecision(f + 1);
                f = p.next;
                if (!p.ok) {
                    engine::reportFormatMismatch();
                    break;
                }
            } else {
                ++f;
            }
            if (scanMode) {
                out.addUntyped(uint64_t(reinterpret_cast<uintptr_t>(va_arg(args, void*))));
            } else {
                const double d = va_arg(args, double);
                uint64_t w;
                std::memcpy(&w, &d, sizeof w);
                out.addUntyped(w);
            }
            break;
        }
        case 's':
        case 'S':
        case 'v':
            out.addUntyped(uint64_t(reinterpret_cast<uintptr_t>(va_arg(args, void*))));
            ++f;
            break;
        default: // only the percent sign is passed over
            break;
        }
    }
}

namespace {

struct BufferSink {
    static constexpr bool kIsLog = false;
    char* dst;
    size_t room; // characters that fit before the terminator
    size_t len = 0;

    void put(char c)
    {
        if (len < room)
            dst[len] = c;
        ++len;
    }
    void formatChar(char c) { put(c); }
    void textChar(char c) { put(c); }
    void convText(const char* s, int n)
    {
        for (int i = 0; i < n; ++i)
            put(s[i]);
    }
    void number(double v, int decimals)
    {
        char b[40];
        convText(b, formatDouble(b, &v, decimals));
    }
    void terminate() { dst[len < room ? len : room] = 0; }
};

int formatInto(char* target, size_t room, const char* format, KT_PrintArgs& list)
{
    BufferSink sink{target, room};
    try {
        engine::run(sink, format, list);
    } catch (...) {
        sink.terminate();
        throw;
    }
    sink.terminate();
    return int(sink.len < room ? sink.len : room);
}

} // namespace

int sprintv(char* target, const char* format, KT_PrintArgs list)
{
    return sprintv(target, std::numeric_limits<size_t>::max(), format, list);
}

int sprintv(char* target, size_t size, const char* format, KT_PrintArgs list)
{
    if (!target) {
        debugPrint("KT_STD::sprintv target NULL");
        return 0;
    }
    if (!format) {
        debugPrint("KT_STD::sprintv format NULL");
        return 0;
    }
    if (size == 0)
        return 0;
    return formatInto(target, size - 1, format, list);
}

int formatDouble(char* out, const double* value, int decimals)
{
    static constexpr double kPow10[8] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7};
    static constexpr uint32_t kPow10i[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    double v = *value;
    char* p = out;
    if (std::isnan(v)) {
        std::memcpy(out, "NaN", 3);
        return 3;
    }
    if (v < 0) {
        *p++ = '-';
        v = -v;
    }
    if (v > 2147483647.0) {
        std::memcpy(p, "beyond", 7);
        return int(p - out) + 6;
    }
    const uint32_t whole = uint32_t(v);
    char* const wholeStart = p;
    p += engine::writeUnsigned(p, whole);
    if (decimals <= 0)
        return int(p - out); // the fraction is dropped, not rounded
    if (decimals > engine::kMaxDecimals)
        decimals = engine::kMaxDecimals;
    *p++ = '.';
    double r = v - double(whole);
    for (int left = decimals; left > 0;) {
        const int k = left < 7 ? left : 7;
        const double s = r * kPow10[k];
        uint32_t chunk = uint32_t(s);
        if (chunk >= kPow10i[k]) // r a hair below 1 can round up to a full chunk
            chunk = kPow10i[k] - 1;
        for (uint32_t d = chunk, i = uint32_t(k); i-- > 0; d /= 10u)
            p[i] = char('0' + d % 10u);
        p += k;
        r = s - double(chunk);
        left -= k;
    }
    if (r > 0.5 || (r == 0.5 && ((p[-1] - '0') & 1))) {
        char* q = p - 1;
        for (;;) {
            if (q < wholeStart) { // every digit was a 9: one more digit in front
                std::memmove(wholeStart + 1, wholeStart, size_t(p - wholeStart));
                *wholeStart = '1';
                ++p;
                break;
            }
            if (*q == '.') {
                --q;
            } else if (*q == '9') {
                *q-- = '0';
            } else {
                ++*q;
                break;
            }
        }
    }
    return int(p - out);
}

int parseFloat(const char* text, float* out, bool allowComma)
{
    static constexpr double kNegPow10[24] = {1,     1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                             1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15,
                                             1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22, 1e-23};
    const char* p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    bool anyDigit = false;
    double v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        anyDigit = true;
    }
    if (*p == '.' || (allowComma && *p == ',')) {
        const char* fraction = ++p;
        bool nonZero = false;
        while (*p >= '0' && *p <= '9')
            nonZero |= *p++ != '0';
        anyDigit |= p != fraction;
        if (nonZero) {
            // Digits past double precision are consumed but not added, so a long
            // fraction cannot overflow the accumulator.
            double acc = v;
            int n = 0;
            for (const char* q = fraction; q < p && acc < 1e17; ++q, ++n)
                acc = acc * 10 + (*q - '0');
            v = acc * (n < 24 ? kNegPow10[n] : std::pow(10.0, -n));
        }
    }
    if (!anyDigit) {
        *out = 0.0f;
        return negative ? 1 : 0;
    }
    if (p - text >= 2 && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool expNegative = *p == '-';
        if (expNegative)
            ++p;
        int e = 0;
        while (*p >= '0' && *p <= '9') {
            if (e < 10000)
                e = e * 10 + (*p - '0');
            ++p;
        }
        v *= std::pow(10.0, expNegative ? -e : e);
    }
    if (negative)
        v = -v;
    if (v > double(FLT_MAX))
        *out = std::numeric_limits<float>::infinity();
    else if (v < -double(FLT_MAX))
        *out = -std::numeric_limits<float>::infinity();
    else
        *out = float(v);
    return int(p - text);
}

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Reads decimal or hexadecimal digits into acc with 32-bit wrap-around (the
// width of the format's int); false when there is none.
bool readDigits(const char*& t, uint32_t& acc, bool hex)
{
    const char* const start = t;
    acc = 0;
    for (int d; (d = hex ? platform::hexDigitValue(*t) : (*t >= '0' && *t <= '9' ? *t - '0' : -1)) >= 0; ++t)
        acc = acc * (hex ? 16u : 10u) + uint32_t(d);
    return t != start;
}

} // namespace

int scanv(const char* text, const char* f, KT_PrintArgs args)
{
    if (!text || !f)
        return 0;
    while (isBlank(*f))
        ++f;
    while (isBlank(*text))
        ++text;
    const char* const start = text;
    const char* t = text;
    int performed = 0;
    while (*f && *t) {
        if (*f != '%') { // consumes one character without comparing
            ++f;
            ++t;
            continue;
        }
        while (isBlank(*t))
            ++t;
        const char k = f[1];
        switch (k) {
        case 'd': {
            auto* dst = static_cast<int*>(args.getNextPtr(Kind::Ints));
            if (!dst)
                break;
            ++performed;
            const bool negative = *t == '-';
            if (negative)
                ++t;
            uint32_t acc;
            if (readDigits(t, acc, false))
                *dst = int(negative ? 0u - acc : acc);
            else if (negative)
                *dst = 0;
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            auto* dst = static_cast<int*>(args.getNextPtr(Kind::Ints));
            if (!dst)
                break;
            ++performed;
            uint32_t acc;
            if (readDigits(t, acc, k != 'u'))
                *dst = int(acc);
            break;
        }
        case 'c': {
            auto* dst = static_cast<char*>(args.getNextPtr(Kind::Chars));
            if (!dst)
                break;
            ++performed;
            *dst = *t; // not consumed
            break;
        }
        case 'f': {
            auto* dst = static_cast<float*>(args.getNextPtr(Kind::Floats));
            if (!dst)
                break;
            ++performed;
            t += parseFloat(t, dst, true);
            break;
        }
        case 's': {
            size_t capacity = 0;
            char* dst = args.getNextTextTarget(capacity);
            if (!dst)
                break;
            ++performed;
            const char stop = f[2];
            size_t n = 0;
            for (; *t && *t != stop; ++t, ++n)
                if (capacity == 0 || n + 1 < capacity)
                    dst[n] = *t;
            if (capacity == 0)
                dst[n] = 0;
            else
                dst[n + 1 < capacity ? n : capacity - 1] = 0;
            break;
        }
        case 'S': {
            args.getNextPtr();
            debugPrint("percent-S not supported in SScanf!");
            const char stop = f[2];
            while (*t && *t != stop)
                ++t;
            break;
        }
        case 0: // a lone '%' ends the format
            return performed;
        default: // not supported: the text steps back one character
            if (t > start)
                --t;
            break;
        }
        if (!*t)
            break;
        f += 2;
    }
    return performed;
}

} // namespace KT_STD
