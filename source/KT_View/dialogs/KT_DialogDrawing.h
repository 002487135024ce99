#pragma once
// Draws a dialog box and its widgets with the drawing port, in the editor
// view's coordinates (origin bottom left), over whatever the editor drew.
// Main thread only.

#include <cstddef>
#include <memory>

namespace cg {
class Port;
class TextFont;
} // namespace cg

namespace KT_Dialog {

struct DrawnBox;
struct DrawnControl;

/** The dialog font: the system font at 12 points (may be null where no font is installed). [main] */
const std::shared_ptr<cg::TextFont>& dialogFont();

/** The byte offset of a single-line field's text nearest to x (the box's content units), where a click
    places the insertion point. [main] */
size_t fieldOffsetAt(const DrawnControl& field, float x);

/** Draws the box with its controls: the focused control ringed, the default button filled. [main] */
void drawDialogBox(const DrawnBox& box, cg::Port& port);

} // namespace KT_Dialog
