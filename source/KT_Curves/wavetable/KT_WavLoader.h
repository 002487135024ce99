#pragma once
// The wavetable script loader: runs a script text line by line into three
// frame tables (main, aux1, aux2) of 2048-sample frames and a list of curves.
// Each line is parsed by the command's argumentParser, which writes the
// loader's settings; then the command runs at once. A failing line ends the
// run with a result code and the error line "Error in Line %d: %s (%s)" in
// `message`. Main thread only; takes no lock.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KT_FFT;
struct KT_WavetableInfo;
namespace UnoSpline {
struct Array;
}
namespace qz_CLP {
class argumentParser;
class parserSet;
}
struct KT_WaveImport;

class KT_WavLoader {
public:
    static constexpr int kFrameSize = 2048;
    static constexpr int kMaxFrames = 256;
    static constexpr int kBins = kFrameSize / 2;
    static constexpr int kFilterSlots = 16;
    /** Script files of this size or more are refused. */
    static constexpr int64_t kMaxScriptBytes = 16 * 1024 * 1024;
    /** Imports nest at most this deep before failing with 13. */
    static constexpr int kMaxDepth = 5;
    /** FitCurve's MaxRounds is capped here (as many handle-search passes as the editor's own wave fit), so a
        pasted script cannot keep the main thread busy for minutes. */
    static constexpr int kMaxFitRounds = 1000;

    // List codes (the order of each list in the script format).
    enum TableCode { Main = 0, Aux1 = 1, Aux2 = 2 };
    enum BlendCode { Replace, Add, Sub, Multiply, MultiplyAbs, Divide, DivideAbs, Min, Max };
    enum DirectionCode { Forward = 0, Backward = 1 };
    enum InterpolationCode { Unset = -1, Switch, Crossfade, Spectrum, ZeroPhase, Morph1, Morph2 };
    enum WeightingCode { WeightNone, WeightLevel, WeightDistance, WeightBoth };
    enum EnvelopeCode { EnvLinear, EnvExponential, EnvQuadric, EnvLogarithmic };
    enum MetricCode { MetricRms, MetricPeak, MetricAverage, MetricPtp };
    enum BaseCode { BaseEach, BaseAll };
    enum GenerateMode { ModeWave = 0, ModeSpectrum = 1, ModePhase = 2 };

    /** A loader with the default settings and an FFT object. [main] */
    KT_WavLoader();
    /** Frees the tables and the curves. [main] */
    ~KT_WavLoader();
    KT_WavLoader(const KT_WavLoader&) = delete;
    KT_WavLoader& operator=(const KT_WavLoader&) = delete;

    /** Runs a NUL-terminated script into frameCapacity (1..256) frames of samplesPerFrame (2048) samples;
        progress (if given) receives the reading progress. [main] 0 at the end of the text; 8 a line that does not
        parse (also a capacity outside 1..256 or another frame size), 9/10/11 a formula that does not compile or
        gives NaN / infinity, 6/7/12/13 a failed Import; after a failure `message` holds the error line and
        the frames and curves made before the failing line stay. */
    int run(int frameCapacity, int samplesPerFrame, const char* text, float* progress);

    /** Reads a script file whole and runs it; stores path in `path`. [main] False when the file cannot be read,
        is 16 MiB or more, the path is 512 bytes or more, or the run fails (logged). */
    bool loadScriptFile(int frameCapacity, int samplesPerFrame, const char* path, float* progress);

    /** The table with a list code (Main, Aux1, Aux2); null before a run. */
    float* table(int code) const;
    /** The loader's next random number in [0, 1). [main] */
    float nextRandom();

    // ---- results and settings (read by callers after a run) ----
    char path[512] = {};
    char name[256] = {};
    float* mainTable = nullptr;
    float* aux1Table = nullptr;
    float* aux2Table = nullptr;
    char message[256] = {};
    int depth = 0;
    int frameCount = kMaxFrames;
    int frameCapacity = 0;
    const char* filePath = nullptr;
    int blendMode = Replace;
    int sourceTable = Main;
    int targetTable = Main;
    int startFrame = 0;
    int endFrame = kMaxFrames - 1;
    int lowestBin = 1;
    int highestBin = 1023;
    int direction = Forward;
    int sourceFrame = 0;
    int seed = 0;
    int interpolationType = Unset;
    int weighting = WeightLevel;
    float interpolationThreshold = -60;
    int snippets = 500;
    int metric = MetricRms;
    int base = BaseEach;
    float levelDb = 0;
    int envelopeCurve = EnvLinear;
    float envelopeTimes[8];
    float envelopeLevels[9] = {};
    float frameRandom[kMaxFrames] = {};
    float sampleRandom[kFrameSize] = {};
    int maxHarmonics = 32;
    float analysisThreshold = -60;
    uint32_t randomState[2] = { 0x219AABCC, 0x7A530221 };
    std::vector<std::unique_ptr<UnoSpline::Array>> curves;
    float morphPositions[100] = {};

    // ---- operations the commands use (public for the tests and the formula bindings) ----
    /** Blends count source samples into target with a blend code. [any] Nothing for count <= 0. */
    static void blendSamples(float* target, const float* source, int count, int mode);
    /** Sample (frame, index) of a table, both truncated; 0 outside the capacity or the frame. */
    double tableSample(int code, double frame, double index) const;
    /** Linear interpolation between samples i and i + 1 of a frame (no wrap), each read as tableSample. */
    double tableSampleLinear(int code, double frame, double position) const;
    /** The envelope of the Envelope command at time t. */
    double envelopeValue(double t) const;
    /** The one curve's value at x (upper choice); 0 unless exactly one curve exists. */
    double curveValue(double x) const;
    /** The state-variable filters of the formulas: each call takes the next of the 16 slots; 0 when all
        are taken. */
    double filter(int kind, double input, double cutoff, double resonance);

private:
    struct Scratch;
    friend struct KT_WaveImport;

    void buildParsers(qz_CLP::parserSet& set);
    void resetRandomTables();
    void writeErrorLine(int line, const char* text);
    void clampFrames();
    int runCommand(int code, int line);

    void info(int line);
    void moveFrames();
    void normalizeFrames();
    /** The first (or last) curve with the run's curve ID; a new one with that ID appended when none has it. */
    UnoSpline::Array* curveWithId(bool last);
    void curveCommand();
    void addPoint();
    void fitCurve();
    int generateFrames(int mode);
    int importFrames();
    void exportFrames();
    void scriptify();
    void interpolateFrames();
    void morphFrames(const float* a, const float* b, float t, float* out);

    /** The file a script names, inside the script's folder; false (logged) when the name is refused. */
    bool resolveScriptFile(const char* what, std::string& out) const;
    /** Loads a WAV file or script for Import (result 0, 1, 2, 5 or 9). */
    int loadWaveFile(KT_WaveImport& context, KT_WavetableInfo& info, float* progress, const char* file);

    void freeTables();

    std::unique_ptr<KT_FFT> mFft;
    std::unique_ptr<Scratch> mScratch;
    std::unique_ptr<qz_CLP::parserSet> mParsers;
    qz_CLP::argumentParser* mCurveParser = nullptr; // its help follows every Curve line

    // Run-local settings of the current line.
    const char* mInfoText = nullptr;
    const char* mFormula = nullptr;
    const char* mPx[4] = {};
    int mCurveId = 1;
    float mMorphPosition = 0;
    int mMorphType = 4;
    int mMaxPoints = 15;
    int mSimplifyTo = 2048;
    int mMaxRounds = 100;
    float mMaxError = 0.00001f;
    int mFrameCountAtLine = kMaxFrames; // End's default: the frame count when the line is read

    // Formula state: the bound variables, read at every evaluation.
    struct Variables {
        double phase, table, input, value, yz, index, frame, aux1, aux2, main, rand, randf, rands;
    } mVars {};
    struct FilterSlot {
        double ic1, ic2, g, k, a1, a2, a3, sampleRate, inverseRate, pitchOffset;
    } mFilters[kFilterSlots] {};
    int mFiltersUsed = 0;
};
