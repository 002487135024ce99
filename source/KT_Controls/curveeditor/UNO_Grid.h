#pragma once
// Grids of the curve editor: the lines, labels, snapping and value-hint numbers
// in the curve's normalised coordinates (x a fraction of the curve's x span,
// y 0 at the bottom, 1 at the top). Main thread only.

#include "KT_Vec.h"

#include <cstddef>
#include <vector>

class Abstract_UNO_Grid {
public:
    virtual ~Abstract_UNO_Grid() = default;
    /** Prepares the x lines for a draw: minSpacing the normalised distance of a few pixels, width the x span. */
    virtual void prepare(float minSpacing, float width) = 0;
    virtual int xLineCount(float width) = 0;
    virtual float xLinePosition(int index) = 0;
    /** Writes the label of x line index into buffer (size bytes, always terminated when size > 0). */
    virtual void xLabel(int index, char* buffer, size_t size) = 0;
    virtual bool xLineIsMajor(int index) = 0;
    virtual int yLineCount() = 0;
    virtual float yLinePosition(int index) = 0;
    virtual void yLabel(int index, char* buffer, size_t size) = 0;
    /** The position with x and/or y moved to the nearest grid line. */
    virtual vec2 snap(bool snapX, bool snapY, vec2 position) = 0;
    /** The value-hint numbers of a position; whole (when given) may receive a whole unit. */
    virtual vec2 displayValue(int* whole, vec2 position) = 0;
};

/** Even divisions of both axes. Divisions below 1 count as 1. */
class UNO_Grid_NormalizedAdjustable : public Abstract_UNO_Grid {
public:
    void prepare(float minSpacing, float width) override;
    int xLineCount(float width) override;
    float xLinePosition(int index) override;
    void xLabel(int index, char* buffer, size_t size) override;
    bool xLineIsMajor(int index) override;
    int yLineCount() override;
    float yLinePosition(int index) override;
    void yLabel(int index, char* buffer, size_t size) override;
    vec2 snap(bool snapX, bool snapY, vec2 position) override;
    vec2 displayValue(int* whole, vec2 position) override;

    int divisionsX = 4;
    int divisionsY = 4;
    bool simpleNumbers = false; // x lines numbered 1, 2, 3 ... instead of whole.part

protected:
    int dx() const { return divisionsX < 1 ? 1 : divisionsX; }
    int dy() const { return divisionsY < 1 ? 1 : divisionsY; }
    float snapY(float y);
};

/** Ten octaves of harmonic numbers 1 to 1024 on x; y as the normalised grid. */
class UNO_Grid_LogarithmicX : public UNO_Grid_NormalizedAdjustable {
public:
    /** Rebuilds xLines: every harmonic, thinned octave by octave so that lines stay about 2 * minSpacing
        apart. Logs when width is not 1. */
    void prepare(float minSpacing, float width) override;
    int xLineCount(float width) override;
    /** xLines[index]; -1 for a negative index, 1000 past the end. */
    float xLinePosition(int index) override;
    void xLabel(int index, char* buffer, size_t size) override;
    bool xLineIsMajor(int index) override;
    vec2 snap(bool snapX, bool snapY, vec2 position) override;
    vec2 displayValue(int* whole, vec2 position) override;

    std::vector<float> xLines;
};
