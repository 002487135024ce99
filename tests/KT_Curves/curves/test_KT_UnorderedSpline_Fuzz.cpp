/*
 * Runs random editing and query operations on curve records filled with noise and checks what has
 * to survive them. damage builds a record that must still pass acceptsBlock, runOperation turns a
 * number from 0 to 24 into one operation with random arguments, and the test compares header and
 * point count after each step. The steps of a round share one record, so an operation meets
 * whatever the earlier ones left behind. A final sanitize has to restore the end flags.
 */
#include "CurveFixture.h"
#include "LogCapture.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>

// Curve records arrive from data parameters as raw bytes. Whatever a block holds once acceptsBlock has let it
// through (any flags, working range, handles, NaN or infinite coordinates, unsorted points), every operation
// must stay inside the record (the test build runs under AddressSanitizer and UndefinedBehaviorSanitizer,
// whose bounds check covers the point array) and keep numPoints within 0..256.

using namespace UnoSpline;

namespace {

float randomCoordinate(std::mt19937& random)
{
    switch (random() % 10) {
    case 0:
        return std::numeric_limits<float>::quiet_NaN();
    case 1:
        return (random() % 2 ? 1 : -1) * std::numeric_limits<float>::infinity();
    case 2:
        return std::bit_cast<float>(uint32_t(random())); // any pattern
    case 3:
        return float(random() % 5) * 0.25f; // shared x values: vertical steps and duplicates
    default:
        return float(random() % 20000) / 10000.0f - 0.5f;
    }
}

// The whole record becomes noise first, then tag and point count are set; in the other order the
// noise would overwrite them. Version, size and stride stay random, and the test still demands
// that acceptsBlock returns true.
void damage(Array& a, std::mt19937& random)
{
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&a);
    for (size_t i = 0; i < sizeof a; ++i)
        bytes[i] = uint8_t(random());
    a.tag = Array::kTag;
    // One record in six is full or one short of it, which brings insertions and splits to the
    // capacity limit; the others hold 0 to 23 points.
    a.numPoints = int32_t(random() % 6 == 0 ? Array::kCapacity - random() % 2 : random() % 24);
    // Covers the slots past numPoints too, and leaves flags and MV as random bytes.
    for (Point& p : a.Points) {
        if (random() % 3 == 0)
            continue; // keep the random bytes
        p.x = randomCoordinate(random);
        p.y = randomCoordinate(random);
        p.IV = { randomCoordinate(random), randomCoordinate(random) };
        p.OV = { randomCoordinate(random), randomCoordinate(random) };
    }
    const int32_t ranges[] = { 0, -1, 1, 3, 255, 256, 257, -100000, std::numeric_limits<int32_t>::max(),
                               std::numeric_limits<int32_t>::min() };
    // First and last are drawn separately, so the range may be reversed, negative or past the
    // array; at the int32_t limits a plain + 1 or - 1 would overflow. Otherwise both keep their
    // random bytes.
    if (random() % 2) {
        a.selectionFirst = ranges[random() % std::size(ranges)];
        a.selectionLast = ranges[random() % std::size(ranges)];
    }
    if (random() % 2)
        a.curveFlags = uint32_t(random() % 64);
    a.loopStart = randomCoordinate(random);
    a.loopEnd = randomCoordinate(random);
}

// Fields the operations must leave alone. With the usual 8-byte alignment of uint64_t they fill 72
// bytes without padding, which the memcmp in the test relies on: a gap would hold indeterminate
// bytes and could make equal headers differ.
struct Header {
    uint32_t tag, version;
    uint64_t size, stride;
    int32_t curveID;
    uint32_t capacity;
    unsigned char reserved1[32], reserved2[8];
};

Header headerOf(const Array& a)
{
    Header h;
    h.tag = a.tag;
    h.version = a.version;
    h.size = a.size;
    h.stride = a.stride;
    h.curveID = a.curveID;
    h.capacity = a.capacity;
    std::memcpy(h.reserved1, a.reserved1, sizeof h.reserved1);
    std::memcpy(h.reserved2, a.reserved2, sizeof h.reserved2);
    return h;
}

// index runs from -20 to 279, past both ends of the point array. A failed ASSERT in here returns
// from this function alone, so the caller still runs its own checks for that step.
void runOperation(Array& a, int op, std::mt19937& random)
{
    const int index = int(random() % 300) - 20;
    const float x = randomCoordinate(random);
    switch (op) {
    case 0: {
        // The volatile store keeps the unused result, and with it the call, from being optimised
        // away.
        volatile float sink = a.evaluate(random() % 2, x);
        (void)sink;
        break;
    }
    case 1: a.sanitize(); break;
    case 2: a.splitAt(x); break;
    case 3: a.cropToRange(x, randomCoordinate(random)); break;
    case 4: {
        Point p = makePoint(x, randomCoordinate(random), uint16_t(random()));
        a.insertPoint(p, random() % 3 ? -1 : index);
        break;
    }
    case 5: a.removePoint(index); break;
    case 6: {
        volatile int sink = a.findPreviousInX(index) + a.findNextInX(index);
        (void)sink;
        break;
    }
    case 7: a.moveSelection(int(random() % 6) - 1, { x, randomCoordinate(random) }); break;
    case 8: a.setLoopStartPoint(index); break;
    case 9: a.setLoopEndPoint(index); break;
    case 10: a.setLoopStart(x); break;
    case 11: a.setLoopEnd(x); break;
    case 12: a.validateLoopPoints(); break;
    case 13: a.fitSelectionToRect({ x, randomCoordinate(random), randomCoordinate(random), randomCoordinate(random) }); break;
    case 14: a.flipSelectionY(); break;
    case 15: a.mirrorSelectionX(); break;
    case 16: a.smoothPoint(index, x); break;
    case 17: a.smoothSelection(0.5f); break;
    case 18: a.changeSelection(int(random() % 7) - 1); break;
    case 19: {
        std::vector<int> runs;
        a.getSelectedRuns(runs);
        ASSERT_EQ(runs.size() % 2, 0u);
        break;
    }
    case 20: {
        float v = 0;
        a.valueAtSelectedX(x, random() % 2 ? &v : nullptr);
        break;
    }
    case 21: {
        const std::string text = a.curveToText(random() % 2, index);
        ASSERT_EQ(text.compare(0, 20, "// y-zo Bezier Curve"), 0);
        break;
    }
    case 22: a.sortPoints(int(random() % 5)); break;
    case 23: {
        std::vector<float> bottoms, tops;
        collectVerticalExtents(&a, &a + 1, bottoms, tops);
        ASSERT_EQ(bottoms.size(), 1u);
        break;
    }
    default: {
        std::vector<int> shape;
        // Zero to four indices, which may repeat or lie outside the curve; an empty shape is tried
        // as well.
        for (int k = int(random() % 5); k > 0; --k)
            shape.push_back(int(random() % 300) - 20);
        if (random() % 2)
            a.selectSimilarShapes(shape);
        else
            a.selectSimilarPoints(shape);
        break;
    }
    }
}

} // namespace

TEST(CurveFuzz, DamagedRecordsStayInsideTheRecord)
{
    std::mt19937 random(20261214);
    LogCapture log; // the selection operations log a line per point
    for (int round = 0; round < 400; ++round) {
        // Exactly one record on the heap: AddressSanitizer sees any access beyond it.
        auto block = std::make_unique<unsigned char[]>(sizeof(Array));
        Array seed;
        damage(seed, random);
        std::memcpy(block.get(), &seed, sizeof seed);
        ASSERT_TRUE(Array::acceptsBlock(block.get(), sizeof(Array)));
        Array* a = reinterpret_cast<Array*>(block.get());
        const Header before = headerOf(*a);
        for (int step = 0; step < 24; ++step) {
            const int op = int(random() % 25);
            runOperation(*a, op, random);
            ASSERT_GE(a->numPoints, 0) << "round " << round << " op " << op;
            ASSERT_LE(a->numPoints, Array::kCapacity) << "round " << round << " op " << op;
            const Header after = headerOf(*a);
            ASSERT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "round " << round << " op " << op;
        }
        // Clean-up of any damaged record gives the end flags on exactly the ends.
        a->sanitize();
        // A single point must carry both flags, as it is first and last at once; an empty curve
        // passes with nothing to check.
        for (int i = 0; i < a->numPoints; ++i) {
            ASSERT_EQ(a->Points[i].has(PointFlag_First), i == 0);
            ASSERT_EQ(a->Points[i].has(PointFlag_Last), i == a->numPoints - 1);
        }
    }
    log.take();
}
