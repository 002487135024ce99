#pragma once
// Property records: how an editor object shows its settable values to the
// property editors and to the setup-script reader and writer. A record names
// one value of the object, says what kind it is and where it lives.

#include <cstdint>
#include <cstdio>

class iView_PropertyInterface;

struct KT_View_Property {
    enum Kind : int32_t { kFloat = 0, kInt = 1, kText = 2, kBool = 3 };
    /** Records a property table has room for; no object reports more. */
    static constexpr int kTableSize = 100;
    using ItemName = char[32];

    int32_t kind = kFloat;
    char name[32] = {};
    /** Names of the values of an enumerated int, ended by an empty name; null when the int is a plain number. */
    const ItemName* itemNames = nullptr;
    /** float*, int32_t*, char* (a text buffer of capacity bytes) or bool*, by kind. */
    void* value = nullptr;
    float minimum = 0;
    float maximum = 0;
    float defaultValue = 0;
    float step = 0;
    /** Bytes of a text property's buffer, terminator included; 0 takes no text. */
    int32_t capacity = 0;

    /** A record of that name, kind, value, range, default and step 1 (item names: enumerated int). [any] */
    static KT_View_Property make(const char* name, Kind kind, void* value, float minimum, float maximum,
        float defaultValue, const ItemName* itemNames = nullptr);

    /** Writes the object's properties as setup lines "\n<keyword> <ownerAttribute>='<ownerName>' name='..'
        id='<id>' value='..'": numbers and booleans only when they differ from the default, texts always;
        floats with two decimals from step 0.01 up, else five. Logs each record it looks at. [main] */
    static void outputProperties(std::FILE* file, iView_PropertyInterface* object, const char* keyword,
        const char* ownerAttribute, const char* ownerName, int id);
    /** Sets the object's property of that name from its text form: floats and plain ints scanned (a text
        that does not parse changes nothing), enumerated ints by name or number (outside min..max: the
        default), texts copied and cut to the capacity, booleans true for exactly "YES". An unknown name
        changes nothing. [main] */
    static void setFromString(iView_PropertyInterface* object, const char* name, const char* text);

    /** The index of the first item name equal to text (case counts); else text read as a whole base-10
        number (empty: 0); else -1. [any] */
    static int32_t findEnumIndex(const ItemName* itemNames, const char* text);
    /** Number of item names before the empty one; 0 for null. [any] */
    static int32_t countItems(const ItemName* itemNames);
};

/** What an object with editable properties offers. */
class iView_PropertyInterface {
public:
    virtual ~iView_PropertyInterface() = default;
    /** Fills at most capacity records and returns how many it filled. [main] */
    virtual int getProperties(KT_View_Property* records, int capacity) = 0;
};
