#pragma once
// A rectangle in GUI or device units: origin top left, y grows downwards.

struct KT_Rect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;

    constexpr float right() const { return x + w; }
    constexpr float bottom() const { return y + h; }
    constexpr bool operator==(const KT_Rect&) const = default;
};
