/*
 * Finds the plug-in state in four container formats. The .fxp and VST 3 readers return ranges that
 * point into the caller's bytes, so those bytes must outlive the result; the property list and NKS
 * readers return copies of their own. Positions taken from a VST 3 file pass through inside()
 * before anything is read there.
 */
#include "KT_PresetFileState.h"

#include "CFDictionary.h"
#include "CFPropertyList.h"
#include "NKS_File.h"

#include <cstring>

namespace KT_PresetFileState {

namespace {

// VST 3 preset files are little-endian.
uint32_t readLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A stored value with the top bit set comes out negative, which inside() refuses.
int64_t readLE64(const uint8_t* p)
{
    return int64_t(uint64_t(readLE32(p)) | uint64_t(readLE32(p + 4)) << 32);
}

constexpr size_t kVstHeaderSize = 48; // 'VST3', version, 32-byte class id, list offset
constexpr size_t kVstListHeader = 8; // 'List', entry count
constexpr size_t kVstEntrySize = 20; // id, offset, size
constexpr size_t kWrapperSkip = 176; // 'VstW' header (16) and a VST 2 bank header (160)
constexpr size_t kPlainSkip = 4;

// The range [offset, offset + length) when it lies inside size bytes.
std::optional<Range> inside(const uint8_t* bytes, size_t size, int64_t offset, int64_t length)
{
    // Negative values are refused before the casts to unsigned. The length is compared with what
    // remains after the offset, because offset + length could overflow. With size 100 and offset
    // 90, a length of 20 exceeds the remaining 10 and is refused; offset 100 with length 0 passes
    // as an empty range.
    if (offset < 0 || length < 0 || uint64_t(offset) > size || uint64_t(length) > size - uint64_t(offset))
        return std::nullopt;
    return Range { bytes + offset, size_t(length) };
}

} // namespace

std::optional<Range> fxpState(const uint8_t* bytes, size_t size)
{
    // A file of exactly 60 bytes gives none; one of 61 gives a one-byte range.
    if (!bytes || size <= kFxpHeaderSize)
        return std::nullopt;
    return Range { bytes + kFxpHeaderSize, size - kFxpHeaderSize };
}

VstPreset vstPresetState(const uint8_t* bytes, size_t size)
{
    VstPreset result;
    if (!bytes || size < kVstHeaderSize || std::memcmp(bytes, "VST3", 4) != 0)
        return result;
    // The list offset follows the 4-byte mark, the 4-byte version and the 32-byte class id, hence
    // 40.
    const int64_t listOffset = readLE64(bytes + 40);
    const std::optional<Range> listHeader = inside(bytes, size, listOffset, kVstListHeader);
    if (!listHeader || std::memcmp(listHeader->data, "List", 4) != 0)
        return result;
    result.listRead = true;
    const uint32_t count = readLE32(listHeader->data + 4);
    // Whole entries that fit behind the list header; this caps the count the file claims. With
    // size 148 and the list at 100, (148 - 100 - 8) / 20 = 2, so a count of 1000 still stops after
    // two. The subtraction cannot wrap, since inside() has accepted the 8 header bytes.
    const size_t room = (size - size_t(listOffset) - kVstListHeader) / kVstEntrySize;
    const uint8_t* entry = listHeader->data + kVstListHeader;
    for (uint32_t i = 0; i < count && i < room; ++i, entry += kVstEntrySize) {
        const int64_t offset = readLE64(entry + 4);
        const int64_t length = readLE64(entry + 12);
        const std::optional<Range> chunk = inside(bytes, size, offset, length);
        if (!chunk)
            continue;
        // The first entry of each id that lies inside the file wins. One outside was skipped
        // before this test, so a later entry with the same id can still be used.
        if (std::memcmp(entry, "Cont", 4) == 0 && !result.controllerSize) {
            result.controllerSize = length;
        } else if (std::memcmp(entry, "Comp", 4) == 0 && !result.componentChunk) {
            result.componentChunk = chunk;
            const size_t skip
                = chunk->size >= 4 && std::memcmp(chunk->data, "VstW", 4) == 0 ? kWrapperSkip : kPlainSkip;
            // A chunk as long as its header gives an empty state, not an error. A shorter one
            // leaves componentState unset while componentChunk still holds the range.
            if (chunk->size < skip)
                result.componentTooShort = true;
            else
                result.componentState = Range { chunk->data + skip, chunk->size - skip };
        }
    }
    return result;
}

AUPreset auPresetState(const uint8_t* bytes, size_t size)
{
    // The status starts as kNotDecoded, so the early returns below report that without setting it.
    AUPreset result;
    if (!bytes || size == 0) {
        result.error = "empty file";
        return result;
    }
    CFDataRef data = CFDataCreate(nullptr, bytes, CFIndex(size));
    CFStringRef error = nullptr;
    CFPropertyListRef list = CFPropertyListCreateWithData(nullptr, data, kCFPropertyListImmutable, nullptr, &error);
    CFRelease(data);
    if (!list) {
        if (error) {
            result.error = platform::toUTF8(error);
            CFRelease(error);
        }
        return result;
    }
    // The type is checked before the cast, so a list whose top level is an array, for example,
    // ends as kNoState.
    const void* value = CFGetTypeID(list) == CFDictionaryGetTypeID()
        ? CFDictionaryGetValue(static_cast<CFDictionaryRef>(list), CFSTR("KT_STATE"))
        : nullptr;
    result.status = AUPreset::kNoState;
    if (value && CFGetTypeID(value) == CFDataGetTypeID()) {
        const auto* d = static_cast<CFDataRef>(value);
        // The value is borrowed from the list, so its bytes must be copied before the list is
        // released below.
        result.state.assign(CFDataGetBytePtr(d), CFDataGetBytePtr(d) + CFDataGetLength(d));
        result.status = AUPreset::kFound;
    } else if (value && CFGetTypeID(value) == CFStringGetTypeID()) {
        const std::string text = platform::toUTF8(static_cast<CFStringRef>(value));
        result.state.assign(text.begin(), text.end());
        result.status = AUPreset::kFound;
    }
    CFRelease(list);
    return result;
}

std::vector<uint8_t> nksState(const std::string& path)
{
    NKS_Data data;
    const NKS_RiffFile riff = NKS_File::openRiff(path);
    NKS_File(riff.get(), &data).read();
    if (!data.pluginState)
        return {};
    // The buffer belongs to data and goes away with it on return, hence the copy.
    return std::vector<uint8_t>(data.pluginState.get(), data.pluginState.get() + data.pluginStateLength);
}

} // namespace KT_PresetFileState
