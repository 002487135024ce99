/*
 * Builds a zip archive on disk through libzip. create() opens a handle, the add calls queue
 * entries on it, and close(), flush() or the destructor make libzip write them out. Queued content
 * is read only at that point, so buffers and stream openers handed in must stay valid until then;
 * addFromReader hands over a copy instead. Without an open archive the add calls return false.
 */
#include "KT_FileArchive.h"
#include "KT_FileArchive_Zip.h"
#include "KT_FileMessages.h"
#include "KT_FileView.h"

#include <boost/filesystem/operations.hpp>
#include <cstdlib>
#include <cstring>
#include <zip.h>

namespace fs = boost::filesystem;

namespace KT_FileArchive::ZIP {

Writer::Writer(std::string ext) : extension(std::move(ext)) {}

// Writes out an archive that is still open. When closing fails the handle stays set, so it is
// discarded along with its queued changes rather than leaked.
Writer::~Writer()
{
    if (mArchive && !closeArchive(mArchive, path))
        zip_discard(zipOf(mArchive));
}

bool Writer::create(const fs::path& archivePath)
{
    if (mArchive) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: Zip archive already open at {}.", path);
        return false;
    }
    boost::system::error_code ec;
    // symlink_status does not follow links, so a dangling link also counts as existing. If the
    // query itself fails, the decision falls to the open call below with ZIP_EXCL.
    if (fs::symlink_status(archivePath, ec).type() != fs::file_not_found && !ec) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: Archive {} already exists.", archivePath);
        return false;
    }
    mArchive = openArchive(archivePath, ZIP_CREATE | ZIP_EXCL);
    if (!mArchive) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: Could not create archive at {}.", archivePath);
        return false;
    }
    path = archivePath;
    return true;
}

// On failure the handle and path are kept, so the queued entries are still there for another
// attempt.
bool Writer::close()
{
    if (!mArchive || !closeArchive(mArchive, path))
        return false;
    path.clear();
    return true;
}

// Commits the queued entries by closing the file and opening it again under the same path; buffers
// added earlier are then no longer needed. If closing fails, the archive stays open. If reopening
// fails, the writer has no archive and create() may be called again.
bool Writer::flush()
{
    if (!mArchive || !closeArchive(mArchive, path))
        return false;
    // ZIP_CREATE matters when nothing was added: libzip leaves no file behind for an empty
    // archive, so there may be none to reopen.
    mArchive = openArchive(path, ZIP_CREATE | ZIP_CHECKCONS);
    if (!mArchive) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: Could not create archive at {}.", path);
        path.clear();
        return false;
    }
    return true;
}

bool Writer::addBuffer(const fs::path& name, const char* data, uint64_t size, bool overwrite)
{
    if (!mArchive)
        return false;
    zip_t* archive = zipOf(mArchive);
    // The final 0 means libzip neither copies nor frees data, so the memory stays the caller's and
    // must outlive the write.
    zip_source_t* source = zip_source_buffer(archive, data, size, 0);
    if (!source) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: Could not add file {} to archive, zip_source_buffer failed. - {}.", name,
                           zip_strerror(archive));
        return false;
    }
    const zip_flags_t flags = ZIP_FL_ENC_UTF_8 | (overwrite ? ZIP_FL_OVERWRITE : 0);
    // On success the archive owns the source; on failure it is still ours and has to be freed.
    // Without overwrite, a name already in the archive makes this fail.
    if (zip_file_add(archive, name.generic_string().c_str(), source, flags) < 0) {
        zip_source_free(source);
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: Could not add file {} to archive, zip_file_add failed - {}.", name, zip_strerror(archive));
        return false;
    }
    return true;
}

// The vector must stay alive and unchanged until the archive is written, as only its pointer is
// queued.
bool Writer::addData(const fs::path& name, const std::vector<char>& bytes, bool overwrite)
{
    return addBuffer(name, bytes.data(), bytes.size(), overwrite);
}

bool Writer::addFileView(const fs::path& name, const KT_FileView::Buffer& view, bool overwrite)
{
    return addBuffer(name, view.data(), view.size(), overwrite);
}

bool Writer::addFromReader(const fs::path& name, const fs::path& source, bool overwrite)
{
    std::unique_ptr<KT_FileArchive::Reader> reader = createReader(source);
    if (!reader) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: Could not add file {} to archive, no reader for source file {}.", name, source);
        return false;
    }
    std::optional<KT_FileView::Buffer> file = reader->getFile(source);
    if (!file) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: Could not add file {} to archive, could not load file {}.", name, source);
        return false;
    }
    zip_t* archive = mArchive ? zipOf(mArchive) : nullptr;
    if (!archive)
        return false;
    // The view dies with the reader before the archive is written, so libzip gets a copy it frees itself.
    void* owned = std::malloc(file->size() ? file->size() : 1);
    // An empty file still asks for one byte, because malloc(0) may return null and would be taken
    // for a failed allocation.
    if (!owned)
        return false;
    if (file->size())
        std::memcpy(owned, file->data(), file->size());
    // The real size is passed, so an empty file gives an empty entry. The final 1 makes libzip
    // release the block with free(), hence malloc and not new.
    zip_source_t* zs = zip_source_buffer(archive, owned, file->size(), 1);
    if (!zs) {
        // No source exists to own the block yet. Once one does, zip_source_free releases the block
        // too, so the later error path must not free it again.
        std::free(owned);
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: Could not add file {} to archive, zip_source_buffer failed. - {}.", name,
                           zip_strerror(archive));
        return false;
    }
    if (zip_file_add(archive, name.generic_string().c_str(), zs, ZIP_FL_ENC_UTF_8 | (overwrite ? ZIP_FL_OVERWRITE : 0)) < 0) {
        zip_source_free(zs);
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: Could not add file {} to archive, zip_file_add failed - {}.", name, zip_strerror(archive));
        return false;
    }
    return true;
}

namespace {

// A libzip source that pulls an entry stream piece by piece while the archive is written.
struct StreamSource {
    // Called on every open command, so each pass over the entry starts with a new stream.
    std::function<std::unique_ptr<EntryStream>()> open;
    std::unique_ptr<EntryStream> stream;
    uint64_t size = 0;
    zip_error_t error {};
};

// Answers libzip's commands for one StreamSource. Failures are stored in its error member and
// signalled with -1; libzip then fetches the details with ZIP_SOURCE_ERROR.
zip_int64_t streamSourceCallback(void* user, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* source = static_cast<StreamSource*>(user);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        source->stream = source->open();
        if (!source->stream) {
            zip_error_set(&source->error, ZIP_ER_OPEN, 0);
            return -1;
        }
        return 0;
    case ZIP_SOURCE_READ: {
        const int64_t n = source->stream ? source->stream->read(static_cast<char*>(data), length) : -1;
        if (n < 0) {
            zip_error_set(&source->error, ZIP_ER_READ, 0);
            return -1;
        }
        // Fewer bytes than requested are fine, as libzip asks again; 0 marks the end of the entry.
        return n;
    }
    case ZIP_SOURCE_CLOSE:
        source->stream.reset();
        return 0;
    case ZIP_SOURCE_STAT: {
        zip_stat_t* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &source->error);
        if (!stat)
            return -1;
        zip_stat_init(stat);
        // This is the size given to addStream; the stream itself is not asked, and it need not be
        // open yet.
        stat->size = source->size;
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&source->error, data, length);
    case ZIP_SOURCE_FREE:
        // Last command for this source: the state was allocated in addStream and nothing may use
        // it afterwards.
        zip_error_fini(&source->error);
        delete source;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // No seek command is listed, so libzip reads the entry strictly from front to back. The -1
        // ends the argument list.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

} // namespace

// Queues an entry without holding its content in memory: open runs only when the archive is
// written, and anything it captures must live until then.
bool Writer::addStream(const fs::path& name, std::function<std::unique_ptr<EntryStream>()> open, uint64_t size,
                       bool overwrite)
{
    if (!mArchive)
        return false;
    zip_t* archive = zipOf(mArchive);
    auto* state = new StreamSource {std::move(open), nullptr, size, {}};
    zip_error_init(&state->error);
    zip_source_t* source = zip_source_function(archive, streamSourceCallback, state);
    if (!source) {
        // The callback never took over the state here, so it is released by hand.
        zip_error_fini(&state->error);
        delete state;
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: Could not add file {} to archive, zip_source_function failed. - {}.", name,
                           zip_strerror(archive));
        return false;
    }
    const zip_flags_t flags = ZIP_FL_ENC_UTF_8 | (overwrite ? ZIP_FL_OVERWRITE : 0);
    if (zip_file_add(archive, name.generic_string().c_str(), source, flags) < 0) {
        zip_source_free(source); // frees the state too
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: Could not add file {} to archive, zip_file_add failed - {}.", name, zip_strerror(archive));
        return false;
    }
    return true;
}

bool Writer::addDirectory(const fs::path& name)
{
    if (!mArchive)
        return false;
    zip_t* archive = zipOf(mArchive);
    // libzip appends the trailing slash if the name lacks one. No overwrite flag is passed, so an
    // existing directory entry makes this fail.
    if (zip_dir_add(archive, name.generic_string().c_str(), ZIP_FL_ENC_UTF_8) < 0) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: Could not add directory {} to archive, zip_dir_add failed - {}.", name,
                           zip_strerror(archive));
        return false;
    }
    return true;
}

} // namespace KT_FileArchive::ZIP
