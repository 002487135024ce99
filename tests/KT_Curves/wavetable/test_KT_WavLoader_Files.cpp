// Import, Export and Scriptify, and curve text read back through the loader.
#include "KT_CurveFromQZM.h"
#include "KT_WavFile.h"
#include "LogCapture.h"
#include "WavetableFixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Runs wavetable scripts that touch the disk and checks frames, result codes, messages and log
// text. Helpers build small WAV files, put them with a script into a temporary folder and load the
// script from there, because Import and Export names are taken relative to the script's folder.
// Scripts run from plain text have no such folder, so their file commands are refused. The later
// tests feed text written by the code itself, Scriptify log lines and curve text, back through the
// loader and compare the outcome with the source.
constexpr int N = KT_WavLoader::kFrameSize;

// Steps of 16 stay positive for up to 2048 samples: the last is 2047 * 16 = 32752, while index
// 2048 would give 32768, which signed 16-bit PCM reads as -32768.
std::string pcm16Ramp(int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += WavBuilder::le(uint16_t(i * 16), 2);
    return s;
}

std::string monoWav(int count)
{
    return WavBuilder().add("fmt ", WavBuilder::fmt(1, 1, 44100, 2, 16)).add("data", pcm16Ramp(count)).bytes();
}

// loadScriptFile answers only true or false, so result is 0 or 1 here and not one of the loader's
// own codes; tests that need the code use runScript or run. The loader gets 256 frames, far more
// than these scripts fill.
ScriptRun runFile(const TempFolder& dir, const std::string& name, const std::string& script)
{
    dir.write(name, script);
    ScriptRun r;
    r.result = r.loader->loadScriptFile(256, N, dir.file(name).c_str(), nullptr) ? 0 : 1;
    return r;
}

TEST(WaveImport, CyclesFromTheNameAreStretchedToFrames)
{
    TempFolder dir;
    LogCapture quiet;
    dir.write("bass-wt256.wav", monoWav(1024));
    // 1000 samples are spread over 2048 places: the last one falls on 2047 * 1000 / 2048 = 999.5
    // and takes sample 999.
    dir.write("plain.wav", monoWav(1000));
    ScriptRun r = runFile(dir, "s.qzm", "Import Value='bass-wt256.wav'\nImport Start=10 End=10 Value='plain.wav'");
    ASSERT_EQ(r.result, 0) << r.message();
    // 1024 samples at 256 per cycle make 4 frames, and each sample is held for 2048 / 256 = 8
    // places without interpolation. So j = 7 still reads sample 0 of its cycle, j = 8 reads sample
    // 1 and j = 2047 reads sample 255.
    for (int f = 0; f < 4; ++f) {
        for (int j : { 0, 7, 8, 2047 })
            EXPECT_FLOAT_EQ(r.frame(f)[j], float((f * 256 + j / 8) * 16 / 65535.5)) << f << " " << j;
    }
    EXPECT_EQ(r.frame(4)[100], 0.0f); // the file has 4 frames: the rest stays
    // Without a mark the whole file is one cycle; the running position truncates.
    EXPECT_FLOAT_EQ(r.frame(10)[2047], float(int(2047 * 1000.0f / 2048) * 16 / 65535.5));
}

TEST(WaveImport, FailuresEndTheRunWithImportError)
{
    TempFolder dir;
    LogCapture log;
    dir.write("tiny.wav", monoWav(20));
    dir.write("sub/ok.wav", monoWav(2048));
    dir.write("ok.wav", monoWav(2048));
    // './ok.wav' and 'sub/../ok.wav' lead to a file that exists, so their refusal rests on the
    // form of the name and not on a failed open. A plain subfolder, as in 'sub/ok.wav', is
    // accepted.
    const struct {
        const char* script;
        bool ok;
    } cases[] = {
        { "Import Value='tiny.wav'", false },
        { "Import Value='missing.wav'", false },
        { "Import Value='ok.txt'", false },
        { "Import Value='../ok.wav'", false },
        { "Import Value='./ok.wav'", false },
        { "Import Value='sub/../ok.wav'", false },
        { "Import Value='/etc/passwd.wav'", false },
        { "Import Value='ok.wav' Start=0 End=9 From=250", false },
        { "Import Value='sub/ok.wav'", true },
        { "Import Value='ok.wav' From=1", false }, // fewer frames than From: 6
    };
    for (const auto& c : cases) {
        ScriptRun r = runFile(dir, "s.qzm", c.script);
        EXPECT_EQ(r.result == 0, c.ok) << c.script;
        if (!c.ok) {
            EXPECT_NE(r.message().find("Import error"), std::string::npos) << c.script << ": " << r.message();
        }
    }
    // Pasted text has no folder: every Import is refused.
    ScriptRun pasted = runScript("Import Value='" + dir.file("ok.wav") + "'", 1);
    // runScript hands back the loader's own code, so 12 can be checked here, where runFile would
    // show 1.
    EXPECT_EQ(pasted.result, 12);
    EXPECT_EQ(pasted.message(), "Error in Line 1: Import error ()");
    // The log is read once after all the scripts, so this shows that the text was logged during
    // the test, not which script caused it.
    EXPECT_NE(log.take().find("trying to import past number of frames"), std::string::npos);
}

TEST(WaveImport, ScriptsNestAtMostSixDeep)
{
    TempFolder dir;
    LogCapture log;
    dir.write("inner.qzm", "NumFrames=3\nWave Value='0.25'");
    // NumFrames=3 in the inner script limits its Wave to frames 0 to 2, although the loader has
    // 256. Both imports add 0.25, so these frames reach 0.5 and frame 3 stays 0.
    ScriptRun r = runFile(dir, "outer.qzm", "Import Value='inner.qzm' Blend=Add\nImport Value='inner.qzm' Blend=Add");
    ASSERT_EQ(r.result, 0) << r.message();
    EXPECT_FLOAT_EQ(r.frame(2)[5], 0.5f);
    EXPECT_EQ(r.frame(3)[5], 0.0f);

    ScriptRun self = runFile(dir, "self.qzm", "Import Value='self.qzm'");
    EXPECT_EQ(self.result, 1);
    EXPECT_EQ(self.message(), "Error in Line 1: Import error ()");
    EXPECT_NE(log.take().find("Wave Import error: 9"), std::string::npos);
    // The innermost import fails with 13.
    dir.write("deep.qzm", "Info='x'");
    KT_WavLoader deep;
    // Depth and path are set by hand to put the loader six levels down. The path supplies the
    // folder that an Import needs, and deep.qzm holds just an Info line, so the depth is what
    // makes this import fail.
    deep.depth = 6;
    std::snprintf(deep.path, sizeof deep.path, "%s", dir.file("deep.qzm").c_str());
    EXPECT_EQ(deep.run(1, N, "Import Value='deep.qzm'", nullptr), 13);
}

TEST(WaveImport, NonFiniteSamplesAreCarriedWithoutHarm)
{
    TempFolder dir;
    LogCapture quiet;
    std::string data;
    // In IEEE 754 the three patterns are a quiet NaN, plus infinity and 0.5, repeated over 2048
    // samples, which is exactly one frame.
    for (int i = 0; i < 2048; ++i)
        data += WavBuilder::le(i % 3 == 0 ? 0x7FC00000u : i % 3 == 1 ? 0x7F800000u : 0x3F000000u, 4);
    dir.write("odd.wav", WavBuilder().add("fmt ", WavBuilder::fmt(3, 1, 44100, 4, 32)).add("fact", WavBuilder::le(2048, 4)).add("data", data).bytes());
    ScriptRun r = runFile(dir, "s.qzm",
                          "Import Value='odd.wav' Start=0 End=0\nFitCurve ID=1 MaxPoints=6\nNormalize Start=0 End=0\n"
                          "Interpolate Start=0 End=2 Type=Morph1\nScriptify Frame=0\nWave Start=3 End=3 Value='main_fi(0, index)'");
    // The formula meets the NaN of frame 0 and ends the run; everything before it ran without harm.
    EXPECT_EQ(r.result, 1);
    EXPECT_NE(r.message().find("Parse error"), std::string::npos) << r.message();
    // The single curve is the one made by FitCurve, so the run got past the import and the fit
    // before the formula failed.
    ASSERT_EQ(r.loader->curves.size(), 1u);
}

TEST(ScriptFiles, OversizedFilesAndPathsAreRefused)
{
    TempFolder dir;
    LogCapture quiet;
    KT_WavLoader loader;
    // The comma operator first creates the file, since resize_file needs an existing one, and then
    // yields its path. A file of exactly 16 MiB is already refused, and the null mainTable shows
    // that this happens before a table is set up.
    std::filesystem::resize_file((dir.write("big.qzm", "Info='x'"), dir.file("big.qzm")), 16 * 1024 * 1024);
    EXPECT_FALSE(loader.loadScriptFile(1, N, dir.file("big.qzm").c_str(), nullptr));
    EXPECT_EQ(loader.mainTable, nullptr);
    // The Info command is 11 characters long, so with 16 MiB - 12 line feeds the file has 16 MiB -
    // 1 bytes, one below the refused size.
    dir.write("fits.qzm", "Info='fits'" + std::string(16 * 1024 * 1024 - 12, '\n'));
    EXPECT_TRUE(loader.loadScriptFile(1, N, dir.file("fits.qzm").c_str(), nullptr));
    EXPECT_STREQ(loader.message, "fits");
    // Each name stays below the usual limit of 255 characters, so the file can be created; it is
    // the whole path, over 600 characters, that is too long.
    const std::string longPath = dir.path() + "/" + std::string(200, 'a') + "/" + std::string(200, 'b') + "/"
        + std::string(200, 'c') + ".qzm";
    dir.write(longPath.substr(dir.path().size() + 1), "Info='long'");
    KT_WavLoader other;
    EXPECT_FALSE(other.loadScriptFile(1, N, longPath.c_str(), nullptr));
    EXPECT_FALSE(other.loadScriptFile(1, N, dir.file("missing.qzm").c_str(), nullptr));
    EXPECT_FALSE(other.loadScriptFile(1, N, nullptr, nullptr));
}

TEST(WaveExport, WritesTheTableBesideTheScript)
{
    TempFolder dir;
    LogCapture quiet;
    // A refused Export does not end the run as a refused Import does: the result is 0 although
    // three of the four names are turned down.
    ScriptRun r = runFile(dir, "e.qzm",
                          "NumFrames=4\nInfo='exported'\nWave Value='0.5*sin(2*pi*phase)'\nExport Value='out.wav'\n"
                          "Export Value='../up.wav'\nExport Value='out.txt'\nExport Value='/tmp/abs.wav'");
    ASSERT_EQ(r.result, 0) << r.message();
    KT_WavFile wav;
    ASSERT_TRUE(readWavFile(wav, dir.file("out.wav").c_str()));
    EXPECT_STREQ(wav.info, "exported");
    ASSERT_EQ(wav.samples.getNumSamples(), 4u * N);
    // frame(4) serves as the end pointer, which relies on the frames lying one after another in
    // one table. The comparison is exact, so the samples have to pass through the file without
    // rounding.
    EXPECT_TRUE(std::equal(r.frame(0), r.frame(4), wav.samples.getChannel(0)));
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.txt")));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir.path()).parent_path() / "up.wav"));
    // Pasted text exports nothing and runs on.
    ScriptRun pasted = runScript("Export Value='" + dir.file("pasted.wav") + "'\nInfo='after'", 1);
    EXPECT_EQ(pasted.result, 0);
    EXPECT_EQ(pasted.message(), "after");
    EXPECT_FALSE(std::filesystem::exists(dir.file("pasted.wav")));
}

// With position 0, rfind can match only at the start of the line, which makes it a prefix test.
// Other log output is dropped, and the lines kept are Wave commands that can be run again.
std::vector<std::string> scriptLines(const std::string& log)
{
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Wave end=0", 0) == 0)
            lines.push_back(line);
    return lines;
}

TEST(Scriptify, LogsAScriptOfTheStrongestBins)
{
    // Bins come out in rising order, not by level: in the third case the faint bin 3 precedes the
    // strong bin 7 and is kept as the first line, while in the fourth the faint bin 7 comes second
    // and is dropped.
    const struct {
        const char* script;
        std::vector<std::string> bins;
    } cases[] = {
        { "Wave Value='0.5*sin(2*pi*3*phase)'\nScriptify MaxHarmonics=1", { "// Bin 3" } },
        { "Wave Value='0.5*sin(2*pi*3*phase)'\nScriptify MaxHarmonics=0", { "// Bin 3" } },
        // The first line has no threshold test; the further ones do.
        { "Wave Value='0.0001*sin(2*pi*3*phase) + 0.5*sin(2*pi*7*phase)'\nScriptify MaxHarmonics=2",
          { "// Bin 3", "// Bin 7" } },
        { "Wave Value='0.5*sin(2*pi*3*phase) + 0.0001*sin(2*pi*7*phase)'\nScriptify MaxHarmonics=2", { "// Bin 3" } },
        { "Wave Value='0.5*sin(2*pi*3*phase)'\nScriptify MaxHarmonics=5000", { "// Bin 1" } },
    };
    for (const auto& c : cases) {
        LogCapture log;
        ScriptRun r = runScript(c.script, 1);
        ASSERT_EQ(r.result, 0);
        const std::vector<std::string> lines = scriptLines(log.take());
        ASSERT_GE(lines.size(), c.bins.size()) << c.script;
        // With 5000 harmonics allowed, the list starts at bin 1 although bin 3 carries the tone,
        // so only its first line is checked and not the count.
        if (c.bins.size() == 1 && std::string(c.script).find("5000") == std::string::npos) {
            EXPECT_EQ(lines.size(), 1u) << c.script;
        }
        for (size_t i = 0; i < c.bins.size(); ++i)
            EXPECT_NE(lines[i].find(c.bins[i]), std::string::npos) << c.script << ": " << lines[i];
    }
    // The logged lines rebuild the frame.
    LogCapture log;
    ScriptRun source = runScript("Wave Value='0.5*sin(2*pi*(3*phase + 0.1)) + 0.25*sin(2*pi*(5*phase + 0.3))'\n"
                                 "Scriptify MaxHarmonics=2",
                                 1);
    std::string rebuilt;
    for (const std::string& line : scriptLines(log.take()))
        rebuilt += line + "\n";
    ScriptRun again = runScript(rebuilt, 1);
    ASSERT_EQ(again.result, 0) << rebuilt;
    for (int i = 0; i < N; i += 101)
        EXPECT_NEAR(again.frame(0)[i], source.frame(0)[i], 1e-4) << i;
}

UnoSpline::Array sampleCurve()
{
    UnoSpline::Array c;
    // Text with a few decimals would turn 1e-30 into 0, and == cannot tell -0.0 from 0, so both
    // values show whether the text keeps the bits.
    const float xs[] = { 0, 0.25f, 0.5f, 1 };
    const float ys[] = { 0.1f, -0.75f, 1e-30f, 1 };
    for (int i = 0; i < 4; ++i) {
        UnoSpline::Point p;
        p.x = xs[i];
        p.y = ys[i];
        p.IV = { 0.6f + 0.01f * i, 0.3f };
        p.OV = { 0.2f, -0.4f * i };
        if (i == 2) {
            p.MV = { -0.0f, 3.5f };
            p.set(UnoSpline::PointFlag_HasMV, true);
        }
        c.insertPoint(p, -1);
    }
    c.sanitize();
    return c;
}

TEST(CurveFromQZM, CurveTextReadsBackBitExact)
{
    LogCapture quiet;
    const UnoSpline::Array original = sampleCurve();
    std::string message;
    const UnoSpline::Array back = UnoSpline::curveFromQZM(original.curveToText(false, 7).c_str(), message);
    EXPECT_EQ(message, "SUCCESS");
    ASSERT_EQ(back.numPoints, original.numPoints);
    auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
    for (int i = 0; i < back.numPoints; ++i) {
        const UnoSpline::Point& a = original.Points[i];
        const UnoSpline::Point& b = back.Points[i];
        EXPECT_EQ(bits(a.x), bits(b.x)) << i;
        EXPECT_EQ(bits(a.y), bits(b.y)) << i;
        // The first point's IV and the last point's OV are left out because they do not survive
        // the text: they come back as 2/3 and 1/3, checked below, and not as the 0.6 and 0.2 given
        // in sampleCurve.
        if (i > 0) {
            EXPECT_EQ(bits(a.IV.x), bits(b.IV.x)) << i;
            EXPECT_EQ(bits(a.IV.y), bits(b.IV.y)) << i;
        }
        if (i < back.numPoints - 1) {
            EXPECT_EQ(bits(a.OV.x), bits(b.OV.x)) << i;
            EXPECT_EQ(bits(a.OV.y), bits(b.OV.y)) << i;
        }
        EXPECT_EQ(bits(a.MV.x), bits(b.MV.x)) << i;
        EXPECT_EQ(bits(a.MV.y), bits(b.MV.y)) << i;
        // The MV values come back, but the flag set on point 2 does not.
        EXPECT_FALSE(b.has(UnoSpline::PointFlag_HasMV)) << i;
    }
    EXPECT_FLOAT_EQ(back.Points[0].IV.x, 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(back.Points[3].OV.x, 1.0f / 3.0f);
    EXPECT_TRUE(back.Points[0].has(UnoSpline::PointFlag_First));
    EXPECT_EQ(back.morphLogic, 4);
}

TEST(CurveFromQZM, MessagesAndWhichCurveIsTaken)
{
    LogCapture quiet;
    // A point placed before any Curve line is dropped, as the row with ID 4 shows. A failed run
    // returns an empty array even if points were read before the error, and a run that succeeds
    // without a curve gets a message of its own.
    const struct {
        const char* text;
        const char* message;
        int points;
        int id;
    } cases[] = {
        { "Curve ID = 1\nPX XY='0/0'\nCurve ID = 2\nPX XY='3F800000/0'\nPX XY='0/0'", "SUCCESS", 2, 2 },
        // Naming the first curve again selects it, but points and the result go to the most recently created one.
        { "Curve ID = 1\nPX XY='0/0'\nCurve ID = 2\nCurve ID = 1\nPX XY='3F800000/0'", "SUCCESS", 1, 2 },
        { "Curve ID = 1", "SUCCESS", 0, 1 },
        { "PX XY='0/0'\nCurve ID = 4 MorphType=crossfade\nPX XY='0/0'", "SUCCESS", 1, 4 },
        { "Info='no curve'", "No Curve to deQzmify", 0, 0 },
        { "Curve ID = 1\nPX XY='0/0'\nBogus", "Error in Line 3: ERROR: Unknown command: Bogus ()", 0, 0 },
        { "", "No Curve to deQzmify", 0, 0 },
    };
    for (const auto& c : cases) {
        std::string message;
        const UnoSpline::Array a = UnoSpline::curveFromQZM(c.text, message);
        EXPECT_EQ(message, c.message) << c.text;
        EXPECT_EQ(a.numPoints, c.points) << c.text;
        EXPECT_EQ(a.curveID, c.id) << c.text;
    }
    std::string message;
    EXPECT_EQ(UnoSpline::curveFromQZM(nullptr, message).numPoints, 0);
}

} // namespace
