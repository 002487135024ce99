#pragma once
// Byte helpers of the NKS tests: message-pack values written by the library,
// RIFF chunks and files built by hand, files in a scratch folder.

#include "../runtime/LogCapture.h"

#include <msgpack.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

namespace nks_test {

inline std::string le32(uint32_t v)
{
    return std::string { char(v & 0xff), char(v >> 8 & 0xff), char(v >> 16 & 0xff), char(v >> 24 & 0xff) };
}

inline std::string chunk(const std::string& id, const std::string& body)
{
    std::string c = id.substr(0, 4) + le32(uint32_t(body.size())) + body;
    if (body.size() & 1)
        c += '\0';
    return c;
}

inline std::string riff(const std::string& form, const std::string& chunks)
{
    return "RIFF" + le32(uint32_t(4 + chunks.size())) + form + chunks;
}

/** The message pack of one value, written by the library. */
template <typename T>
std::string packed(const T& value)
{
    std::stringstream stream;
    msgpack::pack(stream, value);
    return stream.str();
}

/** Writes message-pack items one after the other. */
struct Writer {
    std::stringstream stream;
    msgpack::packer<std::stringstream> packer { stream };
    std::string str() const { return stream.str(); }
};

inline void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/** The message of the exception the call throws, or "(nothing thrown)". */
template <typename Exception>
std::string messageOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const Exception& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

/** A scratch folder removed at the end of the test. */
class Scratch {
public:
    std::filesystem::path operator/(const std::string& name) const { return mFolder / name; }

private:
    kt_test::TempFolder mFolder { "kt_nks" };
};

} // namespace nks_test
