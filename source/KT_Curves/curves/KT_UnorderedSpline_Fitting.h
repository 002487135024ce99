#pragma once
// Curve fitting: a run of sample points (a drawn stroke, one cycle of a wave, a
// pasted list of values) becomes a curve with few points that follows them within
// an error bound. Points are placed, further points go where the curve is worst,
// and each segment's two handles are tuned by a local search over candidate
// positions. [main] Diagnostics go to the log; nothing here throws.

#include "KT_UnorderedSpline.h"

#include <cstdint>
#include <vector>

namespace UnoSpline {

/** Copies the sample path in into out (when they differ) and logs the point count. [any] */
void simplifyPath(std::vector<vec2>& out, const std::vector<vec2>& in);

/** The point of a segment (four absolute control points) at x: the start at the first x, the end at the last,
    else Newton on the segment's parameter from the chord's estimate (as solveBezierT). [any] */
vec2 segmentPointAtX(const vec2* segment, float x);

class CurveFitter {
public:
    /** Makes the curve exactly the given 0, 1 or 2 points (copied whole, in that order) and sets the two handle
        modes. */
    void setEndPoints(const Point* first, const Point* last, int startMode, int endMode);

    /** Greedy approximation: from a straight line (unless the curve holds two points already), the point at the
        worst sample is inserted and the two segments beside it tuned, until the error is within errorBound or
        the curve holds maxPoints points (0: a third of the samples, at least 2; at most 256); in the latter case
        segments over very few samples are smoothed. */
    void approximate(int maxPoints, bool resetHandles, float errorBound);
    /** Empties the curve and places points on the samples: a path simplification with a tolerance growing by
        half until at most maxPoints remain, or (evenSpacing) maxPoints points evenly spaced along the path. */
    void placeInitialPoints(int maxPoints, float tolerance);
    /** placeInitialPoints, then every point smoothed with tension 0.5. */
    void fitCurve(int maxPoints, float tolerance);
    /** Tunes the handles of segment i (point i to i + 1) under the current handle modes, which become free (2)
        again; answers the segment's error (0 for a segment over fewer than three samples, whose handles are
        then estimated from its neighbours, or one outside the curve, logged). */
    float runApproximate(int segmentIndex, float errorBound);
    /** At most count samples between x0 and x1 (both ends included): all of them when they are few enough,
        else the ends and then, one at a time, the sample farthest from the subset's polyline. */
    std::vector<vec2> getSampleSubset(int count, float x0, float x1) const;

    /** Caches the first segment whose x span holds x (running on over a vertical step at x); false when none. */
    bool findSegment(float x);
    /** The sample's error against the curve: vertical, perpendicular or against the segment's chord. */
    float sampleError(const vec2& sample);
    /** One pass of the handle search over A's OV and B's IV; error below 0 starts a segment's search. Keeps the
        best pair (strictly better than error) in A and B and answers its error. */
    float optimizeHandles(Point& a, Point& b, const std::vector<vec2>& subset, int modeA, int modeB, float step,
                          float error);
    /** Handles of segment i from the cyclic neighbours of its end points (only under a free start mode). */
    void estimateTangents(int index);
    /** Smooths both ends of every segment over at most threshold samples; leaves no point selected. */
    void smoothSparseSegments(int threshold);

    std::vector<vec2> samples;
    Array curve;
    vec2 segment[4] = {};
    int32_t segmentStart = 0;
    int32_t segmentEnd = 0;
    int32_t maxIterations = 100;
    int32_t startHandleMode = 2; // 0 fixed, 1 along its direction, 2 free
    int32_t endHandleMode = 2;
    uint8_t initialPerpendicular = 0;
    uint8_t noSimplePlacement = 0;
    uint8_t evenSpacing = 0;
    uint8_t perpendicular = 0;
    uint8_t chordError = 0;
    int32_t subsetSize = 2048;

private:
    /** Forgets the cached segment so the next error asks for its segment afresh. */
    void forgetSegment();

    vec2 mDirectionA;
    vec2 mDirectionB;
    std::vector<vec2> mSpan;          // the handle search's samples inside the segment
    std::vector<double> mParameters;  // their parameters t, per distinct pair of inner x values
};

} // namespace UnoSpline
