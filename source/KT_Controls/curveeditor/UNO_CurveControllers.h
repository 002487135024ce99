#pragma once
// The curve controllers. The editor view forwards every mouse, key, palette and
// menu event to its current controller, which turns it into an edit-tool
// gesture on the right curve: it hit-tests the mouse, picks the tool its tool
// mode assigns to the hit, keeps the mouse-down snapshot that makes drags
// repeatable, snaps to the grid, tracks the hover, answers cursors, hints and
// value texts, runs one-shot commands by tool code or shortcut key and draws
// its curves through the shared painters. Main thread only.

#include "UNO_CurveDisplay.h"
#include "UNO_CurvePainters.h"
#include "UNO_Edit.h"
#include "UNO_ExpoFormTool.h"
#include "UNO_HandleTools.h"
#include "UNO_Paint_Tool.h"
#include "UNO_PointTools.h"
#include "UNO_ProcessorTools.h"
#include "UNO_SegmentTools.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class Abstract_UNO_Grid;
class KT_Colour;
class KT_Context;
class KT_Graphic;
class KT_ViewMan;
class UNO_Function_Tool;
struct UNO_SharedTools;

/** The palette flags a controller sets for one palette item (the palette's own record carries more). */
struct UNO_PaletteItemState {
    int32_t id = 0;
    bool stateful = false;
    bool enabled = false;
    bool active = false;
    int32_t value = 0; // the item's number (a choice or a percentage) where the controller sets one
};

/** One answer of getCursors: the hint text, the cursor number and the cursor's name. */
struct UNO_CursorHint {
    std::string hint;
    int32_t cursor = 0;
    std::string cursorName;
};

class UNO_Curve_BaseController {
public:
    /** viewManager (may be null: commands then use sessions of their own) opens the clipboard sessions. */
    explicit UNO_Curve_BaseController(KT_ViewMan* viewManager);
    virtual ~UNO_Curve_BaseController();
    UNO_Curve_BaseController(const UNO_Curve_BaseController&) = delete;
    UNO_Curve_BaseController& operator=(const UNO_Curve_BaseController&) = delete;

    /** Takes the view's colours (slot i, or the view manager's named fallback) before each draw. */
    virtual void setupColours(KT_ViewMan* viewManager, KT_Colour* const* viewColours, int colourCount);
    /** Places the controller's displays on the view rect and the visible range. */
    virtual void attach(const KT_Rect& rect, UnoSpline::Array* editCurve, UnoSpline::Array* morphTarget,
                        float visibleStart, float visibleEnd);
    /** The tool set of the current tool mode into out; answers the display the position belongs to. */
    virtual CurveDisplay* getToolSet(vec2 viewPosition, ToolSet& out);
    /** The base records the position and its hit and offers no menu (false). */
    virtual bool collectContextMenu(vec2 viewPosition, std::vector<int>& codes, std::map<int, std::string>& names);
    /** Starts the gesture the hit asks for; false (and no active tool) when nothing starts. */
    virtual bool mouseDown(vec2 viewPosition, bool shift, bool control, bool option);
    /** One drag step of the active tool: axis lock, snapshot, tool drag with the movement in travel units. */
    virtual void mouseDrag(vec2 viewPosition, float dx, float dy);
    /** Ends the gesture; the hit is forgotten. */
    virtual void mouseUp(vec2 viewPosition, bool dragged);
    virtual bool acceptsDoubleClick() { return true; }
    /** Removes an inner point, or adds one where the background was double-clicked. */
    virtual void doubleClick(vec2 viewPosition);
    /** Tracks what lies under the mouse; answers whether the view should redraw. */
    virtual bool mouseMoved(vec2 viewPosition, vec2& hoverPosition);
    /** The base has no keys. */
    virtual bool handleKeyEvent(int, int) { return false; }
    virtual void drawOverlay(KT_Context&) {}
    /** Codes above 127 answer true. A tool mode becomes current (value != 0; 25 to 27 set the axis lock); an
        operation runs at the last context click. False for an operation without a display or curve, and for
        a code that is neither. */
    virtual bool handleToolCode(int code, int value);
    /** Tool modes stateful, enabled, active when current; operations enabled. */
    virtual void updatePaletteItems(std::vector<UNO_PaletteItemState>& items);
    /** Whether a code is available (value 1: its operation's condition at the last context click). Without a
        display an operation answers false. */
    virtual bool isToolCodeActive(int code, int value);
    /** The value hint when one is set (label and value, each at most 64 bytes with the terminator). */
    virtual bool getValueHint(char* label, char* value);
    /** The cursor of the tool that would serve the hit at the position (at most one hint). */
    virtual const std::vector<UNO_CursorHint>& getCursors(vec2 viewPosition);
    /** The curve the edit tools and commands work on: the current display's. */
    virtual UnoSpline::Array* getEditedCurve();
    virtual UnoSpline::Array* getCurrentAudibleCurve() { return getEditedCurve(); }
    virtual UnoSpline::Array* getCurveAt(vec2 viewPosition);
    virtual int getGuideIndex() { return -1; }
    int getToolCode() const { return toolCode; }
    void setActiveTool(Abstract_UNO_Edit* tool) { activeTool = tool; }
    Abstract_UNO_Edit* getActiveTool() const { return activeTool; }
    void setGrid(Abstract_UNO_Grid* g) { grid = g; }
    /** Sorts the points (renumbered) and sets the segment flag where a point and the next are selected. */
    void refreshSegmentFlags(UnoSpline::Array* curve);

    /** Registers the flips, copy, copy as SVG and paste; a later registration under a code replaces the tool. */
    virtual void setupToolChains();
    /** Stores the tool under its code (replacing and deleting an earlier one); the stored tool. */
    UNO_Function_Tool* addOperation(int code, std::unique_ptr<UNO_Function_Tool> tool);
    UNO_Function_Tool* findOperation(int code) const;
    /** The value hint of a point: "Point" and its x|y (through the grid; a whole unit as "%d.%f|%f"), y
        clamped to 0..1 and a negative x read as 0; plain "%f|%f" when plain is set. */
    void setPointValueHint(vec2 position, bool plain = false);

    float drawProperties[14] = { 10, 2, 3, 8, 90, 4, 0, 0, 0, 0, 12, 0, 12, 6 };
    KT_Graphic* loopHandleGraphics[2] = {};
    UnoSpline::Array* hoverCurve = nullptr;
    int32_t hoverIndex = -1;
    int32_t hoverSegmentStart = -1;
    int32_t hoverSegmentEnd = -1;
    int32_t hoverKind = 0; // 1 point, 2 in handle, 3 out handle, 4 morph vector, 5 segment, 8-10 loop region
    char valueLabel[64] = {};
    char valueText[64] = {};
    std::vector<UNO_CursorHint> cursorHints;
    CurveDisplay* currentDisplay = nullptr; // not owned
    Abstract_UNO_Edit* activeTool = nullptr;
    Abstract_UNO_Grid* grid = nullptr;      // not owned; may be null
    MouseParameters mouseParams;            // the last mouse-down, drag or hover hit
    MouseParameters contextParams;          // the last context click; operations act on it
    vec2 downPosition;                      // view position of the last mouse-down or context click
    bool segmentDrag = false;
    bool snapX = true, snapY = true;
    bool allowX = true, allowY = true;
    UnoSpline::Array snapshot;
    UNO_SharedTools* sharedTools = nullptr; // not owned
    std::map<int, ToolSet> toolModes;
    std::map<int, std::unique_ptr<UNO_Function_Tool>> operations;
    int32_t toolCode = 0;
    KT_ViewMan* viewManager = nullptr; // not owned

    // The drawing properties the displays take their loop-band metrics from.
    enum DrawProperty : int {
        Prop_RegionSize = 10,
        Prop_RegionOffset = 11,
        Prop_RegionHandleWidth = 12,
        Prop_RegionHandleSpread = 13,
    };

protected:
    /** The colour port when the skin set it, else the view manager's built-in colour of that name. */
    KT_Colour* pickColour(KT_Colour* const* slots, int count, int slot, const char* name) const;
    /** The colours of a style that follow the editor's colour ports (Line, LineSelect, LineHilite, Background,
        Dot, DotSelect, Knots, Grid, GridThick, GridBand, RegionBack, RegionSelect, RegionLine), with their
        built-in fallbacks; a missing GridThick takes the grid colour, a missing GridBand GridThick's. */
    void setupStyleColours(UNO_DrawStyle& style, KT_Colour* const* slots, int count) const;
    /** The position in curve units on the current display, and (with a grid) its snapped form: each axis
        moves to the grid only within 5 view pixels. */
    void curvePositions(vec2 viewPosition, vec2& unsnapped, vec2& snapped) const;
    /** Hands the tool the edited curve and the last context hit. */
    void prepareOperation(Abstract_UNO_Edit& tool);
    /** The part of handleToolCode and isToolCodeActive for tool modes (true when the code is one). */
    bool selectToolMode(int code, int value);
    /** The axis lock on a drag or release position of the active tool. */
    void applyAxisLock(vec2& viewPosition, float* dx, float* dy) const;
    /** Deselects the point or every point, with the closed-curve rule. */
    static void deselect(UnoSpline::Array& curve, int index);
};

class UNO_Curve_EditController : public UNO_Curve_BaseController {
public:
    explicit UNO_Curve_EditController(KT_ViewMan* viewManager);

    /** The colours of both painter blocks; the first call also sets up the tool chains and selects the arrow
        tool. */
    void setupColours(KT_ViewMan* viewManager, KT_Colour* const* viewColours, int colourCount) override;
    void attach(const KT_Rect& rect, UnoSpline::Array* editCurve, UnoSpline::Array* morphTarget, float visibleStart,
                float visibleEnd) override;
    /** The current mode's set with the handle tool (while handles are shown) and the region tool (on an
        envelope); answers the edited display. */
    CurveDisplay* getToolSet(vec2 viewPosition, ToolSet& out) override;
    /** The context list: loop, guide, copy and paste entries by the situation, then the curve commands. */
    bool collectContextMenu(vec2 viewPosition, std::vector<int>& codes, std::map<int, std::string>& names) override;
    /** Operations by shortcut, then Escape, "+" and "-" nudges and the guide keys "g", "G". */
    bool handleKeyEvent(int key, int modifiers) override;
    /** Background, curves, grid, segments, hover marks and the selection rectangle. */
    void drawOverlay(KT_Context& context) override;
    /** The base part, then grid snapping, guides, handles, the arrow tool's curvature and closing; true. */
    bool handleToolCode(int code, int value) override;
    void updatePaletteItems(std::vector<UNO_PaletteItemState>& items) override;
    /** The edited guide while guides are edited, else the edit curve. */
    UnoSpline::Array* getEditedCurve() override;
    UnoSpline::Array* getCurrentAudibleCurve() override { return curveDisplay.curve; }
    int getGuideIndex() override { return guideVisible ? guideIndex : -1; }
    /** The value hint "%f|%f" of the only selected point of the edited curve. */
    void showSelectedPointValue();

    /** Registers the base's commands, the edit commands and the tool modes. */
    void setupToolChains() override;
    /** What the guide operations change: the main curve while the guide is edited, else the current guide. */
    UnoSpline::Array* otherCurve();
    /** The context-menu text of a guide operation (it names the curve that changes); null for other codes. */
    const char* guideOperationText(int code) const;
    /** The shown guide at guideIndex (0..2); null when none. */
    UnoSpline::Array* currentGuide() const;
    /** guideDisplay while the guide is shown and edited, else curveDisplay. */
    CurveDisplay& editedDisplay();

    bool coloursReady = false;
    UnoSpline::Array* guides[3] = {}; // not owned; the guides the view offers
    CurveDisplay curveDisplay;
    CurveDisplay guideDisplay;
    UNO_DrawStyle curveStyle; // the edited curve and its hover marks
    UNO_DrawStyle guideStyle;
    KT_Colour* colourTable[4] = {}; // curve colour, guide 1 to 3 colours
    KT_Colour* backgroundColour = nullptr;

    UNO_Paint_Tool paintTool;
    UNO_PointHandle_Tool pointHandleTool;
    UNO_HandleRotate_Tool handleRotateTool;
    UNO_Segment_L_Tool segmentL;
    UNO_Segment_Lpointy_Tool segmentLpointy;
    UNO_Segment_Lsharp_Tool segmentLsharp;
    UNO_Segment_Ssharp_Tool segmentSsharp;
    UNO_Segment_S_Tool segmentS;
    UNO_Segment_Q_Tool segmentQ;
    UNO_Segment_Cut_Tool segmentCut;
    UNO_PointAdd_Tool pointAddTool;
    UNO_ScaleTool scaleTool;
    UNO_LinWarpTool linWarpTool;
    UNO_WarpTool warpTool;
    UNO_ExpLogWarpTool expLogWarpTool;
    UNO_MultiplyTool multiplyTool;
    UNO_ExpoFormTool expoFormTool;
    UNO_RotateTool rotateTool;
    UNO_PinchTool pinchTool;
    UNO_pointSplitTool pointSplitTool;

    float unitRect[4] = { 0, 0, 1, 1 };
    bool showHandles = false;
    bool guideVisible = false;
    bool editGuide = false;
    int32_t guideIndex = 0;
    Abstract_UNO_Edit* handleTool = &pointHandleTool;
    Abstract_UNO_Edit* regionTool = nullptr;

private:
    /** The curve painter's colour follows the edited guide; the guide display shows the current guide. */
    void guideChanged();
    void showGuide(int index);
};
