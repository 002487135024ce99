// The curve editor's hover path and a painted stroke: the hit test runs on
// every mouse movement over a full curve (and sorts a copy of the record each
// time); a paint drag rebuilds the painted section on every step.
#include "KT_UnorderedSpline.h"
#include "UNO_CurveDisplay.h"
#include "UNO_Paint_Tool.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

UnoSpline::Array fullCurve()
{
    UnoSpline::Array curve;
    for (int i = 0; i < UnoSpline::Array::kCapacity; ++i) {
        UnoSpline::Point p;
        p.x = float(i) / float(UnoSpline::Array::kCapacity - 1);
        p.y = 0.5f + 0.4f * std::sin(float(i) * 0.37f);
        p.OV = { 0.2f, 0.6f };
        p.IV = { 0.7f, 0.3f };
        if (i % 3 == 0)
            p.flags |= UnoSpline::PointFlag_Selected; // handles to test as well
        curve.insertPoint(p, -1);
    }
    curve.sanitize();
    return curve;
}

void BM_CurveEditor_HoverHitTest(benchmark::State& state)
{
    UnoSpline::Array curve = fullCurve();
    CurveDisplay display;
    display.rect = { 0, 0, 1024, 400 };
    display.curve = &curve;
    float x = 0;
    for (auto _ : state) {
        MouseParameters m = computeMouseParameters(display, { x, 200 });
        benchmark::DoNotOptimize(m);
        x = x >= 1024 ? 0 : x + 3.7f;
    }
}
BENCHMARK(BM_CurveEditor_HoverHitTest);

// One whole stroke of 300 drag steps as the controller runs it: restore, drag, clean-up; then the release fit.
void BM_CurveEditor_PaintDrag300(benchmark::State& state)
{
    const UnoSpline::Array base = fullCurve();
    UnoSpline::Array curve;
    UNO_Paint_Tool tool;
    for (auto _ : state) {
        curve = base;
        const UnoSpline::Array snapshot = curve;
        tool.curve = &curve;
        tool.mouseDown({ 0.1f, 0.5f });
        for (int i = 1; i <= 300; ++i) {
            curve = snapshot;
            const float x = 0.1f + 0.8f * float(i) / 300.0f;
            tool.mouseDrag({ x, 0.5f + 0.3f * std::sin(x * 12.0f) });
            curve.sanitize();
        }
        tool.mouseUp({ 0.9f, 0.5f });
        curve.sanitize();
        benchmark::DoNotOptimize(curve.numPoints);
    }
}
BENCHMARK(BM_CurveEditor_PaintDrag300)->Unit(benchmark::kMillisecond);

} // namespace
