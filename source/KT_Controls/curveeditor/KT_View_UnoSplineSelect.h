#pragma once
// The curve-set selector: the curves of one curve module along a morph axis 0..100.
// From top to bottom it draws a legend of the axis, the select line with one
// dot per curve in use, connectors from the dots down to small previews of the
// curves (the selected one highlighted, the one under the pointer enlarged on
// top). It reads the curves one at a time by binding its "RenderCurve" port to
// their parameters on the editor timer, and writes the positions block, the
// morph position and, when a curve is added, the new curve's parameter. Presses
// choose and move curves, the context menu adds, deletes, spreads and mirrors
// them; keys it does not use go to the curve editor next to it. Main thread only.

#include "KT_ViewControl.h"
#include "UNO_CurveModule.h"

#include <vector>

namespace UnoSpline {
struct Array;
}

class KT_View_UnoSplineSelect : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "UnoSplineSelect";
    static constexpr int kDefaultWidth = 200;
    static constexpr int kDefaultHeight = 16;
    static constexpr int kMaxSlots = 32;
    static constexpr int kMenuId = 0x7FFFFFFF;
    enum Port : int { kPortDescriptor = 0, kPortPositions = 1, kPortRenderCurve = 2, kPortMorph = 3 };
    enum NewCurveMode : int { kMorphed = 0, kDuplicate = 1, kEmpty = 2, kPasted = 3 };

    KT_View_UnoSplineSelect(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_View_UnoSplineSelect() override;
    /** The registry's creator. [main] */
    static KT_GuiObject* create(void* viewMan, const float* bounds);
    /** Binds the creator to the "UnoSplineSelect" row of the control-type registry. [main] */
    static void registerType();

    /** The preset changed (71): every slot is read again. */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    int getProperties(KT_View_Property* records, int capacity) override;
    const char* getTypeName() const override { return kTypeName; }
    /** Port 1 sets the slot count from the parameter's size (at most 32 slots). */
    void connectParameterPort(int port, KT_parameter* parameter) override;
    /** Descriptor, positions and curve intake; other ports are ignored. */
    void setParameterValue(int port, const void* value) override;
    void doubleClick(vec2 point, int modifiers) override;
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    void mouseWheel(float, int) override {}
    bool mouseEnter(vec2) override { return true; }
    void mouseMoved(vec2 point) override;
    void mouseExit() override;
    bool handleKeyEvent(int code, int modifiers) override;
    /** Preview animation, then the read schedule. */
    void timer() override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;
    bool acceptsKeyFocus() override { return true; }
    bool performEditMenu(vec2 point, bool ownMenu) override;

    /** Active slots by ascending position (equal positions in slot order). */
    std::vector<int> getSortedActiveSlots() const;
    /** The curve as a polyline in 0..1 (x over the curve's extent), simplified with tolerance 0.002. [any] */
    static std::vector<vec2> buildPreviewPath(const UnoSpline::Array& curve);
    void layoutPreviews(const KT_Rect& area);
    /** Mode 1: the preview nearest to the point; mode 0: the nearest connector; -1 when none is close. */
    int findCurveAt(int mode, vec2 point) const;
    int performContextMenu(vec2 point, int flags, int hit);
    void storeNewCurve(int mode, float position);
    /** A copy of the slot's curve; an empty record when the slot has no curve. */
    UnoSpline::Array fetchCurve(int slot) const;
    void deleteCurve(int slot);
    void distributeEvenly();
    void reverseOrder();
    void pushAside(int slot, float position, int direction);
    void nudgeCurve(int slot, float step);
    /** The default shape of a new curve of the descriptor's kind. [any] */
    static UnoSpline::Array defaultCurve(bool extended);

    // State, read by tests and the snapshot tool.
    int numSlots() const { return mNumSlots; }
    const UnoSpline::CurvePosition& slot(int i) const { return mSlots[i]; }
    int selectedSlot() const { return mSelected; }
    int frontSlot() const { return mFront; }
    bool isFrontEnlarged() const { return mFrontEnlarged; }
    const KT_Rect& previewRect(int i) const { return mRect[i]; }
    float previewTargetX(int i) const { return mTargetX[i]; }
    float previewTargetWidth(int i) const { return mTargetWidth[i]; }
    const std::vector<std::vector<vec2>>& previews() const { return mPreviews; }
    vec2 dotAt(int i) const { return mDot[i]; }
    bool isDirty(int i) const { return mDirty[i] != 0; }
    int renderIndex() const { return mRenderIndex; }
    const UnoSpline::CurveModuleDescriptor& descriptor() const { return mDescriptor; }
    /** Sets the preview of a slot from a curve, as a read would (for tools that show a selector without an
        engine); slots below it without a preview get empty ones. */
    void setPreview(int slot, const UnoSpline::Array& curve);
    /** Computes the geometry of a paint (done by draw). */
    void computeGeometry();

    // Properties.
    float legendHeight = 10, legendFontSize = 8;
    int32_t legendDivisions = 10;
    float selectLineY = 20, selectLineMarginX = 50, selectLineRadius = 2, selectLineWidth = 2;
    int32_t selectLineStyle = 0;
    float curvePointRadius = 4, connectorsHeight = 20, connectorsLineWidth = 2, previewsHeight = 50;
    float maxPreviewsWidth = 100, minPreviewsWidth = 100, frontPreviewScale = 110;
    float previewMarginX = 8, previewMarginY = 8;

private:
    int countActive() const;
    bool isActive(int i) const { return i >= 0 && i < mNumSlots && (mSlots[i].flags & UnoSpline::CurvePosition::kActive); }
    void selectSlot(int i);
    void sendPositions();
    void showValue(const char* name, float value);
    void openEditGesture(int port);
    /** The curve parameter of the slot; null when the descriptor names none or the engine has none. */
    KT_parameter* findCurveParameter(int slot) const;
    /** Binds the render port to the slot's curve parameter (its curve arrives at once); false when the slot has
        none. */
    bool requestSlot(int slot);
    void takePositions(const void* block);
    int positionAt(vec2 point) const;
    void pushAsideChain(int slot, float position, int direction, int depth);
    void nudgeChain(int slot, float step, std::vector<bool>& moved);
    void drawLegend(KT_Context* context);
    void drawSelectLine(KT_Context* context);
    void drawPreviews(KT_Context* context);
    void drawPreview(KT_Context* context, int slot);
    void drawEditOverlay(KT_Context* context);
    void setColourOr(KT_Context* context, int slot, uint32_t rgba);

    UnoSpline::CurveModuleDescriptor mDescriptor;
    UnoSpline::CurvePosition mSlots[kMaxSlots];
    int mNumSlots = kMaxSlots;
    std::vector<uint8_t> mBlock; // the positions block as the engine holds it, sent whole (at least the tables)
    size_t mBlockBytes = 0;      // the positions parameter's size; 0 while none is bound
    vec2 mDot[kMaxSlots];
    KT_Rect mRect[kMaxSlots];
    float mTargetX[kMaxSlots] = {};
    float mTargetWidth[kMaxSlots] = {};
    int mDirty[kMaxSlots] = {};
    float mSnapshot[kMaxSlots] = {};
    std::vector<std::vector<vec2>> mPreviews;
    int mSelected = -1;
    int mFront = 0;
    bool mFrontEnlarged = false;
    bool mPressedOnPreview = false;
    int mRenderIndex = -1;
    int mRenderCountdown = 0;
    float mLineStartX = 0, mAreaTop = 0, mLineWidth = 0, mAreaHeight = 0, mLineY = 0;
    vec2 mLineStart, mLineEnd;
    vec2 mPressPoint;
};
