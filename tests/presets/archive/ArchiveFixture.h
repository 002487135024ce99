#pragma once
// Test helpers: a relocated home, the log captured from standard error, and
// zip files built on the spot, both well-formed (through libzip) and crafted
// byte by byte (stored entries whose recorded sizes and CRCs say what the test
// wants).
#include "../../KinetoneFrame/runtime/LogCapture.h"
#include "../../support/TestHome.h"
#include "KT_FileArchive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <zip.h>
#include <zlib.h>

namespace archive_test {

namespace stdfs = std::filesystem;

using ::LogCapture;

struct ZipItem {
    std::string name;
    std::string bytes;
    bool folder = false;
    bool link = false;
};

/** A zip file made by libzip, entries in the given order. */
inline void makeZip(const stdfs::path& file, const std::vector<ZipItem>& items)
{
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const ZipItem& item : items) {
        zip_int64_t index;
        if (item.folder) {
            index = zip_dir_add(archive, item.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t* source = zip_source_buffer(archive, item.bytes.data(), item.bytes.size(), 0);
            index = zip_file_add(archive, item.name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        }
        ASSERT_GE(index, 0) << item.name << ": " << zip_strerror(archive);
        if (item.link)
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

/** One stored entry of a hand-made zip: the bytes, and the size and CRC the archive claims for them. */
struct RawItem {
    std::string name;
    std::string bytes;
    std::optional<uint32_t> claimedSize = std::nullopt; // defaults to the real size
    std::optional<uint32_t> claimedCrc = std::nullopt;  // defaults to the real CRC
};

inline void put16(std::string& out, uint32_t v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}
inline void put32(std::string& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

/** The bytes of a zip whose entries are stored (not compressed), sizes and CRCs as claimed. */
inline std::string rawZip(const std::vector<RawItem>& items)
{
    std::string body, central;
    for (const RawItem& item : items) {
        const uint32_t crc = item.claimedCrc.value_or(
            uint32_t(::crc32(0, reinterpret_cast<const Bytef*>(item.bytes.data()), uInt(item.bytes.size()))));
        const uint32_t size = item.claimedSize.value_or(uint32_t(item.bytes.size()));
        const uint32_t offset = uint32_t(body.size());
        auto common = [&](std::string& out) {
            put16(out, 20); // version needed
            put16(out, 0);  // flags
            put16(out, 0);  // stored
            put16(out, 0);  // time
            put16(out, 0x21); // date
            put32(out, crc);
            put32(out, uint32_t(item.bytes.size())); // compressed = the stored bytes
            put32(out, size);
            put16(out, uint16_t(item.name.size()));
            put16(out, 0); // extra length
        };
        put32(body, 0x04034b50);
        common(body);
        body += item.name;
        body += item.bytes;
        put32(central, 0x02014b50);
        put16(central, 20); // made by
        common(central);
        put16(central, 0); // comment
        put16(central, 0); // disk
        put16(central, 0); // internal attributes
        put32(central, 0); // external attributes
        put32(central, offset);
        central += item.name;
    }
    std::string out = body + central;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, uint16_t(items.size()));
    put16(out, uint16_t(items.size()));
    put32(out, uint32_t(central.size()));
    put32(out, uint32_t(body.size()));
    put16(out, 0);
    return out;
}

/** Every path below root (the root itself excluded), as generic strings relative to it. */
inline std::vector<std::string> treeOf(const stdfs::path& root)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = stdfs::recursive_directory_iterator(root, ec); !ec && it != stdfs::recursive_directory_iterator();
         it.increment(ec))
        names.push_back(stdfs::relative(it->path(), root).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

inline std::vector<std::string> namesOf(const KT_FileArchive::Reader& reader)
{
    std::vector<std::string> names;
    for (const auto& entry : reader.getEntries())
        names.push_back(entry.name);
    return names;
}

/** A zip holding the small items and then one entry of size zero bytes, which libzip deflates (fastest level) from a
    sparse file made and removed here: a 1 GiB entry costs about 1 MiB of archive and no disk for its source. */
inline void makeZipWithZeros(const stdfs::path& file, const std::vector<ZipItem>& items, const std::string& name,
                             uint64_t size)
{
    makeZip(file, items);
    const stdfs::path source = file.string() + ".zeros";
    { std::FILE* f = std::fopen(source.c_str(), "wb"); ASSERT_NE(f, nullptr); std::fclose(f); }
    stdfs::resize_file(source, size);
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), 0, &error);
    ASSERT_NE(archive, nullptr);
    zip_source_t* zeros = zip_source_file(archive, source.c_str(), 0, 0);
    ASSERT_NE(zeros, nullptr);
    const zip_int64_t index = zip_file_add(archive, name.c_str(), zeros, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(index, 0) << zip_strerror(archive);
    ASSERT_EQ(zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1), 0);
    ASSERT_EQ(zip_close(archive), 0);
    stdfs::remove(source);
}

} // namespace archive_test
