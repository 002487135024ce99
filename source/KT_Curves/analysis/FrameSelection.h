#pragma once
// Choosing the frames of an analysed recording that become wavetable frames,
// copying them out as clean single cycles and locating them in the recording.

#include "FrameSelectionModes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class WaveAnalysis;

/** Chooses at most min(count, frames, maxFrames) frames: mode 0 the most typical by their total
    dissimilarity (from the least to the most typical), 1 per group, 2 chained, 3 by subdivision, 4 and
    above between the ends. allFrames 1 lets every frame compete, 0 only pitch-found frames; indices are
    frame indices either way. Recomputes the spectra for another bin count. [main] Modes 1 and 2 throw
    std::invalid_argument "The Signal is too short for this mode" when fewer frames compete than asked. */
FrameSelection selectFrames(
    WaveAnalysis& analysis, uint64_t count, uint32_t binCount, int allFrames, int mode);

/** A copy of totalDissAll (kind 1) or totalDissPitched (kind 0), computing both first when they are
    empty; another kind logs "get_TotalDissVector: missing case!" and answers nothing. [main] */
std::vector<double> get_TotalDissVector(WaveAnalysis& analysis, int kind);

/** Runs a selection mode over every frame's spectrum (allFrames ≠ 0) or over the pitch-found frames only,
    answering frame indices. [main] Passes the mode's exceptions on. */
FrameSelection runSelectionMode(
    const WaveAnalysis& analysis, const FrameSelector& selector, uint64_t count, int allFrames);

/** The frames' samples, resampled to length samples unless it is 0, with mean 0 and peak 1 (a constant
    frame stays all 0). [main] Throws std::out_of_range for an index beyond the frames. */
std::vector<std::vector<double>> extractFrames(
    const WaveAnalysis& analysis, const std::vector<uint64_t>& indices, std::size_t length);

/** Each frame's start as a fraction of the signal's length. [main] Throws std::out_of_range as
    extractFrames. */
std::vector<float> framePositions(const WaveAnalysis& analysis, const std::vector<uint64_t>& indices);
