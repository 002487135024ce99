#pragma once
// Integer arithmetic of the script machine. Script text comes from preset files,
// so no value it can produce may reach undefined behaviour: sums, differences,
// products, negations and shifts wrap like two's-complement hardware, division
// and remainder by zero give 0, INT_MIN / -1 wraps to INT_MIN, and float to int
// conversion saturates (NaN gives 0).

#include <cmath>
#include <cstdint>
#include <limits>

namespace KT_ScriptMath {

/** The float truncated toward zero, saturated to the int range; NaN gives 0. [any] */
inline int32_t toInt(float value) noexcept
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

inline int32_t add(int32_t a, int32_t b) noexcept { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t sub(int32_t a, int32_t b) noexcept { return int32_t(uint32_t(a) - uint32_t(b)); }
inline int32_t mul(int32_t a, int32_t b) noexcept { return int32_t(uint32_t(a) * uint32_t(b)); }
inline int32_t neg(int32_t a) noexcept { return int32_t(0u - uint32_t(a)); }

/** a / b truncated toward zero; 0 for b == 0, INT_MIN for INT_MIN / -1. [any] */
inline int32_t div(int32_t a, int32_t b) noexcept
{
    if (b == 0)
        return 0;
    if (b == -1)
        return neg(a);
    return a / b;
}

/** a % b with the sign of a; 0 for b == 0 and b == -1. [any] */
inline int32_t mod(int32_t a, int32_t b) noexcept
{
    if (b == 0 || b == -1)
        return 0;
    return a % b;
}

inline int32_t shiftLeft(int32_t a, int32_t b) noexcept { return int32_t(uint32_t(a) << (uint32_t(b) & 31u)); }
inline int32_t shiftRight(int32_t a, int32_t b) noexcept { return a >> (uint32_t(b) & 31u); }

} // namespace KT_ScriptMath
