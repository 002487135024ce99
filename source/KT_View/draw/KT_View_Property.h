#pragma once
// Property records: how an editor object shows its settable values to the
// property editors and to the setup-script reader and writer. A record names
// one value of the object, says what kind it is and where it lives.

#include <cstdint>

struct KT_View_Property {
    enum Kind : int32_t { kFloat = 0, kInt = 1, kText = 2, kBool = 3 };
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
    /** Bytes of a text property's buffer, terminator included. */
    int32_t capacity = 0;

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
