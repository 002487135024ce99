/*
 * Tracks the musical position of one plug-in instance and detects where bars start.
 * setCurrentQuarter takes over the host's position, then each sub-block runs beginBlock, which
 * works out its end position and bar start, and endBlock, which commits that position. The record
 * carries all state between the calls, so an endBlock without its beginBlock would commit a stale
 * nextQuarter.
 */
#include "KT_ProcessInfo.h"
#include "KT_Console.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr float kDefaultQuartersPerBar = 4.0f;
constexpr int kMaxUpBeatSteps = 100001;

// A host that sends no usable time signature must not stall or poison the bar arithmetic.
float usableQuartersPerBar(KT_ProcessInfo* info)
{
    // Negated so that NaN is replaced along with zero and negative values. The default is stored
    // because beginBlock reads the field directly.
    if (!(info->QuartersPerBar > 0.0f))
        info->QuartersPerBar = kDefaultQuartersPerBar;
    return info->QuartersPerBar;
}

// Drops tiny differences before up-beats are compared: 8.0000004 and 8.0 both give 8.0.
double floorToMicroQuarters(double quarter)
{
    return std::floor(quarter * 1.0e6) / 1.0e6;
}

} // namespace

void setCurrentQuarter(KT_ProcessInfo* info, bool playing, double in, double upBeat)
{
    info->previousInQuarter = info->inQuarter;
    info->inQuarter = in;
    info->previousUpBeatQuarter = info->UpBeatQuarter;
    info->UpBeatQuarter = upBeat;

    // Both edges compare with the stored play state, so they must be taken before HostPlaying is
    // overwritten below.
    const bool started = playing && info->HostPlaying == 0;
    const bool stopped = !playing && info->HostPlaying != 0;
    if (started) {
        KT_STD::consolePrintf("HostPlaying changed: inQuarter: %.6f, lastQuarter %.6f currentQuarter %.6f \n", in,
                    info->lastQuarter, info->currentQuarter);
        info->transportJumped = 1;
    }
    if (started || stopped) {
        info->previousUpBeatQuarter = upBeat;
        info->previousInQuarter = in;
        info->barSyncQuarter = upBeat;
    }
    info->HostPlaying = playing ? 1 : 0;

    // The host did not move (a NaN position never compares equal, so it counts as a move): keep the up-beat
    // on the bar of the position the sub-blocks have advanced to.
    if (in == info->lastQuarter && info->transportJumped == 0) {
        // With 4 quarters per bar and currentQuarter at 13.5, the up-beat becomes floor(3.375) * 4
        // = 12.
        const double quartersPerBar = usableQuartersPerBar(info);
        info->UpBeatQuarter = std::floor(info->currentQuarter / quartersPerBar) * quartersPerBar;
        return;
    }

    info->lastQuarter = in;
    info->currentQuarter = in;
    const float quartersPerBar = usableQuartersPerBar(info);
    int steps = 0;
    // An up-beat of 8 with in = 2.5 and 4 quarters per bar steps to 4, then 0. The step limit ends
    // the loop when the up-beat is too far off, or too large for the subtraction to change it.
    while (info->UpBeatQuarter > in) {
        info->UpBeatQuarter -= quartersPerBar;
        if (++steps == kMaxUpBeatSteps) {
            KT_STD::consolePrintf("setCurrentQuarter - this must be endless");
            KT_STD::consolePrintf("UpBeatQuarter %f", info->UpBeatQuarter);
            KT_STD::consolePrintf("inQuarter %f", in);
            KT_STD::consolePrintf("QuartersPerBar %f", static_cast<double>(quartersPerBar));
            return;
        }
    }
}

void KT_ProcessInfo::setBlockSize(unsigned samples)
{
    remainingBlocks = static_cast<int32_t>(samples / kBlockSamples);
    blockPending = 1;
}

void KT_ProcessInfo::beginBlock(unsigned samples)
{
    blockCount = static_cast<int32_t>(samples / kBlockSamples);
    remainingBlocks = remainingBlocks > blockCount ? remainingBlocks - blockCount : 0;

    // At tempo 120 and 1/48000 s per sample, 16 samples cover about 0.00067 quarters.
    const double advance = tempo / 60.0 * (sampleTimeDouble * samples);
    const double position = currentQuarter;

    if (HostPlaying != 0) {
        double next = UpBeatQuarter + QuartersPerBar;
        if (next < position)
            next += QuartersPerBar;
        const double upBeat = floorToMicroQuarters(UpBeatQuarter);
        const double previousUpBeat = floorToMicroQuarters(previousUpBeatQuarter);
        const bool wentBack = previousUpBeat > upBeat;
        const bool wrapped = wentBack && std::fabs(position - UpBeatQuarter) < 0.01
                             && renderedBlocks - barSyncBlocks > 100;
        const bool settled = !wentBack || inQuarter <= previousInQuarter;
        bool later;
        // The up-beat and the host position both moved back, as in a loop. From up-beat 8 to 0
        // with the last sync at 8, 8 >= 8 lets the bar at 0 count.
        if (wentBack && inQuarter <= previousInQuarter) {
            const double syncQuarter = barSyncQuarter;
            barSyncQuarter = 0.0;
            later = position >= 0.0 && previousUpBeat >= syncQuarter;
        } else {
            // Strictly greater, so a bar already announced by crossing into it (sync set to 4) is
            // not announced again when the host hands over up-beat 4.
            later = position >= barSyncQuarter && upBeat > barSyncQuarter;
        }

        if (position + advance >= next) {
            if (!transportJumped)
                barStarted = 1;
            barSyncQuarter = next;
        } else if (wrapped || (upBeat != previousUpBeat && settled && later)) {
            if (!transportJumped)
                barStarted = 1;
            barSyncQuarter = UpBeatQuarter;
        }
        if (barStarted == 1)
            barSyncBlocks = renderedBlocks;
    }

    // Outside the play check: the position also advances while the host is stopped.
    blockQuarters = advance;
    nextQuarter = position + advance;
}

void KT_ProcessInfo::endBlock()
{
    currentQuarter = nextQuarter;
    renderedBlocks += blockCount;
    blockPending = 0;
    // Equal from here on, so an up-beat change handed over by the host is seen by the first
    // sub-block only.
    previousUpBeatQuarter = UpBeatQuarter;
    transportJumped = 0;
    barStarted = 0;
}
