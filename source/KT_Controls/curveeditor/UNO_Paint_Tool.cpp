/*
 * Turns a freehand mouse stroke into part of the curve. A press starts the stroke, a drag
 * lengthens or shortens it and redraws the section from the stroke's points, and the release puts
 * a fitted section in its place. The stroke vector carries the state from press to release; while
 * it is empty, drags and the release leave the curve alone.
 */
#include "UNO_Paint_Tool.h"

#include "KT_PathSimplify.h"
#include "KT_UnorderedSpline.h"
#include "KT_UnorderedSpline_Fitting.h"

#include <algorithm>
#include <cmath>

using namespace UnoSpline;
using namespace UNO_EditSupport;

const char* UNO_Paint_Tool::getHint(int hitCode, std::string& cursorName)
{
    if (hitCode == HitCode_Point) {
        cursorName = "UnoSplineWave.Arrow";
        return "click & drag: Move points (multiple if selected).";
    }
    if (hitCode == HitCode_Segment || hitCode == HitCode_Background) {
        cursorName = "UnoSplineWave.Paint";
        return "click & drag: Paint freeform curve";
    }
    return Abstract_UNO_Edit::getHint(hitCode, cursorName);
}

// Limits x to the range from the first to the last point, which relies on the points being in x
// order. An empty curve leaves x as it is.
vec2 UNO_Paint_Tool::clamp(vec2 p) const
{
    const Array& a = *curve;
    if (a.numPoints > 0) {
        p.x = std::max(p.x, a.Points[0].x);
        p.x = std::min(p.x, a.Points[a.numPoints - 1].x);
    }
    p.y = std::min(std::max(p.y, 0.0f), 1.0f);
    return p;
}

void UNO_Paint_Tool::setValueAt(float x, float y)
{
    Array& a = *curve;
    if (x < 0 || x > xSpan(a) || y < 0 || y > 1)
        return;
    // The split comes first because the exact comparison below needs a point at x. At a vertical
    // step several points share that x.
    a.splitAt(x);
    int nearest = -1;
    float best = 1000.0f;
    for (int i = 0; i < a.numPoints; ++i) {
        if (a.Points[i].x != x)
            continue;
        const float d = std::fabs(a.Points[i].y - y);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    if (nearest >= 0)
        a.Points[nearest].y = y;
}

bool UNO_Paint_Tool::mouseDown(vec2 p)
{
    // Cleared before the checks, so a refused press cannot leave the previous stroke for the next
    // drag.
    stroke.clear();
    if (!curve || !isFinite(p))
        return false;
    startX = p.x;
    startY = p.y;
    p = clamp(p);
    const float v = curve->evaluate(true, p.x);
    if (std::fabs(v - p.y) < 0.1f)
        p.y = v; // a stroke that starts near the curve starts on it
    stroke.push_back(p);
    return true;
}

bool UNO_Paint_Tool::mouseDrag(vec2 p)
{
    if (!curve || !isFinite(p) || stroke.empty())
        return false;
    p = clamp(p);

    // Moving back over painted x takes the stroke back with it.
    const float s0 = stroke.front().x;
    if (p.x > s0) {
        // With painted x at 0.2, 0.3, 0.4 and 0.5, a move back to 0.35 drops 0.5 and 0.4, then
        // appends 0.35.
        while (stroke.size() >= 2 && stroke.back().x >= p.x)
            stroke.pop_back();
    } else if (p.x < s0) {
        while (stroke.size() >= 2 && stroke.back().x <= p.x)
            stroke.pop_back();
    }
    if (p.x == startX)
        stroke.clear();
    stroke.push_back(p);

    const int n = int(stroke.size());
    // Taking points back or starting a new stroke can leave the count beyond the stroke's end. A
    // count of 10 triggers the next simplification at 41 points.
    if (n < simplifiedCount)
        simplifiedCount = n - 1;
    if (n > simplifiedCount + 30) {
        simplifyPath(stroke, simplifiedCount, 0.001f);
        simplifiedCount = int(stroke.size()) - 1;
    }

    if (stroke.size() >= 2)
        updateFromStroke();
    else
        setValueAt(p.x, p.y);
    return true;
}

void UNO_Paint_Tool::updateFromStroke()
{
    Array section;
    const float s0 = stroke.front().x, sN = stroke.back().x;
    Point q;
    q.IV = { 2.0f / 3.0f, 2.0f / 3.0f };
    q.OV = { 1.0f / 3.0f, 1.0f / 3.0f };
    q.MV = { 0, 0 };
    q.flags = 0;
    if (sN > s0) {
        // The first point passes because the limit starts a whole unit before it, the last because
        // of the min with sN. From x 0.500, 0.504, 0.512 and 0.515, only 0.504 is dropped.
        float limit = s0 - 1;
        for (const vec2& v : stroke) {
            if (v.x >= limit) {
                q.x = v.x;
                q.y = v.y;
                section.insertPoint(q, -1);
                limit = std::min(sN, v.x + 0.01f);
            }
        }
    } else {
        float limit = s0 + 1;
        for (const vec2& v : stroke) {
            if (v.x <= limit) {
                q.x = v.x;
                q.y = v.y;
                section.insertPoint(q, -1);
                limit = std::max(sN, v.x - 0.01f);
            }
        }
        section.sortPoints(1);
    }
    curve->replaceSection(section, true);
    curve->sortPoints(1);
}

bool UNO_Paint_Tool::mouseUp(vec2)
{
    if (!curve || stroke.empty())
        return true;
    Array& a = *curve;
    KT_Rect r;
    r.setFromPoints(stroke.front(), stroke.front());
    for (const vec2& v : stroke)
        r.include(v);

    if (r.w == 0) {
        setValueAt(stroke.back().x, stroke.back().y);
        return true;
    }
    if (r.x + r.w < 0 || r.x > xSpan(a) || r.y > 1 || r.y + r.h < 0)
        return false;
    // A leftward stroke was recorded with falling x; sorting also makes back() the rightmost
    // point.
    std::sort(stroke.begin(), stroke.end(), [](const vec2& l, const vec2& r2) { return l.x < r2.x; });
    vec2& last = stroke.back();
    const float v = a.evaluate(true, last.x);
    if (std::fabs(v - last.y) < 0.1f)
        last.y = v; // a stroke that ends near the curve joins it

    CurveFitter fitter;
    UnoSpline::simplifyPath(fitter.samples, stroke);
    fitter.setEndPoints(nullptr, nullptr, 2, 2);
    const int n = int(stroke.size());
    // 5 stroke points pass 5 here, 30 pass 10.
    fitter.fitCurve(n < 6 ? n : n / 3, 0.0001f);
    a.replaceSection(fitter.curve, true);
    return true;
}
