#pragma once
// Small pieces the standard controls share: the UI-editor menu frame and the
// plain box under a control's own drawing. Main thread only.

#include "KT_Rect.h"
#include "KT_Vec.h"

#include <functional>

class KT_Colour;
class KT_Context;
class KT_Graphic;
class KT_ViewControl;

/** The UI-editor menu frame: with ownMenu the menu is begun for the control with its name as the first item,
    items adds the base's and the control's own entries, and the menu pops up (true when it was handled);
    without ownMenu only the items are added, and the answer is true. [main] */
bool runEditMenu(KT_ViewControl* control, vec2 point, bool ownMenu, const std::function<void()>& items);

/** Message 191 (a link menu being built): unless marked for disposal the control adds itself by name to
    submenu `menu` with the item id (menu << 16) + 16, ticked when `current` is the control. [main] */
void addToLinkMenu(KT_ViewControl* control, int menu, const void* current);

/** The background graphic at its last frame, the filled background and a one-pixel border inside the bounds,
    each only when set. [main] */
void drawPlainBox(KT_Context* context, const KT_Rect& bounds, KT_Graphic* graphic, KT_Colour* fill,
    KT_Colour* border);
