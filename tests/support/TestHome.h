#pragma once
// Relocates HOME and every XDG folder variable into a fresh temporary folder
// for the life of the object, so no test touches the real home or /usr.
#include "TempFolder.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace kt_test {

class TestHome {
public:
    TestHome()
        : mRoot("kt-test")
    {
        home = root() / "home";
        dataHome = home / ".local/share";
        configHome = home / ".config";
        localData = root() / "usr/local/share";
        std::filesystem::create_directories(home);
        set("HOME", home.string());
        set("XDG_DATA_HOME", dataHome.string());
        set("XDG_CONFIG_HOME", configHome.string());
        set("XDG_DATA_DIRS", localData.string() + ":" + (root() / "usr/share").string());
        set("XDG_CACHE_HOME", (home / ".cache").string());
        set("XDG_STATE_HOME", (home / ".local/state").string());
        // The Desktop follows HOME; an earlier test's setting must not point elsewhere.
        unset("XDG_DESKTOP_DIR");
    }
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    /** Sets an environment variable until the object ends. */
    void set(const std::string& name, const std::string& value) { mEnvironment.set(name, value); }
    void unset(const std::string& name) { mEnvironment.unset(name); }
    const std::filesystem::path& root() const { return mRoot.path(); }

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
    TempFolder mRoot;
    // Declared after the folder: the variables are put back before the folder goes.
    EnvironmentChange mEnvironment;
};

} // namespace kt_test
