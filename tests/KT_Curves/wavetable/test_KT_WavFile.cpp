// WAV files: decoding the formats, the info chunk, the wavetable writer's
// layout, and damaged files.
#include "KT_WavFile.h"
#include "LogCapture.h"
#include "WavetableFixture.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The casts keep the 16-bit two's complement pattern, so -32768 is stored as 00 80.
std::string pcm16(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += WavBuilder::le(uint16_t(int16_t(v)), 2);
    return s;
}

TEST(KT_WavFile, DecodesPcmAndFloatFormats)
{
    TempFolder dir;
    LogCapture log;
    // The expected values are the first two samples of channel 0. Integer formats are divided by
    // the whole span of their width, so 32767 / 65535.5 lands just below 0.5, and 8-bit data is
    // unsigned with 0x80 as zero. Float data passes unscaled, 2.0 included.
    const struct {
        const char* name;
        std::string bytes;
        int channels;
        float first;
        float second;
    } cases[] = {
        { "pcm16.wav", WavBuilder().add("fmt ", WavBuilder::fmt(1, 1, 48000, 2, 16)).add("data", pcm16({ 32767, -32768 })).bytes(), 1,
          float(32767 / 65535.5), float(-32768 / 65535.5) },
        { "pcm8.wav", WavBuilder().add("fmt ", WavBuilder::fmt(1, 1, 8000, 1, 8)).add("data", std::string("\x80\xff", 2)).bytes(), 1,
          0.0f, float(127 / 255.5) },
        { "pcm24.wav",
          WavBuilder().add("fmt ", WavBuilder::fmt(1, 1, 44100, 3, 24)).add("data", WavBuilder::le(0x7FFFFF, 3) + WavBuilder::le(0x800000, 3)).bytes(),
          1, float(8388607 / 16777215.5), float(-8388608 / 16777215.5) },
        { "pcm32.wav",
          WavBuilder().add("fmt ", WavBuilder::fmt(1, 1, 44100, 4, 32)).add("data", WavBuilder::le(0x7FFFFFFF, 4) + WavBuilder::le(0x80000000u, 4)).bytes(),
          1, float(2147483647 / 4294967295.5), float(-2147483648.0 / 4294967295.5) },
        { "float.wav", WavBuilder().add("fmt ", WavBuilder::fmt(3, 1, 44100, 4, 32)).add("data", WavBuilder::le(0x3F400000, 4) + WavBuilder::le(0xBF800000, 4)).bytes(), 1,
          0.75f, -1.0f },
        { "double.wav",
          WavBuilder().add("fmt ", WavBuilder::fmt(3, 1, 44100, 8, 64)).add("fact", WavBuilder::le(2, 4)).add("data", WavBuilder::le(0x3FE8000000000000ull, 8) + WavBuilder::le(0x4000000000000000ull, 8)).bytes(),
          1, 0.75f, 2.0f },
        { "extensible.wav", WavBuilder().add("fmt ", WavBuilder::extensible(1, 44100, 2, 16, 1)).add("data", pcm16({ 32767, 0 })).bytes(), 1,
          float(32767 / 65535.5), 0.0f },
        // Stereo 24-bit declaring a block size of 8: decoded with frame size 6.
        { "block8.wav", WavBuilder().add("fmt ", WavBuilder::fmt(1, 2, 44100, 8, 24)).add("data", WavBuilder::le(0x400000, 3) + WavBuilder::le(0, 3) + WavBuilder::le(0xC00000, 3) + WavBuilder::le(1, 3)).bytes(),
          2, float(4194304 / 16777215.5), float(-4194304 / 16777215.5) },
    };
    for (const auto& c : cases) {
        dir.write(c.name, c.bytes);
        // A new record for each row, so samples from the file before cannot satisfy the checks.
        KT_WavFile wav;
        ASSERT_TRUE(readWavFile(wav, dir.file(c.name).c_str())) << c.name;
        ASSERT_EQ(wav.samples.getNumChannels(), c.channels) << c.name;
        // The stereo row depends on this count: its 12 data bytes make 2 frames of 6 bytes, but
        // just one whole frame at the declared block size of 8.
        ASSERT_EQ(wav.samples.getNumSamples(), 2u) << c.name;
        EXPECT_FLOAT_EQ(wav.samples.getChannel(0)[0], c.first) << c.name;
        EXPECT_FLOAT_EQ(wav.samples.getChannel(0)[1], c.second) << c.name;
    }
    // Taken once after the loop, so each search shows that some row logged the message, not which
    // one.
    const std::string text = log.take();
    EXPECT_NE(text.find("SampleFormat: SubFormat"), std::string::npos);
    EXPECT_NE(text.find("ALERT! Malformed Wavefile dataBlockSize 6 != waveHeader.dataBlockSize 8"), std::string::npos);
    EXPECT_NE(text.find("UGH PCM32..."), std::string::npos);
}

TEST(KT_WavFile, InfoChunkTextIsCutTo255)
{
    TempFolder dir;
    LogCapture quiet;
    // Four 32-bit fields come before the text, in the order the writer uses: checksum, frame
    // count, samples per cycle and a zero. The text therefore starts at byte 16. Its 300
    // characters carry no terminator, so the reader has to supply one.
    std::string chunk = WavBuilder::le(0, 4) + WavBuilder::le(1, 4) + WavBuilder::le(2048, 4) + WavBuilder::le(0, 4)
        + std::string(300, 'T');
    dir.write("info.wav", WavBuilder().add("fmt ", WavBuilder::fmt(1, 1, 44100, 2, 16)).add("qzWT", chunk).add("data", pcm16({ 1 })).bytes());
    KT_WavFile wav;
    ASSERT_TRUE(readWavFile(wav, dir.file("info.wav").c_str()));
    EXPECT_EQ(std::string(wav.info), std::string(255, 'T'));
    // A short chunk reads as zero-padded.
    dir.write("short.wav", WavBuilder().add("qzWT", std::string(16, char(0)) + "hi").add("fmt ", WavBuilder::fmt(1, 1, 44100, 2, 16)).add("data", pcm16({ 1 })).bytes());
    ASSERT_TRUE(readWavFile(wav, dir.file("short.wav").c_str()));
    // The record still held 255 letters from the file before, so an exact "hi" shows that the old
    // text does not shine through behind the shorter one.
    EXPECT_EQ(std::string(wav.info), "hi");
}

TEST(KT_WavFile, RefusedFilesLeaveTheRecordUnchanged)
{
    TempFolder dir;
    LogCapture log;
    // The rows cover different grounds for refusal: A-law and mu-law tags, A-law named through the
    // extensible sub-format, zero channels, no format chunk, and bytes that are no RIFF file at
    // all, down to an empty file.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        { "alaw.wav", WavBuilder().add("fmt ", WavBuilder::fmt(6, 1, 8000, 1, 8)).add("fact", WavBuilder::le(2, 4)).add("data", "ab").bytes() },
        { "mulaw.wav", WavBuilder().add("fmt ", WavBuilder::fmt(7, 1, 8000, 1, 8)).add("fact", WavBuilder::le(2, 4)).add("data", "ab").bytes() },
        { "alaw-ext.wav", WavBuilder().add("fmt ", WavBuilder::extensible(1, 8000, 1, 8, 6)).add("fact", WavBuilder::le(2, 4)).add("data", "ab").bytes() },
        { "nochannels.wav", WavBuilder().add("fmt ", WavBuilder::fmt(1, 0, 44100, 2, 16)).add("data", pcm16({ 1, 2 })).bytes() },
        { "nofmt.wav", WavBuilder().add("data", pcm16({ 1, 2 })).bytes() },
        { "text.wav", "just some text, not a RIFF file" },
        { "empty.wav", "" },
    };
    for (const auto& c : cases) {
        dir.write(c.name, c.bytes);
        KT_WavFile wav;
        // A marker planted before the call: if the reader touched info before deciding to refuse,
        // the comparison below would fail.
        std::strcpy(wav.info, "kept");
        EXPECT_FALSE(readWavFile(wav, dir.file(c.name).c_str())) << c.name;
        EXPECT_STREQ(wav.info, "kept") << c.name;
        EXPECT_EQ(wav.samples.getNumChannels(), 0) << c.name;
    }
    KT_WavFile wav;
    // A path that does not exist and a null path both have to return false.
    EXPECT_FALSE(readWavFile(wav, dir.file("missing.wav").c_str()));
    EXPECT_FALSE(readWavFile(wav, nullptr));
    EXPECT_NE(log.take().find("SampleFormat: ALAW"), std::string::npos);
}

TEST(KT_WavFile, WrittenWavetableHasTheChunksAndReadsBack)
{
    TempFolder dir;
    LogCapture quiet;
    std::vector<float> samples(4 * 2048);
    // One frame spans 20.48 radians, which is no whole number of sine periods. Consecutive frames
    // therefore differ, and frames written in the wrong order would fail the final comparison.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::sin(float(i) * 0.01f) * 0.9f;
    KT_WavetableInfo info;
    info.samplesPerCycle = 2048;
    info.frameCount = 4;
    // Four different bytes, so the byte order in the file shows: 04 03 02 01.
    info.checksum = 0x01020304;
    const std::string path = dir.file("table.wav");
    ASSERT_TRUE(writeWavetableFile(info, path.c_str(), "made by a test", samples.data()));

    // Walk the chunks as they stand in the file.
    const std::string bytes = readBytes(path);
    ASSERT_EQ(bytes.substr(0, 4), "RIFF");
    ASSERT_EQ(bytes.substr(8, 4), "WAVE");
    std::vector<std::string> order;
    std::string fmt, qz, clm;
    uint32_t dataSize = 0;
    // Starts behind "RIFF", the size and "WAVE", 12 bytes in all. The condition keeps the 8 bytes
    // of a chunk header inside the file before they are read.
    for (size_t p = 12; p + 8 <= bytes.size();) {
        const std::string id = bytes.substr(p, 4);
        // char may be signed, so each byte goes through uint8_t to avoid sign extension. The top
        // byte is widened to uint32_t as well, because shifting it by 24 as an int could reach the
        // sign bit.
        const uint32_t size = uint8_t(bytes[p + 4]) | uint8_t(bytes[p + 5]) << 8 | uint8_t(bytes[p + 6]) << 16
            | uint32_t(uint8_t(bytes[p + 7])) << 24;
        order.push_back(id);
        const std::string body = bytes.substr(p + 8, size);
        if (id == "fmt ")
            fmt = body;
        else if (id == "qzWT")
            qz = body;
        else if (id == "clm ")
            clm = body;
        else if (id == "data")
            dataSize = size;
        // An odd-sized chunk is followed by a pad byte that its size does not count.
        p += 8 + size + (size & 1);
    }
    // Nothing between the chunks (libsndfile's 'fact' for float data among them): other readers take them by offset.
    EXPECT_EQ(order, (std::vector<std::string> { "fmt ", "qzWT", "clm ", "data" }));
    // The offsets follow from the chunk sizes plus 8 bytes of header each: 12 + 8 + 16 = 36, 36 +
    // 8 + 272 = 316, 316 + 8 + 48 = 372. Sample data starts at 380 and takes 4 * 2048 * 4 = 32768
    // bytes. Changing the length of any earlier chunk moves all that follow.
    EXPECT_EQ(bytes.substr(36, 4), "qzWT");
    EXPECT_EQ(bytes.substr(316, 4), "clm ");
    EXPECT_EQ(bytes.substr(372, 4), "data");
    EXPECT_EQ(bytes.size(), 380u + 32768u);
    EXPECT_EQ(bytes.substr(4, 4), WavBuilder::le(uint32_t(bytes.size() - 8), 4));
    EXPECT_EQ(fmt, WavBuilder::fmt(3, 1, 44100, 4, 32));
    EXPECT_EQ(dataSize, 32768u);
    EXPECT_EQ(clm, "<!>2048 00000000 wavetable (www.example-wt.test)");
    // 16 bytes of numbers and 256 bytes for the text.
    ASSERT_EQ(qz.size(), 272u);
    EXPECT_EQ(qz.substr(0, 16), WavBuilder::le(0x01020304, 4) + WavBuilder::le(4, 4) + WavBuilder::le(2048, 4) + WavBuilder::le(0, 4));
    EXPECT_EQ(std::string(qz.c_str() + 16), "made by a test");

    KT_WavFile wav;
    ASSERT_TRUE(readWavFile(wav, path.c_str()));
    EXPECT_EQ(wav.samples.getNumChannels(), 1);
    EXPECT_EQ(wav.sampleRate, 44100);
    EXPECT_STREQ(wav.info, "made by a test");
    // Has to stop the test on a mismatch, since std::equal below reads as many samples from the
    // file as were written.
    ASSERT_EQ(wav.samples.getNumSamples(), samples.size());
    // Exact equality is fair here, as 32-bit floats are stored and read back without scaling.
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), wav.samples.getChannel(0)));
}

TEST(KT_WavFile, FailedWritesLeaveNothingBehind)
{
    TempFolder dir;
    LogCapture quiet;
    float s[2048] = {};
    KT_WavetableInfo info;
    info.samplesPerCycle = 2048;
    info.frameCount = 1;
    const std::string target = dir.file("keep.wav");
    // Existing content at the target, so that a refused write which had already opened or emptied
    // the file would show.
    dir.write("keep.wav", "old");
    // Into a folder that does not exist; with nothing to write; over a folder.
    EXPECT_FALSE(writeWavetableFile(info, dir.file("no/such/x.wav").c_str(), "", s));
    info.frameCount = 0;
    EXPECT_FALSE(writeWavetableFile(info, target.c_str(), "", s));
    info.frameCount = 1;
    std::filesystem::create_directory(dir.file("folder.wav"));
    EXPECT_FALSE(writeWavetableFile(info, dir.file("folder.wav").c_str(), "", s));
    EXPECT_EQ(readBytes(target), "old");
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        files += e.is_regular_file() ? 1 : 0;
    // Only keep.wav may be left. A temporary file remaining beside the targets would raise the
    // count, while folder.wav is a directory and is not counted.
    EXPECT_EQ(files, 1);
}

TEST(KT_WavFile, DamagedFilesNeverCrash)
{
    TempFolder dir;
    LogCapture quiet;
    std::string samples;
    for (int i = 0; i < 300; ++i)
        samples += WavBuilder::le(uint16_t(i * 97), 2);
    // Comes to 924 bytes: 12 for the RIFF header, 24 for the format, 280 for the text chunk and
    // 608 for 300 samples. Cutting it every 7 bytes gives 132 prefixes, which end inside headers
    // as well as inside chunk bodies.
    const std::string good = WavBuilder()
                                 .add("fmt ", WavBuilder::fmt(1, 2, 44100, 4, 16))
                                 .add("qzWT", std::string(272, 'q'))
                                 .add("data", samples)
                                 .bytes();
    std::vector<std::string> damaged;
    for (size_t cut = 0; cut < good.size(); cut += 7)
        damaged.push_back(good.substr(0, cut));
    damaged.push_back(WavBuilder().add("fmt ", WavBuilder::fmt(1, 2, 44100, 4, 16)).add("data", samples).bytes(0xFFFFFFF0u));
    damaged.push_back(WavBuilder().add("fmt ", WavBuilder::fmt(1, 2, 44100, 4, 16)).add("qzWT", "x").add("data", samples).bytes());
    {
        WavBuilder huge;
        huge.riffSizeOverride = 0xFFFFFFFFu;
        damaged.push_back(huge.add("fmt ", WavBuilder::fmt(1, 1, 44100, 2, 16)).add("data", samples).bytes());
    }
    // Next come format fields that contradict each other or the data: zero block size and bit
    // depth, 60000 channels in a 2-byte block, and a 17-bit float.
    damaged.push_back(WavBuilder().add("fmt ", WavBuilder::fmt(1, 1, 44100, 0, 0)).add("data", samples).bytes());
    damaged.push_back(WavBuilder().add("fmt ", WavBuilder::fmt(1, 60000, 44100, 2, 16)).add("data", samples).bytes());
    damaged.push_back(WavBuilder().add("fmt ", WavBuilder::fmt(3, 1, 44100, 4, 17)).add("data", samples).bytes());
    // The fixed seed yields the same byte changes on each run, so a failing index i names the same
    // file again.
    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i) {
        std::string b = good;
        for (int k = 0; k < 4; ++k)
            b[random() % b.size()] = char(random());
        damaged.push_back(b);
    }
    for (size_t i = 0; i < damaged.size(); ++i) {
        dir.write("d.wav", damaged[i]);
        KT_WavFile wav;
        // Refusing a damaged file is a valid outcome. Just the accepted ones have to meet the
        // limits below.
        if (readWavFile(wav, dir.file("d.wav").c_str())) {
            const size_t n = wav.samples.getNumSamples();
            ASSERT_GE(wav.samples.getNumChannels(), 1) << i;
            // Counts one byte per sample, the narrowest width used here, so the limit holds for
            // wider formats too. The undamaged file has 150 frames of 2 channels, and 300 is well
            // below 924.
            ASSERT_LE(n * size_t(wav.samples.getNumChannels()) * 1, damaged[i].size()) << i; // nothing past the file
            EXPECT_LE(std::strlen(wav.info), 255u);
        }
    }
}

} // namespace
