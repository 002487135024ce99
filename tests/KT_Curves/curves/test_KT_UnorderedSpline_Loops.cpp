#include "CurveFixture.h"
#include "LogCapture.h"

using namespace UnoSpline;

namespace {

constexpr uint16_t kS = PointFlag_LoopStart, kE = PointFlag_LoopEnd;

uint16_t loopFlags(const Array& a, int i)
{
    return a.Points[i].flags & (kS | kE);
}

Array envelope()
{
    Array a = makeCurve({ { 0, 0 }, { 0.25f, 1 }, { 0.5f, 0.8f }, { 0.75f, 0.5f }, { 1, 0 } });
    a.curveFlags = CurveFlag_Envelope;
    return a;
}

} // namespace

TEST(LoopPoints, StartRightOfTheEndCollapsesOntoIt)
{
    Array a = envelope();
    a.setLoopEndPoint(1);
    EXPECT_EQ(loopFlags(a, 1), kE); // a lone end right of loopStart stays an end
    EXPECT_EQ(a.loopEnd, 0.25f);
    a.setLoopEndPoint(2);
    EXPECT_EQ(loopFlags(a, 1), 0);
    a.setLoopStartPoint(1);
    EXPECT_EQ(loopFlags(a, 1), kS);
    EXPECT_EQ(loopFlags(a, 2), kE);
    EXPECT_EQ(a.loopStart, 0.25f);
    EXPECT_EQ(a.loopEnd, 0.5f);

    a.setLoopStartPoint(3); // right of the end: the end moves onto it
    EXPECT_EQ(loopFlags(a, 1), 0);
    EXPECT_EQ(loopFlags(a, 2), 0);
    EXPECT_EQ(loopFlags(a, 3), kS | kE);
    EXPECT_EQ(a.loopStart, 0.75f);
    EXPECT_EQ(a.loopEnd, 0.75f);

    a.setLoopEndPoint(4);
    a.setLoopEndPoint(0); // left of the start: the start moves onto it
    EXPECT_EQ(loopFlags(a, 0), kS | kE);
    EXPECT_EQ(loopFlags(a, 3), 0);
}

TEST(LoopPoints, SettersByX)
{
    Array a = envelope();
    a.setLoopStartPoint(1);
    a.setLoopEndPoint(2);
    a.setLoopStart(0.3f); // no point there: every start flag goes, the value stays
    EXPECT_EQ(loopFlags(a, 1), 0);
    EXPECT_EQ(loopFlags(a, 2), kE);
    EXPECT_EQ(a.loopStart, 0.3f);

    a.setLoopStart(0.75f); // beyond the end: the end follows to the point at x
    EXPECT_EQ(loopFlags(a, 2), 0);
    EXPECT_EQ(loopFlags(a, 3), kS | kE);

    a.setLoopEnd(0.5f); // left of the start: the start moves to the end's point
    EXPECT_EQ(loopFlags(a, 3), 0);
    EXPECT_EQ(loopFlags(a, 2), kS | kE);
    EXPECT_EQ(a.loopEnd, 0.5f);
}

TEST(LoopPoints, RepairAndCounts)
{
    Array a = envelope();
    a.Points[3].flags |= kS; // a lone start right of loopEnd (0)
    a.validateLoopPoints();
    EXPECT_EQ(loopFlags(a, 3), kS | kE);
    EXPECT_EQ(a.loopStart, a.loopEnd);
    EXPECT_EQ(a.loopStart, 0.75f);

    Array b = envelope();
    b.Points[1].flags |= kS;
    b.Points[2].flags |= kS;
    LogCapture log;
    b.checkLoopPoints("drag Right 1");
    EXPECT_NE(log.take().find("drag Right 1 numStarts 2 numEnds 0 identical 0\n"), std::string::npos);

    Array c = envelope();
    c.Points[3].flags |= kS;
    c.Points[1].flags |= kE;
    c.validateLoopPoints(); // start right of the end: they swap
    EXPECT_EQ(loopFlags(c, 1), kS);
    EXPECT_EQ(loopFlags(c, 3), kE);
}

TEST(LoopPoints, PointsOutsideTheRangeKeepTheirFlags)
{
    Array a = envelope();
    a.Points[0].flags |= kS;
    a.Points[4].flags |= kE;
    a.selectionFirst = 1;
    a.selectionLast = 3;
    a.setLoopStartPoint(2);
    a.setLoopEndPoint(3);
    a.setLoopStart(0.5f);
    a.setLoopEnd(0.75f);
    EXPECT_EQ(loopFlags(a, 0), kS);
    EXPECT_EQ(loopFlags(a, 4), kE);
    EXPECT_EQ(loopFlags(a, 2), kS);
    EXPECT_EQ(loopFlags(a, 3), kE);
}

TEST(LoopPoints, IndexOutsideTheCurveIsIgnored)
{
    Array a = envelope();
    const Array before = a;
    a.setLoopStartPoint(5);
    a.setLoopEndPoint(-1);
    a.setLoopStartPoint(300);
    EXPECT_EQ(std::memcmp(&a, &before, sizeof a), 0);
}
