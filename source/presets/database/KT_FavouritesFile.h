#pragma once
// The favourites exchange file (".yzo-fav"): the presets of one or all
// favourite marks, each named by database folder, name and extension, so the
// file stays valid wherever the preset folders lie on disk. JSON.

#include <optional>
#include <string>
#include <vector>

namespace KT_Presets {

struct FavouritesFileHeader {
    std::string manufacturer;
    std::string mainProduct;
    std::string subProduct;
    /** The marks its members name, in key order (-1 for a name that is no mark). */
    std::vector<int> marks;
    std::optional<std::string> error;
};

/** The identification and marks of a favourites file, without any database. [any] A failure sets the error and
    keeps what was read before it. */
FavouritesFileHeader readFavouritesFileHeader(const std::string& path);

/** Lets the file-type detection recognise favourites files by their header. [any] Repeated calls are harmless. */
void registerFavouritesFileType();

} // namespace KT_Presets
