#include "KT_ParaMan.h"
#include "KT_ParameterChangeListener.h"
#include "LogCapture.h"
#include "CoreTestEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

float usage(const CoreTestEngine& engine, int word)
{
    return engine.info.modUsageWords[word];
}

// Fifty sources in one module and two selectors in another.
class SourcesTest : public testing::Test {
protected:
    void SetUp() override
    {
        CoreTestModule& s = engine.addModule("Src: Sources");
        for (int i = 0; i < 50; ++i)
            s.sources.push_back({ "src", 0, 1 });
        CoreTestModule& m = engine.addModule("M: Module");
        first = m.add(makeParam("sel1", "Sel1", 0, 0, 0, 0, 0x10));
        second = m.add(makeParam("sel2", "Sel2", 0, 0, 0, 0, 0x10));
        engine.create();
        engine.engage();
        core = engine.core.get();
    }
    TempHome home;
    CoreTestEngine engine;
    KT_ParaMan* core = nullptr;
    int first = 0, second = 0;
};

struct Recorder : KT_ParameterChangeListener {
    std::vector<std::pair<int, float>> changes;
    void parameterChanged(int index, float value) override { changes.emplace_back(index, value); }
};

} // namespace

TEST_F(SourcesTest, UsageWordsCountSelectorsOfActiveModules)
{
    core->setParam(engine.globalIndex(2, first), true, 5, 48000);
    core->setParam(engine.globalIndex(2, second), true, 5, 48000);
    EXPECT_EQ(core->getModSourceUseCount(5), 2);
    EXPECT_EQ(usage(engine, 0), 1.0f + 16.0f / 8388608.0f);
    core->setParam(engine.globalIndex(2, first), true, 24, 48000);
    EXPECT_EQ(usage(engine, 0), 1.0f + 16.0f / 8388608.0f);
    EXPECT_EQ(usage(engine, 1), 1.0f + 1.0f / 8388608.0f);
    core->setParam(engine.globalIndex(2, second), true, 50, 48000); // counted, no bit
    EXPECT_EQ(usage(engine, 0), 1.0f);
    EXPECT_EQ(core->getModSourceUseCount(50), 1);
    // The meters read the same words.
    EXPECT_EQ(core->getParameterValue(0, false), 1.0f);
    EXPECT_EQ(core->getParameterValue(1, false), 1.0f + 1.0f / 8388608.0f);
}

TEST_F(SourcesTest, ReservedSourcesStayInUseAndInactiveModulesResetOnAFullUpdate)
{
    core->reserveModSource(3);
    core->setParam(engine.globalIndex(2, first), true, 7, 48000);
    engine.modules[1]->inUse = false;
    core->updateModSourceUsage(false);
    EXPECT_EQ(core->getModSourceUseCount(3), 255);
    EXPECT_EQ(core->getModSourceUseCount(7), 0);
    EXPECT_EQ(usage(engine, 0), 1.0f + 4.0f / 8388608.0f);
    EXPECT_EQ(engine.modules[1]->storedInt(first), 7);
    core->updateModSourceUsage(true);
    EXPECT_EQ(engine.modules[1]->storedInt(first), 0);
    core->changeModSourceUse(3, false);
    EXPECT_EQ(core->getModSourceUseCount(3), 255);
}

TEST_F(SourcesTest, MetersArePolledOncePerIntervalAndAZeroIntervalIsRefused)
{
    Recorder recorder;
    core->setParameterChangeListener(&recorder);
    engine.engineStorage["inVU"] = -6;
    int polls = 0;
    for (int b = 0; b < 8; ++b) {
        core->pollMeterParameters(512);
        if (!recorder.changes.empty()) {
            ++polls;
            recorder.changes.clear();
            engine.engineStorage["inVU"] -= 1;
        }
    }
    EXPECT_EQ(polls, 2); // every fourth block
    LogCapture log;
    core->setMeterPollInterval(0);
    EXPECT_NE(log.take().find("setMeterPollInterval 0 refused"), std::string::npos);
    core->pollMeterParameters(5000); // polls once: the counter keeps 904
    recorder.changes.clear();
    engine.engineStorage["inVU"] = 3;
    core->pollMeterParameters(1143);
    EXPECT_TRUE(recorder.changes.empty());
    core->pollMeterParameters(1);
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_EQ(recorder.changes[0], std::make_pair(engine.coreIndex(KT_CoreParams::inVU), 3.0f));
}

TEST_F(SourcesTest, LevelsPackInputAndOutputCodes)
{
    engine.inputLevels[0] = 1;
    engine.outputLevels[0] = 2;
    engine.inputLevels[1] = 0;
    engine.outputLevels[1] = 0.0001f;
    engine.inputLevels[2] = -1;
    engine.outputLevels[2] = -1;
    engine.inputLevels[3] = 0.5f;
    engine.outputLevels[3] = std::nanf("");
    const int own = engine.coreIndex(KT_CoreParams::Levels);
    const auto* bytes = static_cast<const uint8_t*>(core->getParameterData(own));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0x11);
    EXPECT_EQ(bytes[2], 0x00);
    EXPECT_EQ(bytes[3], 0x80);
}

TEST_F(SourcesTest, ComplexUpdatesAreQueuedOnceAndReadInOrder)
{
    const int own = engine.coreIndex(KT_CoreParams::updCplx);
    auto next = [&] { return *static_cast<const int32_t*>(core->getParameterData(own)); };
    core->queueComplexUpdate(42);
    core->queueComplexUpdate(42);
    core->queueComplexUpdate(7);
    EXPECT_EQ(next(), 42);
    EXPECT_EQ(next(), 7);
    EXPECT_EQ(next(), 0);
    LogCapture log;
    EXPECT_EQ(core->getParameterData(engine.coreIndex(KT_CoreParams::Rev)), nullptr);
    EXPECT_NE(log.take().find("wrong id"), std::string::npos);
}
