#include "KT_Layout_ResizePolicy.h"

#include <cstring>

namespace KT_Layout {

namespace {

constexpr KT_View_Property::ItemName kTypeNames[] = { "Fixed", "Flexible", "" };

KT_View_Property record(const char* name, int32_t kind, void* value, float min, float max, float def,
    const KT_View_Property::ItemName* items)
{
    KT_View_Property r;
    r.kind = kind;
    std::strncpy(r.name, name, sizeof(r.name) - 1);
    r.value = value;
    r.minimum = min;
    r.maximum = max;
    r.defaultValue = def;
    r.step = 1;
    r.itemNames = items;
    return r;
}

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
    if (!table || first < 0 || first + ownCount + kNumProperties > capacity)
        return first;
    for (int i = 0; i < ownCount; ++i)
        table[first + i] = own[i];
    KT_View_Property* r = table + first + ownCount;
    r[0] = record("Resize Type H", KT_View_Property::kInt, &resizeTypeH, 0, 1, 0, kTypeNames);
    r[1] = record("Resize Type V", KT_View_Property::kInt, &resizeTypeV, 0, 1, 0, kTypeNames);
    r[2] = record("Weight H", KT_View_Property::kFloat, &weightH, 1, 1000, 100, nullptr);
    r[3] = record("Weight V", KT_View_Property::kFloat, &weightV, 1, 1000, 100, nullptr);
    return first + ownCount + kNumProperties;
}

} // namespace KT_Layout
