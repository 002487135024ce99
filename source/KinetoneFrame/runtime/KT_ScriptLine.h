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
