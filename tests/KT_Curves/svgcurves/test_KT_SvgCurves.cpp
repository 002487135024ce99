#include "KT_SvgCurves.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string doc(const std::string& body, const std::string& size = "width='100' height='100'")
{
    return "<svg xmlns='http://www.w3.org/2000/svg' " + size + ">" + body + "</svg>";
}

} // namespace

TEST(SvgCurves, CurveWrittenAndReadBack)
{
    UnoSpline::Array a;
    for (vec2 p : { vec2(0, 0), vec2(0.5f, 1), vec2(1, 0), vec2(0.75f, 0.25f) }) {
        UnoSpline::Point point;
        point.x = p.x;
        point.y = p.y;
        a.insertPoint(point, -1);
    }
    a.Points[1].OV = { 0.1f, 0.9f }; // a real cubic from the second point
    const UnoSpline::Array b = UnoSpline::fromSvgText(UnoSpline::toSvg(a, false, false, 100, 0));
    ASSERT_EQ(b.numPoints, a.numPoints);
    for (int i = 0; i < a.numPoints; ++i) {
        EXPECT_NEAR(b.Points[i].x, a.Points[i].x, 1e-5);
        EXPECT_NEAR(b.Points[i].y, a.Points[i].y, 1e-5);
        EXPECT_EQ(b.Points[i].getIndexUnsorted(), i);
    }
    EXPECT_NEAR(b.Points[1].OV.x, 0.1f, 1e-4);
    EXPECT_NEAR(b.Points[1].OV.y, 0.9f, 1e-4);
    EXPECT_NEAR(b.Points[0].OV.x, 1.0f / 3, 1e-4); // lines come back with handles at the thirds
    EXPECT_NEAR(b.Points[1].IV.y, 2.0f / 3, 1e-4);
}

TEST(SvgCurves, WhichPathsAreRead)
{
    const std::string size = "viewBox='0 0 100 100'";
    // "Curve" then "Segments": the first sub-path of each; other shapes are ignored.
    UnoSpline::Array a = UnoSpline::fromSvgText(doc("<g id='Curve'><path d='M0 100 L50 0 M60 60 L70 70'/></g>"
                                                    "<g id='Segments'><path d='M50 0 L100 100'/></g>"
                                                    "<g id='Other'><path d='M0 0 L10 10'/></g>",
        size));
    ASSERT_EQ(a.numPoints, 4);
    EXPECT_EQ(a.Points[0].position(), vec2(0, 0));
    EXPECT_EQ(a.Points[3].position(), vec2(1, 0));
    // Neither name: every path of every shape.
    a = UnoSpline::fromSvgText(doc("<path d='M0 100 L10 90 M20 80 L30 70'/><path d='M40 60 L50 50'/>", size));
    EXPECT_EQ(a.numPoints, 6);
    // No height: an empty curve and a log line; text that does not parse: an empty curve.
    {
        LogCapture log;
        a = UnoSpline::fromSvgText("<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0 L1 1'/></svg>");
        EXPECT_NE(log.take().find("has no height"), std::string::npos);
        EXPECT_EQ(a.numPoints, 0);
    }
    a = UnoSpline::fromSvgText("not svg");
    EXPECT_EQ(a.numPoints, 0);
    EXPECT_EQ(a.capacity, 256u);
    EXPECT_EQ(a.selectionLast, -1);
}
