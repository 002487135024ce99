#pragma once
// Temporary folders and environment changes for tests. Every folder is made fresh under TMPDIR (/tmp when it is
// unset), so two runs on one machine never meet in a fixed path and a run started with a private TMPDIR keeps
// everything it writes inside it; every folder goes with all it holds when its object ends.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace kt_test {

/** The folder temporary files go to: TMPDIR when it names one, else /tmp. */
inline std::filesystem::path tempBase()
{
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    return ec ? std::filesystem::path("/tmp") : base;
}

/** Makes a new folder named prefix and six random characters in base (tempBase() when empty), open to its owner
    only; throws when it cannot be made. */
inline std::filesystem::path makeTempFolder(std::string_view prefix = "kt-test", const std::filesystem::path& base = {})
{
    std::string pattern = ((base.empty() ? tempBase() : base) / (std::string(prefix) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("no temporary folder at " + pattern);
    return pattern;
}

/** Removes a folder and all it holds, folders a test made unreadable or unwritable included. */
inline void removeTree(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(fs::symlink_status(folder, ec)))
        return;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(folder, ec);
}

/** A new folder under TMPDIR for the life of the object. */
class TempFolder {
public:
    explicit TempFolder(std::string_view prefix = "kt-test", const std::filesystem::path& base = {})
        : mPath(makeTempFolder(prefix, base))
    {
    }
    ~TempFolder() { removeTree(mPath); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return mPath; }
    std::string string() const { return mPath.string(); }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return mPath / relative; }

private:
    std::filesystem::path mPath;
};

/** Environment variables set or unset until the object ends, when each gets back the value it had. */
class EnvironmentChange {
public:
    EnvironmentChange() = default;
    ~EnvironmentChange()
    {
        for (auto& [name, value] : mSaved) {
            if (value.first)
                setenv(name.c_str(), value.second.c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    EnvironmentChange(const EnvironmentChange&) = delete;
    EnvironmentChange& operator=(const EnvironmentChange&) = delete;

    void set(const std::string& name, const std::string& value)
    {
        remember(name);
        setenv(name.c_str(), value.c_str(), 1);
    }
    void unset(const std::string& name)
    {
        remember(name);
        unsetenv(name.c_str());
    }

private:
    void remember(const std::string& name)
    {
        if (mSaved.count(name))
            return;
        const char* v = std::getenv(name.c_str());
        mSaved[name] = { v != nullptr, v ? v : "" };
    }
    std::map<std::string, std::pair<bool, std::string>> mSaved;
};

} // namespace kt_test
