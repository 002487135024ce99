#pragma once
// Numbers as text: note names, significant digits, fixed decimals and padded
// counters for display (halves round away from zero: 0.125 with two decimals
// gives "0.13"), and the decimal numbers files and settings hold, written and
// read with a point whatever LC_NUMERIC says. Hosts take the number format
// from the user's desktop; "0,5" written there reads as 0 in a process that
// uses the point, and "0.5" reads as 0 under a comma locale.

#include <cstddef>
#include <string>
#include <string_view>

namespace KT_STD {

/** MIDI note name with octave, middle C (60) being "C4": 69 gives "A4", 0 "C-1", -1 "B-2". [any] */
std::string noteName(int note);

/** value rounded to digits significant digits (one fewer below 1) in fixed notation:
    (4, 123.456) gives "123.5", (3, 5) "5.00", (3, 12345) "12345", (3, 0.012345) "0.01". [any] */
std::string toStringSignificant(int digits, float value);

/** value in fixed notation with decimals decimals (none when negative): (2, 3.14159) gives "3.14". [any] */
std::string toStringFixed(int decimals, float value);

/** Decimal digits of value right-aligned in at least width characters, fill on the left:
    (5, 3, '0') gives "005", (1234, 3, '0') "1234". [any] */
std::string toStringPadded(int value, int width, char fill);

/** A decimal number in fixed notation with a point, whatever LC_NUMERIC says: what "%.Nf" gives in the C
    locale (ties as printf rounds them, "nan" and "inf" as printf writes them). Holds its own text, so it
    allocates nothing. [any] */
class DecimalText {
public:
    /** Writes value with decimals digits after the point (0 to 40); a value whose fixed text would not fit
        in 63 characters is written in exponent form. */
    DecimalText(double value, int decimals);
    const char* c_str() const { return mText; }
    std::string_view view() const { return { mText, mLength }; }
    operator std::string_view() const { return view(); }

private:
    char mText[64];
    size_t mLength = 0;
};

/** Reads the decimal number at the start of text with a point, whatever LC_NUMERIC says, as strtod reads it
   in the C locale: leading blanks skipped, one sign, an exponent; "inf" and "nan" too, hexadecimal not. A
   comma followed by a digit stands for the point when the number has none, so text earlier builds wrote under
   a comma locale ("12,5") still reads. [any] Returns the characters read, blanks included; 0 and a value of 0
    when no number starts the text. Beyond the type's range the value is an infinity, below it 0. */
size_t readDecimal(std::string_view text, double& value);
size_t readDecimal(std::string_view text, float& value);

/** The decimal number at the start of a C text (readDecimal), or fallback when there is none or the text is
    null. [any] */
float leadingDecimal(const char* text, float fallback = 0.0f);

/** Sets target to the decimal number at the start of a C text (readDecimal) and gives true; leaves target as
   it was and gives false when no number starts the text or it is null: sscanf's "%f" without the locale.
   [any] */
bool scanDecimal(const char* text, float& target);

} // namespace KT_STD
