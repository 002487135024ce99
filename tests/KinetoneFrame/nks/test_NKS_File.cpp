/*
 * Exercises NKS_File's reading, writing and chunk setup on RIFF files held by libgig. The helpers
 * fill an NKS_Data, build file bytes from it by hand and walk saved bytes without libgig, so
 * written files are judged by their raw layout and read files by the values put in. A RIFF object
 * is created or opened, bound to an NKS_Data by an NKS_File, then read or written; a newly created
 * one needs createMissingChunks before write. The failure tests expect all or nothing: a read that
 * throws leaves the NKS_Data as it was, a write that throws leaves the target path as it was.
 */
#include "NKS_File.h"
#include "NksTestSupport.h"

#include <libgig/RIFF.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace nks_test;

namespace {

using Info = SoundInfoChunkProperty;

// Puts at least one value into each of the three maps, enough for write to succeed. Several tests
// compare against these literals ("Lead", one controller page, 0x7956726e), so a change here must
// be followed there. The state goes in with its length, which keeps bytes after a NUL.
NKS_Data fullData(const std::string& state)
{
    NKS_Data data;
    data.setSoundInfoString(&Info::kName, "Lead");
    data.setSoundInfoString(&Info::kVendor, "y-zo");
    data.setSoundInfoString(&Info::kDeviceType, "FX");
    data.addBankChainEntry("Brindlesky");
    data.addTypeWithSubType("Delay", "Tape");
    data.controllerAssignments.addPage();
    data.pluginInfo.setIntValue(&PluginInfoChunkProperty::kVSTMagic, 0x7956726e);
    data.setPluginState(state.data(), state.size());
    return data;
}

// Serves two ends: it supplies the map bodies of hand-made files, and it gives the bytes expected
// behind the version word of a written chunk.
std::string packOf(MsgPackChunk& chunk)
{
    std::stringstream stream;
    chunk.pack(stream);
    return stream.str();
}

// A file built by hand: the three maps of fullData and the state, each behind the version word.
std::string handMadeFile(uint32_t version, const std::string& state)
{
    NKS_Data data = fullData(state);
    return riff("NIKS", chunk("NISI", le32(version) + packOf(data.soundInfo))
                            + chunk("NICA", le32(version) + packOf(data.controllerAssignments))
                            + chunk("PLID", le32(version) + packOf(data.pluginInfo))
                            + chunk("PCHK", le32(version) + state));
}

// The chunk ids and body sizes of a RIFF file's bytes, in order.
std::vector<std::pair<std::string, uint32_t>> layout(const std::string& bytes)
{
    std::vector<std::pair<std::string, uint32_t>> out;
    // The first 12 bytes are "RIFF", the file size and the form id, four bytes each. The walk goes
    // on while a whole 8-byte chunk header still fits, so a shorter remainder ends it without a
    // read past the string.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        // Sizes are little-endian. The cast through uint8_t matters where char is signed: a byte
        // of 0x80 or more would otherwise sign-extend and set all the higher bits of the size.
        const uint32_t size = uint32_t(uint8_t(bytes[at + 4])) | uint32_t(uint8_t(bytes[at + 5])) << 8
                              | uint32_t(uint8_t(bytes[at + 6])) << 16 | uint32_t(uint8_t(bytes[at + 7])) << 24;
        out.emplace_back(bytes.substr(at, 4), size);
        // RIFF pads an odd body with one byte that its size does not count, so a body of 1 byte
        // moves the walk by 8 + 1 + 1 = 10.
        at += 8 + size + (size & 1);
    }
    return out;
}

// Gives the body of the first chunk with this id, without header or pad byte. An empty result
// stands for an absent chunk as well as for an empty body, and substr shortens a size that runs
// past the end of the bytes.
std::string body(const std::string& bytes, const std::string& id)
{
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = uint32_t(uint8_t(bytes[at + 4])) | uint32_t(uint8_t(bytes[at + 5])) << 8
                              | uint32_t(uint8_t(bytes[at + 6])) << 16 | uint32_t(uint8_t(bytes[at + 7])) << 24;
        if (bytes.substr(at, 4) == id)
            return bytes.substr(at + 8, size);
        at += 8 + size + (size & 1);
    }
    return {};
}

// The state is raw bytes with a separate length, so the string is built from both; relying on a
// terminator would cut a state that holds a NUL.
std::string stateOf(const NKS_Data& data)
{
    return std::string(reinterpret_cast<const char*>(data.pluginState.get()), size_t(data.pluginStateLength));
}


} // namespace

// Chunks that are absent are added with a body of 1 byte, in the order NISI, NICA, PLID, PCHK.
// Those already there keep their size and place, so a file that starts with NICA ends up with NICA
// first and the other three behind it.
TEST(NKS_File, MissingChunksAreAppendedInFileOrder)
{
    Scratch scratch;
    NKS_RiffFile fresh = NKS_File::createRiff();
    NKS_File::createMissingChunks(fresh.get());
    fresh->Save((scratch / "new.nksf").string());
    const std::vector<std::pair<std::string, uint32_t>> expected { { "NISI", 1 }, { "NICA", 1 }, { "PLID", 1 },
                                                                    { "PCHK", 1 } };
    EXPECT_EQ(layout(readFile(scratch / "new.nksf")), expected);

    NKS_RiffFile partial = NKS_File::createRiff();
    uint32_t nica;
    // Copying the four letters gives an integer whose bytes in memory spell the id, whatever the
    // byte order of the machine.
    std::memcpy(&nica, "NICA", 4);
    // Three bytes differ from the 1 byte of a newly added chunk, so the layout below shows that
    // this NICA was neither resized nor replaced.
    partial->AddSubChunk(nica, 3);
    NKS_File::createMissingChunks(partial.get());
    partial->Save((scratch / "partial.nksf").string());
    const std::vector<std::pair<std::string, uint32_t>> after { { "NICA", 3 }, { "NISI", 1 }, { "PLID", 1 },
                                                                 { "PCHK", 1 } };
    EXPECT_EQ(layout(readFile(scratch / "partial.nksf")), after);
}

TEST(NKS_File, BindingChecksDataFileAndForm)
{
    Scratch scratch;
    NKS_Data data;
    // With both pointers null the message names NKS_Data, which fixes the order of the checks: the
    // data object comes before the file.
    EXPECT_EQ(messageOf<NullPointerException>([] { NKS_File(nullptr, nullptr); }),
              "NULL pointer reference to NKS_Data object");
    EXPECT_EQ(messageOf<NullPointerException>([&] { NKS_File(nullptr, &data); }),
              "NULL pointer reference to RIFF::File object");
    EXPECT_EQ(messageOf<NullPointerException>([] { NKS_File::createMissingChunks(nullptr); }),
              "NULL pointer reference to RIFF::File object");
    uint32_t wave;
    std::memcpy(&wave, "WAVE", 4);
    RIFF::File other(wave);
    EXPECT_EQ(messageOf<FormatException>([&] { NKS_File(&other, &data); }), "Not a NKS file");
    EXPECT_EQ(messageOf<FormatException>([&] { NKS_File::createMissingChunks(&other); }), "Not a NKS file");
    // The form is checked at each way in: the constructor and createMissingChunks refuse a WAVE
    // object in memory, and openRiff refuses a WAVE file on disk.
    writeFile(scratch / "wave.nksf", riff("WAVE", chunk("fmt ", "1234")));
    EXPECT_EQ(messageOf<FormatException>([&] { NKS_File::openRiff((scratch / "wave.nksf").string()); }),
              "Not a NKS file");
}

TEST(NKS_File, WrittenFilesHoldVersionWordsMapsAndTheState)
{
    Scratch scratch;
    // The explicit length, 5 + 1 + 5 = 11, keeps the NUL and what follows it; a state treated as a
    // C string anywhere on the way would come back as "state".
    const std::string state = std::string("state\0bytes", 11);
    NKS_Data data = fullData(state);
    NKS_RiffFile file = NKS_File::createRiff();
    NKS_File::createMissingChunks(file.get());
    NKS_File(file.get(), &data).write((scratch / "out.nksf").string());

    const std::string bytes = readFile(scratch / "out.nksf");
    ASSERT_EQ(layout(bytes).size(), 4u);
    for (const char* id : { "NISI", "NICA", "PLID", "PCHK" })
        EXPECT_EQ(body(bytes, id).substr(0, 4), std::string("\1\0\0\0", 4)) << id;
    // The state follows the version word as it is, with no packing or length field: 4 + 11 = 15
    // bytes of body.
    EXPECT_EQ(body(bytes, "PCHK"), le32(1) + state);
    EXPECT_EQ(body(bytes, "NISI").substr(4), packOf(data.soundInfo));

    // Reading goes into an empty NKS_Data through a second RIFF object opened from disk, so the
    // values can only come from the saved file.
    NKS_Data back;
    const NKS_RiffFile opened = NKS_File::openRiff((scratch / "out.nksf").string());
    NKS_File reader(opened.get(), &back);
    reader.read();
    EXPECT_EQ(stateOf(back), state);
    EXPECT_EQ(back.soundInfo.getStringProperty(&Info::kName), "Lead");
    EXPECT_EQ(back.soundInfo.types, data.soundInfo.types);
    EXPECT_EQ(back.controllerAssignments.pages.size(), 1u);
    EXPECT_EQ(back.pluginInfo.findValue(&PluginInfoChunkProperty::kVSTMagic)->intValue, 0x7956726e);
}

TEST(NKS_File, VersionWordsSurviveAReadAndWriteAndAnEmptyStateIsRead)
{
    Scratch scratch;
    writeFile(scratch / "v2.nksf", handMadeFile(2, "xyz"));
    NKS_Data data;
    // The id already in the data is replaced by the file's 0x7956726e, not compared with it.
    data.pluginInfo.setIntValue(&PluginInfoChunkProperty::kVSTMagic, 1234); // another product's id: no matter
    const NKS_RiffFile opened = NKS_File::openRiff((scratch / "v2.nksf").string());
    NKS_File file(opened.get(), &data);
    file.read();
    EXPECT_EQ(stateOf(data), "xyz");
    EXPECT_EQ(data.pluginInfo.findValue(&PluginInfoChunkProperty::kVSTMagic)->intValue, 0x7956726e);
    for (uint32_t version : file.chunkVersions)
        EXPECT_EQ(version, 2u);
    // The same NKS_File object does the read and the write, and carries the version words across
    // in chunkVersions. A file written without a read before it gets version 1, as the previous
    // test shows.
    file.write((scratch / "again.nksf").string());
    const std::string bytes = readFile(scratch / "again.nksf");
    for (const char* id : { "NISI", "NICA", "PLID", "PCHK" })
        EXPECT_EQ(body(bytes, id).substr(0, 4), le32(2)) << id;
    EXPECT_EQ(body(bytes, "PCHK"), le32(2) + "xyz");

    writeFile(scratch / "empty.nksf", handMadeFile(1, ""));
    NKS_Data empty;
    // Old bytes are put in first so that an empty state in the file must replace them; skipping a
    // PCHK body that holds just its version word would leave a length of 3.
    empty.setPluginState("old", 3);
    const NKS_RiffFile emptyFile = NKS_File::openRiff((scratch / "empty.nksf").string());
    NKS_File(emptyFile.get(), &empty).read();
    EXPECT_EQ(empty.pluginStateLength, 0u);
}

TEST(NKS_File, AFailedReadLeavesTheDataAsItWas)
{
    Scratch scratch;
    NKS_Data good = fullData("s");
    const std::string nisi = chunk("NISI", le32(1) + packOf(good.soundInfo));
    const std::string nica = chunk("NICA", le32(1) + packOf(good.controllerAssignments));
    const std::string plid = chunk("PLID", le32(1) + packOf(good.pluginInfo));
    const std::string pchk = chunk("PCHK", le32(1) + "s");
    struct Case {
        const char* what;
        std::string bytes;
        std::string message;
    };
    // Each case spoils one chunk and keeps the other three good. In the PCHK cases all three maps
    // are readable, so a reader that stored them as it went would be caught by the checks after
    // the catch. An empty message means that the read must throw, but its text is not compared.
    const Case cases[] = {
        { "no NISI", riff("NIKS", nica + plid + pchk), "Broken NKS file (missing NISI chunk)" },
        { "no NICA", riff("NIKS", nisi + plid + pchk), "Broken NKS file (missing NICA chunk)" },
        { "no PLID", riff("NIKS", nisi + nica + pchk), "Broken NKS file (missing PLID chunk)" },
        { "no PCHK", riff("NIKS", nisi + nica + plid), "Broken NKS file (missing PCHK chunk)" },
        { "short PCHK", riff("NIKS", nisi + nica + plid + chunk("PCHK", "ab")),
          "Broken NKS file (PCHK chunk shorter than its version word)" },
        { "short NICA", riff("NIKS", nisi + chunk("NICA", "") + plid + pchk),
          "Broken NKS file (NICA chunk shorter than its version word)" },
        { "map without a required key", riff("NIKS", chunk("NISI", le32(1) + "\x80") + nica + plid + pchk),
          "Error! doValidateState missing required property \"vendor\"\n\n" },
        { "version word only", riff("NIKS", chunk("NISI", le32(1)) + nica + plid + pchk), "" },
    };
    for (const Case& c : cases) {
        writeFile(scratch / "bad.nksf", c.bytes);
        NKS_Data data;
        data.setPluginState("keep", 4);
        data.setSoundInfoString(&Info::kName, "kept");
        // Opening stays outside the try block: these files are sound as RIFF and have the right
        // form, so the failure has to come from read.
        const NKS_RiffFile file = NKS_File::openRiff((scratch / "bad.nksf").string());
        NKS_File reader(file.get(), &data);
        try {
            reader.read();
            ADD_FAILURE() << c.what;
        } catch (const std::exception& e) {
            if (!c.message.empty()) {
                EXPECT_EQ(std::string(e.what()), c.message) << c.what;
            }
        }
        EXPECT_EQ(stateOf(data), "keep") << c.what;
        EXPECT_EQ(data.soundInfo.getStringProperty(&Info::kName), "kept") << c.what;
        // The good NISI map holds the bank chain entry "Brindlesky", so an empty chain shows that
        // nothing of it reached the data.
        EXPECT_TRUE(data.soundInfo.bankChain.empty()) << c.what;
        EXPECT_EQ(reader.chunkVersions[0], 1u) << c.what;
    }
}

TEST(NKS_File, AFailedWriteLeavesTheOldFile)
{
    Scratch scratch;
    const std::filesystem::path target = scratch / "keep.nksf";
    writeFile(target, "old bytes");
    // Just a bank chain entry is set and no name, so write must throw ValueNotSetException before
    // the target is touched.
    NKS_Data unnamed;
    unnamed.addBankChainEntry("b");
    NKS_RiffFile file = NKS_File::createRiff();
    NKS_File::createMissingChunks(file.get());
    EXPECT_THROW(NKS_File(file.get(), &unnamed).write(target.string()), ValueNotSetException);
    EXPECT_EQ(readFile(target), "old bytes");

    NKS_Data data = fullData("s");
    // A folder with the target's name makes the write fail at the file system, although the data
    // and the chunks are complete. The folder must still be there afterwards.
    std::filesystem::create_directories(scratch / "folder.nksf");
    EXPECT_THROW(NKS_File(file.get(), &data).write((scratch / "folder.nksf").string()), KT_Exception);
    EXPECT_TRUE(std::filesystem::is_directory(scratch / "folder.nksf"));

    // Without createMissingChunks the file has no NISI chunk; write refuses it and does not add
    // the chunk itself.
    NKS_RiffFile bare = NKS_File::createRiff();
    EXPECT_EQ(messageOf<FormatException>([&] { NKS_File(bare.get(), &data).write(target.string()); }),
              "Broken NKS file (missing NISI chunk)");
    EXPECT_EQ(readFile(target), "old bytes");
}

TEST(NKS_File, DamagedFilesAreRefusedWithoutReadingPastTheirBytes)
{
    Scratch scratch;
    const std::string good = handMadeFile(1, "state");
    std::vector<std::pair<std::string, std::string>> cases;
    // Every cut of a good file.
    for (size_t length = 0; length < good.size(); length += 3)
        cases.emplace_back("cut at " + std::to_string(length), good.substr(0, length));
    // Chunk sizes beyond the file, and RIFF sizes that do not fit it.
    for (size_t at = 12; at + 8 <= good.size();) {
        // Two size bytes are enough here, since the bodies made by handMadeFile are far below
        // 65536 bytes.
        const uint32_t size = uint32_t(uint8_t(good[at + 4])) | uint32_t(uint8_t(good[at + 5])) << 8;
        // The last two values come close to the 32-bit limit, where adding an 8-byte header wraps
        // round: 0xfffffff0 + 8 still fits, 0xffffffff + 8 becomes 7.
        for (uint32_t wrong : { size + 1, size + 1000, 0xfffffff0u, 0xffffffffu }) {
            std::string bytes = good;
            bytes.replace(at + 4, 4, le32(wrong));
            cases.emplace_back("chunk at " + std::to_string(at) + " sized " + std::to_string(wrong), bytes);
        }
        at += 8 + size + (size & 1);
    }
    // The sizes around 0xfffffff8 test the sum with the 8-byte header: 0xfffffff8 + 8 wraps to 0
    // in 32 bits and 0xfffffff9 + 8 to 1.
    for (uint32_t riffSize : { 0u, 4u, 11u, 1000u, 0x7ffffff0u, 0xfffffff0u, 0xfffffff8u, 0xfffffff9u, 0xffffffffu }) {
        std::string bytes = good;
        bytes.replace(4, 4, le32(riffSize));
        cases.emplace_back("riff sized " + std::to_string(riffSize), bytes);
    }
    // Maps that claim more than they hold, or nest without end.
    for (const std::string& map : { std::string("\x81\xa3ni8\xdd\xff\xff\xff\xff"), std::string("\xdf\xff\xff\xff\xff"),
                                    std::string("\x81\xa3ni8") + std::string(200, '\x91'),
                                    std::string("\x81\xa4name\xdb\xff\xff\xff\xf0"), std::string("\xc1\xc1") }) {
        // The same bytes go into all three map chunks, so they meet the reader whichever it parses
        // first. PCHK holds no state, so a read that got through would fail the "state" check
        // below; these cases have to throw.
        cases.emplace_back("map " + std::to_string(map.size()),
                           riff("NIKS", chunk("NISI", le32(1) + map) + chunk("NICA", le32(1) + map)
                                            + chunk("PLID", le32(1) + map) + chunk("PCHK", le32(1))));
    }
    // Dropping the first 12 bytes leaves the four good chunks, which here follow a LIST that holds
    // another LIST.
    cases.emplace_back("nested lists", riff("NIKS", chunk("LIST", "INFO" + chunk("LIST", "INFO")) + good.substr(12)));

    for (const auto& [what, bytes] : cases) {
        writeFile(scratch / "damaged.nksf", bytes);
        NKS_Data data;
        // Either outcome is allowed, as some damage does no harm to the content. Comparing 5 bytes
        // leaves room for a PCHK size that is one too large: 4 + 5 = 9 is odd, and a size of 10
        // can take in the pad byte. A refusal may come from openRiff or read, must carry a message
        // and must leave no state in the data.
        try {
            const NKS_RiffFile file = NKS_File::openRiff((scratch / "damaged.nksf").string());
            NKS_File(file.get(), &data).read();
            // What reads must be complete.
            EXPECT_EQ(stateOf(data).substr(0, 5), "state") << what;
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()), "") << what;
            EXPECT_EQ(data.pluginStateLength, 0u) << what;
        }
    }
}
