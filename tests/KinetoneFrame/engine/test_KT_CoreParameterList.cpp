/*
 * These tests check the parameter list that the core object builds for itself when the test engine
 * creates it. Pad and matrix counts, host name, channel count and API name are engine settings
 * made before or at creation, since the list is derived from them. Modules are added afterwards
 * and linked before the size of the parameter structure is read. The last test compares the
 * built-in commit hash with the checkout.
 */
#include "KT_CoreParameterList.h"
#include "KT_MidiControllerNames.h"
#include "KT_ParaMan.h"
#include "LogCapture.h"
#include "CoreTestEngine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// With no pads and no matrix, the list is two usage entries followed by 57 fixed ones that start
// at "SBase", so the last index is 58.
TEST(CoreParameterList, EngineWithoutPadsOrMatrixHas59OwnParametersAndTheBlockOfTheFormula)
{
    TempHome home;
    CoreTestEngine engine;
    KT_ParaMan& core = engine.create(0, 0, 0);
    EXPECT_EQ(core.getNumOwnParameters(), 59);
    EXPECT_STREQ(core.getOwnParameterInfo(0)->shortName, "ModU1");
    EXPECT_STREQ(core.getOwnParameterInfo(1)->shortName, "ModU2");
    EXPECT_STREQ(core.getOwnParameterInfo(2)->shortName, "SBase");
    EXPECT_STREQ(core.getOwnParameterInfo(58)->shortName, "MonoIn");
    EXPECT_EQ(core.getOwnParameterInfo(59), nullptr);

    // One module: a smoothed float with storage, an integer, a meta float (0x8) and two sources.
    CoreTestModule& m = engine.addModule("Delay: Delay");
    m.add(makeParam("Time", "Time", 1, 0, 1000, 250, 0x2 | 0x4 | 0x8));
    m.add(makeParam("Mode", "Mode", 0, 0, 3, 1, 0x4));
    m.sources = { { "Env", 0, 1 }, { "LFO", 0, 1 } };
    const int n = 59 + 2;
    const int s = 1 + 1; // "Swing" and "Time"
    const int metaCount = 1;
    const int sources = 3;
    // Linking takes in the module's parameters and sources, so the size is read only after it.
    engine.link();
    // With n = 61, s = 2, one meta parameter and three sources this is 400 + 1708 + 40 + 4 + 36 =
    // 2188 bytes. The third source is one more than the module declares.
    EXPECT_EQ(core.getParamStructSize(), 400 + 28 * n + 20 * s + 4 * metaCount + 12 * sources);
}

TEST(CoreParameterList, PadAndMatrixEntriesAreNamedPerCoordinateTargetAndSlot)
{
    TempHome home;
    CoreTestEngine engine;
    KT_ParaMan& core = engine.create(2, 1, 1);
    // The terms follow the order of the list: 2 pad coordinates, 3 entries for one target on each
    // of them, 2 usage entries, 5 entries for one matrix slot and the 57 fixed ones, 72 in all.
    EXPECT_EQ(core.getNumOwnParameters(), 2 + 6 + 2 + 5 + 57);
    struct Row {
        int index;
        const char* shortName;
        const char* longName;
        int type;
        float def;
        uint32_t flags;
    };
    const Row rows[] = {
        { 0, "X_1", "X1", 2, 0, 0x7 },
        { 1, "Y_1", "Y1", 2, 0, 0x7 },
        { 2, "MT11", "XY1 TargetX1", 5, -1, 0x10080 },
        { 3, "ML11", "XY1 Right1", 1, 50, 0x1000081 },
        { 4, "MR11", "XY1 Left1", 1, -50, 0x1000081 },
        { 5, "MT21", "XY1 TargetY1", 5, -1, 0x10080 },
        { 6, "ML21", "XY1 Up1", 1, 50, 0x1000081 },
        { 7, "MR21", "XY1 Down1", 1, -50, 0x1000081 },
        { 8, "ModU1", "Mod usage1", 3, 1, 0 },
        { 10, "MMT1", "Matrix1 Target", 5, -1, 0x10080 },
        { 11, "MMS1", "Matrix1 Source", 0, 0, 0x14 },
        { 12, "MMD1", "Matrix1 Depth", 1, 0, 0x7 },
        { 13, "MMVS1", "Matrix1 ViaSrc", 0, 0, 0x14 },
        { 14, "MMVD1", "Matrix1 Via", 1, 0, 0x7 },
        { 15, "SBase", "SwingBase", 0, 4, 0 },
    };
    // Each row is looked up by its position, and indexInModule must repeat that position. A new
    // entry placed early in the list therefore shifts every row after it.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shortName);
        const KT_parameter* p = core.getOwnParameterInfo(row.index);
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p->shortName, row.shortName);
        EXPECT_STREQ(p->longName, row.longName);
        EXPECT_EQ(p->type, row.type);
        EXPECT_EQ(p->defaultValue, row.def);
        EXPECT_EQ(p->flags, row.flags);
        EXPECT_EQ(p->indexInModule, row.index);
        EXPECT_EQ(p->curve, 0.5f);
    }
    // Each source entry names the depth entry that directly follows it, so 11 points to the one at
    // 12 and 13 to the one at 14.
    EXPECT_STREQ(core.getOwnParameterInfo(11)->companionName, "MMD1");
    EXPECT_STREQ(core.getOwnParameterInfo(13)->companionName, "MMVD1");
}

// With eight channels the maxima are the same for both hosts and only the layout default differs:
// 0 for Logic, 2 for Live. With one or two channels there is nothing to choose, and all four
// values are 0.
TEST(CoreParameterList, ChannelLayoutFollowsHostAndChannelCount)
{
    TempHome home;
    struct Case {
        const char* host;
        int channels;
        float layoutMax, layoutDefault, surroundMax, surroundDefault;
    };
    const Case cases[] = {
        { "Live", 8, 8, 2, 2, 1 },
        { "Logic", 8, 8, 0, 2, 1 },
        { "Live", 2, 0, 0, 0, 0 },
        { "Other", 1, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " " + std::to_string(c.channels));
        // Each case needs a fresh engine, because host and channel count must be set before the
        // core object is created.
        CoreTestEngine engine;
        engine.hostName = c.host;
        engine.channelsPerBusMax = c.channels;
        KT_ParaMan& core = engine.create();
        // The enum values leave out the two usage entries at the head of the list, hence the
        // offset of 2. It holds only without pads and matrix slots, which would push the entries
        // further back.
        const KT_parameter layout = *core.getOwnParameterInfo(2 + KT_CoreParams::ChLay);
        EXPECT_STREQ(layout.shortName, "ChLay");
        EXPECT_EQ(layout.max, c.layoutMax);
        EXPECT_EQ(layout.defaultValue, c.layoutDefault);
        const KT_parameter surround = *core.getOwnParameterInfo(2 + KT_CoreParams::SurrO);
        EXPECT_EQ(surround.max, c.surroundMax);
        EXPECT_EQ(surround.defaultValue, c.surroundDefault);
    }
}

// The controller list starts with CC 1 at index 0. Putting "None" in front shifts it by one, so in
// the names the index equals the controller number: CC 9 is at 8 in the list and at 9 here.
TEST(CoreParameterList, ControllerNamesPutNoneBeforeThe119Controllers)
{
    TempHome home;
    ASSERT_EQ(getMidiControllerList().size(), 119u);
    EXPECT_EQ(getMidiControllerList()[8].name, "CC 9 ");
    CoreTestEngine engine;
    KT_ParaMan& core = engine.create();
    const auto& names = core.getControllerNames();
    // Stops the test on a wrong size, since index 119 below would otherwise lie outside the
    // container.
    ASSERT_EQ(names.size(), 120u);
    EXPECT_STREQ(names[0].text, "None");
    EXPECT_STREQ(names[1].text, "CC 1 Mod Wheel");
    EXPECT_STREQ(names[9].text, "CC 9 ");
    EXPECT_STREQ(names[119].text, "CC 119");
}

TEST(CoreParameterList, ConstructionLogsTheRevisionAndShortensAudioUnitApiNames)
{
    TempHome home;
    struct Case {
        const char* api;
        const char* shown;
    };
    const Case cases[] = { { "AUv2", "AU" }, { "AUv2 *", "AUv2 *" }, { "VST3", "VST3" } };
    // Only the exact name "AUv2" is shortened. "AUv2 *" differs by its suffix and is shown
    // unchanged.
    for (const Case& c : cases) {
        CoreTestEngine engine;
        engine.api = c.api;
        // The capture must exist before the core object, because the revision is logged during
        // construction.
        LogCapture log;
        KT_ParaMan& core = engine.create();
        EXPECT_NE(log.take().find("Starting REVISION 16742"), std::string::npos);
        engine.engage();
        const KT_NameCell* names = nullptr;
        // An assertion rather than an expectation, so that names is not read when no string was
        // returned.
        ASSERT_EQ(core.getValueStrings(engine.coreIndex(KT_CoreParams::API), &names), 1);
        EXPECT_STREQ(names[0].text, c.shown);
    }
}

namespace {

// What git says of the checkout's HEAD, or "" when it says nothing (no git, or not a checkout).
std::string gitHead()
{
    // Quoting the path keeps spaces in it intact, and git's error output is dropped so that a
    // failure shows only as missing output.
    const std::string command = "git -C '" + std::string(KT_TEST_CHECKOUT) + "' rev-parse HEAD 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    // Room for a 40-digit hash with its line end. The buffer starts zeroed, and its content is
    // used only if a line was read.
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    std::string head = read ? line : "";
    // The line end has to go, or the length would be 41 and the caller would take the hash for
    // missing.
    while (!head.empty() && (head.back() == '\n' || head.back() == '\r'))
        head.pop_back();
    return head;
}

} // namespace

TEST(CoreParameterList, TheCommitHashIsTheCheckoutsHead)
{
    const std::string head = gitHead();
    // A full SHA-1 hash has 40 hexadecimal digits. Any other length means git gave no usable
    // answer, and the placeholder of zeros is expected instead.
    if (head.size() != 40)
    {
        EXPECT_STREQ(KT_CoreParams::commitHashFull(), "0000000000000000000000000000000000000000");
        EXPECT_STREQ(KT_CoreParams::commitHash(), "0000000000");
        return;
    }
    // HEAD is read while the test runs, so the program must carry the hash of the commit checked
    // out at that moment. The short form is its first ten digits.
    EXPECT_EQ(std::string(KT_CoreParams::commitHashFull()), head);
    EXPECT_EQ(std::string(KT_CoreParams::commitHash()), head.substr(0, 10));
}
