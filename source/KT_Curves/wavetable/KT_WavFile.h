#pragma once
// Wave files in and out of the wavetable code: readWavFile reads a RIFF WAVE
// file (8/16/24/32-bit PCM, 32/64-bit float, also inside the extensible
// format) into per-channel floats and the "qzWT" info text; writeWavetableFile
// writes a mono 32-bit float wavetable file with its "qzWT" and "clm " chunks.
// Both run on the caller's thread (the editor's main thread) and take no lock.
#include "KT_AudioBuffer.h"

#include <cstdint>

/** The description of a wavetable file. */
struct KT_WavetableInfo {
    static constexpr uint32_t kTag = 0x53464472;
    char path[512] = {};
    uint32_t tag = kTag;
    uint32_t checksum = 0;
    int32_t totalSamples = 0;
    int32_t samplesPerCycle = 0;
    int32_t frameCount = 0;
};

/** A wave file in memory: one channel of floats per file channel. */
struct KT_WavFile {
    char info[256] = {}; // the "qzWT" chunk's text; empty without one
    KT_AudioBuffer samples { 0, 0, 0 };
    int sampleRate = 0;
};

/** Reads a RIFF WAVE file. [main] True when its samples were read; on any failure (no such file, not RIFF
    WAVE, no data, an unsupported or broken format) logs why, answers false and leaves the record unchanged.
    PCM reads as value / (2^bits - 0.5), float data as it stands. */
bool readWavFile(KT_WavFile& record, const char* path);

/** Writes frameCount x samplesPerCycle floats of samples as a mono 44,100 Hz float wavetable file with a "qzWT"
    chunk (checksum, frame count, samples per cycle, infoText cut to 255 characters) and the 48-byte "clm " mark.
    [main] Writes a temporary file beside path and renames it when complete; false (logged, nothing left behind,
    an existing file untouched) when anything fails. */
bool writeWavetableFile(const KT_WavetableInfo& info, const char* path, const char* infoText, const float* samples);

/** The "clm " chunk's text (48 bytes, no terminator). */
extern const char kWavetableClmText[49];
