// The script text rules, through the parser alone and through the loader.
#include "KT_UnorderedSpline.h"
#include "LogCapture.h"
#include "WavetableFixture.h"
#include "qz_CLP.h"

#include <gtest/gtest.h>

namespace {

TEST(qz_CLP, StatusesOfTheTokenRules)
{
    int start = 0, end = 0, count = 0;
    const char* text = nullptr;
    qz_CLP::parserSet set;
    qz_CLP::argumentParser* wave = set.addCommand("Wave", 1);
    wave->addInt("Start", &start, false);
    wave->addInt("End", &end, false);
    wave->addString("Value", &text, true);
    set.addCommand("NumFrames", 2)->addInt("value", &count, true);
    const struct {
        const char* line;
        int status;
    } cases[] = {
        { "Wave Start=1 Value", qz_CLP::kMissingArgument }, // a trailing name is not counted
        { "Wave Start=1 Value=x", qz_CLP::kOk },
        { "wave 'quoted'", qz_CLP::kOk }, // a quoted token is named value; names ignore case
        { "NumFrames 64", qz_CLP::kNoArgument },
        { "NumFrames", qz_CLP::kNoArgument },
        { "Wave Bogus=1 Value=x", qz_CLP::kUnknownArgument },
        { "Wave Value=x Start=", qz_CLP::kBadValue }, // an empty number does not scan
        { "Wave Start= Value=x", qz_CLP::kMissingArgument }, // blanks after = are skipped: Start reads "Value=x"
        { "Wave Start=abc Value=x", qz_CLP::kOk }, // a conversion without digits still counts
        { "Wav Start=1", qz_CLP::kUnknownCommand },
        { "NumFrames value=", qz_CLP::kUnknownArgument }, // one-argument commands report the value
    };
    for (const auto& c : cases) {
        int code = 0;
        char error[64];
        EXPECT_EQ(set.parseLine(c.line, &code, error, sizeof error), c.status) << c.line;
    }
}

TEST(qz_CLP, AtMostTwentyTokensAreRead)
{
    int values[25] = {};
    char names[25][4];
    qz_CLP::parserSet set;
    qz_CLP::argumentParser* p = set.addCommand("Many", 1);
    std::string line = "Many";
    for (int i = 0; i < 25; ++i) {
        std::snprintf(names[i], sizeof names[i], "a%d", i);
        p->addInt(names[i], &values[i], false);
        line += " " + std::string(names[i]) + "=" + std::to_string(i + 1);
    }
    ASSERT_EQ(set.parseLine(line.c_str(), nullptr, nullptr, 0), qz_CLP::kOk);
    EXPECT_EQ(values[19], 20);
    EXPECT_EQ(values[20], 0);
}

TEST(qz_CLP, LongNamesAndValuesAreCutNotOverrun)
{
    const char* text = nullptr;
    qz_CLP::parserSet set;
    set.addCommand("Info", 1)->addString("value", &text, true);
    const std::string line = "Info='" + std::string(5000, 'x') + "' " + std::string(3000, 'y') + "=1";
    char error[16];
    EXPECT_EQ(set.parseLine(line.c_str(), nullptr, error, sizeof error), qz_CLP::kOk);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), "1");
}

TEST(WavetableScript, TextRulesThroughTheLoader)
{
    const struct {
        const char* script;
        const char* info;
    } cases[] = {
        { "Info = 'it\\'s'", "it's" },
        { "Info = hello world", "hello" },
        { "Info = hello big world", "" },
        { "Info = 'a//b'", "a" },
        { "Info 'tab\\there'", "tab\there" },
        { "info=\"x y\"", "x y" },
        { "Info 'end\\", "end\\" },
        { "// only a comment\n/* and a\nblock */\n", "" },
        { "?\nInfo='after help'", "after help" },
    };
    for (const auto& c : cases) {
        LogCapture quiet;
        ScriptRun r = runScript(c.script, 1);
        EXPECT_EQ(r.result, 0) << c.script;
        EXPECT_EQ(r.message(), c.info) << c.script;
    }
}

TEST(WavetableScript, FailingLinesGiveTheErrorLine)
{
    const struct {
        const char* script;
        int result;
        const char* message;
    } cases[] = {
        { "Swap Start=1", 8, "Error in Line 1: ERROR: Unknown command: Swap ()" },
        { "Sort", 8, "Error in Line 1: ERROR: Unknown command: Sort ()" },
        { "Interpolate Type=cross", 8, "Error in Line 1: ERROR: Unidentified value 'cross' for argument 'Type' ()" },
        { "NumFrames", 8, "Error in Line 1:  ()" },
        { "Wave Start=1", 8, "Error in Line 1:  ()" },
        { "FitCurve MaxPoint=8", 8, "Error in Line 1: ERROR: Unidentified argument 'MaxPoint' with value '8' ()" },
        // CR LF adds a counted empty line; comment lines count too.
        { "Info='a'\r\nBogus", 8, "Error in Line 3: ERROR: Unknown command: Bogus ()" },
        { "// c\n/* a\nb */\nBogus", 8, "Error in Line 4: ERROR: Unknown command: Bogus ()" },
        { "Wave Value='1+'", 9, "Error in Line 1: Parse error ()" },
    };
    for (const auto& c : cases) {
        LogCapture quiet;
        ScriptRun r = runScript(c.script, 1);
        EXPECT_EQ(r.result, c.result) << c.script;
        EXPECT_EQ(r.message(), c.message) << c.script;
    }
}

TEST(WavetableScript, SettingsFromArguments)
{
    LogCapture quiet;
    for (const char* line : { "numframes = 64", "NUMFRAMES value=64", "NumFrames=64" }) {
        ScriptRun r = runScript(line);
        EXPECT_EQ(r.result, 0);
        EXPECT_EQ(r.loader->frameCount, 64) << line;
    }
    // Tokens are applied in order: the last Start wins.
    ScriptRun r = runScript("Wave Start=3 Start=5 Value='1'");
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.frame(4)[0], 0.0f);
    EXPECT_EQ(r.frame(5)[0], 1.0f);
    EXPECT_EQ(r.frame(255)[0], 1.0f); // End defaults to the frame count, clamped to the last frame
    // List names match whole, without case; the MorphType list keeps its spellings.
    ScriptRun curve = runScript("Curve MorphType='closest x'\nCurve ID=2 MorphType='clostest xy'\n"
                                "Curve ID=3 MorphType=crossfade Blend=add");
    EXPECT_EQ(curve.result, 8); // Blend is no argument of Curve
    ASSERT_EQ(curve.loader->curves.size(), 2u);
    EXPECT_EQ(curve.loader->curves[0]->morphLogic, 2);
    EXPECT_EQ(curve.loader->curves[1]->morphLogic, 3);
    // Optional arguments take their defaults again on every line.
    ScriptRun px = runScript("Curve ID=1\nPX XY='0/0' IV='3F800000/3F800000'\nPX XY='3F800000/0'");
    ASSERT_EQ(px.result, 0);
    const UnoSpline::Array& c = *px.loader->curves[0];
    ASSERT_EQ(c.numPoints, 2);
    EXPECT_EQ(c.Points[0].IV.x, 1.0f);
    EXPECT_FLOAT_EQ(c.Points[1].IV.x, 2.0f / 3.0f);
}

} // namespace
