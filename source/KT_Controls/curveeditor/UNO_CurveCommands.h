#pragma once
// The one-shot curve commands the controllers register as function tools. Each
// acts on one curve in place (null does nothing); the working range and the
// point flags say what it acts on. Main thread only.

namespace UnoSpline {
struct Array;
}
class Abstract_UNO_Grid;
class KT_ViewMan;
class UNO_Curve_BaseController;
struct MouseParameters;

namespace UNO_CurveCommands {

// --- base commands ---
/** y := 1 - y for the selected points of the working range; with nothing selected, for every point, and
    nothing is selected afterwards. Handles stay. */
void flipY(UnoSpline::Array* curve);
/** Copies "%.5f" of y × 100 when exactly one point is selected and lies in the working range, else the curve
    text (selected points only when any is, curve ID 1), as one text item. viewManager may be null. */
void copy(KT_ViewMan* viewManager, UnoSpline::Array* curve);
/** Copies the curve as a 100 × 100 SVG document (text item). */
void copySvg(KT_ViewMan* viewManager, UnoSpline::Array* curve);
/** Whether the clipboard holds an entry a paste can take. */
bool canPaste(KT_ViewMan* viewManager, UNO_Curve_BaseController* controller, UnoSpline::Array* curve);
/** What a paste session's clipboard holds for the context menu (classifyClipboard's kinds). */
int pasteKind(KT_ViewMan* viewManager, UNO_Curve_BaseController* controller);
/** The clipboard into the curve by the editor's paste rules, without an import handler. */
void paste(KT_ViewMan* viewManager, UNO_Curve_BaseController* controller, UnoSpline::Array* curve);

// --- selection ---
void selectAll(UnoSpline::Array* curve);
/** Within the working range: selected points lose their flags, the others are selected. */
void invertSelection(UnoSpline::Array* curve);
/** changeSelection mode 0 or 1, then, with one point selected, its position as the controller's value text
    under the name "Point" (converted by the controller's grid when it has one). */
void moveSelection(UNO_Curve_BaseController* controller, UnoSpline::Array* curve, int mode);

// --- points ---
/** Removes the selected points of the working range but the first and the last point. */
void deleteSelected(UnoSpline::Array* curve);
/** Removes each middle point of a straight pair of segments that lies on their chord, or of three points at
    exactly equal y. */
void cleanUp(UnoSpline::Array* curve);
/** The selected points between the first and the last selected one onto their straight line. */
void lineUp(UnoSpline::Array* curve);
/** Spreads the selected points' distinct x values evenly between the first and the last. */
void distributeX(UnoSpline::Array* curve);
void beautify(UnoSpline::Array* curve);
void simplify(UnoSpline::Array* curve);

// --- length and loop of an extendable curve (others do nothing) ---
void addLength(UnoSpline::Array* curve, float amount);
void doubleLength(UnoSpline::Array* curve);
void halveLength(UnoSpline::Array* curve);
/** setLoopStartPoint (start) or setLoopEndPoint at the hit point, when the hit found one. */
void setLoopPoint(const MouseParameters* hit, UnoSpline::Array* curve, bool start);
/** The loop from the first to the last selected point of the whole curve. */
void setLoopToSelection(UnoSpline::Array* curve);

// --- sine shaping ---
/** Every rising or falling run of selected points (or of the whole curve when fewer than two are selected)
    becomes one half-sine arch with its points spread evenly in x; a closed wave is shaped over two periods so
    that a run crossing the end is shaped with its neighbour, then cut back to one period. */
void sinOMatic(UnoSpline::Array* curve);

// --- guide operations: the edited curve acts on the other one (null: nothing happens) ---
enum GuideOp : int {
    GuideOp_MaxTo,      // the other curve's points clamped below the edited curve
    GuideOp_MinTo,      // ... above it
    GuideOp_ScaleBelow, // 0..1 mapped into the band below the edited curve
    GuideOp_ScaleAbove, // 0..1 mapped into the band above it
};
/** The point-wise operation on the other curve's points of its working range covered by a selected segment of
    the edited curve stretched onto the other curve's x extent; y alone changes. */
void guidePointwise(UnoSpline::Array* edited, UnoSpline::Array* other, int op);
/** Cuts the other curve where it lies above (mode 0) or below (mode 1) the edited curve. */
void guideCut(UnoSpline::Array* edited, UnoSpline::Array* other, int mode);
/** Copies each selected run of the edited curve (stretched onto the other's x extent) into the other curve. */
void guidePrint(UnoSpline::Array* edited, UnoSpline::Array* other);
/** Adds the edited curve's deviation from 0.5 to the other curve, then shifts or scales the working range back
    into 0..1. */
void guideAddFitting(UnoSpline::Array* edited, UnoSpline::Array* other);

} // namespace UNO_CurveCommands
