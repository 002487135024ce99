#include "KT_EQCurveShapes.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Shape = void (*)(vec2*, int, float, float, float, bool);
using Curve = std::array<vec2, 101>;

Curve flat()
{
    Curve c {};
    for (int i = 0; i < 101; ++i)
        c[size_t(i)] = { float(i), 0 };
    return c;
}

Curve shaped(Shape shape, float f, float b, float q)
{
    Curve c = flat();
    shape(c.data(), 101, f, b, q, false);
    return c;
}

// The indices a shape changed.
std::vector<int> changed(const Curve& c)
{
    std::vector<int> out;
    for (int i = 0; i < 101; ++i)
        if (c[size_t(i)].y != 0)
            out.push_back(i);
    return out;
}

struct Named {
    const char* name;
    Shape shape;
};
const Named kShapes[] = { { "peak", KT_EQCurveShapes::addPeak }, { "lowshelf", KT_EQCurveShapes::addLowShelf },
    { "highshelf", KT_EQCurveShapes::addHighShelf }, { "lowpass", KT_EQCurveShapes::addLowPass },
    { "highpass", KT_EQCurveShapes::addHighPass }, { "bandpass", KT_EQCurveShapes::addBandPass } };

} // namespace

TEST(EQCurveShapes, SineIsTheDegreeNinePolynomial)
{
    for (float x : { -1.5707963f, -1.0f, -0.3f, 0.0f, 0.5f, 1.2f, 1.5707963f })
        EXPECT_NEAR(KT_EQCurveShapes::sine(x), std::sin(x), 4e-6) << x;
    // The polynomial, not the library: at pi/2 it falls short of 1 by its tenth-order term.
    EXPECT_NE(KT_EQCurveShapes::sine(1.5707963f), 1.0f);
}

TEST(EQCurveShapes, PeakHalfWidthFollowsQ)
{
    // q 0: 50 points each side; q 100: 7.
    struct Case {
        float q;
        int first, last;
    } cases[] = { { 0, 0, 99 }, { 100, 43, 56 } };
    for (const Case& c : cases) {
        const std::vector<int> idx = changed(shaped(KT_EQCurveShapes::addPeak, 50, 10, c.q));
        ASSERT_FALSE(idx.empty());
        EXPECT_LE(idx.front(), c.first + 1) << c.q;
        EXPECT_GE(idx.front(), c.first) << c.q;
        EXPECT_EQ(idx.back(), c.last) << c.q;
    }
    // The full amount on the band's point; at f 0 no lower flank, at f 100 only point 100.
    // (The polynomial's 1.0000035 at pi/2 puts the full amount a few millionths over.)
    EXPECT_NEAR(shaped(KT_EQCurveShapes::addPeak, 50, 10, 30)[50].y, -10, 1e-4);
    const Curve low = shaped(KT_EQCurveShapes::addPeak, 0, 10, 0);
    EXPECT_NEAR(low[0].y, -10, 1e-4);
    EXPECT_EQ(changed(low).back(), 49);
    const Curve high = shaped(KT_EQCurveShapes::addPeak, 100, 10, 50);
    EXPECT_NEAR(high[100].y, -10, 1e-4);
    EXPECT_EQ(changed(high).front(), 88); // the lower flank: trunc(50 / 4) = 12 points
}

TEST(EQCurveShapes, FilterSegmentLengthsFollowQ)
{
    // q 100: low- and high-pass segments of 4 points (r 26), band-pass 6 (r 24); q 0: 30 each.
    struct Case {
        Shape shape;
        float q;
        int span; // points changed from the band position upwards (roll-off or fall)
    } cases[] = { { KT_EQCurveShapes::addLowPass, 100, 4 }, { KT_EQCurveShapes::addLowPass, 0, 30 },
        { KT_EQCurveShapes::addBandPass, 100, 6 }, { KT_EQCurveShapes::addBandPass, 0, 30 } };
    for (const Case& c : cases) {
        const std::vector<int> idx = changed(shaped(c.shape, 50, 0, c.q));
        ASSERT_FALSE(idx.empty());
        EXPECT_EQ(idx.back() - 50 + 1, c.span) << c.q;
    }
}

TEST(EQCurveShapes, ZeroAmountLeavesBellsAndShelvesButLiftsFilters)
{
    for (Shape s : { KT_EQCurveShapes::addPeak, KT_EQCurveShapes::addLowShelf, KT_EQCurveShapes::addHighShelf })
        EXPECT_TRUE(changed(shaped(s, 40, 0, 50)).empty());
    EXPECT_FLOAT_EQ(shaped(KT_EQCurveShapes::addLowPass, 60, 0, 50)[0].y, -48);
    EXPECT_FLOAT_EQ(shaped(KT_EQCurveShapes::addHighPass, 40, 0, 50)[100].y, -48);
    EXPECT_NEAR(shaped(KT_EQCurveShapes::addBandPass, 50, 0, 0)[50].y, -48, 1e-4);
}

TEST(EQCurveShapes, HighPassMirrorsLowPass)
{
    for (int f : { 0, 13, 50, 77, 100 })
        for (float q : { 0.0f, 37.0f, 100.0f })
            for (float b : { -20.0f, 0.0f, 15.0f }) {
                const Curve high = shaped(KT_EQCurveShapes::addHighPass, float(f), b, q);
                const Curve low = shaped(KT_EQCurveShapes::addLowPass, float(100 - f), b, q);
                for (int i = 0; i <= 100; ++i)
                    ASSERT_EQ(high[size_t(100 - i)].y, low[size_t(i)].y) << f << " " << q << " " << b << " " << i;
            }
}

TEST(EQCurveShapes, ShapesAccumulateAndMatchTheGoldenArrays)
{
    // A table of (f, q, b) per shape, each curve of 101 values kept beside the test; KT_UPDATE_GOLDENS=1
    // rewrites the file.
    const float table[][3] = { { 0, 0, 10 }, { 25, 50, -12 }, { 50, 100, 24 }, { 73.6f, 20, 6 }, { 100, 80, -24 } };
    std::ostringstream text;
    text.precision(9);
    for (const Named& s : kShapes)
        for (const auto& row : table) {
            Curve c = flat();
            s.shape(c.data(), 101, row[0], row[1], row[2], false);
            s.shape(c.data(), 101, row[0], row[1], row[2], false); // a second band adds as much again
            text << s.name << ' ' << row[0] << ' ' << row[1] << ' ' << row[2];
            for (const vec2& p : c)
                text << ' ' << p.y;
            text << '\n';
        }
    const char* root = std::getenv("KT_TEST_DATA");
    const std::filesystem::path path = std::filesystem::path(root ? root : ".") / "data" / "eq_shapes.txt";
    const char* update = std::getenv("KT_UPDATE_GOLDENS");
    if (update && std::string(update) == "1") {
        std::ofstream(path) << text.str();
        return;
    }
    std::ifstream file(path);
    ASSERT_TRUE(file) << path;
    std::istringstream actual(text.str());
    std::string expectedLine, actualLine;
    while (std::getline(file, expectedLine)) {
        ASSERT_TRUE(std::getline(actual, actualLine));
        std::istringstream e(expectedLine), a(actualLine);
        std::string en, an;
        e >> en;
        a >> an;
        ASSERT_EQ(en, an);
        double ev, av;
        int column = 0;
        while (e >> ev) {
            ASSERT_TRUE(a >> av);
            EXPECT_NEAR(av, ev, 1e-4) << expectedLine.substr(0, 30) << " column " << column;
            ++column;
        }
        EXPECT_EQ(column, 3 + 101);
    }
}

TEST(EQCurveShapes, CheckedWritesReportPointsOutsideAndNeverWriteThere)
{
    // A short curve: the high-pass counts from the literal 100 and the shelf from the top.
    std::vector<vec2> shortCurve(51, vec2 { 0, 0 });
    const float guard = 12345;
    shortCurve.push_back({ 0, guard }); // one past n: must stay untouched
    {
        LogCapture log;
        KT_EQCurveShapes::addHighPass(shortCurve.data(), 51, 60, 10, 50, true);
        EXPECT_NE(log.take().find("SETPOINT OUT OF BOUNDS"), std::string::npos);
        EXPECT_EQ(shortCurve[51].y, guard);
    }
    {
        LogCapture log;
        KT_EQCurveShapes::addHighPass(shortCurve.data(), 51, 60, 10, 50, false);
        EXPECT_EQ(log.take().find("SETPOINT OUT OF BOUNDS"), std::string::npos);
        EXPECT_EQ(shortCurve[51].y, guard);
    }

    // Engine values far outside, or NaN, stay inside the curve.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Named& s : kShapes)
        for (float f : { nan, -1e30f, 1e30f, -7.0f, 130.0f })
            for (float q : { nan, -50.0f, 0.0f, 1e9f }) {
                std::vector<vec2> c(102, vec2 { 0, 0 });
                c[101].y = guard;
                s.shape(c.data(), 101, f, 10, q, true);
                ASSERT_EQ(c[101].y, guard) << s.name << " " << f << " " << q;
            }
}
