#pragma once
// The text form of the messages the engine, the editor and the preference
// store exchange: "\@" addressee list, "\#" subject, "\+" text. A comma
// separates addressees; a backslash before any other character is an ordinary
// character. Composing and parsing never write past their buffers.

#include <cstdint>

namespace KT_InterCom {

inline constexpr int kMaxAddressees = 8;
inline constexpr int kNameSize = 33;  // an addressee or the subject: 32 characters and the terminator
inline constexpr int kTextSize = 1025; // the longest text a message read by the editor's poll can carry
inline constexpr int kEditorMessageSize = 1024;
inline constexpr int kNumKindNames = 16;

/** The object-kind names; the position of a name is the bit of that kind in the object flags. */
extern const char* const kKindNames[kNumKindNames];

/** The parts of one parsed message. Addressees beyond kMaxAddressees and characters beyond a part's room are
    dropped. */
struct Parts {
    char addressees[kMaxAddressees][kNameSize];
    char subject[kNameSize];
    char text[kTextSize];
    int numAddressees;
};

/** The bit of the object kind with that name (exact, case-sensitive), -1 for any other name. [any] */
int kindBit(const char* name);

} // namespace KT_InterCom

/** Writes "\@<addressees>\#<subject>\+<text>" into buffer (maxLength bytes, terminator included), cutting what
    does not fit; null texts count as empty. Returns the characters written, or -1 when nothing can be written
    (null buffer, maxLength below 1). [any] */
int formatInterComMessage(char* buffer, int maxLength, const char* addressees, const char* subject,
                          const char* text);

/** Splits a message of at most maxLength characters (it may end earlier at its terminator) into its parts;
    returns the number of addressees kept. A null message gives empty parts and 0. [any] */
int parseInterComMessage(KT_InterCom::Parts& parts, const char* message, int maxLength);
