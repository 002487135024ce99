/*
 * Checks the store that keeps curves as runs of joined segments in one fixed array, and the
 * solving and shaping a single segment does itself. The tests build a curve, call an operation,
 * then read the segment array directly beside the store's own queries; refusals are judged by
 * return value, log text or unchanged content. Point n of a curve is the start of segment n and
 * the end of segment n - 1, so four segments have points 0 to 4.
 */
#include "KT_SplineContainer.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

using KT_SplineWave::lastSolveEvaluations;
using KT_SplineWave::SplineContainer;
using KT_SplineWave::SplineSegment;

namespace {

// Handles at one and two thirds make x linear in t, so a solved t equals the share of the width
// covered, which the solver test counts on.
SplineSegment straight(float x0, float y0, float x1, float y1)
{
    SplineSegment s;
    s.start = { x0, y0 };
    s.end = { x1, y1 };
    s.handle1 = { x0 + (x1 - x0) / 3, y0 + (y1 - y0) / 3 };
    s.handle2 = { x1 - (x1 - x0) / 3, y1 - (y1 - y0) / 3 };
    return s;
}

// One curve of segments of width 1 with y rising by 0.1 per point, handles at thirds.
void fillCurve(SplineContainer& c, int count)
{
    SplineSegment segs[8];
    for (int i = 0; i < count; ++i)
        segs[i] = straight(float(i), 0.1f * float(i), float(i + 1), 0.1f * float(i + 1));
    c.insertCurve(0, segs, count);
}

} // namespace

TEST(SplineContainer, EmptyStoreAndCurveBookkeeping)
{
    SplineContainer c;
    EXPECT_EQ(c.segmentsUsed(), 0);
    EXPECT_EQ(c.getCurve(0), 0);

    fillCurve(c, 4);
    EXPECT_EQ(c.segmentsUsed(), 4);
    EXPECT_EQ(c.getCurve(0), 0);
    EXPECT_EQ(c.getNumSegments(0), 4);
    EXPECT_FLOAT_EQ(c.getCurveLength(0), 4);
    EXPECT_TRUE(c.segments[3].isEndOfCurve());
    EXPECT_FALSE(c.segments[2].isEndOfCurve());

    LogCapture log;
    EXPECT_EQ(c.getCurve(1), -1);
    // The operations stop at a missing curve.
    EXPECT_EQ(c.getNumSegments(1), 0);
    EXPECT_FALSE(c.removePoint(1, 1));
    const SplineSegment one = straight(0, 0, 1, 0);
    c.insertSegments(1, 0, &one, 1);
    const std::string text = log.take();
    EXPECT_NE(text.find("SplineContainer::getCurve( 1 ) called, but wasn't found!"), std::string::npos);
    EXPECT_EQ(c.segmentsUsed(), 4);
}

// A curve's end is known by a flag on its last segment, not by a stored count. With the flag
// cleared, counting from index 0 runs through the unused slots, stops at the array's size of 1024
// and logs that.
TEST(SplineContainer, CurveWithoutEndCountsToTheArraysEnd)
{
    SplineContainer c;
    fillCurve(c, 2);
    c.segments[1].flags &= uint8_t(~SplineSegment::kEndOfCurve);
    LogCapture log;
    EXPECT_EQ(c.getNumSegments(0), 1024);
    EXPECT_NE(log.take().find("SplineContainer::getNumSegments( 0 ) called, found no end!"), std::string::npos);
}

TEST(SplineContainer, InsertSegmentsAtTheEndMovesTheEndFlagAndRejoins)
{
    SplineContainer c;
    fillCurve(c, 1);
    // Given at x 0 to 1, it must arrive at x 1 to 2: insertion keeps the width and takes the
    // position from the segment before it.
    const SplineSegment added = straight(0, 1, 1, 1);
    c.insertSegments(0, 1, &added, 1);
    ASSERT_EQ(c.getNumSegments(0), 2);
    EXPECT_FALSE(c.segments[0].isEndOfCurve());
    EXPECT_TRUE(c.segments[1].isEndOfCurve());
    EXPECT_FLOAT_EQ(c.segments[1].start.x, 1);
    EXPECT_FLOAT_EQ(c.segments[1].end.x, 2);
    // Joined to the previous end: the start takes its y, the end keeps its own.
    EXPECT_FLOAT_EQ(c.segments[1].start.y, c.segments[0].end.y);
    EXPECT_FLOAT_EQ(c.segments[1].end.y, 1);
    EXPECT_EQ(c.segments[1].link, 0);
}

TEST(SplineContainer, InsertCurveInFrontMakesTwoCurvesFromZero)
{
    SplineContainer c;
    fillCurve(c, 3);
    // The offset 5 and the gap from x 7 to 9 vanish on insertion, as the segments are laid end to
    // end from 0.
    SplineSegment front[2] = { straight(5, 0, 7, 0), straight(9, 0, 10, 0) };
    c.insertCurve(0, front, 2);
    EXPECT_EQ(c.getCurve(0), 0);
    EXPECT_EQ(c.getNumSegments(0), 2);
    EXPECT_EQ(c.getCurve(1), 2);
    EXPECT_EQ(c.getNumSegments(1), 3);
    EXPECT_FLOAT_EQ(c.segments[0].start.x, 0);
    EXPECT_FLOAT_EQ(c.getCurveLength(0), 3); // widths 2 and 1 kept
    EXPECT_FLOAT_EQ(c.segments[2].start.x, 0);
    EXPECT_FLOAT_EQ(c.getCurveLength(1), 3);
}

TEST(SplineContainer, InsertionPastCapacityChangesNothing)
{
    SplineContainer c;
    SplineSegment one = straight(0, 0, 1, 0);
    c.insertCurve(0, &one, 1);
    // Position i equals the current count, so each call appends. 1020 leaves four free slots:
    // eight more would make 1028 and are refused, four make exactly 1024 and fit.
    for (int i = 1; i < 1020; ++i)
        c.insertSegments(0, i, &one, 1);
    ASSERT_EQ(c.segmentsUsed(), 1020);
    const SplineContainer before = c;
    SplineSegment many[8];
    for (SplineSegment& s : many)
        s = one;
    LogCapture log;
    c.insertSegments(0, 3, many, 8);
    c.insertCurve(0, many, 8);
    const std::string text = log.take();
    EXPECT_NE(text.find("insertSegments: (inNumSegments + segmentsUsed()) > maxSegments"), std::string::npos);
    EXPECT_NE(text.find("insertCurve: (inNumSegments + segmentsUsed()) > maxSegments"), std::string::npos);
    EXPECT_EQ(std::memcmp(&before, &c, sizeof c), 0);
    // Four still fit exactly.
    c.insertSegments(0, 1020, many, 4);
    EXPECT_EQ(c.segmentsUsed(), 1024);
    EXPECT_EQ(c.getNumSegments(0), 1024);
    EXPECT_FLOAT_EQ(c.getCurveLength(0), 1024);
}

TEST(SplineContainer, InsertingIntoALaterCurveShiftsLinksOfTheCurveBefore)
{
    SplineContainer c;
    fillCurve(c, 3);
    SplineSegment front[2] = { straight(0, 0, 1, 0), straight(1, 0, 2, 0) };
    c.insertCurve(0, front, 2);
    c.segments[0].link = 0;
    c.segments[1].link = 2;
    const SplineSegment one = straight(0, 0, 1, 0);
    // Curve 1 starts at index 2, so its position 1 is index 3. The link of 2 grows by the one
    // segment inserted to 3, while a link of 0 stays 0.
    c.insertSegments(1, 1, &one, 1);
    EXPECT_EQ(c.segments[0].link, 0);
    EXPECT_EQ(c.segments[1].link, 3);
    EXPECT_EQ(c.getNumSegments(1), 4);
}

// The end points are refused here because dropping a segment of width 1 would change the curve's
// length. Removing an inner point merges its two neighbours into one segment, which keeps the
// length.
TEST(SplineContainer, RemovePointRefusalsAndMerges)
{
    struct Case {
        int segments;
        int point;
        bool removed;
        const char* message;
        int after;
    };
    const Case cases[] = {
        { 4, 0, false, "Trying to remove Point 0 of curve", 4 },
        { 1, 0, false, "Trying to remove start point from very last segment", 1 },
        { 1, 1, false, "Trying to remove end point from very last segment", 1 },
        { 4, 4, false, "Trying to remove last Point of curve with fixed length", 4 },
        { 4, 2, true, "", 3 },
        { 4, 5, false, "", 4 }, // no such point
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.segments) + " segments, point " + std::to_string(k.point));
        SplineContainer c;
        fillCurve(c, k.segments);
        LogCapture log;
        EXPECT_EQ(c.removePoint(0, k.point), k.removed);
        const std::string text = log.take();
        EXPECT_NE(text.find(k.message), std::string::npos);
        EXPECT_EQ(c.getNumSegments(0), k.after);
        if (k.point == k.segments && k.segments > 1) {
            EXPECT_NE(text.find("Trying to remove last point..."), std::string::npos);
        }
    }

    // The inner point 2: the new second segment runs from the old second's start and first handle to the
    // old third's end and second handle.
    SplineContainer c;
    fillCurve(c, 4);
    // Copies, not references: the removal overwrites index 1 with the merged segment and moves the
    // later one down.
    const SplineSegment second = c.segments[1], third = c.segments[2];
    ASSERT_TRUE(c.removePoint(0, 2));
    EXPECT_EQ(c.segments[1].start, second.start);
    EXPECT_EQ(c.segments[1].handle1, second.handle1);
    EXPECT_EQ(c.segments[1].handle2, third.handle2);
    EXPECT_EQ(c.segments[1].end, third.end);
    EXPECT_FLOAT_EQ(c.getCurveLength(0), 4);
    EXPECT_EQ(c.segments[1023].flags, 0);
}

// The outer segments are vertical, x 0 to 0 and 1 to 1, so removing the end points costs no length
// and is allowed. After the first removal two segments remain, which makes the last point number 2
// instead of 3.
TEST(SplineContainer, ZeroWidthEndsCanBeRemoved)
{
    SplineContainer c;
    SplineSegment segs[3] = { straight(0, 0, 0, 0.5f), straight(0, 0.5f, 1, 0), straight(1, 0, 1, 1) };
    c.insertCurve(0, segs, 3);
    EXPECT_TRUE(c.removePoint(0, 0));
    ASSERT_EQ(c.getNumSegments(0), 2);
    LogCapture log;
    EXPECT_TRUE(c.removePoint(0, 2));
    EXPECT_NE(log.take().find("Done trying to remove last point..."), std::string::npos);
    EXPECT_EQ(c.getNumSegments(0), 1);
    EXPECT_TRUE(c.segments[0].isEndOfCurve());
}

// The selection value 1 marks a segment's start and 2 its end. Point 2 is marked from both sides,
// as the end of segment 1 and the start of segment 2, yet counts once, so with point 0 the total
// is 2.
TEST(SplineContainer, SelectionQueries)
{
    SplineContainer c;
    fillCurve(c, 3);
    c.segments[0].selection = 1;
    c.segments[1].selection = 2;
    c.segments[2].selection = 1;
    EXPECT_TRUE(c.isPointSelected(0, 0));
    EXPECT_FALSE(c.isPointSelected(0, 1));
    EXPECT_TRUE(c.isPointSelected(0, 2));
    EXPECT_FALSE(c.isPointSelected(0, 3));
    EXPECT_EQ(c.countSelectedPoints(0), 2);
}

// The counter keeps the evaluations of the latest solve that needed any, so it has to be read
// straight after the call it is meant for.
TEST(SplineSegment, SolveT)
{
    const SplineSegment line = straight(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(line.solveT(0.3f, -1), 0.3f);
    EXPECT_EQ(lastSolveEvaluations(), 1);
    // The ends answer exactly without touching the counter.
    SplineSegment cubic; // x = t^3
    // With the start and both handles at x 0, only the end contributes to x. For x 0.7 the answer
    // is a t of about 0.888.
    cubic.end = { 1, 0 };
    cubic.handle1 = cubic.handle2 = { 0, 1 };
    cubic.solveT(0.5f, -1);
    const int evaluations = lastSolveEvaluations();
    EXPECT_GT(evaluations, 1);
    EXPECT_EQ(line.solveT(0, -1), 0);
    EXPECT_EQ(line.solveT(1, -1), 1);
    EXPECT_EQ(lastSolveEvaluations(), evaluations);
    // Newton from the guess converges within the tolerance.
    const float t = cubic.solveT(0.7f, 0.5f);
    EXPECT_NEAR(cubic.evaluate(t).x, 0.7f, 0.001f);
    EXPECT_LE(lastSolveEvaluations(), 21);
    // A flat spot in x stops the solve instead of dividing by zero.
    SplineSegment flat = cubic;
    // The slope 3 * t * t is about 3e-60 at this guess, too small for a float, so it becomes 0.
    const float u = flat.solveT(0.5f, 1e-30f);
    EXPECT_FALSE(std::isnan(u));
}

// Moving the start shifts the whole segment sideways and keeps its width. Only a changed y applies
// the handle rule again.
TEST(SplineSegment, MoveStartToAndNormalise)
{
    SplineSegment s = straight(1, 0.2f, 2, 0.4f);
    s.handle1 = { 1.1f, 0.9f }; // not at thirds: kept while y is unchanged
    s.moveStartTo({ 0, 0.2f });
    EXPECT_EQ(s.start, (vec2 { 0, 0.2f }));
    EXPECT_NEAR(s.handle1.x, 0.1f, 1e-6f);
    EXPECT_FLOAT_EQ(s.handle1.y, 0.9f);
    EXPECT_FLOAT_EQ(s.end.x, 1);
    // A changed y moves the start and handle1, then the kind's rule applies.
    s.moveStartTo({ 0, 0.5f });
    EXPECT_FLOAT_EQ(s.handle1.x, 1.0f / 3);
    EXPECT_FLOAT_EQ(s.handle1.y, 0.5f + (0.4f - 0.5f) / 3);

    SplineSegment single = straight(0, 0, 1, 1);
    single.flags = SplineSegment::kSingleHandle;
    single.handle1 = { 0.2f, 1.5f };
    single.handle2 = { 0.6f, 0.5f };
    // The handles merge at their mean: x is (0.2 + 0.6) / 2 = 0.4 and y is (1 + 0.5) / 2 = 0.75.
    // Averaging the raw 1.5 would give 1 instead.
    single.normalise();
    EXPECT_EQ(single.handle1, single.handle2);
    EXPECT_FLOAT_EQ(single.handle1.x, 0.4f);
    EXPECT_FLOAT_EQ(single.handle1.y, 0.75f); // clamped to 1 first

    SplineSegment free = straight(1, 0, 2, 0);
    free.flags = SplineSegment::kFreeHandles;
    free.handle1 = { 0.5f, -1 };
    free.handle2 = { 3, 2 };
    // Each handle is clamped on its own to the segment's x range 1 to 2 and to y 0 to 1, and the
    // two are not merged.
    free.normalise();
    EXPECT_EQ(free.handle1, (vec2 { 1, 0 }));
    EXPECT_EQ(free.handle2, (vec2 { 2, 1 }));
}
