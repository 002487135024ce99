// Offline render: plays a sound file (or a built-in test phrase) through the product engine exactly as a
// host would, block by block, and writes what comes out. The main job of the README runs it.
//
//   brindlesky_render [--in input.wav] [--out output.wav] [--rate 48000] [--seconds 6] [--block 512]
//                     [--set Module.Parameter=value ...] [--clap Brindlesky.clap]
//   brindlesky_render --compare a.wav b.wav
//   brindlesky_render --help
//
// With --clap the audio goes through the built CLAP plug-in file, loaded as a CLAP host loads it. --compare reads two
// renders and says how far apart they are, by frame, time and channel; it fails when a sample differs by more than
// the tolerance (kTolerance, which every verdict states) or either holds a sample that is not finite (it names the
// first).
// An input is a mono or stereo sound file of 8000 to 384000 Hz, at most ten minutes long. The output file is
// written only by a run that succeeds: a failed run leaves an earlier output as it was.
#include "Brindlesky_AudioMan.h"
#include "brindlesky_render_clap.h"
#include "brindlesky_render_engine.h"

#include "KT_FourCC.h"
#include "KT_ProcessInfo.h"

#include <sndfile.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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

constexpr int kLowestRate = 8000, kHighestRate = 384000, kLargestBlock = 8192;
constexpr int kLongestInputSeconds = 600;

/** A level in dBFS as it is: a level of 0 is minus infinity, and a tiny one is not rounded up to a floor. */
double decibels(double value)
{
    return 20.0 * std::log10(value);
}

/** A number as text, in the C locale's form whatever the user's: as %g writes it, or with the format and precision. */
std::string shown(double value, std::chars_format format = std::chars_format::general, int precision = 6)
{
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, format, precision);
    return error == std::errc() ? std::string(text, end) : std::string("?");
}

/** "1 sample", "2 samples". */
std::string counted(long long count, const char* noun)
{
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

/** The tolerance as every verdict and the usage state it: "1e-05 of full scale, -100 dBFS". */
std::string toleranceText()
{
    return shown(kTolerance) + " of full scale, " + shown(decibels(kTolerance), std::chars_format::fixed, 0) + " dBFS";
}

void printUsage(std::FILE* to)
{
    const Options defaults;
    std::fprintf(to,
        "usage: brindlesky_render [--in input.wav] [--out output.wav] [--rate %d] [--seconds %s] [--block %d]\n"
        "                         [--set Module.Parameter=value ...] [--clap Brindlesky.clap]\n"
        "       brindlesky_render --compare a.wav b.wav\n"
        "       brindlesky_render --help\n"
        "Renders a sound file, or without --in a test phrase, through the Brindlesky engine block by block as a host\n"
        "does, and writes the result as a stereo 32-bit float WAV file.\n"
        "  --in file      a mono or stereo sound file, %d to %d Hz, at most %d minutes long (it sets the rate)\n"
        "  --out file     the output (default %s), written only by a run that succeeds\n"
        "  --rate hz      the test phrase's sample rate, %d to %d\n"
        "  --seconds s    the test phrase's length in seconds, up to %d\n"
        "  --block n      frames per block, 1 to %d\n"
        "  --set M.P=v    sets parameter P of module M before the render (again for more)\n"
        "  --clap file    renders through the built CLAP plug-in file, loaded as a CLAP host loads it\n"
        "  --compare a b  says how far apart two renders are, by frame, time and channel; fails when a sample differs\n"
        "                 by more than the tolerance (%s) or is not finite\n"
        "  --help         prints this text\n",
        defaults.rate, shown(defaults.seconds).c_str(), defaults.block, kLowestRate, kHighestRate,
        kLongestInputSeconds / 60, defaults.output.c_str(), kLowestRate, kHighestRate, kLongestInputSeconds,
        kLargestBlock, toleranceText().c_str());
}

enum class Parsed { Run, Help, Wrong };

Parsed parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h")
            return Parsed::Help;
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
            return Parsed::Wrong;
        }
    }
    if (options.rate < kLowestRate || options.rate > kHighestRate || options.block < 1 || options.block > kLargestBlock
        || !(options.seconds > 0.0) || options.seconds > kLongestInputSeconds) {
        std::fprintf(stderr, "rate %d..%d, block 1..%d and seconds 0..%d please\n", kLowestRate, kHighestRate,
                     kLargestBlock, kLongestInputSeconds);
        return Parsed::Wrong;
    }
    return Parsed::Run;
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
    else if (format.samplerate < kLowestRate || format.samplerate > kHighestRate)
        fault = "sample rate " + std::to_string(format.samplerate) + " Hz; " + std::to_string(kLowestRate) + " to "
              + std::to_string(kHighestRate) + " Hz are read";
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
    // Each refusal says why, after the words that scripts look for.
    std::string fault;
    if (!file) {
        std::error_code error;
        if (sf_error(nullptr) != SF_ERR_SYSTEM)
            fault = std::string("it is not a sound file (") + sf_strerror(nullptr) + ")";
        else if (!std::filesystem::exists(path, error))
            fault = "there is no such file";
        else
            fault = std::string("it cannot be opened (") + sf_strerror(nullptr) + ")";
    } else if (format.channels != 2)
        fault = format.channels == 1 ? "it is mono (1 channel); a render is stereo"
                                     : "it has " + counted(format.channels, "channel") + "; a render is stereo";
    else if (format.frames <= 0)
        fault = "it holds no audio (0 frames)";
    else if (format.frames > sf_count_t(kHighestRate) * kLongestInputSeconds)
        fault = "it holds " + counted(format.frames, "frame") + "; a render holds at most "
              + counted(sf_count_t(kHighestRate) * kLongestInputSeconds, "frame");
    if (!fault.empty()) {
        std::fprintf(stderr, "cannot read %s as a stereo render: %s\n", path.c_str(), fault.c_str());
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

/** Ends a verdict of the comparison: whether the renders agree, and the tolerance that says so. Every verdict goes
    through here, so none leaves the tolerance out. 0 when they agree. */
int verdict(const std::string& finding, bool agree)
{
    std::printf("%s: the renders %s (tolerance %s)\n", finding.c_str(), agree ? "agree" : "differ",
                toleranceText().c_str());
    return agree ? 0 : 1;
}

/** Whether the two renders are identical, else where they first hold a sample that is not finite, else their largest
 * difference and the first one beyond the tolerance, each by frame, time and channel; 0 when they agree within the
 * tolerance. */
int compareRenders(const std::string& first, const std::string& second)
{
    std::vector<float> a, b;
    int rateA = 0, rateB = 0;
    if (!readStereo(first, a, rateA) || !readStereo(second, b, rateB))
        return 1;
    if (rateA != rateB || a.size() != b.size())
        return verdict(first + " holds " + counted(a.size() / 2, "frame") + " at " + std::to_string(rateA) + " Hz, "
                           + second + " " + counted(b.size() / 2, "frame") + " at " + std::to_string(rateB) + " Hz",
                       false);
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
    // "the first at frame 1234 (0.026 s) of the right channel (0.5 in a.wav, nan in b.wav)"
    const auto firstAt = [&](size_t sample) {
        return "the first at " + sampleAt(sample, rateA) + " (" + shown(a[sample]) + " in " + first + ", "
             + shown(b[sample]) + " in " + second + ")";
    };
    if (nonFinite)
        return verdict(counted(nonFinite, "sample") + " not finite, " + firstAt(firstNonFinite), false);
    if (identical)
        return verdict(first + " and " + second + " are identical, sample for sample, " + counted(a.size() / 2, "frame")
                           + " at " + std::to_string(rateA) + " Hz",
                       true);
    const std::string largestAt = "largest difference " + shown(largest) + " ("
                                + shown(decibels(largest), std::chars_format::fixed, 1) + " dBFS) at "
                                + sampleAt(at, rateA);
    if (!beyond)
        return verdict(largestAt + ", within the tolerance", true);
    return verdict(largestAt + "; " + counted(beyond, "sample") + " beyond the tolerance, " + firstAt(firstBeyond),
                   false);
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    switch (parse(argc, argv, options)) {
    case Parsed::Help:
        printUsage(stdout);
        return 0;
    case Parsed::Wrong:
        printUsage(stderr);
        return 2;
    case Parsed::Run:
        break;
    }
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
        std::fprintf(stderr, "%s of the output not finite; %s not written\n", counted(nonFinite, "frame").c_str(),
                     options.output.c_str());
        return 1;
    }
    const size_t clickFrames = std::clamp(frames, size_t(options.rate) * 4, size_t(options.rate) * 12);
    const double firstRepeat = firstRepeatSeconds(render, options.rate, clickFrames);
    if (!writeOutput(options.output, options.rate, result, frames))
        return 1;

    const double tailRms = tailFrames ? std::sqrt(tailEnergy / (2.0 * double(tailFrames))) : 0.0;
    std::printf("%s: %s at %d Hz through %s, latency %s\n", options.output.c_str(), counted(frames, "frame").c_str(),
                options.rate, through.c_str(), counted(latency, "sample").c_str());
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
