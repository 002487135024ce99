// NKS sound files and their message-pack chunks. The first byte picks the
// reader: 0 the whole file (bounded walk, RIFF container, the four chunks; what
// reads is written back, so damaged pages are packed again), 1 to 3 the maps of
// 'NISI', 'NICA' and 'PLID' alone, each packed again when it validates.
#include "FuzzHome.h"

#include "NKS_File.h"

#include <cstdio>
#include <exception>

namespace {

void repack(MsgPackChunk& chunk)
{
    std::stringstream stream;
    chunk.pack(stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t* rest = data + 1;
    const size_t length = size - 1;
    try {
        switch (data[0] % 4) {
        case 0: {
            const std::string path = kt_fuzz::home() + "/input.nksf";
            std::FILE* file = std::fopen(path.c_str(), "wb");
            if (!file)
                return 0;
            std::fwrite(rest, 1, length, file);
            std::fclose(file);
            NKS_Data nks;
            const NKS_RiffFile riff = NKS_File::openRiff(path);
            NKS_File reader(riff.get(), &nks);
            reader.read();
            reader.write(kt_fuzz::home() + "/output.nksf");
            break;
        }
        case 1: {
            SoundInfoChunk chunk;
            chunk.unpack(rest, 0, length);
            repack(chunk);
            break;
        }
        case 2: {
            ControllerAssignmentChunk chunk;
            chunk.unpack(rest, 0, length);
            repack(chunk);
            break;
        }
        default: {
            PluginInfoChunk chunk;
            chunk.unpack(rest, 0, length);
            repack(chunk);
            break;
        }
        }
    } catch (const std::exception&) {
        // Refused input: the readers report by exception.
    }
    return 0;
}
