/*
 * Unpacks a folder or archive into a destination folder within the calling thread, and recognises
 * preview archives by their name and contents. The unpacking first deals with an existing
 * destination, then loads a reader for the source, makes the destination folder, and lastly
 * extracts entry by entry in list order. Failures are logged and returned as false, and what was
 * unpacked up to then stays on disk.
 */
#include "KT_FileArchive_Unpack.h"
#include "KT_FileArchive.h"
#include "KT_FileMessages.h"
#include "KT_MacUtils.h"

#include <boost/filesystem/operations.hpp>

namespace fs = boost::filesystem;

namespace KT_FileArchive {
namespace {

bool isSkippedWhenUnpacking(const std::string& name)
{
    // Compares the whole first component: "__MACOSX/a" and a bare "__MACOSX" match,
    // "__MACOSX_old/a" does not. macOS puts its extra file data under that name when it makes a
    // zip.
    return name.substr(0, name.find('/')) == "__MACOSX" || hasHiddenComponent(name);
}

// Knows two grades of failure. An entry whose destination is refused makes the result false while
// the rest is still unpacked; a folder or file that can't be made ends the run at once.
bool unpackEntries(Reader& reader, const fs::path& source, const fs::path& destination)
{
    bool result = true;
    std::set<fs::path> madeAsParents; // a folder entry listed after its files finds its folder made
    for (const Entry& entry : reader.getEntries()) {
        if (isSkippedWhenUnpacking(entry.name))
            continue;
        const std::optional<fs::path> target = safeDestination(destination, entry);
        if (!target) {
            result = false; // refused and logged; the others go on
            continue;
        }
        if (!entry.isFolder()) {
            // Most zip tools write no folder entries: the folders a file needs are made inside the destination.
            if (const std::string error = createParentsInside(destination, *target, &madeAsParents); !error.empty()) {
                KT_STD::logMessage(KT_LogLevel::error, "ERROR[KT_FileArchive::unpackSynced]: could not create directory {}:{} - {}.", source,
                                   target->parent_path(), error);
                return false;
            }
            if (!reader.extract(entry.name, *target)) {
                KT_STD::logMessage(KT_LogLevel::error, "ERROR[KT_FileArchive::unpackSynced]: could not copy file {}:{} to {}.", source,
                                   entry.name, *target);
                return false;
            }
            continue;
        }
        boost::system::error_code ec;
        // create_directories also returns false when the folder is already there, and that is
        // accepted only if an earlier file made it. When "Kit/a.wav" comes before "Kit", the file
        // makes the folder and the later entry finds it in the set. Erasing uses the record up, so
        // a second entry for the same folder ends the run.
        const bool created = fs::create_directories(*target, ec) || madeAsParents.erase(*target) == 1;
        if (ec) {
            KT_STD::logMessage(KT_LogLevel::error, "ERROR[KT_FileArchive::unpackSynced]: could not create directory {}:{} - {}.", source,
                               *target, ec.message());
            return false;
        }
        if (!created) {
            KT_STD::logMessage(KT_LogLevel::error, "ERROR[KT_FileArchive::unpackSynced]: could not create directory {}:{}.", source, *target);
            return false;
        }
    }
    return result;
}

} // namespace

// Exceptions from the steps inside, such as the folder reader's load, are turned into a logged
// false here.
bool unpackSynced(const fs::path& source, const fs::path& destination, bool overwrite)
{
    try {
        boost::system::error_code ec;
        // The status of the path itself, so a link at the destination counts as existing even if
        // its target is gone.
        if (fs::symlink_status(destination, ec).type() != fs::file_not_found && !ec) {
            if (!overwrite) {
                KT_STD::logMessage(KT_LogLevel::error, "ERROR[KT_FileArchive::unpackSynced]: unpack failed, destination '{}' already exists.",
                                   destination);
                return false;
            }
            KT_MacUtils::moveToTrash(destination.string());
        }
        std::unique_ptr<Reader> reader = createReader(source);
        if (!reader) {
            KT_STD::logMessage(KT_LogLevel::error, "ERROR[KT_FileArchive::unpackSynced]: unpack failed, source path '{}' has no reader.", source);
            return false;
        }
        if (!reader->load(source)) {
            KT_STD::logMessage(KT_LogLevel::error, "ERROR[KT_FileArchive::unpackSynced]: unpack failed, source path '{}' could not be loaded.",
                               source);
            return false;
        }
        fs::create_directories(destination, ec);
        // The return value of create_directories says only whether something new was made, so the
        // outcome is judged by the error and by what is there now.
        if (ec || !fs::is_directory(destination, ec)) {
            KT_STD::logMessage(KT_LogLevel::error, 
                "ERROR[KT_FileArchive::unpackSynced]: unpack failed, can't create destination directories for path {}.",
                destination);
            return false;
        }
        KT_STD::logMessage("unpacking synced '{}' into '{}'.", source, destination);
        return unpackEntries(*reader, source, destination);
    } catch (const std::exception& e) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR[KT_FileArchive::unpackSynced]: unpack of '{}' failed - {}", source, e.what());
        return false;
    }
}

// For the product "Foo" the file must be called exactly "Foo_NKS_Previews.zip", in this letter
// case, and each entry name must begin with ".previews". The reader must be loaded already; one
// with no entries passes on its name alone.
bool isNksPreviewsArchiveFor(const Reader& reader, const std::string& product)
{
    static const std::string suffix = "_NKS_Previews.zip";
    const std::string name = reader.getPath().filename().string();
    // The length is tested first, since the subtraction would wrap for a name shorter than the
    // suffix.
    if (name.size() < suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    if (name.substr(0, name.size() - suffix.size()) != product)
        return false;
    // The 9 is the length of ".previews". A shorter entry name compares as different, so it is
    // rejected too.
    for (const Entry& entry : reader.getEntries())
        if (entry.name.compare(0, 9, ".previews") != 0)
            return false;
    return true;
}

} // namespace KT_FileArchive
