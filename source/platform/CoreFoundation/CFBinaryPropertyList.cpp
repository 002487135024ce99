// The binary property-list form: a header "bplist00", the objects, a table of
// their offsets and a 32-byte trailer naming the table, the widths of offsets
// and object references, the object count and the top object. Every offset,
// reference and count is checked against the bytes before it is used; each
// object is read once (a list may share objects), an object that holds itself
// is refused, and so is nesting deeper than the XML reader takes, counted
// wherever a shared object is referenced. A few hundred bytes of objects that
// each hold the next twice stand for billions once written out or compared
// as a tree, and values deep down write a line of tabs each as XML: such
// lists are refused too.
#include "CFBinaryPropertyList.h"

#include "CFArray.h"
#include "CFData.h"
#include "CFDictionary.h"
#include "CFNumber.h"
#include "CFString.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

constexpr size_t kHeaderSize = 8;
constexpr size_t kTrailerSize = 32;

// What a tree costs to walk (write, compare): every value a node, every node its bytes. An unshared tree
// costs what its objects cost once; sharing multiplies it. A list may cost kMaxExpansion times its
// objects, or kExpansionAllowance, whichever is more, both far above what sharing equal values saves.
constexpr uint64_t kNodeCost = 8;
constexpr uint64_t kMaxExpansion = 16;
constexpr uint64_t kExpansionAllowance = uint64_t(1) << 20;

// The cost of a tree written out (each shared object once for every reference) and of its distinct objects.
class Expansion {
public:
    // The expanded cost of value; nesting is already bounded by the reader.
    uint64_t of(CFTypeRef value)
    {
        if (const auto known = mExpanded.find(value); known != mExpanded.end())
            return known->second;
        uint64_t own = kNodeCost;
        uint64_t expanded = 0;
        const CFTypeID type = CFGetTypeID(value);
        if (type == CFArrayGetTypeID()) {
            const auto array = static_cast<CFArrayRef>(value);
            for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
                own += kNodeCost;
                expanded = saturatingAdd(expanded, of(CFArrayGetValueAtIndex(array, i)));
            }
        } else if (type == CFDictionaryGetTypeID()) {
            const auto dict = static_cast<CFDictionaryRef>(value);
            std::vector<const void*> keys(size_t(CFDictionaryGetCount(dict))), values(keys.size());
            CFDictionaryGetKeysAndValues(dict, keys.data(), values.data());
            for (size_t i = 0; i < keys.size(); ++i) {
                own += 2 * kNodeCost;
                expanded = saturatingAdd(expanded, saturatingAdd(of(keys[i]), of(values[i])));
            }
        } else if (type == CFStringGetTypeID()) {
            own += 2 * uint64_t(CFStringGetLength(static_cast<CFStringRef>(value)));
        } else if (type == CFDataGetTypeID()) {
            own += uint64_t(CFDataGetLength(static_cast<CFDataRef>(value)));
        } else if (type == CFNumberGetTypeID()) {
            own += 8;
        }
        mDistinct = saturatingAdd(mDistinct, own);
        expanded = saturatingAdd(expanded, own);
        mExpanded.emplace(value, expanded);
        return expanded;
    }

    uint64_t distinct() const { return mDistinct; }

private:
    std::unordered_map<CFTypeRef, uint64_t> mExpanded;
    uint64_t mDistinct = 0;
};

class BinaryReader {
public:
    BinaryReader(const UInt8* bytes, size_t size)
        : mBytes(bytes)
        , mSize(size)
    {
    }

    ~BinaryReader()
    {
        for (CFTypeRef object : mObjects)
            if (object)
                CFRelease(object);
    }

    CFTypeRef read(std::string& error)
    {
        CFTypeRef top = readTrailer() ? object(mTop, 1) : nullptr;
        if (top) {
            // Measured on the tree as read (a dictionary keeps one value of a repeated key), so a list written
            // from it measures the same.
            Expansion expansion;
            const uint64_t expanded = expansion.of(top);
            const uint64_t limit = std::max(kExpansionAllowance, expansion.distinct() * kMaxExpansion);
            if (expanded > limit) {
                fail("the binary property list shares its objects so often that it would expand "
                     + std::to_string(expanded / std::max<uint64_t>(expansion.distinct(), 1))
                     + " times as a tree");
                top = nullptr;
            } else if (const uint64_t xml = propertyListXmlSize(top); xml > limit) {
                // Each line of XML is indented by its depth: values shared or not, deep down, write far more
                // text than they count for above.
                fail("the binary property list would write " + std::to_string(xml)
                     + " bytes of XML, far more than its objects hold");
                top = nullptr;
            }
        }
        if (!top) {
            error = mFailure.empty() ? "damaged binary property list" : mFailure;
            return nullptr;
        }
        return CFRetain(top);
    }

private:
    enum class State : uint8_t { Unread, Reading, Read };

    bool fail(const std::string& why)
    {
        if (mFailure.empty())
            mFailure = why;
        return false;
    }

    // A big-endian unsigned number of width bytes at offset; false when it lies outside [begin, end).
    bool number(size_t offset, size_t width, size_t end, uint64_t& out) const
    {
        if (width == 0 || width > 8 || offset > end || end - offset < width)
            return false;
        out = 0;
        for (size_t i = 0; i < width; ++i)
            out = (out << 8) | mBytes[offset + i];
        return true;
    }

    bool readTrailer()
    {
        if (mSize < kHeaderSize + kTrailerSize)
            return fail("binary property list too short");
        const size_t t = mSize - kTrailerSize;
        mOffsetSize = mBytes[t + 6];
        mRefSize = mBytes[t + 7];
        uint64_t count = 0, top = 0, table = 0;
        number(t + 8, 8, mSize, count);
        number(t + 16, 8, mSize, top);
        number(t + 24, 8, mSize, table);
        if (mOffsetSize < 1 || mOffsetSize > 8 || mRefSize < 1 || mRefSize > 8)
            return fail("bad offset or reference width in the binary property list");
        // The objects lie between the header and the offset table, the table between them and the trailer.
        if (count == 0 || table < kHeaderSize || table > t || count > (t - table) / mOffsetSize)
            return fail("the binary property list's offset table lies outside it");
        if (top >= count)
            return fail("the binary property list's top object does not exist");
        mCount = size_t(count);
        mTop = size_t(top);
        mTable = size_t(table);
        mObjects.assign(mCount, nullptr);
        mStates.assign(mCount, State::Unread);
        mHeights.assign(mCount, 0);
        return true;
    }

    // The offset of object index; 0 when it lies outside the object area.
    size_t offsetOf(size_t index)
    {
        uint64_t offset = 0;
        if (!number(mTable + index * mOffsetSize, mOffsetSize, mSize - kTrailerSize, offset) || offset < kHeaderSize
            || offset >= mTable) {
            fail("an object of the binary property list lies outside it");
            return 0;
        }
        return size_t(offset);
    }

    // The element count of the object whose marker is at pos: the marker's low nibble, or the integer object
    // after it when the nibble is 15. pos moves past what was read.
    bool count(size_t& pos, uint64_t& out)
    {
        out = mBytes[pos] & 0x0f;
        ++pos;
        if (out != 0x0f)
            return true;
        if (pos >= mTable || (mBytes[pos] & 0xf0) != 0x10 || (mBytes[pos] & 0x0f) > 3)
            return fail("bad element count in the binary property list");
        const size_t width = size_t(1) << (mBytes[pos] & 0x0f);
        if (!number(pos + 1, width, mTable, out))
            return fail("bad element count in the binary property list");
        pos += 1 + width;
        return true;
    }

    // Whether n items of width bytes fit between pos and the offset table.
    bool fits(size_t pos, uint64_t n, size_t width) const { return pos <= mTable && n <= (mTable - pos) / width; }

    // The object at level depth (the top is level 1). A shared object is read once, where it is first
    // referenced, but must fit under the depth limit wherever else it is referenced as well.
    CFTypeRef object(size_t index, int depth)
    {
        if (index >= mCount) {
            fail("an object reference of the binary property list points nowhere");
            return nullptr;
        }
        if (mStates[index] == State::Reading) {
            fail("the binary property list holds an object inside itself");
            return nullptr;
        }
        if (depth + (mStates[index] == State::Read ? mHeights[index] : 0) > kPropertyListMaxDepth) {
            fail("the binary property list nests too deep");
            return nullptr;
        }
        if (mStates[index] == State::Read)
            return mObjects[index];
        const size_t offset = offsetOf(index);
        if (!offset)
            return nullptr;
        mStates[index] = State::Reading;
        int height = 0;
        CFTypeRef made = parse(offset, depth, height);
        mStates[index] = State::Read;
        mObjects[index] = made;
        mHeights[index] = height;
        return made;
    }

    // height: how many levels the object reaches below its own (0 for all but containers that hold something).
    CFTypeRef parse(size_t pos, int depth, int& height)
    {
        const UInt8 marker = mBytes[pos];
        const UInt8 low = marker & 0x0f;
        switch (marker >> 4) {
        case 0x0:
            if (marker == 0x08 || marker == 0x09)
                return CFRetain(marker == 0x09 ? kCFBooleanTrue : kCFBooleanFalse);
            break;
        case 0x1: {
            // 1, 2 and 4 bytes are unsigned, 8 bytes signed; 16 bytes (above the signed range) are not taken.
            if (low > 3) {
                fail("an integer of the binary property list is too large");
                return nullptr;
            }
            uint64_t v = 0;
            if (!number(pos + 1, size_t(1) << low, mTable, v))
                break;
            const long long value = static_cast<long long>(v);
            return CFNumberCreate(nullptr, kCFNumberLongLongType, &value);
        }
        case 0x2: {
            uint64_t v = 0;
            if ((low != 2 && low != 3) || !number(pos + 1, size_t(1) << low, mTable, v))
                break;
            double value = 0;
            if (low == 2) {
                const uint32_t bits = uint32_t(v);
                float f = 0;
                std::memcpy(&f, &bits, sizeof f);
                value = f;
            } else {
                std::memcpy(&value, &v, sizeof value);
            }
            return CFNumberCreate(nullptr, kCFNumberDoubleType, &value);
        }
        case 0x4:
        case 0x5:
        case 0x6: {
            uint64_t n = 0;
            if (!count(pos, n))
                return nullptr;
            const size_t unit = (marker >> 4) == 0x6 ? 2 : 1;
            if (!fits(pos, n, unit))
                break;
            const UInt8* at = mBytes + pos;
            if ((marker >> 4) == 0x4)
                return CFDataCreate(nullptr, at, CFIndex(n));
            if ((marker >> 4) == 0x5) {
                for (uint64_t i = 0; i < n; ++i)
                    if (at[i] > 0x7f) {
                        fail("an ASCII string of the binary property list holds other bytes");
                        return nullptr;
                    }
                return CFStringCreateWithBytes(nullptr, at, CFIndex(n), kCFStringEncodingUTF8, false);
            }
            std::vector<UniChar> units(n);
            for (uint64_t i = 0; i < n; ++i)
                units[i] = UniChar((at[2 * i] << 8) | at[2 * i + 1]);
            return CFStringCreateWithCharacters(nullptr, units.data(), CFIndex(n));
        }
        case 0xA:
            return array(pos, depth, height);
        case 0xD:
            return dictionary(pos, depth, height);
        default: break;
        }
        const int kind = marker >> 4;
        if (kind == 0x3 || kind == 0x8 || kind == 0xC)
            fail("the binary property list holds a date, UID or set, which a preset cannot");
        else
            fail("a damaged object in the binary property list");
        return nullptr;
    }

    // The reference at pos + i * width.
    bool reference(size_t pos, uint64_t i, size_t& out)
    {
        uint64_t ref = 0;
        if (!number(pos + size_t(i) * mRefSize, mRefSize, mTable, ref) || ref >= mCount)
            return fail("an object reference of the binary property list points nowhere");
        out = size_t(ref);
        return true;
    }

    CFTypeRef array(size_t pos, int depth, int& height)
    {
        uint64_t n = 0;
        if (!count(pos, n))
            return nullptr;
        if (!fits(pos, n, mRefSize)) {
            fail("an array of the binary property list runs past its end");
            return nullptr;
        }
        CFMutableArrayRef out = CFArrayCreateMutable(nullptr, CFIndex(n), nullptr);
        for (uint64_t i = 0; i < n; ++i) {
            size_t ref = 0;
            CFTypeRef element = reference(pos, i, ref) ? object(ref, depth + 1) : nullptr;
            if (!element) {
                CFRelease(out);
                return nullptr;
            }
            height = std::max(height, mHeights[ref] + 1);
            CFArrayAppendValue(out, element);
        }
        return out;
    }

    CFTypeRef dictionary(size_t pos, int depth, int& height)
    {
        uint64_t n = 0;
        if (!count(pos, n))
            return nullptr;
        if (!fits(pos, n, mRefSize) || !fits(pos + size_t(n) * mRefSize, n, mRefSize)) {
            fail("a dictionary of the binary property list runs past its end");
            return nullptr;
        }
        CFMutableDictionaryRef out = CFDictionaryCreateMutable(nullptr, CFIndex(n), nullptr, nullptr);
        for (uint64_t i = 0; i < n; ++i) {
            size_t keyRef = 0, valueRef = 0;
            CFTypeRef key = reference(pos, i, keyRef) ? object(keyRef, depth + 1) : nullptr;
            if (key && CFGetTypeID(key) != CFStringGetTypeID()) {
                fail("a dictionary key of the binary property list is not a string");
                key = nullptr;
            }
            CFTypeRef value = key && reference(pos, n + i, valueRef) ? object(valueRef, depth + 1) : nullptr;
            if (!value) {
                CFRelease(out);
                return nullptr;
            }
            height = std::max({ height, mHeights[keyRef] + 1, mHeights[valueRef] + 1 });
            CFDictionarySetValue(out, key, value);
        }
        return out;
    }

    const UInt8* mBytes;
    size_t mSize;
    size_t mOffsetSize = 0;
    size_t mRefSize = 0;
    size_t mCount = 0;
    size_t mTop = 0;
    size_t mTable = 0;
    std::vector<CFTypeRef> mObjects; // each read object, held once
    std::vector<State> mStates;
    std::vector<int> mHeights; // of each read object, as parse gives it
    std::string mFailure;
};

} // namespace

bool isBinaryPropertyList(const UInt8* bytes, size_t size)
{
    return bytes && size >= 6 && std::memcmp(bytes, "bplist", 6) == 0;
}

CFTypeRef readBinaryPropertyList(const UInt8* bytes, size_t size, std::string& error)
{
    if (!bytes || size < kHeaderSize || std::memcmp(bytes, "bplist00", kHeaderSize) != 0) {
        error = "not a binary property list of version 00";
        return nullptr;
    }
    BinaryReader reader(bytes, size);
    return reader.read(error);
}
