#include "KT_MacUtils.h"

#include "KT_FileMessages.h"
#include "PlatformFileManager.h"
#include "PlatformProcessInfo.h"
#include "PlatformURL.h"
#include "PlatformWorkspace.h"

#include <boost/filesystem/operations.hpp>
#include <dlfcn.h>

namespace fs = boost::filesystem;

namespace KT_MacUtils {
namespace {

bool showItem(const std::string& path, bool selectItem)
{
    boost::system::error_code ec;
    const fs::path item(path);
    const fs::file_status st = fs::status(item, ec);
    const bool exists = !ec && fs::exists(st);
    const fs::path parent = item.parent_path();
    if (!exists) {
        if (parent.empty() || !fs::is_directory(parent, ec))
            return false;
        return platform::selectFile(std::string(), parent.string());
    }
    if (!fs::is_directory(st) || selectItem)
        return platform::selectFile(path, parent.empty() ? std::string(".") : parent.string());
    return platform::selectFile(std::string(), path);
}

} // namespace

bool moveToTrash(const std::string& path, std::optional<bool>)
{
    return platform::trashItem(path);
}

bool revealInFinder(const std::string& path)
{
    return showItem(path, true);
}

bool showInFinder(const std::string& path)
{
    return showItem(path, false);
}

bool openWithDefaultApp(const std::string& path)
{
    const platform::URL url = platform::URL::fileURLWithPath(path);
    return !url.empty() && platform::openURL(url);
}

std::string getOSVersion()
{
    return platform::operatingSystemVersionString();
}

std::string getProcessName()
{
    return platform::processName();
}

std::string getLanguageCode()
{
    return platform::currentLanguageCode();
}

namespace {

// The file holding this code (the plug-in module, or the program it is linked into) by the path the loader opened
// it by, made absolute but with links kept: a host that loads the VST 3 bundle's module through a link to the
// CLAP file must find the bundle the link sits in, not the folder of the link's target. The main program has no
// such name (the loader gives its argv[0]); it is named by the kernel's link to it.
fs::path loadedCodeFile()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void*>(&loadedCodeFile), &info) || !info.dli_fname || !*info.dli_fname)
        return {};
    boost::system::error_code ec;
    const fs::path loaded(info.dli_fname);
    if (loaded.has_parent_path() && fs::exists(loaded, ec))
        return fs::absolute(loaded).lexically_normal();
    fs::path program = fs::read_symlink("/proc/self/exe", ec);
    return ec ? loaded : program;
}

// The bundle's "Contents" folder when code sits in one (<bundle>/Contents/<arch>-linux/<file>), else empty.
fs::path contentsOf(const fs::path& code)
{
    const fs::path contents = code.parent_path().parent_path();
    return contents.filename() == "Contents" ? contents : fs::path();
}

// The bundle's "Contents" folder: the one the code was loaded from, else the one its links lead to (a link to the
// module placed outside the bundle), else empty.
const fs::path& bundleContents()
{
    static const fs::path sContents = [] {
        const fs::path loaded = loadedCodeFile();
        if (loaded.empty())
            return fs::path();
        if (fs::path contents = contentsOf(loaded); !contents.empty())
            return contents;
        boost::system::error_code ec;
        const fs::path resolved = fs::canonical(loaded, ec);
        return ec ? fs::path() : contentsOf(resolved);
    }();
    return sContents;
}

} // namespace

std::string getBundlePath()
{
    static const std::string sPath = [] {
        if (const fs::path& contents = bundleContents(); !contents.empty())
            return contents.parent_path().string();
        const fs::path code = loadedCodeFile();
        return code.empty() ? std::string() : code.parent_path().parent_path().parent_path().string();
    }();
    return sPath;
}

std::string getBundleResourcesPath()
{
    static const std::string sPath = [] {
        const fs::path& contents = bundleContents();
        return contents.empty() ? std::string() : (contents / "Resources").string();
    }();
    return sPath;
}

} // namespace KT_MacUtils

std::optional<fs::path> resolveSystemLink(const fs::path& path, bool& isLink, bool& isFolder)
{
    isLink = false;
    isFolder = false;
    boost::system::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (ec || !fs::exists(st)) {
        KT_STD::logMessage(KT_LogLevel::error, "Error: Could not resolveSystemLink, file '{}' does not exist.", path);
        return std::nullopt;
    }
    isFolder = fs::is_directory(st);
    return path;
}
