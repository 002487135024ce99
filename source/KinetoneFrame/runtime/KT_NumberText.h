#pragma once
// Numbers as display text: note names, significant digits, fixed decimals and
// padded counters. Halves round away from zero (0.125 with two decimals gives
// "0.13").

#include <string>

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

} // namespace KT_STD
