// Damaged scripts and curve texts: every run ends with a result code and,
// on failure, an error line; nothing crashes under the sanitizers.
#include "KT_CurveFromQZM.h"
#include "KT_Formula.h"
#include "LogCapture.h"
#include "WavetableFixture.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Mutates valid scripts, curve texts and formulas with a seeded generator and checks the promises
// that hold for any input: known result codes, bounded messages, bounded point counts and error
// positions inside the text. The seeds below spread the script commands over four texts, and
// mutate makes one damaged copy per round. Hand-built extremes of nesting, length and parameter
// values complete the random cases. Each script gets a fresh loader, so one damaged run cannot
// affect the next.
const char* const kSeeds[] = {
    "NumFrames = 4\nWave Value='sin(2*pi*phase)' Blend=add Direction=bw\nSpectrum Lowest=1 Highest=40 Value='1/index'\n"
    "Phase Value='rand*pi'\nInterpolate Start=0 End=3 Type=Morph1 Weighting=Both Snippets=3\nNormalize Metric=ptp Base=All\n",
    "Curve ID = 1 MorphType='point by point'\nPX XY = '0/0' OV = '3EAAAAAB/3EAAAAAB'\nPX XY = '3F800000/3F800000' "
    "IV = '3F2AAAAB/3F2AAAAB' MV='1/-1'\nFitCurve ID=2 MaxPoints=4\n",
    "Seed value=99\nEnvelope Curve=exponential L1=1 T1=0.5 L2=-1 T2=0.25\nWave Value='env(phase)*lowpass(rand, 0.3, 0.9)'\n"
    "Move Start=0 End=0 To=2 Blend=DivideAbs Source=Aux1 Target=Aux2\nScriptify Frame=1 MaxHarmonics=3 Source=Aux2\n",
    "Info = 'hello \\'world\\''\n/* block\n comment */ Wave Value=\"curve(0, phase) + main_fp(0, index*0.5)\"\n"
    "Import Value='x.wav'\nExport Value='y.wav'\n",
};

std::string mutate(std::string s, std::mt19937& random)
{
    static const char kAlphabet[] = "=' \"\\/*()+-^,.0123456789eExXpiWaveNumFrames\n\r\t?%<>!";
    const int edits = 1 + int(random() % 8);
    // Erasing can empty the string, and the remainder by size() would then divide by zero, so the
    // loop has to stop.
    for (int e = 0; e < edits && !s.empty(); ++e) {
        const size_t at = random() % s.size();
        // The size minus 1 keeps the terminating zero out of the alphabet. The insertion of a
        // random byte can still produce a zero, and since callers pass c_str(), the text then ends
        // there. erase and substr cut their lengths at the end of the string.
        switch (random() % 4) {
        case 0: s[at] = kAlphabet[random() % (sizeof(kAlphabet) - 1)]; break;
        case 1: s.erase(at, 1 + random() % 6); break;
        case 2: s.insert(at, 1, char(random() % 256)); break;
        default: s.insert(at, s.substr(random() % s.size(), random() % 20)); break;
        }
    }
    return s;
}

TEST(WavetableScriptFuzz, DamagedScriptsEndWithAResult)
{
    LogCapture quiet;
    // mt19937 gives the same sequence for the same seed, so a failing round can be repeated.
    std::mt19937 random(1234);
    for (int i = 0; i < 300; ++i) {
        const std::string script = mutate(kSeeds[i % 4], random);
        KT_WavLoader loader;
        const int result = loader.run(1 + int(random() % 4), KT_WavLoader::kFrameSize, script.c_str(), nullptr);
        EXPECT_TRUE(result == 0 || (result >= 6 && result <= 13)) << result << "\n" << script;
        if (result != 0) {
            EXPECT_EQ(std::string(loader.message).rfind("Error in Line ", 0), 0u) << script;
        }
        EXPECT_LT(std::strlen(loader.message), 256u);
    }
}

TEST(WavetableScriptFuzz, HostileShapes)
{
    LogCapture quiet;
    // Nesting as deep as a 1023-character line allows.
    const std::string nested = "Wave Value='" + std::string(500, '(') + "phase" + std::string(500, ')') + "'";
    // This line is also 12 + 1000 + 6 = 1018 characters long and thus fits the limit; what is
    // wrong with it is that no parenthesis is closed.
    const std::string tooNested = "Wave Value='" + std::string(1000, '(') + "phase'";
    const std::string longLine = "Info = '" + std::string(100000, 'x') + "'";
    std::string manyLines;
    for (int i = 0; i < 2000; ++i)
        manyLines += "PX XY='" + std::to_string(i) + "/1'\n";
    // The explicit length 14 keeps the zero byte inside the std::string, but run gets a plain C
    // string and sees only the word Wave.
    const std::string scripts[] = { nested, tooNested, longLine, "Curve ID=1\n" + manyLines, manyLines,
                                    std::string(5000, '\n') + "Bogus", std::string("Wave\0Value='1'", 14),
                                    "Curve ID=-5\nCurve ID=100000 MorphPosition=1e30\n",
                                    "Wave Value='rand'\nFitCurve MaxPoints=-5 SimplifyTo=-1 MaxRounds=0 MaxError=-1\n"
                                    "FitCurve MaxPoints=100000 SimplifyTo=1 MaxRounds=3\nFitCurve MaxPoints=0 MaxError=1e30" };
    for (const std::string& script : scripts) {
        KT_WavLoader loader;
        const int result = loader.run(1, KT_WavLoader::kFrameSize, script.c_str(), nullptr);
        EXPECT_TRUE(result == 0 || result == 8 || result == 9) << result;
    }
    KT_WavLoader loader;
    // The loop above also accepts an error for this script, so it is run again to require success:
    // 500 levels must parse, and phase at sample 1024 is 1024 / 2048 = 0.5.
    EXPECT_EQ(loader.run(1, KT_WavLoader::kFrameSize, nested.c_str(), nullptr), 0);
    EXPECT_FLOAT_EQ(loader.mainTable[1024], 0.5f);
    // A full curve takes no more points.
    std::string message;
    const UnoSpline::Array full = UnoSpline::curveFromQZM(("Curve ID=1\n" + manyLines).c_str(), message);
    EXPECT_EQ(message, "SUCCESS");
    // The 2000 points exceed the capacity; the surplus is dropped without an error, and the
    // message remains SUCCESS.
    EXPECT_EQ(full.numPoints, UnoSpline::Array::kCapacity);
}

TEST(WavetableScriptFuzz, DamagedCurveTexts)
{
    LogCapture quiet;
    UnoSpline::Array curve;
    for (int i = 0; i < 5; ++i) {
        UnoSpline::Point p;
        p.x = float(i) / 4;
        p.y = float(i % 2);
        curve.insertPoint(p, -1);
    }
    curve.sanitize();
    const std::string text = curve.curveToText(false, 3);
    std::mt19937 random(99);
    for (int i = 0; i < 300; ++i) {
        const std::string damaged = mutate(text, random);
        std::string message;
        const UnoSpline::Array back = UnoSpline::curveFromQZM(damaged.c_str(), message);
        EXPECT_FALSE(message.empty());
        EXPECT_GE(back.numPoints, 0);
        EXPECT_LE(back.numPoints, UnoSpline::Array::kCapacity);
        // A failed read must not hand out part of a curve, so every message other than SUCCESS
        // goes with zero points.
        if (message != "SUCCESS") {
            EXPECT_EQ(back.numPoints, 0) << damaged;
        }
    }
}

TEST(WavetableScriptFuzz, DamagedFormulas)
{
    std::mt19937 random(5);
    const std::string seeds[] = { "sin(2*pi*x)^2 + select((x > 0.5), fac(3), ncr(5, 2)) % 7",
                                  "-(-x)^-2, 1e-3 <= x == 1, atan2(x, 1) / log10(100)" };
    // The binding takes x by address, so x has to outlive the nodes compiled with it.
    double x = 0.25;
    const KT_Formula::Binding bindings[] = { KT_Formula::bindVariable("x", &x) };
    for (int i = 0; i < 2000; ++i) {
        const std::string text = mutate(seeds[i % 2], random);
        int error = -1;
        KT_Formula::Node* node = KT_Formula::compile(text.c_str(), bindings, 1, &error);
        if (node) {
            EXPECT_EQ(error, 0);
            (void)KT_Formula::evaluate(node);
        } else {
            // Error positions count from 1 and may lie just behind the text: for an empty string
            // the only value allowed is 1. The start value -1 shows whether compile has set the
            // error at all.
            EXPECT_GE(error, 1);
            EXPECT_LE(error, int(text.size()) + 1) << text;
        }
        // release is also called after a failed compile, so it has to accept a null node.
        KT_Formula::release(node);
    }
}

} // namespace
