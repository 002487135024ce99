#pragma once
// The bytes of preset files of other hosts around a given state: program
// files, VST 3 preset files, NKS files, property lists and binary state files.

#include <cstdint>
#include <string>
#include <vector>

namespace kt_test::preset_bytes {

inline std::string le32(uint32_t v)
{
    return std::string { char(v & 0xff), char(v >> 8 & 0xff), char(v >> 16 & 0xff), char(v >> 24 & 0xff) };
}

inline std::string le64(uint64_t v)
{
    return le32(uint32_t(v)) + le32(uint32_t(v >> 32));
}

inline std::string be32(uint32_t v)
{
    return std::string { char(v >> 24 & 0xff), char(v >> 16 & 0xff), char(v >> 8 & 0xff), char(v & 0xff) };
}

inline uint32_t code(const char (&c)[5])
{
    return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8
        | uint32_t(uint8_t(c[3]));
}

/** A program file: the 60-byte header ('CcnK' ... chunk size), then the state. */
inline std::string fxp(const std::string& state)
{
    std::string header = "CcnK" + be32(uint32_t(52 + state.size())) + "FPCh" + be32(1) + "yVrn" + be32(1) + be32(0);
    header += std::string(28, 'n');
    header += be32(uint32_t(state.size()));
    return header + state;
}

struct VstChunk {
    std::string id;
    std::string body;
};

/** A VST 3 preset file: header, the chunks in order, then the chunk list pointing at them. */
inline std::string vstPreset(const std::vector<VstChunk>& chunks)
{
    std::string data;
    std::string entries;
    const size_t header = 48;
    for (const VstChunk& c : chunks) {
        entries += c.id.substr(0, 4) + le64(header + data.size()) + le64(c.body.size());
        data += c.body;
    }
    const std::string list = "List" + le32(uint32_t(chunks.size())) + entries;
    return "VST3" + le32(1) + std::string(32, 'C') + le64(header + data.size()) + data + list;
}

inline std::string riffChunk(const char* id, const std::string& body)
{
    std::string c = std::string(id, 4) + le32(uint32_t(body.size())) + body;
    if (body.size() & 1)
        c += '\0';
    return c;
}

/** An NKS file of form 'NIKS' with small chunks and, when asked, the plug-in chunk holding the state. */
inline std::string nks(const std::string& state, bool withPluginChunk = true)
{
    std::string body = "NIKS"
        + riffChunk("NISI", le32(1) + "\x84\xa4name\xa1n\xa6vendor\xa1v\xaa" "deviceType\xa2" "FX\xa9"
                                      "bankchain\x91\xa1" "b")
        + riffChunk("NICA", le32(1) + "\x81\xa3ni8\x91\x91\x81\xa4name\xa1x") + riffChunk("PLID", le32(1) + "\x80");
    if (withPluginChunk)
        body += riffChunk("PCHK", le32(1) + state);
    return "RIFF" + le32(uint32_t(body.size())) + body;
}

inline std::string base64(const std::string& bytes)
{
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size())
            n |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size())
            n |= uint8_t(bytes[i + 2]);
        out += digits[n >> 18 & 63];
        out += digits[n >> 12 & 63];
        out += i + 1 < bytes.size() ? digits[n >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

/** An XML property list whose dictionary holds the state as data under the key. */
inline std::string auPreset(const std::string& key, const std::string& state)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "<key>name</key><string>x</string>\n<key>"
        + key + "</key>\n<data>\n" + base64(state) + "\n</data>\n</dict>\n</plist>\n";
}

/** The header fields of a binary state file. */
struct StateHeader {
    int64_t sizeDelta = 0; // added to the true length
    uint32_t version = 1;
    uint32_t manufacturer = code("ZEvA");
    uint32_t product = code("yVrn");
    uint32_t plugin = code("yVrn");
    uint32_t chunk = code("y-zo");
};

/** A binary state file: the 56-byte big-endian header, then the state. */
inline std::string stateFile(const std::string& state, const StateHeader& h = {})
{
    const uint32_t size = uint32_t(int64_t(56 + state.size()) + h.sizeDelta);
    return be32(size) + be32(h.version) + be32(h.manufacturer) + be32(h.product) + be32(h.plugin) + be32(h.chunk)
        + std::string(32, '\xA5') + state;
}

} // namespace kt_test::preset_bytes
