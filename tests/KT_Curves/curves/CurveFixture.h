#pragma once
// Small curves for the tests: points by (x, y) with the default straight handles.

#include "KT_UnorderedSpline.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <initializer_list>
#include <vector>

inline UnoSpline::Point makePoint(float x, float y, uint16_t flags = 0)
{
    UnoSpline::Point p;
    p.x = x;
    p.y = y;
    p.flags = flags;
    return p;
}

/** A curve of the given points in the given order (not sorted), numbered, end flags set. */
inline UnoSpline::Array makeCurve(std::initializer_list<vec2> points)
{
    UnoSpline::Array a;
    for (const vec2& v : points) {
        a.Points[a.numPoints] = makePoint(v.x, v.y);
        a.Points[a.numPoints].setIndexUnsorted(a.numPoints);
        ++a.numPoints;
    }
    if (a.numPoints > 0) {
        a.Points[0].flags |= UnoSpline::PointFlag_First;
        a.Points[a.numPoints - 1].flags |= UnoSpline::PointFlag_Last;
    }
    return a;
}

inline std::vector<vec2> positions(const UnoSpline::Array& a)
{
    std::vector<vec2> out;
    for (int i = 0; i < a.numPoints; ++i)
        out.push_back(a.Points[i].position());
    return out;
}

inline void selectPoints(UnoSpline::Array& a, std::initializer_list<int> indices)
{
    for (int i : indices)
        a.Points[i].flags |= UnoSpline::PointFlag_Selected;
}

inline std::vector<int> selectedPoints(const UnoSpline::Array& a)
{
    std::vector<int> out;
    for (int i = 0; i < a.numPoints; ++i) {
        if (a.Points[i].has(UnoSpline::PointFlag_Selected))
            out.push_back(i);
    }
    return out;
}

inline uint32_t bitsOf(float f)
{
    return std::bit_cast<uint32_t>(f);
}
