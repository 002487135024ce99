// Engage of a small product on the real engine: identity, the tree PCore heads, numbering, the render
// block, the timer on the engaging thread, the parameter operations and teardown.
#include "SmallProduct.h"

#include "KT_InstanceRecs.h"
#include "KT_InterComObject.h"
#include "KT_ModuleInfo.h"
#include "KT_ObjectHost.h"
#include "KT_ParaMan.h"
#include "KT_StopWatch.h"

#include "LogCapture.h"
#include "PlatformRunLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <thread>

namespace {

// Gives each test a freshly engaged product with its process info at 48 kHz. The definition must
// exist before the product is constructed, and the host name and plug-in API are set before
// engage.
class Engaged : public ::testing::Test {
protected:
    void SetUp() override
    {
        defineSmallProduct();
        engine = std::make_unique<SmallProduct>();
        engine->setHostName("Live");
        engine->setPluginAPI("VST3");
        engine->engage();
        info = engine->getProcessInfo();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use info
        // without checking it.
        ASSERT_NE(info, nullptr);
        info->sampleRate = 48000.0f;
    }
    // Declared before the engine: members are destroyed in reverse order, so the temporary home
    // still exists while the engine is torn down.
    TempHome home;
    std::unique_ptr<SmallProduct> engine;
    // Owned by the engine, and therefore not to be used after the engine is gone.
    KT_ProcessInfo* info = nullptr;
};

} // namespace

TEST(AudioManEngage, ProductEngagesOnAThreadThatPumpsItsRunLoop)
{
    TempHome home;
    defineSmallProduct();
    HostCalls ticks;
    // Engage, the pumping of the run loop and disengage share this thread, because the ticks
    // arrive on the run loop of the thread that engaged.
    std::thread engaging([&] {
        SmallProduct engine;
        engine.setHostCallback(recordHostCall, &ticks);
        engine.setHostName("Live");
        engine.setPluginAPI("CLAP");
        const double engaged = platform::RunLoop::now();
        engine.engage();
        EXPECT_EQ(engine.getEngineState(), KT_AudioMan::kStateEngaged);
        const KT_ProcessDescription* config = engine.getPluginConfig();
        EXPECT_STREQ(config->name, "Brindlesky 1.0.2");
        EXPECT_STREQ(config->manufacturer, "y-zo");
        EXPECT_EQ(config->latencySamples, 16u);
        EXPECT_FALSE(config->isSynth);
        EXPECT_FALSE(config->hasModSources);
        // Parameters are set up after the modules exist and before they are initialised. Product
        // code that hooks into these steps depends on that order.
        EXPECT_EQ(engine.order, (std::vector<std::string> { "createModules", "setupParameters", "initModules" }));

        // The first tick at once, then one every 50 ms: a busy machine makes them late, never early.
        const double deadline = engaged + 60;
        while (ticks.count(KT_HostCode::kTimerTick) < 8 && platform::RunLoop::now() < deadline)
            platform::RunLoop::current().runFor(0.05, platform::RunLoopMode::Default);
        const double elapsed = platform::RunLoop::now() - engaged;
        const int n = ticks.count(KT_HostCode::kTimerTick);
        EXPECT_GE(n, 8);
        // For 0.42 s the limit is 1 + 8 = 9 ticks. More would mean that the timer fires early or
        // twice.
        EXPECT_LE(n, 1 + int(elapsed / 0.05)) << "after " << elapsed << " s";
        engine.disengage();
        // Long enough for two more ticks, so a timer that outlived disengage would change the
        // count.
        platform::RunLoop::current().runFor(0.12, platform::RunLoopMode::Default);
        EXPECT_EQ(ticks.count(KT_HostCode::kTimerTick), n);
    });
    engaging.join();
}

TEST(AudioManEngage, AnInstrumentDefinitionMakesASynthWithSources)
{
    TempHome home;
    // The definition type alone decides this; the product class is the same as in the other tests.
    defineSmallProduct(KT_PluginDefinition::kInstrument);
    SmallProduct engine;
    engine.engage();
    EXPECT_TRUE(engine.getPluginConfig()->isSynth);
    EXPECT_TRUE(engine.getPluginConfig()->hasModSources);
}

TEST_F(Engaged, TreeStartsWithPCoreAndItsMessageModule)
{
    KT_AudioObject* main = engine->getMainCircuit();
    ASSERT_NE(main, nullptr);
    EXPECT_STREQ(main->getName(), "main: Main Output");
    KT_AudioObject* first = main->getFirstChildModule();
    ASSERT_NE(first, nullptr);
    // PCore is at once the first child of the main circuit, the parameter manager and the preset
    // target. Its own first child is the message module.
    EXPECT_EQ(first, static_cast<KT_AudioObject*>(engine->getParaMan()));
    EXPECT_EQ(engine->getPresetTarget(), first);
    ASSERT_NE(first->getFirstChildModule(), nullptr);
    EXPECT_STREQ(first->getFirstChildModule()->getName(), "iCom: InterCom");
    EXPECT_EQ(engine->getInterCom(), first->getFirstChildModule());

    // main, PCore, iCom, Gain, Env, Alt: numbered in tree order, each in the module table and its record.
    ASSERT_EQ(engine->getNumModules(), 6);
    EXPECT_EQ(info->numModules, 6);
    for (int i = 0; i < 6; ++i) {
        ASSERT_NE(engine->getModule(i), nullptr) << i;
        EXPECT_EQ(engine->getModule(i)->getModuleIndex(), i);
        EXPECT_EQ(engine->getModuleInfo(i)->moduleIndex, i);
    }
    // 6 is one past the last module and -1 is below the first. Both give null instead of reading
    // outside the table.
    EXPECT_EQ(engine->getModuleInfo(6), nullptr);
    EXPECT_EQ(engine->getModuleInfo(-1), nullptr);
    EXPECT_STREQ(engine->getModuleName(3), "Gain: Gain");
    EXPECT_EQ(engine->getModuleName(9), nullptr);
    // "none", the main circuit's four controllers and ADSR1.
    EXPECT_EQ(engine->getNumModSources(), 6);
    EXPECT_EQ(engine->getStopWatch() != nullptr, true);
    // The module table in the process info has the same numbering as the engine, so Gain is found
    // at index 3 in both.
    EXPECT_EQ(info->modules[3], engine->gain);
    EXPECT_FLOAT_EQ(info->QuartersPerBar, 4.0f);
    EXPECT_DOUBLE_EQ(info->tempo, 120.0);
    EXPECT_EQ(info->midiControlSmoothing, 1); // "SmoothMidiCtrls" LIGHT
    EXPECT_EQ(info->Version, 0x10002);
}

// The process info and the buffers after it lie in one block. The distances checked here are the
// region sizes, so a change to one region has to be followed by the expected numbers.
TEST_F(Engaged, RenderBlockRegionsFollowEachOtherInOrder)
{
    const auto* base = reinterpret_cast<const uint8_t*>(info);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(base) % 16, 0u);
    const auto* sections = reinterpret_cast<const uint8_t*>(info->freeModulationSection);
    EXPECT_GE(sections, base + sizeof(KT_ProcessInfo));
    // The first region starts at most 15 bytes after the structure, which leaves room for padding
    // up to the next 16-byte boundary.
    EXPECT_LT(sections, base + sizeof(KT_ProcessInfo) + 16);
    const float* circuit = info->circuitInputBlock;
    const float* channels = info->channelBlock;
    // sections x 16 floats, then the 2 x 192-float work buffer, the 4 x 64-float circuit block, the 2 x 256
    // channel block.
    EXPECT_EQ(circuit - info->freeModulationSection, 16 * info->numSections + 2 * 192);
    EXPECT_EQ(channels - circuit, 4 * 64);
    EXPECT_EQ(info->channelCapacity, 2);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(engine->gain->paramValues) % 16, 0u);
    // Parameter values come after the channel block, which ends 2 x 256 = 512 floats after its
    // start.
    EXPECT_GT(static_cast<const void*>(engine->gain->paramValues), static_cast<const void*>(channels + 2 * 256));
}

TEST_F(Engaged, IntegerParametersRoundHalvesUpAndShowTheirNamesAsAList)
{
    const int mode = engine->param("Gain", "Mode");
    ASSERT_GE(mode, 0);
    EXPECT_EQ(engine->getParamInfo(mode)->unit, 10);
    struct Case {
        float in, held;
    };
    // 2.5 rounds up to 3. -2.5 is below the range and is held as the minimum 0, 7 is held as the
    // maximum 3, and 1.49 rounds down to 1.
    for (const Case& c : { Case { 2.5f, 3.0f }, Case { -2.5f, 0.0f }, Case { 1.49f, 1.0f }, Case { 7.0f, 3.0f } }) {
        engine->setParameterValue(mode, false, c.in);
        EXPECT_EQ(engine->getParameterValue(mode, false), c.held) << c.in;
    }
    // Integer parameters are stored as 32-bit integers, not floats, so the memory is read as
    // int32_t. The last case, 7, left 3 there.
    EXPECT_EQ(*reinterpret_cast<int32_t*>(engine->gain->paramValues + 4), 3);
    EXPECT_EQ(engine->getLastTouchedParameter(), mode);
}

TEST_F(Engaged, SetValueChecksIndexNaNAndRange)
{
    const int level = engine->param("Gain", "Level");
    // Valid indices run from 0 to count - 1, so count is the first one to be refused.
    const int count = engine->getNumParameters(false);
    LogCapture log;
    engine->setParameterValue(count, false, 1.0f);
    engine->setParameterValue(level, false, std::numeric_limits<float>::quiet_NaN());
    // A read with an unknown index is logged and gives 0, which alone cannot be told from a real
    // value of 0.
    EXPECT_EQ(engine->getParameterValue(count, false), 0.0f);
    EXPECT_EQ(engine->getParamInfo(-1), nullptr);
    const std::string text = log.take();
    EXPECT_NE(text.find("ALERT! KT_AudioMan::setParameterValue - Something is requesting unknown ParamInfo "
                        + std::to_string(count)),
              std::string::npos);
    EXPECT_NE(text.find("ALERT! NAN passed to setParameterValue for id: " + std::to_string(level)), std::string::npos);
    EXPECT_NE(text.find("ALERT! KT_AudioMan::getParameterValue - Something is requesting unknown ParamInfo"),
              std::string::npos);
    EXPECT_NE(text.find("ALERT! Something is requesting unknown ParamInfo -1 (773)"), std::string::npos);
    // The refused NaN has left Level at its earlier value.
    EXPECT_FLOAT_EQ(engine->getParameterValue(level, false), 1.0f);

    // Level runs from 0 to 2: 5 is limited to 2, a normalised 0.25 becomes 0.5, and a normalised
    // 1.5 is limited to the top, again 2.
    engine->setParameterValue(level, false, 5.0f);
    EXPECT_FLOAT_EQ(engine->getParameterValue(level, false), 2.0f);
    engine->setParameterValueNormalized(level, false, 0.25f);
    EXPECT_FLOAT_EQ(engine->getParameterValue(level, false), 0.5f);
    engine->setParameterValueNormalized(level, false, 1.5f);
    EXPECT_FLOAT_EQ(engine->getParameterValue(level, false), 2.0f);

    // Meters are never set from outside; their values are the engine's.
    const int meter = engine->param("PCore", "outPeak");
    ASSERT_GE(meter, 0);
    // The write is ignored and the meter keeps reading -100.
    engine->setParameterValue(meter, false, 3.0f);
    EXPECT_FLOAT_EQ(engine->getParameterValue(meter, false), -100.0f);
}

TEST_F(Engaged, PublishedIndicesMapBothWays)
{
    const int published = engine->getNumParameters(true);
    ASSERT_GT(published, 0);
    // Some parameters are internal and have no published index, so the two counts differ and the
    // index spaces must not be mixed.
    EXPECT_LT(published, engine->getNumParameters(false));
    const int level = engine->param("Gain", "Level");
    const int p = engine->getPublishedIndex(level);
    ASSERT_GE(p, 0);
    EXPECT_EQ(engine->getInternalIndex(p), level);
    // Both index spaces lead to the same parameter record, not to copies. The flag argument says
    // which space the index belongs to.
    EXPECT_EQ(engine->getParamInfo(p, true), engine->getParamInfo(level, false));
    // Written through the published index and read back through the internal one.
    engine->setParameterValue(p, true, 0.75f);
    EXPECT_FLOAT_EQ(engine->getParameterValue(level, false), 0.75f);
    // The provider interface gives the real value.
    KT_IParameterProvider* provider = engine.get();
    EXPECT_FLOAT_EQ(provider->getParameterValue(level, false), 0.75f);
    EXPECT_EQ(provider->getNumPublishedParameters(true), published);
    // The published count is one past the last published index, and it maps to -1.
    EXPECT_EQ(engine->getInternalIndex(published), -1);
}

TEST_F(Engaged, DataParametersGoThroughPCore)
{
    const int text = engine->param("Gain", "Text");
    // The size of 6 includes the terminating zero after the five letters.
    engine->setParameterValueComplex(text, "hello", 6);
    EXPECT_STREQ(static_cast<const char*>(engine->getParameterValueComplex(text)), "hello");
    // Level holds a number, not data, so asking for its data gives null.
    EXPECT_EQ(engine->getParameterValueComplex(engine->param("Gain", "Level")), nullptr);
    LogCapture log;
    engine->setParameterValueComplex(-1, "x", 2);
    EXPECT_NE(log.take().find("ALERT! KT_AudioMan::setParameterValueComplex - Something is requesting unknown ParamInfo -1"),
              std::string::npos);
}

TEST_F(Engaged, ModulesAndParametersAreFoundByTheirNames)
{
    // A module answers to the part of its name before the colon and to its other names. Other and
    // Alt both mean module 5, while the shortened Oth matches nothing, since names are compared
    // whole.
    EXPECT_EQ(engine->findModuleIndex("Gain"), 3);
    EXPECT_EQ(engine->findModuleIndex("Other"), 5);
    EXPECT_EQ(engine->findModuleIndex("Alt"), 5);
    EXPECT_EQ(engine->findModuleIndex("Oth"), -1);
    EXPECT_EQ(engine->findModuleInfo("Other"), engine->getModuleInfo(5));
    // An empty name finds no module.
    EXPECT_EQ(engine->findModuleInfo(""), nullptr);
    EXPECT_EQ(engine->findModuleInfoByFullName("Aliased"), engine->getModuleInfo(5));
    EXPECT_EQ(engine->findModule("Other"), engine->getModule(5));
    EXPECT_EQ(engine->findModule("Gain: Gain"), engine->gain);
    EXPECT_EQ(engine->findModule("Nobody"), nullptr);

    EXPECT_NE(engine->findParameter("PCore", "PFile"), nullptr);
    // Searched without a module name; the match lies in module 3, Gain.
    EXPECT_EQ(engine->findParameterByName("Mode")->moduleIndex, 3);
    const KT_parameter* level = engine->findParameter(3, "Level");
    ASSERT_NE(level, nullptr);
    // The second argument counts within the module, while the result is an index over the whole
    // engine. Place 0 in Gain is Level, and place 7 does not exist.
    EXPECT_EQ(engine->findParameterIndex(3, 0), level->ParamID);
    EXPECT_EQ(engine->findParameterIndex(3, 7), -1);
    LogCapture log;
    // An unknown module returns null without a log line. A known module with an unknown parameter
    // is logged, as the checks on the text show.
    EXPECT_EQ(engine->findParameter("Nobody", "Level"), nullptr);
    EXPECT_EQ(engine->findParameter("Gain", "Volume"), nullptr);
    EXPECT_EQ(engine->getParameterID("Gain", "Volume"), -1);
    const std::string text = log.take();
    EXPECT_EQ(text.find("Nobody"), std::string::npos);
    EXPECT_NE(text.find("ALERT! KT_AudioMan::findParameter can't find Gain:Volume"), std::string::npos);
    EXPECT_NE(text.find("ALERT: can't find param Gain Volume"), std::string::npos);
}

TEST_F(Engaged, ModulationSourcesAreFoundByTheirAliases)
{
    const int adsr = engine->findModule("Env")->firstModSource;
    // Index 0 is "none" and 1 to 4 belong to the main circuit, so the envelope's source comes
    // fifth after "none".
    EXPECT_EQ(adsr, 5);
    EXPECT_EQ(engine->getModSourceIndex("ADSR1"), adsr);
    EXPECT_EQ(engine->getModSourceIndex("Env1"), adsr);
    // A name that is not found gives 0, the index of "none", so the caller cannot tell a failed
    // search from a wish for no source.
    EXPECT_EQ(engine->getModSourceIndex("Env2"), 0);
    EXPECT_EQ(engine->getModSourceIndex("nothing"), 0);
}

// Before engage there are no tables: counts are 0 and index lookups give -1. The source lookup
// gives 0 and leaves a log line, since its result alone would not show that it came too early.
TEST(AudioManEngage, ModSourceLookupBeforeEngageIsLogged)
{
    TempHome home;
    defineSmallProduct();
    SmallProduct engine;
    LogCapture log;
    EXPECT_EQ(engine.getModSourceIndex("ADSR1"), 0);
    EXPECT_EQ(engine.getNumParameters(false), 0);
    EXPECT_EQ(engine.getPublishedIndex(0), -1);
    EXPECT_EQ(engine.getInternalIndex(0), -1);
    EXPECT_NE(log.take().find("can't not find modSource ADSR1 yet"), std::string::npos);
}

TEST(AudioManEngage, AttributeOperationsChangeTheFreshTable)
{
    TempHome home;
    defineSmallProduct();
    SmallProduct engine;
    // Runs inside engage, when the parameters exist but have not yet been given their published
    // indices. That is why hiding Level and making Text automatable show up in those indices.
    engine.onSetup = [](SmallProduct& e) {
        e.hideParameter("Gain", "Level");
        e.makeAutomatable("Gain", "Text", 700);
        e.setParameterRange("Gain", "Mode", 0, 5, 2);
        e.setParameterDefaultAsMaximum("Gain", "Level", 4);
        // Builds on the range set two calls earlier: the maximum of 5 becomes 6.
        e.increaseMaxValue("Gain", "Mode", 1);
        e.setDefaultModulation("Gain", "Level", "Env1");
        // The module does not exist. The call is logged and the engage goes on.
        e.makeParameterInternal("Nope", "Level", false);
    };
    LogCapture log;
    engine.engage();
    const std::string text = log.take();
    EXPECT_NE(text.find("ALERT! KT_AudioMan::makeParameterInternal couldn't find Nope Level"), std::string::npos);
    const KT_parameter* level = engine.findParameter("Gain", "Level");
    // Hiding takes away automation and MIDI learning together, and with them the published index.
    EXPECT_EQ(level->flags & (KT_parameter::kAutomatable | KT_parameter::kMidiLearnable), 0u);
    EXPECT_NE(level->flags & KT_parameter::kHidden, 0u);
    EXPECT_EQ(level->max, 4.0f);
    EXPECT_EQ(level->publishedIndex, -1);
    const KT_parameter* mode = engine.findParameter("Gain", "Mode");
    EXPECT_EQ(mode->max, 6.0f);
    EXPECT_EQ(mode->defaultValue, 2.0f);
    // The default given during setup is also the value the parameter starts with.
    EXPECT_EQ(engine.getParameterValue(mode->ParamID, false), 2.0f);
    // Text is a data parameter and gets a published index here because it was made automatable.
    EXPECT_NE(engine.findParameter("Gain", "Text")->publishedIndex, -1);

    // Passing false clears the flag on parameters, checked for Level and for the first parameter
    // of the engine.
    engine.markHostModulatableParameters(false);
    EXPECT_EQ(level->flags2 & KT_parameter::kHostModulatable, 0u);
    EXPECT_EQ(engine.getParamInfo(0)->flags2 & KT_parameter::kHostModulatable, 0u);
}

TEST_F(Engaged, LockMessageReachesPCore)
{
    KT_InterComObject* com = engine->getInterCom();
    LogCapture log;
    // The text after \+ is read as the internal parameter index, here 12. PCore then sets the
    // locked flag on that parameter and logs its long name.
    com->setParameterComplex(KT_InterComObject::kParamMessage, "\\@PCore\\#lock Parameter\\+12", 0);
    EXPECT_NE(engine->getParamInfo(12)->flags & KT_parameter::kLocked, 0u);
    EXPECT_NE(log.take().find("locked " + std::string(engine->getParamInfo(12)->longName)), std::string::npos);
}

TEST_F(Engaged, PropertyTwoListsThePublishedParameters)
{
    // The list goes to standard output, not to the log, so LogCapture would not see it.
    testing::internal::CaptureStdout();
    engine->setEngineProperty(KT_AudioMan::kPropertyListParameters, 1);
    const std::string out = testing::internal::GetCapturedStdout();
    // Each line begins with the published index, so the internal index has to be translated before
    // comparing.
    const int level = engine->getPublishedIndex(engine->param("Gain", "Level"));
    EXPECT_NE(out.find(std::to_string(level) + ": Gain:Level:\"Level\"\t\t//Gain: Gain->Level\n"), std::string::npos);
}

TEST_F(Engaged, MessageEightyThreeRestartsTempoSyncedCycles)
{
    info->currentQuarter = 7.5;
    info->wholeCycles = 3;
    // Sent with tempo sync off, the message leaves the cycle count at 3.
    engine->receiveMessage(nullptr, 83, 0, nullptr);
    EXPECT_EQ(info->wholeCycles, 3); // sync off
    info->tempoSync = 1;
    // With sync on, the same message sets the cycle count to 0 and makes the current position,
    // quarter 7.5, the new anchor for the phase.
    engine->receiveMessage(nullptr, 83, 0, nullptr);
    EXPECT_EQ(info->wholeCycles, 0);
    EXPECT_DOUBLE_EQ(info->phaseAnchorQuarter, 7.5);
}

TEST(AudioManEngage, TeardownLeavesNoLiveObject)
{
    TempHome home;
    defineSmallProduct();
    auto* engine = new SmallProduct;
    engine->engage();
    KT_ObjectHost* own = engine->host;
    // The engine itself and its six modules make at least seven. The host is read before the
    // delete, as the pointer must not be used after it.
    EXPECT_GE(own->getCount(), 7);
    LogCapture log;
    // Log lines written during the whole teardown are captured, so an object reported as left over
    // makes the test fail with that text.
    delete engine;
    const std::string text = log.take();
    EXPECT_EQ(text.find("still"), std::string::npos) << text;
    EXPECT_EQ(KT_InstanceRecs::find(kSmallProductCode)->numInstances, 0);
}

// The names are made to clash before the module joins the tree, because the check runs during
// engage. Repeats count within one module: Gain has a Level too, and that is no error.
TEST(AudioManEngage, TreeCheckReportsRepeatedParameterNames)
{
    TempHome home;
    defineSmallProduct();
    struct Twice : public SmallProduct {
        void createModules() override
        {
            SmallProduct::createModules();
            auto* twice = new GainModule(this, "Twice: Twice");
            // The parameter at index 1 takes the name that index 0 already has. Short and long
            // names are checked separately, so both are overwritten and two errors are expected.
            std::strcpy(twice->getOwnParameterInfo(1)->shortName, "Level");
            std::strcpy(twice->getOwnParameterInfo(1)->longName, "Level");
            addModule(twice);
        }
    } engine;
    LogCapture log;
    engine.engage();
    const std::string text = log.take();
    EXPECT_NE(text.find("ERROR! parameter name Level in module Twice: Twice is not unique"), std::string::npos);
    EXPECT_NE(text.find("ERROR! parameter short name Level in module Twice: Twice is not unique"), std::string::npos);
}

// Two engines are used because the report is limited for the whole process, not for each engine.
// An earlier report in the same process would make this test fail, since no first report would be
// found.
TEST(AudioManEngage, ARenderHangingOverTwoSecondsIsReportedOncePerProcess)
{
    TempHome home;
    defineSmallProduct();
    SmallProduct first;
    SmallProduct second;
    first.engage();
    second.engage();
    LogCapture log;
    for (SmallProduct* engine : { &first, &second }) {
        KT_StopWatch* watch = engine->getStopWatch();
        // A render is marked as started and never stopped, which is what the timer takes for a
        // hanging render.
        watch->startStop(KT_StopWatch::kModeStart, 64, 48000.0);
        engine->timerTick(); // running, but not for long
        // Moves the start 2.1 seconds into the past, counted in nanoseconds, so the test passes
        // the limit without waiting.
        watch->startTime -= 2100000000;
        engine->timerTick();
        // A second tick on the same hanging render must stay silent, as must both late ticks of
        // the second engine.
        engine->timerTick();
    }
    const std::string text = log.take();
    const size_t at = text.find("ALERT: Render longer than 2 sec. Crash?");
    ASSERT_NE(at, std::string::npos);
    // The search starts one character after the first hit, so it finds a second report if there is
    // one.
    EXPECT_EQ(text.find("ALERT: Render longer than 2 sec. Crash?", at + 1), std::string::npos);
}
