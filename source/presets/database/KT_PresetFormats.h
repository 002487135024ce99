#pragma once
// Which files count as presets and how a preset's format is stored: the
// format code of the presets table (1 ".z2i", 2 ".nksf", 3 ".aupreset",
// 4 ".fxp", 5 ".vstpreset", 6 ".nksfx", 7 ".tfx"; 0 none). Extensions are
// compared exactly, case included. No state; any thread.

#include <string>
#include <string_view>

namespace KT_Presets {

/** The extension of a format code; empty below 1 and above 7. [any] */
std::string presetFormatExtension(int code);
/** The code the database stores for a path or bare extension ("z2i", ".z2i", "a/b.z2i"); 0 for every other
    extension, the NKS formats included. [any] */
int presetFormatFromPath(std::string_view path);
/** Whether a list of the type (0 and 1 product presets, 2 module presets, 4 tuning files) shows the file. [any] */
bool isPresetExtensionForListType(int listType, std::string_view path);
/** False for a file name that begins with "._" (companion files some file systems make). [any] */
bool isNotResourceForkFile(std::string_view path);
/** Whether the file is a native preset text that the scan reads. [any] */
bool isPresetFileToScan(std::string_view path);

} // namespace KT_Presets
