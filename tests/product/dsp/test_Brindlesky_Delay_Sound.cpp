// Guards the delay's sound: a fixed phrase rendered through the module with HQ off and on, at the default
// settings and a few colour, modulation, ducking and freeze settings, must match a reference render kept
// beside this test within -100 dB (error energy against the reference's energy). Work on the signal path may
// change float rounding; a wrong coefficient, a dropped term or a changed order of stages shows far above
// that. Every 32nd output frame of each case is kept in data/delay_sound_reference.bin.
//
// BRINDLESKY_WRITE_SOUND_REFERENCE=1 rewrites the file from the current code instead of comparing: only do
// that when the sound is meant to change.
#include "Brindlesky_Delay.h"
#include "KT_FastRandom.h"
#include "ModuleHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using Delay = Brindlesky_Delay;

namespace {

constexpr float kRate = 48000.0f;
constexpr int kBlocks = 375; // 0.5 s of 64-sample blocks
constexpr int kKeepEvery = 32;
constexpr int kPoints = kBlocks * 64 / kKeepEvery * 2; // kept frames, left and right
constexpr double kTolerance = 1e-5;                     // -100 dB in amplitude
constexpr uint32_t kMagic = 0x31525342;                 // "BSR1"

/** Two decaying tone bursts, a noise burst and a loud chord that drives the saturators, then silence. */
void phrase(int i, float& left, float& right)
{
    const double t = double(i) / kRate;
    left = right = 0.0f;
    if (t < 0.06) {
        const double e = std::exp(-t * 40.0);
        left = float(0.5 * e * std::sin(2.0 * M_PI * 440.0 * t));
        right = float(0.5 * e * std::sin(2.0 * M_PI * 660.0 * t));
    } else if (t >= 0.12 && t < 0.15) {
        uint32_t x = static_cast<uint32_t>(i) * 2654435761u + 777u;
        x ^= x >> 13;
        x *= 0x5bd1e995u;
        x ^= x >> 15;
        left = 0.4f * (float(x & 0xFFFF) / 32768.0f - 1.0f);
        right = 0.4f * (float((x >> 16) & 0xFFFF) / 32768.0f - 1.0f);
    } else if (t >= 0.2 && t < 0.26) {
        left = float(1.6 * std::sin(2.0 * M_PI * 110.0 * t) + 0.4 * std::sin(2.0 * M_PI * 1750.0 * t));
        right = float(1.2 * std::sin(2.0 * M_PI * 165.0 * t));
    }
}

struct Case {
    const char* name;
    std::function<void(Delay::Values&)> set;
    bool modulated; // LFO and envelope rows move
    int freezeAtBlock; // -1: never
};

const Case kCases[] = {
    { "defaults", [](Delay::Values&) {}, false, -1 },
    { "colour 1, full saturation, fast ducking of the feedback, darker",
      [](Delay::Values& p) {
          p.TimeB = 18; // ".1s"
          p.Colour = 1.0f;
          p.Sat = 100.0f;
          p.Duck = 1;
          p.DuckThr = -12.0f;
          p.Bright = -60.0f;
          p.Regen = 80.0f;
      },
      false, -1 },
    { "colour 5, low floor, LFO on the tap positions",
      [](Delay::Values& p) {
          p.TimeB = 3; // "1/16"
          p.Colour = 5.0f;
          p.Sat = 100.0f;
          p.Floor = 0;
          p.LFOTrg = 2;
          p.LFODpt = 60.0f;
          p.TapR = 70.0f;
      },
      true, -1 },
    { "between colours 2 and 3, cross feedback inverted, LFO on the rate, brighter, slow output ducking",
      [](Delay::Values& p) {
          p.TimeB = 18;
          p.Colour = 2.5f;
          p.Sat = 25.0f;
          p.RoutFB = 1;
          p.Invert = 1;
          p.LFOTrg = 0;
          p.LFODpt = 80.0f;
          p.Bright = 70.0f;
          p.Duck = 3;
          p.DuckTrg = 1;
          p.Width = 40.0f;
          p.RoutIN = 2;
      },
      true, -1 },
    { "colour 4, LFO on the amplitude with envelope depth, faster clock, mixed feedback, freeze",
      [](Delay::Values& p) {
          p.TimeB = 19; // ".01s"
          p.Colour = 4.0f;
          p.Sat = 80.0f;
          p.LFOTrg = 3;
          p.LFODpt = 30.0f;
          p.LFODyn = 50.0f;
          p.DlyRate = 30.0f;
          p.RoutFB = 2;
          p.Regen = 90.0f;
          p.Mix = 100.0f;
      },
      true, 200 },
    { "colour 4.6, rate plus, slower clock, hot input",
      [](Delay::Values& p) {
          p.TimeB = 18;
          p.Colour = 4.6f;
          p.Sat = 65.0f;
          p.LFOTrg = 1;
          p.LFODpt = 40.0f;
          p.DlyRate = -35.0f;
          p.InG = 9.0f;
          p.TapL = 55.0f;
      },
      true, -1 },
    { "shortest line, fast clock: the ticks of a block reach the line's end",
      [](Delay::Values& p) {
          p.TimeB = 20; // ".001s"
          p.DlyRate = 60.0f;
          p.Colour = 2.0f;
          p.Sat = 70.0f;
          p.Regen = 70.0f;
          p.LFOTrg = 0;
          p.LFODpt = 50.0f;
          p.Mix = 100.0f;
      },
      true, -1 },
};

/** Renders one case with HQ off or on; answers every kKeepEvery-th output frame (left, right). */
std::vector<float> render(const Case& c, int hq)
{
    ModuleHarness<Delay> h("Delay: Delay", kRate);
    h.process.info->tempo = 120.0;
    h.slot.inputChannel = 0;
    h.slot.outputChannel = 2;
    h.module->lfoSource = 0;
    h.module->envelopeSource = 2;
    Delay::Values& p = *h.values<Delay::Values>();
    c.set(p);
    p.HQ = hq;
    h.module->init();
    // The clock noise comes from the process-wide generator: start it where a fresh process starts it.
    KT_FastRandom::store(KT_FastRandomState {});

    std::vector<float> kept;
    kept.reserve(kPoints);
    for (int block = 0; block < kBlocks; ++block) {
        for (int i = 0; i < 64; ++i)
            phrase(block * 64 + i, h.process.circuit[i], h.process.circuit[64 + i]);
        for (int v = 0; v < 16; ++v) {
            const double t = double(block * 64 + 4 * v) / kRate;
            const bool on = c.modulated;
            h.row(0)[v] = on ? float(std::sin(2.0 * M_PI * 3.0 * t)) : 0.0f;
            h.row(1)[v] = on ? float(std::sin(2.0 * M_PI * 3.0 * t + 1.3)) : 0.0f;
            h.row(2)[v] = on ? float(0.5 + 0.5 * std::sin(2.0 * M_PI * 5.0 * t)) : 0.0f;
        }
        if (block == c.freezeAtBlock)
            p.Freeze = 1;
        h.run(0, 4);
        for (int i = 0; i < 64; i += kKeepEvery) {
            kept.push_back(h.process.circuit[128 + i]);
            kept.push_back(h.process.circuit[192 + i]);
        }
    }
    return kept;
}

std::string referencePath()
{
    const char* root = std::getenv("KT_TEST_DATA");
    return std::string(root ? root : ".") + "/data/delay_sound_reference.bin";
}

constexpr int kRenders = int(sizeof kCases / sizeof kCases[0]) * 2;

bool readReference(std::vector<float>& all)
{
    FILE* f = std::fopen(referencePath().c_str(), "rb");
    if (!f)
        return false;
    uint32_t header[3] {};
    all.assign(size_t(kRenders) * kPoints, 0.0f);
    const bool ok = std::fread(header, sizeof header, 1, f) == 1 && header[0] == kMagic
        && header[1] == uint32_t(kRenders) && header[2] == uint32_t(kPoints)
        && std::fread(all.data(), sizeof(float), all.size(), f) == all.size();
    std::fclose(f);
    return ok;
}

void writeReference(const std::vector<float>& all)
{
    FILE* f = std::fopen(referencePath().c_str(), "wb");
    ASSERT_NE(f, nullptr) << referencePath();
    const uint32_t header[3] = { kMagic, uint32_t(kRenders), uint32_t(kPoints) };
    std::fwrite(header, sizeof header, 1, f);
    std::fwrite(all.data(), sizeof(float), all.size(), f);
    std::fclose(f);
}

} // namespace

TEST(Brindlesky_DelaySound, MatchesTheReferenceRenderWithHQOffAndOn)
{
    std::vector<float> renders;
    for (const Case& c : kCases) {
        for (int hq = 0; hq <= 1; ++hq) {
            const std::vector<float> r = render(c, hq);
            ASSERT_EQ(int(r.size()), kPoints);
            renders.insert(renders.end(), r.begin(), r.end());
        }
    }
    const char* write = std::getenv("BRINDLESKY_WRITE_SOUND_REFERENCE");
    if (write && std::strcmp(write, "1") == 0) {
        writeReference(renders);
        GTEST_SKIP() << "reference rewritten: " << referencePath();
    }

    std::vector<float> reference;
    ASSERT_TRUE(readReference(reference)) << "missing or damaged " << referencePath();
    for (int k = 0; k < kRenders; ++k) {
        double signal = 0.0, error = 0.0;
        bool finite = true;
        for (int i = 0; i < kPoints; ++i) {
            const double ref = reference[size_t(k) * kPoints + size_t(i)];
            const double got = renders[size_t(k) * kPoints + size_t(i)];
            finite = finite && std::isfinite(got);
            signal += ref * ref;
            error += (got - ref) * (got - ref);
        }
        const Case& c = kCases[k / 2];
        SCOPED_TRACE(std::string(c.name) + (k % 2 ? ", HQ on" : ", HQ off"));
        ASSERT_TRUE(finite);
        // Every case makes sound, or the comparison would prove nothing.
        ASSERT_GT(signal, 1e-3);
        const double relative = std::sqrt(error / signal);
        EXPECT_LT(relative, kTolerance) << "error " << 20.0 * std::log10(relative + 1e-30) << " dB";
    }
}
