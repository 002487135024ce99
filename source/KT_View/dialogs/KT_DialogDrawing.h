#pragma once
// Draws a dialog box and its widgets with the drawing port, in the editor
// view's coordinates (origin bottom left), over whatever the editor drew.
// Main thread only.

#include <memory>

namespace cg {
class Port;
class TextFont;
} // namespace cg

namespace KT_Dialog {

struct DrawnBox;

/** The dialog font: the system font at 12 points (may be null where no font is installed). [main] */
const std::shared_ptr<cg::TextFont>& dialogFont();

/** Draws the box with its controls: the focused control ringed, the default button filled. [main] */
void drawDialogBox(const DrawnBox& box, cg::Port& port);

} // namespace KT_Dialog
