/*
 * Turns an object's property records into setup-script lines and applies such texts back to the
 * object. Both directions ask the object for a fresh table through getProperties, then read or
 * write the value directly through the record's pointer. The record's kind alone decides how that
 * pointer is cast, so a kind that matches the pointed-to type is the rule everything here rests
 * on. Enumerated ints are written by name and read back by name or number, with findEnumIndex and
 * countItems both relying on the empty name that ends a name table.
 */
#include "KT_View_Property.h"

#include "KT_Log.h"
#include "KT_NumberText.h"
#include "KT_Printf.h"

#include <cstdlib>
#include <cstring>

// Names are tried before numbers, so an item named "3" wins over index 3. The number must fill the
// whole text: "12" gives 12, while "12a" stops at the letter and gives -1. A number is not checked
// against the table; setFromString does the range test.
int32_t KT_View_Property::findEnumIndex(const ItemName* itemNames, const char* text)
{
    if (!text)
        return -1;
    // The length test turns away texts of 32 characters or more, which could otherwise match a
    // name that fills its array without a terminator.
    if (itemNames)
        for (int32_t i = 0; itemNames[i][0]; ++i)
            if (std::strncmp(itemNames[i], text, sizeof(ItemName)) == 0 && std::strlen(text) < sizeof(ItemName))
                return i;
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    return *end == 0 ? static_cast<int32_t>(number) : -1;
}

KT_View_Property KT_View_Property::make(const char* name, Kind kind, void* value, float minimum, float maximum,
    float defaultValue, const ItemName* itemNames)
{
    KT_View_Property r;
    r.kind = kind;
    // At most 31 bytes are copied into the zero-filled array, so a longer name is cut and still
    // terminated. capacity keeps its 0, so a text record accepts no text until its maker sets it.
    std::strncpy(r.name, name ? name : "", sizeof(r.name) - 1);
    r.value = value;
    r.minimum = minimum;
    r.maximum = maximum;
    r.defaultValue = defaultValue;
    r.step = 1;
    r.itemNames = itemNames;
    return r;
}

int32_t KT_View_Property::countItems(const ItemName* itemNames)
{
    int32_t count = 0;
    while (itemNames && itemNames[count][0])
        ++count;
    return count;
}

namespace {

void writeLine(std::FILE* file, const char* keyword, const char* ownerAttribute, const char* ownerName,
    const char* property, int id, const char* value)
{
    std::fprintf(file, "\n%s %s='%s' name='%s' id='%d' value='%s'", keyword, ownerAttribute, ownerName, property,
        id, value);
}

} // namespace

void KT_View_Property::outputProperties(std::FILE* file, iView_PropertyInterface* object, const char* keyword,
    const char* ownerAttribute, const char* ownerName, int id)
{
    if (!file || !object)
        return;
    KT_View_Property records[kTableSize];
    const int count = object->getProperties(records, kTableSize);
    for (int i = 0; i < count; ++i) {
        const KT_View_Property& r = records[i];
        debugPrint("%d %s Property %s", i, ownerName, r.name);
        if (!r.value)
            continue;
        switch (r.kind) {
        case kFloat: {
            const float v = *static_cast<const float*>(r.value);
            if (v == r.defaultValue)
                break;
            // The step of 1 that make sets gives two decimals; a step of 0.001 gives five.
            writeLine(file, keyword, ownerAttribute, ownerName, r.name, id,
                KT_STD::DecimalText(v, r.step >= 0.01f ? 2 : 5).c_str());
            break;
        }
        case kInt: {
            const int32_t v = *static_cast<const int32_t*>(r.value);
            if (v == static_cast<int32_t>(r.defaultValue))
                break;
            // An index outside the name table is written as its number, which reads back the same way.
            if (r.itemNames && v >= 0 && v < countItems(r.itemNames))
                writeLine(file, keyword, ownerAttribute, ownerName, r.name, id, r.itemNames[v]);
            else
                std::fprintf(file, "\n%s %s='%s' name='%s' id='%d' value='%d'", keyword, ownerAttribute, ownerName,
                    r.name, id, v);
            break;
        }
        case kText:
            writeLine(file, keyword, ownerAttribute, ownerName, r.name, id, static_cast<const char*>(r.value));
            break;
        case kBool: {
            const bool v = *static_cast<const bool*>(r.value);
            // Only a default of exactly 1 counts as true, so true is left out with default 1 and
            // written as YES with default 0.
            if (v != (r.defaultValue == 1.0f))
                writeLine(file, keyword, ownerAttribute, ownerName, r.name, id, v ? "YES" : "NO");
            break;
        }
        default:
            break;
        }
    }
}

void KT_View_Property::setFromString(iView_PropertyInterface* object, const char* name, const char* text)
{
    if (!object || !name || !text)
        return;
    KT_View_Property records[kTableSize];
    const int count = object->getProperties(records, kTableSize);
    for (int i = 0; i < count; ++i) {
        KT_View_Property& r = records[i];
        if (std::strncmp(r.name, name, sizeof r.name) != 0 || std::strlen(name) >= sizeof r.name || !r.value)
            continue;
        switch (r.kind) {
        case kFloat: {
            // A text that holds no number leaves the value as it was.
            KT_STD::scanDecimal(text, *static_cast<float*>(r.value));
            break;
        }
        case kInt:
            if (r.itemNames) {
                int32_t index = findEnumIndex(r.itemNames, text);
                // The -1 for an unknown text is caught here as well: with a range of 0 to 3, both
                // -1 and 7 become the default.
                if (static_cast<float>(index) < r.minimum || static_cast<float>(index) > r.maximum)
                    index = static_cast<int32_t>(r.defaultValue);
                *static_cast<int32_t*>(r.value) = index;
            } else {
                int32_t number = 0;
                char* end = nullptr;
                // strtol only shows whether the text begins with a number, as end stays at text
                // when it does not.
                std::strtol(text, &end, 10);
                if (end != text && SScanf(text, "%d", &number) == 1)
                    *static_cast<int32_t*>(r.value) = number;
            }
            break;
        case kText:
            if (r.capacity > 0) {
                char* buffer = static_cast<char*>(r.value);
                // With a capacity of 8, at most 7 bytes are copied and buffer[7] becomes the
                // terminator.
                std::strncpy(buffer, text, static_cast<size_t>(r.capacity) - 1);
                buffer[r.capacity - 1] = 0;
                debugPrint("KT_View_Property::Property_string %s - %s", name, text);
            }
            break;
        case kBool:
            *static_cast<bool*>(r.value) = std::strcmp(text, "YES") == 0;
            break;
        default:
            break;
        }
        // The first record with this name and a non-null value ends the search, so later ones of
        // the same name stay untouched.
        return;
    }
}
