#pragma once
// Tools that add points: one point added on the background that follows the
// mouse until release, and the split of every selected point into two that move
// apart as the mouse moves up. Main thread only.

#include "UNO_Edit.h"

class UNO_PointAdd_Tool : public Abstract_UNO_Edit {
public:
    const char* getHint(int hitCode, std::string& cursorName) override;
    bool honoursAxisLock() override { return true; }
    bool restoresBeforeDrag() override { return true; }
    bool snapsOnDrag() override { return true; }
    bool mouseDown(vec2 position) override;
    bool mouseDrag(vec2 position) override;
    bool mouseUp(vec2) override { return false; }

    /** Adds one point at the position (clamped to the curve's box; nothing further than half a unit outside
        it). Right of the last point it goes just before the last point and the selection stays; elsewhere
        it is inserted in x order and becomes the only selected point. A full curve takes nothing. */
    void addPointAt(vec2 position);

    int32_t addedIndex = 0;
};

class UNO_pointSplitTool : public Abstract_UNO_Edit {
public:
    const char* getHint(int hitCode, std::string& cursorName) override;
    bool honoursAxisLock() override { return false; }
    bool restoresBeforeDrag() override { return true; }
    bool mouseDown(vec2) override { return false; }
    bool mouseDrag(vec2) override { return false; }
    bool mouseUp(vec2) override { return false; }
    /** Each selected point becomes two, 0.1 × dy apart on either side, as far as the neighbours leave room
        (a selected neighbour's room is shared half and half). Nothing for a downward drag. */
    bool dragDelta(float dx, float dy) override;
};
