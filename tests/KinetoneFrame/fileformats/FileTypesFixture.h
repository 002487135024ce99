/*
 * Gives file format tests a temporary folder to write presets into and a plug-in table in which
 * slots 0 and 1 name two products. The table is filled in the constructor and emptied in the
 * destructor, so it is valid exactly while a test runs.
 */
#pragma once
// A temporary folder with small preset files of every format, and a plug-in
// definition table naming two products.

#include "KT_PluginDefinition.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kt_test {

namespace fs = std::filesystem;

// As a decimal number this is 1114796907, the form in which the tests pass it to auPreset.
inline constexpr int32_t kBrindleskyCode = 0x4272736B; // 'Brsk'
// In decimal 1198289771.
inline constexpr int32_t kGliskCode = 0x476C736B; // 'Glsk'

inline std::string auPreset(const std::string& subtype)
{
    return "<plist><dict><key>name</key><string>x</string><key>subtype</key>\n<integer>" + subtype
        + "</integer></dict></plist>";
}

class FileTypes : public testing::Test {
protected:
    TempHome home;
    // Has to stay below home, since members are initialised in order and this one asks home for
    // its path.
    fs::path dir = fs::path(home.path()) / "files";

    FileTypes()
    {
        fs::create_directories(dir);
        KT_PluginDefinition brindlesky;
        brindlesky.pluginCode = kBrindleskyCode;
        brindlesky.name = "Brindlesky";
        KT_PluginDefinition glisk;
        glisk.pluginCode = kGliskCode;
        glisk.name = "Glisk";
        setPluginDefinition(0, brindlesky);
        setPluginDefinition(1, glisk);
    }
    ~FileTypes() override
    {
        setPluginDefinition(0, KT_PluginDefinition {});
        setPluginDefinition(1, KT_PluginDefinition {});
    }
    std::string file(const std::string& name, const std::string& text)
    {
        const fs::path path = dir / name;
        fs::create_directories(path.parent_path());
        // The stream is a temporary, so the file is written and closed before the path is
        // returned; binary mode keeps CR LF texts as given.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
};

} // namespace kt_test
