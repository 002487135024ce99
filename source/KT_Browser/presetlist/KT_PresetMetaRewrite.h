#pragma once
// Writing the browser's changes of author, bank, description, usage and tags
// back into a preset file: the leading meta block is replaced, every byte
// after it kept.

#include <string>

namespace KT_Presets {
struct MetaData;
}

namespace KT_Tags {
class Description;
}

namespace KT_Presets {

/** The meta block for the values: non-empty bank, author, description and usage escaped, then every top-level
    category holding entries for the preset, in the vocabulary's order. [any] */
std::string makePresetMetaHeader(const MetaData& metaData, const KT_Tags::Description& tags);

/** Replaces the file's leading meta block (a text without one keeps all of it) by one made from the values.
    The new text replaces the old in one step, so a failed write leaves the file as it was. [main] False, with
    an "Error: failed to rewrite preset data" line, when the file was not rewritten. */
bool rewritePresetMetaData(const std::string& path, const MetaData& metaData, const KT_Tags::Description& tags);

} // namespace KT_Presets
