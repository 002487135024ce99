#pragma once
// Lays a read description out into rectangles: measures every control through
// the builder, sizes the dialog, places the root stack and its content and
// centres the dialog in the builder's host area. Problems are logged and the
// layout goes on. Main thread only; no state between calls.

#include "KT_DialogDescription.h"

namespace KT_Dialog {

class Delegate;

namespace Layout {

/** Fills the description's frame and the rectangle, effective padding and alignments of every control it
    reaches. A root that is not a stack leaves the controls unplaced; the frame is centred anyway. [main] */
void layoutDialog(Description& description, Delegate& delegate);

/** Whether the control grows in an HStack (VStack). [any] */
bool isHorizontallyFlexible(const Control& control);
bool isVerticallyFlexible(const Control& control);

} // namespace Layout
} // namespace KT_Dialog
