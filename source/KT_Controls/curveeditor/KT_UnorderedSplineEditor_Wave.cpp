// Curves in and out of the curve editor as audio: drops and pastes (through the
// QZM handler for scripts and WAV files), the wave import that fits one cycle
// or cuts a recording into a curve set, and the wavetable export.

#include "KT_UnorderedSplineEditor.h"

#include "FrameSelection.h"
#include "KT_DataFolders.h"
#include "KT_DialogFrontEnd.h"
#include "KT_FileNames.h"
#include "KT_Log.h"
#include "KT_MacUtils.h"
#include "KT_UnorderedSpline_Fitting.h"
#include "KT_UnorderedSpline_Morphing.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_WavLoader.h"
#include "KT_parameter.h"
#include "WaveAnalysis.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cmath>
#include <ctime>
#include <exception>
#include <memory>

using namespace UnoSpline;
namespace fs = boost::filesystem;

// fitPath indexes this table with importSettings.toleranceIndex clamped to 0..10, so the length
// and that clamp have to change together. The values rise with the index: a higher setting hands
// the fitter a larger tolerance.
const float KT_UnorderedSplineEditor::kTolerances[11] = { 0.000001f, 0.000003f, 0.000009f, 0.000081f,
                                                         0.000243f, 0.000729f, 0.0021f,    0.0063f,
                                                         0.018f,    0.06f,     0.24f };

// exportWavetable tests for an empty function before the call, so this can be replaced, or cleared
// to switch revealing off.
std::function<bool(const std::string&)> KT_UnorderedSplineEditor::revealFunction
    = [](const std::string& path) { return KT_MacUtils::revealInFinder(path); };

// --- drops ---

KT_DragDrop::DropFeedback KT_UnorderedSplineEditor::dragUpdated(KT_DragDrop::Session* session)
{
    KT_DragDrop::DropFeedback feedback;
    if (!session || !currentController)
        return feedback;
    if (session->selectOperation(feedback, 1, true) == KT_DragDrop::kOperationGeneric) {
        // The item count itself becomes the operation, so a clipboard with nothing to paste ends
        // as operation 0 and gets no text.
        feedback.operation = countPasteItemsOnClipboard(currentController, session->getClipboard());
        if (feedback.operation != 0)
            feedback.text = "Load Curve";
    }
    return feedback;
}

bool KT_UnorderedSplineEditor::dropCurve(KT_DragDrop::Session* session)
{
    if (!session || !currentController || (mView && mView->isPresetAccessBlocked()))
        return false;
    return dropClipboard(session->getClipboard(), { session->getX(), session->getY() });
}

// Pastes into the curve under the point, in place. Scripts and WAV files come back through the
// handler: a WAV ends in importWave on the same target, while a script with several curves goes to
// setCurves instead. A failed paste returns before the palette is refreshed or the curves are
// sent.
bool KT_UnorderedSplineEditor::dropClipboard(const KT_Clipboard::Clipboard& clipboard, vec2 point)
{
    if (!currentController)
        return false;
    attachCurrent();
    Array* target = currentController->getCurveAt(point);
    if (!target)
        return false;
    debugPrint("dropCurve NumPoints: %d", int(target->numPoints));
    Standard_UNO_Edit_QZM_Handler handler(this);
    const bool pasted = pasteClipboardIntoCurve(currentController, clipboard, *target, &handler);
    if (!pasted)
        return false;
    // Reached only after a successful paste, so a WAV whose import failed does not open the
    // palette.
    if (clipboard.getPath(static_cast<KT_Clipboard::Type>(CurvePasteType::kWav))) {
        importShown = true;
        refreshPalette();
        importPoint = point;
    }
    sendCurves();
    invalidate();
    return pasted;
}

// Returns true when curves were taken over: one curve goes into target, two or more go to the
// editor as a new set, none counts as failure.
bool Standard_UNO_Edit_QZM_Handler::importScript(const char* text, Array& target)
{
    try {
        // No path: the script runs without a folder, so it can neither read nor write files.
        auto loader = std::make_unique<KT_WavLoader>();
        if (loader->run(1, KT_WavLoader::kFrameSize, text ? text : "", nullptr) != 0)
            return false;
        debugPrint("SUCCESS!");
        if (loader->curves.size() == 1) {
            debugPrint("single Curve!");
            // A curve of fewer than two points would leave the target broken.
            if (loader->curves.front()->numPoints < 2) {
                debugPrint("too few points");
                return false;
            }
            target.pasteCurve(*loader->curves.front(), true);
            return true;
        }
        if (loader->curves.size() >= 2) {
            debugPrint("Set of Curves! - %d", int(loader->curves.size()));
            // The loader owns its curves and ends with the try block, so the set is built from
            // copies.
            std::vector<Array> set;
            for (const auto& curve : loader->curves)
                set.push_back(*curve);
            mEditor->setCurves(set, true);
            return true;
        }
        return false;
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "importScript failed: %s", e.what());
    } catch (const char* assertion) {
        // Assertions are thrown as plain strings, which the std::exception handler does not catch;
        // without this branch one would escape into the drop code.
        debugPrint(KT_LogLevel::error, "importScript failed: %s", assertion ? assertion : "");
    }
    return false;
}

bool Standard_UNO_Edit_QZM_Handler::importWav(const char* path, Array& target)
{
    debugPrint("Wav: %s into Curve with %d pointsies", path ? path : "", int(target.numPoints));
    KT_WavFile wave;
    // A null path, an unreadable file and a file without channels end alike: the import flags go
    // down even if an earlier wave was loaded, while loadedWave still holds that wave's samples.
    if (!path || !readWavFile(wave, path) || wave.samples.getNumChannels() < 1) {
        debugPrint(KT_LogLevel::error, "Can't load wavefile");
        mEditor->importShown = false;
        mEditor->waveLoaded = false;
        return false;
    }
    // The buffer is moved, so wave.samples must not be read after this line.
    mEditor->loadedWave.samples = std::move(wave.samples);
    mEditor->loadedWave.sampleRate = wave.sampleRate;
    std::copy(std::begin(wave.info), std::end(wave.info), mEditor->loadedWave.info);
    // Has to be set before importWave runs: that method returns nothing and signals failure by
    // clearing this flag through clearImport. Set afterwards, it would turn a failed fit into a
    // reported success.
    mEditor->waveLoaded = true;
    mEditor->importWave(&target);
    // An import that failed (analysis or fit) cleared the import state: the drop must not offer it.
    return mEditor->waveLoaded;
}

// --- import ---

void KT_UnorderedSplineEditor::clearImport()
{
    // Besides hiding the import, this is the failure signal importWav reads back. The samples in
    // loadedWave stay as they are.
    importShown = false;
    waveLoaded = false;
}

// Turns n samples into a path with x from 0 to 1. Heights are scaled by 0.5 * s + 0.5, so -1, 0
// and 1 become 0, 0.5 and 1. Null input or fewer than two samples give an empty path.
std::vector<vec2> KT_UnorderedSplineEditor::cycleToPath(const float* s, int n) const
{
    std::vector<vec2> path;
    if (!s || n < 2)
        return path;
    const float diff = s[n - 1] - s[0];
    const bool tilt = importSettings.optimizeEnds && std::fabs(diff) < 0.01f;
    const bool closing = !importSettings.optimizePhase && !tilt;
    // A closing path repeats the first height at x = 1, so four samples land at 0, 0.25, 0.5 and
    // 0.75, plus the extra point at 1. Otherwise the last sample itself sits at x = 1 and four
    // samples are a third apart.
    const float step = closing ? 1.0f / float(n) : 1.0f / float(n - 1);
    const float g = tilt ? diff * step : 0.0f;
    path.reserve(size_t(n) + 1);
    for (int k = 0; k < n; ++k)
        path.push_back({ float(k) * step, 0.5f * s[k] + 0.5f + g * (float(k) - float(n) / 2) });
    if (closing)
        path.push_back({ 1.0f, path[0].y });
    const size_t m = path.size();
    if (m >= 3) {
        debugPrint("%.7f %.7f  -  %.7f %.7f %.7f", double(path[0].y), double(path[1].y), double(path[m - 3].y),
                   double(path[m - 2].y), double(path[m - 1].y));
        debugPrint("%.7f %.7f", double(path[0].y - path[1].y), double(path[m - 2].y - path[m - 1].y));
        debugPrint("Vertikaler Versatz: %.12f", double(path[0].y - path[m - 1].y));
    }
    return path;
}

// Callers take a result with fewer than two points as a failed fit. The curve is returned as a
// copy because the fitter ends with this scope.
Array KT_UnorderedSplineEditor::fitPath(const std::vector<vec2>& path) const
{
    auto fitter = std::make_unique<CurveFitter>();
    fitter->maxIterations = 1000;
    fitter->startHandleMode = fitter->endHandleMode = 2;
    fitter->subsetSize = 1000;
    simplifyPath(fitter->samples, path);
    const float tolerance = kTolerances[std::clamp(importSettings.toleranceIndex, 0, 10)];
    const int maxPoints = std::clamp(importSettings.maxPoints, 2, Array::kCapacity);
    // Settings 1 and 2 name their own method; any other value, including one out of range, falls
    // to approximate.
    switch (importSettings.reticulator) {
    case 1: fitter->fitCurve(maxPoints, tolerance); break;
    case 2: fitter->placeInitialPoints(maxPoints, tolerance); break;
    default: fitter->approximate(maxPoints, false, tolerance); break;
    }
    return fitter->curve;
}

// Fits loadedWave into target, or into editCurve when target is null. The samples are normalised
// in place, so a later run on the same wave starts from the scaled values.
void KT_UnorderedSplineEditor::importWave(Array* target)
{
    if (!target)
        target = &editCurve;
    const int n = int(std::min<uint64_t>(loadedWave.samples.getNumSamples(), INT32_MAX));
    float* samples = loadedWave.samples.getNumChannels() > 0 ? loadedWave.samples.getChannel(0) : nullptr;
    if (n <= 0 || !samples)
        return;
    float peak = 0;
    // Values that are not finite are left out: an infinite peak would give a scale of 0 and
    // flatten the rest.
    for (int i = 0; i < n; ++i)
        if (std::isfinite(samples[i]))
            peak = std::max(peak, std::fabs(samples[i]));
    // Silence has peak 0 and must not be divided by. Otherwise the loudest sample ends at about 1
    // or -1: a peak of 0.25 gives scale 4.
    if (peak > 0 && peak != 1) {
        const float scale = 1.0f / peak;
        for (int i = 0; i < n; ++i)
            samples[i] *= scale;
    }
    if (n == 1)
        return;
    // 10000 samples are still one cycle, 10001 a recording. The resulting set goes to setCurves,
    // not into target.
    if (n > 10000) {
        importSettings.multiFrame = true;
        wavefile_2_multiple(loadedWave, target);
        return;
    }
    importSettings.multiFrame = false;
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(samples[i])) {
            // A cycle with a NaN or infinity has no curve: fitting it would spread the value over the target.
            debugPrint("importWave: the wave holds samples that are not numbers");
            clearImport();
            return;
        }
    }
    // Fitted into a separate curve first, so a failed fit leaves the target as it was.
    const Array fitted = fitPath(cycleToPath(samples, n));
    if (fitted.numPoints >= 2)
        *target = fitted;
    else
        clearImport();
}

// Chooses frames from the recording, fits each one as a cycle, orders the curves by where their
// frames lie and hands them over as a set if at least two remain.
void KT_UnorderedSplineEditor::wavefile_2_multiple(KT_WavFile& wave, Array*)
{
    const int n = int(std::min<uint64_t>(wave.samples.getNumSamples(), INT32_MAX));
    const float* samples = wave.samples.getNumChannels() > 0 ? wave.samples.getChannel(0) : nullptr;
    if (n <= 0 || !samples)
        return;
    // A rate below 1 is replaced, so the analysis gets a positive one.
    const int rate = wave.sampleRate < 1 ? 44100 : wave.sampleRate;
    debugPrint("wavefile_2_multiple %d %d", n, rate);
    std::vector<Array> curves;
    std::vector<float> framePlaces;
    try {
        WaveAnalysis analysis(std::vector<double>(samples, samples + n), 32, uint32_t(rate), 1024, 0.04);
        const int count = std::clamp(importSettings.maxNumFrames, 2, 16);
        // Each precision step doubles the bins: 0 to 3 give 256, 512, 1024 and 2048.
        const uint32_t bins = uint32_t(std::clamp(256 << std::clamp(importSettings.analysisPrecision, 0, 3), 256, 2048));
        const int mode = importSettings.dissimilarity >= 1 && importSettings.dissimilarity <= 4 ? importSettings.dissimilarity : 0;
        const FrameSelection chosen = selectFrames(analysis, uint64_t(count), bins, importSettings.pitchOrAll ? 1 : 0, mode);
        const std::vector<std::vector<double>> cycles = extractFrames(analysis, chosen.indices, 0);
        // Places and cycles are both made from chosen.indices; the size test below guards the
        // pairing by index.
        framePlaces = framePositions(analysis, chosen.indices);
        for (const std::vector<double>& cycle : cycles) {
            const std::vector<float> values(cycle.begin(), cycle.end());
            const Array fitted = fitPath(cycleToPath(values.data(), int(values.size())));
            // Skipping a cycle would shift the later curves against their places, so the places
            // are dropped altogether. The remaining cycles are still fitted, but keep their own
            // curvePosition and order.
            if (fitted.numPoints < 2) {
                clearImport();
                framePlaces.clear();
                continue;
            }
            if (curves.size() < 16)
                curves.push_back(fitted);
        }
    } catch (const std::exception& e) {
        // The analysis says why it cannot use the recording; the import ends like a failed fit.
        debugPrint("wavefile_2_multiple: %s", e.what());
        clearImport();
        return;
    }
    if (framePlaces.size() == curves.size()) {
        for (size_t i = 0; i < curves.size(); ++i) {
            const float place = framePlaces[i] * 100.0f;
            // Fractions become whole percents by truncation: 0.376 gives 37. Values that are not
            // finite go to 0, because converting them to int is undefined.
            curves[i].curvePosition = std::isfinite(place) ? std::clamp(int(place), 0, 100) : 0;
            debugPrint("Positions[ %d ] = %f", int(i), double(place));
        }
        // Stable, so curves on the same position keep the order in which their frames came.
        std::stable_sort(curves.begin(), curves.end(),
                         [](const Array& a, const Array& b) { return a.curvePosition < b.curvePosition; });
    }
    if (curves.size() >= 2) {
        debugPrint("Set of Curves! - %d", int(curves.size()));
        setCurves(curves, true);
    }
}

// --- export ---

bool KT_UnorderedSplineEditor::fetchSlotCurve(int slot, Array& out) const
{
    // On failure, out is left as it was. renderWavetable ignores the result and leans on that:
    // from the second slot on, an unreadable one repeats the curve before it.
    KT_parameter* parameter = findCurveParameter(slot);
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    const void* value = parameter && vi ? vi->getParameterValue(parameter->ParamID) : nullptr;
    if (!value || !Array::acceptsBlock(value, Array::kByteSize))
        return false;
    std::memcpy(static_cast<void*>(&out), value, sizeof out);
    return true;
}

// Renders kFrames frames of kFrameSamples each, back to back. Positions become frame numbers;
// frames ahead of the first curve hold it, frames between two curves hold their morph, and the
// last curve is held to the end. On failure, reason carries the text for the dialog.
bool KT_UnorderedSplineEditor::renderWavetable(std::vector<float>& frames, std::string& reason)
{
    const std::vector<int> L = activeCurveIndices();
    if (L.empty()) {
        reason = "No active curve to export.";
        return false;
    }
    // Frames no rule fills stay silent.
    frames.assign(size_t(kFrames) * kFrameSamples, 0.0f);
    auto frameOf = [](float position) { return std::isfinite(position) ? std::clamp(int(position), 0, kFrames - 1) : 0; };
    auto fill = [&frames](int frame, const Array& curve) {
        float* out = frames.data() + size_t(frame) * kFrameSamples;
        // Undoes the scaling of cycleToPath: heights 0..1 become samples -1..1. Dividing by
        // kFrameSamples - 1 puts the last sample exactly at x = 1.
        for (int s = 0; s < kFrameSamples; ++s)
            out[s] = 2.0f * curve.evaluate(true, float(s) / float(kFrameSamples - 1)) - 1.0f;
    };
    auto current = std::make_unique<Array>();
    auto source = std::make_unique<Array>();
    auto result = std::make_unique<Array>();
    auto data = std::make_unique<UNO_MorphLogic::morphData>();
    Crossfade_Morph crossfade;
    PointByPoint_Morph pointByPoint;
    ClosestX_Morph closestX;
    ClosestXY_Morph closestXY;
    PeaksAndValleys_Morph peaks;
    // The array order gives morphLogic 0 to 4 its meaning and has to match the switch in
    // KT_View_UnoSplineSelect::storeNewCurve.
    UNO_MorphLogic* logics[5] = { &crossfade, &pointByPoint, &closestX, &closestXY, &peaks };

    fetchSlotCurve(L[0], *current);
    int G = frameOf(positions[L[0]].position);
    for (int f = 0; f < G; ++f)
        fill(f, *current);
    int last = L.size() == 1 ? 0 : G;
    for (size_t i = 1; i < L.size(); ++i) {
        debugPrint("Curve %d at %f", L[i], double(positions[L[i]].position));
        *source = *current;
        fetchSlotCurve(L[i], *current);
        const int H = frameOf(positions[L[i]].position);
        debugPrint("filling frames %d to %d", G, H);
        data->setCurves(*source, *current);
        // The left curve of a pair decides how it morphs into the next.
        int type = source->morphLogic;
        if (type < 0 || type > 4) {
            debugPrint(KT_LogLevel::warning, "unknown MorphLogic %d", type);
            type = 4;
        }
        UNO_MorphLogic* logic = logics[type];
        logic->setMorphData(data.get());
        try {
            logic->prepare();
            // Both ends are included: from frame 10 to 14 the fractions are 0, 0.25, 0.5, 0.75 and
            // 1, and frame 14 is written again as fraction 0 if the next pair spans any frames.
            // The test H > G also keeps 0 / 0 out of the fraction.
            for (int k = 0; H > G && k <= H - G; ++k) {
                *result = Array();
                logic->morphAt(*result, float(k) / float(H - G));
                logic->morphLoopPoints(result->loopStart, result->loopEnd, float(k) / float(H - G));
                fill(G + k, *result);
            }
        } catch (const char* assertion) {
            // A logic that cannot match these curves (the peaks morph's 257th match) ends the export.
            debugPrint(KT_LogLevel::error, "Wavetable Export: morph failed: %s", assertion ? assertion : "");
            reason = "The curves could not be morphed into each other.";
            return false;
        }
        if (H == G) {
            // Two slots on one frame: the later curve stands.
            fill(G, *current);
        }
        G = H;
        last = H;
    }
    if (last != kFrames - 1) {
        debugPrint("also filling %d to 100", last + 1);
        for (int f = last + 1; f < kFrames; ++f)
            fill(f, *current);
    }
    return true;
}

void KT_UnorderedSplineEditor::showExportFailure(const std::string& text)
{
    KT_Dialog::showMessageBox(mView, { "Wavetable Export failed", 0 }, { text, 0 }, KT_Dialog::kButtonOk,
                              KT_Dialog::kStyleCritical);
}

// Rendering comes first, so an export without active curves ends before any folder is created.
// Each failure shows its own reason and returns false.
bool KT_UnorderedSplineEditor::exportWavetable()
{
    std::vector<float> frames;
    std::string reason;
    if (!renderWavetable(frames, reason)) {
        showExportFailure(reason);
        return false;
    }
    const auto folder = mView ? SFindProductDirectory(15, 0, &mView->getPluginInfo(), kFolderComposeOnly)
                              : SFindProductDirectory(15, 0, nullptr, kFolderComposeOnly);
    if (!folder) {
        showExportFailure("Can't create path to Wavetable Directory.");
        return false;
    }
    const fs::path exportFolder = *folder / "Export";
    boost::system::error_code error;
    // Makes "Wavetables" too when it is missing.
    if (fs::create_directories(exportFolder, error))
        debugPrint("Created Export Directory");
    // create_directories also returns false for a folder that is already there, so its result does
    // not tell failure; this test does.
    if (!fs::is_directory(exportFolder, error)) {
        showExportFailure("Can't create the folder " + exportFolder.string() + ".");
        return false;
    }
    char stamp[64] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%d-%m-%Y %H-%M-%S", &local);
    fs::path path;
    try {
        // A file of the same second is never replaced: the next free name is taken.
        path = KT_STD::nextFreeName(exportFolder.string(), std::string("CurveWavetable ") + stamp, SIZE_MAX, ".wav", ' ', 2);
    } catch (const fs::filesystem_error& e) {
        debugPrint("Wavetable Export: %s", e.what());
    }
    // Covers an empty result as well as a search that threw, since the catch leaves path empty.
    if (path.empty()) {
        showExportFailure("Can't find a free file name in " + exportFolder.string() + ".");
        return false;
    }
    debugPrint("Wavetable Export path: '%s'", path.string().c_str());
    // These counts must describe the layout renderWavetable gave frames, as the writer gets a bare
    // pointer.
    KT_WavetableInfo info;
    info.samplesPerCycle = kFrameSamples;
    info.frameCount = kFrames;
    if (!writeWavetableFile(info, path.string().c_str(), "Exported Wavetable", frames.data())) {
        showExportFailure("Can't write " + path.string() + ".");
        return false;
    }
    const std::string answer = KT_Dialog::showMessageBoxWithButtons(mView, { "Wavetable Exported", 0 }, { path.string(), 0 },
                                                                     { "OK", "Show Export Folder..." }, 0);
    // The answer is compared as text, so this string and the button label must stay identical. The
    // file is already written, so the export succeeds whatever the answer.
    if (answer == "Show Export Folder..." && revealFunction)
        revealFunction(exportFolder.string());
    return true;
}
