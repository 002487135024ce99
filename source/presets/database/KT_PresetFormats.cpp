/*
 * Sorts files into presets and non-presets purely by the text of their names; the disk is never
 * touched. Path checks first cut out the last path component, so a dot in a folder name cannot
 * pass for an extension. The code table serves both directions, from code to extension and back.
 */
#include "KT_PresetFormats.h"

#include <array>

namespace KT_Presets {

namespace {

// The index is the format code, so the order must match the codes already stored in the database.
constexpr std::array<const char*, 8> kExtensions = { "", ".z2i", ".nksf", ".aupreset", ".fxp", ".vstpreset", ".nksfx",
                                                     ".tfx" };

std::string_view fileName(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The text from the last "." of the file name; empty when it has none.
std::string_view extensionOf(std::string_view path)
{
    const std::string_view name = fileName(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

} // namespace

std::string presetFormatExtension(int code)
{
    if (code < 1 || code > 7)
        return {};
    return kExtensions[static_cast<std::size_t>(code)];
}

int presetFormatFromPath(std::string_view path)
{
    std::string_view ext = extensionOf(path);
    // A bare "z2i" has no dot, so the whole text is taken and becomes ".z2i", code 1. A path such
    // as "a/b" becomes ".a/b" and matches nothing.
    if (ext.empty())
        ext = path;
    // Built by appending: GCC 12's -Wrestrict misfires on "." + std::string in optimised builds.
    std::string dotted;
    if (ext.empty() || ext.front() != '.')
        dotted.push_back('.');
    dotted.append(ext);
    // Codes 2 and 6 are left out, so ".nksf" and ".nksfx" fall through to 0.
    for (int code : { 1, 3, 4, 5, 7 }) {
        if (dotted == kExtensions[static_cast<std::size_t>(code)])
            return code;
    }
    return 0;
}

bool isPresetExtensionForListType(int listType, std::string_view path)
{
    std::string_view ext = extensionOf(path);
    // Rejects both a missing extension and a lone trailing dot.
    if (ext.size() < 2)
        return false;
    ext.remove_prefix(1);
    switch (listType) {
    case 0:
    case 1:
        return ext == "z2i" || ext == "aupreset" || ext == "fxp" || ext == "vstpreset" || ext == "nksf"
            || ext == "nksfx" || ext == "tfx";
    case 2: return ext == "z2i";
    case 4: return ext == "tun";
    default: return false;
    }
}

bool isNotResourceForkFile(std::string_view path)
{
    const std::string_view name = fileName(path);
    return !(name.size() >= 2 && name[0] == '.' && name[1] == '_');
}

bool isPresetFileToScan(std::string_view path) { return extensionOf(path) == ".z2i" && isNotResourceForkFile(path); }

} // namespace KT_Presets
