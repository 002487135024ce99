#include "KT_NumberText.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

namespace KT_STD {

namespace {

// Rounds to decimals places in single precision, halves away from zero, so that
// the stream (which rounds exact ties to even) only has to print the digits.
float roundHalfAway(float value, int decimals)
{
    const float factor = std::pow(10.0f, static_cast<float>(decimals));
    const float scaled = value * factor;
    if (!(factor > 0.0f) || !std::isfinite(scaled))
        return value;
    return std::trunc(scaled + std::copysign(0.49999997f, scaled)) / factor;
}

std::string fixedText(float value, int decimals)
{
    std::ostringstream out;
    out << std::fixed << std::setprecision(decimals) << value;
    return out.str();
}

} // namespace

std::string noteName(int note)
{
    static const char* const kNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    const int index = ((note % 12) + 12) % 12;
    const int octave = static_cast<int>(std::floor(static_cast<float>(note) / 12.0f)) - 1;
    return kNames[index] + std::to_string(octave);
}

std::string toStringSignificant(int digits, float value)
{
    const float magnitude = std::fabs(value);
    const int d = magnitude < 1.0f ? digits - 1 : digits;
    const int leading = static_cast<int>(std::floor(std::log10(std::max(magnitude, 0.000001f))));
    const int decimals = std::max(0, std::min(d - leading - 1, d));
    return fixedText(roundHalfAway(value, decimals), decimals);
}

std::string toStringFixed(int decimals, float value)
{
    decimals = std::max(0, decimals);
    return fixedText(roundHalfAway(value, decimals), decimals);
}

std::string toStringPadded(int value, int width, char fill)
{
    std::string digits = std::to_string(value);
    if (width > 0 && digits.size() < static_cast<size_t>(width))
        digits.insert(0, static_cast<size_t>(width) - digits.size(), fill);
    return digits;
}

} // namespace KT_STD
