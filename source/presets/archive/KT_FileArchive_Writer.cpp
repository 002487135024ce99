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

Writer::~Writer()
{
    if (mArchive && !closeArchive(mArchive, path))
        zip_discard(zipOf(mArchive));
}

bool Writer::create(const fs::path& archivePath)
{
    if (mArchive) {
        KT_STD::logMessage("ERROR: Zip archive already open at {}.", path);
        return false;
    }
    boost::system::error_code ec;
    if (fs::symlink_status(archivePath, ec).type() != fs::file_not_found && !ec) {
        KT_STD::logMessage("ERROR: Archive {} already exists.", archivePath);
        return false;
    }
    mArchive = openArchive(archivePath, ZIP_CREATE | ZIP_EXCL);
    if (!mArchive) {
        KT_STD::logMessage("ERROR: Could not create archive at {}.", archivePath);
        return false;
    }
    path = archivePath;
    return true;
}

bool Writer::close()
{
    if (!mArchive || !closeArchive(mArchive, path))
        return false;
    path.clear();
    return true;
}

bool Writer::flush()
{
    if (!mArchive || !closeArchive(mArchive, path))
        return false;
    mArchive = openArchive(path, ZIP_CREATE | ZIP_CHECKCONS);
    if (!mArchive) {
        KT_STD::logMessage("ERROR: Could not create archive at {}.", path);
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
    zip_source_t* source = zip_source_buffer(archive, data, size, 0);
    if (!source) {
        KT_STD::logMessage("ERROR: Could not add file {} to archive, zip_source_buffer failed. - {}.", name,
                           zip_strerror(archive));
        return false;
    }
    const zip_flags_t flags = ZIP_FL_ENC_UTF_8 | (overwrite ? ZIP_FL_OVERWRITE : 0);
    if (zip_file_add(archive, name.generic_string().c_str(), source, flags) < 0) {
        zip_source_free(source);
        KT_STD::logMessage("ERROR: Could not add file {} to archive, zip_file_add failed - {}.", name, zip_strerror(archive));
        return false;
    }
    return true;
}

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
        KT_STD::logMessage("ERROR: Could not add file {} to archive, no reader for source file {}.", name, source);
        return false;
    }
    std::optional<KT_FileView::Buffer> file = reader->getFile(source);
    if (!file) {
        KT_STD::logMessage("ERROR: Could not add file {} to archive, could not load file {}.", name, source);
        return false;
    }
    zip_t* archive = mArchive ? zipOf(mArchive) : nullptr;
    if (!archive)
        return false;
    // The view dies with the reader before the archive is written, so libzip gets a copy it frees itself.
    void* owned = std::malloc(file->size() ? file->size() : 1);
    if (!owned)
        return false;
    if (file->size())
        std::memcpy(owned, file->data(), file->size());
    zip_source_t* zs = zip_source_buffer(archive, owned, file->size(), 1);
    if (!zs) {
        std::free(owned);
        KT_STD::logMessage("ERROR: Could not add file {} to archive, zip_source_buffer failed. - {}.", name,
                           zip_strerror(archive));
        return false;
    }
    if (zip_file_add(archive, name.generic_string().c_str(), zs, ZIP_FL_ENC_UTF_8 | (overwrite ? ZIP_FL_OVERWRITE : 0)) < 0) {
        zip_source_free(zs);
        KT_STD::logMessage("ERROR: Could not add file {} to archive, zip_file_add failed - {}.", name, zip_strerror(archive));
        return false;
    }
    return true;
}

bool Writer::addDirectory(const fs::path& name)
{
    if (!mArchive)
        return false;
    zip_t* archive = zipOf(mArchive);
    if (zip_dir_add(archive, name.generic_string().c_str(), ZIP_FL_ENC_UTF_8) < 0) {
        KT_STD::logMessage("ERROR: Could not add directory {} to archive, zip_dir_add failed - {}.", name,
                           zip_strerror(archive));
        return false;
    }
    return true;
}

} // namespace KT_FileArchive::ZIP
