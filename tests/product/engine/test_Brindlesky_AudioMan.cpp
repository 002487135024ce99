// The product engine on the real audio manager: identity, the module set and its order, what is hidden
// from hosts and MIDI learn, the modulator pool, the latency kept current and the controller pages.
#include "Brindlesky_AudioMan.h"

#include "Brindlesky_Delay.h"
#include "Brindlesky_LFO.h"
#include "Brindlesky_EnvFollower.h"
#include "KT_ControlsRegistrar.h"
#include "KT_ControllerLayoutPage.h"
#include "KT_FourCC.h"
#include "KT_NameCell.h"
#include "KT_PluginDefinition.h"
#include "KT_MainLoopCircuit.h"
#include "KT_ParaMod.h"
#include "KT_ParaModPool.h"
#include "KT_ProcessInfo.h"
#include "KT_ValueToString.h"
#include "KT_parameter.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kCode = fourCC("yVrn");

// One block of the two buffers through the engine, rendered in place.
void renderInPlace(Brindlesky_AudioMan& engine, std::vector<float>& left, std::vector<float>& right)
{
    KT_ProcessInfo* info = engine.getProcessInfo();
    info->inputs[0] = left.data();
    info->inputs[1] = right.data();
    info->outputs[0] = left.data();
    info->outputs[1] = right.data();
    info->numSamples = int(left.size());
    engine.render();
}

class Product : public ::testing::Test {
protected:
    void SetUp() override
    {
        Brindlesky_registerDefinitions();
        engine = std::make_unique<Brindlesky_AudioMan>(kCode);
        engine->setHostName("Live");
        engine->setPluginAPI("CLAP");
        engine->engage();
        info = engine->getProcessInfo();
        ASSERT_NE(info, nullptr);
    }
    void TearDown() override
    {
        if (engine)
            engine->disengage();
    }
    float value(const char* module, const char* parameter)
    {
        const int id = engine->getParameterID(module, parameter);
        EXPECT_GE(id, 0) << module << "." << parameter;
        return engine->getParameterValue(id, false);
    }
    const KT_parameter* param(const char* module, const char* parameter)
    {
        return engine->findParameter(module, parameter);
    }
    KT_ParaModPool* pool()
    {
        return static_cast<KT_MainLoopCircuit*>(engine->getMainCircuit())->getModulatorPool();
    }

    TempHome home;
    std::unique_ptr<Brindlesky_AudioMan> engine;
    KT_ProcessInfo* info = nullptr;
};

} // namespace

TEST_F(Product, ReportsItsNameVersionAndModulesInCircuitOrder)
{
    const KT_ProcessDescription* config = engine->getPluginConfig();
    EXPECT_STREQ(config->name, "Brindlesky " BRINDLESKY_VERSION_TEXT);
    EXPECT_STREQ(config->sub, "Brindlesky");
    EXPECT_STREQ(config->main, "Brindlesky");
    EXPECT_STREQ(config->manufacturer, "y-zo");
    EXPECT_EQ(config->Version,
        unsigned((BRINDLESKY_VERSION_MAJOR << 16) | (BRINDLESKY_VERSION_MINOR << 8) | BRINDLESKY_VERSION_PATCH));
    EXPECT_EQ(config->inputBusses, 1u);
    EXPECT_EQ(config->outputBusses, 1u);
    EXPECT_EQ(config->channelsPerBusMax, 2u);

    std::vector<std::string> expected = { "main: Main Output", "PCore: Core", "iCom: InterCom", "Hold: MIDI Hold",
                                          "ENV: ENV", "LFO: LFO", "Delay: Delay" };
    for (int i = 1; i <= 16; ++i)
        expected.push_back("PMod" + std::to_string(i) + ": ParaMod " + std::to_string(i));
    expected.push_back("LMem: LayerMem");
    expected.push_back("Sticker: Sticker");
    ASSERT_EQ(engine->getNumModules(), int(expected.size()));
    for (int i = 0; i < int(expected.size()); ++i)
        EXPECT_STREQ(engine->getModuleName(i), expected[size_t(i)].c_str()) << i;
    EXPECT_EQ(pool()->processors.size(), 16u);
}

TEST_F(Product, TheSkinEditorOpensOnlyWhenEnginePropertyZeroAsksForIt)
{
    EXPECT_FALSE(engine->getPluginConfig()->editorEnabled);
    engine->setEngineProperty(KT_AudioMan::kPropertyEditorEnable, 2);
    EXPECT_FALSE(engine->getPluginConfig()->editorEnabled);
    engine->setEngineProperty(KT_AudioMan::kPropertyEditorEnable, 1);
    EXPECT_TRUE(engine->getPluginConfig()->editorEnabled);
}

TEST_F(Product, DelayDefaultsAndLayerMemory)
{
    EXPECT_FLOAT_EQ(value("Delay", "TimeB"), 8.0f);
    EXPECT_FLOAT_EQ(value("Delay", "Colour"), 3.0f);
    EXPECT_FLOAT_EQ(value("Delay", "Regen"), 50.0f);
    EXPECT_FLOAT_EQ(value("Delay", "Mix"), 50.0f);
    const KT_NameCell* names = nullptr;
    ASSERT_GT(engine->getValueStrings(engine->getParameterID("Delay", "TimeB"), &names), 8);
    EXPECT_STREQ(names[8].text, "1/8 dot");

    const KT_parameter* makeup = param("LMem", "LayMem1");
    ASSERT_NE(makeup, nullptr);
    EXPECT_STREQ(makeup->longName, "Input Makeup");
    EXPECT_FLOAT_EQ(makeup->min, 0.0f);
    EXPECT_FLOAT_EQ(makeup->max, 1.0f);
    EXPECT_FLOAT_EQ(makeup->defaultValue, 0.0f);
}

TEST_F(Product, HidesParametersFromHostsAndMidiLearn)
{
    struct Case {
        const char* module;
        const char* parameter;
        bool hidden;
    };
    const Case cases[] = {
        { "main", "BsOp", true }, { "ENV", "Ampl", true },     { "ENV", "Meter", true },
        { "PCore", "SBase", false }, { "PCore", "Swing", false }, { "Sticker", "posx", false },
        { "Sticker", "posy", false },
    };
    for (const Case& c : cases) {
        const KT_parameter* p = param(c.module, c.parameter);
        ASSERT_NE(p, nullptr) << c.module << "." << c.parameter;
        EXPECT_EQ((p->flags & KT_parameter::kMidiLearnable) != 0, false) << c.parameter;
        EXPECT_EQ((p->flags2 & KT_parameter::kHostModulatable) != 0, false) << c.parameter;
        if (c.hidden) {
            EXPECT_EQ(p->flags & KT_parameter::kAutomatable, 0u) << c.parameter;
            EXPECT_EQ(engine->getPublishedIndex(p->ParamID), -1) << c.parameter;
        }
    }
    // An ordinary automatable delay parameter becomes host-modulatable.
    const KT_parameter* regen = param("Delay", "Regen");
    ASSERT_NE(regen, nullptr);
    EXPECT_NE(regen->flags2 & KT_parameter::kHostModulatable, 0u);
}

TEST_F(Product, ModulationSourcesAreWiredIntoLfoAndDelay)
{
    Brindlesky_EnvFollower* env = engine->getEnvFollower();
    Brindlesky_LFO* lfo = engine->getLFO();
    Brindlesky_Delay* delay = engine->getDelay();
    ASSERT_TRUE(env && lfo && delay);
    EXPECT_GT(env->firstModSource, 0);
    EXPECT_GT(lfo->firstModSource, 0);
    EXPECT_EQ(lfo->inputSource, env->firstModSource);
    EXPECT_EQ(delay->envelopeSource, env->firstModSource);
    EXPECT_EQ(delay->lfoSource, lfo->firstModSource);
    EXPECT_EQ(lfo->reader, delay);
}

// With the default LFO depths (0) the LFO leaves its per-step work and holds one value per block, its phase still
// running; raising a depth puts the per-step values back from the next block.
TEST_F(Product, TheLfoHoldsItsRowsWhileTheDelayHearsNothingOfIt)
{
    Brindlesky_LFO* lfo = engine->getLFO();
    ASSERT_NE(lfo, nullptr);
    info->sampleRate = 48000.0f;
    info->sampleRateDouble = 48000.0;
    info->sampleTime = 1.0f / 48000.0f;
    std::vector<float> left(64), right(64);
    std::vector<float> firsts;
    // Whether every row value of the block's LFO output equals the first.
    const auto block = [&] {
        std::fill(left.begin(), left.end(), 0.1f);
        std::fill(right.begin(), right.end(), -0.1f);
        renderInPlace(*engine, left, right);
        const float* row = info->freeModulationSection + 16 * lfo->firstModSource;
        firsts.push_back(row[0]);
        return std::all_of(row, row + 16, [&](float x) { return x == row[0]; });
    };
    for (int i = 0; i < 4; ++i)
        block(); // the first blocks jump the ramps to their targets
    firsts.clear();
    for (int i = 0; i < 200; ++i)
        EXPECT_TRUE(block()) << i;
    EXPECT_NE(firsts.front(), firsts.back()); // the phase runs on
    engine->setParameterValue(engine->getParameterID("Delay", "LFODpt"), false, 50.0f);
    block();
    EXPECT_FALSE(block());
}

TEST_F(Product, HostModulationReusesFreesAndRecyclesModulators)
{
    KT_ParaModPool* modulators = pool();
    const int regen = engine->getParameterID("Delay", "Regen");
    info->renderedBlocks = 10;
    engine->setParameterModulation(regen, 0, -1, -1, 0, 0.5f);
    EXPECT_EQ(modulators->processors[0]->getTargetParameter(), regen);
    // The same parameter again keeps its modulator and does not take a second one.
    info->renderedBlocks = 11;
    engine->setParameterModulation(regen, 0, 0, 60, 32, 0.25f);
    EXPECT_EQ(modulators->processors[0]->getTargetParameter(), regen);
    EXPECT_EQ(modulators->processors[1]->getTargetParameter(), -1);
    EXPECT_EQ(modulators->processors[0]->lastSetTime, 13u); // 11 blocks + 32 samples / 16

    // Fill all sixteen with distinct parameters at distinct positions; the seventeenth takes the oldest.
    std::vector<int> targets;
    for (int i = 1; i < engine->getNumParameters(false) && targets.size() < 17; ++i) {
        if (i != regen)
            targets.push_back(i);
    }
    ASSERT_EQ(targets.size(), 17u);
    for (int i = 0; i < 15; ++i) {
        info->renderedBlocks = 100 + i;
        engine->setParameterModulation(targets[size_t(i)], 0, -1, -1, 0, 0.1f);
    }
    for (KT_ParaMod* m : modulators->processors)
        EXPECT_NE(m->getTargetParameter(), -1);
    // Modulator 0 (regen) was last set at 13, the oldest: it is recycled and loses its values.
    info->renderedBlocks = 200;
    engine->setParameterModulation(targets[16], 0, 3, 64, 0, 0.75f);
    EXPECT_EQ(modulators->processors[0]->getTargetParameter(), targets[16]);
    ASSERT_EQ(modulators->processors[0]->getValues().size(), 1u);
    EXPECT_FLOAT_EQ(modulators->processors[0]->getValues()[0].value, 0.75f);
}

// The modulators are created after the modules they target, and the tree deletes its modules in creation
// order: the engine must let every modulator give back its target before any module goes.
TEST(ProductTeardown, AnEngineModulatedOnEveryPublishedParameterIsDestroyedCleanly)
{
    TempHome home;
    Brindlesky_registerDefinitions();
    auto engine = std::make_unique<Brindlesky_AudioMan>(kCode);
    engine->engage();
    KT_ProcessInfo* info = engine->getProcessInfo();
    ASSERT_NE(info, nullptr);
    info->sampleRate = 48000.0f;
    info->sampleRateDouble = 48000.0;
    std::vector<float> left(64, 0.25f), right(64, -0.25f);
    const auto block = [&] { renderInPlace(*engine, left, right); };
    const int published = engine->getNumParameters(true);
    ASSERT_GT(published, 16);
    for (int i = 0; i < published; ++i) {
        engine->setParameterModulation(engine->getInternalIndex(i), 0, -1, -1, 0, 0.25f);
        block(); // the rebuild points the modulator's slot at its target
    }
    // End with the delay held by a modulator, as a host modulating its time or feedback leaves it.
    const int regen = engine->getParameterID("Delay", "Regen");
    engine->setParameterModulation(regen, 0, 1, 60, 0, 0.5f);
    block();
    KT_ParaModPool* pool = static_cast<KT_MainLoopCircuit*>(engine->getMainCircuit())->getModulatorPool();
    const auto holder = std::find_if(pool->processors.begin(), pool->processors.end(),
                                     [&](KT_ParaMod* m) { return m->getTargetParameter() == regen; });
    ASSERT_NE(holder, pool->processors.end());
    ASSERT_NE((*holder)->slots[0].targetModule, nullptr);
    engine->disengage();
    engine.reset(); // under AddressSanitizer a modulator touching a deleted target fails here
}

TEST(ProductPool, PruneRunsOnlyWhenThePositionMovesOn)
{
    KT_ParaModPool pool;
    EXPECT_FALSE(pool.assign(5, -1, -1, 10, 1.0f)); // an empty pool ignores the call
    KT_ParaMod a(nullptr, "PMod1: ParaMod 1", nullptr);
    pool.add(&a);
    EXPECT_TRUE(pool.assign(5, -1, -1, 10, 0.0f)); // retargeted
    // Same position: no prune, the zero value stays.
    EXPECT_FALSE(pool.assign(5, 0, 60, 10, 0.5f));
    EXPECT_EQ(a.getValues().size(), 2u);
    // A later position prunes the zero entry first.
    EXPECT_FALSE(pool.assign(5, 0, 60, 11, 0.0f));
    EXPECT_EQ(a.getValues().size(), 1u);
    // The next move leaves the modulator idle: the module lists must be rebuilt.
    EXPECT_TRUE(pool.assign(7, -1, -1, 12, 0.2f));
}

TEST_F(Product, IdleTicksKeepTheDelayLatencyCurrent)
{
    struct Case {
        float rate;
        float hq;
        int latency;
    };
    const Case cases[] = { { 44100.0f, 1.0f, 3 }, { 96000.0f, 1.0f, 0 }, { 44100.0f, 0.0f, 0 } };
    const int hq = engine->getParameterID("Delay", "HQ");
    ASSERT_GE(hq, 0);
    for (const Case& c : cases) {
        info->sampleRate = c.rate;
        engine->setParameterValue(hq, false, c.hq);
        engine->handleIdleTime(50.0f);
        EXPECT_EQ(engine->getLatency(), c.latency) << c.rate << " HQ " << c.hq;
    }
}

TEST_F(Product, ControllerPagesAndStickerControlType)
{
    std::vector<KT_ControllerLayoutPage> pages;
    engine->createControllerLayout(0, 8, pages);
    ASSERT_EQ(pages.size(), 4u);
    const char* names[] = { "Main", "Routing", "Colour", "Modulation" };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(pages[i].getName(), std::string(names[i]));

    destroyControlsRegistrar(); // a fresh registry, filled by the hook the engine set
    KT_View_ControlsRegistrar* registrar = getControlsRegistrar();
    const KT_ControlTypeRecord* sticker = registrar->getFirstControlType();
    ASSERT_NE(sticker, nullptr);
    EXPECT_STREQ(sticker->name, "Sticker");
    EXPECT_EQ(sticker->defaultWidth, 64);
    EXPECT_EQ(sticker->defaultHeight, 12);
    EXPECT_EQ(sticker->menuGroup, 1);
    EXPECT_EQ(sticker->creator, nullptr);
    LogCapture log;
    registrar->registerControlType(KT_ControlTypeRecord::make("Sticker", 1, 1, 0, nullptr), 0, 1);
    EXPECT_EQ(registrar->getNumControlTypes(), 1);
    EXPECT_EQ(registrar->findControlTypeInfo("Sticker")->defaultWidth, 64);
    EXPECT_NE(log.take().find("control type already registered"), std::string::npos);
    destroyControlsRegistrar();
}

TEST(ProductForeignCode, StaysABareEngine)
{
    TempHome home;
    Brindlesky_registerDefinitions();
    KT_PluginDefinition other;
    other.type = KT_PluginDefinition::kDelay;
    other.pluginCode = fourCC("xOth");
    other.name = "Other";
    other.makerName = "y-zo";
    other.inputBusses = other.outputBusses = 1;
    other.channelsPerBusMax = other.channelsPerBusMin = 2;
    setPluginDefinition(1, other);
    Brindlesky_AudioMan engine(fourCC("xOth"));
    EXPECT_STREQ(engine.getPluginConfig()->manufacturer, "y-zo");
    EXPECT_STREQ(engine.getPluginConfig()->main, "Brindlesky");
    EXPECT_STRNE(engine.getPluginConfig()->name, "Brindlesky " BRINDLESKY_VERSION_TEXT);
    engine.engage();
    // main, PCore, iCom: no product modules; host modulation is ignored.
    EXPECT_EQ(engine.getNumModules(), 3);
    engine.setParameterModulation(1, 0, -1, -1, 0, 0.5f);
    std::vector<KT_ControllerLayoutPage> pages;
    engine.createControllerLayout(0, 8, pages);
    EXPECT_EQ(pages.size(), 4u);
    engine.disengage();
}

TEST_F(Product, IsItsOwnFFTWithAUnitImpulseInTheFirstWorkBuffer)
{
    KT_FFT& fft = *engine;
    float* first = nullptr;
    float* second = nullptr;
    float* secondUpper = nullptr;
    fft.getWorkBuffers(first, second, secondUpper);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first[0], 1.0f);
    for (int i = 1; i < KT_FFT::kWorkBufferSize; ++i)
        ASSERT_EQ(first[i], 0.0f) << i;

    // The impulse's spectrum is flat: 2/N in every real cell, -2/N at Nyquist, no imaginary part.
    constexpr int kOrder = 11;
    constexpr int kN = 1 << kOrder;
    fft.FFT(kOrder, first, second);
    EXPECT_EQ(first[0], 1.0f) << "the transform leaves its input alone";
    for (int k = 0; k < kN / 2; ++k)
        ASSERT_NEAR(second[k], 2.0f / kN, 1e-7f) << k;
    EXPECT_NEAR(second[kN / 2], -2.0f / kN, 1e-7f);
    for (int k = kN / 2 + 1; k < kN; ++k)
        ASSERT_NEAR(second[k], 0.0f, 1e-7f) << k;
}

TEST(ProductFFT, EveryEngineHasItsOwnImpulseAndBuffers)
{
    TempHome home;
    Brindlesky_registerDefinitions();
    Brindlesky_AudioMan a(kCode);
    Brindlesky_AudioMan b(fourCC("xOth"));
    float* firstA = nullptr;
    float* firstB = nullptr;
    float* unused = nullptr;
    float* unusedUpper = nullptr;
    a.getWorkBuffers(firstA, unused, unusedUpper);
    b.getWorkBuffers(firstB, unused, unusedUpper);
    ASSERT_NE(firstA, firstB);
    firstA[0] = 0.25f;
    EXPECT_EQ(firstB[0], 1.0f);
    EXPECT_EQ(firstB[1], 0.0f);
}

TEST(ProductDefinitions, LaterRegistrationsKeepRecordsSetSince)
{
    Brindlesky_registerDefinitions();
    KT_PluginDefinition other = getPluginDefinitions()[0];
    other.pluginCode = fourCC("xOth");
    other.name = "Other";
    ASSERT_TRUE(setPluginDefinition(1, other));
    Brindlesky_registerDefinitions(); // as the next wrapper instance does
    EXPECT_STREQ(getPluginDefinitions()[0].name, "Brindlesky");
    EXPECT_EQ(getPluginDefinitions()[1].pluginCode, fourCC("xOth"));
}

// The value texts the skin's displays name: the registry the engine's hook fills holds them, and each turns
// the product's plain values into texts with their units; the delay time names its note while the delay
// runs on one.
TEST_F(Product, RegistryHoldsTheValueTextsWithUnits)
{
    destroyControlsRegistrar();
    KT_View_ControlsRegistrar* registrar = getControlsRegistrar();
    const int timeBase = engine->getParameterID("Delay", "TimeB");
    const int rate = engine->getParameterID("Delay", "DlyRate");
    const int noteControl = engine->getParameterID("Delay", "NoteCtr");
    struct Case {
        const char* converter;
        const char* module;
        const char* parameter;
        float value;
        float timeBase, rate, noteControl;
        const char* text;
    };
    const Case cases[] = {
        { "bsPercent", "Delay", "Mix", 50.0f, 8, 0, 0, "50%" },
        { "bsPercent", "Delay", "Bright", -0.3f, 8, 0, 0, "0%" },
        { "bsPercent", "Delay", "Bright", -100.0f, 8, 0, 0, "-100%" },
        { "bsDecibel", "Delay", "InG", -6.0f, 8, 0, 0, "-6.0 dB" },
        { "bsDecibel", "Delay", "DuckThr", 0.0f, 8, 0, 0, "0.0 dB" },
        { "bsDegrees", "LFO", "Stereo", 90.0f, 8, 0, 0, "90\xC2\xB0" },
        { "bsOctaves", "Delay", "DlyRate", 50.0f, 8, 0, 0, "+1.00 oct" },
        { "bsOctaves", "Delay", "DlyRate", -100.0f, 8, 0, 0, "-2.00 oct" },
        { "bsColour", "Delay", "Colour", 3.0f, 8, 0, 0, "3.0" },
        { "bsLfoRate", "LFO", "Rate", 50.0f, 8, 0, 0, "1.00 Hz" },
        { "bsLfoRate", "LFO", "Rate", 0.0f, 8, 0, 0, "0.05 Hz" },
        { "bsLfoRate", "LFO", "Rate", 100.0f, 8, 0, 0, "20.0 Hz" },
        // "1/8 dot" at 120 BPM is 375 ms.
        { "bsDelayTime", "Delay", "TimeMet", 0.375f, 8, 0, 0, "1/8 dot  375 ms" },
        { "bsDelayTime", "Delay", "TimeMet", 1.5f, 15, 0, 0, "1/1  1.50 s" },
        { "bsDelayTime", "Delay", "TimeMet", 0.25f, 8, 25, 0, "250 ms" },
        { "bsDelayTime", "Delay", "TimeMet", 0.25f, 8, 0, 1, "250 ms" },
        { "bsDelayTime", "Delay", "TimeMet", 0.05f, 18, 0, 0, "50.0 ms" },
        // Before the first block the meter reads 0: the note alone, else nothing.
        { "bsDelayTime", "Delay", "TimeMet", 0.0f, 8, 0, 0, "1/8 dot" },
        { "bsDelayTime", "Delay", "TimeMet", 0.0f, 17, 0, 0, "" },
    };
    for (const Case& c : cases) {
        const KT_ValueToString::Converter* converter = registrar->findValueToStringObject(c.converter);
        ASSERT_NE(converter, nullptr) << c.converter;
        engine->setParameterValue(timeBase, false, c.timeBase);
        engine->setParameterValue(rate, false, c.rate);
        engine->setParameterValue(noteControl, false, c.noteControl);
        const KT_parameter* p = param(c.module, c.parameter);
        ASSERT_NE(p, nullptr) << c.parameter;
        EXPECT_EQ(converter->rawValueToString(engine.get(), p, &c.value, 0).toString(), c.text)
            << c.converter << " " << c.value;
    }
    // The engine's own descriptions keep their unit code: the units are the skin's choice.
    EXPECT_EQ(param("Delay", "Mix")->unit, 0);
    destroyControlsRegistrar();
}
