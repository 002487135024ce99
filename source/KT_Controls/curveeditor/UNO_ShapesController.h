#pragma once
// The shapes controller: the edit curve over the editor's grid, filled cell by
// cell. The place tool stretches one of twelve stored shapes over the grid
// cells a drag covers; the grid-move-Y tool lifts or lowers everything inside
// grid columns; the grid-step tool draws horizontal lines at grid levels.
// Every drag step starts again from the curve as it was at the press, so a
// drag shows only the result for the current cell block. Main thread only.

#include "UNO_CurveControllers.h"

#include <vector>

/** The base of the grid tools: the press, the cell block the gesture covers (snapped to grid lines and clipped
    to the curve's working range) and the drag directions. Positions are in curve units. */
class UNO_Grid_Based_Tool : public Abstract_UNO_Edit {
public:
    bool mouseDown(vec2 position) override;
    bool mouseDrag(vec2 position) override;
    /** Ends the highlight. */
    bool mouseUp(vec2 position) override;
    /** The cell block while its width and height are both above 0. */
    bool getSelectionRect(KT_Rect& out) override;
    /** The tool's edit for the current cell block. */
    virtual void apply(vec2 position) = 0;
    void setGrid(Abstract_UNO_Grid* g) { grid = g; }

    /** The smallest block of grid cells that holds both points, clipped to area and to y 0..1; a block outside
        the area has width and height 0. A point on a line belongs to the cell left of or below it. */
    KT_Rect snapToCells(vec2 a, vec2 b) const;

    Abstract_UNO_Grid* grid = nullptr; // not owned
    vec2 press;
    KT_Rect cell { 0, 0, 0, 0 };
    KT_Rect area { 0, 0, 0, 0 };
    bool dragDown = false;
    bool dragLeft = false;
};

class UNO_Place_A_Shape_Tool : public UNO_Grid_Based_Tool {
public:
    const char* getHint(int hitCode, std::string& cursorName) override;
    /** Stretches a copy of the shape over the cell block (turned by the drag directions while autoFlip is
        set) and puts it in place of that part of the curve. */
    void apply(vec2 position) override;

    const UnoSpline::Array* shape = nullptr; // one of the controller's shapes; null until one is chosen
    bool autoFlip = true;
};

class UNO_Grid_Move_Y_Tool : public UNO_Grid_Based_Tool {
public:
    const char* getHint(int hitCode, std::string& cursorName) override;
    /** Moves the curve between the block's column edges up or down by the drag height, with jumps at both
        edges. */
    void apply(vec2 position) override;
};

class UNO_Grid_Step_Tool : public UNO_Grid_Based_Tool {
public:
    const char* getHint(int hitCode, std::string& cursorName) override;
    /** A horizontal line at the nearer grid level of the pointer's row over the columns of the drag. */
    void apply(vec2 position) override;
};

/** Appends the tool's hint for the hit kind (text, code, cursor name); a missing tool or hint appends nothing. */
void appendToolHint(Abstract_UNO_Edit* tool, int hitKind, int code, std::vector<UNO_CursorHint>& hints);

class UNO_Shapes_EditController : public UNO_Curve_BaseController {
public:
    /** The twelve built-in shapes as curve texts, in palette order. */
    static const char* const kShapeTexts[12];

    explicit UNO_Shapes_EditController(KT_ViewMan* viewManager);

    /** The colours; the first call also registers the tools, loads the shapes and selects shape 1. */
    void setupColours(KT_ViewMan* viewManager, KT_Colour* const* viewColours, int colourCount) override;
    /** The view on the rect; the controller's grid goes to the three tools. */
    void attach(const KT_Rect& rect, UnoSpline::Array* editCurve, UnoSpline::Array* morphTarget, float visibleStart,
                float visibleEnd) override;
    /** The current mode's tool set; the view for every position. */
    CurveDisplay* getToolSet(vec2 viewPosition, ToolSet& out) override;
    /** Clears the edit curve's selection; Copy, CopySVG, Paste, a separator, FlipX, FlipY. */
    bool collectContextMenu(vec2 viewPosition, std::vector<int>& codes, std::map<int, std::string>& names) override;
    /** Background, loop region, grid, curve and the highlight of the cells a drag covers; no points. */
    void drawOverlay(KT_Context& context) override;
    /** The base part, then shape choice, auto flip and the stored shapes' flips; true. */
    bool handleToolCode(int code, int value) override;
    void updatePaletteItems(std::vector<UNO_PaletteItemState>& items) override;
    UnoSpline::Array* getEditedCurve() override { return view.curve; }
    UnoSpline::Array* getCurrentAudibleCurve() override { return view.curve; }

    CurveDisplay view;
    UNO_DrawStyle style;
    std::vector<UnoSpline::Array> shapes;
    UNO_Place_A_Shape_Tool placeTool;
    UNO_Grid_Move_Y_Tool gridMoveYTool;
    UNO_Grid_Step_Tool gridStepTool;
    bool initialised = false;
    bool iconsOutdated = false; // the editor rebuilds the shape icons while set
    bool shapesFlippedX = false;
    bool shapesFlippedY = false;

private:
    void setupTools();
};
