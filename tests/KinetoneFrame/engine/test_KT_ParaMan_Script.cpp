#include "CoreTestEngine.h"
#include "KT_MachineCompiler.h"
#include "KT_ParaMan.h"
#include "KT_ScriptKeyWords.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// PCore and four modules: "Delay: Delay" (smoothed Regeneration, integer Mode, a meter), two numbered delays
// "Dl1: Delay1" and "Dl2: Delay2" with a Time each, and "Osc: Osc" with a series Wave1 to Wave3 and an
// envelope source.
class CoreScriptTest : public testing::Test {
protected:
    void SetUp() override
    {
        CoreTestModule& delay = engine.addModule("Delay: Delay");
        regeneration = delay.add(makeParam("Regen", "Regeneration", 1, 0, 1, 0.25f, 0x2 | 0x4));
        mode = delay.add(makeParam("Mode", "Mode", 0, 0, 3, 1, 0x4));
        delay.add(makeParam("Meter", "Meter", 3, 0, 1, 0));
        engine.addModule("Dl1: Delay1").add(makeParam("Time", "Time", 1, 0, 100, 10));
        engine.addModule("Dl2: Delay2").add(makeParam("Time", "Time", 1, 0, 100, 20));
        CoreTestModule& osc = engine.addModule("Osc: Osc");
        for (int k = 1; k <= 3; ++k)
            osc.add(makeParam(("W" + std::to_string(k)).c_str(), ("Wave" + std::to_string(k)).c_str(), 1, 0, 8,
                              float(k)));
        KT_ModSourceInfo env {};
        std::strcpy(env.name, "Env");
        env.kind = 1;
        env.available = 1;
        osc.sources.push_back(env);
        engine.create();
        engine.engage();
        core = engine.core.get();
        machine = std::make_unique<KT_MachineCompiler>();
        machine->init(core->getKeyWords());
    }
    void TearDown() override { machine.reset(); }

    int run(const std::string& text)
    {
        machine->compileAndRun(text.c_str(), 1, 0);
        return machine->lastResult();
    }
    float value(int module, int i) { return core->getParameterValue(engine.globalIndex(module, i), false); }

    TempHome home;
    CoreTestEngine engine;
    KT_ParaMan* core = nullptr;
    std::unique_ptr<KT_MachineCompiler> machine;
    int regeneration = 0, mode = 0;
};

} // namespace

TEST_F(CoreScriptTest, ScriptsReadAndWriteParametersThroughTheCoreModule)
{
    ASSERT_NE(core->getKeyWords(), nullptr);
    ASSERT_EQ(run("float r = Delay.Regeneration; Delay.Regeneration = 0.75; Delay.Mode = 2.7; "
                  "float hi = Delay.Regeneration.max; int id = Delay.Mode.id;"),
              0);
    EXPECT_FLOAT_EQ(machine->floatValue("r", -1), 0.25f);
    EXPECT_FLOAT_EQ(machine->floatValue("hi", -1), 1.0f);
    EXPECT_EQ(machine->intValue("id", -1), engine.globalIndex(1, mode));
    EXPECT_FLOAT_EQ(value(1, regeneration), 0.75f);
    // The module's storage holds what the core module wrote: the integer truncated by the script, stored as int.
    EXPECT_EQ(engine.modules[0]->storedInt(mode), 2);
    EXPECT_FLOAT_EQ(value(1, mode), 2.0f);

    // The checked path clamps, and a value that is not a number never reaches it.
    ASSERT_EQ(run("Delay.Regeneration = 7; Delay.Regeneration = 0.0 / 0;"), 0);
    EXPECT_FLOAT_EQ(value(1, regeneration), 1.0f);
}

TEST_F(CoreScriptTest, ModuleArraysSeriesAndGlobalsResolveOverTheEngine)
{
    ASSERT_EQ(run("float t1 = Delay[1].Time; float t2 = Delay[2].Time; float t3 = Delay[3].Time; "
                  "Delay[2].Time = 55; float w = Osc.Wave[3]; int n = Global.numModules; "
                  "int p = Global.numParameters; int mp = Module[4].numParameters;"),
              0);
    EXPECT_FLOAT_EQ(machine->floatValue("t1", -1), 10.0f);
    EXPECT_FLOAT_EQ(machine->floatValue("t2", -1), 20.0f);
    EXPECT_FLOAT_EQ(machine->floatValue("t3", -1), 0.0f); // there is no third delay
    EXPECT_FLOAT_EQ(value(3, 0), 55.0f);
    EXPECT_FLOAT_EQ(value(2, 0), 10.0f);
    EXPECT_FLOAT_EQ(machine->floatValue("w", -1), 3.0f);
    EXPECT_EQ(machine->intValue("n", -1), 5);
    EXPECT_EQ(machine->intValue("p", -1), core->getParameterCount());
    EXPECT_EQ(machine->intValue("mp", -1), 3);
}

TEST_F(CoreScriptTest, TheCoreModuleAnswersAsCoreOnly)
{
    ParamKeyWords& keywords = *core->getKeyWords();
    const int page = engine.coreIndex(KT_CoreParams::PAGE);
    const std::string name = std::string("Core.") + core->getParamInfo(page)->longName;
    float out = -1;
    EXPECT_TRUE(keywords.getObjectValue(name.c_str(), &out));
    EXPECT_FLOAT_EQ(out, core->getParameterValue(page, false));
    EXPECT_FALSE(keywords.getObjectValue(("P" + name).c_str(), &out));
    EXPECT_NE(run("float x = P" + name + ";"), 0);
}

TEST_F(CoreScriptTest, DirectAccessByNameClearsThePendingMarkAndFindsSources)
{
    ParamKeyWords& keywords = *core->getKeyWords();
    const int index = engine.globalIndex(1, regeneration);
    core->getParamInfo(index)->flags |= KT_parameter::kPending;
    EXPECT_TRUE(keywords.setObjectValue("Delay.Regeneration", 0.5f));
    EXPECT_EQ(core->getParamInfo(index)->flags & KT_parameter::kPending, 0u);
    EXPECT_FLOAT_EQ(value(1, regeneration), 0.5f);
    EXPECT_FALSE(keywords.setObjectValue("Delay.Meter", 0.5f));

    float out = -1;
    EXPECT_TRUE(keywords.getObjectValue("Modulator.count", &out));
    EXPECT_FLOAT_EQ(out, float(core->getNumModSources()));
    EXPECT_TRUE(keywords.getObjectValue("Modulator.Env", &out));
    EXPECT_FLOAT_EQ(out, 1.0f);
    EXPECT_FALSE(keywords.getObjectValue("Modulator.Nothing", &out));

    core->setReadPosition(42);
    EXPECT_EQ(keywords.getReadPosition(), 42);
    keywords.setReadPosition(7);
    EXPECT_EQ(core->getReadPosition(), 7);
}
