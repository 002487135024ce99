#pragma once
// The four tools every controller of one curve editor shares: moving the
// selected points, selecting by rectangle or horizontal band, selecting from
// point to point, and dragging the loop region of an envelope. Main thread only.

#include "UNO_Edit.h"

/** Moves the selected points by the drag, in one of the selection-move modes. */
class UNO_Point_Tool : public Abstract_UNO_Edit {
public:
    const char* getHint(int hitCode, std::string& cursorName) override;
    bool honoursAxisLock() override { return true; }
    bool restoresBeforeDrag() override { return true; }
    bool snapsOnDrag() override { return true; }
    void setPointIndex(int index) override { pointIndex = index; }
    /** Measures the drag from the hit point (or from the position without one). */
    bool mouseDown(vec2 position) override;
    /** Moves the selection by the total drag and removes unselected points it overtook inside a selected
        segment; false for a drag of length 0. */
    bool mouseDrag(vec2 position) override;
    bool mouseUp(vec2 position) override;

    float startX = 0;
    float startY = 0;
    int32_t pointIndex = -1;
    int32_t moveMode = 1; // 0 keep order, 1 free, 2 unlimited, 3 push

private:
    bool mActive = false; // false after a mouse-down with a hit outside the curve
};

/** Selects the points inside a dragged rectangle or horizontal band; with Option a click inserts a point. */
class UNO_SelectionRectangle : public Abstract_UNO_Edit {
public:
    const char* getHint(int hitCode, std::string& cursorName) override;
    bool honoursAxisLock() override { return false; }
    bool restoresBeforeDrag() override { return true; }
    bool mouseDown(vec2 position) override;
    bool mouseDrag(vec2 position) override;
    bool mouseUp(vec2 position) override;
    bool getSelectionRect(KT_Rect& out) override;

    float startX = 0;
    float startY = 0;
    KT_Rect rect;
    int32_t selectOp = 0;   // 0 add, 1 toggle, 2 remove
    int32_t horizontal = 1; // 1 full-height band, 0 free rectangle
};

/** Selects every point from the hit point to the point nearest the mouse. */
class UNO_P2PSelector : public Abstract_UNO_Edit {
public:
    const char* getHint(int hitCode, std::string& cursorName) override;
    bool honoursAxisLock() override { return false; }
    bool restoresBeforeDrag() override { return true; }
    void setPointIndex(int index) override { startIndex = index; }
    bool mouseDown(vec2 position) override;
    bool mouseDrag(vec2 position) override;
    bool mouseUp(vec2 position) override;
    bool getSelectionRect(KT_Rect& out) override;

    int32_t startIndex = -1;
    KT_Rect rect;
    int32_t selectOp = 0; // 0 add, 1 toggle, 2 remove
};

/** Drags the loop start, the loop end or the whole loop region of an envelope, with or (Option) without
    the points of the loop. While it works, curveFlags carries CurveFlag_DraggingLoopStart/End. */
class UNO_Region_Tool : public Abstract_UNO_Edit {
public:
    const char* getHint(int hitCode, std::string& cursorName) override;
    bool honoursAxisLock() override { return true; }
    bool restoresBeforeDrag() override { return true; }
    bool snapsOnDrag() override { return true; }
    bool mouseDown(vec2 position) override;
    bool mouseDrag(vec2 position) override;
    bool mouseUp(vec2 position) override;

    /** Sets dragStart and dragEnd from a region hit code (8 start, 9 end, 10 both); false for another code. */
    bool setRegionCode(int regionCode);

    float startX = 0;
    float startY = 0;
    bool dragStart = false;
    bool dragEnd = false;
    bool movePoints = true;
    int32_t loopStartPoint = -1; // index of the loop-start point at mouse-down, -1 none
    int32_t loopEndPoint = -1;

private:
    void setDraggingBits();
    void drag(float x);
    void moveRegion(float d);
    void dragLoopStart(float d);
    void dragLoopEnd(float d);
};

/** The editor view's block of shared tools, in this order. */
struct UNO_SharedTools {
    UNO_Point_Tool pointTool;
    UNO_SelectionRectangle selectionRectangle;
    UNO_P2PSelector p2pSelector;
    UNO_Region_Tool regionTool;
};
