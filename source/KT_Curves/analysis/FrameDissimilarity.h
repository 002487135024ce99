#pragma once
// How different two frames sound: their spectra compared bin by bin, each bin
// weighted by the ear's sensitivity (A-weighting per third-octave band).

#include <Eigen/Core>

#include <cstdint>
#include <vector>

class WaveAnalysis;

/** One weight per bin j (at j·sampleRate/(2·binCount) Hz): the A-weighted power of the third-octave band
    the bin falls into, shared evenly by that band's bins. [any] */
std::vector<double> aWeightingBinWeights(uint32_t binCount, double sampleRate);

/** Σ w_r · max(S[r,a], S[r,b]) / min(S[r,a], S[r,b]) over the rows of the spectra. [any] Columns a and b
    must exist and the weights must have one entry per row. */
double frameDissimilarity(
    const Eigen::MatrixXd& spectra, Eigen::Index a, Eigen::Index b, const std::vector<double>& weights);

/** Fills totalDissAll (one value per frame) and totalDissPitched (one per pitch-found frame) with
    1.01 · max − the frame's summed dissimilarity, so the most typical frame gets the largest value.
    [main] The caller owns the analysis. */
void computeTotalDissVectors(WaveAnalysis& analysis, const std::vector<double>& weights);

/** The positions of the set bits, ascending. [any] */
std::vector<int32_t> indicesOfSetBits(const std::vector<bool>& bits);
