/*
 * Gives mapped files, vectors and strings one read-only byte interface. Each constructor works out
 * the requested region first and installs an implementation only if that succeeds, so a null mImpl
 * marks a failed view. The in-memory views share window() for their bounds; the mapped view has
 * its own arithmetic because its size argument is an end position. The checksum reads a view
 * through size() and begin() alone.
 */
#include "KT_FileView.h"

#include "KT_FileMessages.h"

#include <algorithm>
#include <boost/filesystem/operations.hpp>
#include <boost/iostreams/device/mapped_file.hpp>
#include <climits>
#include <zlib.h>

namespace KT_FileView {

Buffer::~Buffer() = default;
Buffer::Buffer(Buffer&&) noexcept = default;
Buffer& Buffer::operator=(Buffer&&) noexcept = default;

// ------------------------------------------------------------ file map

class FileMap::Impl final : public Buffer::Impl {
public:
    const uint8_t* data() const noexcept override { return reinterpret_cast<const uint8_t*>(mMap.data()); }
    uint64_t size() const noexcept override { return mMap.size(); }

    bool load(const boost::filesystem::path& path, uint64_t offset, uint64_t size)
    {
        if (offset == 0 && size == 0) {
            try {
                mMap.open(path.string());
                if (!mMap.is_open()) {
                    KT_STD::logMessage(KT_LogLevel::error, "ERROR: FileMap::Impl::load {} failed - is_open() returned false.", path);
                    return false;
                }
            } catch (const std::exception& e) {
                KT_STD::logMessage(KT_LogLevel::error, "ERROR: FileMap::Impl::load {} failed - {}.", path, e.what());
                return false;
            }
            return true;
        }
        uint64_t end = size;
        // Reached with zero only when offset is non-zero; the region then runs to the end of the
        // file, whose size must be asked for.
        if (end == 0) {
            try {
                end = boost::filesystem::file_size(path);
            } catch (const std::exception& e) {
                KT_STD::logMessage(KT_LogLevel::error, "ERROR: load {} with offset {} and size {} failed while getting file size - {}.", path,
                                   offset, size, e.what());
                return false;
            }
        }
        uint64_t length = end;
        if (offset != 0) {
            // Without this test the unsigned subtraction below would wrap to a huge length. Offset
            // 4096 with size 8192 maps 4096 bytes; offset 8192 with size 4096 is refused.
            if (offset >= end) {
                KT_STD::logMessage(KT_LogLevel::error, "ERROR: load {} with offset {} and file size {} failed - offset >= file size.", path,
                                   offset, end);
                return false;
            }
            length = end - offset;
        }
        try {
            // Boost expects the offset to be a multiple of mapped_file_source::alignment().
            mMap.open(path.string(), size_t(length), boost::iostreams::stream_offset(offset));
            if (!mMap.is_open()) {
                KT_STD::logMessage(KT_LogLevel::error, "ERROR: load {} with offset {} and size {} failed - is_open() returned false.", path,
                                   offset, size);
                return false;
            }
        } catch (const std::exception& e) {
            KT_STD::logMessage(KT_LogLevel::error, "ERROR: load {} with offset {} and size {} failed - {}.", path, offset, size, e.what());
            return false;
        }
        return true;
    }

private:
    boost::iostreams::mapped_file_source mMap;
};

FileMap::FileMap(const boost::filesystem::path& path, uint64_t offset, uint64_t size)
{
    auto impl = std::make_unique<Impl>();
    if (impl->load(path, offset, size))
        mImpl = std::move(impl);
}

// ------------------------------------------------------------ owned buffers

namespace {

// The window of an owned buffer of total length total, or false when the offset lies beyond it.
bool window(uint64_t total, uint64_t offset, uint64_t size, uint64_t& start, uint64_t& length)
{
    if (offset == 0 && size == 0) {
        start = 0;
        length = total;
        return true;
    }
    // An offset equal to total passes and gives a valid window of length 0.
    if (offset > total)
        return false;
    const uint64_t n = size ? size : total;
    start = offset;
    // Here size is a length, not an end. With total 100 and offset 40, size 80 is clipped to 60
    // and size 0 also gives 60. Subtracting instead of adding offset and n avoids overflow.
    length = std::min(total - offset, n);
    return true;
}

} // namespace

class Buffered::Impl final : public Buffer::Impl {
public:
    Impl(std::vector<uint8_t>&& bytes, uint64_t start, uint64_t length)
        : mBytes(std::move(bytes)), mStart(mBytes.data() + start), mLength(length)
    {
    }
    const uint8_t* data() const noexcept override { return mStart; }
    uint64_t size() const noexcept override { return mLength; }

private:
    // Must stay declared before mStart: members are initialised in declaration order, and mStart
    // is computed from the vector after it has moved in here.
    std::vector<uint8_t> mBytes;
    const uint8_t* mStart;
    uint64_t mLength;
};

Buffered::Buffered(std::vector<uint8_t>&& bytes, uint64_t offset, uint64_t size)
{
    uint64_t start = 0, length = 0;
    if (window(bytes.size(), offset, size, start, length))
        mImpl = std::make_unique<Impl>(std::move(bytes), start, length);
}

class String::Impl final : public Buffer::Impl {
public:
    Impl(std::string&& text, uint64_t start, uint64_t length)
        : mText(std::move(text)), mStart(reinterpret_cast<const uint8_t*>(mText.data()) + start), mLength(length)
    {
    }
    const uint8_t* data() const noexcept override { return mStart; }
    uint64_t size() const noexcept override { return mLength; }

private:
    std::string mText;
    // A short string may hold its characters inside the string object, so this pointer is valid
    // only while mText stays in place. Moving the view moves just the unique_ptr, not the Impl.
    const uint8_t* mStart;
    uint64_t mLength;
};

String::String(std::string&& text, uint64_t offset, uint64_t size)
{
    uint64_t start = 0, length = 0;
    if (window(text.size(), offset, size, start, length))
        mImpl = std::make_unique<Impl>(std::move(text), start, length);
}

// ------------------------------------------------------------ checksum

uint32_t crc32(const Buffer& view)
{
    if (!view.size())
        return 0;
    // The leading :: selects zlib's function; the bare name would find the one defined here.
    uLong crc = ::crc32(0L, Z_NULL, 0);
    const uint8_t* p = view.begin();
    // zlib takes 32-bit lengths: feed views of 4 GiB and more in pieces.
    for (uint64_t left = view.size(); left > 0;) {
        // 5368709120 bytes take two rounds, 4294967295 and then 1073741825, with crc carried over
        // so the result equals a single pass.
        const uInt chunk = uInt(std::min<uint64_t>(left, UINT_MAX));
        crc = ::crc32(crc, p, chunk);
        p += chunk;
        left -= chunk;
    }
    return uint32_t(crc);
}

} // namespace KT_FileView
