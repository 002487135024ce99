/*
 * Holds numbers as either a 64-bit integer or a double, and converts them to and from the caller's
 * C types. The type code given on creation picks the width read from the caller's memory and the
 * field that is filled; on reading, that choice and the requested type together pick a conversion
 * helper, which writes the result and reports whether the value survived. Comparisons work on the
 * double value instead, whichever field is in use. The two booleans are static objects reached
 * through global pointers.
 */
#include "CFNumber.h"

#include <cmath>
#include <cstdint>
#include <limits>

struct CFNumberObject : CFObject {
    // Tells which of the two fields below holds the number; the other stays 0.
    bool mIsFloat = false;
    int64_t mInteger = 0;
    double mReal = 0.0;
    CFTypeID typeID() const override { return CFNumberGetTypeID(); }
    // Numbers compare by their double value, so -0 equals 0.
    double value() const { return mIsFloat ? mReal : static_cast<double>(mInteger); }
    bool equals(const CFObject& other) const override
    {
        // An integer 1 and a real 1.0 are therefore equal, and count as the same dictionary key.
        const double a = value();
        const double b = static_cast<const CFNumberObject&>(other).value();
        // Not-a-number holds one value like any other: a list that holds it equals its own copy.
        return a == b || (std::isnan(a) && std::isnan(b));
    }
    std::weak_ordering order(const CFObject& other) const override
    {
        // Not-a-number has to be sorted out first: both < and > are false for it, so the last line
        // alone would call it equivalent to every number, and a dictionary's key index needs a
        // consistent order.
        const double a = value();
        const double b = static_cast<const CFNumberObject&>(other).value();
        // Not-a-number after every other value, equivalent to itself as equals has it.
        if (std::isnan(a) || std::isnan(b))
            return std::isnan(a) == std::isnan(b) ? std::weak_ordering::equivalent
                : std::isnan(a)                   ? std::weak_ordering::greater
                                                  : std::weak_ordering::less;
        return a < b ? std::weak_ordering::less : a > b ? std::weak_ordering::greater : std::weak_ordering::equivalent;
    }
};

struct CFBooleanObject : CFObject {
    explicit CFBooleanObject(bool value)
        : mValue(value)
    {
        mRetainCount.store(1L << 40);
    }
    bool mValue;
    CFTypeID typeID() const override { return CFBooleanGetTypeID(); }
};

namespace {

// Writes to out even when the value does not fit, keeping the low bits: 300 as int8_t stores 44
// and returns false.
template <typename T>
bool storeInteger(int64_t value, void* out)
{
    const bool fits = value >= static_cast<int64_t>(std::numeric_limits<T>::min())
        && value <= static_cast<int64_t>(std::numeric_limits<T>::max());
    *static_cast<T*>(out) = static_cast<T>(value);
    return fits;
}

// Drops a fraction towards zero and reports it: 2.7 stores 2 and returns false, 3.0 stores 3 and
// returns true.
template <typename T>
bool storeFromReal(double value, void* out)
{
    // Not-a-number needs its own test because it passes both range comparisons. The range is
    // checked before the fraction is dropped, so 127.5 as int8_t stores 0, not 127.
    if (std::isnan(value) || value < static_cast<double>(std::numeric_limits<T>::min())
        || value > static_cast<double>(std::numeric_limits<T>::max())) {
        *static_cast<T*>(out) = 0;
        return false;
    }
    *static_cast<T*>(out) = static_cast<T>(value);
    return std::trunc(value) == value;
}

} // namespace

CFTypeID CFNumberGetTypeID()
{
    return 22;
}

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType type, const void* p)
{
    if (!p)
        return nullptr;
    auto* n = new CFNumberObject();
    // The type must match what p points to: the int type reads 4 bytes, the long types 8.
    switch (type) {
    case kCFNumberSInt8Type: n->mInteger = *static_cast<const int8_t*>(p); break;
    case kCFNumberSInt16Type: n->mInteger = *static_cast<const int16_t*>(p); break;
    case kCFNumberSInt32Type:
    case kCFNumberIntType: n->mInteger = *static_cast<const int32_t*>(p); break;
    case kCFNumberSInt64Type:
    case kCFNumberLongType:
    case kCFNumberLongLongType: n->mInteger = *static_cast<const int64_t*>(p); break;
    case kCFNumberFloat32Type:
    case kCFNumberFloatType:
        n->mIsFloat = true;
        // Widening a float to double is exact, so asking for a float later gives the same number
        // back.
        n->mReal = *static_cast<const float*>(p);
        break;
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
        n->mIsFloat = true;
        n->mReal = *static_cast<const double*>(p);
        break;
    // The object was made before the type was known to be valid, so it is freed here.
    default: delete n; return nullptr;
    }
    return n;
}

Boolean CFNumberGetValue(CFNumberRef n, CFNumberType type, void* p)
{
    if (!n || !p)
        return false;
    // The caller's memory must have the width of the requested type, as nothing here can check it.
    switch (type) {
    case kCFNumberSInt8Type:
        return n->mIsFloat ? storeFromReal<int8_t>(n->mReal, p) : storeInteger<int8_t>(n->mInteger, p);
    case kCFNumberSInt16Type:
        return n->mIsFloat ? storeFromReal<int16_t>(n->mReal, p) : storeInteger<int16_t>(n->mInteger, p);
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
        return n->mIsFloat ? storeFromReal<int32_t>(n->mReal, p) : storeInteger<int32_t>(n->mInteger, p);
    case kCFNumberSInt64Type:
    case kCFNumberLongType:
    case kCFNumberLongLongType:
        return n->mIsFloat ? storeFromReal<int64_t>(n->mReal, p) : storeInteger<int64_t>(n->mInteger, p);
    case kCFNumberFloat32Type:
    case kCFNumberFloatType:
        *static_cast<float*>(p) = static_cast<float>(n->mIsFloat ? n->mReal : static_cast<double>(n->mInteger));
        return true;
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
        *static_cast<double*>(p) = n->mIsFloat ? n->mReal : static_cast<double>(n->mInteger);
        return true;
    // An unknown type leaves p untouched, unlike a conversion that fails, which still writes to
    // it.
    default: return false;
    }
}

Boolean CFNumberIsFloatType(CFNumberRef n)
{
    return n && n->mIsFloat;
}

CFTypeID CFBooleanGetTypeID()
{
    // Differs from the number kind, so the property list writer, which branches on the kind,
    // writes a boolean as true or false and not as an integer.
    return 21;
}

namespace {
// Static and never released: their count starts far above what retains and releases can reach.
CFBooleanObject sTrue(true);
CFBooleanObject sFalse(false);
} // namespace

// The objects themselves are private to this file; other code reaches them through these two
// pointers.
const CFBooleanRef kCFBooleanTrue = &sTrue;
const CFBooleanRef kCFBooleanFalse = &sFalse;

Boolean CFBooleanGetValue(CFBooleanRef b)
{
    return b && b->mValue;
}
