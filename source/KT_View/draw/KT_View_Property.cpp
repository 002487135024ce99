#include "KT_View_Property.h"

#include <cstdlib>
#include <cstring>

int32_t KT_View_Property::findEnumIndex(const ItemName* itemNames, const char* text)
{
    if (!text)
        return -1;
    if (itemNames)
        for (int32_t i = 0; itemNames[i][0]; ++i)
            if (std::strncmp(itemNames[i], text, sizeof(ItemName)) == 0 && std::strlen(text) < sizeof(ItemName))
                return i;
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    return *end == 0 ? static_cast<int32_t>(number) : -1;
}

int32_t KT_View_Property::countItems(const ItemName* itemNames)
{
    int32_t count = 0;
    while (itemNames && itemNames[count][0])
        ++count;
    return count;
}
