#pragma once
// Presets in the product's machine-wide "MIDI Programs" folder, as an installer leaves them: the module lists the
// folder's presets (program 0, 1, ... in name order) as its first instance starts, and a MIDI program change
// picks one by its number. A folder of a single file lists none.
#include <filesystem>
#include <fstream>
#include <string>

namespace kt_test {

/** Writes the state text as two presets, "Warm" (program 0) and "Wide" (program 1), into the "MIDI Programs"
    folder below the machine-wide data folder given (the first of XDG_DATA_DIRS). */
inline void installMidiPrograms(const std::filesystem::path& dataFolder, const std::string& state)
{
    const std::filesystem::path folder = dataFolder / "Library/Audio/Presets/y-zo/Brindlesky/MIDI Programs";
    std::filesystem::create_directories(folder);
    for (const char* name : { "Warm.z2i", "Wide.z2i" })
        std::ofstream(folder / name, std::ios::binary) << state;
}

} // namespace kt_test
