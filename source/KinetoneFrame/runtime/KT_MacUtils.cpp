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

// The file holding this code (the plug-in module, or the program it is linked into), links resolved.
static fs::path codeFile()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void*>(&codeFile), &info) || !info.dli_fname || !*info.dli_fname)
        return {};
    boost::system::error_code ec;
    fs::path code = fs::canonical(info.dli_fname, ec);
    if (ec)
        code = info.dli_fname;
    return code;
}

std::string getBundlePath()
{
    static const std::string sPath = [] {
        const fs::path code = codeFile();
        return code.empty() ? std::string() : code.parent_path().parent_path().parent_path().string();
    }();
    return sPath;
}

std::string getBundleResourcesPath()
{
    static const std::string sPath = [] {
        const fs::path contents = codeFile().parent_path().parent_path();
        if (contents.filename() != "Contents")
            return std::string();
        return (contents / "Resources").string();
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
