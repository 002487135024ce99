#pragma once
// Whether files fit a preset list of one product and module before they are
// copied, moved or dropped into it: the byte-level classification, its file
// and folder forms, and the answer as a clipboard error. [any]

#include "KT_ClipboardTypes.h"

#include <cstddef>
#include <string>

namespace KT_Parser {

struct PresetScanResult {
    /** 0 fits; 1 same module kind of another product; 2 another module (or a tuning for another list);
        3 taken by the product-specific rule; 4 not recognised; 5 empty or unreadable. */
    int kind = 4;
    /** Kind 1: the file's product; kind 2: the file's module, "product:module" or "Tuning". */
    std::string name;
};

/** Classifies one file's bytes for a list of product and module; the path only gives the extension (a
    ".bak" extension judges the stem's). [any] */
PresetScanResult scanPresetData(const std::string& path, const char* data, size_t size, const std::string& product,
                                const std::string& module, bool acceptNKS, bool acceptPluginFormats);
/** scanPresetData over the whole file; kind 5 for an empty or unreadable file. [any] */
PresetScanResult scanFileForProduct(const std::string& path, const std::string& product, const std::string& module,
                                    bool acceptNKS, bool acceptPluginFormats);
/** Walks the folder depth first (hidden names and "__MACOSX" skipped, folders descended into) until a file
    does not fit: 1, 2 or 3 as a clipboard error; 0 when every file fits. [any] */
KT_Clipboard::Error checkDirectoryCompatibility(const std::string& folder, const std::string& product,
                                                const std::string& module);
/** A folder's walk, else the file's kind as a clipboard error (3 and 0 for the product-specific rule). [any] */
KT_Clipboard::Error checkPathCompatibility(const std::string& path, const std::string& product,
                                           const std::string& module);

} // namespace KT_Parser
