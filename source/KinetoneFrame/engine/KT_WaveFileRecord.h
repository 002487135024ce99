#pragma once
// The wavetable file record: the value block of a "Wavetable File" data
// parameter. The editor's wavetable selector writes the chosen file's path
// relative to the wavetable folder; the engine's loading reads it and writes
// back where it found the file; the wave import builds records of the same
// form. Its layout is stored in presets, so it never changes.

#include <cstddef>
#include <cstdint>

struct KT_WaveFileRecord {
    static constexpr int kTextSize = 512;
    // location: where the engine found the file.
    static constexpr int32_t kLocationNotFound = 0;
    static constexpr int32_t kLocationChosen = 2; // written by the selector; any value but 0, 3, 6: the wavetable folder
    static constexpr int32_t kLocationPresetFolder = 3;
    static constexpr int32_t kLocationEmbedded = 6;
    // kind: what the text holds.
    static constexpr int32_t kKindFile = 0;
    static constexpr int32_t kKindFormula = 3;
    static constexpr int32_t kKindNone = 4;

    /** NUL-terminated: the path relative to the wavetable folder, or a formula. */
    char text[kTextSize];
    /** The bytes "rDFS". */
    char tag[4];
    uint8_t zero1[8];
    int32_t location;
    int32_t kind;
    uint8_t zero2[92];
};

static_assert(sizeof(KT_WaveFileRecord) == 624);
static_assert(offsetof(KT_WaveFileRecord, text) == 0);
static_assert(offsetof(KT_WaveFileRecord, tag) == 512);
static_assert(offsetof(KT_WaveFileRecord, zero1) == 516);
static_assert(offsetof(KT_WaveFileRecord, location) == 524);
static_assert(offsetof(KT_WaveFileRecord, kind) == 528);
static_assert(offsetof(KT_WaveFileRecord, zero2) == 532);
