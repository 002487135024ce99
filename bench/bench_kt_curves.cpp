// Curve sampling as the wavetable export does it: 2,048 rising x values per
// frame over a full curve. Evaluation must allocate nothing; operator new is
// counted to show it.
#include "KT_UnorderedSpline.h"
#include "KT_UnorderedSpline_Fitting.h"
#include "KT_UnorderedSpline_Morphing.h"

#include "AudioBenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr int kFrameSamples = 2048;

void BM_Curve_EvaluateFrame(benchmark::State& state)
{
    UnoSpline::Array curve;
    for (int i = 0; i < UnoSpline::Array::kCapacity; ++i) {
        UnoSpline::Point p;
        p.x = float(i) / float(UnoSpline::Array::kCapacity - 1);
        p.y = 0.5f + 0.5f * std::sin(float(i) * 0.37f);
        p.OV = { 0.2f, 0.6f }; // bent segments: the solve iterates
        p.IV = { 0.7f, 0.3f };
        curve.insertPoint(p, -1);
    }
    curve.sanitize();
    long news = 0;
    for (auto _ : state) {
        const long before = newCallCount();
        float sum = 0;
        for (int i = 0; i < kFrameSamples; ++i)
            sum += curve.evaluate(true, float(i) / float(kFrameSamples));
        benchmark::DoNotOptimize(sum);
        news += newCallCount() - before;
    }
    state.counters["samples_per_s"] = benchmark::Counter(double(kFrameSamples) * double(state.iterations()),
                                                         benchmark::Counter::kIsRate);
    state.counters["new_calls"] = double(news);
}

// Simplification of a fully selected 64-point wave: every candidate costs a 20-stage grid search of 81
// handle combinations, each measured at 127 points against a 1,021-point reference.
void BM_Curve_SimplifySelected64(benchmark::State& state)
{
    UnoSpline::Array wave;
    for (int i = 0; i < 64; ++i) {
        UnoSpline::Point p;
        p.x = float(i) / 63.0f;
        p.y = 0.5f + 0.4f * std::sin(float(i) * 0.2f);
        p.flags = UnoSpline::PointFlag_Selected;
        wave.insertPoint(p, -1);
    }
    int removed = 0;
    for (auto _ : state) {
        UnoSpline::Array a = wave;
        a.simplifyCurve();
        removed = wave.numPoints - a.numPoints;
    }
    state.counters["points_removed"] = double(removed);
}

// The crossing scan over one unit of x: a million samples of two curves.
void BM_Curve_FindCrossingsOneUnit(benchmark::State& state)
{
    UnoSpline::Array a, b;
    for (int i = 0; i <= 8; ++i) {
        UnoSpline::Point p;
        p.x = float(i) / 8.0f;
        p.y = 0.5f + 0.4f * std::sin(float(i));
        a.insertPoint(p, -1);
        p.y = 0.5f;
        b.insertPoint(p, -1);
    }
    size_t crossings = 0;
    for (auto _ : state)
        crossings = UnoSpline::findCrossings(a, b, true).size();
    state.counters["crossings"] = double(crossings);
}

// The wave import's fit of one cycle: 2,048 samples, greedy approximation with up to 50 points, 1,000 handle
// passes per segment over at most 1,000 samples, error bound 0.000243.
void BM_Curve_FitCycle2048(benchmark::State& state)
{
    std::vector<vec2> cycle;
    for (int i = 0; i < 2048; ++i) {
        const float x = float(i) / 2047.0f;
        cycle.push_back({ x, 0.5f + 0.3f * std::sin(6.2831853f * x) + 0.1f * std::sin(3 * 6.2831853f * x) });
    }
    int points = 0;
    for (auto _ : state) {
        auto fitter = std::make_unique<UnoSpline::CurveFitter>();
        fitter->maxIterations = 1000;
        fitter->subsetSize = 1000;
        UnoSpline::simplifyPath(fitter->samples, cycle);
        fitter->approximate(50, false, 0.000243f);
        points = fitter->curve.numPoints;
    }
    state.counters["points"] = double(points);
}

// Preparing and morphing two full curves with one logic (0 crossfade, 1 point-by-point, 2 ClosestX, 3 ClosestXY,
// 4 peaks and valleys); all but peaks and valleys (two extremum lists per preparation) must allocate nothing
// once the morph data exists. Peaks and valleys gets a target with its extrema where the source has them: two
// full curves paired any other way need more than 256 matches.
void BM_Curve_PrepareAndMorph256(benchmark::State& state)
{
    const int which = int(state.range(0));
    // The crossfade splits each curve at the other's inner points: two curves of 129 points over [0, 1], the
    // target's inner x shifted, become two of 256.
    const int count = which == 0 ? 129 : UnoSpline::Array::kCapacity;
    UnoSpline::Array source, target;
    for (int i = 0; i < count; ++i) {
        const float x = float(i) / float(count - 1);
        UnoSpline::Point p;
        p.x = x;
        p.y = 0.5f + 0.4f * std::sin(float(i) * 0.1f);
        source.insertPoint(p, -1);
        p.x = which == 0 && i > 0 && i < count - 1 ? x + 0.5f / float(count - 1) : x;
        p.y = which == 4 ? 0.5f + 0.2f * std::sin(float(i) * 0.1f) : 0.5f + 0.4f * std::cos(float(i) * 0.13f);
        target.insertPoint(p, -1);
    }
    auto data = std::make_unique<UnoSpline::UNO_MorphLogic::morphData>();
    UnoSpline::Crossfade_Morph crossfade;
    UnoSpline::PointByPoint_Morph pointByPoint;
    UnoSpline::ClosestX_Morph closestX;
    UnoSpline::ClosestXY_Morph closestXY;
    UnoSpline::PeaksAndValleys_Morph peaksAndValleys;
    UnoSpline::UNO_MorphLogic* logics[] = { &crossfade, &pointByPoint, &closestX, &closestXY, &peaksAndValleys };
    UnoSpline::UNO_MorphLogic* logic = logics[which];
    logic->setMorphData(data.get());
    auto result = std::make_unique<UnoSpline::Array>();
    long news = 0;
    int matches = 0;
    for (auto _ : state) {
        const long before = newCallCount();
        data->setCurves(source, target);
        logic->prepare();
        logic->morphAt(*result, 0.4f);
        benchmark::DoNotOptimize(result->numPoints);
        news += newCallCount() - before;
        matches = data->numInterConnects;
    }
    state.counters["new_calls_per_iteration"] = double(news) / double(state.iterations());
    state.counters["matches"] = double(matches);
    state.counters["points"] = double(result->numPoints);
}

} // namespace

BENCHMARK(BM_Curve_PrepareAndMorph256)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Curve_EvaluateFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Curve_SimplifySelected64)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Curve_FitCycle2048)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Curve_FindCrossingsOneUnit)->Unit(benchmark::kMillisecond);
