/*
 * Checks how source names stored in a preset become indexes into the engine's own source tables.
 * Both mappers compare names loosely, fall back on aliases, and return 0 with a logged alert when
 * nothing fits. The expected numbers are positions in the name list each case gives.
 */
#include "KT_AudioObject.h"
#include "KT_PresetCompat.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Clearing the entry and copying at most size - 1 characters keeps a long name terminated, which
// strncpy alone would not do.
std::vector<KT_ModSourceInfo> sources(const std::vector<const char*>& names)
{
    std::vector<KT_ModSourceInfo> out(names.size());
    for (size_t k = 0; k < names.size(); ++k) {
        std::memset(&out[k], 0, sizeof out[k]);
        std::strncpy(out[k].name, names[k], sizeof out[k].name - 1);
    }
    return out;
}

} // namespace

TEST(PresetCompat, ModulationSourcesMatchByNameThroughAliases)
{
    struct Case {
        std::vector<const char*> engine;
        const char* preset;
        int expected;
    };
    const Case cases[] = {
        { { "none", "LFO", "ADSR1" }, "adsr1", 2 },           // letter case
        { { "none", "LFO", "ADSR1" }, "Env1", 2 },            // alias one way
        { { "none", "Env1", "LFO" }, "ADSR1", 1 },            // and the other
        { { "none", "KeyFollow" }, "Key Follow", 1 },         // blanks do not count
        { { "none", "Control A" }, "BreathCtrl", 1 },         // an alias with a blank
        { { "none", "LFO", "Constant" }, "Voice", 2 },        // final replacement
        { { "none", "StackVoice", "Constant" }, "Voice", 1 }, // the alias wins over the replacement
        { { "none", "KeyFollow" }, "KeyFollow2", 1 },
        { { "none", "Voice" }, "StackVoice", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        const std::vector<KT_ModSourceInfo> table = sources(c.engine);
        EXPECT_EQ(KT_PresetCompat::mapModSource(c.preset, table.data(), int(table.size())), c.expected);
    }
    LogCapture log;
    const std::vector<KT_ModSourceInfo> table = sources({ "none", "LFO" });
    // Index 0 is "none" in this table, so an unknown source ends as no modulation. The alert shows
    // the name with its blank removed.
    EXPECT_EQ(KT_PresetCompat::mapModSource("Wobble Thing", table.data(), 2), 0);
    EXPECT_NE(log.take().find("ALERT! Can't find Modulation Source 'WobbleThing'"), std::string::npos);
}

TEST(PresetCompat, VCASourcesMatchLooselyThenThroughTheirAliases)
{
    const std::vector<KT_ModSourceInfo> vca = sources({ "Gate", "ADSR1", "Amp Env" });
    EXPECT_EQ(KT_PresetCompat::mapVCASource("ampenv", vca.data(), 3), 2);
    // "Env1" is not in the table and reaches "ADSR1" at index 1 through its alias.
    EXPECT_EQ(KT_PresetCompat::mapVCASource("Env1", vca.data(), 3), 1);
    LogCapture log;
    // Here 0 is also the index of "Gate", so the alert is what tells a miss from a match.
    EXPECT_EQ(KT_PresetCompat::mapVCASource("Nothing", vca.data(), 3), 0);
    EXPECT_NE(log.take().find("ALERT! 'Nothing' is not a known VCA Source"), std::string::npos);
    // An empty table gives 0 even for a name that would otherwise match.
    EXPECT_EQ(KT_PresetCompat::mapVCASource("Gate", nullptr, 0), 0);
}
