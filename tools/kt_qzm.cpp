// kt_qzm <script> <out.wav>: runs a wavetable script file and writes its main
// table as a wavetable WAV file (mono 32-bit float, "qzWT" and "clm " chunks).
#include "KT_WavFile.h"
#include "KT_WavLoader.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: kt_qzm <script.qzm> <out.wav>\n");
        return 2;
    }
    KT_WavLoader loader;
    if (!loader.loadScriptFile(KT_WavLoader::kMaxFrames, KT_WavLoader::kFrameSize, argv[1], nullptr)) {
        std::fprintf(stderr, "kt_qzm: %s: %s\n", argv[1], loader.message[0] ? loader.message : "cannot be read");
        return 1;
    }
    KT_WavetableInfo info;
    info.samplesPerCycle = KT_WavLoader::kFrameSize;
    info.frameCount = loader.frameCount;
    if (!writeWavetableFile(info, argv[2], loader.message, loader.mainTable)) {
        std::fprintf(stderr, "kt_qzm: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%s: %d frames\n", argv[2], loader.frameCount);
    return 0;
}
