#pragma once
// The skin editor's control types: the value cell, the node view, the tree
// graph, the graphic control, the graphics lab and the cursor editor's two
// views. Main thread only.

namespace KT_SkinEditor {

/** Binds the creators of the skin editor's control types to their registry rows. [main] */
void registerTypes();

} // namespace KT_SkinEditor
