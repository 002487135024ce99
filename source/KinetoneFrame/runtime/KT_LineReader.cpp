/*
 * Hands out a text line by line from a stored position, with optional removal of blanks and
 * comments; the text must outlive the reader.
 */
#include "KT_LineReader.h"

KT_LineReader::KT_LineReader(const char* text, bool skip)
    : mText(text ? text : "")
    , mSkip(skip)
{
    for (const char* p = mText; *p; ++p) {
        if (*p == '\n')
            ++mLineCount;
    }
}

int KT_LineReader::readLine(char* buffer, int maxLength)
{
    if (maxLength < 0 || !buffer)
        maxLength = 0;
    const char* t = mText;
    int pos = mPosition;
    if (mSkip) {
        while (t[pos] == ' ' || t[pos] == '\t')
            ++pos;
    }
    if (t[pos] == 0) {
        // The buffer is left untouched here, so callers must test the result before reading it.
        mPosition = pos;
        return 0;
    }

    int kept = 0;
    while (t[pos] != 0 && t[pos] != '\n' && t[pos] != '\r') {
        if (mSkip && t[pos] == '/' && t[pos + 1] == '/') {
            while (t[pos] != 0 && t[pos] != '\n' && t[pos] != '\r')
                ++pos;
            break;
        }
        if (mSkip && t[pos] == '/' && t[pos + 1] == '*') {
            // The closing "*/" must leave at least one byte after the opening "/*".
            const int open = pos;
            pos += 2;
            while (t[pos] != 0 && !(pos >= open + 4 && t[pos - 1] == '*' && t[pos] == '/')) {
                if (t[pos] == '\n')
                    ++mLine;
                ++pos;
            }
            if (t[pos] != 0)
                ++pos; // past the '/'; the rest is the next call's
            break;
        }
        // Bytes beyond the limit are dropped, yet the position moves on, so the next call starts
        // at the next line.
        if (kept < maxLength)
            buffer[kept++] = t[pos];
        ++pos;
    }
    if (buffer)
        buffer[kept] = 0;
    ++mLine;
    if (t[pos] == '\n' || t[pos] == '\r')
        ++pos;
    mPosition = pos;
    // The extra one tells an empty line, 1, from the end, 0.
    return kept + 1;
}
