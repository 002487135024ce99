#pragma once
// Reshapes a range of points (a selected run, a clicked point with its two
// neighbours, or a clicked segment) into the power curve y = 1 - (1 - x)^p in
// the box of the range's end points, through the mouse position; the inner
// points are placed on it and the handles fitted to it. Main thread only.

#include "KT_UnorderedSpline_Fitting.h"
#include "UNO_Edit.h"

class UNO_ExpoFormTool : public Abstract_UNO_Edit {
public:
    const char* getHint(int hitCode, std::string& cursorName) override;
    bool honoursAxisLock() override { return false; }
    bool restoresBeforeDrag() override { return true; }
    bool snapsOnDrag() override { return true; }
    void setPointIndex(int index) override;
    void setSegment(int start, int end, float t) override;
    /** Settles and prepares the range and forms it once; false when the range has no width or height. */
    bool mouseDown(vec2 position) override;
    bool mouseDrag(vec2 position) override;
    bool mouseUp(vec2 position) override;

    /** Widens the range to the selected run around it and takes its box; a single segment is split in its
        middle. False (nothing selected afterwards) when the box is flat. */
    bool prepareRange();
    /** Forms the range through the position: coarse during a drag, fine at the release. */
    void formRange(bool release, vec2 position);
    /** Puts the fitted unit-square shape into the range's box and into the curve's range points. */
    void applyForm();

    bool mirrored = true;
    KT_Rect rect;
    UnoSpline::CurveFitter fitter;
    bool extremesReady = false;
    vec2 extreme001;
    vec2 extreme099;
    bool descending = false;
    int32_t rangeFirst = 0;
    int32_t rangeLast = 0;

private:
    vec2 referencePoint(vec2 through);
    bool mPrepared = false; // the range of this gesture is prepared: drags and the release may form it
};
