#pragma once
// Turning one clipboard item's file into a real path on disk for a paste or a
// drop: a plain file is used where it lies; a promised file is made in a fresh
// promise folder; a packed folder (a zip standing for a folder) is unpacked
// into one. The resolver owns the promise folder it made and deletes it when
// it goes, so the temporary copies live exactly as long as the operation that
// needs them. Main thread only.

#include "KT_Clipboard.h"

#include <functional>
#include <optional>
#include <string>

namespace KT_Clipboard {

/** The folder name promise folders are numbered after ("<name>.1", "<name>.2", ...). */
extern const char* const promiseFolderBaseName;

/** Makes the first free promise folder T/B.N (N = 1, 2, ...; T the temporary folder, B the base name) with
    mode 0700 and answers its path. The folder is made at once, by the one call that also tries the name, so
    two callers (or another process in the shared temporary folder) never get the same folder. Nothing when
    no folder could be made (logged). [main] */
std::optional<Path> makePromiseFolder();
/** Where promise folders are made: the temporary folder, or a folder a test gives (empty: the default). */
void setPromiseFolderParent(const Path& parent);
Path getPromiseFolderParent();

/** Unpacks a zip file into a destination folder that does not exist yet, making the folder; false on failure. */
using FolderUnpacker = std::function<bool(const Path& zipFile, const Path& destination)>;

/** Resolves an item's file of one type into a path; deletes the promise folder it made when destroyed. Moved,
    never copied: exactly one resolver owns a promise folder. */
class PathHelper {
public:
    /** unpackPackedFolders 1 unpacks a plain packed folder with the unpacker. */
    PathHelper(const Item* item, Type type, int unpackPackedFolders, FolderUnpacker unpacker = {});
    PathHelper(PathHelper&& other) noexcept;
    PathHelper& operator=(PathHelper&& other) noexcept;
    PathHelper(const PathHelper&) = delete;
    PathHelper& operator=(const PathHelper&) = delete;
    /** Deletes the promise folder this resolver made, with everything below it; links inside it are removed,
        never followed. A failure is logged. [main] */
    ~PathHelper();

    /** The path of the item's file, made on disk when needed; the same path again on later calls. Nothing
        without an item, a fitting entry, a promise folder, or an answer of the promise. [main] */
    std::optional<Path> resolve();

    const Item* getItem() const { return item; }
    Type getType() const { return type; }
    /** The path this resolver answered from a temporary folder; empty before resolve or for a plain file. */
    const std::optional<Path>& getPath() const { return path; }
    /** The promise folder this resolver made and will delete; empty when it made none. */
    const std::optional<Path>& getPromiseFolder() const { return promiseFolder; }

private:
    void release() noexcept;

    const Item* item;
    Type type;
    std::optional<Path> path;
    int unpackPackedFolders;
    FolderUnpacker unpacker;
    std::optional<Path> promiseFolder;
};

} // namespace KT_Clipboard
