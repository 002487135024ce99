#pragma once
// The segment envelope editor ("SegmentEnvelope"): 32 slots in eight groups of
// four; every active slot starts a segment (Saw, Square or Triangle) from its
// Max level to its Min level, bent by a curve and repeated by a ratchet, up to
// the next active slot of its group. The whole envelope is one 904-byte data
// block on port "Envelope". A second instance can magnify the first: it
// shares the first one's block and shows one group stretched between two
// margins. Usage profiles decide which handles, tools, wheel and context
// gestures are live; three listener buttons show and set the selected shape.
// Main thread only.

#include "KT_SplineArray.h"
#include "KT_ViewControl.h"

#include <cstdint>
#include <vector>

struct KT_SegmentEnvelopeData {
    static constexpr int kSlots = 32;
    int32_t reserved0[2];
    int32_t shape[kSlots];
    int32_t active[kSlots];
    float curve[kSlots];
    float min[kSlots];
    float max[kSlots];
    float ratchet[kSlots];
    int32_t reserved1[kSlots];

    /** The block a new control holds: slots 0, 4, ... 28 active, curve -1 + s / 16, levels 1 to 0. */
    static KT_SegmentEnvelopeData fresh();
    bool segmentActive(int s) const { return s >= 0 && s < kSlots && active[s] > 0; }
    /** Slots from s up to the next active slot of its group (1 ... 4). */
    int span(int s) const;
};
static_assert(sizeof(KT_SegmentEnvelopeData) == 904);

class KT_View_SegmentEnvelope : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "SegmentEnvelope";
    static constexpr int kSlots = KT_SegmentEnvelopeData::kSlots;
    enum SegmentPart { None = 0, MaxHandle = 1, MinHandle = 2, ShapeTool = 4, CurveTool = 5, RatchetTool = 6,
        MagnifierSelect = 7 };
    enum Colour { kBackground = 0, kBorder, kSeglineLeft, kSeglineRight, kLine, kLineSelected, kFill, kTool,
        kToolSelected };
    enum Profile { kSelectOnly = 0, kLevelSelect, kHoverTools, kMouseAll, kMouseMenu };
    static constexpr int kMagnifierCommand = 16;
    static constexpr int kSkipMagnifierList = 0x1000000;

    KT_View_SegmentEnvelope(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_View_SegmentEnvelope() override;
    /** Binds the creator to the "SegmentEnvelope" row of the control-type registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    int getProperties(KT_View_Property* records, int capacity) override;
    /** Port 0: a block of at least 904 declared bytes is taken (exactly 904), a shorter one is logged and
        refused; then the shape buttons follow the selection. [main] */
    void setParameterValue(int port, const void* value) override;
    void listenerValueChanged(int slot, const void* value) override;
    void doubleClick(vec2 point, int modifiers) override;
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    void mouseWheel(float amount, int modifiers) override;
    bool mouseEnter(vec2 point) override;
    void mouseMoved(vec2 point) override;
    void mouseExit() override;
    bool handleKeyEvent(int code, int modifiers) override;
    void timer() override {}
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;
    bool acceptsKeyFocus() override { return true; }
    void outputProperties(std::FILE* file) override;
    void setProperty(const char* name, int id, const char* value) override;
    bool performEditMenu(vec2 point, bool ownMenu) override;
    /** Fills display record 0 with the name and the value and commits it. [main] */
    virtual void showSegmentValue(const char* name, float value);

    // Geometry and shape ------------------------------------------------------------------------------
    /** The column of an active segment (its span in out); an inactive slot is logged and gives an empty
        rectangle. [main] */
    KT_Rect getSegmentRect(int s, int* span = nullptr) const;
    /** Tool square 4, 5 or 6 of segment s; another tool is logged and gives an empty rectangle. [main] */
    KT_Rect getToolRect(int s, int tool) const;
    int hitTestSegment(vec2 point, int s) const;
    int findSegmentAt(vec2 point) const;
    /** The segment's pieces in unit coordinates (x 0 ... 1, y 0 bottom ... 1 top); at most 32. [any] */
    static int buildSegmentCurve(KT_CubicSegment* pieces, const KT_SegmentEnvelopeData& data, int s);
    /** Repeats the n pieces by the ratchet value with holds at base level; the new count (at most 32). */
    static int applyRatchet(KT_CubicSegment* pieces, int n, float ratchet, float base);
    /** The background polygon of the bounds for hexagonClip (none when it is 0). [main] */
    void makeBackgroundHexagon(std::vector<vec2>& points) const;
    /** The clip of curves and the edit outline: the hexagon-rectangle of the bounds inset by one. [main] */
    void makeClipPolygon(std::vector<vec2>& points) const;
    void updateShapeListeners();
    /** Links this control as source's magnifier at the step (-1: linked, nothing shown). [main] */
    void setMagnifyStep(KT_View_SegmentEnvelope* source, int step);
    void applyUsageProfile();

    KT_SegmentEnvelopeData& envelope() { return *mEnvelope; }
    const KT_SegmentEnvelopeData& ownData() const { return mData; }
    int getSelectedSegment() const { return mSelectedSegment; }
    void setSelectedSegment(int s) { mSelectedSegment = s; }
    int getMagnifyStep() const { return mMagnifyStep; }
    KT_View_SegmentEnvelope* getMagnifier() const { return mMagnifier.get(); }
    KT_View_SegmentEnvelope* getMagnifySource() const { return mMagnifySource.get(); }
    /** Names the control that magnifies this one and links it at once (null: none). [main] */
    void setMagnifier(KT_View_SegmentEnvelope* magnifier);
    int getHoverSegment() const { return mHoverSegment; }
    int getHoverPart() const { return mHoverPart; }
    int getDragPart() const { return mDragPart; }
    void setUsageProfile(int profile) { mUsageProfile = profile; }
    void setHexagonClip(float percent) { mHexagonClip = percent; }
    float getToolSize() const { return mToolSize; }
    float getHandleHeight() const { return mHandleHeight; }

private:
    float slotWidth() const;
    float rowStart() const;
    void drawSegment(KT_Context* context, int s);
    void drawSegmentTools(KT_Context* context, int s);
    void sendAndRedraw();
    void redrawLinked();
    bool showShapeMenu(vec2 point);
    void selectForMagnifier(int s);
    void recordUndo();
    /** A magnifier whose source has gone goes back to its own block, not magnified. */
    void checkSource();

    KT_SegmentEnvelopeData mData;
    KT_SegmentEnvelopeData* mEnvelope = &mData;
    bool mUpdatingListeners = false;
    int mHoverSegment = -1;
    int mSelectedSegment = -1;
    int mHoverPart = 0;
    int mDragPart = 0;
    int mClickedSegment = -1;
    bool mDragAcrossSegments = false;
    bool mDragRising = false;
    float mDragStartValue = 0;
    int mMagnifyStep = -1;
    vec2 mDownPoint;
    int mUsageProfile = kHoverTools;
    float mHandleWidth = 20;
    float mHandleHeight = 10;
    float mToolSize = 10;
    bool mHoverHighlight = false;
    bool mShowHandles = true;
    bool mShowTools = true;
    bool mToolsStacked = true;
    bool mHandlesFollowMouse = true;
    bool mToolsFollowMouse = false;
    bool mBodyDragsCurve = false;
    bool mContextMenuShapes = false;
    bool mWheelRatchet = false;
    bool mContextDragsRatchet = false;
    bool mWheelShape = false;
    KT_ControlRef<KT_View_SegmentEnvelope> mMagnifier;
    KT_ControlRef<KT_View_SegmentEnvelope> mMagnifySource;
    float mMagnifyInset = 40;
    float mHexagonClip = 0;
};
