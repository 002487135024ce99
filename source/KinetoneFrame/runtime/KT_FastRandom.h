#pragma once
// The framework's fast random generator: one process-wide state shared by every
// user (noise in bitmaps, randomised editor values, audio-side noise). It is not
// locked: users on different threads may interleave their steps, which only mixes
// the sequence further. All arithmetic wraps in 32 bits.

#include <atomic>
#include <cstdint>
#include <cstring>

/** The two state words of a fast random sequence. */
struct KT_FastRandomState {
    uint32_t s = 0; // advanced by a constant each step
    uint32_t r = 0; // the output word

    /** One step: s += 859219139; r := (r XOR 0x8C52F) + s; answers the new r. [any] */
    uint32_t step()
    {
        const uint32_t c = r ^ 0x8C52Fu;
        s += 859219139u;
        r = c + s;
        return r;
    }
};

/** The float in [1, 2) whose mantissa is the low 23 bits of bits. [any] */
inline float fastRandomMantissa(uint32_t bits)
{
    const uint32_t word = 0x3F800000u | (bits & 0x7FFFFFu);
    float f;
    std::memcpy(&f, &word, sizeof f);
    return f;
}

namespace KT_FastRandom {

/** Copies the process-wide state out (both words 0 at start-up). [any] */
KT_FastRandomState load();
/** Stores an advanced copy back as the process-wide state. [any] */
void store(const KT_FastRandomState& state);
/** Advances the process-wide state once and answers a number in [0, 1). [any] */
float next();

} // namespace KT_FastRandom
