/*
 * Moves wave data between disk and memory in both directions. Reading uses one libsndfile handle,
 * which first supplies raw chunks through readChunk() and then decoded samples; the header fields
 * are logged and checked, while libsndfile's view of the format decides the decoding. The caller's
 * record is filled in the last step. Writing builds the whole header in a byte vector through
 * writeLE(), streams the samples after it into a temporary file and renames that over the target.
 */
#include "KT_WavFile.h"

#include "KT_FilesystemSupport.h"
#include "KT_Log.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Exactly 48 characters plus the terminator; the writer copies the 48 alone. A const at namespace
// scope is private to its file by default, so the header's extern declaration must be seen first
// for other files to link to this.
const char kWavetableClmText[49] = "<!>2048 00000000 wavetable (www.example-wt.test)";

namespace {

// 16 bytes of binary fields and 256 bytes of text. The writer fills three 32-bit words at offsets
// 0, 4 and 8 and leaves bytes 12 to 15 zero.
constexpr int kInfoChunkSize = 272;
constexpr int kInfoTextOffset = 16;

// unique_ptr calls this for a non-null handle only, so a failed sf_open needs no special case and
// each early return closes the file.
struct SndfileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

// Starts at the highest byte, so the result does not depend on the host's byte order: 44 AC gives
// 0xAC44 = 44100. bytes must be 1 to 4 to fit the result.
uint32_t readLE(const uint8_t* p, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// Needs room for four bytes at p, whatever the value; putLE() goes through a 4-byte array for this
// reason when it emits two.
void writeLE(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// Reads up to size bytes of the first chunk with this id into out (zeroed first); the chunk's declared
// length, or -1 when there is no such chunk.
int64_t readChunk(SNDFILE* file, const char* id, uint8_t* out, unsigned size)
{
    std::memset(out, 0, size);
    SF_CHUNK_INFO query {};
    std::memcpy(query.id, id, 4);
    query.id_size = 4;
    SF_CHUNK_ITERATOR* it = sf_get_chunk_iterator(file, &query);
    if (!it)
        return -1;
    SF_CHUNK_INFO sized {};
    if (sf_get_chunk_size(it, &sized) != SF_ERR_NO_ERROR)
        return -1;
    const int64_t declared = sized.datalen;
    if (size > 0) {
        // libsndfile copies min(datalen, chunk length) bytes: nothing past the chunk or the buffer.
        std::vector<uint8_t> buffer(std::max<unsigned>(size, 1), 0);
        SF_CHUNK_INFO data {};
        std::memcpy(data.id, id, 4);
        data.id_size = 4;
        data.datalen = size;
        data.data = buffer.data();
        if (sf_get_chunk_data(it, &data) == SF_ERR_NO_ERROR)
            std::memcpy(out, buffer.data(), std::min<unsigned>(size, data.datalen));
    }
    // May exceed size: an 18-byte chunk read with size 16 fills 16 bytes and returns 18. A failed
    // data read also ends here, with out still zero.
    return declared;
}

const char* formatName(int16_t tag)
{
    switch (tag) {
    case -2: return "SubFormat";
    case 1: return "PCM";
    case 3: return "IEEE Float";
    case 6: return "ALAW";
    case 7: return "MULAW";
    default: return "Unknown";
    }
}

} // namespace

bool readWavFile(KT_WavFile& record, const char* path)
{
    if (!path || !*path) {
        debugPrint("readWavFile: no path");
        return false;
    }
    SF_INFO sfInfo {};
    SndfileHandle file(sf_open(path, SFM_READ, &sfInfo));
    if (!file) {
        // No handle exists after a failed open, so the null argument asks libsndfile for its
        // global error.
        debugPrint(KT_LogLevel::error, "readWavFile: cannot read '%s': %s", path, sf_strerror(nullptr));
        return false;
    }
    const int major = sfInfo.format & SF_FORMAT_TYPEMASK;
    if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX) {
        debugPrint("readWavFile: '%s' is not a RIFF WAVE file", path);
        return false;
    }

    char info[256] = {};
    uint8_t infoChunk[kInfoChunkSize];
    // The last byte copied is 16 + 254 = 270, inside the 272-byte chunk. A short chunk has zeros
    // there, and a missing one leaves the text empty.
    if (readChunk(file.get(), "qzWT", infoChunk, kInfoChunkSize) >= 0) {
        std::memcpy(info, infoChunk + kInfoTextOffset, 255);
        info[255] = 0;
    }

    uint8_t fmt[16];
    if (readChunk(file.get(), "fmt ", fmt, sizeof(fmt)) < 0) {
        debugPrint("File contains no fmt chunk");
        return false;
    }
    // Missing bytes of a short "fmt " read as zero; the defaults stand for fields the chunk does not hold.
    const int16_t tag = int16_t(readLE(fmt, 2));
    const int channels = int(readLE(fmt + 2, 2));
    const int sampleRate = int(readLE(fmt + 4, 4));
    const int blockSize = int(readLE(fmt + 12, 2));
    int bits = int(readLE(fmt + 14, 2));
    debugPrint("SampleFormat: %s", formatName(tag));
    debugPrint("numChannels: %d", channels);
    debugPrint("sampleRate: %d", sampleRate);
    debugPrint("bitsPerSamples: %d", bits);
    debugPrint("dataBlockSize: %d", blockSize);

    // Decode only what we can decode faithfully; anything else is refused rather than read as silence.
    const int sub = sfInfo.format & SF_FORMAT_SUBMASK;
    double scale = 1.0;
    switch (sub) {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_S8: bits = 8; break;
    case SF_FORMAT_PCM_16: bits = 16; break;
    case SF_FORMAT_PCM_24: bits = 24; break;
    case SF_FORMAT_PCM_32:
        bits = 32;
        debugPrint("UGH PCM32...");
        break;
    case SF_FORMAT_FLOAT: bits = 32; break;
    case SF_FORMAT_DOUBLE: bits = 64; break;
    default: debugPrint("readWavFile: sample format %s (%d) is not supported", formatName(tag), int(tag)); return false;
    }
    if (tag != 1 && tag != 3 && tag != -2) {
        debugPrint("readWavFile: sample format %s (%d) is not supported", formatName(tag), int(tag));
        return false;
    }
    const bool isFloat = sub == SF_FORMAT_FLOAT || sub == SF_FORMAT_DOUBLE;
    // Samples arrive as raw integers, so 16-bit data is multiplied by 1 / 65535.5 and 32767
    // becomes about 0.5. The 64-bit shift is needed for bits = 32, where shifting a 32-bit value
    // would be undefined.
    if (!isFloat)
        scale = 1.0 / (double(uint64_t(1) << bits) - 0.5);

    const int fileChannels = sfInfo.channels;
    const int frameSize = ((bits + 7) / 8) * fileChannels;
    if (frameSize <= 0) {
        debugPrint("readWavFile: no channels");
        return false;
    }
    // Reads the header's width again because bits no longer holds it. A mismatch is logged and
    // does not stop the import, since the frame size used below comes from libsndfile's format.
    const int declaredFrameSize = ((int(readLE(fmt + 14, 2)) + 7) / 8) * channels;
    if (declaredFrameSize != blockSize)
        debugPrint(KT_LogLevel::warning, "ALERT! Malformed Wavefile dataBlockSize %d != waveHeader.dataBlockSize %d", declaredFrameSize, blockSize);

    uint8_t none[1];
    const int64_t declaredData = readChunk(file.get(), "data", none, 0);
    if (declaredData < 0 && sfInfo.frames <= 0) {
        debugPrint("File contains no data chunk");
        return false;
    }
    const int64_t frames = std::max<int64_t>(sfInfo.frames, 0);
    const int64_t bytesRead = frames * frameSize;
    if (declaredData >= 0 && bytesRead != declaredData)
        debugPrint("Actual chunk differs in size: %d <-> %d", int(bytesRead), int(std::min<int64_t>(declaredData, INT32_MAX)));
    if (frames > INT32_MAX / 2) {
        debugPrint(KT_LogLevel::error, "readWavFile: too many samples");
        return false;
    }
    debugPrint("numSamples: %d -> %d", int(frames), int(frames / 2048));

    KT_AudioBuffer buffer(uint64_t(frames), fileChannels, 0);
    if (frames > 0) {
        constexpr int kChunkFrames = 4096;
        std::vector<double> interleaved(size_t(kChunkFrames) * size_t(fileChannels));
        // Without this libsndfile would scale PCM to -1..1 and scale would then be applied on top.
        sf_command(file.get(), SFC_SET_NORM_DOUBLE, nullptr, SF_FALSE);
        int64_t done = 0;
        while (done < frames) {
            const sf_count_t want = std::min<int64_t>(kChunkFrames, frames - done);
            const sf_count_t got = sf_readf_double(file.get(), interleaved.data(), want);
            // A short or failed read ends the loop, and the fill below turns the missing frames
            // into silence, so each channel keeps its full length.
            if (got <= 0)
                break;
            // Splits the interleaved block by channel: in stereo, frame 3 of channel 1 sits at
            // index 3 * 2 + 1 = 7.
            for (sf_count_t i = 0; i < got; ++i) {
                for (int c = 0; c < fileChannels; ++c)
                    buffer.getChannel(c)[done + i] = float(interleaved[size_t(i) * size_t(fileChannels) + size_t(c)] * scale);
            }
            done += got;
        }
        for (int c = 0; c < fileChannels; ++c)
            std::fill(buffer.getChannel(c) + done, buffer.getChannel(c) + frames, 0.0f);
    }

    float lo = 1024, hi = -1024;
    for (int64_t i = 0; i < frames; ++i) {
        for (int c = 0; c < fileChannels; ++c) {
            const float v = buffer.getChannel(c)[i];
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    debugPrint("wav import min %.5f max %.5f", double(lo), double(hi));
    if (frames >= 1028) {
        const float* s = buffer.getChannel(0);
        debugPrint("Mid Samples 1023-1027 %.5f, %.5f, %.5f, %.5f, %.5f", double(s[1023]), double(s[1024]),
                   double(s[1025]), double(s[1026]), double(s[1027]));
    }

    // No failure return follows, which is what keeps the record untouched when an earlier check
    // fails.
    std::memcpy(record.info, info, sizeof(info));
    record.samples = std::move(buffer);
    record.sampleRate = sfInfo.samplerate;
    return true;
}

bool writeWavetableFile(const KT_WavetableInfo& info, const char* path, const char* infoText, const float* samples)
{
    // The product is taken in 64 bits so it cannot wrap. The cap of 2^28 samples is 2^30 bytes,
    // which keeps dataSize and the RIFF size within uint32_t.
    if (!path || !*path || !samples || info.frameCount <= 0 || info.samplesPerCycle <= 0
        || int64_t(info.frameCount) * info.samplesPerCycle > (int64_t(1) << 28)) {
        debugPrint("writeWavetableFile: nothing to write to '%s'", path ? path : "");
        return false;
    }
    std::string temp = std::string(path) + ".XXXXXX";
    // mkstemp writes the chosen name into temp, which the later fopen, remove and rename use.
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        debugPrint(KT_LogLevel::error, "writeWavetableFile: cannot create a file beside '%s'", path);
        return false;
    }
    // mkstemp makes the file private; the finished table gets the mode a plain new file would have.
    fchmod(fd, KT_FilesystemSupport::newFileMode());
    ::close(fd);
    // Usable only once temp names a real file. It returns false so that a caller can log, clean up
    // and leave in one statement.
    auto fail = [&](const char* why) {
        debugPrint("writeWavetableFile: %s '%s'", why, path);
        std::remove(temp.c_str());
        return false;
    };

    // The file is laid out here rather than by libsndfile, which adds a 'fact' chunk to float data: readers that
    // take the chunks by offset expect "fmt ", "qzWT", "clm " and "data" and nothing between them.
    constexpr uint32_t kFmtSize = 16, kClmSize = 48;
    const uint32_t sampleCount = uint32_t(info.frameCount) * uint32_t(info.samplesPerCycle);
    const uint32_t dataSize = sampleCount * 4;
    std::vector<uint8_t> head;
    auto put = [&](const void* bytes, size_t n) {
        const auto* b = static_cast<const uint8_t*>(bytes);
        head.insert(head.end(), b, b + n);
    };
    auto putLE = [&](uint32_t v, int bytes) {
        uint8_t le[4];
        writeLE(le, v);
        put(le, size_t(bytes));
    };
    auto chunkHeader = [&](const char* id, uint32_t size) {
        put(id, 4);
        putLE(size, 4);
    };
    // Counts what follows the size field itself: 4 + 24 + 280 + 56 + 8 = 372 bytes plus the
    // samples, so the file is dataSize + 380 bytes long.
    chunkHeader("RIFF", 4 + (8 + kFmtSize) + (8 + kInfoChunkSize) + (8 + kClmSize) + (8 + dataSize));
    put("WAVE", 4);
    chunkHeader("fmt ", kFmtSize);
    putLE(3, 2);          // IEEE float
    putLE(1, 2);          // one channel
    putLE(44100, 4);      // sample rate
    putLE(44100 * 4, 4);  // byte rate
    putLE(4, 2);          // block size
    putLE(32, 2);         // bits
    chunkHeader("qzWT", kInfoChunkSize);
    uint8_t infoChunk[kInfoChunkSize] = {};
    writeLE(infoChunk, info.checksum);
    writeLE(infoChunk + 4, uint32_t(info.frameCount));
    writeLE(infoChunk + 8, uint32_t(info.samplesPerCycle));
    // 255 characters at most leave the last byte of the zeroed chunk as terminator.
    if (infoText)
        std::strncpy(reinterpret_cast<char*>(infoChunk + kInfoTextOffset), infoText, 255);
    put(infoChunk, sizeof infoChunk);
    chunkHeader("clm ", kClmSize);
    put(kWavetableClmText, kClmSize);
    chunkHeader("data", dataSize);

    std::FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out)
        return fail("cannot write");
    bool written = std::fwrite(head.data(), 1, head.size(), out) == head.size();
    std::vector<uint8_t> block;
    constexpr uint32_t kBlockSamples = 4096;
    for (uint32_t at = 0; written && at < sampleCount; at += kBlockSamples) {
        const uint32_t n = std::min(kBlockSamples, sampleCount - at);
        block.resize(size_t(n) * 4);
        for (uint32_t k = 0; k < n; ++k) {
            uint32_t bits;
            std::memcpy(&bits, samples + at + k, 4);
            writeLE(block.data() + size_t(k) * 4, bits);
        }
        written = std::fwrite(block.data(), 1, block.size(), out) == block.size();
    }
    // fclose comes first in the test so the file is closed even after a failed write; it also
    // flushes, so an error such as a full disk may show up only here.
    if (std::fclose(out) != 0 || !written)
        return fail("cannot write the samples of");
    if (std::rename(temp.c_str(), path) != 0)
        return fail("cannot replace");
    return true;
}
