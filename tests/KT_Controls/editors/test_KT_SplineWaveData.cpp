// The bytes of a bound spline wave curve: what the editor writes reads back unchanged, and damaged blocks
// from presets or hosts are refused with a reason instead of becoming a curve.

#include "KT_SplineWaveData.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <memory>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace KT_SplineWave;

namespace {

/** Two segments: a free one from (0, 0.2) to (1.5, 0.8) and a straight one to (2, 0). */
SplineContainer twoSegments()
{
    SplineSegment s[2];
    s[0].start = { 0, 0.2f };
    s[0].handle1 = { 0.5f, 1 };
    s[0].handle2 = { 1, 0 };
    s[0].end = { 1.5f, 0.8f };
    s[0].flags = SplineSegment::kFreeHandles;
    s[1].start = { 1.5f, 0.8f };
    s[1].end = { 2, 0 };
    s[1].flags = SplineSegment::kStraight;
    SplineContainer c;
    c.insertCurve(0, s, 2);
    return c;
}

// Writes the float's bits low byte first whatever the machine's byte order, so 1.5 (0x3FC00000)
// becomes 00 00 C0 3F. It does not grow the block: the four bytes from at must already exist.
void putFloat(std::vector<uint8_t>& bytes, size_t at, float f)
{
    const uint32_t v = std::bit_cast<uint32_t>(f);
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8_t(v >> (8 * i));
}

} // namespace

TEST(SplineWaveData, WrittenCurvesReadBackWithKindsAndPoints)
{
    const auto container = std::make_unique<SplineContainer>(twoSegments());
    std::vector<uint8_t> bytes = encodeCurve(*container, 0);
    ASSERT_EQ(bytes.size(), kCurveHeaderBytes + 2 * kCurveSegmentBytes);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "SplW");
    // Decoding must go by the header's segment count, not by the block's size, or these zeros
    // would be read as segments.
    bytes.resize(1024, 0); // the rest of the parameter's block
    const DecodedCurve curve = decodeCurve(bytes.data(), bytes.size());
    EXPECT_EQ(curve.error, "");
    ASSERT_EQ(curve.segments.size(), 2u);
    EXPECT_EQ(curve.segments[0].kind(), SplineSegment::kFreeHandles);
    EXPECT_EQ(curve.segments[0].handle1, (vec2 { 0.5f, 1 }));
    EXPECT_EQ(curve.segments[0].end, (vec2 { 1.5f, 0.8f }));
    EXPECT_EQ(curve.segments[1].kind(), SplineSegment::kStraight);
    EXPECT_EQ(curve.segments[1].end, (vec2 { 2, 0 }));
}

// A block of zeros yields no segments at each size tried: no bytes with a null pointer, 3 bytes,
// which is less than the four opening letters, and 64.
TEST(SplineWaveData, BlocksOfZerosHoldNoCurve)
{
    for (size_t size : { size_t(0), size_t(3), size_t(64) }) {
        const std::vector<uint8_t> zeros(size, 0);
        const DecodedCurve curve = decodeCurve(size ? zeros.data() : nullptr, size);
        EXPECT_TRUE(curve.segments.empty()) << size;
        EXPECT_EQ(curve.error, "") << size;
    }
}

// The rows rest on this layout: four letters, the format at byte 4, the segment count at bytes 6
// and 7 with the low byte first (0x01, 0x04 is 0x0401, or 1025), then the segments. In a segment,
// x and y of start, handle1, handle2 and end are floats at offsets 0 to 28, and the kind is the
// byte at 32.
TEST(SplineWaveData, DamagedBlocksAreRefusedWithAReason)
{
    const auto container = std::make_unique<SplineContainer>(twoSegments());
    const std::vector<uint8_t> good = encodeCurve(*container, 0);
    const size_t first = kCurveHeaderBytes;
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        { "short", [](auto& b) { b.resize(5); } },
        { "other bytes", [](auto& b) { b[0] = 'X'; } },
        { "format 2", [](auto& b) { b[4] = 2; } },
        { "no segments", [](auto& b) { b[6] = 0; } },
        { "more than the store", [](auto& b) { b[6] = 0x01; b[7] = 0x04; } }, // 1025
        { "count past the end", [](auto& b) { b[6] = 3; } },
        { "cut in a segment", [](auto& b) { b.resize(b.size() - 1); } },
        { "NaN", [&](auto& b) { putFloat(b, first + 4, std::nanf("")); } },
        { "infinite x", [&](auto& b) { putFloat(b, first + 24, INFINITY); } },
        { "height above 1", [&](auto& b) { putFloat(b, first + 12, 1.5f); } },
        { "height below 0", [&](auto& b) { putFloat(b, first + kCurveSegmentBytes + 28, -0.1f); } },
        { "kind 5", [&](auto& b) { b[first + 32] = 5; } },
        { "ends before it starts", [&](auto& b) { putFloat(b, first + 24, -1); } },
        { "no length", [&](auto& b) {
              // Both segments shrink to x 0. Neither runs backwards and they still join, so the
              // total length of 0 is what has to be refused.
              putFloat(b, first + 24, 0);
              putFloat(b, first + kCurveSegmentBytes, 0);
              putFloat(b, first + kCurveSegmentBytes + 24, 0);
          } },
    };
    for (const Case& c : cases) {
        // Each row damages its own copy, so the refusal comes from that damage alone.
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        const DecodedCurve curve = decodeCurve(bytes.data(), bytes.size());
        EXPECT_TRUE(curve.segments.empty()) << c.name;
        EXPECT_NE(curve.error, "") << c.name;
    }
}

TEST(SplineWaveData, RandomDamageNeverReadsOutsideTheBlockOrYieldsABadCurve)
{
    const auto container = std::make_unique<SplineContainer>(twoSegments());
    const std::vector<uint8_t> good = encodeCurve(*container, 0);
    // The fixed seed gives the same sequence on each run, so a failing round can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes = good;
        const int changes = 1 + int(random() % 4);
        // The changes come before the cut, since a block cut to 0 bytes would make this a modulo
        // by zero.
        for (int i = 0; i < changes; ++i)
            bytes[random() % bytes.size()] = uint8_t(random());
        // About one round in four is cut, to a length from 0 up to the full size.
        if (random() % 4 == 0)
            bytes.resize(random() % (bytes.size() + 1));
        // An exact-size copy lets the sanitizer see any read past the end.
        const std::vector<uint8_t> exact(bytes);
        const DecodedCurve curve = decodeCurve(exact.empty() ? nullptr : exact.data(), exact.size());
        // Damage may happen to leave a valid curve, so both outcomes pass; segments together with
        // a reason for refusal do not.
        EXPECT_TRUE(curve.segments.empty() || curve.error.empty());
        float length = 0;
        for (const SplineSegment& s : curve.segments) {
            ASSERT_LE(s.kind(), SplineSegment::kFreeHandles);
            ASSERT_GE(s.width(), 0);
            // A NaN or infinite y already fails the range comparisons, so the finite check is
            // needed for x alone.
            for (vec2 p : { s.start, s.handle1, s.handle2, s.end })
                ASSERT_TRUE(std::isfinite(p.x) && p.y >= 0 && p.y <= 1);
            length += s.width();
        }
        // Single widths may be 0, but an accepted curve must have some length in total.
        if (!curve.segments.empty()) {
            EXPECT_GT(length, 0);
        }
    }
}
