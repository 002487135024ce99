#pragma once
// The data graph: engine data blocks drawn as a picture. An oscilloscope of the
// engine's 512 level bytes, a log-frequency spectrum analyser, curve records
// (polylines, envelopes, thick lines, ribbons and a peak display) and point
// clouds. The view timer reads the bound blocks, turns them into point paths
// and renders them into an off-screen bitmap whose trails glow, burn or drift
// by the process-wide graph mode; in "eco" and "fast" a curve record is drawn
// straight to the screen at paint time instead. Log-frequency spectrum curves
// carry peak markers, hover read-outs and a "Copy Peaks" text; a dropped WAV
// file's path goes to the engine. Main thread only.

#include "KT_DragDrop.h"
#include "KT_FontControl.h"

#include <cstdint>
#include <memory>
#include <vector>

class KT_Context;
class KT_Graphic;

class KT_View_DataGraph : public KT_FontControl, public KT_DragDrop::Receiver {
public:
    static constexpr const char* kTypeName = "DataGraph";

    enum GraphType : int {
        GraphType_NoGraph = 0,
        GraphType_HorizontalPath = 1,
        GraphType_ScopeMinMax = 2,
        GraphType_AnalyserSpectrum2048 = 3,
        GraphType_PointCloud = 4,
    };
    enum Port : int {
        kPortValue = 0,
        kPortScope = 1,
        kPortDoUpdate = 2,
        kPortSpectrum = 3,
        kPortBlur = 4,
        kPortMeterOn = 5,
        kPortPoints = 6,
        kPortMeterOff = 7,
        kPortScopeSource1 = 8,
        kPortWheel = 12,
        kPortGridYLevel = 13,
        kPortSamplePath = 14,
        kNumPorts = 15,
    };
    enum Colour : int { kBackground = 0, kBorder, kValue, kValue2, kMarks, kGrid, kValue3, kValue4 };

    static constexpr int kMaxPoints = 32768;
    static constexpr int kMaxCurves = 4;
    static constexpr int kSpectrumColumns = 1024;
    static constexpr int kMaxMarks = 32;
    static constexpr int kSpectrumBytes = 32840;
    static constexpr int kSpectrumFloats = 8192;
    static constexpr int kScopeBytes = 512;
    static constexpr int kCurveHeader = 384;
    static constexpr float kSeparator = -10000.0f;
    static constexpr int kPathTextLimit = 510;

    /** The process-wide graph mode: 0 "eco", 1 "fast", 2 "glow", 3 "fire", 4 "wind", 10 + n "glow" with
        "Glow Function" n. */
    static int graphMode;
    /** "eco", "fast", "glow", "fire", "wind", then an empty cell. */
    static const char graphModeNames[6][32];

    KT_View_DataGraph(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_View_DataGraph() override;
    /** Binds the creator to the "DataGraph" type (128 x 128, flags 0x1700). [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** The font records, then the graph's own table. [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    /** Decides the graph type by the source ports (the last connected wins); a "Plain Spectrum" block of
        another size is logged and refused. [main] */
    void connectParameterPort(int port, KT_parameter* parameter) override;
    /** A slot of the graph holding 0, for every port: the ports carry blocks, not values to show. [main] */
    const void* getPortValue(int port) override;
    /** Update scheduling: inputs, "DoUpdate" bursts, standby, watchdog; markers pruned. [main] */
    void timer() override;
    /** Background, border, grid and labels, the paths or the off-screen picture, legend, markers and
        callout. [main] */
    void draw(KT_Context* context) override;
    /** Level table, off-screen size, and a render pass in the trail modes. [main] */
    void boundsChanged() override;

    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2, int) override {}
    void mouseWheel(float amount, int modifiers) override;
    bool mouseEnter(vec2) override { return true; }
    void mouseMoved(vec2 point) override;
    void mouseExit() override;
    bool acceptsModSource(int kind, const char* name, const int* sourceRecord) override;
    void assignModSource(int kind, const char* name, const int* sourceRecord) override;
    bool performEditMenu(vec2 point, bool ownMenu) override;

    void getPreferences(std::vector<KT_PreferenceDeclaration>& declarations) override;
    void notifyPreferenceChanged(const char* name, const char* value) override;
    bool isListeningTo(const char*) override { return true; }

    void dragEntered(KT_DragDrop::Session*) override {}
    /** "Load Sample" for a WAV file while "Sample Path" is bound, else "Not Allowed". [main] */
    KT_DragDrop::DropFeedback dragUpdated(KT_DragDrop::Session* session) override;
    void dragExited(KT_DragDrop::Session* session) override;
    /** Sends every dropped WAV file's path to "Sample Path"; whether one was sent. [main] */
    bool handleDrop(KT_DragDrop::Session* session) override;

    /** The off-screen picture of the trail modes; null before the first render pass. [main] */
    KT_Context* getOffScreenContext() override { return offscreen.get(); }
    /** Pins a peak marker on a curve (a marker at that frequency moves instead). [main] */
    void addMarker(int curve, float frequency, float level);
    /** Runs the builder of the graph type into the path buffer (assertions log and throw). [main] */
    void calculatePath();
    /** One render pass into the off-screen bitmap; nothing when recalculate is false. [main] */
    void renderOffscreen(bool recalculate);
    /** The "Graph Mode" preference into graphMode ("glow" with "Glow Function" n > 0: 10 + n). [main] */
    void readGraphMode();
    /** Removes deleted markers and re-snaps the others to their curves. [main] */
    void pruneMarkers();
    /** The graph-mode, hover-mode and "Copy Peaks" menu. [main] */
    bool performContextMenu(vec2 point, int modifiers);
    /** The hover candidate nearest the point (peaks or all points), with its read-out texts; (-1, -1) when
        none is within 100 pixels. [main] */
    vec2 updateHover(vec2 point, int* curve = nullptr);
    /** Hands a modulation source index to the first empty scope input, else to the next in turn. [main] */
    void assignScopeSource(int index);
    /** The peaks (markers, else the curves' tops) as text on the clipboard. [main] */
    void copyPeaks();
    /** The "Copy Peaks" text, or empty when there are no peaks. [main] */
    std::string peaksText();

    /** Closed outline of an open polyline of width w with width function f and depth d. [any] */
    static void buildRibbonOutline(const std::vector<vec2>& input, std::vector<vec2>& out, int f, float w, float d);
    /** Closed outline of a band of interleaved edge points. [any] */
    static void buildBandOutline(const std::vector<vec2>& input, std::vector<vec2>& out, int f, float w, float d);
    /** Level in dB from the float's bits (a quadratic in the mantissa); -160 below 1e-8. [any] */
    static float levelDb(float magnitude);
    /** A spectrum label: "%d" below 1 kHz, "%d.%dk" (decimal truncated) up to 20 kHz; false above. [any] */
    static bool frequencyLabel(float frequency, char (&text)[32]);
    /** Each point as one opaque light-green pixel at its truncated coordinates; points off the bitmap are
        skipped. [any] */
    static void plotPoints(uint32_t* pixels, int width, int height, int rowLength, const vec2* points, int count);
    /** The trail step of the graph mode on a premultiplied RGBA bitmap (byte 0 red). [any] */
    static void applyTrailRule(uint32_t* pixels, int width, int height, int rowLength, int mode, int colourStyle);

protected:
    struct Marker {
        float frequency;
        float level;
    };

    // Ports and blocks.
    bool bound(int port);
    /** The engine's block or value of the port; null when unbound. */
    const void* portData(int port);
    float portFloat(int port);
    /** Every entry that reaches the builders or the renderer goes through here: an assertion is logged and
        the operation abandoned, nothing unwinds into the view manager. */
    template <class F>
    void guarded(F&& f);

    // Path builders.
    vec2 origin();
    /** The points of curve c in the view's coordinates, where the mouse and the markers are: the glow, fire and
        wind modes build them at the off-screen picture's origin. [main] */
    std::vector<vec2> curveInView(int c);
    void buildScope();
    void buildPointCloud();
    void buildCurves();
    void buildSpectrumPath();
    void buildPolyline(const unsigned char* block, int curves, int n, float xs, float ys, float h1, float step);
    void buildEnvelope(const unsigned char* block, int curves, int n, float xs, float ys, float w1, float h1);
    void buildThickLine(const unsigned char* block, int curves, int n, float xs, float ys, float w1, float h1);
    void buildPeakDisplay(const unsigned char* block, int n, float xs, float ys, float w1, float h1);
    /** The render mode of a curve builder; a pass that wrote 3 points or more clears needsRecalc. */
    void endCurvePaths(int written, int mode);
    void buildRibbons(const unsigned char* block, int curves, int n, float xs, float ys, float w1, float h1);

    // Rendering.
    void renderStrokedPaths(KT_Context* context);
    void renderFilledPaths(KT_Context* context);
    void setCurveColour(KT_Context* context, int curve);
    void drawGridAndLabels(KT_Context* context);
    void drawLegendAndMarkers(KT_Context* context);
    void drawFrequencyLabel(KT_Context* context, const char* text, float column, float labelLine);
    void drawCurveGrid(KT_Context* context, int curve, float upper, float lower);
    void drawGridLine(KT_Context* context, float y, float width, float label, float upper, float lower,
        const std::vector<vec2>& clip);
    void drawCallout(KT_Context* context);

    // Interaction.
    double frequencyAt(float x) const;
    float xOfFrequency(double f) const;
    float levelAt(float y, int curve) const;
    vec2 markerPosition(const Marker& marker) const;
    void eraseMarkersNear(vec2 point);

    // Properties.
    float minDb = -24, rangeDb = 48;
    float lineWidthGraph = 1, lineWidthNormal = 1, lineWidthThick = 1;
    int32_t redrawsBeforeStandby = 5;
    int32_t polygonLine = 0, offsetFunction = 0;
    float offsetFunctionDepth = 0, polyXoff = 0, polyYoff = 1.2f, averageFactor = 7, xResolution = 0.1f;
    int32_t labelPosition = 0;
    float hexagonClip = 0;
    int32_t glowFunction = 0, screen = 0;
    float pointThreshold = 5, pointRadius = 2.5f;

    // State.
    int mouseState = 0;
    float minAnalyserFrequency = 50, maxAnalyserFrequency = 21000;
    float maxFrequency = 0, minFrequency = 0;
    int gridYLevel = 1;
    bool logFrequencyAxis = false, hasSpectrum = false;
    int graphType = GraphType_NoGraph;
    int frameDivider = 0;
    float lastDoUpdate = 0;
    int redrawsLeft = 0;
    bool burstActive = false;
    float levelToY[256] = {};
    float meterOnPosition = 0, meterOffPosition = 0;
    std::vector<float> spectrumLevel, spectrumPeak;
    std::vector<int> spectrumPeakAge;
    int siblingColourStyle = 0;
    float blurAmount = 100;
    int curveCount = 1;
    int pointCount[kMaxCurves] = {};
    int pathStart[kMaxCurves] = {};
    float curveOffset[kMaxCurves] = {}, curveScale[kMaxCurves] = {};
    char curveName[kMaxCurves][32] = {};
    char graphTitle[64] = {};
    std::vector<vec2> points;
    int renderMode = 1;
    std::unique_ptr<KT_Context> offscreen, alphaMaskContext;
    KT_Graphic* alphaMaskSource = nullptr;
    int scopeSourceCursor = 0;
    char (*scopeSourceNames)[32] = nullptr;
    bool needsRecalc = true;
    int idleWatchdog = 0;
    char centreText[64] = {};
    std::vector<vec2> curvePoints[kMaxCurves];
    std::vector<Marker> markers[kMaxCurves];
    int hoverMode = 0;
    vec2 hoverPoint { -1, -1 };
    char hoverText[4][32] = {};
    int hoverCurve = -1;
    int meterOnIndex = 0, meterOffIndex = 0;
    int markCount = 0;
    int markColumn[kMaxMarks + 1] = {};
    float markFrequency[kMaxMarks] = {};
    vec2 calloutAnchor { -1, -1 };
    KT_Rect calloutBox;
    float mZeroSlot = 0;
    std::vector<float> mSpectrumWork;
};

template <class F>
void KT_View_DataGraph::guarded(F&& f)
{
    try {
        f();
    } catch (const char*) {
        // The assertion has logged its text; the operation is abandoned.
    }
}
