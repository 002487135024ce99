/*
 * Exercises a running KT_ParaMan from outside: values, texts, lock messages, names and program
 * changes go in, and the results are read back from the core, from the calls and storage the test
 * module records, or from captured log text. The fixture adds one module with its parameters, then
 * creates and engages the engine. Parameters are addressed by a global index in which the core's
 * own come first, so a module's local index is converted before each use. The last two tests do
 * without the fixture: one calls the static text conversion, the other builds its own engine.
 */
#include "KT_ParaMan.h"
#include "LogCapture.h"
#include "CoreTestEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// An engine with one module "Delay: Delay": float "Time" (smoothed), integer "Mode" (0x80), text "Name",
// a reference parameter "Link" and a meter "Level".
class AccessTest : public testing::Test {
protected:
    // The parameters are added before create and engage, which build the core's table from them.
    // Each add returns the local index that global() converts later.
    void SetUp() override
    {
        CoreTestModule& m = engine.addModule("Delay: Delay");
        time = m.add(makeParam("Time", "Time", 1, 0, 1000, 250, 0x2 | 0x4));
        mode = m.add(makeParam("Mode", "Mode", 0, 0, 3, 1, 0x4 | 0x80));
        name = m.add(makeParam("Name", "Name", 0x604, 0, 64, 0, 0));
        level = m.add(makeParam("Level", "Level", 3, 0, 1, 0, 0));
        engine.create();
        engine.engage();
        core = engine.core.get();
        module = engine.modules[0];
    }
    // Module 0 is the core itself, so the one added module is number 1.
    int global(int i) const { return engine.globalIndex(1, i); }

    // Members are destroyed in reverse order, so home, declared first, outlives the engine.
    TempHome home;
    CoreTestEngine engine;
    KT_ParaMan* core = nullptr;
    CoreTestModule* module = nullptr;
    int time = 0, mode = 0, name = 0, level = 0;
};

} // namespace

TEST_F(AccessTest, RevisionAlwaysHoldsTheBuildRevision)
{
    const int rev = engine.coreIndex(KT_CoreParams::Rev);
    {
        // The inner scope ends this capture before the next one starts, so the search for a
        // missing message below cannot hit this text.
        LogCapture log;
        core->setParam(rev, false, 15000, 48000);
        EXPECT_NE(log.take().find("Preset for rev 15000 loaded into rev 16742, Revision"), std::string::npos);
    }
    EXPECT_EQ(core->getParameterValue(rev, false), 16742);
    LogCapture log;
    core->setParam(rev, false, 17000, 48000);
    EXPECT_EQ(log.take().find("Preset for rev"), std::string::npos);
    EXPECT_EQ(core->getParameterValue(rev, false), 16742);
}

TEST_F(AccessTest, IntegersRoundHalfUpAndClampIntoRange)
{
    struct Case {
        float given;
        int32_t stored;
    };
    // Mode ranges from 0 to 3. 2.5 becomes 3, where rounding half to even would give 2; 7 and -3
    // lie outside and end at 3 and 0.
    const Case cases[] = { { 2.5f, 3 }, { -0.5f, 0 }, { 1.49f, 1 }, { 7.0f, 3 }, { -3.0f, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        core->setParam(global(mode), false, c.given, 48000);
        EXPECT_EQ(module->storedInt(mode), c.stored);
        EXPECT_EQ(core->getParameterValue(global(mode), false), float(c.stored));
        ASSERT_FALSE(module->setCalls.empty());
        // The module hears its local index and the value already rounded and clamped: 3 for the
        // first case, not 2.5.
        EXPECT_EQ(module->setCalls.back(), std::make_pair(mode, float(c.stored)));
    }
}

TEST_F(AccessTest, NaNNeverReachesTheModule)
{
    core->setParam(global(mode), true, 2, 48000);
    // Counted after a valid change to 2, so an equal count below means that neither NaN led to a
    // call.
    const size_t calls = module->setCalls.size();
    LogCapture log;
    core->setParam(global(mode), true, std::numeric_limits<float>::quiet_NaN(), 48000);
    core->setParam(global(time), true, std::numeric_limits<float>::quiet_NaN(), 48000);
    EXPECT_NE(log.take().find("ALERT! NAN passed"), std::string::npos);
    EXPECT_EQ(module->setCalls.size(), calls);
    EXPECT_EQ(module->storedInt(mode), 2);
    EXPECT_FALSE(std::isnan(module->storedFloat(time)));
    EXPECT_FALSE(std::isnan(core->getParameterValue(global(time), false)));
}

TEST_F(AccessTest, MetersAndDataAndUnknownIndicesAreRefused)
{
    LogCapture log;
    core->setParam(global(level), false, 0.5f, 48000);
    core->setParam(global(name), false, 1, 48000);
    core->setParam(-1, false, 1, 48000);
    // Indices start at 0, so the count itself is the first index past the end.
    core->setParam(core->getParameterCount(), false, 1, 48000);
    const std::string text = log.take();
    EXPECT_NE(text.find("KT_ParaMan::setParam k_meter " + std::to_string(global(level)) + " Level"), std::string::npos);
    EXPECT_NE(text.find("Can't set Parmeter with ID -1"), std::string::npos);
    EXPECT_EQ(module->storedFloat(level), 0.0f);
    // A plain number must not get into a text parameter; its storage word stays 0.
    EXPECT_EQ(module->storage[size_t(name)], 0u);
}

TEST_F(AccessTest, TextParametersAreMeasuredWithinTheirCapacity)
{
    // The maximum of 64 includes the terminator, so 63 characters fit and 64 do not. A length of 0
    // leaves it to the core to find the end of the text within that capacity.
    const std::string fits(63, 'a');
    EXPECT_EQ(core->setParameterValueComplex(global(name), fits.c_str(), 0), 1);
    EXPECT_EQ(std::string(module->data[name].data()), fits);
    EXPECT_EQ(core->setParameterValueComplex(global(name), "ab", 0), 1);
    // The shorter text must bring its own terminator, or the rest of the 63 letters would still
    // follow it.
    EXPECT_EQ(std::string(module->data[name].data()), "ab");

    const std::string tooLong(64, 'b');
    LogCapture log;
    EXPECT_EQ(core->setParameterValueComplex(global(name), tooLong.c_str(), 0), 0);
    EXPECT_NE(log.take().find("text too long for Name (64)"), std::string::npos);
    // A given length bounds the measurement: 10 bytes without a terminator are refused.
    LogCapture second;
    EXPECT_EQ(core->setParameterValueComplex(global(name), tooLong.c_str(), 10), 0);
    EXPECT_NE(second.take().find("text too long for Name (10)"), std::string::npos);
    // The text set before the two refusals is intact, so a refused text is not copied even in
    // part.
    EXPECT_EQ(std::string(module->data[name].data()), "ab");
    LogCapture third;
    EXPECT_EQ(core->setParameterValueComplex(global(name), nullptr, 0), 0);
    EXPECT_NE(third.take().find("KT_ParaMan::setParameterValueComplex with NULL data"), std::string::npos);
}

TEST_F(AccessTest, LockMessagesSetAndClearTheLockFlag)
{
    const int target = global(time);
    LogCapture log;
    core->receiveCom("lock Parameter", std::to_string(target).c_str());
    EXPECT_TRUE(core->getParamInfo(target)->flags & 0x800);
    EXPECT_NE(log.take().find("locked Time"), std::string::npos);
    // An empty text, a non-number, a negative and a far too high index: none names the locked
    // parameter, so its flag has to stay.
    for (const char* text : { "", "x", "-3", "99999" }) {
        core->receiveCom("unlock Parameter", text);
        EXPECT_TRUE(core->getParamInfo(target)->flags & 0x800) << text;
    }
    core->receiveCom("unlock Parameter", std::to_string(target).c_str());
    EXPECT_FALSE(core->getParamInfo(target)->flags & 0x800);
}

TEST_F(AccessTest, ModulesAndParametersAreFoundByNameExactlyThenLoosely)
{
    EXPECT_EQ(core->findModuleIndex("Delay"), 1);
    // The core module is called "PCore: Core", so here the part after the colon matches.
    EXPECT_EQ(core->findModuleIndex("Core"), 0);
    // From here the match is loose: a stray underscore or an extra word still leads to module 1,
    // while an unknown name gives -1.
    EXPECT_EQ(core->findModuleIndex("De_lay"), 1);
    EXPECT_EQ(core->findModuleIndex("Delay Extra"), 1);
    EXPECT_EQ(core->findModuleIndex("Reverb"), -1);
    EXPECT_EQ(core->findModuleIndex("Current"), -1);
    EXPECT_EQ(core->findModuleIndex("Selected"), -1);
    // "Selected" is resolved through this core parameter, which is why it gave -1 just before and
    // gives 1 now.
    core->setParam(engine.coreIndex(KT_CoreParams::SelMod), true, 1, 48000);
    EXPECT_EQ(core->findModuleIndex("Selected"), 1);

    EXPECT_EQ(core->findParameterIndex(1, "Mode"), global(mode));
    EXPECT_EQ(core->findParameterIndex(1, "Time"), global(time));
    EXPECT_EQ(core->findParameterIndex(1, "T ime"), global(time));
    EXPECT_EQ(core->findParameterIndex(1, "Nothing"), -1);
    EXPECT_EQ(core->findParameterIndex(0, "Revision"), engine.coreIndex(KT_CoreParams::Rev));
    EXPECT_EQ(core->findParameterIndex(7, "Time"), -1);
}

TEST_F(AccessTest, ValueNamesOfTheCoreListsAndOfModules)
{
    // The return value is the number of names and the list comes back through the pointer, so with
    // a count of 9 the valid entries are 0 to 8.
    const KT_NameCell* names = nullptr;
    EXPECT_EQ(core->getValueStrings(engine.coreIndex(KT_CoreParams::ChLay), &names), 9);
    EXPECT_STREQ(names[8].text, "mono-surround");
    EXPECT_EQ(core->getValueStrings(engine.coreIndex(KT_CoreParams::SurrO), &names), 3);
    EXPECT_EQ(core->getValueStrings(engine.coreIndex(KT_CoreParams::SBase), &names), 24);
    EXPECT_STREQ(names[4].text, "1/4");
    EXPECT_EQ(core->getValueStrings(engine.coreIndex(KT_CoreParams::MidiL), &names), 8);
    EXPECT_STREQ(names[7].text, "fineSelected");
    EXPECT_EQ(core->getValueStrings(engine.coreIndex(KT_CoreParams::Arch), &names), 1);
    EXPECT_STREQ(names[0].text, "Mac x64");
    EXPECT_EQ(core->getValueStrings(engine.coreIndex(KT_CoreParams::HashSh), &names), 1);
    EXPECT_EQ(std::string(names[0].text).size(), 10u);
    EXPECT_EQ(core->getValueStrings(engine.coreIndex(KT_CoreParams::CtrlA), &names), 120);
    // The 120 names belong to the values 0 to 119; the list and the maximum have to change
    // together.
    EXPECT_EQ(core->getParamInfo(engine.coreIndex(KT_CoreParams::CtrlA))->max, 119);
    EXPECT_EQ(core->getValueStrings(engine.coreIndex(KT_CoreParams::Swing), &names), 0);
    EXPECT_EQ(core->getValueStrings(-4, &names), 0);
    // Mode has four values, yet the count is 2: it comes from the module's own list, not from the
    // parameter's range.
    module->valueNames = { { "a" }, { "b" } };
    EXPECT_EQ(core->getValueStrings(global(mode), &names), 2);
}

TEST_F(AccessTest, CoreReactionsReachTheEngine)
{
    core->setParam(engine.coreIndex(KT_CoreParams::CtrlA), false, 7, 48000);
    ASSERT_FALSE(engine.notifications.empty());
    EXPECT_EQ(engine.notifications.back(), std::make_pair(8, 0));

    // The command is two 32-bit words, 8 bytes. The second word picks the action, here 1 to learn
    // and below 4 to clear; the first carries the parameter, 12.
    const int32_t learn[2] = { 12, 1 };
    EXPECT_EQ(core->setParameterValueComplex(engine.coreIndex(KT_CoreParams::MidiC), learn, 8), 1);
    const int32_t clear[2] = { 0, 4 };
    core->setParameterValueComplex(engine.coreIndex(KT_CoreParams::MidiC), clear, 8);
    // size() is unsigned, so with fewer than two calls the subtraction below would wrap to a huge
    // index.
    ASSERT_GE(engine.calls.size(), 2u);
    EXPECT_EQ(engine.calls[engine.calls.size() - 2], "setMidiLearnParameter 12");
    EXPECT_EQ(engine.calls.back(), "clearMidiAssigns");
    LogCapture log;
    const int32_t tooBig[3] = { 1, 2, 3 };
    EXPECT_EQ(core->setParameterValueComplex(engine.coreIndex(KT_CoreParams::MidiC), tooBig, 12), 0);
    EXPECT_NE(log.take().find("ALERT! PARAMAN COMPLEX PARAM TOO BIG (12 - 8) - PCore: Core MIDI Learn Cmd"),
              std::string::npos);

    engine.notifications.clear();
    core->setParameterValueComplex(engine.coreIndex(KT_CoreParams::PFile), "song.z2i", 0);
    EXPECT_EQ(engine.notifications, (std::vector<std::pair<int, int>> { { 2, 0 } }));
    // While this is set, a file name is taken without a notification, so the list keeps its single
    // entry.
    core->mLoading = true;
    core->setParameterValueComplex(engine.coreIndex(KT_CoreParams::PFile), "other.z2i", 0);
    EXPECT_EQ(engine.notifications.size(), 1u);
}

TEST_F(AccessTest, ProgramChangesAreAnnouncedUnlessQuiet)
{
    core->setProgram(5, false);
    EXPECT_EQ(engine.messages.back(), 99);
    EXPECT_EQ(engine.info.currentProgram, 5);
    engine.messages.clear();
    // Program 5 is already current and 6 is set quietly, so neither is announced, though the
    // program does move to 6.
    core->setProgram(5, false);
    core->setProgram(6, true);
    EXPECT_TRUE(engine.messages.empty());
    EXPECT_EQ(core->getProgram(), 6);
    // The announcement also works inwards: message 99 with value 9 sets the program.
    core->receiveMessage(nullptr, 99, 9, nullptr);
    EXPECT_EQ(core->getProgram(), 9);
}

TEST(ParaManText, LegacyTextIsConvertedAndCutToTheCapacity)
{
    char text[8] = "caf\x8e";
    text[3] = char(0x8e); // Mac OS Roman e acute
    text[4] = 0;
    KT_ParaMan::convertTextToUTF8(text, 8, 1);
    EXPECT_STREQ(text, "caf\xc3\xa9");
    // The converted text would need 2 + 2 + 1 = 5 bytes and the buffer has 4. The accented letter
    // is dropped whole, since one half of its two bytes would be invalid UTF-8.
    char small[4] = { 'a', 'b', char(0x8e), 0 };
    KT_ParaMan::convertTextToUTF8(small, 4, 1);
    EXPECT_STREQ(small, "ab");
}

// The core module is a module of the tree like any other: it answers to its name and kind, and reaches the
// other modules through the tree.
TEST(CoreModuleInTree, ReactionsReachTheOwningModuleThroughTheTree)
{
    TempHome home;
    CoreTestEngine engine;
    CoreTestModule& m = engine.addModule("Dly: Delay");
    const int mode = m.add(makeParam("Mode", "Mode", 0, 0, 3, 1, 0x4 | 0x80));
    const int algo = m.add(makeParam("Algo", "Algorithm", 0, 0, 3, 0, 0x4 | 0x20));
    KT_ParaMan& core = engine.create();
    EXPECT_STREQ(core.getName(), "PCore: Core");
    EXPECT_STREQ(core.getShortName(), "PCore");
    EXPECT_TRUE(core.flags & KT_AudioObject::kKindCoreParameters);
    EXPECT_EQ(core.getNumParameters(false), core.getNumOwnParameters());
    engine.engage();
    EXPECT_EQ(m.getModuleIndex(), 1);
    // The module's parameters start right behind the core's own, so a global index is that base
    // plus the local index.
    EXPECT_EQ(m.getParameterBase(), core.getNumOwnParameters());
    EXPECT_EQ(core.paramStruct, reinterpret_cast<uint8_t*>(core.getBlock()));

    // The module's reaction gets the sample rate in whole Hz; a change of its process makes the module
    // announce it with message 16.
    core.setParam(engine.globalIndex(1, mode), false, 2, 48000.4f);
    ASSERT_FALSE(m.setCalls.empty());
    EXPECT_EQ(m.setCalls.back(), std::make_pair(mode, 2.0f));
    EXPECT_EQ(m.lastExtra, 48000);
    // Emptied so that the comparison below proves exactly one message, caused by Algo, whose flags
    // include the 0x20 that Mode lacks.
    engine.messages.clear();
    core.setParam(engine.globalIndex(1, algo), false, 3, 48000);
    EXPECT_EQ(engine.messages, std::vector<int> { KT_AudioObject::kMessageProcessFunction });
}
