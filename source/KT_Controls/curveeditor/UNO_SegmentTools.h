#pragma once
// The tools that act on the segment under the mouse: six shaping tools that set
// the segment's two inner handles from one shape value a vertical drag changes
// (a click straightens the segment), and the cut tool that splits a segment at
// the clicked position without changing the curve's shape. Main thread only.

#include "UNO_Edit.h"

/** A shaping tool: the out handle of the segment's start point and the in handle of its end point follow one
    shape value. When both ends of the clicked segment are selected, every selected segment gets the handles. */
class UNO_Segment_Standard_Tool : public Abstract_UNO_Edit {
public:
    bool honoursAxisLock() override { return false; }
    bool restoresBeforeDrag() override { return true; }
    void setSegment(int start, int end, float t) override;
    /** Takes the shape value of the segment as it is and applies it once; false for a segment that is not
        on the curve. */
    bool mouseDown(vec2 position) override;
    bool mouseDrag(vec2) override { return false; }
    bool mouseUp(vec2) override { return false; }
    /** Upwards always bows the segment upwards: one travel unit changes the shape value by 1. */
    bool dragDelta(float dx, float dy) override;
    /** Straightens the clicked segment (or, with both its ends selected, every segment between two
        neighbouring selected points); answers true. */
    bool completesOnClick() override;

    /** Sets the handle pair on the clicked segment, or on every selected segment (neighbours by x) when both
        its ends are selected. */
    void applyHandles(vec2 outHandle, vec2 inHandle);

    int32_t segmentStart = 0;
    int32_t segmentEnd = 0;
    float startShape = 0;

protected:
    bool validSegment() const;
    /** The shape value of handles (ox, oy) and (ix, iy). */
    virtual float shapeOf(vec2 out, vec2 in) const = 0;
    /** The handles for a value inside the tool's range. */
    virtual void handlesFor(float a, vec2& out, vec2& in) const = 0;
    virtual float rangeLow() const { return 0.0f; }
    virtual float rangeHigh() const { return 1.0f; }
    /** Hint and cursor of the segment hit code. */
    const char* segmentHint(int hitCode, std::string& cursorName, const char* cursor, const char* hint);
};

class UNO_Segment_L_Tool : public UNO_Segment_Standard_Tool {
public:
    const char* getHint(int hitCode, std::string& cursorName) override;

protected:
    /** 0.5 for handles on the diagonal; stored unclamped. */
    float shapeOf(vec2 out, vec2 in) const override;
    void handlesFor(float a, vec2& out, vec2& in) const override;
};

class UNO_Segment_Lpointy_Tool : public UNO_Segment_Standard_Tool {
public:
    const char* getHint(int hitCode, std::string& cursorName) override;

protected:
    float shapeOf(vec2 out, vec2 in) const override;
    void handlesFor(float a, vec2& out, vec2& in) const override;
    float rangeLow() const override { return -1.0f; }
};

class UNO_Segment_Lsharp_Tool : public UNO_Segment_Standard_Tool {
public:
    const char* getHint(int hitCode, std::string& cursorName) override;

protected:
    float shapeOf(vec2 out, vec2 in) const override;
    void handlesFor(float a, vec2& out, vec2& in) const override;
    float rangeLow() const override { return -1.0f; }
};

class UNO_Segment_Ssharp_Tool : public UNO_Segment_Standard_Tool {
public:
    const char* getHint(int hitCode, std::string& cursorName) override;

protected:
    float shapeOf(vec2 out, vec2 in) const override;
    void handlesFor(float a, vec2& out, vec2& in) const override;
    float rangeLow() const override { return -1.0f; }
};

class UNO_Segment_S_Tool : public UNO_Segment_Standard_Tool {
public:
    const char* getHint(int hitCode, std::string& cursorName) override;

protected:
    float shapeOf(vec2 out, vec2 in) const override;
    void handlesFor(float a, vec2& out, vec2& in) const override;
};

/** A quadric bow: both handles at one point, x by horizontal and y by vertical drag. */
class UNO_Segment_Q_Tool : public UNO_Segment_Standard_Tool {
public:
    const char* getHint(int hitCode, std::string& cursorName) override;
    bool mouseDown(vec2 position) override;
    bool dragDelta(float dx, float dy) override;

    float startShapeY = 0;

protected:
    float shapeOf(vec2 out, vec2 in) const override;
    void handlesFor(float a, vec2& out, vec2& in) const override;
};

/** Splits the clicked segment at its parameter into two with a new, unselected point; the shape stays. */
class UNO_Segment_Cut_Tool : public Abstract_UNO_Edit {
public:
    const char* getHint(int hitCode, std::string& cursorName) override;
    bool honoursAxisLock() override { return false; }
    bool restoresBeforeDrag() override { return false; }
    bool snapsOnDown() override { return true; }
    void setSegment(int start, int end, float t) override;
    /** De Casteljau at segmentT in single precision; false for a segment not on the curve or a full curve. */
    bool mouseDown(vec2 position) override;
    bool mouseDrag(vec2) override { return false; }
    bool mouseUp(vec2) override { return false; }

    int32_t segmentStart = 0;
    int32_t segmentEnd = 0;
    float segmentT = 0;
};
