#pragma once
// The bytes a spline wave editor keeps its curve in when a skin binds its "Spline" port to a data
// parameter: "SplW", a format number (1) and the segment count (each 16 bits, little-endian), then per
// segment its start, two handles and end as eight little-endian 32-bit floats and its kind (one byte).
// A block of zeros holds no curve. The block comes from presets and hosts, so the reader checks every
// field and answers an error text instead of a curve for anything it cannot take. Any thread.

#include "KT_SplineContainer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace KT_SplineWave {

inline constexpr size_t kCurveHeaderBytes = 8;
inline constexpr size_t kCurveSegmentBytes = 33;

/** The bytes of curve c of the store (just the header for a missing curve). */
std::vector<uint8_t> encodeCurve(const SplineContainer& splines, int c);

struct DecodedCurve {
    std::vector<SplineSegment> segments; // empty: the block holds no curve, or the error says why not
    std::string error;                   // empty when the block was read (or holds no curve)
};

/** Reads a curve from size bytes: segments of kind 0 to 2 with finite points, heights 0 ... 1 and no
    negative width, at most the store's segment count, the whole curve longer than 0. [any] */
DecodedCurve decodeCurve(const void* data, size_t size);

} // namespace KT_SplineWave
