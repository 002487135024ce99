#pragma once
// The drawing functions the curve controllers share: the loop band with its
// handles, a curve as Bezier segments clipped to the view, the grid with bands
// and labels, and the points with loop marks, handles and hover rings. Each
// draws one CurveDisplay on a context with the colours and sizes of a style.
// A curve whose points all share one x has no place on screen: nothing of it
// is drawn. Main thread only.

class KT_Colour;
class KT_Context;
class KT_Graphic;
class Abstract_UNO_Grid;
struct CurveDisplay;

/** Colours (null: that part is skipped, or the fallback named below) and sizes of one controller's drawing. */
struct UNO_DrawStyle {
    KT_Colour* line = nullptr;         // curve segments
    KT_Colour* lineSelected = nullptr; // segments with both ends selected
    KT_Colour* lineHover = nullptr;    // the hovered segment
    KT_Colour* background = nullptr;
    float lineWidth = 2;
    KT_Colour* dot = nullptr;
    KT_Colour* dotHover = nullptr;    // morph-vector lines
    KT_Colour* dotSelected = nullptr; // selected points
    KT_Colour* knots = nullptr;       // handle lines and circles
    KT_Colour* grid = nullptr;        // thin and horizontal lines
    KT_Colour* gridThick = nullptr;   // major vertical lines
    KT_Colour* gridBand = nullptr;    // bands above and below the grid
    KT_Colour* gridLabel = nullptr;
    KT_Colour* regionBack = nullptr;   // loop band and handles
    KT_Colour* regionSelect = nullptr; // ... while their loop point is selected
    KT_Colour* regionLine = nullptr;   // vertical lines at the loop points
    KT_Graphic* loopHandleL = nullptr;
    KT_Graphic* loopHandleR = nullptr;
    float dotRadius = 3;
    bool drawPoints = true;
    bool markSelection = true;
    bool drawHandles = true;
    float labelSize = 9;
    float labelX = 2;
    float labelY = 0;
    int labelAlignment = 0;
    float lineOverflow = 0; // negative lengthens vertical grid lines above the view, positive below
    float bandTop = 0;
    float bandBottom = 0;
    float regionSize = 0;
    float regionOffset = 0;
    float regionHandleWidth = 0;
    float handleOffset = 0;
};

namespace UNO_CurvePainters {

/** The loop band (only with both handle graphics and a loop of some length) and both loop handles, when the
    curve is an envelope. */
void drawLoopRegion(const UNO_DrawStyle& style, KT_Context& context, const CurveDisplay& view);
/** One loop handle at curve x, shifted by shift pixels: its vertical line (with a line colour) and its
    graphic, else its filled rectangle; nothing outside the view. */
void drawLoopHandle(const UNO_DrawStyle& style, KT_Context& context, const CurveDisplay& view, KT_Colour* lineColour,
                    KT_Colour* fillColour, KT_Graphic* graphic, float x, float shift);
/** The curve's segments in x order, clipped at both view edges, stroked in batches of one colour: normal,
    selected (both ends selected) or hovered (the segment hoverStart -> hoverEnd by unsorted indexes). */
void drawCurveSegments(const UNO_DrawStyle& style, KT_Context& context, const CurveDisplay& view, int hoverStart,
                       int hoverEnd);
/** The grid's bands, vertical lines (thin ones left out where lines crowd closer than 5 pixels), labels
    (where 30 pixels separate drawn lines) and horizontal lines. Without a grid colour: a log line only. */
void drawGrid(const UNO_DrawStyle& style, KT_Context& context, const CurveDisplay& view, Abstract_UNO_Grid& grid);
/** Points in x order: handles of selected points, dots, loop darts and diamonds, the hover ring (hoverIndex is
    the x-order position for a point, the unsorted index for a handle). */
void drawPoints(const UNO_DrawStyle& style, KT_Context& context, const CurveDisplay& view, int hoverIndex,
                int hoverKind);

} // namespace UNO_CurvePainters
