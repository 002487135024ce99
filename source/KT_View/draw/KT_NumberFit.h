#pragma once
// Fitting a decimal number's text into a width: value cells show as many fraction digits as they have room
// for before anything is elided.

#include <string>

class KT_Context;

/** A decimal number's text ("12.500000") made to fit maxWidth (logical units, measured by the context at its
    current font) by dropping fraction digits, trailing zeros first and rounding the last kept digit, down to
    the whole number; elided (KT_Context::elideEnd) when even that is too wide. Any other text is only
    elided. [main] */
std::string fitNumber(KT_Context& context, const std::string& text, float maxWidth);
