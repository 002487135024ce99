#pragma once
// Small pieces the standard controls share: link-menu entries, the plain box
// under a control's own drawing and property records. Main thread only.

#include "KT_Rect.h"
#include "KT_Vec.h"
#include "KT_View_Property.h"

class KT_Colour;
class KT_Context;
class KT_Graphic;
class KT_ViewControl;

/** Message 191 (a link menu being built): unless marked for disposal the control adds itself by name to
    submenu `menu` with the item id (menu << 16) + 16, ticked when `current` is the control. [main] */
void addToLinkMenu(KT_ViewControl* control, int menu, const void* current);

/** The background graphic at its last frame, the filled background and a one-pixel border inside the bounds,
    each only when set. [main] */
void drawPlainBox(KT_Context* context, const KT_Rect& bounds, KT_Graphic* graphic, KT_Colour* fill,
    KT_Colour* border);

/** A property record of that kind, range, default, step and item names. [any] */
KT_View_Property propertyRecord(const char* name, KT_View_Property::Kind kind, void* value, float minimum,
    float maximum, float defaultValue, float step, const KT_View_Property::ItemName* items = nullptr);
/** Copies as many of the records as fit (none into no records); answers how many. [any] */
int copyProperties(KT_View_Property* records, int capacity, const KT_View_Property* own, int count);
