/*
 * Computes line positions, labels, snapping and readouts for two curve grids: one with even
 * divisions in x, one with x on a logarithmic scale from 1 to 1024. The even grid derives each
 * line from its index and needs no preparation. The logarithmic grid keeps its lines in a list
 * that prepare rebuilds, so prepare has to run before the lines are counted, labelled or snapped
 * to. Both snap y through snapY.
 */
#include "UNO_Grid.h"

#include "KT_Log.h"
#include "KT_NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Truncation toward zero that stays defined for NaN and values beyond int.
int truncateToInt(double v)
{
    if (!(v == v))
        return 0;
    v = std::clamp(v, -2147483520.0, 2147483520.0);
    return int(v);
}

} // namespace

void UNO_Grid_NormalizedAdjustable::prepare(float, float) {}

int UNO_Grid_NormalizedAdjustable::xLineCount(float width)
{
    // The extra 1 counts the line at x 0: 4 divisions over width 1 give 5 lines, 0 to 4.
    return truncateToInt(double(dx()) * double(width) + 1.0);
}

float UNO_Grid_NormalizedAdjustable::xLinePosition(int index)
{
    return float(index) / float(dx());
}

void UNO_Grid_NormalizedAdjustable::xLabel(int index, char* buffer, size_t size)
{
    if (size == 0)
        return;
    if (simpleNumbers)
        std::snprintf(buffer, size, "%d", index + 1);
    else
        std::snprintf(buffer, size, "%d.%d", index / dx() + 1, index % dx() + 1);
}

bool UNO_Grid_NormalizedAdjustable::xLineIsMajor(int index)
{
    return index % dx() == 0;
}

int UNO_Grid_NormalizedAdjustable::yLineCount()
{
    return divisionsY + 1;
}

float UNO_Grid_NormalizedAdjustable::yLinePosition(int index)
{
    return float(index) / float(dy());
}

void UNO_Grid_NormalizedAdjustable::yLabel(int index, char* buffer, size_t size)
{
    if (size > 0)
        std::snprintf(buffer, size, "%s", KT_STD::DecimalText(1.0f - yLinePosition(index), 2).c_str());
}

float UNO_Grid_NormalizedAdjustable::snapY(float y)
{
    const int count = yLineCount();
    if (count < 0)
        return 0;
    // One index past the top line takes part, so a position just above 1 can snap there.
    float best = y;
    float bestDistance = 100000.0f;
    for (int i = 0; i <= count; ++i) {
        const float line = yLinePosition(i);
        const float d = std::fabs(y - line);
        // Strictly less, so the lower line wins a tie: with 4 divisions, 0.375 goes to 0.25.
        if (d < bestDistance) {
            bestDistance = d;
            best = line;
        }
    }
    return best;
}

vec2 UNO_Grid_NormalizedAdjustable::snap(bool snapX, bool doSnapY, vec2 p)
{
    if (snapX) {
        const int c = xLineCount(p.x);
        const int k = std::max(0, c);
        const float a = xLinePosition(k);
        const int neighbour = (c < 1 || a < p.x) ? k + 1 : k - 1;
        const float b = xLinePosition(neighbour);
        p.x = std::fabs(p.x - a) < std::fabs(p.x - b) ? a : b;
    }
    if (doSnapY)
        p.y = snapY(p.y);
    return p;
}

vec2 UNO_Grid_NormalizedAdjustable::displayValue(int* whole, vec2 p)
{
    float u = float(dx()) * p.x;
    const float v = float(dy()) * p.y;
    if (whole && !simpleNumbers) {
        // With 4 divisions, x 1.6 gives u 6.4, so whole becomes 2 and the result 3.4, counted from
        // 1 like the labels. With simpleNumbers or a negative w, whole is not written, so the
        // caller needs a starting value.
        const int w = truncateToInt(std::floor(double(u))) / dx();
        if (w >= 0) {
            *whole = w + 1;
            u -= float(dx() * w);
        }
    }
    return { u + 1.0f, v };
}

void UNO_Grid_LogarithmicX::prepare(float minSpacing, float width)
{
    if (width != 1.0f)
        debugPrint("UNO_Grid_LogarithmicX expects noramlized Curvewoidth of 1.0");
    xLines.clear();
    xLines.push_back(0.0f);
    int step = 1;
    for (int i = 1; i <= 9; ++i) {
        const int f = 1 << i;
        // Each pass covers one doubling, from f up to 2f, and places n at log2(n) / 10. The step
        // never exceeds half of f, so every power of two keeps its line.
        for (int n = f; n < 2 * f; n += step)
            xLines.push_back(float(std::log(double(n)) * 0.1 / std::log(2.0)));
        const float e = xLines[xLines.size() - 1] - xLines[xLines.size() - 2];
        // At the same step, the next doubling would have gaps about half of e. Once that reaches
        // minSpacing or less, the step doubles.
        if (2.0f * minSpacing >= e)
            step *= 2;
    }
    xLines.push_back(1.0f);
}

int UNO_Grid_LogarithmicX::xLineCount(float)
{
    return int(xLines.size());
}

float UNO_Grid_LogarithmicX::xLinePosition(int index)
{
    // Out-of-range indices give positions well outside 0..1 instead of reading past the list.
    if (index < 0)
        return -1.0f;
    if (size_t(index) >= xLines.size())
        return 1000.0f;
    return xLines[size_t(index)];
}

void UNO_Grid_LogarithmicX::xLabel(int index, char* buffer, size_t size)
{
    if (size == 0)
        return;
    if (index < 0 || size_t(index) >= xLines.size()) {
        std::snprintf(buffer, size, "n/a");
        return;
    }
    // Inverts the placement, 2^(10x), and rounds away the float error: x 0.1 gives 2, x 1 gives
    // 1024.
    std::snprintf(buffer, size, "%d", int(std::floor(std::pow(2.0, 10.0 * double(xLines[size_t(index)])) + 0.5)));
}

bool UNO_Grid_LogarithmicX::xLineIsMajor(int index)
{
    if (index < 0 || size_t(index) >= xLines.size())
        return false;
    const float v = 10.0f * xLines[size_t(index)];
    // Powers of two fall on whole tenths. The tolerance absorbs float error yet still rejects
    // 1023, which is 0.0014 off.
    return std::fabs(v - std::round(v)) < 0.0001f;
}

vec2 UNO_Grid_LogarithmicX::snap(bool snapX, bool doSnapY, vec2 p)
{
    if (doSnapY)
        p.y = snapY(p.y);
    if (snapX) {
        // The search starts at line 0 with the signed distance p.x: the first line wins a tie, and a negative
        // position stays at 0.
        float best = 0;
        float bestDistance = p.x;
        for (float line : xLines) {
            const float d = std::fabs(line - p.x);
            if (d < bestDistance) {
                bestDistance = d;
                best = line;
            }
        }
        p.x = best;
    }
    return p;
}

vec2 UNO_Grid_LogarithmicX::displayValue(int*, vec2 p)
{
    // Limits the readout to 1..1024; x 0.5 shows 32.
    const float x = std::min(std::max(p.x, 0.0f), 1.0f);
    return { float(std::pow(2.0, 10.0 * double(x))), float(dy()) * p.y };
}
