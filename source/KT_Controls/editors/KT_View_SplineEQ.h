#pragma once
// The spline EQ view ("SplineEQ_View"): four fixed bands (low shelf, two peaks, high shelf) drawn as the
// filled magnitude responses of their biquads at 48 kHz, smoothed to one point per pixel column by a
// natural cubic spline, with a summed curve and round handles. Dragging a handle sends its frequency (as
// pitch) and gain, the wheel over a hovered handle its Q (as percent), a double click resets the gain.
// Engine values are dropped while the mouse rests on a handle or drags one. Main thread only.

#include "KT_FontControl.h"
#include "KT_ViewControlPort.h"

#include <vector>

class KT_View_SplineEQ : public KT_FontControl {
public:
    static constexpr const char* kTypeName = "SplineEQ_View";
    static constexpr int kBandGroups = 8; // ports are laid out for eight bands; four exist
    static constexpr int kNumPorts = 3 * kBandGroups + 3;
    enum BandType { kPeak = 0, kLowShelf = 2, kHighShelf = 4 };
    enum Colour { kBackground = 0, kZeroLine, kMixedCurve, kHandle1, kCurve1 = kHandle1 + 4, kFill1 = kCurve1 + 4,
        kHoveredHandle1 = kFill1 + 4, kHoveredCurve1 = kHoveredHandle1 + 4, kHoveredFill1 = kHoveredCurve1 + 4,
        kNumColours = kHoveredFill1 + 4 };

    struct SplineEQBand {
        int32_t type = kPeak;
        float frequency = 1000;
        float pitch = 0;
        float gain = 0;
        float q = 1;
        float qPercent = 0;
        int32_t index = 0;
    };

    /** Binds the creator into the control registry's "SplineEQ_View" row. [main] */
    static void registerType();
    static KT_GuiObject* create(void* viewMan, const float* bounds);
    KT_View_SplineEQ(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_View_SplineEQ() override;

    const char* getTypeName() const override { return kTypeName; }
    /** Nothing can be read back from this view: null for every port. [main] */
    const void* getPortValue(int port) override;
    /** Frequency (pitch), gain and Q (percent) of bands 1 to 4, the global gain's offset, the morph log
        line; dropped whole while a handle is hovered or dragged; bands 5 to 8 have no record. [main] */
    void setParameterValue(int port, const void* value) override;
    void doubleClick(vec2 point, int modifiers) override;
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    void mouseWheel(float steps, int modifiers) override;
    bool mouseEnter(vec2 point) override;
    void mouseMoved(vec2 point) override;
    void mouseExit() override;
    /** Swallows the parameter menu and the edit menu's command 5; the rest goes to the font control. */
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;

    /** The band's plot-relative response curve (one point per pixel column) into out, its handle's screen
        position into handle and onto the handle list. [main] */
    void computeBandCurve(std::vector<vec2>& out, vec2& handle, SplineEQBand band);
    /** The mixed curve, plot-relative: for each column i below the width, the zero line less the sum of
        every band's distance from it at the band curve's i-th point. [main] */
    void sumBandCurves(std::vector<vec2>& out) const;
    /** Display ranges: minimum frequency in Hz (limited to 10..30000), maximum in kHz, gains in dB, Q. */
    void setRanges(float minFrequency, float maxFrequencyKHz, float minGain, float maxGain, float minQ, float maxQ);

    /** Port value (semitones above 55 Hz) to hertz and back, Q percent to Q and back. */
    static float pitchToHertz(float pitch);
    static float hertzToPitch(float hertz);
    float qFromPercent(float percent) const;
    float percentFromQ(float q) const;

    const std::vector<SplineEQBand>& getBands() const { return mBands; }
    const std::vector<vec2>& getHandles() const { return mHandles; }
    const std::vector<std::vector<vec2>>& getBandCurves() const { return mBandCurves; }
    int getHoveredBand() const { return mHoveredBand; }
    bool isDragging() const { return mDragging; }
    bool isHovering() const { return mHovering; }
    float getGlobalOffset() const { return mGlobalOffset; }
    float getMinFrequency() const { return mMinFrequency; }
    float getMaxFrequency() const { return mMaxFrequency; }

private:
    void updatePlot();
    int hitBand(vec2 point) const;
    float frequencyAt(float u) const;
    float xOfFrequency(float hertz) const;
    void drawBandCurve(KT_Context* context, const SplineEQBand& band, bool hovered);
    void drawBandHandle(KT_Context* context, const SplineEQBand& band, bool hovered);
    void drawFrequencyLabel(KT_Context* context, vec2 centre, float hertz);
    void drawMixedCurve(KT_Context* context);
    void sendValue(int port, float value);

    std::vector<SplineEQBand> mBands;
    std::vector<vec2> mHandles;
    std::vector<std::vector<vec2>> mBandCurves;
    std::vector<KT_PortDescriptor> mPortDescriptors;
    int mDraggedBand = -1;
    int mHoveredBand = -1;
    float mX0 = 0, mY0 = 0, mW = 0, mH = 0;
    float mMargin = 8, mRadius = 8;
    float mMinFrequency = 20, mMaxFrequency = 20000, mMinGain = -12, mMaxGain = 12, mMinQ = 0.1f, mMaxQ = 12;
    float mSampleRate = 48000;
    float mGlobalOffset = 0;
    bool mDragging = false, mHovering = false;
};
