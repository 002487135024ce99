/*
 * Feeds damaged preset texts to core->readSetting and damaged encoded blocks to decodeBinaryChunk,
 * then checks the state left behind. mutate makes the random damage from a generator its caller
 * owns, and expectSaneValues walks the core's parameters after a reading. Each preset test keeps
 * one core for its whole run, so a text meets the values its predecessor left. What the fuzzed
 * calls print is captured and dropped.
 */
#include "PresetTextFixture.h"

#include "KT_BinaryChunk.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

// Preset text is untrusted input: hostile and randomly damaged texts must never crash the reader (the test
// build runs under AddressSanitizer and UndefinedBehaviorSanitizer) and must leave every value in range.

namespace {

const char* const kTokens[] = {
    "$$$$", "$$$$352\n", "$$$$-7\n", "$$$$99999999999\n", "#nm=", "#nv=", "#ms=", "#mv=", "#cm=Delay\n",
    "#cm=PCore\n", "#cm=Env2\n", "#lock=Delay:Mode\n", "#defaults=yes\n", "#defaults=no\n", "#Vers=FFFFFFFF\n",
    "#KT=Otherverb\n", "<?", "?>", "/*", "*/", "//", "'", "\"", "=", "\n", "\r", "\0", "?", "!", ":", "q999999999999999",
    "A2147483647", "Blob=", "Name=", "Mode=", "Src=", "Link=", "Time=", "-1", "2147483648", "1e39", "nan", "inf",
    "Delay.Time = 0.0 / 0;", "for (;;) {}", "int f() { return f(); } f();", "((((((((((", "Module[9999].Parameter[9999]",
};

// The ASSERT macros return from this function only, so callers wrap it in ASSERT_NO_FATAL_FAILURE
// to stop the test as well.
void expectSaneValues(KT_ParaMan& core)
{
    for (int i = 0; i < core.getParameterCount(); ++i) {
        const KT_parameter& p = *core.getParamInfo(i);
        const int kind = p.kind();
        // Other kinds are skipped, so the range check covers the kinds up to kKindContinuous2 plus
        // references.
        if (kind > KT_parameter::kKindContinuous2 && kind != KT_parameter::kKindReference)
            continue;
        const float v = core.getParameterValue(i, false);
        ASSERT_TRUE(std::isfinite(v)) << p.longName;
        ASSERT_GE(v, p.min) << p.longName;
        ASSERT_LE(v, p.max) << p.longName;
    }
}

std::string mutate(std::string text, std::mt19937& random)
{
    // One to eight edits, each working on the result of the one before.
    const int edits = 1 + int(random() % 8);
    for (int e = 0; e < edits; ++e) {
        // The position may equal the size: insert then appends, while erase and substr accept it
        // and take nothing.
        const size_t at = text.empty() ? 0 : random() % (text.size() + 1);
        // Values 4 and 5 both reach the default case, so about a third of the edits insert a
        // token.
        switch (random() % 6) {
        case 0: // flip a byte
            if (!text.empty())
                text[at % text.size()] = char(random());
            break;
        case 1: { // insert random bytes
            std::string bytes(random() % 16, '\0');
            for (char& c : bytes)
                c = char(random());
            text.insert(at, bytes);
            break;
        }
        case 2: // delete a range
            text.erase(at, random() % 64);
            break;
        case 3: { // duplicate a range
            // The part is copied before the insertion, so its new place may lie inside the range
            // it came from.
            const std::string part = text.substr(at, random() % 128);
            text.insert(random() % (text.size() + 1), part);
            break;
        }
        default: { // insert a token of the format
            const char* token = kTokens[random() % (sizeof kTokens / sizeof *kTokens)];
            // The "\0" entry looks empty as a C string and would insert nothing, so it is turned
            // into a string of one zero byte.
            text.insert(at, token[0] ? std::string(token) : std::string(1, '\0'));
            break;
        }
        }
    }
    return text;
}

} // namespace

TEST_F(PresetTextTest, HostileTextsAreBoundedAndLogged)
{
    const std::string deep(100000, '(');
    const std::vector<std::string> texts = {
        "",
        "$$$$2147483647\n" + std::string(60, '?') + "=0",
        "$$$$32000000\n?" + std::string(60, 'a') + "!q999999999999999=1",
        "#nm=2000000000\n#ms=LFO\n#nv=-3\n#mv=x\n#cm=Delay\nSrc=1\n",
        "#cm=Delay\n<? " + deep + " ?>\nTime=3\n",
        "#cm=Delay\n<? int f() { return f(); } f(); ?>\nTime=4\n",
        "#cm=Delay\n<? float x = 0; for (;;) { x = x + 1; } ?>\n",
        "#cm=Delay\n<? Delay.Time = ln(-1); Delay.Mode = 1.0 / 0; ?>\n",
        "#cm=Delay\nBlob=2147483647\nName=-2147483648\nLink=Delay:\nLink=:Time\nLink=none\n",
        "/*@Meta\n\nAuthor:\n'" + std::string(5000, 'x') + "'\n\nBank:\n'\\",
        "/*@meta\n\nDescription:\n'\xa5\xa5\xa5\\'\n*/\n#cm=Delay\n'" + std::string(1000, '\'') + "\n",
        "#cm=Delay\nTime=1" + std::string(100000, '0') + "\n/* never closed",
    };
    for (const std::string& t : texts) {
        // Some texts run to 100000 characters, so the trace shows just the first 60.
        SCOPED_TRACE(t.substr(0, 60));
        for (int mode = 0; mode < 3; ++mode) {
            testing::internal::CaptureStdout();
            // The length counts the terminator. The texts with an endless loop or recursion pass
            // only if this call returns.
            core->readSetting(t.c_str(), int(t.size()) + 1, mode);
            testing::internal::GetCapturedStdout();
            ASSERT_NO_FATAL_FAILURE(expectSaneValues(*core));
            EXPECT_FALSE(core->mLoading);
        }
    }
    // A length that ends before the terminator, and one without any terminator, read nothing beyond it.
    const std::string cut = "#cm=Delay\nTime=77\nMode=2\n";
    // Ten characters of "#cm=Delay\n" and seven of "Time=77" make 17, so the text ends before the
    // line break: Time is still read, and Mode is 1 because its line lies past the end.
    core->readSetting(cut.c_str(), 17, 0);
    EXPECT_FLOAT_EQ(value(g(time)), 77);
    EXPECT_FLOAT_EQ(value(g(mode)), 1);
    // The vector holds no zero byte after the last line, so the reader has just the length to stop
    // at.
    std::vector<char> unterminated(cut.begin(), cut.end());
    core->readSetting(unterminated.data(), int(unterminated.size()), 0);
    EXPECT_FLOAT_EQ(value(g(mode)), 2);
}

TEST_F(PresetTextTest, RandomlyDamagedStatesNeverCrashTheReader)
{
    setData(blob, { 1, 2, 3, 4, 5, 6 });
    setData(name, { 'a', 'b', 0 });
    set(g(link), float(g(time)));
    std::vector<std::string> seeds;
    seeds.push_back(state());
    set(engine.coreIndex(KT_CoreParams::PForm), 2);
    seeds.push_back(state());
    seeds.push_back("#cm=Delay\nTime=5\n<? float x = Delay.Time; if (x > 1) { Delay.Mode = 2; } ?>\nMode='Off'\n");
    // A fixed seed repeats the same texts on each run, so the round number in the trace identifies
    // a failing one.
    std::mt19937 random(20261214);
    for (int round = 0; round < 400; ++round) {
        const std::string text = mutate(seeds[size_t(round) % seeds.size()], random);
        const int mode = int(random() % 3);
        SCOPED_TRACE(round);
        testing::internal::CaptureStdout();
        // Inserted zero bytes can sit inside the text, so the length comes from size() and not
        // from a search for a terminator.
        core->readSetting(text.data(), int(text.size()), mode);
        testing::internal::GetCapturedStdout();
        ASSERT_NO_FATAL_FAILURE(expectSaneValues(*core));
    }
    // Whatever was read, the engine still writes a state that reads back.
    int length = 0;
    const char* written = core->getSetting(&length, true, nullptr);
    // The copy keeps the text apart from the core's own pointer while the core reads it back.
    const std::string again(written, size_t(length));
    core->readSetting(again.data(), length, 0);
    ASSERT_NO_FATAL_FAILURE(expectSaneValues(*core));
}

TEST(BinaryChunkFuzz, DamagedBlocksNeverWriteOutsideTheOutput)
{
    std::mt19937 random(99);
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> input(random() % 300);
        for (uint8_t& b : input)
            b = uint8_t(random() % 8);
        // The extra zeroed byte ends the encoded text, which is read as a C string below.
        std::vector<char> encoded(binaryChunkEncodedBound(input.size()) + 1, 0);
        encodeBinaryChunk(encoded.data(), input.data(), int(input.size()));
        // Damage draws from its own generator, so the number of draws mutate makes does not shift
        // the inputs and sizes of later rounds.
        std::mt19937 mutations(static_cast<unsigned>(round));
        std::string text = mutate(std::string(encoded.data()), mutations);
        // An edit may have inserted a zero byte; the text is cut at the first one, where a C
        // string ends.
        text.resize(std::strlen(text.c_str()));
        // Ranges from -20 to 379 regardless of the 0 to 299 input bytes, so the size asked for can
        // be too small, too large or negative.
        const int expected = int(random() % 400) - 20;
        // For an expected size of 100 the guard is byte 100 of 101; for -20 the buffer is the
        // guard alone, so no write is allowed.
        std::vector<uint8_t> output(size_t(std::max(expected, 0)) + 1, 0xA5);
        testing::internal::CaptureStdout();
        decodeBinaryChunk(output.data(), text.c_str(), expected);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(output.back(), 0xA5) << round; // one guard byte past the expected size stays untouched
    }
}
