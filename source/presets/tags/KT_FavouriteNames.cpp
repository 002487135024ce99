#include "KT_FavouriteNames.h"

#include <cstdlib>

namespace KT_Presets {

namespace {
constexpr int kLastMark = 98;
bool isFavourite(int mark) { return mark >= 1 && mark <= kLastMark; }
} // namespace

std::string favouriteName(int mark)
{
    if (mark == -1)
        return "None";
    if (mark == 0)
        return "Junk";
    if (isFavourite(mark))
        return "Favourite " + std::to_string(mark);
    return "?";
}

std::string favouriteNumberText(int mark)
{
    if (mark == -1 || mark == 0)
        return {};
    if (isFavourite(mark))
        return std::to_string(mark);
    return "?";
}

int parseFavouriteName(std::string_view name)
{
    if (name == "Junk")
        return 0;
    if (name.size() < 11 || name.substr(0, 9) != "Favourite")
        return -1;
    // The tenth character is the separator, whatever it is; the number is read the way atoi reads it, but
    // saturating, so a long digit run cannot wrap round into a valid mark.
    const std::string digits(name.substr(10));
    const long number = std::strtol(digits.c_str(), nullptr, 10);
    return number >= 1 && number <= 99 ? static_cast<int>(number) : -1;
}

std::string favouriteIconName(int mark)
{
    if (mark == -1)
        return "FavIcon-None";
    if (mark == 0)
        return "JunkIcon";
    if (isFavourite(mark))
        return "FavIcon-" + std::to_string(mark);
    return {};
}

} // namespace KT_Presets
