// Path geometry runs in paint code for every redrawn frame: a dense data polyline
// of 4000 points must be thinned and clipped well inside a 60 Hz frame budget
// (target: simplifyPath and clipPathToPolygon each under 0.5 ms for 4000 points,
// flattening a 100-segment curve under 20 us). The software renderer paints whole
// editor-sized off-screen bitmaps (1040 x 410): a frame of anti-aliased shapes should
// stay under 3 ms and a radius-8 blur of the bitmap under 20 ms.

#include "KT_PathSimplify.h"
#include "KT_PolygonClip.h"
#include "KT_SoftwareContext.h"
#include "KT_SplineArray.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Points lie 0.25 apart in x on a slow wave of height 60 with a ripple of 3, both around y = 100.
// For n = 4000, x runs from 0 to 999.75 and y stays between 37 and 163.
std::vector<vec2> dataPolyline(int n)
{
    std::vector<vec2> v;
    v.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float x = static_cast<float>(i) * 0.25f;
        v.push_back({ x, 100.0f + 60.0f * std::sin(x * 0.05f) + 3.0f * std::sin(x * 1.7f) });
    }
    return v;
}

void BM_SimplifyPath(benchmark::State& state)
{
    const std::vector<vec2> src = dataPolyline(static_cast<int>(state.range(0)));
    std::vector<vec2> v;
    v.reserve(src.size());
    for (auto _ : state) {
        // The call gets v itself to thin, so each pass first restores all the points; a second
        // pass over thinned points would time less work. The copy is part of the time, but it fits
        // the reserved capacity and allocates nothing.
        v.assign(src.begin(), src.end());
        simplifyPath(v, 0, 0.5f);
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_SimplifyPath)->Arg(4000);

void BM_SimplifyPolygons(benchmark::State& state)
{
    std::vector<vec2> src = dataPolyline(static_cast<int>(state.range(0)));
    // Two points on y = 0 turn the open wave into the outline of the area under it: for 4000
    // points (999.75, 0), then (0, 0).
    src.push_back({ src.back().x, 0 });
    src.push_back({ 0, 0 });
    std::vector<vec2> v;
    v.reserve(src.size());
    for (auto _ : state) {
        v.assign(src.begin(), src.end());
        simplifyPolygons(v, 0, 0.125f);
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_SimplifyPolygons)->Arg(4000);

void BM_ClipPathToPolygon(benchmark::State& state)
{
    const std::vector<vec2> path = dataPolyline(static_cast<int>(state.range(0)));
    // With 4000 points the window cuts the wave on all four sides: y passes 60 and 140 in every
    // swing, and x starts before 100 and ends after 900.
    const std::vector<vec2> clip { { 100, 60 }, { 100, 140 }, { 900, 140 }, { 900, 60 } };
    std::vector<vec2> out;
    out.reserve(path.size() * 2);
    for (auto _ : state) {
        out.clear();
        clipPathToPolygon(path, clip, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ClipPathToPolygon)->Arg(4000);

void BM_FlattenSplineArray(benchmark::State& state)
{
    KT_SegmentArray segs;
    for (int i = 0; i < 100; ++i) {
        const float x = static_cast<float>(i) * 20.0f;
        // Each segment starts where the last one ended, at (20, 0) for i = 1, and its inner points
        // at 15 and -15 bend it both ways.
        segs.push_back({ { x, 0 }, { x + 5, 15 }, { x + 15, -15 }, { x + 20, 0 } });
    }
    std::vector<vec2> pts;
    pts.reserve(4000);
    for (auto _ : state) {
        pts.clear();
        splineArrayToPolyline(pts, segs);
        benchmark::DoNotOptimize(pts.data());
    }
}
BENCHMARK(BM_FlattenSplineArray);

void BM_FillEditorBitmap(benchmark::State& state)
{
    KT_SoftwareContext c(1040, 410);
    for (auto _ : state) {
        // Alpha 1 over the full size covers the frame before, so every pass paints the same
        // picture.
        c.setColourRGBA(0.2f, 0.2f, 0.25f, 1);
        c.fillRect({ 0, 0, 1040, 410 });
        for (int i = 0; i < 24; ++i) {
            const float x = 20.0f + static_cast<float>(i) * 42.5f;
            c.setColourRGBA(0.8f, 0.5f, 0.2f, 0.9f);
            c.fillCircle({ x + 0.3f, 60.7f }, 18.5f);
            // From 225 to 495 is a sweep of 270 degrees; the end angle runs past 360 instead of
            // wrapping to 135.
            c.fillArc({ x, 150 }, 12, 19, 225, 495);
            c.setColourRGBA(0.9f, 0.9f, 0.9f, 1);
            c.strokeCircle({ x, 150 }, 20, 1.5f);
            c.fillRect({ x - 15.5f, 200.25f, 31, 120.5f });
            c.drawLine({ x - 15, 390 }, { x + 15, 340 }, 2);
        }
        benchmark::DoNotOptimize(c.getBitmap());
    }
}
BENCHMARK(BM_FillEditorBitmap)->Unit(benchmark::kMillisecond);

void BM_BlurEditorBitmap(benchmark::State& state)
{
    KT_SoftwareContext c(1040, 410);
    c.setColourRGBA(1, 1, 1, 1);
    for (int i = 0; i < 24; ++i)
        c.fillCircle({ 20.0f + static_cast<float>(i) * 42.5f, 200 }, 18);
    for (auto _ : state) {
        // The circles are drawn before the loop, so only the blur is timed; each pass blurs what
        // the last one left.
        c.gaussianBlur(static_cast<float>(state.range(0)));
        benchmark::DoNotOptimize(c.getBitmap());
    }
}
BENCHMARK(BM_BlurEditorBitmap)->Arg(8)->Arg(15)->Unit(benchmark::kMillisecond);

} // namespace
