/*
 * Packs one curve of the store into a flat byte block and unpacks such a block again. Numbers are
 * put together byte by byte, so the layout does not depend on the machine's byte order. A
 * segment's selection, link and remaining flags are not written, so two encodings can be compared
 * to see whether the curve itself changed. The reader checks the sizes before it touches the
 * segment records and returns no segments at the first fault.
 */
#include "KT_SplineWaveData.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace KT_SplineWave {

namespace {

constexpr uint8_t kMagic[4] = { 'S', 'p', 'l', 'W' };
constexpr uint16_t kFormat = 1;

void put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t(v >> 8));
}

void putFloat(std::vector<uint8_t>& out, float f)
{
    const uint32_t v = std::bit_cast<uint32_t>(f);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t((v >> shift) & 0xFF));
}

uint16_t get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

float getFloat(const uint8_t* p)
{
    // The casts come before the shifts because a byte of 128 or more, shifted by 24 as an int,
    // would reach the sign bit.
    return std::bit_cast<float>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

DecodedCurve refused(std::string why) { return { {}, std::move(why) }; }

} // namespace

std::vector<uint8_t> encodeCurve(const SplineContainer& splines, int c)
{
    // Four segments take 8 + 4 * 33 = 140 bytes.
    const int first = splines.getCurve(c);
    const int count = first < 0 ? 0 : splines.getNumSegments(c);
    std::vector<uint8_t> out(std::begin(kMagic), std::end(kMagic));
    put16(out, kFormat);
    put16(out, uint16_t(count));
    for (int i = 0; i < count; ++i) {
        const SplineSegment& s = splines.segments[first + i];
        for (vec2 p : { s.start, s.handle1, s.handle2, s.end }) {
            putFloat(out, p.x);
            putFloat(out, p.y);
        }
        out.push_back(uint8_t(s.kind()));
    }
    return out;
}

DecodedCurve decodeCurve(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!bytes || size == 0)
        return {};
    if (size < kCurveHeaderBytes) {
        // Too short for a header: only a block of zeros (no curve) is fine.
        for (size_t i = 0; i < size; ++i)
            if (bytes[i] != 0)
                return refused("the block is too short for a curve");
        return {};
    }
    if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0) {
        for (size_t i = 0; i < kCurveHeaderBytes; ++i)
            if (bytes[i] != 0)
                return refused("the block holds no spline curve");
        return {};
    }
    if (get16(bytes + 4) != kFormat)
        return refused("unknown curve format " + std::to_string(get16(bytes + 4)));
    const size_t count = get16(bytes + 6);
    if (count == 0 || count > size_t(SplineContainer::kMaxSegments))
        return refused("a curve of " + std::to_string(count) + " segments");
    // size is at least the header here, so the subtraction cannot wrap. Bytes behind the last
    // record are accepted, which lets a curve sit in a larger, zero-filled block.
    if (count * kCurveSegmentBytes > size - kCurveHeaderBytes)
        return refused("the block ends inside the curve's " + std::to_string(count) + " segments");
    DecodedCurve curve;
    curve.segments.resize(count);
    float length = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* r = bytes + kCurveHeaderBytes + i * kCurveSegmentBytes;
        SplineSegment& s = curve.segments[i];
        vec2* points[] = { &s.start, &s.handle1, &s.handle2, &s.end };
        for (int k = 0; k < 4; ++k) {
            const float x = getFloat(r + 8 * k), y = getFloat(r + 8 * k + 4);
            if (!std::isfinite(x) || !std::isfinite(y) || y < 0 || y > 1)
                return refused("segment " + std::to_string(i) + " has a point outside the curve's range");
            *points[k] = { x, y };
        }
        const uint8_t kind = r[32];
        if (kind > SplineSegment::kFreeHandles)
            return refused("segment " + std::to_string(i) + " has the unknown kind " + std::to_string(kind));
        // The negated comparison also catches NaN, and isfinite catches two finite ends whose
        // difference overflows.
        if (!(s.width() >= 0) || !std::isfinite(s.width()))
            return refused("segment " + std::to_string(i) + " ends before it starts");
        // No end flag is set and gaps between segments are not checked; insertCurve marks the end
        // and joins the segments.
        s.flags = kind;
        length += s.width();
    }
    if (!(length > 0) || !std::isfinite(length))
        return refused("the curve has no length");
    return curve;
}

} // namespace KT_SplineWave
