// The binary section of preset text: the letter codec's decoder, and the walk over decoded
// complex-parameter records (which repairs records of the other byte order in place).
#include "KT_BinaryChunk.h"
#include "KT_ParaMan.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // Two bytes of expected size, then the block's text.
    const int expected = int(data[0]) | (int(data[1]) << 8);
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    std::vector<uint8_t> output(static_cast<size_t>(expected));
    if (decodeBinaryChunk(output.data(), text.c_str(), expected)) {
        for (int index = 0; index < 8; ++index) {
            int chunkSize = 0;
            const uint8_t* chunk = KT_ParaMan::findBinaryChunk(output.data(), output.size(), index, &chunkSize,
                                                                index & 1);
            if (!chunk)
                break;
            if (chunk < output.data() || chunkSize < 0 || chunk + chunkSize > output.data() + output.size())
                std::abort();
        }
    }
    // The records walk over raw input too (the oldest states carry records behind the text).
    std::vector<uint8_t> raw(data + 2, data + size);
    int chunkSize = 0;
    KT_ParaMan::findBinaryChunk(raw.data(), raw.size(), data[0] % 8, &chunkSize, data[1] & 1);
    return 0;
}
