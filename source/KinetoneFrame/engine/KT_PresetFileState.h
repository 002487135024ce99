#pragma once
// The plug-in state inside the preset files of other hosts: where it lies in
// the file's bytes, one reader per format. The engine's own preset loading and
// the preset browser share them; every offset and size is checked against the
// bytes given, so a damaged file is refused and nothing outside it is read.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace KT_PresetFileState {

/** A range inside the caller's bytes. */
struct Range {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

/** Size of the program header of a ".fxp" file ('CcnK' ... chunk size). */
constexpr size_t kFxpHeaderSize = 60;

/** The chunk after the 60-byte program header; none for a file that holds no byte after it. [any] */
std::optional<Range> fxpState(const uint8_t* bytes, size_t size);

/** What a VST 3 preset file holds: whether its chunk list was read, and its component-state chunk (already
    past the wrapper header: 176 bytes after "VstW", else 4) and the controller-state chunk's size. */
struct VstPreset {
    bool listRead = false;
    std::optional<Range> componentChunk; // the whole 'Comp' chunk
    std::optional<Range> componentState; // the bytes handed to the engine
    std::optional<int64_t> controllerSize;
    /** Set when the component chunk is too short for the header it skips. */
    bool componentTooShort = false;
};

/** Reads the header ('VST3', version, class id, 64-bit list offset), the chunk list ('List', count, entries of
    id and 64-bit offset and size) and the entries 'Comp' and 'Cont'. [any] An entry outside the file is
    treated as missing; a list outside the file or not marked 'List' leaves listRead false. */
VstPreset vstPresetState(const uint8_t* bytes, size_t size);

/** The outcome of reading an ".aupreset" property list. */
struct AUPreset {
    enum Status { kFound, kNotDecoded, kNoState };
    Status status = kNotDecoded;
    /** The "KT_STATE" data (a text value as its UTF-8). */
    std::vector<uint8_t> state;
    /** Why decoding failed; empty when the decoder gave no reason. */
    std::string error;
};

/** Decodes an XML property list and takes "KT_STATE" from its top-level dictionary. [any] Binary property
    lists are not decoded; a top level that is not a dictionary, or a value that is neither data nor text, is
    kNoState. */
AUPreset auPresetState(const uint8_t* bytes, size_t size);

/** The plug-in state of an NKS file ('PCHK' after its version word). [main] Throws the NKS layer's
    exceptions (a KT_Exception) for a file that is not an NKS file or misses a chunk. */
std::vector<uint8_t> nksState(const std::string& path);

} // namespace KT_PresetFileState
