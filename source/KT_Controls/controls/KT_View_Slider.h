#pragma once
// The editor's linear fader: a vertical or horizontal track with an optional
// handle graphic. Relative, fine and direct dragging, stepping an integer
// parameter by clicks ("Iterative Mode"), snap points from a data parameter,
// a feedback bar from a meter, return to the default on release, and a layer
// selection that makes up to eight attached panes follow the value. As a
// modulation client it draws the modulated range as a line. Main thread only.

#include "KT_View_ModClient.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/** One entry of a "Snapping" data parameter: a fraction of the range and a name. */
struct KT_SnapPoint {
    float position;
    char name[20];
};
static_assert(sizeof(KT_SnapPoint) == 24);

/** Attached panes (not owned) that show the layer matching the slider's value. */
struct LayerSelectionExtension {
    static constexpr int kSlots = 8;
    /** The "Attach Pane" items of the edit menu (data: the pane). */
    static constexpr int kCommandAttachPane = 16;

    std::array<KT_ViewControl*, kSlots> clientPanes {};
    int highestLayer = 0;
    int currentLayer = 0;

    /** Index 1..7 with slot 0 taken places the pane there; else null clears, an attached pane is
        detached and a new one takes the first free slot; then the layer count is renewed. [main] */
    void attachPane(KT_ViewControl* pane, int index);
    void updateLayerCount(bool notify);
    void setLayerFromFraction(float fraction);
    void applyLayer();
    void addAttachPaneMenu(KT_ViewMan* viewMan, int flags);
    /** An "Attach Pane" item toggles its pane; whether it was one. [main] */
    bool handleMenuItem(int menuTag, int chosenIndex, const KT_MenuItem* item);
    void writeProperties(std::FILE* file, const char* controlName) const;
    void setProperty(const char* name, int index, const char* value, KT_ViewMan* viewMan);
};

class KT_View_Slider : public KT_View_ModClient {
public:
    static constexpr const char* kTypeName = "Slider";
    static constexpr int kMaxSnapPoints = 16;
    static constexpr int kCommandOptions = 5;
    /** The "Value To String" items; the "Attach Pane" items carry their own id. */
    static constexpr int kCommandConverter = 0x10;
    enum IterativeMode { kIterativeOff = 0, kIterativeOnlyButtons = 1, kIterativeAll = 2 };

    KT_View_Slider(KT_ViewMan* viewMan, const KT_Rect* bounds);
    static KT_GuiObject* create(void* viewMan, const float* bounds);
    /** Binds the creator to the "Slider" row of the control-type registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    int getProperties(KT_View_Property* records, int capacity) override;
    void connectParameterPort(int port, KT_parameter* parameter) override;
    void setParameterValue(int port, const void* value) override;
    /** Clamps, moves the layer selection, sends; an integer slider shows its value text. [main] */
    void ParameterValueSet(int port, const void* value) override;
    void doubleClick(vec2 point, int modifiers) override;
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    void mouseWheel(float amount, int modifiers) override;
    bool mouseEnter(vec2 point) override;
    void timer() override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;
    void copySettingsTo(KT_ViewControl* target) override;
    void outputSetup(std::FILE* file) override;
    void outputProperties(std::FILE* file) override;
    void setProperty(const char* name, int id, const char* value) override;
    bool acceptsMidiLearnClick() override { return true; }
    void getPreferences(std::vector<KT_PreferenceDeclaration>& declarations) override;
    void notifyPreferenceChanged(const char* name, const char* value) override;
    bool isListeningTo(const char* name) override;
    bool performEditMenu(vec2 point, bool ownMenu) override;
    void drawModulationRange(KT_Context* context, float depth, bool half, KT_Colour* colour,
        KT_Colour* highlightColour) override;

    virtual float positionToValue(vec2 point);
    virtual float getNormalizedValue() const;
    /** The value change per pixel of a relative drag. [main] */
    virtual float getDragStep();
    virtual void layoutHandle();
    virtual bool hitHandle(vec2 point);

    /** The value the snap points give v (after a snapping press). [main] */
    float snap(float v) const;
    /** The points of a Snapping data block of size bytes (16 entries, then a 64-bit count cut to 16),
        largest position first; none for a shorter block. [any] */
    static std::vector<KT_SnapPoint> readSnapPoints(const void* block, size_t size);
    /** Reads the bound Snapping parameter's points, as every press does. [main] */
    void refreshSnapPoints();
    /** The points a press would read, for a slider without a Snapping parameter. [main] */
    void setSnapPoints(std::vector<KT_SnapPoint> points) { mSnapPoints = std::move(points); }
    const std::vector<KT_SnapPoint>& getSnapPoints() const { return mSnapPoints; }

    float getSliderValue() const { return mValue; }
    /** Range, reset value (a double click's) and drag step set from outside; step 0 derives the step from
        the slider's length. [main] */
    void setRange(float minimum, float maximum, float resetValue, float step)
    {
        mMin = minimum;
        mMax = maximum;
        mDefault = resetValue;
        mStep = step;
    }
    float getStep() const { return mStep; }
    float getResetValue() const { return mDefault; }
    float getMinimum() const { return mMin; }
    float getMaximum() const { return mMax; }
    bool isVertical() const { return mVertical; }
    int getIterativeMode() const { return mIterativeMode; }
    const KT_Rect& getHandleRect() const { return mHandleRect; }
    LayerSelectionExtension& getLayerSelection() { return mLayers; }

private:
    bool pressIterates() const;
    float trackLength() const;
    void showIntegerValue();
    float alongTrack(vec2 from, vec2 to) const;

    float mMin = 0;
    float mMax = 1;
    float mDefault = 0;
    float mStep = 0;
    float mValue = 0;
    float mFeedback = 0;
    float mStartValue = 0;
    vec2 mStartPoint;
    bool mFeedbackIsValue = false;
    bool mWantRTZ = false;
    bool mVertical = true;
    bool mUpsideDown = false;
    bool mFine = false;
    bool mEnableRelative = true;
    bool mRelative = false;
    bool mInteger = false;
    bool mJump = false;
    bool mIterating = false;
    bool mPressed = false;
    int32_t mIterativeMode = kIterativeOff;
    float mHandleLength = 0;
    KT_Rect mHandleRect;
    float mLeftInset = 0;
    float mTopInset = 0;
    float mRightInset = 0;
    float mBottomInset = 0;
    std::vector<std::string> mValueNames;
    LayerSelectionExtension mLayers;
    std::vector<KT_SnapPoint> mSnapPoints;
    bool mSnappingPress = false;
};
