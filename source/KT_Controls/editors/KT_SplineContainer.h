#pragma once
// The segment store of the spline wave editor: a fixed array of 1,024 cubic Bezier segments in which
// runs of segments ended by an end-of-curve flag form curves. Each curve starts at x 0 and ends at its
// fixed length; y is normalised to 0..1. A plain value type (copying copies every slot), no allocation.
// Main thread only; the solver's evaluation counter is process-wide and read only for log lines.

#include "KT_Vec.h"

#include <cstdint>

namespace KT_SplineWave {

struct SplineSegment {
    static constexpr uint8_t kKindMask = 0x07;
    static constexpr uint8_t kEndOfCurve = 0x40;
    static constexpr uint8_t kFree = 0x80;
    enum Kind { kStraight = 0, kSingleHandle = 1, kFreeHandles = 2 };

    vec2 start { 0, 0 };
    vec2 handle1 { 0, 0 };
    vec2 handle2 { 0, 0 };
    vec2 end { 0, 0 };
    uint8_t flags = 0; // bits 0-2 kind, 3-5 carried along, 0x40 end of curve, 0x80 free slot
    uint8_t flags2 = 0;
    int16_t link = 0; // a segment number in the next curve
    uint8_t selection = 0; // bit 0 start selected, bit 1 end selected

    bool isEndOfCurve() const { return (flags & kEndOfCurve) != 0; }
    int kind() const { return flags & kKindMask; }
    float width() const { return end.x - start.x; }
    /** The point of the cubic at t. */
    vec2 evaluate(float t) const;
    /** The t whose x is x: exact at the ends, else Newton from guess (when above 0) or the linear guess,
        at most 20 steps, not clamped. Sets the evaluation counter except at the ends. */
    float solveT(float x, float guess) const;
    /** Shifts all four points so the start's x is p.x; a changed y moves the start and handle1 by the
        difference, then clamps and normalises. */
    void moveStartTo(vec2 p);
    /** Clamps the four y values to [0, 1] and enforces the handles of the segment's kind. */
    void normalise();
};

/** Evaluations of the last solve (1 plus the Newton steps). */
int lastSolveEvaluations();

class SplineContainer {
public:
    static constexpr int kMaxSegments = 1024;

    SplineContainer();

    int maxSegments = kMaxSegments;
    SplineSegment segments[kMaxSegments];

    int segmentsUsed() const;
    /** Index of curve c's first segment; -1 (logged with the call stack) when there is no such curve. */
    int getCurve(int c) const;
    /** Segments of curve c; without an end-of-curve segment (logged) the count to the array's end; 0 for
        a missing curve. */
    int getNumSegments(int c) const;
    /** The end x of curve c's last segment; 0 for a missing curve. */
    float getCurveLength(int c) const;
    /** A new curve of count segments in front of curve c. An insertion that does not fit is logged and
        refused whole. */
    void insertCurve(int c, const SplineSegment* source, int count);
    /** count segments into curve c before its segment number position; refused whole when it does not fit. */
    void insertSegments(int c, int position, const SplineSegment* source, int count);
    /** Every curve starts at x 0 and every segment where the previous one ends; widths are kept. */
    void rejoin();
    bool isPointSelected(int c, int i) const;
    int countSelectedPoints(int c) const;
    /** Removes point i of curve c, merging the two segments around an inner point; refuses (logged) the
        start and an end point that would change the curve length. */
    bool removePoint(int c, int i);
    /** Removes slot s: the following slots move down, the last slot becomes all zero. */
    void removeSegment(int s);
    void clearSelection();

private:
    bool makeRoom(int at, int count, const char* overflowMessage);
    void copyIn(int at, const SplineSegment* source, int count);
};

} // namespace KT_SplineWave
