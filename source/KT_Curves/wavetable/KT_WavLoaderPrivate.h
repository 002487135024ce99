/*
 * Gives each loader one heap-allocated set of buffers that its commands reuse, so contents last
 * only until the next command writes them, and packs each script command's four letters into an
 * int.
 */
#pragma once
// What the loader's source files share: the scratch buffers (16-byte aligned
// for the FFT) and the command codes.
#include "KT_WavLoader.h"

#include <cstdint>

struct KT_WavLoader::Scratch {
    alignas(16) float spectrum[kFrameSize];
    alignas(16) float work[kFrameSize];
    alignas(16) float magnitudes[kBins];
    alignas(16) float phases[kBins];
    alignas(16) float results[kFrameSize];
    alignas(16) float other[kFrameSize];
};

namespace KT_WavLoaderCommand {
// The five-element array accepts only four-letter literals, hence the padding in "PX  ". The first
// letter lands in the top byte: "Seed" becomes 0x53656564.
constexpr int code(const char (&c)[5]) { return int(uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 | uint8_t(c[3])); }
enum : int {
    Info = code("Info"),
    NumFrames = code("NumF"),
    Seed = code("Seed"),
    Wave = code("Wave"),
    Spectrum = code("Spec"),
    Phase = code("Phas"),
    Scriptify = code("Scri"),
    Export = code("Expo"),
    Import = code("Impo"),
    Move = code("Move"),
    Interpolate = code("Inte"),
    Envelope = code("Enve"),
    Normalize = code("Norm"),
    Curve = code("Curv"),
    PX = code("PX  "),
    FitCurve = code("FitC"),
};
} // namespace KT_WavLoaderCommand
