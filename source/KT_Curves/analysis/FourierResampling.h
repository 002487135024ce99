#pragma once
// Length changes of one period of a band-limited signal through its spectrum.

#include <cstddef>
#include <vector>

/** The samples treated as one period of a periodic, band-limited signal and sampled again with `length`
    points (a copy when the length is kept; no samples for length 0, zeros for an empty input).
    [any] Throws std::length_error beyond FFTW's lengths; allocates its own buffers. */
std::vector<double> resampleFourier(const std::vector<double>& samples, std::size_t length);
