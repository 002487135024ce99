/*
 * Checks views over bytes held in vectors, strings and mapped files, along with the CRC-32 taken
 * over such a view. The views are read the same way, through a data pointer and a size, so one
 * helper turns them into text for comparison. An offset past the end, or a file that cannot be
 * mapped, gives a null pointer and size 0 instead of an exception, and file failures are logged as
 * well.
 */
#include "KT_FileView.h"

#include "LogCapture.h"

#include "../../support/TestHome.h"

#include <gtest/gtest.h>

#include <numeric>

using kt_test::TestHome;
using namespace KT_FileView;

namespace {

// Keeps a null view apart from a view of length zero: over ten bytes, offset 10 still has a
// pointer and gives "", while offset 11 has none and gives "<empty>".
std::string bytesOf(const Buffer& v)
{
    return v.data() ? std::string(v.data(), v.size()) : std::string("<empty>");
}

} // namespace

TEST(KT_FileView, WindowsIntoVectorsAndTexts)
{
    struct Case {
        // Size 0 means up to the end, and a size that reaches too far is cut: offset 8 with size 5
        // leaves "89".
        uint64_t offset, size;
        const char* expected;
    } cases[] = {
        {0, 0, "0123456789"}, {4, 3, "456"}, {4, 0, "456789"}, {8, 5, "89"}, {0, 4, "0123"}, {10, 0, ""}, {11, 0, "<empty>"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(10);
        std::iota(bytes.begin(), bytes.end(), uint8_t('0'));
        Buffered b(std::move(bytes), c.offset, c.size);
        EXPECT_EQ(bytesOf(b), c.expected) << c.offset << "," << c.size;
        String s(std::string("0123456789"), c.offset, c.size);
        EXPECT_EQ(bytesOf(s), c.expected) << c.offset << "," << c.size;
    }
    std::vector<uint8_t> kept{1, 2, 3};
    Buffered refused(std::move(kept), 4);
    EXPECT_EQ(refused.size(), 0u);
    EXPECT_EQ(refused.begin(), nullptr);
    EXPECT_EQ(kept.size(), 3u); // not taken over
}

TEST(KT_FileView, TextViewExcludesTheTerminator)
{
    String s(std::string("abc"));
    EXPECT_EQ(s.size(), 3u);
}

TEST(KT_FileView, Checksum)
{
    EXPECT_EQ(crc32(String(std::string("123456789"))), 0xCBF43926u);
    EXPECT_EQ(crc32(Buffer()), 0u);
    EXPECT_EQ(crc32(String(std::string("xx123456789"), 2)), 0xCBF43926u);
}

TEST(KT_FileView, FileMapRegions)
{
    TestHome t;
    std::string content(10000, 'a');
    // The letters repeat every 26 bytes, and 4096 % 26 is 14, so the region at 4096 starts with
    // 'o'. A mapping that wrongly began at 0 would start with 'a' and fail.
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = char('a' + i % 26);
    const auto file = t.root() / "data.bin";
    TestHome::writeFile(file, content);
    const boost::filesystem::path path(file.string());

    EXPECT_EQ(bytesOf(FileMap(path)), content);
    EXPECT_EQ(bytesOf(FileMap(path, 0, 100)), content.substr(0, 100));
    // Bytes 4096 up to 8192 make 4096 bytes; read as a length, 8192 would run to the end of the
    // file and give 5904.
    EXPECT_EQ(bytesOf(FileMap(path, 4096, 8192)), content.substr(4096, 4096)); // size is the end
    EXPECT_EQ(bytesOf(FileMap(path, 4096)), content.substr(4096));
}

TEST(KT_FileView, FileMapFailuresAreLoggedAndEmpty)
{
    TestHome t;
    const auto file = t.root() / "data.bin";
    TestHome::writeFile(file, std::string(100, 'x'));
    const boost::filesystem::path path(file.string()), missing((t.root() / "missing").string());
    struct Case {
        boost::filesystem::path path;
        uint64_t offset, size;
        std::string message;
    } cases[] = {
        {missing, 0, 0, "ERROR: FileMap::Impl::load " + missing.string() + " failed - "},
        {path, 100, 0, "ERROR: load " + path.string() + " with offset 100 and file size 100 failed - offset >= file size."},
        {path, 200, 0, "ERROR: load " + path.string() + " with offset 200 and file size 100 failed - offset >= file size."},
        {missing, 4096, 0, "ERROR: load " + missing.string() + " with offset 4096 and size 0 failed while getting file size - "},
        {path, 10, 50, "ERROR: load " + path.string() + " with offset 10 and size 50 failed - "}, // not page-aligned
    };
    for (const Case& c : cases) {
        LogCapture log;
        FileMap view(c.path, c.offset, c.size);
        EXPECT_EQ(view.size(), 0u);
        EXPECT_EQ(view.data(), nullptr);
        const std::string text = log.take();
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
    }
}
