#pragma once
// Curve text read back: the text runs as a one-frame wavetable script and the
// curve it made last is the result.
#include "KT_UnorderedSpline.h"

#include <string>

namespace UnoSpline {

/** Runs text as a wavetable script and answers a copy of the last curve it made (a fresh record when the run
    fails or makes no curve). [main] message becomes "SUCCESS", "No Curve to deQzmify" or the run's error line;
    nothing is thrown. */
Array curveFromQZM(const char* text, std::string& message);

} // namespace UnoSpline
