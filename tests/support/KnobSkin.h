#pragma once
// The smallest editor skin the host tests open: a pane of the given size with
// one knob bound to "Delay" "Mix", written as the product's setup script into
// a data folder (one of XDG_DATA_DIRS).
#include <filesystem>
#include <fstream>
#include <string>

namespace kt_test {

inline void writeKnobSkin(const std::filesystem::path& dataFolder, int width = 400, int height = 200)
{
    const std::filesystem::path scripts = dataFolder / "y-zo/Brindlesky/Scripts";
    std::filesystem::create_directories(scripts);
    std::ofstream(scripts / "Brindlesky.txt")
        << "CONTROL type='Pane' name='Main' bounds='0.00 0.00 " << width << ".00 " << height
        << ".00' parent='root' layerMask='ffffffff'\n"
           "CONTROL type='Knob' name='Mix' bounds='20.00 20.00 60.00 60.00' parent='Main' layerMask='ffffffff'\n"
           "PARAMETER control='Mix' port='Knob Value' module='Delay' parameter='Mix'\n";
}

} // namespace kt_test
