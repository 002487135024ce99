/*
 * Turns a received spectrum into one screen point per pixel column on a logarithmic frequency
 * axis. buildSpectrumPath checks the sample rate and count, obtains magnitudes, and works out a
 * level per column: it interpolates where a column is narrower than a bin and takes the loudest
 * bin where it is wider. It then updates the held peaks and scales the levels to y, with levelDb
 * doing the conversion to decibels. The frequencies for the label marks are recorded on the way.
 */
#include "KT_View_DataGraph.h"

#include "KT_Log.h"
#include "KT_math.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

int sRateCountdown = 0;
int sSampleCountdown = 0;

/** Written the first time, then once every 101 times (the countdown is shared by every graph). */
bool throttle(int& countdown)
{
    if (countdown < 1) {
        countdown = 100;
        return true;
    }
    --countdown;
    return false;
}

} // namespace

// Fast decibel estimate: the exponent bits give the whole octaves, a parabola in the mantissa the
// rest. 1.0 has E = 127 and m = 1, which gives 0; 2.0 gives one octave, about 6.04. The negated
// test sends NaN, zero and negative input to -160.
float KT_View_DataGraph::levelDb(float x)
{
    if (!(x >= 1e-8f))
        return -160.0f;
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const int E = int((bits >> 23) & 0xff);
    const uint32_t mantissaBits = (bits & 0x007fffffu) | 0x3f800000u;
    float m;
    std::memcpy(&m, &mantissaBits, sizeof m);
    return (float(E - 128) + (-0.33333334f * m + 2.0f) * m - 0.6666667f) * 6.0377364f;
}

void KT_View_DataGraph::buildSpectrumPath()
{
    KT_ASSERT(bound(kPortSpectrum) && "GraphType == GraphType_AnalyserSpectrum2048 but no parameter");
    const KT_parameter* parameter = getParamInfo(kPortSpectrum);
    if (parameter->max < float(kSpectrumBytes)) {
        debugPrint(KT_LogLevel::warning, "KT_View_DataGraph %s Param 3 / %s is wrong type", getName(), parameter->longName);
        pointCount[0] = 0;
        return;
    }
    const float w = mBounds.w, h = mBounds.h;
    // The label arrays hold 32 marks: wider graphs get 32 labels over the first 32 x 23 pixels' spacing.
    markCount = std::clamp(int(w / 23), 0, kMaxMarks);
    if (markCount > 0) {
        const float spacing = w / float(markCount);
        // Marks sit in the middle of equal slices: at w = 460 there are 20 slices of 23 pixels and
        // the first mark is column 12. The entry after the last mark is a far-off end value.
        for (int i = 0; i < markCount; ++i)
            markColumn[i] = int(std::floor((float(i) + 0.5f) * spacing + 0.5f));
        markColumn[markCount] = 100000;
    } else {
        markColumn[0] = 100000;
    }

    float* mags = mSpectrumWork.data();
    float rate = 44100;
    int N = kSpectrumFloats;
    const auto* record = static_cast<const unsigned char*>(portData(kPortSpectrum));
    if (record) {
        centreText[0] = 0;
        int32_t samples;
        float received;
        std::memcpy(&samples, record, 4);
        std::memcpy(&received, record + 4, 4);
        if (!(received >= 10000 && received <= 300000)) {
            if (throttle(sRateCountdown))
                debugPrint("sample rate %d in spectrum out of bounds. Set to %f default.", int(received), 44100.0);
        } else {
            rate = received;
            // Half the sample rate is the highest frequency a spectrum can hold. The lowered limit
            // stays in the member for later calls.
            if (maxAnalyserFrequency > rate / 2)
                maxAnalyserFrequency = rate / 2;
        }
        std::memcpy(mags, record + 8, sizeof(float) * kSpectrumFloats);
        N = samples;
        if (N <= 127) {
            if (throttle(sSampleCountdown))
                debugPrint("numSamples %d in spectrum out of bounds. Set to 2048 default.", samples);
            N = 2048;
        }
        // More samples than the record carries are not read.
        N = std::min(N, int(kSpectrumFloats)) & ~1;
        KT_math::spectrum_magnitude(mags, N);
        std::memcpy(centreText, record + 32776, 63);
        centreText[63] = 0;
    } else {
        debugPrint("Spectrum = NULL");
        debugPrint("No spectrum available; drawing straight line in data graph.");
        centreText[0] = 0;
        std::fill(mags, mags + 4096, 1.0f);
    }
    const int bins = N / 2;
    auto level = [&](int bin) { return levelDb(mags[std::clamp(bin, 0, bins - 1)]); };

    const float bw = rate / float(N);
    const float startBin = minAnalyserFrequency / bw, endBin = maxAnalyserFrequency / bw;
    if (startBin < 0 || startBin > 500 || startBin > endBin) {
        debugPrint(KT_LogLevel::warning, "DataGraph Error: startBin %f, endBin %f", double(startBin), double(endBin));
        return;
    }
    const int columns = std::clamp(int(w), 0, kSpectrumColumns);
    // Ratio between neighbouring columns: if the end is 1000 times the start over 300 pixels, g is
    // about 1.0233.
    const float g = std::pow(endBin / startBin, 1.0f / w);
    float pos = startBin;
    int nextMark = 0;
    int j = 0;
    {
        const int k = int(startBin);
        float p0, p1, p2;
        if (startBin < 1)
            p0 = p1 = p2 = level(1);
        else
            p0 = level(k - 1), p1 = level(k), p2 = level(k + 1);
        float p3 = level(std::min(k, 1021) + 2);
        int lastBin = k;
        // Runs while a column covers less than one bin. pos then moves by less than 1, so the bin
        // advances by at most one and a single shift of the four levels is enough. The cubic meets
        // p1 at f = 0 and p2 at f = 1.
        for (; j < columns && pos * g - pos < 1; ++j) {
            const int bin = int(pos);
            if (bin != lastBin) {
                p0 = p1, p1 = p2, p2 = p3;
                p3 = level(std::min(bin, 1021) + 2);
                lastBin = bin;
            }
            const float f = pos - float(bin);
            spectrumLevel[size_t(j)] = p1 + f * (p2 - p0) / 2 + f * f * (p0 - 2.5f * p1 + 2 * p2 - 0.5f * p3)
                + f * f * f * (-0.5f * p0 + 1.5f * p1 - 1.5f * p2 + 0.5f * p3);
            if (nextMark < markCount && j == markColumn[nextMark])
                markFrequency[nextMark++] = bw * pos;
            pos *= g;
        }
    }
    for (; j < columns; ++j) {
        const float end = pos * g;
        // Taking the peak keeps a narrow tone visible. A column from 100.4 to 102.7 looks at bins
        // 100 and 101, and the next one starts at 102, so no bin is skipped.
        const int from = std::min(int(pos), bins - 1), to = std::min(int(end), bins);
        float peak = mags[from];
        for (int b = from + 1; b < to; ++b)
            peak = std::max(peak, mags[b]);
        spectrumLevel[size_t(j)] = levelDb(peak);
        if (nextMark < markCount && j >= markColumn[nextMark])
            markFrequency[nextMark++] = bw * end;
        pos = end;
    }
    for (int c = 0; c < columns; ++c) {
        const float L = spectrumLevel[size_t(c)];
        // A held peak outlasts 200 calls without a louder level; the next call replaces it with
        // the current one.
        if (L > spectrumPeak[size_t(c)] || spectrumPeakAge[size_t(c)] >= 200) {
            spectrumPeak[size_t(c)] = L;
            spectrumPeakAge[size_t(c)] = 0;
        } else {
            ++spectrumPeakAge[size_t(c)];
        }
    }
    // Puts 0 dB in the middle of the height less 9 pixels. With h = 209 and rangeDb = 100, scale
    // is 2 and y0 is 100, so -50 dB lands at y = 200 and +50 dB at 0.
    const float scale = (h - 9) / rangeDb;
    const float y0 = std::round(rangeDb / 2 * scale);
    for (int c = 0; c < columns; ++c)
        points[size_t(c)] = { float(c), y0 - spectrumLevel[size_t(c)] * scale };
    pathStart[0] = 0;
    pointCount[0] = columns;
    renderMode = 1;
}
