#pragma once
// A recorded sound cut into single cycles: the scaled and trimmed signal, the
// frames (one cycle each, following the sound's pitch) and one normalised
// magnitude spectrum per frame. Frame selection (FrameSelection.h) picks the
// frames that become a wavetable.

#include <Eigen/Core>

#include <cstdint>
#include <utility>
#include <vector>

class WaveAnalysis {
public:
    /** Checks, scales to a peak of 1 and trims the samples, cuts them into frames, matches every frame's
        ends and computes the spectra with binCount rows. [main] Throws std::runtime_error with the
        user-facing text when the sample rate or bin count is 0, a sample is not finite, or the samples
        are digitally silent; std::bad_alloc when the spectra do not fit in memory. */
    WaveAnalysis(std::vector<double> samples, uint32_t maxFrames, uint32_t sampleRate, uint32_t binCount,
        double refineTolerance);

    /** Rebuilds `spectra` with binCount rows, one column per frame, every value in [1e-7, 1].
        [main] Throws std::bad_alloc when the matrix does not fit in memory. */
    void computeSpectra(uint32_t binCount);

    std::vector<std::pair<uint64_t, uint64_t>> frames; // (start, end) in `signal`, end exclusive
    std::vector<double> totalDissAll;
    std::vector<double> totalDissPitched;
    uint32_t scoredBinCount = 0; // bin count of the two vectors above
    std::vector<bool> pitchFound; // one bit per frame
    std::vector<double> signal;
    uint32_t sampleRate = 0;
    double refineTolerance = 0.0;
    Eigen::MatrixXd spectra; // bins × frames
    uint32_t maxFrames = 0;

private:
    void cutFrames();
    void alignLastPair(double period);
    void matchFrameEnds();
};
