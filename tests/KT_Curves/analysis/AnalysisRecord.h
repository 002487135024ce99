#pragma once
// An analysis record with chosen spectra and pitch bits, for the dissimilarity
// and selection tests: a tiny real analysis whose fields are then replaced.

#include "WaveAnalysis.h"

#include <Eigen/Core>

#include <vector>

inline WaveAnalysis analysisWith(
    const Eigen::MatrixXd& spectra, std::vector<bool> pitchFound, uint32_t sampleRate = 44100)
{
    WaveAnalysis a(std::vector<double>(6, 1.0), 32, sampleRate, 4, 0.0);
    a.frames.assign(static_cast<std::size_t>(spectra.cols()), { 0, 1 });
    a.pitchFound = std::move(pitchFound);
    a.spectra = spectra;
    return a;
}

// Columns from a list of columns (each a list of bin values).
inline Eigen::MatrixXd columns(std::initializer_list<std::initializer_list<double>> cols)
{
    const auto rows = static_cast<Eigen::Index>(cols.size() ? cols.begin()->size() : 0);
    Eigen::MatrixXd m(rows, static_cast<Eigen::Index>(cols.size()));
    Eigen::Index j = 0;
    for (const auto& c : cols) {
        Eigen::Index r = 0;
        for (double v : c)
            m(r++, j) = v;
        ++j;
    }
    return m;
}
