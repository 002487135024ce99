// The preset text over an engaged engine: the state PCore writes reads back into the same engine, with
// the locks following the reading mode.
#include "SmallProduct.h"

#include "KT_ParaMan.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Writes the engine's parameters as state text through its KT_ParaMan, changes them, then reads
// the text back twice: with a last argument of 0 a locked parameter keeps its current value, with
// 1 it takes both value and lock from the text.
TEST(AudioManPresetText, AnEngagedEngineReadsItsOwnStateBack)
{
    TempHome home;
    defineSmallProduct();
    auto engine = std::make_unique<SmallProduct>();
    engine->setPluginAPI("VST3");
    engine->engage();
    KT_ParaMan* core = engine->getParaMan();
    ASSERT_NE(core, nullptr);
    const int level = engine->param("Gain", "Level");
    const int mode = engine->param("Gain", "Mode");
    const int text = engine->param("Gain", "Text");
    engine->setParameterValue(level, false, 1.234f);
    engine->setParameterValue(mode, false, 2);
    engine->setParameterValueComplex(text, "round trip", 11);
    // Set before writing, so that the text carries a #lock line for Mode.
    core->getParamInfo(mode)->flags |= KT_parameter::kLocked;

    int length = 0;
    const char* written = core->getSetting(&length, true, nullptr);
    const std::string head(written);
    EXPECT_EQ(head.rfind("#KT=Brindlesky\n#Vers=0\n#Endian=little\n", 0), 0u);
    EXPECT_NE(head.find("#cm=Gain\nLevel=1.23\nMode=2\n#lock=Gain:Mode\nText="), std::string::npos)
        << head;
    // Copies length bytes, where head stops at the first null, and stays unchanged while the
    // engine is edited below.
    const std::vector<char> state(written, written + length);

    engine->setParameterValue(level, false, 0.5f);
    engine->setParameterValue(mode, false, 0);
    engine->setParameterValueComplex(text, "", 1);
    core->readSetting(state.data(), length, 0);
    // The text holds two decimals: 1.234 was written as 1.23 and comes back as that.
    EXPECT_FLOAT_EQ(engine->getParameterValue(level, false), 1.23f);
    EXPECT_FLOAT_EQ(engine->getParameterValue(mode, false), 0); // locked over a preset load
    EXPECT_STREQ(static_cast<const char*>(engine->getParameterValueComplex(text)), "round trip");

    // Unlocked first, so a lock found after this read can only have come from the text.
    core->getParamInfo(mode)->flags &= ~KT_parameter::kLocked;
    core->readSetting(state.data(), length, 1);
    EXPECT_FLOAT_EQ(engine->getParameterValue(mode, false), 2); // the host's first restore takes it
    EXPECT_NE(core->getParamInfo(mode)->flags & KT_parameter::kLocked, 0u);
    EXPECT_FALSE(core->mLoading);
}
