#pragma once
// What a host sees of the states DamagedStates.h makes, through its own restore and save of one instance.
#include "DamagedStates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace kt_test {

using StateLoad = std::function<bool(const std::string&)>;
using StateSave = std::function<std::string()>;

/** Whether two saves (or texts) are the same bytes; where they part when not. */
inline ::testing::AssertionResult sameBytes(const std::string& got, const std::string& wanted)
{
    if (got == wanted)
        return ::testing::AssertionSuccess();
    const size_t at = std::mismatch(got.begin(), got.begin() + std::min(got.size(), wanted.size()), wanted.begin()).first
        - got.begin();
    const size_t from = at < 40 ? 0 : at - 40;
    return ::testing::AssertionFailure() << got.size() << " bytes where " << wanted.size() << " were wanted, apart from "
                                         << at << ":\n  got    ..." << ::testing::PrintToString(got.substr(from, 80))
                                         << "\n  wanted ..." << ::testing::PrintToString(wanted.substr(from, 80));
}

/** Each two-section copy of state loads with the data blocks of its winning section, or is refused and changes
    nothing: the next save is that of the winner, or the save before. */
inline void expectTheWinningSectionLoads(const std::string& state, const StateLoad& load, const StateSave& save)
{
    const std::vector<TwoSections> cases = twoSectionStates(state);
    ASSERT_EQ(cases.size(), 3u) << "a binary section whose records hold the preset's name";
    for (const TwoSections& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(load(c.winner));
        const std::string wanted = save();
        ASSERT_TRUE(load(c.other));
        const std::string before = save();
        ASSERT_NE(wanted, before) << "the sections' data differ";
        const bool loaded = load(c.bytes);
        EXPECT_TRUE(sameBytes(save(), loaded ? wanted : before)) << (loaded ? "loaded" : "refused");
    }
}

/** After a preset with texts of its own, damaged copies of another one with other texts and another program:
    each refused, the next save as the save before, byte for byte. */
inline void expectRefusedStatesChangeNothing(const std::string& state, const StateLoad& load, const StateSave& save)
{
    const std::string own = withMetaBlock(state, metaLines({ { "Bank", "Mine" }, { "Author", "Ann" },
        { "Description", "Dub echo" }, { "Categories", "Delay:Tape" }, { "Character", "Warm" } }));
    const std::string other = withMetaBlock("#pgm=Another" + state.substr(state.find('\n')),
        metaLines({ { "Author", "Bob" }, { "Usage", "Push the mix" }, { "Categories", "Delay:Dub" },
            { "Features", "Tempo" } }));
    ASSERT_TRUE(load(own));
    const std::string before = save();
    ASSERT_EQ(metaText(before, "Author"), "Ann");
    std::vector<std::pair<std::string, std::string>> damaged = damagedStates(other);
    damaged.emplace_back("a changed letter in its binary section", withADamagedSection(other));
    ASSERT_EQ(damaged.size(), 5u);
    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(load(own));
        EXPECT_FALSE(load(bytes));
        EXPECT_TRUE(sameBytes(save(), before));
    }
}

/** Every text of a meta block as wanted, byte for byte. */
inline void expectMetaTexts(const std::string& saved, const MetaTexts& wanted)
{
    for (const auto& [key, text] : wanted)
        EXPECT_TRUE(sameBytes(metaText(saved, key), text)) << key;
}

} // namespace kt_test
