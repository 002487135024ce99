// KT_Context: fitting and wrapping text with the back end's measurement.

#include "KT_Context.h"

#include "KT_DrawMath.h"
#include "KT_Log.h"
#include "KT_NumberFit.h"
#include "KT_NumberText.h"
#include "KT_Text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Taken off the measured width, so fitText and truncateText let text overrun by up to this much:
// at maxWidth 100, a text 107 wide stays whole. elideEnd and fitNumber do not use it.
constexpr float kFitMargin = 8.0f;
constexpr int kMaxWrappedLines = 2000;
constexpr int kLineBytes = 128;
} // namespace

// The result lies in mTextBuffer and lasts only until the next call, which overwrites it.
const char* KT_Context::fitText(const char* text, float maxWidth)
{
    if (!text)
        text = "";
    const float w = getTextWidth(text) - kFitMargin;
    constexpr int kMaxChars = static_cast<int>(sizeof(mTextBuffer)) - 1;
    if (maxWidth >= w) {
        std::strncpy(mTextBuffer, text, kMaxChars);
        // strncpy writes no terminator when text has kMaxChars bytes or more.
        mTextBuffer[kMaxChars] = 0;
        return mTextBuffer;
    }
    const double length = static_cast<double>(std::strlen(text));
    // At most what the buffer holds, whatever the measurement says.
    const int n = KT_Draw::truncClamp(static_cast<double>(maxWidth) / w * length, 0, kMaxChars);
    mTextBuffer[0] = 0;
    const int used = KT_STD::abbreviate(mTextBuffer, text, n);
    std::memset(mTextBuffer + used, 0, sizeof(mTextBuffer) - static_cast<size_t>(used));
    return mTextBuffer;
}

// Shortens from the front and keeps the tail: "abcdef" becomes "...bcdef", then "...cdef". The
// remainder is held apart so that the dots are not eaten; once it is empty, "..." is returned even
// if too wide.
std::string KT_Context::truncateText(const char* text, float maxWidth)
{
    std::string result = text ? text : "";
    std::string remainder = result;
    while (getTextWidth(result.c_str()) - kFitMargin > maxWidth && !remainder.empty()) {
        remainder.erase(0, 1);
        result = "..." + remainder;
    }
    return result;
}

std::string KT_Context::elideEnd(const std::string& text, float maxWidth)
{
    if (getTextWidth(text) <= maxWidth)
        return text;
    static const std::string kEllipsis = "\xE2\x80\xA6";
    std::string front = text;
    while (!front.empty()) {
        size_t end = front.size() - 1;
        // Steps back over UTF-8 continuation bytes (10xxxxxx), so a whole character goes at once:
        // for the bytes C3 A9 both are removed.
        while (end > 0 && (static_cast<unsigned char>(front[end]) & 0xC0) == 0x80)
            --end;
        front.resize(end);
        while (!front.empty() && front.back() == ' ')
            front.pop_back();
        if (getTextWidth(front + kEllipsis) <= maxWidth)
            return front + kEllipsis;
    }
    // Returned even when it is itself wider than maxWidth.
    return kEllipsis;
}

// Drops decimals before it drops characters. Text without a point, or not wholly a finite number,
// goes straight to elideEnd, as does a number too wide even without decimals.
std::string fitNumber(KT_Context& context, const std::string& text, float maxWidth)
{
    if (context.getTextWidth(text) <= maxWidth)
        return text;
    const size_t point = text.find('.');
    double value = 0;
    const bool number = point != std::string::npos && KT_STD::readDecimal(text, value) == text.size()
        && std::isfinite(value);
    if (number) {
        for (int digits = int(text.size() - point - 1); digits >= 0; --digits) {
            std::string shorter(KT_STD::DecimalText(value, digits).view());
            // Without this test "70" at zero digits would lose its own zero and read "7".
            if (shorter.find('.') != std::string::npos) {
                // Trailing zeros say nothing: "12.50" reads as "12.5", "70.00" as "70".
                shorter.erase(shorter.find_last_not_of('0') + 1);
                if (shorter.back() == '.')
                    shorter.pop_back();
            }
            // Stripping turns a text such as "-0.0" into "-0".
            if (shorter == "-0")
                shorter = "0";
            if (context.getTextWidth(shorter) <= maxWidth)
                return shorter;
        }
    }
    return context.elideEnd(text, maxWidth);
}

// Returns lineHeight times the lines laid out, not the height of rect. Every way out of the outer
// loop reaches restoreState, which pairs with saveState.
float KT_Context::drawTextWrapped(const char* text, const KT_Rect* rect, int alignment, float lineHeight)
{
    if (!text || !rect)
        return 0.0f;
    saveState();
    setClipRect(*rect);
    KT_Rect lineRect { rect->x, rect->y, rect->w, lineHeight };
    // A line is drawn only if more than half of it fits. With height 55, lineHeight 20 and y 0 the
    // limit is 45: lines at 0, 20 and 40 are drawn and 60 is returned.
    const float limit = rect->y + rect->h - lineHeight / 2;
    float total = 0.0f;
    int lines = 0;
    char line[kLineBytes];
    const char* p = text;
    while (*p) {
        // With a lineHeight of 0 the lines never move down to the limit, so only the end of the
        // text or this cap ends the loop.
        if (lines >= kMaxWrappedLines) {
            debugPrint("lots of iterations...");
            break;
        }
        ++lines;
        int n = 0;
        int lastSpace = -1;
        int advance = 0;
        bool lastLine = false;
        for (;;) {
            // The buffer is full: the line is cut here without measuring, even inside a word.
            if (n == kLineBytes - 1) {
                line[n] = 0;
                advance = n;
                break;
            }
            const char ch = p[n];
            if (ch == 0 || ch == '\n' || ch == '\r' || ch == ' ') {
                // Ends the line for measuring only; if it fits and a space follows, the space
                // overwrites this zero.
                line[n] = 0;
                const float m = getTextWidth(line) / getScale();
                if (m > rect->w) {
                    if (lastSpace >= 0) {
                        // Goes back to the last space that still fitted and skips it, so the next
                        // line starts with the word that did not fit.
                        line[lastSpace] = 0;
                        advance = lastSpace + 1;
                    } else {
                        advance = n; // a word wider than the rectangle stays whole
                    }
                    break;
                }
                if (ch == 0) {
                    advance = n;
                    lastLine = true;
                    break;
                }
                if (ch != ' ') {
                    const char next = p[n + 1];
                    // Two different break characters in a row count as one break, so "a\r\nb"
                    // advances by 3; "\n\n" leaves an empty line.
                    const bool pair = (ch == '\n' && next == '\r') || (ch == '\r' && next == '\n');
                    advance = n + (pair ? 2 : 1);
                    break;
                }
                lastSpace = n;
            }
            line[n++] = ch;
        }
        // Nothing was consumed, so going on would repeat this line.
        if (advance == 0 && !lastLine)
            break;
        if (lineRect.y < limit)
            drawText(line, &lineRect, alignment, 0);
        p += advance;
        lineRect.y += lineHeight;
        total += lineHeight;
        if (lineRect.y > limit || lastLine)
            break;
    }
    restoreState();
    return total;
}
