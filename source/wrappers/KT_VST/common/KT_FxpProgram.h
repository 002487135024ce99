#pragma once
// The program file the VST 2, VST 3 and CLAP editors save a preset as when the
// preset browser asks for their native format ("fxp"): a VST 2 program file
// whose chunk is the engine's state text. All header words are big-endian.
//
//   0   "CcnK"        4   state size + 52     8   "FPCh"     12  1 (format version)
//   16  plug-in code  20  1 (plug-in version) 24  published parameter count
//   28  program name  28 bytes, at most 27 characters, zero-filled; "init" when empty
//   56  state size    60  the state bytes

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace KT_FxpProgram {

inline constexpr size_t kHeaderSize = 60;
inline constexpr size_t kNameField = 28;

/** The program file of the state; empty for an empty state. [any] */
std::vector<uint8_t> make(uint32_t pluginCode, int32_t numPublished, const std::string& programName,
    const void* state, size_t stateSize);

} // namespace KT_FxpProgram

namespace KT_PresetFileName {

/** A preset file name split into the name the preset list shows and its extension. */
struct Split {
    std::string name;
    std::string extension;
};

/** The VST 2 editor's split of the "PFile" text: at the last dot found from the end down to the second
    character, the extension without its dot; no dot: the whole text and no extension. Texts of 4 characters
    or fewer give nothing. [any] */
bool splitVST2(const std::string& text, Split& out);

/** The VST 3 and CLAP editors' split: at the last dot when 3 or more characters follow it, the extension
    with its dot; otherwise the whole text and no extension. Texts of 4 characters or fewer give nothing.
    [any] */
bool splitWithDot(const std::string& text, Split& out);

} // namespace KT_PresetFileName
