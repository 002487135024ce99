// The engine's state operations over an engaged small product: the state text and its cache, loading a
// state (the preset fade, a text without terminator, overlapping requests from two threads), and the preset
// name and folder kept in the core parameters.
#include "EngagedSmallProduct.h"

#include "KT_ParaMan.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Counts overlapping hits too, because each search resumes one character after the last hit: "aa"
// occurs twice in "aaa".
int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

using EngineState = EngagedSmallProduct;

TEST(EngineStateBare, FetchBeforeAnyPreparationLogsBothAlertsAndGivesNothing)
{
    TempHome home;
    defineSmallProduct();
    SmallProduct engine;
    LogCapture log;
    // Starts at a value other than zero, so the zero checked below must have been written by the
    // call.
    int length = 99;
    EXPECT_EQ(engine.fetchStateInfo(length), nullptr);
    EXPECT_EQ(length, 0);
    const std::string out = log.take();
    EXPECT_NE(out.find("stateInfoCachePhase not 1 during fetch"), std::string::npos);
    EXPECT_NE(out.find("stateInfoCache was empty during fetchStateInfo"), std::string::npos);
}

TEST(EngineStateBare, StateBeforeEngageIsAnError)
{
    TempHome home;
    defineSmallProduct();
    SmallProduct engine;
    int length = 0;
    try {
        // The call has to throw here: FAIL() would otherwise end the test. Another exception type
        // would pass by the handler and fail the test as well.
        engine.getStateInfo(length, false, nullptr);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "ParameterInterface was NULL. Cannot get state info.");
    }
}

TEST_F(EngineState, HeaderIsTheFirstLine)
{
    const std::string text = state(true, "#pgm=Lead");
    // rfind with position 0 can match at the start only, so this tests a prefix: header first, the
    // product line directly after it, each ended by a newline.
    EXPECT_EQ(text.rfind("#pgm=Lead\n#KT=Brindlesky\n", 0), 0u);
    EXPECT_EQ(state().rfind("#KT=Brindlesky\n", 0), 0u);
}

TEST_F(EngineState, PrepareThenFetchGivesTheStateAndASecondFetchIsLogged)
{
    const std::string expected = state(true, "#hdr");
    const int prepared = engine->prepareStateInfo("#hdr");
    // The returned length leaves out the terminator; the fetch below checks that a zero byte
    // follows the counted characters.
    EXPECT_EQ(prepared, int(expected.size()));
    int length = 0;
    const char* fetched = engine->fetchStateInfo(length);
    ASSERT_NE(fetched, nullptr);
    EXPECT_EQ(std::string(fetched, size_t(length)), expected);
    EXPECT_EQ(fetched[length], '\0');

    // Fetched once: a second fetch is logged and hands out the same block again.
    LogCapture log;
    // The same address and length come back, so the earlier fetch neither freed the block nor
    // emptied it. The count is one because the capture began after the regular fetch.
    int again = 0;
    EXPECT_EQ(engine->fetchStateInfo(again), fetched);
    EXPECT_EQ(again, length);
    EXPECT_EQ(count(log.take(), "stateInfoCachePhase not 1 during fetch"), 1);
}

TEST_F(EngineState, SecondPreparationIsLoggedOnceAndReplacesTheFirst)
{
    engine->prepareStateInfo(nullptr);
    // The value changes between the two preparations, so a text kept from the first one would
    // differ from the state compared at the end.
    engine->setParameterValue(level, false, 1.75f);
    LogCapture log;
    engine->prepareStateInfo(nullptr);
    EXPECT_EQ(count(log.take(), "stateInfoCachePhase not 0 during prepare"), 1);
    int length = 0;
    const char* fetched = engine->fetchStateInfo(length);
    ASSERT_NE(fetched, nullptr);
    EXPECT_EQ(std::string(fetched, size_t(length)), state(true));
}

TEST_F(EngineState, LoadingAStateRestoresItsValuesAndStartsTheFadeIn)
{
    engine->setParameterValue(level, false, 0.25f);
    const std::string saved = state();
    // Moves the value away from the saved 0.25; finding 0.25 again after the load then shows that
    // the text was applied.
    engine->setParameterValue(level, false, 1.5f);
    engine->setStateInfo(saved.data(), int(saved.size()), false);
    EXPECT_FLOAT_EQ(engine->getParameterValue(level, false), 0.25f);
    EXPECT_EQ(engine->getPresetFadeStage(), 1);
}

TEST_F(EngineState, TextWithoutTerminatorIsReadToItsLength)
{
    engine->setParameterValue(level, false, 0.5f);
    std::string saved = state();
    // Without this change the parameter would already hold 0.5 and the check at the end would pass
    // even if nothing were loaded.
    engine->setParameterValue(level, false, 1.5f);
    // What follows the given length must not be read: a further parameter line that would set 2.
    std::string padded = saved + "\nGain:Level=2.0\n";
    std::vector<char> bytes(padded.begin(), padded.end()); // no terminator
    // The buffer goes on past the length passed here. Reading up to saved.size() gives 0.5, while
    // reading further would reach the appended line and give 2.
    engine->setStateInfo(bytes.data(), int(saved.size()), false);
    EXPECT_FLOAT_EQ(engine->getParameterValue(level, false), 0.5f);
}

TEST_F(EngineState, NegativeOrMissingDataLoadsNothing)
{
    engine->setParameterValue(level, false, 1.5f);
    const std::string saved = state();
    // Both requests carry no usable text, one through a negative length and one through a null
    // pointer with a positive length. Neither may change the value 1.5, yet the fade stage is 1
    // afterwards, just as after a real load.
    engine->setStateInfo(saved.data(), -5, false);
    engine->setStateInfo(nullptr, 100, false);
    EXPECT_FLOAT_EQ(engine->getParameterValue(level, false), 1.5f);
    EXPECT_EQ(engine->getPresetFadeStage(), 1);
}

TEST_F(EngineState, ReloadKeepsTheValues)
{
    engine->setParameterValue(level, false, 0.75f);
    engine->reloadState();
    EXPECT_FLOAT_EQ(engine->getParameterValue(level, false), 0.75f);
}

TEST_F(EngineState, RequestsOfTwoThreadsEachGetTheWholeState)
{
    // A host thread and an editor bridge asking at the same time (one with a header) while a third loads.
    const std::string plain = state();
    const std::string headed = state(true, "#bridge");
    std::atomic<int> bad { 0 };
    // The text is copied from pointer and length at once, before the yield gives the other threads
    // a turn. A block overwritten or freed by another request would show as a difference.
    // Mismatches go into an atomic counter because two threads run this lambda.
    auto ask = [&](bool withHeader) {
        for (int i = 0; i < 150; ++i) {
            int length = 0;
            const char* text = engine->getStateInfo(length, withHeader, withHeader ? "#bridge" : nullptr);
            const std::string got(text, size_t(length));
            std::this_thread::yield();
            if (got != (withHeader ? headed : plain))
                ++bad;
        }
    };
    std::thread host(ask, false);
    std::thread bridge(ask, true);
    // Loads the very state the engine already has, so the two expected texts stay valid however
    // the threads interleave.
    std::thread loader([&] {
        for (int i = 0; i < 50; ++i)
            engine->setStateInfo(plain.data(), int(plain.size()), false);
    });
    // The threads use locals of this test by reference, so they must end before those locals do,
    // and before the counter is read.
    host.join();
    bridge.join();
    loader.join();
    EXPECT_EQ(bad.load(), 0);
}

// One stored preset file name and what the two getters make of it. The size is the one passed to
// getPresetName and includes the terminator, so 4 leaves room for three characters.
struct NameCase {
    const char* stored;
    int size;
    const char* name;     // getPresetName
    const char* fileName; // getPresetFileName
};

TEST_F(EngineState, PresetNamesDropTheirExtensionAndPlaceholdersAreInitialize)
{
    // Stripping ".z2i" leaves nothing, so the name becomes the placeholder while the file name
    // stays as stored. An extension such as ".wav" is kept. The small size cuts the name alone:
    // "abcdef" gives "abc" but keeps its full file name, and the placeholder itself is cut to
    // "ini".
    const NameCase cases[] = {
        { "Foo.z2i", 64, "Foo", "Foo.z2i" },
        { "Bar.aupreset", 64, "Bar", "Bar.aupreset" },
        { "Pad.nksfx", 64, "Pad", "Pad.nksfx" },
        { "Tape.wav", 64, "Tape.wav", "Tape.wav" },
        { ".z2i", 64, "initialize", ".z2i" },
        { "..x", 64, "initialize", "initialize" },
        { ".ab", 64, ".ab", ".ab" },
        { ".", 64, "initialize", "initialize" },
        { "", 64, "initialize", "initialize" },
        { "abcdef", 4, "abc", "abcdef" },
        { "", 4, "ini", "initialize" },
    };
    for (const NameCase& c : cases) {
        engine->setPresetFileName(c.stored);
        char buffer[64];
        // With the buffer full of 'x', the string comparison succeeds only if the call writes the
        // terminator itself.
        std::memset(buffer, 'x', sizeof buffer);
        engine->getPresetName(buffer, c.size);
        EXPECT_STREQ(buffer, c.name) << c.stored;
        EXPECT_EQ(engine->getPresetFileName(), c.fileName) << c.stored;
    }
}

TEST_F(EngineState, SetPresetNameStoresItWithoutExtensionAndCutToCapacity)
{
    // The extension is gone from the file name as well, so it was dropped before storing;
    // setPresetFileName, in contrast, stores it.
    engine->setPresetName("Bar.fxp");
    EXPECT_EQ(engine->getPresetFileName(), "Bar");
    const std::string longName(100, 'n');
    engine->setPresetName(longName.c_str());
    EXPECT_EQ(engine->getPresetFileName(), std::string(63, 'n'));
    // The text has 104 characters and is cut to 63, so the extension is lost with the tail.
    engine->setPresetFileName(longName + ".z2i");
    EXPECT_EQ(engine->getPresetFileName(), std::string(63, 'n'));
}

TEST_F(EngineState, PresetFolderIsCutToTheBuffer)
{
    const int folder = engine->param("PCore", "PFold");
    ASSERT_GE(folder, 0);
    const char path[] = "/presets/Lead";
    // The size counts the terminator: 13 characters and the zero byte make 14.
    engine->setParameterValueComplex(folder, path, int(sizeof path));
    char buffer[8];
    // Eight bytes hold seven characters and the terminator, hence "/preset" without the final "s".
    // The stored folder is untouched, as the larger buffer shows next.
    engine->getPresetFolder(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "/preset");
    char whole[64];
    engine->getPresetFolder(whole, sizeof whole);
    EXPECT_STREQ(whole, path);
}

TEST_F(EngineState, ImportIsObsolete)
{
    LogCapture log;
    engine->importStateInfo(nullptr);
    EXPECT_NE(log.take().find("Call to deprecated method KT_AudioMan::importStateInfo()"), std::string::npos);
}

} // namespace
