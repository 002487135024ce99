#pragma once
// What every finished analysis holds: one bit and one spectrum column per
// frame, frames inside the signal, a signal scaled into [−1, 1] and spectra
// in [1e-7, 1].

#include "WaveAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>

inline void checkAnalysis(const WaveAnalysis& a, uint32_t bins)
{
    ASSERT_EQ(a.pitchFound.size(), a.frames.size());
    ASSERT_EQ(a.spectra.rows(), static_cast<Eigen::Index>(bins));
    ASSERT_EQ(a.spectra.cols(), static_cast<Eigen::Index>(a.frames.size()));
    for (const auto& [start, end] : a.frames) {
        ASSERT_LT(start, end);
        ASSERT_LE(end, a.signal.size());
    }
    for (double v : a.signal)
        ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= 1.0);
    ASSERT_TRUE(a.spectra.allFinite());
    if (a.spectra.size() > 0) {
        ASSERT_GE(a.spectra.minCoeff(), 1e-7);
        ASSERT_LE(a.spectra.maxCoeff(), 1.0);
    }
}
