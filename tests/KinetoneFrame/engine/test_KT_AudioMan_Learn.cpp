// MIDI learn and assignments of an engaged small product: learning a controller (once, 14-bit pairs within
// 10 ms of render time), the assignment modes and controller types moving their parameters, controller
// pages and their navigation, and the assignment file written by the engine timer, never by the learning
// call itself.
#include "EngagedSmallProduct.h"

#include "KT_InstanceRecs.h"
#include "KT_MIDIAssign.h"
#include "KT_ParaMan.h"
#include "KT_PreferencesAudio.h"
#include "KT_ProcessInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

using Assign = MidiAssignMap::Assign;

class Learn : public EngagedSmallProduct {
protected:
    void SetUp() override
    {
        EngagedSmallProduct::SetUp();
        map = engine->getInstanceRecord()->preferences->getMidiAssignMap();
        ASSERT_NE(map, nullptr);
        mode = engine->param("Gain", "Mode");
        engine->setHostCallback(recordHostCall, &calls);
        engine->getProcessInfo()->sampleRate = 48000.0f;
    }
    void core(const char* name, float value) { engine->setParameterValue(engine->param("PCore", name), false, value); }
    Assign& add(int controller, int parameter, int assignMode, int type, int page = 0, int pageBound = 0)
    {
        Assign a {};
        a.controller = uint8_t(controller);
        a.parameter = parameter;
        a.mode = uint8_t(assignMode);
        a.controllerType = uint8_t(type);
        a.page = uint8_t(page);
        a.pageBound = uint8_t(pageBound);
        map->addAssign(a);
        return map->getAssigns()[map->getNumberOfMIDIassigns() - 1];
    }
    /** Level (0..2) after a 14-bit number. */
    static float levelOf(int number) { return 2.0f * float(number) / 16128.0f; }

    MidiAssignMap* map = nullptr;
    int mode = -1;
    HostCalls calls;
};

TEST_F(Learn, AControllerIsLearnedOnceAndMovesItsParameterAtOnce)
{
    core("MidiL", 1);
    core("MidiT", 2);
    engine->setMidiLearnParameter(level);
    engine->midiLearn(0, 7, 100, 0);
    ASSERT_EQ(map->getNumberOfMIDIassigns(), 1);
    const Assign& a = map->getAssigns()[0];
    EXPECT_EQ(a.channel, 1);
    EXPECT_EQ(a.controller, 7);
    EXPECT_EQ(a.parameter, level);
    EXPECT_EQ(a.mode, 1);
    EXPECT_EQ(a.page, 0);
    EXPECT_EQ(a.controllerType, 2);
    EXPECT_EQ(a.pageBound, 0);
    EXPECT_FLOAT_EQ(levelNow(), levelOf(100 * 128)); // the learning message itself
    EXPECT_EQ(calls.count(KT_HostCode::kParameterChanged), 1);

    engine->midiLearn(0, 7, 63, 0);
    EXPECT_FLOAT_EQ(levelNow(), levelOf(63 * 128));
    engine->midiLearn(0, 8, 63, 0); // learning is over: nothing new
    EXPECT_EQ(map->getNumberOfMIDIassigns(), 1);
    engine->midiLearn(3, 7, 20, 0); // another channel does not match
    EXPECT_FLOAT_EQ(levelNow(), levelOf(63 * 128));

    // The assignment file is the engine timer's work, not the audio thread's.
    const std::filesystem::path file = engine->getMidiAssignPath();
    EXPECT_FALSE(std::filesystem::exists(file));
    engine->timerTick();
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(Learn, TheSameLearnTwiceAddsOneRecord)
{
    core("MidiL", 1);
    core("MidiT", 2);
    engine->setMidiLearnParameter(level);
    engine->midiLearn(0, 7, 10, 0);
    engine->setMidiLearnParameter(level);
    LogCapture log;
    engine->midiLearn(0, 7, 10, 0);
    EXPECT_NE(log.take().find("MIDI assign not added because controller is already used"), std::string::npos);
    EXPECT_EQ(map->getNumberOfMIDIassigns(), 1);
}

TEST_F(Learn, SeveralTargetsAndALearnModeOfNone)
{
    core("MidiL", 0);
    engine->setMidiLearnParameter(level);
    engine->midiLearn(0, 7, 10, 0);
    EXPECT_EQ(map->getNumberOfMIDIassigns(), 0); // mode 0 learns nothing, and the target is used up
    core("MidiL", 1);
    engine->midiLearn(0, 7, 10, 0);
    EXPECT_EQ(map->getNumberOfMIDIassigns(), 0);

    engine->setMidiLearnParameter(level);
    engine->addMidiLearnParameter(mode);
    engine->addMidiLearnParameter(-1);
    engine->midiLearn(0, 9, 10, 0);
    ASSERT_EQ(map->getNumberOfMIDIassigns(), 2);
    EXPECT_EQ(map->getAssigns()[0].parameter, level);
    EXPECT_EQ(map->getAssigns()[1].parameter, mode);
}

TEST_F(Learn, APartnerWithinTenMillisecondsMakesA14BitAssignment)
{
    core("MidiL", 1);
    core("MidiT", 2);
    engine->setMidiLearnParameter(level);
    engine->midiLearn(0, 1, 64, 0);
    engine->midiLearn(0, 33, 5, 0); // same render time
    ASSERT_EQ(map->getNumberOfMIDIassigns(), 1);
    EXPECT_EQ(map->getAssigns()[0].controllerType, 3);

    // The high half keeps the low bits, the low half only sets them.
    engine->midiLearn(0, 1, 64, 0);
    engine->midiLearn(0, 33, 5, 0);
    EXPECT_FLOAT_EQ(levelNow(), levelOf(64 * 128 + 5));
    engine->midiLearn(0, 1, 32, 0);
    EXPECT_FLOAT_EQ(levelNow(), levelOf(32 * 128 + 5));
}

TEST_F(Learn, APartnerAfterTenMillisecondsOfRenderTimeClosesTheWindow)
{
    core("MidiL", 1);
    core("MidiT", 2);
    engine->setMidiLearnParameter(level);
    engine->midiLearn(0, 1, 64, 0);
    engine->getProcessInfo()->renderedBlocks += 31; // 31 x 16 samples at 48 kHz: 10.3 ms
    LogCapture log;
    engine->midiLearn(0, 33, 5, 0);
    EXPECT_NE(log.take().find("stop waiting for 14 bit cc"), std::string::npos);
    EXPECT_EQ(map->getAssigns()[0].controllerType, 2);
}

TEST_F(Learn, AnEncoderStepsAWholeValueEveryTenTicks)
{
    add(20, mode, 1, 0); // Mode: integer 0..3
    for (int i = 0; i < 9; ++i)
        engine->midiLearn(0, 20, 1, 0);
    EXPECT_FLOAT_EQ(engine->getParameterValue(mode, false), 0.0f);
    engine->midiLearn(0, 20, 1, 0);
    EXPECT_FLOAT_EQ(engine->getParameterValue(mode, false), 1.0f);
    for (int i = 0; i < 10; ++i)
        engine->midiLearn(0, 20, 127, 0); // one tick down each
    EXPECT_FLOAT_EQ(engine->getParameterValue(mode, false), 0.0f);
}

TEST_F(Learn, ModesAndTypesMoveTheirParameter)
{
    struct Case {
        int assignMode;
        int type;
        float start;
        int value;
        float expected;
    };
    const Case cases[] = {
        { 1, 2, 0.0f, 126, 2.0f },                  // a 7-bit controller reaches the maximum at 126
        { 1, 2, 0.0f, 127, 2.0f },                  // and stays there
        { 2, 2, 0.2f, 64, 1.2f },                   // whole steps from the current value
        { 3, 2, 1.3f, 50, 1.0f + 0.39f },           // fine: the fraction of a whole step
        { 1, 1, 1.0f, 66, 1.0f },                   // Encoder64: +2 ticks, under a whole step
        { 5, 0, 1.0f, 3, 1.3f },                    // semitone steps of 0.1 on an encoder
        { 8, 2, 0.5f, 100, 0.5f },                  // "page" moves nothing
        { 15, 2, 0.5f, 100, 0.5f },                 // nor does a mode without a name
        { 1, 7, 0.5f, 100, 0.5f },                  // nor an unknown controller type
    };
    for (const Case& c : cases) {
        map->setNumberOfMIDIassigns(0);
        add(30, level, c.assignMode, c.type);
        engine->setParameterValue(level, false, c.start);
        engine->midiLearn(0, 30, c.value, 0);
        EXPECT_NEAR(levelNow(), c.expected, 1e-5) << "mode " << c.assignMode << " type " << c.type;
    }
}

TEST_F(Learn, SelectedModesFollowTheLastTouchedParameter)
{
    add(40, -1, 6, 2); // "selected"
    engine->setParameterValue(mode, false, 0.0f);
    engine->midiLearn(0, 40, 127, 0);
    EXPECT_FLOAT_EQ(engine->getParameterValue(mode, false), 3.0f);
}

TEST_F(Learn, ReservedControllersNeverLearnNorMoveAssignments)
{
    core("MidiL", 1);
    core("MidiT", 2);
    add(64, level, 1, 2);
    add(123, level, 1, 2);
    engine->setParameterValue(level, false, 0.5f);
    engine->setMidiLearnParameter(mode);
    for (int controller : { 0, 64, 123 })
        engine->midiLearn(0, controller, 90, 0);
    EXPECT_EQ(engine->getMidiBank(), 90);
    EXPECT_EQ(map->getNumberOfMIDIassigns(), 2);
    EXPECT_FLOAT_EQ(levelNow(), 0.5f);
    engine->midiLearn(0, 5, 90, 0); // still armed
    EXPECT_EQ(map->getNumberOfMIDIassigns(), 3);
}

TEST_F(Learn, PageBoundAssignmentsActOnTheirPageAndOthersSelectIt)
{
    engine->setPage(1);
    Assign& bound = add(50, level, 1, 2, 2, 1);
    engine->setParameterValue(level, false, 0.5f);
    engine->midiLearn(0, 50, 100, 0);
    EXPECT_FLOAT_EQ(levelNow(), 0.5f);
    EXPECT_EQ(engine->getPage(), 1);

    bound.pageBound = 0;
    calls.list.clear();
    engine->midiLearn(0, 50, 100, 0);
    EXPECT_EQ(engine->getPage(), 2);
    EXPECT_FLOAT_EQ(levelNow(), levelOf(100 * 128));
    EXPECT_FLOAT_EQ(engine->getParameterValue(engine->param("PCore", "PAGE"), false), 2.0f);
    EXPECT_EQ(calls.count(KT_HostCode::kPageChanged), 1);

    calls.list.clear();
    engine->setPage(2);
    EXPECT_TRUE(calls.list.empty());
}

TEST_F(Learn, PageNavigationGoesToTheNeighbours)
{
    const std::string text = "// Global MidiCC Map\n\n\nPage1:One, 0, 2, 0, 0\nPage2:Two, 1, 0, 3, 0\n";
    MidiAssignMap::parseMidiAssignText(text.c_str(), text.size(), map, engine.get());
    ASSERT_EQ(map->getNumberOfPages(), 2);
    add(21, -1, 11, 2); // "pageLeft"
    add(22, -1, 12, 2); // "pageRight"
    add(23, -1, 13, 2); // "pageUp"
    engine->setPage(1);
    LogCapture log;
    engine->midiLearn(0, 22, 127, 0);
    EXPECT_EQ(engine->getPage(), 2);
    EXPECT_NE(log.take().find("we are at page 'One' going RIGHT to 2"), std::string::npos);
    engine->midiLearn(0, 22, 0, 0); // a release moves nothing
    EXPECT_EQ(engine->getPage(), 2);
    engine->midiLearn(0, 23, 127, 0);
    EXPECT_EQ(engine->getPage(), 3);
    engine->midiLearn(0, 21, 127, 0); // page 3 has no record: page 1
    EXPECT_EQ(engine->getPage(), 1);
    engine->midiLearn(0, 21, 127, 0); // no left neighbour: page 1
    EXPECT_EQ(engine->getPage(), 1);
}

TEST_F(Learn, RemovingAndClearingAssignmentsSavesThem)
{
    add(60, level, 1, 2);
    add(61, mode, 1, 2);
    add(62, level, 1, 2);
    engine->removeMidiAssign(level);
    ASSERT_EQ(map->getNumberOfMIDIassigns(), 1);
    EXPECT_EQ(map->getAssigns()[0].parameter, mode);
    EXPECT_TRUE(std::filesystem::exists(engine->getMidiAssignPath()));
    engine->clearMidiAssigns();
    EXPECT_EQ(map->getNumberOfMIDIassigns(), 0);
}

} // namespace
