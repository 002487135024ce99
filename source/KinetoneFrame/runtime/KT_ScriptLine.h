#pragma once
// The setup-script tokenizer: splits one line of a setup script (or of a
// preference file, which uses the same grammar) into tokens, and finds the
// value of an attribute such as name='...' among them.
//
// Tokens end at blanks, tabs and '=' (a run counts once; leading ones are
// skipped). A single quote toggles quoting and is not copied; inside quotes
// blanks, tabs and '=' are copied as blanks. "//" ends the line, also inside
// quotes; "/*" skips to "*/". A line feed, carriage return or zero byte ends
// the line. At most kMaxText characters (terminators included) are kept.

#include <cstdint>

/** One tokenized line: the tokens, each zero-ended, packed into text. */
struct KT_ScriptLine {
    static constexpr int kMaxText = 1023;
    static constexpr int kMaxTokens = 256;
    static constexpr int kMaxIds = 32;

    char text[kMaxText + 1];
    int textLength;
    int tokenCount;
    int tokenStart[kMaxTokens];
    int ids[kMaxIds]; // the numbers of the last "id" attribute asked for
    int idCount;

    /** Token i (0 is the keyword); "" beyond the last token. [any] */
    const char* token(int i) const { return i >= 0 && i < tokenCount ? text + tokenStart[i] : ""; }
    /** The first token, "" for a line without tokens. [any] */
    const char* keyword() const { return token(0); }
};

/** Attribute codes of getScriptAttribute. */
enum : int {
    kScriptAttributeName = 16,  // "name", text
    kScriptAttributeId = 17,    // "id", whole numbers separated by blanks
    kScriptAttributeValue = 18, // "value", text
};

/** Tokenizes the line starting at text[position] (reading no further than length) into line; returns the
    position after the line's end character. [any] Never fails; extra characters and tokens are dropped. */
int readScriptLine(int position, const char* text, int length, KT_ScriptLine& line);

/** The token after the first token (keyword excepted) equal to the attribute's name, or none. For "id" the
    numbers are stored in line.ids and count is their number; otherwise count is 1 when found. [any]
    An unknown attribute code gives none and count 0. */
const char* getScriptAttribute(KT_ScriptLine& line, int attribute, int* count);

// The editor's setup script reads its lines a little differently from the
// preference files above: a block comment runs across line ends, a pair of
// quotes with nothing between them makes no token unless it ends the line
// (a separator at the end of a line leaves an empty last token), and numeric
// attributes are lists of numbers separated by blanks, kept in the record.

/** One setup-script line. Cleared by readSetupLine. */
struct KT_SetupLine {
    static constexpr int kMaxText = 1023;
    static constexpr int kMaxTokens = 32;
    static constexpr int kMaxNumbers = 16;
    static constexpr int kScratch = 128;

    char text[kMaxText + 1];
    int tokenStart[kMaxTokens];
    /** Number of tokens minus one (0 for a line without tokens: token 0 is then empty). */
    int tokenCount;
    char scratch[kScratch];
    float floats[kMaxNumbers];
    int32_t integers[kMaxNumbers];
    uint32_t hex[kMaxNumbers];

    /** Token i (0 is the keyword); "" beyond the last token. [any] */
    const char* token(int i) const { return i >= 0 && i <= tokenCount ? text + tokenStart[i] : ""; }
    const char* keyword() const { return token(0); }
    int numTokens() const { return tokenCount + 1; }
};

/** How an attribute's value is read. */
enum class KT_SetupValue {
    Text,
    Integer, // pieces scanned as decimal integers into integers[]
    Float,   // pieces scanned as floats into floats[]
    Hex,     // pieces scanned as unsigned 32-bit hexadecimal into hex[]
};

/** Clears line and reads the setup-script line starting at text[position] (no further than length); returns
    the position after the line's end character, or length. [any] Never fails: characters beyond 1023 and
    tokens beyond 32 are dropped. */
int readSetupLine(int position, const char* text, int length, KT_SetupLine& line);

/** The token after the first token (the keyword included) equal to name, or null. count: 0 when absent, 1 for
    a text, else the number of pieces (at most 16; a piece that does not scan leaves 0 in its slot). [any] */
const char* getSetupAttribute(KT_SetupLine& line, const char* name, KT_SetupValue type, int* count);
