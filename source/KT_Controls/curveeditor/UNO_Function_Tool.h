#pragma once
// A one-shot curve command wrapped as an edit tool: it does its whole work on
// mouse-down, on the whole curve, on the clicked point or the selection, or once
// for every run of selected points. The controllers keep these tools by tool
// code and run them from the palette, the context menu and shortcut keys.
// Main thread only.

#include "UNO_Edit.h"

#include <functional>

class iUNO_FunctionTool : public Abstract_UNO_Edit {
public:
    using Function = std::function<void(UnoSpline::Array*)>;
    using Condition = std::function<bool(UnoSpline::Array*)>;

    /** Calls the function on the curve when both are set. */
    virtual void runFunction();
    /** The condition on the curve; true when there is none. */
    virtual bool checkFunction();

    Function function;
    Condition condition;
};

class UNO_Function_Tool : public iUNO_FunctionTool {
public:
    enum RunMode : int {
        RunMode_WholeCurve = 0,
        RunMode_PointOrSelection = 1, // the clicked point alone when it is unselected, else the selection
        RunMode_EachRun = 2,          // once per run of selected points, the working range set to the run
    };
    /** Shortcut modifier bits, compared for equality with the event's. */
    enum Modifier : int { Mod_Shift = 1, Mod_Control = 2, Mod_Option = 4, Mod_Command = 8 };

    UNO_Function_Tool(int runMode, Function function, Condition condition);
    UNO_Function_Tool(int runMode, Function function, int keyCode, int keyModifiers);
    UNO_Function_Tool(int runMode, Function function, Condition condition, int keyCode, int keyModifiers);

    /** Runs the function by run mode; afterwards the points are sorted and renumbered and both indices are -1.
        The position is not used. */
    bool mouseDown(vec2 position) override;
    bool mouseDrag(vec2) override { return false; }
    bool mouseUp(vec2) override { return false; }
    /** The condition (true when there is none). */
    bool isEnabled(vec2 position) override;
    /** Logs "setDraggedPoint %d"; the second index becomes -1. */
    void setPointIndex(int index) override;
    /** The segment's two end points; for a command from the context menu the left one is the clicked point. */
    void setSegment(int segmentStart, int segmentEnd, float segmentT) override;

    /** Whether the key and the exact modifier mask are this tool's shortcut (a tool without one never matches). */
    bool matchesKey(int key, int modifiers) const { return keyCode != 0 && key == keyCode && modifiers == keyModifiers; }

    int draggedPoint = -1;
    int draggedPoint2 = -1;
    int runMode = RunMode_WholeCurve;
    int keyCode = 0;
    int keyModifiers = 0;

private:
    void runForClickedPoint(int index);
};
