/*
 * Drives the selection commands of a curve and the queries that read its selection. A selection
 * lives in two flags: one marks a point, the other marks the segment that begins at a point, and
 * the second must not remain on a point that lost the first. The commands rewrite these flags,
 * then the run and value queries derive segments from neighbouring selected points. Tests
 * therefore set flags, issue one command or query, and read the flags back.
 */
#include "CurveFixture.h"
#include "LogCapture.h"

#include <algorithm>

using namespace UnoSpline;

namespace {

// Sets the curve flags after building, so the points are the same for open and closed curves and
// only changeSelection sees the difference.
Array fivePoints(uint32_t curveFlags)
{
    Array a = makeCurve({ { 0, 0.5f }, { 0.25f, 1 }, { 0.5f, 0.5f }, { 0.75f, 0 }, { 1, 0.5f } });
    a.curveFlags = curveFlags;
    return a;
}

} // namespace

// Modes 0 and 1 shift left and right, 2 and 3 grow left and right, and an unknown mode changes
// nothing. On a curve with a close flag points 0 and 4 count as one place, so they are selected
// together. A shift that would lose the whole selection, or growth from none, picks an end point.
TEST(ChangeSelection, ShiftsAndGrows)
{
    struct Case {
        const char* what;
        uint32_t curveFlags;
        std::vector<int> selected;
        int mode;
        std::vector<int> after;
    };
    const Case cases[] = {
        { "shift left, open", 0, { 2, 3 }, 0, { 1, 2 } },
        { "shift left off the open start: the last point is rescued", 0, { 0 }, 0, { 4 } },
        { "shift left, closed: the first wraps to the end", CurveFlag_CloseEnd, { 0, 4 }, 0, { 3 } },
        { "shift left, closed: point 1 moves onto both ends", CurveFlag_CloseStart, { 1 }, 0, { 0, 4 } },
        { "shift right, open", 0, { 1, 2 }, 1, { 2, 3 } },
        { "shift right, closed: the point before the last wraps to the start", CurveFlag_CloseEnd, { 3 }, 1,
          { 0, 4 } },
        { "shift right off the open end: point 0 is rescued", 0, { 4 }, 1, { 0 } },
        { "grow left", 0, { 2 }, 2, { 1, 2 } },
        { "grow left with nothing selected", 0, {}, 2, { 4 } },
        { "grow left with nothing selected, closed", CurveFlag_CloseStart, {}, 2, { 0, 4 } },
        // The last point takes point 0's new bit first, so point 3 sees a selected right neighbour.
        { "grow left, closed: point 1 reaches both ends", CurveFlag_CloseEnd, { 1 }, 2, { 0, 1, 3, 4 } },
        { "grow right", 0, { 2 }, 3, { 2, 3 } },
        { "grow right with nothing selected", 0, {}, 3, { 0 } },
        { "grow right with nothing selected, closed", CurveFlag_CloseEnd, {}, 3, { 0, 4 } },
        { "unknown mode", 0, { 2 }, 5, { 2 } },
    };
    for (const Case& c : cases) {
        Array a = fivePoints(c.curveFlags);
        // Setting both flags puts a segment mark on points that the command may deselect. The
        // check below then catches a mark left behind on an unselected point.
        for (int i : c.selected)
            a.Points[i].flags |= PointFlag_Selected | PointFlag_SegmentSelected;
        a.changeSelection(c.mode);
        EXPECT_EQ(selectedPoints(a), c.after) << c.what;
        for (int i = 0; i < a.numPoints; ++i) {
            if (!a.Points[i].has(PointFlag_Selected)) {
                EXPECT_FALSE(a.Points[i].has(PointFlag_SegmentSelected)) << c.what << " " << i;
            }
        }
    }
    Array empty;
    // Growing right from nothing picks point 0, but here there is none. The unused slot has to
    // stay without flags.
    empty.changeSelection(3);
    EXPECT_EQ(empty.Points[0].flags, 0);
}

TEST(ChangeSelection, ShiftRightAndGrowRightStayInTheWorkingRange)
{
    Array a = fivePoints(0);
    selectPoints(a, { 1, 3 });
    // The range covers points 0 to 2. Point 1 grows onto 2, while point 3 lies outside and does
    // not spread to 4, which it would with the range open.
    a.selectionFirst = 0;
    a.selectionLast = 2;
    a.changeSelection(3);
    EXPECT_EQ(selectedPoints(a), (std::vector<int> { 1, 2, 3 }));
    a.changeSelection(1);
    EXPECT_EQ(selectedPoints(a), (std::vector<int> { 2, 3 })); // point 3 lies outside and keeps its bit
}

TEST(SelectSimilar, ShapesAreTranslatedCopiesOfTheRun)
{
    // A run 1..3 and its copy at 5..7 shifted by (0.2, 0.1); a second copy at 8..10 ends on the last point.
    Array a = makeCurve({ { 0, 0 },
                          { 0.1f, 0.2f }, { 0.15f, 0.5f }, { 0.2f, 0.3f },
                          { 0.25f, 0.9f },
                          { 0.3f, 0.3f }, { 0.35f, 0.6f }, { 0.4f, 0.4f },
                          { 0.5f, 0.2f }, { 0.55f, 0.5f }, { 0.6f, 0.3f } });
    std::vector<int> shape { 1, 2, 3 };
    LogCapture log;
    a.selectSimilarShapes(shape);
    EXPECT_NE(log.take().find("found similar shape"), std::string::npos);
    // The run itself is selected along with the copy at 5..7. The copy at 8..10 is left out
    // although its offsets match, because it ends on the last point.
    EXPECT_EQ(selectedPoints(a), (std::vector<int> { 1, 2, 3, 5, 6, 7 }));
    EXPECT_EQ(shape, (std::vector<int> { 1, 2, 3 })); // rewritten as positions

    // Through the selection command: the run 1..3 is found from its segment flags.
    Array b = a;
    for (int i = 0; i < b.numPoints; ++i)
        b.Points[i].flags &= uint16_t(~PointFlag_Selected);
    // A segment mark on 1 and 2 stands for the segments 1-2 and 2-3. Point 3 closes the run and so
    // gets the point flag only.
    for (int i : { 1, 2 })
        b.Points[i].flags |= PointFlag_Selected | PointFlag_SegmentSelected;
    b.Points[3].flags |= PointFlag_Selected;
    LogCapture quiet;
    b.changeSelection(4);
    quiet.take();
    for (int i : { 1, 2, 3, 5, 6, 7 })
        EXPECT_TRUE(b.Points[i].has(PointFlag_Selected)) << i;
}

TEST(SelectSimilar, SinglePointsUniteAndKeepTheReferences)
{
    // Peaks at 1 and 5 look alike, valleys at 3 and 7 look alike; point 9 is different.
    Array a = makeCurve({ { 0, 0.5f }, { 0.1f, 1 }, { 0.2f, 0.5f }, { 0.3f, 0 }, { 0.4f, 0.5f }, { 0.5f, 1 },
                          { 0.6f, 0.5f }, { 0.7f, 0 }, { 0.8f, 0.5f }, { 0.85f, 0.55f }, { 1, 0.5f } });
    // Points 1 and 3 have an unselected point between them, so no segment forms and each is a
    // reference of its own. The result has to join the matches of both, not keep those of the last
    // one.
    selectPoints(a, { 1, 3 });
    LogCapture log;
    a.changeSelection(4);
    log.take();
    const std::vector<int> selected = selectedPoints(a);
    for (int i : { 1, 3, 5, 7 })
        EXPECT_NE(std::find(selected.begin(), selected.end(), i), selected.end()) << i;
    EXPECT_EQ(std::find(selected.begin(), selected.end(), 9), selected.end());
}

TEST(SelectedRuns, PairsOfIndexUnsortedValues)
{
    Array a = makeCurve({ { 0, 0 }, { 0.1f, 0 }, { 0.2f, 0 }, { 0.3f, 0 }, { 0.4f, 0 }, { 0.5f, 0 }, { 0.6f, 0 },
                          { 0.7f, 0 }, { 1, 0 } });
    // Stored indices offset by 100 show which number a run reports: 102 and 104 are the stored
    // values, where positions would read 2 and 4.
    for (int i = 0; i < a.numPoints; ++i)
        a.Points[i].setIndexUnsorted(100 + i);
    selectPoints(a, { 2, 3, 4, 7 });
    std::vector<int> runs;
    // False means that real runs were found. Points 2, 3, 4 give one pair, the lone point 7 gives
    // none, and the last point of a run carries no segment mark.
    EXPECT_FALSE(a.getSelectedRuns(runs));
    EXPECT_EQ(runs, (std::vector<int> { 102, 104 }));
    EXPECT_TRUE(a.Points[2].has(PointFlag_SegmentSelected));
    EXPECT_TRUE(a.Points[3].has(PointFlag_SegmentSelected));
    EXPECT_FALSE(a.Points[4].has(PointFlag_SegmentSelected));
    EXPECT_FALSE(a.Points[7].has(PointFlag_SegmentSelected));

    // No selected segment, or everything selected: the whole curve.
    Array singles = a;
    for (int i = 0; i < singles.numPoints; ++i)
        singles.Points[i].flags = 0;
    selectPoints(singles, { 1, 3 });
    runs.clear();
    EXPECT_TRUE(singles.getSelectedRuns(runs));
    // The whole-curve answer uses positions 0 and 8, although the stored indices here still run
    // from 100 to 108.
    EXPECT_EQ(runs, (std::vector<int> { 0, 8 }));
    // These add to points 1 and 3 selected above, which makes all nine.
    selectPoints(singles, { 0, 2, 4, 5, 6, 7, 8 });
    runs.clear();
    EXPECT_TRUE(singles.getSelectedRuns(runs));
    EXPECT_EQ(runs, (std::vector<int> { 0, 8 }));
}

TEST(SelectedRuns, ValueAtSelectedX)
{
    Array a = makeCurve({ { 0, 0 }, { 0.5f, 0.5f }, { 1, 1 } });
    // A value of -1 does not occur on this curve, so it shows whether the call wrote a result.
    // With nothing selected the call succeeds with 0, not with the curve's 0.3.
    float v = -1;
    EXPECT_TRUE(a.valueAtSelectedX(0.3f, &v)); // nothing selected
    EXPECT_EQ(v, 0.0f);
    selectPoints(a, { 0, 1 });
    v = -1;
    EXPECT_TRUE(a.valueAtSelectedX(0.25f, &v));
    EXPECT_NEAR(v, 0.25f, 1e-6f);
    EXPECT_TRUE(a.valueAtSelectedX(0.5f, &v)); // on a selected point
    EXPECT_EQ(v, 0.5f);
    v = -1;
    EXPECT_FALSE(a.valueAtSelectedX(0.75f, &v)); // between a selected and an unselected point
    EXPECT_EQ(v, -1.0f);
    // The x lies exactly on the last point, but that point is not selected.
    EXPECT_FALSE(a.valueAtSelectedX(1, &v));
}
