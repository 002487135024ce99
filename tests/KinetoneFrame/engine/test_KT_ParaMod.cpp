#include "EngineFixtures.h"
#include "KT_CircuitObject.h"
#include "KT_ParaMod.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

struct Note : KT_ParaMod::ValueProvider {
    int channel = 0;
    int key = 0;
    bool known = true;
    bool getVoiceNote(int, int* c, int* k, int*) override
    {
        *c = channel;
        *k = key;
        return known;
    }
};

float modulation(KT_ParaMod& mod)
{
    float v = 0.0f;
    return mod.getModulation(nullptr, 0, 0, 0, nullptr, &v, nullptr);
}

TEST(ParaModValues, NewValuesReplaceTheEntriesTheySupersede)
{
    KT_ParaMod mod(nullptr, "PMod1: ParaMod 1", nullptr);
    EXPECT_GE(mod.values.capacity(), static_cast<size_t>(17 * 129));
    mod.setModValue(3, -1, 0.1f, 1);
    mod.setModValue(3, 60, 0.1f, 2);
    mod.setModValue(5, 60, 0.1f, 3);
    mod.setModValue(3, 61, 0.1f, 4);
    mod.setModValue(-1, 60, 0.2f, 5);
    ASSERT_EQ(mod.values.size(), 3u);
    EXPECT_EQ(mod.values[0].key, -1);
    EXPECT_EQ(mod.values[1].key, 61);
    EXPECT_EQ(mod.values[2].channel, -1);
    EXPECT_EQ(mod.lastSetTime, 5u);

    mod.setModValue(3, -1, 0.4f, 6); // drops every entry of channel 3
    EXPECT_EQ(mod.values.size(), 2u);
    mod.setModValue(-1, -1, 0.3f, 7);
    ASSERT_EQ(mod.values.size(), 1u);
    EXPECT_EQ(mod.values[0].value, 0.3f);
    EXPECT_TRUE(mod.hasModValues(false, false));
    EXPECT_FALSE(mod.hasModValues(true, false));

    const void* storage = mod.values.data();
    for (int c = -1; c < 16; ++c)
        for (int k = -1; k < 128; ++k)
            mod.setModValue(c, k, 1.0f, 8);
    EXPECT_LE(mod.values.size(), static_cast<size_t>(KT_ParaMod::kCapacity));
    EXPECT_EQ(mod.values.data(), storage); // never reallocated on the audio thread
}

TEST(ParaModValues, OutOfRangeChannelsAndKeysAreRefused)
{
    TempHome home;
    KT_ParaMod mod(nullptr, "PMod1: ParaMod 1", nullptr);
    LogCapture log;
    mod.setModValue(16, 0, 1.0f, 1);
    mod.setModValue(0, 128, 1.0f, 1);
    EXPECT_NE(log.take().find("out of range"), std::string::npos);
    EXPECT_TRUE(mod.values.empty());
    EXPECT_EQ(mod.lastSetTime, 0u);
}

TEST(ParaModValues, TheBestFittingEntryWins)
{
    KT_ParaMod mod(nullptr, "PMod1: ParaMod 1", nullptr);
    Note note;
    EXPECT_EQ(modulation(mod), 0.0f);
    mod.setModValue(-1, 60, 0.2f, 1);
    mod.setModValue(3, 60, 0.5f, 2);
    mod.setModValue(7, 7, 0.9f, 3);
    EXPECT_EQ(modulation(mod), 0.9f); // without a provider: the newest value

    mod.setModValueProvider(&note);
    struct {
        int channel, key;
        float expected;
    } const cases[] = { { 3, 60, 0.5f }, { 4, 60, 0.2f }, { 3, 61, 0.0f }, { 7, 7, 0.9f } };
    for (const auto& c : cases) {
        note.channel = c.channel;
        note.key = c.key;
        EXPECT_EQ(modulation(mod), c.expected) << c.channel << "/" << c.key;
    }
    mod.setModValue(3, -1, 0.7f, 4); // drops (3, 60); channel 3 key 61 now fits the channel entry
    note.channel = 3;
    note.key = 61;
    EXPECT_EQ(modulation(mod), 0.7f);
    note.known = false;
    EXPECT_EQ(modulation(mod), 0.7f);
}

TEST(ParaModValues, PruningReportsAModulatorThatWentIdle)
{
    KT_ParaMod mod(nullptr, "PMod1: ParaMod 1", nullptr);
    EXPECT_FALSE(mod.pruneModValues());
    mod.setModValue(1, 1, 0.0f, 10);
    EXPECT_TRUE(mod.pruneModValues());
    mod.setModValue(1, 1, 0.5f, 11);
    mod.setModValue(2, 2, 0.0f, 12);
    EXPECT_FALSE(mod.pruneModValues());
    EXPECT_EQ(mod.values.size(), 1u);
    mod.init();
    EXPECT_TRUE(mod.values.empty());
    EXPECT_FALSE(mod.pruneModValues());
}

// An engine holding a circuit with one module of two continuous parameters and one modulator.
struct ModRig {
    TestProcess process;
    TestEngine engine { process.info.get() };
    KT_CircuitObject* circuit;
    TestModule* target;
    KT_ParaMod* mod;
    TreeMemory memory;
    KT_ModuleSlot own {};

    ModRig()
        : circuit(new KT_CircuitObject(&engine, "crc: Circuit", 2, 0))
    {
        engine.root = circuit;
        // Engine parameter 0 is never a modulation target; a first module takes that index.
        circuit->add(new TestModule(&engine, "first: First", 1));
        target = new TestModule(&engine, "t: Target", 2);
        for (KT_parameter& p : target->infos)
            p.flags |= KT_parameter::kMidiLearnable;
        mod = new KT_ParaMod(&engine, "PMod1: ParaMod 1", nullptr);
        circuit->add(mod);
        circuit->add(target);
        memory.engage(circuit, process.info.get());
        own = rootSlot(circuit, process.info.get());
    }
    ~ModRig() { delete circuit; }
    void render()
    {
        int start = 0;
        int count = 4;
        circuit->collectActiveModules(&own, process.info.get());
        own.processFunction(&start, &count, &own, process.info.get());
    }
};

void remember(int, int, KT_ModuleSlot* slot, KT_ProcessInfo*)
{
    auto* module = static_cast<TestModule*>(slot->module);
    module->lastValues = static_cast<float*>(slot->paramValues);
    module->initCalls = static_cast<int>(std::lround(module->lastValues[1] * 1000.0f));
}

TEST(ParaModRender, ATargetedModuleRendersModulatedValuesAndKeepsItsOwn)
{
    ModRig rig;
    float* live = reinterpret_cast<float*>(rig.target->paramValues);
    live[1] = 0.25f;
    rig.target->onProcess = remember;
    const int id = rig.target->parameterBase + 1;
    rig.mod->setTargetParameter(id);
    rig.mod->setModValue(-1, -1, 0.5f, 1);
    rig.render();
    EXPECT_EQ(rig.mod->slots[0].targetModule, rig.target);
    EXPECT_EQ(rig.target->useCount, 1);
    EXPECT_EQ(rig.target->initCalls, 750); // rendered with 0.25 + 0.5
    EXPECT_EQ(live[1], 0.25f);

    rig.mod->setModValue(-1, -1, 2.0f, 2); // clamped to the parameter's maximum
    rig.render();
    EXPECT_EQ(rig.target->initCalls, 1000);
    rig.render(); // a second rebuild in the same block links the slot once
    EXPECT_EQ(rig.target->initCalls, 1000);
    EXPECT_EQ(rig.mod->slots[0].nextLink, nullptr);
}

TEST(ParaModRender, PerformAndRestoreWithoutSnapshotAndNaNKeepsTheValue)
{
    TempHome home;
    ModRig rig;
    float* live = reinterpret_cast<float*>(rig.target->paramValues);
    live[0] = 0.5f;
    const int id = rig.target->parameterBase;
    rig.mod->setTargetParameter(id);
    rig.render(); // links the slot
    rig.mod->setModValue(-1, -1, -0.25f, 1);
    EXPECT_TRUE(rig.mod->performSlot(rig.target, 0, 0, 0, rig.process.info.get(), live, nullptr));
    EXPECT_EQ(live[0], 0.25f);
    rig.mod->restoreValues(rig.target);
    EXPECT_EQ(live[0], 0.5f);

    rig.mod->setModValue(-1, -1, std::numeric_limits<float>::quiet_NaN(), 2);
    LogCapture log;
    rig.mod->performSlot(rig.target, 0, 0, 0, rig.process.info.get(), live, nullptr);
    EXPECT_NE(log.take().find("isnan PMod1: ParaMod 1 KT_ModMatrix::performSlot t: Target p0"), std::string::npos);
    EXPECT_EQ(live[0], 0.5f);
}

TEST(ParaModRender, AWrongTargetIsRefused)
{
    TempHome home;
    ModRig rig;
    rig.target->infos[0].flags = 0;
    LogCapture log;
    EXPECT_FALSE(rig.mod->setSlotSource(&rig.engine, rig.target->parameterBase, 0));
    EXPECT_NE(log.take().find("ALERT! - Wrong parameter for KT_ParameterProcessor 0 0 1"), std::string::npos);
    EXPECT_EQ(rig.mod->slots[0].targetModule, nullptr);
    EXPECT_EQ(rig.mod->slots[0].parameterId, rig.target->parameterBase);

    rig.target->infos[0].flags = KT_parameter::kAutomatable;
    rig.target->infos[0].flags2 = KT_parameter::kHostModulatable;
    EXPECT_TRUE(rig.mod->setSlotSource(&rig.engine, rig.target->parameterBase, 0));
    EXPECT_EQ(rig.target->useCount, 1);
    EXPECT_FALSE(rig.mod->setSlotSource(&rig.engine, -1, 0));
    EXPECT_EQ(rig.target->useCount, 0);
}

TEST(ParaModChain, ProcessorsChainInCreationOrder)
{
    KT_ParaMod first(nullptr, "PMod1: ParaMod 1", nullptr);
    KT_ParaMod second(nullptr, "PMod2: ParaMod 2", &first);
    KT_ParaMod third(nullptr, "PMod3: ParaMod 3", &first); // first has a successor already
    EXPECT_EQ(first.nextProcessor, &second);
    EXPECT_EQ(third.previousProcessor, &first);
    third.KT_ParameterProcessor::init(); // joins at the end of the chain
    EXPECT_EQ(second.nextProcessor, &third);
    EXPECT_EQ(third.previousProcessor, &second);
}

} // namespace
