#pragma once
// Points and vectors of the drawing layer and its path geometry.

#include <cmath>

template <typename T>
struct vecT {
    T x = 0;
    T y = 0;

    constexpr vecT() = default;
    constexpr vecT(T x_, T y_) : x(x_), y(y_) {}

    constexpr vecT operator+(const vecT& o) const { return { x + o.x, y + o.y }; }
    constexpr vecT operator-(const vecT& o) const { return { x - o.x, y - o.y }; }
    constexpr vecT operator*(T s) const { return { x * s, y * s }; }
    constexpr vecT operator/(T s) const { return { x / s, y / s }; }
    constexpr vecT& operator+=(const vecT& o) { x += o.x; y += o.y; return *this; }
    constexpr vecT& operator-=(const vecT& o) { x -= o.x; y -= o.y; return *this; }
    constexpr bool operator==(const vecT& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const vecT& o) const { return !(*this == o); }

    constexpr T dot(const vecT& o) const { return x * o.x + y * o.y; }
    /** z of the 3D cross product: positive when o turns from this towards +y. */
    constexpr T cross(const vecT& o) const { return x * o.y - y * o.x; }
    constexpr T lengthSquared() const { return x * x + y * y; }
    T length() const { return std::sqrt(lengthSquared()); }
    /** The vector turned by 90 degrees: (-y, x). */
    constexpr vecT perp() const { return { -y, x }; }
    /** The vector scaled to length 1; a zero vector gives NaN components. */
    vecT unit() const { return *this / length(); }
};

using vec2 = vecT<float>;

/** A point in 3D space, for the few measurements that need depth. */
struct vec3 {
    float x = 0;
    float y = 0;
    float z = 0;
};

/** Separates sub-paths inside one point list; compared exactly on both coordinates. */
inline constexpr vec2 kBreakMarker { -10000.0f, -10000.0f };

inline constexpr bool isBreakMarker(const vec2& p) { return p.x == kBreakMarker.x && p.y == kBreakMarker.y; }
