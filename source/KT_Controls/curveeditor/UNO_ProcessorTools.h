#pragma once
// The selection processors: a drag on a point transforms the stretch of curve
// around it (the span, fixed at the click from the selection around the point):
// scale, three warps, clone, cyclic rotation and pinch. Every drag step starts
// again from the curve as it was at mouse-down. Main thread only.

#include "UNO_Edit.h"

class UNO_SelectionProcessorTool : public Abstract_UNO_Edit {
public:
    bool restoresBeforeDrag() override { return true; }
    bool snapsOnDrag() override { return true; }
    /** Fixes the span from the selection around the point; an end point of the curve makes the tool inactive
        for the gesture. */
    void setPointIndex(int index) override;
    /** Takes the clicked point's position; answers whether the span is valid. */
    bool mouseDown(vec2 position) override;
    bool mouseDrag(vec2 position) override;
    bool mouseUp(vec2) override { return true; }
    /** The member's transform for one drag position. */
    virtual void process(vec2 position) = 0;

    /** The span used by scale, clone, rotate and pinch. */
    int spanStart() const { return rightSelected ? pointIndex : leftIndex; }
    int spanEnd() const { return leftSelected ? pointIndex : rightIndex; }

    float startX = 0;
    float startY = 0;
    int32_t pointIndex = 0;
    int32_t leftIndex = 0;
    int32_t rightIndex = 0;
    int32_t active = 0;
    bool rightSelected = false;
    bool leftSelected = false;
    bool sidesAlike = false;

protected:
    const char* pointHint(int hitCode, std::string& cursorName, const char* cursor, const char* hint);
    bool valid(int index) const;
    bool selected(int index) const;
    /** Both span ends valid and selected; logs otherwise. */
    bool spanEndsSelected(int s, int e) const;
};

class UNO_ScaleTool : public UNO_SelectionProcessorTool {
public:
    const char* getHint(int hitCode, std::string& cursorName) override;
    bool honoursAxisLock() override { return true; }
    void process(vec2 position) override;
};

class UNO_LinWarpTool : public UNO_SelectionProcessorTool {
public:
    const char* getHint(int hitCode, std::string& cursorName) override;
    bool honoursAxisLock() override { return true; }
    void process(vec2 position) override;
    void warpY(vec2 position);
};

class UNO_WarpTool : public UNO_SelectionProcessorTool {
public:
    const char* getHint(int hitCode, std::string& cursorName) override;
    bool honoursAxisLock() override { return true; }
    void process(vec2 position) override;
    void warpY(vec2 position);
    void warpX(vec2 position);
};

class UNO_ExpLogWarpTool : public UNO_SelectionProcessorTool {
public:
    const char* getHint(int hitCode, std::string& cursorName) override;
    bool honoursAxisLock() override { return true; }
    void process(vec2 position) override;
    void warpY(vec2 position);
};

class UNO_MultiplyTool : public UNO_SelectionProcessorTool {
public:
    const char* getHint(int hitCode, std::string& cursorName) override;
    bool honoursAxisLock() override { return false; }
    /** Lays copies of the span side by side in the drag direction; with Option places one copy. */
    void process(vec2 position) override;
    void cloneAndPlace(vec2 position);
};

class UNO_RotateTool : public UNO_SelectionProcessorTool {
public:
    const char* getHint(int hitCode, std::string& cursorName) override;
    bool honoursAxisLock() override { return false; }
    void process(vec2 position) override;
};

/** Pulls the span's points towards the clicked point's height by the vertical drag, fading to the span ends. */
class UNO_PinchTool : public UNO_SelectionProcessorTool {
public:
    bool honoursAxisLock() override { return false; }
    void process(vec2) override {}
    bool dragDelta(float dx, float dy) override;
};
