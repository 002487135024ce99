#include "Brindlesky_LFO.h"
#include "KT_DataFolders.h"
#include "ModuleHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using LFO = Brindlesky_LFO;

namespace {

/** Runs n sub-blocks and returns the left and right values of every step. */
void collect(ModuleHarness<LFO>& h, int blocks, std::vector<float>& left, std::vector<float>& right)
{
    for (int b = 0; b < blocks; ++b) {
        h.runBlocks(1);
        for (int i = 0; i < 16; ++i) {
            left.push_back(h.row(h.module->firstModSource)[i]);
            right.push_back(h.row(h.module->firstModSource + 1)[i]);
        }
    }
}

/** Steps between upward zero crossings of the signal, averaged. */
double period(const std::vector<float>& v)
{
    int first = -1, last = -1, crossings = 0;
    for (size_t i = 1; i < v.size(); ++i) {
        if (v[i - 1] < 0.0f && v[i] >= 0.0f) {
            if (first < 0)
                first = static_cast<int>(i);
            else
                ++crossings;
            last = static_cast<int>(i);
        }
    }
    return crossings ? double(last - first) / crossings : 0.0;
}

/** A reader of the outputs that hears them or not, as the test says. */
struct FakeReader : Brindlesky_SourceReader {
    bool heard = true;
    bool hearsSources() const override { return heard; }
};

} // namespace

TEST(ModuleHarness, TheLogsDesktopAndTheDataFoldersLieInATemporaryHomeEvenWithoutHOME)
{
    const char* set = std::getenv("HOME");
    const std::optional<std::string> saved = set ? std::optional<std::string>(set) : std::nullopt;
    unsetenv("HOME"); // the lookup would fall back to the account's own home folder
    {
        ModuleHarness<LFO> h("LFO: LFO");
        const std::string temporary = h.home.path() + "/";
        for (int kind : { 11, 0 }) { // the Desktop the log looks at, the product's data folder
            const auto folder = SFindProductDirectory(kind, 0, nullptr, kFolderComposeOnly);
            ASSERT_TRUE(folder) << kind;
            EXPECT_EQ(folder->string().rfind(temporary, 0), 0u) << kind << ": " << folder->string();
        }
    }
    if (saved)
        setenv("HOME", saved->c_str(), 1);
}

TEST(Brindlesky_LFO, DescribesItsParametersAndSources)
{
    ModuleHarness<LFO> h("LFO: LFO");
    EXPECT_EQ(h.module->getParamStructSize(), 44);
    EXPECT_EQ(h.module->getParamValuesSize(), 16);
    const KT_NameCell* names = nullptr;
    ASSERT_EQ(h.module->getValueStrings(3, &names), 2);
    EXPECT_STREQ(names[1].text, "Triangle");
    EXPECT_EQ(h.module->getValueStrings(0, &names), 0);
    EXPECT_EQ(h.module->getOwnParameterInfo(1)->defaultValue, 90.0f);
    EXPECT_EQ(h.module->getOwnParameterInfo(0)->flags, 0xFu);
    EXPECT_EQ(h.module->getOwnParameterInfo(3)->flags, 0x4u);
    KT_ModSourceInfo info;
    h.module->getModSourceInfo(1, &info);
    EXPECT_STREQ(info.name, "LFO R");
    EXPECT_EQ(info.kind, 1);
}

TEST(Brindlesky_LFO, DefaultsGiveOneHertzSineWithRightAQuarterCycleAhead)
{
    const float fs = 48000.0f;
    ModuleHarness<LFO> h("LFO: LFO", fs);
    std::vector<float> left, right;
    collect(h, 2 * 750, left, right); // two seconds
    // 1 Hz at one value per 4 samples: 12000 steps per cycle.
    EXPECT_NEAR(period(left), fs / 4.0, 2.0);
    // The right output leads by a quarter cycle: right(t) = sin(2π(u + 1/4)) = cos(2πu), left = sin(2π(u − 1/4)).
    const size_t quarter = 3000;
    for (size_t i = 100; i + quarter < left.size(); i += 977)
        EXPECT_NEAR(left[i + quarter], right[i] * 1.0f, 0.01f) << i;
    for (size_t i = 0; i < left.size(); ++i) {
        ASSERT_LE(std::fabs(left[i]), 1.0f);
        ASSERT_LE(std::fabs(right[i]), 1.0f);
    }
    const float phase = reinterpret_cast<const LFO::Voice*>(h.module->paramStruct)->phase;
    EXPECT_GE(phase, 0.0f);
    EXPECT_LE(phase, 1.0f);
}

TEST(Brindlesky_LFO, RateRangeAndEnvelopeDrivenFrequency)
{
    struct Case {
        float rate;
        float fmod;
        float envelope;
        double hertz;
    };
    const Case cases[] = { { 0, 0, 0, 0.05 }, { 100, 0, 0, 20.0 }, { 50, 0, 1, 1.0 }, { 0, 100, 1, 20.0 },
                           { 50, -100, 1, 0.05 } };
    const float fs = 48000.0f;
    for (const Case& c : cases) {
        ModuleHarness<LFO> h("LFO: LFO", fs);
        h.module->inputSource = 5;
        for (int i = 0; i < 16; ++i)
            h.row(5)[i] = c.envelope;
        h.values<LFO::Values>()->rate = c.rate;
        h.values<LFO::Values>()->fmod = c.fmod;
        h.module->init();
        const LFO::Voice* v = reinterpret_cast<LFO::Voice*>(h.module->paramStruct);
        h.runBlocks(1);
        const float before = v->phase;
        h.runBlocks(1);
        float advance = v->phase - before;
        if (advance < 0)
            advance += 1.0f;
        EXPECT_NEAR(advance / (64.0 / fs), c.hertz, c.hertz * 0.01) << c.rate << " " << c.fmod;
    }
}

TEST(Brindlesky_LFO, StereoPhaseAndTriangle)
{
    {
        ModuleHarness<LFO> h("LFO: LFO");
        h.values<LFO::Values>()->stereo = 0.0f;
        h.module->init();
        std::vector<float> l, r;
        collect(h, 50, l, r);
        EXPECT_EQ(l, r);
    }
    {
        ModuleHarness<LFO> h("LFO: LFO");
        h.values<LFO::Values>()->stereo = 180.0f;
        h.module->init();
        std::vector<float> l, r;
        collect(h, 50, l, r);
        for (size_t i = 0; i < l.size(); i += 37)
            EXPECT_NEAR(l[i], -r[i], 1e-4f);
    }
    {
        ModuleHarness<LFO> h("LFO: LFO");
        h.values<LFO::Values>()->stereo = 0.0f;
        h.values<LFO::Values>()->wave = 1;
        h.module->init();
        h.run(0, 1);
        // The triangle starts at −1 where the sine crosses zero upward.
        EXPECT_NEAR(h.row(h.module->firstModSource)[0], -1.0f, 0.01f);
    }
}

TEST(Brindlesky_LFO, FirstCallJumpsLaterChangesRampOverOneCall)
{
    ModuleHarness<LFO> h("LFO: LFO");
    const LFO::Voice* v = reinterpret_cast<LFO::Voice*>(h.module->paramStruct);
    h.run(0, 4);
    EXPECT_EQ(v->rate.value, 0.5f);
    EXPECT_EQ(v->rate.increment, 0.0f);
    h.values<LFO::Values>()->rate = 100.0f;
    h.run(0, 4);
    EXPECT_FLOAT_EQ(v->rate.startIncrement, 0.5f / 16.0f);
    EXPECT_FLOAT_EQ(v->rate.value, 1.0f);
}

// An LFO nobody hears skips its per-step work, yet when it is heard again it is where a free-running one is; the
// rows it writes meanwhile hold the value the block ends on. A rate that moves or a dynamic part keeps the full work.
TEST(Brindlesky_LFO, UnheardBlocksKeepThePhaseOfAFreeRunningLFO)
{
    struct Case {
        const char* name;
        float rate;
        int32_t wave;
        float fmod;
        float rateDuringSilence; // the rate set halfway through the unheard stretch
        bool rowsHeld;           // whether the unheard rows hold one value per block
    };
    const Case cases[] = {
        { "default sine", 50, 0, 0, 50, true },
        { "fastest, many wraps", 100, 0, 0, 100, true },
        { "slowest triangle", 0, 1, 0, 0, true },
        { "rate moved while unheard", 50, 0, 0, 80, true },
        { "envelope drives the rate", 50, 0, 50, 50, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleHarness<LFO> free("LFO: LFO");
        ModuleHarness<LFO> skipped("LFO: LFO");
        FakeReader reader;
        skipped.module->reader = &reader;
        for (ModuleHarness<LFO>* h : { &free, &skipped }) {
            h->module->inputSource = 5;
            for (int i = 0; i < 16; ++i)
                h->row(5)[i] = 0.25f + 0.04f * float(i);
            h->values<LFO::Values>()->rate = c.rate;
            h->values<LFO::Values>()->wave = c.wave;
            h->values<LFO::Values>()->fmod = c.fmod;
            h->module->init();
            h->runBlocks(3);
        }
        const int firstOut = skipped.module->firstModSource;
        reader.heard = false;
        const int silentBlocks = 2250; // three seconds
        for (int b = 0; b < silentBlocks; ++b) {
            if (b == silentBlocks / 2) {
                free.values<LFO::Values>()->rate = c.rateDuringSilence;
                skipped.values<LFO::Values>()->rate = c.rateDuringSilence;
            }
            free.runBlocks(1);
            skipped.runBlocks(1);
            if (b % 97 != 0)
                continue;
            for (int out = 0; out < 2; ++out) {
                const float* rows = skipped.row(firstOut + out);
                EXPECT_NEAR(rows[15], free.row(firstOut + out)[15], 2e-3f) << "block " << b;
                if (c.rowsHeld) {
                    EXPECT_EQ(rows[0], rows[15]) << "block " << b;
                }
            }
        }
        reader.heard = true;
        for (int b = 0; b < 20; ++b) {
            free.runBlocks(1);
            skipped.runBlocks(1);
            for (int out = 0; out < 2; ++out)
                for (int i = 0; i < 16; ++i)
                    ASSERT_NEAR(skipped.row(firstOut + out)[i], free.row(firstOut + out)[i], 2e-3f)
                        << "block " << b << " step " << i;
        }
    }
}
