// The render program as the main job runs it: what it says about inputs it refuses, that a failed run leaves an
// earlier output as it was, and the first repeat it reports for an input that never falls silent long enough
// for a repeat to stand alone, and that --compare finds a sample that is not finite and locates every difference.
// And as a new user first meets it: --help, and why --compare cannot read a file.
#include "ChildProcess.h"
#include "TestHome.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class RenderTool : public ::testing::Test {
protected:
    /** A WAV of the given shape (16-bit unless another subtype is named), every sample from sample(frame, channel). */
    template <class F>
    fs::path writeWav(const std::string& name, int rate, int channels, sf_count_t frames, F sample,
                      int subtype = SF_FORMAT_PCM_16)
    {
        const fs::path path = folder / name;
        SF_INFO format {};
        format.samplerate = rate;
        format.channels = channels;
        format.format = SF_FORMAT_WAV | subtype;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &format);
        EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
        if (!file)
            return path;
        std::vector<float> block(size_t(8192 * channels));
        for (sf_count_t start = 0; start < frames; start += 8192) {
            const sf_count_t n = std::min<sf_count_t>(8192, frames - start);
            for (sf_count_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    block[size_t(i * channels + c)] = sample(start + i, c);
            sf_writef_float(file, block.data(), n);
        }
        sf_close(file);
        return path;
    }

    /** The render program run with the arguments; the engine's preferences and log stay in the test's home. */
    kt_test::ChildResult render(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), KT_RENDER_TOOL);
        return kt_test::runChild(arguments, folder);
    }

    /** How every verdict of --compare ends: whether the renders agree, and the tolerance that decides it. */
    static std::string verdictEnd(bool agree)
    {
        return std::string(": the renders ") + (agree ? "agree" : "differ")
             + " (tolerance 1e-05 of full scale, -100 dBFS)\n";
    }

    kt_test::TestHome home;
    const fs::path folder = home.root();
};

// --help answers with the usage on standard output and succeeds; an argument the program does not know fails with
// the usage on standard error, after the line that names it.
TEST_F(RenderTool, HelpPrintsTheUsageAndAnUnknownArgumentFails)
{
    const std::string usage = "usage: brindlesky_render [--in input.wav]";
    for (const char* help : { "--help", "-h" }) {
        SCOPED_TRACE(help);
        const kt_test::ChildResult run = render({ "--seconds", "2", help });
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(run.out.starts_with(usage)) << run.out;
        EXPECT_NE(run.out.find("brindlesky_render --compare a.wav b.wav"), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "");
    }
    const kt_test::ChildResult wrong = render({ "--helpful" });
    EXPECT_EQ(wrong.status, 2);
    EXPECT_TRUE(wrong.err.starts_with("unknown or incomplete argument: --helpful\n" + usage)) << wrong.err;
    EXPECT_EQ(wrong.out, "");
}

TEST_F(RenderTool, RefusedInputsSayWhatIsWrongAndLeaveTheEarlierOutput)
{
    const auto silence = [](sf_count_t, int) { return 0.0f; };
    struct Case {
        const char* name;
        int rate, channels;
        sf_count_t frames;
        const char* says;
    };
    const Case cases[] = {
        { "empty.wav", 48000, 2, 0, "no audio in it (0 frames)" },
        { "eleven-minutes.wav", 8000, 1, 8000LL * 660, "11.0 minutes long; at most ten minutes are read" },
        { "three-channels.wav", 48000, 3, 480, "3 channels; only mono or stereo files are read" },
    };
    const fs::path output = folder / "out.wav";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path input = writeWav(c.name, c.rate, c.channels, c.frames, silence);
        { std::ofstream(output) << "an earlier render"; }
        const kt_test::ChildResult run = render({ "--in", input.string(), "--out", output.string() });
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(input.string() + ": " + c.says), std::string::npos) << run.err;
        EXPECT_EQ(kt_test::readWholeFile(output), "an earlier render");
        EXPECT_FALSE(fs::exists(output.string() + ".part"));
    }
}

// Noise for longer than the delay: the output never falls silent between the input and its first repeat. The
// delay at the render's 120 beats per minute is its default base, a dotted eighth: 375 ms.
TEST_F(RenderTool, FirstRepeatIsTheDelayTimeWhateverTheInput)
{
    uint32_t noise = 12345;
    const fs::path input = writeWav("noise.wav", 48000, 2, 48000 * 6 / 10, [&](sf_count_t, int) {
        noise = noise * 1664525u + 1013904223u;
        return 0.5f * (float(noise >> 8) / 8388608.0f - 1.0f);
    });
    const kt_test::ChildResult run = render({ "--in", input.string(), "--out", (folder / "out.wav").string() });
    ASSERT_EQ(run.status, 0) << run.err;
    std::smatch found;
    ASSERT_TRUE(std::regex_search(run.out, found, std::regex("first repeat at ([0-9]+) ms after the dry sound")))
        << run.out;
    EXPECT_NEAR(std::stoi(found[1]), 375, 3) << run.out;
}

// A copy of a render with one sample that is not finite differs from it, in either order and even where both hold
// it: a NaN compares false with everything, so a comparison that only keeps the largest difference passes over it.
TEST_F(RenderTool, CompareCountsANonFiniteSampleAsADifference)
{
    const auto tone = [](sf_count_t frame, int channel) {
        return 0.25f * std::sin(0.01f * float(frame) + float(channel));
    };
    const auto withSample = [&](const std::string& name, std::optional<float> odd) {
        return writeWav(name, 48000, 2, 4800, [&](sf_count_t frame, int channel) {
            return odd && frame == 1234 && channel == 1 ? *odd : tone(frame, channel);
        }, SF_FORMAT_FLOAT);
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const fs::path clean = withSample("clean.wav", std::nullopt);
    const kt_test::ChildResult same =
        render({ "--compare", clean.string(), withSample("copy.wav", std::nullopt).string() });
    EXPECT_EQ(same.status, 0) << same.out;
    EXPECT_NE(same.out.find("identical, sample for sample"), std::string::npos) << same.out;

    struct Case {
        const char* name;
        std::optional<float> first, second;
    };
    const Case cases[] = {
        { "a NaN in the copy", std::nullopt, nan },
        { "a NaN in the first", nan, std::nullopt },
        { "the same NaN in both", nan, nan },
        { "an infinity in the copy", std::nullopt, inf },
        { "a negative infinity in the first", -inf, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path first = withSample("first.wav", c.first), second = withSample("second.wav", c.second);
        const kt_test::ChildResult run = render({ "--compare", first.string(), second.string() });
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_NE(run.out.find("1 sample not finite, the first at frame 1234 (0.026 s) of the right channel"),
                  std::string::npos) << run.out;
        EXPECT_TRUE(run.out.ends_with(verdictEnd(false))) << run.out;
        EXPECT_EQ(run.out.find("identical"), std::string::npos) << run.out;
    }
}

// A file the comparison cannot read is refused with the reason after the words scripts look for, and no verdict.
TEST_F(RenderTool, CompareSaysWhyItCannotReadAFile)
{
    const auto silence = [](sf_count_t, int) { return 0.0f; };
    const fs::path stereo = writeWav("stereo.wav", 48000, 2, 480, silence);
    { std::ofstream(folder / "notes.wav") << "not a sound file, only text in a file named as one\n"; }
    writeWav("mono.wav", 48000, 1, 480, silence);
    writeWav("three.wav", 48000, 3, 480, silence);
    struct Case {
        const char* name;
        const char* says;
    };
    const Case cases[] = {
        { "missing.wav", "there is no such file" },
        { "notes.wav", "it is not a sound file (" },
        { "mono.wav", "it is mono (1 channel); a render is stereo" },
        { "three.wav", "it has 3 channels; a render is stereo" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string other = (folder / c.name).string();
        const kt_test::ChildResult run = render({ "--compare", stereo.string(), other });
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.starts_with("cannot read " + other + " as a stereo render: " + c.says)) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// The comparison states its tolerance in every verdict, renders of different lengths too, and locates a difference
// by frame, time and channel: the largest one, and the first beyond the tolerance. The smallest difference a 16-bit
// file can hold (one step, 1/32768, -90 dBFS) is beyond it. A difference far below anything the tolerance cares for
// is still shown at its own level, not at a floor.
TEST_F(RenderTool, CompareLocatesADifferenceByFrameTimeAndChannel)
{
    // Whole 16-bit steps (the writer scales by 32767), so a 16-bit file holds each sample exactly; 0 at frame 0 of
    // the left channel.
    const auto tone = [](sf_count_t frame, int channel) {
        return float(std::lround(8000.0 * std::sin(0.01 * double(frame) + channel))) / 32767.0f;
    };
    const float step = 1.0f / 32767.0f;
    struct Case {
        const char* name;
        int subtype;
        sf_count_t frame; // the first changed frame, and how many from it the change covers
        sf_count_t changed;
        int channel;
        float change;
        sf_count_t secondLength;
        int status;
        const char* says;
    };
    const Case cases[] = {
        { "no difference", SF_FORMAT_PCM_16, 0, 0, 0, 0.0f, 4800, 0,
          "second.wav are identical, sample for sample, 4800 frames at 48000 Hz" },
        { "one step of a 16-bit file", SF_FORMAT_PCM_16, 2345, 1, 0, step, 4800, 1,
          "at frame 2345 (0.049 s) of the left channel; 1 sample beyond the tolerance, the first at frame 2345 "
          "(0.049 s) of the left channel (" },
        { "one step on two frames", SF_FORMAT_PCM_16, 2345, 2, 0, step, 4800, 1,
          "at frame 2345 (0.049 s) of the left channel; 2 samples beyond the tolerance, the first at frame 2345 " },
        { "twice the tolerance in a float file", SF_FORMAT_FLOAT, 4000, 1, 1, 2e-5f, 4800, 1,
          "at frame 4000 (0.083 s) of the right channel; 1 sample beyond the tolerance, the first at frame 4000 "
          "(0.083 s) of the right channel (" },
        { "a tenth of the tolerance in a float file", SF_FORMAT_FLOAT, 100, 1, 1, 1e-6f, 4800, 0,
          "at frame 100 (0.002 s) of the right channel, within the tolerance" },
        { "a difference below -240 dBFS in a float file", SF_FORMAT_FLOAT, 0, 1, 0, 1e-13f, 4800, 0,
          "largest difference 1e-13 (-260.0 dBFS) at frame 0 (0.000 s) of the left channel, within the tolerance" },
        { "a second render of one frame", SF_FORMAT_PCM_16, 0, 0, 0, 0.0f, 1, 1, "second.wav 1 frame at 48000 Hz" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path first = writeWav("first.wav", 48000, 2, 4800, tone, c.subtype);
        const fs::path second = writeWav("second.wav", 48000, 2, c.secondLength, [&](sf_count_t frame, int channel) {
            const bool changed = frame >= c.frame && frame < c.frame + c.changed && channel == c.channel;
            return tone(frame, channel) + (changed ? c.change : 0.0f);
        }, c.subtype);
        const kt_test::ChildResult run = render({ "--compare", first.string(), second.string() });
        EXPECT_EQ(run.status, c.status) << run.out;
        EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
        EXPECT_TRUE(run.out.ends_with(verdictEnd(c.status == 0))) << run.out;
    }
}

} // namespace
