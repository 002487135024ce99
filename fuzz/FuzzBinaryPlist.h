/*
 * Turns a tree of CF objects into one string in two passes. The first walks the tree depth first
 * and numbers the objects; the second writes them in that order, notes where each begins, and ends
 * with the offset table and the trailer from which a reader starts. Containers refer to their
 * members by these numbers, so the numbering must be complete before anything is written. Both
 * passes share the object list, the index and the reference width of one writer, which is made
 * afresh for each call.
 */
#pragma once
// A writer of the binary property-list form ("bplist00") for the round-trip check of fuzz_plist: the product
// reads the form but never writes it. Each distinct object is written once and every reference to it points
// there, so a list read from this form has the sharing of the tree written.
#include "CFArray.h"
#include "CFData.h"
#include "CFDictionary.h"
#include "CFNumber.h"
#include "CFString.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace kt_fuzz {

// Objects are told apart by address: two equal strings at different addresses are written twice.
// The writer retains nothing, so the tree must stay alive and unchanged during the call.
class BinaryPlistWriter {
public:
    /** The bytes of the tree; empty when it holds an object the form cannot. */
    static std::string write(CFTypeRef top)
    {
        BinaryPlistWriter w;
        if (!w.collect(top))
            return {};
        return w.encode();
    }

private:
    // Numbers every distinct object in the order first met; false for an object of another kind.
    bool collect(CFTypeRef value)
    {
        if (mIndex.count(value))
            return true;
        // The number is the object's position in mObjects, taken before the push, so the top
        // object gets 0. Registering it before its members also ends the recursion if a container
        // is reached again from inside itself.
        mIndex.emplace(value, mObjects.size());
        mObjects.push_back(value);
        const CFTypeID type = CFGetTypeID(value);
        if (type == CFArrayGetTypeID()) {
            const auto array = static_cast<CFArrayRef>(value);
            for (CFIndex i = 0; i < CFArrayGetCount(array); ++i)
                if (!collect(CFArrayGetValueAtIndex(array, i)))
                    return false;
            return true;
        }
        if (type == CFDictionaryGetTypeID()) {
            std::vector<const void*> keys, values;
            // Keys and values are numbered in turn here but written as all keys, then all values;
            // that is fine because references go by number, not by order.
            entries(static_cast<CFDictionaryRef>(value), keys, values);
            for (size_t i = 0; i < keys.size(); ++i)
                if (!collect(keys[i]) || !collect(values[i]))
                    return false;
            return true;
        }
        // The leaf kinds that object can write. Any other kind, such as a date, makes the whole
        // write return an empty string.
        return type == CFStringGetTypeID() || type == CFDataGetTypeID() || type == CFNumberGetTypeID()
            || type == CFBooleanGetTypeID();
    }

    static void entries(CFDictionaryRef dict, std::vector<const void*>& keys, std::vector<const void*>& values)
    {
        // The call below fills plain arrays without knowing their size, so both must have full
        // length first. Key i belongs to value i.
        keys.resize(size_t(CFDictionaryGetCount(dict)));
        values.resize(keys.size());
        CFDictionaryGetKeysAndValues(dict, keys.data(), values.data());
    }

    static size_t widthFor(uint64_t max)
    {
        // Widths double, so 255 takes 1 byte, 256 takes 2 and 65536 takes 4, never 3. The test for
        // 8 comes first because a shift by 64 bits would be undefined.
        size_t width = 1;
        while (width < 8 && (max >> (8 * width)) != 0)
            width *= 2;
        return width;
    }

    static void bigEndian(std::string& out, uint64_t v, size_t width)
    {
        // The highest byte goes first: 0x1234 in width 2 gives 0x12, then 0x34.
        for (size_t i = width; i-- > 0;)
            out += char((v >> (8 * i)) & 0xff);
    }

    // A marker with its count: in the low nibble below 15, else after it as an integer object.
    static void marker(std::string& out, unsigned kind, uint64_t count)
    {
        // A nibble of 15 announces a separate count, so 15 itself needs the long form. An array of
        // 3 starts with 0xA3, one of 20 with 0xAF 0x10 0x14.
        if (count < 15) {
            out += char((kind << 4) | unsigned(count));
            return;
        }
        out += char((kind << 4) | 0x0f);
        integer(out, count);
    }

    // Non-negative integers in 1, 2, 4 or 8 unsigned bytes; negative ones in 8 signed bytes.
    static void integer(std::string& out, uint64_t v)
    {
        const size_t width = widthFor(v);
        // The low nibble is the power of two of the width: 300 becomes 0x11 0x01 0x2C.
        out += char(0x10 | (width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3));
        bigEndian(out, v, width);
    }

    void references(std::string& out, const std::vector<const void*>& values) const
    {
        // Needs mRefSize already set. The lookup throws for an object without a number, which
        // cannot happen once collect has accepted the unchanged tree.
        for (const void* v : values)
            bigEndian(out, mIndex.at(v), mRefSize);
    }

    void object(std::string& out, CFTypeRef value) const
    {
        const CFTypeID type = CFGetTypeID(value);
        if (type == CFBooleanGetTypeID()) {
            out += CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? '\x09' : '\x08';
        } else if (type == CFNumberGetTypeID()) {
            const auto number = static_cast<CFNumberRef>(value);
            if (CFNumberIsFloatType(number)) {
                // Every floating type is written as a 64-bit double, so a 32-bit float keeps its
                // value but not its width.
                double d = 0;
                CFNumberGetValue(number, kCFNumberDoubleType, &d);
                uint64_t bits = 0;
                std::memcpy(&bits, &d, sizeof bits);
                out += '\x23';
                bigEndian(out, bits, 8);
            } else {
                long long v = 0;
                CFNumberGetValue(number, kCFNumberLongLongType, &v);
                if (v < 0) {
                    // Shorter integers are read as unsigned, so a negative one needs all eight
                    // bytes: -1 becomes eight bytes of 0xFF.
                    out += '\x13';
                    bigEndian(out, uint64_t(v), 8);
                } else {
                    integer(out, uint64_t(v));
                }
            }
        } else if (type == CFDataGetTypeID()) {
            const auto data = static_cast<CFDataRef>(value);
            marker(out, 0x4, uint64_t(CFDataGetLength(data)));
            out.append(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), size_t(CFDataGetLength(data)));
        } else if (type == CFStringGetTypeID()) {
            const auto string = static_cast<CFStringRef>(value);
            std::vector<UniChar> units(size_t(CFStringGetLength(string)));
            CFStringGetCharacters(string, CFRange { 0, CFIndex(units.size()) }, units.data());
            bool ascii = true;
            for (UniChar u : units)
                ascii = ascii && u < 0x80;
            // The count is in UTF-16 units, not bytes, so a surrogate pair counts as 2. One unit
            // of 0x00E9 gives 0x61 0x00 0xE9.
            marker(out, ascii ? 0x5 : 0x6, units.size());
            for (UniChar u : units) {
                if (!ascii)
                    out += char(u >> 8);
                out += char(u & 0xff);
            }
        } else if (type == CFArrayGetTypeID()) {
            const auto array = static_cast<CFArrayRef>(value);
            std::vector<const void*> values;
            for (CFIndex i = 0; i < CFArrayGetCount(array); ++i)
                values.push_back(CFArrayGetValueAtIndex(array, i));
            marker(out, 0xA, values.size());
            references(out, values);
        } else {
            // Only a dictionary can be left here, as collect turned away all other kinds. The
            // count is that of pairs: two pairs give 0xD2 and four references.
            std::vector<const void*> keys, values;
            entries(static_cast<CFDictionaryRef>(value), keys, values);
            marker(out, 0xD, keys.size());
            references(out, keys);
            references(out, values);
        }
    }

    std::string encode()
    {
        // Must be set before the loop, since containers write their references with it. It is
        // sized by the count, one above the highest number, so 256 objects already take 2 bytes
        // each.
        mRefSize = widthFor(mObjects.size());
        std::string out = "bplist00";
        std::vector<uint64_t> offsets;
        for (CFTypeRef value : mObjects) {
            // Noted before the object is appended; the first is 8, the length of the header.
            offsets.push_back(out.size());
            object(out, value);
        }
        const uint64_t table = out.size();
        // Every offset is smaller than the table's own start, so a width that holds the start
        // holds them all.
        const size_t offsetSize = widthFor(table);
        for (uint64_t offset : offsets)
            bigEndian(out, offset, offsetSize);
        // The trailer has a fixed 32 bytes: 6 zeros, the two widths, then the object count, the
        // top object's number 0 and the table's start in 8 bytes each.
        out += std::string(6, '\0');
        out += char(offsetSize);
        out += char(mRefSize);
        bigEndian(out, mObjects.size(), 8);
        bigEndian(out, 0, 8);
        bigEndian(out, table, 8);
        return out;
    }

    std::vector<CFTypeRef> mObjects;
    std::unordered_map<CFTypeRef, size_t> mIndex;
    size_t mRefSize = 1;
};

} // namespace kt_fuzz
