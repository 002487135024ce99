#pragma once
// The handle tools: dragging one Bezier handle of one point, and turning,
// smoothing or aligning the handles of every selected point. Main thread only.

#include "UNO_Edit.h"

/** Drags the in or out handle of one point; the handle never leaves its segment's box. */
class UNO_PointHandle_Tool : public Abstract_UNO_Edit {
public:
    const char* getHint(int hitCode, std::string& cursorName) override;
    bool honoursAxisLock() override { return true; }
    bool restoresBeforeDrag() override { return false; }
    /** index the point, which 3 the out handle, any other value the in handle. */
    void setHandle(int index, int which) override;
    bool mouseDown(vec2 position) override;
    bool mouseDrag(vec2 position) override;
    bool mouseUp(vec2 position) override;
    bool dragDelta(float dx, float dy) override;

    float startX = 0;
    float startY = 0;
    int32_t pointIndex = -1;
    int32_t handleSide = 0;
};

/** A vertical drag turns the handles of the selected points (30 degrees per mouse-travel unit); with Option
    it smooths them; a click aligns them. */
class UNO_HandleRotate_Tool : public Abstract_UNO_Edit {
public:
    const char* getHint(int hitCode, std::string& cursorName) override;
    bool honoursAxisLock() override { return true; }
    bool restoresBeforeDrag() override { return true; }
    bool snapsOnDrag() override { return true; }
    bool mouseDown(vec2 position) override;
    bool mouseDrag(vec2 position) override;
    bool mouseUp(vec2 position) override;
    bool dragDelta(float dx, float dy) override;
    /** Without Option: aligns the handles of the selected inner points and answers true; with Option false. */
    bool completesOnClick() override;

    /** On absolute handles: shortens along its own line every handle that reaches past its neighbour point in
        x, and logs "order issue" for points out of x order. */
    static void clipHandles(UnoSpline::Array& record);
};
