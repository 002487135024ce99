#pragma once
// Small bridges to the desktop and the system: Trash, file manager, default
// application, system and process names, language, the plug-in's own folder,
// the lock around shared image loading, and alias resolution.
#include "PlatformLock.h"

#include <boost/filesystem/path.hpp>
#include <optional>
#include <string>

namespace KT_MacUtils {

/** Moves a file or folder to the user's Trash (the hint is not needed here). [main] False, leaving the item, on failure. */
bool moveToTrash(const std::string& path, std::optional<bool> isFolder = std::nullopt);

/** Shows the item in its folder's file-manager window; a missing item opens its former folder. [main] False when no file manager can be started or the folder is gone. */
bool revealInFinder(const std::string& path);

/** Shows a folder's contents (any other item: its folder). [main] False when no file manager can be started or the folder is gone. */
bool showInFinder(const std::string& path);

/** Opens a file with the application the desktop associates with it. [main] False when the request cannot be made. */
bool openWithDefaultApp(const std::string& path);

/** The operating system's version text for people. [any] */
std::string getOSVersion();

/** The name of the process the plug-in runs in. [any] */
std::string getProcessName();

/** The user's language code ("de"), empty when the system has none. [main] */
std::string getLanguageCode();

/** The plug-in bundle: the folder three levels above the file holding this code, named by the path the loader
    opened it by (a link's folder, not its target's; the target's when only that lies in a bundle); computed once.
    [any] Empty when the loader cannot tell. */
std::string getBundlePath();

/** The bundle's resource folder, "Contents/Resources" beside the folder holding this code, when the code sits in a
    bundle (<bundle>/Contents/<arch>-linux/<file>) by the path it was loaded by, or else by that path with links
    resolved; computed once, not checked for existence. [any] Empty otherwise. */
std::string getBundleResourcesPath();

/** The small lock the drawing layer puts around shared image loading: one 32-bit word, 0 when free. Not recursive. */
class UnfairLock {
public:
    UnfairLock() = default;
    UnfairLock(const UnfairLock&) = delete;
    UnfairLock& operator=(const UnfairLock&) = delete;

    /** Releases the lock when it goes out of scope, an exception included. */
    class Guard {
    public:
        explicit Guard(platform::UnfairLock& lock) noexcept : mLock(&lock) {}
        Guard(Guard&& other) noexcept : mLock(other.mLock) { other.mLock = nullptr; }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        Guard& operator=(Guard&&) = delete;
        ~Guard()
        {
            if (mLock)
                mLock->unlock();
        }

    private:
        platform::UnfairLock* mLock;
    };

    /** Takes the lock and returns the guard that releases it. [any] Blocks while another thread holds it. */
    [[nodiscard]] Guard lock_guarded() noexcept
    {
        mLock.lock();
        return Guard(mLock);
    }

private:
    platform::UnfairLock mLock;
};

} // namespace KT_MacUtils

/** Resolves an item that stands where a folder is expected: a folder gives itself (isFolder); any other existing item gives itself with both flags false, since Linux has no alias files (symbolic links are already followed by status queries). [any] Empty, logged, when the item does not exist. */
std::optional<boost::filesystem::path> resolveSystemLink(const boost::filesystem::path& path, bool& isLink, bool& isFolder);
