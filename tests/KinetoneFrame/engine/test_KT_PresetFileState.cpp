// Where the state lies in other hosts' preset files, and that damaged files are
// refused without a read outside their bytes (each input is an exact-size heap
// copy, so the address sanitizer sees any read past its end).
#include "KT_PresetFileState.h"

#include "PresetFileBytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace kt_test::preset_bytes;
using KT_PresetFileState::AUPreset;

// A preset dictionary in the binary property-list form, written with Python's plistlib (kept with the
// property-list tests).
std::string binaryAUPreset()
{
    // The data folder comes from the environment, with the working directory as fallback; the file
    // itself belongs to another test's folder, hence the relative path.
    const char* root = std::getenv("KT_TEST_DATA");
    const std::string path = std::string(root ? root : ".") + "/../../platform/CoreFoundation/data/binary.aupreset";
    std::ifstream in(path, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    // Without it the damaged-file test below would change bytes of an empty file.
    if (bytes.empty()) {
        // ADD_FAILURE records the failure but lets the function go on, so a non-empty text has to
        // be returned: the random changes below take a remainder by the file's size, which must
        // not be zero.
        ADD_FAILURE() << "cannot read " << path << " (KT_TEST_DATA names the test's data folder)";
        bytes = "bplist00";
    }
    return bytes;
}

std::vector<uint8_t> bytesOf(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// A Range is a pointer and a length into the file's bytes with no terminator, so the length has to
// be passed on.
std::string text(const KT_PresetFileState::Range& r)
{
    return std::string(reinterpret_cast<const char*>(r.data), r.size);
}

TEST(PresetFileState, ProgramFileStateStartsAfterItsHeader)
{
    const auto file = bytesOf(fxp("STATE"));
    // The header takes 60 bytes, so "STATE" begins at offset 60. A size of 60 leaves nothing after
    // it and counts as no state.
    const auto state = KT_PresetFileState::fxpState(file.data(), file.size());
    ASSERT_TRUE(state);
    EXPECT_EQ(text(*state), "STATE");
    // A header with nothing after it, or less than a header, holds no state.
    for (size_t size : { size_t(0), size_t(59), size_t(60) })
        EXPECT_FALSE(KT_PresetFileState::fxpState(file.data(), size)) << size;
}

TEST(PresetFileState, VstPresetComponentStateSkipsItsHeader)
{
    struct Case {
        const char* what;
        std::vector<VstChunk> chunks;
        bool component;
        std::string state;
        std::optional<int64_t> controller;
    };
    // The wrapper's header is the four letters plus 172 bytes, 176 in all, and the state follows
    // it. A plain component chunk has four bytes to skip instead, "abcd" in the cases below.
    const std::string wrapped = "VstW" + std::string(172, 'h') + "WRAPPED";
    const Case cases[] = {
        { "wrapped VST 2 state", { { "Comp", wrapped } }, true, "WRAPPED", std::nullopt },
        { "plain state and a controller", { { "Cont", "CTRL" }, { "Comp", "abcdPLAIN" } }, true, "PLAIN", 4 },
        { "controller only", { { "Cont", "CTRL" } }, false, "", 4 },
        { "empty after the plain header", { { "Comp", "abcd" } }, true, "", std::nullopt },
    };
    for (const Case& c : cases) {
        const auto file = bytesOf(vstPreset(c.chunks));
        const auto preset = KT_PresetFileState::vstPresetState(file.data(), file.size());
        EXPECT_TRUE(preset.listRead) << c.what;
        EXPECT_EQ(preset.controllerSize, c.controller) << c.what;
        // This has to be an assert, because the state is dereferenced next. A chunk holding just
        // the plain header gives a state that is present but empty, unlike a program file that
        // ends after its header.
        ASSERT_EQ(bool(preset.componentState), c.component) << c.what;
        if (c.component) {
            EXPECT_EQ(text(*preset.componentState), c.state) << c.what;
        }
    }
}

TEST(PresetFileState, VstPresetChunksOutsideTheFileAreMissing)
{
    std::string file = vstPreset({ { "Comp", "abcdPLAIN" } });
    // The component entry's offset (after 'List', its count and the entry id) pointed past the end.
    const size_t entry = file.size() - 20;
    std::string far = file;
    far.replace(entry + 4, 8, le64(uint64_t(1) << 40));
    std::string huge = file;
    // With the largest 64-bit size, offset plus size wraps round to a small number, so a bounds
    // check that simply adds the two would accept it.
    huge.replace(entry + 12, 8, le64(~uint64_t(0)));
    std::string negative = file;
    // All ones less 3 is -4 when read as a signed number, an offset before the start of the file.
    negative.replace(entry + 4, 8, le64(~uint64_t(0) - 3));
    for (const std::string& damaged : { far, huge, negative }) {
        const auto bytes = bytesOf(damaged);
        const auto preset = KT_PresetFileState::vstPresetState(bytes.data(), bytes.size());
        // The list itself is intact and still counts as read; only the component it points to is
        // missing.
        EXPECT_TRUE(preset.listRead);
        EXPECT_FALSE(preset.componentChunk);
    }
    // A list offset outside the file, or a list not marked 'List', is no list.
    std::string badList = file;
    // The header keeps the list's offset at byte 40. The file's size is the first offset that lies
    // outside.
    badList.replace(40, 8, le64(file.size()));
    std::string unmarked = file;
    // Counted from the end, the list is its 4-byte mark, a 4-byte count and one 20-byte entry, so
    // the mark starts 28 bytes before the end.
    unmarked.replace(file.size() - 28, 4, "Lost");
    for (const std::string& damaged : { badList, unmarked }) {
        const auto bytes = bytesOf(damaged);
        EXPECT_FALSE(KT_PresetFileState::vstPresetState(bytes.data(), bytes.size()).listRead);
    }
    // A wrapped state shorter than the wrapper's header.
    const auto shortWrapped = bytesOf(vstPreset({ { "Comp", "VstW" + std::string(100, 'h') } }));
    // 104 bytes are less than the 176 of the wrapper's header. The chunk is still reported, with
    // componentTooShort set, so a caller can tell this from a chunk that is missing.
    const auto preset = KT_PresetFileState::vstPresetState(shortWrapped.data(), shortWrapped.size());
    EXPECT_TRUE(preset.componentChunk);
    EXPECT_TRUE(preset.componentTooShort);
    EXPECT_FALSE(preset.componentState);
}

TEST(PresetFileState, PropertyListOutcomes)
{
    struct Case {
        const char* what;
        std::string bytes;
        AUPreset::Status status;
        std::string state;
    };
    // kNoState means the list was decoded but has no data under KT_STATE; kNotDecoded means it
    // could not be parsed at all. The binary case gives its length of 30 because the state
    // contains a zero byte, where a plain literal would end.
    const Case cases[] = {
        { "state as data", auPreset("KT_STATE", "AU-STATE"), AUPreset::kFound, "AU-STATE" },
        { "no state key", auPreset("OTHER", "AU-STATE"), AUPreset::kNoState, "" },
        { "a top level that is no dictionary",
          "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>x</string></array></plist>",
          AUPreset::kNoState, "" },
        { "state of the wrong type",
          "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>KT_STATE</key><integer>3</integer></dict></plist>",
          AUPreset::kNoState, "" },
        { "cut short", "<plist><dict><key>KT_STATE</key>", AUPreset::kNotDecoded, "" },
        { "binary property list", binaryAUPreset(), AUPreset::kFound, std::string("AU-STATE\0\1\2 binary state bytes", 30) },
        { "damaged binary property list", "bplist00abc", AUPreset::kNotDecoded, "" },
    };
    for (const Case& c : cases) {
        const auto bytes = bytesOf(c.bytes);
        const AUPreset preset = KT_PresetFileState::auPresetState(bytes.data(), bytes.size());
        EXPECT_EQ(preset.status, c.status) << c.what;
        EXPECT_EQ(std::string(preset.state.begin(), preset.state.end()), c.state) << c.what;
    }
}

// Every prefix of a valid file and many files with bytes changed at random: none reads outside its bytes.
TEST(PresetFileState, DamagedFilesStayInsideTheirBytes)
{
    const std::string files[] = {
        fxp("STATE"),
        vstPreset({ { "Cont", "CTRL" }, { "Comp", "VstW" + std::string(172, 'h') + "WRAPPED" } }),
        vstPreset({ { "Comp", "abcdPLAIN" } }),
        auPreset("KT_STATE", "AU-STATE"),
        binaryAUPreset(),
    };
    // A fixed seed makes the damaged files the same in every run, so a failure can be repeated.
    std::mt19937 random(53);
    for (const std::string& file : files) {
        std::vector<std::string> damaged;
        // The prefixes run from the empty file to the one lacking just its last byte.
        for (size_t n = 0; n < file.size(); ++n)
            damaged.push_back(file.substr(0, n));
        for (int i = 0; i < 300; ++i) {
            std::string d = file;
            // Gives one to four changes. They may hit the same byte or write the value already
            // there, so a copy can differ in fewer places.
            const int changes = 1 + int(random() % 4);
            for (int k = 0; k < changes; ++k)
                d[random() % d.size()] = char(random() % 256);
            damaged.push_back(d);
        }
        // Every damaged file goes through all three readers, so each of them also meets the
        // formats it does not expect.
        for (const std::string& d : damaged) {
            const auto bytes = bytesOf(d);
            const uint8_t* begin = bytes.data();
            const uint8_t* end = begin + bytes.size();
            // An empty range that sits exactly at the end is accepted, since it covers no byte.
            const auto inside = [&](const KT_PresetFileState::Range& r) {
                return r.data >= begin && r.data + r.size <= end;
            };
            if (const auto state = KT_PresetFileState::fxpState(begin, bytes.size())) {
                EXPECT_TRUE(inside(*state));
            }
            const auto preset = KT_PresetFileState::vstPresetState(begin, bytes.size());
            if (preset.componentChunk) {
                EXPECT_TRUE(inside(*preset.componentChunk));
            }
            if (preset.componentState) {
                EXPECT_TRUE(inside(*preset.componentState));
            }
            // The result is not looked at; the call is made for its reads, which the address
            // sanitizer watches.
            KT_PresetFileState::auPresetState(begin, bytes.size());
        }
    }
}

} // namespace
