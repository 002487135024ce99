#pragma once
// A parameter's bounds while the editor may change them (a meta depth follows its target's range) and the
// audio and host threads clamp with them: the writer stores the maximum last with release, readers load it
// first with acquire, so a reader never sees a bound older than the one it pairs it with.

#include "KT_parameter.h"

#include <atomic>

struct KT_ParameterBounds {
    float min;
    float max;

    /** Both bounds, read atomically. [any] */
    static KT_ParameterBounds load(KT_parameter& p)
    {
        const float top = std::atomic_ref<float>(p.max).load(std::memory_order_acquire);
        return { std::atomic_ref<float>(p.min).load(std::memory_order_relaxed), top };
    }
    /** Stores the default and both bounds, the maximum last. [main] */
    static void store(KT_parameter& p, float min, float max, float defaultValue)
    {
        std::atomic_ref<float>(p.defaultValue).store(defaultValue, std::memory_order_relaxed);
        storeRange(p, min, max);
    }
    /** Stores both bounds, the maximum last; the default stays. [any] */
    static void storeRange(KT_parameter& p, float min, float max)
    {
        std::atomic_ref<float>(p.min).store(min, std::memory_order_relaxed);
        std::atomic_ref<float>(p.max).store(max, std::memory_order_release);
    }
};
