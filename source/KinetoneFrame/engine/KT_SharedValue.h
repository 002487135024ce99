#pragma once
// Plain numbers one thread writes and others read without a lock: parameter values and smoothing targets
// the audio thread moves, meters it writes, the flags of parameter records. Every access on either side is
// a relaxed atomic one, so a reader gets a whole value, at worst one block old, which is all a display, a
// saved state or a host's query needs; nothing orders other memory by them.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace KT_Shared {

template <typename T>
inline T load(const T& x)
{
    return std::atomic_ref<T>(const_cast<T&>(x)).load(std::memory_order_relaxed);
}

template <typename T>
inline void store(T& x, T value)
{
    std::atomic_ref<T>(x).store(value, std::memory_order_relaxed);
}

/** Copies n bytes into a block another thread may copy out of meanwhile (a data parameter's storage that a
    program change fills on the audio thread while a state is saved): byte by byte, relaxed. Without from,
    the bytes become 0. */
inline void storeBytes(void* to, const void* from, size_t n)
{
    auto* out = static_cast<uint8_t*>(to);
    const auto* in = static_cast<const uint8_t*>(from);
    for (size_t k = 0; k < n; ++k)
        store(out[k], in ? in[k] : uint8_t(0));
}

/** Copies n bytes out of a block another thread may write meanwhile (see storeBytes). */
inline void loadBytes(void* to, const void* from, size_t n)
{
    auto* out = static_cast<uint8_t*>(to);
    const auto* in = static_cast<const uint8_t*>(from);
    for (size_t k = 0; k < n; ++k)
        out[k] = load(in[k]);
}

} // namespace KT_Shared
