#pragma once
// Drives an edit tool through one gesture in the order the edit controller
// uses: active tool and curve; snapshot when the tool restores before drags;
// modifiers; the hit; mouse-down (snapped only when the tool snaps on down);
// each drag step: axis lock, restore, mouse-drag (snapped when the tool snaps on
// down or on drag), drag delta (view pixels / mouse travel, y up, a locked axis
// 0), sanitize; release: without a drag on a tool that completes on click only
// sanitize, else axis lock, unsnapped mouse-up, sanitize.
//
// Positions are view pixels on a display of 400 x 200 pixels at (0, 0), so a
// curve of x span 1 has 400 pixels per unit of x and 200 per unit of y.

#include "KT_UnorderedSpline.h"
#include "UNO_CurveDisplay.h"
#include "UNO_Grid.h"

#include <cmath>

enum class GestureHitKind { None, Point, Segment, Handle, MorphVector };

struct GestureHit {
    GestureHitKind kind = GestureHitKind::None;
    int index = -1; // point, segment start or handle point
    int other = 0;  // segment end or handle side
    float t = 0;    // segment parameter
};

struct GestureDriver {
    using HitKind = GestureHitKind;
    using Hit = GestureHit;
    static constexpr float kTravel = 200.0f;

    CurveDisplay display;
    Abstract_UNO_Grid* grid = nullptr;
    bool snapX = true, snapY = true;
    bool allowX = true, allowY = true;
    UnoSpline::Array snapshot;
    Abstract_UNO_Edit* tool = nullptr;
    vec2 downView;
    bool dragged = false;

    explicit GestureDriver(UnoSpline::Array& curve) { display.rect = { 0, 0, 400, 200 }, display.curve = &curve; }

    static vec2 curveToView(const UnoSpline::Array& curve, vec2 c)
    {
        CurveDisplay d;
        d.rect = { 0, 0, 400, 200 };
        d.curve = const_cast<UnoSpline::Array*>(&curve);
        return d.toView(c, d.span());
    }

    vec2 curvePosition(vec2 view, bool snapped) const
    {
        const float s = display.span() != 0 ? display.span() : 1.0f;
        vec2 c = display.toCurve(view, s);
        if (!snapped || !grid || !(snapX || snapY))
            return c;
        const vec2 g = grid->snap(snapX, snapY, { c.x / s, c.y });
        const vec2 gv = display.toView({ g.x * s, g.y }, s);
        if (snapX && std::fabs(gv.x - view.x) <= 5)
            c.x = g.x * s;
        if (snapY && std::fabs(gv.y - view.y) <= 5)
            c.y = g.y;
        return c;
    }

    bool down(Abstract_UNO_Edit& t, vec2 view, bool shift = false, bool option = false, Hit hit = {})
    {
        tool = &t;
        dragged = false;
        downView = view;
        t.curve = display.curve;
        if (t.restoresBeforeDrag())
            snapshot = *display.curve;
        t.setModifiers(shift, option);
        switch (hit.kind) {
        case HitKind::Point: t.setPointIndex(hit.index); break;
        case HitKind::Segment: t.setSegment(hit.index, hit.other, hit.t); break;
        case HitKind::Handle: t.setHandle(hit.index, hit.other); break;
        case HitKind::MorphVector: t.setHandle(hit.index, 4); break;
        case HitKind::None: break;
        }
        const bool handleLike = hit.kind == HitKind::Handle || hit.kind == HitKind::MorphVector;
        return t.mouseDown(curvePosition(view, t.snapsOnDown() && !handleLike));
    }

    vec2 lock(vec2& view, float& dx, float& dy) const
    {
        if (!tool->honoursAxisLock())
            return view;
        if (!allowX) {
            view.x = downView.x;
            dx = 0;
        } else if (!allowY) {
            view.y = downView.y;
            dy = 0;
        }
        return view;
    }

    void drag(vec2 view)
    {
        dragged = true;
        float dx = (view.x - downView.x) / kTravel;
        float dy = -(view.y - downView.y) / kTravel;
        lock(view, dx, dy);
        if (tool->restoresBeforeDrag())
            *tool->curve = snapshot;
        tool->mouseDrag(curvePosition(view, tool->snapsOnDown() || tool->snapsOnDrag()));
        tool->dragDelta(dx, dy);
        tool->curve->sanitize();
    }

    void up(vec2 view)
    {
        if (!dragged && tool->completesOnClick()) {
            tool->curve->sanitize();
            return;
        }
        float dx = 0, dy = 0;
        lock(view, dx, dy);
        tool->mouseUp(curvePosition(view, false));
        tool->curve->sanitize();
    }

    /** A whole gesture: down at from, steps drags evenly to to, up at to. */
    void gesture(Abstract_UNO_Edit& t, vec2 from, vec2 to, int steps, bool shift = false, bool option = false,
                 Hit hit = {})
    {
        down(t, from, shift, option, hit);
        for (int i = 1; i <= steps; ++i)
            drag(from + (to - from) * (float(i) / float(steps)));
        up(to);
    }
};
