/*
 * Filters that draw no shape of their own but have the context change the picture: one smears it,
 * the other shifts its hue, saturation and value. Each lists its settings after the graphic's
 * adjustment records, and its drawFrame scales the percentages to fractions for the context.
 */
#include "KT_View_StackFilters.h"

#include "KT_Context.h"
#include "KT_NumberText.h"
#include "KT_Shape.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// The graphic's adjustment records followed by the filter's own.
int appendRecords(KT_Graphic& graphic, KT_View_Property* records, int capacity,
    std::initializer_list<KT_View_Property> own)
{
    // The qualified call avoids the virtual override, which would come back to this function
    // without end. base is the number of records already listed, so the filter's own go behind
    // them into the remaining capacity.
    const int base = graphic.KT_Graphic::getProperties(records, capacity);
    return base + KT_Shape::copyProperties(records + base, capacity - base, own.begin(), int(own.size()));
}

} // namespace

KT_View_StackBlur::KT_View_StackBlur(KT_IViewServices* viewMan, int pathIndex)
    : KT_Graphic(viewMan, pathIndex)
{
    mPathIndex = pathIndex;
    setDefaultName("Blur");
}

int KT_View_StackBlur::getProperties(KT_View_Property* records, int capacity)
{
    return appendRecords(*this, records, capacity, { KT_Shape::floatProperty("Blur", &blur, 0, 100, 0, 1) });
}

void KT_View_StackBlur::drawFrame(KT_Context* context, const KT_Rect&, int, int, float, float, float)
{
    if (!context)
        return;
    // A blur of 50 passes 0.5 for all four amounts, so the smear is equal in each.
    const float k = blur * 0.01f;
    context->smearBitmap(k, k, k, k);
}

KT_View_StackHSV::KT_View_StackHSV(KT_IViewServices* viewMan, int pathIndex)
    : KT_Graphic(viewMan, pathIndex)
{
    mPathIndex = pathIndex;
    setDefaultName("HSV");
}

int KT_View_StackHSV::getProperties(KT_View_Property* records, int capacity)
{
    return appendRecords(*this, records, capacity,
        { KT_Shape::floatProperty("Hue", &hue, -180, 180, 0, 1),
            KT_Shape::floatProperty("Saturation", &saturation, -100, 100, 0, 1),
            KT_Shape::floatProperty("Value", &value, -100, 100, 0, 1) });
}

void KT_View_StackHSV::setProperty(const char* name, int id, const char* text)
{
    KT_Graphic::setProperty(name, id, text);
    if (!name || !text)
        return;
    // The graphic's reader stops at the adjustment of the same name.
    float* own = std::strcmp(name, "Hue") == 0 ? &hue : std::strcmp(name, "Saturation") == 0 ? &saturation : nullptr;
    // Other names leave own null and end with the graphic's handling above.
    if (own)
        KT_STD::scanDecimal(text, *own);
}

void KT_View_StackHSV::drawFrame(KT_Context* context, const KT_Rect&, int, int, float, float, float)
{
    if (context)
        context->adjustHSV(hue, saturation * 0.01f, value * 0.01f);
}
