#pragma once
// The conversion walk shared by KT_STD::sprintv and the log writer. Each
// output (a buffer, the log's pieces) is a sink; the log adds its own %f
// checks, %v and its handling of unknown conversions through the sink.
// Internal to the runtime layer.
#include "KT_PrintArgs.h"

#include <cstdint>
#include <cstdio>

class KT_String;

namespace KT_STD::engine {

/** Room any single non-text conversion needs (a %v of four numbers is the longest). */
constexpr int kMaxConversionText = 160;
/** Decimals formatDouble supports. */
constexpr int kMaxDecimals = 19;

int writeUnsigned(char* out, uint32_t v);
int writeSigned(char* out, int32_t v);
int writeHex(char* out, uint32_t v, bool upper);
/** Note name and octave ("C#5"); a negative note gives "N/A-1" (or "n/a-1" when lower). */
int writeNote(char* out, int note, bool lower);

struct Precision {
    bool ok;
    int decimals;
    const char* next; // the format after the precision text
};
/** Reads the precision after "%." (afterDot points past the point). */
Precision parsePrecision(const char* afterDot);

/** Hands the text of a KT_String in the system's 8-bit encoding to put(context, text, length);
    nothing for an empty string or one longer than 10,000 units. A null pointer prints "NULL". */
void forEachStringByte(const KT_String* s, void (*put)(void* context, const char* text, int length), void* context);

void reportFormatMismatch();

template <class Sink>
void run(Sink& sink, const char* f, KT_PrintArgs& args)
{
    char tmp[48];
    while (char c = *f++) {
        if (c != '%') {
            sink.formatChar(c);
            continue;
        }
        const char k = *f;
        switch (k) {
        case '%':
            sink.formatChar('%');
            ++f;
            break;
        case 'c':
            tmp[0] = char(args.getNextInt());
            sink.convText(tmp, 1);
            ++f;
            break;
        case 'd':
            sink.convText(tmp, writeSigned(tmp, args.getNextInt()));
            ++f;
            break;
        case 'u':
            sink.convText(tmp, writeUnsigned(tmp, uint32_t(args.getNextInt())));
            ++f;
            break;
        case 'x':
        case 'X':
            sink.convText(tmp, writeHex(tmp, uint32_t(args.getNextInt()), k == 'X'));
            ++f;
            break;
        case 'M':
        case 'm':
            sink.convText(tmp, writeNote(tmp, args.getNextInt(), k == 'm'));
            ++f;
            break;
        case 's': {
            const char* s = static_cast<const char*>(args.getNextPtr(KT_PrintArgs::Kind::Chars));
            if (!s)
                s = "NULL";
            while (*s)
                sink.textChar(*s++);
            ++f;
            break;
        }
        case 'S': {
            const auto* s = static_cast<const KT_String*>(args.getNextPtr(KT_PrintArgs::Kind::String));
            forEachStringByte(
                s,
                [](void* context, const char* text, int length) {
                    for (int i = 0; i < length; ++i)
                        static_cast<Sink*>(context)->textChar(text[i]);
                },
                &sink);
            ++f;
            break;
        }
        case 'f':
            sink.number(args.getNextDouble(), 2);
            ++f;
            break;
        case '.': {
            const Precision p = parsePrecision(f + 1);
            if (p.ok)
                sink.number(args.getNextDouble(), p.decimals);
            else
                reportFormatMismatch();
            f = p.next;
            break;
        }
        case 'v':
            if constexpr (Sink::kIsLog) {
                sink.vector(static_cast<const float*>(args.getNextPtr(KT_PrintArgs::Kind::Floats)));
                ++f;
                break;
            }
            [[fallthrough]];
        default:
            if constexpr (Sink::kIsLog) {
                // The log drops the percent sign, the letter and the character after it.
                if (*f)
                    ++f;
                if (*f)
                    ++f;
            }
            // sprintv drops only the percent sign; the letter is copied next.
            break;
        }
    }
}

} // namespace KT_STD::engine
