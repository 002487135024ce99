/*
 * Reads folders and zip archives through one interface, so that callers handle both as a list of
 * named entries. Loading fills the entry list and ends with loadConfig; after that, contents are
 * asked for by entry name. They come either whole, as a buffer from getFile, or piece by piece, as
 * a stream from openEntry, and extract feeds such a stream to streamToNewFile. A zip stream reads
 * from the archive its reader holds open, so it has to be used up before that reader is closed or
 * destroyed.
 */
#include "KT_FileArchive.h"
#include "KT_FileArchive_Zip.h"
#include "KT_FileMessages.h"
#include "KT_FileView.h"

#include <boost/filesystem/operations.hpp>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace fs = boost::filesystem;

namespace KT_FileArchive {

// Compares as paths rather than text, so "a//b" finds "a/b". With duplicate names the first entry
// wins. The pointer leads into entries and is invalid once that list changes; null means no match.
const Entry* Reader::findEntry(const fs::path& name) const
{
    for (const Entry& entry : entries)
        if (fs::path(entry.name) == name)
            return &entry;
    return nullptr;
}

// Writes one entry to a new file and never over an existing one. The parent folder must exist
// already, as none is made here. After a false return, lastError holds the reason.
bool Reader::extract(const fs::path& name, const fs::path& destination, const PieceListener& onPiece)
{
    boost::system::error_code ec;
    // Looks at the path itself and not at what it points to, so a dangling link also counts as
    // existing. If the status can't be read, creating the file decides.
    if (fs::symlink_status(destination, ec).type() != fs::file_not_found && !ec) {
        lastError = fmt::format("Destination file '{}' already exists.", destination);
        return false;
    }
    const fs::path parent = destination.parent_path();
    if (!parent.empty() && !fs::exists(parent, ec)) {
        lastError = fmt::format("Destination parent directory '{}' does not exist.", parent);
        return false;
    }
    std::unique_ptr<EntryStream> stream = openEntry(name);
    if (!stream) {
        lastError = fmt::format("Could not read file '{}' from archive.", name);
        return false;
    }
    // The recorded size is handed on with the stream; a name missing from the list passes 0.
    const Entry* entry = findEntry(name);
    std::string error;
    switch (streamToNewFile(destination, *stream, entry ? entry->size : 0, onPiece, error)) {
    case StreamResult::Written:
        return true;
    case StreamResult::ReadFailed:
        lastError = fmt::format("Could not read file '{}' from archive.", name);
        return false;
    case StreamResult::Stopped:
        lastError = fmt::format("Extracting '{}' was stopped.", name);
        return false;
    case StreamResult::CreateFailed:
    case StreamResult::WriteFailed:
        break;
    }
    // Only the create and write failures get here, and they are the ones described by the text
    // that streamToNewFile left in error.
    lastError = error;
    KT_STD::logMessage(KT_LogLevel::error, "ERROR: Could not open file for writing at '{}' - {}", destination, lastError);
    return false;
}

// ---------------------------------------------------------------- folder reader

bool DIR::Reader::load(const fs::path& folder, RootPathType rootType, Filter filter)
{
    path = folder;
    // Decides what the names are relative to. For the folder "/S/Kit" and its file "/S/Kit/a.wav",
    // Parent gives "Kit/a.wav" and lists the folder itself first as "Kit"; otherwise the file is
    // just "a.wav". The folder's own entry is not put to the filter.
    if (rootType == Parent) {
        root = folder.parent_path();
        Entry self;
        self.name = folder.lexically_relative(root).generic_string();
        self.kind = Entry::Kind::Folder;
        entries.push_back(self);
    } else {
        root = folder;
    }
    boost::system::error_code ec;
    fs::recursive_directory_iterator it(folder, ec), end;
    // A folder that can't be opened is treated as one without entries, and load still returns
    // true.
    if (ec)
        it = end;
    for (; it != end; it.increment(ec)) {
        if (ec)
            throw fs::filesystem_error("walking the archive folder failed", folder, ec);
        const fs::path found = it->path();
        // Leaves out this one path only. The walk still goes down into a filtered folder, and its
        // contents are put to the filter one by one.
        if (filter && filter(found))
            continue;
        // The status of the entry itself, not of a link's target; a plain status call would follow
        // the link and the test below would never see one.
        const fs::file_status own = it->symlink_status();
        if (own.type() == fs::symlink_file) {
            // Nothing a link points at is ever installed or packed.
            KT_STD::logMessage(KT_LogLevel::warning, "Warning: archive folder entry '{}' is a link, left out.", found);
            continue;
        }
        Entry entry;
        entry.name = fs::relative(found, root).generic_string();
        // Sockets, pipes and other special files match neither branch and get no entry.
        if (own.type() == fs::directory_file) {
            entry.kind = Entry::Kind::Folder;
            entries.push_back(entry);
        } else if (own.type() == fs::regular_file) {
            entry.size = fs::file_size(found);
            // The CRC needs every byte, so loading reads each listed file through once; on a large
            // folder this is the main cost of load.
            KT_FileView::FileMap map(found);
            entry.crc = KT_FileView::crc32(map);
            entry.compressedSize = entry.size;
            entry.hasCrc = true;
            entries.push_back(entry);
        }
    }
    loadConfig();
    return true;
}

std::optional<KT_FileView::Buffer> DIR::Reader::getFile(const fs::path& name)
{
    // Goes straight to the disk under root without consulting entries, so load must have set root
    // before.
    const fs::path file = root / name;
    boost::system::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (ec || status.type() != fs::regular_file)
        return std::nullopt;
    // An empty file is answered before mapping, because a map of size zero is taken as a failure
    // below. Callers thus get an empty buffer for an empty file and nullopt for one that can't be
    // read.
    if (fs::file_size(file, ec) == 0 && !ec)
        return KT_FileView::Buffer();
    KT_FileView::FileMap map(file);
    if (map.size() == 0)
        return std::nullopt;
    return std::optional<KT_FileView::Buffer>(std::move(map));
}

namespace {

// A file of a folder archive, read as it is.
class FolderEntryStream : public EntryStream {
public:
    // Takes over the descriptor, which the destructor closes. Copying is deleted because two
    // copies would close the same descriptor twice.
    explicit FolderEntryStream(int fd) : mFd(fd) {}
    ~FolderEntryStream() override { ::close(mFd); }
    FolderEntryStream(const FolderEntryStream&) = delete;
    FolderEntryStream& operator=(const FolderEntryStream&) = delete;

    // Gives at most one piece per call and may return fewer bytes than asked for, so callers loop
    // until 0, the end of the file. A negative result is an error.
    int64_t read(char* data, uint64_t size) override
    {
        for (;;) {
            const ssize_t n = ::read(mFd, data, size_t(std::min<uint64_t>(size, kStreamPieceSize)));
            if (n >= 0)
                return int64_t(n);
            // EINTR means a signal came before any data was read, so the call is simply repeated.
            if (errno != EINTR)
                return -1;
        }
    }

private:
    int mFd;
};

} // namespace

std::unique_ptr<EntryStream> DIR::Reader::openEntry(const fs::path& name)
{
    const int fd = ::open((root / name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    // Opening a folder read-only succeeds, so the type has to be checked. Asking the open
    // descriptor rather than the path makes sure the answer is about the very file that will be
    // read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<FolderEntryStream>(fd);
}

// Unlike the base version this does not check the destination first; streamToNewFile reports what
// goes wrong there. All failures meet at the single log line at the end.
bool DIR::Reader::extract(const fs::path& name, const fs::path& destination, const PieceListener& onPiece)
{
    const fs::path source = root / name;
    std::unique_ptr<EntryStream> stream = openEntry(name);
    std::string error;
    if (!stream) {
        // openEntry returns no reason, so "no such file" stands for every failure to open,
        // including a name that belongs to a folder.
        error = std::strerror(ENOENT);
    } else {
        const Entry* entry = findEntry(name);
        switch (streamToNewFile(destination, *stream, entry ? entry->size : 0, onPiece, error)) {
        case StreamResult::Written:
            return true;
        case StreamResult::ReadFailed:
            error = std::strerror(EIO);
            break;
        case StreamResult::Stopped:
            error = fmt::format("Extracting '{}' was stopped.", name);
            break;
        case StreamResult::CreateFailed:
        case StreamResult::WriteFailed:
            break;
        }
    }
    KT_STD::logMessage(KT_LogLevel::error, "ERROR: Could not copy file {} to {} - {}", source, destination, error);
    lastError = error;
    return false;
}

// ---------------------------------------------------------------- zip reader

namespace ZIP {

// Returns an open archive that the caller must pass to closeArchive or discard, or null after
// logging. Handle is only an opaque name for libzip's zip_t, and zipOf casts it back.
Handle* openArchive(const fs::path& path, int flags)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_file_create(path.c_str(), 0, -1, &error);
    if (!source) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: Could not open archive-file {} - {}", path, zip_error_strerror(&error));
        zip_error_fini(&error);
        return nullptr;
    }
    zip_t* archive = zip_open_from_source(source, flags, &error);
    if (!archive) {
        // The source belongs to this function until the open succeeds; from then on the archive
        // owns it and frees it. That is why it is freed on this path only. The error text belongs
        // to the error object, so it is logged before zip_error_fini.
        zip_source_free(source);
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: Could not open archive {} - {}", path, zip_error_strerror(&error));
        zip_error_fini(&error);
        return nullptr;
    }
    zip_error_fini(&error);
    return reinterpret_cast<Handle*>(archive);
}

zip_t* zipOf(Handle* handle)
{
    return reinterpret_cast<zip_t*>(handle);
}

// Clears the caller's handle only on success. When zip_close fails, libzip keeps the archive open,
// so the handle stays set and still has to be closed again or discarded.
bool closeArchive(Handle*& handle, const fs::path& path)
{
    if (zip_close(zipOf(handle)) != 0) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: Can't close zip archive `{}'", path);
        return false;
    }
    handle = nullptr;
    return true;
}

Reader::Reader() = default;

Reader::~Reader()
{
    // After a failed close the handle is still set, and zip_discard then frees the archive without
    // writing anything.
    if (mArchive && !closeArchive(mArchive, path))
        zip_discard(zipOf(mArchive));
}

bool Reader::load(const fs::path& archivePath, RootPathType, Filter filter)
{
    if (mArchive && !close())
        return false;
    mArchive = openArchive(archivePath, 0);
    if (!mArchive)
        return false;
    path = archivePath;
    zip_t* archive = zipOf(mArchive);
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // An entry without a readable name can't be asked for later, so it is passed over.
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
            continue;
        const std::string stored(stat.name);
        // The filter sees the name as stored, before backslashes are turned into slashes:
        // "Kit\a.wav" here, "Kit/a.wav" in the entry.
        if (filter && filter(fs::path(stored)))
            continue;
        Entry entry;
        entry.name = stored;
        std::replace(entry.name.begin(), entry.name.end(), '\\', '/');
        entry.size = stat.size;
        entry.compressedSize = stat.comp_size;
        entry.crc = stat.crc;
        entry.hasCrc = true;
        const bool endsWithSlash = !entry.name.empty() && entry.name.back() == '/';
        // "Kit/" becomes "Kit", the form the folder reader uses too. A name that ends in a slash
        // but has contents keeps it and is not marked as a folder.
        if (entry.size == 0 && endsWithSlash)
            entry.name.pop_back();
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        // For entries made on Unix the upper 16 bits of the attributes hold the file mode. With
        // 0xA1FF0000 the shift gives 0xA1FF, and masking with S_IFMT leaves 0xA000, which is
        // S_IFLNK. Links are tested first, so one with a folder-like name is still a link.
        if (zip_file_get_external_attributes(archive, zip_uint64_t(i), 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK)
            entry.kind = Entry::Kind::Link;
        else if (entry.size == 0 && endsWithSlash)
            entry.kind = Entry::Kind::Folder;
        entries.push_back(entry);
        // Grows in step with entries, since skipped entries make the two numberings differ. If the
        // archive's entry 1 is filtered out, entries[1] is the archive's entry 2, and mIndices[1]
        // says so.
        mIndices.push_back(i);
    }
    loadConfig();
    return true;
}

// Returns false when nothing is open, so load asks only when it holds an archive. The path is
// cleared last because closeArchive names it in its message.
bool Reader::close()
{
    if (!mArchive)
        return false;
    if (!closeArchive(mArchive, path))
        return false;
    path.clear();
    return true;
}

namespace {

// One zip entry, inflated piece by piece; libzip checks the CRC when the last piece is read. Reading stops with an
// error as soon as the entry turns out to hold more than it records, so a crafted archive costs no more than its
// recorded size.
class ZipEntryStream : public EntryStream {
public:
    // Takes over the open zip file. Entry and path are copied, so the stream does not depend on
    // the reader's list, though it does need the archive to stay open.
    ZipEntryStream(zip_file_t* file, const Entry& entry, const fs::path& archive)
        : mFile(file), mEntry(entry), mArchive(archive)
    {
    }
    ~ZipEntryStream() override
    {
        const int error = zip_fclose(mFile);
        // A failed read has been logged already, so closing reports only errors that are new.
        if (error != 0 && !mFailed) {
            zip_error_t text;
            zip_error_init_with_code(&text, error);
            KT_STD::logMessage(KT_LogLevel::error, "ERROR: while closing file {} in zip archive `{}': {}.", mEntry.name, mArchive,
                               zip_error_strerror(&text));
            zip_error_fini(&text);
        }
    }
    ZipEntryStream(const ZipEntryStream&) = delete;
    ZipEntryStream& operator=(const ZipEntryStream&) = delete;

    int64_t read(char* data, uint64_t size) override
    {
        if (mFailed)
            return -1;
        if (mEnded)
            return 0;
        // One byte more than the entry records finds an entry that holds more.
        const uint64_t want = std::min(size, mEntry.size + 1 - mCount);
        // With a recorded size of 10 and 10 bytes read, want is 10 + 1 - 10 = 1: a result of 0 is
        // the proper end, while 1 makes the count 11 and fails. mCount never exceeds the size
        // here, so the subtraction can't wrap. Callers must ask for at least one byte, as a
        // request for none is taken as the end of the entry.
        const zip_int64_t n = want == 0 ? 0 : zip_fread(mFile, data, want);
        if (n < 0)
            return fail(-1);
        mCount += uint64_t(n);
        if (mCount > mEntry.size)
            return fail(int64_t(mCount));
        // The end counts only if exactly the recorded number of bytes has come; an entry that
        // stops short fails as well.
        if (n == 0) {
            // libzip checks no CRC for an entry without bytes: an empty file must record the empty CRC, 0.
            if (mCount != mEntry.size || (mEntry.size == 0 && mEntry.crc != 0))
                return fail(mEntry.size == 0 ? -1 : int64_t(mCount));
            mEnded = true;
        }
        return n;
    }

private:
    // Failure is final: mFailed makes each later read return -1. The count serves the message
    // only, and -1 in it means there is no usable length.
    int64_t fail(int64_t count)
    {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: while loading file {} in zip archive `{}'. Decompressed lenght is {} but expected {}.",
                           mEntry.name, mArchive, count, mEntry.size);
        mFailed = true;
        return -1;
    }

    zip_file_t* mFile;
    Entry mEntry;
    fs::path mArchive;
    uint64_t mCount = 0;
    bool mFailed = false;
    bool mEnded = false;
};

} // namespace

std::unique_ptr<EntryStream> Reader::openEntry(const fs::path& name)
{
    size_t index = 0;
    // Searches for the position rather than using findEntry, because the position is what leads to
    // the archive's own number in mIndices. As there, the first match wins.
    while (index < entries.size() && fs::path(entries[index].name) != name)
        ++index;
    if (index == entries.size() || !mArchive)
        return nullptr;
    const Entry& entry = entries[index];
    // Refused by recorded size before anything is inflated. The limit also keeps the size + 1 in
    // the stream from overflowing.
    if (entry.size > kMaxEntrySize) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: file {} in zip archive `{}' is {} bytes, more than the {} bytes allowed.", name, path,
                           entry.size, kMaxEntrySize);
        return nullptr;
    }
    zip_file_t* file = zip_fopen_index(zipOf(mArchive), zip_uint64_t(mIndices[index]), 0);
    if (!file) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: Can't open file {} in zip archive `{}'", name, path);
        return nullptr;
    }
    return std::make_unique<ZipEntryStream>(file, entry, path);
}

std::optional<KT_FileView::Buffer> Reader::getFile(const fs::path& name)
{
    const Entry* entry = findEntry(name);
    if (!entry || !mArchive)
        return std::nullopt;
    // Covers only the sizes between the two limits. Anything above kMaxEntrySize passes on to
    // openEntry, which refuses and logs it, so each case is logged once.
    if (entry->size > kMaxInMemoryEntrySize && entry->size <= kMaxEntrySize) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: file {} in zip archive `{}' is {} bytes, more than the {} bytes read into memory.",
                           name, path, entry->size, kMaxInMemoryEntrySize);
        return std::nullopt;
    }
    std::unique_ptr<EntryStream> stream = openEntry(name);
    if (!stream)
        return std::nullopt;
    // One block of the recorded size (at most kMaxInMemoryEntrySize) and the one byte more that finds an entry
    // holding more than it records.
    std::vector<uint8_t> bytes;
    // Reserving the full amount at once means the resizes below never move the block.
    bytes.reserve(size_t(entry->size + 1));
    for (;;) {
        const size_t at = bytes.size();
        // The stream fails once it holds more than the recorded size, so at is at most that size
        // and want is at least 1. For 3 bytes with a larger piece size, the first pass asks for 4
        // and gets 3, the second asks for 1 and gets 0, which ends the loop.
        const uint64_t want = std::min<uint64_t>(kStreamPieceSize, entry->size + 1 - at);
        bytes.resize(at + size_t(want));
        const int64_t n = stream->read(reinterpret_cast<char*>(bytes.data() + at), want);
        // Cuts the block back to the bytes that really came; an error counts as none.
        bytes.resize(at + size_t(std::max<int64_t>(n, 0)));
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
    }
    stream.reset(); // closed before the bytes are handed out
    return std::optional<KT_FileView::Buffer>(KT_FileView::Buffered(std::move(bytes)));
}

} // namespace ZIP
} // namespace KT_FileArchive
