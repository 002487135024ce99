#pragma once
// Read-only windows of bytes, the same to their readers whether the bytes
// come from a file mapped into memory, a byte vector or a text. A view that
// fails to load is empty (size 0, null data); the reason is in the log.
#include <boost/filesystem/path.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace KT_FileView {

/** The common form of every view: one owned implementation, none when empty. */
class Buffer {
public:
    class Impl {
    public:
        virtual ~Impl() = default;
        virtual const uint8_t* data() const noexcept = 0;
        virtual uint64_t size() const noexcept = 0;
    };

    Buffer() = default;
    virtual ~Buffer();
    Buffer(Buffer&&) noexcept;
    Buffer& operator=(Buffer&&) noexcept;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    /** The window's first byte as characters; null for an empty view. [any] */
    const char* data() const noexcept { return reinterpret_cast<const char*>(begin()); }
    /** The window's first byte; null for an empty view. [any] */
    const uint8_t* begin() const noexcept { return mImpl ? mImpl->data() : nullptr; }
    /** The window's length; 0 for an empty view. [any] */
    uint64_t size() const noexcept { return mImpl ? mImpl->size() : 0; }

protected:
    std::unique_ptr<Impl> mImpl;
};

/** A file mapped read-only. offset 0 and size 0 map the whole file; otherwise a non-zero size is the END of the region (offset 4096, size 8192 maps bytes 4096..8191). */
class FileMap : public Buffer {
public:
    class Impl;
    /** Maps the region; empty (logged) when that fails. [any] */
    explicit FileMap(const boost::filesystem::path& path, uint64_t offset = 0, uint64_t size = 0);
};

/** A window into a byte vector, taken over only when the window is valid. */
class Buffered : public Buffer {
public:
    class Impl;
    /** The window [offset, min(offset + (size ? size : length), length)); empty, the vector left with the caller, when offset is beyond the end. [any] */
    explicit Buffered(std::vector<uint8_t>&& bytes, uint64_t offset = 0, uint64_t size = 0);
};

/** A window into a text (never its terminating zero), taken over only when the window is valid. */
class String : public Buffer {
public:
    class Impl;
    /** As Buffered, over the text's characters. [any] */
    explicit String(std::string&& text, uint64_t offset = 0, uint64_t size = 0);
};

/** The zlib CRC-32 of the whole window; 0 for an empty view. [any] */
uint32_t crc32(const Buffer& view);

} // namespace KT_FileView
