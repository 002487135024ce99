#pragma once
// A cursor over a bounded piece of SVG attribute text: white space, separators
// and numbers in the SVG grammar. Never reads at or past end.

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

namespace KT_Svg {

struct Text {
    const char* p;
    const char* end;

    Text(const char* begin, const char* end_) : p(begin), end(end_) {}
    explicit Text(const char* zeroEnded) : p(zeroEnded), end(zeroEnded + std::strlen(zeroEnded)) {}

    bool atEnd() const { return p >= end; }
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
    void skipSpace()
    {
        while (p < end && isSpace(*p))
            ++p;
    }
    /** White space with at most one comma in it. */
    void skipSeparator()
    {
        skipSpace();
        if (p < end && *p == ',') {
            ++p;
            skipSpace();
        }
    }
    bool consume(char c)
    {
        if (p < end && *p == c) {
            ++p;
            return true;
        }
        return false;
    }
    /** The word (compared without case) when it stands next. */
    bool consumeWord(const char* word)
    {
        const size_t n = std::strlen(word);
        if (size_t(end - p) < n)
            return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(p[i])) != std::tolower(static_cast<unsigned char>(word[i])))
                return false;
        p += n;
        return true;
    }
    bool startsNumber() const
    {
        return p < end && (std::isdigit(static_cast<unsigned char>(*p)) || *p == '-' || *p == '+' || *p == '.');
    }
    /** A number in the SVG grammar (sign, digits, fraction, exponent). False, with the cursor left where it
        was, when none stands here or its value is not a finite double; an exponent too small reads as 0. */
    bool number(double& value)
    {
        const char* q = p;
        if (q < end && (*q == '+' || *q == '-'))
            ++q;
        const char* digits = q;
        while (q < end && std::isdigit(static_cast<unsigned char>(*q)))
            ++q;
        bool any = q > digits;
        if (q < end && *q == '.') {
            const char* f = ++q;
            while (q < end && std::isdigit(static_cast<unsigned char>(*q)))
                ++q;
            any = any || q > f;
        }
        if (!any)
            return false;
        bool negativeExponent = false;
        if (q < end && (*q == 'e' || *q == 'E')) {
            const char* e = q + 1;
            if (e < end && (*e == '+' || *e == '-')) {
                negativeExponent = *e == '-';
                ++e;
            }
            if (e < end && std::isdigit(static_cast<unsigned char>(*e))) {
                while (e < end && std::isdigit(static_cast<unsigned char>(*e)))
                    ++e;
                q = e;
            }
        }
        const char* from = *p == '+' ? p + 1 : p;
        double v = 0;
        const auto result = std::from_chars(from, q, v);
        if (result.ec == std::errc::result_out_of_range && negativeExponent)
            v = 0;
        else if (result.ec != std::errc() || result.ptr != q || !std::isfinite(v))
            return false;
        value = v;
        p = q;
        return true;
    }
    /** One arc flag: the character 0 or 1 (the grammar lets them run together). */
    bool flag(bool& value)
    {
        if (p < end && (*p == '0' || *p == '1')) {
            value = *p == '1';
            ++p;
            return true;
        }
        return false;
    }
};

} // namespace KT_Svg
