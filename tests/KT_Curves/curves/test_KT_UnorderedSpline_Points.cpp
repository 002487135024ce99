/*
 * Checks how points enter, leave and move within a curve stored as an ordered array of points with
 * flags. The insertion and neighbour tests walk tables of cases, where each row gives the call and
 * the state expected after it. The selection tests mark points through flags first and then call
 * moveSelection, because it takes only a mode and a delta and finds the points to move by their
 * flags. Order is part of the result throughout: points of equal x are told apart by index.
 */
#include "CurveFixture.h"

#include <cstring>

using namespace UnoSpline;

// The last argument chooses the rule: -1 orders by x, and an index places the point directly
// behind that one. Naming the last point falls back to ordering, so x 0.5 inserted after point 1
// of 0 and 1 still lands at position 1.
TEST(InsertPoint, OrderedAndPositional)
{
    struct Case {
        const char* what;
        std::vector<vec2> curve;
        vec2 point;
        uint16_t pointFlags;
        int after;
        int result;
        std::vector<vec2> out;
        std::vector<uint16_t> flags; // First/Last/Selected of every point afterwards
    };
    // A point that starts an empty curve gets First but not Last. An ordered append moves Last to
    // the new point, so two points read F, L and three read F, 0, L. Insertion left of all leaves
    // First where it was, now on index 1.
    constexpr uint16_t F = PointFlag_First, L = PointFlag_Last, S = PointFlag_Selected;
    const Case cases[] = {
        { "empty curve", {}, { 0.5f, 1 }, S, -1, 0, { { 0.5f, 1 } }, { F | S } },
        { "equal x appends as the new last", { { 0, 0 }, { 1, 1 } }, { 1, 0.5f }, 0, -1, 2,
          { { 0, 0 }, { 1, 1 }, { 1, 0.5f } }, { F, 0, L } },
        { "equal x lands after the others", { { 0, 0 }, { 0.5f, 1 }, { 1, 1 } }, { 0.5f, 0.2f }, 0, -1, 2,
          { { 0, 0 }, { 0.5f, 1 }, { 0.5f, 0.2f }, { 1, 1 } }, { F, 0, 0, L } },
        { "left of all: position 0 without the first flag", { { 0.5f, 0 }, { 1, 1 } }, { 0, 0.3f }, 0, -1, 0,
          { { 0, 0.3f }, { 0.5f, 0 }, { 1, 1 } }, { 0, F, L } },
        { "after the last point is ordered", { { 0, 0 }, { 1, 1 } }, { 0.5f, 0.5f }, 0, 1, 1,
          { { 0, 0 }, { 0.5f, 0.5f }, { 1, 1 } }, { F, 0, L } },
        { "positional ignores x and keeps flags", { { 0, 0 }, { 0.5f, 0.5f }, { 1, 1 } }, { 0.9f, 0.1f }, S | L, 0,
          1, { { 0, 0 }, { 0.9f, 0.1f }, { 0.5f, 0.5f }, { 1, 1 } }, { F, S | L, 0, L } },
        { "after beyond the curve", { { 0, 0 }, { 1, 1 } }, { 0.5f, 0.5f }, 0, 2, -1, { { 0, 0 }, { 1, 1 } }, { F, L } },
        { "after below -1", { { 0, 0 }, { 1, 1 } }, { 0.5f, 0.5f }, 0, -2, -1, { { 0, 0 }, { 1, 1 } }, { F, L } },
    };
    for (const Case& c : cases) {
        Array a;
        // The curves of the table ascend in x, so ordered insertion appends each point and its
        // index matches the table.
        for (const vec2& v : c.curve)
            ASSERT_GE(a.insertPoint(makePoint(v.x, v.y), -1), 0);
        // The return value is the position taken, or -1 for a refusal. The refused rows expect the
        // old points and flags, so a bad index must not leave a half-done insertion.
        EXPECT_EQ(a.insertPoint(makePoint(c.point.x, c.point.y, c.pointFlags), c.after), c.result) << c.what;
        EXPECT_EQ(positions(a), c.out) << c.what;
        for (int i = 0; i < a.numPoints; ++i) {
            EXPECT_EQ(a.Points[i].flags, c.flags[size_t(i)]) << c.what << " point " << i;
            // Every insertion renumbers: the stored index has to equal the position, also for the
            // points shifted up.
            EXPECT_EQ(a.Points[i].getIndexUnsorted(), i) << c.what;
        }
    }
}

TEST(InsertPoint, FullCurveRefuses)
{
    Array a;
    for (int i = 0; i < Array::kCapacity; ++i)
        ASSERT_EQ(a.insertPoint(makePoint(float(i), 0), -1), i);
    // With the array full, ordered and positional insertion are both refused. The bytewise
    // comparison also covers flags and curve fields that a comparison of positions would miss.
    const Array before = a;
    EXPECT_EQ(a.insertPoint(makePoint(0.5f, 0), -1), -1);
    EXPECT_EQ(a.insertPoint(makePoint(0.5f, 0), 3), -1);
    EXPECT_EQ(std::memcmp(&a, &before, sizeof a), 0);
}

TEST(RemovePoint, ShiftsAndTouchesNoFlag)
{
    Array a = makeCurve({ { 0, 0 }, { 0.5f, 0.5f }, { 1, 1 } });
    a.removePoint(2);
    EXPECT_EQ(positions(a), (std::vector<vec2> { { 0, 0 }, { 0.5f, 0.5f } }));
    // Dropping the old last point does not hand its flag on, so a caller that needs a flagged end
    // must set it.
    EXPECT_FALSE(a.Points[1].has(PointFlag_Last));
    a.removePoint(0);
    EXPECT_EQ(positions(a), (std::vector<vec2> { { 0.5f, 0.5f } }));
    a.removePoint(9); // past the end: drops the last point
    EXPECT_EQ(a.numPoints, 0);
    a.removePoint(0);
    EXPECT_EQ(a.numPoints, 0);
}

// At the ends the search returns the index it was given: previous of 0 is 0, next of 4 is 4. A
// caller walking the curve must stop on that, as no -1 comes back.
TEST(NeighboursInX, ByXThenIndex)
{
    const Array two = makeCurve({ { 0, 0 }, { 1, 1 } });
    EXPECT_EQ(two.findPreviousInX(1), 0);
    EXPECT_EQ(two.findNextInX(0), 1);

    //                                0        1            2            3            4
    const Array a = makeCurve({ { 0, 0 }, { 0.5f, 0 }, { 0.5f, 1 }, { 0.7f, 0 }, { 1, 0 } });
    struct Case {
        int index, previous, next;
    };
    const Case cases[] = {
        { 0, 0, 1 },
        { 1, 0, 2 }, // of equal x the higher index comes after
        { 2, 1, 3 },
        { 3, 2, 4 },
        { 4, 3, 4 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(a.findPreviousInX(c.index), c.previous) << c.index;
        EXPECT_EQ(a.findNextInX(c.index), c.next) << c.index;
    }
}

// Each test gets a fresh copy of this evenly spaced curve, so moves do not add up between tests.
// The equal y of 0.5 leaves the same room up and down.
class MoveSelection : public testing::Test {
protected:
    // 0 .. 4 at x 0, 0.25, 0.5, 0.75, 1.
    Array a = makeCurve({ { 0, 0.5f }, { 0.25f, 0.5f }, { 0.5f, 0.5f }, { 0.75f, 0.5f }, { 1, 0.5f } });
};

TEST_F(MoveSelection, Mode0StopsAtTheUnselectedNeighbour)
{
    selectPoints(a, { 2 });
    // The full delta would put the point at 0.5 + 0.4 = 0.9, but the unselected point 3 stops it
    // at 0.75. The way back would end at -0.15 and stops at 0.25.
    a.moveSelection(0, { 0.4f, 0 });
    EXPECT_EQ(a.Points[2].x, 0.75f);
    EXPECT_EQ(a.Points[3].x, 0.75f);
    a.moveSelection(0, { -0.9f, 0 });
    EXPECT_EQ(positions(a)[1].x, 0.25f);
    EXPECT_EQ(selectedPoints(a), std::vector<int> { 2 });
    EXPECT_EQ(a.Points[2].x, 0.25f); // landed on the left neighbour, after it in order
}

TEST_F(MoveSelection, Mode3CarriesThePointsAfterTheSelection)
{
    selectPoints(a, { 1 });
    // Points 1 to 4 all shift by -0.1, even the last one, which goes from 1 to 0.9.
    a.moveSelection(3, { -0.1f, 0 });
    EXPECT_EQ(positions(a), (std::vector<vec2> { { 0, 0.5f }, { 0.15f, 0.5f }, { 0.4f, 0.5f }, { 0.65f, 0.5f }, { 0.9f, 0.5f } }));
    // Not past the unselected point before the selection.
    a.moveSelection(3, { -1, 0 });
    EXPECT_EQ(a.Points[1].x, 0.0f);
    // To the right the last point stays at its x without envelope.
    Array b = makeCurve({ { 0, 0.5f }, { 0.25f, 0.5f }, { 0.5f, 0.5f }, { 0.75f, 0.5f }, { 1, 0.5f } });
    selectPoints(b, { 1 });
    // Point 1 gets the whole 0.5 and reaches 0.75, while point 3 would come to 1.25 and is held at
    // 1.
    b.moveSelection(3, { 0.5f, 0 });
    EXPECT_EQ(b.Points[4].x, 1.0f);
    EXPECT_FLOAT_EQ(b.Points[1].x, 0.75f);
    EXPECT_EQ(b.Points[3].x, 1.0f); // carried points stop at the end too
}

TEST_F(MoveSelection, YLimitsPerMode)
{
    Array b = a;
    // Only 0.1 of room is left above point 1. In the limited modes the wanted 0.5 shrinks to 0.1
    // for both points, so their difference in y of 0.4 survives.
    b.Points[1].y = 0.9f;
    selectPoints(b, { 1, 2 });
    for (int mode : { 0, 1, 3 }) {
        Array c = b;
        c.moveSelection(mode, { 0, 0.5f });
        EXPECT_FLOAT_EQ(c.Points[1].y, 1.0f) << mode; // the topmost reaches exactly 1
        EXPECT_FLOAT_EQ(c.Points[2].y, 0.6f) << mode; // and the delta is limited for all
    }
    Array c = b;
    c.moveSelection(2, { 0, 0.5f });
    EXPECT_EQ(c.Points[1].y, 1.0f);
    EXPECT_EQ(c.Points[2].y, 1.0f); // unlimited: each point clamped alone
}

TEST_F(MoveSelection, FirstPointMovesInYOnlyAndEnvelopeEndsMoveFar)
{
    selectPoints(a, { 0 });
    // The x part of 0.2 is dropped for point 0 and the y part still applies: 0.5 + 0.1 = 0.6.
    a.moveSelection(1, { 0.2f, 0.1f });
    EXPECT_EQ(a.Points[0].position(), vec2(0, 0.6f));

    Array e = makeCurve({ { 0, 0 }, { 0.5f, 1 }, { 1, 0 } });
    e.curveFlags = CurveFlag_Envelope;
    selectPoints(e, { 2 });
    // With the envelope flag the last point may leave the unit range, and 1 + 300 is cut to 128.
    // Without the flag the same move ends at 1.
    e.moveSelection(0, { 300, 0 });
    EXPECT_EQ(e.Points[2].x, 128.0f);
    Array plain = makeCurve({ { 0, 0 }, { 0.5f, 1 }, { 1, 0 } });
    selectPoints(plain, { 2 });
    plain.moveSelection(0, { 300, 0 });
    EXPECT_EQ(plain.Points[2].x, 1.0f);
}

TEST_F(MoveSelection, EnvelopeRepairsItsLoop)
{
    Array e = makeCurve({ { 0, 0 }, { 0.25f, 1 }, { 0.5f, 1 }, { 1, 0 } });
    e.curveFlags = CurveFlag_Envelope;
    // The loop is held by point flags and also by the x values loopStart and loopEnd, so a move
    // has to keep the two in step.
    e.Points[1].flags |= PointFlag_LoopStart;
    e.Points[2].flags |= PointFlag_LoopEnd;
    selectPoints(e, { 1 });
    // The start goes from 0.25 to 0.75 and passes the end at 0.5. The points are reordered, so
    // index 1 is now the former end at 0.5, and it takes the start role to keep start before end.
    e.moveSelection(1, { 0.5f, 0 }); // the start passes the end: they swap roles
    EXPECT_TRUE(e.Points[1].has(PointFlag_LoopStart));
    EXPECT_TRUE(e.Points[2].has(PointFlag_LoopEnd));
    EXPECT_EQ(e.loopStart, 0.5f);
    EXPECT_EQ(e.loopEnd, 0.75f);
}
