// The binary property-list form: a header "bplist00", the objects, a table of
// their offsets and a 32-byte trailer naming the table, the widths of offsets
// and object references, the object count and the top object. Every offset,
// reference and count is checked against the bytes before it is used; each
// object is read once (a list may share objects), an object that holds itself
// is refused, and so is nesting deeper than the XML reader takes.
#include "CFBinaryPropertyList.h"

#include "CFArray.h"
#include "CFData.h"
#include "CFDictionary.h"
#include "CFNumber.h"
#include "CFString.h"

#include <cstring>
#include <vector>

namespace {

constexpr size_t kHeaderSize = 8;
constexpr size_t kTrailerSize = 32;
constexpr int kMaxDepth = 512;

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
        CFTypeRef top = readTrailer() ? object(mTop, 0) : nullptr;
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

    CFTypeRef object(size_t index, int depth)
    {
        if (index >= mCount) {
            fail("an object reference of the binary property list points nowhere");
            return nullptr;
        }
        if (mStates[index] == State::Read)
            return mObjects[index];
        if (mStates[index] == State::Reading) {
            fail("the binary property list holds an object inside itself");
            return nullptr;
        }
        if (depth > kMaxDepth) {
            fail("the binary property list nests too deep");
            return nullptr;
        }
        const size_t offset = offsetOf(index);
        if (!offset)
            return nullptr;
        mStates[index] = State::Reading;
        CFTypeRef made = parse(offset, depth);
        mStates[index] = State::Read;
        mObjects[index] = made;
        return made;
    }

    CFTypeRef parse(size_t pos, int depth)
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
            return array(pos, depth);
        case 0xD:
            return dictionary(pos, depth);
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

    CFTypeRef array(size_t pos, int depth)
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
            CFArrayAppendValue(out, element);
        }
        return out;
    }

    CFTypeRef dictionary(size_t pos, int depth)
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
