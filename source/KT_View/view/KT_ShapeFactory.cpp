/*
 * Turns a type text into a new graphic by comparing it with a fixed list of names, one after the
 * other, until one matches.
 */
#include "KT_ShapeFactory.h"

#include "KT_ShapeRadial.h"
#include "KT_ShapeRect.h"
#include "KT_ShapeTest.h"
#include "KT_View_StackFilters.h"

#include <cstring>

KT_Graphic* createGraphicByType(const char* type, KT_IViewServices* viewMan, int pathIndex)
{
    // Null has to leave here, because strcmp needs two valid strings.
    if (!type)
        return nullptr;
    // Case and blanks count, so "Circ" finds nothing; a new type needs its own test below.
    auto is = [type](const char* name) { return std::strcmp(type, name) == 0; };
    if (is("circ"))
        return new KT_ShapeCirc(viewMan, pathIndex);
    if (is("rotate tri"))
        return new KT_ShapeRotateTri(viewMan, pathIndex);
    if (is("rounded rect"))
        return new KT_RoundRect(viewMan, pathIndex);
    if (is("captioned rect"))
        return new KT_CaptionRect(viewMan, pathIndex);
    if (is("star shape"))
        return new KT_ShapeStar(viewMan, pathIndex);
    if (is("tick ring"))
        return new KT_ShapeTickRing(viewMan, pathIndex);
    if (is("miter test"))
        return new KT_MiterTest(viewMan, pathIndex);
    if (is("ring test"))
        return new KT_RingTest(viewMan, pathIndex);
    // The stack filters, so that stacks holding them read back.
    if (is("blur"))
        return new KT_View_StackBlur(viewMan, pathIndex);
    if (is("hsv"))
        return new KT_View_StackHSV(viewMan, pathIndex);
    return nullptr;
}
