// The step editor's drawing: background, border and centre line, then the
// steps as stairs, lines or bars, or the wave display's fading trail.

#include "KT_View_GenericStep.h"

#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_parameter.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Fill polygons never allocate: the stairs need 2n + 2 points.
constexpr int kMaxFillPoints = 1024;

// The comparisons are strict, so rectangles that merely share an edge do not overlap.
bool overlaps(const KT_Rect& a, const KT_Rect& b)
{
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

} // namespace

// Paints from back to front: background, border, skin graphic, centre line, then the pattern or
// the wave. A missing colour or graphic skips its own layer and leaves the others.
void KT_View_GenericStep::draw(KT_Context* context)
{
    if (!context)
        return;
    const KT_Rect& b = mBounds;
    if (KT_Colour* c = getColour(kBackground)) {
        context->setColour(c);
        context->fillRect(b);
    }
    if (KT_Colour* c = getColour(kBorder)) {
        context->setColour(c);
        // The half-pixel inset puts the stroke on pixel centres and keeps it inside the bounds.
        context->strokeRect({ b.x + 0.5f, b.y + 0.5f, b.w - 1, b.h - 1 }, 0.8f);
    }
    if (KT_Graphic* g = getGraphic(0))
        g->drawFrame(context, b, 0, 0, 0, 0, 1);
    if (KT_Colour* c = getColour(kDot)) {
        // Works out to b.y + b.h / 2, the same height yOf gives for 0: in a 68-pixel view both lie
        // 34 pixels below the top.
        const float centre = b.y + 2.5f + (b.h - 5) / 2;
        context->setColour(c);
        context->drawLine({ b.x + 2.5f, centre }, { b.x + 2.5f + b.w - 5, centre }, 0.5f);
    }
    // Uses the same condition under which timer() goes on to poll the wave ports. It comes before
    // the step count test, so the wave is drawn even with no steps.
    if (!mStepDisplayOn || !bound(kPortSteps)) {
        drawWave(context);
        return;
    }
    if (mNumSteps <= 0)
        return;
    switch (mStepMode) {
    case Stairs:
        drawStairs(context);
        break;
    case Lines:
        drawLines(context);
        break;
    case Bars:
        drawBars(context);
        break;
    default:
        debugPrint(KT_LogLevel::warning, "unknown step mode in generic Step view");
        break;
    }
}

void KT_View_GenericStep::stepColour(KT_Context* context, int i, KT_Colour* base)
{
    // A null base keeps the colour the caller has just set, unless the step is the meter step or
    // is selected.
    if (base)
        context->setColour(base);
    KT_Colour* meter = getColour(kMeter);
    if (!mHasSelection) {
        if (i == mMeterStep && meter)
            context->setColour(meter);
        return;
    }
    if (!isStepSelected(i))
        return;
    if (KT_Colour* select = getColour(kSelectDot))
        context->setColour(select);
    if (meter)
        context->setColour(meter);
}

void KT_View_GenericStep::drawDot(KT_Context* context, int i)
{
    const float size = mDotSize;
    const vec2 centre { xOf(i), yOf(mSteps[size_t(i)]) };
    const KT_Rect square { centre.x - size / 2, centre.y - size / 2, size, size };
    // Skips a dot wholly outside the view. One that crosses the border is still drawn.
    if (!overlaps(square, mBounds))
        return;
    stepColour(context, i, getColour(kDot));
    if (mDotShape == 1)
        context->fillCircle(centre, size / 2);
    else
        context->fillRect(square);
}

void KT_View_GenericStep::drawStairs(KT_Context* context)
{
    const Inner in = inner();
    const int n = std::min(mNumSteps, kMaxSteps);
    const float w = stepWidth();
    // Height of value 0, moved half a pixel so horizontal lines fall on pixel centres. The fill
    // closes along it and the outline starts and ends on it.
    const float base = in.y + std::trunc(in.h) / 2 + 0.5f;
    if (KT_Colour* fill = getColour(kFill)) {
        std::array<vec2, kMaxFillPoints> points;
        int count = 0;
        points[size_t(count++)] = { in.x, base };
        // Two points at the same height give each step its flat top; the jump to the next step's
        // first point forms the riser.
        for (int i = 0; i < n; ++i) {
            const float y = yOf(mSteps[size_t(i)]) + 0.5f;
            points[size_t(count++)] = { xOf(i) + 0.5f, y };
            points[size_t(count++)] = { xOf(i) + 0.5f + w, y };
        }
        points[size_t(count)] = { points[size_t(count - 1)].x, base };
        ++count;
        context->setColour(fill);
        context->fillPath(points.data(), count, nullptr);
    }
    if (KT_Colour* line = getColour(kLine)) {
        context->setColour(line);
        // Carries the height of the previous step, so each riser starts where the last tread
        // ended. Starting at the base line draws the left side of the first step.
        float level = base;
        for (int i = 0; i < n; ++i) {
            const float x = xOf(i) + 0.5f;
            const float y = yOf(mSteps[size_t(i)]) + 0.5f;
            context->drawLine({ x, level }, { x, y }, mLineWidth);
            context->drawLine({ x, y }, { x + w, y }, mLineWidth);
            level = y;
        }
        // Closes the right side from the last tread down or up to the base line. n is at least 1
        // here because draw() returns earlier without steps.
        const float end = xOf(n - 1) + 0.5f + w;
        context->drawLine({ end, level }, { end, base }, mLineWidth);
    }
    if (getColour(kDot))
        for (int i = 0; i < n; ++i)
            drawDot(context, i);
}

void KT_View_GenericStep::drawLines(KT_Context* context)
{
    const Inner in = inner();
    const int n = std::min(mNumSteps, kMaxSteps);
    const float w = stepWidth();
    const float base = in.y + std::trunc(in.h) / 2 + 0.5f;
    const float first = yOf(mSteps[0]) + 0.5f;
    // One buffer serves both the fill and the line; count restarts at 0 for each. The fill needs n
    // + 3 points, 131 at most.
    std::array<vec2, kMaxFillPoints> points;
    if (KT_Colour* fill = getColour(kFill)) {
        int count = 0;
        points[size_t(count++)] = { in.x, base };
        for (int i = 0; i < n; ++i)
            points[size_t(count++)] = { xOf(i), yOf(mSteps[size_t(i)]) + 0.5f };
        // The filled shape also runs back to the first value at the right end, so its edge follows
        // the wrapped line.
        points[size_t(count++)] = { xOf(n - 1) + w, first };
        points[size_t(count++)] = { xOf(n - 1) + w, base };
        context->setColour(fill);
        context->fillPath(points.data(), count, nullptr);
    }
    if (KT_Colour* line = getColour(kLine)) {
        int count = 0;
        for (int i = 0; i < n; ++i)
            points[size_t(count++)] = { xOf(i) + 0.5f, yOf(mSteps[size_t(i)]) + 0.5f };
        // The pattern wraps: the last segment returns to the first value.
        points[size_t(count++)] = { xOf(n - 1) + w + 0.5f, first };
        context->setColour(line);
        context->strokePath(points.data(), count, false, mLineWidth);
    }
    if (getColour(kDot))
        for (int i = 0; i < n; ++i)
            drawDot(context, i);
}

void KT_View_GenericStep::drawBars(KT_Context* context)
{
    const Inner in = inner();
    const int n = std::min(mNumSteps, kMaxSteps);
    const float w = stepWidth();
    if (KT_Colour* line = getColour(kLine)) {
        const float centre = in.y + std::trunc(in.h) / 2;
        for (int i = 0; i < n; ++i) {
            const float y = yOf(mSteps[size_t(i)]);
            float x = xOf(i) + 0.5f;
            float width = 1;
            // The hovered bar takes the meter colour, or black when there is none. stepColour runs
            // afterwards and can replace it for the meter step or a selected one.
            if (i == mHoverStep) {
                if (KT_Colour* meter = getColour(kMeter))
                    context->setColour(meter);
                else
                    context->setColourRGBA(0, 0, 0, 1);
            } else {
                context->setColour(line);
            }
            stepColour(context, i, nullptr);
            // A bar is a vertical line as thick as the bar, so x has to move to its middle. With w
            // = 7 the thickness is 6 and x moves 3 to the right, which leaves a one-pixel gap to
            // the next bar. Steps narrower than 3 pixels stay one-pixel lines.
            if (w >= 3) {
                x = std::floor(x) + std::floor(w - 1) / 2;
                width = std::floor(w - 1);
            }
            // Both ends reach half a pixel further, so a bar at the centre line is still one pixel
            // high instead of vanishing.
            const float top = y < centre ? y - 0.5f : y + 0.5f;
            const float bottom = y < centre ? centre + 0.5f : centre - 0.5f;
            context->drawLine({ x, bottom }, { x, top }, width);
        }
    }
    if (KT_Colour* dot = getColour(kDot)) {
        KT_Colour* meter = getColour(kMeter);
        for (int i = 0; i < n; ++i) {
            // Four fills of one square: with ordinary blending, an alpha of 0.5 ends up at about
            // 0.94.
            context->setColour(i == mMeterStep && meter ? meter : dot);
            const KT_Rect square { std::trunc(xOf(i)) - 1, std::trunc(yOf(mSteps[size_t(i)])) - 1, 3, 3 };
            // A translucent colour builds up.
            for (int k = 0; k < 4; ++k)
                context->fillRect(square);
        }
    }
}

void KT_View_GenericStep::drawWave(KT_Context* context)
{
    KT_Colour* dot = getColour(kDot);
    if (!dot)
        return;
    const KT_Rect& b = mBounds;
    // Shifts from the oldest entry to the newest, so no entry is overwritten before it is copied.
    // This happens once per draw, so the trail fades with redraws and not with time.
    for (size_t age = mTrailX.size() - 1; age > 0; --age) {
        mTrailX[age] = mTrailX[age - 1];
        mTrailY[age] = mTrailY[age - 1];
    }
    // Without a bound value parameter the range is -1..1, which puts zero halfway up.
    float min = -1, max = 1;
    if (const KT_parameter* p = mPorts[kPortWaveVal].parameter) {
        min = p->min;
        max = p->max;
    }
    const float span = max - min;
    // A range without extent would divide by zero below.
    if (span == 0)
        return;
    const float x = b.x + 2.5f + (b.w - 5) * mWavePhase;
    // Zero sits max / span of the way down: at the bottom for 0..1, in the middle for -1..1.
    // Needles grow from there towards the value.
    const float zero = b.y + 2.5f + (max / span) * (b.h - 5);
    const float y = zero - (mWaveValue / span) * (b.h - 5);
    mTrailX[0] = x;
    mTrailY[0] = y;
    const auto [r, g, bl, a] = dot->getRGBA();
    float alpha = a;
    for (size_t age = 1; age < mTrailX.size(); ++age) {
        // Fades before the skip, so an entry's alpha depends on its age alone: the oldest, age 7,
        // is at about 8 percent of the dot colour's alpha.
        alpha *= 0.7f;
        // The trail starts zero-filled, so an x of 0 marks an entry without a needle yet.
        if (mTrailX[age] == 0)
            continue;
        context->setColourRGBA(r, g, bl, alpha);
        context->drawLine({ mTrailX[age], zero }, { mTrailX[age], mTrailY[age] }, 2);
    }
    context->setColour(dot);
    context->drawLine({ x, zero }, { x, y }, 2);
}
