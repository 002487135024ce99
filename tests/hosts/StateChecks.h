#pragma once
// What a host sees of the states DamagedStates.h makes, through its own restore and save of one instance.
#include "../support/ChildProcess.h"
#include "../support/TempFolder.h"
#include "DamagedStates.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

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
    const std::string own = ownPreset(state), other = otherPreset(state);
    ASSERT_TRUE(load(own));
    const std::string before = save();
    ASSERT_EQ(metaText(before, "Author"), "Ann");
    std::vector<std::pair<std::string, std::string>> damaged = damagedStates(other);
    damaged.emplace_back("a changed letter in its binary section", withSectionChanged(other, withALetterChanged));
    ASSERT_EQ(damaged.size(), 5u);
    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(load(own));
        EXPECT_FALSE(load(bytes));
        EXPECT_TRUE(sameBytes(save(), before));
    }
}

/** The same for another preset whose binary section declares the most a reading takes (32000000 bytes), restored
    in a child process with 16 MB left: refused for want of memory, the next save as the save before. make makes
    the instance there and gives its load and save. */
inline void expectAStateBeyondTheMemoryLeftChangesNothing(const std::string& state,
                                                          const std::function<std::pair<StateLoad, StateSave>()>& make)
{
    const std::string own = ownPreset(state);
    const std::string large
        = withSectionChanged(otherPreset(state), [](const std::string& section) { return declaring(section, 32000000); });
    const TempFolder folder("kt-oom");
    const ChildEnd end = runInAChild(
        [&] {
            const auto [load, save] = make();
            if (!load(own))
                _exit(6);
            const std::string before = save();
            if (!limitDataSize(16u << 20)) {
                std::fprintf(stderr, "the data size cannot be limited\n");
                _exit(3);
            }
            const bool loaded = load(large);
            const bool same = save() == before;
            std::fprintf(stderr, "loaded: %d, the save as before: %d\n", int(loaded), int(same));
            _exit(loaded ? 4 : same ? 0 : 5);
        },
        folder.path());
    expectExitedWithZero(end);
}

/** Every text of a meta block as wanted, byte for byte. */
inline void expectMetaTexts(const std::string& saved, const MetaTexts& wanted)
{
    for (const auto& [key, text] : wanted)
        EXPECT_TRUE(sameBytes(metaText(saved, key), text)) << key;
}

} // namespace kt_test
