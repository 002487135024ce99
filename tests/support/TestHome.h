#pragma once
// Relocates HOME and every XDG folder variable into a fresh temporary folder
// for the life of the object, so no test touches the real home or /usr.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace kt_test {

class TestHome {
public:
    TestHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kt-test-XXXXXX").string();
        mRoot = mkdtemp(pattern.data());
        home = mRoot / "home";
        dataHome = home / ".local/share";
        configHome = home / ".config";
        localData = mRoot / "usr/local/share";
        std::filesystem::create_directories(home);
        set("HOME", home.string());
        set("XDG_DATA_HOME", dataHome.string());
        set("XDG_CONFIG_HOME", configHome.string());
        set("XDG_DATA_DIRS", localData.string() + ":" + (mRoot / "usr/share").string());
        set("XDG_CACHE_HOME", (home / ".cache").string());
        set("XDG_STATE_HOME", (home / ".local/state").string());
        // The Desktop follows HOME; an earlier test's setting must not point elsewhere.
        unset("XDG_DESKTOP_DIR");
    }
    ~TestHome()
    {
        for (auto& [name, value] : mSaved) {
            if (value.first)
                setenv(name.c_str(), value.second.c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        std::error_code ec;
        std::filesystem::permissions(mRoot, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(mRoot, ec);
    }
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    /** Sets an environment variable until the object ends. */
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
    const std::filesystem::path& root() const { return mRoot; }

    static void writeFile(const std::filesystem::path& p, const std::string& text)
    {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    static std::string readFile(const std::filesystem::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path home, dataHome, configHome, localData;

private:
    void remember(const std::string& name)
    {
        if (mSaved.count(name))
            return;
        const char* v = std::getenv(name.c_str());
        mSaved[name] = {v != nullptr, v ? v : ""};
    }
    std::filesystem::path mRoot;
    std::map<std::string, std::pair<bool, std::string>> mSaved;
};

} // namespace kt_test
