/*
 * Pins down the curve record from the outside: its exact bytes, the check a raw block must pass
 * before it counts as a record, the clipped working range, the sort modes and the scaling of
 * handles to a segment's box. The layout tests copy records into byte arrays, so padding, reserved
 * fields and unused point slots count as much as live points. The table-driven tests write fields
 * directly to reach states that normal editing would not give. Sorting changes a record in place,
 * which is why those tests start again from a saved copy.
 */
#include "CurveFixture.h"
#include "KT_UnorderedSplineSort.h"
#include "LogCapture.h"

#include <algorithm>
#include <cstring>
#include <random>

using namespace UnoSpline;

TEST(CurveRecord, FreshRecordHasTheStoredLayout)
{
    const Array a;
    ASSERT_EQ(sizeof(Array), 9328u);
    // Reading the raw bytes shows values in little-endian order: 0x70, 0x24 is 0x2470, which is
    // 9328. The 36 header bytes plus 256 points of 36 bytes make 9252, the first tail offset
    // checked below.
    unsigned char bytes[sizeof(Array)];
    std::memcpy(bytes, &a, sizeof a);
    const unsigned char header[] = {
        0x41, 0x3A, 0x3A, 0x55, 1, 0, 0, 0,    // tag, version
        0x70, 0x24, 0, 0, 0, 0, 0, 0,          // size 9328
        0x24, 0, 0, 0, 0, 0, 0, 0,             // stride 36
        0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x01, 0, 0, // curve ID, numPoints, capacity 256
    };
    EXPECT_EQ(std::memcmp(bytes, header, sizeof header), 0);
    int32_t logic = 0, last = 0;
    std::memcpy(&logic, bytes + 9284, 4);
    std::memcpy(&last, bytes + 9324, 4);
    EXPECT_EQ(logic, 4);
    EXPECT_EQ(last, -1);
    for (size_t at : { 9252u, 9288u, 9296u, 9304u, 9312u, 9316u, 9320u })
        EXPECT_EQ(bytes[at], 0) << at;
    // The loop runs over the whole array, not up to numPoints, because unused slots must hold the
    // default handles too. Thirds along the box make a straight segment.
    for (const Point& p : a.Points) {
        EXPECT_EQ(p.IV, vec2(2.0f / 3.0f, 2.0f / 3.0f));
        EXPECT_EQ(p.OV, vec2(1.0f / 3.0f, 1.0f / 3.0f));
        EXPECT_EQ(p.flags, 0);
    }
    // A fresh record evaluates to the neutral values everywhere.
    EXPECT_EQ(a.evaluate(true, 0.5f), 0.0f);
    EXPECT_EQ(a.evaluate(false, 0.5f), 1.0f);
}

TEST(CurveRecord, CopyIsByteIdenticalIncludingUnusedPoints)
{
    Array a = makeCurve({ { 0, 0 }, { 1, 1 } });
    // A copy that took just the two live points would lose this value, and the byte comparison
    // would fail.
    a.Points[200].x = 42; // stale point beyond numPoints
    a.reserved1[3] = 7;
    Array b;
    b = a;
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    const Array c(a);
    EXPECT_EQ(std::memcmp(&a, &c, sizeof a), 0);
}

TEST(CurveRecord, AcceptsBlockChecksTagSizeAndCount)
{
    struct Case {
        const char* what;
        uint32_t tag;
        uint32_t version;
        int32_t numPoints;
        size_t bytes;
        bool accepted;
    };
    const Case cases[] = {
        { "plain", Array::kTag, 1, 3, 9328, true },
        { "version 2 unchanged", Array::kTag, 2, 3, 9328, true },
        { "larger block", Array::kTag, 1, 256, 9400, true },
        { "empty curve", Array::kTag, 1, 0, 9328, true },
        { "other tag", 0x553a4d64, 1, 3, 9328, false },
        { "short block", Array::kTag, 1, 3, 9000, false },
        { "257 points", Array::kTag, 1, 257, 9328, false },
        { "negative count", Array::kTag, 1, -1, 9328, false },
    };
    for (const Case& c : cases) {
        // The buffer holds a full record even in the 9000-byte case, so the memcpy below stays in
        // bounds. The short length reaches acceptsBlock through c.bytes alone.
        std::vector<unsigned char> block(std::max<size_t>(c.bytes, sizeof(Array)));
        Array a;
        a.tag = c.tag;
        a.version = c.version;
        a.numPoints = c.numPoints;
        std::memcpy(block.data(), &a, sizeof a);
        LogCapture log;
        EXPECT_EQ(Array::acceptsBlock(block.data(), c.bytes), c.accepted) << c.what;
        // A refusal must leave a message and an acceptance must stay silent, so an empty log has
        // to match the accepted flag.
        EXPECT_EQ(log.take().empty(), c.accepted) << c.what;
    }
    EXPECT_FALSE(Array::acceptsBlock(nullptr, 9328));
}

TEST(CurveRecord, WorkingRangeIsClippedToTheCurve)
{
    struct Case {
        int first, last, begin, end;
    };
    // selectionLast is inclusive while rangeEnd is one past the end, so 1..3 gives 1 and 4. A
    // first index beyond the five points gives the empty range 5, 5. With 2147483647, adding one
    // before clipping would overflow the int.
    const Case cases[] = {
        { 0, -1, 0, 5 }, // whole curve
        { 1, 3, 1, 4 },
        { 3, 1, 3, 5 },  // last below first runs to the end
        { -7, 2, 0, 3 }, // received ranges may hold anything
        { 9, -1, 5, 5 },
        { 2, 1000, 2, 5 },
        { 0, 2147483647, 0, 5 },
    };
    Array a = makeCurve({ { 0, 0 }, { 0.25f, 0 }, { 0.5f, 0 }, { 0.75f, 0 }, { 1, 0 } });
    for (const Case& c : cases) {
        a.selectionFirst = c.first;
        a.selectionLast = c.last;
        EXPECT_EQ(a.rangeBegin(), c.begin) << c.first << ".." << c.last;
        EXPECT_EQ(a.rangeEnd(), c.end) << c.first << ".." << c.last;
    }
}

TEST(PointSort, Mode1IsStableAndRenumbers)
{
    // The two points at x 0.5 differ in y, so their order after the sort shows whether ties kept
    // their places.
    Array a = makeCurve({ { 0.5f, 1 }, { 0.2f, 2 }, { 0.5f, 3 } });
    EXPECT_EQ(a.sortPoints(1), 3);
    ASSERT_EQ(a.numPoints, 3);
    EXPECT_EQ(a.Points[0].position(), vec2(0.2f, 2));
    EXPECT_EQ(a.Points[1].position(), vec2(0.5f, 1));
    EXPECT_EQ(a.Points[2].position(), vec2(0.5f, 3));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(a.Points[i].getIndexUnsorted(), i);
}

TEST(PointSort, ModesNumberAndCheck)
{
    Array a = makeCurve({ { 0.5f, 1 }, { 0.2f, 2 } });
    // Neither 7 nor 9 is a valid position here, so it shows whether a mode wrote new numbers or
    // kept the old ones. Mode 0 ends with 1, 0 and mode 2 still has 9 in front.
    a.Points[0].setIndexUnsorted(7);
    a.Points[1].setIndexUnsorted(9);
    Array b = a;
    EXPECT_EQ(b.sortPoints(0), 0); // numbered before the sort: the numbers travel with the points
    EXPECT_EQ(b.Points[0].getIndexUnsorted(), 1);
    EXPECT_EQ(b.Points[1].getIndexUnsorted(), 0);
    b = a;
    EXPECT_EQ(b.sortPoints(2), 0);
    EXPECT_EQ(b.Points[0].getIndexUnsorted(), 9);
    b = a;
    {
        LogCapture log;
        b.sortPoints(3);
        EXPECT_NE(log.take().find("UNO SPline Points[ i ].getIndexUnsorted() != i"), std::string::npos);
    }
    EXPECT_EQ(b.Points[0].x, 0.2f);
    // Mode 3 sorts and reports mismatched numbers but does not repair them. Mode 1 renumbers, so
    // the next mode 3 has nothing to report.
    b.sortPoints(1);
    LogCapture quiet;
    b.sortPoints(3);
    EXPECT_EQ(quiet.take(), "");
}

TEST(PointSort, EveryBufferSizeGivesTheStableOrder)
{
    std::mt19937 random(5);
    for (int n : { 0, 1, 2, 9, 17, 64, 256 }) {
        std::vector<Point> input(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            // With seven possible x values, nine or more points must contain ties. The index set
            // below records the starting place and so tells tied points apart.
            input[size_t(i)] = makePoint(float(random() % 7), 0);
            input[size_t(i)].setIndexUnsorted(i);
        }
        std::vector<Point> expected = input;
        std::stable_sort(expected.begin(), expected.end(), [](const Point& a, const Point& b) { return a.x < b.x; });
        for (int bufferSize : { 0, 1, 3, n / 2, n }) {
            std::vector<Point> points = input;
            // The vector keeps at least one element so that data() points at real storage, while
            // the sort is still told the size is 0.
            std::vector<Point> buffer(size_t(std::max(bufferSize, 1)));
            stableSortByX(points.data(), n, buffer.data(), bufferSize);
            for (int i = 0; i < n; ++i) {
                ASSERT_EQ(points[size_t(i)].x, expected[size_t(i)].x) << n << " " << bufferSize;
                ASSERT_EQ(points[size_t(i)].indexUnsorted, expected[size_t(i)].indexUnsorted) << n << " " << bufferSize;
            }
        }
    }
}

TEST(HandleNormalisation, RelativeToTheSegmentBox)
{
    struct Case {
        vec2 s[4];
        bool clamp;
        vec2 c1, c2;
    };
    const Case cases[] = {
        { { { 0, 0 }, { 1, 1 }, { 3, 2 }, { 4, 4 } }, false, { 0.25f, 0.25f }, { 0.75f, 0.5f } },
        { { { 0, 0 }, { 1, 1 }, { 2, 3 }, { 0, 4 } }, false, { 0.5f, 0.25f }, { 0.5f, 0.75f } }, // vertical
        { { { 1, 1 }, { 2, 5 }, { 3, 1 }, { 3, 1 } }, false, { 0.5f, 0.5f }, { 1, 0.5f } },     // flat in y
        { { { 0, 0 }, { -1, 2 }, { 2, -1 }, { 1, 1 } }, true, { 0, 1 }, { 1, 0 } },             // clamped
        { { { 0, 0 }, { -1, 2 }, { 2, -1 }, { 1, 1 } }, false, { -1, 2 }, { 2, -1 } },
    };
    // Handles go in as positions and come out as fractions of the box from s[0] to s[3]: in a box
    // from 0 to 4, (3, 2) becomes (0.75, 0.5). An axis without extent gives 0.5 instead of a
    // division by zero.
    for (const Case& c : cases) {
        vec2 s[4] = { c.s[0], c.s[1], c.s[2], c.s[3] };
        BezierSegment::normalizeHandles(s, c.clamp);
        EXPECT_EQ(s[0], c.s[0]);
        EXPECT_EQ(s[3], c.s[3]);
        EXPECT_EQ(s[1], c.c1);
        EXPECT_EQ(s[2], c.c2);
    }
}
