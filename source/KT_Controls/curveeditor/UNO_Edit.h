#pragma once
// The edit-tool interface of the curve editor. A tool knows nothing of the
// screen: its controller hit-tests the mouse, picks the tool its tool mode
// assigns to that kind of hit, hands it the curve, the modifiers and the hit,
// and feeds it curve positions (x in curve units, y 0 at the bottom, 1 at the
// top) for mouse-down, each drag step and mouse-up. Main thread only; a tool
// edits the curve record in place.
//
// Calling order of one gesture:
//   1. the tool becomes active and gets its curve;
//   2. restoresBeforeDrag: the controller copies the curve as a snapshot;
//   3. setModifiers(shift, option);
//   4. the hit: setPointIndex, setSegment, or setHandle (side 2 in, 3 out, 4 morph vector);
//   5. mouseDown, snapped only when snapsOnDown;
//   6. each movement: axis lock (honoursAxisLock), the snapshot restored (restoresBeforeDrag),
//      mouseDrag (snapped when snapsOnDown or snapsOnDrag), dragDelta, the curve's sanitize;
//   7. release without drag and completesOnClick: sanitize only; otherwise axis lock, mouseUp
//      (never snapped), sanitize.
// The answers of mouseDown, mouseDrag, mouseUp and dragDelta do not stop a gesture.

#include "KT_Rect.h"
#include "KT_Vec.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace UnoSpline {
struct Array;
}

/** What a mouse position can be over; the controller keeps one tool per code. */
enum HitCode : int {
    HitCode_Point = 0,
    HitCode_Segment = 1,
    HitCode_Handle = 2,
    HitCode_MorphVector = 3,
    HitCode_Background = 4,
    HitCode_Region = 5,
};

class Abstract_UNO_Edit {
public:
    virtual ~Abstract_UNO_Edit() = default;

    /** The cursor name and hint for one hit code; a code the tool does not serve gives the default cursor
        (KT_Cursor::defaultName) and null. [main] */
    virtual const char* getHint(int hitCode, std::string& cursorName);
    /** Whether the controller applies its axis lock to drag and mouse-up positions. */
    virtual bool honoursAxisLock() { return true; }
    /** Whether every drag step starts from the curve as it was at mouse-down. */
    virtual bool restoresBeforeDrag() { return true; }
    /** Stores the gesture's Shift and Option modifiers; called once before mouseDown. */
    virtual void setModifiers(bool shiftDown, bool optionDown);
    /** The gesture starts; answers whether the tool took it. */
    virtual bool mouseDown(vec2 position) = 0;
    /** The mouse moved; answers whether anything changed. */
    virtual bool mouseDrag(vec2 position) = 0;
    /** The gesture ends. */
    virtual bool mouseUp(vec2 position) = 0;
    /** Movement since mouse-down in mouse-travel units (view pixels / travel), y upwards, a locked axis 0. */
    virtual bool dragDelta(float dx, float dy);
    /** Asked on a release without drag: true ends the gesture with the clean-up only (no mouseUp). */
    virtual bool completesOnClick() { return false; }
    /** Whether the tool's action is available at the position. */
    virtual bool isEnabled(vec2 position);
    virtual void setPointIndex(int index);
    virtual void setSegment(int segmentStart, int segmentEnd, float segmentT);
    virtual void setHandle(int index, int which);
    /** The selection rectangle being dragged (curve coordinates), while it is not empty. */
    virtual bool getSelectionRect(KT_Rect& out);
    virtual bool snapsOnDown() { return false; }
    virtual bool snapsOnDrag() { return false; }

    UnoSpline::Array* curve = nullptr; // not owned; set by the controller before every gesture
    bool shift = false;
    bool option = false;
};

/** Tools by hit code for one tool mode; null entries do nothing. The entries are kept in the order point,
    segment, background, handle, morph vector, region (hit codes 0, 1, 4, 2, 3, 5). */
struct ToolSet {
    Abstract_UNO_Edit* entries[6] = {};

    /** The entry that holds the tool for a hit code; -1 for an unknown code. */
    static int entryOf(int hitCode);
    /** The tool for a hit code; null for none or an unknown code. */
    Abstract_UNO_Edit* toolFor(int hitCode) const;
    void setTool(int hitCode, Abstract_UNO_Edit* tool);
};

/** The result of one hit test (see computeMouseParameters). */
struct MouseParameters {
    bool hitPoint = false;
    bool hitHandle = false;
    bool hitSegment = false;
    bool hitMorphVector = false;
    bool hitBackground = false;
    bool hitRegion = false;
    int32_t pointIndex = -1;
    int32_t handleIndex = -1;
    int32_t handleSide = 0; // 2 in handle, 3 out handle
    int32_t segmentStart = -1;
    int32_t segmentEnd = -1;
    float segmentT = 0;
    int32_t morphVectorIndex = -1;
    vec2 hitPosition;       // view position of the point, handle or morph vector found last
    int32_t regionCode = 0; // 8 loop start, 9 loop end, 10 loop body
};

namespace UNO_EditSupport {

inline bool isFinite(vec2 p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

/** Selection edit of one point: 0 select, 1 toggle, 2 deselect; clearing also clears the segment flag. On a
    closed curve the first and the last point stand for one place, so each takes what the other takes. */
void applySelectOp(UnoSpline::Array& curve, int index, int op);
/** Clears the selection and segment-selection flags of every point. */
void deselectAll(UnoSpline::Array& curve);
/** Sets the segment flag of each point but the last when it and the next point are both selected. */
void refreshSegmentFlags(UnoSpline::Array& curve);
/** The number of points carrying PointFlag_Selected. */
int countSelected(const UnoSpline::Array& curve);
/** Largest x of all points minus the first point's x; 0 for fewer than two points. */
float xSpan(const UnoSpline::Array& curve);

} // namespace UNO_EditSupport
