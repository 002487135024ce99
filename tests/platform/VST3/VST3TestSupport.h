#pragma once
// Helpers of the stand-in's tests: calling an interface the way a host does,
// through its vtable by slot number.
#include "FUnknown.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vst3_test {

/** Calls slot `slot` of the interface at iface as a plain function taking the interface pointer first (the
    System V form of a member call); references travel as pointers. */
template <class R, class... Args>
R callSlot(void* iface, int slot, Args... args)
{
    using Fn = R (*)(void*, Args...);
    void** vtable = *static_cast<void***>(iface);
    return reinterpret_cast<Fn>(vtable[slot])(iface, args...);
}

/** The vtable slot of a virtual member function, read from its member-pointer form (Itanium: 1 + byte
    offset in the vtable); -1 for a non-virtual one. */
template <class PMF>
std::ptrdiff_t slotOf(PMF pmf)
{
    struct Rep {
        std::uintptr_t ptr;
        std::ptrdiff_t adj;
    } rep;
    static_assert(sizeof(PMF) == sizeof(Rep));
    std::memcpy(&rep, &pmf, sizeof(rep));
    if ((rep.ptr & 1) == 0)
        return -1;
    return static_cast<std::ptrdiff_t>((rep.ptr - 1) / sizeof(void*));
}

} // namespace vst3_test
