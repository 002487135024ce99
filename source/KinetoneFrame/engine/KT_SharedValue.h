#pragma once
// Plain numbers one thread writes and others read without a lock: parameter values and smoothing targets
// the audio thread moves, meters it writes, the flags of parameter records. Every access on either side is
// a relaxed atomic one, so a reader gets a whole value, at worst one block old, which is all a display, a
// saved state or a host's query needs; nothing orders other memory by them.

#include <atomic>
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

} // namespace KT_Shared
