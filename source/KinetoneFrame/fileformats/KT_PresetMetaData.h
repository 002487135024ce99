#pragma once
// One preset's descriptive data as the preset database and the preset list
// pass it around.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace KT_Presets {

struct MetaData {
    int64_t presetID = 0;
    std::string author;
    std::string usage;
    std::string description;
    std::string bank;
    /** Tag IDs of the preset per tag category (tagGroupID), each list ascending. */
    std::map<int64_t, std::vector<int64_t>> tagsByCategory;

    MetaData() = default;
    /** Reads author, usage, description and bank from the meta-data block of the text, bytes as stored;
        all four stay empty for a text without block header. The tag map stays empty and the preset id is
        not assigned. [any] */
    MetaData(const char* text, std::size_t length);
};

} // namespace KT_Presets
