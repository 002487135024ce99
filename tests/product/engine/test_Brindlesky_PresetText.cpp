// The preset text over the whole product: every stored parameter and data block of a written state reads
// back, to the precision the text keeps, and locks and instance parameters follow the reading mode.
#include "Brindlesky_AudioMan.h"

#include "KT_FourCC.h"
#include "KT_ParaMan.h"
#include "KT_parameter.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The fixture drives one engaged engine, and both tests follow the same path: set values, take the
// state text from the core, move the values away, read the text back and compare. This mask picks
// out the parameters the tests skip; a parameter with either flag is neither moved nor compared.
constexpr uint32_t kNotWritten = KT_parameter::kHidden | KT_parameter::kNoKeyboardOrLearnMenu;

class ProductState : public ::testing::Test {
protected:
    // A failed assertion here skips the test body, but TearDown still runs; the engine exists by
    // then, so disengaging it works.
    void SetUp() override
    {
        Brindlesky_registerDefinitions();
        engine = std::make_unique<Brindlesky_AudioMan>(fourCC("yVrn"));
        engine->setPluginAPI("VST3");
        engine->engage();
        core = engine->getParaMan();
        ASSERT_NE(core, nullptr);
    }
    void TearDown() override { engine->disengage(); }

    bool stored(int i, int kind) const
    {
        const KT_parameter& p = *core->getParamInfo(i);
        return p.kind() == kind && !(p.flags & kNotWritten);
    }
    /** Moves every stored value and data block away from where it is; returns what the text will keep. */
    void scramble(std::vector<float>& values, std::vector<std::vector<uint8_t>>& blocks, float fraction)
    {
        const int n = core->getParameterCount();
        // Both vectors are indexed by parameter number. Skipped parameters keep 0 and an empty
        // block, so the indices stay aligned with the core's.
        values.assign(size_t(n), 0);
        blocks.assign(size_t(n), {});
        for (int i = 0; i < n; ++i) {
            const KT_parameter& p = *core->getParamInfo(i);
            if (p.flags & kNotWritten)
                continue;
            if (p.kind() == KT_parameter::kKindInteger || p.kind() == KT_parameter::kKindContinuous
                || p.kind() == KT_parameter::kKindContinuous2) {
                engine->setParameterValue(i, false, p.min + fraction * (p.max - p.min));
            } else if (p.kind() == KT_parameter::kKindData && p.max > 0) {
                std::vector<uint8_t> bytes(static_cast<size_t>(p.max), 0);
                if (p.type == KT_parameter::kTypeTextBlock)
                    std::snprintf(reinterpret_cast<char*>(bytes.data()), bytes.size(), "text %d %.0f", i, fraction * 100);
                else
                    for (size_t k = 0; k < bytes.size(); ++k)
                        bytes[k] = uint8_t(k * 7 + i + int(fraction * 100));
                engine->setParameterValueComplex(i, bytes.data(), int(bytes.size()));
            }
        }
        // Expectations are read back in a second pass, once everything is set, so they hold what
        // the engine really kept rather than the numbers passed in.
        for (int i = 0; i < n; ++i) {
            const KT_parameter& p = *core->getParamInfo(i);
            if (p.flags & kNotWritten)
                continue;
            const float v = core->getParameterValue(i, false);
            if (p.kind() == KT_parameter::kKindContinuous || p.kind() == KT_parameter::kKindContinuous2) {
                char text[64];
                std::snprintf(text, sizeof text, "%.2f", double(v));
                // Two decimals can round past a narrow range: with 0.006 to 0.008, fraction 0.37
                // gives 0.00674, printed as 0.01 and clamped to 0.008.
                values[size_t(i)] = std::clamp(std::strtof(text, nullptr), p.min, p.max);
            } else {
                values[size_t(i)] = v;
            }
            if (p.kind() == KT_parameter::kKindData && p.max > 0) {
                const auto* data = static_cast<const uint8_t*>(engine->getParameterValueComplex(i));
                // Null data leaves the block empty, and the test then skips that parameter.
                if (data)
                    blocks[size_t(i)].assign(data, data + static_cast<size_t>(p.max));
            }
        }
    }

    // Declared before the engine, so the temporary home is set up first and outlives it.
    TempHome home;
    std::unique_ptr<Brindlesky_AudioMan> engine;
    // Borrowed from the engine, not owned.
    KT_ParaMan* core = nullptr;
};

} // namespace

TEST_F(ProductState, EveryStoredValueAndDataBlockReadsBack)
{
    std::vector<float> expected;
    std::vector<std::vector<uint8_t>> blocks;
    scramble(expected, blocks, 0.37f);
    int length = 0;
    const char* written = core->getSetting(&length, true, nullptr);
    // This string ends at the first zero byte, which is enough for the header checks; the state
    // below copies all length bytes.
    const std::string head(written);
    EXPECT_EQ(head.rfind("#KT=Brindlesky\n#Vers=0\n#Endian=little\n#nm=", 0), 0u);
    EXPECT_NE(head.find("\n#cm=PCore\n"), std::string::npos);
    EXPECT_NE(head.find("\n#cm=Delay\n"), std::string::npos);
    const std::vector<char> state(written, written + length);

    std::vector<float> other;
    std::vector<std::vector<uint8_t>> otherBlocks;
    // Moves everything to other positions, so that a reading that changed nothing would fail. What
    // it returns is not used.
    scramble(other, otherBlocks, 0.81f);
    core->readSetting(state.data(), length, 1);

    for (int i = 0; i < core->getParameterCount(); ++i) {
        const KT_parameter& p = *core->getParamInfo(i);
        if (p.flags & kNotWritten)
            continue;
        SCOPED_TRACE(std::to_string(i) + " " + p.longName);
        // Relies on the numeric order of the kind constants: any kind numbered up to
        // kKindContinuous2 is compared.
        if (p.kind() <= KT_parameter::kKindContinuous2) {
            EXPECT_FLOAT_EQ(core->getParameterValue(i, false), expected[size_t(i)]);
        }
        if (p.kind() == KT_parameter::kKindData && !blocks[size_t(i)].empty()) {
            const auto* data = static_cast<const uint8_t*>(engine->getParameterValueComplex(i));
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(std::vector<uint8_t>(data, data + blocks[size_t(i)].size()), blocks[size_t(i)]);
        }
    }
}

TEST_F(ProductState, LocksAndInstanceParametersFollowTheReadingMode)
{
    // The first automatable float of the delay is locked in the text.
    int locked = -1;
    for (int i = 0; i < core->getParameterCount() && locked < 0; ++i) {
        const KT_parameter& p = *core->getParamInfo(i);
        if (p.kind() == KT_parameter::kKindContinuous && !(p.flags & (kNotWritten | KT_parameter::kKeptByPresets))
            && p.max > p.min && p.moduleIndex != core->getModuleIndex())
            locked = i;
    }
    ASSERT_GE(locked, 0);
    const KT_parameter& p = *core->getParamInfo(locked);
    engine->setParameterValue(locked, false, p.min + 0.25f * (p.max - p.min));
    const float kept = core->getParameterValue(locked, false);
    // Set before the text is taken, so that the text carries the lock.
    core->getParamInfo(locked)->flags |= KT_parameter::kLocked;
    int length = 0;
    const char* written = core->getSetting(&length, true, nullptr);
    const std::vector<char> state(written, written + length);

    engine->setParameterValue(locked, false, p.min + 0.75f * (p.max - p.min));
    const float moved = core->getParameterValue(locked, false);
    ASSERT_NE(moved, kept);
    // Mode 0 respects the lock: the value stays at 75% although the text holds 25%.
    core->readSetting(state.data(), length, 0);
    EXPECT_FLOAT_EQ(core->getParameterValue(locked, false), moved);
    // Cleared so that the last check can only pass if reading in mode 1 brings the lock back from
    // the text.
    core->getParamInfo(locked)->flags &= ~KT_parameter::kLocked;
    core->readSetting(state.data(), length, 1);
    // Half of the last printed decimal, plus a little for float error: 12.346 is written as 12.35,
    // which is 0.004 away.
    EXPECT_NEAR(core->getParameterValue(locked, false), kept, 0.005f + 1e-6f * std::fabs(kept));
    EXPECT_NE(core->getParamInfo(locked)->flags & KT_parameter::kLocked, 0u);
}
