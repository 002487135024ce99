// Wavetable scripts and WAV files: the first byte picks the reader, the rest is
// the input (script text run into up to four frames, or the bytes of a WAV file).
#include "KT_CurveFromQZM.h"
#include "KT_WavFile.h"
#include "KT_WavLoader.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
    case 0: {
        KT_WavLoader loader;
        loader.run(1 + data[0] / 3 % 4, KT_WavLoader::kFrameSize, input.c_str(), nullptr);
        break;
    }
    case 1: {
        std::string message;
        (void)UnoSpline::curveFromQZM(input.c_str(), message);
        break;
    }
    default: {
        const int fd = memfd_create("fuzz.wav", 0);
        if (fd < 0)
            return 0;
        if (write(fd, input.data(), input.size()) == ssize_t(input.size())) {
            char path[64];
            std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
            KT_WavFile wav;
            readWavFile(wav, path);
        }
        close(fd);
        break;
    }
    }
    return 0;
}
