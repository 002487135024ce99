// Preset files of every format the engine loads (.z2i, .fxp, .nksf, .nksfx, .aupreset): the input is
// written as such a file and loaded through the engine, as the preset browser and program changes do.
#include "FuzzSupport.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const kExtensions[] = { "z2i", "fxp", "nksf", "nksfx", "aupreset" };
    Brindlesky_AudioMan& engine = kt_fuzz::engine();
    if (size == 0)
        return 0;
    // The first byte picks the format, the rest is the file.
    const std::string path = kt_fuzz::home() + "/input." + kExtensions[data[0] % 5];
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, file);
        std::fclose(file);
        engine.loadPreset(path);
    }
    return 0;
}
