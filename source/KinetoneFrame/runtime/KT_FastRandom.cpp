#include "KT_FastRandom.h"

namespace {
// sharedNoiseState: relaxed atomics so that the editor and the audio thread may
// both draw without a data race; a lost step between them does no harm.
std::atomic<uint32_t> sS { 0 };
std::atomic<uint32_t> sR { 0 };
} // namespace

namespace KT_FastRandom {

KT_FastRandomState load()
{
    return { sS.load(std::memory_order_relaxed), sR.load(std::memory_order_relaxed) };
}

void store(const KT_FastRandomState& state)
{
    sS.store(state.s, std::memory_order_relaxed);
    sR.store(state.r, std::memory_order_relaxed);
}

float next()
{
    KT_FastRandomState state = load();
    const uint32_t bits = state.step();
    store(state);
    return fastRandomMantissa(bits) - 1.0f;
}

} // namespace KT_FastRandom
