#pragma once
// How the editor draws its own text controls on this desktop: the in-place
// field over a control and the text-input panel (box, labels, field or text
// view, buttons). Drawing goes into any port (a window's surface, or a bitmap
// for screenshots); the hit tests map clicks back to text offsets and
// controls. Ports are y-up with the origin at the bottom left. Main thread
// only.

#include "PlatformCG.h"
#include "PlatformNativeUI.h"
#include "PlatformTextInput.h"

#include <cstddef>
#include <string>

namespace platform {

/** The family the drawn text controls and menus use (the desktop has no Lucida Grande). */
inline constexpr const char* kDrawnControlFont = "DejaVu Sans";
/** The font size of the panel's controls and labels. */
inline constexpr double kPanelFontSize = 13;
/** Where the box's content starts inside the box (the margins of (w + 18) x (h + 26)). */
inline constexpr double kPanelContentX = 9;
inline constexpr double kPanelContentY = 13;

/** A single line of text as the field lays it out: the x of the text's start in the field and the font. */
struct FieldLine {
    cg::TextFontRef font;
    double textX = 0;
    double baseline = 0;
};

/** Lays out a field's text in a rect of the port: aligned as the style says while it fits, else scrolled
    (scroll, kept between calls, is how far the text is moved left) so that the insertion point stays
    inside. [main] */
FieldLine layoutFieldLine(const TextEditing& text, const FieldStyle& style, const cg::Rect& rect, double& scroll);

/** The code point boundary of a line's text nearest to x (x measured from the text's start). [main] */
size_t offsetAtX(const std::string& text, const cg::TextFontRef& font, double x);

/** Draws what of the selection lies on one line of text (the text's bytes from lineStart on, drawn from textX
    in the font) as a band from bottom of the height; with nothing selected and `focused`, the insertion point
    in the caret colour when it lies on the line. [main] */
void drawSelectionAndCaret(cg::Port& port, const std::string& line, size_t lineStart, const TextEditing& text,
    const cg::TextFontRef& font, double textX, double bottom, double height, const double caret[4], bool focused);

/** Draws a single-line field into rect: background, selection, text and, while focused with nothing
    selected, the insertion point. [main] */
void drawField(cg::Port& port, const cg::Rect& rect, const TextEditing& text, const FieldStyle& style, bool focused,
    double& scroll);

/** Draws a multi-line text view into rect (lines split at line breaks, scrolled to the insertion point's
    line). [main] */
void drawTextView(cg::Port& port, const cg::Rect& rect, const TextEditing& text, bool focused);

/** The byte offset a click at (x, y) of a text view's rect points at. [main] */
size_t textViewOffsetAt(const TextEditing& text, const cg::Rect& rect, double x, double y);

/** What a shown panel looks like now. */
struct PanelState {
    /** The control with the key focus (an index into the layout's controls); -1 none. */
    int focus = -1;
    /** The button held down; -1 none. */
    int pressed = -1;
    /** The field's horizontal scroll. */
    double scroll = 0;
};

/** A control's rect in the panel's own space (the box at the origin). [any] */
cg::Rect panelControlRect(const PanelControl& control);

/** The control (not a label) under a point of the panel's space; -1 none. [any] */
int panelControlAt(const PanelLayout& layout, cg::Point point);

/** Draws the panel into a port the size of its box: the rounded box with its border and title, then the
    controls; `text` is the field's or the text view's. [main] */
void drawPanel(cg::Port& port, const PanelLayout& layout, const TextEditing* text, PanelState& state);

} // namespace platform
