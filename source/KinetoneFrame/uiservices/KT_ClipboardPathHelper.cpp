/*
 * Turns a clipboard item's file into a path on disk and looks after the temporary folder this may
 * take. resolve() answers a plain file where it lies, unless it is a packed folder to unpack;
 * otherwise it takes a numbered folder from makePromiseFolder() and lets the unpacker or the
 * item's promise fill it. The object owns that folder: a move hands it on, and release(), run by
 * the destructor and by move assignment, deletes it.
 */
#include "KT_ClipboardPathHelper.h"

#include "KT_DataFolders.h"
#include "KT_FileMessages.h"

#include <boost/filesystem/operations.hpp>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/types.h>

namespace KT_Clipboard {

const char* const promiseFolderBaseName = "com.y-zo.promised";

namespace {

Path& promiseParentOverride()
{
    static Path parent;
    return parent;
}

// Enough for any number of stale folders; a bound keeps a broken folder from looping for ever.
constexpr int kMaxPromiseFolders = 100000;

} // namespace

void setPromiseFolderParent(const Path& parent)
{
    promiseParentOverride() = parent;
}

Path getPromiseFolderParent()
{
    return promiseParentOverride().empty() ? Path(KT_STD::getTempFolder()) : promiseParentOverride();
}

std::optional<Path> makePromiseFolder()
{
    // Counting starts at 1 on every call, so numbers of deleted folders are used again: with ".1"
    // and ".3" present, the next folder is ".2".
    const std::string base = (getPromiseFolderParent() / promiseFolderBaseName).string();
    for (int n = 1; n <= kMaxPromiseFolders; ++n) {
        const std::string candidate = base + "." + std::to_string(n);
        // mkdir both tries the name and takes it: the folder is ours only when we made it.
        if (::mkdir(candidate.c_str(), 0700) == 0)
            return Path(candidate);
        // Only a taken name is worth another try; an error such as a missing parent would repeat
        // for every number.
        if (errno != EEXIST) {
            KT_STD::logMessage(KT_LogLevel::error, "ERROR: could not create promise folder '{}' - {}", candidate, std::strerror(errno));
            return std::nullopt;
        }
    }
    KT_STD::logMessage(KT_LogLevel::error, "ERROR: no free promise folder below '{}'", base);
    return std::nullopt;
}

PathHelper::PathHelper(const Item* item, Type type, int unpackPackedFolders, FolderUnpacker unpacker)
    : item(item)
    , type(type)
    , unpackPackedFolders(unpackPackedFolders)
    , unpacker(std::move(unpacker))
{
}

PathHelper::PathHelper(PathHelper&& other) noexcept
    : item(other.item)
    , type(other.type)
    , path(std::move(other.path))
    , unpackPackedFolders(other.unpackPackedFolders)
    , unpacker(std::move(other.unpacker))
    , promiseFolder(std::move(other.promiseFolder))
{
    // A moved-from optional still counts as holding a value, so without these resets the source's
    // destructor would go on to a removal of its own.
    other.item = nullptr;
    other.path.reset();
    other.promiseFolder.reset();
}

PathHelper& PathHelper::operator=(PathHelper&& other) noexcept
{
    if (this != &other) {
        // The old folder must go before its name is overwritten below, or nothing would be left to
        // delete it by.
        release();
        item = other.item;
        type = other.type;
        path = std::move(other.path);
        unpackPackedFolders = other.unpackPackedFolders;
        unpacker = std::move(other.unpacker);
        promiseFolder = std::move(other.promiseFolder);
        other.item = nullptr;
        other.path.reset();
        other.promiseFolder.reset();
    }
    return *this;
}

PathHelper::~PathHelper()
{
    release();
}

void PathHelper::release() noexcept
{
    if (!promiseFolder)
        return;
    // Only the folder made here goes, whatever path a promise answered; remove_all removes links, never
    // what they point at.
    boost::system::error_code error;
    boost::filesystem::remove_all(*promiseFolder, error);
    if (error)
        KT_STD::logMessage(KT_LogLevel::warning, "PathHelper could not delete path '{}' - {}", promiseFolder->string(), error.message());
    promiseFolder.reset();
}

std::optional<Path> PathHelper::resolve()
{
    if (!item)
        return std::nullopt;
    // Set only for answers from a promise folder, so a later call neither unpacks nor asks the
    // promise again.
    if (path)
        return path;
    // With any other value a packed folder falls through to the plain case, and the caller gets
    // the zip itself.
    if (type == kFolderPacked && unpackPackedFolders == 1) {
        const std::optional<Path> zip = item->getPath(kFolderPacked);
        if (!zip)
            return std::nullopt;
        if (!unpacker) {
            KT_STD::logMessage(KT_LogLevel::error, "ERROR: no unpacker for packed folder '{}'", zip->string());
            return std::nullopt;
        }
        promiseFolder = makePromiseFolder();
        if (!promiseFolder)
            return std::nullopt;
        // A failed unpack is not reported here: the caller's copy finds the folder missing or incomplete.
        const Path destination = *promiseFolder / zip->stem();
        // For "Kit.zip" the destination is "Kit" inside the promise folder; the unpacker makes
        // that last level itself.
        unpacker(*zip, destination);
        path = destination;
        return path;
    }
    // Not stored in path, so getPath() stays empty and tells callers that the file is no temporary
    // copy.
    if (std::optional<Path> plain = item->getPath(type))
        return plain;
    promiseFolder = makePromiseFolder();
    if (!promiseFolder)
        return std::nullopt;
    path = item->getPromisedFile(*promiseFolder, type);
    return path;
}

} // namespace KT_Clipboard
