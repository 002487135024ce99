/*
 * Checks what KT_ParaMan derives from its modules while an engine is created and engaged: the
 * table of published parameters, storage pointers, selector ranges and defaults, and core
 * defaults. Each test describes modules, calls create and then engage, and compares the resulting
 * tables, parameter records and log text. The order matters, because the modules' parameters and
 * sources must be complete before the build reads them. PublishingEngine extends the test engine
 * with the lookups needed to apply a file that reorders and renames published parameters after
 * engaging.
 */
#include "KT_CustomParams.h"
#include "KT_ParaMan.h"
#include "LogCapture.h"
#include "CoreTestEngine.h"
#include "KT_FourCC.h"
#include "KT_InstanceRecs.h"
#include "KT_ModuleInfo.h"

#include "../../support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

TEST(ParaManBuild, PublishedTableListsTheAutomatableParametersInAutomationOrder)
{
    TempHome home;
    CoreTestEngine engine;
    CoreTestModule& a = engine.addModule("A: Alpha");
    // Flag 0x4 makes a parameter automatable and withIntField gives its sort key; without that
    // call the key is 0, as for b1 below.
    a.add(makeParam("a0", "a0", 1, 0, 1, 0, 0x4).withIntField(5));
    a.add(makeParam("a1", "a1", 1, 0, 1, 0, 0x0)); // not automatable
    a.add(makeParam("a2", "a2", 1, 0, 1, 0, 0x4).withIntField(1));
    CoreTestModule& b = engine.addModule("B: Beta");
    b.add(makeParam("b0", "b0", 1, 0, 1, 0, 0x4).withIntField(1));
    b.add(makeParam("b1", "b1", 0, 0, 1, 0, 0x4));
    engine.create();
    engine.engage();
    KT_ParaMan& core = *engine.core;
    const int a0 = engine.globalIndex(1, 0), a2 = engine.globalIndex(1, 2);
    const int b0 = engine.globalIndex(2, 0), b1 = engine.globalIndex(2, 1);
    ASSERT_EQ(core.getNumPublished(), 4);
    const std::vector<int> expected = { b1, a2, b0, a0 }; // keys 0, 1, 1, 5; equal keys in index order
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(core.getPublishedIndexTable()[i], expected[size_t(i)]) << i;
        // The table and the parameter's publishedIndex are inverse to each other, so a reordering
        // has to update both.
        EXPECT_EQ(core.getParamInfo(expected[size_t(i)])->publishedIndex, i);
    }
    EXPECT_EQ(core.getParamInfo(engine.globalIndex(1, 1))->publishedIndex, -1);
    for (int j = 0; j < core.getNumOwnParameters(); ++j)
        EXPECT_EQ(core.getParamInfo(j)->publishedIndex, -1) << j;
    // With true the index is a place in the published table. Place 3 holds a0, which has the
    // highest key, 5.
    EXPECT_EQ(core.getParameterValue(3, true), core.getParameterValue(a0, false));
    EXPECT_EQ(engine.calls.front(), "setupParameters");
}

TEST(ParaManBuild, ModuleAutomationIdsRaiseTheirParametersKeys)
{
    TempHome home;
    CoreTestEngine engine;
    CoreTestModule& a = engine.addModule("A: Alpha");
    // Without this ID a0 would keep key 0 and come before b0 with 1500. The ID lifts it above
    // 1500, so b0 is published first.
    a.automationID = 2000;
    a.add(makeParam("a0", "a0", 1, 0, 1, 0, 0x4));
    CoreTestModule& b = engine.addModule("B: Beta");
    b.add(makeParam("b0", "b0", 1, 0, 1, 0, 0x4).withIntField(1500));
    engine.create();
    engine.engage();
    EXPECT_EQ(engine.core->getPublishedIndexTable()[0], engine.globalIndex(2, 0));
    EXPECT_EQ(engine.core->getPublishedIndexTable()[1], engine.globalIndex(1, 0));
}

TEST(ParaManBuild, SharedStorageIsReportedAndSmoothingWithoutStorageIsDropped)
{
    TempHome home;
    CoreTestEngine engine;
    CoreTestModule& m = engine.addModule("M: Module");
    m.add(makeParam("p0", "First", 1, 0, 1, 0, 0));
    // The false leaves this parameter without storage in the module, although flag 0x2 asks for
    // smoothing. Engaging has to clear that flag, as there is no value to ramp.
    m.add(makeParam("p1", "Unstored", 1, 0, 10, 0, 0x2), false);
    m.add(makeParam("p2", "Bent", 1, 0, 1, 0, 0));
    m.params[2].curve = 0.3f;
    engine.create();
    // The capture starts after create, so the messages found below come from engage.
    LogCapture log;
    engine.engage();
    const std::string text = log.take();
    EXPECT_NE(text.find("ALERT! Can't smooth " + std::to_string(engine.globalIndex(1, 1)) + "/Unstored with NULL pointer"),
              std::string::npos);
    EXPECT_NE(text.find("Parameter 'Bent' from module 'M: Module' has curvation value of 0.3"), std::string::npos);
    KT_ParaMan& core = *engine.core;
    EXPECT_FALSE(core.getParamInfo(engine.globalIndex(1, 1))->flags & 0x2);
    // Set directly and handed to the module, which keeps no storage.
    core.setParam(engine.globalIndex(1, 1), false, 5, 48000);
    EXPECT_EQ(core.getParameterValue(engine.globalIndex(1, 1), false), 5);
    // The module is told its local index 1, while the core itself keeps the 5 that
    // getParameterValue returns.
    EXPECT_EQ(m.setCalls.back(), std::make_pair(1, 5.0f));
}

TEST(ParaManBuild, TwoParametersOnOneStorageAreLoggedAndBothKeepIt)
{
    TempHome home;
    CoreTestEngine engine;
    CoreTestModule& m = engine.addModule("M: Module");
    m.add(makeParam("p0", "First", 1, 0, 1, 0, 0));
    m.add(makeParam("p1", "Second", 1, 0, 1, 0, 0));
    m.add(makeParam("p2", "Third", 1, 0, 1, 0, 0));
    // Makes p2 use the storage of p0. The log names the later parameter first, then the one it
    // shares with.
    m.alias[2] = 0;
    engine.create();
    LogCapture log;
    engine.engage();
    const int first = engine.globalIndex(1, 0), third = engine.globalIndex(1, 2);
    EXPECT_NE(log.take().find("Parm " + std::to_string(third) + " Third same ptr as param " + std::to_string(first) + " First"),
              std::string::npos);
    KT_ParaMan& core = *engine.core;
    EXPECT_EQ(core.getParameterValuePointer(first), core.getParameterValuePointer(third));
    // Needed beside the comparison above, since two null pointers would be equal too.
    EXPECT_NE(core.getParameterValuePointer(first), nullptr);
}

TEST(ParaManBuild, SelectorsChooseFromTheSourceTable)
{
    TempHome home;
    CoreTestEngine engine;
    CoreTestModule& sources = engine.addModule("Env: Envelopes");
    // Each record holds a name, flags and a number of slots. Source numbers start at 1, because 0
    // stands for "none".
    sources.sources = {
        { "Env", 0x2 | (3u << 16), 1 },        // source 1: category 3
        { "Vca1", 0x400000, 1 },               // source 2
        { "Vca2", 0x400000 | 0x100000, 2 },    // source 3: the VCA default
        { "Pick", 0x800000 | 0x1, 1 },         // source 4
    };
    CoreTestModule& m = engine.addModule("M: Module");
    // Selectors are declared with an empty range, 0 to 0; engaging fills in the maximum and
    // default from the sources that fit their flags.
    const int plain = m.add(makeParam("s0", "Plain", 0, 0, 0, 0, 0x10));
    const int category = m.add(makeParam("s1", "Category", 0, 0, 0, 0, 0x10 | (3u << 16)));
    const int vca = m.add(makeParam("s2", "Vca", 0, 0, 0, 0, 0x10 | 0x400000 | 0x100000));
    const int pick = m.add(makeParam("s3", "Pick", 0, 0, 0, 0, 0x10 | 0x800000));
    const int all2 = m.add(makeParam("s4", "All2", 0, 0, 0, 0, 0x10 | (14u << 16)));
    engine.create();
    engine.engage();
    KT_ParaMan& core = *engine.core;
    // Returns a copy of the record, for the second added module; the sources belong to module 1.
    auto info = [&](int i) { return *core.getParamInfo(engine.globalIndex(2, i)); };
    EXPECT_EQ(info(plain).max, 4);
    EXPECT_EQ(info(category).defaultValue, 1);
    // A VCA selector counts just the VCA sources and has no "none" entry: Vca1 is 0 and Vca2 is 1,
    // which is also the default through flag 0x100000.
    EXPECT_EQ(info(vca).max, 1);
    EXPECT_EQ(info(vca).defaultValue, 1);
    // Source 4 is the only one that shares flag 0x800000 with this selector.
    EXPECT_EQ(info(pick).defaultValue, 4);
    EXPECT_TRUE(info(all2).sourcesRestricted);
    EXPECT_EQ(info(all2).allowedSources[0], 0x3u); // "none" and source 1
    // Bit n stands for source n; source 4 is the one whose flags contain 0x1.
    EXPECT_EQ(engine.info.modSourceMasks[0], 1u << 4);
    // A source's first slot is the sum of the slot counts before it: sources 1 to 4 have 1, 1, 2
    // and 1 slots, so they start at 0, 1, 2 and 4.
    const int firstSlots[] = { 0, 0, 1, 2, 4 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(engine.info.modSourceFirstSlots[i], firstSlots[i]) << i;
    // Counts sources, not slots: Vca2 occupies two slots but adds one.
    EXPECT_EQ(engine.info.numVCASources, 2);

    const KT_NameCell* names = nullptr;
    EXPECT_EQ(core.getValueStrings(engine.globalIndex(2, vca), &names), 2);
    EXPECT_STREQ(names[1].text, "Vca2");
    EXPECT_EQ(core.getValueStrings(engine.globalIndex(2, plain), &names), 5);
    EXPECT_STREQ(names[0].text, "none");
    EXPECT_STREQ(names[4].text, "Pick");
}

TEST(ParaManBuild, UnfilledSourceRecordsAreReported)
{
    TempHome home;
    CoreTestEngine engine;
    CoreTestModule& m = engine.addModule("M: Module");
    m.sources = { { "undefined", KT_ModSourceInfo::kKindUnfilled, 0 } };
    engine.create();
    LogCapture log;
    engine.engage();
    // The module's first record is reported as 1, since 0 is taken by "none".
    EXPECT_NE(log.take().find("ModulationSourceNames[ 1 ] undefined not initialized"), std::string::npos);
}

TEST(ParaManBuild, HostAndPreferencesAdjustTheCoreDefaults)
{
    TempHome home;
    CoreTestEngine engine;
    engine.hostName = "Bitwig Studio";
    engine.channelsPerBusMax = 8;
    // Host name, bus width and preferences are set before create, so the whole build sees them.
    engine.preferences["Control B Default"] = 74;
    engine.create();
    engine.engage();
    KT_ParaMan& core = *engine.core;
    EXPECT_EQ(core.getParameterValue(engine.coreIndex(KT_CoreParams::ChLay), false), 2);
    EXPECT_EQ(engine.info.channelLayout, 2);
    EXPECT_EQ(core.getParameterValue(engine.coreIndex(KT_CoreParams::CtrlA), false), 2);
    EXPECT_EQ(core.getParameterValue(engine.coreIndex(KT_CoreParams::CtrlB), false), 74);
    // The preference replaces the default as well as the current value.
    EXPECT_EQ(core.getParamInfo(engine.coreIndex(KT_CoreParams::CtrlB))->defaultValue, 74);
    EXPECT_EQ(engine.info.swingBase, 4);
    EXPECT_EQ(engine.info.outputChannelCount, 2);
}

namespace {

// The test engine answers as parameter provider from its own core module, as the audio manager does from the
// one it engages, and has an instance record of its own.
class PublishingEngine : public CoreTestEngine {
public:
    PublishingEngine()
    {
        // The name set here is also part of the name of the parameter file that the test below
        // writes, so the two must agree.
        std::snprintf(description.main, sizeof description.main, "Brindlesky");
        std::snprintf(description.sub, sizeof description.sub, "Brindlesky");
        setPluginID(fourCC("yVrn"));
    }
    KT_ParaMan* getParaMan() override { return core.get(); }
    KT_parameter* getParamInfo(int index, bool published) override
    {
        if (published) {
            // The range is checked before the table is read; after that the published place is
            // replaced by the global index it holds.
            if (index < 0 || index >= core->getNumPublished())
                return nullptr;
            index = core->getPublishedIndexTable()[index];
        }
        return core->getParamInfo(index);
    }
    int getNumParameters() override { return core->getParameterCount(); }
    int getNumPublishedParameters(bool published) override
    {
        return published ? core->getNumPublished() : core->getParameterCount();
    }
    KT_ModuleInfo* getModuleInfo(int index) override
    {
        // The list is rebuilt on each call, so a pointer returned earlier must not be kept across
        // another lookup.
        describeModules();
        return index >= 0 && index < int(infos.size()) ? &infos[size_t(index)] : nullptr;
    }
    KT_ModuleInfo* findModuleInfo(const char* name) override
    {
        describeModules();
        for (KT_ModuleInfo& info : infos)
            if (std::strcmp(info.shortNames, name) == 0)
                return &info;
        return nullptr;
    }

private:
    void describeModules()
    {
        infos.assign(table.size(), KT_ModuleInfo {});
        for (size_t i = 0; i < table.size(); ++i) {
            const std::string name = table[i] ? table[i]->getName() : "";
            // Takes the text before the colon, "M" from "M: Module". A name without a colon is
            // used whole, because substr accepts npos as a length, and a long one is cut to one
            // byte less than the field.
            std::strncpy(infos[i].shortNames, name.substr(0, name.find(':')).c_str(), sizeof infos[i].shortNames - 1);
            infos[i].moduleIndex = int(i);
        }
    }
    std::vector<KT_ModuleInfo> infos;
};

} // namespace

TEST(ParaManBuild, ThePublishedParameterFileReordersAndRenamesThePublishedParameters)
{
    kt_test::TestHome home;
    // The line asks for place 0 for parameter "c" of module "M", by its short names and not by
    // "Gamma", and gives it a new long name.
    kt_test::TestHome::writeFile(home.localData / "y-zo/com.y-zo.Brindlesky.publicparams.txt",
                                 "0:M:c \"A name much longer than twenty-two characters\"\n");
    PublishingEngine engine;
    CoreTestModule& m = engine.addModule("M: Module");
    m.add(makeParam("a", "Alpha", 1, 0, 1, 0, 0x4));
    m.add(makeParam("b", "Beta", 1, 0, 1, 0, 0x4));
    m.add(makeParam("c", "Gamma", 1, 0, 1, 0, 0x4));
    engine.create();
    engine.engage();
    const int alpha = engine.globalIndex(1, 0), beta = engine.globalIndex(1, 1), gamma = engine.globalIndex(1, 2);
    LogCapture log;
    engine.loadPreferences();
    EXPECT_NE(log.take().find("CustomParamTable::createCrossReference sorted 3 automatable parameters"),
              std::string::npos);
    // Only Gamma is listed in the file; Alpha and Beta follow it in their former order.
    const std::vector<int> expected = { gamma, alpha, beta };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(engine.core->getPublishedIndexTable()[i], expected[size_t(i)]) << i;
        EXPECT_EQ(engine.core->getParamInfo(expected[size_t(i)])->publishedIndex, i);
    }
    EXPECT_STREQ(engine.core->getParamInfo(gamma)->longName, "A name much longer tha"); // 22 characters
    EXPECT_STREQ(engine.core->getParamInfo(alpha)->longName, "Alpha");
    EXPECT_NE(engine.getInstanceRecord()->customParamTable, nullptr); // kept for the other engines of the code
}

TEST(ParaManBuild, OversizedPadCountsAreReduced)
{
    TempHome home;
    CoreTestEngine engine;
    LogCapture log;
    // 9 and 20 are both reduced to 8. The capture is already open, as the message comes during
    // create and not during engage.
    KT_ParaMan& core = engine.create(9, 20, 0);
    EXPECT_NE(log.take().find("exceed"), std::string::npos);
    EXPECT_EQ(core.getNumOwnParameters(), KT_CoreParams::ownParameterCount(8, 8, 0));
    // Engaging must still work with the reduced counts.
    engine.engage();
}
