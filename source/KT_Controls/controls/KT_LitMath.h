#pragma once
// The few 3D vector operations the lit scene (lights and primitives) needs,
// on the drawing layer's vec3.

#include "KT_Vec.h"

#include <cmath>

namespace KT_Lit {

inline vec3 add(const vec3& a, const vec3& b) { return { a.x + b.x, a.y + b.y, a.z + b.z }; }
inline vec3 sub(const vec3& a, const vec3& b) { return { a.x - b.x, a.y - b.y, a.z - b.z }; }
inline vec3 scale(const vec3& a, float s) { return { a.x * s, a.y * s, a.z * s }; }
inline float dot(const vec3& a, const vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float lengthSquared(const vec3& a) { return dot(a, a); }
/** The vector scaled to length 1; a zero vector stays zero. */
inline vec3 normalise(const vec3& a)
{
    const float l = std::sqrt(lengthSquared(a));
    return l > 0 ? scale(a, 1.0f / l) : a;
}

} // namespace KT_Lit
