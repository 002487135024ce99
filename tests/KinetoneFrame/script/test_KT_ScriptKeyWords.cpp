/*
 * Checks how scripts reach modules and parameters by dotted names, using a small engine that the
 * fixture's constructor fills. Most tests compile and run a script, then read its variables back
 * with f and i and look at engine.values for what was stored. Others call the keyword manager
 * directly, which has to apply the same rules without a script. engine.writes records the writes
 * that got through, so refused ones show as missing entries.
 */
#include "ScriptFixture.h"

#include <limits>

/** Core, Delay, two numbered delays and an oscillator with a parameter series. */
class ObjectAccessTest : public ScriptTest {
protected:
    // The order of these calls is part of the tests. Modules are numbered from 0 as they are
    // added, so Delay is 1 and Osc is 4, and the parameters run through all modules, with Page at
    // 0 and Regeneration at 1. Something inserted in between shifts the numbers expected below.
    ObjectAccessTest()
    {
        engine.addModule("PCore", "Core");
        engine.addParameter("Page", KT_parameter::kKindInteger, 0, 10, 0);
        engine.addModule("Delay", "Delay");
        regeneration = engine.addParameter("Regeneration", KT_parameter::kKindContinuous, 0, 1, 0.25f);
        engine.addParameter("Mode", KT_parameter::kKindInteger, 0, 4, 1);
        engine.addParameter("Meter", KT_parameter::kKindMeter, 0, 1, 0);
        // Continuous like Regeneration, but with an extra last argument; the tests expect a
        // script's write to it to be dropped.
        engine.addParameter("Locked", KT_parameter::kKindContinuous, 0, 1, 0, 0x100);
        engine.addModule("D1", "Delay1");
        delay1Time = engine.addParameter("Time", KT_parameter::kKindContinuous, 0, 100, 10);
        engine.addModule("D2", "Delay2");
        delay2Time = engine.addParameter("Time", KT_parameter::kKindContinuous, 0, 100, 20);
        engine.addModule("Osc", "Osc");
        // Wave and Pad alternate, so the Wave parameters sit two places apart and Osc.Wave[3]
        // can't be found by adding 2 to the place of Wave1. Each Wave holds its own number, which
        // shows which one a read has hit.
        for (int k = 1; k <= 4; ++k) {
            engine.addParameter(("Wave" + std::to_string(k)).c_str(), KT_parameter::kKindContinuous, 0, 8, float(k));
            engine.addParameter(("Pad" + std::to_string(k)).c_str(), KT_parameter::kKindContinuous, 0, 8, 0);
        }
        depth = engine.addParameter("Depth", KT_parameter::kKindContinuous, -5, 5, 1);
        // The name has a space; a script reaches it as Osc.Depth.Fine.
        engine.addParameter("Depth Fine", KT_parameter::kKindContinuous, 0, 1, 0.75f);
        engine.modSources = {"LFO", "Envelope"};
    }
    int regeneration = 0, delay1Time = 0, delay2Time = 0, depth = 0;
};

TEST_F(ObjectAccessTest, DottedNamesReadAndWriteParameters)
{
    // Each value is read before it is written, so r and m keep the old 0.25 and 1 while the engine
    // ends with the new values. Mode was added right after Regeneration, hence the index
    // regeneration + 1.
    ASSERT_EQ(run("float r = Delay.Regeneration; Delay.Regeneration = 0.75; int m = Delay.Mode; Delay.Mode = 3.7;"), 0);
    EXPECT_FLOAT_EQ(f("r"), 0.25f);
    EXPECT_FLOAT_EQ(engine.values[size_t(regeneration)], 0.75f);
    EXPECT_EQ(i("m"), 1);
    EXPECT_FLOAT_EQ(engine.values[size_t(regeneration) + 1], 3.0f); // an integer parameter takes an int
    ASSERT_EQ(run("float lo = Osc.Depth.min; float hi = Osc.Depth.max; float fine = Osc.Depth.Fine; int id = "
                  "Osc.Depth.id; int mid = Osc.Depth.moduleID;"),
              0);
    EXPECT_FLOAT_EQ(f("lo"), -5.0f);
    EXPECT_FLOAT_EQ(f("hi"), 5.0f);
    EXPECT_FLOAT_EQ(f("fine"), 0.75f);
    EXPECT_EQ(i("id"), depth);
    EXPECT_EQ(i("mid"), 4);
}

TEST_F(ObjectAccessTest, ModuleArraysSeriesAndGlobals)
{
    // Indexes 0 and 1 both lead to Delay1, and 2 leads to Delay2. An index with no module behind
    // it reads as 0 and is no error.
    ASSERT_EQ(run("float t0 = Delay[0].Time; float t1 = Delay[1].Time; float t2 = Delay[2].Time; float t3 = Delay[3].Time;"),
              0);
    EXPECT_FLOAT_EQ(f("t0"), 10.0f);
    EXPECT_FLOAT_EQ(f("t1"), 10.0f);
    EXPECT_FLOAT_EQ(f("t2"), 20.0f);
    EXPECT_FLOAT_EQ(f("t3"), 0.0f); // no third delay
    // The index is a variable here, so the module is chosen while the script runs; with k = 2 the
    // first delay has to keep its 10.
    ASSERT_EQ(run("int k = 2; Delay[k].Time = 55; float w = Osc.Wave[3];"), 0);
    EXPECT_FLOAT_EQ(engine.values[size_t(delay2Time)], 55.0f);
    EXPECT_FLOAT_EQ(engine.values[size_t(delay1Time)], 10.0f);
    EXPECT_FLOAT_EQ(f("w"), 3.0f); // Wave3: first count 4, stride 2
    ASSERT_EQ(run("int n = Global.numModules; int p = Global.numParameters; float g = Global.Parameter[1]; "
                  "float none = Global.Parameter[999]; int mp = Module[1].numParameters; int act = Module[1].active; "
                  "int pid = Module[4].Parameter[8].id;"),
              0);
    EXPECT_EQ(i("n"), 5);
    EXPECT_EQ(i("p"), int(engine.params.size()));
    EXPECT_FLOAT_EQ(f("g"), 0.25f);
    EXPECT_FLOAT_EQ(f("none"), 0.0f);
    // Delay has Regeneration, Mode, Meter and Locked.
    EXPECT_EQ(i("mp"), 4);
    EXPECT_EQ(i("act"), 1);
    // Four Wave and Pad pairs take places 0 to 7 of the module, which leaves 8 for Depth.
    EXPECT_EQ(i("pid"), depth);
    // A parameter name the module lacks fails the block, unlike the index 999 above, which gives
    // 0.
    EXPECT_EQ(run("float x = Module[1].Gain;"), -68);
}

TEST_F(ObjectAccessTest, ScriptsCannotStoreNaNOrInfinityOrWriteUnwritableKinds)
{
    // Five writes, none of which may arrive: three values that are not finite, a meter, and the
    // locked parameter. The script still ends with 0, because a dropped write does not fail the
    // block.
    const std::string log = runLogged("Delay.Regeneration = 0.0 / 0; Delay.Regeneration = ln(-1); "
                                      "Delay.Regeneration = 1.0 / 0; Delay.Meter = 0.5; Delay.Locked = 0.5;");
    EXPECT_EQ(machine->lastResult(), 0);
    EXPECT_TRUE(engine.writes.empty());
    EXPECT_FLOAT_EQ(engine.values[size_t(regeneration)], 0.25f);
    EXPECT_NE(log.find("is not a finite number"), std::string::npos);
    EXPECT_FALSE(keywords->setObjectValue("Delay.Regeneration", std::numeric_limits<float>::quiet_NaN()));
    EXPECT_TRUE(engine.writes.empty());
}

TEST_F(ObjectAccessTest, LookupsByNameReportFailure)
{
    // The value -7 marks out as untouched: after the failing lookups below it must still be there,
    // so a caller's default survives a failure.
    float out = -7.0f;
    EXPECT_TRUE(keywords->getObjectValue("Delay.Regeneration", &out));
    EXPECT_FLOAT_EQ(out, 0.25f);
    EXPECT_TRUE(keywords->getObjectValue("Osc.Depth.max", &out));
    EXPECT_FLOAT_EQ(out, 5.0f);
    // The engine has two modulation sources, LFO and Envelope. count gives 2, and a source's name
    // gives its position from 0, so Envelope is 1.
    EXPECT_TRUE(keywords->getObjectValue("Modulator.count", &out));
    EXPECT_FLOAT_EQ(out, 2.0f);
    EXPECT_TRUE(keywords->getObjectValue("Modulator.Envelope", &out));
    EXPECT_FLOAT_EQ(out, 1.0f);
    out = -7.0f;
    EXPECT_FALSE(keywords->getObjectValue("Nowhere.Regeneration", &out));
    EXPECT_FALSE(keywords->getObjectValue("Delay.Nothing", &out));
    EXPECT_FALSE(keywords->getObjectValue("Modulator.Nothing", &out));
    EXPECT_FALSE(keywords->getObjectValue("Delay.Parameter0", &out));
    EXPECT_FLOAT_EQ(out, -7.0f);

    EXPECT_TRUE(keywords->setObjectValue("Delay.Mode", 3.7f));
    EXPECT_FLOAT_EQ(engine.values[size_t(regeneration) + 1], 3.0f);
    EXPECT_FALSE(keywords->setObjectValue("Nowhere.Mode", 1.0f));
    EXPECT_FALSE(keywords->setObjectValue("Delay.Nothing", 1.0f));
    EXPECT_FALSE(keywords->setObjectValue("Delay.Meter", 1.0f));
    EXPECT_FALSE(keywords->setObjectValue("Delay.Mode.Sub", 1.0f));
    EXPECT_FALSE(keywords->callObjectMethod("Delay.Mode.reset", nullptr, 0));
    // Of all the calls above just the write to Mode got through; the refused ones left no record.
    EXPECT_EQ(engine.writes.size(), 1u);
}

TEST_F(ObjectAccessTest, NameSegmentsAreBounded)
{
    // Nine parts, one more than the eight that splitName stores.
    const std::string log = runLogged("float x = A.b.c.d.e.f.g.h.i;");
    EXPECT_EQ(machine->lastResult(), KT_MachineCompiler::kErrNameTooDeep);
    // A 31-character part plus the "@" of its index is longer than a segment: refused, not cut.
    const std::string part(31, 'q');
    EXPECT_EQ(run("float y = " + part + "[1].Time;"), -68);
    LogCapture capture;
    // Ten parts go into eight places: the result stays 8, and i and j each cause one "Eeeek" line.
    // The last place ends up with "j" and not "h", since later parts overwrite it.
    EXPECT_EQ(keywords->splitName("a.b.c.d.e.f.g.h.i.j"), 8);
    const std::string dots = capture.take();
    size_t count = 0;
    for (size_t at = dots.find("Eeeek"); at != std::string::npos; at = dots.find("Eeeek", at + 1))
        ++count;
    EXPECT_EQ(count, 2u);
    EXPECT_STREQ(keywords->segment(7), "j");
}
