/*
 * Fills a property table with an owner's records followed by the four shared resize records.
 */
#include "KT_Layout_ResizePolicy.h"


namespace KT_Layout {

namespace {

constexpr KT_View_Property::ItemName kTypeNames[] = { "Fixed", "Flexible", "" };

} // namespace

int ResizeSetable::getProperties(KT_View_Property* table, int capacity)
{
    return appendProperties(table, capacity, 0, nullptr, 0);
}

int ResizeSetable::appendProperties(KT_View_Property* table, int capacity, int first, const KT_View_Property* own,
    int ownCount)
{
    if (!own)
        ownCount = 0;
    // It is all or nothing: 7 own records from index 0 need room for 11, otherwise nothing is
    // written and the unchanged first tells the caller so.
    if (!table || first < 0 || first + ownCount + kNumProperties > capacity)
        return first;
    for (int i = 0; i < ownCount; ++i)
        table[first + i] = own[i];
    // The resize records go directly behind the owner's, so their index depends on ownCount.
    KT_View_Property* r = table + first + ownCount;
    using P = KT_View_Property;
    r[0] = P::make("Resize Type H", P::kInt, &resizeTypeH, 0, 1, 0, kTypeNames);
    r[1] = P::make("Resize Type V", P::kInt, &resizeTypeV, 0, 1, 0, kTypeNames);
    r[2] = P::make("Weight H", P::kFloat, &weightH, 1, 1000, 100);
    r[3] = P::make("Weight V", P::kFloat, &weightV, 1, 1000, 100);
    return first + ownCount + kNumProperties;
}

} // namespace KT_Layout
