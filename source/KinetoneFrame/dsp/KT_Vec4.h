#pragma once
// Four floats processed together (one SSE register): the DSP's left/right and
// two-path lanes. Arithmetic is lane by lane; a float operand applies to every
// lane.
#include <cstring>

typedef float KT_Vec4 __attribute__((vector_size(16)));

/** The vector (a, b, c, d). [any] */
inline KT_Vec4 KT_vec4(float a, float b, float c, float d)
{
    return KT_Vec4 { a, b, c, d };
}

/** The same value in all four lanes. [any] */
inline KT_Vec4 KT_vec4(float v)
{
    return KT_Vec4 { v, v, v, v };
}

/** Four floats from memory of any alignment. [any] */
inline KT_Vec4 KT_loadUnaligned(const float* p)
{
    KT_Vec4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

/** Four floats to memory of any alignment. [any] */
inline void KT_storeUnaligned(float* p, KT_Vec4 v)
{
    std::memcpy(p, &v, sizeof v);
}
