/*
 * Supports the wavetable tests with three separate helpers. runScript passes a script to a loader
 * owned by the ScriptRun it returns, so pointers taken from frame last only as long as that run.
 * TempFolder maps names to paths below one folder and writes bytes there. WavBuilder collects
 * chunks with add, and bytes then joins them, working out sizes and padding unless an override
 * makes the header disagree with the contents.
 */
#pragma once
// What the wavetable tests share: running a script on a fresh loader, a
// temporary folder, and a byte-level WAV builder for files libsndfile would
// never write (odd block sizes, A-law tags, broken chunks).
#include "KT_WavLoader.h"
#include "../../support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

struct ScriptRun {
    std::unique_ptr<KT_WavLoader> loader = std::make_unique<KT_WavLoader>();
    int result = -1;
    std::string message() const { return loader->message; }
    const float* frame(int f, int table = KT_WavLoader::Main) const
    {
        // Frames lie back to back, so frame(f + 1) is also the end of frame f when a range is
        // needed.
        return loader->table(table) + size_t(f) * KT_WavLoader::kFrameSize;
    }
};

inline ScriptRun runScript(const std::string& text, int capacity = 256)
{
    ScriptRun r;
    r.result = r.loader->run(capacity, KT_WavLoader::kFrameSize, text.c_str(), nullptr);
    return r;
}

/** A fresh folder of the test's own, with the helpers these tests use. */
class TempFolder {
public:
    std::string file(const std::string& name) const { return mPath + "/" + name; }
    const std::string& path() const { return mPath; }
    void write(const std::string& name, const std::string& bytes) const
    {
        // An output stream creates no folders, so a name with subfolders needs its parents made
        // first.
        std::filesystem::create_directories(std::filesystem::path(file(name)).parent_path());
        std::ofstream out(file(name), std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }

private:
    kt_test::TempFolder mFolder { "kt_wavetable" };
    // Initialised from mFolder, which therefore has to stay declared above it.
    std::string mPath = mFolder.string();
};

inline std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/** Builds RIFF WAVE files chunk by chunk. */
struct WavBuilder {
    // Kept in the order of the add calls, so a test can put a chunk before "fmt " or leave one
    // out.
    std::vector<std::pair<std::string, std::string>> chunks;
    uint32_t riffSizeOverride = 0;

    static std::string le(uint64_t v, int bytes)
    {
        std::string s;
        // Lowest byte first: le(0x0102, 2) gives 02 01. Higher bytes of v are dropped.
        for (int i = 0; i < bytes; ++i)
            s.push_back(char((v >> (8 * i)) & 0xFF));
        return s;
    }
    static std::string fmt(int tag, int channels, int rate, int block, int bits)
    {
        return le(uint16_t(tag), 2) + le(channels, 2) + le(rate, 4) + le(uint32_t(rate * block), 4) + le(block, 2)
            + le(bits, 2);
    }
    /** WAVE_FORMAT_EXTENSIBLE with a sub-format GUID whose first two bytes are subTag. */
    static std::string extensible(int channels, int rate, int block, int bits, int subTag)
    {
        static const unsigned char tail[14] = { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                                0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };
        // The extension size 22 counts what follows it: 2 bytes of valid bits, 4 of channel mask
        // and 16 of GUID.
        return fmt(0xFFFE, channels, rate, block, bits) + le(22, 2) + le(bits, 2) + le(channels == 1 ? 4 : 3, 4)
            + le(subTag, 2) + std::string(reinterpret_cast<const char*>(tail), 14);
    }
    WavBuilder& add(const std::string& id, const std::string& data)
    {
        chunks.emplace_back(id, data);
        return *this;
    }
    std::string bytes(uint32_t declaredDataOverride = 0) const
    {
        std::string body = "WAVE";
        for (const auto& [id, data] : chunks) {
            // An override of 0 means the true size.
            const uint32_t size = (id == "data" && declaredDataOverride) ? declaredDataOverride : uint32_t(data.size());
            body += id + le(size, 4) + data;
            if (data.size() % 2)
                body.push_back(0);
        }
        // The RIFF size covers "WAVE" and the padded chunks, but not its own 8-byte header.
        return "RIFF" + le(riffSizeOverride ? riffSizeOverride : body.size(), 4) + body;
    }
};
