#pragma once
// The framework's UTF-16 string, used where operating-system strings are made.

#include <cstddef>
#include <cstdint>
#include <string>

struct CFStringObject; // CFStringRef of the CoreFoundation layer

/** Zero-terminated UTF-16 text, or no text at all (which differs from an empty text). */
class KT_String {
public:
    /** Takes the C string as text in the system's 8-bit encoding. [any]
        A null pointer gives a string with no text. */
    explicit KT_String(const char* text);

    /** Takes UTF-8 text. [any] Invalid UTF-8 throws the UTF-8 library's exception (utf8::exception). */
    explicit KT_String(const std::string& text);

    /** Copies the other's text; a copy of a string with no text has no text. [any] */
    KT_String(const KT_String& other);

    /** Replaces the text with a copy of the other's. [any] */
    KT_String& operator=(const KT_String& other);

    virtual ~KT_String();

    /** The number of UTF-16 units. [any] No text: the assertion "string not valid" fails (throws). */
    long length() const;

    /** Writes the text from unit start on in the system's 8-bit encoding, '?' for each character it
        cannot hold, at most maxBytes bytes and a terminator (target holds maxBytes + 1). [any]
        No text: the assertion "string not valid" fails (throws). */
    void getBytes(char* target, size_t maxBytes, long start) const;

    /** A new Core Foundation string holding the units; the caller releases it. [any]
        No text: the assertion "string not valid" fails (throws). */
    const CFStringObject* createCFString() const;

    /** Appends the other's text. [any] Other without text: the assertion "parameter error" fails;
        when the text cannot grow, an error is logged and the text is left as it was. */
    void append(const KT_String& other);

    /** Appends a zero-terminated UTF-16 text. [any] Null: the assertion "parameter error" fails;
        when the text cannot grow, an error is logged and the text is left as it was. */
    void append(const uint16_t* text);

    /** Appends length bytes in the system's 8-bit encoding; bytes that do not convert give length
        '?' characters. [any] When the text cannot grow, an error is logged and it is left as it was. */
    void appendBytes(const char* bytes, long length);

    /** "KT_String:" followed by up to 32 bytes of the text in the 8-bit encoding, in a buffer
        that the next call on the same thread overwrites. [any] Never throws. */
    virtual const char* describe() const;

private:
    bool appendUnits(const uint16_t* units, size_t count);

    uint16_t* mText = nullptr;
};
