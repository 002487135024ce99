#pragma once
// The generic EQ view ("GenericEQ_View"): up to eight bands and an output gain bound to engine
// parameters, a second read-only set of the same values reported back by the engine ("M" ports, polled on
// the view timer), and the band layout chosen by the "EQ Mode" parameter's value names. This file holds
// the control's model (ports, properties, layouts and modes, the value read-out), its editing (handle
// drags, double-click resets, the context menu with copy, paste, clear, formant presets, modes and actions)
// and its drawing: band curves morphed from the skin's multi-frame SVG band shapes, analytic shapes where a
// family has none, the summed and meter curves, the handles and the output-gain triangle. Main thread only.

#include "KT_FontControl.h"
#include "KT_SplineArray.h"
#include "KT_ViewControlPort.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace KT_Menu {
class Menu;
}
namespace UnoSpline {
struct Array;
}

class KT_View_GenericEQ_View : public KT_FontControl {
public:
    static constexpr const char* kTypeName = "GenericEQ_View";
    static constexpr int kMaxBands = 8;
    static constexpr int kNumPorts = 52;
    enum Port { kFreq = 0, kGain = 8, kQ = 16, kOutputGain = 24, kFreqM = 25, kGainM = 33, kQM = 41, kOutputGainM = 49,
        kMode = 50, kActions = 51 };
    enum BandType { kPeak = 0, kBandPass = 1, kLowShelf = 2, kLowPass = 3, kHighShelf = 4, kHighPass = 5 };
    static constexpr float kReferenceWidth = 221, kReferenceHeight = 117;

    /** One band layout of an EQ mode. */
    class FilterConfiguration {
    public:
        FilterConfiguration(int id, const int* types, int count, bool separate);
        virtual ~FilterConfiguration() = default;
        int id;
        std::vector<int> bandTypes;
        int bandCount;
        bool separateBands;
    };

    /** Binds the creator into the control registry's "GenericEQ_View" row. [main] */
    static void registerType();
    static KT_GuiObject* create(void* viewMan, const float* bounds);
    KT_View_GenericEQ_View(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_View_GenericEQ_View() override;

    const char* getTypeName() const override { return kTypeName; }
    /** The font properties, then the eight of this view. [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    /** The stored band, Q and output gain values (ports 0 to 24); null for the others. [main] */
    const void* getPortValue(int port) override;
    /** Stores the value of its port (meter values clamped to their parameter's range); "EQ Mode" selects
        the layout of the nearest whole value. [main] */
    void setParameterValue(int port, const void* value) override;
    void mouseWheel(float, int) override {}
    /** A press on a band handle (lower band first) or the output-gain triangle starts a drag (Control: a
        Q drag; Shift fine; Option all bands); Command re-sends ports 0 to 24 and is not handled; elsewhere
        Control opens the context menu. [main] */
    bool mouseDown(vec2 point, int modifiers) override;
    /** Moves the pressed handle relative to the press (the output gain step by step). [main] */
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    /** Resets the gain under the pointer (a band's or the output's) to its default as one undo step. */
    void doubleClick(vec2 point, int modifiers) override;
    /** Copies the engine's values of the meter ports 25 to 48 (not 49) into the view. [main] */
    void timer() override;
    /** Swallows an empty selection and command 5 of its own menu; the rest goes to the font control. */
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;
    void changeBounds(bool withSelected, float left, float top, float right, float bottom) override;
    void scaleBy(bool withSiblings, bool withSelected, float sx, float sy) override;

    /** Fills display record 0 with "Band n" and "g dB @ f Hz" (or kHz above 999 Hz) and shows it. [main] */
    virtual void showBandValue(int band);
    /** Selects the band layout registered for the mode (the six-band fallback when none); the first call
        before the layouts exist builds them, or keeps the mode pending. [main] */
    virtual void setMode(int mode);

    /** Fills the formant preset map (15 vowels of four formants: hertz, dB, Q). [main] */
    virtual void fillFormantPresets();
    /** Sends the preset's four formants to bands 1 to 4; an unknown name is logged and changes nothing. */
    void applyFormantPreset(const char* name);
    /** The context menu: copy, paste, clear, formant presets, the modes and the actions. [main] */
    std::unique_ptr<KT_Menu::Menu> buildContextMenu();
    /** Shows the context menu at the point; whether an entry was chosen. [main] */
    bool performContextMenu(vec2 point, int modifiers);

    /** Registers a layout for every value name of the bound "EQ Mode" parameter that names one. [main] */
    void buildFilterConfigurations();
    /** Registers the layout of one of the six mode names under id; other names are logged and skipped. */
    void addFilterConfigurationForName(int id, const std::string& name);

    // Drawing -----------------------------------------------------------------------------------------
    /** One family of band shapes read from a multi-frame SVG graphic: a curve per frame (ascending Q)
        with its reference and peak levels and the top and bottom of its bounds, in the frame's units. */
    struct ShapeSet;
    enum ShapeSetIndex { kPeaking = 0, kShelving = 1, kBandpass = 2, kHighpass = 3, kNumShapeSets = 4 };
    /** Rebuilds the four shape sets from the graphic slots; frames that are not SVG are logged and skipped. */
    void loadFilterShapes();
    /** Number of curves of a shape set. */
    int getShapeCount(int set) const;
    /** Builds the band's curve (band or meter values) into the working curve from its shape set: the two
        frames around the Q morphed, mirrored for the low-side types, scaled to the gain, placed around the
        handle and cut to the curve span. False when the type has no set or its set stays empty. [main] */
    bool makeSpline(int band, bool meter);
    /** makeSpline, then the summed curve and (band pass) the fill and outline, or (meter pass of a
        separate-band layout) the outline alone. False when makeSpline failed. [main] */
    bool splineBand(KT_Context* context, int band, int pointCount, bool meter);
    /** The analytic drawing of a band whose shape set is empty. [main] */
    void drawBandFallback(KT_Context* context, int band, vec2* buffer, int count, const KT_Rect& bounds, int left,
        int baseline);
    virtual void addPeakShape(vec2* points, int count, float position, float gain, float q);
    virtual void addLowShelfShape(vec2* points, int count, float position, float gain, float q);
    virtual void addHighShelfShape(vec2* points, int count, float position, float gain, float q);
    virtual void addLowPassShape(vec2* points, int count, float position, float gain, float q);
    virtual void addHighPassShape(vec2* points, int count, float position, float gain, float q);
    virtual void addBandPassShape(vec2* points, int count, float position, float gain, float q);
    /** The fallback shape of a type code (0 to 5) added to the points' y; other codes do nothing. */
    virtual void addShapeForType(vec2* points, int count, int type, float position, float gain, float q);
    /** Strokes the summed curve (simplified) with MeterLineWidth in the current colour. [main] */
    virtual void strokeCurvePoints(KT_Context* context);
    void drawBandHandle(KT_Context* context, int band, float levelOffset);
    void drawGainHandle(KT_Context* context, float levelOffset);
    /** The curve of the last makeSpline. */
    const UnoSpline::Array& getWorkingCurve() const { return *mWorkingCurve; }
    /** The summed curve's points of the last draw. */
    const std::vector<vec2>& getCurvePoints() const { return mCurvePoints; }
    /** The outline segments of the last band drawn by splineBand. */
    const std::vector<KT_CubicSegment>& getLastOutline() const { return mOutline; }

    /** Frequency position (0 to 100) to hertz and hertz to position, as the value read-out and the
        formant presets use them. */
    static float positionToHertz(float position);
    static float hertzToPosition(float hertz);

    int getBandCount() const { return mBandCount; }
    const int* getBandTypes() const { return mBandTypes; }
    bool hasSeparateBands() const { return mSeparateBands; }
    bool hasFormantLayout() const { return mHasFormantLayout; }
    int getCurrentMode() const { return mCurrentMode; }
    int getPendingMode() const { return mPendingMode; }
    bool configurationsBuilt() const { return mConfigurationsBuilt; }
    const std::vector<std::unique_ptr<FilterConfiguration>>& getConfigurations() const { return mConfigurations; }
    float getFrequency(int band) const { return mFrequency[band]; }
    float getGain(int band) const { return mGain[band]; }
    float getQ(int band) const { return mQ[band]; }
    float getOutputGain() const { return mOutputGain; }
    float getFrequencyM(int band) const { return mFrequencyM[band]; }
    float getGainM(int band) const { return mGainM[band]; }
    float getQM(int band) const { return mQM[band]; }
    float getOutputGainM() const { return mOutputGainM; }
    float getScaleX() const { return mScaleX; }
    float getScaleY() const { return mScaleY; }
    int getSelectedBand() const { return mSelectedBand; }
    void setSelectedBand(int band) { mSelectedBand = band; }

    struct Formant {
        float hertz, gain, q;
    };
    using FormantTable = std::array<Formant, 4>;
    const std::map<std::string, FormantTable>& getFormantPresets() const { return mFormantPresets; }
    /** The process-wide copy buffer of ports 0 to 24 and whether it holds a copy. */
    static const std::array<float, 25>& getCopyBuffer();
    static bool copyBufferFilled();

protected:
    void applyFallbackLayout();
    void send(int port, float value);
    int hitBand(vec2 point) const;
    bool hitOutputGain(vec2 point) const;
    void resetToDefault(int port);
    void updateScale();
    void initDrawing();
    /** Selects the outline colour of a band: the selected band's as it is, the others' faded by
        BandOutlineAlpha over their brightness. False when the skin sets none. */
    bool selectOutlineColour(KT_Context* context, int band);
    float centreLevel() const { return mBounds.y + (mBounds.h - 1) * 0.5f; }

    std::vector<KT_PortDescriptor> mPortDescriptors;
    float mFrequency[kMaxBands] = {}, mGain[kMaxBands] = {}, mQ[kMaxBands] = {}, mOutputGain = 0;
    float mFrequencyM[kMaxBands] = {}, mGainM[kMaxBands] = {}, mQM[kMaxBands] = {}, mOutputGainM = 0;
    int mBandTypes[kMaxBands] = {};
    int mBandCount = 6;
    bool mSeparateBands = false;
    bool mHasFormantLayout = false;
    int mCurrentMode = -1, mPendingMode = -1;
    bool mConfigurationsBuilt = false;
    std::vector<std::unique_ptr<FilterConfiguration>> mConfigurations;
    int mSelectedBand = -1;
    bool mQDrag = false, mFine = false, mAllBands = false;
    vec2 mDownPoint { 0, 0 };
    float mPreviousY = 0;
    float mSnapFrequency[kMaxBands] = {}, mSnapGain[kMaxBands] = {}, mSnapQ[kMaxBands] = {};
    std::map<std::string, FormantTable> mFormantPresets;
    float mMargin = 10;
    float mScaleX = 1, mScaleY = 1;
    int mCurveResolution = 301;
    std::vector<vec2> mCurvePoints, mFallbackPoints;
    vec2 mHandleBoxes[kMaxBands];
    std::unique_ptr<ShapeSet> mShapeSets[kNumShapeSets];
    std::unique_ptr<UnoSpline::Array> mWorkingCurve;
    std::vector<KT_CubicSegment> mOutline;
    // Properties.
    float mMeterLineWidth = 1.0f, mNeutralLineWidth = 0.1f, mHandleSize = 10, mBandOutlineWidth = 0.1f;
    float mHandleInactiveAlpha = 0.5f, mBandOutlineAlpha = 0.5f, mHandleHighlightAlpha = 0.1f;
    bool mBandOutlineCompleteEQ = false;
};
