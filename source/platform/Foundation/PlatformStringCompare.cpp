/*
 * Orders two UTF-8 texts by code point, not by the rules of a language. compareStrings has fold
 * turn each text into normalised code points, then walks both arrays with an index of their own.
 * If either text cannot be folded, both are compared as raw bytes.
 */
#include "PlatformStringCompare.h"

#include <cstdlib>
#include <utf8proc.h>
#include <vector>

namespace platform {
namespace {

int sign(long v)
{
    // string_view::compare promises only the sign of its result, so it is reduced to -1, 0 or 1
    // here.
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

int compareBytes(std::string_view a, std::string_view b)
{
    return sign(a.compare(b));
}

// Decodes to code points after case folding (NFKC first when width-insensitive).
bool fold(std::string_view text, unsigned options, std::vector<int32_t>& out)
{
    // Composing makes a letter followed by a combining accent equal to the single accented
    // character.
    int flags = UTF8PROC_STABLE | UTF8PROC_COMPOSE;
    if (options & kWidthInsensitive)
        flags |= UTF8PROC_COMPAT;
    if (options & kCaseInsensitive)
        flags |= UTF8PROC_CASEFOLD;
    utf8proc_uint8_t* mapped = nullptr;
    const utf8proc_ssize_t n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                            utf8proc_ssize_t(text.size()), &mapped, utf8proc_option_t(flags));
    if (n < 0)
        return false;
    out.clear();
    const utf8proc_uint8_t* p = mapped;
    utf8proc_ssize_t left = n;
    while (left > 0) {
        utf8proc_int32_t cp = 0;
        const utf8proc_ssize_t len = utf8proc_iterate(p, left, &cp);
        if (len <= 0)
            break;
        out.push_back(cp);
        p += len;
        left -= len;
    }
    // utf8proc_map allocates the result with malloc, and the caller has to free it.
    std::free(mapped);
    return true;
}

bool isDigit(int32_t c)
{
    return c >= '0' && c <= '9';
}

} // namespace

int compareStrings(std::string_view a, std::string_view b, unsigned options)
{
    std::vector<int32_t> x, y;
    if (!fold(a, options, x) || !fold(b, options, y))
        return compareBytes(a, b);
    size_t i = 0, j = 0;
    while (i < x.size() && j < y.size()) {
        if ((options & kNumeric) && isDigit(x[i]) && isDigit(y[j])) {
            size_t ie = i, je = j;
            while (ie < x.size() && isDigit(x[ie]))
                ++ie;
            while (je < y.size() && isDigit(y[je]))
                ++je;
            size_t is = i, js = j; // leading zeros do not change the value
            // The last digit always stays, so "000" and "0" both become one zero.
            while (is + 1 < ie && x[is] == '0')
                ++is;
            while (js + 1 < je && y[js] == '0')
                ++js;
            // Without leading zeros the longer run is the larger number: "9" sorts before "10". No
            // integer is built, so long runs cannot overflow.
            if (ie - is != je - js)
                return ie - is < je - js ? -1 : 1;
            for (; is < ie; ++is, ++js)
                if (x[is] != y[js])
                    return x[is] < y[js] ? -1 : 1;
            // Runs of equal value can differ in length, as "007" and "7" do, so each index jumps
            // to its own end.
            i = ie;
            j = je;
            continue;
        }
        if (x[i] != y[j])
            return x[i] < y[j] ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < x.size() || j < y.size())
        return i < x.size() ? 1 : -1;
    // The folded texts are equal here; the original bytes break the tie, so "A" sorts before "a"
    // even when case is ignored.
    return (options & kForcedOrdering) ? compareBytes(a, b) : 0;
}

} // namespace platform
