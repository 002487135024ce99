#include "KT_FileArchive.h"

#include <boost/filesystem/operations.hpp>

namespace fs = boost::filesystem;

namespace KT_FileArchive {
namespace {
const char* const kZipExtension = ".zip";
const char* const kSoundSetExtension = ".yzo-soundset";
const char* const kLocaleExtension = ".yzo-locale";
} // namespace

Type archiveKindForPath(const fs::path& path)
{
    boost::system::error_code ec;
    if (fs::is_directory(fs::status(path, ec)))
        return Directory;
    const std::string ext = path.extension().string();
    if (ext == kLocaleExtension)
        return Locale;
    if (ext == kSoundSetExtension)
        return SoundSet;
    if (ext == kZipExtension)
        return Zip;
    return None;
}

std::unique_ptr<Reader> createReader(const fs::path& path)
{
    switch (archiveKindForPath(path)) {
    case Zip:
    case SoundSet:
    case Locale:
        return std::make_unique<ZIP::Reader>();
    case Directory:
        return std::make_unique<DIR::Reader>();
    default:
        return nullptr;
    }
}

std::unique_ptr<Writer> createWriter(Type type)
{
    switch (type) {
    case Zip:
        return std::make_unique<ZIP::Writer>(kZipExtension);
    case SoundSet:
        return std::make_unique<ZIP::Writer>(kSoundSetExtension);
    case Locale:
        return std::make_unique<ZIP::Writer>(kLocaleExtension);
    default:
        return nullptr;
    }
}

bool hasConfigFile(const fs::path& folder)
{
    const fs::file_status status = fs::symlink_status(folder / "config.json");
    return status.type() != fs::file_not_found && status.type() != fs::status_error;
}

} // namespace KT_FileArchive
