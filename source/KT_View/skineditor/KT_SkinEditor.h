#pragma once
// The skin editor's control types: the value cell, the node view and the tree
// graph. Main thread only.

namespace KT_SkinEditor {

/** Binds the creators of "EditMenus", "NodeView" and "TreeGraph" to their registry rows. [main] */
void registerTypes();

} // namespace KT_SkinEditor
