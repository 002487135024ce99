/*
 * Turns a recorded signal into single-cycle frames and one magnitude spectrum for each. The
 * constructor checks, scales and trims the samples, then runs three passes in a fixed order: the
 * cut fills frames and pitchFound, the end matching adjusts the frames in place, and the spectra
 * are computed from the adjusted frames. The cut walks forward two cycles at a time, sizing each
 * step by a new pitch estimate or a fallback length, and can shift a new pair to line up with the
 * cycle before it. The passes index signal through the frames without bounds checks, so every
 * frame must stay inside it.
 */
#include "WaveAnalysis.h"

#include "FourierResampling.h"
#include "PitchDetection.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <numbers>
#include <numeric>
#include <stdexcept>

namespace {

const char* const kBadSettings = "Your Fs_ or FFTLen are below 1, which is illegal";
const char* const kNotFinite
    = "Your Signal contains NaNs or inf values, which is generally considered a bad move";
const char* const kSilence = "Your Signal is digital silence, which is not particularily useful as wavetable";

// The first pitch window and the retry window span 3.5 periods of the lowest
// frequency the analysis looks for.
constexpr double kLowestFrequency = 25.0;
constexpr double kWindowPeriods = 3.5;
constexpr double kPitchLowering = 0.55;
constexpr double kFallbackPeriod = 2048.0;
constexpr int kMaxTailFrames = 3;
constexpr double kSpectrumFloor = 1e-7;

// A non-negative length in samples, rounded (halves away from zero); anything
// beyond the signal acts the same, so it is held at limit.
uint64_t lengthOf(double samples, uint64_t limit)
{
    // The negated comparison lets NaN give 0 as well.
    if (!(samples > 0.0))
        return 0;
    // The limit is tested before the cast because converting a double too large for uint64_t is
    // undefined. The cast drops fractions, so callers round first. With 1000 samples the limit is
    // 1001, and a length of 5000.0 becomes 1001, still past the end from any position.
    return samples >= static_cast<double>(limit) ? limit : static_cast<uint64_t>(samples);
}

// Needs start ≤ end ≤ x.size(); nothing is checked here, so the callers have to keep to it.
std::vector<double> slice(const std::vector<double>& x, uint64_t start, uint64_t end)
{
    return std::vector<double>(
        x.begin() + static_cast<std::ptrdiff_t>(start), x.begin() + static_cast<std::ptrdiff_t>(end));
}

// Mean removed, then scaled to a Euclidean norm of 1 (a constant stretch
// becomes NaN and never scores).
void centreAndNormalise(std::vector<double>& v)
{
    if (v.empty())
        return;
    const double mean = std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
    double energy = 0.0;
    for (double& s : v) {
        s -= mean;
        energy += s * s;
    }
    const double norm = std::sqrt(energy);
    for (double& s : v)
        s /= norm;
}

} // namespace

WaveAnalysis::WaveAnalysis(std::vector<double> samples, uint32_t maxFrames_, uint32_t sampleRate_,
    uint32_t binCount, double refineTolerance_)
    : sampleRate(sampleRate_)
    , refineTolerance(refineTolerance_)
    , maxFrames(maxFrames_)
{
    if (sampleRate == 0 || binCount == 0)
        throw std::runtime_error(kBadSettings);
    double peak = 0.0;
    for (double v : samples) {
        if (!std::isfinite(v))
            throw std::runtime_error(kNotFinite);
        peak = std::max(peak, std::fabs(v));
    }
    if (samples.empty() || peak == 0.0)
        throw std::runtime_error(kSilence);
    for (double& v : samples)
        v /= peak;

    const auto nonZero = [](double v) { return v != 0.0; };
    const auto first = std::find_if(samples.begin(), samples.end(), nonZero);
    const auto last = std::find_if(samples.rbegin(), samples.rend(), nonZero).base() - 1;
    // A lone non-zero sample counts as silence too, because first and last then coincide. Past
    // this point signal holds at least one sample.
    if (!(first < last))
        throw std::runtime_error(kSilence);
    signal.assign(first, last);

    // The ends are matched only after the whole cut, since the cut takes its next position and its
    // fallback period from the frames as they were first laid down.
    cutFrames();
    matchFrameEnds();
    computeSpectra(binCount);
    scoredBinCount = 0;
}

// Each pass takes its period from the first source that answers: a search around the last pitch, a
// longer search down to the lowest frequency, then a fixed length for the first frame or the
// previous frame's length for later ones.
void WaveAnalysis::cutFrames()
{
    const uint64_t n = signal.size();
    const double fs = static_cast<double>(sampleRate);
    const uint64_t limit = n + 1;

    // At 44100 Hz with 10000 samples this is min(2500, 1764) = 1764, which makes the first window
    // 6174 samples. For short signals the quarter length wins, so the window still tends to fit.
    const double z = std::min(0.25 * static_cast<double>(n), fs / kLowestFrequency);
    double period = z;
    double referenceFrequency = fs / z;
    uint64_t pos = 0;
    uint64_t window = lengthOf(std::ceil(kWindowPeriods * z), limit);

    const auto append = [this](uint64_t start, uint64_t end, bool found) {
        frames.emplace_back(start, end);
        pitchFound.push_back(found);
    };

    // This test and the loop condition keep pos + window inside the signal, which the first slice
    // of each pass depends on.
    if (n > window) {
        do {
            bool found = false;
            // Lowering the reference to 0.55 allows lags up to about 1.8 of the last period: after
            // a period of 100 samples the search stops at lag 182, short of the 200 that would
            // read two cycles as one.
            const auto [p, f] = detectPitch(
                slice(signal, pos, pos + window), sampleRate, kPitchLowering * referenceFrequency);
            if (p != 0.0) {
                period = p;
                referenceFrequency = f;
                found = true;
            } else {
                const uint64_t retry = std::min<uint64_t>(
                    static_cast<uint64_t>(std::trunc(kWindowPeriods * fs / kLowestFrequency)), n - pos);
                const double p25
                    = detectPitch(slice(signal, pos, pos + retry), sampleRate, kLowestFrequency).first;
                // The retry changes the period but not referenceFrequency, so the next pass still
                // searches around the last pitch found by the first search or set by the fallback.
                if (p25 != 0.0) {
                    period = p25;
                    found = true;
                } else if (frames.empty()) {
                    period = kFallbackPeriod;
                    referenceFrequency = fs / kFallbackPeriod;
                } else {
                    period = static_cast<double>(frames.back().second - frames.back().first);
                }
            }

            const uint64_t a = pos + lengthOf(std::round(period), limit);
            const uint64_t b = pos + lengthOf(std::round(2.0 * period), limit);
            if (a >= n)
                break;
            if (b >= n) {
                append(pos, a, found);
                break;
            }
            // Both borders are rounded from pos rather than from each other, so the fraction is
            // not lost: a period of 100.4 gives borders at 100 and 201, frames of 100 and 101
            // samples.
            append(pos, a, found);
            append(a, b, found);

            // Frames arrive in pairs here, so four of them mean there is an earlier pair to
            // compare with. The shift moves the last end, which is why pos is read only
            // afterwards.
            if (refineTolerance > 0.0 && frames.size() >= 4) {
                alignLastPair(period);
                period = static_cast<double>(frames.back().second - frames.back().first);
            }
            pos = frames.back().second;
            window = lengthOf(std::ceil(kWindowPeriods * period), limit);
        } while (n > pos + window);
    }

    // Whole cycles after the last step; a cycle is at least one sample long, so
    // a short signal never gets empty frames.
    const uint64_t step = std::max<uint64_t>(1, lengthOf(std::round(period), limit));
    const bool tailBit = !pitchFound.empty() && pitchFound.back();
    // Also the sole source of frames when the signal is too short for the loop: 6 samples at 44100
    // Hz give a step of 2 and the frames (0, 2) and (2, 4). The strict comparison leaves out a
    // frame that would end with the signal.
    for (int i = 0; i < kMaxTailFrames && pos + step < n; ++i) {
        append(pos, pos + step, tailBit);
        pos += step;
    }
}

// Tries shifts of the last frame against the frame just before the new pair and moves both new
// frames by the shift that correlates best.
void WaveAnalysis::alignLastPair(double period)
{
    const int64_t n = static_cast<int64_t>(signal.size());
    const auto& earlier = frames[frames.size() - 3];
    std::vector<double> reference = slice(signal, earlier.first, earlier.second);
    if (period > static_cast<double>(reference.size()))
        reference = resampleFourier(reference, lengthOf(std::round(period), static_cast<uint64_t>(n) + 1));
    centreAndNormalise(reference);

    const double span = period * refineTolerance;
    // A span of one sample or less widens the search to almost a period: with a period of 100, a
    // tolerance of 0.05 tries 5 samples each way and 0.005 tries 99.
    const double reach = span > 1.0 ? std::ceil(span) : std::floor(period) - 1.0;
    if (reach < 0.0)
        return;
    const int64_t r = reach >= static_cast<double>(n) ? n : static_cast<int64_t>(reach);

    auto& first = frames[frames.size() - 2];
    auto& last = frames.back();
    const int64_t firstStart = static_cast<int64_t>(first.first);
    const int64_t lastStart = static_cast<int64_t>(last.first);
    const int64_t lastEnd = static_cast<int64_t>(last.second);
    // No shift may move a frame before the signal's start or take the step
    // back to where it began (a tolerance near or above 1 could otherwise loop).
    const int64_t lowest = std::max({ -r, -firstStart, firstStart + 1 - lastEnd });

    int64_t best = 0;
    double bestScore = 0.0;
    for (int64_t lag = lowest; lag <= r; ++lag) {
        if (lastEnd + lag - 1 >= n)
            break;
        std::vector<double> candidate = resampleFourier(
            slice(signal, static_cast<uint64_t>(lastStart + lag), static_cast<uint64_t>(lastEnd + lag)),
            reference.size());
        centreAndNormalise(candidate);
        // Both vectors have zero mean and unit norm, so the dot product is their correlation
        // coefficient. Its absolute value lets an inverted cycle match as well as an upright one.
        double dot = 0.0;
        for (std::size_t i = 0; i < candidate.size(); ++i)
            dot += candidate[i] * reference[i];
        const double score = std::fabs(dot);
        // NaN from a constant stretch fails this test, and if nothing scores the shift stays 0. On
        // a tie the smallest lag wins.
        if (score > bestScore) {
            best = lag;
            bestScore = score;
        }
    }
    // One common shift keeps the two frames adjacent and their lengths unchanged, though they may
    // now overlap the frame before them or leave a gap after it.
    for (auto* frame : { &first, &last }) {
        frame->first = static_cast<uint64_t>(static_cast<int64_t>(frame->first) + best);
        frame->second = static_cast<uint64_t>(static_cast<int64_t>(frame->second) + best);
    }
}

void WaveAnalysis::matchFrameEnds()
{
    const std::vector<double>& x = signal;
    const uint64_t n = x.size();
    double peak = 0.0;
    for (double v : x)
        peak = std::max(peak, std::fabs(v));
    const double threshold = 0.001 * peak;

    for (auto& [start, end] : frames) {
        uint64_t s = start;
        uint64_t e = end;
        // A frame that ends with the signal has no following sample to match.
        if (e >= n)
            continue;
        bool moved = false;
        // Every change strictly lowers the difference between the two samples, so the loop ends,
        // either within the threshold or where neither neighbour is closer. The start only moves
        // back and the end only forward, so a frame never shrinks, but it may come to overlap its
        // neighbours.
        while (std::fabs(x[s] - x[e]) > threshold) {
            bool changed = false;
            if (e + 1 < n && std::fabs(x[e] - x[s]) > std::fabs(x[e + 1] - x[s])) {
                ++e;
                moved = true;
                changed = true;
            }
            if (s > 0 && std::fabs(x[e] - x[s]) > std::fabs(x[e] - x[s - 1])) {
                --s;
                changed = true;
            }
            if (!changed)
                break;
        }
        start = s;
        // x[e] matches the frame's first sample; two more samples close the
        // cycle, as far as the signal reaches.
        end = moved ? std::min(e + 2, n) : e;
    }
}

// Reads signal and frames and replaces only spectra, so it can be run again with another bin count
// without a new cut.
void WaveAnalysis::computeSpectra(uint32_t binCount)
{
    const std::size_t bins = binCount;
    const std::size_t windowLength = 2 * bins;
    if (windowLength > static_cast<std::size_t>(INT_MAX))
        throw std::bad_alloc();
    const auto frameCount = static_cast<Eigen::Index>(frames.size());
    spectra = Eigen::MatrixXd::Zero(static_cast<Eigen::Index>(bins), frameCount);

    // The squared sine falls to zero at both ends; length 3 gives 0, 1, 0. A single sample keeps
    // weight 1, since the formula would divide by zero.
    const auto hann = [](std::size_t length) {
        std::vector<double> w(length, 1.0);
        if (length > 1)
            for (std::size_t i = 0; i < length; ++i) {
                const double s
                    = std::sin(std::numbers::pi * static_cast<double>(i) / static_cast<double>(length - 1));
                w[i] = s * s;
            }
        return w;
    };
    const std::vector<double> window = hann(windowLength);

    for (Eigen::Index j = 0; j < frameCount; ++j) {
        const auto [start, end] = frames[static_cast<std::size_t>(j)];
        std::vector<double> x = slice(signal, start, end);
        const std::size_t length = x.size();
        if (length > windowLength) {
            x = resampleFourier(x, windowLength);
            for (std::size_t i = 0; i < windowLength; ++i)
                x[i] *= window[i];
        } else {
            // The taper spans the frame's own length, so the samples have already faded out where
            // the zero padding begins. With 1024 bins, a frame of 1764 samples is windowed over
            // 1764 and padded with 284 zeros.
            const std::vector<double> own = hann(length);
            for (std::size_t i = 0; i < length; ++i)
                x[i] *= own[i];
            x.resize(windowLength, 0.0);
        }
        // The transform gives bins + 1 values and the loop leaves out the last one. The scaling
        // code does not affect the result, because each column is divided by its largest value.
        const std::vector<std::complex<double>> spectrum = realFFT(x, 's');
        double largest = 0.0;
        for (std::size_t k = 0; k < bins; ++k) {
            const double m = std::abs(spectrum[k]);
            spectra(static_cast<Eigen::Index>(k), j) = m;
            largest = std::max(largest, m);
        }
        // A silent frame keeps its zero column, which the floor below lifts.
        if (largest > 0.0)
            spectra.col(j) /= largest;
    }
    spectra = spectra.cwiseMax(kSpectrumFloor);
}
