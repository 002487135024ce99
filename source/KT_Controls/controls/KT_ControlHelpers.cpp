/*
 * Stateless helpers that controls call while building link menus, drawing their background and
 * listing their properties.
 */
#include "KT_ControlHelpers.h"

#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_ViewControl.h"
#include "KT_ViewMan.h"

void addToLinkMenu(KT_ViewControl* control, int menu, const void* current)
{
    KT_ViewMan* viewMan = control ? control->getViewManager() : nullptr;
    if (!viewMan || control->isDisposed())
        return;
    // The menu number sits in the upper 16 bits of the item id: menu 3 gives 196608 + 16 = 196624.
    viewMan->addMenuItem(menu, (menu << 16) + 16, control->getName(), nullptr,
        current == control ? KT_ViewMan::kFlagCheckable | KT_ViewMan::kFlagChecked : 0, control);
}

void drawPlainBox(KT_Context* context, const KT_Rect& b, KT_Graphic* graphic, KT_Colour* fill, KT_Colour* border)
{
    if (!context)
        return;
    // The order matters: the fill covers the graphic, and the border goes over both.
    if (graphic)
        graphic->drawFrame(context, b, 0, 0, 1, 0, 1);
    if (fill) {
        context->setColour(fill);
        context->fillRect(b);
    }
    if (border) {
        context->setColour(border);
        // A stroke is centred on its path, so half a pixel of inset keeps it inside: x 10 and
        // width 20 give a path from 10.5 to 29.5, covering 10 to 30.
        context->strokeRect({ b.x + 0.5f, b.y + 0.5f, b.w - 1, b.h - 1 }, 1);
    }
}

KT_View_Property propertyRecord(const char* name, KT_View_Property::Kind kind, void* value, float minimum,
    float maximum, float defaultValue, float step, const KT_View_Property::ItemName* items)
{
    KT_View_Property r = KT_View_Property::make(name, kind, value, minimum, maximum, defaultValue, items);
    r.step = step;
    return r;
}

int copyProperties(KT_View_Property* records, int capacity, const KT_View_Property* own, int count)
{
    if (!records)
        return 0;
    const int n = count < capacity ? count : capacity;
    for (int i = 0; i < n; ++i)
        records[i] = own[i];
    // A negative count or capacity copies nothing and answers 0.
    return n < 0 ? 0 : n;
}
