/*
 * Runs a line-based script that works on three wavetable tables and a list of curves.
 * loadScriptFile() reads the file into memory and hands it to run(), which allocates the tables,
 * registers the commands and then parses, clamps and dispatches one line at a time through
 * runCommand(). Arguments reach the handlers as member fields that the parser has just written,
 * not as parameters, so the handlers depend on that order. A nonzero result ends the script, with
 * the reason left in message.
 */
#include "KT_WavLoader.h"

#include "KT_FFT.h"
#include "KT_LineReader.h"
#include "KT_Log.h"
#include "KT_MemoryRecord.h"
#include "KT_Printf.h"
#include "KT_UnorderedSpline.h"
#include "KT_UnorderedSpline_Fitting.h"
#include "KT_WavLoaderPrivate.h"
#include "qz_CLP.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using qz_CLP::ListEntry;

const ListEntry kBlendList[] = { { "Replace", KT_WavLoader::Replace }, { "Add", KT_WavLoader::Add },
                                 { "Sub", KT_WavLoader::Sub }, { "Multiply", KT_WavLoader::Multiply },
                                 { "MultiplyAbs", KT_WavLoader::MultiplyAbs }, { "Divide", KT_WavLoader::Divide },
                                 { "DivideAbs", KT_WavLoader::DivideAbs }, { "Min", KT_WavLoader::Min },
                                 { "Max", KT_WavLoader::Max } };
const ListEntry kDirectionList[] = { { "Forward", KT_WavLoader::Forward }, { "Fwd", KT_WavLoader::Forward },
                                     { "fw", KT_WavLoader::Forward }, { "Backward", KT_WavLoader::Backward },
                                     { "Bwd", KT_WavLoader::Backward }, { "bw", KT_WavLoader::Backward } };
const ListEntry kTableList[] = { { "Main", KT_WavLoader::Main }, { "Aux1", KT_WavLoader::Aux1 },
                                 { "Aux2", KT_WavLoader::Aux2 } };
const ListEntry kTypeList[] = { { "Switch", KT_WavLoader::Switch }, { "Crossfade", KT_WavLoader::Crossfade },
                                { "Spectrum", KT_WavLoader::Spectrum }, { "ZeroPhase", KT_WavLoader::ZeroPhase },
                                { "Morph1", KT_WavLoader::Morph1 }, { "Morph2", KT_WavLoader::Morph2 } };
const ListEntry kWeightingList[] = { { "None", KT_WavLoader::WeightNone }, { "Level", KT_WavLoader::WeightLevel },
                                     { "Distance", KT_WavLoader::WeightDistance },
                                     { "Both", KT_WavLoader::WeightBoth } };
const ListEntry kCurveList[] = { { "linear", KT_WavLoader::EnvLinear },
                                 { "exponential", KT_WavLoader::EnvExponential },
                                 { "quadric", KT_WavLoader::EnvQuadric },
                                 { "logarithmic", KT_WavLoader::EnvLogarithmic } };
const ListEntry kMetricList[] = { { "rms", KT_WavLoader::MetricRms }, { "peak", KT_WavLoader::MetricPeak },
                                  { "average", KT_WavLoader::MetricAverage }, { "ptp", KT_WavLoader::MetricPtp } };
const ListEntry kBaseList[] = { { "Each", KT_WavLoader::BaseEach }, { "All", KT_WavLoader::BaseAll } };
// "clostest XY" is the stored spelling; scripts use it.
const ListEntry kMorphTypeList[] = { { "crossfade", 0 }, { "point by point", 1 }, { "closest X", 2 },
                                     { "clostest XY", 3 }, { "peaks and valleys", 4 } };

template <size_t N>
constexpr int countOf(const ListEntry (&)[N])
{
    return int(N);
}

constexpr int kLineLength = 1023;

} // namespace

KT_WavLoader::KT_WavLoader()
    : mFft(std::make_unique<KT_FFT>())
    , mScratch(std::make_unique<Scratch>())
{
    std::fill(std::begin(envelopeTimes), std::end(envelopeTimes), 100.0f);
    resetRandomTables();
}

KT_WavLoader::~KT_WavLoader() { freeTables(); }

// aux1Table and aux2Table point into the block that starts at mainTable, so one free covers all
// three. Clearing them makes a second call harmless and leaves no pointer into released memory.
void KT_WavLoader::freeTables()
{
    if (mainTable)
        KT_STD::trackedFree(mainTable, __FILE__, __LINE__); // the block of all three
    mainTable = aux1Table = aux2Table = nullptr;
}

float* KT_WavLoader::table(int code) const
{
    switch (code) {
    case Aux1: return aux1Table;
    case Aux2: return aux2Table;
    default: return mainTable;
    }
}

// Advances the two-word state and returns a value from 0 up to but not including 1. w grows by an
// odd step and wraps, so it passes through all 2^32 values before repeating. The low 23 bits of x
// become the mantissa of a float from 1 to 2, and 1 is taken off: mantissa 0x400000 gives 1.5 and
// returns 0.5.
float KT_WavLoader::nextRandom()
{
    uint32_t& x = randomState[0];
    uint32_t& w = randomState[1];
    w += 0x3336A4C3u;
    x = (x ^ 0x8C52Fu) + w;
    const uint32_t bits = (x & 0x007FFFFFu) | 0x3F800000u;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f - 1.0f;
}

// Both tables draw from one sequence, frameRandom first. Changing that order, or the length of
// frameRandom, changes the values a given seed produces.
void KT_WavLoader::resetRandomTables()
{
    for (float& r : frameRandom)
        r = nextRandom();
    for (float& r : sampleRandom)
        r = nextRandom();
}

// Combines source into target in place, sample by sample. Both values are read before the write,
// so the two may be the same frame. A mode without a case acts as Replace.
void KT_WavLoader::blendSamples(float* target, const float* source, int count, int mode)
{
    auto sign = [](float v) { return v < 0 ? -1.0f : 1.0f; };
    for (int i = 0; i < count; ++i) {
        const float t = target[i];
        const float s = source[i];
        float r;
        switch (mode) {
        case Add: r = t + s; break;
        case Sub: r = t - s; break;
        case Multiply: r = t * s; break;
        case MultiplyAbs: r = t * std::fabs(s); break;
        case Divide: {
            const float u = 1.0f - std::fabs(s);
            r = sign(s) * (1.0f - u * u);
            break;
        }
        case DivideAbs: r = sign(t) * (1.0f - (1.0f - std::fabs(s)) * (1.0f - std::fabs(t))); break;
        // Min and Max compare magnitudes but return the signed sample: t = -0.2 and s = 0.5 give
        // -0.2 for Min and 0.5 for Max. Equal magnitudes take s in both.
        case Min: r = std::fabs(t) < std::fabs(s) ? t : s; break;
        case Max: r = std::fabs(s) < std::fabs(t) ? t : s; break;
        default: r = s; break;
        }
        target[i] = r;
    }
}

// Registers each script command with the addresses of the fields its arguments fill. Several
// commands share fields such as startFrame, targetTable and blendMode. The assignments must come
// before the add calls, which take the defaults from them. mCurveParser keeps a pointer into set,
// so set must outlive its use in curveCommand().
void KT_WavLoader::buildParsers(qz_CLP::parserSet& set)
{
    namespace C = KT_WavLoaderCommand;
    // The defaults an argument takes on every line are the values its setting has now.
    sourceTable = targetTable = Main;
    lowestBin = 1;
    highestBin = 1023;
    metric = MetricRms;
    base = BaseEach;
    envelopeCurve = EnvLinear;
    mCurveId = 1;
    mMorphPosition = 0;
    mMorphType = 4;
    mMaxPoints = 15;
    mSimplifyTo = 2048;
    mMaxRounds = 100;
    mMaxError = 0.00001f;
    mInfoText = mFormula = nullptr;
    std::fill(std::begin(mPx), std::end(mPx), nullptr);

    set.addCommand("Info", C::Info)->addString("value", &mInfoText, true);
    set.addCommand("NumFrames", C::NumFrames)->addInt("value", &frameCount, true);
    set.addCommand("Seed", C::Seed)->addInt("value", &seed, true);
    auto addFormulaCommand = [&](const char* commandName, int code, bool bins) {
        qz_CLP::argumentParser* p = set.addCommand(commandName, code);
        p->addInt("Start", &startFrame, false);
        // End is tied to mFrameCountAtLine, which run() refreshes before each line, so an earlier
        // NumFrames line is respected. With 64 frames the default 64 is one past the end and
        // clampFrames() pulls it to 63.
        p->addInt("End", &endFrame, false, &mFrameCountAtLine);
        p->addString("Value", &mFormula, true);
        p->addList("Blend", kBlendList, countOf(kBlendList), &blendMode, false);
        p->addList("Direction", kDirectionList, countOf(kDirectionList), &direction, false);
        p->addList("Target", kTableList, countOf(kTableList), &targetTable, false);
        if (bins) {
            p->addInt("Lowest", &lowestBin, false);
            p->addInt("Highest", &highestBin, false);
        }
    };
    addFormulaCommand("Wave", C::Wave, false);
    addFormulaCommand("Spectrum", C::Spectrum, true);
    addFormulaCommand("Phase", C::Phase, true);
    {
        qz_CLP::argumentParser* p = set.addCommand("Scriptify", C::Scriptify);
        p->addInt("MaxHarmonics", &maxHarmonics, false);
        p->addInt("Frame", &startFrame, false);
        p->addList("Source", kTableList, countOf(kTableList), &sourceTable, false);
        p->addFloat("Threshold", &analysisThreshold, false);
    }
    {
        qz_CLP::argumentParser* p = set.addCommand("Export", C::Export);
        p->addString("Value", &filePath, true);
        p->addList("Source", kTableList, countOf(kTableList), &sourceTable, false);
    }
    {
        qz_CLP::argumentParser* p = set.addCommand("Import", C::Import);
        p->addInt("Start", &startFrame, false);
        p->addInt("End", &endFrame, false, &mFrameCountAtLine);
        p->addInt("From", &sourceFrame, false);
        p->addString("Value", &filePath, true);
        p->addList("Blend", kBlendList, countOf(kBlendList), &blendMode, false);
        p->addList("Target", kTableList, countOf(kTableList), &targetTable, false);
    }
    {
        // To is stored in sourceFrame, the field that Import fills as From; in moveFrames() it is
        // the destination. Start and End are required here, so no frame count is given as default.
        qz_CLP::argumentParser* p = set.addCommand("Move", C::Move);
        p->addInt("Start", &startFrame, true);
        p->addInt("End", &endFrame, true);
        p->addInt("To", &sourceFrame, true);
        p->addList("Blend", kBlendList, countOf(kBlendList), &blendMode, false);
        p->addList("Source", kTableList, countOf(kTableList), &sourceTable, false);
        p->addList("Target", kTableList, countOf(kTableList), &targetTable, false);
    }
    {
        qz_CLP::argumentParser* p = set.addCommand("Interpolate", C::Interpolate);
        p->addInt("Start", &startFrame, false);
        p->addInt("End", &endFrame, false, &mFrameCountAtLine);
        p->addList("Type", kTypeList, countOf(kTypeList), &interpolationType, false);
        p->addList("Weighting", kWeightingList, countOf(kWeightingList), &weighting, false);
        p->addList("Target", kTableList, countOf(kTableList), &targetTable, false);
        p->addFloat("Threshold", &interpolationThreshold, false);
        p->addInt("Snippets", &snippets, false);
    }
    {
        qz_CLP::argumentParser* p = set.addCommand("Envelope", C::Envelope);
        p->addList("Curve", kCurveList, countOf(kCurveList), &envelopeCurve, false);
        static const char* const kLevels[] = { "L0", "L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8" };
        static const char* const kTimes[] = { "T1", "T2", "T3", "T4", "T5", "T6", "T7", "T8" };
        for (int i = 0; i < 9; ++i)
            p->addFloat(kLevels[i], &envelopeLevels[i], false);
        for (int i = 0; i < 8; ++i)
            p->addFloat(kTimes[i], &envelopeTimes[i], false);
    }
    {
        qz_CLP::argumentParser* p = set.addCommand("Normalize", C::Normalize);
        p->addInt("Start", &startFrame, false);
        p->addInt("End", &endFrame, false, &mFrameCountAtLine);
        p->addList("Metric", kMetricList, countOf(kMetricList), &metric, false);
        p->addList("Base", kBaseList, countOf(kBaseList), &base, false);
        p->addFloat("dB", &levelDb, false);
        p->addList("Target", kTableList, countOf(kTableList), &targetTable, false);
    }
    {
        qz_CLP::argumentParser* p = set.addCommand("Curve", C::Curve);
        mCurveParser = p;
        p->addInt("ID", &mCurveId, false);
        p->addFloat("MorphPosition", &mMorphPosition, false);
        p->addList("MorphType", kMorphTypeList, countOf(kMorphTypeList), &mMorphType, false);
    }
    {
        qz_CLP::argumentParser* p = set.addCommand("PX", C::PX);
        // addPoint() parses these four strings later and takes a null entry as an argument left
        // out.
        p->addString("XY", &mPx[0], true);
        p->addString("IV", &mPx[1], false);
        p->addString("OV", &mPx[2], false);
        p->addString("MV", &mPx[3], false);
    }
    {
        qz_CLP::argumentParser* p = set.addCommand("FitCurve", C::FitCurve);
        p->addInt("Frame", &startFrame, false);
        p->addList("Source", kTableList, countOf(kTableList), &sourceTable, false);
        p->addInt("ID", &mCurveId, false);
        p->addInt("MaxPoints", &mMaxPoints, false);
        p->addInt("SimplifyTo", &mSimplifyTo, false);
        p->addInt("MaxRounds", &mMaxRounds, false);
        p->addFloat("MaxError", &mMaxError, false);
    }
}

void KT_WavLoader::writeErrorLine(int line, const char* text)
{
    KT_STD::sprintv(message, sizeof(message), "Error in Line %d: %s (%s)", line, text ? text : "", name);
}

// frameCount goes first because the other three are limited by it. At least one frame remains, so
// frameCount - 1 is never negative and the bounds given to std::clamp stay in order: NumFrames 0
// becomes 1 and the indices become 0.
void KT_WavLoader::clampFrames()
{
    frameCount = std::clamp(frameCount, 1, frameCapacity);
    startFrame = std::clamp(startFrame, 0, frameCount - 1);
    endFrame = std::clamp(endFrame, 0, frameCount - 1);
    sourceFrame = std::clamp(sourceFrame, 0, frameCount - 1);
}

// Executes the script text line by line; 0 means the end was reached, and the first nonzero result
// stops it. The steps before the loop are ordered: the envelope values go in before
// buildParsers(), which takes them as defaults, and the random state before the tables drawn from
// it.
int KT_WavLoader::run(int capacity, int samplesPerFrame, const char* text, float* progress)
{
    // Later code indexes by kFrameSize, so another frame size is refused before the tables are
    // touched.
    if (capacity < 1 || capacity > kMaxFrames || samplesPerFrame != kFrameSize) {
        debugPrint("KT_WavLoader: %d frames of %d samples are not supported", capacity, samplesPerFrame);
        KT_STD::sprintv(message, sizeof(message), "Error in Line %d: %s (%s)", 0, "Unsupported table size", name);
        return 8;
    }
    // The three tables share one zeroed block; the old tables and their size stay until it exists.
    const size_t samples = size_t(capacity) * kFrameSize;
    auto* tables = static_cast<float*>(
        KT_STD::trackedReplace(mainTable, 3 * samples * sizeof(float), 16, __FILE__, __LINE__));
    mainTable = tables;
    // With capacity 4 the main table covers frames 0 to 3 of the block, aux1Table starts at frame
    // 4 and aux2Table at frame 8.
    aux1Table = tables + samples;
    aux2Table = tables + 2 * samples;
    frameCapacity = capacity;
    frameCount = capacity;
    std::fill(std::begin(envelopeTimes), std::end(envelopeTimes), 100.0f);
    std::fill(std::begin(envelopeLevels), std::end(envelopeLevels), 0.0f);

    KT_LineReader reader(text, true);
    mParsers = std::make_unique<qz_CLP::parserSet>();
    mFrameCountAtLine = frameCount;
    buildParsers(*mParsers);
    // Fixed start values give a script the same random tables on each run unless it uses Seed.
    randomState[0] = 0x219AABCC;
    randomState[1] = 0x7A530221;
    resetRandomTables();

    std::vector<char> lineBuffer(kLineLength + 1);
    char* line = lineBuffer.data();
    std::vector<char> error(qz_CLP::Token::kSize);
    const int totalLines = std::max(reader.getLineCount(), 1);
    for (;;) {
        if (reader.readLine(line, kLineLength) == 0)
            return 0;
        const int lineNumber = reader.getLine();
        if (progress)
            *progress = 0.2f + 0.6f * float(lineNumber) / float(totalLines);
        if (std::strcmp(line, "?") == 0) {
            mParsers->printHelp();
            continue;
        }
        if (line[0] == 0)
            continue;
        error[0] = 0;
        mFrameCountAtLine = frameCount;
        int code = 0;
        if (mParsers->parseLine(line, &code, error.data(), error.size()) != qz_CLP::kOk) {
            writeErrorLine(lineNumber, error.data());
            return 8;
        }
        // The parser has written script values straight into the fields, so they are bounded here
        // before a handler turns them into table offsets.
        clampFrames();
        const int result = runCommand(code, lineNumber);
        if (result != 0)
            return result;
    }
}

// Maps a parsed command to its handler. Only the formula commands and Import can return nonzero,
// and their error line is written here, where the line number is known.
int KT_WavLoader::runCommand(int code, int line)
{
    namespace C = KT_WavLoaderCommand;
    switch (code) {
    case C::Info: info(line); return 0;
    // No work is left: the parser stored frameCount and clampFrames() bounded it. Envelope
    // likewise only sets fields for later lines.
    case C::NumFrames: return 0;
    case C::Seed:
        // The second word returns to its start value, so the seed alone fixes both tables. Lines
        // already executed keep their results; later ones see the new values.
        randomState[0] = uint32_t(seed);
        randomState[1] = 0x7A530221;
        resetRandomTables();
        return 0;
    case C::Envelope: return 0;
    case C::Move: moveFrames(); return 0;
    case C::Normalize: normalizeFrames(); return 0;
    case C::Curve: curveCommand(); return 0;
    case C::PX: addPoint(); return 0;
    case C::FitCurve: fitCurve(); return 0;
    case C::Wave:
    case C::Spectrum:
    case C::Phase: {
        const int mode = code == C::Wave ? ModeWave : code == C::Spectrum ? ModeSpectrum : ModePhase;
        const int result = generateFrames(mode);
        if (result != 0)
            writeErrorLine(line, "Parse error");
        return result;
    }
    case C::Import: {
        const int result = importFrames();
        if (result != 0)
            writeErrorLine(line, "Import error");
        return result;
    }
    case C::Export: exportFrames(); return 0;
    case C::Scriptify: scriptify(); return 0;
    case C::Interpolate: interpolateFrames(); return 0;
    default: return 0;
    }
}

void KT_WavLoader::info(int line)
{
    const char* text = mInfoText ? mInfoText : "";
    if (std::strlen(text) > 254) {
        writeErrorLine(line, "Text too long for info field");
        return;
    }
    std::strcpy(message, text);
}

// Blends a run of frames from one table into another or the same, starting at sourceFrame. Start
// and End may come in either order; the lower one maps to the destination.
void KT_WavLoader::moveFrames()
{
    float* source = table(sourceTable);
    float* target = table(targetTable);
    const int first = std::min(startFrame, endFrame);
    int span = std::abs(startFrame - endFrame);
    const int to = sourceFrame;
    // Cuts the run at the last frame: with 256 frames, to = 250 and span = 10, 260 is past 255, so
    // span becomes 5 and six frames are copied.
    if (to + span > frameCount - 1)
        span = frameCount - to - 1;
    debugPrint("------------------------\nMOVE\n");
    debugPrint("frameSpan %d", span);
    // Copy from the far end first when the frames move up, so a move within one table never reads a frame it
    // has already overwritten.
    const bool down = to > first;
    debugPrint("currentFrom %d", down ? first + span : first);
    debugPrint("currentTo %d", down ? to + span : to);
    // span counts steps, so span + 1 frames are handled. Moving frames 0..2 to 1 copies 2 to 3,
    // then 1 to 2, then 0 to 1.
    for (int i = 0; i <= span; ++i) {
        const int k = down ? span - i : i;
        float* t = target + size_t(to + k) * kFrameSize;
        const float* s = source + size_t(first + k) * kFrameSize;
        // Replacing a frame by itself changes nothing; the other modes still apply, and Add would
        // double it.
        if (t == s && blendMode == Replace)
            continue;
        std::memcpy(mScratch->other, s, sizeof(float) * kFrameSize);
        blendSamples(t, mScratch->other, kFrameSize, blendMode);
    }
}

void KT_WavLoader::normalizeFrames()
{
    float* target = table(targetTable);
    int first = std::min(startFrame, endFrame);
    int last = std::max(startFrame, endFrame);
    if (first < 0) {
        debugPrint("Normlize start frame < 0");
        first = 0;
    }
    if (last > frameCount - 1) {
        debugPrint("Normlize start frame > %d", frameCount - 1);
        last = frameCount - 1;
    }
    auto normalizeBlock = [&](float* s, size_t length) {
        double m = 0;
        switch (metric) {
        case MetricPeak:
            for (size_t i = 0; i < length; ++i)
                m = std::max(m, double(std::fabs(s[i])));
            break;
        case MetricAverage:
            for (size_t i = 0; i < length; ++i)
                m += std::fabs(s[i]);
            m /= double(length);
            break;
        case MetricPtp: {
            double hi = 0, lo = 10;
            for (size_t i = 0; i < length; ++i) {
                hi = std::max(hi, double(std::fabs(s[i])));
                lo = std::min(lo, double(std::fabs(s[i])));
            }
            m = hi - lo;
            break;
        }
        default:
            for (size_t i = 0; i < length; ++i)
                m += double(s[i]) * s[i];
            m = std::sqrt(m / double(length));
            break;
        }
        // A silent block has m = 0 and stays as it is, which avoids a division by zero.
        if (m > 0) {
            // 0 dB asks for a metric of 1: a peak of 0.5 gives a gain of 2, and -20 dB lowers that
            // gain to 0.2.
            const float gain = float(std::pow(10.0, levelDb / 20.0) / m);
            for (size_t i = 0; i < length; ++i)
                s[i] *= gain;
        }
    };
    // All uses one gain for the range and keeps the frames' relative levels; Each measures every
    // frame alone. With the peak metric at 0 dB, peaks of 0.5 and 1 stay as they are with All and
    // both become 1 with Each.
    if (base == BaseAll) {
        normalizeBlock(target + size_t(first) * kFrameSize, size_t(last - first + 1) * kFrameSize);
    } else {
        for (int f = first; f <= last; ++f)
            normalizeBlock(target + size_t(f) * kFrameSize, kFrameSize);
    }
}

// Finds a curve by mCurveId and appends a new one if none matches, so the result is never null.
// Ids may repeat in the list: last picks the final match, as fitCurve() asks, and otherwise the
// first one wins. curves owns the record; the pointer survives growth of the vector because the
// elements are unique_ptr.
UnoSpline::Array* KT_WavLoader::curveWithId(bool last)
{
    UnoSpline::Array* curve = nullptr;
    for (auto& c : curves) {
        if (c->curveID == mCurveId) {
            curve = c.get();
            if (!last)
                break;
        }
    }
    if (!curve) {
        curves.push_back(std::make_unique<UnoSpline::Array>());
        curve = curves.back().get();
        curve->curveID = mCurveId;
    }
    return curve;
}

void KT_WavLoader::curveCommand()
{
    UnoSpline::Array* curve = curveWithId(false);
    // morphPositions is indexed by id, so ids outside 0 to 99 get a curve but no morph position.
    if (mCurveId >= 0 && mCurveId <= 99)
        morphPositions[mCurveId] = mMorphPosition;
    curve->morphLogic = mMorphType;
    if (mCurveParser)
        mCurveParser->printHelp();
}

// Builds a point from the PX strings and adds it to the last curve in the list. While the list is
// empty the point is dropped, so a script creates its curve before its points.
void KT_WavLoader::addPoint()
{
    UnoSpline::Point point;
    point.IV = { 2.0f / 3.0f, 2.0f / 3.0f };
    point.OV = { 1.0f / 3.0f, 1.0f / 3.0f };
    vec2* fields[4] = { nullptr, &point.IV, &point.OV, &point.MV };
    vec2 xy { 0, 0 };
    fields[0] = &xy;
    for (int i = 0; i < 4; ++i) {
        if (!mPx[i])
            continue;
        vec2 v { 0, 0 };
        // A given text that does not parse counts as 0, 0 and replaces the default, unlike an
        // argument left out.
        if (!UnoSpline::readCurveValuePair(mPx[i], mPx[i] + std::strlen(mPx[i]), v))
            v = { 0, 0 };
        *fields[i] = v;
    }
    point.x = xy.x;
    point.y = xy.y;
    point.flags = 0;
    if (curves.empty())
        return;
    curves.back()->insertPoint(point, -1);
}

// Reads the file into memory under a size cap, adds a terminator and executes the text with run().
// path is stored only once the whole file has been read, so an unreadable file leaves the former
// path in place.
bool KT_WavLoader::loadScriptFile(int capacity, int samplesPerFrame, const char* file, float* progress)
{
    if (!file || std::strlen(file) >= sizeof(path)) {
        debugPrint(KT_LogLevel::error, "QZM loader: path refused (empty or 512 bytes or more)");
        return false;
    }
    std::FILE* f = std::fopen(file, "rb");
    if (!f) {
        debugPrint(KT_LogLevel::error, "QZM loader: cannot read '%s'", file);
        return false;
    }
    std::vector<char> text;
    char chunk[65536];
    size_t n;
    bool tooLarge = false;
    while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0) {
        if (int64_t(text.size() + n) >= kMaxScriptBytes) {
            tooLarge = true;
            break;
        }
        text.insert(text.end(), chunk, chunk + n);
    }
    // fread returns 0 at the end of the file and on an error alike; ferror tells them apart and
    // has to be asked before fclose.
    const bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (tooLarge || readError) {
        debugPrint(KT_LogLevel::error, tooLarge ? "QZM loader: '%s' is 16 MiB or more" : "QZM loader: cannot read '%s'", file);
        return false;
    }
    text.push_back(0);
    std::strcpy(path, file);
    if (run(capacity, samplesPerFrame, text.data(), progress) != 0) {
        debugPrint(KT_LogLevel::error, "QZM loader aborted with error");
        return false;
    }
    return true;
}

// Turns one frame of the source table into a spline curve. The samples become x, y points,
// simplifyPath() passes them on to fitter->samples, and approximate() leaves its result in
// fitter->curve.
void KT_WavLoader::fitCurve()
{
    UnoSpline::Array* curve = curveWithId(true);
    *curve = UnoSpline::Array();
    // The last 8 samples stay out: the fit runs over x = 0 .. 1 in 2,039 steps.
    constexpr int kFitSamples = 2040;
    const float* frame = table(sourceTable) + size_t(startFrame) * kFrameSize;
    std::vector<vec2> points(kFitSamples);
    // Dividing by 2039 puts the last sample at exactly x = 1; sample 1019 lands near 0.4998.
    for (int i = 0; i < kFitSamples; ++i)
        points[size_t(i)] = { float(i) / float(kFitSamples - 1), frame[i] };
    auto fitter = std::make_unique<UnoSpline::CurveFitter>();
    UnoSpline::simplifyPath(fitter->samples, points);
    if (mMaxRounds > kMaxFitRounds)
        debugPrint("FitCurve MaxRounds %d is more than %d, %d used", mMaxRounds, kMaxFitRounds, kMaxFitRounds);
    // A script may ask for fewer rounds than kMaxFitRounds but not for more. This and subsetSize
    // must be set before approximate() runs.
    fitter->maxIterations = std::min(mMaxRounds, kMaxFitRounds);
    fitter->subsetSize = mSimplifyTo;
    fitter->approximate(mMaxPoints, false, mMaxError);
    // The fitted record replaces the curve whole, header included.
    *curve = fitter->curve;
    debugPrint("------------------------\nCurveFit\n");
    debugPrint("%s", curve->curveToText(false, mCurveId).c_str());
}
