#include "KT_NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <type_traits>

namespace KT_STD {

namespace {

// Rounds to decimals places in single precision, halves away from zero, so that
// the writer (which rounds exact ties to even) only has to print the digits.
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
    return std::string(DecimalText(value, decimals).view());
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The wider type an out-of-range number is read again in, to tell an overflow from an underflow.
template <class T> using Wider = std::conditional_t<std::is_same_v<T, float>, double, long double>;

template <class T> size_t readNumber(std::string_view text, T& value)
{
    value = 0;
    size_t at = 0;
    while (at < text.size() && isBlank(text[at]))
        ++at;
    // from_chars takes a minus but no plus; a plus followed by a minus is no number, as for strtod.
    if (at < text.size() && text[at] == '+') {
        if (at + 1 < text.size() && text[at + 1] == '-')
            return 0;
        ++at;
    }
    const char* const first = text.data() + at;
    const char* const last = text.data() + text.size();
    auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error == std::errc::invalid_argument) {
        value = 0;
        return 0;
    }

    // "12,5": a number with no point of its own, no exponent, and a comma followed by a digit, as a comma
    // locale wrote it. Read again with the comma made a point, in a copy (short enough for any real value).
    char copy[128];
    const bool comma = end < last - 1 && *end == ',' && isDigit(end[1])
        && std::find_if(first, static_cast<const char*>(end), [](char c) { return !isDigit(c) && c != '-'; })
            == end;
    const char* from = first;
    if (comma) {
        const char* stop = end + 1;
        while (stop < last && isDigit(*stop))
            ++stop;
        if (stop - first < static_cast<std::ptrdiff_t>(sizeof copy)) {
            std::memcpy(copy, first, size_t(stop - first));
            copy[end - first] = '.';
            const auto reread
                = std::from_chars(copy, copy + (stop - first), value, std::chars_format::general);
            end = first + (reread.ptr - copy);
            error = reread.ec;
            from = copy;
        }
    }
    if (error == std::errc::result_out_of_range) {
        const char* const start = from;
        const char* const stop = from == copy ? copy + (end - first) : end;
        Wider<T> wide = 0;
        const auto again = std::from_chars(start, stop, wide, std::chars_format::general);
        bool huge = std::abs(wide) > 1;
        if (again.ec == std::errc::result_out_of_range) {
            // Beyond the wider range too: an exponent written with a minus is an underflow.
            const char* e = std::find_if(start, stop, [](char c) { return c == 'e' || c == 'E'; });
            huge = !(e < stop - 1 && e[1] == '-');
        }
        const bool negative = *start == '-';
        value = huge ? (negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity())
                     : (negative ? -T(0) : T(0));
    }
    return size_t(end - text.data());
}

} // namespace

DecimalText::DecimalText(double value, int decimals)
{
    decimals = std::clamp(decimals, 0, 40);
    auto written = std::to_chars(mText, mText + sizeof mText - 1, value, std::chars_format::fixed, decimals);
    if (written.ec != std::errc())
        written
            = std::to_chars(mText, mText + sizeof mText - 1, value, std::chars_format::scientific, decimals);
    mLength = written.ec == std::errc() ? size_t(written.ptr - mText) : 0;
    mText[mLength] = 0;
}

size_t readDecimal(std::string_view text, double& value)
{
    return readNumber(text, value);
}

size_t readDecimal(std::string_view text, float& value)
{
    return readNumber(text, value);
}

float leadingDecimal(const char* text, float fallback)
{
    float value = 0;
    return text && readDecimal(text, value) > 0 ? value : fallback;
}

bool scanDecimal(const char* text, float& target)
{
    float value = 0;
    if (!text || readDecimal(text, value) == 0)
        return false;
    target = value;
    return true;
}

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
