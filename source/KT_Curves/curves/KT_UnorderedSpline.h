#pragma once
// The curve record: up to 256 cubic Bezier points read as y over x, with the
// curve's selection, loop, closure and morph settings. The record has no
// pointers and travels as raw bytes between engine and editor (data parameters),
// so its layout is a format: it is checked field by field below.
//
// Every operation works in place on one record that its caller owns, on the
// main thread; none takes a lock. Refusals are answered by false, a count or -1
// and logged, never thrown.

#include "KT_Rect.h"
#include "KT_Vec.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

/** Helpers for one cubic Bezier segment given as four absolute points. */
struct BezierSegment {
    /** Rewrites the inner control points segment[1], segment[2] as handles relative to the box of
        segment[0]..segment[3]: (C - P0) / (P3 - P0) per axis, 0.5 on an axis where the box is flat;
        with clamp every handle component is then limited to [0, 1]. The end points stay. [any] */
    static void normalizeHandles(vec2* segment, bool clamp);
};

namespace UnoSpline {

enum PointFlag : uint16_t {
    PointFlag_First = 0x01,
    PointFlag_Last = 0x02,
    PointFlag_HasMV = 0x04,
    PointFlag_LoopStart = 0x08,
    PointFlag_LoopEnd = 0x10,
    PointFlag_Selected = 0x20,
    PointFlag_SegmentSelected = 0x40,
    PointFlag_Remove = 0x80,
};

enum CurveFlag : uint32_t {
    CurveFlag_CloseStart = 0x02,
    CurveFlag_CloseEnd = 0x04,
    CurveFlag_Envelope = 0x08,
    CurveFlag_DraggingLoopStart = 0x10,
    CurveFlag_DraggingLoopEnd = 0x20,
};

/** One point of a curve. Handles are fractions of the box of the segment they belong to: OV of point i and
    IV of point i + 1 both shape the segment from i to i + 1, measured from point i. */
struct Point {
    float x = 0;
    float y = 0;
    vec2 IV { 2.0f / 3.0f, 2.0f / 3.0f };
    vec2 OV { 1.0f / 3.0f, 1.0f / 3.0f };
    vec2 MV { 0, 0 };
    uint16_t flags = 0;
    uint16_t indexUnsorted = 0;

    vec2 position() const { return { x, y }; }
    bool has(uint16_t flag) const { return (flags & flag) != 0; }
    void set(uint16_t flag, bool on) { flags = on ? uint16_t(flags | flag) : uint16_t(flags & ~flag); }
    /** The point's index before the last sort, read as a signed 16-bit value. */
    int getIndexUnsorted() const { return int16_t(indexUnsorted); }
    void setIndexUnsorted(int index) { indexUnsorted = uint16_t(index); }

    /** One curve-text point line: "PX " and the XY, IV, OV and MV fields, each followed by one blank. [any] */
    std::string toText() const;
};

/** Absolute control points of the segment from a to b (a's OV and b's IV scaled by the segment's box). */
void segmentControlPoints(const Point& a, const Point& b, vec2* out4);

struct Array;
/** Rewrites every segment's two handles (OV of point i, IV of point i + 1) as absolute positions. [any] */
void makeHandlesAbsolute(Array& curve);
/** Turns absolute handles back into fractions of each segment's box, 0.5 on an axis where the box is flat. */
void makeHandlesRelative(Array& curve);

struct Array {
    static constexpr uint32_t kTag = 0x553a3a41; // 'U::A'
    static constexpr int kCapacity = 256;
    static constexpr size_t kByteSize = 9328;

    uint32_t tag = kTag;
    uint32_t version = 1;
    uint64_t size = kByteSize;
    uint64_t stride = sizeof(Point);
    int32_t curveID = 0;
    int32_t numPoints = 0;
    uint32_t capacity = kCapacity;
    Point Points[kCapacity];
    uint8_t reserved1[32] = {};
    int32_t morphLogic = 4;
    float morphEaseIn = 0;
    float morphEaseOut = 0;
    float loopStart = 0;
    float loopEnd = 0;
    uint8_t reserved2[8] = {};
    int32_t curvePosition = 0;
    uint32_t curveFlags = 0;
    int32_t selectionFirst = 0;
    int32_t selectionLast = -1;

    /** Whether a data block may be taken as a whole record: the tag, at least kByteSize bytes and numPoints
        within 0..256 (any version). [any] A refused block is logged with the reason. */
    static bool acceptsBlock(const void* data, size_t bytes);

    // --- working range ---
    /** First index of the working range, clipped to 0..numPoints. */
    int rangeBegin() const;
    /** One past the last index of the working range, clipped to rangeBegin()..numPoints. */
    int rangeEnd() const;

    bool isClosed() const { return (curveFlags & (CurveFlag_CloseStart | CurveFlag_CloseEnd)) != 0; }
    bool isEnvelope() const { return (curveFlags & CurveFlag_Envelope) != 0; }

    // --- sorting ---
    /** Stable sort of the points by x, each moved whole. Mode 0 first numbers every point by its position,
        mode 1 renumbers after sorting (answers numPoints), mode 2 only sorts, mode 3 first logs a broken
        numbering with the call stack. [main] Answers 0 but for mode 1. */
    int sortPoints(int mode);

    // --- evaluation and clean-up ---
    /** The curve's y at x; outside the curve the neutral value (0 upper, 1 lower); at a point exactly at x
        the larger (upper) or smaller (lower) of the values there. [any] Allocates nothing. */
    float evaluate(bool upper, float x) const;
    /** Restores the record's invariants after an edit (ten steps, sorting after each structural change). */
    void sanitize();
    /** Inserts a point at x inside the segment that contains it, keeping the shape. False when a point lies
        at x, no segment contains x or the curve is full. */
    bool splitAt(float x);
    /** Cuts the curve to [from, to], splitting at both ends. */
    void cropToRange(float from, float to);

    // --- point operations ---
    /** Inserts a copy of point: in x order (after points of equal x) when after is -1 or names the last
        point, else at after + 1 with x not consulted. Answers the new position, -1 when the curve is full or
        after lies outside -1..numPoints-1. */
    int insertPoint(const Point& point, int after);
    /** Removes the point at index (an index past the end drops the last point); touches no flag. */
    void removePoint(int index);
    /** The point before the given one in (x, index) order among the inner points; 0 when there is none. */
    int findPreviousInX(int index) const;
    /** The point after the given one in (x, index) order among the inner points; the last when none. */
    int findNextInX(int index) const;
    /** Moves the selected points by delta under mode 0 keep order, 1 free, 2 unlimited, 3 push (others act
        as 2), then sorts; envelopes end with validateLoopPoints. */
    void moveSelection(int mode, vec2 delta);

    // --- loop points (working range) ---
    void setLoopStartPoint(int index);
    void setLoopEndPoint(int index);
    /** Flags the points at x as loop start and sets loopStart; does not repair. */
    void setLoopStart(float x);
    /** Flags the last point at x as loop end and sets loopEnd; does not repair. */
    void setLoopEnd(float x);
    /** Brings the loop flags and loopStart, loopEnd into agreement. */
    void validateLoopPoints();
    /** Logs the loop flags of the working range under label when more than one start or end is flagged. */
    void checkLoopPoints(const char* label) const;

    // --- working-range transforms and smoothing ---
    /** Bounding rectangle of point 0 and the working range. */
    KT_Rect getSelectionBounds() const;
    void fitSelectionToRect(const KT_Rect& target);
    void flipSelectionY();
    /** Mirrors the working range within its own x span, reversing it and mirroring its handles. */
    void mirrorSelectionX();
    /** Sets the handles of point index from its neighbours with the given tension. */
    void smoothPoint(int index, float tension);
    /** Smooths every selected point; a point between a selected and an unselected neighbour gets only the
        handle facing the selected one recomputed. */
    void smoothSelection(float tension);

    // --- selection ---
    /** 0 shift left, 1 shift right, 2 grow left, 3 grow right, 4 select similar; others do nothing. */
    void changeSelection(int mode);
    /** Selects the points that resemble the points whose index-unsorted values are listed. */
    void selectSimilarPoints(const std::vector<int>& indices);
    /** Selects the runs that are translated copies of the listed run; the list becomes positions. */
    void selectSimilarShapes(std::vector<int>& indices);
    /** Refreshes the segment flags and appends the (index-unsorted) first and last point of each selected run
        of the working range; answers true (and the pair 0, numPoints - 1) when the whole curve is meant. */
    bool getSelectedRuns(std::vector<int>& runs);
    /** The curve's value at x when x lies on a selected point or inside a segment with both ends selected. */
    bool valueAtSelectedX(float x, float* value) const;

    // --- simplification (selected points only; the curve is not cleaned up afterwards) ---
    /** Merges close points, removes isolated points and then points inside selected runs, logging counts. */
    void simplifyCurve();
    /** Merges selected points closer than tolerance into their run's first point; answers the removals. */
    int mergeClosePoints(float tolerance);
    /** Replaces the two segments through each candidate point (selected, with both neighbours unselected,
        or both selected unless singlesOnly) by one that follows them within tolerance; answers the removals. */
    int removeRedundantPoints(bool singlesOnly, float tolerance);

    // --- section replacement and combination ---
    /** Replaces this curve's points inside source's x span by source's points, which end up selected; the
        curve keeps its own x span. A curve without room for a point left of the source logs and is
        replaced in place. */
    void replaceSection(const Array& source, bool withEnds);
    /** Keeps one point at x0 and one at x1 (splitting where none lies) and removes every point between. */
    void clearRange(float x0, float x1);
    /** Pastes source over the whole curve (mapped onto its old x span) or into each selected run. */
    void pasteCurve(const Array& source, bool flag);
    /** Becomes the lower (mode 0) or upper (mode 1) envelope of itself and source stretched onto its span. */
    void maxMinWith(const Array& source, int mode);
    /** Stretches the working range onto the reference's x extent (y stays). */
    void matchXRange(const Array& reference);
    /** Maps the x span of points first..last onto the span moved by a at its start and b at its end. */
    void scaleXAboutPivot(int first, int last, float a, float b);
    /** Maps the x span of points first..last onto [newStart, newEnd]. */
    void remapX(int first, int last, float newStart, float newEnd);

    // --- curve text ---
    /** The curve text of the record (every point, or the selected ones when selectedOnly and any is). */
    std::string curveToText(bool selectedOnly, int id) const;
    /** Logs the record as lines of source-like text under name. */
    void dumpAsCode(const char* name) const;

private:
    void setSelected(int index, bool on);
    int countSelected() const;
    int countLoopFlags(const char* label) const;
    /** Removes every point marked PointFlag_Remove. */
    void removeMarkedPoints();
};

/** The Newton solve of a segment's parameter t for an x: 0 at x0, 1 at x3 (outs then unwritten); a start
    above 0 is used, else the chord's estimate; at most 100 updates. [any] */
double solveBezierT(const float* segment, double x, double start, double tolerance, double* derivative,
                    int* steps);

/** The x positions where a crosses b, sampled a million times per unit of x and refined by bisection;
    nothing for a span that is not finite or longer than 128 units (logged). */
std::vector<float> findCrossings(const Array& a, const Array& b, bool upper);

/** Appends the segment from..to sampled at t = i/512 (i = 1..509) and to's position; from's position first
    when the polyline is empty. */
void sampleSegment(std::vector<vec2>& polyline, const Point& from, const Point& to);

/** The parameter of the point of segment (four absolute control points) nearest to point: 1 or 0 when an end
    point is nearer than any inner point found; distance (if given) the smallest distance. [any] */
float nearestPointOnSegment(const vec2* segment, const vec2& point, float* distance);

/** For each record of [first, last): appends the bottom and top y of its selection bounds. */
void collectVerticalExtents(const Array* first, const Array* last, std::vector<float>& bottoms,
                            std::vector<float>& tops);

/** The curve as a small SVG document of size x size units (the curve's 0..1 square inside margin, y flipped):
    group "Curve" with the unselected segments, "Segments" with the selected ones, with withPoints circles for
    the points ("Points", "Selected"); compact leaves out a group the other makes whole. Sets the segment
    flags (0x40) from the point selection on the way. [main] */
std::string toSvg(Array& curve, bool compact, bool withPoints, float size, float margin);
/** Appends the path data ("M", "L", "C" with five decimals) of the selected or unselected segments. [any] */
void writeSvgPathData(std::string& out, const Array& curve, bool selected, float scale, float margin);
/** Appends one circle element per selected or unselected point, filled with the colour text. [any] */
void writeSvgPointCircles(std::string& out, const Array& curve, bool selected, const char* fill, float scale,
                          float margin);
/** Inserts the points of one SVG path (1 + 3k points in document units) in x order, handles made relative;
    segments touching a break marker are skipped with a log line; points beyond the capacity are dropped.
    [main] */
void appendSvgPath(Array& curve, const vec2* points, int count);

/** Reads one curve-text value: hexadecimal digits of the float's bit pattern, a leading minus standing for
    the two's complement. [any] False (out untouched) for anything else or a pattern beyond 32 bits. */
bool readCurveValue(const char* begin, const char* end, float& out);
/** Reads "a/b" as two curve-text values. [any] False (outs untouched) when either does not read. */
bool readCurveValuePair(const char* begin, const char* end, vec2& out);

} // namespace UnoSpline

// The record is a format: these hold it to its bytes.
static_assert(sizeof(UnoSpline::Point) == 36);
static_assert(offsetof(UnoSpline::Point, IV) == 8 && offsetof(UnoSpline::Point, OV) == 16);
static_assert(offsetof(UnoSpline::Point, MV) == 24 && offsetof(UnoSpline::Point, flags) == 32);
static_assert(offsetof(UnoSpline::Point, indexUnsorted) == 34);
static_assert(sizeof(UnoSpline::Array) == UnoSpline::Array::kByteSize && alignof(UnoSpline::Array) == 8);
static_assert(offsetof(UnoSpline::Array, version) == 4 && offsetof(UnoSpline::Array, size) == 8);
static_assert(offsetof(UnoSpline::Array, stride) == 16 && offsetof(UnoSpline::Array, curveID) == 24);
static_assert(offsetof(UnoSpline::Array, numPoints) == 28 && offsetof(UnoSpline::Array, capacity) == 32);
static_assert(offsetof(UnoSpline::Array, Points) == 36 && offsetof(UnoSpline::Array, reserved1) == 9252);
static_assert(offsetof(UnoSpline::Array, morphLogic) == 9284 && offsetof(UnoSpline::Array, morphEaseIn) == 9288);
static_assert(offsetof(UnoSpline::Array, morphEaseOut) == 9292 && offsetof(UnoSpline::Array, loopStart) == 9296);
static_assert(offsetof(UnoSpline::Array, loopEnd) == 9300 && offsetof(UnoSpline::Array, reserved2) == 9304);
static_assert(offsetof(UnoSpline::Array, curvePosition) == 9312 && offsetof(UnoSpline::Array, curveFlags) == 9316);
static_assert(offsetof(UnoSpline::Array, selectionFirst) == 9320);
static_assert(offsetof(UnoSpline::Array, selectionLast) == 9324);
static_assert(std::is_standard_layout_v<UnoSpline::Array> && std::is_trivially_copyable_v<UnoSpline::Array>);
