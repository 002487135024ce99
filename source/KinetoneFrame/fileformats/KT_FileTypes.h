#pragma once
// What a file that reaches the plug-in from outside is: a folder, a preset of
// one of the formats (with the product and module it belongs to), a tuning, a
// sound set, a sample, a script... The process-wide registry maps lower-case
// extensions to scanners; it is built on first use and read without locks.

#include "KT_ClipboardTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace KT_Parser {

struct TypeScanResult {
    KT_Clipboard::Type type = KT_Clipboard::kNone; // kNone: not recognised
    std::string product; // may be set even when the type is kNone
    std::string module;
};

using FileTypeScanner = std::function<TypeScanResult(const std::string& path, std::optional<std::string> product)>;

/** One registry row: extensions (lower case, with the dot) and the scanner they share. */
struct FileTypeEntry {
    std::vector<std::string> extensions;
    FileTypeScanner scanner;
};

/** The registry's rows in order, built on first use. [any] */
const std::vector<FileTypeEntry>& fileTypeRegistry();

/** The type of the file or folder at path. With a product, scanners that can tell the product answer kNone
    for files of other products. [any] A missing path is logged and gives kNone. */
TypeScanResult determinteTypeFromFile(const std::string& path, std::optional<std::string> product = std::nullopt);

/** The extension of the path's last component in lower case (ASCII), with its dot; empty without one. [any] */
std::string lowerExtension(const std::string& path);

/** Reads an Audio Unit preset's subtype code and answers kAUPreset with the product of the matching plug-in
    definition (the given product must match when one is given), module "main"; kNone otherwise. [any] */
TypeScanResult scanAudioUnitPresetData(const char* data, size_t size, const std::optional<std::string>& product);

/** How the favourites scanner reads a file's "sub_product"; none when the file does not read. */
using FavouritesHeaderReader = std::optional<std::string> (*)(const std::string& path);
/** Installs the reader (the preset database's layer owns the favourites file format). Until then favourites
    files are not recognised. [any] */
void setFavouritesHeaderReader(FavouritesHeaderReader reader);

} // namespace KT_Parser
