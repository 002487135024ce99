// Offline render: plays a sound file (or a built-in test phrase) through the product engine exactly as a
// host would, block by block, and writes what comes out. The main job of the README runs it.
//
//   brindlesky_render [--in input.wav] [--out output.wav] [--rate 48000] [--seconds 6] [--block 512]
//                     [--set Module.Parameter=value ...] [--clap Brindlesky.clap]
//   brindlesky_render --compare a.wav b.wav
//
// With --clap the audio goes through the built CLAP plug-in file, loaded as a CLAP host loads it. --compare reads two
// renders and says how far apart they are, by frame, time and channel; it fails when a sample differs by more than
// the tolerance (kTolerance, which it states) or either holds a sample that is not finite (it names the first).
// An input is a mono or stereo sound file of 8000 to 384000 Hz, at most ten minutes long. The output file is
// written only by a run that succeeds: a failed run leaves an earlier output as it was.
#include "Brindlesky_AudioMan.h"
#include "brindlesky_render_clap.h"
#include "brindlesky_render_engine.h"

#include "KT_FourCC.h"
#include "KT_ProcessInfo.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Options {
    std::string input;
    std::string output = "brindlesky-render.wav";
    int rate = 48000;
    double seconds = 6.0;
    int block = 512;
    std::vector<std::string> settings;
    std::string clap;
    std::vector<std::string> compare;
};

// Two renders of the same job agree when no sample differs by more than this (-100 dBFS): far below anything
// audible, far above the rounding two roads through the same engine may differ by.
constexpr double kTolerance = 1e-5;

constexpr int kLongestInputSeconds = 600;

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--in" && hasValue)
            options.input = argv[++i];
        else if (arg == "--out" && hasValue)
            options.output = argv[++i];
        else if (arg == "--rate" && hasValue)
            options.rate = std::atoi(argv[++i]);
        else if (arg == "--seconds" && hasValue)
            options.seconds = std::atof(argv[++i]);
        else if (arg == "--block" && hasValue)
            options.block = std::atoi(argv[++i]);
        else if (arg == "--set" && hasValue)
            options.settings.push_back(argv[++i]);
        else if (arg == "--clap" && hasValue)
            options.clap = argv[++i];
        else if (arg == "--compare" && i + 2 < argc) {
            options.compare = { argv[i + 1], argv[i + 2] };
            i += 2;
        }
        else {
            std::fprintf(stderr, "unknown or incomplete argument: %s\n", arg.c_str());
            return false;
        }
    }
    if (options.rate < 8000 || options.rate > 384000 || options.block < 1 || options.block > 8192
        || !(options.seconds > 0.0) || options.seconds > 600.0) {
        std::fprintf(stderr, "rate 8000..384000, block 1..8192 and seconds 0..600 please\n");
        return false;
    }
    return true;
}

/** Two short tone bursts and a noise burst, then silence for the repeats to ring out. */
std::vector<float> testPhrase(int rate, double seconds)
{
    const size_t frames = size_t(seconds * rate);
    std::vector<float> audio(frames * 2, 0.0f);
    uint32_t noise = 22222;
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        float left = 0.0f, right = 0.0f;
        if (t < 0.15) {
            const float envelope = float(std::exp(-t * 25.0));
            left = 0.5f * envelope * float(std::sin(2.0 * M_PI * 440.0 * t));
            right = 0.5f * envelope * float(std::sin(2.0 * M_PI * 660.0 * t));
        } else if (t >= 1.0 && t < 1.05) {
            noise = noise * 1664525u + 1013904223u;
            left = right = 0.3f * (float(noise >> 8) / 8388608.0f - 1.0f);
        }
        audio[2 * i] = left;
        audio[2 * i + 1] = right;
    }
    return audio;
}

bool readInput(const std::string& path, Options& options, std::vector<float>& audio)
{
    SF_INFO format {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &format);
    if (!file) {
        std::fprintf(stderr, "cannot read %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    // Each refusal says what is wrong with this file.
    std::string fault;
    if (format.channels < 1 || format.channels > 2)
        fault = std::to_string(format.channels) + " channels; only mono or stereo files are read";
    else if (format.samplerate < 8000 || format.samplerate > 384000)
        fault = "sample rate " + std::to_string(format.samplerate) + " Hz; 8000 to 384000 Hz are read";
    else if (format.frames <= 0)
        fault = "no audio in it (0 frames)";
    else if (format.frames > sf_count_t(format.samplerate) * kLongestInputSeconds) {
        char length[64];
        std::snprintf(length, sizeof length, "%.1f minutes long", double(format.frames) / format.samplerate / 60.0);
        fault = std::string(length) + "; at most ten minutes are read";
    }
    if (!fault.empty()) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), fault.c_str());
        sf_close(file);
        return false;
    }
    std::vector<float> raw(size_t(format.frames) * size_t(format.channels));
    const sf_count_t got = sf_readf_float(file, raw.data(), format.frames);
    sf_close(file);
    // The input plus two seconds of tail for the repeats.
    const size_t tail = size_t(format.samplerate) * 2;
    audio.assign((size_t(got) + tail) * 2, 0.0f);
    for (sf_count_t i = 0; i < got; ++i) {
        audio[size_t(2 * i)] = raw[size_t(i * format.channels)];
        audio[size_t(2 * i + 1)] = raw[size_t(i * format.channels + format.channels - 1)];
    }
    options.rate = format.samplerate;
    return true;
}

/** The product engine driven directly, block by block, as the wrappers drive it. */
bool renderThroughEngine(const Options& options, const std::vector<float>& audio, std::vector<float>& result,
                         std::string& through, int& latency)
{
    const size_t frames = audio.size() / 2;
    Brindlesky_registerDefinitions();
    Brindlesky_AudioMan engine(fourCC("yVrn"));
    engine.setHostName("brindlesky_render");
    engine.setPluginAPI("Offline");
    engine.engage();
    if (!prepareRenderEngine(engine, options.rate, options.settings))
        return false;
    KT_ProcessInfo* info = engine.getProcessInfo();

    std::vector<float> inL(size_t(options.block)), inR(size_t(options.block));
    std::vector<float> outL(size_t(options.block)), outR(size_t(options.block));
    result.assign(audio.size(), 0.0f);
    for (size_t start = 0; start < frames; start += size_t(options.block)) {
        const int n = int(std::min(frames - start, size_t(options.block)));
        for (int i = 0; i < n; ++i) {
            inL[size_t(i)] = audio[2 * (start + size_t(i))];
            inR[size_t(i)] = audio[2 * (start + size_t(i)) + 1];
        }
        info->inputs[0] = inL.data();
        info->inputs[1] = inR.data();
        info->outputs[0] = outL.data();
        info->outputs[1] = outR.data();
        info->numSamples = n;
        engine.render();
        for (int i = 0; i < n; ++i) {
            result[2 * (start + size_t(i))] = outL[size_t(i)];
            result[2 * (start + size_t(i)) + 1] = outR[size_t(i)];
        }
    }
    through = engine.getPluginConfig()->name;
    latency = hostLatency(engine);
    engine.disengage();
    return true;
}

float decibels(double value)
{
    return value > 1e-12 ? float(20.0 * std::log10(value)) : -240.0f;
}

/** Renders interleaved stereo audio through a fresh instance with the run's settings; false when it fails. */
using Render = std::function<bool(const std::vector<float>& audio, std::vector<float>& result, int& latency)>;

/** When the first repeat comes after the dry sound, in seconds: a click (one sample) rendered through a fresh
    instance with the same settings, whatever the input is, so an input longer than the delay or never silent
    cannot hide the repeat. The repeat starts where the response after the dry click (skipped with the latency
    the host compensates, plus 1 ms) first reaches half its largest value. Negative when no repeat comes within
    the click's render or the render fails. */
double firstRepeatSeconds(const Render& render, int rate, size_t frames)
{
    std::vector<float> click(frames * 2, 0.0f);
    click[0] = click[1] = 0.5f;
    std::vector<float> response;
    int latency = 0;
    if (!render(click, response, latency) || response.size() < click.size())
        return -1.0;
    const auto level = [&](size_t frame) { return std::max(std::fabs(response[2 * frame]), std::fabs(response[2 * frame + 1])); };
    const size_t start = size_t(std::max(latency, 0)) + size_t(rate / 1000) + 1;
    float peak = 0.0f;
    for (size_t i = start; i < frames; ++i)
        peak = std::max(peak, std::isfinite(level(i)) ? level(i) : 0.0f);
    if (!(peak > 1e-6f))
        return -1.0;
    for (size_t i = start; i < frames; ++i)
        if (level(i) >= 0.5f * peak)
            return double(i - size_t(std::max(latency, 0))) / rate;
    return -1.0;
}

/** Writes the render to path through a file beside it, renamed over path once complete: a failed write leaves
    an earlier file as it was. */
bool writeOutput(const std::string& path, int rate, const std::vector<float>& result, size_t frames)
{
    const std::string part = path + ".part";
    SF_INFO format {};
    format.samplerate = rate;
    format.channels = 2;
    format.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(part.c_str(), SFM_WRITE, &format);
    if (!file) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    const bool written = sf_writef_float(file, result.data(), sf_count_t(frames)) == sf_count_t(frames);
    const bool closed = sf_close(file) == 0;
    if (!written || !closed || std::rename(part.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        unlink(part.c_str());
        return false;
    }
    return true;
}

bool readStereo(const std::string& path, std::vector<float>& audio, int& rate)
{
    SF_INFO format {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &format);
    if (!file || format.channels != 2 || format.frames <= 0 || format.frames > 384000LL * 600) {
        std::fprintf(stderr, "cannot read %s as a stereo render\n", path.c_str());
        if (file)
            sf_close(file);
        return false;
    }
    audio.assign(size_t(format.frames) * 2, 0.0f);
    audio.resize(size_t(sf_readf_float(file, audio.data(), format.frames)) * 2);
    rate = format.samplerate;
    sf_close(file);
    return true;
}

/** Where a sample of an interleaved stereo render lies: "frame 1234 (0.026 s) of the right channel". */
std::string sampleAt(size_t sample, int rate)
{
    char text[96];
    std::snprintf(text, sizeof text, "frame %zu (%.3f s) of the %s channel", sample / 2, double(sample / 2) / rate,
                  sample % 2 ? "right" : "left");
    return text;
}

/** Whether the two renders are identical, else where they first hold a sample that is not finite, else their largest
 * difference and the first one beyond the tolerance, each by frame, time and channel; 0 when they agree within the
 * tolerance. Every verdict states the tolerance. */
int compareRenders(const std::string& first, const std::string& second)
{
    std::vector<float> a, b;
    int rateA = 0, rateB = 0;
    if (!readStereo(first, a, rateA) || !readStereo(second, b, rateB))
        return 1;
    if (rateA != rateB || a.size() != b.size()) {
        std::printf("%s and %s differ in length or rate (%zu frames at %d Hz, %zu at %d Hz)\n", first.c_str(),
                    second.c_str(), a.size() / 2, rateA, b.size() / 2, rateB);
        return 1;
    }
    char tolerance[64];
    std::snprintf(tolerance, sizeof tolerance, "the tolerance of %g (%.0f dBFS)", kTolerance, decibels(kTolerance));
    // A sample that is not finite is a fault of the render holding it, whatever the other holds there: a NaN
    // compares false with everything, so it must not reach the search for the largest difference.
    size_t nonFinite = 0, firstNonFinite = 0;
    bool identical = true;
    double largest = 0.0;
    size_t at = 0, beyond = 0, firstBeyond = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!std::isfinite(a[i]) || !std::isfinite(b[i])) {
            if (nonFinite++ == 0)
                firstNonFinite = i;
            continue;
        }
        identical = identical && a[i] == b[i];
        const double d = std::fabs(double(a[i]) - double(b[i]));
        if (d > kTolerance && beyond++ == 0)
            firstBeyond = i;
        if (d > largest) {
            largest = d;
            at = i;
        }
    }
    if (nonFinite) {
        std::printf("%zu samples are not finite, the first at %s (%g in %s, %g in %s): the renders differ\n", nonFinite,
                    sampleAt(firstNonFinite, rateA).c_str(), double(a[firstNonFinite]), first.c_str(),
                    double(b[firstNonFinite]), second.c_str());
        return 1;
    }
    if (identical) {
        std::printf("%s and %s are identical, sample for sample (%zu frames at %d Hz; they agree within %s)\n",
                    first.c_str(), second.c_str(), a.size() / 2, rateA, tolerance);
        return 0;
    }
    std::printf("largest difference %g (%.1f dBFS) at %s", largest, decibels(largest), sampleAt(at, rateA).c_str());
    if (!beyond) {
        std::printf(", within %s: the renders agree\n", tolerance);
        return 0;
    }
    std::printf("; %zu samples beyond %s, the first at %s (%g in %s, %g in %s): the renders differ\n", beyond,
                tolerance, sampleAt(firstBeyond, rateA).c_str(), double(a[firstBeyond]), first.c_str(),
                double(b[firstBeyond]), second.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options))
        return 2;
    if (!options.compare.empty())
        return compareRenders(options.compare[0], options.compare[1]);
    std::vector<float> audio;
    if (options.input.empty())
        audio = testPhrase(options.rate, options.seconds);
    else if (!readInput(options.input, options, audio))
        return 1;
    const size_t frames = audio.size() / 2;

    std::string through;
    const Render render = [&](const std::vector<float>& in, std::vector<float>& out, int& latency) {
        if (options.clap.empty())
            return renderThroughEngine(options, in, out, through, latency);
        ClapRenderJob job;
        job.rate = options.rate;
        job.block = options.block;
        job.settings = options.settings;
        job.audio = in;
        std::string name;
        if (!renderThroughClap(options.clap, job, out, name, latency))
            return false;
        through = name + " (" + options.clap + ")";
        return true;
    };
    std::vector<float> result;
    int latency = 0;
    if (!render(audio, result, latency))
        return 1;

    double inPeak = 0.0, outPeak = 0.0, tailEnergy = 0.0;
    size_t tailFrames = 0, nonFinite = 0;
    size_t lastInput = 0;
    for (size_t i = 0; i < frames; ++i) {
        if (audio[2 * i] != 0.0f || audio[2 * i + 1] != 0.0f)
            lastInput = i;
    }
    for (size_t frame = 0; frame < frames; ++frame) {
        const float l = result[2 * frame], r = result[2 * frame + 1];
        if (!std::isfinite(l) || !std::isfinite(r)) {
            ++nonFinite;
            continue;
        }
        inPeak = std::max({ inPeak, double(std::fabs(audio[2 * frame])), double(std::fabs(audio[2 * frame + 1])) });
        outPeak = std::max({ outPeak, double(std::fabs(l)), double(std::fabs(r)) });
        if (frame > lastInput + size_t(options.rate / 10)) {
            tailEnergy += double(l) * l + double(r) * r;
            ++tailFrames;
        }
    }

    // Audio that is not finite is a fault of the plug-in: nothing is written.
    if (nonFinite) {
        std::fprintf(stderr, "%zu output frames were not finite; %s not written\n", nonFinite, options.output.c_str());
        return 1;
    }
    const size_t clickFrames = std::clamp(frames, size_t(options.rate) * 4, size_t(options.rate) * 12);
    const double firstRepeat = firstRepeatSeconds(render, options.rate, clickFrames);
    if (!writeOutput(options.output, options.rate, result, frames))
        return 1;

    const double tailRms = tailFrames ? std::sqrt(tailEnergy / (2.0 * double(tailFrames))) : 0.0;
    std::printf("%s: %zu frames at %d Hz through %s, latency %d samples\n", options.output.c_str(), frames,
                options.rate, through.c_str(), latency);
    std::printf("input peak %.1f dBFS, output peak %.1f dBFS, repeats after the input ended %.1f dBFS RMS\n",
                decibels(inPeak), decibels(outPeak), decibels(tailRms));
    if (firstRepeat >= 0.0)
        std::printf("first repeat at %.0f ms after the dry sound (a click through the same settings)\n",
                    firstRepeat * 1000.0);
    else
        std::printf("first repeat: none within %.0f s of a click through the same settings\n",
                    double(clickFrames) / options.rate);
    return 0;
}
