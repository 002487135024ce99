#pragma once
// Line-by-line reader over a zero-terminated text it does not own; behind the
// tuning, settings and script readers.

class KT_LineReader {
public:
    /** Reader at the start of text; skip turns on blank skipping and // and block comment removal. [any] Null reads as "". */
    KT_LineReader(const char* text, bool skip);

    /** Copies the next line (at most maxLength bytes, the rest dropped) into buffer, which must hold maxLength + 1 bytes,
        and terminates it; returns the bytes kept plus one, or 0 at the end of the text.
        [any] A reader belongs to one thread. Never fails. */
    int readLine(char* buffer, int maxLength);

    /** Index of the next byte to read. */
    int getPosition() const { return mPosition; }
    /** Lines returned so far plus line breaks passed inside block comments. */
    int getLine() const { return mLine; }
    /** 1 plus the number of line feeds in the whole text. */
    int getLineCount() const { return mLineCount; }

private:
    const char* mText;
    int mPosition = 0;
    int mLine = 0;
    bool mSkip;
    int mLineCount = 1;
};
