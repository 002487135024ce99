#pragma once
// The morph controller: the edit curve in the upper half of the editor, its
// morph target in the lower half and between them the morph of the one into
// the other at the current position, with the point matches of the chosen morph
// logic drawn as lines. Dragging in empty space moves the morph position; the
// morph-vector tool attaches explicit target positions to edit-curve points.
// The morph type and both ease values live in the edit curve's tail, so they
// travel with it. Main thread only.

#include "KT_UnorderedSpline_Morphing.h"
#include "UNO_CurveControllers.h"

#include <memory>

/** Attaches, moves and removes the morph vector of one edit-curve point (flag 4 and its MV pair). Positions
    are clamped into the curve's box: x 0..x extent, y 0..1. */
class UNO_MorphVector_Tool : public Abstract_UNO_Edit {
public:
    const char* getHint(int hitCode, std::string& cursorName) override;
    bool restoresBeforeDrag() override { return false; }
    bool mouseDown(vec2 position) override;
    bool mouseDrag(vec2 position) override;
    /** A vector released on its own point is removed (true); any other stays (false). */
    bool mouseUp(vec2 position) override;
    /** A release without drag removes the point's vector. */
    bool completesOnClick() override;
    void setHandle(int index, int which) override;

    int index = -1;

private:
    bool validIndex() const;
    void moveVector(vec2 position);
};

/** The ease values of a curve by their palette names: "ease out" is the first control point's x of the
    morph-position easing (the float at offset 9288), "ease in" the second's distance from 1 (offset 9292). */
namespace UNO_MorphEase {
inline float& easeOut(UnoSpline::Array& c) { return c.morphEaseIn; }
inline float& easeIn(UnoSpline::Array& c) { return c.morphEaseOut; }
} // namespace UNO_MorphEase

class UNO_Curve_MorphController : public UNO_Curve_BaseController {
public:
    explicit UNO_Curve_MorphController(KT_ViewMan* viewManager);
    ~UNO_Curve_MorphController() override;

    void setupColours(KT_ViewMan* viewManager, KT_Colour* const* viewColours, int colourCount) override;
    /** The three frames: edit curve on top, target below, the result between them by the morph position. */
    void attach(const KT_Rect& rect, UnoSpline::Array* editCurve, UnoSpline::Array* morphTarget, float visibleStart,
                float visibleEnd) override;
    /** Above the target frame: the edit view with the whole tool set; below: the target view with the point
        tool only. */
    CurveDisplay* getToolSet(vec2 viewPosition, ToolSet& out) override;
    /** Clears the result's selection; Copy and CopySVG. */
    bool collectContextMenu(vec2 viewPosition, std::vector<int>& codes, std::map<int, std::string>& names) override;
    /** Clears the selection of both curves, then the base press; always handled. */
    bool mouseDown(vec2 viewPosition, bool shift, bool control, bool option) override;
    /** Without an active tool the drag moves the morph position: downward travel since the press, 0..1. */
    void mouseDrag(vec2 viewPosition, float dx, float dy) override;
    void drawOverlay(KT_Context& context) override;
    /** Copy copies the result; the morph type (0..4) and the ease values (value / 100) go to the edit curve. */
    bool handleToolCode(int code, int value) override;
    void updatePaletteItems(std::vector<UNO_PaletteItemState>& items) override;
    UnoSpline::Array* getEditedCurve() override { return &result; }
    UnoSpline::Array* getCurrentAudibleCurve() override { return &result; }

    /** The correspondence lines of the prepared logic, wider at a hovered point. */
    void drawMatches(KT_Context& context, int editHover, int targetHover);
    /** The current logic's morph at the position into result. */
    void computeMorphResult(float position);
    /** Line, dot and (when hovered) ring of every morph vector of the view's curve. */
    static void drawMorphVectors(const UNO_DrawStyle& style, KT_Context& context, const CurveDisplay& view,
                                 int hoverIndex, int hoverKind);
    /** The logic for a morph type 0..4; null for another. */
    UnoSpline::UNO_MorphLogic* logicFor(int morphType) const;

    CurveDisplay editView;
    CurveDisplay targetView;
    CurveDisplay resultView;
    UNO_DrawStyle shadowStyle;
    UNO_DrawStyle resultStyle;
    std::unique_ptr<UnoSpline::UNO_MorphLogic::morphData> morphData; // large: on the heap
    UnoSpline::Crossfade_Morph crossfade;
    UnoSpline::PointByPoint_Morph pointByPoint;
    UnoSpline::ClosestXY_Morph closestXY;
    UnoSpline::ClosestX_Morph closestX;
    UnoSpline::PeaksAndValleys_Morph peaksAndValleys;
    UnoSpline::UNO_MorphLogic* currentLogic = nullptr;
    UNO_MorphVector_Tool morphVectorTool;
    UnoSpline::Array result;
    float position = 0;
    bool initialised = false;
    bool logicFailed = false; // the last paint's logic could not match the curves: no matches, no result
};
