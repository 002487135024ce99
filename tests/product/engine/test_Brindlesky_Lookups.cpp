// Name lookups over the product's real parameter table: every (module, parameter) pair finds its own
// record, and every parameter survives the MIDI assignment line the editor sends and the file keeps.
#include "Brindlesky_AudioMan.h"

#include "KT_FourCC.h"
#include "KT_MIDIAssign.h"
#include "KT_ModuleInfo.h"
#include "KT_PluginDefinition.h"
#include "KT_parameter.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

class Lookups : public ::testing::Test {
protected:
    void SetUp() override
    {
        Brindlesky_registerDefinitions();
        engine = std::make_unique<Brindlesky_AudioMan>(fourCC("yVrn"));
        engine->setHostName("Live");
        engine->setPluginAPI("CLAP");
        engine->engage();
    }
    void TearDown() override { engine->disengage(); }
    // The first of a name cell's names.
    static std::string firstName(const char* cell, size_t size) { return std::string(cell, strnlen(cell, size)); }

    TempHome home;
    std::unique_ptr<Brindlesky_AudioMan> engine;
};

} // namespace

TEST_F(Lookups, EveryModuleAndParameterNameFindsItsOwnRecord)
{
    const KT_parameter* mix = engine->findParameter("Delay", "Mix");
    ASSERT_NE(mix, nullptr);
    EXPECT_STREQ(mix->shortName, "Mix");
    EXPECT_STREQ(engine->getModuleInfo(mix->moduleIndex)->shortNames, "Delay");
    const KT_parameter* opens = engine->findParameter("PCore", "UI_op");
    ASSERT_NE(opens, nullptr);
    EXPECT_NE(mix->ParamID, opens->ParamID);
    EXPECT_EQ(engine->getParameterID("Delay", "Mix"), mix->ParamID);

    // Pairs that occur twice answer the first; every other pair answers the parameter itself.
    for (int i = 0; i < engine->getNumParameters(false); ++i) {
        const KT_parameter* p = engine->getParamInfo(i, false);
        ASSERT_NE(p, nullptr) << i;
        const KT_ModuleInfo* m = engine->getModuleInfo(p->moduleIndex);
        ASSERT_NE(m, nullptr) << i;
        const std::string module = firstName(m->shortNames, sizeof m->shortNames);
        const std::string name = firstName(p->shortName, sizeof p->shortName);
        const KT_parameter* found = engine->findParameter(module.c_str(), name.c_str());
        ASSERT_NE(found, nullptr) << module << ":" << name;
        EXPECT_EQ(found->moduleIndex, p->moduleIndex) << module << ":" << name;
        EXPECT_EQ(firstName(found->shortName, sizeof found->shortName), name) << module << ":" << name;
        EXPECT_LE(found->ParamID, p->ParamID) << module << ":" << name;
    }
}

TEST_F(Lookups, EveryParameterSurvivesItsMidiAssignmentLine)
{
    for (int i = 0; i < engine->getNumParameters(false); ++i) {
        const KT_parameter* p = engine->getParamInfo(i, false);
        MidiAssignMap::Assign row {};
        row.channel = uint8_t(1 + i % 16);
        row.controller = uint8_t(i % 128);
        row.parameter = p->ParamID;
        row.mode = uint8_t(i % 15); // every mode name, the page modes included
        row.page = uint8_t(i % 4);
        row.controllerType = uint8_t(i % 4);
        row.pageBound = uint8_t(i % 2);
        const std::string line = MidiAssignMap::printAssign(row, engine.get());
        MidiAssignMap::Assign back {};
        LogCapture log;
        ASSERT_TRUE(MidiAssignMap::parseAssign(line.c_str(), &back, engine.get())) << line;
        const KT_parameter* q = engine->getParamInfo(back.parameter, false);
        ASSERT_NE(q, nullptr) << line;
        // A pair that occurs twice reads back as the first parameter of that name.
        EXPECT_EQ(q->moduleIndex, p->moduleIndex) << line;
        EXPECT_STREQ(q->shortName, p->shortName) << line;
        EXPECT_EQ(back.channel, row.channel) << line;
        EXPECT_EQ(back.controller, row.controller) << line;
        EXPECT_EQ(back.mode, row.mode) << line;
        EXPECT_EQ(back.page, row.page) << line;
        EXPECT_EQ(back.controllerType, row.controllerType) << line;
        EXPECT_EQ(back.pageBound, row.pageBound) << line;
    }
}
