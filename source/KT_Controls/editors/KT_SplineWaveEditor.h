#pragma once
// The spline wave editor: a skin control ("SplineWave") showing one curve of its own segment store.
// The mouse selects points, drags the curve's start up and down, drags inner and end points (a point
// dragged past a neighbour is re-inserted, past either end deleted), drags the handles of free segments,
// and a context menu deletes the selected points. The curve keeps its length. A skin may bind the "Spline"
// port to a data parameter, which then holds the curve (KT_SplineWaveData.h): its value replaces the curve
// and each finished edit is sent to it; and the "ZoomX" port to an integer parameter, whose value n above 1
// shows 1/n of the curve around the centre of the view. Unbound, the curve is the editor's own and is never
// saved. Main thread only.

#include "KT_SplineContainer.h"
#include "KT_ViewControl.h"

#include <memory>

namespace KT_Menu {
class Menu;
}

class KT_SplineWaveEditor : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "SplineWave";
    enum Mode { kNone = 0, kCurveStart = 1, kSegmentEnd = 2, kHandle1 = 3, kHandle2 = 4 };
    enum Colour { kBackground = 0, kBorder, kGrid, kLoop, kLine, kDot, kLineSelect, kDotSelect };
    static constexpr int kMaxPolyline = 2048;

    /** Binds the creator into the control registry's "SplineWave" row. [main] */
    static void registerType();
    static KT_GuiObject* create(void* viewMan, const float* bounds);
    /** Builds the four-hump curve of length 4 and logs the solver's start-up check. [main] */
    KT_SplineWaveEditor(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_SplineWaveEditor() override;

    const char* getTypeName() const override { return kTypeName; }
    void doubleClick(vec2, int) override {}
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    /** Sends the curve to a bound "Spline" parameter when the drag changed it. [main] */
    void mouseUp(vec2 point, int modifiers) override;
    /** "Spline": a readable curve replaces the own one (a damaged block is logged and changes nothing);
        "ZoomX": the visible range. [main] */
    void setParameterValue(int port, const void* value) override;
    void mouseWheel(float, int) override {}
    void timer() override {}
    void draw(KT_Context* context) override;
    bool performEditMenu(vec2 point, bool ownMenu) override;

    /** Shows buildContextMenu at the point and answers whether an entry was chosen. [main] */
    bool performContextMenu(vec2 point, int modifiers);
    /** "delete selected" when a point of the curve is selected; else empty. [main] */
    std::unique_ptr<KT_Menu::Menu> buildContextMenu();
    /** Removes the selected points the store lets go (never the start, nor an end with width). [main] */
    void deleteSelected();
    /** The dragging mode of a press at the point (0 none); sets the dragged segment. [main] */
    int findDraggingMode(vec2 point);
    /** Moves every selected point of the current curve by the offset in curve units. [main] */
    void moveSelectedPoints(float dx, float dy);
    void drawCurve(int curve, KT_Context* context);
    void drawPoints(int curve, KT_Context* context);

    /** Curve point to screen and back, for the current curve's length. */
    vec2 toScreen(vec2 curvePoint) const;
    vec2 toCurve(vec2 screenPoint) const;

    KT_SplineWave::SplineContainer& getSplines() { return mSplines; }
    const KT_SplineWave::SplineContainer& getSnapshot() const { return mSnapshot; }
    int getDraggingMode() const { return mDraggingMode; }
    int getDraggedSegment() const { return mDraggedSegment; }
    vec2 getPressPosition() const { return mPress; }
    float getVisibleStart() const { return mVisibleStart; }
    float getVisibleEnd() const { return mVisibleEnd; }

private:
    void drawPolyline(KT_Context* context, const KT_SplineWave::SplineSegment& screen, float left, float right);
    KT_SplineWave::SplineSegment toScreen(const KT_SplineWave::SplineSegment& s) const;
    void dragStartPoint(vec2 point);
    /** Hands the current curve to the parameter bound to "Spline", when it fits its block. */
    void sendCurve();
    void zoomTo(float factor);

    KT_SplineWave::SplineSegment mWork;
    KT_SplineWave::SplineContainer mSplines, mSnapshot;
    float mLineWidth = 3, mPointRadius = 4, mBottomBar = 20;
    float mVisibleStart = 0, mVisibleEnd = 1;
    int mCurrentCurve = 0;
    vec2 mPress { 0, 0 };
    int mDraggingMode = kNone;
    int mDraggedSegment = -1;
};
