/*
 * Builds a table of one pitch per note, in semitones, from tuning text. The constructor first
 * fills in equal temperament and then runs read() on up to two sections, each overwriting just the
 * notes it names, so the order of these steps decides which value wins. getPitch() applies the
 * upper limit when a value is fetched; the table itself keeps what was read.
 */
#include "KT_TuningTable.h"

#include "KT_LineReader.h"
#include "KT_Log.h"
#include "KT_Printf.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kMaxLineLength = 511;

const char* skipBlanks(const char* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    return text;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The number reader stores 0 for a value without digits ("abc"); such a line
// must not retune its note, so look for a digit where the number has to start.
bool startsWithNumber(const char* text)
{
    if (*text == '-')
        ++text;
    if (*text == '.' || *text == ',')
        ++text;
    return isDigit(*text);
}

} // namespace

KT_TuningTable::KT_TuningTable(const char* text)
{
    for (int n = 0; n < kNoteCount; ++n)
        mPitches[n] = static_cast<float>(n);
    if (!text)
        return;
    // The search includes the opening bracket, so it does not hit the end of "[Exact Tuning]".
    if (const char* section = std::strstr(text, "[Tuning]"))
        read(section + std::strlen("[Tuning]"));
    // Read last, so its values win.
    if (const char* section = std::strstr(text, "[Exact Tuning]"))
        read(section + std::strlen("[Exact Tuning]"));
}

void KT_TuningTable::read(const char* sectionText)
{
    KT_LineReader reader(sectionText, false);
    char buffer[kMaxLineLength + 1];
    while (reader.readLine(buffer, kMaxLineLength) > 0) {
        const char* line = skipBlanks(buffer);
        if (*line == '\0' || *line == ';')
            continue;
        if (*line == '[')
            break;

        // Out of range from the start, so a line that yields no note number is skipped without a
        // log entry.
        int note = -1;
        SScanf(line, "note %d", &note);
        if (note < 0 || note >= kNoteCount)
            continue;

        const char* equals = std::strchr(line, '=');
        const char* value = equals ? skipBlanks(equals + 1) : nullptr;
        int found = 0;
        float cents = 0.0f;
        if (value && startsWithNumber(value))
            found = SScanf(value, "%f", &cents);
        if (found != 1) {
            debugPrint("bad line! found vars: %d", found);
            continue;
        }
        // Cents become semitones: 6900 gives pitch 69. A value that is not finite leaves the
        // earlier pitch in place.
        const float pitch = cents * 0.01f;
        if (std::isfinite(pitch))
            mPitches[note] = pitch;
        else
            debugPrint("bad line! value out of range for note %d", note);
    }
}

float KT_TuningTable::getPitch(int note) const
{
    KT_ASSERT(note >= 0 && note < kNoteCount);
    // Capped at the top only; negative pitches are returned as stored.
    return std::min(mPitches[note], kMaxPitch);
}
