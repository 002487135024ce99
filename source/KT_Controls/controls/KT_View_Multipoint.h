#pragma once
// The multipoint wave editor ("MultiPoint"): sixteen waves, each a curve across
// the unit width through a shared number of points (4 to 32, two tensions per
// point, closed into a cycle in mode 0, ending at the bottom in mode 1), plus
// per wave 128 freely drawn values (mode 2). Ports: the curve block, the
// wave-values block, the wave selector and the mode. It also draws the "morph"
// curve between the played wave and the next. An order strip may attach
// itself and drive the wave operations (move, copy, interpolate, previews).
// Blocks from the engine are copied only when they are at least a whole block
// and hold a point count of 0 ... 32. Main thread only.

#include "KT_ViewControl.h"

#include <array>
#include <cstdint>

class KT_View_MultiOrder;

struct MultipointCurves {
    static constexpr int kWaves = 16;
    static constexpr int kMaxPoints = 32;
    float x[kWaves][kMaxPoints];
    float y[kWaves][kMaxPoints];
    float inTension[kWaves][kMaxPoints];
    float outTension[kWaves][kMaxPoints];
    int32_t pointCount;
};
static_assert(sizeof(MultipointCurves) == 8196);

struct MultipointWaveValues {
    static constexpr int kValues = 128;
    float values[MultipointCurves::kWaves][kValues];
};
static_assert(sizeof(MultipointWaveValues) == 8192);

class KT_View_Multipoint : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "MultiPoint";
    static constexpr int kWaves = MultipointCurves::kWaves;
    static constexpr int kMaxPoints = MultipointCurves::kMaxPoints;
    static constexpr int kValues = MultipointWaveValues::kValues;
    static constexpr int kPreviewSamples = 256;
    static constexpr int kFollowSelect = 16;
    enum Port { kCurvePort = 0, kWavetablesPort, kSelectPort, kModePort };
    enum Colour { kBackground = 0, kBorder, kDot, kLine, kText, kSelectDot, kMorphCurve, kCurveFill };
    enum Command {
        kCopyWaveset = 32, kPasteWaveset = 33, kInsertPoint = 35, kRemovePoint = 36, kSmooth = 40, kLinear = 41,
        kPeaks = 42, kDistribute = 45, kLineUp = 46, kBlur = 50, kSharpen = 51, kMaximize = 52
    };

    KT_View_Multipoint(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_View_Multipoint() override;
    /** Binds the creator to the "MultiPoint" row of the control-type registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    int getProperties(KT_View_Property* records, int capacity) override;
    /** Blocks, wave position and mode from the engine; a short block or a point count outside 0 ... 32
        is logged and refused (the editor's copy stays). [main] */
    void setParameterValue(int port, const void* value) override;
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    void mouseWheel(float, int) override {}
    void timer() override {}
    /** The editor's own commands (menu 0, command 5); everything else goes to the base. [main] */
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;

    // What the order strip calls -----------------------------------------------------------------
    virtual int getCurrentWave() const { return mCurrentWave; }
    /** Makes wave 0 ... 15 current (others are limited to that range); following "Select", sends it. */
    virtual void setCurrentWave(int wave);
    /** Moves wave from's data to index to; the waves between shift by one towards from; sends. [main] */
    virtual void moveWave(int from, int to);
    /** Copies wave from onto wave to (in mode 2 only from a lower to a higher index); sends. [main] */
    virtual void copyWave(int from, int to);
    /** The waves strictly between a and b become linear blends of a and b; sends. [main] */
    virtual void interpolateWaves(int a, int b);
    /** Keeps the strip (null detaches) and at once tells it the current wave. [main] */
    virtual void setOrderStrip(KT_View_MultiOrder* strip);
    /** count (1 ... 256) values of the wave's rendering, each the sample of largest magnitude of one span,
        in the shared preview buffer; read them right after the call. [main] */
    virtual const float* getWavePreview(int wave, int count);
    /** Renders the wave into the shared preview buffer of 256 samples (up is positive). [main] */
    virtual void renderWave(int wave);
    /** One drag step at the point; send false replays without sending. [main] */
    virtual void dragTo(vec2 point, bool send);

    // Model -------------------------------------------------------------------------------------
    MultipointCurves& curves() { return mCurves; }
    MultipointWaveValues& waveValues() { return mValues; }
    int getPointCount() const { return mCurves.pointCount; }
    int getMode() const { return mMode; }
    int getWaveSource() const { return mWaveSource; }
    float getWavePosition() const { return mWavePosition; }
    using KT_ViewControl::isSelected; // the base's forms stay callable beside this one
    bool isSelected(int index) const { return index >= 0 && index <= kMaxPoints && mSelection[size_t(index)] != 0; }
    int getSelectedCount() const { return mSelectedCount; }
    const KT_Rect& getRubberBand() const { return mRect; }
    bool isRubberBanding() const { return mRubberBand; }
    KT_View_MultiOrder* getOrderStrip() const;
    /** The plot rectangle: the bounds inset by 5. [main] */
    KT_Rect plotRect() const;
    /** The screen position of point index (0 ... N; N is the end point) of the current wave. [main] */
    vec2 pointPosition(int index) const;
    /** The segment curve from point a to point b of the wave at t (0 ... 1), with the insertion's
        neighbours. [main] */
    float segmentValueAt(float x, int a, int b, int wave) const;
    /** Whether the process-wide waveset buffer holds a copy. [main] */
    static bool hasWavesetCopy();
    /** Empties the process-wide waveset buffer (tests). [main] */
    static void clearWavesetCopy();

    /** Adds a point at normalised (x, y) to every wave (at most 32 points); sends. [main] */
    void insertPoint(float x, float y);
    /** Removes point index from every wave (never below 4 points); sends. [main] */
    void removePoint(int index);
    /** Runs one command of the table above (values 0 ... 16 pin or follow). [main] */
    void runCommand(int value);

private:
    struct WaveShape;
    WaveShape waveShape(int wave, int partner, float fraction) const;
    int buildSegmentPolyline(const WaveShape& shape, int segment, vec2* out, int capacity) const;
    int hitTest(vec2 point) const;
    void mouseDownCurve(vec2 point, int modifiers);
    bool mouseDownValues(vec2 point, int modifiers);
    void dragValues(vec2 point, bool send);
    void drawDot(KT_Context* context, int index) const;
    void sendCurves();
    void sendValues();
    void markAll();
    void markOnStrip(int wave);
    void clearSelection();
    void swapPoints(int wave, int a, int b, bool withSelection);
    bool showPointMenu(vec2 point, int hit);
    bool showValuesMenu(vec2 point);
    void applyTension(float tension);
    void distribute();
    void lineUp();
    void filterValues(float side, float middle);
    void maximize();
    /** The morph's first wave and its fraction from the wave position, limited to 0 ... 15. */
    void morphWave(int& wave, float& fraction) const;

    MultipointCurves mCurves {};
    MultipointWaveValues mValues {};
    int mCurrentWave = 0;
    int mWaveSource = kFollowSelect;
    float mWavePosition = 0;
    int mMode = 0;
    // One flag per point index and one more: the end point of a 32-point wave has its own.
    std::array<int, kMaxPoints + 1> mSelection {};
    int mSelectedCount = 0;
    vec2 mAnchor;
    vec2 mLastDrag;
    int mDragFlags = 0;
    bool mDragging = false;
    bool mRubberBand = false;
    KT_Rect mRect {};
    int mLastIndex = -1;
    int mMenuPoint = -1;
    vec2 mMenuPosition;
    float mLineWidth = 1;
    float mDotSize = 5;
    int mDotShape = 0;
    KT_ControlRef<KT_View_MultiOrder> mStrip;
};
