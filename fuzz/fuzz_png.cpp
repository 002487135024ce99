// PNG images of the editor's skins, decoded by the drawing layer's image loader.
#include "FuzzHome.h"

#include "PlatformCG.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = kt_fuzz::home() + "/input.png";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    std::string error;
    if (cg::ImageRef image = cg::decodePNG(path, &error)) {
        const size_t pixels = size_t(image->width()) * size_t(image->height());
        volatile uint8_t last = pixels ? image->pixels()[pixels * 4 - 1] : 0; // the whole image is there
        (void)last;
    }
    return 0;
}
