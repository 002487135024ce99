#pragma once
// The product's own skin as the build makes it (KT_BRINDLESKY_SKIN, the built
// skin folder), put where a plug-in's editor reads it: the product's folder
// in a data folder (one of XDG_DATA_DIRS). And the lines the setup reader and
// the controls log when a skin does not fit the engine.
#include <filesystem>
#include <string>

namespace kt_test {

inline void installProductSkin(const std::filesystem::path& dataFolder)
{
    const std::filesystem::path product = dataFolder / "y-zo/Brindlesky";
    std::filesystem::create_directories(product);
    std::filesystem::copy(KT_BRINDLESKY_SKIN, product,
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

/** The first complaint about the skin in a captured log, or an empty text. */
inline std::string skinComplaint(const std::string& log)
{
    for (const char* complaint : { "Installation Issue", "no target", "wrong port", "wrong parameter type",
             "failed to connect", "Font unavailable", "CONSISTENCY ERROR", "WOOOPS", "NO SUCH CONTROL TYPE" }) {
        const size_t at = log.find(complaint);
        if (at != std::string::npos)
            return log.substr(at, log.find('\n', at) - at);
    }
    return {};
}

} // namespace kt_test
