// Interpolate: fills the frames strictly between two frames with mixtures of
// them: a crossfade, interpolated spectra, zero-phase magnitudes, or peak
// morphs that move each pair of spectral peaks along a logarithmic path.
#include "KT_FFT.h"
#include "KT_Log.h"
#include "KT_WavLoader.h"
#include "KT_WavLoaderPrivate.h"
#include "KT_math.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int kBins = KT_WavLoader::kBins;
constexpr int kFrame = KT_WavLoader::kFrameSize;

// One local maximum and the bins, start to end inclusive, that belong to it. position and
// logPosition keep the place in the original spectrum, half bins included for plateaus, while
// cutSnippets rewrites bin, start and end to index the snippet array. placeUneven sums into
// pairCount and pairWeight, so both must reach it as zero.
struct Peak {
    int bin = 0;
    float position = 0;
    float logPosition = 0;
    float magnitude = 0;
    float leftTaper = 0;
    float rightTaper = 0;
    int start = 0;
    int end = 0;
    int pairCount = 0;
    float pairWeight = 0;
};

// Takes the short way round the circle; a and b must lie within -pi .. pi for one wrap to be
// enough. With a = 3, b = -3, t = 0.75, d goes from -6 to about 0.283, and p = 3.212 wraps to
// about -3.071.
float interpolatePhase(float a, float b, float t)
{
    float d = b - a;
    if (std::fabs(d) > float(M_PI))
        d = d >= 0 ? d - float(2 * M_PI) : d + float(2 * M_PI);
    float p = a + t * d;
    if (p < -float(M_PI))
        p += float(2 * M_PI);
    else if (p > float(M_PI))
        p -= float(2 * M_PI);
    return p;
}

// Peaks of a magnitude spectrum (bin 0 already cleared), walking bins 1 .. 1023 (1023 read as 0).
std::vector<Peak> findPeaks(const float* m)
{
    std::vector<Peak> peaks;
    bool rising = true;
    bool open = false;
    float previous = 0;
    float candidate = 1.0f;
    int lastSilent = 0;
    for (int b = 1; b < kBins; ++b) {
        const float v = b == kBins - 1 ? 0.0f : m[b];
        // A fall after a rise closes a peak at candidate. Magnitudes 1, 3, 3, 2 at bins 1 to 4
        // move candidate to 1, 2, 2.5, and the fall at bin 4 yields bin 2 with position 2.5.
        if (rising && previous > v) {
            Peak p;
            p.bin = int(candidate);
            p.position = candidate;
            p.logPosition = std::log2(candidate);
            p.magnitude = m[p.bin];
            if (!peaks.empty()) {
                Peak& last = peaks.back();
                // Neighbouring peaks share the bins between them with weights that add up to one.
                // Peaks at 10 and 14 get a taper of 0.25, so bin 11 counts 0.75 for the left one
                // and 0.25 for the right.
                const float taper = 1.0f / float(std::max(p.bin - last.bin, 1));
                p.leftTaper = taper;
                last.rightTaper = taper;
                last.end = p.bin - 1;
                p.start = last.bin + 1;
            } else {
                p.start = lastSilent + 1;
            }
            // Provisional: the next peak or silent bin replaces it. Bin 1023 reads as silent, so
            // the last peak ends at 1022 at the latest.
            p.end = b;
            peaks.push_back(p);
            rising = false;
            open = true;
        }
        if (v == 0) {
            if (open) {
                peaks.back().end = b - 1;
                open = false;
                rising = true;
            }
            lastSilent = b;
        } else if (v > previous) {
            candidate = float(b);
            rising = true;
        } else if (v == previous && rising) {
            candidate += 0.5f;
        }
        previous = v;
    }
    return peaks;
}

// Adds a peak's values of source, tapered and scaled, into target around position x (entries 0 .. limit - 1).
void renderPeak(float* target, const float* source, float x, const Peak& peak, float scale, int limit)
{
    // Splits a value between the two entries around position: 1.0 at 5.25 adds 0.75 to entry 5 and
    // 0.25 to entry 6.
    auto put = [&](float position, float value) {
        const float f = std::floor(position);
        const int i = int(f);
        const float frac = position - f;
        if (i >= 0 && i < limit)
            target[i] += value * (1 - frac);
        if (i + 1 >= 0 && i + 1 < limit)
            target[i + 1] += value * frac;
    };
    float d = 1;
    float position = x;
    for (int j = peak.bin; j >= peak.start && j >= 0 && position >= 0; --j) {
        put(position, source[j] * scale * d);
        d -= peak.leftTaper;
        position -= 1;
    }
    // The loop above already placed the peak's own bin, so the upper side starts one taper step
    // down.
    d = 1 - peak.rightTaper;
    position = x + 1;
    for (int j = peak.bin + 1; j <= peak.end && position < float(limit); ++j) {
        put(position, source[j] * scale * d);
        d -= peak.rightTaper;
        position += 1;
    }
}

// Cuts each kept peak's region out of m into the snippet array; the peak then describes its snippet. Peaks
// whose snippet no longer fits the array are dropped.
void cutSnippets(std::vector<Peak>& peaks, float* m, float* snippets)
{
    std::fill(snippets, snippets + kFrame, 0.0f);
    int place = 1;
    size_t kept = 0;
    for (; kept < peaks.size(); ++kept) {
        Peak& p = peaks[kept];
        const int length = p.end - p.start + 1;
        if (length < 1 || place + length > kFrame)
            break;
        // Whole positions copy the tapered region without smearing it, and the loop below takes
        // the same amounts out of m. A later peak sees only what is left: of magnitude 1 at bin
        // 11, a left peak weighted 0.75 leaves 0.25, and a right peak weighted 0.25 then takes
        // 0.0625. What nobody takes stays in m as the residual.
        renderPeak(snippets, m, float(place + p.bin - p.start), p, 1.0f, place + length);
        for (int j = 0; j < length; ++j)
            m[p.start + j] -= snippets[place + j];
        // bin must move before start is overwritten. The tapers become zero because the snippet
        // already contains them and would otherwise be tapered again when placed.
        p.bin = place + p.bin - p.start;
        p.start = place;
        p.end = place + length - 1;
        p.leftTaper = p.rightTaper = 0;
        place = p.end + 2;
    }
    peaks.resize(kept);
}

float pairingWeight(int weighting, const Peak& own, const Peak& other)
{
    // Equal positions give 1, own one octave above gives 0.5. Own exactly one octave below divides
    // by zero and gives infinity, which placeUneven answers with equal shares.
    const float distance = std::fabs(1.0f / (own.logPosition + 1 - other.logPosition));
    switch (weighting) {
    case KT_WavLoader::WeightNone: return 1;
    case KT_WavLoader::WeightDistance: return distance;
    case KT_WavLoader::WeightBoth: return distance * own.magnitude;
    default: return own.magnitude;
    }
}

// The many peaks of one side pair with the few of the other; the few share their energy by weight.
void placeUneven(float* out, std::vector<Peak>& many, const float* manySnippets, float manyScale, std::vector<Peak>& few,
                 const float* fewSnippets, float fewScale, float t, bool manyIsA, int weighting)
{
    const size_t nMany = many.size();
    const size_t nFew = few.size();
    // Spreads the indexes of many evenly over few: five against three give the ratio 0.5 and the
    // partners 0, 1, 1, 2, 2. A single peak in few partners all of them.
    const float ratio = nMany > 1 && nFew > 1 ? float(nFew - 1) / float(nMany - 1) : 0.0f;
    std::vector<size_t> partner(nMany);
    std::vector<float> weight(nMany);
    for (size_t k = 0; k < nMany; ++k) {
        size_t m = size_t(float(k) * ratio + 0.5f);
        if (m >= nFew) {
            debugPrint("going past peaksInA %d vs %d", int(m), int(nFew));
            m = nFew - 1;
        }
        partner[k] = m;
        weight[k] = pairingWeight(weighting, many[k], few[m]);
        few[m].pairCount += 1;
        few[m].pairWeight += weight[k];
    }
    // Needs its own pass because a share depends on the partner's finished pairWeight. Weights 3
    // and 1 give shares 0.75 and 0.25, so a snippet drawn twice still adds up to its full scale.
    for (size_t k = 0; k < nMany; ++k) {
        const Peak& a = manyIsA ? many[k] : few[partner[k]];
        const Peak& b = manyIsA ? few[partner[k]] : many[k];
        // Linear in log2, so equal steps of t are equal frequency ratios: halfway from bin 4 to
        // bin 16 is bin 8.
        const float p = std::exp2(a.logPosition + t * (b.logPosition - a.logPosition));
        const Peak& f = few[partner[k]];
        float share = f.pairWeight > 0 && std::isfinite(f.pairWeight) ? weight[k] / f.pairWeight
                                                                         : 1.0f / float(std::max(f.pairCount, 1));
        if (!std::isfinite(share))
            share = 1.0f / float(std::max(f.pairCount, 1));
        renderPeak(out, manySnippets, p, many[k], manyScale, kFrame);
        renderPeak(out, fewSnippets, p, f, fewScale * share, kFrame);
    }
}

} // namespace

// Splits both magnitude spectra into peaks and a residual, moves and blends the peaks, mixes the
// residual bin by bin and transforms the sum back into out. Overwrites the work and spectrum
// arrays of mScratch.
void KT_WavLoader::morphFrames(const float* a, const float* b, float t, float* out)
{
    Scratch& s = *mScratch;
    float mA[kBins], pA[kBins], mB[kBins], pB[kBins];
    std::memcpy(s.work, a, sizeof(float) * kFrame);
    mFft->FFT(11, s.work, s.spectrum);
    KT_math::spectrum_magnitude_phase(mA, pA, s.spectrum, kFrame);
    // The mean keeps its sign (the magnitude alone would turn a negative offset positive).
    const float dcA = s.spectrum[0];
    // The second transform reuses the same scratch arrays, so the results of the first must be
    // taken out before it.
    std::memcpy(s.work, b, sizeof(float) * kFrame);
    mFft->FFT(11, s.work, s.spectrum);
    KT_math::spectrum_magnitude_phase(mB, pB, s.spectrum, kFrame);
    const float dcB = s.spectrum[0];
    mA[0] = mB[0] = 0;

    std::vector<Peak> peaksA = findPeaks(mA);
    std::vector<Peak> peaksB = findPeaks(mB);
    // Decibels to amplitude: -40 gives 0.01.
    const float threshold = std::pow(10.0f, interpolationThreshold / 20.0f);
    auto keep = [&](std::vector<Peak>& peaks) {
        std::stable_sort(peaks.begin(), peaks.end(), [](const Peak& x, const Peak& y) { return x.magnitude > y.magnitude; });
        size_t n = 0;
        while (n < peaks.size() && peaks[n].magnitude >= threshold && int(n) < snippets)
            ++n;
        peaks.resize(n);
        // Peaks are paired by index. Morph1 returns to frequency order, so lowest meets lowest;
        // Morph2 keeps the order by magnitude, so strongest meets strongest.
        if (interpolationType == Morph1)
            std::stable_sort(peaks.begin(), peaks.end(), [](const Peak& x, const Peak& y) { return x.bin < y.bin; });
    };
    keep(peaksA);
    keep(peaksB);

    std::vector<float> snippetsA(kFrame), snippetsB(kFrame), placed(kFrame, 0.0f);
    cutSnippets(peaksA, mA, snippetsA.data());
    cutSnippets(peaksB, mB, snippetsB.data());

    const size_t nA = peaksA.size(), nB = peaksB.size();
    // Also takes the case of no peaks at all, so the next branch has peaks on exactly one side.
    if (nA == nB) {
        for (size_t i = 0; i < nA; ++i) {
            const float p = std::exp2(peaksA[i].logPosition + t * (peaksB[i].logPosition - peaksA[i].logPosition));
            renderPeak(placed.data(), snippetsA.data(), p, peaksA[i], 1 - t, kFrame);
            renderPeak(placed.data(), snippetsB.data(), p, peaksB[i], t, kFrame);
        }
    } else if (nB == 0 || nA == 0) {
        // No partner on one side: the peaks there stay where they are, with their own scale only.
        for (const Peak& p : peaksA)
            renderPeak(placed.data(), snippetsA.data(), p.position, p, 1 - t, kFrame);
        for (const Peak& p : peaksB)
            renderPeak(placed.data(), snippetsB.data(), p.position, p, t, kFrame);
    } else if (nA > nB) {
        placeUneven(placed.data(), peaksA, snippetsA.data(), 1 - t, peaksB, snippetsB.data(), t, t, true, weighting);
    } else {
        placeUneven(placed.data(), peaksB, snippetsB.data(), t, peaksA, snippetsA.data(), 1 - t, t, false, weighting);
    }

    float magnitudes[kBins], phases[kBins];
    for (int bin = 1; bin < kBins; ++bin) {
        const float residual = mA[bin] + t * (mB[bin] - mA[bin]);
        // The top bin reads as 0 in findPeaks and belongs to no peak, so it takes the residual
        // alone. Phases stay with their bins and do not travel with the peaks.
        magnitudes[bin] = bin < kBins - 1 ? residual + placed[size_t(bin)] : residual;
        phases[bin] = interpolatePhase(pA[bin], pB[bin], t);
    }
    const float f = dcA + t * (dcB - dcA);
    // A magnitude cannot carry the sign of the mean, so the phase does: -0.2 becomes 0.2 at -pi/2.
    magnitudes[0] = std::fabs(f);
    phases[0] = f >= 0 ? float(M_PI / 2) : -float(M_PI / 2);
    KT_math::spectrum_from_polar(s.spectrum, magnitudes, phases, kFrame);
    mFft->IFFT(11, s.spectrum, out);
}

// Writes the result into the target table in place and leaves both end frames untouched.
// startFrame and endFrame index the table directly, so they must lie inside it.
void KT_WavLoader::interpolateFrames()
{
    const int span = endFrame - startFrame;
    const int n = std::abs(span);
    if (n < 2)
        return;
    float* target = table(targetTable);
    const int step = span > 0 ? 1 : -1;
    Scratch& s = *mScratch;
    // Both end frames as they are before the command.
    std::vector<float> frameA(target + size_t(startFrame) * kFrame, target + size_t(startFrame + 1) * kFrame);
    std::vector<float> frameB(target + size_t(endFrame) * kFrame, target + size_t(endFrame + 1) * kFrame);
    float mA[kBins], pA[kBins], mB[kBins], pB[kBins];
    const bool spectral = interpolationType == Spectrum || interpolationType == ZeroPhase;
    if (spectral) {
        std::memcpy(s.work, frameA.data(), sizeof(float) * kFrame);
        mFft->FFT(11, s.work, s.spectrum);
        KT_math::spectrum_magnitude_phase(mA, pA, s.spectrum, kFrame);
        std::memcpy(s.work, frameB.data(), sizeof(float) * kFrame);
        mFft->FFT(11, s.work, s.spectrum);
        KT_math::spectrum_magnitude_phase(mB, pB, s.spectrum, kFrame);
    }
    // k counts steps away from startFrame in either direction: from 5 to 2, n is 3 and step is -1,
    // so frames 4 and 3 are written.
    for (int k = 1; k < n; ++k) {
        const float t = float(k) / float(n + 1);
        float* out = target + size_t(startFrame + k * step) * kFrame;
        switch (interpolationType) {
        case Spectrum:
        case ZeroPhase: {
            float magnitudes[kBins], phases[kBins];
            for (int bin = 0; bin < kBins; ++bin) {
                magnitudes[bin] = mA[bin] + t * (mB[bin] - mA[bin]);
                phases[bin] = interpolationType == ZeroPhase ? 0.0f : interpolatePhase(pA[bin], pB[bin], t);
            }
            if (interpolationType == ZeroPhase)
                magnitudes[0] = 0;
            KT_math::spectrum_from_polar(s.spectrum, magnitudes, phases, kFrame);
            s.spectrum[kBins] = 0;
            mFft->IFFT(11, s.spectrum, out);
            break;
        }
        case Morph1:
        case Morph2: morphFrames(frameA.data(), frameB.data(), t, out); break;
        default:
            for (int i = 0; i < kFrame; ++i)
                out[i] = frameA[size_t(i)] + t * (frameB[size_t(i)] - frameA[size_t(i)]);
            break;
        }
    }
}
