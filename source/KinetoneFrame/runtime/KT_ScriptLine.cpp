/*
 * Splits script lines into zero-ended tokens packed in a caller's record, then looks up attribute
 * values among them. There are two separate pairs of reader and lookup, one per line grammar, and
 * their records count tokens differently. A reader must fill the record before its lookup runs;
 * the lookup returns a pointer into the record's text, so the next read into that record
 * overwrites the value. Each reader works through a local helper whose constructor resets the
 * record and whose destructor writes the final zero, on every return path.
 */
#include "KT_ScriptLine.h"
#include "KT_NumberText.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Each of these characters ends a line by itself, so a carriage return plus line feed reads as one
// line followed by an empty one.
bool endsLine(char c)
{
    return c == '\n' || c == '\r' || c == 0;
}

// Appends tokens to the record. Once the token or text limit is reached, further input is still
// consumed but not stored, so the reader finds the end of the line regardless.
class Tokenizer {
public:
    explicit Tokenizer(KT_ScriptLine& line)
        : mLine(line)
    {
        mLine.textLength = 0;
        mLine.tokenCount = 0;
        mLine.idCount = 0;
        mLine.text[0] = 0;
    }
    ~Tokenizer()
    {
        // A line can end in the middle of a token, so that token is closed here. textLength never
        // exceeds kMaxText and text has one character more, which keeps the last write in range.
        endToken();
        mLine.text[mLine.textLength] = 0;
    }

    void startToken()
    {
        // Does nothing inside a token, so a quote in mid-token does not split it: a'b c'd is the
        // single token "ab cd".
        if (mInToken)
            return;
        mInToken = true;
        // Decided once per token: one that starts without room gets no tokenStart entry, and its
        // characters are skipped.
        mKeep = mLine.tokenCount < KT_ScriptLine::kMaxTokens && mLine.textLength < KT_ScriptLine::kMaxText;
        if (mKeep)
            mLine.tokenStart[mLine.tokenCount++] = mLine.textLength;
    }
    void put(char c)
    {
        startToken();
        if (mKeep && mLine.textLength < KT_ScriptLine::kMaxText)
            mLine.text[mLine.textLength++] = c;
    }
    void endToken()
    {
        if (!mInToken)
            return;
        mInToken = false;
        // A token cut at the end of the room is still ended by text[kMaxText].
        if (mKeep && mLine.textLength < KT_ScriptLine::kMaxText)
            mLine.text[mLine.textLength++] = 0;
    }

private:
    KT_ScriptLine& mLine;
    bool mInToken = false;
    bool mKeep = false;
};

} // namespace

int readScriptLine(int position, const char* text, int length, KT_ScriptLine& line)
{
    Tokenizer tokens(line);
    if (!text)
        return position;
    bool quoted = false;
    int p = position;
    while (p < length) {
        const char c = text[p];
        // Tested before quotes and comments, so an unclosed quote cannot run into the next line.
        if (endsLine(c))
            return p + 1;
        const char next = p + 1 < length ? text[p + 1] : 0;
        if (c == '/' && next == '/') {
            while (p < length && !endsLine(text[p]))
                ++p;
            continue;
        }
        if (c == '/' && next == '*') {
            p += 2;
            while (p < length && !endsLine(text[p]) && !(text[p] == '*' && p + 1 < length && text[p + 1] == '/'))
                ++p;
            if (p < length && text[p] == '*')
                p += 2;
            continue;
        }
        ++p;
        if (c == '\'') {
            quoted = !quoted;
            tokens.startToken(); // '' is an empty token
        } else if (c == ' ' || c == '\t' || c == '=') {
            if (quoted)
                tokens.put(' ');
            else
                tokens.endToken();
        } else {
            tokens.put(c);
        }
    }
    return p;
}

const char* getScriptAttribute(KT_ScriptLine& line, int attribute, int* count)
{
    const char* name = nullptr;
    switch (attribute) {
    case kScriptAttributeName: name = "name"; break;
    case kScriptAttributeId: name = "id"; break;
    case kScriptAttributeValue: name = "value"; break;
    default: break;
    }
    if (count)
        *count = 0;
    if (!name)
        return nullptr;
    // Stops one short of the last token, so a name found always has a value token behind it.
    for (int i = 1; i + 1 < line.tokenCount; ++i) {
        if (std::strcmp(line.token(i), name) != 0)
            continue;
        const char* value = line.token(i + 1);
        if (attribute == kScriptAttributeId) {
            // Each "id" lookup replaces the previous numbers. Scanning stops at the first thing
            // that is not a number: "12 -3 x" gives 12 and -3. With no number at all the value is
            // still returned, with count 0.
            line.idCount = 0;
            const char* s = value;
            while (line.idCount < KT_ScriptLine::kMaxIds) {
                while (*s == ' ')
                    ++s;
                const bool negative = *s == '-';
                const char* digits = negative ? s + 1 : s;
                if (*digits < '0' || *digits > '9')
                    break;
                long long n = 0;
                // Stops accumulating once n reaches 0x80000000 but keeps consuming digits, so long
                // numbers neither overflow n nor leave digits to be read as another id.
                for (s = digits; *s >= '0' && *s <= '9'; ++s)
                    if (n < 0x80000000LL)
                        n = n * 10 + (*s - '0');
                // Clamps to the int range: 2147483648 becomes 2147483647, while -2147483648 is
                // kept exactly.
                if (n > 0x7FFFFFFFLL)
                    n = negative ? 0x80000000LL : 0x7FFFFFFFLL;
                line.ids[line.idCount++] = static_cast<int>(negative ? -n : n);
            }
            if (count)
                *count = line.idCount;
        } else if (count) {
            *count = 1;
        }
        return value;
    }
    return nullptr;
}

// Setup-script lines --------------------------------------------------------------------------------

namespace {

// Here tokenCount is the index of the open token, not a count. Token 0 is open from the start,
// because the cleared record has tokenStart[0] = 0.
class SetupTokens {
public:
    explicit SetupTokens(KT_SetupLine& line)
        : mLine(line)
    {
        std::memset(&mLine, 0, sizeof mLine);
    }
    ~SetupTokens() { mLine.text[mLength] = 0; }

    bool empty() const { return mLength == 0; }
    void store(char c)
    {
        if (!mFull && mLength < KT_SetupLine::kMaxText)
            mLine.text[mLength++] = c;
        mEnded = false;
    }
    void separate()
    {
        // A run of separators opens just one token; store() clears the flag.
        if (mEnded)
            return;
        mEnded = true;
        if (mFull || mLength >= KT_SetupLine::kMaxText)
            return;
        if (mLine.tokenCount + 1 >= KT_SetupLine::kMaxTokens) {
            // The record has no room for another token: the rest of the line is dropped.
            mFull = true;
            return;
        }
        // Ends the current token and opens the next at once: "a b" is stored as a, 0, b with
        // tokenStart[1] = 2 and tokenCount = 1.
        mLine.text[mLength++] = 0;
        mLine.tokenStart[++mLine.tokenCount] = mLength;
    }

private:
    KT_SetupLine& mLine;
    int mLength = 0;
    bool mEnded = false;
    bool mFull = false;
};

} // namespace

int readSetupLine(int position, const char* text, int length, KT_SetupLine& line)
{
    SetupTokens tokens(line);
    // The record is already cleared here, so the caller gets an empty line.
    if (!text || position < 0)
        return length;
    bool quoted = false;
    int p = position;
    while (p < length) {
        const char c = text[p];
        const char next = p + 1 < length ? text[p + 1] : 0;
        if (c == '/' && next == '*') {
            // The search starts behind the star, so "/*/" does not close the comment while "/**/" does.
            int q = p + 2;
            while (q + 1 < length && !(text[q] == '*' && text[q + 1] == '/'))
                ++q;
            p = q + 1 < length ? q + 2 : length;
            continue;
        }
        if (c == '/' && next == '/') {
            while (p < length && !endsLine(text[p]))
                ++p;
            continue;
        }
        ++p;
        if (endsLine(c))
            return p;
        if (c == ' ' || c == '\t' || c == '=') {
            if (tokens.empty())
                continue;
            if (quoted)
                tokens.store(' ');
            else
                tokens.separate();
        } else if (c == '\'') {
            // Only toggles, so empty quotes store nothing: key='' next='1' gives the tokens key,
            // next and 1.
            quoted = !quoted;
        } else {
            tokens.store(c);
        }
    }
    return p;
}

const char* getSetupAttribute(KT_SetupLine& line, const char* name, KT_SetupValue type, int* count)
{
    if (count)
        *count = 0;
    if (!name)
        return nullptr;
    // tokenCount is the last index, so token i + 1 exists for every i tried.
    for (int i = 0; i < line.tokenCount; ++i) {
        if (std::strcmp(line.token(i), name) != 0)
            continue;
        const char* value = line.token(i + 1);
        if (type == KT_SetupValue::Text) {
            if (count)
                *count = 1;
            return value;
        }
        // Pieces are cut by writing zeros, so this works on a copy and the returned value stays
        // whole. Numbers are read from its first 127 characters only.
        std::snprintf(line.scratch, sizeof line.scratch, "%s", value);
        int pieces = 0;
        char* s = line.scratch;
        while (*s && pieces < KT_SetupLine::kMaxNumbers) {
            while (*s == ' ')
                ++s;
            if (!*s)
                break;
            char* end = s;
            while (*end && *end != ' ')
                ++end;
            // Must be noted before the zero is written, since afterwards every piece looks like
            // the last one and the rest of the list would be lost.
            const bool last = !*end;
            *end = 0;
            switch (type) {
            case KT_SetupValue::Integer: {
                // Text without leading digits gives 0; 3000000000 is clamped to 2147483647.
                const long long n = std::strtoll(s, nullptr, 10);
                line.integers[pieces] = static_cast<int32_t>(n < INT32_MIN ? INT32_MIN : n > INT32_MAX ? INT32_MAX : n);
                break;
            }
            case KT_SetupValue::Float:
                line.floats[pieces] = KT_STD::leadingDecimal(s);
                break;
            case KT_SetupValue::Hex: {
                const unsigned long long n = std::strtoull(s, nullptr, 16);
                line.hex[pieces] = static_cast<uint32_t>(n > UINT32_MAX ? UINT32_MAX : n);
                break;
            }
            case KT_SetupValue::Text:
                break;
            }
            ++pieces;
            s = last ? end : end + 1;
        }
        // Slots from this count on may still hold numbers of an earlier lookup.
        if (count)
            *count = pieces;
        return value;
    }
    return nullptr;
}
