/*
 * Drives the main circuit through a rig with one process, one engine and one module, and checks
 * its parameters, controller smoothing, modulation sources and rendering. Controller moves arrive
 * as MIDI fields or through setController, and a render then writes them out as the 16 positions
 * of a modulation section. The rig's buffer-section message puts the first section at 1, so
 * controller n appears in section n + 1. A render collects the active modules into the rig's slot
 * before it calls the function stored there.
 */
#include "EngineFixtures.h"
#include "KT_MainLoopCircuit.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Members are built in declaration order, and the engine takes process.info, so process has to
// come first. The destructor body deletes main before the members go, so the circuit is torn down
// while engine and process still exist.
struct MainRig {
    TestProcess process;
    TestEngine engine { process.info.get() };
    KT_MainLoopCircuit* main;
    TestModule* module;
    TreeMemory memory;
    KT_ModuleSlot own {};

    MainRig()
        : main(new KT_MainLoopCircuit(&engine, "main: Main Output", 2, 0))
    {
        engine.root = main;
        module = new TestModule(&engine, "m: M", 2);
        main->add(module);
        int sections = 1;
        main->receiveMessage(nullptr, KT_AudioObject::kMessageBufferSections, 0, &sections);
        memory.engage(main, process.info.get());
        own = rootSlot(main, process.info.get());
    }
    ~MainRig() { delete main; }
    void render(int start, int count)
    {
        main->collectActiveModules(&own, process.info.get());
        own.processFunction(&start, &count, &own, process.info.get());
    }
    // A section is 16 floats long, so section 2 starts at float 32.
    const float* section(int s) const { return process.modulation + 16 * s; }
};

TEST(MainCircuit, OwnParametersComeBeforeTheCircuits)
{
    MainRig rig;
    EXPECT_EQ(rig.main->getNumOwnParameters(), 3);
    EXPECT_EQ(rig.main->numParameters, 3);
    EXPECT_STREQ(rig.main->getOwnParameterInfo(0)->shortName, "BsOp");
    EXPECT_EQ(rig.main->getOwnParameterInfo(1)->flags, 0x403u);
    EXPECT_STREQ(rig.main->getOwnParameterInfo(2)->longName, "Randomize");
    EXPECT_EQ(rig.main->getOwnParameterInfo(3), nullptr);
    EXPECT_EQ(rig.main->getParameterPointer(0), &rig.main->outputLevel);
    // Indices past the circuit's own three run on into the module's: 3 - 3 = 0, its first info.
    EXPECT_EQ(rig.main->getParameterInfo(3), &rig.module->infos[0]);
    EXPECT_EQ(rig.main->ownValues()->firstSection, 1);
}

TEST(MainCircuit, PitchBendRampsItsSectionToTheTargetIn16StepsInMode0)
{
    MainRig rig;
    rig.process.info->midiControlSmoothing = 0;
    rig.main->receiveMidiFields(4, 0, 0, 0.0f, 1.0f);
    EXPECT_EQ(rig.main->controllers()->target[1], 1.0f);
    rig.render(0, 4);
    const float* pitch = rig.section(2); // firstSection 1 + controller 1
    // The ramp includes its end point but not its start: position 0 holds 1/16 = 0.0625 and
    // position 15 holds 1. Sixteenths have exact float values, so plain equality works.
    for (int p = 0; p < 16; ++p)
        EXPECT_EQ(pitch[p], (p + 1) / 16.0f) << p;
    EXPECT_EQ(rig.main->controllers()->current[1], 1.0f);
    EXPECT_EQ(rig.main->controllers()->slope[1], 0.0f);
    EXPECT_EQ(rig.process.current[2], 1.0f);
    EXPECT_EQ(rig.section(1)[15], 0.0f); // the modulation wheel did not move
}

TEST(MainCircuit, Mode2WritesTheTargetWhenTheRampWouldPassIt)
{
    MainRig rig;
    rig.process.info->midiControlSmoothing = 2;
    // A full move: 12 × T × d / ((1.05 − d) / 2)² over 16 positions passes the target.
    rig.main->setController(5, 0, 0, 0.0f, 1.0f);
    rig.render(0, 4);
    for (int p = 0; p < 16; ++p)
        EXPECT_EQ(rig.section(1)[p], 1.0f);

    rig.main->setController(18, 0, 0, 0.0f, 0.5f); // a smaller move ramps
    // By the formula above, d = 1 divides by 0.025² = 0.000625 and gives 19200 × T, while d = 0.5
    // divides by 0.275² = 0.075625 and gives about 79 × T. The half move is therefore still short
    // of its target after 16 positions and keeps its slope.
    rig.render(0, 4);
    EXPECT_GT(rig.section(3)[0], 0.0f);
    EXPECT_LT(rig.section(3)[15], 0.5f);
    EXPECT_NE(rig.main->controllers()->slope[2], 0.0f);
}

TEST(MainCircuit, Message32ClearsTheControllers)
{
    MainRig rig;
    rig.main->setController(19, 0, 0, 0.0f, 0.5f);
    rig.render(0, 4);
    // The clear needs no further render: target, current, the written section and process.current
    // are read back as 0 straight after it.
    rig.main->receiveMessage(nullptr, KT_AudioObject::kMessageClearControllers, 0, nullptr);
    EXPECT_EQ(rig.main->controllers()->target[3], 0.0f);
    EXPECT_EQ(rig.main->controllers()->current[3], 0.0f);
    EXPECT_EQ(rig.section(4)[15], 0.0f);
    EXPECT_EQ(rig.process.current[4], 0.0f);
}

TEST(MainCircuit, RandomizeMovesTheTreeByTheRandomPercentage)
{
    MainRig rig;
    float* values = reinterpret_cast<float*>(rig.module->paramValues);
    values[0] = 0.5f;
    values[1] = 0.5f;
    rig.main->ownValues()->random = 100.0f;
    int index = 2;
    rig.main->ownValues()->randomize = 0;
    // setParameter gets just the index, as the value already sits in ownValues(). With randomize
    // at 0 no set reaches the engine.
    rig.main->setParameter(&index, nullptr, nullptr);
    EXPECT_TRUE(rig.engine.sets.empty());

    rig.main->ownValues()->randomize = 1;
    testing::internal::CaptureStdout();
    rig.main->setParameter(&index, nullptr, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "randomizing...\n");
    EXPECT_FALSE(rig.engine.sets.empty());
    EXPECT_NE(values[0], 0.5f);
}

TEST(MainCircuit, OutputLevelAndSources)
{
    MainRig rig;
    rig.main->outputLevel = 42.0f;
    EXPECT_EQ(rig.main->getOutputLevel(), 42.0f);
    rig.main->setUnityOutput(true);
    EXPECT_EQ(rig.main->getOutputLevel(), 100.0f);

    KT_ModSourceInfo info {};
    rig.main->getModSourceInfo(1, &info);
    EXPECT_STREQ(info.name, "PitchW");
    EXPECT_EQ(info.kind, 0x50003);
    rig.main->getModSourceInfo(5, &info);
    EXPECT_STREQ(info.name, "main: Main Output 5");
    EXPECT_EQ(info.kind, 0xA0000);
    EXPECT_EQ(info.available, 1);
}

TEST(MainCircuit, RunsItsActiveModules)
{
    MainRig rig;
    rig.render(0, 4);
    EXPECT_EQ(rig.module->processCalls, 1);
    rig.main->setProcessMode(0);
    // The slot holds the function as a pointer, so the one for the new mode is fetched and stored
    // before the next render.
    rig.own.processFunction = rig.main->getProcessFunction(rig.process.info.get());
    rig.render(1, 2);
    EXPECT_EQ(rig.module->processCalls, 2);
}

} // namespace
