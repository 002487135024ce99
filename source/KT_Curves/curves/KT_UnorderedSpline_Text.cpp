// Curve text: each value is its float's bit pattern read as a signed 32-bit
// integer in upper-case hexadecimal, so every bit (NaNs included) survives;
// a set sign bit therefore reads as a minus and the two's-complement magnitude.
#include "KT_UnorderedSpline.h"

#include "KT_Log.h"

#include <fmt/format.h>

#include <bit>

namespace UnoSpline {

namespace {

// For example, 0.5 is written as 3F000000 and -1, whose pattern is BF800000, as -40800000.
void appendField(std::string& out, const char* name, const vec2& v)
{
    fmt::format_to(std::back_inserter(out), "{} = '{:X}/{:X}' ", name, std::bit_cast<int32_t>(v.x),
                   std::bit_cast<int32_t>(v.y));
}

} // namespace

// The first point has no incoming and the last no outgoing segment, so that handle is left out. MV
// appears only when its flag is set.
std::string Point::toText() const
{
    std::string out = "PX ";
    appendField(out, "XY", position());
    if (!has(PointFlag_First))
        appendField(out, "IV", IV);
    if (!has(PointFlag_Last))
        appendField(out, "OV", OV);
    if (has(PointFlag_HasMV))
        appendField(out, "MV", MV);
    out += '\n';
    return out;
}

std::string Array::curveToText(bool selectedOnly, int id) const
{
    std::string out = fmt::format("// y-zo Bezier Curve\n// Version 1.0\nCurve ID = {}\n", id);
    // Asking for the selection while nothing is selected writes the whole curve.
    const bool onlySelected = selectedOnly && countSelected() > 0;
    for (int i = 0; i < numPoints; ++i) {
        if (!onlySelected || Points[i].has(PointFlag_Selected))
            out += Points[i].toText();
    }
    return out;
}

// Prints six decimals, so values are rounded here, unlike in curveToText.
void Array::dumpAsCode(const char* name) const
{
    auto yes = [](bool b) { return b ? "true" : "false"; };
    for (int i = 0; i < numPoints; ++i) {
        const Point& p = Points[i];
        debugPrint("%s[ %d ].set( vec2(%f,%f), vec2(%f,%f), vec2(%f,%f), vec2(%f,%f), %s, %s, %s, %d );", name, i,
                   double(p.x), double(p.y), double(p.IV.x), double(p.IV.y), double(p.OV.x), double(p.OV.y),
                   double(p.MV.x), double(p.MV.y), yes(p.has(PointFlag_First)), yes(p.has(PointFlag_Last)),
                   yes(p.has(PointFlag_HasMV)), p.getIndexUnsorted());
    }
    debugPrint("%s.numPoints = %d;", name, numPoints);
}

// Accepts hex digits of either case after an optional minus, and leaves out untouched on failure.
// Empty input and a lone minus are rejected.
bool readCurveValue(const char* begin, const char* end, float& out)
{
    if (!begin || begin >= end)
        return false;
    const bool negative = *begin == '-';
    if (negative)
        ++begin;
    if (begin == end)
        return false;
    uint64_t pattern = 0;
    for (const char* c = begin; c < end; ++c) {
        int digit;
        if (*c >= '0' && *c <= '9')
            digit = *c - '0';
        else if (*c >= 'A' && *c <= 'F')
            digit = *c - 'A' + 10;
        else if (*c >= 'a' && *c <= 'f')
            digit = *c - 'a' + 10;
        else
            return false;
        pattern = pattern * 16 + uint64_t(digit);
        // Tested after each digit, so the 64-bit pattern cannot overflow however long the text is.
        // Leading zeros do no harm.
        if (pattern > 0xFFFFFFFFu)
            return false;
    }
    uint32_t bits = uint32_t(pattern);
    // Unsigned negation wraps modulo 2^32 and restores the pattern: -40800000 becomes BF800000,
    // which is -1.
    if (negative)
        bits = 0u - bits;
    out = std::bit_cast<float>(bits);
    return true;
}

bool readCurveValuePair(const char* begin, const char* end, vec2& out)
{
    if (!begin || begin >= end)
        return false;
    const char* slash = begin;
    while (slash < end && *slash != '/')
        ++slash;
    // Both halves are read into a local first, so a bad second half leaves out unchanged. A second
    // slash fails as a non-hex character.
    vec2 v;
    if (slash == end || !readCurveValue(begin, slash, v.x) || !readCurveValue(slash + 1, end, v.y))
        return false;
    out = v;
    return true;
}

} // namespace UnoSpline
