#pragma once
// The words for favourite marks (-1 none, 0 junk, 1 to 98 favourites), the
// same wherever a mark is shown, stored or read back. Fixed English texts,
// not translated here; no state, any thread.

#include <string>
#include <string_view>

namespace KT_Presets {

/** "None" for -1, "Junk" for 0, "Favourite <n>" for 1 to 98, "?" otherwise. [any] */
std::string favouriteName(int mark);
/** The mark in decimal for 1 to 98, empty for -1 and 0, "?" otherwise. [any] */
std::string favouriteNumberText(int mark);
/** The mark a name stands for: 0 for "Junk", n for "Favourite n" with n from 1 to 99, else -1. [any] */
int parseFavouriteName(std::string_view name);
/** "FavIcon-None" for -1, "JunkIcon" for 0, "FavIcon-<n>" for 1 to 98, empty otherwise. [any] */
std::string favouriteIconName(int mark);

} // namespace KT_Presets
