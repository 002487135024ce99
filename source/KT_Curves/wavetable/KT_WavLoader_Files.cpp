// Import, Export and Scriptify: the commands that read and write files or
// analyse a frame into a script.
#include "KT_FFT.h"
#include "KT_Log.h"
#include "KT_WavFile.h"
#include "KT_WavLoader.h"
#include "KT_WavLoaderPrivate.h"
#include "KT_math.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string>

/** One Import: the loaded wave or nested script and what was found in it. */
struct KT_WaveImport {
    // Borrowed pointer into `wavFile` or into the main table of `loader`, so it is valid only as
    // long as this object lives.
    const float* samples = nullptr;
    int totalSamples = 0;
    int samplesPerCycle = 0;
    int frameCount = 0;
    // Nesting level handed to a nested script's loader: one more than that of the importing
    // script.
    int depth = 0;
    KT_WavFile wavFile;
    std::unique_ptr<KT_WavLoader> loader;
    char info[256] = {};
    std::string path;
};

namespace fs = boost::filesystem;

// Builds the full name from the folder of `path` and the name in `filePath`. With the script
// /w/a.qzm, "sub/b.wav" becomes /w/sub/b.wav. `out` is written only on success.
bool KT_WavLoader::resolveScriptFile(const char* what, std::string& out) const
{
    // Script text may come from the clipboard: a file name must stay inside the running script's folder.
    const char* file = filePath ? filePath : "";
    // Without a script path there is no folder to resolve against, so text run without one can
    // neither import nor export.
    if (path[0] == 0) {
        debugPrint(KT_LogLevel::warning, "%s refused: '%s' (only a script file may name files)", what, file);
        return false;
    }
    const fs::path relative(file);
    // Joining with an absolute name would discard the script's folder. The root name test also
    // catches a Windows drive form such as "C:b.wav", which has no root directory.
    if (relative.empty() || relative.has_root_name() || relative.has_root_directory()) {
        debugPrint(KT_LogLevel::warning, "%s refused: '%s' (not a relative name)", what, file);
        return false;
    }
    // Each component is tested, not just the first, so "sub/../../b.wav" is refused as well as
    // "../b.wav".
    for (const fs::path& part : relative) {
        if (part == "." || part == ".." || part.empty()) {
            debugPrint(KT_LogLevel::warning, "%s refused: '%s' (leaves the script's folder)", what, file);
            return false;
        }
    }
    out = (fs::path(path).parent_path() / relative).string();
    return true;
}

// Picks the reader by extension, all lower or all upper case. Returns 1 for a missing file, 2 for
// an absent or unknown extension or an unreadable WAV, 5 for a WAV that is too short and 9 for a
// nested script that failed. `info` is filled only on 0; the sample data itself stays in
// `context`.
int KT_WavLoader::loadWaveFile(KT_WaveImport& context, KT_WavetableInfo& info, float* progress, const char* file)
{
    debugPrint("Wave path: '%s'", file);
    context.info[0] = 0;
    boost::system::error_code ec;
    const fs::path p(file);
    if (!fs::exists(p, ec))
        return 1;
    const std::string extension = p.extension().string();
    if (extension.empty())
        return 2;
    int result = 0;
    if (extension == ".qzm" || extension == ".QZM") {
        debugPrint("Loading qzm file %s", file);
        // The context owns the nested loader because `samples` will point into its table; a local
        // loader would free that table before the caller has copied from it.
        context.loader = std::make_unique<KT_WavLoader>();
        KT_WavLoader& nested = *context.loader;
        // Must be set before the nested script runs, since its own Import commands test this
        // depth.
        nested.depth = context.depth;
        std::snprintf(nested.name, sizeof(nested.name), "%s", p.filename().string().c_str());
        if (nested.loadScriptFile(kMaxFrames, kFrameSize, file, nullptr)) {
            context.samples = nested.mainTable;
            context.samplesPerCycle = kFrameSize;
            context.frameCount = nested.frameCount;
            context.totalSamples = nested.frameCount * kFrameSize;
        } else {
            debugPrint(KT_LogLevel::warning, "qzm_parseError message: %s", nested.message);
            result = 9;
        }
        // Copies the whole array, so `message` and `info` must keep the same size. It runs on
        // failure too, which preserves the nested error line.
        std::memcpy(context.info, nested.message, sizeof(context.info));
        context.path = file;
    } else if (extension == ".wav" || extension == ".WAV") {
        std::string upper = file;
        // The cast matters: toupper is undefined for negative values, which a plain char can give
        // for non-ASCII bytes.
        for (char& c : upper)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        int cycle = 2048;
        static const struct {
            const char* mark;
            int length;
        } kMarks[] = { { "-WT64", 64 }, { "-WT128", 128 }, { "-WT256", 256 }, { "-WT512", 512 }, { "-WT1024", 1024 } };
        // A mark in the name sets the cycle length, and the first match in table order wins.
        // Without a mark the cycle is 2048 samples.
        for (const auto& m : kMarks) {
            if (upper.find(m.mark) != std::string::npos) {
                cycle = m.length;
                break;
            }
        }
        if (!readWavFile(context.wavFile, file) || context.wavFile.samples.getNumChannels() < 1)
            return 2;
        context.totalSamples = int(context.wavFile.samples.getNumSamples());
        context.samples = context.wavFile.samples.getChannel(0);
        // A longer file is cut into whole cycles and the remainder is dropped: 10000 samples at
        // 2048 give 4 frames and leave 1808 unused. A file no longer than one cycle becomes a
        // single frame of its own length, provided it has at least 32 samples.
        if (cycle < context.totalSamples) {
            context.samplesPerCycle = cycle;
            context.frameCount = context.totalSamples / cycle;
        } else if (context.totalSamples >= 32) {
            context.samplesPerCycle = context.totalSamples;
            context.frameCount = 1;
        } else {
            result = 5;
        }
        std::memcpy(context.info, context.wavFile.info, sizeof(context.info));
        context.path = file;
    } else {
        return 2;
    }
    if (progress)
        *progress = 0.5f;
    if (result == 0) {
        info.samplesPerCycle = context.samplesPerCycle;
        info.frameCount = context.frameCount;
        info.totalSamples = context.totalSamples;
    }
    return result;
}

// Loads the file, then resamples and blends one source frame at a time into the target range. Any
// load failure is returned as 12, so the detailed code appears only in the log. That includes a
// nested script stopped by the depth limit: its own 13 reaches this level as 9 and leaves as 12.
int KT_WavLoader::importFrames()
{
    if (depth > kMaxDepth)
        return 13;
    // The range may be given in either order; the file's frames are still written upwards from the
    // lower end.
    const int first = std::min(startFrame, endFrame);
    const int last = std::max(startFrame, endFrame);
    int count = last - first + 1;
    if (sourceFrame + count > frameCount) {
        debugPrint("trying to import past number of frames");
        return 12;
    }
    std::string file;
    if (!resolveScriptFile("Import", file))
        return 12;
    debugPrint("\tfile = %s", filePath ? filePath : "nullptr");
    KT_WaveImport context;
    context.depth = depth + 1;
    KT_WavetableInfo info;
    const int loaded = loadWaveFile(context, info, nullptr, file.c_str());
    if (loaded != 0) {
        debugPrint(KT_LogLevel::error, "Wave Import error: %d", loaded);
        return 12;
    }
    debugPrint("Loaded %s", filePath);
    if (context.frameCount < sourceFrame) {
        debugPrint("Wave has fewer frames than From");
        return 6;
    }
    // A short file shrinks the import instead of failing: with From 8, a range of 4 frames and a
    // file of 10 frames, 2 are blended and the rest of the range keeps its content.
    if (context.frameCount < sourceFrame + count) {
        debugPrint("Wave has fewer frames than End, adjusting accordingly");
        count = context.frameCount - sourceFrame;
    }
    if (context.samplesPerCycle < 2)
        return 7;
    float* target = table(targetTable);
    float* resampled = mScratch->other;
    const int cycle = context.samplesPerCycle;
    // Resampling holds the nearest earlier sample and does not interpolate. A 512-sample cycle
    // gives a step of 0.25, so each source sample is repeated four times.
    const float increment = float(cycle) / float(kFrameSize);
    for (int i = 0; i < count; ++i) {
        const float* source = context.samples + size_t(sourceFrame + i) * size_t(cycle);
        float position = 0;
        for (int j = 0; j < kFrameSize; ++j) {
            // The cap keeps a position that rounding has pushed to the cycle's end from reading
            // into the next frame or past the buffer.
            resampled[j] = source[std::min(int(position), cycle - 1)];
            position += increment;
        }
        blendSamples(target + size_t(first + i) * kFrameSize, resampled, kFrameSize, blendMode);
    }
    return 0;
}

// Writes all `frameCount` frames of the source table, whatever the frame range. It returns
// nothing, so a refused name or failed write is logged and does not end the script.
void KT_WavLoader::exportFrames()
{
    debugPrint("\tfile = %s", filePath ? filePath : "nullptr");
    std::string file;
    if (!resolveScriptFile("Export", file))
        return;
    const std::string extension = fs::path(file).extension().string();
    // Limits what a script can create or overwrite to files with a WAV extension.
    if (extension != ".wav" && extension != ".WAV") {
        debugPrint(KT_LogLevel::warning, "Export refused: '%s' (only .wav files are written)", filePath);
        return;
    }
    debugPrint("Wave path: '%s'", file.c_str());
    KT_WavetableInfo info;
    info.checksum = 0;
    info.samplesPerCycle = kFrameSize;
    info.frameCount = frameCount;
    if (!writeWavetableFile(info, file.c_str(), message, table(sourceTable)))
        debugPrint(KT_LogLevel::error, "Export of '%s' failed", file.c_str());
}

// Analyses the start frame and logs one Wave line per chosen harmonic; together the lines form a
// script that adds up sines. No table is changed.
void KT_WavLoader::scriptify()
{
    Scratch& s = *mScratch;
    const float* frame = table(sourceTable) + size_t(startFrame) * kFrameSize;
    std::memcpy(s.work, frame, sizeof(float) * kFrameSize);
    mFft->FFT(11, s.work, s.spectrum);
    KT_math::spectrum_magnitude_phase(s.magnitudes, s.phases, s.spectrum, kFrameSize);

    // The upper limit matches the size of `ranking`, which holds bins 1 to 1022, so bin 0 never
    // takes part. The clamped value is written back to the setting.
    maxHarmonics = std::clamp(maxHarmonics, 0, 1022);
    int ranking[1022];
    std::iota(std::begin(ranking), std::end(ranking), 1);
    // Being stable, the sort lets the lower bin win when magnitudes are equal.
    std::stable_sort(std::begin(ranking), std::end(ranking),
                     [&](int a, int b) { return s.magnitudes[a] > s.magnitudes[b]; });
    const int selected = std::max(maxHarmonics, 1);
    // The loudest bins are now in front; sorting just those by number makes the output run from
    // low to high harmonics.
    std::sort(ranking, ranking + selected);
    // Decibels to linear magnitude: -60 gives 0.001.
    const float threshold = std::pow(10.0f, analysisThreshold / 20.0f);
    for (int i = 0; i < selected; ++i) {
        const int bin = ranking[i];
        const float magnitude = s.magnitudes[bin];
        // The first line is written even below the threshold, because it carries no blend argument
        // and the later blend=add lines build on it. The negated comparison also drops NaN.
        if (i > 0 && !(magnitude >= threshold))
            continue;
        const double level = 20.0 * std::log10(double(magnitude));
        // Radians to turns, since the printed formula multiplies by 2*pi again: a phase of pi/2 is
        // written as 0.25.
        const double phase = double(s.phases[bin]) / (2.0 * M_PI);
        if (i == 0)
            debugPrint("Wave end=0 \"db_lin(%f)*sin(2*pi*(%d*phase + %f))\" // Bin %d", level, bin, phase, bin);
        else
            debugPrint("Wave end=0 blend=add \"db_lin(%f)*sin(2*pi*(%d*phase + %f))\" // Bin %d", level, bin, phase,
                       bin);
    }
}
