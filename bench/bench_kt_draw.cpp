// Path geometry runs in paint code for every redrawn frame: a dense data polyline
// of 4000 points must be thinned and clipped well inside a 60 Hz frame budget
// (target: simplifyPath and clipPathToPolygon each under 0.5 ms for 4000 points,
// flattening a 100-segment curve under 20 us).

#include "KT_PathSimplify.h"
#include "KT_PolygonClip.h"
#include "KT_SplineArray.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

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
        v.assign(src.begin(), src.end());
        simplifyPath(v, 0, 0.5f);
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_SimplifyPath)->Arg(4000);

void BM_SimplifyPolygons(benchmark::State& state)
{
    std::vector<vec2> src = dataPolyline(static_cast<int>(state.range(0)));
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

} // namespace
