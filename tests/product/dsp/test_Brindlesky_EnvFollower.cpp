#include "Brindlesky_EnvFollower.h"
#include "ModuleHarness.h"

#include <gtest/gtest.h>

using Env = Brindlesky_EnvFollower;

TEST(Brindlesky_EnvFollower, DescribesItsParametersAndSource)
{
    ModuleHarness<Env> h("ENV: ENV");
    EXPECT_EQ(h.module->getParamStructSize(), 24);
    EXPECT_EQ(h.module->getParamValuesSize(), 4);
    EXPECT_EQ(h.values<Env::Values>()->amplitude, 100.0f);
    const KT_parameter* ampl = h.module->getOwnParameterInfo(0);
    EXPECT_STREQ(ampl->shortName, "Ampl");
    EXPECT_EQ(ampl->flags, 0x10000100u);
    EXPECT_EQ(h.module->getOwnParameterInfo(1)->kind(), KT_parameter::kKindMeter);
    EXPECT_EQ(h.module->getParameterPointer(1), &h.module->meterValue);
    EXPECT_EQ(h.module->getParameterPointer(2), nullptr);
    KT_ModSourceInfo info;
    h.module->getModSourceInfo(0, &info);
    EXPECT_STREQ(info.name, "Env");
    EXPECT_EQ(info.kind, 0x90000);
    h.module->getModSourceInfo(3, &info);
    EXPECT_STREQ(info.name, "ENV 3");
    EXPECT_EQ(info.kind, 0xA0000);
    EXPECT_EQ(info.available, 1);
}

TEST(Brindlesky_EnvFollower, FullScalePositiveInputRisesTowardOne)
{
    ModuleHarness<Env> h("ENV: ENV");
    h.setInput(1.0f, 1.0f);
    h.runBlocks(1);
    const float first = h.row(h.module->firstModSource)[15];
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(first, 0.2f);
    // 0.2 s of audio covers 99 % of a rise.
    h.runBlocks(48000 / 5 / 64 + 1);
    EXPECT_GT(h.row(h.module->firstModSource)[15], 0.99f);
    EXPECT_LE(h.row(h.module->firstModSource)[15], 1.0f);
    EXPECT_GT(h.module->meterValue, -6.0f);
    EXPECT_LE(h.module->meterValue, 0.0f);
}

TEST(Brindlesky_EnvFollower, NegativeInputReadsAsSilenceUnlessAmplitudeInverts)
{
    struct Case {
        float input;
        float amplitude;
        bool loud;
    };
    const Case cases[] = { { -1.0f, 100.0f, false }, { 0.0f, 100.0f, false }, { -1.0f, -100.0f, true },
                           { 1.0f, 0.0f, false } };
    for (const Case& c : cases) {
        ModuleHarness<Env> h("ENV: ENV");
        h.values<Env::Values>()->amplitude = c.amplitude;
        h.setInput(c.input, c.input);
        h.runBlocks(200);
        const float out = h.row(h.module->firstModSource)[15];
        if (c.loud)
            EXPECT_GT(out, 0.99f) << c.input << " " << c.amplitude;
        else
            EXPECT_EQ(out, 0.0f) << c.input << " " << c.amplitude;
    }
}

TEST(Brindlesky_EnvFollower, SilenceLetsTheMeterFallTowardMinusSixty)
{
    ModuleHarness<Env> h("ENV: ENV");
    h.setInput(0.0f, 0.0f);
    h.runBlocks(400);
    EXPECT_NEAR(h.module->meterValue, -60.0f, 0.5f);
}

TEST(Brindlesky_EnvFollower, OneStepUnitWritesFourValuesAtItsPosition)
{
    ModuleHarness<Env> h("ENV: ENV");
    float* row = h.row(h.module->firstModSource);
    for (int i = 0; i < 16; ++i)
        row[i] = -7.0f;
    h.setInput(1.0f, 1.0f);
    h.run(2, 1);
    for (int i = 0; i < 16; ++i) {
        if (i >= 8 && i < 12)
            EXPECT_GT(row[i], 0.0f) << i;
        else
            EXPECT_EQ(row[i], -7.0f) << i;
    }
}
