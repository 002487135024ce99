#pragma once
// What the fake hosts' threaded sessions share: the counts that drive them (blocks, never seconds, so a slow
// machine only takes longer), the input they play and which parameters their settings leave alone.
#include <cmath>
#include <cstdint>
#include <string>

namespace kt_test {

/** Blocks the audio thread processes with automation while the main thread works beside it. */
constexpr int kThreadedBlocks = 2000;
/** Plain blocks after the final settings arrived, for their hand-over and smoothing to finish. */
constexpr int kSettleBlocks = 64;
/** Blocks compared between the threaded instance and a fresh one with the final settings. */
constexpr int kComparedBlocks = 96;

/** Block number index of the sessions' stereo input: a slow tone with a click every few blocks, so the
    delay's repeats show in the output. */
inline void fillSessionInput(float* left, float* right, uint32_t frames, int index)
{
    float* channels[2] = { left, right };
    for (uint32_t c = 0; c < 2; ++c) {
        for (uint32_t i = 0; i < frames; ++i) {
            const double t = double(index) * frames + i;
            channels[c][i] = float(0.25 * std::sin(t * (0.013 + 0.004 * c)));
        }
        if (index % 7 == 0)
            channels[c][0] = 0.9f;
    }
}

/** Whether the sessions' prepared settings may move a parameter: not the ones that would make the sound
    comparison pass on silence or the dry input (Bypass), hold the delay (Freeze) or clear it (Panic). */
inline bool settingsMayMove(const std::string& name)
{
    for (const char* held : { "Bypass", "Panic", "Freeze" })
        if (name.find(held) != std::string::npos)
            return false;
    return true;
}

/** Whether the sessions' settings hold a parameter at its minimum: what the sound after a reset would still
    owe to the past otherwise. The LFO's depths (its phase runs on through a reset) and the saturation (its
    clock noise draws on the process-wide random sequence every instance shares, so no two instances would
    sound alike sample for sample). */
inline bool settingsHoldAtMinimum(const std::string& name)
{
    return name.find("LFO Depth") != std::string::npos || name.find("Saturation") != std::string::npos;
}

} // namespace kt_test
